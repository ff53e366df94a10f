#pragma once
// The rows of the chats list window as an item model: the listed form (16 columns of the day's
// chats) or the waiting form (one column, one row, while a request is out). The row painting is
// given as roles, so that the view draws no highlight of its own: the selected row is blue with
// white text, a missed chat dark red, bold while it has not been opened.
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>

#include "model/chatslistday.h"

class ChatsListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Column 0 carries the row tag (site key ":" chat UID) and the read flag ("True"/"False").
    static constexpr int RowTagRole = Qt::UserRole;
    static constexpr int CellTagRole = Qt::UserRole + 1;

    static inline const QColor RowBackground{Qt::white};
    static inline const QColor SelectedBackground{0x11, 0x51, 0xE6};
    static inline const QColor MissedText{0x80, 0x00, 0x00};

    using QAbstractTableModel::QAbstractTableModel;

    // The waiting form with its one row.
    void SetWaiting(const QString &text);
    // The listed form with these rows. Within the listed form the columns stay as they are.
    void SetRows(QList<ChatsListRow> rows);
    bool Waiting() const { return m_waiting; }

    // The listed row, or nullptr (also for the waiting row).
    const ChatsListRow *Row(int row) const;
    // The row has been opened: its read flag turns "True".
    void MarkRead(int row);
    // The row painted as selected; -1 for none.
    void SetSelectedRow(int row);
    // The list's font, from which unread rows take their bold one.
    void SetFont(const QFont &font) { m_font = font; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void RowChanged(int row);

    bool m_waiting = false;
    QString m_waitingText;
    QList<ChatsListRow> m_rows;
    int m_selected = -1;
    QFont m_font;
};
