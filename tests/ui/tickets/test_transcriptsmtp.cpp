// The transcript e-mail's SMTP path through the real main window, logged in to a fake server of
// build 19.1 (so not by server command), against SMTP sinks on 127.0.0.1: the mail as it arrives,
// the main window's message line, the choice of mail server, and a stalled mail server that holds
// nothing else up.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "model/chattingvisitor.h"
#include "model/modglobals.h"
#include "support/fakeserver.h"
#include "support/loginwithsite.h"
#include "support/smtpsink.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"
#include "ui/tickets/chatfollowup.h"
#include "ui/tickets/windowemailchat.h"

namespace {

// Sends transcripts over real SMTP connections to local sinks and reads the outcome from the main
// window's message line, since the dialog closes before the mail is through. A case normally
// points the global mail settings at its own sink, calls send() and then polls the label. init()
// resets the fallback server and the label between cases, while the window and the chat server
// stay logged in throughout. The last case destroys the window, so nothing that needs it can
// follow.
const QString ESC = QString(QChar(27));

// The one visitor line gives the mail body a text to look for.
std::shared_ptr<clsChattingVisitor> pastChat()
{
    auto chat = std::make_shared<clsChattingVisitor>();
    chat->UpdateForPreviousChat(QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2026-03-01 09:30:05") +
                                ESC + ESC + ESC + ESC);
    chat->ChatSession.ChatUID = QStringLiteral("C-1001");
    chat->ChatSession.AddLineFromVisitor(QStringLiteral("Hello there"), chat->Name);
    return chat;
}

} // namespace

class TestTranscriptSmtp : public QObject
{
    Q_OBJECT

    FakeServer server;
    // Destroyed before the server, being declared after it; quittingEndsAStalledMail() empties it
    // earlier.
    std::unique_ptr<MainWindow> window;

    QString label() const { return window->lblMessage()->text(); }

    // Opens the dialog for the chat, types the fields and presses OK.
    void send(const std::shared_ptr<clsChattingVisitor> &chat, const QString &from, const QString &to,
              const QString &subject)
    {
        window->FollowUp().emailTranscript(chat, window.get());
        WindowEmailChat *dialog = WindowEmailChat::Instance();
        // A failed check returns from send() alone. The calling test carries on and then fails in
        // its own wait for the label.
        QVERIFY(dialog);
        dialog->txtFrom()->setText(from);
        dialog->txtEmail()->setText(to);
        dialog->txtSubject()->setText(subject);
        dialog->btnOK()->click();
        // The dialog does not wait for the mail server.
        QVERIFY(!dialog->isVisible());
    }

    // Takes the port from the sink, so several sinks can run side by side. User and password are
    // emptied, so a login left by an earlier row is not tried again. The sink has to live until
    // the send has ended.
    void useServer(const SmtpSink &sink)
    {
        clsGlobals &g = *modGlobals::Globals;
        g.SMTPServer = QStringLiteral("127.0.0.1");
        g.SMTPPort = sink.port();
        g.SMTPUser.clear();
        g.SMTPPassword.clear();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        window = LogInWithSite(server, QStringLiteral("19.1"), TicketSiteRecord());
        QVERIFY(window);
        // This flag selects between the server command and SMTP. Were it set, the sinks would get
        // no mail.
        QVERIFY(!modGlobals::Globals->Server2018);
    }

    void init()
    {
        clsGlobals &g = *modGlobals::Globals;
        // With no fallback server, a case that empties SMTPServer really has no mail server left.
        g.ErrorReportServer.clear();
        g.ErrorReportPort = 25;
        g.ErrorReportUser.clear();
        g.ErrorReportPassword.clear();
        window->lblMessage()->clear();
    }

    void mailArrives()
    {
        SmtpSink sink;
        useServer(sink);
        auto chat = pastChat();
        // The sender has a display name and the subject has letters outside ASCII, so the case
        // covers both the bare address in the envelope and the encoded header.
        send(chat, QStringLiteral("Ann <ann@x.example>"), QStringLiteral("jane@example.com"),
             QStringLiteral("Chat With Ann And Jänë On shop.example"));
        QTRY_COMPARE_WITH_TIMEOUT(label(), QStringLiteral("Email Sent To: jane@example.com"), 20000);

        QCOMPARE(sink.messages.size(), 1);
        const SmtpSink::Message &m = sink.messages.first();
        QCOMPARE(sink.commands.filter(QRegularExpression("^MAIL FROM:")),
                 QStringList{"MAIL FROM:<ann@x.example>"});
        QCOMPARE(sink.commands.filter(QRegularExpression("^RCPT TO:")),
                 QStringList{"RCPT TO:<jane@example.com>"});
        QCOMPARE(m.header(QStringLiteral("X-Mailer")), QStringLiteral("Brelvo Client"));
        QCOMPARE(m.header(QStringLiteral("Content-Type")), QStringLiteral("text/html; charset=UTF-8"));
        const QByteArray subject = m.header(QStringLiteral("Subject")).toLatin1();
        // The subject arrives as one encoded word. The first 10 characters are the opening, as in
        // "=?UTF-8?B?", and the last 2 are "?=", so size - 12 leaves the Base64 text. A subject
        // long enough to be split into several encoded words would not decode this way.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(subject.mid(10, subject.size() - 12))),
                 QStringLiteral("Chat With Ann And Jänë On shop.example"));
        QCOMPARE(m.body(), chat->ChatHTMLForEmail());
        QVERIFY(m.body().contains(QLatin1String("Hello there")));
        // The address now stands as the chat's own, for the next transcript.
        QCOMPARE(chat->ChatSession.LeftMessageEmail, QStringLiteral("jane@example.com"));
        // Confirms that the mail did not also go out by server command.
        QVERIFY(server.AllReceived().filter(QRegularExpression("^@SENDTRANSCRIPT")).isEmpty());
    }

    void leftMessageAddressStays()
    {
        SmtpSink sink;
        useServer(sink);
        auto chat = pastChat();
        // An address the chat already has must survive the send. In mailArrives() the field was
        // empty and took the recipient.
        chat->ChatSession.LeftMessageEmail = QStringLiteral("left@example.com");
        send(chat, QStringLiteral("ann@x.example"), QStringLiteral("jane@example.com"), QStringLiteral("s"));
        QTRY_COMPARE_WITH_TIMEOUT(label(), QStringLiteral("Email Sent To: jane@example.com"), 20000);
        QCOMPARE(chat->ChatSession.LeftMessageEmail, QStringLiteral("left@example.com"));
    }

    void failuresShowInTheMessageLine_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // what the label begins with
        const QString prefix = QStringLiteral("Error Sending Email To: jane@example.com ");
        QTest::newRow("sender refused") << "550" << prefix + "550 5.7.1 sender refused";
        QTest::newRow("message refused") << "554" << prefix + "554 5.7.1 message rejected";
        // Here and in the next row the reason is not fixed by the sink's reply, so just the
        // beginning is compared, and a later check asks that some reason follows.
        QTest::newRow("nothing listening") << "refused" << prefix;
        // The sink offers no STARTTLS, so the client has to give up before it logs in, and the
        // password does not cross an open connection.
        QTest::newRow("a user, and no STARTTLS") << "user" << prefix;
        QTest::newRow("no mail server at all") << "none" << prefix + "No mail server is set";
    }

    void failuresShowInTheMessageLine()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        SmtpSink sink;
        useServer(sink);
        clsGlobals &g = *modGlobals::Globals;
        if (kind == QLatin1String("550"))
            sink.setMode(SmtpSink::Mode::RejectSender);
        else if (kind == QLatin1String("554"))
            sink.setMode(SmtpSink::Mode::RejectMessage);
        else if (kind == QLatin1String("refused"))
            sink.refuse();
        else if (kind == QLatin1String("user")) {
            g.SMTPUser = QStringLiteral("ann");
            g.SMTPPassword = QStringLiteral("secret");
        } else if (kind == QLatin1String("none"))
            g.SMTPServer.clear();
        // An earlier success must not stand.
        window->lblMessage()->setText(QStringLiteral("Email Sent To: earlier@example.com"));

        send(pastChat(), QStringLiteral("ann@x.example"), QStringLiteral("jane@example.com"),
             QStringLiteral("s"));
        // Waits for the part common to the failures first, so a wrong reason shows up at once with
        // its text instead of as a time-out.
        QTRY_VERIFY_WITH_TIMEOUT(label().startsWith(QLatin1String("Error Sending Email To: ")), 20000);
        QVERIFY2(label().startsWith(expected), qPrintable(label()));
        // Longer than the bare prefix means that a reason was appended.
        QVERIFY(label().size() > QStringLiteral("Error Sending Email To: jane@example.com ").size());
        QVERIFY(sink.messages.isEmpty());
        // Holds for all the kinds, but it is the "user" row that could break it.
        QVERIFY(sink.commands.filter(QRegularExpression("^AUTH")).isEmpty());
        if (kind == QLatin1String("none"))
            QVERIFY(sink.commands.isEmpty());
    }

    // A server name with port 0 counts as no server: the mail goes to ErrorReportServer although
    // SMTPServer is filled in.
    void portZeroTakesTheFallback()
    {
        SmtpSink operatorSink;
        SmtpSink fallback;
        useServer(operatorSink);
        clsGlobals &g = *modGlobals::Globals;
        g.SMTPPort = 0;
        g.ErrorReportServer = QStringLiteral("127.0.0.1");
        g.ErrorReportPort = fallback.port();
        send(pastChat(), QStringLiteral("ann@x.example"), QStringLiteral("jane@example.com"),
             QStringLiteral("s"));
        QTRY_COMPARE_WITH_TIMEOUT(label(), QStringLiteral("Email Sent To: jane@example.com"), 20000);
        QCOMPARE(fallback.messages.size(), 1);
        // Not even a connection attempt with commands may reach the operator's own server.
        QVERIFY(operatorSink.commands.isEmpty());
    }

    void aStalledMailServerHoldsNothingUp()
    {
        // Held by pointer so that the case can destroy the sink halfway and so cut the connection.
        auto sink = std::make_unique<SmtpSink>();
        sink->setMode(SmtpSink::Mode::Stall);
        useServer(*sink);
        send(pastChat(), QStringLiteral("ann@x.example"), QStringLiteral("jane@example.com"),
             QStringLiteral("s"));
        QTRY_COMPARE_WITH_TIMEOUT(label(), QStringLiteral("Sending..."), 20000);

        // Frames from the chat server are still handled meanwhile.
        server.SendRaw(QByteArray("@STATUS:1").toBase64() + '\0');
        QTRY_VERIFY_WITH_TIMEOUT(window->ToolButton(QStringLiteral("miBusy"))->isChecked(), 5000);
        // The click on the status came through while the mail was still pending, not after it had
        // failed.
        QCOMPARE(label(), QStringLiteral("Sending..."));

        // Dropping the sink ends the stalled send. The wait that follows also keeps its late error
        // text from landing in the label of the next case.
        sink.reset();
        QTRY_VERIFY_WITH_TIMEOUT(
            label().startsWith(QLatin1String("Error Sending Email To: jane@example.com ")), 20000);
    }

    // Last, as it ends the main window: quitting while the mail server stalls ends the send at
    // once instead of waiting out the mail time-out (a minute) in an invisible process.
    void quittingEndsAStalledMail()
    {
        // Stays alive until the end of the function, so it is the closing window that ends the
        // send and not a connection dropped by the sink.
        SmtpSink sink;
        sink.setMode(SmtpSink::Mode::Stall);
        useServer(sink);
        send(pastChat(), QStringLiteral("ann@x.example"), QStringLiteral("jane@example.com"),
             QStringLiteral("s"));
        QTRY_COMPARE_WITH_TIMEOUT(label(), QStringLiteral("Sending..."), 20000);
        QElapsedTimer quit;
        quit.start();
        window->close();
        // Destroying the window belongs to the measured time, since a wait for the mail could sit
        // in the destructor as well as in close().
        window.reset();
        QVERIFY2(quit.elapsed() < 5000, qPrintable(QString::number(quit.elapsed())));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestTranscriptSmtp)
#include "test_transcriptsmtp.moc"
