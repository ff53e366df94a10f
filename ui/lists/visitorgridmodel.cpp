/*
 * Serves the rows of a VisitorGrid to Qt views as a table without keeping a copy: data() reads the
 * grid on each request. The constructor registers the model as the grid's listener, and the grid's
 * callbacks are turned into the matching Qt model signals. Structural changes come as pairs, one
 * call before the rows change and one after, and both halves must arrive in that order for views
 * to keep valid indexes.
 */
#include "ui/lists/visitorgridmodel.h"

#include <QFont>
#include <QHash>
#include <QIcon>

// Stands outside the unnamed namespace because Q_INIT_RESOURCE can't be used inside a namespace.
static void InitListPictures()
{
    Q_INIT_RESOURCE(lists);
}

namespace {

const QStringList &Headings()
{
    // A heading's position is its column number, so the order must agree with Alignment: Visit and
    // Views are 1 and 3, Started and Last Time 4 and 5.
    static const QStringList headings{
        QStringLiteral("DNS"),     QStringLiteral("Visit"),    QStringLiteral("On Page"),
        QStringLiteral("Views"),   QStringLiteral("Started"),  QStringLiteral("Last Time"),
        QStringLiteral("Browser"), QStringLiteral("Location"), QStringLiteral("Referrer")};
    return headings;
}

// Counts right-aligned, the two times centred.
QVariant Alignment(int column)
{
    if (column == 1 || column == 3)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (column == 4 || column == 5)
        return int(Qt::AlignCenter);
    return {};
}

} // namespace

VisitorGridModel::VisitorGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_grid.SetListener(this);
}

VisitorGridModel::~VisitorGridModel()
{
    // Detaches before m_grid is destroyed, so its teardown can't call back into a half-destroyed
    // model.
    m_grid.SetListener(nullptr);
}

QIcon VisitorGridModel::Picture(const QString &fileName)
{
    // The comma expression registers the resources once, on the first call, before a ":/lists/"
    // path is looked up.
    static const bool initialised = (InitListPictures(), true);
    Q_UNUSED(initialised);
    static QHash<QString, QIcon> pictures;
    auto found = pictures.constFind(fileName);
    if (found == pictures.constEnd())
        found = pictures.insert(fileName, QIcon(QStringLiteral(":/lists/") + fileName));
    return *found;
}

int VisitorGridModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells in a table have no children.
    return parent.isValid() ? 0 : m_grid.RowCount();
}

int VisitorGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : VisitorGrid::ColumnCount;
}

QVariant VisitorGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_grid.RowCount())
        return {};
    const VisitorGrid::Row &row = m_grid.At(index.row());
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return row.Cells[size_t(column)];
    case Qt::UserRole:
        return column == 0 ? QVariant(row.Tag()) : QVariant();
    case CellTagRole:
        // A group row gives nothing here, though its Tag() is still available under Qt::UserRole.
        return column == 0 && row.Kind != VisitorGrid::RowKind::Group ? QVariant(row.Header) : QVariant();
    case Qt::FontRole:
        if (column == 0 && row.Bold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::DecorationRole:
        if (column != 0)
            return {};
        if (const QString picture = row.Picture(); !picture.isEmpty())
            return Picture(picture);
        return {};
    case Qt::ForegroundRole:
        // The selected row is drawn in the view's highlight colours whatever its kind.
        if (row.Kind == VisitorGrid::RowKind::Group)
            return QColor(0x4C, 0x4C, 0x4C);
        if (row.Kind == VisitorGrid::RowKind::Departing)
            return QColor(0xE6, 0xE6, 0xE6);
        return {};
    case Qt::TextAlignmentRole:
        return Alignment(column);
    default:
        return {};
    }
}

QVariant VisitorGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= Headings().size())
        return {};
    if (role == Qt::DisplayRole)
        return Headings()[section];
    if (role == Qt::TextAlignmentRole)
        return Alignment(section);
    return {};
}

bool VisitorGridModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // With five rows, (0, 5) clears the grid, while (0, 4) and (1, 4) are refused and change
    // nothing.
    if (parent.isValid() || row != 0 || count != m_grid.RowCount())
        return false;
    m_grid.Clear();
    return true;
}

void VisitorGridModel::RowsAboutToBeInserted(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void VisitorGridModel::RowsInserted()
{
    endInsertRows();
}

void VisitorGridModel::RowsAboutToBeRemoved(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void VisitorGridModel::RowsRemoved()
{
    endRemoveRows();
}

void VisitorGridModel::RowChanged(int row)
{
    // Without a list of roles, the signal tells views that text, font, picture and colour may all
    // have changed.
    emit dataChanged(index(row, 0), index(row, VisitorGrid::ColumnCount - 1));
}

// Qt wants the row to insert before, counted before the move: from 2 to 5 passes 6, from 5 to 2
// passes 2.
void VisitorGridModel::RowAboutToBeMoved(int from, int to)
{
    // The view keeps the moved row's selection and current index, and the rows in between are
    // not laid out again twice as after a removal and an insertion.
    beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
}

void VisitorGridModel::RowMoved(int, int)
{
    endMoveRows();
}

void VisitorGridModel::AboutToReset()
{
    // Views drop their selection and current index on a reset, so a caller that wants them back
    // must restore them.
    beginResetModel();
}

void VisitorGridModel::Reset()
{
    endResetModel();
}
