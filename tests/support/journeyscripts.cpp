/*
 * Builds the fake server's half of scripted operator sessions, as chains of lines it expects from
 * the client and lines it sends back. Both journeys start from the same login, which ends with the
 * site record and the rights, and both run through the same exchange for the day's chats and one
 * past chat; the longer one puts live visitors and two chats in between. Small helpers format the
 * records, so connection numbers, addresses and chat uids must agree between them: a visitor, a
 * chat event and a row of the day's list are tied only by those values. The day is passed in once
 * and used throughout a script, so requests and replies name the same date.
 */
#include "support/journeyscripts.h"

#include "support/records.h"

using namespace records;

namespace journeys {
namespace {

// Stands between records in a list, and also after the last one in the day's chats. It is built
// during static initialisation, so another file's static initialiser must not call the functions
// here.
const QString ESC(QChar(27));

// 14 December 2026 gives "2026-12-14"; an invalid date gives an empty string, which would leave
// the "@GETCHATS" line without a day.
QString sqlDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// The opening of a session with this journey's own connection number, then site "1".
FakeScript login(const QString &build)
{
    // The site key given here is the one the client then asks for with "@GETSD:1", and the other
    // records carry it too.
    FakeScript s = FakeScript::FullLogin({QStringLiteral("1")}, build, kMyConnection);
    s.Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + Record(site::Size, {{site::Key, "1"},
                                                           {site::Name, "Garden Shop"},
                                                           {site::Domain, "shop.example"},
                                                           {site::Ticketing, "true"}}))
        // Every right: chats, monitoring, reports.
        .Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"));
    return s;
}

QString visitorRecord(const QString &address, const QString &page, const QString &name)
{
    return Record(visitor::Size, {{visitor::Connection, QStringLiteral("1:") + address},
                                  {visitor::Number, "41"},
                                  {visitor::VisitNumber, "2"},
                                  {visitor::AlertNumber, "0"},
                                  {visitor::Pages, "4"},
                                  {visitor::LastStatus, "200"},
                                  {visitor::Host, address + QStringLiteral(".dsl.example.net")},
                                  {visitor::Domain, "example.net"},
                                  {visitor::Page, page},
                                  {visitor::PageTime, "2026-12-14 09:12:40"},
                                  {visitor::Browser, "Firefox"},
                                  {visitor::System, "Linux"},
                                  {visitor::Flags, QString(15, QLatin1Char('n'))},
                                  {visitor::FriendlyName, name},
                                  {visitor::Country, "Norway - Oslo"},
                                  {visitor::SessionStarted, "2026-12-14 09:02:05"},
                                  {visitor::ProspectTypes, "0"}});
}

QString operatorRecord(int connection, const QString &name, int status)
{
    return Record(op::Size, {{op::Connection, QString::number(connection)},
                             {op::Name, name},
                             {op::Status, QString::number(status)}});
}

// A chat of site "1" ("shop.example", department Sales) as "@CEV" carries it: talkingTo 0 is a chat
// waiting to be taken.
QString chatEvent(int connection, const QString &address, const QString &name, const QString &uid,
                  int talkingTo)
{
    // The same chat is sent again with another TalkingTo as it changes hands: Sam's goes 0
    // (waiting), 3 (the operator), 7 (Bob), with the connection and uid unchanged.
    return QStringLiteral("@CEV:") +
           Record(chatevent::Size, {{chatevent::Connection, QString::number(connection)},
                                    {chatevent::Address, address},
                                    {chatevent::Name, name},
                                    {chatevent::Domain, "shop.example"},
                                    {chatevent::Seconds, "0"},
                                    {chatevent::TalkingTo, QString::number(talkingTo)},
                                    {chatevent::Department, "Sales"},
                                    {chatevent::Language, "en"},
                                    {chatevent::Translating, "False"},
                                    {chatevent::Uid, uid}});
}

// Chat 17 with Ann (visitor U1).
QString annChat(int talkingTo)
{
    // The address is that of the first visitor in Journey1's "@CV" list, and the one
    // "@GETCHATVISIT" asks about; change them together.
    return chatEvent(17, QStringLiteral("198.51.100.7"), QStringLiteral("Ann"), QStringLiteral("U1"),
                     talkingTo);
}

// Chat 18 with Sam (visitor U3), the one handed on to Bob.
QString samChat(int talkingTo)
{
    return chatEvent(18, QStringLiteral("192.0.2.44"), QStringLiteral("Sam"), QStringLiteral("U3"),
                     talkingTo);
}

// Site "1" for the chats list and the viewer.
FakeScript &history(FakeScript &s, const QDate &today)
{
    // Extends the caller's script in place and returns the same object. The past chat asked for
    // must be U2, the second row of the list just sent.
    return s.Expect(QStringLiteral("@GETCHATS:1:") + sqlDay(today))
        .Send(QStringLiteral("@CHATS:1:") + sqlDay(today) + QLatin1Char('\n') + ChatsOfTheDay(today))
        .Expect(QStringLiteral("@GETPREVCHAT:1:U2"))
        .Send(QStringLiteral("@PREVCHAT:1:U2\n") + PastChatU2(today));
}

} // namespace

QString ChatsOfTheDay(const QDate &today)
{
    const QString day = sqlDay(today);
    // U1 has an operator, while U2 sets none, which makes it the missed one. U1 lasts from
    // 09:20:00 to 09:31:12, 672 seconds; U2 lasts 100.
    return Record(chatrow::Size, {{chatrow::Uid, "U1"},
                                  {chatrow::Operator, "Me"},
                                  {chatrow::Started, day + " 09:20:00"},
                                  {chatrow::Ended, day + " 09:31:12"},
                                  {chatrow::VisitorName, "Ann"}}) +
           ESC +
           Record(chatrow::Size, {{chatrow::Uid, "U2"},
                                  {chatrow::Started, day + " 10:15:00"},
                                  {chatrow::Ended, day + " 10:16:40"},
                                  {chatrow::VisitorName, "Jane Doe"}}) +
           ESC;
}

QString WrapUpForm()
{
    // The bar parts the options, so the space in "Sale Done" stays inside one button's label.
    return QStringLiteral("<Message>How did the chat end?</Message><Type>buttons</Type>"
                          "<Options>Sale Done|No Sale</Options><Required>True</Required>"
                          "<Show>window close</Show>");
}

QString PastChatU2(const QDate &today)
{
    const QString day = sqlDay(today);
    // The head's name and start, Jane Doe at 10:15:00, repeat U2's row in ChatsOfTheDay. The one
    // message follows five seconds later, its fields parted by tabs, and ends in a non-ASCII
    // letter.
    return QStringLiteral("1:203.0.113.5:jdoe\tJane Doe\t\t") + day + QStringLiteral(" 10:15:00\t\t") + ESC +
           day + QStringLiteral(" 10:15:05\t0\tIs the rose food in stock? ü") + ESC + ESC;
}

FakeScript Journey1(const QDate &today)
{
    FakeScript s = login(QStringLiteral("18.0.5"));
    // Both operators are listed before any chat arrives, so Bob is already known when Sam's chat
    // goes to him. The "@EV" record then moves the second visitor from "/roses/climbing" to
    // "/tools/shears".
    s.Send(QStringLiteral("@CLIENTS:") + operatorRecord(kMyConnection, "Me", 0) + ESC +
           operatorRecord(kBobConnection, "Bob", 0))
        .Send(QStringLiteral("@CV:") + visitorRecord("198.51.100.7", "/roses/climbing", "Ann") + ESC +
              visitorRecord("203.0.113.21", "/roses/climbing", ""))
        .Expect(QStringLiteral("@STARTEVENTS"))
        .Send(QStringLiteral("@EV:") + visitorRecord("203.0.113.21", "/tools/shears", ""))
        .Send(annChat(0))
        .Send(QStringLiteral("@CHAT:17:shop.example:Ann:"))
        .Expect(QStringLiteral("@CHAT:17"))
        .Send(annChat(kMyConnection))
        .Send(QStringLiteral("@CHATACCEPTED:U1"))
        // Once the chat window has asked for the visit, Ann speaks.
        .Expect(QStringLiteral("@GETCHATVISIT:1:198.51.100.7"))
        .Send(QStringLiteral("@MESSAGE:17\nHello ü"))
        .Expect(QStringLiteral("@SENDTO:17"))
        // A second chat, taken and handed on to Bob, who takes it.
        .Send(samChat(0))
        .Send(QStringLiteral("@CHAT:18:shop.example:Sam:"))
        .Expect(QStringLiteral("@CHAT:18"))
        .Send(samChat(kMyConnection))
        .Send(QStringLiteral("@CHATACCEPTED:U3"))
        .Expect(QStringLiteral("@LEAVE:18"))
        .Send(samChat(kBobConnection))
        // Ann's chat asks for its wrap-up when the window closes, and will not close without it.
        .Send(QStringLiteral("@CHATWRAPUP:17\n") + WrapUpForm())
        .Expect(QStringLiteral("@CLOSECHAT:17"));
    // The chain stops here because history appends to the script itself; its steps must come after
    // "@CLOSECHAT:17" and before the ticket.
    history(s, today);
    s.Expect(QStringLiteral("@ADDTICKET:"))
        .Expect(QStringLiteral("@SENDTRANSCRIPT:"))
        // A new chats list asks again.
        .Expect(QStringLiteral("@GETCHATS:1:") + sqlDay(today))
        .Send(QStringLiteral("@CHATS:1:") + sqlDay(today) + QLatin1Char('\n') + ChatsOfTheDay(today));
    return s;
}

FakeScript Journey2(const QDate &today)
{
    FakeScript s = login(QStringLiteral("19.1"));
    // The login is followed directly by the chats list: no operators, visitors or live chats are
    // sent.
    history(s, today);
    return s;
}

QStringList Names()
{
    // Keep this list in step with the names ByName compares.
    return {QStringLiteral("1"), QStringLiteral("2")};
}

bool ByName(const QString &name, const QDate &today, FakeScript *script)
{
    // The match is exact, and only the chosen script is built. An unknown name leaves *script
    // untouched; for a known one the pointer must not be null.
    if (name == QLatin1String("1"))
        *script = Journey1(today);
    else if (name == QLatin1String("2"))
        *script = Journey2(today);
    else
        return false;
    return true;
}

} // namespace journeys
