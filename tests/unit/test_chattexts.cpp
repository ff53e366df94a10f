/*
 * Checks the wait, list names, operator name and country that a chatting visitor reports. QtTest
 * runs a method once per row of its _data partner and calls init before each run, so a row starts
 * from fresh globals with two known operators. The name and wait tables say who has the chat and
 * which state flags are set; apply puts those flags on the chat before the result is compared
 * whole, spaces included. The tests that read a wait keep a FixedClock alive meanwhile, so time
 * cannot move between making the chat and reading it.
 */
#include "model/visitors.h"
#include "support/chatfixtures.h"
#include "support/testmain.h"

using namespace chatfixtures;

namespace {

// Connection numbers that stand for operators. A chat's TalkingToConnection holds one of them, or
// 0 while nobody has taken the chat; init makes both known by name, so a row that needs an unknown
// operator must use another number, such as 77.
constexpr qint64 ME = 5;
constexpr qint64 OTHER = 9;

// A live visitor of site 12 at that address, from that country.
std::shared_ptr<clsVisitor> addVisitor(const QString &ip, const QString &country)
{
    QStringList f(23);
    f[0] = "12:" + ip;
    f[1] = "41";
    f[5] = "200";
    f[14] = "nnnnnnnnnnnnnnn";
    f[19] = country;
    return modGlobals::Visitors->UpdateVisitor(f.join('\t'));
}

// Chat state flags named in a test row: finished, typing, unanswered, o2o, monitored, operatortyping.
void apply(clsChattingVisitor &chat, const QString &flags)
{
    // Flags are found by substring, and a flag not named is set to false, so a second call
    // replaces the first. "operatortyping" also contains "typing", hence the extra test on the
    // next line: without it the operator's typing would mark the visitor as typing too. A row
    // therefore cannot have both typing at once.
    chat.ChatSession.IsFinishedByVisitor = flags.contains("finished");
    chat.ChatSession.IsTyping = flags.contains("typing") && !flags.contains("operatortyping");
    chat.ChatSession.IsWaitingForResponse = flags.contains("unanswered");
    chat.ChatSession.IsOtherOperator = flags.contains("o2o");
    chat.ChatSession.IsMonitoredByMe = flags.contains("monitored");
    chat.ChatSession.IsOperatorTyping = flags.contains("operatortyping");
}

} // namespace

class TestChatTexts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // The global objects must be made first: the next lines write into them, and values set
        // before this call would belong to the previous row's objects.
        modGlobals::CreateObjects();
        modGlobals::Globals->MyConnection = ME;
        setOperators({operatorRecord(ME, "Me"), operatorRecord(OTHER, "Olga")});
    }

    void waitedFor_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // No wait gives an empty text rather than "0 Seconds".
        QTest::newRow("0") << qint64(0) << "";
        QTest::newRow("1, plural too") << qint64(1) << "1 Seconds";
        QTest::newRow("59") << qint64(59) << "59 Seconds";
        // A zero part is left out: 60 is one minute with no seconds behind it, while 61 adds "1
        // Seconds". Minutes have a singular form, seconds do not.
        QTest::newRow("60") << qint64(60) << "1 Minute";
        QTest::newRow("61") << qint64(61) << "1 Minute 1 Seconds";
        QTest::newRow("120") << qint64(120) << "2 Minutes";
        // Minutes are not folded into hours: 3605 = 60 * 60 + 5, so 60 minutes and 5 seconds.
        QTest::newRow("3605, no hours") << qint64(3605) << "60 Minutes 5 Seconds";
    }
    void waitedFor()
    {
        QFETCH(qint64, seconds);
        // With a running clock a second could pass between making the chat and reading its wait,
        // and the row for 59 would now and then give 60 and another text.
        FixedClock clock;
        const auto chat = waitingChat(1, "Vic", seconds);
        QCOMPARE(chat->WaitedForSeconds(), seconds);
        QTEST(chat->WaitedFor(), "text");
    }

    void waitedForSeconds_data()
    {
        QTest::addColumn<qint64>("talkingTo");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<qint64>(
            "startedAfter"); // seconds after connecting that the chat was taken; -1 not started
        QTest::addColumn<qint64>("expected");
        // The chat connected 100 s before the held time, so 100 means the wait still counts up to
        // now, 0 that there is none to show, and another number that it stopped when the chat was
        // taken.
        QTest::newRow("waiting counts to now") << qint64(0) << "" << qint64(-1) << qint64(100);
        QTest::newRow("taken by another operator") << OTHER << "" << qint64(-1) << qint64(0);
        QTest::newRow("another's, started") << OTHER << "" << qint64(20) << qint64(0);
        QTest::newRow("monitored by me") << qint64(0) << "monitored" << qint64(-1) << qint64(0);
        // Taken 20 s after connecting: the wait is StartDate minus ConnectedDate, 20, and no
        // longer depends on the present time. The next row has the same operator but no start, and
        // still counts to 100.
        QTest::newRow("mine, started: frozen when taken") << ME << "" << qint64(20) << qint64(20);
        QTest::newRow("mine, not started yet") << ME << "" << qint64(-1) << qint64(100);
        // A start 30 s before the connection would give -30; the wait is held at 0 instead.
        QTest::newRow("taken before connecting (clock step)") << ME << "" << qint64(-30) << qint64(0);
    }
    void waitedForSeconds()
    {
        QFETCH(qint64, talkingTo);
        QFETCH(QString, flags);
        QFETCH(qint64, startedAfter);
        FixedClock clock;
        const auto chat = waitingChat(1, "Vic", 100);
        chat->TalkingToConnection = talkingTo;
        apply(*chat, flags);
        // -1 is the mark for "not started", so a row cannot ask for a start one second before
        // connecting; the row with a start before the connection uses -30.
        if (startedAfter != -1) {
            chat->ChatSession.HasStartedChatting = true;
            chat->ChatSession.StartDate = chat->ConnectedDate.addSecs(startedAfter);
        }
        QTEST(chat->WaitedForSeconds(), "expected");
    }

    void futureConnectionIsNoWait()
    {
        FixedClock clock;
        // A negative age puts the connection 45 s ahead of the held clock. The difference is held
        // at 0, and the text is then empty as for any wait of 0.
        const auto chat = waitingChat(1, "Vic", -45);
        QCOMPARE(chat->WaitedForSeconds(), qint64(0));
        QCOMPARE(chat->WaitedFor(), QString());
    }

    void fractionsOfSecondsDropped()
    {
        FixedClock clock;
        auto chat = waitingChat(1, "Vic", 0);
        // 59999 ms is one millisecond short of a minute. Whole seconds are counted and the rest
        // dropped, so it is 59; rounding would give 60 and show "1 Minute" too early.
        chat->ConnectedDate = T0.addMSecs(-59999);
        QCOMPARE(chat->WaitedForSeconds(), qint64(59));
    }

    void listName_data()
    {
        QTest::addColumn<qint64>("talkingTo");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << ME << ""
                               << "Vic";
        // In the short name the finished mark stands alone: typing and unanswered are set too, yet
        // neither is shown. The full name treats this differently, see "left while typing".
        QTest::newRow("finished ends it") << ME << "finished typing unanswered"
                                          << "Vic (Finished)";
        QTest::newRow("waiting, typing, unanswered") << qint64(0) << "typing unanswered"
                                                     << "Vic (Typing) (Waiting)";
        QTest::newRow("mine, unanswered") << ME << "unanswered"
                                          << "Vic (Waiting)";
        // An unanswered chat is marked as waiting when it is in the queue or mine. Another
        // operator's is his to answer, so the mark is missing here, though typing still shows in
        // the next row.
        QTest::newRow("another's, unanswered") << OTHER << "unanswered"
                                               << "Vic";
        QTest::newRow("another's, typing") << OTHER << "typing"
                                           << "Vic (Typing)";
        // The short name does mark an unanswered operator chat, while the full name does not. A
        // change that makes the two share their conditions would break one of the tables.
        QTest::newRow("operator-to-operator, unanswered") << ME << "o2o unanswered"
                                                          << "Vic (Waiting)";
    }
    void listName()
    {
        QFETCH(qint64, talkingTo);
        QFETCH(QString, flags);
        const auto chat = waitingChat(1, "Vic", 0);
        chat->TalkingToConnection = talkingTo;
        apply(*chat, flags);
        QTEST(chat->ListName(), "expected");
    }

    void listFullName_data()
    {
        QTest::addColumn<qint64>("talkingTo");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("monitoredBy");
        QTest::addColumn<QString>("expected");
        // The test names the visitor " Vic ", with a space on both sides. "Chatting With " plus "
        // Vic " gives the two spaces before the name and the one after it, and a mark adds its own
        // leading space.
        QTest::newRow("mine") << ME << ""
                              << ""
                              << "Chatting With  Vic ";
        QTest::newRow("mine, unanswered") << ME << "unanswered"
                                          << ""
                                          << "Chatting With  Vic  (Waiting)";
        // Unlike in the short name, a finished chat keeps its typing mark here, after the mark for
        // having left.
        QTest::newRow("left while typing") << ME << "finished typing"
                                           << ""
                                           << "Chatting With  Vic  (Has Left The Chat) (Typing)";
        QTest::newRow("operator-to-operator never waits") << ME << "o2o unanswered"
                                                          << ""
                                                          << "Chatting With  Vic ";
        QTest::newRow("monitored by others") << ME << ""
                                             << "Ann, Bo"
                                             << "Chatting With  Vic  (Monitored By Ann, Bo)";
        // A monitored chat has its own wording, with single spaces round the name. The typing mark
        // names the operator, and neither the unanswered flag nor the MonitoredBy text "Me" leaves
        // a trace.
        QTest::newRow("I monitor, its operator types") << OTHER << "monitored operatortyping unanswered"
                                                       << "Me"
                                                       << "Monitoring Chat With Vic And Olga (Olga Typing)";
        QTest::newRow("I monitor, quiet") << OTHER << "monitored"
                                          << "Me"
                                          << "Monitoring Chat With Vic And Olga";
        // A chat the operator had, shown after it went on without him, says whose it is now.
        QTest::newRow("now another operator's") << OTHER << "unanswered"
                                                << ""
                                                << "Chat With  Vic  (Now With Olga)";
        QTest::newRow("back in the queue") << 0ll << "unanswered"
                                           << ""
                                           << "Chat With  Vic  (Back In The Queue)";
    }
    void listFullName()
    {
        QFETCH(qint64, talkingTo);
        QFETCH(QString, flags);
        QFETCH(QString, monitoredBy);
        const auto chat = waitingChat(1, " Vic ", 0);
        chat->TalkingToConnection = talkingTo;
        chat->MonitoredBy = monitoredBy;
        apply(*chat, flags);
        QTEST(chat->ListFullName(), "expected");
    }

    void talkingToOperatorName_data()
    {
        QTest::addColumn<qint64>("talkingTo");
        QTest::addColumn<QString>("pastChatRecord");
        QTest::addColumn<QString>("expected");
        QTest::newRow("operator in the list") << OTHER << ""
                                              << "Olga";
        // 77 is not among the operators set up by init, so there is no name to find and the result
        // is empty, not a number.
        QTest::newRow("operator gone") << qint64(77) << ""
                                       << "";
        QTest::newRow("waiting") << qint64(0) << ""
                                 << "";
        // A past chat takes its operators from the record, as one text with the comma kept, even
        // though nobody is connected to it now.
        QTest::newRow("past chat") << qint64(0) << "1:10.0.0.2:\tVic\tOlga,Me\t2026-03-01 10:00:00"
                                   << "Olga,Me";
    }
    void talkingToOperatorName()
    {
        QFETCH(qint64, talkingTo);
        QFETCH(QString, pastChatRecord);
        clsChattingVisitor chat;
        // The record is read before TalkingToConnection is set, so the row's value stands whatever
        // reading the record does to that member.
        if (!pastChatRecord.isEmpty())
            chat.UpdateForPreviousChat(pastChatRecord);
        chat.TalkingToConnection = talkingTo;
        QTEST(chat.TalkingToOperatorName(), "expected");
    }

    void geoIP_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("location");
        // The domain is matched without regard to case. The bracket is cut out but the space
        // before it stays, so the result ends in a space.
        QTest::newRow("name and code") << "SHOP.example"
                                       << "Germany (DE)"
                                       << "Germany ";
        // From the first "(" up to its ")" is removed, which leaves "A " and " C (D)", hence two
        // spaces in a row.
        QTest::newRow("only the first bracket") << "shop.example"
                                                << "A (B) C (D)"
                                                << "A  C (D)";
        // The ")" comes before the "(", so there is no pair to cut and the text stays as it is.
        QTest::newRow("no closing bracket after the opening") << "shop.example"
                                                              << "A) B (C"
                                                              << "A) B (C";
        // Cutting the bracket leaves nothing, and an empty result is shown as a non-breaking
        // space.
        QTest::newRow("only a code") << "shop.example"
                                     << "(DE)"
                                     << "&nbsp;";
        // The result is HTML, so quotes and angle brackets are escaped while the accented letter
        // is kept.
        QTest::newRow("escaped") << "shop.example"
                                 << "C\u00f4te d'Ivoire <CI>"
                                 << "C\u00f4te d&#39;Ivoire &lt;CI&gt;";
        QTest::newRow("no site for the domain") << "other.example"
                                                << "France"
                                                << "&nbsp;";
    }
    void geoIP()
    {
        QFETCH(QString, domain);
        QFETCH(QString, country);
        // Chat and visitor meet in two steps: the chat's domain gives site 12, and the address
        // then finds the visitor on that site. A domain without a site stops at the first step.
        addSite("12", "Shop", "shop.example");
        QVERIFY(addVisitor("10.0.0.7", country));
        clsChattingVisitor chat;
        chat.Domain = domain;
        chat.IPAddress = "10.0.0.7";
        // Asked first, the question looks the country up itself.
        const bool known = chat.CountryKnown();
        QTEST(chat.GeoIP(), "location");
        // The answer taken before the first GeoIP call must agree with the text: known exactly
        // when the text is not the placeholder.
        QCOMPARE(known, chat.GeoIP() != QLatin1String("&nbsp;"));
    }

    void geoIPKeptOnceFound()
    {
        addSite("12", "Shop", "shop.example");
        clsChattingVisitor chat;
        chat.Domain = "shop.example";
        chat.IPAddress = "10.0.0.7";
        // A search without a result is not remembered, otherwise the visitor added below would
        // never be found.
        QCOMPARE(chat.GeoIP(), "&nbsp;"); // the visitor is not on the site yet
        QVERIFY(!chat.CountryKnown());
        const auto visitor = addVisitor("10.0.0.7", "(FR)");
        QCOMPARE(chat.GeoIP(), "&nbsp;"); // nothing usable: searched again next time
        QVERIFY(!chat.CountryKnown());
        // The visitor returned by addVisitor is the one the chat looks up, so changing it here
        // changes what the next search finds.
        visitor->CountryName = "France (FR)";
        QVERIFY(chat.CountryKnown());
        QCOMPARE(chat.GeoIP(), "France ");
        // Once a usable country has been found the chat keeps it: neither a new country nor an
        // emptied one changes the answer afterwards.
        visitor->CountryName = "Spain";
        QCOMPARE(chat.GeoIP(), "France ");
        visitor->CountryName = "";
        QVERIFY(chat.CountryKnown());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class.
BRELVO_TEST_MAIN(TestChatTexts)
#include "test_chattexts.moc"
