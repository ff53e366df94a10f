// Which chat the chat window shows, in the running client: the real main window on the fake server
// has Alice's chat, and the server gives the operator further chats while he writes. The chat shown
// changes only by his act; a chat that reaches him by itself waits for him beside it, named above
// the conversation, marked in the lists, counted in the titles and the badge, and announced. Every
// row types on after the moment that matters, at a person's pace, into whatever has the keyboard,
// and reads the wire: no character typed for one chat goes out for another.
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <optional>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "platform/badge.h"
#include "platform/desktopbus.h"
#include "support/chatevents.h"
#include "support/chatfixtures.h"
#include "support/chatwindowfixtures.h"
#include "support/chatwindowserver.h"
#include "support/fakelogind.h"
#include "support/fakenotifications.h"
#include "support/fakeserver.h"
#include "support/managedwindows.h"
#include "support/pagescript.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "support/windowstack.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chattoolbar.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/mainwindow.h"
#include "ui/tickets/windowaddticket.h"
#include "ui/tickets/windowemailchat.h"

using chatevents::inState;
using chatfixtures::operatorRecord;
using chatserver::Accepting;
using chatserver::AcceptingWhenLetGo;
using chatserver::UpToTheRequest;

namespace {

struct Visitor
{
    qint64 connection;
    QString name;
};

const Visitor kAlice{17, QStringLiteral("Alice")};
const Visitor kBert{18, QStringLiteral("Bert")};
const Visitor kCleo{19, QStringLiteral("Cleo")};

QString Greeting(const QString &name)
{
    return QStringLiteral("Hello %1. My name is Eve how can I help you?").arg(name);
}

QString Uid(const Visitor &v)
{
    return QStringLiteral("UID-%1").arg(v.connection);
}

// Eve (7), Bob (8) and Cy (9): the operators the transfer menu offers.
QString Operators()
{
    return QStringLiteral("@CLIENTS:") +
           QStringList{operatorRecord(7, "Eve"), operatorRecord(8, "Bob"), operatorRecord(9, "Cy")}.join(
               QChar(27));
}

// Alice (17) asks and the operator takes her chat; then the others ask, and the server accepts
// each once the operator takes it and the test lets the acceptance go, in the order given.
FakeScript AliceThenOthers(const QList<Visitor> &others, const QStringList &before = {})
{
    FakeScript script = UpToTheRequest(before);
    Accepting(script);
    script.Expect(QStringLiteral("@GETCHATVISIT:"));
    for (const Visitor &v : others)
        script.Send(inState(QStringLiteral("waiting"), v.connection, v.name))
            .Send(QStringLiteral("@CHAT:%1:shop.example:%2:").arg(v.connection).arg(v.name));
    for (const Visitor &v : others)
        AcceptingWhenLetGo(script, v.connection, v.name);
    return script;
}

// The text of the keys that reach a widget.
class KeysAt : public QObject
{
public:
    explicit KeysAt(QWidget *widget) { widget->installEventFilter(this); }
    QString Typed() const { return m_typed; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_typed += static_cast<QKeyEvent *>(event)->text();
        return false;
    }

private:
    QString m_typed;
};

// The operator's clock: the system's until the test holds it; from then on it moves only by the
// pauses the rows make, so that a pause is as long as the row says however slow the machine.
class HeldClock
{
public:
    HeldClock()
        : m_at(std::make_shared<std::optional<QDateTime>>())
        , m_clock([at = m_at] { return at->has_value() ? **at : QDateTime::currentDateTime(); })
    {}
    void Hold() { *m_at = QDateTime::currentDateTime(); }
    void Pass(int ms) { *m_at = m_at->value().addMSecs(ms); }

private:
    std::shared_ptr<std::optional<QDateTime>> m_at;
    ScopedClock m_clock;
};

// A session after the first: the login, and a chats list of the chats given ("@CEV:" frames).
FakeScript NextSession(const QStringList &chats)
{
    QStringList records;
    for (const QString &chat : chats)
        records << chat.mid(QStringLiteral("@CEV:").size());
    FakeScript again = FakeScript::FullLogin({QStringLiteral("1")});
    again.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
        .Expect(QStringLiteral("@GETSD:1"))
        .Send(QStringLiteral("@SD:") + chatserver::SiteRecord())
        .Send(QStringLiteral("@VISITORS:") + records.join(QChar(27)))
        .Expect(QStringLiteral("@NEVER"));
    return again;
}

// A desktop's notification server and the launcher's badge on a private bus, which stands in for
// the session bus while the desk lives: made before the main window, so that its notices go there.
class NoticeDesk
{
public:
    bool Start()
    {
        if (!m_bus.Start()) {
            qWarning("%s", qPrintable(m_bus.Error()));
            return false;
        }
        m_client.emplace(m_bus.Connect(QStringLiteral("waiting-client")));
        DesktopBus::SetSession(&*m_client);
        notifications =
            std::make_unique<FakeNotifications>(m_bus.Connect(QStringLiteral("waiting-server")),
                                                QStringList{"actions", "body", "body-markup", "sound"});
        badge = std::make_unique<BadgeSpy>(m_bus.Connect(QStringLiteral("waiting-badge")));
        return notifications->Register();
    }
    ~NoticeDesk() { DesktopBus::SetSession(nullptr); }
    // The notices of that title, in the order they came.
    QList<FakeNotifications::Shown> Titled(const QString &summary) const
    {
        QList<FakeNotifications::Shown> found;
        for (const auto &n : notifications->notifications) {
            if (n.summary == summary)
                found << n;
        }
        return found;
    }

    std::unique_ptr<FakeNotifications> notifications;
    std::unique_ptr<BadgeSpy> badge;

private:
    PrivateBus m_bus;
    std::optional<QDBusConnection> m_client;
};

} // namespace

class TestWaitingChats : public QObject
{
    Q_OBJECT
    using Chat = std::shared_ptr<clsChattingVisitor>;

    chatserver::MainWindowOnServer m_chat;
    std::unique_ptr<FakeServer> &m_server = m_chat.server;
    std::optional<HeldClock> m_clock;
    // Rows that read the notices make it before the main window; it goes after the window.
    std::optional<NoticeDesk> m_desk;

    static Chat ChatOf(const Visitor &v)
    {
        return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(Uid(v));
    }
    static WindowChats &Window() { return *WindowChats::Instance(); }
    static Chat Shown()
    {
        return WindowChats::Instance() ? WindowChats::Instance()->GetCurrentChat() : nullptr;
    }

    // Where a key goes: the widget with the keyboard, else the active window.
    static QWidget *KeyboardAt()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    }
    // Keys as a person types them: one at a time, a moment apart, each to whatever has the keyboard
    // when it is pressed.
    static void Type(const QString &text)
    {
        for (const QChar c : text) {
            QWidget *to = KeyboardAt();
            QVERIFY2(to, "no window has the keyboard");
            QTest::keyClick(to, c.toLatin1(), Qt::NoModifier, 30);
        }
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *to = KeyboardAt();
        QVERIFY2(to, "no window has the keyboard");
        QTest::keyClick(to, key, modifiers, 30);
    }

    // What the server read for one visitor: the lines sent to him ("@SENDTO:"), or every command that
    // names his connection first but the take (and the test's own "@LETGO:").
    QStringList LinesTo(const Visitor &v) const
    {
        const QString prefix = QStringLiteral("@SENDTO:%1\t").arg(v.connection);
        QStringList lines;
        for (const QString &command : m_server->AllReceived()) {
            if (command.startsWith(prefix))
                lines << command.mid(prefix.size());
        }
        return lines;
    }
    QStringList CommandsFor(const Visitor &v) const
    {
        QStringList commands;
        for (const QString &command : m_server->AllReceived()) {
            if (command.section(QLatin1Char(':'), 1, 1).section(QLatin1Char('\t'), 0, 0) ==
                    QString::number(v.connection) &&
                !command.startsWith(QLatin1String("@CHAT:")) && !command.startsWith(QLatin1String("@LETGO:")))
                commands << command;
        }
        return commands;
    }

    ChatAlertsPanel &Alerts() const { return *m_chat.window->findChild<ChatAlertsPanel *>(); }
    ChatTakingPanel &Taking() const { return *m_chat.window->findChild<ChatTakingPanel *>(); }
    // The Take of the chat's request notice, once the notice is up.
    void TakeFromNotice(const Visitor &v)
    {
        const QString key = QStringLiteral("@CHAT:%1").arg(v.connection);
        QTRY_VERIFY_WITH_TIMEOUT(Alerts().NamedChat(key), 10000);
        Taking().NotificationActivated(QStringLiteral("take"), key);
    }
    // The server's acceptance of the take goes out (AcceptingWhenLetGo).
    void LetGo(const Visitor &v)
    {
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@LETGO:%1").arg(v.connection)));
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(v)->ChatSession.HasStartedChatting, 10000);
    }
    // The notification's Take on a chat that waits while the operator is busy in Alice's chat: he
    // presses a key there (Shift, as he begins a capital: it types nothing and tells Alice nothing)
    // before the server accepts it. The acceptance no longer answers his act: it waits for him
    // beside her.
    void TakeWhileWriting(const Visitor &v)
    {
        TakeFromNotice(v);
        Press(Qt::Key_Shift);
        LetGo(v);
        QTRY_VERIFY_WITH_TIMEOUT(Window().ListChatIndex(Uid(v)) >= 0, 10000);
        QVERIFY(ChatOf(v)->WaitsFor(modGlobals::Globals->MyConnection));
        // The row comes with the frame; the line above the conversation once the frames in hand are
        // handled.
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::WholeText(Window().lblWaiting()).contains(v.name), 5000);
    }

    // Alice's chat shown with the keyboard in its input, her greeting replaced by what the operator
    // types, the clock held.
    Chat AliceWriting(const FakeScript &script, const QString &typed)
    {
        m_chat.LogIn(script);
        WindowChats &chat = m_chat.Take();
        if (!QTest::qWaitFor([&chat] { return chat.txtChat()->hasFocus(); }, 10000))
            qFatal("the chat window's input did not get the keyboard");
        m_clock->Hold();
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(typed);
        return chat.GetCurrentChat();
    }

    // A click on the chat's row in the main window's list, brought to the front; the row's centre.
    QPoint ClickInMainList(const QString &uid)
    {
        MainWindow &main = *m_chat.window;
        main.activateWindow();
        if (!QTest::qWaitFor([&main] { return main.isActiveWindow(); }, 10000))
            qFatal("the main window did not come to the front");
        ListBox &list = *main.ListChats();
        const auto rowOf = [&list, &uid] {
            for (int r = 0; r < list.model()->rowCount(); ++r) {
                if (list.RowTag(r) == uid)
                    return r;
            }
            return -1;
        };
        if (!QTest::qWaitFor([&rowOf] { return rowOf() >= 0; }, 5000))
            qFatal("the chat is not in the main window's list");
        const QPoint at = list.visualRect(list.model()->index(rowOf(), 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        return at;
    }
    // The main window's row of the chat, as the operator double-clicks it.
    void DoubleClickInMainList(const QString &uid)
    {
        const QPoint at = ClickInMainList(uid);
        QTest::mouseDClick(m_chat.window->ListChats()->viewport(), Qt::LeftButton, {}, at);
    }
    // The chat UID of the row chosen in the main window's list; empty when none is.
    QString ChosenInMainList() const
    {
        ListBox &list = *m_chat.window->ListChats();
        const QModelIndexList rows = list.selectionModel()->selectedRows();
        return rows.size() == 1 ? list.RowTag(rows.first().row()) : QString();
    }
    // A click on the chat's row in the chat window's list.
    static void ClickRow(const QString &uid)
    {
        WindowChats &chat = Window();
        const QRect rect =
            chat.ListChats()->visualItemRect(chat.ListChats()->topLevelItem(chat.ListChatIndex(uid)));
        QTest::mouseClick(chat.ListChats()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The operator asks for the chat: a click on its row, the button above the conversation, a double
    // click in the main window's chats list or a click on the board.
    void AskFor(const QString &how, const QString &uid)
    {
        if (how == u"row") {
            ClickRow(uid);
        } else if (how == u"button") {
            QTest::mouseClick(Window().btnShowWaiting(), Qt::LeftButton);
        } else if (how == u"main list") {
            DoubleClickInMainList(uid);
        } else {
            MainWindow &main = *m_chat.window;
            main.activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
            main.findChild<ChatsListPanel *>()->HTMLChatsList_CancelLoad(QStringLiteral("chat://") +
                                                                         uid.section(QLatin1Char('-'), 1));
        }
    }

    // Whether the chat's row in the main window's chats list, or its box on the board when the
    // board is shown, is marked as waiting for the operator.
    bool MarkedInMainList(const QString &uid) const
    {
        if (modGlobals::Globals->FocusOnChats) {
            const QString box = QStringLiteral("chat") + uid.section(QLatin1Char('-'), 1);
            return RunScript(*m_chat.window->HTMLChatsList()->View(),
                             QStringLiteral("(function(){var b=document.getElementById('%1');"
                                            "return !!b && b.classList.contains('waitingforyou');})()")
                                 .arg(box))
                .toBool();
        }
        ListBox &list = *m_chat.window->ListChats();
        for (int r = 0; r < list.model()->rowCount(); ++r) {
            if (list.RowTag(r) == uid)
                return list.model()->index(r, 0).data(Qt::FontRole).value<QFont>().bold();
        }
        return false;
    }
    // Named above the conversation, marked in the window's list and the main window's.
    void StillWaits(const Visitor &v)
    {
        const Chat chat = ChatOf(v);
        QVERIFY(chat);
        QVERIFY(chat->WaitsFor(modGlobals::Globals->MyConnection));
        // The line above the conversation follows once the frames in hand are handled.
        QTRY_VERIFY_WITH_TIMEOUT(Window().WaitingBar()->isVisible(), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(modGlobals::WholeText(Window().lblWaiting()).contains(v.name),
                                  qPrintable(modGlobals::WholeText(Window().lblWaiting())), 5000);
        const ChatsList::TextLook look = Window().ListChats()->Look(Window().ListChatIndex(Uid(v)));
        QVERIFY(look.bold && look.background.isValid());
        QTRY_VERIFY_WITH_TIMEOUT(MarkedInMainList(Uid(v)), 5000);
    }

    // The server gives back Alice and the others, all his, after the connection it drops at "@MARK".
    // In the first session the operator answers Alice ("Let me see"), then takes the others while
    // he is in her chat.
    void AnsweredAliceThenTookWhileWriting(const QList<Visitor> &others)
    {
        FakeScript first = AliceThenOthers(others, {QStringLiteral("@VISITORS:")});
        first.Expect(QStringLiteral("@MARK")).Close();
        QStringList records;
        for (const Visitor &v : QList<Visitor>{kAlice} + others)
            records << inState(QStringLiteral("mine"), v.connection, v.name);
        WritingOverTwoSessions(first, NextSession(records), QStringLiteral("Let me see"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Let me see"}, 5000);
        for (const Visitor &v : others)
            TakeWhileWriting(v);
    }

    // Logged in, Alice asking, the clock held, the operator in the main window.
    void InTheMainWindowAsAliceAsks(const FakeScript &script)
    {
        m_chat.LogIn(script);
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kAlice), kStuckMs);
        m_clock->Hold();
        MainWindow &main = *m_chat.window;
        main.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
    }
    // The operator opens the preferences and clicks into their (emptied) name field.
    QLineEdit *TypingInPreferences()
    {
        m_chat.window->Commands().RunCommand(QStringLiteral("miPreferences"));
        QWidget *preferences = OpenWindowOf("WindowPreferences");
        if (!preferences || !QTest::qWaitFor([preferences] { return preferences->isActiveWindow(); }, 5000))
            return nullptr;
        auto *field = preferences->findChild<QLineEdit *>(QStringLiteral("txtName"));
        if (field) {
            field->clear();
            field->setFocus();
        }
        return field;
    }

    // The main window on a fresh server whose first connection runs first and every later one again;
    // Alice's chat taken and her greeting replaced by what he types, the clock held.
    void WritingOverTwoSessions(const FakeScript &first, const FakeScript &again, const QString &typed)
    {
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->ListenPlain());
        m_server->SetScripts({first, again});
        m_chat.Start();
        WindowChats &chat = m_chat.Take();
        QTRY_VERIFY_WITH_TIMEOUT(chat.txtChat()->hasFocus(), 10000);
        m_clock->Hold();
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(typed);
    }

    // A pause of the operator's: long ones pass on his clock, with the event loop running a moment.
    void Pause(int ms)
    {
        if (ms <= 1000) {
            QTest::qWait(ms);
            return;
        }
        m_clock->Pass(ms);
        QTest::qWait(600);
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        chatserver::FreshOperator(QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?"));
        // Requests come with their notices, whose Take the rows use.
        modGlobals::Globals->NotificationChat = true;
        m_clock.emplace();
    }
    void cleanup()
    {
        m_chat.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_desk.reset();
        m_clock.reset();
    }

    // He asks Alice, Bert is accepted, and he waits for her answer without touching a key, however
    // long. She answers; his reply two seconds later goes to her. Bert waits beside her all along.
    void askWaitAnswer_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("8 s") << 8000;
        QTest::newRow("12 s") << 12000;
        QTest::newRow("60 s") << 60000;
    }
    void askWaitAnswer()
    {
        QFETCH(int, pauseMs);
        FakeScript script = AliceThenOthers({kBert});
        script.Expect(QStringLiteral("@MARK")).Send(QStringLiteral("@MESSAGE:17\nIt is order 5512"));
        script.Expect(QStringLiteral("@NEVER"));
        const Chat alice = AliceWriting(script, QStringLiteral("Which order is it?"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Which order is it?"}, 5000);
        TakeWhileWriting(kBert);
        QCOMPARE(Shown(), alice);

        Pause(pauseMs);
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        const auto page = std::make_shared<QString>();
        QTRY_VERIFY_WITH_TIMEOUT(PageHolds(Window().HTMLChat(), page, QStringLiteral("order 5512")), 10000);
        Pause(2000);
        QCOMPARE(Shown(), alice);
        Type(QStringLiteral("Thanks, I can see it now"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice),
                                  (QStringList{"Which order is it?", "Thanks, I can see it now"}), 5000);
        QCOMPARE(LinesTo(kBert), QStringList());
        QCOMPARE(CommandsFor(kBert), QStringList());
        StillWaits(kBert);
    }

    // Bert and Cleo wait. The operator asks for Bert (a click on his row, the button, a double click
    // in the main window's list, a click on the board) a while after his last key: Bert stays, and
    // lines 2.5 s and 30 s later go to him. Cleo still waits.
    void aChatAskedForStays_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("sinceKeyMs");
        for (const QString how : {"row", "button", "main list", "board"}) {
            for (int since : {8500, 12000, 60000})
                QTest::newRow(
                    qPrintable(QStringLiteral("%1, %2 s after the last key").arg(how).arg(since / 1000.0)))
                    << how << since;
        }
    }
    void aChatAskedForStays()
    {
        QFETCH(QString, how);
        QFETCH(int, sinceKeyMs);
        modGlobals::Globals->FocusOnChats = how == u"board";
        FakeScript script = AliceThenOthers({kBert, kCleo});
        script.Expect(QStringLiteral("@NEVER"));
        const QString draft = QStringLiteral("Your parcel left on");
        const Chat alice = AliceWriting(script, draft);
        TakeWhileWriting(kBert);
        TakeWhileWriting(kCleo);
        QCOMPARE(modGlobals::WholeText(Window().lblWaiting()), QStringLiteral("Waiting for you: Bert, Cleo"));

        Pause(sinceKeyMs);
        AskFor(how, Uid(kBert));
        QCOMPARE(Shown(), ChatOf(kBert));
        if (how == u"main list" || how == u"board")
            QTRY_VERIFY_WITH_TIMEOUT(Window().isActiveWindow(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        QCOMPARE(Window().txtChat()->toPlainText(), Greeting(kBert.name));

        Pause(2500);
        QCOMPARE(Shown(), ChatOf(kBert));
        Type(QStringLiteral(" Yes"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), QStringList{Greeting(kBert.name) + " Yes"}, 5000);
        Pause(30000);
        QCOMPARE(Shown(), ChatOf(kBert));
        Type(QStringLiteral("It left"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), (QStringList{Greeting(kBert.name) + " Yes", "It left"}),
                                  5000);
        QCOMPARE(LinesTo(kAlice), QStringList());
        QCOMPARE(CommandsFor(kCleo), QStringList());
        QCOMPARE(alice->ChatSession.OperatorTextToSend, draft);
        // Answered, Bert waits no more; Cleo does.
        QVERIFY(!ChatOf(kBert)->WaitsFor(modGlobals::Globals->MyConnection));
        QTRY_VERIFY_WITH_TIMEOUT(!MarkedInMainList(Uid(kBert)), 5000);
        StillWaits(kCleo);
        QCOMPARE(modGlobals::WholeText(Window().lblWaiting()),
                 QStringLiteral("Waiting for you: Alice, Cleo"));
    }

    // Alice answered, Bert and Cleo wait. The operator asks for Bert: the line above the conversation
    // names Cleo only and its button shows her; what he types goes to Bert.
    void theWaitingLineFollowsTheChatShown_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("a click on his row") << "row";
        QTest::newRow("the button") << "button";
    }
    void theWaitingLineFollowsTheChatShown()
    {
        QFETCH(QString, how);
        FakeScript script = AliceThenOthers({kBert, kCleo});
        script.Expect(QStringLiteral("@NEVER"));
        AliceWriting(script, QStringLiteral("Checking"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Checking"}, 5000);
        TakeWhileWriting(kBert);
        TakeWhileWriting(kCleo);
        QCOMPARE(modGlobals::WholeText(Window().lblWaiting()), QStringLiteral("Waiting for you: Bert, Cleo"));

        AskFor(how, Uid(kBert));
        QCOMPARE(Shown(), ChatOf(kBert));
        QCOMPARE(modGlobals::WholeText(Window().lblWaiting()), QStringLiteral("Waiting for you: Cleo"));
        QCOMPARE(Window().btnShowWaiting()->text(), QStringLiteral("Show Cleo"));
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        Type(QStringLiteral(" x"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), QStringList{Greeting(kBert.name) + " x"}, 5000);
        QCOMPARE(LinesTo(kAlice), QStringList{"Checking"});
        QCOMPARE(CommandsFor(kCleo), QStringList());
    }

    // A chat the visitor leaves, or that goes to another operator or back to the queue while it is
    // shown and the operator types in it: its input keeps the keyboard and says why; what he types
    // on (a space, letters that begin the other visitors' names, arrows, Return) goes nowhere and
    // chooses no other chat. Its status line says whose chat it is now.
    void aClosedInputKeepsTheKeyboard_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("status");
        QTest::newRow("taken by Bob") << inState(QStringLiteral("another"), 18, QStringLiteral("Bert"))
                                             .replace(QStringLiteral("\t9\t"), QStringLiteral("\t8\t"))
                                      << "This chat is now with Bob. Nothing typed here is sent."
                                      << "Chat With Bert (Now With Bob)";
        QTest::newRow("back to the queue")
            << inState(QStringLiteral("waiting"), 18, QStringLiteral("Bert"))
            << "This chat has gone back to the queue. Nothing typed here is sent."
            << "Chat With Bert (Back In The Queue)";
        QTest::newRow("the visitor left")
            << QStringLiteral("@CEND:UID-18") << "The visitor has left this chat."
            << "Chatting With Bert (Has Left The Chat)";
    }
    void aClosedInputKeepsTheKeyboard()
    {
        QFETCH(QString, frame);
        QFETCH(QString, reason);
        QFETCH(QString, status);
        FakeScript script = AliceThenOthers({kBert}, {Operators()});
        script.Expect(QStringLiteral("@MARK")).Send(frame);
        script.Expect(QStringLiteral("@NEVER"));
        AliceWriting(script, QStringLiteral("Checking"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Checking"}, 5000);
        TakeWhileWriting(kBert);
        ClickRow(Uid(kBert));
        QCOMPARE(Shown(), ChatOf(kBert));
        Type(QStringLiteral(" Sure"));

        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::TakesLines(ChatOf(kBert)), 10000);
        const int mark = int(m_server->AllReceived().size());
        QCOMPARE(Window().txtChat()->placeholderText(), reason);
        QCOMPARE(Window().lblStatus()->text(), status);
        QVERIFY(Window().txtChat()->hasFocus());
        Type(QStringLiteral(" and more"));
        Type(QStringLiteral("all of it"));
        Press(Qt::Key_Down);
        Press(Qt::Key_Up);
        Press(Qt::Key_Return);
        QTest::qWait(300);
        m_clock->Pass(60000);
        QTest::qWait(600);
        QCOMPARE(Shown(), ChatOf(kBert));
        QVERIFY(Window().txtChat()->hasFocus());
        QCOMPARE(Window().txtChat()->toPlainText(), QString());
        QCOMPARE(Window().txtChat()->placeholderText(), reason);
        // Nothing went out for anyone: no line, no typing, no other chat chosen.
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList());
        QCOMPARE(LinesTo(kAlice), QStringList{"Checking"});
        QCOMPARE(LinesTo(kBert), QStringList());
    }

    // The transfer menu opened for Alice; Bert is accepted while it is open, and the operator
    // chooses Bob 8 seconds later: Alice is transferred and left, and Bert hears nothing.
    void aCommandActsOnTheChatItWasBegunFor()
    {
        FakeScript script = AliceThenOthers({kBert}, {Operators()});
        script.Expect(QStringLiteral("@NEVER"));
        modGlobals::Globals->TransferText = QStringLiteral("Please take %VISITORNAME%");
        const Chat alice = AliceWriting(script, QStringLiteral("One moment"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"One moment"}, 5000);
        QMenu *drop = Window().ToolbarChat()->TransferButton()->menu();
        QVERIFY(drop);
        QTimer::singleShot(0, this, [this] { TakeWhileWriting(kBert); });
        QTimer::singleShot(200, drop, [this, drop] {
            m_clock->Pass(8000);
            for (QAction *action : drop->actions()) {
                if (action->text().startsWith(QLatin1String("Bob")))
                    drop->setActiveAction(action);
            }
            QTest::keyClick(drop, Qt::Key_Return);
        });
        QTRY_VERIFY_WITH_TIMEOUT(
            ChatOf(kBert) && WindowChats::Instance() && Window().ListChatIndex(Uid(kBert)) >= 0, 10000);
        // Opened for Alice: its toolbar button opens it, as the operator's click does.
        drop->exec(Window().ToolbarChat()->mapToGlobal(QPoint(0, 0)));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(QStringLiteral("@LEAVE:17")), 5000);
        QVERIFY(m_server->AllReceived().contains(QStringLiteral("@TRANSFER:17:8:Please take Alice")));
        QCOMPARE(CommandsFor(kBert), QStringList());
        Q_UNUSED(alice);
    }

    // Ctrl+J shows the chat waiting longest; back in Alice's chat by a click, a line goes to Alice,
    // and Bert, who had no line, waits still: also after a lost connection. Neither Ctrl+J nor the
    // click tells Alice that the operator types.
    void aChatShownOnceStillWaits()
    {
        AnsweredAliceThenTookWhileWriting({kBert});
        WindowChats &before = Window();
        QTRY_COMPARE_WITH_TIMEOUT(CommandsFor(kAlice).filter(QStringLiteral("@SENDTO:")).size(), 1, 5000);
        const QStringList toAlice = CommandsFor(kAlice);

        Press(Qt::Key_J, Qt::ControlModifier);
        QCOMPARE(Shown(), ChatOf(kBert));
        QTRY_VERIFY_WITH_TIMEOUT(before.txtChat()->hasFocus(), 5000);
        ClickRow(Uid(kAlice));
        QCOMPARE(Shown(), ChatOf(kAlice));
        // Neither the key nor the click told Alice anything.
        QTest::qWait(300);
        QCOMPARE(CommandsFor(kAlice), toAlice);
        before.txtChat()->setFocus();
        Type(QStringLiteral("Found it"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), (QStringList{"Let me see", "Found it"}), 5000);
        QCOMPARE(LinesTo(kBert), QStringList());
        StillWaits(kBert);
        QCOMPARE(CommandsFor(kBert), QStringList());

        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionCount(), 2, kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kBert) && modGlobals::Globals->ChattingVisitorsReceived, kStuckMs);
        QVERIFY(ChatOf(kBert)->WaitsFor(modGlobals::Globals->MyConnection));
        QVERIFY(!ChatOf(kAlice)->WaitsFor(modGlobals::Globals->MyConnection));
        QTRY_VERIFY_WITH_TIMEOUT(MarkedInMainList(Uid(kBert)), 5000);
    }

    // After a lost connection the chats that waited are given back waiting. The operator opens
    // Alice's chat from the main window's list: lines 0.5 s and 15 s later go to her, and the chats
    // that wait stay named and marked.
    void afterADropTheChatOpenedStays()
    {
        AnsweredAliceThenTookWhileWriting({kBert, kCleo});

        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionCount(), 2, kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kCleo) && modGlobals::Globals->ChattingVisitorsReceived, kStuckMs);
        QVERIFY(ChatOf(kBert)->ChatSession.WaitingOrder() < ChatOf(kCleo)->ChatSession.WaitingOrder());
        QVERIFY(!ChatOf(kAlice)->WaitsFor(modGlobals::Globals->MyConnection));
        for (const Visitor &v : {kBert, kCleo})
            QTRY_VERIFY_WITH_TIMEOUT(MarkedInMainList(Uid(v)), 5000);

        DoubleClickInMainList(Uid(kAlice));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Shown() == ChatOf(kAlice), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        QCOMPARE(modGlobals::WholeText(Window().lblWaiting()), QStringLiteral("Waiting for you: Bert, Cleo"));
        Pause(500);
        // He had answered her: no greeting comes back into her input, and his line goes out as typed.
        QCOMPARE(Window().txtChat()->toPlainText(), QString());
        Type(QStringLiteral("Back again"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), (QStringList{"Let me see", "Back again"}), 5000);
        Pause(15000);
        QCOMPARE(Shown(), ChatOf(kAlice));
        Type(QStringLiteral("Still here"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), (QStringList{"Let me see", "Back again", "Still here"}),
                                  5000);
        QCOMPARE(LinesTo(kBert), QStringList());
        QCOMPARE(LinesTo(kCleo), QStringList());
        StillWaits(kBert);
        StillWaits(kCleo);

        // Bert, given back waiting and never shown in this session, clicked in the window's list:
        // his greeting, and the request for his visit in this session.
        ClickRow(Uid(kBert));
        QCOMPARE(Shown(), ChatOf(kBert));
        QCOMPARE(Window().txtChat()->toPlainText(), Greeting(kBert.name));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->ConnectionAt(1)
                                     .received.filter(QStringLiteral("@GETCHATVISIT:"))
                                     .join(QLatin1Char('|'))
                                     .contains(Uid(kBert)),
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        Type(QStringLiteral(" x"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), QStringList{Greeting(kBert.name) + " x"}, 5000);
    }

    // Bert begins to wait while the operator writes to Alice, who waits for his first line too: one
    // notification names Bert and its action shows him; the chat window's title and the launcher
    // badge count them both; 30 seconds later, and not before, one "Chat Waiting" reminds of Bert,
    // and only one; none of Alice, whom he has in front of him. None of it moves the keyboard.
    void aChatThatBeginsToWaitIsAnnounced()
    {
        QVERIFY(m_desk.emplace().Start());
        FakeNotifications &notifications = *m_desk->notifications;
        BadgeSpy &badge = *m_desk->badge;
        modGlobals::Globals->NotificationChat = true;
        modGlobals::Globals->NotificationChat30 = true;
        const auto waitingNotices = [this](const QString &summary) { return m_desk->Titled(summary); };

        FakeScript script = AliceThenOthers({kBert});
        script.Expect(QStringLiteral("@NEVER"));
        AliceWriting(script, QStringLiteral("Let me check"));
        TakeWhileWriting(kBert);
        QTRY_COMPARE_WITH_TIMEOUT(waitingNotices(QStringLiteral("Chat Waiting For You")).size(), 1, 5000);
        const auto notice = waitingNotices(QStringLiteral("Chat Waiting For You")).first();
        QVERIFY2(notice.body.contains(QStringLiteral("Bert")), qPrintable(notice.body));
        QVERIFY(notice.actions.contains(QStringLiteral("show")));
        QCOMPARE(Window().windowTitle(), QStringLiteral("(2) Chats"));
        QTRY_VERIFY_WITH_TIMEOUT(!badge.updates.isEmpty() && badge.updates.last().count == 2, 5000);
        QVERIFY(Window().txtChat()->hasFocus());

        // Just short of 30 seconds nothing reminds; just past, one reminder, and never another.
        m_clock->Pass(29500);
        QTest::qWait(1100);
        QCOMPARE(waitingNotices(QStringLiteral("Chat Waiting")).size(), 0);
        m_clock->Pass(600);
        QTRY_COMPARE_WITH_TIMEOUT(waitingNotices(QStringLiteral("Chat Waiting")).size(), 1, 3000);
        QVERIFY(waitingNotices(QStringLiteral("Chat Waiting")).first().body.contains(QStringLiteral("Bert")));
        m_clock->Pass(60000);
        QTest::qWait(1100);
        QCOMPARE(waitingNotices(QStringLiteral("Chat Waiting")).size(), 1);
        QCOMPARE(Shown(), ChatOf(kAlice));
        Type(QStringLiteral(" Found"));
        QCOMPARE(Window().txtChat()->toPlainText(), QStringLiteral("Let me check Found"));

        // Its action shows Bert, with the keyboard.
        notifications.InvokeAction(notice.id, QStringLiteral("show"));
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), ChatOf(kBert), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        Type(QStringLiteral(" Hi"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), QStringList{Greeting(kBert.name) + " Hi"}, 5000);
        // Answered: he is counted no more, and his notices go; Alice still waits.
        QTRY_COMPARE_WITH_TIMEOUT(Window().windowTitle(), QStringLiteral("(1) Chats"), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(badge.updates.last().count == 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(notifications.Find(notice.id)->closed, 5000);
        QCOMPARE(Window().txtChat()->toPlainText(), QString());
        QCOMPARE(Alice().ChatSession.OperatorTextToSend, QStringLiteral("Let me check Found"));
        QCOMPARE(LinesTo(kAlice), QStringList());
    }

    // Chats that reach the operator in one burst while he writes to Alice: up to three are told a
    // notice each, as before; more, in one notice that counts them and names the first, whose action
    // shows the earliest of them, with the keyboard. None of it moves his keys from Alice's input.
    void aBurstIsToldInOneNotice_data()
    {
        QTest::addColumn<int>("chats");
        // The notices' summaries and bodies, in the order they came.
        QTest::addColumn<QStringList>("told");
        const QString one = QStringLiteral("Chat Waiting For You|Shop\n%1 Is Waiting For You");
        QTest::newRow("one") << 1 << QStringList{one.arg("Guest 1")};
        QTest::newRow("three") << 3
                               << QStringList{one.arg("Guest 1"), one.arg("Guest 2"), one.arg("Guest 3")};
        QTest::newRow("four")
            << 4
            << QStringList{
                   "4 Chats Waiting For You|Guest 1, Guest 2, Guest 3 And 1 More Are Waiting For You"};
        QTest::newRow("a thousand")
            << 1000
            << QStringList{
                   "1000 Chats Waiting For You|Guest 1, Guest 2, Guest 3 And 997 More Are Waiting For You"};
    }
    void aBurstIsToldInOneNotice()
    {
        QFETCH(int, chats);
        QFETCH(QStringList, told);
        PrivateBus bus;
        if (!bus.Start())
            QFAIL(qPrintable(bus.Error()));
        const QDBusConnection client = bus.Connect(QStringLiteral("burst-client"));
        DesktopBus::SetSession(&client);
        FakeNotifications notifications(bus.Connect(QStringLiteral("burst-server")),
                                        {"actions", "body", "body-markup", "sound"});
        QVERIFY(notifications.Register());
        modGlobals::Globals->NotificationChat = true;
        const auto waitingNotices = [&notifications] {
            QStringList found;
            for (const auto &n : notifications.notifications) {
                if (n.summary.endsWith(QLatin1String("Waiting For You")))
                    found << n.summary + QLatin1Char('|') + n.body;
            }
            return found;
        };

        QList<Visitor> guests;
        QStringList burst;
        for (int i = 1; i <= chats; ++i) {
            guests << Visitor{1000 + i, QStringLiteral("Guest %1").arg(i)};
            burst << inState(QStringLiteral("mine"), guests.last().connection, guests.last().name)
                  << QStringLiteral("@CHATACCEPTED:") + Uid(guests.last());
        }
        FakeScript script = AliceThenOthers({});
        script.Expect(QStringLiteral("@BURST")).Send(burst).Expect(QStringLiteral("@NEVER"));
        AliceWriting(script, QStringLiteral("Hold on"));
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@BURST")));
        QTRY_COMPARE_WITH_TIMEOUT(Window().ListChats()->ListCount(), chats + 1, kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(waitingNotices(), told, 5000);
        Type(QStringLiteral(" please"));
        QTest::qWait(300);
        QCOMPARE(waitingNotices(), told);
        QCOMPARE(Shown(), ChatOf(kAlice));
        QCOMPARE(Window().txtChat()->toPlainText(), QStringLiteral("Hold on please"));

        // The last notice's action shows the earliest of the chats it tells of.
        const FakeNotifications::Shown &last = notifications.notifications.last();
        QVERIFY(last.actions.contains(QStringLiteral("show")));
        const Visitor shown = chats <= 3 ? guests.at(chats - 1) : guests.first();
        notifications.InvokeAction(last.id, QStringLiteral("show"));
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), ChatOf(shown), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        Type(QStringLiteral(" Hi"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(shown), QStringList{Greeting(shown.name) + " Hi"}, 5000);
        QCOMPARE(LinesTo(kAlice), QStringList());
        QCOMPARE(Alice().ChatSession.OperatorTextToSend, QStringLiteral("Hold on please"));
        m_chat.Stop();
        DesktopBus::SetSession(nullptr);
    }

    // A chat accepted while the operator types in the ticket form or the transcript's e-mail sheet,
    // and one while he types in the preferences with the chat window closed: every key reaches
    // where he typed; the chat waits, or comes up in a window that did not take the keyboard.
    void aChatAcceptedTakesNoKeyFromAnotherWindow_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("the ticket form, the chat window open") << "ticket";
        QTest::newRow("the e-mail sheet, the chat window open") << "email";
        QTest::newRow("the preferences, no chat window") << "preferences";
    }
    void aChatAcceptedTakesNoKeyFromAnotherWindow()
    {
        QFETCH(QString, where);
        const bool chatWindowOpen = where != u"preferences";
        // The offscreen platform hands the activation of a window with a transient parent (as the
        // ticket form has, for its stacking) to that parent; a desktop does not.
        if (where == u"ticket" && QGuiApplication::platformName() == QLatin1String("offscreen"))
            QSKIP("the offscreen platform cannot give the ticket form the keyboard: "
                  "desktop_ui_test_waitingchats runs this row on a desktop");
        FakeScript script = chatWindowOpen ? AliceThenOthers({kBert}) : UpToTheRequest();
        if (!chatWindowOpen)
            AcceptingWhenLetGo(script, kAlice.connection, kAlice.name);
        script.Expect(QStringLiteral("@NEVER"));
        QLineEdit *field = nullptr;
        if (chatWindowOpen) {
            AliceWriting(script, QStringLiteral("Noted"));
            const bool ticket = where == u"ticket";
            Window().MenuItem(QLatin1String(ticket ? "miTicket" : "miEmail"))->trigger();
            QWidget *form = OpenWindowOf(ticket ? "WindowAddTicket" : "WindowEmailChat");
            QVERIFY(form);
            // The operator clicks into it.
            form->activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(form->isActiveWindow(), 5000);
            field = ticket ? qobject_cast<WindowAddTicket *>(form)->txtSubject()
                           : qobject_cast<WindowEmailChat *>(form)->txtSubject();
            field->clear();
            field->setFocus();
        } else {
            InTheMainWindowAsAliceAsks(script);
            field = TypingInPreferences();
        }
        QVERIFY(field);
        QTRY_VERIFY_WITH_TIMEOUT(field->hasFocus(), 5000);
        const int mark = int(m_server->AllReceived().size());
        Type(QStringLiteral("Parcel "));
        if (chatWindowOpen) {
            TakeWhileWriting(kBert);
            Type(QStringLiteral(" arrived"));
        } else {
            // He takes Alice from her notice and types on before the server accepts.
            TakeFromNotice(kAlice);
            Type(QStringLiteral(" arrived"));
            LetGo(kAlice);
            QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Window().isVisible(), 10000);
        }
        Type(QStringLiteral(" at nine"));
        QCOMPARE(field->text(), QStringLiteral("Parcel  arrived at nine"));
        QVERIFY(field->hasFocus());
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)).filter(QStringLiteral("@1:")),
                 QStringList());
        QCOMPARE(Shown(), ChatOf(kAlice));
        QVERIFY(!Window().isActiveWindow());
        if (chatWindowOpen)
            StillWaits(kBert);
    }

    // A chat that reaches him by itself (Bob writes to him) while he works in the main window with
    // no chat window open: the chat window opens behind the main window, which keeps the keyboard,
    // and asks for his attention. A space and a letter he types go on to the visitors list he works
    // in, and nothing goes out.
    void aChatByItselfOpensBehindTheMainWindow()
    {
        FakeScript script = UpToTheRequest({Operators()});
        script.Expect(QStringLiteral("@MARK"))
            .Send(QStringLiteral("@FROMCLIENT:8\nAre you there?"))
            .Expect(QStringLiteral("@NEVER"));
        MainWindow &main = m_chat.LogIn(script);
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kAlice), kStuckMs);
        main.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
        // The login leaves the keyboard in the visitors list, where he works.
        QWidget *visitors = main.VisitorGrid().List();
        QTRY_VERIFY_WITH_TIMEOUT(visitors->hasFocus(), kStuckMs);
        WindowStack stack;
        KeysAt keys(visitors);
        QVERIFY(main.TCPSend(QStringLiteral("@MARK")));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Window().isVisible(), 10000);
        const int mark = int(m_server->AllReceived().size());
        Type(QStringLiteral(" x"));
        QTest::qWait(modGlobals::kKeyboardKeptMs);
        Type(QStringLiteral(" y"));

        QCOMPARE(keys.Typed(), QStringLiteral(" x y"));
        QVERIFY(main.isActiveWindow());
        QVERIFY(!Window().isActiveWindow());
        QVERIFY(!Window().isMinimized());
        QCOMPARE(Window().txtChat()->toPlainText(), QString());
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList());
        QVERIFY2(stack.Above(&main, &Window()), qPrintable(stack.Names()));
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            QVERIFY(!stack.Activated().contains(&Window()));
            QTRY_VERIFY_WITH_TIMEOUT(managedwindows::AllManaged(), kStuckMs);
            QTRY_VERIFY2(managedwindows::StandsAbove(&main, &Window()),
                         qPrintable(managedwindows::StackingNames()));
            QVERIFY(managedwindows::AsksForAttention(&Window()));
        }
    }

    // The first chat he takes (by a double click in the main window's list, Take Chat on its toolbar,
    // the Take of the request's notice or a click on the board), and the same after he closed an
    // earlier chat window: the server accepts it before he does anything else, so the chat window
    // comes up on it, active, with the keyboard in its input. Return a second and a half later sends
    // the greeting, his next line follows it, and none of his keys chooses a row of the main window's
    // list, where Harry waits.
    void theChatHeTakesOpensReadyForHisKeys_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closedBefore");
        for (const QString how : {"main list", "Take Chat", "notice", "board"}) {
            for (const bool closed : {false, true})
                QTest::newRow(
                    qPrintable(how + (closed ? QStringLiteral(", after a chat window closed") : QString())))
                    << how << closed;
        }
    }
    void theChatHeTakesOpensReadyForHisKeys()
    {
        QFETCH(QString, how);
        QFETCH(bool, closedBefore);
        // Which window is active, and whether the chat window comes in front of the main window he
        // clicked in, is the window manager's to decide: only a desktop shows it.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("the window manager decides which window is active: this runs in the desktop lane");
        const Visitor harry{21, QStringLiteral("Harry")};
        const Visitor taken = closedBefore ? kBert : kAlice;
        FakeScript script =
            UpToTheRequest({inState(QStringLiteral("waiting"), harry.connection, harry.name)});
        Accepting(script);
        if (closedBefore) {
            // Alice's chat, taken, then left with the window he closes; Bert asks next.
            script.Expect(QStringLiteral("@LEAVE:17"))
                .Send(inState(QStringLiteral("waiting")))
                .Send(inState(QStringLiteral("waiting"), kBert.connection, kBert.name))
                .Send(QStringLiteral("@CHAT:18:shop.example:Bert:"));
            Accepting(script, kBert.connection, kBert.name);
        }
        script.Expect(QStringLiteral("@NEVER"));
        modGlobals::Globals->FocusOnChats = how == u"board";
        m_chat.LogIn(script);
        if (closedBefore) {
            m_chat.Take();
            Window().close();
            QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(taken), kStuckMs);
        MainWindow &main = *m_chat.window;
        main.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
        if (how == u"main list") {
            DoubleClickInMainList(Uid(taken));
        } else if (how == u"Take Chat") {
            ClickInMainList(Uid(taken));
            QTest::mouseClick(main.ToolbarMain()->widgetForAction(main.ToolButton(QStringLiteral("miChat"))),
                              Qt::LeftButton);
        } else if (how == u"notice") {
            TakeFromNotice(taken);
        } else {
            AskFor(how, Uid(taken));
        }
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Shown() == ChatOf(taken), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().isActiveWindow() && Window().txtChat()->hasFocus(), 5000);
        const QString chosen = ChosenInMainList();

        QTest::qWait(1500);
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(taken), QStringList{Greeting(taken.name)}, 5000);
        Type(QStringLiteral("How can I help?"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(taken), (QStringList{Greeting(taken.name), "How can I help?"}),
                                  5000);
        QCOMPARE(ChosenInMainList(), chosen);
        QCOMPARE(CommandsFor(harry), QStringList());
        QCOMPARE(Window().windowTitle(), QStringLiteral("Chats"));
    }

    // Alice shown, he takes Bert from his notice. With nothing done since, the acceptance answers
    // his act: Bert is shown with the keyboard and his greeting, his line goes to Bert, and Alice
    // keeps her draft. With a key typed to Alice between the take and the acceptance, Bert waits
    // beside her, and that key and the next stay with Alice.
    void hisTakeBesideTheChatShown_data()
    {
        QTest::addColumn<bool>("keyBetween");
        QTest::newRow("nothing since the take") << false;
        QTest::newRow("a key typed to Alice since") << true;
    }
    void hisTakeBesideTheChatShown()
    {
        QFETCH(bool, keyBetween);
        FakeScript script = AliceThenOthers({kBert});
        script.Expect(QStringLiteral("@NEVER"));
        const Chat alice = AliceWriting(script, QStringLiteral("Noted"));
        TakeFromNotice(kBert);
        if (keyBetween)
            Type(QStringLiteral(" x"));
        LetGo(kBert);
        QTRY_VERIFY_WITH_TIMEOUT(Window().ListChatIndex(Uid(kBert)) >= 0, 10000);
        if (keyBetween) {
            QCOMPARE(Shown(), alice);
            StillWaits(kBert);
            QVERIFY(Window().txtChat()->hasFocus());
            Type(QStringLiteral(" y"));
            Press(Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Noted x y"}, 5000);
            QCOMPARE(LinesTo(kBert), QStringList());
            QCOMPARE(CommandsFor(kBert), QStringList());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), ChatOf(kBert), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        QCOMPARE(Window().txtChat()->toPlainText(), Greeting(kBert.name));
        Type(QStringLiteral(" y"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kBert), QStringList{Greeting(kBert.name) + " y"}, 5000);
        QCOMPARE(LinesTo(kAlice), QStringList());
        QCOMPARE(alice->ChatSession.OperatorTextToSend, QStringLiteral("Noted"));
    }

    // A chat that reaches him by itself ("@ACCEPTCHAT", a monitoring he did not ask for, a line
    // from another operator) while he types in the main window's list or in the preferences: the
    // window he types in stays the active one, the notice "Chat Waiting For You" tells him, and
    // every key he types on stays where he typed it.
    void whatComesByItselfLeavesHisKeys_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("named");
        const QStringList frames{"@ACCEPTCHAT:17:shop.example:Alice:", "@MONITORING:20:1",
                                 "@FROMCLIENT:8\nAre you free?"};
        const QStringList names{"Alice", "Carl", "Bob"};
        for (const QString where : {"main list", "preferences"}) {
            for (int i = 0; i < frames.size(); ++i)
                QTest::newRow(qPrintable(frames[i].section(QLatin1Char(':'), 0, 0) +
                                         QStringLiteral(", in the ") + where))
                    << frames[i] << where << names[i];
        }
    }
    void whatComesByItselfLeavesHisKeys()
    {
        QFETCH(QString, frame);
        QFETCH(QString, where);
        QFETCH(QString, named);
        QVERIFY(m_desk.emplace().Start());
        const Visitor harry{21, QStringLiteral("Harry")};
        FakeScript script =
            UpToTheRequest({Operators(), inState(QStringLiteral("another"), 20, QStringLiteral("Carl")),
                            inState(QStringLiteral("waiting"), harry.connection, harry.name)});
        script.Expect(QStringLiteral("@MARK"));
        if (frame.startsWith(u"@ACCEPTCHAT"))
            script.Send(inState(QStringLiteral("mine")));
        script.Send(frame).Expect(QStringLiteral("@NEVER"));
        InTheMainWindowAsAliceAsks(script);
        QLineEdit *field = where == u"main list" ? nullptr : TypingInPreferences();
        QWidget *typedIn = field ? static_cast<QWidget *>(field) : m_chat.window->ListChats();
        if (!field)
            ClickInMainList(Uid(kAlice));
        QVERIFY(typedIn);
        QWidget *window = typedIn->window();
        QTRY_VERIFY_WITH_TIMEOUT(typedIn->hasFocus(), 5000);
        const int mark = int(m_server->AllReceived().size());
        if (field)
            Type(QStringLiteral("Parcel"));
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_COMPARE_WITH_TIMEOUT(m_desk->Titled(QStringLiteral("Chat Waiting For You")).size(), 1, 10000);
        const auto notice = m_desk->Titled(QStringLiteral("Chat Waiting For You")).first();
        QVERIFY2(notice.body.contains(named), qPrintable(notice.body));
        QVERIFY(notice.actions.contains(QStringLiteral("show")));
        // In the list his letters choose the row they begin (a space would choose the row he is on).
        Type(field ? QStringLiteral(" arrived") : QStringLiteral("Har"));
        QVERIFY(window->isActiveWindow());
        QVERIFY(typedIn->hasFocus());
        if (WindowChats::Instance())
            QVERIFY(!Window().isActiveWindow());
        if (field)
            QCOMPARE(field->text(), QStringLiteral("Parcel arrived"));
        else
            QCOMPARE(ChosenInMainList(), Uid(harry));
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark))
                     .filter(QRegularExpression(QStringLiteral("^@(1|SENDTO|SENDTOCLIENT|WHISPER):"))),
                 QStringList());
    }

    // A chat taken by Bob or gone back to the queue while he writes in it, its input closed: Close
    // Chat or Leave Chat (the toolbar's, the menu's) puts it away. Nothing is asked (not even a
    // required wrap-up), nothing goes out for it, and nothing is written into it; Alice comes in
    // front, and what he types goes to her. The main window's title and the badge count the same.
    void aChatNoLongerHisIsPutAwayQuietly_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("wrapUpRequired");
        QTest::addColumn<qint64>("holder");
        QTest::addColumn<int>("counted");
        const QString bobs = inState(QStringLiteral("another"), 18, QStringLiteral("Bert"))
                                 .replace(QStringLiteral("\t9\t"), QStringLiteral("\t8\t"));
        const QString queued = inState(QStringLiteral("waiting"), 18, QStringLiteral("Bert"));
        QTest::newRow("Bob's, Close Chat on the toolbar, wrap-up required")
            << bobs << "toolbar miClose" << true << qint64(8) << 0;
        QTest::newRow("Bob's, Leave Chat in the menu")
            << bobs << "menu miLeaveChat" << false << qint64(8) << 0;
        QTest::newRow("back in the queue, Close Chat in the menu")
            << queued << "menu miCloseChat" << false << qint64(0) << 1;
        QTest::newRow("back in the queue, Leave Chat on the toolbar, wrap-up required")
            << queued << "toolbar miExit" << true << qint64(0) << 1;
    }
    void aChatNoLongerHisIsPutAwayQuietly()
    {
        QFETCH(QString, frame);
        QFETCH(QString, command);
        QFETCH(bool, wrapUpRequired);
        QFETCH(qint64, holder);
        QFETCH(int, counted);
        FakeScript script = AliceThenOthers({kBert}, {Operators()});
        if (wrapUpRequired)
            script.Send(QStringLiteral("@CHATWRAPUP:18\n<Message>How did it go?</Message><Type>List</Type>"
                                       "<Options>Sold|Not sold</Options><Required>True</Required>"));
        script.Expect(QStringLiteral("@MARK")).Send(frame).Expect(QStringLiteral("@NEVER"));
        const Chat alice = AliceWriting(script, QStringLiteral("Checking"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Checking"}, 5000);
        TakeWhileWriting(kBert);
        ClickRow(Uid(kBert));
        QCOMPARE(Shown(), ChatOf(kBert));
        if (wrapUpRequired)
            QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kBert)->ChatSession.WrapUpRequired, 5000);
        Type(QStringLiteral(" Sure"));
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::TakesLines(ChatOf(kBert)), 10000);
        const int mark = int(m_server->AllReceived().size());
        const Chat bert = ChatOf(kBert);

        const QString place = command.section(QLatin1Char(' '), 0, 0);
        const QString name = command.section(QLatin1Char(' '), 1);
        if (place == u"toolbar")
            QTest::mouseClick(Window().ToolbarChat()->widgetForAction(Window().ToolButton(name)),
                              Qt::LeftButton);
        else
            Window().MenuItem(name)->trigger();
        QCOMPARE(Shown(), alice);
        QCOMPARE(Window().ListChatIndex(Uid(kBert)), -1);
        for (QDialog *sheet : Window().findChildren<QDialog *>())
            QVERIFY2(!sheet->isVisible(), qPrintable(sheet->objectName()));
        QCOMPARE(WithoutPolls(m_server->AllReceived().mid(mark)), QStringList());
        // Nothing written into what is now Bob's, or the queue's.
        QCOMPARE(bert->TalkingToConnection, holder);
        QVERIFY(!bert->ChatSession.IsClosing);
        QCOMPARE(modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(Uid(kBert)), bert);
        const auto title = [this] { return m_chat.window->windowTitle(); };
        QTRY_COMPARE_WITH_TIMEOUT(Alerts().DockBadge()->Count(), counted, 5000);
        QCOMPARE(title().startsWith(QStringLiteral("(%1) ").arg(counted)), counted > 0);
        QVERIFY(!title().startsWith(QLatin1Char('(')) || counted > 0);
        QCOMPARE(Window().windowTitle(), QStringLiteral("Chats"));

        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        Type(QStringLiteral(" ok"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), (QStringList{"Checking", " ok"}), 5000);
        QCOMPARE(LinesTo(kBert), QStringList());
        QCOMPARE(CommandsFor(kBert).filter(
                     QRegularExpression(QStringLiteral("^@(CLOSECHAT|LEAVE|CHATWRAPUPCOMPLETE):"))),
                 QStringList());
    }

    // A notice acts only on the chat it named. Vera's request (its Take) and the notice that Bert
    // waits for him (its show), once the chat they named is no longer that chat: after a lost
    // connection whose next session gives Vera's number to Otto and Bert back to him, after a new
    // login, after the chat went to Bob, after it ended, and once it left the list. The action, on
    // its way from before, takes nothing, shows nothing and sends nothing; he types on where he was.
    void aNoticeActsOnlyOnWhatItNamed_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");
        const QString take = QStringLiteral("@CHAT:30");
        const QString show = QStringLiteral("@SHOW:UID-18");
        for (const QString after : {"a lost connection", "a new login"}) {
            QTest::newRow(qPrintable(QStringLiteral("take, after ") + after)) << take << after;
            QTest::newRow(qPrintable(QStringLiteral("show, after ") + after)) << show << after;
        }
        QTest::newRow("take, its number given to another visitor") << take << "Otto's";
        QTest::newRow("take, gone to Bob") << take << "Bob's";
        QTest::newRow("show, gone to Bob") << show << "Bob's";
        QTest::newRow("take, ended") << take << "ended";
        QTest::newRow("show, ended") << show << "ended";
        QTest::newRow("show, closed and gone from the list") << show << "closed";
    }
    void aNoticeActsOnlyOnWhatItNamed()
    {
        QFETCH(QString, key);
        QFETCH(QString, after);
        const Visitor vera{30, QStringLiteral("Vera")};
        const QString named = key.startsWith(u"@CHAT") ? QStringLiteral("UID-30") : Uid(kBert);
        const qint64 connection = key.startsWith(u"@CHAT") ? vera.connection : kBert.connection;
        const bool anotherSession = after == u"a lost connection" || after == u"a new login";
        FakeScript first = AliceThenOthers(
            {kBert}, {Operators(), inState(QStringLiteral("waiting"), vera.connection, vera.name),
                      QStringLiteral("@CHAT:30:shop.example:Vera:")});
        first.Expect(QStringLiteral("@MARK"));
        if (after == u"a lost connection") {
            first.Close();
        } else if (after == u"Bob's") {
            first.Send(
                inState(QStringLiteral("another"), connection, named == Uid(kBert) ? kBert.name : vera.name)
                    .replace(QStringLiteral("UID-%1").arg(connection), named)
                    .replace(QStringLiteral("\t9\t"), QStringLiteral("\t8\t")));
        } else if (after == u"ended" || after == u"closed") {
            first.Send(QStringLiteral("@CEND:") + named);
        } else if (after == u"Otto's") {
            // Vera leaves; Otto comes with her number, and no notice of his is raised yet.
            first.Send(QStringLiteral("@CEND:UID-30"))
                .Send(inState(QStringLiteral("waiting"), vera.connection, QStringLiteral("Otto"))
                          .replace(QStringLiteral("UID-30"), QStringLiteral("UID-31")));
        }
        first.Expect(QStringLiteral("@NEVER"));
        // The next session: Alice and Bert his again, Vera's number now Otto's.
        WritingOverTwoSessions(
            first,
            NextSession({inState(QStringLiteral("mine")),
                         inState(QStringLiteral("mine"), kBert.connection, kBert.name),
                         inState(QStringLiteral("waiting"), vera.connection, QStringLiteral("Otto"))
                             .replace(QStringLiteral("UID-30"), QStringLiteral("UID-31"))}),
            QStringLiteral("Checking"));
        const Chat alice = ChatOf(kAlice);
        TakeWhileWriting(kBert);
        QTRY_VERIFY_WITH_TIMEOUT(Alerts().NamedChat(key), 5000);

        if (after == u"a new login") {
            // A changed department makes the preferences log in again as they close.
            m_chat.window->Commands().RunCommand(QStringLiteral("miPreferences"));
            QWidget *preferences = OpenWindowOf("WindowPreferences");
            QVERIFY(preferences);
            preferences->findChild<QLineEdit *>(QStringLiteral("txtDepartment"))
                ->setText(QStringLiteral("Sales"));
            preferences->close();
        } else {
            QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        }
        if (anotherSession) {
            QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
            // His chat window went with the session: he works in the main window.
            m_chat.window->activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(m_chat.window->isActiveWindow(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionCount(), 2, kStuckMs);
            QTRY_VERIFY_WITH_TIMEOUT(
                modGlobals::Globals->ChattingVisitorsReceived && ChatOf(kBert) &&
                    modGlobals::ChattingVisitors->ChattingVisitorFromConnection(vera.connection),
                kStuckMs);
        } else if (after == u"Otto's") {
            QTRY_VERIFY_WITH_TIMEOUT(
                modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-31")), 10000);
        } else if (after == u"Bob's") {
            QTRY_VERIFY_WITH_TIMEOUT(
                modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(named)->TalkingToConnection == 8,
                10000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                !modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(named) ||
                    modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(named)->IsFinished(),
                10000);
        }
        if (after == u"closed") {
            ClickRow(named);
            Window().MenuItem(QStringLiteral("miCloseChat"))->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(!modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(named), 5000);
            QCOMPARE(Shown(), alice);
            Window().txtChat()->setFocus();
        }
        QTest::qWait(300);
        const int mark = int(m_server->AllReceived().size());

        Taking().NotificationActivated(
            key.startsWith(u"@CHAT") ? QStringLiteral("take") : QStringLiteral("show"), key);
        QTest::qWait(300);
        if (anotherSession) {
            QVERIFY(!WindowChats::Instance());
        } else {
            QCOMPARE(Shown(), alice);
            QVERIFY(Window().txtChat()->hasFocus());
        }
        Type(QStringLiteral(" ok"));
        QTest::qWait(300);
        QCOMPARE(m_server->AllReceived().mid(mark).filter(QRegularExpression(
                     QStringLiteral("^@(CHAT|MONITOR|GETCHATVISIT|GETPREVCHATS|SENDTO):"))),
                 QStringList());
        if (anotherSession)
            QVERIFY(!WindowChats::Instance());
        else
            QCOMPARE(alice->ChatSession.OperatorTextToSend, QStringLiteral("Checking ok"));
    }

    // Alice answered, then her chat left with the chat window he closed: taken again (the server
    // put her back in the queue) or opened again while still his. Her input holds no greeting, and
    // his next line goes out as he types it.
    void anAnsweredChatGetsNoSecondGreeting_data()
    {
        QTest::addColumn<bool>("backInTheQueue");
        QTest::newRow("taken again from the queue") << true;
        QTest::newRow("still his, opened again") << false;
    }
    void anAnsweredChatGetsNoSecondGreeting()
    {
        QFETCH(bool, backInTheQueue);
        FakeScript script = UpToTheRequest();
        Accepting(script);
        script.Expect(QStringLiteral("@LEAVE:17"));
        if (backInTheQueue) {
            script.Send(inState(QStringLiteral("waiting")));
            Accepting(script);
        }
        script.Expect(QStringLiteral("@NEVER"));
        AliceWriting(script, QStringLiteral("Let me see"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), QStringList{"Let me see"}, 5000);
        Window().close();
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 5000);
        if (backInTheQueue)
            QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kAlice)->TalkingToConnection == 0, 10000);

        DoubleClickInMainList(Uid(kAlice));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Shown() == ChatOf(kAlice), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 5000);
        QCOMPARE(Window().txtChat()->toPlainText(), QString());
        Type(QStringLiteral("Here is the tracking number"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(kAlice), (QStringList{"Let me see", "Here is the tracking number"}),
                                  5000);
    }

private:
    static clsChattingVisitor &Alice() { return *ChatOf(kAlice); }
    // The open window of that class, once it is open.
    static QWidget *OpenWindowOf(const char *className)
    {
        QWidget *found = nullptr;
        const bool open = QTest::qWaitFor(
            [&found, className] {
                for (QWidget *w : QApplication::topLevelWidgets()) {
                    if (w->isVisible() && w->inherits(className))
                        found = w;
                }
                return found != nullptr;
            },
            5000);
        return open ? found : nullptr;
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWaitingChats)
#include "test_waitingchats.moc"
