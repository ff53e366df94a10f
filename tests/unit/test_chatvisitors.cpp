/*
 * Checks the list of chatting visitors: how server records become entries, how entries are found,
 * and what the list says about waiting, reminders and chats that change hands. Most tests build
 * records with record(), feed them through UpdateChatter, set state flags on the entry and then
 * question the list. Chat UIDs identify entries, so a second record with the same UID updates the
 * entry in place. Tests about "me" set MyConnection in the globals first, and those about elapsed
 * time replace the clock with one they move by hand. Later tests carry chats over a lost
 * connection into a new list.
 */
#include "core/debugnotes.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/unsentdrafts.h"
#include "support/scopedclock.h"
#include "support/testmain.h"

#include <QMap>
#include <QRandomGenerator>
#include <algorithm>
#include <tuple>

namespace {

// One chatting-visitor record as the server sends it (13 TAB-separated fields).
QString record(const QString &chatUID, qint64 connection, qint64 talkingTo, qint64 seconds = 0,
               const QString &ip = QStringLiteral("203.0.113.5"), const QString &userName = QString(),
               const QString &domain = QStringLiteral("shop.example"))
{
    // The order is the format: fields are known by position alone. Counting from 0, the connection
    // is 0, the seconds since the last activity 4, the operator who has the chat 5, the chat UID 9
    // and the user name 12. An operator of 0 means the chat is still in the queue.
    return QStringList{QString::number(connection),
                       ip,
                       QStringLiteral("Ann"),
                       domain,
                       QString::number(seconds),
                       QString::number(talkingTo),
                       QStringLiteral("Sales"),
                       QStringLiteral("en"),
                       QStringLiteral("False"),
                       chatUID,
                       QString(),
                       QString(),
                       userName}
        .join(QLatin1Char('\t'));
}

// Cuts at the last tab, which leaves 12 fields. With the default empty user name only that tab is
// lost, so the tests using this show that the number of fields decides, not whether the last one
// has text.
QString withoutLastField(const QString &rec)
{
    return rec.left(rec.lastIndexOf(QLatin1Char('\t')));
}

// A chat record ("@CURRENTCHAT") between Ann and the operators Eve (1) and Bob (2): each line
// "speaker\ttext", the speaker 0 for the visitor.
QString chatRecord(const QStringList &lines)
{
    QStringList timed;
    for (const QString &line : lines)
        timed << QStringLiteral("2024-03-01 10:00:05\t") + line;
    const QString esc(QChar(27));
    // A header comes first, then an ESC, the timed lines joined by carriage returns, and two ESCs.
    // The names "Eve,Bob" give the speakers their meaning: a line starting with 1 is Eve's, one
    // with 2 Bob's.
    return QStringLiteral("7:203.0.113.5:\tAnn\tEve,Bob\t2024-03-01 10:00:00\t\t") + esc +
           timed.join(QChar(13)) + esc + esc;
}

// Far outside the five seconds that recent() allows, so a StartDate set to this can only pass as
// recent if the tested call renewed it.
const QDateTime kLongAgo(QDate(2020, 1, 1), QTime(9, 0));

// These tests run on the real clock, so a moment written during the call is accepted within five
// seconds either way instead of being compared exactly.
bool recent(const QDateTime &when)
{
    return qAbs(when.secsTo(QDateTime::currentDateTime())) <= 5;
}

// Gives a failed lookup a readable value, so a comparison reports "(none)" rather than reading
// through a null pointer.
QString uidOf(const std::shared_ptr<clsChattingVisitor> &entry)
{
    return entry ? entry->ChatSession.ChatUID : QStringLiteral("(none)");
}

QStringList uids(const clsChattingVisitors &chats)
{
    QStringList out;
    for (const auto &e : chats.List())
        out << e->ChatSession.ChatUID;
    return out;
}

} // namespace

class TestChatVisitors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        // Both steps keep tests apart: chats, sites and operators live in the global objects, and
        // the debug notes are counted from zero in shortRecordIsNoted.
        modGlobals::CreateObjects();
        DebugNotes::Clear();
    }

    void updateChatter_data()
    {
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<QString>("rec");
        QTest::addColumn<qint64>("result");
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("talkingTo"); // of chat "c1"
        QTest::addColumn<bool>("startNow");    // chat "c1" has StartDate at the current moment

        // The result is the record's connection when a chat known as waiting gets an operator
        // above 0, and 0 otherwise. The same change renews StartDate, as does creating the chat.
        const QString waiting = record("c1", 5, 0);
        const QString taken = record("c1", 5, 12);
        QTest::newRow("new waiting chat")
            << QStringList() << record("c1", 5, 0, 45) << 0ll << 1 << 0ll << true;
        // A chat first seen with an operator already on it was never known as waiting, so the
        // result is 0, although its StartDate is new.
        QTest::newRow("new chat already taken")
            << QStringList() << record("c1", 5, 7) << 0ll << 1 << 7ll << true;
        QTest::newRow("taken") << QStringList{waiting} << taken << 5ll << 1 << 12ll << true;
        // The record that takes the chat also moves it from connection 5 to 6, and the new number
        // is the one returned.
        QTest::newRow("taken reports this record's connection")
            << QStringList{waiting} << record("c1", 6, 12) << 6ll << 1 << 12ll << true;
        // Only the step from waiting to taken counts. Going from operator 12 to 14 changes who has
        // the chat but returns 0 and leaves StartDate alone.
        QTest::newRow("re-taken by another operator")
            << QStringList{waiting, taken} << record("c1", 5, 14) << 0ll << 1 << 14ll << false;
        QTest::newRow("back to waiting")
            << QStringList{waiting, taken} << waiting << 0ll << 1 << 0ll << false;
        // A negative operator is stored as it comes, but it does not count as taking the chat.
        QTest::newRow("negative operator on a waiting chat")
            << QStringList{waiting} << record("c1", 5, -1) << 0ll << 1 << -1ll << false;
        // "C1" finds the entry "c1", so it takes that chat and the count stays 1.
        QTest::newRow("UID differing only in case")
            << QStringList{waiting} << record("C1", 5, 12) << 5ll << 1 << 12ll << true;
        QTest::newRow("another chat is appended")
            << QStringList{waiting} << record("c2", 6, 12) << 0ll << 2 << 0ll << false;
        // With 12 fields the whole record is refused, including the operator it carries: the chat
        // stays at 0.
        QTest::newRow("short record changes nothing")
            << QStringList{waiting} << withoutLastField(taken) << 0ll << 1 << 0ll << false;
        QTest::newRow("short record makes no entry")
            << QStringList() << withoutLastField(waiting) << 0ll << 0 << 0ll << false;
        QTest::newRow("empty chat UID changes nothing")
            << QStringList{waiting} << record("", 5, 12) << 0ll << 1 << 0ll << false;
        // Extra fields do no harm; only having too few makes a record unusable.
        QTest::newRow("fields after the 13th are ignored")
            << QStringList{waiting} << taken + "\textra\tmore" << 5ll << 1 << 12ll << true;
    }
    void updateChatter()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QString, rec);
        clsChattingVisitors chats;
        for (const QString &r : earlier)
            chats.UpdateChatter(r);
        // Set back after the earlier records, so that a recent StartDate at the end must come from
        // the record under test. Where no chat exists yet there is nothing to set back, and the
        // date comes from its creation.
        if (const auto c1 = chats.ChattingVisitorFromChatUID("c1"))
            c1->ChatSession.StartDate = kLongAgo;

        QTEST(chats.UpdateChatter(rec), "result");
        QTEST(chats.ListCount(), "count");
        const auto c1 = chats.ChattingVisitorFromChatUID("c1");
        // A missing "c1" is right only when the list is empty, as after a short record for an
        // unknown chat. The return also keeps the checks below from using a null entry.
        if (!c1) {
            QCOMPARE(chats.ListCount(), 0);
            return;
        }
        QTEST(c1->TalkingToConnection, "talkingTo");
        QTEST(recent(c1->ChatSession.StartDate), "startNow");
    }

    void recordFieldsReachTheEntry()
    {
        clsChattingVisitors chats;
        // The values differ from field to field, so two fields read in the wrong order would show.
        // " Yes " has spaces round it to check that it still counts as true.
        const QString rec =
            QStringList{"77", "198.51.100.9", "Bea Visitor", "Shop.Example", "45",      "0",  "Support",
                        "de", " Yes ",        "uid-1",       "Ann, Bob",     "billing", "bea"}
                .join('\t');
        QCOMPARE(chats.UpdateChatter(rec), 0);
        // Asked for in capitals while the record has "uid-1": the lookup ignores case, and the
        // stored UID keeps its own spelling, as checked below.
        const auto e = chats.ChattingVisitorFromChatUID("UID-1");
        QVERIFY(e);
        QCOMPARE(e->Connection, 77ll);
        QCOMPARE(e->IPAddress, "198.51.100.9");
        QCOMPARE(e->Name, "Bea Visitor");
        QCOMPARE(e->Domain, "Shop.Example");
        QCOMPARE(e->SecondsSinceLast, 45ll);
        QCOMPARE(e->Department, "Support");
        QCOMPARE(e->Language, "de");
        QVERIFY(e->Translating);
        QCOMPARE(e->MonitoredBy, "Ann, Bob");
        QCOMPARE(e->WantsSkills, "billing");
        QCOMPARE(e->VisitorUserName, "bea");
        QCOMPARE(e->ChatSession.ChatUID, "uid-1");
        QVERIFY(e->VisitDetail);
        // The connection moment is worked back from the 45 seconds in the record. The real clock
        // runs on during the test, so up to five seconds more are accepted.
        const qint64 waited = e->ConnectedDate.secsTo(QDateTime::currentDateTime());
        QVERIFY2(waited >= 45 && waited <= 50, qPrintable(QString::number(waited)));

        // A later record overwrites the fields but not the moment the wait began.
        const QDateTime connected = e->ConnectedDate;
        QStringList later = rec.split('\t');
        // Seconds fall from 45 to 3. If the wait's beginning were worked out again it would jump
        // 42 seconds forward, and the visitor would seem to have just come.
        later[4] = "3";
        // "1" does not count as true for this field, so the flag set by " Yes " must go off again.
        later[8] = "1";
        later[2] = "Bea";
        chats.UpdateChatter(later.join('\t'));
        // The entry fetched before the second record shows the new values, which means it was
        // changed in place. Callers that hold a pointer to a chat see its updates.
        QCOMPARE(e->ConnectedDate, connected);
        QCOMPARE(e->SecondsSinceLast, 3ll);
        QVERIFY(!e->Translating);
        QCOMPARE(e->Name, "Bea");
    }

    void shortRecordIsNoted()
    {
        clsChattingVisitors chats;
        chats.UpdateChatter("1\t2\t3");
        // Refusing a record must leave exactly one debug note behind.
        QCOMPARE(DebugNotes::Recent().size(), 1);
    }

    void visitorsList()
    {
        clsChattingVisitors chats;
        const QString esc(QChar(27));
        // Records in one message are parted by ESC. The leading ESC makes an empty first part, the
        // part starting with "~" is passed over, and the last part becomes the entry "c1".
        chats.Update(QString() + esc + "~" + record("skipped", 1, 0) + esc + record("c1", 5, 0));
        QCOMPARE(uids(chats), QStringList{"c1"});
        // A second message adds to the list instead of replacing it, and an empty one, as below,
        // removes nothing.
        chats.Update(record("c2", 6, 0));
        QCOMPARE(uids(chats), (QStringList{"c1", "c2"}));
        chats.Update(QString());
        QCOMPARE(chats.ListCount(), 2);
    }

    void connectionLookups()
    {
        clsChattingVisitors chats;
        // Five chats share connection 5 on purpose: a connection alone does not name a chat, so
        // the lookups have to choose by state and then by list order.
        for (const char *uid : {"finished", "closing", "op", "waiting", "later"})
            chats.UpdateChatter(record(uid, 5, 0));
        chats.ChattingVisitorFromChatUID("finished")->ChatSession.IsFinishedByVisitor = true;
        chats.ChattingVisitorFromChatUID("closing")->ChatSession.IsClosing = true;
        chats.ChattingVisitorFromChatUID("op")->ChatSession.IsOtherOperator = true;

        // "finished" and "op" are no candidates, and "closing" gives way to an open chat. That
        // leaves "waiting" and "later", of which the first in the list wins.
        QCOMPARE(uidOf(chats.ChattingVisitorFromConnection(5)), "waiting");
        QCOMPARE(uidOf(chats.ChattingOperatorFromConnection(5)), "op");
        // A closing chat is found only when no other live chat has the connection.
        clsChattingVisitors closing;
        // Alone on its connection a closing chat is still found, so events for it reach it until a
        // new chat arrives on the same connection.
        closing.UpdateChatter(record("closing", 17, 0));
        closing.ChattingVisitorFromChatUID("closing")->ChatSession.IsClosing = true;
        QCOMPARE(uidOf(closing.ChattingVisitorFromConnection(17)), "closing");
        closing.UpdateChatter(record("later", 17, 0));
        QCOMPARE(uidOf(closing.ChattingVisitorFromConnection(17)), "later");
        QVERIFY(!chats.ChattingVisitorFromConnection(6));

        // The connection a chat is found by follows its latest record.
        chats.UpdateChatter(record("waiting", 6, 0));
        QCOMPARE(uidOf(chats.ChattingVisitorFromConnection(6)), "waiting");
        QCOMPARE(uidOf(chats.ChattingVisitorFromConnection(5)), "later");

        // The two connection lookups do not overlap: an operator chat is never returned as a
        // visitor, even when it is the only entry with that connection.
        clsChattingVisitors onlyOperator;
        onlyOperator.UpdateChatter(record("op", 9, 0));
        onlyOperator.ChattingVisitorFromChatUID("op")->ChatSession.IsOtherOperator = true;
        QVERIFY(!onlyOperator.ChattingVisitorFromConnection(9));
        QVERIFY(!onlyOperator.ChattingOperatorFromConnection(8));
    }

    void operatorChatAppended()
    {
        clsChattingVisitors chats;
        chats.UpdateChatter(record("c1", 5, 0));
        // An operator chat is built by hand and appended rather than made from a record. It needs
        // a UID and a connection, as it is found by either one.
        auto op = std::make_shared<clsChattingVisitor>();
        op->Connection = 40;
        op->ChatSession.ChatUID = "op-40";
        op->ChatSession.IsOtherOperator = true;
        chats.Append(op);
        // Appending the same entry again is ignored; the list below has it once.
        chats.Append(op);
        QCOMPARE(uids(chats), (QStringList{"c1", "op-40"}));
        QCOMPARE(chats.ChattingOperatorFromConnection(40), op);
        // Positions count from 1, so the second entry is 2, and 0 is left to mean "not found".
        QCOMPARE(chats.IndexFromChatUID("OP-40"), 2);
    }

    void ipLookup_data()
    {
        QTest::addColumn<QString>("chatIp");
        QTest::addColumn<QString>("chatUser");
        QTest::addColumn<QString>("chatDomain");
        QTest::addColumn<QString>("siteKey");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("found");

        const QString ip = "203.0.113.5";
        const QString shop = "shop.example";
        // User names decide only when both sides have one: "bea" against "BEA" matches, "bea"
        // against "cy" does not, and an empty name on either side fits any other.
        QTest::newRow("same user") << ip << "bea" << shop << "7" << ip << "BEA" << true;
        QTest::newRow("no user asked, chat has one") << ip << "bea" << shop << "7" << ip << "" << true;
        QTest::newRow("user asked, chat has none") << ip << "" << shop << "7" << ip << "bea" << true;
        QTest::newRow("other user") << ip << "bea" << shop << "7" << ip << "cy" << false;
        QTest::newRow("other IP") << ip << "" << shop << "7"
                                  << "203.0.113.6"
                                  << "" << false;
        QTest::newRow("other site key") << ip << "" << shop << "8" << ip << "" << false;
        QTest::newRow("domain case ignored") << ip << ""
                                             << "SHOP.example"
                                             << "7" << ip << "" << true;
        // The site key is not in the chat's record. It comes from the chat's domain, so a domain
        // without a site matches no key, however well the address fits.
        QTest::newRow("domain names no site") << ip << ""
                                              << "elsewhere.example"
                                              << "7" << ip << "" << false;
        QTest::newRow("ipv6, case ignored") << "2001:DB8::5"
                                            << "" << shop << "7"
                                            << "2001:db8::5"
                                            << "" << true;
    }
    void ipLookup()
    {
        QFETCH(QString, chatIp);
        QFETCH(QString, chatUser);
        QFETCH(QString, chatDomain);
        QFETCH(QString, siteKey);
        QFETCH(QString, ip);
        QFETCH(QString, user);
        addSite("7", "shop.example");
        clsChattingVisitors chats;
        chats.UpdateChatter(record("c1", 5, 0, 0, chatIp, chatUser, chatDomain));
        // Flags play no part in this lookup.
        chats.ChattingVisitorFromChatUID("c1")->ChatSession.IsFinishedByVisitor = true;
        // The cast is needed because a shared pointer converts to bool only explicitly, while
        // QTEST compares with the bool column.
        QTEST(bool(chats.ChattingVisitorFromIP(siteKey, ip, user)), "found");
    }

    void ipLookupFollowsNewAddressAndKeepsListOrder()
    {
        addSite("7", "shop.example");
        clsChattingVisitors chats;
        chats.UpdateChatter(record("first", 5, 0, 0, "203.0.113.5"));
        chats.UpdateChatter(record("second", 6, 0, 0, "203.0.113.9"));
        // The second chat moves to the address of the first. Both are now found there, and the
        // answer must follow the order of the list, not the order in which they got the address.
        chats.UpdateChatter(record("second", 6, 0, 0, "203.0.113.5"));
        QCOMPARE(uidOf(chats.ChattingVisitorFromIP("7", "203.0.113.5", "")), "first");
        chats.RemoveChatter("first");
        QCOMPARE(uidOf(chats.ChattingVisitorFromIP("7", "203.0.113.5", "")), "second");
        // Nothing may stay behind under the address the chat has left.
        QVERIFY(!chats.ChattingVisitorFromIP("7", "203.0.113.9", ""));
    }

    void removeChatter()
    {
        clsChattingVisitors chats;
        for (const char *uid : {"a", "b", "c"})
            chats.UpdateChatter(record(uid, 5, 0));
        // Removal ignores case too. The entries behind the removed one move up, so "c" goes from
        // position 3 to 2 and the index has to be corrected with it.
        chats.RemoveChatter("B");
        QCOMPARE(uids(chats), (QStringList{"a", "c"}));
        QCOMPARE(chats.IndexFromChatUID("c"), 2);
        QCOMPARE(chats.IndexFromChatUID("b"), 0);
        // An unknown UID is no error and leaves the list as it was.
        chats.RemoveChatter("nobody");
        QCOMPARE(chats.ListCount(), 2);
    }

    void removeAllFinished()
    {
        clsChattingVisitors chats;
        // 25 finished chats, one operator chat and two live ones between them.
        for (int i = 0; i < 25; ++i) {
            chats.UpdateChatter(record(QStringLiteral("done%1").arg(i), 100 + i, 3));
            // A new UID is appended, so the last entry is the one just added.
            chats.List().constLast()->ChatSession.IsFinishedByVisitor = true;
            // Live and operator chats are put after the eleventh finished chat, so entries have to
            // be removed on both sides of a survivor, where positions are easily miscounted.
            if (i == 10) {
                chats.UpdateChatter(record("live1", 50, 0));
                chats.UpdateChatter(record("op", 51, 0));
                chats.List().constLast()->ChatSession.IsOtherOperator = true;
            }
        }
        chats.UpdateChatter(record("live2", 52, 3));
        chats.RemoveAllFinished();
        // 25 finished chats and the operator chat go, which leaves 2 of 28. The operator chat is
        // removed although nobody finished it.
        QCOMPARE(uids(chats), (QStringList{"live1", "live2"}));
        QCOMPARE(chats.IndexFromChatUID("live2"), 2);
        // Connection 110 belonged to "done10". The lookups by connection must forget removed chats
        // as the list does.
        QVERIFY(!chats.ChattingVisitorFromConnection(110));
        QVERIFY(!chats.ChattingOperatorFromConnection(51));
    }

    // Ending every chat at once (quit, sleep, closing the chat window): one chat of each kind, with
    // the operator's connection 7.
    void closeAllCommands_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QStringList>("commands");
        // The second value chooses the command for his own chats: true closes them, false leaves
        // them. Monitoring is stopped in the same way in both cases.
        QTest::newRow("own, quitting") << "own" << true << QStringList{"@CLOSECHAT:40"};
        QTest::newRow("own, sleeping") << "own" << false << QStringList{"@LEAVE:40"};
        QTest::newRow("monitored") << "monitored" << true << QStringList{"@STOPMONITOR:40"};
        // Monitoring goes first: a chat that is both monitored and his gets one command, not two.
        QTest::newRow("monitored, also mine") << "monitored mine" << false << QStringList{"@STOPMONITOR:40"};
        // A monitored chat needs its command even after the visitor has gone, while his own
        // finished chat, two rows below, needs none.
        QTest::newRow("monitored, visitor gone")
            << "monitored finished" << true << QStringList{"@STOPMONITOR:40"};
        QTest::newRow("own, visitor gone") << "own finished" << true << QStringList{};
        QTest::newRow("operator to operator") << "operator" << true << QStringList{};
        QTest::newRow("another operator's") << "other" << true << QStringList{};
        QTest::newRow("waiting") << "waiting" << false << QStringList{};
    }
    void closeAllCommands()
    {
        QFETCH(QString, kind);
        QFETCH(bool, close);
        QFETCH(QStringList, commands);
        clsChattingVisitors chats;
        chats.UpdateChatter(record("c", 40, 0));
        clsChattingVisitor &chat = *chats.List().constFirst();
        // The words of the kind choose who has the chat: "own", "mine" or exactly "operator" gives
        // 7, exactly "waiting" gives 0, and the rest 8, another operator. So "monitored finished"
        // belongs to 8 and "monitored mine" to 7.
        chat.TalkingToConnection = kind.contains(QLatin1String("own")) || kind == QLatin1String("operator") ||
                                           kind.contains(QLatin1String("mine"))
                                       ? 7
                                   : kind == QLatin1String("waiting") ? 0
                                                                      : 8;
        chat.ChatSession.IsMonitoredByMe = kind.startsWith(QLatin1String("monitored"));
        chat.ChatSession.IsFinishedByVisitor = kind.endsWith(QLatin1String("finished"));
        chat.ChatSession.IsOtherOperator = kind == QLatin1String("operator");
        QCOMPARE(chats.CloseAllCommands(close, 7), commands);
    }

    void closeAllCommandsFollowTheList()
    {
        clsChattingVisitors chats;
        // Neither the connections 18, 17, 19 nor the owners are in sorted order, so commands that
        // were sorted or grouped by kind would not match the expected list.
        for (const auto &[uid, connection, operatorConnection] :
             {std::tuple{"a", 18, 8}, std::tuple{"b", 17, 7}, std::tuple{"c", 19, 7}}) {
            chats.UpdateChatter(record(uid, connection, 0));
            chats.List().constLast()->TalkingToConnection = operatorConnection;
        }
        chats.List().constFirst()->ChatSession.IsMonitoredByMe = true;
        QCOMPARE(chats.CloseAllCommands(true, 7),
                 (QStringList{"@STOPMONITOR:18", "@CLOSECHAT:17", "@CLOSECHAT:19"}));
    }

    // The lookups go through indexes that must follow every change of an entry's chat UID case,
    // connection and address, every removal and every state change; whatever happened, each must
    // find what a first-match walk of the list finds.
    void lookupsAgreeWithAWalkOfTheList()
    {
        addSite("7", "shop.example");
        // addSite puts a new site list in place, so the second site has to be added after it. Its
        // domain is in capitals while the chats use small letters, which brings case into the site
        // lookup as well.
        QVERIFY(modGlobals::Sites->Update("8\tBlog\tBLOG.example"));
        // The values are few and partly differ only in case, so that chats often collide: "a" and
        // "A" are one chat, the two spellings of the IPv6 address are one address, and
        // "elsewhere.example" has no site.
        const QStringList chatUIDs = {"a", "A", "b", "c"};
        const QStringList ips = {"203.0.113.5", "2001:DB8::1", "2001:db8::1"};
        const QStringList users = {"", "ann", "ANN", "bob"};
        const QStringList domains = {"shop.example", "blog.example", "elsewhere.example"};
        const QStringList siteKeys = {"7", "8"};
        const auto same = [](const QString &a, const QString &b) {
            return a.compare(b, Qt::CaseInsensitive) == 0;
        };

        // A fixed seed makes the generator give the same numbers in every run, so a failure can be
        // repeated.
        QRandomGenerator random(2026);
        const auto pick = [&random](const QStringList &from) {
            return from.at(random.bounded(int(from.size())));
        };
        clsChattingVisitors chats;
        for (int step = 0; step < 600; ++step) {
            // Of six values, three add or update a chat, one removes one, and the last two mark a
            // random chat as finished or as an operator chat. Updates thus outweigh removals and
            // the list does not stay empty.
            const int op = random.bounded(6);
            if (op < 3) {
                chats.UpdateChatter(record(pick(chatUIDs), random.bounded(4), random.bounded(3), 0, pick(ips),
                                           pick(users), pick(domains)));
            } else if (op == 3) {
                chats.RemoveChatter(pick(chatUIDs));
            } else if (!chats.List().isEmpty()) {
                // The flag is written straight into the entry, with no call to the list. Lookups
                // have to notice it all the same, since the comparison below follows at once.
                clsChat &session = chats.List().at(random.bounded(int(chats.List().size())))->ChatSession;
                (op == 4 ? session.IsFinishedByVisitor : session.IsOtherOperator) = true;
                // Purging after about a quarter of the marks lets finished and operator chats stay
                // in the list for a while, so the lookups are also tried with them present.
                if (random.bounded(4) == 0)
                    chats.RemoveAllFinished();
            }

            const auto &list = chats.List();
            // The plain walk that the indexed lookups are measured against. It gives the first
            // match with its position counted from 1, or null and 0, the same values the list uses
            // for "not found".
            const auto firstWhere = [&list](auto match) {
                for (qsizetype i = 0; i < list.size(); ++i) {
                    if (match(*list.at(i)))
                        return std::make_pair(list.at(i), int(i) + 1);
                }
                return std::make_pair(std::shared_ptr<clsChattingVisitor>(), 0);
            };
            for (const QString &uid : chatUIDs) {
                const auto found =
                    firstWhere([&](const clsChattingVisitor &e) { return same(e.ChatSession.ChatUID, uid); });
                QCOMPARE(chats.ChattingVisitorFromChatUID(uid), found.first);
                QCOMPARE(chats.IndexFromChatUID(uid), found.second);
            }
            for (qint64 connection = 0; connection < 4; ++connection) {
                // Visitor chats not finished on this connection, either the open ones or the
                // closing ones. Asking for open first and closing second gives the rule that a
                // closing chat is found only for lack of an open one.
                const auto live = [&](bool closing) {
                    return firstWhere([&](const clsChattingVisitor &e) {
                        return !e.IsOperatorToOperator() && !e.IsFinished() &&
                               e.ChatSession.IsClosing == closing && e.Connection == connection;
                    });
                };
                const auto open = live(false).first;
                QCOMPARE(chats.ChattingVisitorFromConnection(connection), open ? open : live(true).first);
                // The operator lookup has no condition on finished or closing, so an operator chat
                // marked as finished must still be found until it is removed.
                QCOMPARE(chats.ChattingOperatorFromConnection(connection),
                         firstWhere([&](const clsChattingVisitor &e) {
                             return e.Connection == connection && e.IsOperatorToOperator();
                         }).first);
            }
            for (const QString &siteKey : siteKeys) {
                for (const QString &ip : ips) {
                    for (const QString &user : users) {
                        QCOMPARE(chats.ChattingVisitorFromIP(siteKey, ip, user),
                                 firstWhere([&](const clsChattingVisitor &e) {
                                     // The site is looked up from the chat's domain and may be
                                     // missing, so it is tested before its key is read.
                                     const auto site = e.Site();
                                     return site && same(site->SiteKey, siteKey) && same(e.IPAddress, ip) &&
                                            (same(e.VisitorUserName, user) || e.VisitorUserName.isEmpty() ||
                                             user.isEmpty());
                                 }).first);
                    }
                }
            }
        }
    }

    void counts()
    {
        modGlobals::Globals->MyConnection = 12;
        clsChattingVisitors chats;
        // Adds a chat and returns its entry, so that a flag can be set in the same statement. All
        // of them share connection 5, which is why the entry is fetched by UID.
        const auto add = [&](const char *uid, qint64 talkingTo) {
            chats.UpdateChatter(record(uid, 5, talkingTo));
            return chats.ChattingVisitorFromChatUID(uid);
        };
        add("waiting", 0);
        add("waiting closing", 0)->ChatSession.IsClosing = true;
        add("waiting monitored", 0)->ChatSession.IsMonitoredByMe = true;
        add("waiting op", 0)->ChatSession.IsOtherOperator = true;
        add("waiting finished", 0)->ChatSession.IsFinishedByVisitor = true;
        add("mine", 12);
        add("mine op", 12)->ChatSession.IsOtherOperator = true;
        add("mine finished", 12)->ChatSession.IsFinishedByVisitor = true;
        add("other operator's", 14);
        // The flags were set after the chats came in, as the chat events set them; they tell the
        // list so.
        for (const auto &chat : chats.List())
            chat->Changed();
        // Five chats have operator 0 but the pending total is 2, so the flags must keep at least
        // three of those five out of it.
        QCOMPARE(chats.MyTotalPendingChats(), 2);
        QCOMPARE(chats.MyTotalCurrentChats(), 2);
    }

    // A record that gives a chat of this operator (12) to another operator or back to the queue
    // hands it on once, and it waits for him no more; any other change does not.
    void chatsGoneFromMe_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("gone");
        // A chat is gone when the operator was 12 and the record names someone else or 0. The
        // other rows change hands without leaving 12, or repeat 12.
        QTest::newRow("mine, to another operator") << 12ll << 14ll << true;
        QTest::newRow("mine, back to the queue") << 12ll << 0ll << true;
        QTest::newRow("mine, mine again") << 12ll << 12ll << false;
        QTest::newRow("waiting, to me") << 0ll << 12ll << false;
        QTest::newRow("another's, to a third") << 14ll << 15ll << false;
    }
    void chatsGoneFromMe()
    {
        QFETCH(qint64, before);
        QFETCH(qint64, after);
        QFETCH(bool, gone);
        modGlobals::Globals->MyConnection = 12;
        clsChattingVisitors chats;
        chats.UpdateChatter(record("c1", 5, before));
        const auto c1 = chats.ChattingVisitorFromChatUID("c1");
        // Started for every row, also where the chat is in the queue or with operator 14, so the
        // last check starts from a chat that has a place in the waiting order.
        QVERIFY(chats.ReachedMe(c1));
        QVERIFY(chats.TakeGoneFromMe().empty());
        chats.UpdateChatter(record("c1", 5, after));
        // Taking the chats that have gone also empties the store, which is why a second call at
        // the end must find nothing.
        const auto handed = chats.TakeGoneFromMe();
        QCOMPARE(handed.size(), size_t(gone ? 1 : 0));
        if (gone)
            QCOMPARE(handed.front(), c1);
        // The waiting order is above 0 while the chat has a place among those waiting. Losing the
        // chat takes that place away; the other changes of hands keep it.
        QCOMPARE(c1->ChatSession.WaitingOrder() > 0, !gone);
        // Handed on once.
        QVERIFY(chats.TakeGoneFromMe().empty());
    }

    // What waits for the operator (12), in the order it reached him: a chat waits from the moment
    // it reaches him until his line goes out to it, or, monitored or with another operator, until
    // the window showed it; one that ends, goes or leaves the list waits for nobody. Reached again,
    // a chat that waits keeps its place; one that waited no more comes last.
    void whatWaitsForMe_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("waiting");
        QTest::newRow("reached in order")
            << QStringList{"reach v1", "reach v2", "reach v3"} << QStringList{"v1", "v2", "v3"};
        QTest::newRow("reached again keeps its place")
            << QStringList{"reach v1", "reach v2", "again v1"} << QStringList{"v1", "v2"};
        // The first word of a step is the action and the rest the chat's UID. Here "v1" leaves the
        // order when answered and "v2" moves up; in the next row "v1" comes back behind it.
        QTest::newRow("answered") << QStringList{"reach v1", "reach v2", "answer v1"} << QStringList{"v2"};
        QTest::newRow("answered, then reached again")
            << QStringList{"reach v1", "reach v2", "answer v1", "reach v1"} << QStringList{"v2", "v1"};
        // Looking at a visitor's chat is not an answer, so it goes on waiting. For monitored and
        // operator chats, in the rows below, seeing is enough.
        QTest::newRow("a visitor chat seen waits for his line")
            << QStringList{"reach v1", "see v1"} << QStringList{"v1"};
        QTest::newRow("a monitored chat seen")
            << QStringList{"reach m1", "reach v1", "see m1"} << QStringList{"v1"};
        QTest::newRow("a monitored chat not yet seen") << QStringList{"reach m1"} << QStringList{"m1"};
        QTest::newRow("an operator chat seen") << QStringList{"reach o1", "see o1"} << QStringList{};
        QTest::newRow("ended by the visitor")
            << QStringList{"reach v1", "reach v2", "end v1"} << QStringList{"v2"};
        QTest::newRow("gone to another operator")
            << QStringList{"reach v1", "reach v2", "another v2"} << QStringList{"v1"};
        QTest::newRow("removed from the list") << QStringList{"reach v1", "remove v1"} << QStringList{};
        // The chat is marked as reached, yet operator 14 has it and it is not monitored, so it
        // must not appear among those waiting for 12.
        QTest::newRow("another's chat never waits for me") << QStringList{"reach x1"} << QStringList{};
    }
    void whatWaitsForMe()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, waiting);
        modGlobals::Globals->MyConnection = 12;
        clsChattingVisitors chats;
        int connection = 30;
        // The first letter decides who has the chat: "v" chats belong to 12, "m1" and "x1" to 14.
        // What sets "m1" apart from "x1" is the monitoring flag below.
        for (const char *uid : {"v1", "v2", "v3", "m1", "x1"})
            chats.UpdateChatter(record(uid, ++connection, uid[0] == 'v' ? 12 : 14));
        chats.ChattingVisitorFromChatUID("m1")->ChatSession.IsMonitoredByMe = true;
        auto op = std::make_shared<clsChattingVisitor>();
        op->ChatSession.ChatUID = QStringLiteral("o1");
        op->ChatSession.IsOtherOperator = true;
        op->Connection = 40;
        op->TalkingToConnection = 12;
        chats.Append(op);
        // Holds removed chats past their removal, so they can still be asked at the end whether
        // they wait.
        std::vector<std::shared_ptr<clsChattingVisitor>> removed;
        for (const QString &step : steps) {
            const QString uid = step.section(QLatin1Char(' '), 1);
            const auto chat = chats.ChattingVisitorFromChatUID(uid);
            QVERIFY2(chat, qPrintable(step));
            if (step.startsWith(u"reach")) {
                // The result tells whether a wait began: true for "reach", false for "again",
                // where the chat already waited and keeps its place. The two step names state
                // which one a row expects.
                QVERIFY2(chats.ReachedMe(chat), qPrintable(step));
            } else if (step.startsWith(u"again")) {
                QVERIFY2(!chats.ReachedMe(chat), qPrintable(step));
            } else if (step.startsWith(u"answer")) {
                chats.AnsweredByMe(*chat);
            } else if (step.startsWith(u"see")) {
                chats.SeenByMe(*chat);
            } else if (step.startsWith(u"end")) {
                chat->ChatSession.EndedByVisitor();
            } else if (step.startsWith(u"another")) {
                // Sent with the chat's own connection, so that nothing but the operator changes.
                chats.UpdateChatter(record(uid, chat->Connection, 14));
            } else if (step.startsWith(u"remove")) {
                removed.push_back(chat);
                chats.RemoveChatter(uid);
            }
        }
        QStringList found;
        for (const auto &chat : chats.WaitingFor(12)) {
            // The list and the single chat must give the same answer: whatever WaitingFor returns
            // says of itself that it waits.
            QVERIFY(chat->WaitsFor(12));
            found << chat->ChatSession.ChatUID;
        }
        QCOMPARE(found, waiting);
        // Out of the list, a chat waits for nobody.
        for (const auto &chat : removed)
            QVERIFY(!chat->WaitsFor(12));
    }

    // Whether a chat is still the operator's (12): in the list, not ended by the visitor, and held
    // by him, monitored by him, or a chat with another operator. A list that does not hold the
    // chat never calls it his.
    void stillHis_data()
    {
        QTest::addColumn<qint64>("talkingTo");
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("his");
        QTest::newRow("waiting in the queue") << 0ll << "" << false;
        QTest::newRow("his") << 12ll << "" << true;
        QTest::newRow("another's") << 14ll << "" << false;
        QTest::newRow("back in the queue") << 12ll << "queue" << false;
        QTest::newRow("ended by the visitor") << 12ll << "end" << false;
        // Operator 14 has the chat, and monitoring alone makes it his. Once the visitor ends it,
        // as in the next row, monitoring no longer helps.
        QTest::newRow("monitored by him") << 14ll << "monitor" << true;
        QTest::newRow("monitored, ended by the visitor") << 14ll << "monitor end" << false;
        QTest::newRow("operator chat") << 12ll << "operator" << true;
        QTest::newRow("removed from the list") << 12ll << "remove" << false;
    }
    void stillHis()
    {
        QFETCH(qint64, talkingTo);
        QFETCH(QString, then);
        QFETCH(bool, his);
        modGlobals::Globals->MyConnection = 12;
        clsChattingVisitors chats;
        chats.UpdateChatter(record("c1", 31, talkingTo));
        const auto chat = chats.ChattingVisitorFromChatUID("c1");
        // Steps are applied from left to right, as in "monitor end". Empty parts are skipped, so a
        // row without steps runs none.
        for (const QString &step : then.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (step == u"queue")
                chats.UpdateChatter(record("c1", 31, 0));
            else if (step == u"end")
                chat->ChatSession.EndedByVisitor();
            else if (step == u"monitor")
                chat->ChatSession.IsMonitoredByMe = true;
            else if (step == u"operator")
                chat->ChatSession.IsOtherOperator = true;
            else if (step == u"remove")
                chats.RemoveChatter(QStringLiteral("c1"));
        }
        QCOMPARE(chats.StillHis(*chat, 12), his);
        // Another list with the same UID, held by operator 12, still says no: the entry itself
        // must be in the list, and an equal UID is not enough.
        clsChattingVisitors other;
        other.UpdateChatter(record("c1", 31, 12));
        QVERIFY(!other.StillHis(*chat, 12));
    }

    // One reminder per chat once it has waited the given time, not a moment before, and only while
    // it still waits.
    void remindersOfWaitingChats()
    {
        modGlobals::Globals->MyConnection = 12;
        // The clock function and the test share this one date. Writing to it moves the time that
        // the code sees, without replacing the clock.
        const auto at = std::make_shared<QDateTime>(QDateTime::currentDateTime());
        ScopedClock clock([at] { return *at; });
        const QDateTime start = *at;
        clsChattingVisitors chats;
        int connection = 30;
        for (const char *uid : {"v1", "v2", "v3"})
            chats.UpdateChatter(record(uid, ++connection, 12));
        const auto chat = [&chats](const char *uid) { return chats.ChattingVisitorFromChatUID(uid); };
        // "v1" waits from second 0, "v2" and "v3" from second 10, so with a limit of 30 s they
        // fall due at 30 and 40.
        chats.ReachedMe(chat("v1"));
        *at = start.addSecs(10);
        chats.ReachedMe(chat("v2"));
        chats.ReachedMe(chat("v3"));
        // The time asked about is passed in, counted in milliseconds from the start, so the held
        // clock does not have to be moved for it.
        const auto due = [&chats, &start](int ms) {
            QStringList uids;
            for (const auto &c : chats.TakeDueReminders(12, start.addMSecs(ms), 30))
                uids << c->ChatSession.ChatUID;
            return uids;
        };
        // The limit is exact: nothing at 29999 ms, "v1" at 30000. Being returned marks it as
        // reminded, and it is not returned again a millisecond later.
        QCOMPARE(due(29999), QStringList());
        QCOMPARE(due(30000), QStringList{"v1"});
        QCOMPARE(due(30001), QStringList());
        // Answered before its 40th second, "v3" drops out, and only "v2" is left to fall due.
        chats.AnsweredByMe(*chat("v3"));
        QCOMPARE(due(40000), QStringList{"v2"});
        QCOMPARE(due(100000), QStringList());
        // Waiting anew after an answer, it is reminded of anew.
        chats.AnsweredByMe(*chat("v1"));
        *at = start.addSecs(200);
        // The answer ended the old wait and its reminder. Reached again at second 200, the chat
        // falls due at 230.
        QVERIFY(chats.ReachedMe(chat("v1")));
        QCOMPARE(due(229999), QStringList());
        QCOMPARE(due(230000), QStringList{"v1"});
        // The chat in front of him is passed over and stays due: he is reminded of it once he has
        // left it, and of the others meanwhile, together.
        *at = start.addSecs(300);
        QVERIFY(chats.ReachedMe(chat("v3")));
        // "v2" was reminded of but never answered, so it still waits. It must be answered first,
        // or reaching it again would not start a new wait and would return false.
        chats.AnsweredByMe(*chat("v2"));
        QVERIFY(chats.ReachedMe(chat("v2")));
        const auto dueBeside = [&chats, &start](int ms, const char *inSight) {
            QStringList uids;
            const auto seen = chats.ChattingVisitorFromChatUID(QLatin1String(inSight));
            for (const auto &c : chats.TakeDueReminders(12, start.addMSecs(ms), 30, seen.get()))
                uids << c->ChatSession.ChatUID;
            return uids;
        };
        // Both waits began at second 300 and are due at 330. "v3" is in front of him and held
        // back, not used up: it comes at 332 as soon as another chat is in sight.
        QCOMPARE(dueBeside(330000, "v3"), QStringList{"v2"});
        QCOMPARE(dueBeside(331000, "v3"), QStringList());
        // "v1" also still waits, but its reminder was given at second 230, so it would not come
        // again whichever chat is in sight.
        QCOMPARE(dueBeside(332000, "v1"), QStringList{"v3"});
    }

    // A chat's wait as the lists show it, at a held clock: the visitor came 20 s before the first
    // step, which comes at second 0; each step at its second ("12 answer" at second 12), and the
    // wait read at second 40. It counts up with the clock from the visitor's coming while the chat
    // is in the queue or waits for the operator (12), also after he took it; it stops where his
    // line went out, and a chat of another operator or one he monitors shows none. Whatever
    // happens, a wait shown never goes back (other than to none).
    void theWaitShown_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<qint64>("seconds"); // at second 40
        QTest::addColumn<bool>("countsUp");
        QTest::newRow("in the queue") << QStringList{} << 60ll << true;
        QTest::newRow("his, waiting for him") << QStringList{"0 accept", "0 reach"} << 60ll << true;
        // From 20 s before the start to the answer at second 12 makes 32, and the wait stays
        // there.
        QTest::newRow("his, answered") << QStringList{"0 accept", "0 reach", "12 answer"} << 32ll << false;
        // Waiting again does not start from zero. The count goes back to the visitor's coming, so
        // at second 40 it is 20 + 40 = 60, as if never stopped.
        QTest::newRow("his, answered, then waiting for him again")
            << QStringList{"0 accept", "0 reach", "12 answer", "30 reach"} << 60ll << true;
        // The last answer decides: 20 + 25 = 45, not the 32 of the first.
        QTest::newRow("his, answered twice")
            << QStringList{"0 accept", "0 reach", "12 answer", "20 reach", "25 answer"} << 45ll << false;
        // The visitor's leaving does not stop the count, as his line never went out.
        QTest::newRow("his, the visitor left while it waited for him")
            << QStringList{"0 accept", "0 reach", "12 end"} << 60ll << true;
        // Accepted at second 5 and never marked as reached, so the wait ends with the start of the
        // chat: 20 + 5 = 25. In the next row the chat is his by the record but not started, and
        // the count runs on to 60.
        QTest::newRow("his, accepted, never waiting for him") << QStringList{"5 accept"} << 25ll << false;
        QTest::newRow("his, not yet accepted") << QStringList{"5 mine"} << 60ll << true;
        QTest::newRow("waiting for him, then another operator's")
            << QStringList{"0 accept", "0 reach", "12 another"} << 0ll << false;
        QTest::newRow("another operator's") << QStringList{"0 another"} << 0ll << false;
        QTest::newRow("another's, monitored by him") << QStringList{"0 monitor", "0 reach"} << 0ll << false;
    }
    void theWaitShown()
    {
        QFETCH(QStringList, steps);
        modGlobals::Globals->MyConnection = 12;
        const QDateTime start(QDate(2026, 3, 2), QTime(14, 5, 9));
        const auto at = std::make_shared<QDateTime>(start);
        ScopedClock clock([at] { return *at; });
        clsChattingVisitors chats;
        // The record's 20 seconds are taken from the held clock, which puts the visitor's coming
        // 20 s before the first step.
        chats.UpdateChatter(record("v1", 31, 0, 20));
        const auto chat = chats.ChattingVisitorFromChatUID("v1");
        QVERIFY(chat);
        const auto waitedAt = [&] { return chat->WaitedForSecondsAt(at->toMSecsSinceEpoch()); };
        for (const QString &step : steps) {
            *at = start.addSecs(step.section(QLatin1Char(' '), 0, 0).toInt());
            // Read after the clock has moved but before the step is done, so the comparison below
            // shows the effect of the step alone.
            const qint64 before = waitedAt();
            const QString what = step.section(QLatin1Char(' '), 1);
            if (what == u"accept") {
                // As the server's acceptance of his Take gives it.
                chats.UpdateChatter(record("v1", 31, 12));
                chat->ChatSession.HasStartedChatting = true;
                chat->ChatSession.StartDate = *at;
            } else if (what == u"mine") {
                chats.UpdateChatter(record("v1", 31, 12));
            } else if (what == u"reach") {
                QVERIFY2(chats.ReachedMe(chat), qPrintable(step));
            } else if (what == u"answer") {
                chats.AnsweredByMe(*chat);
            } else if (what == u"end") {
                chat->ChatSession.EndedByVisitor();
            } else if (what == u"another") {
                chats.UpdateChatter(record("v1", 31, 14));
            } else if (what == u"monitor") {
                chats.UpdateChatter(record("v1", 31, 14));
                chat->ChatSession.IsMonitoredByMe = true;
                chat->ChatSession.HasStartedChatting = true;
            }
            const qint64 after = waitedAt();
            // A wait may grow, stay or vanish, but not shrink to another number: 32 followed by 12
            // would fail, 32 followed by 0 would not.
            QVERIFY2(after >= before || after == 0,
                     qPrintable(QStringLiteral("%1: %2 s, then %3 s").arg(step).arg(before).arg(after)));
        }
        *at = start.addSecs(40);
        QTEST(chat->WaitedForSecondsAt(at->toMSecsSinceEpoch()), "seconds");
        QTEST(chat->WaitCountsUp(), "countsUp");
        // Read on the clock (as a list reads it), or a minute later: a wait that stopped stays.
        QTEST(chat->WaitedForSeconds(), "seconds");
        QFETCH(bool, countsUp);
        QFETCH(qint64, seconds);
        *at = start.addSecs(100);
        // One minute after the last reading, at second 100, a running wait has grown by 60, for
        // example from 60 to 120, while a stopped one still shows 32.
        QCOMPARE(chat->WaitedForSeconds(), countsUp ? seconds + 60 : seconds);
    }

    // Across a lost connection, with the next session's list on the same server: his chats that
    // waited wait again in their order, from when they began to and reminded as they were; then,
    // in list order, every other chat of his that he had not answered (his since the drop), told of
    // as new; the chats still in the queue keep what they were told. Not a chat he answered, one
    // another operator has, or one he only monitors. After a login elsewhere, a session ended on
    // purpose or at a start, every chat of his waits from the list on, none told of.
    void waitingChatsPutAsideAcrossALoss_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("waitingAgain");
        QTest::addColumn<QStringList>("beganToWait");
        QTest::addColumn<QStringList>("toldBefore");
        // The first three are in the order in which they began to wait, at seconds 0, 10 and 25,
        // not in list order. Behind them come the newly found ones in list order, and these alone
        // are reported as having begun to wait.
        QTest::newRow("given back") << "same"
                                    << QStringList{"shown", "held 1", "held 2", "another's", "quiet", "new"}
                                    << QStringList{"another's", "quiet", "new"}
                                    << QStringList{"asked", "asked long"};
        // The chats that the next list gives to operator 12, in the order of that list. "answered"
        // is among them, since without the earlier session nothing is known of his answer.
        const QStringList all{"held 2", "answered", "shown", "another's", "held 1", "quiet", "new"};
        QTest::newRow("another server") << "other server" << all << QStringList{} << QStringList{};
        QTest::newRow("ended on purpose") << "forgotten" << all << QStringList{} << QStringList{};
        QTest::newRow("no session before") << "start" << all << QStringList{} << QStringList{};
    }
    void waitingChatsPutAsideAcrossALoss()
    {
        QFETCH(QString, next);
        QFETCH(QStringList, waitingAgain);
        QFETCH(QStringList, beganToWait);
        QFETCH(QStringList, toldBefore);
        clsGlobals &g = *modGlobals::Globals;
        g.MyConnection = 12;
        // Server name, port and user describe the session that is lost. One row changes only the
        // name before the chats are given back, and that is enough to make it another server.
        g.ServerName = QStringLiteral("chat.example");
        g.ServerPort = 8011;
        g.ServerUserName = QStringLiteral("op");
        g.ChattingVisitorsReceived = true;
        const auto at = std::make_shared<QDateTime>(QDateTime::currentDateTime());
        ScopedClock clock([at] { return *at; });
        const QDateTime start = *at;
        // Who has each chat before the loss and in the next list (0: the queue, 14: another operator).
        const QList<std::tuple<QString, qint64, qint64>> chats{
            {"held 2", 12, 12},    {"answered", 12, 12},  {"shown", 12, 12},  {"ended", 12, -1},
            {"another's", 14, 12}, {"monitored", 14, 14}, {"held 1", 12, 12}, {"asked", 0, 0},
            {"asked long", 0, 0},  {"quiet", 0, 12},      {"gone", 0, -1},    {"new", -1, 12}};
        const auto lost = std::make_shared<clsChattingVisitors>();
        for (int i = 0; i < chats.size(); ++i) {
            const auto &[uid, before, after] = chats.at(i);
            // The connection comes from the position in the table, so a chat has the same number
            // in both lists, also where one list leaves entries out.
            if (before >= 0)
                lost->UpdateChatter(record(uid, 20 + i, before));
        }
        const auto chat = [&lost](const char *uid) {
            return lost->ChattingVisitorFromChatUID(QLatin1String(uid));
        };
        // These five are reached at the start. What follows takes some out again: "answered" gets
        // his line, "ended" is ended by the visitor, and "another's" has operator 14 all along.
        for (const char *uid : {"shown", "answered", "ended", "another's", "monitored"})
            QVERIFY(lost->ReachedMe(chat(uid)));
        *at = start.addSecs(10);
        // "held 1" begins at second 10 and "held 2" at 25, although "held 2" comes first in the
        // list. Restoring by list position would therefore give the wrong order.
        QVERIFY(lost->ReachedMe(chat("held 1")));
        *at = start.addSecs(25);
        QVERIFY(lost->ReachedMe(chat("held 2")));
        lost->AnsweredByMe(*chat("answered"));
        chat("ended")->ChatSession.EndedByVisitor();
        chat("monitored")->ChatSession.IsMonitoredByMe = true;
        // Marks that the operator was told of these requests. "gone" has the mark too but is not
        // in the next list, so it must not be reported afterwards.
        for (const char *uid : {"asked", "asked long", "gone"})
            chat(uid)->RequestTold = true;
        chat("asked long")->Notified30 = true;
        // Those that waited 30 seconds by then are reminded of.
        lost->TakeDueReminders(12, start.addSecs(40), 30);
        *at = start.addSecs(40);
        // Three ways to end up without a session: dropped on purpose, never there, or lost. Only
        // the last puts chats aside, and it does so before it is known which server comes next.
        if (next == u"forgotten")
            UnsentDrafts::Forget();
        else if (next != u"start")
            UnsentDrafts::ConnectionLost(*lost);
        // The three put aside are "shown", "held 1" and "held 2". "monitored" was reached as well
        // but is only watched, and is not counted.
        QCOMPARE(UnsentDrafts::WaitingPutAside(), next == u"same" || next == u"other server" ? 3 : 0);
        if (next == u"other server")
            g.ServerName = QStringLiteral("other.example");

        *at = start.addSecs(45);
        // The next session's list, built five seconds after the loss. Its entries are new objects,
        // so whatever they know of the earlier wait was carried over by GiveBack.
        clsChattingVisitors given;
        for (int i = 0; i < chats.size(); ++i) {
            const auto &[uid, before, after] = chats.at(i);
            if (after >= 0)
                given.UpdateChatter(record(uid, 20 + i, after));
        }
        const UnsentDrafts::GivenBack told = UnsentDrafts::GiveBack(given);
        const auto uidsOf = [](const std::vector<std::shared_ptr<clsChattingVisitor>> &list) {
            QStringList out;
            for (const auto &c : list)
                out << c->ChatSession.ChatUID;
            return out;
        };
        QCOMPARE(uidsOf(given.WaitingFor(12)), waitingAgain);
        QCOMPARE(uidsOf(told.beganToWait), beganToWait);
        QCOMPARE(uidsOf(told.toldBefore), toldBefore);
        // Giving back uses up what was put aside, also when the server is another one and nothing
        // was restored.
        QCOMPARE(UnsentDrafts::WaitingPutAside(), 0);
        // Their waits go on from when they began, reminded as they were; the others begin now.
        QMap<QString, std::pair<QDateTime, bool>> since;
        // At second 40 "shown" had waited 40 s and "held 1" exactly 30, so both were reminded of.
        // "held 2" had waited 15 and still has its reminder to come.
        if (next == u"same")
            since = {{"shown", {start, true}},
                     {"held 1", {start.addSecs(10), true}},
                     {"held 2", {start.addSecs(25), false}}};
        for (const auto &c : given.WaitingFor(12)) {
            // A chat without an entry in the map began to wait when the list was given back, at
            // second 45, and has not been reminded of.
            const auto expected = since.value(c->ChatSession.ChatUID, {start.addSecs(45), false});
            QCOMPARE(c->ChatSession.WaitingSince(), expected.first);
            QCOMPARE(c->ChatSession.WaitingReminded(), expected.second);
        }
        // A chat in the queue keeps its 30-second notice behind it.
        const auto given30 = given.ChattingVisitorFromChatUID(QStringLiteral("asked long"));
        // On the same server the queued chat keeps both marks, so he is not told of the same
        // request twice; after any other ending it counts as new.
        QCOMPARE(given30->Notified30, next == u"same");
        QCOMPARE(given30->RequestTold, next == u"same");
    }

    // The current lines of a chat found his at a session's first list decide whether it waits: a
    // line of his (by his name) ends the wait, the visitor's or another operator's do not. A chat
    // that reached him otherwise (a take accepted) waits for his next line whatever its record holds.
    void currentLinesDecide_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<bool>("waits");
        const QString visitor = chatRecord({"0\tHello"});
        const QString his = chatRecord({"0\tHello", "1\tHi, how can I help?"});
        const QString another = chatRecord({"0\tHello", "2\tPassing you to Eve"});
        QTest::newRow("found: the visitor's lines") << "found" << QStringList{visitor} << true;
        QTest::newRow("found: a line of his") << "found" << QStringList{his} << false;
        QTest::newRow("found: another operator's line") << "found" << QStringList{another} << true;
        // Data that is no record makes CurrentChatReceived return false, and the lines are then
        // not judged. The next record is still the first one and ends the wait.
        QTest::newRow("found: not a record, then a line of his")
            << "found" << QStringList{"garbage", his} << false;
        // The first valid record has settled the matter, so a line of his in a later one does not
        // end the wait.
        QTest::newRow("found: judged by the first record") << "found" << QStringList{visitor, his} << true;
        QTest::newRow("accepted: a line of his") << "reached" << QStringList{his} << true;
    }
    void currentLinesDecide()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, records);
        QFETCH(bool, waits);
        modGlobals::Globals->MyConnection = 12;
        clsChattingVisitors chats;
        chats.UpdateChatter(record("c1", 31, 12));
        const auto c1 = chats.ChattingVisitorFromChatUID("c1");
        // Both calls start a wait and return true. What differs is that after FoundMine the first
        // lines may end it, while after ReachedMe they may not.
        QVERIFY(how == u"found" ? chats.FoundMine(c1) : chats.ReachedMe(c1));
        for (const QString &data : records) {
            // The operator is given as "eve" while the record says "Eve", so his lines are
            // recognised without regard to case.
            if (c1->ChatSession.CurrentChatReceived(data))
                chats.CurrentLinesCame(*c1, QStringLiteral("eve"));
        }
        QCOMPARE(c1->WaitsFor(12), waits);
    }

private:
    // Below a plain private label, so QtTest does not take it for a test slot. It puts a new site
    // list in place, which drops any sites added before; a second site has to follow by Update.
    static void addSite(const QString &key, const QString &domain)
    {
        modGlobals::Sites = std::make_shared<clsSites>();
        QVERIFY(modGlobals::Sites->Update(key + "\tShop\t" + domain));
    }
};

// The moc code for the class above is included last, because it needs the full class declaration
// from this .cpp file.
BRELVO_TEST_MAIN(TestChatVisitors)
#include "test_chatvisitors.moc"
