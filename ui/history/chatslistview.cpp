/*
 * Sets up a read-only table that selects one whole row at a time, and decides how its cells are
 * painted and how input changes the selection. The delegate takes the selected and focused states
 * off a cell before it is drawn, so a selected row looks different only if the model's roles say
 * so. ListIndex and SetListIndex translate between row numbers and the selection model, and both
 * need a model to be set first. The view's own input passes through selectionCommand, which turns
 * a change into the selection of one row.
 */
#include "ui/history/chatslistview.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

class RoleOnlyDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        // The features and check state tested below are filled in from the model here; the option
        // as passed in does not hold them yet.
        initStyleOption(&opt, index);
        if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator) ||
            opt.features & QStyleOptionViewItem::HasDisplay) {
            // The untouched option goes on because the base class makes its own copy and calls
            // initStyleOption again, which takes the states off there too.
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // A cell that is only a check box shows it centred, as the column's alignment asks.
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
        QStyleOptionViewItem box = opt;
        // Only the size of the style's rectangle is used, not its place. A 16 pixel box in a 60
        // pixel wide cell starts 22 pixels from the cell's left edge.
        const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
        box.rect = QStyle::alignedRect(opt.direction, Qt::AlignCenter, indicator.size(), opt.rect);
        box.state = box.state & ~QStyle::State_HasFocus;
        // A partly checked value is drawn as off, since only Qt::Checked counts as on.
        box.state |= opt.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    }
};

} // namespace

ChatsListView::ChatsListView(QWidget *parent)
    : QTableView(parent)
{
    setItemDelegate(new RoleOnlyDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setSortingEnabled(false);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    // A heading wider than its column (a larger font) is shortened at its end; unelided, a
    // centred heading lost its first letters ("inish Time").
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
}

int ChatsListView::ListIndex() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ChatsListView::SetListIndex(int row)
{
    // With 5 rows, 0 to 4 are taken, while -1 and 5 leave the selection as it was, so this cannot
    // be used to clear it.
    if (!model() || !selectionModel() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex cell = model()->index(row, 0);
    // The current cell moves together with the selection, so the arrow keys go on from this row.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QItemSelectionModel::SelectionFlags ChatsListView::selectionCommand(const QModelIndex &index,
                                                                    const QEvent *event) const
{
    // Neither a click below the rows nor Ctrl+click on the selected row may leave none selected.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    // Events that the base class lets pass without a change must stay without effect, or they
    // would select a row here.
    if (command == QItemSelectionModel::NoUpdate)
        return command;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}
