// The chat events without windows: a frame goes through the real dispatcher into ChatEvents, and the
// test reads what the chats model became and what the windows were told, in order.
#include <QRegularExpression>

#include "model/autobusy.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/unsentdrafts.h"
#include "program/client.h"
#include "session/chatevents.h"
#include "session/dispatcher.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatportfakes.h"
#include "support/dispatchfakes.h"
#include "support/scopedclock.h"
#include "support/testmain.h"

namespace {

constexpr qint64 kMe = 100;

// The operator's acts as the test makes them.
struct CountedActs : OperatorActs
{
    quint64 count = 0;
    quint64 Count() const override { return count; }
};

// The "@CEV" frame that lists the chat.
QString listed(const QString &chatUID, qint64 connection, const QString &name, qint64 talkingTo)
{
    chatevents::Chat c;
    c.uid = chatUID;
    c.connection = connection;
    c.name = name;
    c.talkingTo = talkingTo;
    return chatevents::cev(c);
}

} // namespace

class TestChatEvents : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<RecordingNeighbours> n;
    std::unique_ptr<RecordingChatPorts> windows;
    CountedActs acts;
    std::unique_ptr<ChatEvents> events;
    std::unique_ptr<ServerDispatcher> d;

    clsGlobals &g() { return *modGlobals::Globals; }
    // The frame, and what follows the end of the frames in hand.
    void feed(const QString &frame)
    {
        d->ProcessServerData(frame.toUtf8());
        QCoreApplication::processEvents();
    }
    std::shared_ptr<clsChattingVisitor> chat(const QString &uid)
    {
        return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid);
    }

private slots:
    void init()
    {
        modGlobals::CreateObjects();
        g().AppName = QStringLiteral("Brelvo");
        g().MyConnection = kMe;
        g().CanChat = true;
        g().CanTrain = true;
        g().NotificationChat = true;
        g().NotificationsAvailable = true;
        g().NotificationNew = true;
        n = std::make_unique<RecordingNeighbours>();
        windows = std::make_unique<RecordingChatPorts>(n->calls);
        events = std::make_unique<ChatEvents>(
            [this](const QString &c) { return n->TCPSend(c); },
            ChatEvents::Ports{windows.get(), windows.get(), n.get(), n.get(), n.get(), n.get(), &acts});
        d = std::make_unique<ServerDispatcher>();
        d->SetSessionControl(n.get());
        DispatchPorts ports = n->Ports();
        ports.chatRequests = events.get();
        ports.chatTaking = events.get();
        ports.chatText = events.get();
        ports.chatFiles = events.get();
        d->SetPorts(ports);
        // Alice's chat is mine, Dan waits, Carol talks to another operator; Eve is an operator.
        feed(listed("UID-17", 17, "Alice", kMe));
        feed(listed("UID-18", 18, "Dan", 0));
        feed(listed("UID-20", 20, "Carol", 55));
        feed("@CLIENTS:" + chatfixtures::operatorRecord(7, "Eve"));
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 3);
        n->calls.clear();
    }

    // Each frame with the chat window closed or open (showing a chat, suggested responses on or off).
    void frameToCalls_data()
    {
        using L = QStringList;
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("canned");
        QTest::addColumn<QStringList>("calls");

        // A visitor's line: shown where the operator looks at the chat, a notification anywhere else.
        const QString aliceSays = "Notify(@CHAT:17|Alice Says:||hi|None||ChatLine)";
        QTest::newRow("line, window closed") << "@MESSAGE:17\nhi" << false << "" << false << L{aliceSays};
        QTest::newRow("line, its chat on screen") << "@MESSAGE:17\nhi" << true << "UID-17" << false
                                                  << L{"AddNewLine()", "UpdateListForChat(UID-17)"};
        QTest::newRow("line, another chat on screen")
            << "@MESSAGE:17\nhi" << true << "UID-18" << false << L{aliceSays, "UpdateListForChat(UID-17)"};
        QTest::newRow("line, window open on no chat")
            << "@MESSAGE:17\nhi" << true << "" << false << L{aliceSays, "UpdateListForChat(UID-17)"};
        QTest::newRow("line with suggestions on")
            << "@MESSAGE:17\nhi" << true << "UID-17" << true
            << L{"AddNewLine()", "FillSuggestions()", "UpdateListForChat(UID-17)"};
        QTest::newRow("visitor left: no suggestions")
            << "@MESSAGE:17\nVisitor has left the conversation." << true << "UID-17" << true
            << L{"AddNewLine()", "UpdateListForChat(UID-17)"};
        QTest::newRow("line of a chat not mine: list untouched")
            << "@MESSAGE:18\nhi" << true << "UID-18" << false << L{"AddNewLine()"};
        QTest::newRow("line of no known chat") << "@MESSAGE:99\nhi" << true << "UID-17" << false << L{};

        QTest::newRow("chat request") << "@CHAT:18:Shop:Dan:note" << true << "UID-17" << false
                                      << L{"Notify(@CHAT:18|New Chat Request On |Shop|Dan (note) Wants To "
                                           "Chat|Take||ChatRequest|request)"};
        // The chat the server gives him outright is his: it waits for him, and says so, once rung.
        const QString danWaitsSilently =
            "Notify(@SHOW:UID-18|Chat Waiting For You||Dan Is Waiting For You|Show||Silent)";
        QTest::newRow("chat routed to me, window open")
            << "@ACCEPTCHAT:18:Shop:Dan" << true << "UID-17" << false
            << L{"Notify(@CHAT:18|New Chat Request On |Shop|Dan Wants To Chat|Take||ChatRequest)",
                 "StartChat(UID-18|by itself)", danWaitsSilently};
        QTest::newRow("chat routed to me, window closed")
            << "@ACCEPTCHAT:18:Shop:Dan" << false << "" << false
            << L{"Notify(@CHAT:18|New Chat Request On |Shop|Dan Wants To Chat|Take||ChatRequest)",
                 danWaitsSilently};
        QTest::newRow("transfer") << "@TRANSFER:18:7" << false << "" << false
                                  << L{"Notify(@CHAT:18|Brelvo Chat Transfer||Please pick up Dan from "
                                       "Eve|Take|chat-user_symbol_blue.png|"
                                       "ChatRequest)"};
        QTest::newRow("transfer of no known chat") << "@TRANSFER:99:7" << false << "" << false << L{};
        QTest::newRow("monitor request")
            << "@REQUESTMONITOR:Shop\t20\tCarol\tEve" << false << "" << false
            << L{"Notify(@MONITOR:20|Chat Monitor Request|Eve requests that you montor|Carol on Shop|Monitor|"
                 "chat-user_symbol_blue.png|ChatRequest)"};
        QTest::newRow("visitor alert")
            << "@POPUP:A\t[Shop] Ann is here" << false << "" << false
            << L{"Notify(|Brelvo New Visitor|Shop|Ann is here|None|user_symbol_blue.png|Alert)"};
        QTest::newRow("alert of an unknown kind")
            << "@POPUP:X\tplain" << false << "" << false << L{"Notify(|||plain|None||Silent)"};

        // A chat that reaches the operator by itself waits for him, and a notice tells him once the
        // frames in hand are handled: the window coming up by itself need not be where he looks.
        const QString danWaits =
            "Notify(@SHOW:UID-18|Chat Waiting For You||Dan Is Waiting For You|Show||ChatRequest)";
        QTest::newRow("take accepted")
            << "@CHATACCEPTED:UID-18:Sales" << false << "" << false
            << L{"Open()", "StartChat(UID-18|by itself)", "Show(by itself)", danWaits};
        QTest::newRow("take accepted, another chat on screen")
            << "@CHATACCEPTED:UID-18:Sales" << true << "UID-17" << false
            << L{"Open()", "StartChat(UID-18|by itself)", "Show(by itself)", danWaits};
        QTest::newRow("take accepted for no known chat")
            << "@CHATACCEPTED:UID-99" << true << "" << false << L{};
        QTest::newRow("monitoring")
            << "@MONITORING:20:x" << false << "" << false
            << L{"Open()", "StartChat(UID-20|by itself)", "Show(by itself)",
                 "Notify(@SHOW:UID-20|Chat Waiting For You||Carol Is Waiting For You|Show||ChatRequest)"};
        QTest::newRow("end of my chat, window open")
            << "@CEND:UID-17" << true << "UID-17" << false
            << L{"RemoveChatNotice(17)", "EndChatInWindow(UID-17)", "UpdateChatsList()"};
        QTest::newRow("end of my chat, window closed")
            << "@CEND:UID-17" << false << "" << false << L{"RemoveChatNotice(17)", "UpdateChatsList()"};
        QTest::newRow("end of no known chat")
            << "@CEND:UID-99" << true << "" << false << L{"UpdateChatsList()"};
        QTest::newRow("chat lines of the chat on screen")
            << "@CURRENTCHAT:17\nrec" << true << "UID-17" << false << L{"FillCurrentChat()"};
        QTest::newRow("chat lines of another chat")
            << "@CURRENTCHAT:17\nrec" << true << "UID-18" << false << L{};
        QTest::newRow("wrap-up form")
            << "@CHATWRAPUP:17\n<Message>m</Message>" << true << "UID-17" << false << L{"FillCurrentChat()"};
        QTest::newRow("preview, window open")
            << "@PREVIEW:17\ntyp" << true << "UID-18" << false << L{"PreviewUpdated(UID-17)"};
        QTest::newRow("preview, window closed") << "@PREVIEW:17\ntyp" << false << "" << false << L{};

        QTest::newRow("typing, window open")
            << "@1:17" << true << "UID-18" << false << L{"UpdateListForChat(UID-17)"};
        QTest::newRow("typing, window closed") << "@1:17" << false << "" << false << L{};
        QTest::newRow("operator typing in no operator chat") << "@C1:7" << true << "" << false << L{};
        QTest::newRow("monitored line on screen") << "@MONITORC:20:Eve\tline" << true << "UID-20" << false
                                                  << L{"AddNewLine()", "UpdateListForChat(UID-20)"};
        QTest::newRow("monitored line, window closed")
            << "@MONITORV:20:Carol\tline" << false << "" << false << L{};
        QTest::newRow("whisper of a chat not on screen")
            << "@WHISPER:17:Eve\npsst" << true << "UID-18" << false << L{"UpdateListForChat(UID-17)"};
        // A line from another operator always brings its chat up, made on the first line.
        QTest::newRow("operator line")
            << "@FROMCLIENT:7\nhi" << false << "" << false
            << L{"Open()",
                 "StartChat(O7|by itself)",
                 "Show(by itself)",
                 "Open()",
                 "AddNewLine()",
                 "UpdateListForChat(O7)",
                 "Show(by itself)",
                 "Notify(@SHOW:O7|Chat Waiting For You||Eve Is Waiting For You|Show||ChatRequest)"};
        QTest::newRow("line from an operator not listed")
            << "@FROMCLIENT:8\nhi" << false << "" << false << L{};

        QTest::newRow("uploaded document, window closed")
            << "@FILEUPLOAD:17\na.pdf\thttps://x.example/document.aspx?f=abc" << false << "" << false
            << L{"GetUploadedFile(abc)", "Notify(@CHAT:17|Alice File Uploaded:||a.pdf|None||ChatLine)"};
        QTest::newRow("uploaded file on screen") << "@FILEUPLOAD:17\na.pdf" << true << "UID-17" << false
                                                 << L{"AddNewLine()", "UpdateListForChat(UID-17)"};
        QTest::newRow("upload without a file name")
            << "@FILEUPLOAD:17\n\thttps://x.example/a" << false << "" << false << L{};
    }

    void frameToCalls()
    {
        QFETCH(QString, frame);
        QFETCH(bool, open);
        QFETCH(QString, current);
        QFETCH(bool, canned);
        windows->open = open;
        windows->current = current.isEmpty() ? nullptr : chat(current);
        windows->cannedActive = canned;
        feed(frame);
        QTEST(n->calls, "calls");
    }

    // The answer to his take or monitoring is his act while he has pressed no key and no mouse
    // button since he asked: the chat is shown to him with the keyboard, beside a chat shown or
    // not, and no notice announces it. Once he has done something since, it comes by itself.
    void theAnswerToHisRequest_data()
    {
        using L = QStringList;
        QTest::addColumn<QString>("request");
        QTest::addColumn<int>("actsSince");
        QTest::addColumn<bool>("sessionEnds");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("calls");
        const L danAsked{"Open()", "StartChat(UID-18|asked)", "Show()"};
        // What comes by itself is told once the frames in hand are handled.
        const L danByItself{
            "Open()", "StartChat(UID-18|by itself)", "Show(by itself)",
            "Notify(@SHOW:UID-18|Chat Waiting For You||Dan Is Waiting For You|Show||ChatRequest)"};
        QTest::newRow("take, nothing since, no window") << "take" << 0 << false << "" << danAsked;
        QTest::newRow("take, nothing since, Alice shown") << "take" << 0 << false << "UID-17" << danAsked;
        QTest::newRow("take, a key since, Alice shown") << "take" << 1 << false << "UID-17" << danByItself;
        QTest::newRow("take, keys since, no window") << "take" << 3 << false << "" << danByItself;
        QTest::newRow("take asked in the session before")
            << "take" << 0 << true << "" << L{"RemoveAllChatNotices()"} + danByItself;
        QTest::newRow("monitor, nothing since")
            << "monitor" << 0 << false << "UID-17" << L{"Open()", "StartChat(UID-20|asked)", "Show()"};
        QTest::newRow("monitor, a click since")
            << "monitor" << 1 << false << "UID-17"
            << L{"Open()", "StartChat(UID-20|by itself)", "Show(by itself)",
                 "Notify(@SHOW:UID-20|Chat Waiting For You||Carol Is Waiting For You|Show||ChatRequest)"};
        QTest::newRow("monitor asked in the session before")
            << "monitor" << 0 << true << ""
            << L{"RemoveAllChatNotices()", "Open()", "StartChat(UID-20|by itself)", "Show(by itself)",
                 "Notify(@SHOW:UID-20|Chat Waiting For You||Carol Is Waiting For You|Show||ChatRequest)"};
    }
    void theAnswerToHisRequest()
    {
        QFETCH(QString, request);
        QFETCH(int, actsSince);
        QFETCH(bool, sessionEnds);
        QFETCH(QString, current);
        windows->open = !current.isEmpty();
        windows->current = current.isEmpty() ? nullptr : chat(current);
        acts.count = 41;
        const bool take = request == u"take";
        QVERIFY(take ? events->SendTake(chat("UID-18")) : events->SendMonitor(chat("UID-20")));
        QCOMPARE(n->calls, QStringList{take ? "TCPSend(@CHAT:18)" : "TCPSend(@MONITOR:20)"});
        n->calls.clear();
        acts.count += actsSince;
        if (sessionEnds)
            events->SessionEnded();
        feed(take ? QStringLiteral("@CHATACCEPTED:UID-18") : QStringLiteral("@MONITORING:20:x"));
        QTEST(n->calls, "calls");
        // Asked or not, it waits for his first line (or his look).
        QVERIFY(chat(take ? "UID-18" : "UID-20")->WaitsFor(kMe));

        // Answered, the request is awaited no more: the same answer again comes by itself.
        n->calls.clear();
        chat(take ? "UID-18" : "UID-20")->ChatSession.IsMonitoredByMe = !take;
        feed(take ? QStringLiteral("@CHATACCEPTED:UID-18") : QStringLiteral("@MONITORING:20:x"));
        QVERIFY(n->calls.contains(take ? "StartChat(UID-18|by itself)" : "StartChat(UID-20|by itself)"));
    }

    // What the frames leave in the chats model.
    void modelFollowsTheFrames()
    {
        feed(QStringLiteral("@CHATACCEPTED:UID-18:Sales"));
        QCOMPARE(chat("UID-18")->TalkingToConnection, kMe);
        QCOMPARE(chat("UID-18")->WantsSkills, QStringLiteral("Sales"));
        QVERIFY(chat("UID-18")->ChatSession.HasStartedChatting);

        feed(QStringLiteral("@MONITORING:20:x"));
        QVERIFY(chat("UID-20")->ChatSession.IsMonitoredByMe);

        // My chat stays, marked as left, while the window shows it; another one goes.
        windows->open = true;
        feed(QStringLiteral("@CEND:UID-17"));
        QVERIFY(chat("UID-17")->ChatSession.IsFinishedByVisitor);
        windows->open = false;
        feed(QStringLiteral("@CEND:UID-20"));
        QVERIFY(!chat("UID-20"));

        feed(QStringLiteral("@FROMCLIENT:7\nhi"));
        const auto op = modGlobals::ChattingVisitors->ChattingOperatorFromConnection(7);
        QVERIFY(op);
        QVERIFY(op->ChatSession.IsOtherOperator);
        QCOMPARE(op->TalkingToConnection, kMe);
        feed(QStringLiteral("@FROMCLIENT:7\nagain"));
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 3);
    }

    // The server refuses only the takes this client asked for; the others of the same name stay.
    void refusedTakeEndsOnlyThatChat()
    {
        feed(listed("UID-21", 21, "Dan", 0));
        n->calls.clear();
        QVERIFY(events->SendTake(chat("UID-18")));
        QCOMPARE(events->PendingTakes(), QSet<qint64>{18});
        feed(QStringLiteral("@ERROR:Visitor Dan has already started talking to Eve"));
        QCOMPARE(n->calls, (QStringList{"TCPSend(@CHAT:18)", "RemoveChatNotice(18)", "UpdateChatsList()",
                                        "DisplayServerMessage(Dan has already started chatting to Eve|)"}));
        QVERIFY(!chat("UID-18"));
        QVERIFY(chat("UID-21"));
        QVERIFY(events->PendingTakes().isEmpty());

        // No take may be awaited across sessions.
        QVERIFY(events->SendTake(chat("UID-21")));
        d->SessionEnded();
        QVERIFY(events->PendingTakes().isEmpty());

        // An operator without the right sends nothing.
        g().CanChat = false;
        n->calls.clear();
        QVERIFY(!events->SendTake(chat("UID-21")));
        QVERIFY(n->calls.isEmpty());
    }

    // The release turns online only the busy the rule set: a status the operator chose while the
    // rule held him (Away, or Busy again) stays his.
    // Beside another chat shown, a chat tells the operator once that it waits for him: when it
    // begins to, not when it is accepted again while it waits; never with the chat notices switched
    // off; and a chat the server gives him outright tells him only by its request's notice.
    void aChatThatBeginsToWaitTellsOnce_data()
    {
        QTest::addColumn<bool>("notices");
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("told");
        QTest::newRow("accepted") << true << QStringList{"@CHATACCEPTED:UID-18"} << 1;
        QTest::newRow("accepted twice")
            << true << QStringList{"@CHATACCEPTED:UID-18", "@CHATACCEPTED:UID-18"} << 1;
        QTest::newRow("notices off") << false << QStringList{"@CHATACCEPTED:UID-18"} << 0;
        QTest::newRow("given outright") << true << QStringList{"@ACCEPTCHAT:18:Shop:Dan"} << 1;
        QTest::newRow("a monitoring granted") << true << QStringList{"@MONITORING:20:x"} << 1;
        QTest::newRow("an operator chat the other started") << true << QStringList{"@FROMCLIENT:7\nhi"} << 1;
    }
    void aChatThatBeginsToWaitTellsOnce()
    {
        QFETCH(bool, notices);
        QFETCH(QStringList, frames);
        QFETCH(int, told);
        g().NotificationChat = notices;
        windows->open = true;
        windows->current = chat("UID-17");
        for (const QString &frame : frames)
            feed(frame);
        QCOMPARE(n->calls.filter(QStringLiteral("Notify(@SHOW:")).size(), told);
        // The chat the frame named waits for him (one the server gave outright, once it is his).
        const QString uid = frames.first().startsWith(u"@MONITORING")   ? QStringLiteral("UID-20")
                            : frames.first().startsWith(u"@FROMCLIENT") ? QStringLiteral("O7")
                                                                        : QStringLiteral("UID-18");
        QVERIFY(chat(uid)->WaitsFor(kMe) || frames.first().startsWith(u"@ACCEPTCHAT"));
    }

    // Chats that begin to wait beside the chat shown, as frames in hand at moments of the
    // operator's clock ("ms:frame frame …", each frame accepting chat UID-<n> or giving it to
    // another operator): up to three within a second are told a notice each; the rest of that
    // second in one notice, once no more join it or when the next second begins, without the
    // chats that wait no more by then. Each notice as "key title".
    void aBurstWithinASecondIsToldOnce_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("told");
        const auto one = [](int chat) { return QStringLiteral("UID-%1 Chat Waiting For You").arg(chat); };
        const auto many = [](int first, int count) {
            return QStringLiteral("UID-%1 %2 Chats Waiting For You").arg(first).arg(count);
        };
        QTest::newRow("three at once") << QStringList{"0:30 31 32"} << QStringList{one(30), one(31), one(32)};
        QTest::newRow("four at once") << QStringList{"0:30 31 32 33"} << QStringList{many(30, 4)};
        QTest::newRow("two, then two more within the second")
            << QStringList{"0:30 31", "500:32 33"} << QStringList{one(30), one(31), many(32, 2)};
        QTest::newRow("four a second apart") << QStringList{"0:30", "1000:31", "2000:32", "3000:33"}
                                             << QStringList{one(30), one(31), one(32), one(33)};
        QTest::newRow("four, and four more the next second")
            << QStringList{"0:30 31 32 33", "1000:34 35 36 37"} << QStringList{many(30, 4), many(34, 4)};
        QTest::newRow("five, one of them gone to another operator at once")
            << QStringList{"0:30 31 32 33 34 -31"} << QStringList{many(30, 4)};
        QTest::newRow("five, the first gone before they are told")
            << QStringList{"0:30 31 32 33 34", "50:-30"} << QStringList{many(31, 4)};
        // A busy machine reads a burst slowly: while it goes on, past its second, it is one notice.
        QStringList goesOn{"0:30 31 32 33"};
        for (int i = 1; i <= 12; ++i)
            goesOn << QStringLiteral("%1:%2").arg(i * 90).arg(33 + i);
        QTest::newRow("a burst that goes on past its second") << goesOn << QStringList{many(30, 16)};
    }
    void aBurstWithinASecondIsToldOnce()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        for (int c = 30; c < 46; ++c)
            feed(listed(QStringLiteral("UID-%1").arg(c), c, QStringLiteral("Guest %1").arg(c), 0));
        windows->open = true;
        windows->current = chat("UID-17");
        const QDateTime start(QDate(2026, 3, 2), QTime(14, 5, 9));
        auto now = std::make_shared<QDateTime>(start);
        const ScopedClock clock([now] { return *now; });
        n->calls.clear();
        for (const QString &step : steps) {
            *now = start.addMSecs(step.section(QLatin1Char(':'), 0, 0).toInt());
            for (const QString &frame : step.section(QLatin1Char(':'), 1).split(QLatin1Char(' '))) {
                const QString uid =
                    QStringLiteral("UID-") + frame.mid(frame.startsWith(QLatin1Char('-')) ? 1 : 0);
                if (frame.startsWith(QLatin1Char('-')))
                    d->ProcessServerData(
                        listed(uid, uid.mid(4).toInt(), QStringLiteral("Guest"), 55).toUtf8());
                else
                    d->ProcessServerData((QStringLiteral("@CHATACCEPTED:") + uid).toUtf8());
            }
            QCoreApplication::processEvents();
        }
        const auto notices = [this] {
            QStringList found;
            for (const QString &call : n->calls.filter(QStringLiteral("Notify(@SHOW:")))
                found << call.section(QLatin1Char('|'), 0, 0).mid(13) + QLatin1Char(' ') +
                             call.section(QLatin1Char('|'), 1, 1);
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(notices(), told, 2000);
        QTest::qWait(2 * WaitingAnnouncer::kSettleMs);
        QCOMPARE(notices(), told);
    }

    void acceptanceEngagesAutomaticBusy_data()
    {
        QTest::addColumn<int>("chosenMeanwhile"); // -1: none
        QTest::addColumn<QStringList>("atRelease");
        QTest::newRow("busy by the rule") << -1 << QStringList{"SetStatus(0|false)"};
        QTest::newRow("away chosen by hand after it") << 2 << QStringList{};
        QTest::newRow("busy chosen by hand after it") << 1 << QStringList{};
    }

    void acceptanceEngagesAutomaticBusy()
    {
        QFETCH(int, chosenMeanwhile);
        QFETCH(QStringList, atRelease);
        g().AutoBusy = true;
        g().AutoBusyNumber = 1;
        feed(QStringLiteral("@CHATACCEPTED:UID-18"));
        QCOMPARE(n->calls,
                 (QStringList{
                     "Open()", "StartChat(UID-18|by itself)", "Show(by itself)", "SetStatus(1|false)",
                     "Notify(@SHOW:UID-18|Chat Waiting For You||Dan Is Waiting For You|Show||ChatRequest)"}));
        QVERIFY(g().AutoBusyActive);
        // The window keeps the status it was last given, the rule's busy first.
        g().MyStatus = 1;
        if (chosenMeanwhile >= 0) {
            g().MyStatus = chosenMeanwhile;
            AutoBusy::StatusChosen();
        }
        n->calls.clear();
        events->ReleaseAutoBusy();
        QVERIFY(n->calls.isEmpty());
        chat("UID-17")->TalkingToConnection = 0;
        chat("UID-18")->TalkingToConnection = 0;
        events->ReleaseAutoBusy();
        QCOMPARE(n->calls, atRelease);
        QVERIFY(!g().AutoBusyActive);
        QVERIFY(!g().AutoBusyStatusChosen);
    }

    // The next session's first chats list: after a lost connection, Carol, his since, is told of as
    // waiting for him (once the frames in hand are handled), and Dan, still in the queue, whose request he
    // was told of, is offered again without a sound; after a session ended on purpose nobody is told of
    // anything. The end of the session took every chat notice away first. Carol's current lines, holding one
    // of his, end her wait, and the lists hear of it. Many his since are told in one notice, as a burst of
    // chats reaching him is.
    void theFirstListAfterASession_data()
    {
        using L = QStringList;
        QTest::addColumn<bool>("lost");
        QTest::addColumn<int>("othersHisSince");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("connection lost")
            << true << 0
            << L{"RemoveAllChatNotices()",
                 "Notify(@CHAT:18|Chat Waiting||Dan Is Waiting|Take||Silent|request)",
                 "Notify(@SHOW:UID-20|Chat Waiting For You||Carol Is Waiting For You|Show||ChatRequest)"};
        QTest::newRow("connection lost, four more his since")
            << true << 4
            << L{"RemoveAllChatNotices()",
                 "Notify(@CHAT:18|Chat Waiting||Dan Is Waiting|Take||Silent|request)",
                 "Notify(@SHOW:UID-20|5 Chats Waiting For You||Carol, Guest 21, Guest 22 And 2 More Are "
                 "Waiting "
                 "For You|Show||ChatRequest)"};
        QTest::newRow("ended on purpose") << false << 0 << L{"RemoveAllChatNotices()"};
    }
    void theFirstListAfterASession()
    {
        QFETCH(bool, lost);
        QFETCH(int, othersHisSince);
        QFETCH(QStringList, told);
        g().ServerName = QStringLiteral("chat.example");
        g().ServerUserName = QStringLiteral("eve");
        g().MyName = QStringLiteral("Eve");
        g().ChattingVisitorsReceived = true;
        chat("UID-18")->RequestTold = true;
        if (lost)
            UnsentDrafts::ConnectionLost(*modGlobals::ChattingVisitors);
        else
            UnsentDrafts::Forget();
        d->SessionEnded();
        modGlobals::ChattingVisitors = std::make_shared<clsChattingVisitors>();
        const QString esc(QChar(27));
        QString visitors = QStringLiteral("@VISITORS:") + listed("UID-17", 17, "Alice", kMe).mid(5) + esc +
                           listed("UID-18", 18, "Dan", 0).mid(5) + esc +
                           listed("UID-20", 20, "Carol", kMe).mid(5);
        for (int c = 21; c < 21 + othersHisSince; ++c)
            visitors +=
                esc +
                listed(QStringLiteral("UID-%1").arg(c), c, QStringLiteral("Guest %1").arg(c), kMe).mid(5);
        feed(visitors);
        const auto calls = [this] {
            return n->calls.filter(QRegularExpression(QStringLiteral("^(Notify|RemoveAll)")));
        };
        QTRY_COMPARE_WITH_TIMEOUT(calls(), told, 2000);
        QTest::qWait(2 * WaitingAnnouncer::kSettleMs);
        QCOMPARE(calls(), told);
        QVERIFY(chat("UID-20")->WaitsFor(kMe));
        // Alice, answered before the loss, waits only when nothing was put aside.
        QCOMPARE(chat("UID-17")->WaitsFor(kMe), !lost);

        n->calls.clear();
        feed(QStringLiteral("@CURRENTCHAT:20\n7:203.0.113.5:\tCarol\tEve\t2024-03-01 10:00:00\t\t") + esc +
             QStringLiteral("2024-03-01 10:00:05\t0\tHello\r2024-03-01 10:00:09\t1\tHi Carol") + esc + esc);
        QVERIFY(!chat("UID-20")->WaitsFor(kMe));
        QCOMPARE(n->calls, QStringList{"UpdateChatsList()"});
    }

    // A client without windows: the chat frames reach the fakes it is given; with none given they
    // still bring the chats model up to date, and nothing is told.
    void headlessClient()
    {
        Client client;
        QStringList sent;
        client.SetCommandSink([&sent](const QString &command) { sent << command; });
        Client::WindowPorts ports;
        ports.chats.chatWindow = windows.get();
        ports.chats.alerts = windows.get();
        client.Attach(ports);
        const auto alice = chat("UID-17");
        const int lines = alice->ChatSession.ListCount();
        client.Dispatcher().ProcessDecodedFrame(QStringLiteral("@MESSAGE:17\nhi"));
        QCOMPARE(n->calls, QStringList{"Notify(@CHAT:17|Alice Says:||hi|None||ChatLine)"});
        QCOMPARE(alice->ChatSession.ListCount(), lines + 1);

        n->calls.clear();
        client.Attach({});
        client.Dispatcher().ProcessDecodedFrame(QStringLiteral("@MESSAGE:17\nagain"));
        QCOMPARE(alice->ChatSession.ListCount(), lines + 2);
        client.Dispatcher().ProcessDecodedFrame(QStringLiteral("@CEND:UID-17"));
        QVERIFY(alice->ChatSession.IsFinishedByVisitor);
        QVERIFY(!chat("UID-17"));
        QVERIFY(n->calls.isEmpty());
        QVERIFY(sent.isEmpty());
    }
};

BRELVO_TEST_MAIN(TestChatEvents)
#include "test_chatevents.moc"
