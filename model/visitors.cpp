#include "model/visitors.h"

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitorarena.h"
#include "model/visitorkey.h"

#include <QScopedValueRollback>
#include <QVarLengthArray>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

constexpr int kVisitorFields = 23;
constexpr QChar kEscape(27);
constexpr QChar kTab(9);
constexpr QChar kCr(13);

// Calls piece(from, to) for every run of the text between separators, empty runs included: one
// more run than there are separators. A full list is millions of units cut into hundreds of
// thousands of fields, so the separators are looked for eight units at a time.
template<typename Piece> void forEachPiece(QStringView text, QChar separator, Piece &&piece)
{
    const char16_t *const units = text.utf16();
    const qsizetype size = text.size();
    qsizetype start = 0;
    qsizetype at = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(separator.unicode()));
    for (; at + 8 <= size; at += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + at));
        // Two bits for each unit that matches.
        for (unsigned found = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted))); found;
             found &= found - 1, found &= found - 1) {
            const qsizetype end = at + __builtin_ctz(found) / 2;
            piece(start, end);
            start = end + 1;
        }
    }
#endif
    for (; at < size; ++at) {
        if (units[at] == separator.unicode()) {
            piece(start, at);
            start = at + 1;
        }
    }
    piece(start, size);
}

// The time, read at most once a millisecond: the events of a burst share one reading. It is kept
// as universal time: a visitor's time is only ever measured against another moment, and a local
// reading costs the time-zone file's check, tens of microseconds, on every read.
QDateTime eventTime()
{
    static qint64 readAt = -1;
    static QDateTime reading;
    const qint64 tick = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    if (tick != readAt) {
        readAt = tick;
        reading = QDateTime::currentDateTimeUtc();
    }
    return reading;
}

// Position 9 of the flag string carries nothing the client reads; position 15 is the last.
void setFlags(clsVisitor &visitor, QStringView flags)
{
    const auto at = [flags](qsizetype position) {
        // Only "Y" lowers to "y": no case table needed.
        const char16_t c = position <= flags.size() ? flags.at(position - 1).unicode() : 0;
        return c == u'y' || c == u'Y';
    };
    visitor.Spider = at(1);
    visitor.Hacker = at(2);
    visitor.NotMoving = at(3);
    visitor.Chatting = at(4);
    visitor.Prospect = at(5);
    visitor.ProspectNew = at(6);
    visitor.Customer = at(7);
    visitor.CustomerNew = at(8);
    visitor.Invited = at(10);
    visitor.WaitingForCallBack = at(11);
    visitor.Polling = at(12);
    visitor.ProxyServer = at(13);
    visitor.OrganizationIsOwn = at(14);
    visitor.LastPageSSL = at(15);
}

// The first "<" that opens tag (letter case ignored) at or after from; -1 when none does. Looking at
// each "<" is much cheaper than a case-blind search of the whole page text.
qsizetype findTag(QStringView text, QLatin1StringView tag, qsizetype from)
{
    for (qsizetype at = text.indexOf(QLatin1Char('<'), from); at >= 0;
         at = text.indexOf(QLatin1Char('<'), at + 1)) {
        if (text.mid(at, tag.size()).compare(tag, Qt::CaseInsensitive) == 0)
            return at;
    }
    return -1;
}

QStringView titleOf(QStringView text)
{
    static constexpr QLatin1StringView open("<title>");
    static constexpr QLatin1StringView close("</title>");
    const qsizetype start = findTag(text, open, 0);
    if (start < 0)
        return {};
    const qsizetype stop = findTag(text, close, start + 1);
    if (stop < 0)
        return {};
    return text.mid(start + open.size(), stop - start - open.size());
}

void appendLivePage(clsVisitDetail &detail, const QString &line, const QString &page)
{
    detail.NewPages += line;
    detail.LastPage = page;
}

} // namespace

void clsVisitors::Constructor()
{
    m_list.clear();
    m_seqs.clear();
    m_nextSeq = 1;
    m_byKey.clear();
    m_irregular.clear();
    m_counted.clear();
}

void clsVisitors::renumber()
{
    m_byKey.clear();
    m_irregular.clear();
    m_byKey.reserve(m_list.size());
    for (size_t i = 0; i < m_list.size(); ++i) {
        m_seqs[i] = quint32(i + 1);
        const clsVisitor &visitor = *m_list[i];
        m_byKey.insert(visitor.GridKey.toString(), IndexEntry{m_seqs[i]});
        if (!isRegular(visitor))
            m_irregular[placeKey(visitor.SiteKey, visitor.IPAddress)].append(Entry{m_seqs[i], m_list[i]});
    }
    m_nextSeq = quint32(m_list.size() + 1);
}

QString clsVisitors::placeKey(const QString &siteKey, const QString &ipAddress)
{
    return (siteKey + QLatin1Char(':') + ipAddress).toCaseFolded();
}

bool clsVisitors::isRegular(const clsVisitor &visitor)
{
    return visitor.GridKey.size() == visitor.SiteKey.size() + 1 + visitor.IPAddress.size() &&
           visitor.GridKey.compare(visitor.SiteKey + QLatin1Char(':') + visitor.IPAddress,
                                   Qt::CaseInsensitive) == 0;
}

void clsVisitors::UpDate(const QString &data)
{
    // The dropped visitors leave their sites' counts, so that a repeated full list (the server
    // sends one whenever events are restarted) does not count everyone twice; the list knows how
    // many each site counts, so no dropped visitor is looked at.
    for (const auto &[site, counted] : m_counted) {
        qint64 &current = counted.site->CurrentVisitors;
        if (current > 0)
            current -= std::min(current, counted.visitors);
    }
    // The old visitors are let go one by one as the new ones come in, so that each new visitor's
    // texts reuse memory just freed: that keeps a list of tens of thousands as cheap per visitor as
    // a short one. Those left over go after the list has been handled, a slice at a time, so that a
    // short list that replaces a long one is answered at once.
    std::vector<std::shared_ptr<clsVisitor>> dropped = std::move(m_list);
    Constructor();

    // A new full list is usually about as long as the one it replaces.
    m_list.reserve(dropped.size());
    m_seqs.reserve(dropped.size());
    m_byKey.reserve(dropped.size());

    // One moment for the whole list: it arrived at once.
    const QDateTime now = eventTime();
    size_t released = 0;
    const QScopedValueRollback building(m_buildingList, true);
    const VisitorArena::Texts texts;
    forEachPiece(data, kEscape, [&](qsizetype from, qsizetype to) {
        if (to == from)
            return;
        // A visitor about to go is fetched ahead: on a long list its memory is no longer cached.
        if (released + 8 < dropped.size()) {
            const char *ahead = reinterpret_cast<const char *>(dropped[released + 8].get());
            for (size_t line = 0; line < sizeof(clsVisitor); line += 64)
                __builtin_prefetch(ahead + line);
        }
        if (released < dropped.size())
            dropped[released++].reset();
        apply(QStringView(data).sliced(from, to - from), now);
    });
    // The texts that only the old visitors held go with the last of them.
    m_leaving.Add(std::move(dropped), released);
    if (m_leaving.Pending() == 0)
        m_shared.prune();
}

std::shared_ptr<clsVisitors> clsVisitors::BuildApart(std::shared_ptr<const clsSites> sites)
{
    auto list = std::make_shared<clsVisitors>();
    list->m_apart = std::make_unique<Apart>();
    list->m_apart->sites = std::move(sites);
    // One moment for the whole list, read here: the clock's cache belongs to this thread.
    list->m_apart->now = eventTime();
    return list;
}

void clsVisitors::AddListPart(QStringView records)
{
    Q_ASSERT(m_apart);
    const QScopedValueRollback building(m_buildingList, true);
    const VisitorArena::Texts texts;
    forEachPiece(records, kEscape, [&](qsizetype from, qsizetype to) {
        if (to > from)
            apply(records.sliced(from, to - from), m_apart->now);
    });
}

void clsVisitors::TakeOver(clsVisitors &replaced)
{
    Q_ASSERT(m_apart);
    for (const auto &[site, counted] : replaced.m_counted) {
        qint64 &current = counted.site->CurrentVisitors;
        if (current > 0)
            current -= std::min(current, counted.visitors);
    }
    replaced.m_counted.clear();
    for (const auto &[site, counted] : m_counted)
        counted.site->CurrentVisitors += counted.visitors;
    for (const std::shared_ptr<clsVisitor> &visitor : m_apart->alerted)
        visitor->SetAlert(visitor->Site->Alert(visitor->AlertNumber));
    const std::unique_ptr<Apart> apart = std::move(m_apart);
    for (const QString &text : std::as_const(apart->notes))
        DebugNotes::Record(text);
    m_leaving.Add(std::move(replaced.m_list));
    replaced.Constructor();
}

void clsVisitors::note(const QString &text)
{
    if (m_apart)
        m_apart->notes.append(text);
    else
        DebugNotes::Record(text);
}

std::shared_ptr<clsVisitor> clsVisitors::UpdateVisitor(const QString &record,
                                                       std::shared_ptr<clsChattingVisitor> *chatDetailGrew)
{
    return apply(record, eventTime(), chatDetailGrew);
}

std::shared_ptr<clsVisitor> clsVisitors::apply(QStringView record, const QDateTime &now,
                                               std::shared_ptr<clsChattingVisitor> *chatDetailGrew)
{
    QVarLengthArray<QStringView, kVisitorFields + 1> f;
    forEachPiece(record, kTab,
                 [&](qsizetype from, qsizetype to) { f.append(record.sliced(from, to - from)); });
    if (f.size() < kVisitorFields) {
        note(QStringLiteral("Visitor record skipped: %1 fields where %2 are expected (%3)")
                 .arg(f.size())
                 .arg(kVisitorFields)
                 .arg(f.first().left(80)));
        return nullptr;
    }
    const QStringView key = f.at(0);
    if (!key.contains(QLatin1Char(':'))) {
        note(QStringLiteral("Visitor record skipped: the key \"%1\" names no site and address")
                 .arg(key.left(80)));
        return nullptr;
    }

    const IndexEntry found = m_byKey.find(key);
    std::shared_ptr<clsVisitor> visitor = found ? m_list[size_t(positionOf(found.seq) - 1)] : nullptr;
    // A burst goes all over a long list: the visitor's memory is fetched at once, not one miss
    // after another as its fields are compared.
    if (visitor) {
        const char *const memory = reinterpret_cast<const char *>(visitor.get());
        for (size_t line = 0; line < sizeof(clsVisitor); line += 64)
            __builtin_prefetch(memory + line);
    }
    // A known visitor keeps the site key it arrived with: the same text, so the same site. The
    // common key, site key ":" an IPv4 address, is cut where it stands: a full list is thousands
    // of them, and the texts made for the other shapes cost more than the rest of the record.
    VisitorKeyParts parts;
    QStringView siteKeyPart, addressPart;
    bool regular = false;
    if (!visitor) {
        const qsizetype colon = key.indexOf(QLatin1Char(':'));
        if (key.indexOf(QLatin1Char(':'), colon + 1) < 0) {
            siteKeyPart = key.left(colon);
            addressPart = key.sliced(colon + 1);
            regular = true;
        } else {
            parts = splitVisitorKey(key.toString(), 0);
            siteKeyPart = parts.SiteKey;
            addressPart = parts.IPAddress;
        }
    }
    const QString siteKey =
        visitor ? visitor->SiteKey.toString() : QString::fromRawData(siteKeyPart.data(), siteKeyPart.size());
    const clsSites *const sites = m_apart ? m_apart->sites.get() : modGlobals::Sites.get();
    const std::shared_ptr<clsSite> site = sites ? sites->SiteFromKey(siteKey) : nullptr;
    if (!site)
        return nullptr;

    if (!visitor) {
        visitor = makeVisitor();
        if (!m_apart)
            ++site->CurrentVisitors;
        Counted &counted = m_counted[site.get()];
        if (!counted.site)
            counted.site = site;
        ++counted.visitors;
        visitor->GridKey = key;
        visitor->SiteKey = m_shared.get(siteKeyPart);
        visitor->CountryName = m_shared.get(f.at(19));
        // Most referers are a site's own pages or another site's address alone: shared.
        visitor->Referer = m_shared.get(f.at(20));
        visitor->Site = site;
        visitor->IPAddress = addressPart;
        visitor->SessionStarted = f.at(21);
        visitor->Number = leadingInt(f.at(1));
        visitor->VisitNumber = leadingInt(f.at(2));
        visitor->AlertNumber = leadingInt(f.at(3));
        // A site's alerts are looked up through an index it makes on first use.
        if (visitor->AlertNumber >= 1 && m_apart)
            m_apart->alerted.push_back(visitor);
        else if (visitor->AlertNumber >= 1)
            visitor->SetAlert(site->Alert(visitor->AlertNumber));
        append(visitor, key, regular);
    }

    // Most of a known visitor's fields come again unchanged; keeping the held text saves a copy.
    const auto set = [](VisitorText &property, QStringView value) {
        if (property != value)
            property = value;
    };
    const auto setShared = [this](VisitorText &property, QStringView value) {
        if (property != value)
            property = m_shared.get(value);
    };
    clsVisitor &v = *visitor;
    v.Pages = leadingInt(f.at(4));
    v.LastStatus = leadingInt(f.at(5));
    set(v.DNS, f.at(6));
    setShared(v.DNSGroup, f.at(7));
    v.SetUserName(f.at(8));
    // Pages that differ only in their query often share a title.
    if (v.LastPage != f.at(9)) {
        v.LastPage = m_shared.get(f.at(9));
        setShared(v.LastPageTitle, titleOf(f.at(9)));
    }
    setShared(v.ContentGroup, f.at(10));
    set(v.LastPageDateTime, f.at(11));
    setShared(v.Browser, f.at(12));
    setShared(v.OpSys, f.at(13));
    v.SetFriendlyName(f.at(15));
    v.SetCompany(f.at(16));
    v.SetEmail(f.at(17));
    v.SetTelephone(f.at(18));
    // The headings follow the types; only the list sets either.
    if (const qint64 types = leadingInt(f.at(22)); types != v.ProspectTypes) {
        v.ProspectTypes = types;
        v.SetProspectHeadings(m_shared.get(site->ProspectTypeHeadings(types)));
    }
    setFlags(v, f.at(14));
    v.LastDateTime = now;
    trackPage(v, chatDetailGrew);
    return visitor;
}

std::shared_ptr<clsVisitor> clsVisitors::makeVisitor() const
{
    // The visitors of a full list come by the thousand: laid out together, in few pages.
    if (m_buildingList)
        return std::allocate_shared<clsVisitor>(VisitorArena::Allocator<clsVisitor>());
    return std::make_shared<clsVisitor>();
}

void clsVisitors::append(const std::shared_ptr<clsVisitor> &visitor, QStringView key, bool regular)
{
    if (m_nextSeq == std::numeric_limits<quint32>::max())
        renumber();
    const quint32 seq = m_nextSeq++;
    m_list.push_back(visitor);
    m_seqs.push_back(seq);
    m_byKey.insert(key, IndexEntry{seq});
    if (!regular && !isRegular(*visitor))
        m_irregular[placeKey(visitor->SiteKey, visitor->IPAddress)].append(Entry{seq, visitor});
}
void clsVisitors::trackPage(clsVisitor &v, std::shared_ptr<clsChattingVisitor> *chatDetailGrew)
{
    if (v.LastPage.compare(v.PrevPage, Qt::CaseInsensitive) == 0)
        return;
    if (!v.PrevPage.isEmpty()) {
        ++v.NewPages;
        v.NewPage = true;
    }
    v.PrevPage = v.LastPage;
    if (!v.NewPage)
        return;

    // The line is made only for a visit detail that shows it: most visitors have none.
    const auto line = [&v] {
        return v.LastPageDateTime.toString() + kTab + QString::number(v.LastStatus) + kTab + v.LastPage + kCr;
    };
    if (v.VisitDetail() && v.VisitDetail()->Received)
        appendLivePage(*v.VisitDetail(), line(), v.LastPage);

    // Without a chat no visitor's page can reach one; the lookup folds its texts, which a burst of
    // page moves would pay for on every event. A list built apart reaches none: its visitors are
    // new, and the chats belong to another thread.
    if (m_apart || !modGlobals::ChattingVisitors || modGlobals::ChattingVisitors->ListCount() == 0)
        return;
    const std::shared_ptr<clsChattingVisitor> chat =
        modGlobals::ChattingVisitors->ChattingVisitorFromIP(v.SiteKey, v.IPAddress, v.UserName());
    if (!chat || !chat->VisitDetail || !chat->VisitDetail->Received)
        return;
    appendLivePage(*chat->VisitDetail, line(), v.LastPage);
    if (chatDetailGrew && modGlobals::Globals && modGlobals::Globals->ChatWindowActive)
        *chatDetailGrew = chat;
}

qint64 clsVisitors::positionOf(quint32 seq) const
{
    // Numbers are handed out in list order from 1 and only removals shift a visitor up: a visitor
    // stands at its number or before it, and until the first removal exactly at it.
    const size_t bound = std::min(size_t(seq), m_seqs.size());
    if (bound > 0 && m_seqs[bound - 1] == seq)
        return qint64(bound);
    const auto end = m_seqs.cbegin() + ptrdiff_t(bound);
    const auto at = std::lower_bound(m_seqs.cbegin(), end, seq);
    if (at == end || *at != seq)
        return 0;
    return qint64(at - m_seqs.cbegin()) + 1;
}

qint64 clsVisitors::IndexFromKey(const QString &key) const
{
    const IndexEntry found = m_byKey.find(key);
    return found ? positionOf(found.seq) : 0;
}

void clsVisitors::RemoveVisitor(const QString &key)
{
    const IndexEntry entry = m_byKey.take(key);
    if (!entry)
        return;
    const qint64 position = positionOf(entry.seq);
    const std::shared_ptr<clsVisitor> visitor = m_list[size_t(position - 1)];
    m_list.erase(m_list.begin() + (position - 1));
    m_seqs.erase(m_seqs.begin() + (position - 1));

    if (!isRegular(*visitor)) {
        const QString place = placeKey(visitor->SiteKey, visitor->IPAddress);
        if (const auto there = m_irregular.find(place); there != m_irregular.end()) {
            there->second.removeIf([&](const Entry &e) { return e.seq == entry.seq; });
            if (there->second.isEmpty())
                m_irregular.erase(there);
        }
    }

    const std::shared_ptr<clsSite> &site = visitor->Site;
    if (site && site->CurrentVisitors >= 1)
        --site->CurrentVisitors;
    if (const auto counted = m_counted.find(site.get());
        counted != m_counted.end() && --counted->second.visitors <= 0)
        m_counted.erase(counted);
}

std::shared_ptr<clsVisitor> clsVisitors::VisitorFromKey(const QString &key) const
{
    const IndexEntry found = m_byKey.find(key);
    return found ? m_list[size_t(positionOf(found.seq) - 1)] : nullptr;
}

std::shared_ptr<clsVisitor> clsVisitors::VisitorForVisitDetail(const QString &siteKey,
                                                               const QString &ipAddress,
                                                               const QString &userName) const
{
    const auto matches = [&](const clsVisitor &v) {
        return v.SiteKey.compare(siteKey, Qt::CaseInsensitive) == 0 &&
               v.IPAddress.compare(ipAddress, Qt::CaseInsensitive) == 0 &&
               (v.UserName().isEmpty() || v.UserName().compare(userName, Qt::CaseInsensitive) == 0);
    };
    // The first in list order is the one that arrived first.
    const QString place = placeKey(siteKey, ipAddress);
    quint32 firstSeq = 0;
    std::shared_ptr<clsVisitor> first;
    if (const IndexEntry regular = m_byKey.find(place); regular && matches(at(regular.seq))) {
        firstSeq = regular.seq;
        first = m_list[size_t(positionOf(regular.seq) - 1)];
    }
    if (const auto irregular = m_irregular.find(place); irregular != m_irregular.end()) {
        for (const Entry &e : irregular->second) {
            if (first && firstSeq < e.seq)
                break;
            if (matches(*e.visitor))
                return e.visitor;
        }
    }
    return first;
}

QString clsVisitors::ExtractTitleTag(const QString &text)
{
    return titleOf(text).toString();
}
