// The translation web service over TLS against a local responder: the request as the service
// reads it, the answers it gives, and every way a call can fail without the text going anywhere.
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/translationservice.h"
#include "support/fakeserver.h"
#include "support/httpresponder.h"
#include "support/testmain.h"

namespace {

// Used both to register replies with the responder and to check the target of the request that
// arrives, so the two stay in step.
const QString kPath = QStringLiteral("/dkvtranslationservices.asmx");

// Builds the exact text TranslationService::Envelope() must return: a fixed head, the given lines
// and a fixed tail, joined by bare line feeds. The result is compared as bytes, so the order of
// elements, the quoting and the line breaks count.
QByteArray envelope(const QStringList &parameters)
{
    QStringList lines = {
        R"(<?xml version="1.0" encoding="utf-8"?>)",
        R"(<soap:Envelope xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
        R"(xmlns:xsd="http://www.w3.org/2001/XMLSchema" xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)",
        "<soap:Body>",
        R"(<Translate xmlns="http://ns.example/dkvtranslate/">)",
    };
    // The empty last entry makes join() put a line feed after </soap:Envelope>. Without it the
    // expected bytes would end one character early.
    lines << parameters << "</Translate>"
          << "</soap:Body>"
          << "</soap:Envelope>"
          << "";
    return lines.join('\n').toUtf8();
}

// Wraps the given markup in a SOAP answer. The text goes in unescaped, so a caller can pass
// elements, prefixes or character references, or cut the finished document short with left().
QByteArray answer(const QByteArray &result)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>)"
           R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
           R"(<TranslateResponse xmlns="http://ns.example/dkvtranslate/">)" +
           result + "</TranslateResponse></soap:Body></soap:Envelope>";
}

// The fault text contains "tp", the password request() sends. failures() relies on this to show
// that text from the server does not end up in the debug notes.
const QByteArray kFault =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/"><soap:Body>)"
    "<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Bad password tp"
    "</faultstring></soap:Fault></soap:Body></soap:Envelope>";

// Fixed languages and credentials that the expected envelopes and the check in
// requestReachesTheService() repeat literally; change them together.
Translator::Request request(const QString &text)
{
    return {text, QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("tu"), QStringLiteral("tp")};
}

// The parameters of a request body, in order, as an XML reader sees them.
QList<QPair<QString, QString>> parameters(const QByteArray &body)
{
    QList<QPair<QString, QString>> found;
    QXmlStreamReader reader(body);
    // Stays false until a Translate element in the service's namespace opens. With a wrong
    // namespace the parameters are skipped and the list comes back empty, so the comparison fails.
    bool inside = false;
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"Translate") {
            inside = reader.namespaceUri() == u"http://ns.example/dkvtranslate/";
            continue;
        }
        // Braces evaluate left to right, so the name is copied before readElementText() moves the
        // reader on to the end tag. An element nested in a parameter makes that call raise a
        // reader error, which the return below turns into an empty list.
        if (inside)
            found.append({reader.name().toString(), reader.readElementText()});
    }
    // A body that breaks off or is malformed gives an empty list, so its readable beginning cannot
    // pass as a complete request.
    return reader.hasError() ? QList<QPair<QString, QString>>{} : found;
}

} // namespace

// Lets a Reply be stored in a QVariant, which addColumn and QFETCH in the failure tests need.
Q_DECLARE_METATYPE(HttpResponder::Reply)

class TestTranslationService : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    // Declared before the service, so it is destroyed after it.
    std::unique_ptr<HttpResponder> http;
    std::unique_ptr<TranslationService> service;

    // Counts the callbacks instead of only noting that one came, so a call answered twice shows as
    // 2. A value of -1 marks an answer that came before Translate() had returned.
    struct Outcome
    {
        int calls = 0;
        bool ok = false;
        QString value;
    };

    // Starts one call with the standard request, runs the event loop until the answer comes, and
    // returns what the callback received. The tests then expect calls to be exactly 1.
    Outcome Translate(const QString &text)
    {
        Outcome out;
        service->Translate(request(text), [&out](bool ok, const QString &value) {
            ++out.calls;
            out.ok = ok;
            out.value = value;
        });
        // Never inside the call that started it.
        if (out.calls != 0) {
            out.calls = -1;
            return out;
        }
        // On failure the macro leaves its function with a plain return, which a function returning
        // Outcome cannot contain, so it sits in a lambda. The 15 seconds exceed the longest limit
        // set here, 10 seconds, so the service's own time-out is reported first.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(out.calls > 0, 15000); }();
        // Leaves time for a second, unwanted callback, which would raise calls to 2.
        QTest::qWait(20);
        return out;
    }

private Q_SLOTS:
    // One responder serves the whole run. init() clears its recorded requests and restores its
    // reply, so that one test does not see the requests of another.
    void initTestCase()
    {
        http = std::make_unique<HttpResponder>();
        QVERIFY(http->ListenTls(folder.path()));
    }

    void init()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
        http->requests.clear();
        http->SetReply(kPath, 200, answer("<TranslateResult>Hallo</TranslateResult>"));
        auto &g = *modGlobals::Globals;
        // The port is known only once the responder listens, hence the setting is built here and
        // not written as a constant.
        g.TranslationHost = QStringLiteral("127.0.0.1:%1").arg(http->Port());
        // Differs from the host that is connected to, so a namespace built from the wrong setting
        // would show up in the envelope and in SOAPAction.
        g.TranslationNamespaceHost = QStringLiteral("ns.example");
        service = std::make_unique<TranslationService>();
        // Makes the client accept the responder's certificate. untrustedCertificateSendsNothing()
        // uses a service without this step and expects the call to fail.
        service->SetSslConfiguration(http->TrustingClient());
        service->SetTimeoutMs(5000);
    }

    // Ends the service while the responder and the globals still exist, so no call of one test
    // runs on into the next.
    void cleanup() { service.reset(); }

    // The lines column holds what stands between the Translate tags; envelope() adds the rest.
    void envelopes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("lines");
        // An XML reader turns a raw CR LF into a single LF, so the CR has to travel as a
        // reference. The LF is sent as it is: joining "Hello&#xD;" and "World</Text>" puts it back
        // between the two entries.
        QTest::newRow("CR LF") << "Hello\r\nWorld"
                               << "tu" << QStringList{"<Name></Name>",
                                                      "<UserName>tu</UserName>",
                                                      "<Password>tp</Password>",
                                                      "<Text>Hello&#xD;",
                                                      "World</Text>",
                                                      "<FromLanguage>en</FromLanguage>",
                                                      "<ToLanguage>de</ToLanguage>"};
        // Only "<" and "&" are escaped; ">" is allowed in text and stays as it is.
        QTest::newRow("markup") << "<&>"
                                << "tu" << QStringList{"<Name></Name>",
                                                       "<UserName>tu</UserName>",
                                                       "<Password>tp</Password>",
                                                       "<Text>&lt;&amp;></Text>",
                                                       "<FromLanguage>en</FromLanguage>",
                                                       "<ToLanguage>de</ToLanguage>"};
        // An empty value still gives a start and an end tag; the element is neither left out nor
        // shortened to a self-closing one.
        QTest::newRow("empty user name")
            << "Hi"
            << ""
            << QStringList{
                   "<Name></Name>",   "<UserName></UserName>",           "<Password>tp</Password>",
                   "<Text>Hi</Text>", "<FromLanguage>en</FromLanguage>", "<ToLanguage>de</ToLanguage>"};
        QTest::newRow("UTF-8") << QString::fromUtf8("Grüße") << "tu"
                               << QStringList{"<Name></Name>",
                                              "<UserName>tu</UserName>",
                                              "<Password>tp</Password>",
                                              QString::fromUtf8("<Text>Grüße</Text>"),
                                              "<FromLanguage>en</FromLanguage>",
                                              "<ToLanguage>de</ToLanguage>"};
        // U+0001, U+FFFE and a lone surrogate are not allowed in XML 1.0, not even as references.
        // One of them would make the whole request unreadable, so they go and "ab" is left.
        QTest::newRow("what XML cannot hold is dropped")
            << QString("a") + QChar(1) + QChar(0xFFFE) + QChar(0xD800) + "b"
            << "tu"
            << QStringList{
                   "<Name></Name>",   "<UserName>tu</UserName>",         "<Password>tp</Password>",
                   "<Text>ab</Text>", "<FromLanguage>en</FromLanguage>", "<ToLanguage>de</ToLanguage>"};
    }
    void envelopes()
    {
        QFETCH(QString, text);
        QFETCH(QString, user);
        QFETCH(QStringList, lines);
        Translator::Request r = request(text);
        r.userName = user;
        QCOMPARE(TranslationService::Envelope(r), envelope(lines));
    }

    // The namespace setting wins if it is filled. Otherwise the host is used without its port:
    // "t.example:8443" gives "t.example". The result begins with http although the calls run over
    // TLS, since a namespace is a name to be compared, not an address to be opened.
    void namespaceHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("namespaceHost");
        QTest::addColumn<QString>("ns");
        QTest::newRow("setting") << "t.example:8443"
                                 << "ns.example"
                                 << "http://ns.example/dkvtranslate/";
        QTest::newRow("host without its port") << "t.example:8443"
                                               << ""
                                               << "http://t.example/dkvtranslate/";
    }
    void namespaceHost()
    {
        QFETCH(QString, host);
        QFETCH(QString, namespaceHost);
        QFETCH(QString, ns);
        modGlobals::Globals->TranslationHost = host;
        modGlobals::Globals->TranslationNamespaceHost = namespaceHost;
        QCOMPARE(TranslationService::Namespace(), ns);
    }

    // ReadAnswer() separates two cases: no value means the body could not be used, while an empty
    // string means it was read but held no translation, as in the "no element" row.
    void answers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("translation");
        QTest::newRow("plain") << answer("<TranslateResult>Hallo</TranslateResult>") << true << "Hallo";
        // The element is found by its local name; neither the prefix nor the foreign namespace
        // "urn:x" matters.
        QTest::newRow("prefixed") << answer(R"(<x:TranslateResult xmlns:x="urn:x">Hallo</x:TranslateResult>)")
                                  << true << "Hallo";
        // A leading &#x2; marks text written as four hex digits per character: 0048 is "H" and
        // 0069 is "i". That reference is not legal in XML 1.0, so a strict reader given the raw
        // body would reject it.
        QTest::newRow("hex form") << answer("<TranslateResult>&#x2;00480069</TranslateResult>") << true
                                  << "Hi";
        QTest::newRow("hex form, upper-case X")
            << answer("<TranslateResult>&#X2;00E9</TranslateResult>") << true << QString::fromUtf8("é");
        // Later in the text the marker has no meaning, and the reference is returned literally
        // instead of failing the answer.
        QTest::newRow("marker only at the start")
            << answer("<TranslateResult>a&#x2;0048</TranslateResult>") << true << "a&#x2;0048";
        QTest::newRow("first element wins")
            << answer("<TranslateResult>one</TranslateResult><TranslateResult>two</TranslateResult>") << true
            << "one";
        QTest::newRow("entities") << answer("<TranslateResult>a &amp; b &lt;c&gt;</TranslateResult>") << true
                                  << "a & b <c>";
        QTest::newRow("no element") << answer("<Other>x</Other>") << true << "";
        QTest::newRow("fault") << kFault << false << "";
        // The first 119 bytes reach to the end of <soap:Body>, so the cut at 120 leaves a lone "<"
        // of the next tag. An unfinished document must give no value, not an empty translation.
        QTest::newRow("truncated") << answer("<TranslateResult>Hallo</TranslateResult>").left(120) << false
                                   << "";
        QTest::newRow("not XML") << QByteArray("Hallo") << false << "";
        QTest::newRow("empty") << QByteArray() << false << "";
    }
    void answers()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, translation);
        const std::optional<QString> read = TranslationService::ReadAnswer(body);
        QCOMPARE(read.has_value(), ok);
        // Dereferencing an empty optional is undefined, so the text is compared only where a value
        // is expected.
        if (ok)
            QCOMPARE(*read, translation);
    }

    // The translation is appended in a translated element only if it adds something. An answer
    // starting like "Error [12]", in either case, an empty one, or one differing from the original
    // only in case leaves the text as it was.
    void markup_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("sent");
        QTest::newRow("translation") << "Hallo"
                                     << "hello<translated>Hallo</translated>";
        QTest::newRow("service's error") << "Error [12] quota"
                                         << "hello";
        QTest::newRow("service's error, lower case") << "error [1]"
                                                     << "hello";
        QTest::newRow("same text in other letters") << "HELLO"
                                                    << "hello";
        QTest::newRow("none") << ""
                              << "hello";
    }
    void markup()
    {
        QFETCH(QString, answer);
        QFETCH(QString, sent);
        QCOMPARE(Translator::WithTranslation(QStringLiteral("hello"), answer), sent);
    }

    void requestReachesTheService()
    {
        const Outcome out = Translate(QStringLiteral("Hello\r\nWorld"));
        QCOMPARE(out.calls, 1);
        QVERIFY(out.ok);
        QCOMPARE(out.value, QStringLiteral("Hallo"));
        QCOMPARE(http->requests.size(), 1);
        const HttpResponder::Request &r = http->requests.first();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.target, kPath);
        QCOMPARE(r.Header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
        // The quotes are part of the header's value. The namespace comes from
        // TranslationNamespaceHost and not from the address connected to.
        QCOMPARE(r.Header("SOAPAction"), QByteArray("\"http://ns.example/dkvtranslate/Translate\""));
        // The CR in Text survives only because it was sent as a reference; parameters() reads with
        // an XML reader, which would have reduced a raw CR LF to LF.
        const QList<QPair<QString, QString>> expected = {
            {"Name", ""},           {"UserName", "tu"},   {"Password", "tp"}, {"Text", "Hello\r\nWorld"},
            {"FromLanguage", "en"}, {"ToLanguage", "de"},
        };
        QCOMPARE(parameters(r.body), expected);
        QVERIFY(DebugNotes::Recent().isEmpty());
    }

    // The reason must appear both in the value handed to the callback and in the debug notes.
    void failures_data()
    {
        QTest::addColumn<HttpResponder::Reply>("reply");
        QTest::addColumn<QString>("reason");
        HttpResponder::Reply fault;
        fault.status = 500;
        fault.body = kFault;
        HttpResponder::Reply faultAt200;
        faultAt200.body = kFault;
        HttpResponder::Reply silent;
        silent.silent = true;
        HttpResponder::Reply dropped;
        dropped.drop = true;
        HttpResponder::Reply redirect;
        redirect.status = 302;
        // The expected reason is the status 302 itself, so the redirect is reported as a failure
        // and not followed.
        redirect.headers = {{"Location", "https://127.0.0.1:1/x"}};
        HttpResponder::Reply truncated;
        truncated.body = answer("<TranslateResult>tp Hallo</TranslateResult>").left(100);
        QTest::newRow("fault, 500") << fault << "HTTP status 500";
        QTest::newRow("fault, 200") << faultAt200 << "could not be read";
        // The "1 seconds" comes from the 1000 ms that failures() sets for silent replies; change
        // both together.
        QTest::newRow("no answer in time") << silent << "did not answer within 1 seconds";
        QTest::newRow("connection dropped") << dropped << "closed the connection";
        QTest::newRow("redirect") << redirect << "HTTP status 302";
        QTest::newRow("truncated") << truncated << "could not be read";
    }
    void failures()
    {
        QFETCH(HttpResponder::Reply, reply);
        QFETCH(QString, reason);
        http->SetReply(kPath, reply);
        // Only the silent server is meant to run into the time limit; the others must be told
        // apart from it even when their TLS handshake alone takes a second on a busy machine.
        service->SetTimeoutMs(reply.silent ? 1000 : 10000);
        const Outcome out = Translate(QStringLiteral("Secret words"));
        QCOMPARE(out.calls, 1);
        QVERIFY(!out.ok);
        QVERIFY2(out.value.contains(reason), qPrintable(out.value));
        // A failed call must also leave the list of pending ones.
        QCOMPARE(service->Pending(), 0);
        const QString notes = DebugNotes::Recent().join('\n');
        QVERIFY2(notes.contains(reason), qPrintable(notes));
        // The search is case-sensitive: "HTTP status 500" passes, but a note quoting an https
        // address would fail, because "https" contains "tp".
        QVERIFY(!notes.contains(QStringLiteral("tp")) && !notes.contains(QStringLiteral("Secret")));
    }

    void untrustedCertificateSendsNothing()
    {
        // Replaces the service from init() with one that lacks the responder's trust settings. The
        // handshake fails before the request is written, so neither text nor password leaves the
        // client.
        service = std::make_unique<TranslationService>();
        const Outcome out = Translate(QStringLiteral("Secret words"));
        QCOMPARE(out.calls, 1);
        QVERIFY(!out.ok);
        QVERIFY2(out.value.contains(QStringLiteral("certificate")), qPrintable(out.value));
        QVERIFY(http->requests.isEmpty());
    }

    void refusedConnection()
    {
        modGlobals::Globals->TranslationHost = QStringLiteral("127.0.0.1:%1").arg(FakeServer::UnusedPort());
        const Outcome out = Translate(QStringLiteral("Secret words"));
        QCOMPARE(out.calls, 1);
        QVERIFY(!out.ok);
        QVERIFY2(out.value.contains(QStringLiteral("refused")), qPrintable(out.value));
    }

    void hostSettingThatIsNoHost_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("empty") << "";
        QTest::newRow("path") << "127.0.0.1/other?x=";
        QTest::newRow("credentials") << "user:pw@127.0.0.1";
        QTest::newRow("fragment") << "127.0.0.1#x";
    }
    void hostSettingThatIsNoHost()
    {
        QFETCH(QString, host);
        modGlobals::Globals->TranslationHost = host;
        const Outcome out = Translate(QStringLiteral("Secret words"));
        QCOMPARE(out.calls, 1);
        QVERIFY(!out.ok);
        // Available() is false just for the empty setting; the other rows count as available, yet
        // their calls fail.
        QCOMPARE(TranslationService::Available(), !host.isEmpty());
        QTest::qWait(100);
        QVERIFY(http->requests.isEmpty());
    }

    void cancelledCallsFail()
    {
        HttpResponder::Reply silent;
        silent.silent = true;
        http->SetReply(kPath, silent);
        Outcome out;
        service->Translate(request(QStringLiteral("x")), [&out](bool ok, const QString &) {
            ++out.calls;
            out.ok = ok;
        });
        // Waits until the request has arrived, so that CancelAll() meets a call really in flight.
        QTRY_COMPARE(http->requests.size(), 1);
        service->CancelAll();
        QTRY_COMPARE(out.calls, 1);
        QVERIFY(!out.ok);
        // Going away with a call in flight answers nobody.
        service->Translate(request(QStringLiteral("y")), [&out](bool, const QString &) { ++out.calls; });
        QTRY_COMPARE(http->requests.size(), 2);
        service.reset();
        QTest::qWait(50);
        // The count is still the 1 from the cancelled call: CancelAll() answers with a failure,
        // while destroying the service answers nothing.
        QCOMPARE(out.calls, 1);
    }
};

BRELVO_TEST_MAIN(TestTranslationService)
#include "test_translationservice.moc"
