/*
 * Turns the server's reply for one site and one day into the rows of a chats list, and builds the
 * requests and titles that go with it. DataReceived checks the header and stores the site, the day
 * and the raw text; Rows splits that text afresh on each call and hands the records to RowFor,
 * which filters them and fills the cells. Because the raw reply stays, a change of FilterText or
 * MissedOnly shows at the next Rows call without another request. SiteKey and ForDate feed the
 * request, the title and, for the key, the row tags, so they must be set before these are built.
 */
#include "model/chatslistday.h"

#include "core/debugnotes.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/sites.h"

#include <algorithm>

namespace {

// The fields of a "@CHATS" record.
enum Field {
    // Positions in a record split at tabs. Field 0 is not read but still counts, so a full record
    // has 17 fields.
    fHost = 1,
    fLocation = 2,
    fVisit = 3,
    fChatUID = 4,
    fOperator = 5,
    fDepartment = 6,
    fStart = 7,
    fFinish = 8,
    fVisitorName = 9,
    fWaited = 10,
    fDuration = 11,
    fInvited = 12,
    fRating = 13,
    fEmail = 14,
    fMessage = 15,
    fSkills = 16,
    kFields = 17
};

// The fields the text filter looks in, in the order it tries them.
constexpr std::array kFilterFields{fVisitorName, fOperator, fDepartment, fSkills,
                                   fMessage,     fEmail,    fHost,       fLocation};

QString note(int recordNo, const QString &what)
{
    return QStringLiteral("Chats list record %1: %2").arg(recordNo).arg(what);
}

} // namespace

QString ChatsListRow::ReadFlag() const
{
    return ExtensionMethods::ToString(Read);
}

const std::array<ChatsListColumn, ChatsListRow::ColumnCount> &ChatsListDay::Columns()
{
    constexpr Qt::Alignment plain = Qt::AlignLeft | Qt::AlignVCenter;
    constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    constexpr Qt::Alignment centre = Qt::AlignCenter;
    // The entries are matched to ChatsListRow::Column by position alone, so both must change
    // together. An entry too few would still compile and leave the last column without heading or
    // width.
    static const std::array<ChatsListColumn, ChatsListRow::ColumnCount> columns{{
        {QStringLiteral("No"), 40, right},
        {QStringLiteral("Invited"), 55, centre},
        {QStringLiteral("Start Time"), 80, centre},
        {QStringLiteral("Finish Time"), 80, centre},
        {QStringLiteral("Visitor Name"), 150, plain},
        {QStringLiteral("Wait Time"), 75, right},
        {QStringLiteral("Operator Name"), 150, plain},
        {QStringLiteral("Department"), 150, plain},
        {QStringLiteral("Skills Requested"), 150, plain},
        {QStringLiteral("Chat Time"), 80, right},
        {QStringLiteral("Rating"), 60, right},
        {QStringLiteral("Message Left"), 200, plain},
        {QStringLiteral("Email Address"), 200, plain},
        {QStringLiteral("DNS"), 200, plain},
        {QStringLiteral("Visit"), 50, right},
        {QStringLiteral("Location"), 500, plain},
    }};
    return columns;
}

// A null site clears the key. ServerData stays as it was, so calling Rows before the new reply
// arrives would tag the old records with the new key.
void ChatsListDay::SetForSite(const std::shared_ptr<clsSite> &site)
{
    ForSite = site;
    SiteKey = site ? site->SiteKey : QString();
}

bool ChatsListDay::DataReceived(const QString &header, const QString &data)
{
    // The first colon divides the header: "12:2016-12-05" gives key "12" and the day after it.
    // Both checks come before any member is assigned, so a refused reply leaves the old list
    // whole.
    const qsizetype colon = header.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    const QString key = header.left(colon);
    const QDate day = HistoryDates::FromSqlDate(header.mid(colon + 1));
    if (!day.isValid()) {
        DebugNotes::Record(QStringLiteral("Chats list reply ignored: its day is not a date (yyyy-mm-dd)."));
        return false;
    }
    ForSite = modGlobals::Sites ? modGlobals::Sites->SiteFromKey(key) : nullptr;
    // A site the list does not hold (an unknown key, or the list emptied by a disconnect) is still
    // listed and asked about under the key the server gave.
    SiteKey = ForSite ? ForSite->SiteKey : key;
    // The old ForDate goes in with the new day because its time of day is kept, and NextDayEnabled
    // compares that time too.
    ForDate = HistoryDates::OnDay(ForDate, day);
    ServerData = data;
    return true;
}

QList<ChatsListRow> ChatsListDay::Rows(const ReadMarks &isRead) const
{
    QList<ChatsListRow> rows;
    const QStringList records = ServerData.split(modGlobals::vbEscape);
    int recordNo = 0;
    for (const QString &record : records) {
        // Counted before the empty check, so debug notes give the position in the reply, while row
        // numbers count only the rows kept. If the first record is empty and the second is
        // filtered out, the third is record 3 but row 1.
        ++recordNo;
        if (record.isEmpty())
            continue;
        if (auto row = RowFor(record, int(rows.size()) + 1, recordNo, isRead))
            rows.append(std::move(*row));
    }
    return rows;
}

std::optional<ChatsListRow> ChatsListDay::RowFor(const QString &record, int number, int recordNo,
                                                 const ReadMarks &isRead) const
{
    const QStringList f = record.split(modGlobals::vbTab);
    // A short record is listed all the same, its missing fields empty.
    const auto field = [&f](Field i) { return f.value(i); };

    // One matching field is enough to keep the record. Times, rating and visit number are not
    // searched.
    if (!FilterText.isEmpty()) {
        const bool kept = std::any_of(kFilterFields.begin(), kFilterFields.end(), [&](Field i) {
            return ExtensionMethods::Contains(field(i), FilterText);
        });
        if (!kept)
            return std::nullopt;
    }
    // A record too short to reach the operator field reads as missed and stays in the list.
    if (MissedOnly && !field(fOperator).isEmpty())
        return std::nullopt;

    // Placed after the filters, so a short record that is filtered out writes no note.
    if (f.size() < kFields)
        DebugNotes::Record(note(recordNo, QStringLiteral("%1 fields, %2 expected; the rest listed as empty.")
                                              .arg(f.size())
                                              .arg(int(kFields))));
    // An empty time is accepted quietly, while text that cannot be read as a date is noted.
    // Neither drops the row.
    const auto time = [&](Field i, const char *what) {
        const QDateTime when = HistoryDates::FromSqlDateTime(field(i));
        if (!when.isValid() && !field(i).isEmpty())
            DebugNotes::Record(
                note(recordNo, QStringLiteral("the %1 is not a date and time.").arg(QLatin1String(what))));
        return HistoryDates::ShortTime(when);
    };

    ChatsListRow row;
    auto &c = row.Cells;
    c[ChatsListRow::No] = ExtensionMethods::ToString(number);
    // With site key "12" and chat UID "345" the tag is "12:345", and ChatRequest sends
    // "@GETPREVCHAT:12:345".
    row.RowTag = SiteKey + QLatin1Char(':') + field(fChatUID);
    row.InvitedTicked = field(fInvited).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    c[ChatsListRow::StartTime] = time(fStart, "start");
    c[ChatsListRow::FinishTime] = time(fFinish, "end");
    c[ChatsListRow::VisitorName] = field(fVisitorName);
    c[ChatsListRow::WaitTime] = WaitTime(leadingInt(field(fWaited)));
    c[ChatsListRow::OperatorName] = field(fOperator);
    c[ChatsListRow::Department] = field(fDepartment);
    c[ChatsListRow::SkillsRequested] = field(fSkills);
    c[ChatsListRow::ChatTime] = WaitTime(leadingInt(field(fDuration)));
    // A rating of zero or less leaves the cell blank; a positive one is shown as the server wrote
    // it.
    if (leadingNumber(field(fRating)) > 0)
        c[ChatsListRow::Rating] = field(fRating);
    c[ChatsListRow::MessageLeft] = field(fMessage);
    c[ChatsListRow::EmailAddress] = field(fEmail);
    c[ChatsListRow::DNS] = field(fHost);
    c[ChatsListRow::Visit] = field(fVisit);
    c[ChatsListRow::Location] = field(fLocation);
    // Must follow the lines above, since Missed reads the operator cell and the lookup needs the
    // finished tag. An empty isRead must not be called, as std::function would throw; missed chats
    // then count as unread.
    row.Read = !row.Missed() || (isRead && isRead(row.RowTag));
    return row;
}

QString ChatsListDay::WaitTime(qint64 seconds)
{
    if (seconds == 0)
        return QString();
    if (seconds < 60)
        return QStringLiteral("0:") + ExtensionMethods::Format(seconds, u"00");
    // Minutes are not folded into hours: 7325 seconds are 122 minutes with 5 left over, shown as
    // "122:05".
    const qint64 minutes = seconds / 60;
    const qint64 rest = seconds - minutes * 60;
    return ExtensionMethods::ToString(minutes) + QLatin1Char(':') + ExtensionMethods::Format(rest, u"00");
}

QString ChatsListDay::RequestCommand() const
{
    // Uses SiteKey rather than ForSite, so a site that the sites list does not hold can still be
    // requested.
    return QStringLiteral("@GETCHATS:") + SiteKey + QLatin1Char(':') + HistoryDates::SqlDate(ForDate);
}

QString ChatsListDay::ChatRequest(const QString &rowTag)
{
    return QStringLiteral("@GETPREVCHAT:") + rowTag;
}

QString ChatsListDay::WaitingText() const
{
    return QStringLiteral("Requesting Data For ") + SiteName() + QStringLiteral(" On ") +
           HistoryDates::LongDate(ForDate);
}

QString ChatsListDay::Title() const
{
    return QStringLiteral("Chats For ") + SiteName() + QStringLiteral(" On ") +
           HistoryDates::LongDate(ForDate);
}

QString ChatsListDay::SiteName() const
{
    return ForSite ? ForSite->SiteName : SiteKey;
}

bool ChatsListDay::NextDayEnabled(const QDateTime &now) const
{
    // The comparison includes the time of day and is strict: a ForDate of the 5th at 10:00 gives
    // false at 10:00 that day and true a minute later. Without a valid day the answer is false.
    return ForDate.isValid() && ForDate < now;
}

void ChatsListDay::MoveDays(int days)
{
    // Only the day moves; ServerData still holds the former day's chats until the reply to a new
    // RequestCommand has been taken.
    ForDate = HistoryDates::AddDays(ForDate, days);
}
