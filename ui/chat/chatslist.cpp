/*
 * Draws and drives a list of chats whose look follows the selection and a per-row callback instead
 * of Qt's own highlight. Rows are tree items that keep their tag, flag and picture on column 0,
 * and the delegate asks the list for a row's colours each time it paints. Selection changes made
 * by mouse, keys or code meet in the selection model, whose signal repaints the viewport and then
 * raises Change. The constructor makes one column, so SetupColumns has to run before a strip can
 * show.
 */
#include "ui/chat/chatslist.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ui/common/widgethelpers.h"

namespace {

constexpr int kRowHeight = 55;
// The row tag occupies Qt::UserRole on the same column, so the flag needs a role of its own or
// each would overwrite the other.
constexpr int kFlagRole = Qt::UserRole + 1;

} // namespace

// Paints every cell itself: the list draws no background or selection of its own.
class ChatsListDelegate : public QStyledItemDelegate
{
public:
    explicit ChatsListDelegate(ChatsList *list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Only the width comes from the content; the fixed height keeps an icon or a bold font
        // from changing a row.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int row = index.row();
        const int column = index.column();
        const QRect r = option.rect;
        const ChatsList::Painted painted = m_list->PaintedLook(row);
        // The frame's pen must not leak into the base class's text drawing below, hence the save
        // and restore around the own painting.
        painter->save();
        painter->fillRect(r, painted.background);
        // Each cell draws its part of the frame: top and bottom lines in both columns, the left
        // edge in column 0 only, so no line separates the two cells.
        if (row == m_list->ListIndex()) {
            painter->setPen(m_list->ListColours().frame);
            painter->drawLine(r.left(), r.top(), r.right(), r.top());
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            if (column == 0)
                painter->drawLine(r.left(), r.top(), r.left(), r.bottom());
        }
        // Painted after the background and frame, and translucent, so the selected row's colour
        // still shows through the strip.
        if (column == 1 && row < m_list->ListCount()) {
            const QColor strip = ChatsList::StripColour(m_list->CellTag(row));
            if (strip.isValid())
                painter->fillRect(r, strip);
        }
        painter->restore();

        QStyleOptionViewItem look = option;
        // With the selected state left on, the base class would paint its highlight over the fill
        // and take the highlighted text colour instead of the one set here.
        look.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        look.backgroundBrush = Qt::NoBrush;
        look.palette.setColor(QPalette::Text, painted.text);
        look.font.setBold(painted.bold);
        QStyledItemDelegate::paint(painter, look, index);
    }

private:
    // Not owned: the list is this delegate's parent and deletes it.
    ChatsList *m_list;
};

ChatsList::ChatsList(QWidget *parent)
    : QTreeWidget(parent)
{
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setRootIsDecorated(false);
    setIndentation(0);
    setHeaderHidden(true);
    // Holds because the delegate gives every row the same height; a row of another height would be
    // laid out wrongly.
    setUniformRowHeights(true);
    setColumnCount(1);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    setItemDelegate(new ChatsListDelegate(this));
    viewport()->setAutoFillBackground(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // The strip and frame of both the old and the new row change.
        viewport()->update();
        emit Change();
    });
}

void ChatsList::SetupColumns()
{
    setColumnCount(2);
    QHeaderView *h = header();
    // A stretched last section would override the fixed width of the strip column.
    h->setStretchLastSection(false);
    h->setSectionResizeMode(0, QHeaderView::Stretch);
    h->setSectionResizeMode(1, QHeaderView::Fixed);
    h->resizeSection(1, 30);
}

int ChatsList::ListIndex() const
{
    // Asks for the selection, not the current index, because clearing the selection leaves the
    // current index where it was.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Any row out of range clears, not just -1: with 3 rows, 3 does so too. Selecting the row already
// selected changes nothing, so Change is not raised.
void ChatsList::SetListIndex(int row)
{
    if (row < 0 || row >= ListCount()) {
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(model()->index(row, 0),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ChatsList::AddRow(const QString &text)
{
    InsertRow(ListCount(), text);
}

// The tree takes ownership of the item. The selection stays with its item: with row 2 selected,
// inserting at 0 makes ListIndex 3 without raising Change.
void ChatsList::InsertRow(int row, const QString &text)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    insertTopLevelItem(row, item);
}

void ChatsList::DeleteAllRows()
{
    // The selection goes with the items, so Change can run before this returns.
    clear();
}

// For a row out of range topLevelItem gives null; this getter and those below then answer empty,
// and the setters do nothing.
QString ChatsList::Cell(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->text(0) : QString();
}

void ChatsList::SetCell(int row, const QString &text)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setText(0, text);
}

QString ChatsList::RowTag(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

void ChatsList::SetRowTag(int row, const QString &tag)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setData(0, Qt::UserRole, tag);
}

QString ChatsList::CellTag(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->data(0, kFlagRole).toString() : QString();
}

void ChatsList::SetCellTag(int row, const QString &flag)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setData(0, kFlagRole, flag);
}

void ChatsList::SetRowPicture(int row, const QIcon &picture)
{
    if (QTreeWidgetItem *item = topLevelItem(row))
        item->setIcon(0, picture);
}

QIcon ChatsList::RowPicture(int row) const
{
    const QTreeWidgetItem *item = topLevelItem(row);
    return item ? item->icon(0) : QIcon();
}

// The callback is asked only about existing rows. The fallback's invalid background lets
// PaintedLook use the list's own.
ChatsList::TextLook ChatsList::Look(int row) const
{
    if (m_look && row >= 0 && row < ListCount())
        return m_look(row);
    return TextLook{QColor(0x33, 0x33, 0x33), false, QColor()};
}

void ChatsList::SetColours(const Colours &colours)
{
    m_colours = colours;
    // Rows below the last chat show the list's background.
    QPalette p;
    p.setColor(QPalette::Base, colours.background);
    viewport()->setPalette(p);
    viewport()->update();
}

ChatsList::Painted ChatsList::PaintedLook(int row) const
{
    const TextLook look = Look(row);
    QColor background = look.background.isValid() ? look.background : m_colours.background;
    // Selection outranks the row's own background, and this must be settled before the text colour
    // is fitted to it. Without the check for row >= 0, row -1 would count as selected whenever
    // ListIndex is -1.
    if (row >= 0 && row == ListIndex())
        background = m_colours.selected;
    return {modGlobals::Readable(look.colour, background), look.bold, background};
}

QColor ChatsList::StripColour(const QString &flag)
{
    // Alpha 50 on the scale where 0 is opaque: Qt's 205.
    if (flag == QLatin1String("W"))
        return QColor(200, 0, 0, 205);
    if (flag == QLatin1String("T"))
        return QColor(0, 200, 0, 205);
    // An invalid colour tells the delegate to paint no strip.
    return QColor();
}

void ChatsList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QTreeWidget::keyPressEvent(event);
        return;
    default:
        // Never a row chosen by the text typed: a letter or a space meant for a chat's input must
        // not pick another chat. Kept here: passed on, a key would reach the window's shortcuts as
        // if typed there.
        event->accept();
        return;
    }
}

// The event is ignored, so Ctrl and Shift cannot extend or toggle the selection. SetListIndex
// gives its flags straight to the selection model and can therefore still clear it.
QItemSelectionModel::SelectionFlags ChatsList::selectionCommand(const QModelIndex &index,
                                                                const QEvent *event) const
{
    (void)event;
    // A click below the last row, or a Ctrl+click on the selected row, keeps the selection.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    if (selectionModel()->isSelected(index))
        return QItemSelectionModel::NoUpdate;
    return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
}
