// The transcript e-mail by server command through the real main window, logged in to a fake server
// of build 18.0.5: "@SENDTRANSCRIPT:" as the server decodes it, and the refusals that keep the dialog
// open.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginwithsite.h"
#include "support/messageboxes.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"
#include "ui/tickets/chatfollowup.h"
#include "ui/tickets/windowemailchat.h"

namespace {

// Drives the transcript dialog in a window that is logged in once for the whole class. Each case
// opens the dialog on a made-up past chat and presses OK, then checks either the command line that
// reached the fake server or the message box that refused it. The server's log keeps growing from
// case to case, so cases compare with a count taken beforehand. The dialog is a single instance,
// which is why cleanup() waits for it to disappear before the next case opens its own.
const QString ESC = QString(QChar(27));

std::shared_ptr<clsChattingVisitor> pastChat(const QString &siteKey = QStringLiteral("12"))
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(siteKey +
                                QStringLiteral(":203.0.113.5:jdoe\tJane Doe\tAnn\t2026-03-01 09:30:05") +
                                ESC + ESC + ESC + ESC);
    chat->ChatSession.ChatUID = QStringLiteral("C-1001");
    return chat;
}

} // namespace

class TestTranscriptServerPath : public QObject
{
    Q_OBJECT

    FakeServer server;
    // Declared after the server, so it is destroyed first and the window does not outlive the
    // server it talks to.
    std::unique_ptr<MainWindow> window;

    // Holds the commands of earlier cases and rows too. A caller that wants its own must note the
    // size before it presses OK.
    QStringList transcriptsSent() const
    {
        return server.AllReceived().filter(QRegularExpression("^@SENDTRANSCRIPT:"));
    }

    // May return null, and each caller checks for that itself: QVERIFY leaves its function with a
    // plain return, so it does not compile in one that returns a value.
    WindowEmailChat *open(const std::shared_ptr<clsChattingVisitor> &chat)
    {
        window->FollowUp().emailTranscript(chat, window.get());
        WindowEmailChat *dialog = WindowEmailChat::Instance();
        if (dialog) {
            dialog->txtFrom()->setText(QStringLiteral("ops@example.com"));
            dialog->txtEmail()->setText(QStringLiteral("jane@example.com"));
        }
        return dialog;
    }

private Q_SLOTS:
    // When a check fails here, Qt Test skips the test functions, so they can use the window
    // without testing it again.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        window = LogInWithSite(server, QStringLiteral("18.0.5"), TicketSiteRecord());
        QVERIFY(window);
        QVERIFY(modGlobals::Globals->Server2018);
    }

    void cleanup()
    {
        // Boxes go before the dialog they may stand over. A failed check leaves its case early, so
        // either can still be open here.
        DismissAllMessageBoxes();
        if (WindowEmailChat *dialog = WindowEmailChat::Instance())
            dialog->reject();
        QTRY_VERIFY(!WindowEmailChat::Instance());
    }

    void sent_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("command");
        QTest::newRow("outer blanks kept") << " jane@example.com "
                                           << " Chat With Ann And Jane Doe On shop.example "
                                           << "@SENDTRANSCRIPT:12\tC-1001\t jane@example.com "
                                              "\tops@example.com\t Chat With Ann And Jane Doe On "
                                              "shop.example \tN";
        // TAB separates the values of the command, so a typed one would add a value and shift
        // those behind it. TAB, CR and LF each turn into one blank: "Hi\r\nBcc: x" arrives as "Hi
        // Bcc: x", with two blanks.
        QTest::newRow("a typed TAB and CR LF") << "jane@example.com\tbob@example.com"
                                               << "Hi\r\nBcc: x"
                                               << "@SENDTRANSCRIPT:12\tC-1001\tjane@example.com "
                                                  "bob@example.com\tops@example.com\tHi  Bcc: x\tN";
    }

    void sent()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QFETCH(QString, command);
        const qsizetype before = transcriptsSent().size();
        auto chat = pastChat();
        WindowEmailChat *dialog = open(chat);
        QVERIFY(dialog);
        dialog->txtEmail()->setText(to);
        dialog->txtSubject()->setText(subject);
        dialog->btnOK()->click();
        // The dialog closes on OK, while the command still has to travel through the socket, hence
        // two separate waits.
        QTRY_VERIFY(!WindowEmailChat::Instance());
        QTRY_COMPARE_WITH_TIMEOUT(transcriptsSent().size(), before + 1, 10000);
        QCOMPARE(transcriptsSent().last(), command);
        // On this path the address is not noted in the chat, unlike after a mail the client sends
        // itself.
        QCOMPARE(chat->ChatSession.LeftMessageEmail, QString());
    }

    void noSite()
    {
        WindowEmailChat *dialog = open(pastChat(QStringLiteral("99")));
        QVERIFY(dialog);
        const qsizetype before = transcriptsSent().size();
        dialog->btnOK()->click();
        QCOMPARE(DismissMessageBox(), QStringLiteral("No Site For This Transcript"));
        QCOMPARE(WindowEmailChat::Instance(), dialog);
        QCOMPARE(transcriptsSent().size(), before);
    }

    void notConnected_data()
    {
        QTest::addColumn<bool>("connectedFlag"); // what Globals.ServerConnected says
        QTest::newRow("pre-check") << false;
        // The flag claims a connection although the session has ended, so the refusal has to come
        // from the failed send and not from the flag.
        QTest::newRow("the send writes nothing") << true;
    }

    // Qt Test runs the slots in the order they are declared. This one ends the session that sent()
    // needs, so it has to stay behind it.
    void notConnected()
    {
        QFETCH(bool, connectedFlag);
        // In the second row the session is already down from the first.
        if (window->TheClient().Session().IsConnected())
            window->TheClient().Session().ServerDisconnect();
        // The globals are set after the disconnect, which changes them itself.
        modGlobals::Globals->ServerConnected = connectedFlag;
        modGlobals::Globals->Server2018 = true; // the session's end put it back
        // Puts the site in place for key "12"; otherwise the missing site could be the reason for
        // the refusal.
        modGlobals::Sites->Update(TicketSiteRecord());
        const qsizetype before = transcriptsSent().size();
        WindowEmailChat *dialog = open(pastChat());
        QVERIFY(dialog);
        dialog->btnOK()->click();
        QCOMPARE(DismissMessageBox(), QStringLiteral("Not Connected: Transcript Not Sent"));
        QCOMPARE(WindowEmailChat::Instance(), dialog);
        // The refusal must leave the typed address in place, so that the operator can try again.
        QCOMPARE(dialog->txtEmail()->text(), QStringLiteral("jane@example.com"));
        QCOMPARE(transcriptsSent().size(), before);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestTranscriptServerPath)
#include "test_transcriptserverpath.moc"
