#include "model/visitorgrid.h"

#include "core/displaytext.h"
#include "model/visitors.h"

#include <QStringList>

#include <algorithm>
#include <type_traits>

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
    return Key.toString();
}

VisitorGrid::VisitorGrid() = default;
VisitorGrid::~VisitorGrid() = default;

namespace {

// Visit numbers and page counts are small: their texts are made once and shared by every row.
QString countText(qint64 n)
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        for (int i = 0; i < 1000; ++i)
            t.push_back(QString::number(i));
        return t;
    }();
    return n >= 0 && n < qint64(texts.size()) ? texts[size_t(n)] : QString::number(n);
}

} // namespace

namespace {

QString cellOf(const clsVisitor &v, size_t column)
{
    // The cells are what the grid shows, cut; the visitor keeps every text whole.
    const auto cut = [](const QString &text) { return DisplayText::Cut(text, DisplayText::kCellCharacters); };
    switch (column) {
    case 0:
        return cut(v.FriendlyName().isEmpty()
                       ? v.DNS.toString()
                       : QStringLiteral("(") + v.FriendlyName() + QStringLiteral(") ") + v.DNS);
    case 1:
        return countText(v.VisitNumber);
    case 2:
        return cut(v.PageAddress());
    case 3:
        return countText(v.Pages);
    case 4:
        return cut(v.SessionStarted);
    case 5:
        return cut(v.LastPageDateTime);
    case 6:
        return cut(v.Browser + QLatin1Char(' ') + v.OpSys);
    case 7:
        return cut(v.CountryName);
    case 8:
        return cut(v.Referer);
    default:
        return QString();
    }
}

} // namespace

QString VisitorGrid::CellTexts::operator[](size_t column) const
{
    if (!visitor)
        return column == 0 ? DisplayText::Cut(header, DisplayText::kCellCharacters) : QString();
    return cellOf(*visitor, column);
}

std::array<QString, VisitorGrid::ColumnCount> VisitorGrid::CellTexts::All() const
{
    std::array<QString, ColumnCount> cells;
    for (size_t column = 0; column < cells.size(); ++column)
        cells[column] = (*this)[column];
    return cells;
}

char *toString(const VisitorGrid::CellTexts &cells)
{
    const auto all = cells.All();
    return qstrdup(QStringList(all.begin(), all.end()).join(QLatin1Char('|')).toUtf8().constData());
}

std::array<QString, VisitorGrid::ColumnCount> VisitorGrid::Cells(const clsVisitor &visitor)
{
    std::array<QString, ColumnCount> cells;
    for (size_t column = 0; column < cells.size(); ++column)
        cells[column] = cellOf(visitor, column);
    return cells;
}

namespace {

// The state pictures by place; 0 is none (group rows).
enum StatePictureIndex : quint8 {
    kNoPicture,
    kSpider,
    kCallback,
    kChatting,
    kInvite,
    kCustomerNew,
    kCustomer,
    kProspectNew,
    kProspect,
    kNotMoving,
    kMoving,
};

const QString &pictureName(quint8 index)
{
    static const QString names[] = {QString(),
                                    QStringLiteral("spider.png"),
                                    QStringLiteral("callback.png"),
                                    QStringLiteral("chatting.png"),
                                    QStringLiteral("invite.png"),
                                    QStringLiteral("customer-new.png"),
                                    QStringLiteral("customer.png"),
                                    QStringLiteral("prospect-new.png"),
                                    QStringLiteral("prospect.png"),
                                    QStringLiteral("internet-user_symbol_grey.png"),
                                    QStringLiteral("internet-user_symbol_green.png")};
    return names[index < std::size(names) ? index : 0];
}

quint8 statePicture(const clsVisitor &v)
{
    if (v.Spider)
        return kSpider;
    // Later flags outrank earlier ones.
    if (v.WaitingForCallBack)
        return kCallback;
    if (v.Chatting)
        return kChatting;
    if (v.Invited)
        return kInvite;
    if (v.Customer)
        return v.CustomerNew ? kCustomerNew : kCustomer;
    if (v.Prospect)
        return v.ProspectNew ? kProspectNew : kProspect;
    if (v.ProspectNew)
        return kProspectNew;
    if (v.NotMoving)
        return kNotMoving;
    return kMoving;
}

} // namespace

QString VisitorGrid::Row::Picture() const
{
    return pictureName(picture);
}

QString VisitorGrid::StatePicture(const clsVisitor &v)
{
    return pictureName(statePicture(v));
}

void VisitorGrid::fillRow(Row &row, const std::shared_ptr<const clsVisitor> &visitor, const QString &header)
{
    row.Key = visitor->GridKey;
    row.Cells.visitor = visitor;
    row.Bold = !visitor->FriendlyName().isEmpty();
    row.Header = header;
    row.picture = statePicture(*visitor);
}

void VisitorGrid::shareHeader(Row &row)
{
    // Most members carry exactly their group row's text: one copy of it for the whole group.
    if (row.group && row.Header == row.group->Header)
        row.Header = row.group->Header;
}

std::unique_ptr<VisitorGrid::Row> VisitorGrid::newGroupRow(const QString &header)
{
    auto row = std::make_unique<Row>();
    row->Kind = RowKind::Group;
    row->Header = header;
    row->Cells.header = header;
    row->Bold = true;
    m_groups.insert_or_assign(fold(header), row.get());
    return row;
}

namespace {
// Calls f with the text as UTF-16, without making a QString when the text is held that way or in
// the handle (a visitor's key nearly always is).
template<typename F> decltype(auto) withUtf16(const VisitorText &text, F &&f)
{
    return text.visit([&](auto view) -> decltype(auto) {
        if constexpr (std::is_same_v<decltype(view), QStringView>)
            return f(view);
        else
            return f(QStringView(view.toString()));
    });
}

// Rows per block after a refill; a block that grows to twice this splits in two.
constexpr size_t kBlockRows = 64;
} // namespace

void VisitorGrid::refreshStarts() const
{
    for (size_t b = m_startsValid; b < m_blocks.size(); ++b)
        m_blocks[b]->start = b == 0 ? 0 : m_blocks[b - 1]->start + int(m_blocks[b - 1]->rows.size());
    m_startsValid = m_blocks.size();
}

int VisitorGrid::indexOf(const Row *row) const
{
    refreshStarts();
    // A row does not keep its place in its block, which every move in front of it would change:
    // a block is a few dozen pointers side by side, searched much faster than its rows renumbered.
    const auto &rows = row->block->rows;
    const auto at = std::find_if(rows.begin(), rows.end(),
                                 [row](const std::unique_ptr<Row> &held) { return held.get() == row; });
    return row->block->start + int(at - rows.begin());
}

VisitorGrid::Block &VisitorGrid::blockAt(int index) const
{
    refreshStarts();
    const auto after = std::upper_bound(m_blocks.begin(), m_blocks.end(), index,
                                        [](int i, const std::unique_ptr<Block> &b) { return i < b->start; });
    return **(after - 1);
}

VisitorGrid::Row *VisitorGrid::rowAt(int index) const
{
    Block &block = blockAt(index);
    return block.rows[size_t(index - block.start)].get();
}

void VisitorGrid::adopt(Block &block, size_t first, size_t count)
{
    for (size_t i = first; i < first + count; ++i)
        block.rows[i]->block = &block;
}

void VisitorGrid::renumberBlocks(size_t from)
{
    for (size_t b = from; b < m_blocks.size(); ++b)
        m_blocks[b]->index = int(b);
    m_startsValid = std::min(m_startsValid, from);
}

void VisitorGrid::setRows(std::vector<std::unique_ptr<Row>> rows)
{
    m_blocks.clear();
    m_count = int(rows.size());
    for (size_t from = 0; from < rows.size(); from += kBlockRows) {
        auto block = std::make_unique<Block>();
        const size_t to = std::min(rows.size(), from + kBlockRows);
        block->rows.assign(std::make_move_iterator(rows.begin() + ptrdiff_t(from)),
                           std::make_move_iterator(rows.begin() + ptrdiff_t(to)));
        adopt(*block, 0, block->rows.size());
        m_blocks.push_back(std::move(block));
    }
    m_startsValid = 0;
    renumberBlocks(0);
}

int VisitorGrid::IndexOfKey(const QString &key) const
{
    const Row *row = m_byKey.find(key);
    return row ? indexOf(row) : -1;
}

void VisitorGrid::insertRows(int at, std::vector<std::unique_ptr<Row>> rows)
{
    if (m_listener)
        m_listener->RowsAboutToBeInserted(at, at + int(rows.size()) - 1);
    putRows(at, std::move(rows));
    if (m_listener)
        m_listener->RowsInserted();
}

void VisitorGrid::putRows(int at, std::vector<std::unique_ptr<Row>> rows)
{
    const int count = int(rows.size());
    if (m_blocks.empty()) {
        m_blocks.push_back(std::make_unique<Block>());
        renumberBlocks(0);
    }
    Block &block = blockAt(at);
    const size_t slot = size_t(at - block.start);
    block.rows.insert(block.rows.begin() + ptrdiff_t(slot), std::make_move_iterator(rows.begin()),
                      std::make_move_iterator(rows.end()));
    m_count += count;
    adopt(block, slot, size_t(count));
    m_startsValid = std::min(m_startsValid, size_t(block.index) + 1);
    splitIfFull(block);
}

void VisitorGrid::splitIfFull(Block &block)
{
    if (block.rows.size() < 2 * kBlockRows)
        return;
    // The back half becomes a block of its own.
    auto back = std::make_unique<Block>();
    const auto half = block.rows.begin() + ptrdiff_t(block.rows.size() / 2);
    back->rows.assign(std::make_move_iterator(half), std::make_move_iterator(block.rows.end()));
    block.rows.erase(half, block.rows.end());
    adopt(*back, 0, back->rows.size());
    m_blocks.insert(m_blocks.begin() + block.index + 1, std::move(back));
    renumberBlocks(size_t(block.index) + 1);
}

void VisitorGrid::moveRow(int from, int to)
{
    Block &source = blockAt(from);
    if (source.rows.size() == 1) {
        // The row's block goes with it.
        putRows(to, takeRows(from, from));
        return;
    }
    // The row goes in before the row now at the index "before" (the row itself still counted);
    // one past the last row is the end of the last block.
    const int before = to < from ? to : to + 1;
    Block &target = blockAt(before);
    const size_t fromSlot = size_t(from - source.start);
    size_t toSlot = size_t(before - target.start);
    std::unique_ptr<Row> row = std::move(source.rows[fromSlot]);
    source.rows.erase(source.rows.begin() + ptrdiff_t(fromSlot));
    if (&target == &source && toSlot > fromSlot)
        --toSlot;
    row->block = &target;
    target.rows.insert(target.rows.begin() + ptrdiff_t(toSlot), std::move(row));
    if (&target != &source) {
        // Only the blocks between the two shift, by the one row, and every start stays valid: a
        // burst of moves never walks the whole grid.
        if (source.index < target.index) {
            for (int b = source.index + 1; b <= target.index; ++b)
                --m_blocks[size_t(b)]->start;
        } else {
            for (int b = target.index + 1; b <= source.index; ++b)
                ++m_blocks[size_t(b)]->start;
        }
    }
    splitIfFull(target);
}

void VisitorGrid::removeRows(int first, int last)
{
    if (m_listener)
        m_listener->RowsAboutToBeRemoved(first, last);
    takeRows(first, last);
    if (m_listener)
        m_listener->RowsRemoved();
}

std::vector<std::unique_ptr<VisitorGrid::Row>> VisitorGrid::takeRows(int first, int last)
{
    std::vector<std::unique_ptr<Row>> taken;
    taken.reserve(size_t(last - first + 1));
    for (int left = last - first + 1; left > 0;) {
        Block &block = blockAt(first);
        const size_t slot = size_t(first - block.start);
        const size_t n = std::min(size_t(left), block.rows.size() - slot);
        const auto from = block.rows.begin() + ptrdiff_t(slot);
        taken.insert(taken.end(), std::make_move_iterator(from),
                     std::make_move_iterator(from + ptrdiff_t(n)));
        block.rows.erase(from, from + ptrdiff_t(n));
        left -= int(n);
        m_count -= int(n);
        const size_t index = size_t(block.index);
        if (block.rows.empty()) {
            m_blocks.erase(m_blocks.begin() + ptrdiff_t(index));
            renumberBlocks(index);
        } else {
            m_startsValid = std::min(m_startsValid, index + 1);
        }
    }
    return taken;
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
    m_leaving.Add(std::move(m_blocks));
    m_blocks.clear();
    m_count = 0;
    m_byKey.clear();
    m_groups.clear();
    m_departing = 0;

    // Group rows in the order their first member arrives, members in arrival order: the rows that
    // the visitors would have made arriving one by one, built without a single insertion.
    std::vector<std::vector<std::unique_ptr<Row>>> groups;
    QHash<QString, size_t> groupOf;
    QHash<QString, size_t> sameHeader;
    if (site) {
        m_byKey.reserve(visitors.size());
        for (const auto &visitor : visitors) {
            if (visitor->Site != site)
                continue;
            const QString header = visitor->GroupHeader();
            // Members of a group nearly always make exactly its text: the folded text is made only
            // for a text not met before.
            size_t group = sameHeader.value(header, groups.size());
            if (group == groups.size()) {
                const QString folded = fold(header);
                group = groupOf.value(folded, groups.size());
                if (group == groups.size()) {
                    groupOf.insert(folded, group);
                    groups.emplace_back();
                    groups.back().push_back(newGroupRow(header));
                }
                sameHeader.insert(header, group);
            }
            auto &members = groups[group];
            auto row = std::make_unique<Row>();
            Row *const known = withUtf16(visitor->GridKey,
                                         [&](QStringView key) { return m_byKey.insertNew(key, row.get()); });
            if (known) {
                // One row per key, as an update of the row would do; keys in the list are unique.
                if (known->group == members.front().get()) {
                    fillRow(*known, visitor, header);
                    shareHeader(*known);
                }
                continue;
            }
            fillRow(*row, visitor, header);
            row->group = members.front().get();
            shareHeader(*row);
            ++row->group->members;
            members.push_back(std::move(row));
        }
    }
    size_t total = 0;
    for (const auto &members : groups)
        total += members.size();
    std::vector<std::unique_ptr<Row>> rows;
    rows.reserve(total);
    for (auto &members : groups) {
        for (auto &row : members)
            rows.push_back(std::move(row));
    }
    setRows(std::move(rows));
    if (m_listener)
        m_listener->Reset();
}

int VisitorGrid::Update(const clsVisitor &visitor)
{
    return Update(std::make_shared<const clsVisitor>(visitor));
}

int VisitorGrid::Update(const std::shared_ptr<const clsVisitor> &held)
{
    const clsVisitor &visitor = *held;
    const QString header = visitor.GroupHeader();
    const QString key = visitor.GridKey;

    Row *row = m_byKey.find(key);
    if (row && row->Header.compare(header, Qt::CaseInsensitive) == 0) {
        fillRow(*row, held, header);
        shareHeader(*row);
        const int at = indexOf(row);
        if (m_listener)
            m_listener->RowChanged(at);
        return at;
    }

    const QString folded = fold(header);
    Row *group = ValueOr(m_groups, folded, nullptr);
    if (!group) {
        // A new group starts at the bottom of the grid.
        std::vector<std::unique_ptr<Row>> rows;
        rows.push_back(newGroupRow(header));
        group = rows.back().get();
        insertRows(RowCount(), std::move(rows));
    }

    if (row) {
        // The visitor's group changed: the row leaves the old group, whose row stays, for the
        // end of the new one. Members follow their group row directly and without gaps, so the
        // end of the group is counted, not walked; the row is in another group, so it is never
        // among those members.
        --row->group->members;
        const int from = indexOf(row);
        const int end = indexOf(group) + 1 + group->members;
        const int to = from < end ? end - 1 : end;
        fillRow(*row, held, header);
        row->group = group;
        shareHeader(*row);
        ++group->members;
        if (from != to) {
            if (m_listener)
                m_listener->RowAboutToBeMoved(from, to);
            moveRow(from, to);
            if (m_listener)
                m_listener->RowMoved(from, to);
        }
        if (m_listener)
            m_listener->RowChanged(to);
        return to;
    }

    auto added = std::make_unique<Row>();
    fillRow(*added, held, header);
    added->group = group;
    shareHeader(*added);
    ++group->members;
    Row *made = added.get();
    m_byKey.insert(key, made);
    // A group row is never a member, whatever its text.
    const int at = indexOf(group) + group->members;
    std::vector<std::unique_ptr<Row>> rows;
    rows.push_back(std::move(added));
    insertRows(at, std::move(rows));
    return at;
}

bool VisitorGrid::Remove(const QString &key)
{
    Row *row = m_byKey.take(key);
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
    std::vector<char> doomed(size_t(m_count), 0);
    size_t i = 0;
    for (const auto &block : m_blocks) {
        for (const auto &held : block->rows) {
            const Row &row = *held;
            if (row.Kind == RowKind::Departing) {
                doomed[i] = 1;
                // Only a departure empties a group for good; a group that its members left for
                // other groups keeps its row until the next refill.
                if (--row.group->members == 0) {
                    doomed[size_t(indexOf(row.group))] = 1;
                    m_groups.erase(fold(row.group->Header));
                }
            }
            ++i;
        }
    }
    m_departing = 0;
    // From the bottom up, a run of neighbours at a time, so that each notice names the rows as
    // they stand at that moment.
    int last = m_count - 1;
    while (last >= 0) {
        if (!doomed[size_t(last)]) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && doomed[size_t(first - 1)])
            --first;
        removeRows(first, last);
        last = first - 1;
    }
}
