// Uploading a document to the store: the SOAP 1.2 request as it reaches the service, and what each
// kind of reply (and no reply) means to the caller.
#include <QXmlStreamReader>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/webservices.h"
#include "support/httpresponder.h"
#include "support/testmain.h"

namespace {

const QString kPath = QStringLiteral("/CannedResponseService.asmx");
const QByteArray kFirstLine =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">";
// Holds both characters that must be escaped in XML text. The part before the first of them,
// "s3cr", reads the same escaped or not, which lets replies() search the notes for either form.
const QString kSecret = QStringLiteral("s3cr&t<pw");

// The result is inserted as it stands, so a caller that wants an ampersand in the decoded text
// must pass it already escaped.
QByteArray resultReply(const QByteArray &result)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope><soap12:Body><DocumentWriteResponse>"
           "<DocumentWriteResult>" +
           result + "</DocumentWriteResult></DocumentWriteResponse></soap12:Body></soap12:Envelope>";
}

using Result = WebServices::DocumentWriteResult;
using Outcome = Result::Outcome;

} // namespace

// Lets a Reply travel in a test data column, which stores its values as QVariant. The macro has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(HttpResponder::Reply)

class TestDocumentWrite : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpResponder> http;
    std::unique_ptr<WebServices> services;

    // Uploads and waits for the one answer.
    Result Write(const QString &name, const QByteArray &contents, int *calls = nullptr)
    {
        int count = 0;
        Result got;
        services->DocumentWrite(name, contents, [&](const Result &r) {
            ++count;
            got = r;
        });
        // On failure the macro executes a plain return, which would not compile in a function that
        // returns a Result. Inside the lambda it ends only the lambda: the test is marked as
        // failed and Write() goes on to return the default Result.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(count > 0, 10000); }();
        // Leaves time for a second, unwanted answer to arrive, so that the count handed back can
        // show it.
        QTest::qWait(20);
        if (calls)
            *calls = count;
        return got;
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        // Notes left by an earlier row would satisfy the check in replies() that a failure was
        // noted.
        DebugNotes::Clear();
        http = std::make_unique<HttpResponder>();
        services = std::make_unique<WebServices>();
        WebServices::Timeouts t;
        // Shorter than the 10 seconds Write() waits, so a request that runs out of time is still
        // answered within that wait.
        t.documentWriteMs = 5000;
        services->SetTimeouts(t);
        auto &g = *modGlobals::Globals;
        g.WebChartsURL = http->BaseUrl();
        g.ServerUserName = "ann&co";
        g.ServerPassword = kSecret;
        g.Server2018 = true;
        // The reply for tests that look at the request and set none of their own.
        http->SetReply(kPath, 200, resultReply("http://files.example/get?f=abc123"));
    }
    void cleanup()
    {
        services.reset();
        http.reset();
    }

    void requestAsSent_data()
    {
        QTest::addColumn<QString>("namespaceHost");
        QTest::addColumn<QString>("ns");
        // With the setting empty, the namespace takes the host of WebChartsURL, and the expected
        // text holds the bare host without a port.
        QTest::newRow("host of the web-service address") << ""
                                                         << "http://127.0.0.1/webservices/kb/";
        QTest::newRow("setting") << "kb.example.org"
                                 << "http://kb.example.org/webservices/kb/";
    }
    void requestAsSent()
    {
        QFETCH(QString, namespaceHost);
        QFETCH(QString, ns);
        modGlobals::Globals->WebServiceNamespaceHost = namespaceHost;
        QByteArray contents;
        // char(i) wraps round after 255, so the 300 bytes cover every byte value. They become 400
        // Base64 characters, more than one line of 76, so the line breaking is exercised as well.
        for (int i = 0; i < 300; ++i)
            contents += char(i);
        Write("R&D <plan>.pdf", contents);

        QCOMPARE(http->requests.size(), 1);
        const HttpResponder::Request &r = http->requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, kPath + "?AspxAutoDetectCookieSupport=1");
        QCOMPARE(r.Header("SoapAction"), (ns + "DocumentWrite").toUtf8());
        QCOMPARE(r.Header("Content-Type"), QByteArray("text/xml; charset=utf-8"));

        // Ten lines, the Base64 ones broken as in MIME inside the fourth.
        const QList<QByteArray> lines = r.body.split('\n');
        // The split also cuts at the breaks inside the Base64 text, so the list is longer than
        // ten. Only its two ends are compared here; the line count is checked at the end.
        QCOMPARE(lines.first(), kFirstLine);
        QCOMPARE(lines.last(), QByteArray("</soap12:Envelope>"));
        // An ampersand and a less-than sign must be escaped in element text, while the
        // greater-than sign is expected unchanged.
        QVERIFY(r.body.contains("<FileName>R&amp;D &lt;plan>.pdf</FileName>\n"));
        QVERIFY(r.body.contains("<UserName>ann&amp;co</UserName>\n<Password>s3cr&amp;t&lt;pw</Password>\n"));
        QVERIFY(r.body.contains("<Contents>" + contents.toBase64().left(76) + "\r\n"));

        QXmlStreamReader reader(r.body);
        QString contentsText, ns2;
        int elements = 0;
        while (!reader.atEnd()) {
            if (reader.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Envelope, body and DocumentWrite with its four fields make seven. Reading the text
            // of Contents moves the reader to its end tag, which skips no element as it has no
            // children.
            ++elements;
            if (reader.name() == u"DocumentWrite")
                ns2 = reader.namespaceUri().toString();
            if (reader.name() == u"Contents")
                contentsText = reader.readElementText();
        }
        QVERIFY(!reader.hasError());
        QCOMPARE(elements, 7);
        QCOMPARE(ns2, ns);
        // Decoding ignores characters outside the Base64 alphabet, so the line breaks in the text
        // do no harm.
        QCOMPARE(QByteArray::fromBase64(contentsText.toLatin1()), contents);
        // Newlines plus one give the number of lines; taking off each carriage return and newline
        // pair leaves out the Base64 breaks, whatever their number.
        QCOMPARE(r.body.count('\n') + 1 - (r.body.count("\r\n")), 10);
    }

    void emptyFile()
    {
        // No bytes must still give an open and a close tag with nothing between them, not even a
        // line break.
        Write("empty.txt", QByteArray());
        QVERIFY(http->requests.first().body.contains("\n<Contents></Contents>\n"));
    }

    void replies_data()
    {
        QTest::addColumn<HttpResponder::Reply>("reply");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hashed");
        QTest::addColumn<QString>("message");
        auto ok = [](const QByteArray &result) {
            HttpResponder::Reply r;
            r.body = resultReply(result);
            return r;
        };
        // The hashed name is what follows the equals sign: "f=h1" gives "h1".
        QTest::newRow("address with =")
            << ok("http://f.example/d?f=h1") << int(Outcome::Stored) << "http://f.example/d?f=h1"
            << "h1"
            << "";
        // Without an equals sign the whole result serves as both the address and the hashed name.
        QTest::newRow("address without =") << ok("h2") << int(Outcome::Stored) << "h2"
                                           << "h2"
                                           << "";
        // The cut is at the first equals sign, after decoding: "a=1&f=h3" leaves "1&f=h3", not
        // "h3".
        QTest::newRow("entities decoded")
            << ok("http://f.example/d?a=1&amp;f=h3") << int(Outcome::Stored) << "http://f.example/d?a=1&f=h3"
            << "1&f=h3"
            << "";
        QTest::newRow("refused") << ok("Error [Quota exceeded]") << int(Outcome::Refused) << ""
                                 << ""
                                 << "Quota exceeded";
        QTest::newRow("refused, any case") << ok("ERROR [x]") << int(Outcome::Refused) << ""
                                           << ""
                                           << "x";
        // The opening words alone mean a refusal; with no text and no closing bracket the message
        // is empty.
        QTest::newRow("refused without text") << ok("Error [") << int(Outcome::Refused) << ""
                                              << ""
                                              << "";
        // The body would count as stored, so this row shows that the HTTP status decides before
        // the body is considered.
        HttpResponder::Reply failed;
        failed.status = 500;
        failed.body = resultReply("http://f.example/d?f=h1");
        QTest::newRow("500") << failed << int(Outcome::Failed) << ""
                             << ""
                             << "";
        // An answer came, but not of the kind asked for: unreadable, not unanswered.
        HttpResponder::Reply garbage;
        garbage.body = "<<garbage";
        QTest::newRow("no result") << garbage << int(Outcome::Unreadable) << ""
                                   << ""
                                   << "";
        HttpResponder::Reply page;
        page.body = "<html><body><form action='login.aspx'></form></body></html>";
        QTest::newRow("a web page") << page << int(Outcome::Unreadable) << ""
                                    << ""
                                    << "";
        HttpResponder::Reply empty;
        QTest::newRow("empty answer") << empty << int(Outcome::Unreadable) << ""
                                      << ""
                                      << "";
        HttpResponder::Reply dropped;
        dropped.drop = true;
        QTest::newRow("connection dropped") << dropped << int(Outcome::Failed) << ""
                                            << ""
                                            << "";
        HttpResponder::Reply silent;
        silent.silent = true;
        QTest::newRow("time-out") << silent << int(Outcome::Failed) << ""
                                  << ""
                                  << "";
    }
    void replies()
    {
        QFETCH(HttpResponder::Reply, reply);
        QFETCH(int, outcome);
        QFETCH(QString, url);
        QFETCH(QString, hashed);
        QFETCH(QString, message);
        // Only the silent reply has to run into the limit, so it alone gets a short one; the other
        // rows keep the 5 seconds from init().
        if (reply.silent) {
            WebServices::Timeouts t;
            t.documentWriteMs = 300;
            services->SetTimeouts(t);
        }
        http->SetReply(kPath, reply);
        int calls = 0;
        const Result got = Write("a.pdf", "x", &calls);
        QCOMPARE(calls, 1);
        QCOMPARE(int(got.outcome), outcome);
        QCOMPARE(got.url, url);
        QCOMPARE(got.hashedName, hashed);
        QCOMPARE(got.message, message);
        // The caller gets no message text for these two outcomes, so the debug notes must hold
        // some trace of them.
        if (outcome == int(Outcome::Failed) || outcome == int(Outcome::Unreadable))
            QVERIFY(!DebugNotes::Recent().isEmpty());
        QVERIFY(!DebugNotes::Recent().join("\n").contains("s3cr"));
    }

    void sessionEndFails()
    {
        HttpResponder::Reply silent;
        silent.silent = true;
        http->SetReply(kPath, silent);
        int calls = 0;
        Result got;
        // Starts with a different outcome from the expected one, so the final check passes only if
        // the callback has replaced it.
        got.outcome = Outcome::Stored;
        services->DocumentWrite("a.pdf", "x", [&](const Result &r) {
            ++calls;
            got = r;
        });
        // Waits until the request has reached the server, so that CancelAll() meets an upload in
        // progress.
        QTRY_COMPARE(http->requests.size(), 1);
        services->CancelAll();
        QTRY_COMPARE(calls, 1);
        QCOMPARE(got.outcome, Outcome::Failed);
    }
};

BRELVO_TEST_MAIN(TestDocumentWrite)
#include "test_documentwrite.moc"
