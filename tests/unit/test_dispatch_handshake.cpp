// The handshake words through the dispatcher, without sockets: the version test, the session
// values and the login line, the replies to "@CONNECTED" and "@SITES", the hello watchdog and the
// start-up timer.
#include <QThread>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "support/dispatchfakes.h"
#include "support/testmain.h"

// Plays the server's side of the opening: frames go in through feed(), ServerDispatcher routes
// them to Handshake, and RecordingNeighbours notes what comes out, with sent holding the outgoing
// frames and calls holding each recorded call in order. Settings pass through the shared
// clsGlobals object, which the tests preset and then read back. Qt Test runs init() and cleanup()
// around each test and each data row, so a row starts with a new dispatcher, handshake and
// recorder. Timer tests use periods of milliseconds and need the event loop to run, while the rest
// drive the objects synchronously.
class TestDispatchHandshake : public QObject
{
    Q_OBJECT

private:
    // Declared in order of dependence: hs is built on references to both n and d, so it has to go
    // first when the objects are destroyed.
    std::unique_ptr<RecordingNeighbours> n;
    std::unique_ptr<ServerDispatcher> d;
    std::unique_ptr<Handshake> hs;

    // Follows the global pointer on each call, so it is valid only after CreateObjects() has run
    // in init().
    clsGlobals &g() { return *modGlobals::Globals; }
    // As the server sends the frame: Base64 once the session values have switched it on.
    void feed(const QString &frame)
    {
        // The flag is read for each frame, so a test that feeds "@SESSION" sends its later frames
        // encoded without doing anything itself, while one that skips "@SESSION" stays in plain
        // text.
        const QByteArray bytes = frame.toUtf8();
        d->ProcessServerData(g().ServerBase64 ? bytes.toBase64() : bytes);
    }

    // Builds the data of a "@SESSION" frame with 25 TAB-separated fields. Each field holds its own
    // index, so an expected "f14" in a test says that the value came from field 14. Fields 1, 12,
    // 21 and 22 get real values because the code under test interprets them.
    static QString sessionLine(const QString &build, const QString &mailServer = QString())
    {
        QStringList f;
        for (int i = 0; i < 25; ++i)
            f << QStringLiteral("f%1").arg(i);
        f[1] = build;
        // The fraction is there on purpose: sessionValues() expects the connection number 42 from
        // it.
        f[12] = QStringLiteral("42.9");
        f[21] = mailServer;
        f[22] = QStringLiteral("587");
        return f.join(QLatin1Char('\t'));
    }

private slots:
    void init()
    {
        // Has to come first, since everything below writes into the globals object.
        modGlobals::CreateObjects();
        clsGlobals &G = g();
        G.AppName = QStringLiteral("Brelvo");
        G.ServerUseSSL = false;
        G.ServerAuthString = QStringLiteral("AUTH");
        G.MyName = QStringLiteral("Ann");
        G.MyDepartment = QStringLiteral("Sales");
        G.MySMS = QString();
        G.MyStatus = 0;
        G.MyLanguage = QStringLiteral("en");
        G.ServerUserName = QStringLiteral("ann");
        G.ServerPassword = QStringLiteral("pw");
        // Recognisable old mail settings, so that a test can tell whether a session line replaced
        // them or left them alone.
        G.SMTPServer = QStringLiteral("old.example");
        G.SMTPPort = 25;
        n = std::make_unique<RecordingNeighbours>();
        d = std::make_unique<ServerDispatcher>();
        DispatchPorts ports = n->Ports();
        ports.serverSettings = nullptr;
        d->SetPorts(ports);
        // The same recorder serves as the handshake's SessionControl and as the source of the
        // dispatcher's ports. Both sides therefore write into one list, and a test can compare the
        // order of calls across them.
        hs = std::make_unique<Handshake>(*static_cast<SessionControl *>(n.get()), *d);
        hs->SetTimings({40, 20});
    }

    void cleanup()
    {
        // The handshake refers to the dispatcher, so it is released before it. The recorder stays
        // until the next init() replaces it.
        hs.reset();
        d.reset();
    }

    // ------------------------------------------------------------ "@HELLO"

    void hello_data()
    {
        // The build is the second TAB-separated field, and its leading number must be at least 18:
        // 18.0.5, 19.1 and 180.1 pass, while 17.3 does not. A build without a leading number, or
        // an empty one, counts as too old.
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("build");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("18 with more fields") << "x\t18.0.5\ty" << false << "18.0.5" << true;
        QTest::newRow("18 over TLS") << "x\t18.0.5" << true << "18.0.5" << true;
        QTest::newRow("19 accepted") << "x\t19.1" << false << "19.1" << true;
        QTest::newRow("17 refused") << "x\t17.3" << false << "17.3" << false;
        QTest::newRow("no leading number refused") << "x\tv18.1" << false << "v18.1" << false;
        QTest::newRow("empty build refused") << "x\t" << false << "" << false;
        QTest::newRow("no TAB: the whole data, no dot") << "20" << false << "20" << true;
        QTest::newRow("major 180") << "x\t180.1" << false << "180.1" << true;
    }

    // Follows one greeting to its end. An accepted build is taken on to "@CONNECTED", and a
    // refused one to the closed message box.
    void hello()
    {
        QFETCH(QString, data);
        QFETCH(bool, tls);
        QFETCH(QString, build);
        QFETCH(bool, accepted);
        g().ServerUseSSL = tls;
        // As the real session does, taking the session down ends it for the dispatcher too.
        n->onDisconnect = [this] { d->SessionEnded(); };
        feed(QStringLiteral("@TLSHELLO"));
        feed(QStringLiteral("@HELLO:") + data);
        QCOMPARE(hs->ServerBuild, build);
        // Nobody is logged in yet: the status line says so only after "@CONNECTED".
        QVERIFY(!n->calls.join(QLatin1Char('\n')).contains(QStringLiteral("Connected To")));
        QCOMPARE(hs->Refused(), !accepted);
        if (accepted) {
            // The exact list also shows that "@TLSHELLO" by itself got no reply.
            QCOMPARE(n->sent, (QStringList{"@NOENCRYPTION", "@ENCODING:BASE64UTF8"}));
            // The watchdog now waits for the rest of the opening.
            QVERIFY(hs->TLSHelloTimer.isActive());
            // No "@SESSION" was fed, so this frame still goes out as plain text.
            feed(QStringLiteral("@CONNECTED"));
            QVERIFY(!hs->TLSHelloTimer.isActive());
            // For the TLS row this reads "Connected To Brelvo 18.0.5 (Secure)".
            QVERIFY(n->calls.contains(QStringLiteral("SetConnectionStatus(Connected To Brelvo ") + build +
                                      (tls ? QStringLiteral(" (Secure)") : QString()) + QLatin1Char(')')));
            return;
        }
        QVERIFY(!hs->TLSHelloTimer.isActive());
        QVERIFY(n->sent.isEmpty());
        // The refused session is taken down at once; the message follows.
        QCOMPARE(n->calls, (QStringList{"ServerDisconnect()",
                                        "ShowMessageBox(This version of the Client operates with Brelvo "
                                        "Server version 2018 or higher only.)"}));
        QVERIFY(!n->calls.contains("EnableShutdownTimer()"));
        // The shutdown timer hangs on the closing of the message box, so it must not appear in the
        // calls before the dialog is dismissed.
        n->DismissDialogs();
        QCOMPARE(n->calls.last(), QStringLiteral("EnableShutdownTimer()"));
    }

    // The refusal has to outlast the SessionEnded() that its own disconnect triggers. Otherwise
    // the late "@SESSION" would send the user name and password to a server that was just turned
    // down.
    void refusedServerNeverGetsTheLogin()
    {
        n->onDisconnect = [this] { d->SessionEnded(); };
        feed(QStringLiteral("@HELLO:x\t17.3"));
        feed("@SESSION:" + sessionLine("17.3"));
        feed(QStringLiteral("@CONNECTED"));
        QVERIFY(n->sent.isEmpty());
        QVERIFY(!g().Connected);
        QVERIFY(!g().ServerBase64);
        // A new session starts afresh.
        d->SessionEnded();
        feed(QStringLiteral("@HELLO:x\t18.1"));
        // These are the two replies to an accepted hello. Since the list was never cleared, the
        // count also shows that the refused session added nothing.
        QCOMPARE(n->sent.size(), 2);
    }

    void refusalWithoutAMainWindowUsesTheServerMessage()
    {
        // Replaces the ports set in init() with a set that has web fetches alone. The handshake
        // keeps n as its SessionControl, so the message is still recorded there, by the other
        // route.
        DispatchPorts noWindows;
        noWindows.webFetches = n.get();
        d->SetPorts(noWindows);
        feed(QStringLiteral("@HELLO:x\t17.3"));
        QCOMPARE(n->calls.last(),
                 QStringLiteral("DisplayServerMessage(This version of the Client operates with "
                                "Brelvo Server version 2018 or higher only.|)"));
        n->DismissDialogs();
        QCOMPARE(n->calls.last(), QStringLiteral("EnableShutdownTimer()"));
    }

    // ------------------------------------------------------------ the hello watchdog

    void watchdogFires()
    {
        // Set to true so that the check below can see the watchdog switch it off.
        g().AutoLogin = true;
        feed(QStringLiteral("@TLSHELLO"));
        QVERIFY(hs->TLSHelloTimer.isActive());
        // QTRY_VERIFY runs the event loop while it waits, which the timer needs in order to fire.
        QTRY_VERIFY(n->calls.contains("ServerDisconnect()"));
        QVERIFY(!g().AutoLogin);
        QCOMPARE(n->calls, (QStringList{"ServerDisconnect()",
                                        "DisplayServerMessage(The Brelvo Server Is Not Running|)"}));
        // A silent server leads to the start timer once the message is closed, where a refused
        // version leads to the shutdown timer.
        n->DismissDialogs();
        QCOMPARE(n->calls.last(), QStringLiteral("EnableStartTimer()"));
    }

    // Every step short of "@CONNECTED" arms the watchdog anew: a server that stops after any of
    // them is taken down like a silent one, and nobody is told it is connected.
    void watchdogFiresAtEachStep_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("connected, nothing said") << QStringList{};
        QTest::newRow("after the greeting") << QStringList{"@TLSHELLO", "@HELLO:x\t18.0.5"};
        QTest::newRow("after the login line")
            << QStringList{"@TLSHELLO", "@HELLO:x\t18.0.5", "@SESSION:" + sessionLine("18.0.5")};
        QTest::newRow("hello without greeting") << QStringList{"@HELLO:x\t19.1"};
    }

    void watchdogFiresAtEachStep()
    {
        QFETCH(QStringList, frames);
        g().AutoLogin = true;
        hs->SetTimings({40, 20, 60});
        // Arms the watchdog before any frame arrives, which is what the row with no frames relies
        // on.
        d->SessionStarted();
        for (const QString &frame : frames)
            feed(frame);
        QVERIFY(hs->TLSHelloTimer.isActive());
        QTRY_VERIFY(n->calls.contains("ServerDisconnect()"));
        QVERIFY(!g().AutoLogin);
        // The accepted hello and the login line have already left calls in the list, so the
        // comparison starts at the disconnect.
        const qsizetype from = n->calls.indexOf("ServerDisconnect()");
        QCOMPARE(
            n->calls.mid(from),
            (QStringList{"ServerDisconnect()", "DisplayServerMessage(The Brelvo Server Is Not Running|)"}));
        QVERIFY(!n->calls.join(QLatin1Char('\n')).contains(QStringLiteral("Connected To")));
        n->DismissDialogs();
        QCOMPARE(n->calls.last(), QStringLiteral("EnableStartTimer()"));
    }

    // The watchdog's time runs from the latest step, not from the connect: a server that takes most
    // of the time for each step, and so more than the whole time from the connect to the login,
    // is not cut off. Between the steps the test sleeps without running the event loop, then lets
    // every timer that is due fire before the next step arrives: a watchdog still counting from an
    // earlier step always fires there, and the re-armed one only if a sleep overran by nearly half
    // its time.
    void watchdogCountsFromTheLatestStep_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("from the connect")
            << QStringList{"@HELLO:x\t18.0.5", "@SESSION:" + sessionLine("18.0.5"), "@CONNECTED"};
        QTest::newRow("from the greeting") << QStringList{"@TLSHELLO", "@HELLO:x\t18.0.5",
                                                          "@SESSION:" + sessionLine("18.0.5"), "@CONNECTED"};
    }

    void watchdogCountsFromTheLatestStep()
    {
        QFETCH(QStringList, frames);
        constexpr int kWatchdogMs = 800;
        // 800 * 11 / 20 gives 440 ms. One step fits into the 800 ms, but two take 880 ms, so a
        // watchdog that was not re-armed is already due at the second step.
        constexpr int kStepMs = kWatchdogMs * 11 / 20;
        // The first and third values are both set to the watchdog time, so the limit is the same
        // whichever step armed it.
        hs->SetTimings({kWatchdogMs, 20, kWatchdogMs});
        d->SessionStarted();
        for (const QString &frame : frames) {
            QThread::msleep(kStepMs);
            QCoreApplication::processEvents();
            QVERIFY2(!n->calls.contains("ServerDisconnect()"),
                     qPrintable("cut off before " + frame.left(10)));
            feed(frame);
        }
        // "@GETSITES" answers "@CONNECTED", so its presence shows that the opening was carried
        // through to the end.
        QVERIFY(n->sent.contains("@GETSITES"));
        QVERIFY(!hs->TLSHelloTimer.isActive());
    }

    void watchdogDisarmed_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::newRow("login accepted") << QStringList{"@TLSHELLO", "@HELLO:x\t18.0.5", "@CONNECTED"};
        QTest::newRow("refused hello") << QStringList{"@TLSHELLO", "@HELLO:x\t17.3"};
        QTest::newRow("session ended") << QStringList{"@TLSHELLO", ""};
        // A word of the opening that comes again in a session that stands does not end it.
        QTest::newRow("greeting after the login")
            << QStringList{"@TLSHELLO", "@HELLO:x\t18.0.5", "@CONNECTED", "@TLSHELLO", "@HELLO:x\t18.0.5"};
    }

    void watchdogDisarmed()
    {
        QFETCH(QStringList, frames);
        hs->SetTimings({40, 20, 40});
        for (const QString &frame : frames) {
            // An empty entry is not a frame but marks the point where the session ends.
            if (frame.isEmpty())
                d->SessionEnded();
            else
                feed(frame);
        }
        // More than three times the 40 ms watchdog, so one left running would have fired by now.
        QTest::qWait(150);
        // Looks for the watchdog's message and not for "ServerDisconnect()", because the refused
        // hello disconnects as well.
        QVERIFY(!n->calls.contains("DisplayServerMessage(The Brelvo Server Is Not Running|)"));
    }

    // ------------------------------------------------------------ "@SESSION" and the login line

    void sessionValues_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("mailServer");
        QTest::addColumn<bool>("server2018");
        QTest::addColumn<QString>("chatURL");
        QTest::addColumn<QString>("portal");
        QTest::addColumn<QString>("smtp");
        QTest::addColumn<int>("smtpPort");
        // With build 18 the chat address comes from field 15 and the portal from field 16. With 19
        // the chat address comes from field 10 and no portal is expected. The mail settings are
        // replaced when the build is 18 and field 21 is filled; otherwise old.example and port 25
        // from init() stay, even though field 22 says 587.
        QTest::newRow("18, no mail server") << "18.2"
                                            << "" << true << "f15"
                                            << "f16"
                                            << "old.example" << 25;
        QTest::newRow("18 with mail server") << "18.2"
                                             << "mail.example" << true << "f15"
                                             << "f16"
                                             << "mail.example" << 587;
        QTest::newRow("19: no 2018 fields") << "19.1"
                                            << "mail.example" << false << "f10"
                                            << ""
                                            << "old.example" << 25;
    }

    void sessionValues()
    {
        QFETCH(QString, build);
        QFETCH(QString, mailServer);
        feed("@SESSION:" + sessionLine(build, mailServer));
        clsGlobals &G = g();
        QCOMPARE(hs->ServerBuild, build);
        QCOMPARE(G.WebChartsURL, QStringLiteral("f9"));
        QCOMPARE(G.MyConnection, 42);
        QCOMPARE(G.SessionPassword, QStringLiteral("f13"));
        QCOMPARE(G.TicketingURL, QStringLiteral("f14"));
        QVERIFY(G.Connected);
        QVERIFY(G.ServerBase64);
        QTEST(G.Server2018, "server2018");
        QTEST(G.ChatURL, "chatURL");
        QTEST(G.SettingsPortalURL, "portal");
        QTEST(G.SMTPServer, "smtp");
        QTEST(G.SMTPPort, "smtpPort");
        if (!mailServer.isEmpty() && G.Server2018) {
            QCOMPARE(G.SMTPUser, QStringLiteral("f23"));
            QCOMPARE(G.SMTPPassword, QStringLiteral("f24"));
        }
        // The login goes out in direct answer to the session line, and no "@HELLO" is needed
        // before it.
        QCOMPARE(n->sent.size(), 1);
        QVERIFY(n->sent.first().startsWith("@LOGIN:"));
    }

    // With three fields, everything from index 3 on is absent. The connection number from field 12
    // then becomes 0, and the login is still sent.
    void shortSessionLineStillLogsIn()
    {
        feed(QStringLiteral("@SESSION:0\t18.1\tx"));
        QVERIFY(g().Connected);
        QVERIFY(g().Server2018);
        QCOMPARE(g().MyConnection, 0);
        QCOMPARE(n->sent.size(), 1);
    }

    void loginLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("line");
        // The login line carries the client's own build number, not the one the server reported.
        const QString build = clsGlobals::BuildNumber();
        QTest::newRow("plain") << "Ann"
                               << "pw"
                               << "@LOGIN:AUTH\tAnn\tSales\t\t" + build + "\t2\ten\tann\tpw\tMac";
        // A separator inside a value would shift the fields after it, so each such character
        // becomes one blank: "A\tn\rn" turns into "A n n". The NUL is appended as a QChar because
        // a C string literal would end at it.
        QTest::newRow("TAB, CR, LF and NUL become blanks")
            << "A\tn\rn" << QString("p\nw") + QChar(0)
            << "@LOGIN:AUTH\tA n n\tSales\t\t" + build + "\t2\ten\tann\tp w \tMac";
    }

    void loginLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        g().MyName = name;
        g().ServerPassword = password;
        g().MyStatus = 2;
        hs->SendLogin();
        // value(0) gives an empty string when nothing was sent, so the test fails with a message
        // instead of reading past the end of the list.
        QTEST(n->sent.value(0), "line");
        // Ten fields need nine TABs, whatever the name and password contain.
        QCOMPARE(n->sent.value(0).count('\t'), 9);
    }

    // ------------------------------------------------------------ "@CONNECTED" and "@SITES"

    void connected_data()
    {
        QTest::addColumn<int>("initialStatus");
        QTest::addColumn<QStringList>("calls");
        // The whole list is compared, so the order counts: a chosen status is set before the sites
        // are requested. No "@HELLO" came first, and no connection status line is expected here.
        QTest::newRow("no initial status") << 0 << QStringList{"TCPSend(@GETSITES)", "SessionEstablished()"};
        QTest::newRow("initial status first")
            << 3 << QStringList{"SetStatus(3|false)", "TCPSend(@GETSITES)", "SessionEstablished()"};
    }

    void connected()
    {
        QFETCH(int, initialStatus);
        g().AutoInitialStatus = initialStatus;
        // Both flags start opposite to their expected end state, so the checks below prove that
        // "@CONNECTED" changed them.
        g().AutoLogin = false;
        n->initialConnecting = true;
        feed(QStringLiteral("@CONNECTED"));
        QTEST(n->calls, "calls");
        QVERIFY(g().AutoLogin);
        QVERIFY(!n->initialConnecting);
        QVERIFY(hs->StartupTimer.isActive());
    }

    void sites_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QStringList>("sent");
        // One "@GETSD" goes out for each non-empty piece, in the order received, and a single
        // "@GETSKILLS" closes the list even when there are no sites.
        QTest::newRow("empty pieces skipped") << "a;;b;" << QStringList{"@GETSD:a", "@GETSD:b", "@GETSKILLS"};
        QTest::newRow("no sites") << "" << QStringList{"@GETSKILLS"};
        QTest::newRow("pieces not trimmed") << " 1 ;2" << QStringList{"@GETSD: 1 ", "@GETSD:2", "@GETSKILLS"};
    }

    void sites()
    {
        QFETCH(QString, data);
        feed(QStringLiteral("@SITES:") + data);
        QTEST(n->sent, "sent");
    }

    // ------------------------------------------------------------ the start-up timer

    void startupTick_data()
    {
        QTest::addColumn<bool>("focusOnChats");
        QTest::addColumn<QString>("focus");
        QTest::newRow("visitors view") << false << "FocusVisitorGrid()";
        QTest::newRow("chats view") << true << "FocusChatsBoard()";
    }

    void startupTick()
    {
        QFETCH(bool, focusOnChats);
        QFETCH(QString, focus);
        g().FocusOnChats = focusOnChats;
        g().Connected = true;
        // Calls the timer's handler directly, so the result does not depend on timing.
        hs->StartupTimer_Action();
        QCOMPARE(n->calls, (QStringList{"GetServerCannedResponses()", "TCPSend(@GET)", focus}));
        QVERIFY(!hs->StartupTimer.isActive());
    }

    void startupTimerWaitsForTheSessionValues()
    {
        // Without a "@SESSION" before it, this starts the timer while Connected is still false.
        feed(QStringLiteral("@CONNECTED"));
        n->calls.clear();
        // Two focus calls mean at least two ticks: the timer keeps repeating, and moves the focus
        // each time, while the session values are missing.
        QTRY_VERIFY(n->calls.count("FocusVisitorGrid()") >= 2);
        QVERIFY(!n->sent.contains("@GET"));
        QVERIFY(hs->StartupTimer.isActive());
        g().Connected = true;
        // The next tick finds Connected set, sends "@GET" once and stops the timer.
        QTRY_COMPARE(n->sent.count("@GET"), 1);
        QVERIFY(!hs->StartupTimer.isActive());
    }

    void lateWebRepliesSendNoGetIntoAnotherSession()
    {
        // The recorder keeps the completion callbacks instead of running them, so the test can let
        // the replies arrive after the session has ended.
        n->holdFetches = true;
        g().Connected = true;
        hs->StartupTimer_Action();
        d->SessionEnded();
        // "@GET" is sent when the fetches complete, so these late completions must notice that
        // their session is gone.
        for (const auto &done : n->pendingFetches)
            done();
        QVERIFY(!n->sent.contains("@GET"));
    }

    void sessionEndStopsTheStartupTimer()
    {
        feed(QStringLiteral("@CONNECTED"));
        QVERIFY(hs->StartupTimer.isActive());
        d->SessionEnded();
        QVERIFY(!hs->StartupTimer.isActive());
    }
};

// The .moc file has to be included below because the Q_OBJECT class is defined in this .cpp and
// not in a header, so its generated code must be compiled together with it.
BRELVO_TEST_MAIN(TestDispatchHandshake)
#include "test_dispatch_handshake.moc"
