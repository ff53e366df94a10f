/*
 * Drives the path of a runtime error from modGlobals::SystemError to a mail on the wire. A
 * recording view takes the place of the dialog and holds its answer until the test gives one; a
 * real MailSender then talks SMTP to a local sink that keeps the commands and messages it
 * receives. The view, the sender and the last mail sent are shared through modGlobals, so init()
 * sets them afresh and cleanup() takes the view and sender out. Sending is asynchronous, so most
 * tests wait for a message in the view before looking at the sink.
 */
#include <QtTest>

#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/mailsender.h"
#include "program/errorreport.h"
#include "support/smtpsink.h"
#include "support/testmain.h"

namespace {

// Records what the operator would see and answers the dialog as the test says.
class RecordingView : public ErrorReportView
{
public:
    QList<Dialog> dialogs;
    QStringList messages;
    // The answer to the latest dialog only; a further dialog replaces one that was not answered.
    std::function<void(bool)> pendingAnswer;

    void ShowReportDialog(const Dialog &dialog, std::function<void(bool)> answer) override
    {
        dialogs.append(dialog);
        pendingAnswer = std::move(answer);
    }
    QStringList explanations;
    void ShowMessage(const QString &message, const QString &explanation) override
    {
        messages << message;
        explanations << explanation;
    }
    void answer(bool send)
    {
        // Taken out and cleared before it is called, because the callback may open another dialog
        // and store a new answer, which clearing afterwards would lose. A moved-from std::function
        // has no guaranteed state, hence the explicit null.
        auto a = std::move(pendingAnswer);
        pendingAnswer = nullptr;
        QVERIFY(a);
        a(send);
    }
};

const QString kBodyStart = QStringLiteral("A runtime error occurred on the Brelvo Mac Client ");

} // namespace

class TestErrorReport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void dialogTexts_data();
    void dialogTexts();
    void closeSendsNothing();
    void sendDeliversSubjectAndBody();
    void identicalReportNotSentAgain();
    void refusedConnection();
    void serverRejection_data();
    void serverRejection();
    void notConfigured();
    void passwordNeverWithoutTls();
    void headerFieldsStayOnOneLine();
    void ipv6ServerAddress();

private:
    // Shared with modGlobals, so the recorder stays alive for the checks whichever side lets go
    // first.
    std::shared_ptr<RecordingView> view;
    std::unique_ptr<SmtpSink> sink;
    // Callers often pass a temporary, so the pointer handed on is good only for the duration of
    // this call.
    void report(const QString &where, const RuntimeError &err) { modGlobals::SystemError(where, &err); }
    bool waitForMessage(const QString &message);
};

void TestErrorReport::init()
{
    modGlobals::CreateObjects();
    // These outlive a single test. Several tests take an empty LastEmailBody as proof that nothing
    // was delivered, so a leftover would break them.
    modGlobals::LastEmailTo.clear();
    modGlobals::LastEmailBody.clear();
    sink = std::make_unique<SmtpSink>();
    auto &g = *modGlobals::Globals;
    g.ServerUserName = QStringLiteral("ann");
    g.ServerName = QStringLiteral("chat.example.org");
    g.ErrorReportFrom = QStringLiteral("client@example.org");
    g.ErrorReportTo = QStringLiteral("support@example.org");
    g.ErrorReportServer = QStringLiteral("127.0.0.1");
    // The sink picks its port when it is made, so it must exist before the settings are filled in.
    g.ErrorReportPort = sink->port();
    view = std::make_shared<RecordingView>();
    modGlobals::SetErrorReportView(view);
    modGlobals::SetMailSender(std::make_shared<MailSender>());
}

void TestErrorReport::cleanup()
{
    modGlobals::SetMailSender(nullptr);
    modGlobals::SetErrorReportView(nullptr);
}

bool TestErrorReport::waitForMessage(const QString &message)
{
    QElapsedTimer t;
    t.start();
    // Waiting in short steps keeps the event loop running, without which the mail could not
    // progress. The limit is 20 seconds, and the caller must check the result, since a timeout is
    // only reported as false.
    while (!view->messages.contains(message) && t.elapsed() < 20000)
        QTest::qWait(20);
    if (!view->messages.contains(message))
        qWarning() << "shown:" << view->messages << view->explanations << "server saw:" << sink->commands;
    return view->messages.contains(message);
}

void TestErrorReport::dialogTexts_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("ordinary") << "clsSites.Update"
                              << "std::out_of_range"
                              << "index 3" << 1;
    QTest::newRow("empty message") << "App"
                                   << "std::bad_alloc"
                                   << "" << 1;
    // The one combination expected to stay silent. The next row has the same class name from
    // another place and must show a dialog, so the class alone may not decide.
    QTest::newRow("nil object in the secure socket") << "Main.sslsocket.DataAvailable"
                                                     << "NilObjectException"
                                                     << "" << 0;
    QTest::newRow("nil object elsewhere") << "MainWindow.Open"
                                          << "NilObjectException"
                                          << "" << 1;
}

void TestErrorReport::dialogTexts()
{
    QFETCH(QString, where);
    QFETCH(QString, className);
    QFETCH(QString, message);
    QFETCH(int, dialogs);
    report(where, RuntimeError{className, message});
    QCOMPARE(view->dialogs.size(), dialogs);
    if (dialogs == 0)
        return;
    const auto &d = view->dialogs.first();
    // The space is there even when the message is empty: "std::bad_alloc" with no text reads as
    // the name and one trailing blank.
    QCOMPARE(d.message, className + QLatin1Char(' ') + message);
    QCOMPARE(d.title, QStringLiteral("Brelvo Client ") + clsGlobals::BuildNumber() +
                          QStringLiteral(" System Error Report"));
    QCOMPARE(d.explanation, QStringLiteral("A System error occurred from: ") + where);
    QVERIFY(d.canSend);
    // Without an error object there is nothing to report, so the number of dialogs must not
    // change.
    modGlobals::SystemError(where, nullptr);
    QCOMPARE(view->dialogs.size(), dialogs);
}

void TestErrorReport::closeSendsNothing()
{
    report(QStringLiteral("here"), RuntimeError{QStringLiteral("E"), QStringLiteral("m")});
    view->answer(false);
    // Gives a mail sent by mistake time to reach the sink before the check that it saw no command.
    QTest::qWait(300);
    QVERIFY(sink->commands.isEmpty());
    QVERIFY(view->messages.isEmpty());
    QVERIFY(modGlobals::LastEmailBody.isEmpty());
}

void TestErrorReport::sendDeliversSubjectAndBody()
{
    report(QStringLiteral("clsSites.Update"),
           RuntimeError{QStringLiteral("std::out_of_range"), QStringLiteral("index 3")});
    view->answer(true);
    QVERIFY(view->messages.isEmpty()); // nothing claims success before the server accepted it
    QVERIFY(waitForMessage(QStringLiteral("Error Report Sent")));
    QCOMPARE(sink->messages.size(), 1);
    const SmtpSink::Message &m = sink->messages.first();
    QCOMPARE(m.from, QStringLiteral("<client@example.org>"));
    QCOMPARE(m.recipients, QStringList{QStringLiteral("<support@example.org>")});
    QCOMPARE(m.header(QStringLiteral("Subject")), QStringLiteral("MAC Client RunTime Error"));
    QVERIFY(QDateTime::fromString(m.header(QStringLiteral("Date")), Qt::RFC2822Date).isValid());
    const QString eol = modGlobals::EOL;
    // The body is compared whole, so the separators count: one blank line after the first
    // sentence, and no line end after the last.
    QCOMPARE(m.body(), kBodyStart + clsGlobals::BuildNumber() +
                           QStringLiteral(" (ann) Connecting To chat.example.org") + eol + eol +
                           QStringLiteral("Error: std::out_of_range index 3") + eol +
                           QStringLiteral("From : clsSites.Update"));
    QCOMPARE(modGlobals::LastEmailTo, QStringLiteral("support@example.org"));
    QCOMPARE(modGlobals::LastEmailBody, m.body());
}

void TestErrorReport::identicalReportNotSentAgain()
{
    const RuntimeError err{QStringLiteral("E"), QStringLiteral("same")};
    report(QStringLiteral("A"), err);
    view->answer(true);
    QVERIFY(waitForMessage(QStringLiteral("Error Report Sent")));
    report(QStringLiteral("A"), err);
    view->answer(true);
    // Checked without waiting. The repeated report is confirmed at once, as the sink has already
    // accepted the same text, and the message count below stays at 1.
    QCOMPARE(view->messages.count(QStringLiteral("Error Report Sent")), 2);
    QTest::qWait(200);
    QCOMPARE(sink->messages.size(), 1);

    // Another failure is a new report. Two answers before the server replies still send it once.
    report(QStringLiteral("B"), err);
    view->answer(true);
    report(QStringLiteral("B"), err);
    view->answer(true);
    // Two confirmations from report A and two from report B make four. Both answers for B are
    // confirmed, although the sink receives that report once, for two mails in all.
    QTRY_COMPARE_WITH_TIMEOUT(view->messages.count(QStringLiteral("Error Report Sent")), 4, 20000);
    QTest::qWait(200);
    QCOMPARE(sink->messages.size(), 2);
}

void TestErrorReport::refusedConnection()
{
    sink->refuse();
    report(QStringLiteral("A"), RuntimeError{QStringLiteral("E"), QStringLiteral("m")});
    view->answer(true);
    QVERIFY(waitForMessage(QStringLiteral("Unable To Send Email")));
    QVERIFY(!view->messages.contains(QStringLiteral("Error Report Sent")));
    // A report that was not delivered must not be remembered, or a later attempt would pass for a
    // repeat and never be sent.
    QVERIFY(modGlobals::LastEmailBody.isEmpty());
}

void TestErrorReport::serverRejection_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("sender refused") << int(SmtpSink::Mode::RejectSender);
    // Here the whole text has already been transmitted when the server refuses it, so success may
    // not be claimed before the final reply.
    QTest::newRow("message refused after data") << int(SmtpSink::Mode::RejectMessage);
}

void TestErrorReport::serverRejection()
{
    QFETCH(int, mode);
    sink->setMode(SmtpSink::Mode(mode));
    const RuntimeError err{QStringLiteral("E"), QStringLiteral("m")};
    report(QStringLiteral("A"), err);
    view->answer(true);
    QVERIFY(waitForMessage(QStringLiteral("Unable To Send Email")));
    QVERIFY(!view->messages.contains(QStringLiteral("Error Report Sent")));
    QVERIFY(modGlobals::LastEmailBody.isEmpty());

    // The same report can be sent once the server takes it.
    sink->setMode(SmtpSink::Mode::Accept);
    report(QStringLiteral("A"), err);
    view->answer(true);
    QVERIFY(waitForMessage(QStringLiteral("Error Report Sent")));
    // One message in all: the refused attempt is not counted by the sink, and the repeat was sent
    // rather than taken for a duplicate.
    QCOMPARE(sink->messages.size(), 1);
}

void TestErrorReport::notConfigured()
{
    modGlobals::Globals->ErrorReportServer.clear();
    report(QStringLiteral("A"), RuntimeError{QStringLiteral("E"), QStringLiteral("m")});
    QCOMPARE(view->dialogs.size(), 1);
    QVERIFY(!view->dialogs.first().canSend);
    QVERIFY(view->dialogs.first().explanation.contains(QStringLiteral("cannot be sent")));

    bool failed = false;
    modGlobals::SendEmail(QStringLiteral("a@b"), QStringLiteral("c@d"), QStringLiteral("s"),
                          QStringLiteral("b"),
                          [&](modGlobals::SendOutcome o) { failed = o == modGlobals::SendOutcome::Failed; });
    // No events are processed between the call and this check, so with no server set the failure
    // must be passed to the callback before SendEmail returns.
    QVERIFY(failed);
    QCOMPARE(view->messages, QStringList{QStringLiteral("Unable To Send Email")});
}

void TestErrorReport::passwordNeverWithoutTls()
{
    modGlobals::Globals->ErrorReportUser = QStringLiteral("reporter");
    modGlobals::Globals->ErrorReportPassword = QStringLiteral("secret");
    report(QStringLiteral("A"), RuntimeError{QStringLiteral("E"), QStringLiteral("m")});
    view->answer(true);
    QVERIFY(waitForMessage(QStringLiteral("Unable To Send Email")));
    // The sink is reached without encryption here, so the sending has to fail before any login
    // command is given.
    for (const QString &c : std::as_const(sink->commands))
        QVERIFY2(!c.startsWith(QLatin1String("AUTH"), Qt::CaseInsensitive), qPrintable(c));
    QVERIFY(sink->messages.isEmpty());
}

void TestErrorReport::headerFieldsStayOnOneLine()
{
    // Compose needs no server, so the text can be examined directly. Both the sender and the
    // subject carry a line break followed by what would be a header of its own.
    const QByteArray text = MailSender::Compose(
        MailMessage{QStringLiteral("a@b\r\nBcc: x@y"), QStringLiteral("c@d"),
                    QStringLiteral("Hi\r\nBcc: evil@example.org"), QStringLiteral("body\n.\nmore")});
    // The first empty line ends the header. Each line before it is trimmed below, so a carriage
    // return or leading blank cannot hide an added field.
    const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
    for (const QByteArray &line : head.split('\n'))
        QVERIFY2(!line.trimmed().startsWith("Bcc"), line.constData());
    // Letters outside ASCII have to go into the subject as a Base64 encoded word.
    QVERIFY(MailSender::Compose(
                MailMessage{QStringLiteral("a@b"), QStringLiteral("c@d"), QStringLiteral("Grüße"), QString()})
                .contains("Subject: =?UTF-8?B?"));
}

void TestErrorReport::ipv6ServerAddress()
{
    // Uses its own sink, since the one from init() is reached at 127.0.0.1. The address is set
    // below without brackets.
    SmtpSink v6(QHostAddress::LocalHostIPv6);
    if (!v6.isListening())
        return; // no IPv6 loopback on this machine
    modGlobals::Globals->ErrorReportServer = QStringLiteral("::1");
    modGlobals::Globals->ErrorReportPort = v6.port();
    report(QStringLiteral("A"), RuntimeError{QStringLiteral("E"), QStringLiteral("v6")});
    view->answer(true);
    QVERIFY(waitForMessage(QStringLiteral("Error Report Sent")));
    QCOMPARE(v6.messages.size(), 1);
}

BRELVO_TEST_MAIN(TestErrorReport)
#include "test_errorreport.moc"
