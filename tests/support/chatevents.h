#pragma once
// Chat frames as the server sends them, for tests that drive the main window's chats through the
// real dispatcher.
#include <QString>
#include <QStringList>

namespace chatevents {

struct Chat
{
    QString uid = QStringLiteral("UID-17");
    qint64 connection = 17;
    QString name = QStringLiteral("Alice");
    qint64 talkingTo = 0;
    QString domain = QStringLiteral("shop.example");
    qint64 seconds = 0;
    QString monitoredBy;
    QString language = QStringLiteral("en");
    bool translating = false;
};

// The "@CEV" frame of one chat (13 TAB-separated fields).
inline QString cev(const Chat &c)
{
    return QStringLiteral("@CEV:") +
           QStringList{QString::number(c.connection),
                       QStringLiteral("203.0.113.5"),
                       c.name,
                       c.domain,
                       QString::number(c.seconds),
                       QString::number(c.talkingTo),
                       QStringLiteral("Sales"),
                       c.language,
                       c.translating ? QStringLiteral("True") : QStringLiteral("False"),
                       c.uid,
                       c.monitoredBy,
                       QStringLiteral("Billing"),
                       QString()}
               .join(QLatin1Char('\t'));
}

// The "@CEV" frame of chat UID-<connection> in one of the states the main window tells apart, with
// 7 as my connection and 9 as another operator's: "waiting", "mine", "another" (anything else
// not listed counts as another's), "third" (another's, monitored by Dan), "byme" (another's, Me in
// its monitored-by field).
inline QString inState(const QString &state, qint64 connection = 17,
                       const QString &name = QStringLiteral("Alice"))
{
    Chat c;
    c.uid = QStringLiteral("UID-%1").arg(connection);
    c.connection = connection;
    c.name = name;
    if (state == QLatin1String("mine"))
        c.talkingTo = 7;
    else if (state != QLatin1String("waiting"))
        c.talkingTo = 9;
    if (state == QLatin1String("third"))
        c.monitoredBy = QStringLiteral("Dan");
    else if (state == QLatin1String("byme"))
        c.monitoredBy = QStringLiteral("Me");
    return cev(c);
}

} // namespace chatevents
