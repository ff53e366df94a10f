#include "ui/common/listbox.h"

#include <QHeaderView>
#include <QMenu>
#include <QPalette>
#include <QStandardItemModel>
#include <QStyledItemDelegate>

namespace {

class RowHeightDelegate : public QStyledItemDelegate
{
public:
    RowHeightDelegate(int height, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_height(height)
    {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
    }

private:
    int m_height;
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
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setSortingEnabled(false);
    header()->setSectionsClickable(false);
    m_model->setColumnCount(1);
}

void ListBox::SetDefaultRowHeight(int height)
{
    setItemDelegate(new RowHeightDelegate(height, this));
    setUniformRowHeights(true);
}

void ListBox::SetColours(const QColor &base, const QColor &highlight, const QColor &highlightedText)
{
    const QColor text = base.lightnessF() > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, base);
        p.setColor(group, QPalette::AlternateBase, base);
        p.setColor(group, QPalette::Text, group == QPalette::Disabled ? QColor(0x80, 0x80, 0x80) : text);
        p.setColor(group, QPalette::Highlight, highlight);
        p.setColor(group, QPalette::HighlightedText, highlightedText.isValid() ? highlightedText : text);
    }
    setPalette(p);
}

void ListBox::SetColumnWidths(const QString &widths)
{
    const QStringList entries = widths.split(QLatin1Char(','));
    QHeaderView *h = header();
    h->setStretchLastSection(false);
    for (int column = 0; column < model()->columnCount(); ++column) {
        const QString entry = column < entries.size() ? entries[column].trimmed() : QString();
        if (entry == QLatin1String("*")) {
            h->setSectionResizeMode(column, QHeaderView::Stretch);
        } else {
            h->setSectionResizeMode(column, QHeaderView::Interactive);
            bool ok = false;
            const int pixels = entry.toInt(&ok);
            // A column the widths text leaves out keeps a readable width of its own.
            h->resizeSection(column, ok ? pixels : 100);
        }
    }
}

void ListBox::DeleteAllRows()
{
    model()->removeRows(0, model()->rowCount());
}

void ListBox::SetContextMenu(std::function<void(QMenu &)> build)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this, build = std::move(build)](const QPoint &at) {
                auto *menu = new QMenu(this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                build(*menu);
                if (menu->isEmpty()) {
                    delete menu;
                    return;
                }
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
    return model()->index(row, column).data().toString();
}

QString ListBox::RowTag(int row) const
{
    return model()->index(row, 0).data(Qt::UserRole).toString();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex &index,
                                                              const QEvent *event) const
{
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
