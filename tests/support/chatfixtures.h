#pragma once
// Small fixtures for the chat texts and pages tests: a fixed clock, the hostile text, operators,
// and the golden files under BRELVO_TEST_DATA.
#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <memory>

#include "core/textchars.h"
#include "model/chatcannedresponses.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "support/scopedclock.h"

namespace chatfixtures {

// Outside text that must never reach a page as mark-up.
inline const QString HOSTILE =
    QStringLiteral("'\"<>& javascript:alert(1)\r\n") + QChar(0) + QStringLiteral("\U0001F600");
inline const QString HOSTILE_ESCAPED = QStringLiteral("&#39;&quot;&lt;&gt;&amp; javascript:alert(1)\r\n") +
                                       QChar(0) + QStringLiteral("\U0001F600");

// The moment every test clock stands at.
inline const QDateTime T0(QDate(2026, 3, 2), QTime(14, 5, 9));

// Holds the clock at a fixed moment while it lives.
class FixedClock : public ScopedClock
{
public:
    explicit FixedClock(const QDateTime &now = T0)
        : ScopedClock(now)
    {}
};

// One "@CLIENTS" record with the fields the chat texts and the transfer menus read.
inline QString operatorRecord(qint64 connection, const QString &name,
                              const QString &userName = QStringLiteral("user"),
                              const QString &department = QStringLiteral("Sales"), int status = 0)
{
    return QStringList{QString::number(connection),
                       QStringLiteral("10.0.0.1"),
                       name,
                       department,
                       QString::number(status),
                       QStringLiteral("en"),
                       userName,
                       QStringLiteral("1"),
                       QStringLiteral("4"),
                       QStringLiteral("r"),
                       QString(),
                       QStringLiteral("grp"),
                       QString(),
                       QStringLiteral("Linux"),
                       QStringLiteral("2.1")}
        .join(QLatin1Char('\t'));
}

inline void setOperators(const QStringList &records)
{
    modGlobals::Operators->Update(records.join(modGlobals::vbEscape));
}

// Adds a monitored site with only the fields the chat texts read.
inline std::shared_ptr<clsSite> addSite(const QString &key, const QString &name, const QString &domain)
{
    QStringList fields(30);
    fields[0] = key;
    fields[1] = name;
    fields[2] = domain;
    return modGlobals::Sites->Update(fields.join(QLatin1Char('\t')));
}

// A chat that has waited `seconds` by T0.
inline std::shared_ptr<clsChattingVisitor> waitingChat(qint64 connection, const QString &name, qint64 seconds)
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->Connection = connection;
    chat->ChatSession.ChatUID = QStringLiteral("uid%1").arg(connection);
    chat->Name = name;
    chat->ConnectedDate = T0.addSecs(-seconds);
    return chat;
}

// One chat this operator holds (connection mine) and one that he monitors (connection monitored),
// in the chats model.
inline void addOwnAndMonitoredChats(qint64 mine, qint64 monitored)
{
    auto own = std::make_shared<clsChattingVisitor>();
    own->Connection = mine;
    own->ChatSession.ChatUID = QStringLiteral("own");
    own->TalkingToConnection = modGlobals::Globals->MyConnection;
    modGlobals::ChattingVisitors->Append(own);
    auto watched = std::make_shared<clsChattingVisitor>();
    watched->Connection = monitored;
    watched->ChatSession.ChatUID = QStringLiteral("watched");
    watched->TalkingToConnection = modGlobals::Globals->MyConnection + 1;
    watched->ChatSession.IsMonitoredByMe = true;
    modGlobals::ChattingVisitors->Append(watched);
}

inline clsChatSurveyLine surveyRow(const QString &field, const QString &value)
{
    clsChatSurveyLine r;
    r.FieldName = field;
    r.Value = value;
    return r;
}

// A line between the visitor Vic and the operator Olga.
inline clsChatLine textLine(const QString &text, bool byOperator, const QString &time)
{
    clsChatLine l;
    l.ChatText = text;
    l.Operator = byOperator;
    l.OperatorName = QStringLiteral("Olga");
    l.VisitorName = QStringLiteral("Vic");
    l.Time = time;
    return l;
}

// A golden file with its line ends as the program writes them. Empty when it cannot be read.
inline QString golden(const QString &name)
{
    QFile file(qEnvironmentVariable("BRELVO_TEST_DATA") + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).replace(QLatin1Char('\n'), modGlobals::EOL);
}

// A canned-responses collection of "subject|response" items, in that order.
inline std::shared_ptr<clsChatCannedResponses> cannedResponses(const QStringList &items)
{
    auto c = std::make_shared<clsChatCannedResponses>();
    for (const QString &item : items) {
        const QString subject = item.section('|', 0, 0);
        c->AddSubject(subject);
        c->FindSubject(subject)->AddResponse(item.section('|', 1));
    }
    return c;
}

} // namespace chatfixtures
