// Taking and monitoring chats from the main window: the notification buttons (through the stand-in
// notification server), the chats list's Take and Monitor, the server's acceptances and refusal,
// the automatic busy status, the chat record events, and one take end to end on the fake server.
#include <QApplication>
#include <QMessageBox>

#include "session/chatevents.h"
#include "session/serversession.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatsbench.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/recordingchatwindow.h"
#include "support/testmain.h"
#include "ui/common/listbox.h"
#include "ui/common/windowstacking.h"
#include "ui/main/maincommands.h"

using chatevents::cev;
using chatevents::Chat;

namespace {

// A chat in one of the states the main window tells apart; 7 is my connection, 9 another operator.
// A whole chat record with one visitor line (header, lines, pre-chat and post-chat survey).
QString chatRecord()
{
    // Escape characters part the record's sections. The two at the end leave both surveys empty,
    // so a record that is read adds exactly one line to the chat, the count the rows of
    // linesAlreadyExchanged expect.
    const QString esc(QChar(27));
    return QStringLiteral("7:203.0.113.5:\tAlice\tBob\t2024-03-01 10:00:00\t\t") + esc +
           QStringLiteral("2024-03-01 10:00:05\t0\tHello") + esc + esc;
}

// Gives the text and the text format of the message boxes on screen, as "text | number". The
// format is part of the string so that a test can tell a plain text box from one that would read
// its text as markup.
QStringList plainMessageBoxes()
{
    QStringList texts;
    // Qt lists hidden top-level widgets here as well, so a box already dismissed but not yet
    // destroyed has to be left out by its visibility.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            texts << box->text() + QStringLiteral(" | ") + QString::number(int(box->textFormat()));
    }
    return texts;
}

// Ends the open boxes as if they had been answered with 0. The refusal test uses it between its
// two frames, and cleanup uses it for boxes left by a test that stopped early.
void closeMessageBoxes()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            box->done(0);
    }
}

} // namespace

// One bench serves the whole class and gets a fresh window for each test. A test feeds server
// frames in, acts as the operator, and then looks at two records: bench.sent for the commands that
// went out, and the calls of a RecordingChatWindow for what the chat window was told. Frames take
// effect within feed, so their results are compared directly; what passes through the notification
// server has to be waited for.
class TestTakeChats : public QObject
{
    Q_OBJECT
    ChatsBench bench;

    clsGlobals &g() { return *modGlobals::Globals; }
    void feed(const QString &frame) { bench.Feed(frame); }
    // Sets both flags every time, so a right that is not named is taken away: "chat" alone forbids
    // monitoring, "train" alone forbids taking, and an empty string forbids both.
    void setRights(const QString &rights)
    {
        g().CanChat = rights.contains(QLatin1String("chat"));
        g().CanTrain = rights.contains(QLatin1String("train"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Each test closes its main window. With Qt's default setting, the closing of the last
        // window would ask the application to quit in the middle of the run.
        QApplication::setQuitOnLastWindowClosed(false);
        // A failure here makes Qt Test skip all the tests of the class, which could do nothing
        // without the bench.
        QVERIFY(bench.Start());
    }
    // Qt Test calls this before each data row, not just before each function, so no row sees the
    // chats, commands or notifications of the row before.
    void init() { bench.Open(); }
    // Runs after a failed test too. The boxes go first, while the window that may have put them up
    // still exists.
    void cleanup()
    {
        closeMessageBoxes();
        bench.Close();
    }

    // Crosses the three ways to click with the state of the chat and the operator's rights. At
    // most one of the last three columns is filled in a row: a command goes out, the chat window
    // opens, or the main window comes up.
    void notificationButtons_data()
    {
        QTest::addColumn<QString>("button"); // default, take, monitor
        QTest::addColumn<QString>("state");  // waiting, mine, another, monitored (another's, monitored by me)
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("window");
        QTest::addColumn<bool>("raised");
        const QStringList none;
        // What the recorder notes when a chat that is already the operator's is brought up. The
        // word "asked" marks an opening by his own act; chatAccepted expects "by itself" where the
        // server opened the chat.
        const QStringList opened{"Open", "SetCurrentChat Alice asked", "StartChat", "Show"};
        // A click on the body only raises the main window, whatever the state of the chat. It
        // neither takes nor monitors, even with both rights given.
        for (const char *state : {"waiting", "mine", "another", "monitored"}) {
            QTest::addRow("body, %s", state) << "default" << state << "chat train" << none << none << true;
        }
        QTest::newRow("take, waiting") << "take"
                                       << "waiting"
                                       << "chat" << QStringList{"@CHAT:17"} << none << false;
        QTest::newRow("take, waiting, may only monitor") << "take"
                                                         << "waiting"
                                                         << "train" << none << none << false;
        // Rights are needed to ask the server for a chat, not to go back to one already held. So
        // this row gives none and still expects the window, with no command sent.
        QTest::newRow("take, mine, no rights") << "take"
                                               << "mine"
                                               << "" << none << opened << false;
        QTest::newRow("take, another's") << "take"
                                         << "another"
                                         << "chat train" << none << none << false;
        // Monitoring a chat does not make it his to take: it still belongs to the other operator,
        // so Take does nothing although both rights are there.
        QTest::newRow("take, monitored by me") << "take"
                                               << "monitored"
                                               << "chat train" << none << none << false;
        QTest::newRow("monitor, waiting") << "monitor"
                                          << "waiting"
                                          << "chat train" << none << none << false;
        QTest::newRow("monitor, mine") << "monitor"
                                       << "mine"
                                       << "chat train" << none << none << false;
        QTest::newRow("monitor, another's") << "monitor"
                                            << "another"
                                            << "train" << QStringList{"@MONITOR:17"} << none << false;
        QTest::newRow("monitor, another's, may only take") << "monitor"
                                                           << "another"
                                                           << "chat" << none << none << false;
        // The counterpart of taking a chat that is already mine: the window is shown again without
        // a command and without the right.
        QTest::newRow("monitor, monitored by me, no rights") << "monitor"
                                                             << "monitored"
                                                             << "" << none << opened << false;
    }

    void notificationButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, state);
        QFETCH(QString, rights);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, window);
        QFETCH(bool, raised);
        // Put in place before any frame is fed, so that the calls it notes start with the very
        // first one.
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        setRights(rights);
        feed(chatevents::inState(state));
        // The state "monitored" is another operator's chat plus this flag, which is set by hand
        // here instead of by a @MONITORING frame, so that no window calls precede the click.
        if (state == QLatin1String("monitored"))
            bench.Chat("UID-17")->ChatSession.IsMonitoredByMe = true;
        // The number is fed as 017 while the rows expect @CHAT:17 and @MONITOR:17. The command
        // must therefore be built from the number read, not from the text of the frame.
        if (button == QLatin1String("monitor"))
            feed("@REQUESTMONITOR:shop.example\t017\tAlice\tBob");
        else
            feed("@CHAT:017:shop.example:Alice:");
        bench.Settle(1);
        // The window starts hidden, so if it is visible at the end, the click has shown it.
        QVERIFY(!bench.w->isVisible());

        bench.server->InvokeAction(1, button);
        // The click travels over the bus: what it does is waited for; that nothing happens is
        // looked at after a short while.
        if (sent.isEmpty() && window.isEmpty())
            QTest::qWait(80);
        // This passes as soon as the lists are equal, which for an empty expectation is at once.
        // That is why the rows expecting nothing waited beforehand; the ten seconds are only an
        // upper limit for a slow bus.
        QTRY_COMPARE_WITH_TIMEOUT(bench.sent, sent, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(chatWindow.calls, window, 10000);
        QCOMPARE(bench.w->isVisible(), raised);
        // A click never takes the notification away.
        QCOMPARE(bench.server->Open().size(), 1);
    }

    // A request's notice whose chat is no longer the one behind its key: the visitor left and the
    // number went to another visitor, or the session ended and a new one began (a new chats list).
    // The old notice is gone by the time the new request's is up (her leaving took it away, or the
    // session's end did), so that its click, even on its way, reaches nothing; the new one's Take
    // takes the visitor it named.
    void aNoticeOfAChatNoLongerBehindItsKey_data()
    {
        QTest::addColumn<bool>("newSession");
        QTest::newRow("the number given to another visitor") << false;
        QTest::newRow("a new session") << true;
    }
    // Both visitors have number 30, so both notices stand for the same command text. Only the
    // order of the clicks and checks shows which notice an outgoing @CHAT:30 came from.
    void aNoticeOfAChatNoLongerBehindItsKey()
    {
        QFETCH(bool, newSession);
        setRights("chat");
        feed(cev(Chat{"UID-30", 30, "Vera", 0}));
        feed("@CHAT:30:shop.example:Vera:");
        bench.Settle(1);
        // The id is kept because Vera's notice has to be found again after it was closed, and
        // clicked as a late click would be.
        const uint veras = bench.server->notifications.first().id;
        if (newSession) {
            // The session's end is played in two steps: an empty chats list takes the place of the
            // old one, then the dispatcher is told. No @CEND comes for Vera on this path, so her
            // notice must go because of the session's end alone.
            modGlobals::ChattingVisitors = std::make_shared<clsChattingVisitors>();
            bench.w->TheClient().Dispatcher().SessionEnded();
        } else
            feed("@CEND:UID-30");
        feed(cev(Chat{"UID-31", 30, "Otto", 0}));
        feed("@CHAT:30:shop.example:Otto:");
        QTRY_COMPARE(bench.server->notifications.size(), 2);
        QTRY_VERIFY(bench.server->Find(veras)->closed);
        const uint ottos = bench.server->notifications.last().id;
        bench.server->InvokeAction(veras, QStringLiteral("take"));
        QTest::qWait(80);
        // Must be checked before Otto's click: his command reads the same, so afterwards nobody
        // could tell whether Vera's notice had sent it.
        QCOMPARE(bench.sent, QStringList());
        bench.server->InvokeAction(ottos, QStringLiteral("take"));
        QTRY_COMPARE(bench.sent, QStringList{"@CHAT:30"});
    }

    // Keys that lead to no chat that can be taken: three cannot be read as a request with a
    // number, one has a number no chat has, and one names a chat whose visitor has left.
    void buttonsThatDoNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("no key") << "";
        QTest::newRow("unknown word") << "@VISIT:17";
        QTest::newRow("no number") << "@CHAT";
        QTest::newRow("unknown chat") << "@CHAT:18";
        QTest::newRow("left chat") << "@CHAT:19";
    }

    // Calls the panel directly instead of going through the notification server. The work is done
    // when the call returns, so the empty results can be checked without waiting.
    void buttonsThatDoNothing()
    {
        QFETCH(QString, key);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        setRights("chat train");
        feed(chatevents::inState("waiting"));
        feed(chatevents::inState("waiting", 19, "Dora"));
        // Chat 19 stays in the list and still counts as waiting by its state; this flag alone must
        // keep it from being taken. Chat 17 is there as a chat that could be taken by mistake.
        bench.Chat("UID-19")->ChatSession.IsFinishedByVisitor = true;
        bench.w->findChild<ChatTakingPanel *>()->NotificationActivated(QStringLiteral("take"), key);
        bench.w->findChild<ChatTakingPanel *>()->NotificationActivated(QStringLiteral("monitor"), key);
        QVERIFY(bench.sent.isEmpty());
        QVERIFY(chatWindow.calls.isEmpty());
    }

    // Nothing is locked between asking and the server's answer. The notification stays up after
    // the first click, and a second click sends the command once more.
    void aSecondTakeBeforeTheAnswerSendsAgain()
    {
        setRights("chat");
        feed(chatevents::inState("waiting"));
        feed("@CHAT:17:shop.example:Alice:");
        bench.Settle(1);
        bench.server->InvokeAction(1, "take");
        bench.server->InvokeAction(1, "take");
        // The outer parentheses are needed: the preprocessor does not see braces as a group and
        // would split the macro's arguments at the comma in the list.
        QTRY_COMPARE(bench.sent, (QStringList{"@CHAT:17", "@CHAT:17"}));
    }

    // The click on the notification's body is the operator's own act: the main window comes up with
    // the keys, from whatever window he was in.
    void aBodyClickHandsOnTheActivationToken()
    {
        // A token left in the environment would let the comparison further down pass without the
        // click having handed anything on.
        qunsetenv("XDG_ACTIVATION_TOKEN");
        // The window open behind the other, with no login asked for meanwhile, whose dialog would
        // take the keys.
        bench.w->show();
        bench.w->TheClient().Session().StartTimer.stop();
        QWidget elsewhere;
        elsewhere.setWindowTitle(QStringLiteral("A window of its own"));
        elsewhere.show();
        elsewhere.activateWindow();
        // The other window must really have the keyboard before the click. Otherwise the main
        // window could be active already and the test would prove nothing.
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        feed("@CHAT:17:shop.example:Alice:");
        bench.Settle(1);
        bench.server->InvokeAction(1, "default", QStringLiteral("token-1"));
        QTRY_COMPARE(QApplication::activeWindow(), bench.w.get());
        QVERIFY(bench.w->isVisible());
        QCOMPARE(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("token-1"));
        // Being active for a moment is not enough. After the time for which the keyboard is to be
        // kept, the main window must still have it.
        QTest::qWait(modGlobals::kKeyboardKeptMs);
        QCOMPARE(QApplication::activeWindow(), bench.w.get());
        // The environment belongs to the whole process, so the token is removed again for the
        // tests that follow.
        qunsetenv("XDG_ACTIVATION_TOKEN");
    }

    void takeAndMonitorFromTheList_data()
    {
        QTest::addColumn<QString>("command"); // StartChat, StartMonitor
        QTest::addColumn<QString>("state");   // none selected, waiting, mine, another, monitored
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("window");
        // Tells whether the chat's notification is gone afterwards. It goes when Take did
        // something, either by sending @CHAT or by opening a chat already mine. Monitor leaves it
        // up in all its rows, even where it sends @MONITOR or opens the window.
        QTest::addColumn<bool>("notificationsGone");
        const QStringList none;
        const QStringList opened{"Open", "SetCurrentChat Alice asked", "StartChat", "Show"};
        QTest::newRow("take, nothing selected") << "StartChat"
                                                << ""
                                                << "chat" << none << none << false;
        QTest::newRow("take, waiting") << "StartChat"
                                       << "waiting"
                                       << "chat" << QStringList{"@CHAT:17"} << none << true;
        QTest::newRow("take, waiting, no right") << "StartChat"
                                                 << "waiting"
                                                 << "train" << none << none << false;
        QTest::newRow("take, mine") << "StartChat"
                                    << "mine"
                                    << "" << none << opened << true;
        QTest::newRow("take, another's") << "StartChat"
                                         << "another"
                                         << "chat" << none << none << false;
        QTest::newRow("monitor, nothing selected") << "StartMonitor"
                                                   << ""
                                                   << "train" << none << none << false;
        QTest::newRow("monitor, waiting") << "StartMonitor"
                                          << "waiting"
                                          << "train" << none << none << false;
        QTest::newRow("monitor, mine") << "StartMonitor"
                                       << "mine"
                                       << "train" << none << none << false;
        QTest::newRow("monitor, another's") << "StartMonitor"
                                            << "another"
                                            << "train" << QStringList{"@MONITOR:17"} << none << false;
        QTest::newRow("monitor, another's, no right") << "StartMonitor"
                                                      << "another"
                                                      << "chat" << none << none << false;
        QTest::newRow("monitor, monitored by me") << "StartMonitor"
                                                  << "monitored"
                                                  << "" << none << opened << false;
    }

    void takeAndMonitorFromTheList()
    {
        QFETCH(QString, command);
        QFETCH(QString, state);
        QFETCH(QString, rights);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, window);
        QFETCH(bool, notificationsGone);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        setRights(rights);
        // With nothing selected a waiting chat is fed all the same. The list then has a row that
        // could be taken, and only the missing selection keeps the command from acting.
        feed(chatevents::inState(state.isEmpty() ? QStringLiteral("waiting") : state));
        if (state == QLatin1String("monitored"))
            bench.Chat("UID-17")->ChatSession.IsMonitoredByMe = true;
        // Puts up a notification for the chat whatever its state, so that each row has one that
        // can go or stay.
        bench.w->findChild<ChatAlertsPanel *>()->NotificationChat(bench.Chat("UID-17"));
        bench.Settle(1);
        if (!state.isEmpty())
            bench.SelectRow(QStringLiteral("UID-17"));
        // Take goes the way of the menu command miChat, so the path from the command to the panel
        // is covered too. Monitor is called on the panel itself.
        if (command == QLatin1String("StartChat"))
            bench.w->Commands().RunCommand(QStringLiteral("miChat"));
        else
            bench.w->findChild<ChatTakingPanel *>()->StartMonitor();
        QCOMPARE(bench.sent, sent);
        QCOMPARE(chatWindow.calls, window);
        // The closing of a notification travels over the bus. The wait lets a wanted one arrive,
        // and gives an unwanted one the time to show itself.
        QTest::qWait(50);
        QCOMPARE(bench.server->Open().isEmpty(), notificationsGone);
    }

    // The chat starts with the skills "Billing". Only a non-empty part after the chat's UID
    // replaces them; a missing or an empty one leaves them as they were.
    void chatAccepted_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<QString>("skills");
        QTest::addColumn<bool>("opened");
        QTest::newRow("no colon") << QStringList{"@CHATACCEPTED:UID-17"} << "Billing" << true;
        QTest::newRow("empty skills") << QStringList{"@CHATACCEPTED:UID-17:"} << "Billing" << true;
        QTest::newRow("skills") << QStringList{"@CHATACCEPTED:UID-17:Spanish"} << "Spanish" << true;
        QTest::newRow("unknown chat") << QStringList{"@CHATACCEPTED:UID-99"} << "Billing" << false;
    }

    void chatAccepted()
    {
        QFETCH(QStringList, frames);
        QFETCH(QString, skills);
        QFETCH(bool, opened);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        // The rule is on but its number is 0, which means it must not engage: the acceptance may
        // send no status command and leaves the status at 0, as checked at the end.
        g().AutoBusy = true;
        g().AutoBusyNumber = 0;
        // The operator with my connection number must be known, or the list would have no name to
        // show for the chat once it is mine.
        feed(QStringLiteral("@CLIENTS:") + chatfixtures::operatorRecord(7, QStringLiteral("Me")));
        feed(chatevents::inState("waiting"));
        for (const QString &f : frames)
            feed(f);
        // The chats list shows the chat as mine once the list changes again.
        feed(chatevents::inState("waiting", 18, QStringLiteral("Carol")));
        QCOMPARE(bench.w->ListChats()->Cell(0, 3), opened ? QStringLiteral("Me") : QString());
        const auto chat = bench.Chat("UID-17");
        QCOMPARE(chat->WantsSkills, skills);
        // With the unknown UID-99 this checks that the acceptance did not fall on Alice's chat by
        // mistake: it still belongs to nobody.
        QCOMPARE(chat->TalkingToConnection, opened ? 7 : 0);
        QCOMPARE(chat->ChatSession.HasStartedChatting, opened);
        // No take was sent in this test, so the window opens "by itself". The same acceptance
        // after the operator's own take gives "asked", as the journey at the end shows.
        QCOMPARE(chatWindow.calls, (opened ? QStringList{"Open", "SetCurrentChat Alice by itself",
                                                         "StartChat", "Show by itself"}
                                           : QStringList{}));
        QCOMPARE(g().MyStatus, 0);
        QVERIFY(bench.sent.isEmpty());
    }

    // The server may accept the same chat twice. The window is told to start both times, but the
    // start time of the first acceptance stays.
    void aSecondAcceptanceKeepsTheStart()
    {
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        feed(chatevents::inState("waiting"));
        feed("@CHATACCEPTED:UID-17");
        const QDateTime first = bench.Chat("UID-17")->ChatSession.StartDate;
        // Both acceptances come within moments of each other, so a start that was overwritten
        // might look the same. Moved back by 30 seconds, it would visibly jump forward.
        bench.Chat("UID-17")->ChatSession.StartDate = first.addSecs(-30);
        feed("@CHATACCEPTED:UID-17");
        QCOMPARE(bench.Chat("UID-17")->ChatSession.StartDate, first.addSecs(-30));
        QCOMPARE(chatWindow.calls.count(QStringLiteral("StartChat")), 2);
    }

    // The colon after the number decides: with it the frame says that the chat is monitored now,
    // without it nothing changes and no window opens.
    void monitoring_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("monitored");
        QTest::newRow("with colon") << "@MONITORING:17:3" << true;
        QTest::newRow("without colon") << "@MONITORING:17" << false;
    }

    void monitoring()
    {
        QFETCH(QString, frame);
        QFETCH(bool, monitored);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        feed(chatevents::inState("another"));
        feed(frame);
        QCOMPARE(bench.Chat("UID-17")->ChatSession.IsMonitoredByMe, monitored);
        // Monitoring does not take the chat over. It still belongs to operator 9, whether or not
        // the frame counted.
        QCOMPARE(bench.Chat("UID-17")->TalkingToConnection, 9);
        QCOMPARE(chatWindow.calls.contains(QStringLiteral("StartChat")), monitored);
    }

    // The two ends of the rule differ by design. With number 3 the fourth chat makes the operator
    // busy (4 is more than 3), closing down to 3 changes nothing, and closing down to 2 frees him
    // (2 is less than 3). So he does not flip back and forth at the number itself.
    void automaticBusy_data()
    {
        QTest::addColumn<bool>("autoBusy");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("statusBefore");
        QTest::addColumn<QStringList>("afterEach"); // the status commands sent after each of 4 acceptances
        QTest::addColumn<QStringList>("onRelease"); // after closing down to 3, then 2
        QTest::newRow("three, engaged at the fourth")
            << true << 3 << 0 << QStringList{"", "", "", "@STATUS:1"} << QStringList{"", "@STATUS:0"};
        // A number of 0 switches the rule off even though the setting is on; otherwise the first
        // acceptance would already be more than 0.
        QTest::newRow("number 0") << true << 0 << 0 << QStringList{"", "", "", ""} << QStringList{"", ""};
        QTest::newRow("rule off") << false << 3 << 0 << QStringList{"", "", "", ""} << QStringList{"", ""};
        // Busy by hand first: nothing to send, and the busy stays his at the release.
        QTest::newRow("busy by hand") << true << 3 << 1 << QStringList{"", "", "", ""} << QStringList{"", ""};
    }

    void automaticBusy()
    {
        QFETCH(bool, autoBusy);
        QFETCH(int, number);
        QFETCH(int, statusBefore);
        QFETCH(QStringList, afterEach);
        QFETCH(QStringList, onRelease);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        g().AutoBusy = autoBusy;
        g().AutoBusyNumber = number;
        g().MyStatus = statusBefore;
        // One of the four is an operator chat: it counts.
        auto other = std::make_shared<clsChattingVisitor>();
        other->Connection = 9;
        other->ChatSession.ChatUID = QStringLiteral("O9");
        other->ChatSession.IsOtherOperator = true;
        // Talking to my connection is what makes this operator chat one of mine, and so one the
        // rule counts.
        other->TalkingToConnection = 7;
        for (int i = 0; i < 4; ++i) {
            bench.sent.clear();
            // The operator chat goes straight into the list, without an acceptance. It raises the
            // count to 1 and can send nothing itself; the three acceptances that follow bring the
            // count to 4.
            if (i == 0) {
                modGlobals::ChattingVisitors->Append(other);
            } else {
                feed(chatevents::inState("waiting", 20 + i, QStringLiteral("V%1").arg(i)));
                feed(QStringLiteral("@CHATACCEPTED:UID-%1").arg(20 + i));
            }
            // Joined into one string, the commands can be compared with a single table entry:
            // empty means that nothing was sent, and a command too many would show as well.
            QCOMPARE(bench.sent.join(QString()), afterEach.at(i));
        }
        for (int i = 0; i < 2; ++i) {
            bench.sent.clear();
            // The chat must be out of the list before the release is asked for, since the rule
            // looks at the number of chats left. UID-21 and UID-22 go, which leaves the operator
            // chat and UID-23.
            modGlobals::ChattingVisitors->RemoveChatter(QStringLiteral("UID-%1").arg(21 + i));
            bench.w->Events().ReleaseAutoBusy();
            QCOMPARE(bench.sent.join(QString()), onRelease.at(i));
        }
    }

    // The rule goes one way at each end: a chat opened otherwise than by acceptance, or the rule
    // switched on with many chats open, never turns a close or leave into "busy"; only the next
    // acceptance does.
    void automaticBusyOnlyEngagesOnAcceptance_data()
    {
        QTest::addColumn<bool>("onAtStart");
        QTest::addColumn<int>("accepted");      // visitor chats accepted before the steps
        QTest::addColumn<QStringList>("steps"); // "op" opens an operator chat, "on" switches the rule
                                                // on, "close" closes a chat, "accept" accepts one more
        QTest::addColumn<QStringList>("sent");  // the status commands after each step
        QTest::newRow("operator chats counted, one left")
            << true << 1 << QStringList{"op", "op", "close"} << QStringList{"", "", ""};
        // With number 1: one accepted chat and two operator chats make 3 with no status sent, and
        // the acceptance makes 4 and engages. The closes go to 3, 2 and 1 without a command, and
        // only the last one, to 0, is below the number and frees him.
        QTest::newRow("operator chats counted, then an acceptance")
            << true << 1 << QStringList{"op", "op", "accept", "close", "close", "close", "close"}
            << QStringList{"", "", "@STATUS:1", "", "", "", "@STATUS:0"};
        // Three chats are open when the rule comes on, and closing one leaves 2, still more than
        // 1, yet nothing is sent. The next acceptance makes 3 and engages.
        QTest::newRow("switched on mid-session")
            << false << 3 << QStringList{"on", "close", "accept"} << QStringList{"", "", "@STATUS:1"};
        // The count falls to 0, below the number, but no status 0 is sent: the rule never made him
        // busy, so it has nothing to take back.
        QTest::newRow("switched on, closed below the number")
            << false << 3 << QStringList{"on", "close", "close", "close"} << QStringList{"", "", "", ""};
    }

    void automaticBusyOnlyEngagesOnAcceptance()
    {
        QFETCH(bool, onAtStart);
        QFETCH(int, accepted);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, sent);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        setRights("chat");
        g().AutoBusy = onAtStart;
        g().AutoBusyNumber = 1;
        g().CanChatToOtherOps = true;
        // The operators that the "op" steps open chats to. Those steps count up from 8 and no row
        // has more than two of them, so 8 and 9 are enough; a row with a third would need another
        // operator here.
        feed(QStringLiteral("@CLIENTS:") + QStringList{chatfixtures::operatorRecord(8, QStringLiteral("Bob")),
                                                       chatfixtures::operatorRecord(9, QStringLiteral("Cy"))}
                                               .join(modGlobals::vbEscape));
        int next = 20;
        // Each acceptance gets a number and UID of its own, counted up from 20, so it adds a chat
        // instead of changing one that is there.
        const auto accept = [&] {
            feed(chatevents::inState("waiting", next, QStringLiteral("V%1").arg(next)));
            feed(QStringLiteral("@CHATACCEPTED:UID-%1").arg(next));
            ++next;
        };
        for (int i = 0; i < accepted; ++i)
            accept();
        qint64 op = 8;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            bench.sent.clear();
            const QString &step = steps.at(i);
            if (step == QLatin1String("op")) {
                bench.w->findChild<ChatTakingPanel *>()->StartChatToOperator(op++);
            } else if (step == QLatin1String("on")) {
                g().AutoBusy = true;
            } else if (step == QLatin1String("accept")) {
                accept();
            } else {
                // The newest of my chats goes, the way the list's Close does it.
                const auto mine = modGlobals::ChattingVisitors->List();
                QVERIFY(!mine.isEmpty());
                const QString uid = mine.last()->ChatSession.ChatUID;
                modGlobals::ChattingVisitors->RemoveChatter(uid);
                bench.w->Events().ReleaseAutoBusy();
            }
            // Steps may send other commands too, such as the opening of an operator chat. Only the
            // status commands are compared, one entry for each step, so both lists of a row must
            // have the same length.
            QCOMPARE(bench.sent.filter(QStringLiteral("@STATUS")).join(QString()), sent.at(i));
        }
    }

    // The refusal may come as either word. In the second row the server writes the name in small
    // letters while the chat's is "Alice", so the two must be matched without regard to case.
    void refusal_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::newRow("@MSG") << "@MSG:Visitor Alice has already started talking to Bob";
        QTest::newRow("@ERROR") << "@ERROR:Visitor alice has already started talking to Bob";
    }

    void refusal()
    {
        QFETCH(QString, frame);
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), true);
        setRights("chat train");
        feed(chatevents::inState("waiting"));              // 17: I asked for it
        feed(chatevents::inState("waiting", 18, "Alice")); // 18: nobody asked
        feed(chatevents::inState("mine", 19, "Alice"));    // 19: mine already
        feed(chatevents::inState("another", 20, "Alice")); // 20: I monitor it
        feed(chatevents::inState("waiting", 21, "Carol"));
        bench.Chat("UID-20")->ChatSession.IsMonitoredByMe = true;
        bench.SelectRow(QStringLiteral("UID-17"));
        bench.w->findChild<ChatTakingPanel *>()->StartChat();
        QCOMPARE(bench.sent, QStringList{"@CHAT:17"});
        feed(frame);
        // Four chats carry the refused name. Only the one with a take pending is removed; the
        // others show that the name alone is not enough.
        QVERIFY(!bench.Chat("UID-17"));
        for (const char *uid : {"UID-18", "UID-19", "UID-20", "UID-21"})
            QVERIFY2(bench.Chat(QLatin1String(uid)), uid);
        // The name as the server wrote it.
        const QString name = frame.section(' ', 1, 1);
        // The name comes from outside, so the format is checked along with the text: as plain
        // text, markup in a name would be shown and not interpreted.
        QTRY_COMPARE(plainMessageBoxes(), QStringList{name + " has already started chatting to Bob | " +
                                                      QString::number(int(Qt::PlainText))});
        closeMessageBoxes();
        // Asked once, refused once: a second refusal finds nothing pending.
        feed(frame);
        QTest::qWait(50);
        QVERIFY(plainMessageBoxes().isEmpty());
    }

    // Numbers can be given out again in a later session. A take still pending from the old one
    // could then link a refusal to the wrong visitor's chat, so the session's end must empty the
    // set.
    void noPendingTakeAfterTheSessionEnded()
    {
        setRights("chat");
        feed(chatevents::inState("waiting"));
        bench.SelectRow(QStringLiteral("UID-17"));
        bench.w->findChild<ChatTakingPanel *>()->StartChat();
        QCOMPARE(bench.w->Events().PendingTakes(), QSet<qint64>{17});
        bench.w->TheClient().Dispatcher().SessionEnded();
        QVERIFY(bench.w->Events().PendingTakes().isEmpty());
    }

    void linesAlreadyExchanged_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("subKey");
        QTest::addColumn<QString>("data");
        // Three outcomes in one number: 1 when the chat is found and its record read, 0 when the
        // key leads to no chat, and -1 when the chat is found but the data is no record.
        QTest::addColumn<int>("lines");
        QTest::newRow("by number") << "@CURRENTCHAT"
                                   << "17" << chatRecord() << 1;
        QTest::newRow("by chat UID") << "@CURRENTCHAT"
                                     << "7:203.0.113.5:ann:UID-17" << chatRecord() << 1;
        // The address itself contains colons, so this key splits into seven parts instead of four.
        // The UID has to be found from the end of the key, not at a fixed place from the front.
        QTest::newRow("IPv6 key") << "@CURRENTCHAT"
                                  << "7:2001:db8::5:ann:UID-17" << chatRecord() << 1;
        QTest::newRow("monitored, by number") << "@MONITOREDCHAT"
                                              << "17" << chatRecord() << 1;
        QTest::newRow("monitored, by chat UID") << "@MONITOREDCHAT"
                                                << "7:203.0.113.5::UID-17" << chatRecord() << 1;
        // Three parts have no UID at the end. The last one, the user name, must not be taken for
        // it.
        QTest::newRow("key too short") << "@CURRENTCHAT"
                                       << "7:203.0.113.5:ann" << chatRecord() << 0;
        QTest::newRow("unknown chat") << "@CURRENTCHAT"
                                      << "7:203.0.113.5:ann:UID-99" << chatRecord() << 0;
        QTest::newRow("not a record") << "@CURRENTCHAT"
                                      << "17"
                                      << "garbage" << -1;
    }

    void linesAlreadyExchanged()
    {
        QFETCH(QString, word);
        QFETCH(QString, subKey);
        QFETCH(QString, data);
        QFETCH(int, lines);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        feed(chatevents::inState("mine"));
        feed("@CHATACCEPTED:UID-17");
        // Drops the calls that the acceptance caused, so that only those of the frame under test
        // are compared.
        chatWindow.calls.clear();
        feed(word + QLatin1Char(':') + subKey + QLatin1Char('\n') + data);
        // -1: the chat was found, the record was none and changed nothing.
        QCOMPARE(bench.Chat("UID-17")->ChatSession.ListCount(), qMax(lines, 0));
        // The -1 row counts as true here: the window is refreshed for a chat that was found, even
        // though its record could not be read. Only the rows with 0 expect no call.
        QCOMPARE(chatWindow.calls, (lines ? QStringList{"FillCurrentChat"} : QStringList{}));
    }

    // A chat outlives its visitor only if it is mine and the chat window is open; it is then
    // marked as finished and the window is told. In the other known cases it leaves the list. The
    // end of an unknown chat touches neither.
    void endOfAChat_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("windowOpen");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QStringList>("window");
        QTest::newRow("mine, window open")
            << "mine" << true << "UID-17" << true << QStringList{"EndChat Alice"};
        QTest::newRow("mine, window closed") << "mine" << false << "UID-17" << false << QStringList{};
        QTest::newRow("waiting, window open") << "waiting" << true << "UID-17" << false << QStringList{};
        QTest::newRow("unknown chat") << "waiting" << true << "UID-99" << true << QStringList{};
    }

    void endOfAChat()
    {
        QFETCH(QString, state);
        QFETCH(bool, windowOpen);
        QFETCH(QString, uid);
        QFETCH(bool, kept);
        QFETCH(QStringList, window);
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), windowOpen);
        chatWindow.calls.clear();
        feed(chatevents::inState(state));
        bench.w->findChild<ChatAlertsPanel *>()->NotificationChat(bench.Chat("UID-17"));
        bench.Settle(1);
        // A chat the list has not shown yet: the end's rebuild brings it in.
        auto late = std::make_shared<clsChattingVisitor>();
        late->Connection = 30;
        late->Name = QStringLiteral("Late");
        late->ChatSession.ChatUID = QStringLiteral("UID-30");
        modGlobals::ChattingVisitors->Append(late);

        feed("@CEND:" + uid);
        QCOMPARE(bool(bench.Chat("UID-17")), kept);
        if (kept && uid == QLatin1String("UID-17"))
            QVERIFY(bench.Chat("UID-17")->ChatSession.IsFinishedByVisitor);
        QCOMPARE(chatWindow.calls, window);
        // Late is in the list in all rows, together with Alice if she was kept. So 2 and 1 both
        // show that the list was rebuilt, even after the end of an unknown chat.
        QCOMPARE(bench.w->ListChats()->model()->rowCount(), kept ? 2 : 1);
        // The notification goes with the visitor, even where her chat is kept for the open window.
        // Only the end of an unknown chat leaves it up.
        QTRY_COMPARE(bench.server->Open().isEmpty(), uid == QLatin1String("UID-17"));
    }

    void surveysPreviousChatsWrapUpPreview()
    {
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        // The frames below name their site by the 7 they begin with, so that site is set up first.
        chatfixtures::addSite(QStringLiteral("7"), QStringLiteral("Shop"), QStringLiteral("shop.example"));
        feed(chatevents::inState("mine"));
        feed(chatevents::inState("mine", 18, "Carol"));
        feed("@CHATACCEPTED:UID-17");
        chatWindow.calls.clear();
        const QString survey =
            QStringLiteral("<field><name>Dept</name><value>Billing</value></field>"
                           "<field><name>Email</name><value>a@example.com</value></field>");
        const auto alice = bench.Chat("UID-17");
        const auto carol = bench.Chat("UID-18");
        // Emptied so that the survey has something to fill. Alice keeps hers, which shows the
        // other case.
        carol->Department.clear();

        // Three fields: by site and address, an empty user name matching any; the department is kept.
        feed("@PRECHATSURVEY:7:203.0.113.5:\n" + survey);
        QCOMPARE(alice->ChatSession.PreChatSurveyListCount(), 2);
        QCOMPARE(alice->Department, QStringLiteral("Sales"));
        // Four fields: by connection number; an empty department is filled from the survey.
        feed("@PRECHATSURVEY:7:203.0.113.5:ann:18\n" + survey);
        QCOMPARE(carol->Department, QStringLiteral("Billing"));
        // Too short: nothing.
        feed("@PRECHATSURVEY:7\n" + survey);
        // One refresh for three frames: Alice is the chat shown in the window, Carol is not, and
        // the last frame reached no chat.
        QCOMPARE(chatWindow.calls, QStringList{"FillCurrentChat"});

        chatWindow.calls.clear();
        feed("@PREVCHATS:7:203.0.113.5\nold chats");
        QCOMPARE(alice->ChatSession.PreviousChats, QStringLiteral("old chats"));
        QVERIFY(alice->ChatSession.PreviousChatsReceived);
        QCOMPARE(chatWindow.calls, QStringList{"FillPreviousChatsMenu"});
        // With Carol in front, news for Alice is still stored but the window is left alone, since
        // its menu belongs to the chat on show.
        chatWindow.current = carol;
        chatWindow.calls.clear();
        feed("@PREVCHATS:7:203.0.113.5\nnewer");
        QVERIFY(chatWindow.calls.isEmpty());
        feed("@PREVCHATS:7\nshort");
        // Settles two things at once: the text that came while Carol was shown did arrive, and the
        // frame with too short a key did not replace it.
        QCOMPARE(alice->ChatSession.PreviousChats, QStringLiteral("newer"));

        chatWindow.current = alice;
        chatWindow.calls.clear();
        feed("@CHATWRAPUP:17\n<Message>Outcome?</Message><Type>list</Type><Options>Sale|No sale</Options>"
             "<Required>true</Required><Show>session end</Show>");
        QVERIFY(alice->ChatSession.WrapUpRequired);
        QVERIFY(alice->ChatSession.WrapUpEnabled);
        QCOMPARE(alice->ChatSession.WrapUpOptions, QStringLiteral("Sale|No sale"));
        // The second frame says "False" and leaves out the type. The type is emptied, as the frame
        // has none, but the requirement stays: once set, a later frame does not lift it.
        feed("@CHATWRAPUP:17\n<Message>Again</Message><Required>False</Required>");
        QVERIFY(alice->ChatSession.WrapUpRequired);
        QCOMPARE(alice->ChatSession.WrapUpType, QString());
        QCOMPARE(chatWindow.calls, (QStringList{"FillCurrentChat", "FillCurrentChat"}));

        chatWindow.calls.clear();
        feed("@PREVIEW:17\nI am typ");
        QCOMPARE(alice->ChatSession.PreviewMessage, QStringLiteral("I am typ"));
        // An empty text is a message too: it clears the preview, and the window is told just as it
        // is for new text.
        feed("@PREVIEW:17\n");
        QVERIFY(alice->ChatSession.PreviewMessage.isEmpty());
        QCOMPARE(chatWindow.calls, (QStringList{"PreviewUpdated Alice", "PreviewUpdated Alice"}));
    }
};

// The whole take: notification, button, command, the server's change and acceptance, the chat
// window, and the lines already exchanged.
class TestTakeJourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void takeFromTheNotification()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ChatsBench bench;
        QVERIFY(bench.Start());
        bench.Open();
        bench.w.reset(); // this one talks to the fake chat server instead
        FakeServer server;
        QVERIFY(server.ListenPlain());
        // The script goes step by step: the acceptance and the record are held back until @CHAT:17
        // has come in, so the chat cannot open before the click. The last step waits for a command
        // that this test does not cause, which keeps the script from running out while the checks
        // are made.
        FakeScript script = FakeScript::FullLogin();
        script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
            .Pause(100)
            .Send(cev(Chat{}))
            .Send(QStringLiteral("@CHAT:17:shop.example:Alice:"))
            .Expect(QStringLiteral("@CHAT:17"))
            .Send(cev(Chat{"UID-17", 17, "Alice", 5}))
            .Send(QStringLiteral("@CHATACCEPTED:UID-17"))
            .Send(QStringLiteral("@CURRENTCHAT:17\n") + chatRecord())
            .Expect(QStringLiteral("@NEVER"));
        const auto window = ChatsBench::OnServer(server, script);
        MainWindow &w = *window;
        // In place of the window's own chat window, which it installed.
        RecordingChatWindow chatWindow(w.ChatWindows());

        // The login has to run through before the request arrives, hence the longer limit here.
        QTRY_COMPARE_WITH_TIMEOUT(bench.server->notifications.size(), 1, 10000);
        QTRY_COMPARE(w.findChild<ChatAlertsPanel *>()->NotificationM()->DeliveredKeys(),
                     QStringList{"@CHAT:17"});
        QTRY_COMPARE(w.findChild<ChatAlertsPanel *>()->DockBadge()->Count(), 1);
        bench.server->InvokeAction(bench.server->notifications.first().id, QStringLiteral("take"));
        QTRY_VERIFY_WITH_TIMEOUT(server.AllReceived().contains(QStringLiteral("@CHAT:17")), 5000);
        // The decoded commands were checked above; this looks at the bytes as they came in, where
        // the command stands in base64.
        QVERIFY(server.ConnectionAt(0).raw.contains(QByteArray("@CHAT:17").toBase64()));
        // The click itself does not close the notification, as notificationButtons shows. It goes
        // when the server's answer makes the chat his, and the badge on the next line falls back
        // to 0 with it.
        QTRY_COMPARE(bench.server->closeCalls.size(), 1);
        QTRY_COMPARE(w.findChild<ChatAlertsPanel *>()->DockBadge()->Count(), 0);
        QTRY_VERIFY(chatWindow.calls.contains(QStringLiteral("StartChat")));
        // Accepted before he did anything else: the answer to his take is his act.
        QCOMPARE(chatWindow.calls.mid(0, 3),
                 (QStringList{"Open", "SetCurrentChat Alice asked", "StartChat"}));
        // The record is sent after the acceptance, so the chat may already be open while its line
        // is still on the way; hence the wait before the text is read.
        QTRY_COMPARE(ChatsBench::Chat("UID-17")->ChatSession.ListCount(), 1);
        QCOMPARE(ChatsBench::Chat("UID-17")->ChatSession.List.first().ChatText, QStringLiteral("Hello"));
        // This window is not the bench's own and the class has no cleanup, so the test closes it
        // itself while the server and the recorder still exist.
        w.close();
    }
};

// Both classes are declared in this source file, so the code that moc makes for their Q_OBJECT
// macros has to be included here, after the two definitions.
BRELVO_WIDGET_TEST_MAIN2(TestTakeChats, TestTakeJourney)
#include "test_takechats.moc"
