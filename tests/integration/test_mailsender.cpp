// The mail sender against local SMTP sinks: the HTML mail as it arrives, envelope addresses, the
// server's own words on a refusal, credentials only over TLS, and each send with its own server.
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/mailsender.h"
#include "support/fakeserver.h"
#include "support/smtpsink.h"
#include "support/testmain.h"

namespace {

MailServer serverFor(const SmtpSink &sink)
{
    // Only address and time-out are set here: no user, password or trusted certificates. Tests
    // that log in or use TLS add those to the returned copy.
    MailServer server;
    server.host = QStringLiteral("127.0.0.1");
    server.port = sink.port();
    // Matches the patience of finished(), which is 400 rounds of at most 50 ms, or about 20 s.
    // Raise both together.
    server.timeoutSeconds = 20;
    return server;
}

MailMessage transcript(const QString &from, const QString &to, const QString &subject)
{
    // The ü and ß make the body non-ASCII, so htmlMailArrivesWhole() passes only if the text
    // survives both encoding and decoding.
    MailMessage m{from, to, subject, QStringLiteral("<html><body><p>Grüße</p></body></html>")};
    m.html = true;
    return m;
}

// Waits for send id to finish; gives its ok and error.
struct Result
{
    bool ok = false;
    QString error;
};

// Searches everything the spy has recorded, not just the newest entry, because one spy can hold
// several sends that finish in any order. It looks before it waits, so a send that has already
// finished is found at once.
Result finished(QSignalSpy &spy, quint64 id)
{
    for (int round = 0; round < 400; ++round) {
        // The const view keeps the range-for from detaching (copying) the spy's list.
        for (const QList<QVariant> &args : std::as_const(spy)) {
            if (args.at(0).toULongLong() == id)
                return Result{args.at(1).toBool(), args.at(2).toString()};
        }
        // Runs the event loop, without which queued signals would not be delivered. It returns
        // early when a signal arrives, which may belong to another send, hence the new search in
        // each round.
        spy.wait(50);
    }
    // A send that never ends is reported as a failure with its own text, so QVERIFY2(r.ok, ...)
    // prints it like a server error.
    return Result{false, QStringLiteral("(never finished)")};
}

} // namespace

// The certificate is the only state the tests share. Each test makes its own sinks and sender, so
// recorded commands and messages start out empty.
class TestMailSender : public QObject
{
    Q_OBJECT

    QTemporaryDir certificates;
    // Filled in once by initTestCase() and only read after that. Sinks that offer TLS get both
    // paths through offerTls().
    QString certificateFile;
    QString keyFile;
    // The certificate file's bytes. A send must carry them in trustedCertificates to accept the
    // sinks' certificate; leaving them out is how the refusal is tested.
    QByteArray trusted;

private Q_SLOTS:
    // Qt Test runs this before the first test, and a failure here skips all the others, so they
    // may rely on the certificate being there.
    void initTestCase()
    {
        QString error;
        QVERIFY2(FakeServer::GenerateCertificate(certificates.path(), QStringLiteral("localhost"),
                                                 &certificateFile, &keyFile, &error),
                 qPrintable(error));
        QFile file(certificateFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        trusted = file.readAll();
    }

    void htmlMailArrivesWhole()
    {
        SmtpSink sink;
        MailSender sender;
        // Both spies are connected before Send(), so no signal can be missed.
        QSignalSpy greeted(&sender, &MailSender::Greeted);
        QSignalSpy done(&sender, &MailSender::Finished);
        const quint64 id = sender.Send(serverFor(sink), transcript(QStringLiteral("Ann <ann@x.example>"),
                                                                   QStringLiteral("jane@example.com"),
                                                                   QStringLiteral("Chat With Ann And Jänë")));
        const Result r = finished(done, id);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(greeted.size(), 1);
        QCOMPARE(greeted.at(0).at(0).toULongLong(), id);

        QCOMPARE(sink.messages.size(), 1);
        const SmtpSink::Message &m = sink.messages.first();
        QCOMPARE(m.from, QStringLiteral("<ann@x.example>"));
        QCOMPARE(m.recipients, QStringList{QStringLiteral("<jane@example.com>")});
        QCOMPARE(m.header(QStringLiteral("From")), QStringLiteral("Ann <ann@x.example>"));
        // A bare address gains angle brackets in the header too.
        QCOMPARE(m.header(QStringLiteral("To")), QStringLiteral("<jane@example.com>"));
        QCOMPARE(m.header(QStringLiteral("X-Mailer")), QStringLiteral("Brelvo Client"));
        QCOMPARE(m.header(QStringLiteral("Content-Type")), QStringLiteral("text/html; charset=UTF-8"));
        // The header is checked in its encoded form, which is plain ASCII, so toLatin1() loses
        // nothing.
        const QByteArray subject = m.header(QStringLiteral("Subject")).toLatin1();
        QVERIFY(subject.startsWith("=?UTF-8?B?"));
        // The prefix "=?UTF-8?B?" is 10 characters and the closing "?=" is 2. This subject is 24
        // bytes of UTF-8, so 32 of Base64 and 44 in all, and mid(10, 32) leaves just the Base64.
        // This works only while the subject fits into one encoded word; a longer one may be split
        // into several.
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(subject.mid(10, subject.size() - 12))),
                 QStringLiteral("Chat With Ann And Jänë"));
        QCOMPARE(m.body(), QStringLiteral("<html><body><p>Grüße</p></body></html>"));
    }

    // Compose() and EnvelopeAddress() are static, so this needs no sink. Line breaks and a tab are
    // put into sender, recipient and subject, where a line break let through would start a new
    // header.
    void controlCharactersNeverReachTheWire()
    {
        const QByteArray mail = MailSender::Compose(transcript(QStringLiteral("a@x.example\tRCPT TO:<b@y>"),
                                                               QStringLiteral("c@d.example\r\nBcc: e@f"),
                                                               QStringLiteral("Hi\rBcc: g@h\n")));
        const QByteArray head = mail.left(mail.indexOf("\r\n\r\n"));
        for (const QByteArray &line : head.split('\n')) {
            // Splitting at LF leaves the CR of each proper CRLF at the end of the line. With that
            // one removed, a CR still found below must have come from the input.
            const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
            // "Bcc" may still appear inside a To or Subject value, where it is only text. At the
            // start of a line it would be a header of its own.
            QVERIFY2(!text.startsWith("Bcc"), line.constData());
            QVERIFY2(!text.contains('\t') && !text.contains('\r'), line.constData());
        }
        // What stands in angle brackets is taken as the address, and the text before it, line
        // break included, is dropped.
        QCOMPARE(MailSender::EnvelopeAddress(QStringLiteral("c@d.example\r\nRCPT TO:<x@y>")),
                 QByteArray("x@y"));
        // Without brackets the whole text counts, trimmed at both ends.
        QCOMPARE(MailSender::EnvelopeAddress(QStringLiteral(" jane@example.com ")),
                 QByteArray("jane@example.com"));
        // A tab inside the address becomes a blank; it is not removed.
        QCOMPARE(MailSender::EnvelopeAddress(QStringLiteral("a\tb@c")), QByteArray("a b@c"));
    }

    void refusalsInTheServersWords_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("sender refused") << int(SmtpSink::Mode::RejectSender) << "550 5.7.1 sender refused";
        QTest::newRow("message refused")
            << int(SmtpSink::Mode::RejectMessage) << "554 5.7.1 message rejected";
    }

    // The error is compared whole, so the reply code and the enhanced code, as in "550 5.7.1",
    // must reach Finished unchanged.
    void refusalsInTheServersWords()
    {
        QFETCH(int, mode);
        QFETCH(QString, error);
        SmtpSink sink;
        sink.setMode(SmtpSink::Mode(mode));
        MailSender sender;
        QSignalSpy done(&sender, &MailSender::Finished);
        const Result r =
            finished(done, sender.Send(serverFor(sink), transcript("a@x.example", "b@y.example", "s")));
        QVERIFY(!r.ok);
        QCOMPARE(r.error, error);
    }

    void nothingListening()
    {
        SmtpSink sink;
        sink.refuse();
        MailSender sender;
        QSignalSpy greeted(&sender, &MailSender::Greeted);
        QSignalSpy done(&sender, &MailSender::Finished);
        const Result r =
            finished(done, sender.Send(serverFor(sink), transcript("a@x.example", "b@y.example", "s")));
        QVERIFY(!r.ok);
        // The wording of a failed connection depends on the system, so only its presence is
        // checked. Greeted must stay silent because no server has spoken.
        QVERIFY(!r.error.isEmpty());
        QVERIFY(greeted.isEmpty());
    }

    // The sender goes (the program quits) while the server stalls: the send ends within about a
    // second, not at its time-out.
    void endingTheSenderEndsAStalledSend()
    {
        SmtpSink sink;
        sink.setMode(SmtpSink::Mode::Stall);
        // Held by pointer so that the test picks the moment of destruction.
        auto sender = std::make_unique<MailSender>();
        QSignalSpy greeted(sender.get(), &MailSender::Greeted);
        MailServer server = serverFor(sink);
        // Far above the 5 s limit below, so an end by time-out cannot pass for a prompt one.
        server.timeoutSeconds = 120;
        sender->Send(server, transcript("a@x.example", "b@y.example", "s"));
        // The greeting shows that the connection is up. Without this wait the sender could be
        // destroyed before the send had reached the server at all.
        QVERIFY(greeted.wait(20000));
        QElapsedTimer ending;
        ending.start();
        // The clock covers the destructor alone.
        sender.reset();
        QVERIFY2(ending.elapsed() < 5000, qPrintable(QString::number(ending.elapsed())));
    }

    void credentialsOnlyOverTls()
    {
        // No STARTTLS on offer: the password is never sent.
        SmtpSink plain;
        MailSender sender;
        QSignalSpy done(&sender, &MailSender::Finished);
        MailServer server = serverFor(plain);
        server.user = QStringLiteral("ann");
        server.password = QStringLiteral("secret");
        Result r = finished(done, sender.Send(server, transcript("a@x.example", "b@y.example", "s")));
        QVERIFY(!r.ok);
        QVERIFY(plain.commands.filter(QRegularExpression("^AUTH", QRegularExpression::CaseInsensitiveOption))
                    .isEmpty());
        // With a user set, the send fails when it cannot log in; it does not go on without a
        // login.
        QVERIFY(plain.messages.isEmpty());

        // STARTTLS with a certificate the sender trusts: AUTH comes only after it.
        SmtpSink tls;
        QVERIFY(tls.offerTls(certificateFile, keyFile));
        server = serverFor(tls);
        server.user = QStringLiteral("ann");
        server.password = QStringLiteral("secret");
        server.trustedCertificates = trusted;
        r = finished(done, sender.Send(server, transcript("a@x.example", "b@y.example", "s")));
        QVERIFY2(r.ok, qPrintable(r.error));
        const QStringList auth = tls.commands.filter(QRegularExpression("^AUTH"));
        QCOMPARE(auth.size(), 1);
        // The single AUTH line must also be among the commands recorded under TLS. The size check
        // before it makes first() valid.
        QVERIFY(tls.tlsCommands.contains(auth.first()));
        QCOMPARE(tls.logins, QStringList{"ann"});
        QCOMPARE(tls.messages.size(), 1);

        // A certificate nobody vouches for: nothing is sent.
        SmtpSink untrusted;
        QVERIFY(untrusted.offerTls(certificateFile, keyFile));
        // Starting again from serverFor() clears trustedCertificates. The certificate is the same
        // as in the case before, so the missing trust alone makes this send fail.
        server = serverFor(untrusted);
        server.user = QStringLiteral("ann");
        server.password = QStringLiteral("secret");
        r = finished(done, sender.Send(server, transcript("a@x.example", "b@y.example", "s")));
        QVERIFY(!r.ok);
        QVERIFY(untrusted.commands.filter(QRegularExpression("^AUTH")).isEmpty());
    }

    void eachSendKeepsItsOwnServerAndAccount()
    {
        SmtpSink first;
        SmtpSink second;
        QVERIFY(first.offerTls(certificateFile, keyFile));
        QVERIFY(second.offerTls(certificateFile, keyFile));
        MailSender sender;
        QSignalSpy done(&sender, &MailSender::Finished);
        MailServer a = serverFor(first);
        a.user = QStringLiteral("ann");
        a.password = QStringLiteral("one");
        a.trustedCertificates = trusted;
        MailServer b = serverFor(second);
        b.user = QStringLiteral("bob");
        b.password = QStringLiteral("two");
        b.trustedCertificates = trusted;
        const quint64 ida = sender.Send(a, transcript("a@x.example", "first@y.example", "s"));
        // Started before the first send is awaited, so both can be under way at once and each must
        // hold on to its own server settings.
        const quint64 idb = sender.Send(b, transcript("b@x.example", "second@y.example", "s"));
        QVERIFY(finished(done, ida).ok);
        QVERIFY(finished(done, idb).ok);
        QCOMPARE(first.messages.size(), 1);
        QCOMPARE(first.messages.first().recipients, QStringList{"<first@y.example>"});
        // The logins and recipients are checked on both sinks, so a mix-up in either direction
        // shows.
        QCOMPARE(first.logins, QStringList{"ann"});
        QCOMPARE(second.messages.size(), 1);
        QCOMPARE(second.messages.first().recipients, QStringList{"<second@y.example>"});
        QCOMPARE(second.logins, QStringList{"bob"});
    }
};

BRELVO_TEST_MAIN(TestMailSender)
#include "test_mailsender.moc"
