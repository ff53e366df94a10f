// What waits for the operator, and what the notifications tell him of it, across lost connections
// and at the client's start, in the running client: the real main window on the fake server, the
// fake notification server on a private bus, the operator's clock held so that a pause is as long
// as the row says. A chat that is his in a session's first list and has no line from him waits and
// is counted, marked and told of; its wait and its one reminder do not start again at a login; a
// reminder is not lost to the chat in front of him; a chat in the queue has one request notice,
// which goes when the chat leaves the queue or the session ends and comes back, silent, when the
// chat is still there after the login. Every row types on after the moment that matters and reads
// the wire.
#include <QApplication>
#include <QFont>
#include <QSignalSpy>
#include <optional>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "platform/desktopbus.h"
#include "platform/soundplayer.h"
#include "support/chatevents.h"
#include "support/chatwindowserver.h"
#include "support/fakelogind.h"
#include "support/fakenotifications.h"
#include "support/fakeserver.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/listbox.h"
#include "ui/main/mainwindow.h"

using chatevents::inState;

namespace {

struct Visitor
{
    qint64 connection;
    QString name;
    QString Uid() const { return QStringLiteral("UID-%1").arg(connection); }
};

const Visitor kAlice{17, QStringLiteral("Alice")};
const Visitor kBert{18, QStringLiteral("Bert")};
const Visitor kCleo{19, QStringLiteral("Cleo")};
const Visitor kDan{20, QStringLiteral("Dan")};

QString Greeting(const Visitor &v)
{
    return QStringLiteral("Hello %1. My name is Eve how can I help you?").arg(v.name);
}

// A session's login up to its chats list: the rights to take chats and site 1.
FakeScript LoggedIn()
{
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")});
    script.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + chatserver::SiteRecord());
    return script;
}

// A chats list: each visitor's chat in the state given ("mine", "waiting", "another").
QString ListOfChats(const QList<std::pair<QString, Visitor>> &chats)
{
    QStringList records;
    for (const auto &[state, v] : chats)
        records << inState(state, v.connection, v.name).mid(QStringLiteral("@CEV:").size());
    return QStringLiteral("@VISITORS:") + records.join(QChar(27));
}

// The first session, then one after each of drops lost connections, each giving that chats list;
// every session but the last ends when the client sends "@MARK".
QList<FakeScript> Sessions(const FakeScript &first, int drops, const QString &list)
{
    QList<FakeScript> sessions{first};
    for (int n = 1; n <= drops; ++n) {
        FakeScript again = LoggedIn();
        again.Send(list);
        if (n < drops)
            again.Expect(QStringLiteral("@MARK")).Close();
        else
            again.Expect(QStringLiteral("@NEVER"));
        sessions << again;
    }
    return sessions;
}

// The first session: no chat at the login, then Alice asks and the operator takes her chat.
FakeScript AliceTaken()
{
    FakeScript script = chatserver::UpToTheRequest({QStringLiteral("@VISITORS:")});
    chatserver::Accepting(script);
    script.Expect(QStringLiteral("@GETCHATVISIT:"));
    return script;
}

// v asks to chat.
void Asks(FakeScript &script, const Visitor &v)
{
    script.Send(inState(QStringLiteral("waiting"), v.connection, v.name))
        .Send(QStringLiteral("@CHAT:%1:shop.example:%2:").arg(v.connection).arg(v.name));
}

// The chat record ("@CURRENTCHAT") of v's chat: the visitor's line, and Eve's when she answered.
QString CurrentLines(const Visitor &v, bool answered)
{
    const QString esc(QChar(27));
    QString lines = QStringLiteral("2024-03-01 10:00:05\t0\tHello");
    if (answered)
        lines += QStringLiteral("\r2024-03-01 10:00:09\t1\tHi, what can I do?");
    return QStringLiteral("@CURRENTCHAT:%1\n7:203.0.113.5:\t%2\tEve\t2024-03-01 10:00:00\t\t")
               .arg(v.connection)
               .arg(v.name) +
           esc + lines + esc + esc;
}

} // namespace

class TestWaitingDrops : public QObject
{
    Q_OBJECT
    using Chat = std::shared_ptr<clsChattingVisitor>;

    chatserver::MainWindowOnServer m_chat;
    std::unique_ptr<FakeServer> &m_server = m_chat.server;
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<QDBusConnection> m_client;
    std::unique_ptr<FakeNotifications> m_notifications;
    std::unique_ptr<BadgeSpy> m_badge;
    // The operator's clock: the system's until held; then it moves only by Pause.
    std::shared_ptr<QDateTime> m_now = std::make_shared<QDateTime>();
    std::optional<ScopedClock> m_clock;

    static Chat ChatOf(const Visitor &v)
    {
        return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(v.Uid());
    }
    static WindowChats &Window() { return *WindowChats::Instance(); }
    static QStringList WaitingForHim()
    {
        QStringList names;
        for (const auto &chat : modGlobals::ChattingVisitors->WaitingFor(modGlobals::Globals->MyConnection))
            names << chat->Name;
        return names;
    }

    void HoldClock() { *m_now = QDateTime::currentDateTime(); }
    // A pause of the operator's: long ones pass on his clock, with the event loop running a moment.
    void Pause(int ms)
    {
        *m_now = m_now->addMSecs(ms);
        QTest::qWait(600);
    }

    // Keys as a person types them, each to whatever has the keyboard when it is pressed.
    static void Type(const QString &text, Qt::Key key = Qt::Key_unknown,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        for (const QChar c : text) {
            QWidget *to = QApplication::focusWidget();
            QVERIFY2(to, "nothing has the keyboard");
            QTest::keyClick(to, c.toLatin1(), Qt::NoModifier, 30);
        }
        if (key != Qt::Key_unknown) {
            QWidget *to = QApplication::focusWidget();
            QVERIFY2(to, "nothing has the keyboard");
            QTest::keyClick(to, key, modifiers, 30);
        }
    }
    // The lines the server read for one visitor on the connection given (-1: every connection).
    QStringList LinesTo(const Visitor &v, int connection = -1) const
    {
        const QString prefix = QStringLiteral("@SENDTO:%1\t").arg(v.connection);
        const QStringList received =
            connection < 0 ? m_server->AllReceived() : m_server->ConnectionAt(connection).received;
        QStringList lines;
        for (const QString &command : received) {
            if (command.startsWith(prefix))
                lines << command.mid(prefix.size());
        }
        return lines;
    }

    // The notifications whose title is summary and whose body names v; open ones only when asked.
    QList<FakeNotifications::Shown> Notices(const QString &summary, const Visitor &v,
                                            bool openOnly = false) const
    {
        QList<FakeNotifications::Shown> found;
        for (const auto &n : m_notifications->notifications) {
            if (n.summary.startsWith(summary) && n.body.contains(v.name) && !(openOnly && n.closed))
                found << n;
        }
        return found;
    }
    // The open notifications that offer v's chat to be taken.
    int OpenRequests(const Visitor &v) const
    {
        int open = 0;
        for (const auto &n : m_notifications->notifications) {
            if (!n.closed && n.actions.contains(QStringLiteral("take")) && n.body.contains(v.name))
                ++open;
        }
        return open;
    }
    int SoundsPlayed(const QSignalSpy &played) const { return int(played.size()); }

    // The session's first chats list is in on connection n (counted from 0).
    void NextSession(int n)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server->ConnectionCount() > n &&
                m_server->ConnectionAt(n).received.contains(QStringLiteral("@STARTCHATEVENTS")),
            kStuckMs);
    }

    // Alice's chat taken and answered, the clock held: she waits no more, and his keys are in her input.
    void AliceAnswered()
    {
        m_chat.Start();
        WindowChats &chat = m_chat.Take();
        QTRY_VERIFY_WITH_TIMEOUT(chat.txtChat()->hasFocus(), 10000);
        HoldClock();
        Type(QString(), Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("Let me see"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Let me see"}, 5000);
    }
    // The notification's Take on v's chat in the queue, while he writes to Alice, once the notice
    // is up.
    void TakeFromTheNotice(const Visitor &v)
    {
        const QString key = QStringLiteral("@CHAT:%1").arg(v.connection);
        QTRY_VERIFY_WITH_TIMEOUT(m_chat.window->findChild<ChatAlertsPanel *>()->NamedChat(key), 10000);
        m_chat.window->findChild<ChatTakingPanel *>()->NotificationActivated(QStringLiteral("take"), key);
    }
    // The same, and he presses Shift in Alice's chat before the server's acceptance, held until
    // then (chatserver::AcceptingWhenLetGo), comes: it no longer answers his act, and v waits for
    // him beside her.
    void TakeWhileWriting(const Visitor &v)
    {
        TakeFromTheNotice(v);
        Type(QString(), Qt::Key_Shift);
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@LETGO:%1").arg(v.connection)));
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(v) && ChatOf(v)->WaitsFor(modGlobals::Globals->MyConnection), 10000);
    }
    // The main window's row of the chat, double-clicked.
    void OpenFromTheMainList(const Visitor &v)
    {
        MainWindow &main = *m_chat.window;
        main.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
        ListBox &list = *main.ListChats();
        int row = -1;
        QTRY_VERIFY_WITH_TIMEOUT((row = RowOf(v)) >= 0, 5000);
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Window().GetCurrentChat() == ChatOf(v), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
    }
    int RowOf(const Visitor &v) const
    {
        ListBox &list = *m_chat.window->ListChats();
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            if (list.RowTag(r) == v.Uid())
                return r;
        }
        return -1;
    }
    bool MarkedInMainList(const Visitor &v) const
    {
        const int row = RowOf(v);
        return row >= 0 &&
               m_chat.window->ListChats()->model()->index(row, 0).data(Qt::FontRole).value<QFont>().bold();
    }
    int Badge() const { return m_badge->updates.isEmpty() ? 0 : int(m_badge->updates.last().count); }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        chatserver::FreshOperator(QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?"));
        modGlobals::Globals->NotificationChat = true;
        modGlobals::Globals->NotificationChat30 = true;
        m_bus = std::make_unique<PrivateBus>();
        if (!m_bus->Start())
            QFAIL(qPrintable(m_bus->Error()));
        m_client = std::make_unique<QDBusConnection>(m_bus->Connect(QStringLiteral("drops-client")));
        DesktopBus::SetSession(m_client.get());
        m_notifications = std::make_unique<FakeNotifications>(m_bus->Connect(QStringLiteral("drops-server")),
                                                              QStringList{"actions", "body", "sound"});
        QVERIFY(m_notifications->Register());
        m_badge = std::make_unique<BadgeSpy>(m_bus->Connect(QStringLiteral("drops-badge")));
        *m_now = QDateTime();
        m_clock.emplace([now = m_now] { return now->isValid() ? *now : QDateTime::currentDateTime(); });
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->ListenPlain());
    }
    void cleanup()
    {
        m_chat.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_clock.reset();
        m_badge.reset();
        m_notifications.reset();
        DesktopBus::SetSession(nullptr);
        m_client.reset();
        m_bus.reset();
    }

    // His Take on Bert went out and the connection dropped before the acceptance; the next list
    // gives Bert to him. Bert waits (after Cleo, who waited before the drop, whatever the list's
    // order), marked, counted and told of; Alice, answered, does not. Cleo's notice and the offer
    // of Dan's transfer went with the connection and are not told again. The notice's action shows
    // Bert, and his line goes to Bert.
    void aChatTakenAcrossTheDropWaits_data()
    {
        QTest::addColumn<bool>("cleoWaited");
        QTest::newRow("taken as the connection dropped") << false;
        QTest::newRow("taken as the connection dropped, Cleo waiting before") << true;
    }
    void aChatTakenAcrossTheDropWaits()
    {
        QFETCH(bool, cleoWaited);
        FakeScript first = AliceTaken();
        if (cleoWaited) {
            Asks(first, kCleo);
            chatserver::AcceptingWhenLetGo(first, kCleo.connection, kCleo.name);
        }
        first.Send(inState(QStringLiteral("another"), kDan.connection, kDan.name))
            .Send(QStringLiteral("@TRANSFER:20:9"));
        Asks(first, kBert);
        first.Expect(QStringLiteral("@CHAT:18")).Close();
        QList<std::pair<QString, Visitor>> given{{"mine", kBert}, {"mine", kAlice}, {"another", kDan}};
        if (cleoWaited)
            given.append({"mine", kCleo});
        m_server->SetScripts(Sessions(first, 1, ListOfChats(given)));

        AliceAnswered();
        if (cleoWaited) {
            TakeWhileWriting(kCleo);
            QTRY_COMPARE_WITH_TIMEOUT(Notices(QStringLiteral("Chat Waiting For You"), kCleo, true).size(), 1,
                                      5000);
        }
        QTRY_COMPARE_WITH_TIMEOUT(OpenRequests(kDan), 1, 5000);
        TakeFromTheNotice(kBert);
        NextSession(1);
        QTRY_COMPARE_WITH_TIMEOUT(OpenRequests(kDan), 0, 5000);

        const QStringList waiting = cleoWaited ? QStringList{"Cleo", "Bert"} : QStringList{"Bert"};
        QCOMPARE(WaitingForHim(), waiting);
        QTRY_VERIFY_WITH_TIMEOUT(MarkedInMainList(kBert), 5000);
        QVERIFY(!MarkedInMainList(kAlice));
        QTRY_COMPARE_WITH_TIMEOUT(Badge(), int(waiting.size()), 5000);
        QVERIFY2(m_chat.window->windowTitle().startsWith(QStringLiteral("(%1) ").arg(waiting.size())),
                 qPrintable(m_chat.window->windowTitle()));
        QTRY_COMPARE_WITH_TIMEOUT(Notices(QStringLiteral("Chat Waiting For You"), kBert, true).size(), 1,
                                  5000);
        QCOMPARE(Notices(QStringLiteral("Chat Waiting"), kCleo, true).size(), 0);
        QCOMPARE(Notices(QStringLiteral("Chat Waiting"), kAlice).size(), 0);

        const auto notice = Notices(QStringLiteral("Chat Waiting For You"), kBert).first();
        m_notifications->InvokeAction(notice.id, QStringLiteral("show"));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Window().GetCurrentChat() == ChatOf(kBert), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        Type(QStringLiteral(" Hi"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert, 1), QStringList{Greeting(kBert) + " Hi"}, 5000);
        QCOMPARE(LinesTo(kAlice), QStringList{"Let me see"});
        QCOMPARE(LinesTo(kCleo), QStringList());
        QCOMPARE(WaitingForHim(), cleoWaited ? QStringList{"Cleo"} : QStringList());
        QCOMPARE(OpenRequests(kDan), 0);
    }

    // At the client's start the list gives him three chats: Alice's lines hold one of his, Bert's
    // only the visitor's, Cleo's have not come. Bert and Cleo wait, counted and marked; 30 seconds
    // later one notice reminds of both, and its action shows Bert, the earlier.
    void chatsHisAtTheStartWait()
    {
        FakeScript script = LoggedIn();
        script.Send(ListOfChats({{"mine", kAlice}, {"mine", kBert}, {"mine", kCleo}}))
            .Send(CurrentLines(kAlice, true))
            .Send(CurrentLines(kBert, false))
            .Expect(QStringLiteral("@NEVER"));
        m_server->SetScript(script);
        HoldClock();
        m_chat.Start();
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kBert) && ChatOf(kBert)->ChatSession.ListCount() > 0, kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(WaitingForHim(), (QStringList{"Bert", "Cleo"}), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Badge(), 2, 5000);
        QVERIFY2(m_chat.window->windowTitle().startsWith(QStringLiteral("(2) ")),
                 qPrintable(m_chat.window->windowTitle()));
        QTRY_VERIFY_WITH_TIMEOUT(MarkedInMainList(kBert) && MarkedInMainList(kCleo), 5000);
        QVERIFY(!MarkedInMainList(kAlice));

        Pause(29000);
        QCOMPARE(Notices(QStringLiteral("2 Chats Waiting"), kBert).size(), 0);
        Pause(1500);
        QTRY_COMPARE_WITH_TIMEOUT(Notices(QStringLiteral("2 Chats Waiting"), kBert).size(), 1, 3000);
        const auto reminder = Notices(QStringLiteral("2 Chats Waiting"), kBert).first();
        QVERIFY2(reminder.body.contains(kCleo.name), qPrintable(reminder.body));
        QCOMPARE(Notices(QStringLiteral("Chat Waiting"), kCleo).size(), 0);
        m_notifications->InvokeAction(reminder.id, QStringLiteral("show"));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Window().GetCurrentChat() == ChatOf(kBert), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        Type(QStringLiteral(" Hi"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), QStringList{Greeting(kBert) + " Hi"}, 5000);
        QCOMPARE(WaitingForHim(), QStringList{"Cleo"});
        QCOMPARE(LinesTo(kAlice), QStringList());
    }

    // At the start Alice and Bert wait, Alice's lines still to come. The operator opens Bert's chat
    // and types; Alice's lines arrive, holding one of his: she waits no more, and the window's title,
    // the badge and the main list follow at once. His line goes to Bert.
    void linesThatComeLaterEndTheWait()
    {
        FakeScript script = LoggedIn();
        script.Send(ListOfChats({{"mine", kAlice}, {"mine", kBert}}))
            .Expect(QStringLiteral("@MARK"))
            .Send(CurrentLines(kAlice, true))
            .Expect(QStringLiteral("@NEVER"));
        m_server->SetScript(script);
        m_chat.Start();
        QTRY_COMPARE_WITH_TIMEOUT(WaitingForHim(), (QStringList{"Alice", "Bert"}), kStuckMs);
        OpenFromTheMainList(kBert);
        QCOMPARE(Window().windowTitle(), QStringLiteral("(2) Chats"));
        Type(QStringLiteral(" I can"));

        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_COMPARE_WITH_TIMEOUT(WaitingForHim(), QStringList{"Bert"}, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Window().windowTitle(), QStringLiteral("(1) Chats"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(Badge(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!MarkedInMainList(kAlice), 5000);
        QCOMPARE(Window().GetCurrentChat(), ChatOf(kBert));
        Type(QStringLiteral(" help"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), QStringList{Greeting(kBert) + " I can help"}, 5000);
        QCOMPARE(LinesTo(kAlice), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(Window().windowTitle(), QStringLiteral("Chats"), 5000);
    }

    // Bert begins to wait; the connection drops and comes back, again and again, the pauses between
    // on the operator's clock. One "Chat Waiting" reminds of him, 30 seconds after he began to wait
    // and not before, whatever the drops; none after. Meanwhile the operator writes to Alice.
    void oneReminderAcrossDrops_data()
    {
        QTest::addColumn<int>("everyMs");
        QTest::newRow("three drops 35 s apart") << 35000;
        QTest::newRow("three drops 10 s apart") << 10000;
    }
    void oneReminderAcrossDrops()
    {
        QFETCH(int, everyMs);
        constexpr int kDrops = 3;
        FakeScript first = AliceTaken();
        Asks(first, kBert);
        chatserver::AcceptingWhenLetGo(first, kBert.connection, kBert.name);
        first.Expect(QStringLiteral("@MARK")).Close();
        m_server->SetScripts(Sessions(first, kDrops, ListOfChats({{"mine", kAlice}, {"mine", kBert}})));

        AliceAnswered();
        TakeWhileWriting(kBert);
        int waited = 0;
        for (int n = 1; n <= kDrops; ++n) {
            Pause(everyMs);
            waited += everyMs;
            QTRY_COMPARE_WITH_TIMEOUT(Notices(QStringLiteral("Chat Waiting"), kBert).size() -
                                          Notices(QStringLiteral("Chat Waiting For You"), kBert).size(),
                                      waited >= 30000 ? 1 : 0, 2000);
            QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
            NextSession(n);
            QVERIFY(ChatOf(kBert)->WaitsFor(modGlobals::Globals->MyConnection));
        }

        OpenFromTheMainList(kAlice);
        Type(QString(), Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("Found it"));
        Pause(60000);
        Type(QString(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice, kDrops), QStringList{"Found it"}, 5000);
        QCOMPARE(Notices(QStringLiteral("Chat Waiting"), kBert).size() -
                     Notices(QStringLiteral("Chat Waiting For You"), kBert).size(),
                 1);
        QCOMPARE(LinesTo(kBert), QStringList());
    }

    // Bert waits beside Alice. The operator shows him with Ctrl+J at 25 s and is still looking at
    // him when the reminder falls due at 30 s: it waits until he goes back to Alice at 31 s, and
    // comes then. With the reminders off, none comes at all.
    void aReminderComesOnceTheChatIsLeft_data()
    {
        QTest::addColumn<bool>("reminders");
        QTest::newRow("reminders on") << true;
        QTest::newRow("reminders off") << false;
    }
    void aReminderComesOnceTheChatIsLeft()
    {
        QFETCH(bool, reminders);
        modGlobals::Globals->NotificationChat30 = reminders;
        FakeScript script = AliceTaken();
        Asks(script, kBert);
        chatserver::AcceptingWhenLetGo(script, kBert.connection, kBert.name);
        script.Expect(QStringLiteral("@NEVER"));
        m_server->SetScript(script);
        const auto reminded = [this] {
            return Notices(QStringLiteral("Chat Waiting"), kBert).size() -
                   Notices(QStringLiteral("Chat Waiting For You"), kBert).size();
        };

        AliceAnswered();
        TakeWhileWriting(kBert);
        QTRY_VERIFY_WITH_TIMEOUT(Window().ListChatIndex(kBert.Uid()) >= 0, 10000);
        Pause(25000);
        Type(QString(), Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(Window().GetCurrentChat(), ChatOf(kBert));
        Pause(6000);
        QTest::qWait(600);
        QCOMPARE(reminded(), 0);

        const QRect rect = Window().ListChats()->visualItemRect(
            Window().ListChats()->topLevelItem(Window().ListChatIndex(kAlice.Uid())));
        QTest::mouseClick(Window().ListChats()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(Window().GetCurrentChat(), ChatOf(kAlice));
        QTRY_COMPARE_WITH_TIMEOUT(reminded(), reminders ? 1 : 0, 3000);
        Window().txtChat()->setFocus();
        Type(QStringLiteral("Found it"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), (QStringList{"Let me see", "Found it"}), 5000);
        Pause(60000);
        QCOMPARE(reminded(), reminders ? 1 : 0);
        QCOMPARE(LinesTo(kBert), QStringList());
        QVERIFY(ChatOf(kBert)->WaitsFor(modGlobals::Globals->MyConnection));
    }

    // Bert asks while the operator writes to Alice: one request notice, and 30 seconds later the
    // "Chat Waiting" notice in its place. Then his chat leaves the queue, or the connection drops:
    // the notice goes; a request still there after the login is told again, silently, and stays
    // the only one. The operator types on to Alice throughout; the wire says where it went.
    void aRequestHasOneNotice_data()
    {
        QTest::addColumn<bool>("waitFirst"); // the 30 seconds pass before the frame or the drop
        QTest::addColumn<QString>("then");   // Bert's state in the next list, or the frame
        QTest::addColumn<int>("drops");
        QTest::addColumn<bool>("stillAsks");
        QTest::addColumn<int>("sounds"); // at the end, since Bert asked
        QTest::newRow("in the queue across three drops") << true << "waiting" << 3 << true << 2;
        // Its 30-second notice, not behind it, comes after the login, in the place of the one told.
        QTest::newRow("in the queue, dropped before its 30 seconds") << false << "waiting" << 1 << true << 2;
        QTest::newRow("not given back after the drop") << true << "" << 1 << false << 2;
        QTest::newRow("taken by another operator during the drop") << true << "another" << 1 << false << 2;
        QTest::newRow("taken by another operator")
            << true << inState("another", 18, "Bert") << 0 << false << 2;
        QTest::newRow("ended by the visitor") << true << "@CEND:UID-18" << 0 << false << 2;
        // The server's acceptance before its list says the chat is his: it waits for him beside
        // Alice, told and reminded of as such.
        QTest::newRow("accepted for him") << false << "@CHATACCEPTED:UID-18" << 0 << false << 3;
    }
    void aRequestHasOneNotice()
    {
        QFETCH(bool, waitFirst);
        QFETCH(QString, then);
        QFETCH(int, drops);
        QFETCH(bool, stillAsks);
        QFETCH(int, sounds);
        FakeScript first = AliceTaken();
        first.Expect(QStringLiteral("@READY"));
        Asks(first, kBert);
        first.Expect(QStringLiteral("@MARK"));
        if (drops > 0)
            first.Close();
        else
            first.Send(then).Expect(QStringLiteral("@NEVER"));
        QList<std::pair<QString, Visitor>> given{{"mine", kAlice}};
        if (!then.isEmpty())
            given.append({then, kBert});
        m_server->SetScripts(Sessions(first, drops, ListOfChats(given)));

        AliceAnswered();
        QSignalSpy played(m_chat.window->findChild<ChatAlertsPanel *>()->Sounds(), &SoundPlayer::played);
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@READY")));
        QTRY_COMPARE_WITH_TIMEOUT(OpenRequests(kBert), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(SoundsPlayed(played), 1, 5000);
        if (waitFirst) {
            Pause(31000);
            QTRY_COMPARE_WITH_TIMEOUT(Notices(QStringLiteral("Chat Waiting"), kBert).size(), 1, 3000);
            QCOMPARE(OpenRequests(kBert), 1);
            QCOMPARE(SoundsPlayed(played), 2);
        }
        const int heard = SoundsPlayed(played);

        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        for (int n = 1; n <= drops; ++n) {
            NextSession(n);
            QTRY_COMPARE_WITH_TIMEOUT(OpenRequests(kBert), stillAsks ? 1 : 0, 5000);
            QTest::qWait(300);
            QCOMPARE(OpenRequests(kBert), stillAsks ? 1 : 0);
            QCOMPARE(SoundsPlayed(played), heard);
            if (n < drops)
                QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        }
        if (drops == 0) {
            QTRY_COMPARE_WITH_TIMEOUT(OpenRequests(kBert), 0, 5000);
        } else {
            OpenFromTheMainList(kAlice);
            Type(QString(), Qt::Key_A, Qt::ControlModifier);
        }
        Type(QStringLiteral("Still here"), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice, drops).size(), drops == 0 ? 2 : 1, 5000);
        QCOMPARE(LinesTo(kAlice, drops).last(), QStringLiteral("Still here"));
        QCOMPARE(LinesTo(kBert), QStringList());
        Pause(31000);
        QTest::qWait(600);
        QCOMPARE(OpenRequests(kBert), stillAsks ? 1 : 0);
        QCOMPARE(SoundsPlayed(played), sounds);
        if (!stillAsks)
            return;
        // Its Take is still Bert's.
        const auto open = Notices(QStringLiteral("Chat Waiting"), kBert, true);
        QCOMPARE(open.size(), 1);
        m_notifications->InvokeAction(open.first().id, QStringLiteral("take"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->ConnectionAt(drops).received.contains(QStringLiteral("@CHAT:18")),
                                 5000);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWaitingDrops)
#include "test_waitingdrops.moc"
