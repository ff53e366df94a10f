/*
 * Shows rows as a flat tree view and keeps one column, the fill column, as wide as the others
 * leave room for. SetColumnWidths picks that column. From then on a resized section, a resized
 * viewport, a font or style change and, on request, changed rows lead to FitFillColumn, which
 * weighs the room left against the least width the column may take. The reading helpers go through
 * model(), so they follow whichever model is set.
 */
#include "ui/common/listbox.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

#include "ui/common/widgethelpers.h"

namespace {

// Rows of one height, each drawn by the painter the list had before (a delegate of its own, or the
// plain one).
class RowHeightDelegate : public QStyledItemDelegate
{
public:
    // The painter stays owned by whoever made it. It is held weakly, so once it is deleted the
    // rows fall back to the plain drawing.
    RowHeightDelegate(int height, QAbstractItemDelegate *painter, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
        , m_painter(painter)
    {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_painter)
            m_painter->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The painter's own width is passed on, because sizeHintForColumn measures the fill
        // column's texts through this hint.
        const QSize natural =
            m_painter ? m_painter->sizeHint(option, index) : QStyledItemDelegate::sizeHint(option, index);
        return QSize(natural.width(), m_height);
    }

private:
    int m_height;
    QPointer<QAbstractItemDelegate> m_painter;
};

} // namespace

ListBox::ListBox(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QStandardItemModel(this))
{
    setModel(m_model);
    setFrameShape(QFrame::NoFrame);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Columns wider than the list together are reached by scrolling sideways, a pixel at a time;
    // a heading wider than its column is shortened at its end, never cut off unmarked.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    header()->setTextElideMode(Qt::ElideRight);
    // The fill column's own resizing is left out, as it takes no room from itself. Until
    // SetColumnWidths has run, m_fillColumn is -1 and FitFillColumn returns at once.
    connect(header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != m_fillColumn)
            FitFillColumn();
    });
    m_model->setColumnCount(1);
}

void ListBox::SetDefaultRowHeight(int height)
{
    // The delegate in use is read before it is replaced and becomes the painter. A second call
    // wraps the first wrapper, and the newer height wins.
    setItemDelegate(new RowHeightDelegate(height, itemDelegate(), this));
    setUniformRowHeights(true);
}

void ListBox::SetColours(const QColor &base, const QColor &highlight, const QColor &highlightedText)
{
    // White (lightness 1.0) gets black text, a dark grey of 0.13 gets white; exactly 0.5 counts as
    // dark.
    const QColor text = base.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    QPalette p = palette();
    // Setting all three groups keeps the colours the same when the window loses focus or the list
    // is disabled, apart from the grey disabled text.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, base);
        p.setColor(group, QPalette::Text, group == QPalette::Disabled ? QColor(0x80, 0x80, 0x80) : text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, highlightedText.isValid() ? highlightedText : text);
    }
    setPalette(p);
}

void ListBox::SetColumnWidths(const QString &widths, bool fitTexts)
{
    // With four columns, "250,40,*" gives 250, 40, the fill column and 100 for the one not named.
    // The loop runs over the model's columns, so they must exist before this call. If several
    // entries are "*", the last one becomes the fill column.
    const QStringList entries = widths.split(QLatin1Char(','));
    QHeaderView *h = header();
    // Stretching would let the header widen the last column itself, against the widths set here.
    h->setStretchLastSection(false);
    m_fillColumn = -1;
    for (int column = 0; column < model()->columnCount(); ++column) {
        const QString entry = column < entries.size() ? entries[column].trimmed() : QString();
        h->setSectionResizeMode(column, QHeaderView::Interactive);
        if (entry == QLatin1String("*")) {
            m_fillColumn = column;
            continue;
        }
        bool ok = false;
        const int pixels = entry.toInt(&ok);
        // A column the widths text leaves out keeps a readable width of its own.
        h->resizeSection(column, ok ? pixels : 100);
    }
    // The flag stays set, so later calls neither connect twice nor turn the measuring off. The
    // connections go to the model set at this moment; a list with another model needs it before
    // this call.
    if (fitTexts && !m_fillFitsTexts) {
        m_fillFitsTexts = true;
        // The rows' texts are measured again as they come and change.
        QAbstractItemModel *rows = model();
        connect(rows, &QAbstractItemModel::rowsInserted, this, &ListBox::FitFillColumn);
        connect(rows, &QAbstractItemModel::rowsRemoved, this, &ListBox::FitFillColumn);
        connect(rows, &QAbstractItemModel::modelReset, this, &ListBox::FitFillColumn);
        connect(rows, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &from, const QModelIndex &to) {
                    // With fill column 2, a change in columns 0 to 1 is skipped and one in columns
                    // 1 to 3 measures again.
                    if (from.column() <= m_fillColumn && m_fillColumn <= to.column())
                        FitFillColumn();
                });
    }
    FitFillColumn();
}

// With no fill column (-1) this is the sum of all columns that are not hidden.
int ListBox::OtherColumnsWidth() const
{
    const QHeaderView *h = header();
    int others = 0;
    for (int column = 0; column < h->count(); ++column) {
        if (column != m_fillColumn && !h->isSectionHidden(column))
            others += h->sectionSize(column);
    }
    return others;
}

// Needs a valid m_fillColumn, which both callers check first. With a minimum of 30, a shown
// heading of 80 and a widest text of 120, the result is 120 if texts are fitted and 80 if not.
int ListBox::FillColumnLeast() const
{
    const QHeaderView *h = header();
    int width = h->minimumSectionSize();
    if (!isHeaderHidden())
        width = std::max(width, modGlobals::HeadingWidth(h, m_fillColumn));
    if (m_fillFitsTexts)
        width = std::max(width, sizeHintForColumn(m_fillColumn));
    return width;
}

int ListBox::ColumnsWidth() const
{
    // A list 300 wide with a viewport of 285 adds 15 for what stands beside the columns.
    return ColumnsOwnWidth() + width() - viewport()->width();
}

int ListBox::ColumnsOwnWidth() const
{
    const bool fill = m_fillColumn >= 0 && m_fillColumn < header()->count();
    return OtherColumnsWidth() + (fill ? FillColumnLeast() : 0);
}

void ListBox::FitFillColumn()
{
    QHeaderView *h = header();
    if (m_fitting || m_fillColumn < 0 || m_fillColumn >= h->count())
        return;
    // With a viewport of 400 and 290 taken by the others, the column gets 110. If it needs at
    // least 150 it gets 150, and the list scrolls sideways over the 40 too many.
    const int width = std::max(viewport()->width() - OtherColumnsWidth(), FillColumnLeast());
    if (h->sectionSize(m_fillColumn) == width)
        return;
    // The new width can make a scroll bar come or go, which resizes the viewport and leads back
    // here; the flag ends that loop.
    m_fitting = true;
    h->resizeSection(m_fillColumn, width);
    m_fitting = false;
}

bool ListBox::viewportEvent(QEvent *event)
{
    const bool handled = QTreeView::viewportEvent(event);
    // The viewport also changes size when a scroll bar appears or goes while the list itself keeps
    // its size, so its event is the one to follow.
    if (event->type() == QEvent::Resize)
        FitFillColumn();
    return handled;
}

void ListBox::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    // The header and the rows have taken the new font by now.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        FitFillColumn();
}

void ListBox::DeleteAllRows()
{
    // Removing the rows, rather than clearing the model, keeps the columns and their headings.
    model()->removeRows(0, model()->rowCount());
}

void ListBox::SetContextMenu(std::function<void(QMenu &)> build)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A further call adds a second connection instead of replacing build, so call this once per
    // list.
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, build = std::move(build)](const QPoint &at) {
                auto *menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                build(*menu);
                if (menu->isEmpty()) {
                    // A menu that was never shown never closes, so WA_DeleteOnClose would not free
                    // it.
                    delete menu;
                    return;
                }
                // A scroll area reports the position in its viewport's coordinates, not the
                // list's.
                menu->popup(viewport()->mapToGlobal(at));
            });
}

int ListBox::ListIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString ListBox::Cell(int row, int column) const
{
    // A row the model does not have, such as the -1 from ListIndex, yields an empty text.
    return model()->index(row, column).data().toString();
}

QString ListBox::RowTag(int row) const
{
    return model()->index(row, 0).data(Qt::UserRole).toString();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index,
                                                              const QEvent *event) const
{
    // An invalid index means the click hit no row; the base class would clear the selection for
    // it.
    if (m_selectionRequired && !index.isValid())
        return QItemSelectionModel::NoUpdate;
    const auto command = QTreeView::selectionCommand(index, event);
    // Ctrl+click (or Ctrl+Space) on the selected row would take it away, and the operator has no
    // way to clear these selections.
    if (m_selectionRequired && (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) &&
        selectionModel()->isSelected(index))
        return QItemSelectionModel::NoUpdate;
    return command;
}
