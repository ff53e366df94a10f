/*
 * Checks how a canned response is sent to the web service as a SOAP request and how the answer
 * becomes an id. Most tests go through Add(), which starts the request against a local HTTP
 * responder, waits for the callback and turns a wrong number of callbacks into a negative code.
 * The envelope tests skip the network and inspect the generated XML directly. In the replies
 * tested, a positive number gives the id, while failures and unusable results give 0. Settings
 * come from the global objects, which init() rebuilds before each test row, so a test changes them
 * only after that.
 */
#include <QXmlStreamReader>

#include "core/debugnotes.h"
#include "model/chatcannedsubject.h"
#include "model/modglobals.h"
#include "session/webservices.h"
#include "support/chatfixtures.h"
#include "support/httpresponder.h"
#include "support/testmain.h"

namespace {

const QString kPath = QStringLiteral("/CannedResponseService.asmx");
// Holds "&" and "<" so that the request shows whether the password is escaped. The start, "s3cr",
// has no special characters and can be searched for in the notes in any escaping.
const QString kSecret = QStringLiteral("s3cr&t<pw");
const QDateTime kDated(QDate(2026, 3, 2), QTime(14, 5, 9));

QByteArray resultReply(const QByteArray &result)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope><soap:Body><AddCannedResponseResponse>" +
           result + "</AddCannedResponseResponse></soap:Body></soap:Envelope>";
}

// The reader also counts as at its end after an error, so the loop stops on bad input and
// hasError() tells the two cases apart.
bool wellFormed(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

std::shared_ptr<clsChatCannedSubject> subject(const QString &title, qint64 id)
{
    auto s = std::make_shared<clsChatCannedSubject>();
    s->Subject = title;
    s->ID = id;
    return s;
}

} // namespace

// Lets a test data column hold a whole reply; it must come before the column and the fetch that
// use the type.
Q_DECLARE_METATYPE(HttpResponder::Reply)

class TestWebServicesSoap : public QObject
{
    Q_OBJECT

    std::unique_ptr<HttpResponder> http;
    std::unique_ptr<WebServices> services;

    // Adds a response and waits for the answer; -1 when none came.
    qint64 Add(const QString &title, qint64 subjectId, const QString &response)
    {
        // Each wrong course gets its own negative value, which no test expects as an id, so the
        // caller's comparison fails and shows what happened.
        int calls = 0;
        qint64 id = -1;
        services->AddCannedResponse(*subject(title, subjectId), response, kDated, [&](qint64 got) {
            ++calls;
            id = got;
        });
        // Never inside the call that started it.
        if (calls != 0)
            return -2;
        // On failure the macro executes a plain return, which does not compile in a function
        // returning a value. The lambda gives it a void function to leave, and the code below
        // still runs.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(calls > 0, 10000); }();
        // Gives a repeated callback time to arrive. Any count other than one then gives -3, so a
        // missing answer fails the caller as well as a double one.
        QTest::qWait(20);
        return calls == 1 ? id : -3;
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        http = std::make_unique<HttpResponder>();
        services = std::make_unique<WebServices>();
        WebServices::Timeouts t;
        t.addCannedMs = 5000;
        services->SetTimeouts(t);
        auto &g = *modGlobals::Globals;
        g.WebChartsURL = http->BaseUrl();
        g.ServerUserName = "ann&co";
        g.ServerPassword = kSecret;
        g.Server2018 = true;
        // The default answer is a success with id 42, so a test that expects 0 cannot pass by
        // reaching the responder unchanged.
        http->SetReply(kPath, 200, resultReply("<AddCannedResponseResult>42</AddCannedResponseResult>"));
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
        // With no setting, the namespace takes the host of the web-service address and leaves out
        // any port.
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
        // The ids are added as 12 and then 7, and the request must list "12,7", so the keys are
        // not put in numeric order.
        chatfixtures::addSite("12", "Blue Shop", "shop.example");
        chatfixtures::addSite("7", "Red Shop", "red.example");
        QCOMPARE(Add("Billing", 5, "We can help."), 42);

        QCOMPARE(http->requests.size(), 1);
        const HttpResponder::Request &r = http->requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, kPath + "?AspxAutoDetectCookieSupport=1");
        QCOMPARE(r.Header("SoapAction"), (ns + "AddCannedResponse").toUtf8());
        QCOMPARE(r.Header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        QVERIFY(wellFormed(r.body));
        // The body is compared line by line, so order, indentation and empty elements all count.
        // The two raw strings of the envelope tag join into one line, and the last empty entry
        // stands for the final line feed. That makes 21 line feeds, the number the envelope tests
        // start from.
        const QStringList expected = {
            R"(<?xml version="1.0" encoding="utf-8"?>)",
            R"(<soap:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
            R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)",
            "<soap:Body>",
            "<AddCannedResponse xmlns=\"" + ns + "\">",
            "<CannedInfo>",
            " <CannedID>0</CannedID>",
            " <SiteKeys>12,7</SiteKeys>",
            " <ParentCannedID>5</ParentCannedID>",
            " <Content>We can help.</Content>",
            " <Attachments></Attachments>",
            " <CreatedByUser>ann&amp;co</CreatedByUser>",
            " <Dated>2026-03-02T14:05:09</Dated>",
            " <Keywords></Keywords>",
            " <SkillID>0</SkillID>",
            " <Subject>Billing</Subject>",
            "</CannedInfo>",
            "<Username>ann&amp;co</Username>",
            "<Password>s3cr&amp;t&lt;pw</Password>",
            "</AddCannedResponse>",
            "</soap:Body>",
            "</soap:Envelope>",
            "",
        };
        QCOMPARE(QString::fromUtf8(r.body).split('\n'), expected);
    }

    void envelopeValues_data()
    {
        QTest::addColumn<bool>("server2018");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("response");
        QTest::addColumn<int>("lines"); // LF count: the response may hold its own
        QTest::addColumn<QStringList>("contains");

        // No site has been added since init(), yet the element must still be there, empty.
        QTest::newRow("2018 server without sites") << true << "S"
                                                   << "r" << 21 << QStringList{"\n <SiteKeys></SiteKeys>\n"};
        // The site keys line is left out altogether, which takes the count from 21 to 20.
        QTest::newRow("older server: no site keys line") << false << "S"
                                                         << "r" << 20 << QStringList{};
        // The response has all five markup characters replaced, and characters beyond ASCII become
        // decimal references. The emoji is two UTF-16 units but must come out as the single code
        // point 128512, not as two surrogates.
        QTest::newRow("response: entities and code points")
            << false << "S" << QString::fromUtf8("&<>\"'é😀") << 20
            << QStringList{" <Content>&amp;&lt;&gt;&quot;&apos;&#233;&#128512;</Content>\n"};
        // The subject follows other rules than the response: "&" and "<" are escaped, but a lone
        // ">" stays.
        QTest::newRow("subject: character data")
            << false << "&<>"
            << "r" << 20 << QStringList{" <Subject>&amp;&lt;></Subject>\n"};
        // After "]]" the ">" must be escaped, because XML forbids that sequence in text. The
        // control characters 1 and 2 are not allowed in XML 1.0 and are dropped, while tab and
        // line feed stay. The line feed in the response raises the count from 20 to 21.
        QTest::newRow("no markup breaks out")
            << false << "]]>" + QString(QChar(1)) + "x"
            << "a\x02\tb\nc" << 21
            << QStringList{" <Subject>]]&gt;x</Subject>\n", " <Content>a\tb\nc</Content>\n"};
    }
    void envelopeValues()
    {
        QFETCH(bool, server2018);
        QFETCH(QString, title);
        QFETCH(QString, response);
        QFETCH(int, lines);
        QFETCH(QStringList, contains);
        modGlobals::Globals->Server2018 = server2018;
        const QByteArray body = WebServices::AddCannedResponseEnvelope(*subject(title, 0), response, kDated);
        QVERIFY(wellFormed(body));
        QVERIFY(body.endsWith("</soap:Envelope>\n"));
        QCOMPARE(body.count('\n'), qsizetype(lines));
        QCOMPARE(body.contains("<SiteKeys>"), server2018);
        for (const QString &part : contains)
            QVERIFY2(QString::fromUtf8(body).contains(part), qPrintable(part));
    }

    void replies_data()
    {
        QTest::addColumn<HttpResponder::Reply>("reply");
        QTest::addColumn<qint64>("id");

        auto result = [](int status, const QByteArray &body) {
            HttpResponder::Reply r;
            r.status = status;
            r.body = body;
            return r;
        };
        // The request is taken but not answered, so only the client's own time limit can end it.
        HttpResponder::Reply silent;
        silent.silent = true;
        QTest::newRow("42") << result(200,
                                      resultReply("<AddCannedResponseResult>42</AddCannedResponseResult>"))
                            << qint64(42);
        QTest::newRow("fraction cut")
            << result(200, resultReply("<AddCannedResponseResult>42.9</AddCannedResponseResult>"))
            << qint64(42);
        QTest::newRow("0") << result(200, resultReply("<AddCannedResponseResult>0</AddCannedResponseResult>"))
                           << qint64(0);
        QTest::newRow("negative") << result(200, resultReply(
                                                     "<AddCannedResponseResult>-3</AddCannedResponseResult>"))
                                  << qint64(0);
        QTest::newRow("not a number")
            << result(200, resultReply("<AddCannedResponseResult>abc</AddCannedResponseResult>"))
            << qint64(0);
        QTest::newRow("no result element") << result(200, resultReply("")) << qint64(0);
        // The body holds a valid 42, so the expected 0 shows that the status is checked before the
        // result is used.
        QTest::newRow("status 500")
            << result(500, resultReply("<AddCannedResponseResult>42</AddCannedResponseResult>")) << qint64(0);
        QTest::newRow("time-out") << silent << qint64(0);
    }
    void replies()
    {
        QFETCH(HttpResponder::Reply, reply);
        QFETCH(qint64, id);
        http->SetReply(kPath, reply);
        // Keeps the time-out row short, and stays far below the 10 seconds that Add() waits.
        WebServices::Timeouts t;
        t.addCannedMs = 300;
        services->SetTimeouts(t);
        QCOMPARE(Add("S", 0, "r"), id);
        const QString notes = DebugNotes::Recent().join('\n');
        // Works both ways: every result of 0 must leave a note, even when the server itself
        // answered 0, and a success must leave none.
        QCOMPARE(notes.contains("AddCannedResponse"), id == 0);
        QVERIFY(!notes.contains("s3cr"));
        QVERIFY(!notes.contains(http->BaseUrl()));
    }

    void sessionEndFailsTheRequest()
    {
        HttpResponder::Reply silent;
        silent.silent = true;
        http->SetReply(kPath, silent);
        int calls = 0;
        // Starts at -1 so that the 0 checked below can only come from the callback.
        qint64 id = -1;
        services->AddCannedResponse(*subject("S", 0), "r", kDated, [&](qint64 got) {
            ++calls;
            id = got;
        });
        // Waits until the request has reached the responder, so that ending the session cuts off a
        // running request and not one still to be sent.
        QTRY_COMPARE(http->requests.size(), 1);
        services->SessionEnded();
        QCOMPARE(calls, 0); // not inside the call that ended it
        QTRY_COMPARE(calls, 1);
        QCOMPARE(id, 0);
        // A time-out would also give 0; the text of the note proves which of the two ended the
        // request.
        QVERIFY(DebugNotes::Recent().join('\n').contains("the session ended"));
    }

    void onlyHttpAddresses_data()
    {
        QTest::addColumn<QString>("base");
        QTest::newRow("empty") << "";
        QTest::newRow("file") << "file:///tmp/";
        QTest::newRow("no host") << "http:///x/";
    }
    void onlyHttpAddresses()
    {
        QFETCH(QString, base);
        modGlobals::Globals->WebChartsURL = base;
        // The refusal must also arrive through a later callback, since Add() gives -2 for one made
        // inside the call. The responder would have answered 42, so 0 together with no request
        // shows that the address was turned down before sending.
        QCOMPARE(Add("S", 0, "r"), 0);
        QVERIFY(http->requests.isEmpty());
    }
};

BRELVO_TEST_MAIN(TestWebServicesSoap)
#include "test_webservices_soap.moc"
