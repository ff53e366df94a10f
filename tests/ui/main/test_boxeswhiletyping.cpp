// Boxes the client raises by itself while the operator types, in the running client: the real main
// window on the fake server, Alice's chat taken, and the operator writing in her chat's input or in
// the search line of a previous chat's viewer. A message from the server, the notice that pages cannot be
// shown, the notice of a lost connection open while he writes: he types on at a person's pace, a
// space and a letter right after the box appears, and what goes out is what he typed. The box
// stands unanswered until he clicks its button; what follows it runs then, once.
#include <optional>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "session/handshake.h"
#include "session/serversession.h"
#include "support/addressspacelimit.h"
#include "support/chatwindowserver.h"
#include "support/managedwindows.h"
#include "support/messageboxes.h"
#include "support/operatorkeys.h"
#include "support/testmain.h"
#include "support/windowstack.h"
#include "ui/chat/chatinput.h"
#include "ui/common/windowstacking.h"
#include "ui/dialogs/errorreportdialog.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/main/pageprocessnotice.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"
#include "ui/tickets/chatfollowup.h"

namespace {

const QString kMessageTitle = QStringLiteral("Message From Server");
const QString kEsc(QChar(27));

} // namespace

class TestBoxesWhileTyping : public QObject
{
    Q_OBJECT

    chatserver::MainWindowOnServer m_client;

    // The lines the server read for Alice (connection 17).
    QStringList LinesToAlice() const
    {
        const QString prefix = QStringLiteral("@SENDTO:17\t");
        QStringList lines;
        for (const QString &command : m_client.server->AllReceived()) {
            if (command.startsWith(prefix))
                lines << command.mid(prefix.size());
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init() { chatserver::FreshOperator(); }
    void cleanup()
    {
        DismissAllMessageBoxes();
        if (WindowConnect *login = ShownWindow<WindowConnect>())
            login->reject();
        m_client.Stop();
        LimitAddressSpace(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void heTypesOnAndTheBoxWaitsForHisClick_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("where");
        QTest::newRow("Message From Server, Alice's input") << "message"
                                                            << "chat";
        QTest::newRow("Message From Server, the chat viewer") << "message"
                                                              << "viewer";
        QTest::newRow("Pages Cannot Be Shown, Alice's input") << "pages"
                                                              << "chat";
        QTest::newRow("Pages Cannot Be Shown, the chat viewer") << "pages"
                                                                << "viewer";
        // The chat window goes with the connection; the viewer stays.
        QTest::newRow("Lost Connection, the chat viewer") << "lost connection"
                                                          << "viewer";
    }
    void heTypesOnAndTheBoxWaitsForHisClick()
    {
        QFETCH(QString, box);
        QFETCH(QString, where);
        if (box == u"pages" && !kAllocationsMayFail)
            QSKIP("the address sanitizer's allocator does not run under a limit on the address space");
        FakeScript script = chatserver::UpToTheRequest();
        chatserver::Accepting(script);
        script.Expect(QStringLiteral("@MARK"))
            .Send(QStringLiteral("@MSG:Going down at noon"))
            .Send(QStringLiteral("@MSG:Back at one"))
            .Expect(QStringLiteral("@NEVER"));
        m_client.LogIn(script);
        MainWindow &main = *m_client.window;
        if (box == u"lost connection") {
            auto timings = main.TheClient().Session().CurrentTimings();
            timings.reconnectFirstMs = 50;
            main.TheClient().Session().SetTimings(timings);
            Handshake::Timings hello;
            hello.helloWatchdogMs = 300;
            hello.connectWatchdogMs = 300;
            main.TheClient().SessionHandshake().SetTimings(hello);
        }
        // The chat window's pages cannot be shown.
        if (box == u"pages" && where == u"chat")
            LimitAddressSpace(true);
        WindowChats &chat = m_client.Take();
        QTRY_VERIFY_WITH_TIMEOUT(chat.txtChat()->hasFocus(), 10000);

        // Where he writes.
        QWidget *window = &chat;
        const auto written = [&] {
            return where == u"chat" ? chat.txtChat()->toPlainText()
                                    : WindowPreviousChat::Existing()->txtSearch()->text();
        };
        if (where == u"viewer") {
            // The viewer's pages cannot be shown.
            if (box == u"pages")
                LimitAddressSpace(true);
            WindowPreviousChat *viewer = WindowPreviousChat::ShowWithin(&main, &main.FollowUp());
            viewer->Update(QStringLiteral("1:C-1001"),
                           QStringLiteral("1:203.0.113.5:jdoe\tJane Doe\tAnn\t2026-03-01 "
                                          "09:30:05\t\t") +
                               kEsc + QStringLiteral("2026-03-01 09:30:07\t0\tHello") + kEsc + kEsc);
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), viewer, 10000);
            // He clicks into its search line.
            QTest::mouseClick(viewer->txtSearch(), Qt::LeftButton);
            QVERIFY(viewer->txtSearch()->hasFocus());
            window = viewer;
        }
        QVERIFY(operatorkeys::Press(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(operatorkeys::Type(QStringLiteral("The shop")));

        WindowStack stack;
        // The box comes while he writes.
        QString title = kMessageTitle;
        QString text = QStringLiteral("Going down at noon");
        if (box == u"message") {
            QVERIFY(main.TCPSend(QStringLiteral("@MARK")));
        } else if (box == u"pages") {
            title = PageProcessNotice::Title();
            text = PageProcessNotice::Text();
        } else {
            text = QStringLiteral("Lost Connection With Brelvo Server\n\nLost Connection");
            m_client.server->SetScript(FakeScript().Close());
            m_client.server->CloseAll();
        }
        QPointer<QMessageBox> shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = ShownMessageBox(title)) != nullptr, kStuckMs);
        QCOMPARE(shown->text(), text);
        // A window that waits for the notices ("Pages Cannot Be Shown" is one) waits for it.
        int afterNotices = 0;
        if (box == u"pages")
            modGlobals::OpenAfterNotices(&main, [&afterNotices] { ++afterNotices; });

        // Right after it appears he types on, at his pace, and sends.
        QVERIFY(operatorkeys::Type(QStringLiteral(" opens at nine")));
        QCOMPARE(written(), QStringLiteral("The shop opens at nine"));
        QCOMPARE(QApplication::activeWindow(), window);
        // On a desktop with a window manager the box never had the keyboard.
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QVERIFY(!stack.Activated().contains(shown.data()));
        if (where == u"chat") {
            QVERIFY(operatorkeys::Press(Qt::Key_Return));
            QTRY_COMPARE_WITH_TIMEOUT(LinesToAlice(), QStringList{"The shop opens at nine"}, 5000);
        }

        // The box waits, unanswered, for his click; what follows it has not run.
        QTest::qWait(modGlobals::kKeyboardKeptMs);
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(ShownMessageBox(title), shown.data());
        QCOMPARE(afterNotices, 0);
        QVERIFY(!ShownWindow<WindowConnect>());
        QTest::mouseClick(shown->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY(!shown);

        // What follows it runs once: the next message comes; the waiting window opens; the
        // login is asked for again.
        if (box == u"message") {
            QTRY_VERIFY((shown = ShownMessageBox(title)) != nullptr);
            QCOMPARE(shown->text(), QStringLiteral("Back at one"));
            QTest::mouseClick(shown->button(QMessageBox::Ok), Qt::LeftButton);
            QTRY_VERIFY(!shown);
        } else if (box == u"pages") {
            QCOMPARE(afterNotices, 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(ShownWindow<WindowConnect>(), kStuckMs);
        }
        QTest::qWait(200);
        QVERIFY2(!ShownMessageBox(title),
                 qPrintable(ShownMessageBox(title) ? ShownMessageBox(title)->text() : QString()));
        QCOMPARE(afterNotices, box == u"pages" ? 1 : 0);
        if (where == u"chat")
            QCOMPARE(LinesToAlice(), QStringList{"The shop opens at nine"});
    }

    // A box the client raises by itself stands over every window of the client until he answers it,
    // whichever of them comes up after it: his chat window opened after "Message From Server" or as
    // "Pages Cannot Be Shown" comes (the chat window's pages cannot be shown), the main window he
    // clicks after a box that came while he wrote in the chat, and the chat he clicks into again.
    // It takes none of his keys all the while: his line goes to Alice as he typed it.
    void theBoxStandsOverEveryWindow_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("chatFirst");
        QTest::newRow("Message From Server, then his chat window") << "message" << false;
        QTest::newRow("Message From Server over his chat, then the main window") << "message" << true;
        QTest::newRow("Pages Cannot Be Shown as his chat window opens, then he clicks into it")
            << "pages" << false;
    }
    void theBoxStandsOverEveryWindow()
    {
        QFETCH(QString, box);
        QFETCH(bool, chatFirst);
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("how a window manager stacks the windows: desktop_ui_test_boxeswhiletyping runs this on a "
                  "desktop");
        if (box == u"pages" && !kAllocationsMayFail)
            QSKIP("the address sanitizer's allocator does not run under a limit on the address space");
        // The server's message comes when the client says "@MARK", before the chat is taken or after.
        FakeScript script = chatserver::UpToTheRequest();
        if (chatFirst)
            chatserver::Accepting(script);
        if (box == u"message")
            script.Expect(QStringLiteral("@MARK")).Send(QStringLiteral("@MSG:Going down at noon"));
        if (!chatFirst)
            chatserver::Accepting(script);
        script.Expect(QStringLiteral("@NEVER"));
        MainWindow &main = m_client.LogIn(script);
        QTRY_VERIFY_WITH_TIMEOUT(
            modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(QStringLiteral("UID-17")), kStuckMs);
        const QString title = box == u"message" ? kMessageTitle : PageProcessNotice::Title();
        WindowChats *chat = chatFirst ? &m_client.Take() : nullptr;
        if (box == u"message") {
            QVERIFY(main.TCPSend(QStringLiteral("@MARK")));
            QTRY_VERIFY_WITH_TIMEOUT(ShownMessageBox(title), kStuckMs);
        } else {
            LimitAddressSpace(true);
        }
        // The chat window comes up once the box is there, and he clicks into it.
        if (!chatFirst)
            chat = &m_client.Take(17, false);
        QPointer<QMessageBox> shown;
        QTRY_VERIFY_WITH_TIMEOUT((shown = ShownMessageBox(title)) != nullptr, kStuckMs);
        if (!chatFirst)
            chatserver::ClickInto(*chat);
        // Over every window of the client, and it stays there.
        const auto overAll = [&] {
            return managedwindows::AllManaged() && managedwindows::StandsAbove(shown, chat) &&
                   managedwindows::StandsAbove(shown, &main);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(overAll(), qPrintable(managedwindows::StackingNames()), kStuckMs);
        if (chatFirst) {
            // He clicks the main window, then the chat again.
            main.activateWindow();
            QTRY_VERIFY_WITH_TIMEOUT(main.isActiveWindow(), 10000);
            QTRY_VERIFY2(managedwindows::StandsAbove(&main, chat),
                         qPrintable(managedwindows::StackingNames()));
            QTRY_VERIFY2(overAll(), qPrintable(managedwindows::StackingNames()));
            chatserver::ClickInto(*chat);
        }
        QTest::qWait(300);
        QVERIFY2(overAll() && managedwindows::StandsAbove(chat, &main),
                 qPrintable(managedwindows::StackingNames()));

        // He writes to Alice under it.
        QTRY_VERIFY_WITH_TIMEOUT(chat->txtChat()->hasFocus(), 10000);
        QVERIFY(operatorkeys::Press(Qt::Key_A, Qt::ControlModifier));
        QVERIFY(operatorkeys::Type(QStringLiteral("Noted x")));
        QVERIFY(operatorkeys::Press(Qt::Key_Return));
        QTRY_COMPARE_WITH_TIMEOUT(LinesToAlice(), QStringList{"Noted x"}, 5000);
        QVERIFY(shown && shown->isVisible());
        QVERIFY(overAll());
    }

    // Every other box or window the client opens by itself, while the operator types in a window
    // of his: his sentence goes on in his line, as it appears and past its first second, and what
    // opened blocks nothing and stands unanswered.
    void everyOtherWindowByItselfLeavesTheKeys_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("the error report") << "error report";
        QTest::newRow("the error report mail's outcome") << "mail outcome";
        QTest::newRow("the server refuses this version") << "version refused";
        QTest::newRow("the profile asks for a new password") << "change password";
        QTest::newRow("the debug window, by the first row logged") << "debug window";
        QTest::newRow("a reply for a chats list closed meanwhile") << "chats list";
        QTest::newRow("the session brings the main window up") << "main window";
        QTest::newRow("a reconnect meets another certificate") << "certificate";
    }
    void everyOtherWindowByItselfLeavesTheKeys()
    {
        QFETCH(QString, opened);
        MainWindow main;
        main.show();
        main.TheClient().Session().StartTimer.stop();
        ErrorReportDialogs reports(&main);
        std::optional<bool> trusted;
        operatorkeys::TypingWindow typing;
        QVERIFY(typing.InFront());
        QVERIFY(operatorkeys::Type(QStringLiteral("The shop")));

        QPointer<QWidget> shown;
        if (opened == u"error report") {
            reports.ShowReportDialog({QStringLiteral("Report"), QStringLiteral("Failed"), QString(), false},
                                     {});
            shown = ShownMessageBox();
        } else if (opened == u"mail outcome") {
            reports.ShowMessage(QStringLiteral("Error Report Sent"), QString());
            shown = ShownMessageBox();
        } else if (opened == u"version refused") {
            main.ShowMessageBox(QStringLiteral("This version of the Client operates with Brelvo Server "
                                               "version 2018 or higher only."),
                                {});
            shown = ShownMessageBox();
        } else if (opened == u"change password") {
            main.ShowChangePassword();
            shown = main.findChild<WindowChangePassword *>();
        } else if (opened == u"debug window") {
            main.ShowLog();
            shown = WindowDebug::Existing();
        } else if (opened == u"chats list") {
            WindowChatsList *list = WindowChatsList::Instance([](const QString &) {});
            list->ChatsListReceived(QStringLiteral("1:2026-12-14"), QString());
            shown = list;
        } else if (opened == u"certificate") {
            main.AskTrustCertificate(QStringLiteral("Unable to connect to Brelvo On 127.0.0.1:9011"),
                                     QStringList(32, QStringLiteral("AB")).join(QLatin1Char(':')),
                                     QStringList(32, QStringLiteral("CD")).join(QLatin1Char(':')), true,
                                     [&trusted](bool trust) { trusted = trust; });
            shown = ShownMessageBox(QStringLiteral("Certificate Changed"));
        } else {
            main.ShowMainWindow();
            shown = &main;
        }
        QVERIFY(shown && shown->isVisible());
        QVERIFY(operatorkeys::Type(QStringLiteral(" opens at nine")));
        QTest::qWait(modGlobals::kKeyboardKeptMs);
        QVERIFY(operatorkeys::Type(QStringLiteral(", sharp")));

        QCOMPARE(typing.Input()->text(), QStringLiteral("The shop opens at nine, sharp"));
        QCOMPARE(QApplication::activeWindow(), &typing);
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->windowModality(), Qt::NonModal);
        // Nothing he typed answered the question, least of all with trust.
        QVERIFY(!trusted.has_value());
        if (shown != &main)
            shown->close();
        QVERIFY(trusted != std::optional<bool>(true));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    PageProcessesStartAfresh();
    QApplication app(argc, argv);
    TestBoxesWhileTyping tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_boxeswhiletyping.moc"
