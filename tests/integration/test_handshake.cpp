// The opening exchange against the scripted fake server, byte for byte on the wire: the replies to
// "@HELLO", the login line, the switch to Base64, the requests after "@CONNECTED" and "@SITES",
// the event subscriptions, "@GET" after the start-up tick; refused versions; a message dialog left
// open while frames keep coming; the hello watchdog.
#include <QElapsedTimer>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "support/dispatchfakes.h"
#include "support/fakeserver.h"
#include "support/sessionfakes.h"
#include "support/testmain.h"

namespace {

// The main window as far as these tests need it: its status routine sends a changed status.
class MainWindowStandIn : public RecordingNeighbours
{
public:
    // Not owned. init() sets it once the session exists, and it must be set before a status change
    // can be sent.
    ServerSession *session = nullptr;
    void SetStatus(int status, bool fromServer) override
    {
        RecordingNeighbours::SetStatus(status, fromServer);
        clsGlobals &g = *modGlobals::Globals;
        // Compared before the new value is stored, so a status the server ordered, or one already
        // in force, is not sent back.
        if (!fromServer && status != g.MyStatus)
            session->TCPSend(QStringLiteral("@STATUS:") + QString::number(status));
        g.MyStatus = status;
    }
};

QString sessionLine(const QString &build)
{
    // 25 empty fields joined by tabs; only those the tests look at are filled. Fields 10 and 15
    // hold different chat addresses, so the one that ends up in ChatURL shows which was used.
    QStringList f(25);
    f[1] = build;
    f[9] = QStringLiteral("http://127.0.0.1/ws/");
    f[10] = QStringLiteral("http://chat10/");
    f[12] = QStringLiteral("7");
    f[13] = QStringLiteral("sessionpw");
    f[15] = QStringLiteral("http://chat15/");
    f[16] = QStringLiteral("http://portal/");
    return f.join(QLatin1Char('\t'));
}

// The server's side of the login, up to and including "@CONNECTED".
FakeScript loginScript(const QString &build)
{
    // Expect() holds the script until the client has sent the line, so the order is fixed. Base64
    // is turned on right after the login line, which is why that line is compared as plain text
    // and all later ones through b64().
    FakeScript s;
    s.Send(QStringLiteral("@TLSHELLO"))
        .Send("@HELLO:x\t" + build)
        .Expect(QStringLiteral("@ENCODING"))
        .Send("@SESSION:" + sessionLine(build))
        .Expect(QStringLiteral("@LOGIN:"))
        .Base64(true)
        .Send(QStringLiteral("@CONNECTED"));
    return s;
}

QByteArray b64(const char *command)
{
    return QByteArray(command).toBase64();
}

} // namespace

class TestHandshake : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServerSession> session;
    std::unique_ptr<ServerDispatcher> dispatcher;
    std::unique_ptr<Handshake> handshake;
    std::unique_ptr<FakeServer> server;
    // One recorder stands in for the shell, the chats, the chats list and the log, so its calls
    // list shows the order of events across them.
    MainWindowStandIn n;
    ScriptedLogin login;
    RecordingChats chatWindow;

    clsGlobals &g() { return *modGlobals::Globals; }

    // The fourth field is empty, hence the two tabs after the department. Only the status varies:
    // 0 for a first login, 2 after the reconnect in conversation().
    static QByteArray loginLine(int status = 0)
    {
        return ("@LOGIN:AUTH\tAnn\tSales\t\t" + clsGlobals::BuildNumber() + "\t" + QString::number(status) +
                "\ten\top\tsecret\tMac")
            .toUtf8();
    }

    void start(const QList<FakeScript> &scripts)
    {
        // The scripts, one for each connection in turn, must be in place before the server
        // listens, and the port is known only after that. The client may start last.
        server->SetScripts(scripts);
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session->EnableStartTimer(0);
    }

private slots:
    void init()
    {
        modGlobals::CreateObjects();
        clsGlobals &G = g();
        G.AppName = QStringLiteral("Brelvo");
        G.ServerName = QStringLiteral("127.0.0.1");
        G.ServerUseSSL = false;
        G.ServerUserName = QStringLiteral("op");
        G.ServerPassword = QStringLiteral("secret");
        G.ServerAuthString = QStringLiteral("AUTH");
        G.MyName = QStringLiteral("Ann");
        G.MyDepartment = QStringLiteral("Sales");
        G.MyLanguage = QStringLiteral("en");
        G.MyStatus = 0;
        G.AutoLogin = true;

        // Replaced before the ports and the session pointer are set, as a new recorder would wipe
        // both out.
        n = MainWindowStandIn{};
        login = ScriptedLogin{};
        chatWindow = RecordingChats{};

        session = std::make_unique<ServerSession>();
        dispatcher = std::make_unique<ServerDispatcher>();
        handshake = std::make_unique<Handshake>(*session, *dispatcher);
        n.session = session.get();
        DispatchPorts dispatchPorts = n.Ports();
        dispatchPorts.serverSettings = nullptr;
        dispatcher->SetPorts(dispatchPorts);
        ServerSession::Timings t;
        // Short periods keep the tests quick; a lost connection is retried after 40 ms.
        t.startPeriodMs = 20;
        t.connectLimitMs = 5000;
        t.reconnectFirstMs = 40;
        session->SetTimings(t);
        handshake->SetTimings({2000, 100});
        SessionPorts ports;
        ports.shell = &n;
        ports.login = &login;
        ports.chats = &n;
        ports.chatsList = &n;
        ports.chatWindow = &chatWindow;
        ports.log = &n;
        session->SetPorts(ports);
        session->SetFrameHandler(dispatcher.get());
        server = std::make_unique<FakeServer>();
    }

    void cleanup()
    {
        // The handshake refers to both other objects, so it goes first. The session goes before
        // the dispatcher, to which it holds a plain pointer as its frame handler.
        handshake.reset();
        session.reset();
        dispatcher.reset();
        server.reset();
    }

    void conversation()
    {
        g().AutoInitialStatus = 2;
        // Replies from the web services are kept back until the test releases them, which makes it
        // possible to see that "@GET" waits for them.
        n.holdFetches = true;
        // This frame shows up as an EndChat call. Frames are handled in order, so once the call is
        // recorded all frames before it have been dealt with.
        const QString marker = QStringLiteral("@CEND:after the second chats list");

        // Each "@CV:" draws out another "@STARTEVENTS", but of the two "@VISITORS:" frames only
        // the first draws out "@STARTCHATEVENTS"; the exact comparison below proves it.
        FakeScript first = loginScript(QStringLiteral("18.0.5"));
        first.Expect(QStringLiteral("@GETSITES"))
            .Send(QStringLiteral("@SITES:a;;b;"))
            .Expect(QStringLiteral("@GETSKILLS"))
            .Send(QStringLiteral("@CV:"))
            .Expect(QStringLiteral("@STARTEVENTS"))
            .Send(QStringLiteral("@CV:"))
            .Expect(QStringLiteral("@STARTEVENTS"))
            .Send(QStringLiteral("@VISITORS:"))
            .Expect(QStringLiteral("@STARTCHATEVENTS"))
            .Send({QStringLiteral("@VISITORS:"), marker})
            .Expect(QStringLiteral("@GET"))
            .Close();
        // The reconnect after the lost connection: a new session subscribes to the chats again.
        FakeScript second = loginScript(QStringLiteral("18.0.5"));
        second.Expect(QStringLiteral("@GETSITES"))
            .Send({QStringLiteral("@VISITORS:"), QStringLiteral("@VISITORS:"), marker});
        start({first, second});

        QTRY_VERIFY(n.calls.contains("EndChat(after the second chats list)"));
        QVERIFY(!server->ConnectionAt(0).received.contains("@GET"));
        // The start-up tick fetched from the web services; "@GET" follows their replies.
        QTRY_COMPARE(n.pendingFetches.size(), 1);
        // Releasing the reply lets "@GET" go out. The script was waiting for it and now closes the
        // connection, which starts the reconnect.
        n.pendingFetches.takeFirst()();

        QTRY_COMPARE(server->ConnectionCount(), 2);
        QTRY_COMPARE(n.calls.count("EndChat(after the second chats list)"), 2);

        // "a;;b;" leads to two "@GETSD:" requests, one for a and one for b; the empty entries are
        // skipped.
        const QList<QByteArray> expected = {
            "@NOENCRYPTION",     "@ENCODING:BASE64UTF8",  loginLine(),
            b64("@STATUS:2"),    b64("@GETSITES"),        b64("@GETSD:a"),
            b64("@GETSD:b"),     b64("@GETSKILLS"),       b64("@STARTEVENTS"),
            b64("@STARTEVENTS"), b64("@STARTCHATEVENTS"), b64("@GET"),
        };
        QCOMPARE(server->ConnectionAt(0).raw, expected);
        QVERIFY(server->ConnectionAt(0).inbound.isEmpty());

        // The status taken in the first session is the one the second logs in with, so it is not sent again.
        const QList<QByteArray> again = {
            "@NOENCRYPTION", "@ENCODING:BASE64UTF8", loginLine(2), b64("@GETSITES"), b64("@STARTCHATEVENTS"),
        };
        // No "@SITES" is sent this time, so there are no "@GETSD:" lines, and the held fetches
        // keep "@GET" out.
        QTRY_COMPARE(server->ConnectionAt(1).raw, again);
        QCOMPARE(g().MyConnection, 7);
        QVERIFY(g().Server2018);
        QCOMPARE(g().ChatURL, QStringLiteral("http://chat15/"));
        QVERIFY(n.calls.contains("SetConnectionStatus(Connected To Brelvo 18.0.5)"));
    }

    void versions_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("server2018");
        QTest::addColumn<QString>("chatURL");
        QTest::addColumn<QString>("portal");
        // The higher number does not bring the 2018 behaviour, so a simple test for "18 or later"
        // would fail this row.
        QTest::newRow("19.1 without the 2018 fields") << "19.1" << false << "http://chat10/"
                                                      << "";
        QTest::newRow("18.2 with them") << "18.2" << true << "http://chat15/"
                                        << "http://portal/";
    }

    void versions()
    {
        QFETCH(QString, build);
        start({loginScript(build)});
        // The count is tested first, because connection 0 cannot be asked for before it exists.
        QTRY_VERIFY(server->ConnectionCount() == 1 && server->ConnectionAt(0).raw.size() == 4);
        QCOMPARE(server->ConnectionAt(0).raw,
                 (QList<QByteArray>{"@NOENCRYPTION", "@ENCODING:BASE64UTF8", loginLine(), b64("@GETSITES")}));
        QTEST(g().Server2018, "server2018");
        QTEST(g().ChatURL, "chatURL");
        QTEST(g().SettingsPortalURL, "portal");
    }

    void refusedVersionQuitsWithoutLogin()
    {
        FakeScript script;
        script.Send(QStringLiteral("@TLSHELLO"))
            .Send({QStringLiteral("@HELLO:x\t17.3"), "@SESSION:" + sessionLine("17.3"),
                   QStringLiteral("@CONNECTED")})
            .Pause(100)
            .Send("@SESSION:" + sessionLine("17.3"))
            .Close();
        // Starts from the timings set in init(), so only the shutdown period changes.
        ServerSession::Timings t = session->CurrentTimings();
        t.shutdownPeriodMs = 1000;
        session->SetTimings(t);
        start({script});

        QTRY_VERIFY(!n.openDialogs.isEmpty());
        QCOMPARE(
            n.calls.filter("ShowMessageBox").value(0),
            QStringLiteral("ShowMessageBox(This version of the Client operates with Brelvo Server version "
                           "2018 or higher only.)"));
        // The frames behind the refused hello, and those that come later, draw nothing out.
        QTest::qWait(300);
        QVERIFY(server->ConnectionAt(0).raw.isEmpty());
        QVERIFY(!g().Connected);
        // Nor does the server's closing of the refused connection: no reconnect, no second refusal.
        QCOMPARE(server->ConnectionCount(), 1);
        QCOMPARE(n.openDialogs.size(), 1);
        QVERIFY(!n.calls.contains("CloseMainWindow()"));

        // Started before the dialogs are dismissed, so the wait is not measured too short. The
        // bound of 900 ms leaves some slack below the 1000 ms period.
        QElapsedTimer sinceDismissed;
        sinceDismissed.start();
        n.DismissDialogs();
        QTRY_VERIFY_WITH_TIMEOUT(n.calls.contains("CloseMainWindow()"), 5000);
        QVERIFY2(sinceDismissed.elapsed() >= 900, qPrintable(QString::number(sinceDismissed.elapsed())));
        QVERIFY(server->ConnectionAt(0).raw.isEmpty());
    }

    void messageLeftOpenWhileFramesArrive()
    {
        FakeScript script = FakeScript::FullLogin();
        // Split into small writes so that the frames arrive over several reads while the dialog is open.
        script.Send({QStringLiteral("@MSG:Title\nFirst"), QStringLiteral("@MESSAGE:5\none"),
                     QStringLiteral("@ERROR:Second"), QStringLiteral("@MESSAGE:5\ntwo"),
                     QStringLiteral("@CEND:u1")},
                    7, 3);
        start({script});

        QTRY_VERIFY(n.calls.contains("EndChat(u1)"));
        // The start-up tick may fall anywhere in between.
        n.calls.removeIf([](const QString &c) { return c.startsWith("Focus") || c.startsWith("GetServer"); });
        const QStringList expected = {"DisplayServerMessage(First|Title)", "UpdateChatText(5|one)",
                                      "DisplayServerMessage(|Second)", "UpdateChatText(5|two)",
                                      "EndChat(u1)"};
        // Calls recorded during the login come earlier and are left out; from the first message
        // on, the order must match exactly.
        const qsizetype from = n.calls.indexOf(expected.first());
        QVERIFY(from >= 0);
        QCOMPARE(n.calls.mid(from), expected);
        // Both dialogs are still open, so the frames after the first were handled without waiting
        // for it to be dismissed.
        QCOMPARE(n.openDialogs.size(), 2);
        QVERIFY(!g().AutoLogin);
    }

    void watchdogTakesASilentServerDown()
    {
        // The script sends "@TLSHELLO" but no "@HELLO", so the shortened limit of 150 ms runs out.
        handshake->SetTimings({150, 100});
        FakeScript script;
        script.Send(QStringLiteral("@TLSHELLO"));
        start({script});
        QTRY_VERIFY(n.calls.contains("DisplayServerMessage(The Brelvo Server Is Not Running|)"));
        // Turned off so that the reconnect does not log in by itself; the login window is then
        // expected exactly once.
        QVERIFY(!g().AutoLogin);
        QVERIFY(!session->IsConnected());
        n.DismissDialogs();
        // The reconnect asks for the login first.
        QTRY_COMPARE(login.shown, 1);
    }
};

BRELVO_TEST_MAIN(TestHandshake)
#include "test_handshake.moc"
