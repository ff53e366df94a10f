// The chat the chat window shows, in the running client: the real main window on the fake server
// has Alice's chat, and the server accepts further chats while the operator writes. A chat that
// comes by itself is held for him and shown only at a quiet moment of his: nothing of his waits in
// the input, no key for ten seconds, and the chat shown is not one that came by itself and still
// waits for his first line. What he opens himself shows at once. Every row types on after the
// change, at a person's pace, into whatever has the keyboard, and reads the wire: no character
// typed for one chat goes out for another.
#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QSignalSpy>
#include <optional>

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "support/chatevents.h"
#include "support/chatwindowfixtures.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/pagescript.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/chat/chatinput.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/windowchats.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/common/widgethelpers.h"
#include "ui/main/mainwindow.h"

using chatevents::inState;
using chatserver::Accepting;
using chatserver::UpToTheRequest;

namespace {

struct Visitor
{
    qint64 connection;
    QString name;
};

const Visitor kBert{18, QStringLiteral("Bert")};
const Visitor kCleo{19, QStringLiteral("Cleo")};
const Visitor kDora{20, QStringLiteral("Dora")};

QString Greeting(const QString &name)
{
    return QStringLiteral("Hello %1. My name is Eve how can I help you?").arg(name);
}

// Alice (17) asks and the operator takes her chat; then the others ask, and the server accepts
// each once the operator takes it, in the order given.
FakeScript AliceThenOthers(const QList<Visitor> &others, const QStringList &before = {})
{
    FakeScript script = UpToTheRequest(before);
    Accepting(script);
    script.Expect(QStringLiteral("@GETCHATVISIT:"));
    for (const Visitor &v : others)
        script.Send(inState(QStringLiteral("waiting"), v.connection, v.name))
            .Send(QStringLiteral("@CHAT:%1:shop.example:%2:").arg(v.connection).arg(v.name));
    for (const Visitor &v : others)
        script.Expect(QStringLiteral("@CHAT:%1").arg(v.connection))
            .Send(QStringLiteral("@CHATACCEPTED:UID-%1").arg(v.connection));
    return script;
}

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

} // namespace

class TestHeldChats : public QObject
{
    Q_OBJECT
    using Held = std::shared_ptr<clsChattingVisitor>;

    chatserver::MainWindowOnServer m_chat;
    std::unique_ptr<FakeServer> &m_server = m_chat.server;
    std::optional<HeldClock> m_clock;

    static std::shared_ptr<clsChattingVisitor> ChatOf(qint64 connection)
    {
        return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(
            QStringLiteral("UID-%1").arg(connection));
    }
    static WindowChats &Window() { return *WindowChats::Instance(); }
    static std::shared_ptr<clsChattingVisitor> Shown()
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

    // What the server read of one connection number: the lines sent to it ("@SENDTO:"), or every
    // command that names it first but the take.
    QStringList LinesTo(qint64 connection) const
    {
        const QString prefix = QStringLiteral("@SENDTO:%1\t").arg(connection);
        QStringList lines;
        for (const QString &command : m_server->AllReceived()) {
            if (command.startsWith(prefix))
                lines << command.mid(prefix.size());
        }
        return lines;
    }
    QStringList CommandsFor(qint64 connection) const
    {
        QStringList commands;
        for (const QString &command : m_server->AllReceived()) {
            if (command.section(QLatin1Char(':'), 1, 1).section(QLatin1Char('\t'), 0, 0) ==
                    QString::number(connection) &&
                !command.startsWith(QLatin1String("@CHAT:")))
                commands << command;
        }
        return commands;
    }

    // The notification's Take on a chat that waits: the server accepts it while the operator is busy
    // in Alice's chat, and the window holds it for him.
    void TakeHeld(const Visitor &v)
    {
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(v.connection), 10000);
        m_chat.window->findChild<ChatTakingPanel *>()->NotificationActivated(
            QStringLiteral("take"), QStringLiteral("@CHAT:%1").arg(v.connection));
        const auto chat = ChatOf(v.connection);
        QTRY_VERIFY_WITH_TIMEOUT(chat->ChatSession.HasStartedChatting &&
                                     Window().ListChatIndex(chat->ChatSession.ChatUID) >= 0,
                                 10000);
        QVERIFY(Window().IsUnseen(*chat));
    }

    // Alice's chat shown, her greeting replaced by what the operator types, the clock held.
    std::shared_ptr<clsChattingVisitor> AliceWriting(const FakeScript &script, const QString &typed)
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

    // A double click on the chat's row in the main window's chats list, as the operator makes it.
    void DoubleClickInMainList(const QString &uid)
    {
        MainWindow &main = *m_chat.window;
        main.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
        ListBox &list = *main.ListChats();
        const auto rowOf = [&list, &uid] {
            for (int r = 0; r < list.model()->rowCount(); ++r) {
                if (list.RowTag(r) == uid)
                    return r;
            }
            return -1;
        };
        QTRY_VERIFY_WITH_TIMEOUT(rowOf() >= 0, 5000);
        const QRect rect = list.visualRect(list.model()->index(rowOf(), 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Whether the chat's row in the main window's chats list, or its box on the board when the
    // board is shown, is marked as held for the operator.
    bool MarkedInMainList(const QString &uid) const
    {
        if (modGlobals::Globals->FocusOnChats) {
            const QString box = QStringLiteral("chat") + uid.section(QLatin1Char('-'), 1);
            return RunScript(*m_chat.window->HTMLChatsList()->View(),
                             QStringLiteral("(function(){var b=document.getElementById('%1');"
                                            "return !!b && b.classList.contains('held');})()")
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

    // Alice's chat shown with typed in her input, and Bert's chat held for the operator; the server
    // then waits.
    std::pair<Held, Held> AliceWritingBertHeld(const QString &typed)
    {
        FakeScript script = AliceThenOthers({kBert});
        script.Expect(QStringLiteral("@NEVER"));
        const auto alice = AliceWriting(script, typed);
        TakeHeld(kBert);
        return {alice, ChatOf(kBert.connection)};
    }

    // The operator leaves the keys alone: just short of a quiet moment nothing comes forward;
    // once it is one, chat does.
    void QuietUntil(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        const auto before = Shown();
        m_clock->Pass(WindowChats::kQuietMs - 100);
        QTest::qWait(1600);
        QCOMPARE(Shown(), before);
        m_clock->Pass(100);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), chat, 3000);
        // Shown as its opening would have shown it, with the keyboard in its input.
        QTRY_VERIFY_WITH_TIMEOUT(Window().txtChat()->hasFocus(), 3000);
        QCOMPARE(Window().txtChat()->toPlainText(), chat->ChatSession.OperatorTextToSend);
        QVERIFY(!Window().IsUnseen(*chat));
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        chatserver::FreshOperator(QStringLiteral("Hello %NAME%. My name is %MYNAME% how can I help you?"));
        m_clock.emplace();
    }
    void cleanup()
    {
        m_chat.Stop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_clock.reset();
    }

    // Bert is accepted while the operator writes to Alice. Whatever he does next in Alice's chat
    // (sends the line and writes on after a pause, rubs the line out key by key or all at once and
    // starts again), his next sentence goes to Alice. Only once he leaves the keys alone for ten
    // seconds does Bert come forward, and what he types then goes to Bert.
    void theNextLineGoesWhereItWasTyped_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("Return, next line after 0.2 s") << "return" << 200;
        QTest::newRow("Return, next line after 1 s") << "return" << 1000;
        QTest::newRow("Return, next line after 3 s") << "return" << 3000;
        QTest::newRow("Return, next line after 9 s") << "return" << 9000;
        QTest::newRow("BackSpace until empty, new sentence") << "backspace" << 0;
        QTest::newRow("Ctrl+A and Delete, new sentence") << "select all, delete" << 0;
    }
    void theNextLineGoesWhereItWasTyped()
    {
        QFETCH(QString, turn);
        QFETCH(int, pauseMs);
        const QString first = QStringLiteral("One moment please");
        const auto [alice, bert] = AliceWritingBertHeld(first);
        QCOMPARE(Shown(), alice);

        QStringList toAlice;
        if (turn == u"return") {
            Press(Qt::Key_Return);
            toAlice << first;
            QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), toAlice, 5000);
            // A short pause as it comes; a long one on the operator's clock.
            if (pauseMs <= 1000) {
                QTest::qWait(pauseMs);
            } else {
                m_clock->Pass(pauseMs);
                QTest::qWait(1100);
            }
        } else if (turn == u"backspace") {
            for (qsizetype i = 0; i < first.size(); ++i)
                Press(Qt::Key_Backspace);
        } else {
            Press(Qt::Key_A, Qt::ControlModifier);
            Press(Qt::Key_Delete);
        }
        QCOMPARE(Window().txtChat()->toPlainText(), QString());
        QCOMPARE(Shown(), alice);

        const QString next = QStringLiteral("It will take a minute");
        Type(next);
        Press(Qt::Key_Return);
        toAlice << next;
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), toAlice, 5000);
        QCOMPARE(Shown(), alice);
        QVERIFY(Window().IsUnseen(*bert));
        QCOMPARE(CommandsFor(kBert.connection), QStringList());

        // The operator stops: ten seconds later, and not before, Bert comes forward.
        QuietUntil(bert);
        QCOMPARE(Window().txtChat()->toPlainText(), Greeting(QStringLiteral("Bert")));
        Type(QStringLiteral(" Sure"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(18), QStringList{Greeting(QStringLiteral("Bert")) + " Sure"}, 5000);
        QCOMPARE(LinesTo(17), toAlice);
    }

    // The operator has answered Alice, starts another line, rubs it out and stops. When Bert comes
    // forward at the quiet moment, Alice hears that the operator stopped typing there, before
    // anything goes out for Bert.
    void theChatLeftHearsTheTypingStop()
    {
        FakeScript script = AliceThenOthers({kBert});
        script.Expect(QStringLiteral("@NEVER"));
        const auto alice = AliceWriting(script, QStringLiteral("Hello Alice"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), QStringList{"Hello Alice"}, 5000);
        Type(QStringLiteral("Half a"));
        TakeHeld(kBert);
        const auto bert = ChatOf(kBert.connection);
        for (int i = 0; i < 6; ++i)
            Press(Qt::Key_Backspace);
        QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(QStringLiteral("@1:17")), 5000);
        // Right after a tick of the typing timer, so that the quiet moment comes before the next.
        QSignalSpy typingTick(&Window().TypingTimer(), &QTimer::timeout);
        QVERIFY(typingTick.wait(5000));
        m_clock->Pass(WindowChats::kQuietMs);
        QTRY_COMPARE_WITH_TIMEOUT(Shown(), bert, 1000);
        Type(QStringLiteral("!"));
        QTRY_VERIFY_WITH_TIMEOUT(m_server->AllReceived().contains(QStringLiteral("@1:18")), 5000);
        const QStringList all = m_server->AllReceived();
        QVERIFY2(all.lastIndexOf(QStringLiteral("@0:17")) > all.lastIndexOf(QStringLiteral("@1:17")) &&
                     all.lastIndexOf(QStringLiteral("@0:17")) < all.indexOf(QStringLiteral("@1:18")),
                 qPrintable(all.join(QLatin1Char('|'))));
        Q_UNUSED(alice);
    }

    // Three chats held while the operator writes to Alice, named above the conversation in the order
    // they came. One comes forward at each quiet moment, and each only once the operator has
    // answered the one that came before it.
    void heldChatsComeForwardOneAtATime()
    {
        FakeScript script = AliceThenOthers({kBert, kCleo, kDora});
        script.Expect(QStringLiteral("@NEVER"));
        const auto alice = AliceWriting(script, QStringLiteral("Let me check"));
        for (const Visitor &v : {kBert, kCleo, kDora})
            TakeHeld(v);
        WindowChats &chat = Window();
        QVERIFY(chat.HeldBar()->isVisible());
        QCOMPARE(modGlobals::WholeText(chat.lblHeld()), QStringLiteral("Waiting for you: Bert, Cleo, Dora"));
        QCOMPARE(chat.btnShowHeld()->text(), QStringLiteral("Show Bert"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), QStringList{"Let me check"}, 5000);

        QuietUntil(ChatOf(kBert.connection));
        QCOMPARE(modGlobals::WholeText(chat.lblHeld()), QStringLiteral("Waiting for you: Cleo, Dora"));
        // Bert waits for his first line: however long the operator reads, Cleo stays held.
        m_clock->Pass(60000);
        QTest::qWait(1600);
        QCOMPARE(Shown(), ChatOf(kBert.connection));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(18), QStringList{Greeting(QStringLiteral("Bert"))}, 5000);

        QuietUntil(ChatOf(kCleo.connection));
        Type(QStringLiteral(" Hi"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(19), QStringList{Greeting(QStringLiteral("Cleo")) + " Hi"}, 5000);

        QuietUntil(ChatOf(kDora.connection));
        QVERIFY(!chat.HeldBar()->isVisible());
        QCOMPARE(CommandsFor(kDora.connection), QStringList());
        QCOMPARE(LinesTo(17), QStringList{"Let me check"});
        QCOMPARE(LinesTo(18), QStringList{Greeting(QStringLiteral("Bert"))});
        Q_UNUSED(alice);
    }

    // Bert comes forward at a quiet moment and ends his chat at once: Cleo still waits for a quiet
    // moment of her own, so that the operator can read how Bert's chat ended.
    void oneChatPerQuietMoment()
    {
        FakeScript script = AliceThenOthers({kBert, kCleo});
        script.Expect(QStringLiteral("@MARK")).Send(QStringLiteral("@CEND:UID-18"));
        script.Expect(QStringLiteral("@NEVER"));
        AliceWriting(script, QStringLiteral("Done"));
        TakeHeld(kBert);
        TakeHeld(kCleo);
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), QStringList{"Done"}, 5000);
        const auto bert = ChatOf(kBert.connection);
        QuietUntil(bert);
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_VERIFY_WITH_TIMEOUT(bert->ChatSession.IsFinishedByVisitor, 10000);
        QTest::qWait(1600);
        QCOMPARE(Shown(), bert);
        QuietUntil(ChatOf(kCleo.connection));
        QCOMPARE(CommandsFor(kCleo.connection), QStringList());
    }

    // What the operator opens himself shows at once, with his draft for Alice kept for her: a double
    // click in the main window's chats list or on the board, a click in the chat window's list, the
    // button above the conversation or its key.
    void whatTheOperatorOpensShowsAtOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double click in the main window's chats list") << "main list";
        QTest::newRow("click on the board") << "board";
        QTest::newRow("click in the chat window's list") << "window list";
        QTest::newRow("button above the conversation") << "button";
        QTest::newRow("Ctrl+J") << "key";
    }
    void whatTheOperatorOpensShowsAtOnce()
    {
        QFETCH(QString, how);
        modGlobals::Globals->FocusOnChats = how == u"board";
        const QString draft = QStringLiteral("Your parcel left on");
        const auto [alice, bert] = AliceWritingBertHeld(draft);
        WindowChats &chat = Window();
        MainWindow &main = *m_chat.window;

        QTRY_VERIFY_WITH_TIMEOUT(MarkedInMainList(QStringLiteral("UID-18")), 5000);
        if (how == u"main list") {
            DoubleClickInMainList(QStringLiteral("UID-18"));
        } else if (how == u"board") {
            main.activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
            main.findChild<ChatsListPanel *>()->HTMLChatsList_CancelLoad(QStringLiteral("chat://18"));
        } else if (how == u"window list") {
            const QRect rect = chat.ListChats()->visualItemRect(
                chat.ListChats()->topLevelItem(chat.ListChatIndex(QStringLiteral("UID-18"))));
            QTest::mouseClick(chat.ListChats()->viewport(), Qt::LeftButton, {}, rect.center());
        } else if (how == u"button") {
            QTest::mouseClick(chat.btnShowHeld(), Qt::LeftButton);
        } else {
            Press(Qt::Key_J, Qt::ControlModifier);
        }
        // At once: no quiet moment is waited for.
        QCOMPARE(Shown(), bert);
        QVERIFY(!chat.IsUnseen(*bert));
        QTRY_VERIFY_WITH_TIMEOUT(chat.txtChat()->hasFocus(), 5000);
        QCOMPARE(chat.txtChat()->toPlainText(), Greeting(QStringLiteral("Bert")));
        Type(QStringLiteral(" Yes"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(18), QStringList{Greeting(QStringLiteral("Bert")) + " Yes"}, 5000);

        // Back in Alice's chat, her draft is there to finish.
        const QRect rect = chat.ListChats()->visualItemRect(
            chat.ListChats()->topLevelItem(chat.ListChatIndex(QStringLiteral("UID-17"))));
        QTest::mouseClick(chat.ListChats()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(Shown(), alice);
        QCOMPARE(chat.txtChat()->toPlainText(), draft);
        chat.txtChat()->setFocus();
        Type(QStringLiteral(" Monday"));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), QStringList{draft + " Monday"}, 5000);
        QCOMPARE(LinesTo(18), QStringList{Greeting(QStringLiteral("Bert")) + " Yes"});
    }

    // A chat taken by another operator, held or shown, takes no line: its mark goes at once, and
    // shown, its input takes nothing and says why.
    void aChatNoLongerHisTakesNoLine_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("pushing");
        QTest::newRow("held") << false << false;
        QTest::newRow("shown") << true << false;
        // The operator's line holds a link: the push question is open when the chat goes.
        QTest::newRow("shown, its push question open") << true << true;
    }
    void aChatNoLongerHisTakesNoLine()
    {
        QFETCH(bool, shown);
        QFETCH(bool, pushing);
        FakeScript script = AliceThenOthers({kBert});
        script.Expect(QStringLiteral("@MARK"))
            .Send(inState(QStringLiteral("another"), 18, QStringLiteral("Bert")));
        script.Expect(QStringLiteral("@NEVER"));
        const auto alice = AliceWriting(script, QStringLiteral("Checking"));
        TakeHeld(kBert);
        const auto bert = ChatOf(kBert.connection);
        WindowChats &chat = Window();
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), QStringList{"Checking"}, 5000);
        if (shown) {
            QuietUntil(bert);
            Type(QStringLiteral(" One"));
        }
        if (pushing) {
            Type(QStringLiteral(" www.shop.example/sizes.html"));
            Press(Qt::Key_Return);
            QTRY_COMPARE_WITH_TIMEOUT(chatwindowfixtures::Sheets(&chat).size(), 1, 5000);
        }
        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_COMPARE_WITH_TIMEOUT(bert->TalkingToConnection, qint64(9), 10000);
        if (pushing) {
            QVERIFY(chatwindowfixtures::Answer(&chat, QStringLiteral("Push Page")));
            QTest::qWait(300);
            QCOMPARE(CommandsFor(kBert.connection), QStringList{"@1:18"});
            // Back to the window, as a click on it brings him.
            chat.activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(chat.isActiveWindow(), 5000);
        }
        QVERIFY(!chat.IsUnseen(*bert));
        QVERIFY(!chat.HeldBar()->isVisible());
        QCOMPARE(chat.ListChatIndex(QStringLiteral("UID-18")), -1);
        if (shown) {
            QCOMPARE(Shown(), bert);
            QVERIFY(!chat.txtChat()->isEnabled());
            QVERIFY(chat.txtChat()->placeholderText().contains(QStringLiteral("another operator")));
        }
        // The main window's list marks it no more.
        QTRY_VERIFY_WITH_TIMEOUT(!MarkedInMainList(QStringLiteral("UID-18")), 5000);
        // The operator types on, wherever the keyboard is now, and presses Return.
        Type(QStringLiteral("more"));
        Press(Qt::Key_Return);
        QTest::qWait(300);
        m_clock->Pass(60000);
        QTest::qWait(1100);
        QCOMPARE(LinesTo(18), QStringList());
        // Held, the keys went on into Alice's input, where the keyboard was.
        const QStringList toAlice = shown ? QStringList{"Checking"} : QStringList{"Checking", "more"};
        QCOMPARE(LinesTo(17), toAlice);
        QCOMPARE(Shown(), shown ? bert : alice);
        // Held, nothing at all went out for it; shown, only the typing of its first keys.
        QCOMPARE(CommandsFor(kBert.connection), shown ? QStringList{"@1:18"} : QStringList());
    }

    // A lost connection and a silent login again with the chats given back: the chats held for the
    // operator are held still, marked in the main window's chats list and, once he opens the chat
    // window, in its list and above its conversation, and come forward by the same rule. Alice's
    // chat, shown by itself and with no line of his yet, counts as held before them.
    void heldChatsOutlastALostConnection()
    {
        FakeScript first = AliceThenOthers({kBert, kCleo}, {QStringLiteral("@VISITORS:")});
        first.Expect(QStringLiteral("@MARK")).Close();
        FakeScript again = FakeScript::FullLogin({QStringLiteral("1")});
        QStringList records;
        for (const Visitor &v : {Visitor{17, QStringLiteral("Alice")}, kBert, kCleo})
            records
                << inState(QStringLiteral("mine"), v.connection, v.name).mid(QStringLiteral("@CEV:").size());
        again.Send(QStringLiteral("@RIGHTS:YYYYYYYYYYYYYY"))
            .Expect(QStringLiteral("@GETSD:1"))
            .Send(QStringLiteral("@SD:") + chatserver::SiteRecord())
            .Send(QStringLiteral("@VISITORS:") + records.join(QChar(27)))
            .Expect(QStringLiteral("@NEVER"));
        m_server = std::make_unique<FakeServer>();
        QVERIFY(m_server->ListenPlain());
        m_server->SetScripts({first, again});
        m_chat.Start();
        WindowChats &before = m_chat.Take();
        QTRY_VERIFY_WITH_TIMEOUT(before.txtChat()->hasFocus(), 10000);
        m_clock->Hold();
        Press(Qt::Key_A, Qt::ControlModifier);
        Type(QStringLiteral("Let me see"));
        TakeHeld(kBert);
        TakeHeld(kCleo);

        QVERIFY(m_chat.window->TCPSend(QStringLiteral("@MARK")));
        QTRY_VERIFY_WITH_TIMEOUT(!WindowChats::Instance(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->ConnectionCount(), 2, kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(ChatOf(kCleo.connection) && modGlobals::Globals->ChattingVisitorsReceived,
                                 kStuckMs);
        const auto alice = ChatOf(17);
        const auto bert = ChatOf(kBert.connection);
        const auto cleo = ChatOf(kCleo.connection);
        for (const auto &held : {alice, bert, cleo})
            QVERIFY(held->IsHeldFor(7));
        QVERIFY(alice->ChatSession.HeldOrder < bert->ChatSession.HeldOrder &&
                bert->ChatSession.HeldOrder < cleo->ChatSession.HeldOrder);
        QCOMPARE(alice->ChatSession.OperatorTextToSend, QStringLiteral("Let me see"));

        // Marked in the main window's chats list.
        for (const char *uid : {"UID-17", "UID-18", "UID-19"})
            QTRY_VERIFY_WITH_TIMEOUT(MarkedInMainList(QLatin1String(uid)), 5000);

        // The operator opens Alice's chat from the main window's list: her reply is back, the held
        // chats are marked and named, and they wait while his reply does.
        DoubleClickInMainList(QStringLiteral("UID-17"));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChats::Instance() && Shown() == alice, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!MarkedInMainList(QStringLiteral("UID-17")), 5000);
        WindowChats &chat = Window();
        QTRY_VERIFY_WITH_TIMEOUT(chat.txtChat()->hasFocus(), 5000);
        QCOMPARE(chat.txtChat()->toPlainText(), QStringLiteral("Let me see"));
        QVERIFY(chat.IsUnseen(*bert) && chat.IsUnseen(*cleo));
        QCOMPARE(modGlobals::WholeText(chat.lblHeld()), QStringLiteral("Waiting for you: Bert, Cleo"));
        m_clock->Pass(60000);
        QTest::qWait(1100);
        QCOMPARE(Shown(), alice);
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(17), QStringList{"Let me see"}, 5000);

        QuietUntil(bert);
        QCOMPARE(chat.txtChat()->toPlainText(), Greeting(QStringLiteral("Bert")));
        Press(Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(LinesTo(18), QStringList{Greeting(QStringLiteral("Bert"))}, 5000);
        QuietUntil(cleo);
        QCOMPARE(CommandsFor(kCleo.connection), QStringList());
    }
};

BRELVO_WIDGET_TEST_MAIN(TestHeldChats)
#include "test_heldchats.moc"
