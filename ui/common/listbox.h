#pragma once
// A list of the main window over an item model. Lists with a required selection keep their
// selected row when a click lands below the last row or a Ctrl+click lands on it. A list may be given a model
// of its own (the visitor grid); the reading helpers then read that model.
#include <QTreeView>
#include <functional>

class QMenu;
class QStandardItemModel;

class ListBox : public QTreeView
{
    Q_OBJECT
public:
    explicit ListBox(QWidget *parent = nullptr);
    // The list's own rows; unused once another model was set.
    QStandardItemModel *Model() const { return m_model; }
    void SetSelectionRequired(bool required) { m_selectionRequired = required; }
    // Gives every row that height; the rows are still drawn by the delegate the list has (set
    // before this).
    void SetDefaultRowHeight(int height);
    // Paints the rows on a background of the list's own, with a text colour that reads on it (a
    // dark desktop theme's light text would not), and the selected row in the highlight colours;
    // an invalid highlightedText keeps the text colour there.
    void SetColours(const QColor &base, const QColor &highlight, const QColor &highlightedText = QColor());
    // Column widths as "250,40,*": pixels, or "*" for the width the numbered columns leave. The "*"
    // column is never narrower than its heading (and, with fitTexts, than its widest text on the
    // rows): where the columns need more than the list's width, the list scrolls sideways.
    void SetColumnWidths(const QString &widths, bool fitTexts = false);
    // The width the list needs to show every column without scrolling sideways: the columns, the
    // "*" column at its least, and the frame and scroll bar beside them.
    int ColumnsWidth() const;
    // The same without the frame and scroll bar: what a list that is not shown will need beside
    // them.
    int ColumnsOwnWidth() const;
    // The selected row, or -1 (the list's ListIndex).
    int ListIndex() const;
    QString Cell(int row, int column) const;
    // The row's tag: the key of what the row shows (Qt::UserRole of its first cell).
    QString RowTag(int row) const;
    void DeleteAllRows();
    // The list's context menu, filled by build where it is asked for; an empty menu is not shown.
    // The menu does not wait: its choice arrives as an event, so server frames keep being handled
    // while it is open.
    void SetContextMenu(std::function<void(QMenu &)> build);

protected:
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    // Gives the "*" column the room the other columns leave, or what it needs where that is more.
    void FitFillColumn();
    // The widths of the columns but the "*" column, and the least the "*" column takes.
    int OtherColumnsWidth() const;
    int FillColumnLeast() const;

    QStandardItemModel *m_model;
    int m_fillColumn = -1;
    bool m_fillFitsTexts = false;
    bool m_fitting = false;
    bool m_selectionRequired = false;
};
