// Boxes the operator must see, in the running client: after a lost connection the reconnect brings
// the main window up and says why it failed; whatever the operator had open over the main window
// (a dialog, the answer it has just given) stays over it, and the message opens over the window in
// use, which keeps the keyboard. A message over a window the program closes or deletes stays until
// the operator answers it, and what waits for a notice made again that way waits for the new one.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "platform/credentialstore.h"
#include "program/app.h"
#include "session/serversession.h"
#include "support/chatwindowserver.h"
#include "support/fakeserver.h"
#include "support/loginwithsite.h"
#include "support/testmain.h"
#include "support/windowstack.h"
#include "ui/chat/chatwindowport.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowconnect.h"
#include "ui/settings/windowpreferences.h"
#include "ui/tickets/chatfollowup.h"
#include "ui/tickets/windowemailchat.h"

namespace {

QMessageBox *OpenBox(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

WindowConnect *OpenLogin()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *login = qobject_cast<WindowConnect *>(w); login && login->isVisible())
            return login;
    }
    return nullptr;
}

std::shared_ptr<clsChattingVisitor> PreviousChat()
{
    const QString esc(QChar(27));
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2026-03-01 09:30:05") +
                                esc + esc + esc + esc);
    chat->ChatSession.ChatUID = QStringLiteral("C-1001");
    return chat;
}

} // namespace

class TestBoxesInFront : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void reconnectLeavesWhatIsOpenInFront_data()
    {
        // What the operator has open over the main window when the reconnect comes, bottom first;
        // "elsewhere": at last the operator went to a window of the client of its own (as the chat
        // window is), leaving the rest open.
        QTest::addColumn<QStringList>("open");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("the e-mail dialog") << QStringList{"e-mail"};
        QTest::newRow("the e-mail dialog and its answer") << QStringList{"e-mail", "answer"};
        QTest::newRow("the preferences") << QStringList{"preferences"};
        QTest::newRow("the e-mail dialog and its answer, the operator elsewhere")
            << QStringList{"e-mail", "answer", "elsewhere"};
    }

    void reconnectLeavesWhatIsOpenInFront()
    {
        QFETCH(QStringList, open);
        FakeServer server;
        std::unique_ptr<MainWindow> window =
            LogInWithSite(server, QStringLiteral("18.0.5"), TicketSiteRecord());
        QVERIFY(window);
        // The reconnect waits for the test, which lets it run once all is open.
        auto timings = window->TheClient().Session().CurrentTimings();
        timings.reconnectFirstMs = 3600000;
        window->TheClient().Session().SetTimings(timings);
        modGlobals::Globals->SMTPServer.clear();
        WindowStack stack;

        // The server goes away; the client is disconnected and tries again later.
        server.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!modGlobals::Globals->ServerConnected, 10000);

        QList<QWidget *> opened;
        QWidget elsewhere;
        elsewhere.setWindowTitle(QStringLiteral("A window of its own"));
        for (const QString &what : open) {
            if (what == QLatin1String("e-mail")) {
                window->FollowUp().emailTranscript(PreviousChat(), window.get());
                WindowEmailChat *dialog = WindowEmailChat::Instance();
                QVERIFY(dialog);
                dialog->txtFrom()->setText(QStringLiteral("ops@example.com"));
                dialog->txtEmail()->setText(QStringLiteral("jane@example.com"));
                opened << dialog;
            } else if (what == QLatin1String("answer")) {
                WindowEmailChat::Instance()->btnOK()->click();
                QMessageBox *answer = nullptr;
                QTRY_VERIFY((answer = OpenBox(modGlobals::Globals->AppName)) != nullptr);
                QCOMPARE(answer->text(), QStringLiteral("Not Connected: Transcript Not Sent"));
                opened << answer;
            } else if (what == QLatin1String("preferences")) {
                window->MenuItem(QStringLiteral("miPreferences"))->trigger();
                QVERIFY(WindowPreferences::Existing());
                opened << WindowPreferences::Existing();
            } else if (what == QLatin1String("elsewhere")) {
                elsewhere.show();
                elsewhere.activateWindow();
                QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
            }
        }
        // The window the message is for: the one in use, which the reconnect leaves with the keys.
        QWidget *inUse = open.contains(QStringLiteral("elsewhere")) ? &elsewhere
                         : opened.isEmpty()                         ? window.get()
                                                                    : opened.last();
        QTRY_COMPARE(QApplication::activeWindow(), inUse);
        stack.ClearActivated();

        // The reconnect: the main window comes up, the server is not there.
        window->TheClient().Session().EnableStartTimer(0);
        QMessageBox *message = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((message = OpenBox(QStringLiteral("Message From Server"))) != nullptr,
                                 10000);
        QVERIFY2(message->text().startsWith(QStringLiteral("Unable to connect to ")),
                 qPrintable(message->text()));

        // Over the window in use, and on its own top: nothing buried it or the windows below it. It
        // came by itself: it blocks no window.
        QCOMPARE(message->parentWidget(), inUse);
        QCOMPARE(message->windowHandle()->transientParent(), inUse->windowHandle());
        QCOMPARE(message->windowModality(), Qt::NonModal);
        QList<QWidget *> expected{window.get()};
        expected << opened << message;
        QList<QWidget *> standing;
        for (QWidget *w : stack.Order()) {
            if (expected.contains(w))
                standing << w;
        }
        QVERIFY2(standing == expected, qPrintable(stack.Names()));
        // The keyboard stayed in the window in use: offscreen the platform gave it to the message,
        // which handed it straight back.
        for (const QPointer<QWidget> &activated : stack.Activated())
            QVERIFY2(activated == inUse || activated == message,
                     qPrintable(activated ? activated->windowTitle() : QStringLiteral("(gone)")));
        QTRY_COMPARE(QApplication::activeWindow(), inUse);

        message->button(QMessageBox::Ok)->click();
        for (QWidget *w : std::as_const(opened))
            QVERIFY2(stack.Above(w, window.get()), qPrintable(stack.Names()));
    }

    void messageOutlivesTheWindowItStandsOver_data()
    {
        QTest::addColumn<QString>("over");
        QTest::addColumn<bool>("deleted"); // false: closed
        QTest::newRow("the chat window, closed by the session") << "chat window" << false;
        QTest::newRow("the e-mail dialog, closed") << "e-mail" << false;
        QTest::newRow("the e-mail dialog, deleted") << "e-mail" << true;
    }

    void messageOutlivesTheWindowItStandsOver()
    {
        QFETCH(QString, over);
        QFETCH(bool, deleted);
        chatserver::FreshOperator();
        FakeScript script = chatserver::UpToTheRequest();
        chatserver::Accepting(script);
        script.Expect(QStringLiteral("@MARK:1"))
            .Send(QStringLiteral("@MSG:Going down at noon"))
            .Expect(QStringLiteral("@MARK:2"))
            .Send(QStringLiteral("@MSG:Back at one"))
            .Expect(QStringLiteral("@NEVER"));
        chatserver::MainWindowOnServer client;
        client.LogIn(script);
        WindowChats &chat = client.Take();
        MainWindow &window = *client.window;
        QPointer<QWidget> inUse = &chat;
        if (over == QLatin1String("e-mail")) {
            window.FollowUp().emailTranscript(chat.GetCurrentChat(), &chat);
            inUse = WindowEmailChat::Instance();
            QVERIFY(inUse);
        }
        QTRY_COMPARE(QApplication::activeWindow(), inUse.data());

        window.TCPSend(QStringLiteral("@MARK:1"));
        QMessageBox *message = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((message = OpenBox(QStringLiteral("Message From Server"))) != nullptr,
                                 10000);
        QCOMPARE(message->text(), QStringLiteral("Going down at noon"));
        QCOMPARE(message->parentWidget(), inUse.data());

        // The window goes under the unanswered message, as the program makes it go.
        if (deleted)
            delete inUse.data();
        else if (over == QLatin1String("chat window"))
            window.ChatWindows().CloseChatWindow();
        else
            inUse->close();
        QTRY_VERIFY(!inUse || !inUse->isVisible());
        QTRY_VERIFY((message = OpenBox(QStringLiteral("Message From Server"))) != nullptr);
        QCOMPARE(message->text(), QStringLiteral("Going down at noon"));
        QCOMPARE(message->parentWidget(), &window);
        // Moved, it still blocks no window.
        QCOMPARE(message->windowModality(), Qt::NonModal);

        // Still the one message at a time: the next waits for the operator's answer to this one.
        window.TCPSend(QStringLiteral("@MARK:2"));
        QTRY_VERIFY_WITH_TIMEOUT(client.server->AllReceived().contains(QStringLiteral("@MARK:2")), 10000);
        QTest::qWait(200);
        QCOMPARE(OpenBox(QStringLiteral("Message From Server")), message);
        message->button(QMessageBox::Ok)->click();
        QTRY_VERIFY((message = OpenBox(QStringLiteral("Message From Server"))) != nullptr);
        QCOMPARE(message->text(), QStringLiteral("Back at one"));
        message->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!OpenBox(QStringLiteral("Message From Server")));
        client.Stop();
    }

    // The login dialog waits for the notices open when it is asked for. A notice over a window the
    // program deletes is made again over the window in use, and the dialog waits for that one: it
    // opens once the operator has answered it. Here the window deleted is the login dialog itself:
    // its OK saves a password that no store can keep, and the notice that says so opens over it;
    // with no server named the login is asked for again at once, before the dialog that was
    // answered is deleted with its notice.
    void loginWaitsForANoticeMadeAgain()
    {
        QDir(App::SettingsFolderPath()).removeRecursively();
        auto store = std::make_shared<MemoryCredentialStore>();
        store->SetAvailable(false);
        AppShell shell;
        App app(&shell, store);
        app.Event_Open();
        MainWindow *main = shell.Window();
        WindowConnect *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = OpenLogin()) != nullptr, kStuckMs);
        QTRY_COMPARE(QApplication::activeWindow(), login);

        login->findChild<QLineEdit *>(QStringLiteral("txtServerName"))->clear();
        login->findChild<QLineEdit *>(QStringLiteral("txtUserName"))->setText(QStringLiteral("op"));
        login->findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("typed"));
        const QPointer<WindowConnect> answered = login;
        login->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        const QString title = QStringLiteral("Passwords Not Remembered");
        QMessageBox *notice = OpenBox(title);
        QVERIFY(notice);
        QCOMPARE(notice->parentWidget(), answered.data());
        QVERIFY(!OpenLogin());

        // The dialog goes with the notice over it, unanswered: the notice comes back over the main
        // window, and the login still waits for it.
        QTRY_VERIFY(!answered);
        QTRY_VERIFY((notice = OpenBox(title)) != nullptr);
        QCOMPARE(notice->parentWidget(), main);
        QTest::qWait(200);
        QVERIFY(!OpenLogin());
        QCOMPARE(OpenBox(title), notice);

        notice->button(QMessageBox::Ok)->click();
        QTRY_VERIFY_WITH_TIMEOUT((login = OpenLogin()) != nullptr, 5000);
        QVERIFY(!OpenBox(title));
        login->reject();
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, kStuckMs);
        main->close();
        app.Event_Close();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestBoxesInFront)
#include "test_boxesinfront.moc"
