// The transcript e-mail when the connection to a server of build 18 is lost while the dialog is
// open: the server would have mailed it, so the client says it was not sent rather than trying
// its own mail server.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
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

    FakeServer server;
    std::unique_ptr<MainWindow> window;

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        window = LogInWithSite(server, QStringLiteral("18.0.5"), TicketSiteRecord());
        QVERIFY(window);
        QVERIFY(modGlobals::Globals->Server2018);
    }

    void notConnectedAfterTheConnectionIsLost()
    {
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

        // The server goes away (and stays away, so no new session starts meanwhile).
        server.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!modGlobals::Globals->ServerConnected, 10000);
        QVERIFY(!modGlobals::Globals->Server2018);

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
