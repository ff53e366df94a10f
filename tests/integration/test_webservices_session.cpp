// The web-service fetches inside a real login against the fake server and the HTTP responder:
// "@GET" goes out once both fetches have finished, whatever their outcome, and only in the session
// that started them.
#include <QTemporaryDir>

#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/uploadedfiles.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "session/webservices.h"
#include "support/fakeserver.h"
#include "support/httpresponder.h"
#include "support/sessionfakes.h"
#include "support/testmain.h"

namespace {

const QString kCanned = QStringLiteral("/cannedresponseservice.asmx/GetAllResponses");
const QString kDocuments = QStringLiteral("/cannedresponseservice.asmx/DocumentList");

// Scripts the server's side of one login up to "@CONNECTED" and returns it unfinished, so a test
// can append what the session should see next, such as Expect("@GET") or a pause and a close.
FakeScript loginScript(const QString &build, const QString &webAddress)
{
    // Starts with 25 empty strings, so the indexed writes below stay in range and the joined frame
    // keeps its 24 tabs although most fields are empty.
    QStringList session(25);
    session[1] = build;
    session[9] = webAddress;
    session[12] = QStringLiteral("7");
    FakeScript s;
    s.Send(QStringLiteral("@TLSHELLO"))
        .Send("@HELLO:x\t" + build)
        .Expect(QStringLiteral("@ENCODING"))
        .Send("@SESSION:" + session.join(QLatin1Char('\t')))
        .Expect(QStringLiteral("@LOGIN:"))
        .Base64(true)
        .Send(QStringLiteral("@CONNECTED"));
    return s;
}

// The subject goes in unescaped, so it must hold no markup characters.
QByteArray cannedReply(const QString &subject)
{
    return ("<ArrayOfClsCannedInfo><clsCannedInfo><Content>hi</Content><Subject>" + subject +
            "</Subject></clsCannedInfo></ArrayOfClsCannedInfo>")
        .toUtf8();
}

// The two names differ on purpose: "a.pdf" comes with "h-a.pdf", so a list filled from the wrong
// element would not match the expected text.
QByteArray documentsReply(const QString &name)
{
    return ("<ArrayOfClsDocument><clsDocument><FileName>" + name + "</FileName><HashedFileName>h-" + name +
            "</HashedFileName></clsDocument></ArrayOfClsDocument>")
        .toUtf8();
}

// Any kind other than "silent" and "500" keeps the default status. The body is set in every case,
// so a "500" reply still carries a complete list, and an empty result shows that the status made
// the client drop it.
HttpResponder::Reply reply(const QString &kind, const QByteArray &body)
{
    HttpResponder::Reply r;
    r.body = body;
    if (kind == "silent")
        r.silent = true;
    else if (kind == "500")
        r.status = 500;
    return r;
}

} // namespace

class TestWebServicesSession : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<HttpResponder> http;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<ServerSession> session;
    std::unique_ptr<ServerDispatcher> dispatcher;
    std::unique_ptr<Handshake> handshake;
    std::unique_ptr<WebServices> services;
    RecordingPorts windows;

    // What the lists held when "@GET" reached the server, one entry per "@GET".
    QStringList atGet;

    // Puts the request count and both lists into one string, so a single comparison covers them.
    // It reads the live responder and the global lists, so it gives the state at the moment of the
    // call.
    QString Lists() const
    {
        QStringList canned, documents;
        for (const auto &s : modGlobals::CannedResponses->Subjects)
            canned << s->Subject;
        for (const auto &f : modGlobals::UploadedFiles->List())
            documents << f->FileName;
        return QStringLiteral("requests=%1 canned=%2 documents=%3")
            .arg(http->requestLines.size())
            .arg(canned.join(','), documents.join(','));
    }

    void Start(const QList<FakeScript> &scripts)
    {
        server->SetScripts(scripts);
        QVERIFY(server->ListenPlain());
        // The port is known only once the server listens, and it must be set before the start
        // timer fires and the client connects.
        modGlobals::Globals->ServerPort = server->Port();
        session->EnableStartTimer(0);
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        clsGlobals &g = *modGlobals::Globals;
        g.SettingsFolder = folder.path();
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerUseSSL = false;
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("secret");
        g.AutoLogin = true;
        // Seeds one subject that no reply contains. "Old" must survive in each expected list,
        // which shows that a fetch adds to the list and that a failed one leaves it alone.
        modGlobals::CannedResponses->Update("Old|one\t");

        http = std::make_unique<HttpResponder>();
        server = std::make_unique<FakeServer>();
        session = std::make_unique<ServerSession>();
        dispatcher = std::make_unique<ServerDispatcher>();
        handshake = std::make_unique<Handshake>(*session, *dispatcher);
        services = std::make_unique<WebServices>();
        DispatchPorts dispatchPorts;
        dispatchPorts.webFetches = services.get();
        dispatcher->SetPorts(dispatchPorts);
        services->SetTimeouts({5000, 5000});
        handshake->SetTimings({2000, 20});
        // Short periods make the first connect and the reconnect happen within milliseconds, well
        // inside the waits of the tests.
        ServerSession::Timings t;
        t.startPeriodMs = 20;
        t.reconnectFirstMs = 40;
        session->SetTimings(t);
        session->SetPorts(windows.Ports());
        session->SetFrameHandler(dispatcher.get());

        atGet.clear();
        // The snapshot is taken while the server reports the command. Reading the lists later from
        // the test body could hide a fetch that finished after "@GET" had gone out.
        connect(server.get(), &FakeServer::commandReceived, this, [this](int, const QString &command) {
            if (command == QLatin1String("@GET"))
                atGet << Lists();
        });
    }

    void cleanup()
    {
        // The handshake refers to the session and the dispatcher, the session was given the
        // dispatcher, and the dispatcher was given the services. Each user therefore goes before
        // what it uses, and the two servers go last.
        handshake.reset();
        session.reset();
        dispatcher.reset();
        services.reset();
        server.reset();
        http.reset();
    }

    void getFollowsBothFetches_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("canned");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("lists");
        QTest::newRow("both answer") << "18.0.5"
                                     << "200"
                                     << "200"
                                     << "requests=2 canned=Old,Sales documents=a.pdf";
        QTest::newRow("both fail") << "18.0.5"
                                   << "silent"
                                   << "500"
                                   << "requests=2 canned=Old documents=";
        // Both replies would succeed here, so the empty document list comes from the missing
        // request: one request instead of two.
        QTest::newRow("older server: canned responses only") << "19.1"
                                                             << "200"
                                                             << "200"
                                                             << "requests=1 canned=Old,Sales documents=";
    }
    void getFollowsBothFetches()
    {
        QFETCH(QString, build);
        QFETCH(QString, canned);
        QFETCH(QString, documents);
        QFETCH(QString, lists);
        // With the 5000 ms from init(), the silent fetch could last as long as the wait for "@GET"
        // below, and that wait could give up first.
        if (canned == "silent")
            services->SetTimeouts({300, 300});
        http->SetReply(kCanned, reply(canned, cannedReply("Sales")));
        http->SetReply(kDocuments, reply(documents, documentsReply("a.pdf")));
        Start({loginScript(build, http->BaseUrl()).Expect(QStringLiteral("@GET"))});
        QTRY_COMPARE_WITH_TIMEOUT(atGet.size(), 1, 5000);
        QCOMPARE(atGet.first(), lists);
        // Leaves time for a second "@GET", which the wait above would not notice because it stops
        // at the first.
        QTest::qWait(100);
        QCOMPARE(atGet.size(), 1);
    }

    // The first session ends while its fetch hangs; the reconnect logs in again. The first fetch is
    // dropped with its session: only the second session's fetch answers, with one "@GET".
    void endedSessionSendsNoGet()
    {
        // The 1500 ms must outlast the 800 ms pause before the first connection closes; otherwise
        // the fetch would time out inside its own session and a "@GET" would be legitimate. It
        // must also be shorter than the final 1800 ms wait.
        services->SetTimeouts({1500, 5000});
        http->SetReply(kCanned, reply("silent", {}));
        http->SetReply(kDocuments, reply("200", documentsReply("late.pdf")));
        FakeScript first = loginScript("18.0.5", http->BaseUrl());
        first.Pause(800).Close();
        FakeScript second = loginScript("18.0.5", http->BaseUrl());
        second.Expect(QStringLiteral("@GET"));
        server->SetScripts({first, second});
        QVERIFY(server->ListenPlain());
        modGlobals::Globals->ServerPort = server->Port();
        session->EnableStartTimer(0);

        // The reply may change only after the first request has arrived, or that request would get
        // "Second" instead of hanging. A count of one also shows that the document list is not
        // requested while the canned responses are pending.
        QTRY_COMPARE_WITH_TIMEOUT(http->requestLines.size(), 1, 5000);
        http->SetReply(kCanned, reply("200", cannedReply("Second")));
        QTRY_COMPARE_WITH_TIMEOUT(atGet.size(), 1, 5000);
        QCOMPARE(server->ConnectionCount(), 2);
        QVERIFY(!server->ConnectionAt(0).received.contains("@GET"));
        // Past the first fetch's time limit: it never comes back to ask for its lists or "@GET".
        QTest::qWait(1800);
        QCOMPARE(atGet.size(), 1);
        // One request from the first session, which never reached its document list, and two from
        // the second.
        QCOMPARE(http->requestLines.size(), 3);
        QCOMPARE(Lists(), QStringLiteral("requests=3 canned=Old,Second documents=late.pdf"));
    }
};

BRELVO_TEST_MAIN(TestWebServicesSession)
#include "test_webservices_session.moc"
