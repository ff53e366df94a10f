// The transcript e-mail when the connection to a server of build 18 is lost while the dialog is
// open: the server would have mailed it, so the client says it was not sent rather than trying
// its own mail server. Also when the silent reconnects then fail before the server says
// "@CONNECTED": the server of the last real session still decides.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginwithsite.h"
#include "support/messageboxes.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"
#include "ui/tickets/chatfollowup.h"
#include "ui/tickets/windowemailchat.h"

class TestTranscriptConnectionLost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void notConnectedAfterTheConnectionIsLost_data()
    {
        QTest::addColumn<bool>("reconnectsFail");
        QTest::newRow("the server stays away") << false;
        QTest::newRow("the reconnects fail before @CONNECTED") << true;
    }

    void notConnectedAfterTheConnectionIsLost()
    {
        QFETCH(bool, reconnectsFail);
        FakeServer server;
        std::unique_ptr<MainWindow> window =
            LogInWithSite(server, QStringLiteral("18.0.5"), TicketSiteRecord());
        QVERIFY(window);
        QVERIFY(modGlobals::Globals->Server2018);
        if (reconnectsFail) {
            auto timings = window->TheClient().Session().CurrentTimings();
            timings.reconnectFirstMs = 50;
            window->TheClient().Session().SetTimings(timings);
            Handshake::Timings hello;
            hello.helloWatchdogMs = 300;
            hello.connectWatchdogMs = 300;
            window->TheClient().SessionHandshake().SetTimings(hello);
        }

        const QString esc(QChar(27));
        auto chat = std::make_shared<clsChattingVisitor>();
        chat->UpdateForPreviousChat(
            QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2026-03-01 09:30:05") + esc + esc + esc +
            esc);
        chat->ChatSession.ChatUID = QStringLiteral("C-1001");
        // No mail server of the client's own: the wrong path would say so in the message line.
        modGlobals::Globals->SMTPServer.clear();
        modGlobals::Globals->ErrorReportServer.clear();

        window->FollowUp().emailTranscript(chat, window.get());
        WindowEmailChat *dialog = WindowEmailChat::Instance();
        QVERIFY(dialog);
        dialog->txtFrom()->setText(QStringLiteral("ops@example.com"));
        dialog->txtEmail()->setText(QStringLiteral("jane@example.com"));

        if (!reconnectsFail) {
            // The server goes away (and stays away, so no new session starts meanwhile).
            server.Stop();
            QTRY_VERIFY_WITH_TIMEOUT(!modGlobals::Globals->ServerConnected, 10000);
            QVERIFY(!modGlobals::Globals->Server2018);
        } else {
            // From now on the server takes a connection and drops it before the hello: none of the
            // silent reconnects after the drop below gets to "@CONNECTED", until the client gives up.
            server.SetScript(FakeScript().Close());
            server.CloseAll();
            QCOMPARE(DismissMessageBox(),
                     QStringLiteral("Lost Connection With Brelvo Server\n\nLost Connection"));
            QVERIFY(server.ConnectionCount() >= 2);
            QVERIFY(!modGlobals::Globals->ServerConnected);
        }

        dialog->btnOK()->click();
        QCOMPARE(DismissMessageBox(), QStringLiteral("Not Connected: Transcript Not Sent"));
        QCOMPARE(WindowEmailChat::Instance(), dialog);
        QTest::qWait(100);
        QVERIFY2(!window->lblMessage()->text().contains(QLatin1String("Email")),
                 qPrintable(window->lblMessage()->text()));
        QCOMPARE(chat->ChatSession.LeftMessageEmail, QString());
        dialog->reject();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestTranscriptConnectionLost)
#include "test_transcriptconnectionlost.moc"
