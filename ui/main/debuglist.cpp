/*
 * Shows log lines in a list view whose text lives in a row model and whose row width comes from a
 * delegate. Adding a row widens the delegate first, then appends to the model, then optionally
 * selects and scrolls to the new row. Reading rows back goes to the model and so returns the full
 * text, not the cut one on screen.
 */
#include "ui/main/debuglist.h"

#include "ui/main/logrowdelegate.h"
#include "ui/main/logrows.h"

DebugList::DebugList(QWidget *parent)
    : QListView(parent)
    , m_rows(new LogRows(this))
    , m_delegate(new LogRowDelegate(this))
{
    setModel(m_rows);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::StyledPanel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view take one row's size for all, which fits a delegate that gives every row the
    // same height and the widest text's width.
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
}

void DebugList::AddRow(const QString &text, bool select)
{
    // Measured before the row goes in, so the layout that the insertion starts has the width.
    const int width = fontMetrics().horizontalAdvance(LogRows::Shown(text));
    m_delegate->Widen(width);
    m_rows->Append(text);
    if (select) {
        const QModelIndex last = m_rows->index(m_rows->rowCount() - 1);
        setCurrentIndex(last);
        scrollTo(last);
    }
}

int DebugList::RowCount() const
{
    return m_rows->rowCount();
}

QString DebugList::Row(int row) const
{
    // value returns an empty string for a row out of range, so callers need no check of their own.
    return m_rows->Rows().value(row);
}

QStringList DebugList::Rows() const
{
    return m_rows->Rows();
}

int DebugList::ListIndex() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}
