#pragma once
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "model/chat.h"

class clsChattingVisitors;
class clsSite;
class clsVisitDetail;

// One chat as the lists show it, with its session and the visit detail of its visitor. Windows
// hold entries by shared_ptr and may keep one after the list has dropped it.
class clsChattingVisitor
{
public:
    clsChattingVisitor();

    // The visitor's connection number; for an operator-to-operator chat, the other operator's.
    // Changes only through clsChattingVisitors::UpdateChatter while the entry is in the list.
    qint64 Connection = 0;
    // Changes only through clsChattingVisitors::UpdateChatter while the entry is in the list.
    QString IPAddress;
    QString Name;
    // The domain of the chat's site (see Site()).
    QString Domain;
    qint64 SecondsSinceLast = 0;
    // The operator who has the chat; 0 while it waits.
    qint64 TalkingToConnection = 0;
    QString Department;
    QString Language;
    bool Translating = false;
    // Names of the monitoring operators, one text; empty when nobody monitors.
    QString MonitoredBy;
    QString WantsSkills;
    // May be empty. With the site key and the IP address it names the visitor.
    QString VisitorUserName;
    // From when the waiting time counts.
    QDateTime ConnectedDate;
    clsChat ChatSession;
    // The 30-second notice of a chat in the queue is behind it (raised, or not wanted then).
    bool Notified30 = false;
    // A request notice (ChatNotice::request) has offered the chat in the queue to the operator.
    bool RequestTold = false;
    qint64 Notified60 = 0;
    bool VisitDetailReceived = false;
    std::shared_ptr<clsVisitDetail> VisitDetail;
    qint64 VisitNumber = 0;

    // The first monitored site whose domain is Domain (letter case ignored); null when none.
    std::shared_ptr<clsSite> Site() const;

    // Tells the list that holds the chat that it has changed, so that the chats list writes its
    // row again (and only the rows of chats that told it). clsChattingVisitors::UpdateChatter tells
    // it itself; whoever else changes a listed chat (its fields or its session's) calls this after.
    void Changed();

    // Who has the chat, seen by the operator of connection me: nobody (it waits in the queue), he,
    // or another operator.
    enum class Holder { Nobody, Me, Another };
    Holder HolderFor(qint64 me) const;
    // The chat is the operator's, whether it goes on or not: held by him, monitored by him, or a
    // chat with another operator. Whether it is his now, in the list, is
    // clsChattingVisitors::StillHis.
    bool IsHis(qint64 me) const;
    // The chat waits for the operator of that connection: it reached him (clsChat::WaitingOrder)
    // and it is still his (clsChattingVisitors::StillHis).
    bool WaitsFor(qint64 me) const;

    // ---- Display texts, computed on every read
    // The operator who has the chat, or the operators of a past chat; "" when unknown.
    QString TalkingToOperatorName() const;
    // Whole seconds the visitor has waited, from ConnectedDate: 0 for a chat of another operator or
    // one this operator monitors. A chat of his counts on while it waits for him (it reached him
    // and he has not answered it yet) and stops where that wait ended; one that never waited for
    // him stops where his chat started.
    qint64 WaitedForSeconds() const;
    // The same at nowMs (milliseconds since the epoch): a list reads the clock once for all its
    // chats, and no chat's wait looks at the time zone more than once for each date it holds.
    qint64 WaitedForSecondsAt(qint64 nowMs) const;
    // WaitedForSeconds in words ("1 Minute 5 Seconds"); "" for 0.
    QString WaitedFor() const;
    QString WaitedForAt(qint64 nowMs) const;
    // A wait of that many seconds in words; "" for 0 or less.
    static QString WaitedForText(qint64 seconds);
    // True while the wait counts up with the clock; false while it is frozen or counts as 0.
    bool WaitCountsUp() const;
    // ConnectedDate in milliseconds since the epoch; 0 while it is not a valid date.
    qint64 ConnectedMs() const;
    // The visitor's name, cut as list cells are, with " (Finished)", " (Typing)" and " (Waiting)"
    // marks.
    QString ListName() const;
    // The marks ListName ends with; "" for none.
    QString ListMarks() const;
    // The chat window's line about the chat.
    QString ListFullName() const;
    // The visitor's country, escaped for HTML; "&nbsp;" while unknown. Kept once found.
    QString GeoIP() const;
    // Whether the visitor's country is known, looked up (and kept once found) as GeoIP does.
    bool CountryKnown() const;

    // This chat's box on the chats board, its box and waiting element ids
    // made from boxId (clsChattingVisitors::BoardId; the connection number when empty); ends with
    // a line end. The waiting element of a chat whose wait counts up (WaitCountsUp) carries the
    // milliseconds waited so far (data-waited), from which the board's tickWaiting counts on.
    QString HTMLBox(const QString &boxId = QString()) const;
    // The same made at nowMs (milliseconds since the epoch).
    QString HTMLBox(const QString &boxId, qint64 nowMs) const;

    // ---- Past chats and transcript pages
    // Fills a fresh entry from the header of a past-chat record; missing fields read as empty.
    void UpdateForPreviousChat(const QString &data);
    // The previous-chat window's page (chat page head, facts, surveys, wrap-up, lines).
    QString ChatHTMLForPrevious();
    // A page of its own for mails and tickets: no scripts, body tag exactly "<body>".
    QString ChatHTMLForEmail();
    // The default subject of a mail or ticket about the chat; one line, whatever the names hold.
    QString EmailSubject() const;

    // The visitor's distinct keywords, sorted, without the names of the people in the chat and of
    // the logged-in operators, joined by single blanks.
    QString Keywords() const;

    // Chat states as the lists use them.
    bool IsWaiting() const { return TalkingToConnection == 0; }
    bool IsFinished() const { return ChatSession.IsFinishedByVisitor; }
    bool IsOperatorToOperator() const { return ChatSession.IsOtherOperator; }

private:
    friend class clsChattingVisitors;

    QString ChatHTMLFull();

    // The list that holds the chat and whether it has been told of a change it has not handed on
    // yet. A copy of a chat is in no list.
    struct HeldBy
    {
        clsChattingVisitors *list = nullptr;
        bool changed = false;
        bool recount = false;
        HeldBy() = default;
        HeldBy(const HeldBy &) {}
        HeldBy &operator=(const HeldBy &) { return *this; }
    };
    HeldBy m_heldBy;

    // The operator names of a past chat (UpdateForPreviousChat).
    QString PreviousChatOperatorName;
    // The country text once found (GeoIP).
    mutable QString strGeoIP;
    // strGeoIP, looked up first while it is empty.
    const QString &Country() const;

    // A date's milliseconds since the epoch, worked out again only when the date changes: turning
    // a local date into them looks at the time zone, which the waits of many chats cannot afford on
    // every tick.
    struct EpochMs
    {
        QDateTime seen;
        qint64 ms = 0;
        bool valid = false;
    };
    static const EpochMs &epochMs(const QDateTime &date, EpochMs &cache);
    mutable EpochMs m_connected;
    mutable EpochMs m_started;

    // When the chat last stopped waiting for this operator (clsChattingVisitors::stopWaiting), in
    // milliseconds since the epoch; 0 while it never did.
    qint64 m_waitEndedMs = 0;

    // The wait the lists show, in milliseconds since the epoch: from the visitor's arrival to its
    // end, none while it counts up. Nothing for a chat whose wait shows as 0.
    struct WaitSpan
    {
        qint64 fromMs = 0;
        std::optional<qint64> toMs;
    };
    std::optional<WaitSpan> waitSpan() const;
};
