// The texts by which lists and windows show a chat: operator, waiting time, list names.
#include "core/clock.h"
#include "core/displaytext.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"

#include <cmath>

namespace {

// Derives the display strings of a chat entry from its current fields on each call, storing
// nothing. The wait runs from ConnectedDate either to the session's start or to the clock, and
// WaitedFor puts that number into words. Both list names add state marks to the visitor's name and
// compare TalkingToConnection with myConnection to decide whose chat it is; ListFullName also
// takes the operator's name from TalkingToOperatorName.
qint64 myConnection()
{
    return modGlobals::Globals ? qint64(modGlobals::Globals->MyConnection) : 0;
}

// Whole seconds from one moment to a later one; a later start (a clock step) counts as 0.
qint64 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    if (!from.isValid() || !to.isValid())
        return 0;
    // Truncation drops the part second, so 1999 ms counts as 1; a negative span is turned into 0
    // by the next line.
    const double seconds = std::trunc(double(from.msecsTo(to)) / 1000.0);
    return seconds > 0 ? qint64(seconds) : 0;
}

} // namespace

QString clsChattingVisitor::TalkingToOperatorName() const
{
    if (TalkingToConnection > 0) {
        if (!modGlobals::Operators)
            return QString();
        for (const std::shared_ptr<clsOperator> &op : modGlobals::Operators->List()) {
            if (op && op->Connection == TalkingToConnection)
                return op->Name;
        }
        // A connection that matches no listed operator gives an empty name and does not fall back
        // to PreviousChatOperatorName, which is for entries without a connection.
        return QString();
    }
    return PreviousChatOperatorName;
}

qint64 clsChattingVisitor::WaitedForSeconds() const
{
    const QDateTime now = Clock::Now();
    if (TalkingToConnection > 0 && TalkingToConnection != myConnection())
        return 0;
    if (ChatSession.IsMonitoredByMe)
        return 0;
    // Once chatting has started the wait is frozen at StartDate; until then it grows with the
    // clock.
    if (ChatSession.HasStartedChatting)
        return secondsBetween(ConnectedDate, ChatSession.StartDate);
    return secondsBetween(ConnectedDate, now);
}

QString clsChattingVisitor::WaitedFor() const
{
    const qint64 s = WaitedForSeconds();
    if (s == 0)
        return QString();
    if (s < 60)
        return QString::number(s) + QStringLiteral(" Seconds");
    // 125 seconds gives m = 2 and r = 5, "2 Minutes 5 Seconds"; 120 leaves r = 0, and the final
    // trim removes the blank after "Minutes".
    const qint64 m = s / 60;
    const qint64 r = s - 60 * m;
    QString text = QString::number(m) + (m > 1 ? QStringLiteral(" Minutes ") : QStringLiteral(" Minute "));
    if (r > 0)
        text += QString::number(r) + QStringLiteral(" Seconds");
    return text.trimmed();
}

QString clsChattingVisitor::ListName() const
{
    // A list row is laid out whole on every paint; the marks still show behind a cut name.
    QString name = DisplayText::Cut(Name, DisplayText::kCellCharacters);
    // Returning here keeps the typing and waiting marks off a finished chat, even if those flags
    // are still set.
    if (ChatSession.IsFinishedByVisitor)
        return name + QStringLiteral(" (Finished)");
    if (ChatSession.IsTyping)
        name += QStringLiteral(" (Typing)");
    if ((TalkingToConnection == 0 || TalkingToConnection == myConnection()) &&
        ChatSession.IsWaitingForResponse)
        name += QStringLiteral(" (Waiting)");
    return name;
}

QString clsChattingVisitor::ListFullName() const
{
    const bool monitoring = ChatSession.IsMonitoredByMe;
    QString text;
    if (monitoring)
        text = QStringLiteral("Monitoring Chat With ") + Name.trimmed() + QStringLiteral(" And ") +
               TalkingToOperatorName();
    else
        text = QStringLiteral("Chatting With ") + Name;
    if (ChatSession.IsFinishedByVisitor)
        text += QStringLiteral(" (Has Left The Chat)");
    if (ChatSession.IsTyping)
        text += QStringLiteral(" (Typing)");
    if ((TalkingToConnection == 0 || TalkingToConnection == myConnection()) &&
        ChatSession.IsWaitingForResponse && !ChatSession.IsOtherOperator)
        text += QStringLiteral(" (Waiting)");
    if (monitoring) {
        if (ChatSession.IsOperatorTyping)
            text += QStringLiteral(" (") + TalkingToOperatorName() + QStringLiteral(" Typing)");
    } else if (!MonitoredBy.isEmpty()) {
        text += QStringLiteral(" (Monitored By ") + MonitoredBy + QStringLiteral(")");
    }
    return text;
}
