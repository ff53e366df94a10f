#pragma once
// The chats of one site and one day as the chats list shows them, without widgets: the server's
// "@CHATS" reply kept whole, the text filter and the missed-only switch applied while the rows are
// built, the row numbers, tags and read flags, and the texts of the window around them.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class clsSite;

// One chat of the day as one row of the list.
struct ChatsListRow
{
    enum Column {
        No,
        Invited,
        StartTime,
        FinishTime,
        VisitorName,
        WaitTime,
        OperatorName,
        Department,
        SkillsRequested,
        ChatTime,
        Rating,
        MessageLeft,
        EmailAddress,
        DNS,
        Visit,
        Location,
        ColumnCount
    };

    // The texts of the cells; the "Invited" cell has none, its box is InvitedTicked.
    std::array<QString, ColumnCount> Cells;
    bool InvitedTicked = false;
    // Site key ":" chat UID: the read-mark key and what "@GETPREVCHAT:" asks for.
    QString RowTag;
    // Taken chats are always read; a missed one is read once opened on this computer.
    bool Read = true;

    // Nobody took the chat.
    bool Missed() const { return Cells[OperatorName].isEmpty(); }
    // The read flag as the list keeps it: "True" or "False".
    QString ReadFlag() const;
};

// Heading, width in points and alignment of one column of the listed form.
struct ChatsListColumn
{
    QString Heading;
    int Width;
    Qt::Alignment Alignment;
};

class ChatsListDay
{
public:
    // Answers whether the chat with that read-mark key has been opened on this computer.
    using ReadMarks = std::function<bool(const QString &key)>;

    static const std::array<ChatsListColumn, ChatsListRow::ColumnCount> &Columns();
    static constexpr int RowHeight = 18;

    // The site listed; null when the reply named a site the sites list does not hold.
    std::shared_ptr<clsSite> ForSite;
    // The key of the site listed, also when ForSite is null.
    QString SiteKey;
    // The day listed, with a time of day that the day moves and the replies keep.
    QDateTime ForDate;
    QString FilterText;
    bool MissedOnly = false;
    // The data of the last reply, kept whole; every fill starts from it.
    QString ServerData;

    void SetForSite(const std::shared_ptr<clsSite> &site);

    // Takes a reply: the site and the day of its header, and its data. False, with nothing
    // changed, for a header that names no site and SQL day ("12:2016-12-05").
    bool DataReceived(const QString &header, const QString &data);

    // The rows of ServerData that pass the filters, numbered from 1 without gaps.
    QList<ChatsListRow> Rows(const ReadMarks &isRead) const;
    // One record as the row numbered `number`, or no row when a filter drops it. `recordNo`
    // (counted from 1) names the record in the debug notes.
    std::optional<ChatsListRow> RowFor(const QString &record, int number, int recordNo,
                                       const ReadMarks &isRead) const;

    // Minutes and seconds, "" for 0: 7 -> "0:07", 3725 -> "62:05".
    static QString WaitTime(qint64 seconds);

    // "@GETCHATS:" + site key + ":" + SQL date of the day.
    QString RequestCommand() const;
    // "@GETPREVCHAT:" + the row tag.
    static QString ChatRequest(const QString &rowTag);
    // The one row shown while a request is outstanding.
    QString WaitingText() const;
    // The window's title after a fill.
    QString Title() const;
    // The site's name; its key when the sites list does not hold it.
    QString SiteName() const;
    // "Next Day" is offered while the day listed, with its time, is before now.
    bool NextDayEnabled(const QDateTime &now) const;
    // Moves the day by whole calendar days, keeping the time of day.
    void MoveDays(int days);
};
