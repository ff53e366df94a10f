#pragma once
// The visitor grid as an item model: a thin view of VisitorGrid's rows for the main window's list.
// Column 0 carries the row tag (Qt::UserRole: "F", "R" or the visitor's key) and the cell tag (the
// group header, CellTagRole), the bold friendly name and the state picture; the row colours are
// those of the grid (group rows dark grey, departing rows faded; the selection is the view's).
#include <QAbstractTableModel>

#include "model/visitorgrid.h"

class VisitorGridModel : public QAbstractTableModel, private VisitorGrid::Listener
{
    Q_OBJECT
public:
    static constexpr int CellTagRole = Qt::UserRole + 1;

    explicit VisitorGridModel(QObject *parent = nullptr);
    ~VisitorGridModel() override;

    VisitorGrid &Grid() { return m_grid; }
    const VisitorGrid &Grid() const { return m_grid; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Only the whole grid can be deleted (the session's end empties every list).
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // The picture of a row by its file name in the resources; loaded once.
    static QIcon Picture(const QString &fileName);

private:
    void RowsAboutToBeInserted(int first, int last) override;
    void RowsInserted() override;
    void RowsAboutToBeRemoved(int first, int last) override;
    void RowsRemoved() override;
    void RowChanged(int row) override;
    void RowAboutToBeMoved(int from, int to) override;
    void RowMoved(int from, int to) override;
    void AboutToReset() override;
    void Reset() override;

    VisitorGrid m_grid;
};
