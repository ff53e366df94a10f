#include "model/visitorgrid.h"

#include "model/visitors.h"

QString VisitorGrid::Row::Tag() const
{
    switch (Kind) {
    case RowKind::Group:
        return QStringLiteral("F");
    case RowKind::Departing:
        return QStringLiteral("R");
    case RowKind::Visitor:
        break;
    }
    return Key;
}

VisitorGrid::VisitorGrid() = default;
VisitorGrid::~VisitorGrid() = default;

std::array<QString, VisitorGrid::ColumnCount> VisitorGrid::Cells(const clsVisitor &v)
{
    return {v.FriendlyName.isEmpty() ? v.DNS
                                     : QStringLiteral("(") + v.FriendlyName + QStringLiteral(") ") + v.DNS,
            QString::number(v.VisitNumber),
            v.PageAddress(),
            QString::number(v.Pages),
            v.SessionStarted,
            v.LastPageDateTime,
            v.Browser + QLatin1Char(' ') + v.OpSys,
            v.CountryName,
            v.Referer};
}

QString VisitorGrid::StatePicture(const clsVisitor &v)
{
    if (v.Spider)
        return QStringLiteral("spider.png");
    // Later flags outrank earlier ones.
    const char *picture = "internet-user_symbol_green.png";
    if (v.NotMoving)
        picture = "internet-user_symbol_grey.png";
    if (v.ProspectNew)
        picture = "prospect-new.png";
    if (v.Prospect)
        picture = v.ProspectNew ? "prospect-new.png" : "prospect.png";
    if (v.Customer)
        picture = v.CustomerNew ? "customer-new.png" : "customer.png";
    if (v.Invited)
        picture = "invite.png";
    if (v.Chatting)
        picture = "chatting.png";
    if (v.WaitingForCallBack)
        picture = "callback.png";
    return QString::fromLatin1(picture);
}

void VisitorGrid::fillRow(Row &row, const clsVisitor &visitor, const QString &header)
{
    row.Key = visitor.GridKey;
    row.Cells = Cells(visitor);
    row.Bold = !visitor.FriendlyName.isEmpty();
    row.Header = header;
    row.Picture = StatePicture(visitor);
}

std::unique_ptr<VisitorGrid::Row> VisitorGrid::newGroupRow(const QString &header)
{
    auto row = std::make_unique<Row>();
    row->Kind = RowKind::Group;
    row->Header = header;
    row->Cells[0] = header;
    row->Bold = true;
    m_groups.insert(fold(header), row.get());
    return row;
}

int VisitorGrid::indexOf(const Row *row) const
{
    if (row->pos >= m_dirtyFrom) {
        for (size_t i = size_t(m_dirtyFrom); i < m_rows.size(); ++i)
            m_rows[i]->pos = int(i);
        m_dirtyFrom = int(m_rows.size());
    }
    return row->pos;
}

int VisitorGrid::IndexOfKey(const QString &key) const
{
    const Row *row = m_byKey.value(fold(key));
    return row ? indexOf(row) : -1;
}

void VisitorGrid::insertRows(int at, std::vector<std::unique_ptr<Row>> rows)
{
    const int count = int(rows.size());
    if (m_listener)
        m_listener->RowsAboutToBeInserted(at, at + count - 1);
    for (int i = 0; i < count; ++i)
        rows[size_t(i)]->pos = at + i;
    m_rows.insert(m_rows.begin() + at, std::make_move_iterator(rows.begin()),
                  std::make_move_iterator(rows.end()));
    m_dirtyFrom = std::min(m_dirtyFrom, at);
    if (m_listener)
        m_listener->RowsInserted();
}

void VisitorGrid::removeRow(int at)
{
    if (m_listener)
        m_listener->RowsAboutToBeRemoved(at, at);
    m_rows.erase(m_rows.begin() + at);
    m_dirtyFrom = std::min(m_dirtyFrom, at);
    if (m_listener)
        m_listener->RowsRemoved();
}

void VisitorGrid::Clear()
{
    Fill(nullptr, {});
}

void VisitorGrid::Fill(const std::shared_ptr<clsSite> &site,
                       const std::vector<std::shared_ptr<clsVisitor>> &visitors)
{
    if (m_listener)
        m_listener->AboutToReset();
    m_rows.clear();
    m_byKey.clear();
    m_groups.clear();
    m_departing = 0;

    // Group rows in the order their first member arrives, members in arrival order: the rows that
    // the visitors would have made arriving one by one, built without a single insertion.
    std::vector<std::vector<std::unique_ptr<Row>>> groups;
    QHash<QString, size_t> groupOf;
    if (site) {
        m_byKey.reserve(qsizetype(visitors.size()));
        for (const auto &visitor : visitors) {
            if (visitor->Site != site)
                continue;
            const QString header = visitor->GroupHeader();
            const QString folded = fold(header);
            size_t group = groupOf.value(folded, groups.size());
            if (group == groups.size()) {
                groupOf.insert(folded, group);
                groups.emplace_back();
                groups.back().push_back(newGroupRow(header));
            }
            auto &members = groups[group];
            const QString key = fold(visitor->GridKey);
            if (Row *known = m_byKey.value(key)) {
                // One row per key, as an update of the row would do; keys in the list are unique.
                if (known->group == members.front().get())
                    fillRow(*known, *visitor, header);
                continue;
            }
            auto row = std::make_unique<Row>();
            fillRow(*row, *visitor, header);
            row->group = members.front().get();
            ++row->group->members;
            m_byKey.insert(key, row.get());
            members.push_back(std::move(row));
        }
    }
    size_t total = 0;
    for (const auto &members : groups)
        total += members.size();
    m_rows.reserve(total);
    for (auto &members : groups) {
        for (auto &row : members) {
            row->pos = int(m_rows.size());
            m_rows.push_back(std::move(row));
        }
    }
    m_dirtyFrom = int(m_rows.size());
    if (m_listener)
        m_listener->Reset();
}

int VisitorGrid::Update(const clsVisitor &visitor)
{
    const QString header = visitor.GroupHeader();
    const QString folded = fold(header);
    const QString key = fold(visitor.GridKey);

    if (Row *row = m_byKey.value(key)) {
        if (fold(row->Header) == folded) {
            fillRow(*row, visitor, header);
            const int at = indexOf(row);
            if (m_listener)
                m_listener->RowChanged(at);
            return at;
        }
        // The visitor's group changed: the row leaves the old group, whose row stays.
        --row->group->members;
        m_byKey.remove(key);
        removeRow(indexOf(row));
    }

    auto row = std::make_unique<Row>();
    fillRow(*row, visitor, header);
    Row *added = row.get();
    Row *group = m_groups.value(folded);
    std::vector<std::unique_ptr<Row>> rows;
    int at = 0;
    if (!group) {
        auto groupRow = newGroupRow(header);
        group = groupRow.get();
        rows.push_back(std::move(groupRow));
        at = RowCount();
    } else {
        // Members follow their group row directly and without gaps, so the end of the group is
        // counted, not walked. A group row is never a member, whatever its text.
        at = indexOf(group) + 1 + group->members;
    }
    added->group = group;
    ++group->members;
    rows.push_back(std::move(row));
    m_byKey.insert(key, added);
    insertRows(at, std::move(rows));
    return indexOf(added);
}

bool VisitorGrid::Remove(const QString &key)
{
    Row *row = m_byKey.take(fold(key));
    if (!row)
        return false;
    row->Kind = RowKind::Departing;
    ++m_departing;
    if (m_listener)
        m_listener->RowChanged(indexOf(row));
    return true;
}

void VisitorGrid::Sweep()
{
    if (m_departing == 0)
        return;
    std::vector<char> doomed(m_rows.size(), 0);
    for (size_t i = 0; i < m_rows.size(); ++i) {
        Row &row = *m_rows[i];
        if (row.Kind != RowKind::Departing)
            continue;
        doomed[i] = 1;
        // Only a departure empties a group for good; a group that its members left for other
        // groups keeps its row until the next refill.
        if (--row.group->members == 0) {
            doomed[size_t(indexOf(row.group))] = 1;
            m_groups.remove(fold(row.group->Header));
        }
    }
    m_departing = 0;
    // From the bottom up, a run of neighbours at a time, so that each notice names the rows as
    // they stand at that moment.
    int last = int(m_rows.size()) - 1;
    while (last >= 0) {
        if (!doomed[size_t(last)]) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && doomed[size_t(first - 1)])
            --first;
        if (m_listener)
            m_listener->RowsAboutToBeRemoved(first, last);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        m_dirtyFrom = std::min(m_dirtyFrom, first);
        if (m_listener)
            m_listener->RowsRemoved();
        last = first - 1;
    }
}
