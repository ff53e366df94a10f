/*
 * Serves the chats list to a view in two shapes, a single waiting cell or the table of chats, with
 * the painting given as roles. m_waiting decides the shape and with it both counts, so changing it
 * takes a model reset. The painted selection is the model's own m_selected, which new contents
 * clear. Changes to a single row reach the view through RowChanged, which repaints the row's full
 * width.
 */
#include "ui/history/chatslistmodel.h"

#include <QBrush>
#include <QFont>

#include "core/displaytext.h"

void ChatsListModel::SetWaiting(const QString &text)
{
    beginResetModel();
    m_waiting = true;
    m_waitingText = text;
    m_rows.clear();
    m_selected = -1;
    endResetModel();
}

void ChatsListModel::SetRows(QList<ChatsListRow> rows)
{
    // Leaving the waiting form changes the number of columns, which inserting rows could not
    // announce to the view.
    if (m_waiting) {
        beginResetModel();
        m_waiting = false;
        m_rows = std::move(rows);
        m_selected = -1;
        endResetModel();
        return;
    }
    // Rows out and in, not a reset: the columns, and the widths the operator gave them, stay.
    if (!m_rows.isEmpty()) {
        // The last row is inclusive: three rows are announced as 0 to 2. An empty list would give
        // -1, so both steps are skipped for it.
        beginRemoveRows(QModelIndex(), 0, int(m_rows.size()) - 1);
        m_rows.clear();
        m_selected = -1;
        endRemoveRows();
    }
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, int(rows.size()) - 1);
        m_rows = std::move(rows);
        endInsertRows();
    }
}

const ChatsListRow *ChatsListModel::Row(int row) const
{
    // The pointer leads into m_rows and holds only until SetRows or SetWaiting replaces them.
    if (m_waiting || row < 0 || row >= m_rows.size())
        return nullptr;
    return &m_rows.at(row);
}

void ChatsListModel::MarkRead(int row)
{
    if (!Row(row))
        return;
    m_rows[row].Read = true;
    RowChanged(row);
}

void ChatsListModel::SetSelectedRow(int row)
{
    if (row == m_selected)
        return;
    const int before = m_selected;
    // Stored before the signals, as the view answers them by asking data() again. Both the old and
    // the new row need repainting; -1 is dropped in RowChanged.
    m_selected = row;
    RowChanged(before);
    RowChanged(row);
}

void ChatsListModel::RowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int ChatsListModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children; answering counts for a valid parent would make it look like a tree.
    if (parent.isValid())
        return 0;
    return m_waiting ? 1 : int(m_rows.size());
}

int ChatsListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_waiting ? 1 : int(ChatsListRow::ColumnCount);
}

QVariant ChatsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const bool selected = index.row() == m_selected;
    // Every cell of a row is painted alike.
    if (role == Qt::BackgroundRole)
        return QBrush(selected ? SelectedBackground : RowBackground);
    // Has to return before m_rows is read below: the waiting row exists only in rowCount, and
    // m_rows is empty.
    if (m_waiting) {
        if (role == Qt::DisplayRole)
            return DisplayText::Cut(m_waitingText, DisplayText::kCellCharacters);
        if (role == Qt::ForegroundRole && selected)
            return QBrush(Qt::white);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    }
    const ChatsListRow &row = m_rows.at(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The view lays out the whole text on every paint: a name of megabytes froze the list.
        return column == ChatsListRow::Invited
                   ? QVariant()
                   : QVariant(DisplayText::Cut(row.Cells[column], DisplayText::kCellCharacters));
    case Qt::CheckStateRole:
        if (column == ChatsListRow::Invited)
            return row.InvitedTicked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return int(ChatsListDay::Columns()[column].Alignment);
    case Qt::ForegroundRole:
        // Selection wins over the missed colour, as dark red would be hard to read on the blue.
        if (selected)
            return QBrush(Qt::white);
        if (row.Missed())
            return QBrush(MissedText);
        return {};
    case Qt::FontRole:
        // A missed, unread row is dark red and bold; selected, it turns white in normal weight;
        // deselected after MarkRead, it is dark red and no longer bold.
        if (!selected && row.Missed() && !row.Read) {
            QFont bold = m_font;
            bold.setBold(true);
            return bold;
        }
        return {};
    case RowTagRole:
        return column == 0 ? QVariant(row.RowTag) : QVariant();
    case CellTagRole:
        return column == 0 ? QVariant(row.ReadFlag()) : QVariant();
    default:
        return {};
    }
}

QVariant ChatsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The waiting form and the vertical header get the base class's answer; the range check keeps
    // the lookup in Columns() within its entries.
    if (orientation != Qt::Horizontal || m_waiting || section < 0 || section >= ChatsListRow::ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ChatsListDay::Columns()[section].Heading;
    if (role == Qt::TextAlignmentRole)
        return int(ChatsListDay::Columns()[section].Alignment);
    return {};
}

Qt::ItemFlags ChatsListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not user-checkable: the "Invited" box shows what the server sent and nothing else.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
