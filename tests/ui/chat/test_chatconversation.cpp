// The conversation of chats in progress, operator chats, closing from the list, the list's row
// commands and the waiting times, through the real dispatcher with the chat window recorded.
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QWebEnginePage>

#include "session/chatevents.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatsbench.h"
#include "support/fakeserver.h"
#include "support/pagescript.h"
#include "support/recordingchatwindow.h"
#include "support/scopedclock.h"
#include "support/testmain.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"

using chatevents::cev;
using chatevents::Chat;

namespace {

// Returns the first visible message box among the top-level windows, or null when there is none.
// The tests call it after CloseChat() has returned, so the question must be one that does not
// block its caller. Hidden boxes are passed over, so a question already answered is not taken for
// the next one.
QMessageBox *openQuestion()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            return box;
    }
    return nullptr;
}

} // namespace

// Feeds server frames to one shared bench and checks what comes out: the chats' own fields, the
// calls recorded by the chat window, the commands in bench.sent, the sounds and the notifications.
// Qt Test runs init() and cleanup() around each data row, so a row starts with a freshly opened
// bench and must set the rights and settings it depends on.
class TestChatConversation : public QObject
{
    Q_OBJECT
    ChatsBench bench;
    QDateTime now;
    // Reads `now` through a lambda, so a test moves time by assigning to `now`. It is optional so
    // that it can be put in place and taken away around each row.
    std::optional<ScopedClock> clock;

    clsGlobals &g() { return *modGlobals::Globals; }
    void feed(const QString &frame) { bench.Feed(frame); }
    // One string per stored line, "kind|name|text". Whispered is looked at before Operator, so a
    // whisper is never shown as "op", while the name depends on Operator alone. The chat must
    // exist, because the result of Chat() is used unchecked.
    QStringList lines(const QString &uid)
    {
        QStringList out;
        for (const clsChatLine &l : ChatsBench::Chat(uid)->ChatSession.List)
            out << (l.Whispered  ? "whisper|"
                    : l.Operator ? "op|"
                                 : "vis|") +
                       (l.Operator ? l.OperatorName : l.VisitorName) + "|" + l.ChatText;
        return out;
    }
    // The chats board in view with its first page shown. Its view is made here and starts the web
    // engine, slow on a loaded machine; what the board shows after an event has its own limit.
    bool showBoard()
    {
        g().FocusOnChats = true;
        bench.w->ChangeView();
        return WaitPageUp(*bench.w->HTMLChatsList()->View());
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Windows open and close between tests; by default Qt quits the application when the last
        // visible one closes.
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(bench.Start());
    }
    void init()
    {
        bench.Open();
        // Set before the clock is put in place, since the clock's lambda reads it.
        now = QDateTime::currentDateTime();
        clock.emplace([this] { return now; });
    }
    void cleanup()
    {
        // A failing QVERIFY or QCOMPARE returns from the test at once and can leave its question
        // on screen. It is dismissed here before the bench closes, or the next test's
        // openQuestion() could find it.
        if (QMessageBox *box = openQuestion())
            box->done(0);
        bench.Close();
        // Dropped after the bench has closed, so closing still runs on the test's own time.
        clock.reset();
    }

    // The rows fix three rules. AddNewLine comes only when the chat is the current one in an open
    // window, UpdateListForChat only when the window is open and the chat is mine, and the
    // notification with its sound whenever the chat is not the one on view, whoever holds it.
    // Active suggestions change none of this.
    void visitorLines_data()
    {
        QTest::addColumn<QString>("window"); // closed, this, another
        QTest::addColumn<QString>("state");  // mine, waiting
        QTest::addColumn<bool>("suggestions");
        QTest::addColumn<bool>("notified");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("closed, mine") << "closed"
                                      << "mine" << false << true << QStringList{};
        QTest::newRow("on this chat, mine")
            << "this"
            << "mine" << false << false << QStringList{"AddNewLine", "UpdateListForChat Alice"};
        QTest::newRow("on this chat, not mine") << "this"
                                                << "waiting" << false << false << QStringList{"AddNewLine"};
        QTest::newRow("on another chat, mine")
            << "another"
            << "mine" << false << true << QStringList{"UpdateListForChat Alice"};
        QTest::newRow("on another chat, not mine") << "another"
                                                   << "waiting" << false << true << QStringList{};
        QTest::newRow("on this chat, suggestions on")
            << "this"
            << "mine" << true << false << QStringList{"AddNewLine", "UpdateListForChat Alice"};
    }

    void visitorLines()
    {
        QFETCH(QString, window);
        QFETCH(QString, state);
        QFETCH(bool, suggestions);
        QFETCH(bool, notified);
        QFETCH(QStringList, calls);
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), window != QLatin1String("closed"));
        chatWindow.cannedResponsesActive = suggestions;
        feed(chatevents::inState(state));
        // A second chat is there in every row, so that "another" has something to make current.
        feed(chatevents::inState("mine", 18, "Carol"));
        if (window == QLatin1String("this"))
            chatWindow.current = ChatsBench::Chat("UID-17");
        else if (window == QLatin1String("another"))
            chatWindow.current = ChatsBench::Chat("UID-18");
        // Setting up the chats may have recorded calls of its own; only those caused by the
        // message are compared.
        chatWindow.calls.clear();
        feed("@MESSAGE:17\nHello there");
        QCOMPARE(lines("UID-17"), QStringList{"vis|Alice|Hello there"});
        QCOMPARE(chatWindow.calls, calls);
        // The expected count is settled first, because first() below needs a list that is not
        // empty.
        bench.Settle(notified ? 1 : 0);
        if (notified) {
            QCOMPARE(bench.server->notifications.first().summary, QStringLiteral("Alice Says:"));
            QCOMPARE(bench.server->notifications.first().body, QStringLiteral("Hello there"));
            QCOMPARE(bench.sounds, QStringList{"chatline"});
        } else {
            QVERIFY(bench.sounds.isEmpty());
        }
    }

    // The leaving notice arrives as an ordinary message and is recognised by its text whatever the
    // case, here with "LEFT" in capitals. It is stored as a line itself, and later lines of that
    // visitor are dropped, so "anyone?" leaves the count at 1.
    void theVisitorLeaving()
    {
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), true);
        chatWindow.cannedResponsesActive = true;
        feed(chatevents::inState("mine"));
        chatWindow.current = ChatsBench::Chat("UID-17");
        chatWindow.calls.clear();
        feed("@MESSAGE:17\nvisitor has LEFT the conversation.");
        QVERIFY(ChatsBench::Chat("UID-17")->ChatSession.IsFinishedByVisitor);
        QCOMPARE(chatWindow.calls, (QStringList{"AddNewLine", "UpdateListForChat Alice"}));
        feed("@MESSAGE:17\nanyone?");
        QCOMPARE(ChatsBench::Chat("UID-17")->ChatSession.ListCount(), 1);
    }

    // The digit at the end of the word says whether typing starts or stops, and a C in it means
    // the operator's chat instead of the visitor's. The M forms do the same as the short ones,
    // with or without a further field. The column for the side not addressed is only a
    // placeholder: typing() replaces it.
    void typing_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("visitorTyping");
        QTest::addColumn<bool>("operatorTyping");
        QTest::newRow("@1") << "@1:17" << true << false;
        QTest::newRow("@M1") << "@M1:17:x" << true << false;
        QTest::newRow("@0") << "@0:17" << false << false;
        QTest::newRow("@M0") << "@M0:17" << false << false;
        QTest::newRow("@C1") << "@C1:9" << false << true;
        QTest::newRow("@MC1") << "@MC1:9" << false << true;
        QTest::newRow("@C0") << "@C0:9" << false << false;
        QTest::newRow("@MC0") << "@MC0:9" << false << false;
    }

    void typing()
    {
        QFETCH(QString, frame);
        QFETCH(bool, visitorTyping);
        QFETCH(bool, operatorTyping);
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), true);
        feed(chatevents::cev(Chat{}));
        feed(QStringLiteral("@CLIENTS:") + chatfixtures::operatorRecord(9, QStringLiteral("Bob")));
        // The operator chat has to be opened first, because a typing word does not create one, as
        // operatorTypingOpensNothing() shows.
        bench.w->Events().StartChatOperator(9, ChatOpening::Asked);
        // Both flags start opposite to what the word says; only the word's own flag may change.
        const bool before = frame.section(':', 0, 0).endsWith(QLatin1Char('0'));
        ChatsBench::Chat("UID-17")->ChatSession.IsTyping = before;
        ChatsBench::Chat("O9")->ChatSession.IsOperatorTyping = before;
        // Looks through the whole frame, which works as long as no row has a capital C after the
        // word.
        const bool operatorWord = frame.contains(QLatin1Char('C'));
        if (operatorWord)
            visitorTyping = before;
        else
            operatorTyping = before;
        chatWindow.calls.clear();
        feed(frame);
        QCOMPARE(ChatsBench::Chat("UID-17")->ChatSession.IsTyping, visitorTyping);
        QCOMPARE(ChatsBench::Chat("O9")->ChatSession.IsOperatorTyping, operatorTyping);
        // Exactly one call, so a typing word refreshes the window's list once and touches nothing
        // else there.
        QCOMPARE(chatWindow.calls.size(), 1);
        QVERIFY(chatWindow.calls.first().startsWith(QStringLiteral("UpdateListForChat")));
    }

    // No operator 9 has been announced and no chat is open, so the word has nothing to act on and
    // must not add a chat.
    void operatorTypingOpensNothing()
    {
        feed("@C1:9");
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 0);
    }

    // Follows a chat held by another operator. An operator's line keeps the name sent with it, but
    // the visitor's line is stored under the chat's own name: "Somebody" comes out as Alice.
    // @MONITORSTOP adds no line.
    void monitoredLinesAndWhispers()
    {
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), true);
        feed(chatevents::inState("another"));
        chatWindow.current = ChatsBench::Chat("UID-17");
        chatWindow.calls.clear();
        feed("@MONITORC:17:Bob\tHow can I help?");
        feed("@MONITORV:17:Somebody\tMy order");
        feed("@WHISPER:17:Dan\nAsk for the number");
        feed("@MONITORSTOP:17");
        QCOMPARE(lines("UID-17"), (QStringList{"op|Bob|How can I help?", "vis|Alice|My order",
                                               "whisper|Dan|Ask for the number"}));
        QCOMPARE(chatWindow.calls.count(QStringLiteral("AddNewLine")), 3);
        // With the window closed, and even after @MONITORSTOP, a monitored line is still stored as
        // the fourth. Unlike a @MESSAGE to a closed window, it brings no notification and no
        // sound.
        chatWindow.Close();
        feed("@MONITORV:17:x\tStill there?");
        QCOMPARE(ChatsBench::Chat("UID-17")->ChatSession.ListCount(), 4);
        bench.Settle(0);
        QVERIFY(bench.sounds.isEmpty());
    }

    void operatorChats()
    {
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        g().AutoBusy = true;
        // Set to 1 so that the visitor's chat alone does not exceed it and the operator chat at
        // the end tips the count.
        g().AutoBusyNumber = 1;
        feed(QStringLiteral("@CLIENTS:") + chatfixtures::operatorRecord(9, QStringLiteral("Bob")));
        feed(chatevents::inState("mine"));
        feed("@FROMCLIENT:9\nHi");
        auto o9 = ChatsBench::Chat("O9");
        QVERIFY(o9);
        QVERIFY(o9->ChatSession.IsOtherOperator);
        // 7 is also what a visitor's chat of mine holds, so an operator chat counts as mine from
        // its first line.
        QCOMPARE(o9->TalkingToConnection, 7);
        // The other operator takes the visitor's side of the conversation: his line is stored as a
        // visitor's, under his own name.
        QCOMPARE(lines("O9"), QStringList{"vis|Bob|Hi"});
        // Brought up without the keyboard: the line came by itself.
        QVERIFY(chatWindow.calls.contains(QStringLiteral("Show by itself")));
        // A link frame normally has a tab between its parts. Without one the whole text becomes
        // the name and the url stays empty; the line is kept all the same.
        feed("@LINKFROMCLIENT:9\nNo tab here");
        QCOMPARE(o9->ChatSession.ListCount(), 2);
        QCOMPARE(o9->ChatSession.List.last().ChatText,
                 QStringLiteral("<link><url></url><name>No tab here</name></link>"));
        g().CanChatToOtherOps = true;
        // Operator 9 already has a chat, so it is used again and the count stays at 2: UID-17 and
        // O9.
        bench.w->findChild<ChatTakingPanel *>()->StartChatToOperator(9);
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 2);
        // Unknown operator: nothing.
        feed("@FROMCLIENT:12\nWho?");
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 2);
        // Nothing has been sent up to here, so the status below can come only from the direct call
        // to EngageAutoBusy().
        QVERIFY(bench.sent.isEmpty());
        // The operator chat counts: two chats of mine, more than one.
        bench.w->Events().EngageAutoBusy();
        QCOMPARE(bench.sent, QStringList{"@STATUS:1"});
    }

    // The operator is known, so the missing right is the only thing in the way; neither a chat nor
    // a call to the window may result.
    void startingAnOperatorChatNeedsTheRight()
    {
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        feed(QStringLiteral("@CLIENTS:") + chatfixtures::operatorRecord(9, QStringLiteral("Bob")));
        g().CanChatToOtherOps = false;
        bench.w->findChild<ChatTakingPanel *>()->StartChatToOperator(9);
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 0);
        QVERIFY(chatWindow.calls.isEmpty());
    }

    void closing_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("reset");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("removed");
        QTest::newRow("unanswered") << "waiting" << true << true << "@CLOSECHAT:17" << false;
        QTest::newRow("mine") << "mine" << true << true << "@CLOSECHAT:17" << false;
        QTest::newRow("mine, left") << "left" << true << true << "" << true;
        QTest::newRow("another's") << "another" << true << true << "@CLOSECHAT:17" << false;
        QTest::newRow("monitored by me") << "monitored" << false << false << "@STOPMONITOR:17" << false;
        QTest::newRow("close without asking") << "unload" << false << true << "@CLOSECHAT:17" << false;
        QTest::newRow("operator chat") << "operator" << false << true << "" << true;
    }

    void closing()
    {
        QFETCH(QString, state);
        QFETCH(bool, asks);
        QFETCH(bool, reset);
        QFETCH(QString, command);
        QFETCH(bool, removed);
        QString uid = QStringLiteral("UID-17");
        if (state == QLatin1String("operator")) {
            feed(QStringLiteral("@CLIENTS:") + chatfixtures::operatorRecord(17, QStringLiteral("Bob")));
            RecordingChatWindow chatWindow(bench.w->ChatWindows());
            bench.w->Events().StartChatOperator(17, ChatOpening::Asked);
            uid = QStringLiteral("O17");
            // An operator chat has no row: close it as the list would if it had one.
        } else {
            // "left", "unload" and "mine" all start as a chat of mine, and "monitored" as another
            // operator's. What sets them apart is put on the chat directly by the flags below.
            feed(chatevents::inState(
                state == QLatin1String("waiting")                                          ? "waiting"
                : state == QLatin1String("another") || state == QLatin1String("monitored") ? "another"
                                                                                           : "mine"));
        }
        const auto chat = ChatsBench::Chat(uid);
        chat->ChatSession.IsFinishedByVisitor = state == QLatin1String("left");
        chat->ChatSession.IsMonitoredByMe = state == QLatin1String("monitored");
        chat->ChatSession.CloseOnUnload = state == QLatin1String("unload");
        const qint64 holder = chat->TalkingToConnection;
        // Moves time on after the chat was made, so that a ConnectedDate equal to `now` proves it
        // was set again on closing. Without the step an untouched date could pass too.
        now = now.addSecs(100);
        if (state == QLatin1String("operator")) {
            // The operator chat has no list row; select it through a row made for it.
            auto *model = qobject_cast<QStandardItemModel *>(bench.w->ListChats()->model());
            auto *item = new QStandardItem(chat->Name);
            // The row carries the chat's uid under Qt::UserRole, which ties it to the chat when it
            // is selected.
            item->setData(uid, Qt::UserRole);
            model->appendRow(item);
        }
        bench.SelectRow(uid);
        bench.w->findChild<ChatsListPanel *>()->CloseChat();
        QMessageBox *box = openQuestion();
        QCOMPARE(bool(box), asks);
        if (box) {
            QCOMPARE(box->text(), QStringLiteral("Are you sure you want to close this chat session?"));
            QCOMPARE(box->buttons().size(), 2);
            // Asking alone must send nothing; the command follows only from the click on the
            // default button.
            QVERIFY(bench.sent.isEmpty());
            box->defaultButton()->click();
        }
        // Joining covers both cases in one comparison: an empty list gives the empty string of the
        // rows without a command, and a second, unexpected command would make the text differ.
        QCOMPARE(bench.sent.join(QString()), command);
        QCOMPARE(!ChatsBench::Chat(uid), removed);
        if (!removed) {
            QCOMPARE(chat->TalkingToConnection, reset ? 0 : holder);
            if (reset)
                QCOMPARE(chat->ConnectedDate, now);
            // Holds for every chat that stays, so it also proves that closing a monitored chat
            // ends the monitoring.
            QVERIFY(!chat->ChatSession.IsMonitoredByMe);
        }
    }

    // Two ways for a question to end without a command: Cancel, and a chat that ends on the server
    // while the question is still open.
    void closingCancelledOrEndedMeanwhile()
    {
        feed(chatevents::inState("mine"));
        feed(chatevents::inState("mine", 18, "B&B Guest"));
        bench.SelectRow(QStringLiteral("UID-18"));
        bench.w->findChild<ChatsListPanel *>()->CloseChat();
        QMessageBox *box = openQuestion();
        QVERIFY(box);
        // In Qt button text a single & marks a shortcut, so the one in the name is doubled to be
        // shown as it is.
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Close Chat With B&&B Guest"));
        box->button(QMessageBox::Cancel)->click();
        QVERIFY(bench.sent.isEmpty());
        // Still 7, so cancelling leaves the chat in my hands.
        QCOMPARE(ChatsBench::Chat("UID-18")->TalkingToConnection, 7);

        bench.SelectRow(QStringLiteral("UID-17"));
        bench.w->findChild<ChatsListPanel *>()->CloseChat();
        box = openQuestion();
        QVERIFY(box);
        // The chat ends between question and answer. The same box is clicked afterwards, so it
        // must outlive the chat, and the answer has to find the chat gone and send nothing.
        feed("@CEND:UID-17");
        box->defaultButton()->click();
        QVERIFY(bench.sent.isEmpty());
    }

    void closingReleasesBusyAndTheLastClosesTheWindow()
    {
        RecordingChatWindow chatWindow(bench.w->ChatWindows(), true);
        // Three chats are just enough to be busy, so closing the first brings the count to 2 and
        // releases the state.
        g().AutoBusyNumber = 3;
        g().AutoBusyActive = true;
        g().MyStatus = 1;
        for (int c : {17, 18, 19})
            feed(chatevents::inState("mine", c, QStringLiteral("V%1").arg(c)));
        auto closeRow = [this](const QString &uid) {
            bench.SelectRow(uid);
            bench.w->findChild<ChatsListPanel *>()->CloseChat();
            QMessageBox *box = openQuestion();
            QVERIFY(box);
            box->defaultButton()->click();
        };
        closeRow("UID-17");
        // The order matters to the comparison: the chat is closed first, and only then does the
        // lower count send the status back to 0.
        QCOMPARE(bench.sent, (QStringList{"@CLOSECHAT:17", "@STATUS:0"}));
        QVERIFY(!g().AutoBusyActive);
        closeRow("UID-18");
        // One chat of mine is left, so the window stays. Closed chats remain listed with holder 0,
        // as closing() shows, so the window goes with my last chat and not with the last row.
        QVERIFY(chatWindow.open);
        closeRow("UID-19");
        QVERIFY(!chatWindow.open);
        QVERIFY(chatWindow.calls.contains(QStringLiteral("Close")));
    }

    void rowMenu_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("items"); // name=enabled
        const QString start = "miStartChat=", monitor = "miMonitorChat=", close = "miCloseChat=";
        // The state is wrapped in QByteArray before comparing, because == on two char pointers
        // compares addresses and not text.
        for (const char *state : {"waiting", "mine", "another", "third", "byme"})
            QTest::addRow("no rights, %s", state)
                << "" << state
                << QStringList{close +
                               (QByteArray(state) == "waiting" || QByteArray(state) == "mine" ? "1" : "0")};
        QTest::newRow("chat, waiting") << "chat"
                                       << "waiting" << QStringList{start + "1", close + "1"};
        QTest::newRow("chat, another's") << "chat"
                                         << "another" << QStringList{start + "0", close + "0"};
        QTest::newRow("train, another's") << "train"
                                          << "another" << QStringList{monitor + "1", close + "1"};
        QTest::newRow("train, mine") << "train"
                                     << "mine" << QStringList{monitor + "0", close + "1"};
        QTest::newRow("both, mine") << "chat train"
                                    << "mine" << QStringList{start + "1", monitor + "0", close + "1"};
        QTest::newRow("both, another's") << "chat train"
                                         << "another" << QStringList{start + "0", monitor + "1", close + "1"};
        QTest::newRow("both, monitored by a third")
            << "chat train"
            << "third" << QStringList{start + "0", monitor + "0", close + "0"};
        QTest::newRow("both, monitored by me")
            << "chat train"
            << "byme" << QStringList{start + "0", monitor + "1", close + "1"};
    }

    void rowMenu()
    {
        QFETCH(QString, rights);
        QFETCH(QString, state);
        QFETCH(QStringList, items);
        g().CanChat = rights.contains("chat");
        g().CanTrain = rights.contains("train");
        feed(chatevents::inState(state, 17, "Tom & Jerry"));
        bench.SelectRow("UID-17");
        QMenu menu;
        bench.w->findChild<ChatsListPanel *>()->ListChats_ConstructContextualMenu(menu);
        QStringList got;
        // Items are matched by object name, since the text of the start item changes with the
        // visitor. Their order is compared as well.
        for (QAction *a : menu.actions())
            got << a->objectName() + "=" + (a->isEnabled() ? "1" : "0");
        QCOMPARE(got, items);
        // The start item comes first when it exists. Its & is doubled, as on the closing button.
        if (g().CanChat)
            QCOMPARE(menu.actions().first()->text(), QStringLiteral("Start Chatting To: Tom && Jerry"));
    }

    // A waiting chat is only asked for with @CHAT, and the window stays untouched. My own chat is
    // made current and shown at once. One the visitor has left opens the window without making the
    // chat current, and another operator's does nothing.
    void doubleClick_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("window");
        QTest::newRow("left") << "left" << QStringList{} << QStringList{"Open", "Show"};
        QTest::newRow("waiting") << "waiting" << QStringList{"@CHAT:17"} << QStringList{};
        QTest::newRow("mine") << "mine" << QStringList{}
                              << QStringList{"Open", "SetCurrentChat Alice asked", "StartChat", "Show"};
        QTest::newRow("another's") << "another" << QStringList{} << QStringList{};
    }

    void doubleClick()
    {
        QFETCH(QString, state);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, window);
        RecordingChatWindow chatWindow(bench.w->ChatWindows());
        g().CanChat = true;
        // "left" starts as another operator's chat, which alone would do nothing, so that row
        // shows that the visitor's leaving is what opens the window.
        feed(chatevents::inState(state == QLatin1String("left") ? "another" : state));
        ChatsBench::Chat("UID-17")->ChatSession.IsFinishedByVisitor = state == QLatin1String("left");
        bench.SelectRow("UID-17");
        bench.w->findChild<ChatsListPanel *>()->ListChats_DoubleClick();
        QCOMPARE(bench.sent, sent);
        QCOMPARE(chatWindow.calls, window);
    }

    // Walks one chat over the limits at 29, 30 and 60 seconds, calling UpdateChatsWaiting()
    // directly in place of the timer's tick.
    void waitingInTheList()
    {
        g().NotificationChat30 = true;
        // May take chats, as the settings' defaults have it: the notice comes with its Take.
        g().CanChat = true;
        feed(chatevents::inState("waiting"));
        // Carol is already being talked to and does not count as waiting: the timer stops at the
        // end although her chat is still listed.
        feed(chatevents::inState("mine", 18, "Carol"));
        auto *model = qobject_cast<QStandardItemModel *>(bench.w->ListChats()->model());
        now = now.addSecs(29);
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        QCOMPARE(model->item(0, 2)->text(), QStringLiteral("29 Seconds"));
        // Next to the readable text the cell keeps the plain number of seconds under its own role.
        QCOMPARE(model->item(0, 2)->data(ChatsListPanel::CellTagRole).toString(), QStringLiteral("29"));
        bench.Settle(0);
        // 29 + 1 = 30: the first second at which the notice is due and the cell turns green.
        now = now.addSecs(1);
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        bench.Settle(1);
        QCOMPARE(bench.server->notifications.first().summary, QStringLiteral("Chat Waiting"));
        QCOMPARE(bench.server->notifications.first().body, QStringLiteral("Alice Is Waiting"));
        QVERIFY(bench.server->notifications.first().actions.contains(QStringLiteral("take")));
        QCOMPARE(bench.sounds, QStringList{"chatreq"});
        QCOMPARE(bench.w->findChild<ChatsListPanel *>()->ListChats_CellBackgroundPaint(0, 2),
                 QColor(0x00, 0xFF, 0x00));
        now = now.addSecs(30);
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        QCOMPARE(bench.w->findChild<ChatsListPanel *>()->ListChats_CellBackgroundPaint(0, 2),
                 QColor(0xFF, 0x00, 0x00));
        // Still one notification at 60 seconds: the notice is given once per chat, not at each
        // update.
        bench.Settle(1);
        QVERIFY(bench.w->WaitingTimer().isActive());
        // Taken: the next tick finds nobody waiting and stops.
        ChatsBench::Chat("UID-17")->TalkingToConnection = 7;
        // Setting the holder by hand does not stop the timer; the update does, once it finds
        // nobody waiting.
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        QVERIFY(!bench.w->WaitingTimer().isActive());
    }

    // Two reasons for passing the 30 seconds without a notice.
    void noNoticeWhenOffOrLeft_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("left");
        QTest::newRow("setting off") << false << false;
        QTest::newRow("visitor left") << true << true;
    }

    void noNoticeWhenOffOrLeft()
    {
        QFETCH(bool, setting);
        QFETCH(bool, left);
        g().NotificationChat30 = setting;
        feed(chatevents::inState("waiting"));
        ChatsBench::Chat("UID-17")->ChatSession.IsFinishedByVisitor = left;
        now = now.addSecs(31);
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        // The chat is marked as notified although nothing was shown. This is why switching the
        // setting on afterwards brings no late notice at 41 seconds.
        QVERIFY(ChatsBench::Chat("UID-17")->Notified30);
        g().NotificationChat30 = true;
        now = now.addSecs(10);
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        bench.Settle(0);
        // A chat without a holder keeps the timer running, even when its visitor has left.
        QVERIFY(bench.w->WaitingTimer().isActive());
    }

    void waitingOnTheBoard()
    {
        QVERIFY(showBoard());
        feed(chatevents::inState("waiting", 12, "Alice"));
        // Pins the start of the wait to the test's time, so 75 seconds later the text is exactly
        // "1 Minute 15 Seconds".
        ChatsBench::Chat("UID-12")->ConnectedDate = now;
        const auto page = std::make_shared<QString>();
        // The box must be in the page before the update, since the script can only fill one that
        // exists. The page builds on its own time, hence the polling.
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(bench.w->HTMLChatsList()->View(), page, "id=\"wait12\""), 10000);
        now = now.addSecs(75);
        QCOMPARE(ChatsListPanel::WaitingScript(*ChatsBench::Chat("UID-12")),
                 QStringLiteral("updateWaiting('12','1 Minute 15 Seconds',75);"));
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(bench.w->HTMLChatsList()->View(), page, "1 Minute 15 Seconds"),
                                 10000);
        // Uses the page text kept by the poll that succeeded. At 75 seconds the chat is past the
        // 60-second mark and carries that class.
        QVERIFY(page->contains(QStringLiteral("waitingchat60")));
    }

    // The visitor of 17 left while waiting and came back: the new chat's waiting time goes into
    // the new box, the left one's into its own.
    void aLeftAndANewChatOfOneConnectionOnTheBoard()
    {
        QVERIFY(showBoard());
        feed(chatevents::inState("waiting"));
        feed("@MESSAGE:17\nVisitor has left the conversation.");
        QVERIFY(ChatsBench::Chat("UID-17")->ChatSession.IsFinishedByVisitor);
        // The gap gives the two chats different ages: the new one will be at 75 seconds when the
        // left one is at 100 + 75 = 175.
        now = now.addSecs(100);
        feed(chatevents::cev(Chat{QStringLiteral("UID-17b")}));
        QCOMPARE(modGlobals::ChattingVisitors->ListCount(), 2);
        const auto page = std::make_shared<QString>();
        // Both chats are on connection 17, so the second one's box gets the suffix _2; with the
        // same id, one chat's time would land in the other's box.
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(bench.w->HTMLChatsList()->View(), page, "id=\"wait17_2\""), 10000);
        now = now.addSecs(75);
        QCOMPARE(ChatsListPanel::WaitingScript(*ChatsBench::Chat("UID-17b")),
                 QStringLiteral("updateWaiting('17_2','1 Minute 15 Seconds',75);"));
        bench.w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        const auto text = [this](const char *id) {
            return RunScript(*bench.w->HTMLChatsList()->View(),
                             QStringLiteral("document.getElementById('%1').innerText").arg(QLatin1String(id)))
                .toString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(text("wait17_2"), QStringLiteral("1 Minute 15 Seconds"), 10000);
        // 175 seconds are 2 minutes 55 seconds, so the left chat goes on counting in its own box.
        QCOMPARE(text("wait17"), QStringLiteral("2 Minutes 55 Seconds"));
    }
};

// A request nobody answers, from the fake server through the real main window on a fixed clock:
// the request's notice, "Chat Waiting" once at 30 seconds, the waiting cell green then red at 60,
// and one chat waiting all along.
class TestWaitingJourney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void anUnansweredRequest()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        ChatsBench bench;
        QVERIFY(bench.Start());
        bench.Open();
        bench.w.reset(); // this one talks to the fake chat server instead
        modGlobals::Globals->NotificationChat30 = true;
        // Declared before the clock, which holds a reference to it, so it is destroyed after the
        // clock.
        QDateTime now = QDateTime::currentDateTime();
        const ScopedClock clock([&now] { return now; });
        FakeServer server;
        QVERIFY(server.ListenPlain());
        // The request is the last thing the script sends; the step after it only expects, so
        // whatever happens later comes from the client's own timer.
        FakeScript script = FakeScript::FullLogin();
        script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
            .Pause(100)
            .Send(cev(Chat{}))
            .Send(QStringLiteral("@CHAT:17:shop.example:Alice:"))
            .Expect(QStringLiteral("@NEVER"));
        const auto window = ChatsBench::OnServer(server, script);
        MainWindow &w = *window;
        // The bench's own window is gone, so this window's sounds are recorded by hand. Everything
        // but a chat request is noted as "chatline".
        QObject::connect(w.findChild<ChatAlertsPanel *>()->Sounds(), &SoundPlayer::played, &w,
                         [&bench](SoundPlayer::Sound s) {
                             bench.sounds
                                 << (s == SoundPlayer::Sound::ChatRequest ? QStringLiteral("chatreq")
                                                                          : QStringLiteral("chatline"));
                         });
        // The count is checked in two places at once, the dock badge and the window title.
        const auto oneWaiting = [&w] {
            return w.findChild<ChatAlertsPanel *>()->DockBadge()->Count() == 1 &&
                   w.windowTitle().startsWith(QStringLiteral("(1) "));
        };
        const auto waitingCell = [&w] { return w.ListChats()->Cell(0, 2); };

        QTRY_COMPARE_WITH_TIMEOUT(bench.server->notifications.size(), 1, 10000);
        QCOMPARE(bench.server->notifications.first().summary,
                 QStringLiteral("New Chat Request On shop.example"));
        QCOMPARE(bench.server->notifications.first().body, QStringLiteral("Alice Wants To Chat"));
        QTRY_VERIFY(oneWaiting());
        // The chat event and the request for connection 17 must end up as one row, not two.
        QCOMPARE(w.ListChats()->model()->rowCount(), 1);
        QCOMPARE(w.ListChats()->RowTag(0), QStringLiteral("UID-17"));
        QVERIFY(w.WaitingTimer().isActive());

        // The timer's own ticks count on the fixed clock.
        now = now.addSecs(30);
        // Nobody calls UpdateChatsWaiting() here: the running timer has to notice the new time, so
        // the test waits for it with a limit.
        QTRY_COMPARE_WITH_TIMEOUT(bench.server->notifications.size(), 2, 5000);
        const FakeNotifications::Shown waiting = bench.server->notifications.last();
        QCOMPARE(waiting.summary, QStringLiteral("Chat Waiting"));
        QCOMPARE(waiting.body, QStringLiteral("Alice Is Waiting"));
        QVERIFY(waiting.actions.contains(QStringLiteral("take")));
        // The request and the waiting notice play the same sound, which makes two in all.
        QTRY_COMPARE(bench.sounds, (QStringList{"chatreq", "chatreq"}));
        QTRY_COMPARE(waitingCell(), QStringLiteral("30 Seconds"));
        QCOMPARE(w.findChild<ChatsListPanel *>()->ListChats_CellBackgroundPaint(0, 2),
                 QColor(0x00, 0xFF, 0x00));
        QVERIFY(oneWaiting());

        now = now.addSecs(30);
        // At exactly 60 seconds the text is "1 Minute", with no seconds part.
        QTRY_COMPARE_WITH_TIMEOUT(waitingCell(), QStringLiteral("1 Minute"), 5000);
        QCOMPARE(w.findChild<ChatsListPanel *>()->ListChats_CellBackgroundPaint(0, 2),
                 QColor(0xFF, 0x00, 0x00));
        // Further ticks: no second "Chat Waiting", still one chat waiting.
        QTest::qWait(1200);
        QCOMPARE(bench.server->notifications.size(), 2);
        QCOMPARE(bench.sounds.size(), 2);
        QVERIFY(oneWaiting());
        QVERIFY(w.WaitingTimer().isActive());
        // The client never took the chat, so the request stayed unanswered to the end.
        QVERIFY(server.AllReceived().filter(QStringLiteral("@CHAT:17")).isEmpty());
        w.close();
    }
};

BRELVO_WIDGET_TEST_MAIN2(TestChatConversation, TestWaitingJourney)
#include "test_chatconversation.moc"
