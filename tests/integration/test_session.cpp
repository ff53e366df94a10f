// The session against the scripted fake server: framing and the receive pump, the send routine's
// bytes, connect failures and the login loop, TLS verification with pins, lost connections.
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimeZone>
#include <netinet/tcp.h>
#include <stdexcept>

#include "core/debugnotes.h"
#include "core/textchars.h"
#include "core/textescape.h"
#include "model/chatcannedresponses.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/skills.h"
#include "model/uploadedfiles.h"
#include "model/visitors.h"
#include "session/certificatepins.h"
#include "session/dispatcher.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/privatenetwork.h"
#include "support/sessionfakes.h"
#include "support/slowstart.h"
#include "support/socketoptions.h"
#include "support/testmain.h"

Q_DECLARE_METATYPE(FakeScript)

namespace {
const QString EOL2 = modGlobals::EOL + modGlobals::EOL;
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ServerSession> session;
    std::unique_ptr<ServerDispatcher> dispatcher;
    std::unique_ptr<Handshake> handshake;
    std::unique_ptr<FakeServer> server;
    RecordingShell shell;
    ScriptedLogin login;
    RecordingChats chats;
    RecordingLog log;
    RecordingHandler handler;
    QTemporaryDir certDir;
    QString certA, keyA, certB, keyB;
    // Expired since 2020, and valid only from a year from now.
    QString certExpired, keyExpired, certEarly, keyEarly;

    clsGlobals &g() { return *modGlobals::Globals; }

    // Plain connection to the fake server running the script; returns when the socket stands.
    void connectPlain(const FakeScript &script)
    {
        server->SetScript(script);
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session->EnableStartTimer(0);
        QTRY_VERIFY_WITH_TIMEOUT(session->IsConnected(), kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), 1, kStuckMs);
    }

    // The same over TLS, with the fake server's certificate pinned for this server.
    void connectTls(const FakeScript &script)
    {
        server->SetScript(script);
        QVERIFY(server->ListenTls(certA, keyA));
        g().TrustedCertificates =
            CertificatePins::WithPin({}, QStringLiteral("127.0.0.1"), server->Port(),
                                     CertificatePins::Fingerprint(certificateIn(certA)));
        g().ServerUseSSL = true;
        g().ServerPortSSL = server->Port();
        session->EnableStartTimer(0);
        QTRY_VERIFY_WITH_TIMEOUT(session->IsConnected(), kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), 1, kStuckMs);
    }

    static QSslCertificate certificateIn(const QString &file)
    {
        QFile f(file);
        f.open(QIODevice::ReadOnly);
        return QSslCertificate(f.readAll(), QSsl::Pem);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(certDir.isValid());
        QDir(certDir.path()).mkpath(QStringLiteral("a"));
        QDir(certDir.path()).mkpath(QStringLiteral("b"));
        QString error;
        QVERIFY2(FakeServer::GenerateCertificate(certDir.filePath(QStringLiteral("a")),
                                                 QStringLiteral("localhost"), &certA, &keyA, &error),
                 qPrintable(error));
        QVERIFY2(FakeServer::GenerateCertificate(certDir.filePath(QStringLiteral("b")),
                                                 QStringLiteral("localhost"), &certB, &keyB, &error),
                 qPrintable(error));
        QDir(certDir.path()).mkpath(QStringLiteral("expired"));
        QDir(certDir.path()).mkpath(QStringLiteral("early"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY2(FakeServer::GenerateDatedCertificate(
                     certDir.filePath(QStringLiteral("expired")), QStringLiteral("localhost"),
                     QDateTime(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc()),
                     QDateTime(QDate(2020, 1, 2), QTime(0, 0), QTimeZone::utc()), &certExpired, &keyExpired,
                     &error),
                 qPrintable(error));
        QVERIFY2(FakeServer::GenerateDatedCertificate(certDir.filePath(QStringLiteral("early")),
                                                      QStringLiteral("localhost"), now.addYears(1),
                                                      now.addYears(2), &certEarly, &keyEarly, &error),
                 qPrintable(error));
    }

    void init()
    {
        modGlobals::CreateObjects();
        clsGlobals &G = g();
        G.AppName = QStringLiteral("Brelvo");
        G.ServerName = QStringLiteral("127.0.0.1");
        G.ServerUserName = QStringLiteral("op");
        G.ServerPassword = QStringLiteral("secret");
        G.AutoLogin = true;
        G.ServerUseSSL = false;
        G.ServerPortSSL = 9011;

        shell = RecordingShell{};
        login = ScriptedLogin{};
        chats = RecordingChats{};
        log = RecordingLog{};
        handler = RecordingHandler{};

        session = std::make_unique<ServerSession>();
        dispatcher = std::make_unique<ServerDispatcher>();
        handshake = std::make_unique<Handshake>(*session, *dispatcher);
        handler.next = dispatcher.get();
        ServerSession::Timings t;
        t.startPeriodMs = 20;
        t.shutdownPeriodMs = 20;
        t.connectLimitMs = 5000;
        t.reconnectFirstMs = 40;
        t.reconnectCapMs = 1000;
        session->SetTimings(t);
        SessionPorts ports;
        ports.shell = &shell;
        ports.login = &login;
        ports.chats = &chats;
        ports.chatsList = &chats;
        ports.chatWindow = &chats;
        ports.log = &log;
        session->SetPorts(ports);
        session->SetFrameHandler(&handler);
        server = std::make_unique<FakeServer>();
    }

    void cleanup()
    {
        session.reset();
        server.reset();
        handshake.reset();
        dispatcher.reset();
    }

    // ------------------------------------------------------------ receive pump

    void framing_data()
    {
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("gapMs");
        QTest::addColumn<QStringList>("dispatched");
        QTest::addColumn<bool>("tls");

        const QStringList three = {"@TLSHELLO", "@HELLO:0\t18.0.5", "@MSG:Title\nBody"};
        QTest::newRow("several frames in one write") << three << 0 << 0 << three << false;
        QTest::newRow("one-byte writes") << three << 1 << 1 << three << false;
        QTest::newRow("frames split across reads") << three << 5 << 25 << three << false;
        QTest::newRow("empty frames are skipped")
            << QStringList{"", "@A", "", "", "@B", ""} << 0 << 0 << QStringList{"@A", "@B"} << false;
        const QString big = QStringLiteral("@CV:") + QString(300000, QLatin1Char('x'));
        QTest::newRow("a large frame between small ones")
            << QStringList{"@A", big, "@B"} << 0 << 0 << QStringList{"@A", big, "@B"} << false;
        // TLS hands the bytes over in records of its own, not in the server's writes.
        QTest::newRow("TLS: one-byte writes") << three << 1 << 1 << three << true;
        QTest::newRow("TLS: frames split across reads") << three << 5 << 25 << three << true;
        QTest::newRow("TLS: a large frame between small ones")
            << QStringList{"@A", big, "@B"} << 0 << 0 << QStringList{"@A", big, "@B"} << true;
    }

    void framing()
    {
        QFETCH(QStringList, sent);
        QFETCH(int, chunk);
        QFETCH(int, gapMs);
        QFETCH(QStringList, dispatched);
        QFETCH(bool, tls);

        FakeScript script;
        script.Send(sent, chunk, gapMs);
        if (tls)
            connectTls(script);
        else
            connectPlain(script);
        QTRY_COMPARE(handler.frames.size(), dispatched.size());
        QCOMPARE(handler.frames, dispatched);
        QVERIFY(session->PendingBytes().isEmpty());
    }

    // Bytes of a frame still arriving count as received and not handed on, over either socket,
    // until the frame has gone to the handler: the visitor grid waits for them before it paints.
    void receivePendingUntilTheFrameIsHandedOn_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }
    void receivePendingUntilTheFrameIsHandedOn()
    {
        QFETCH(bool, tls);
        FakeScript script;
        script.SendRaw("@HALF:unfinis");
        if (tls)
            connectTls(script);
        else
            connectPlain(script);
        QTRY_VERIFY(session->ReceivePending());
        QTest::qWait(30);
        QVERIFY(session->ReceivePending());
        QVERIFY(handler.frames.isEmpty());
        server->SendRaw(QByteArray("hed") + '\0');
        QTRY_COMPARE(handler.frames, QStringList{QStringLiteral("@HALF:unfinished")});
        QVERIFY(!session->ReceivePending());
    }

    // The pump waits a moment before it reads, so that small commands go together, but not for bytes
    // that stop inside a frame: the frames whole before it are handled at once and the rest of it is
    // read as it comes (a short command and a long one's start arrive together). Whole commands
    // alone still wait for the pump.
    // Once the session runs, whole commands wait for the pump and go together; bytes that stop
    // inside a frame, and every step while the session opens, are handled at once.
    void framesHeldBackOnlyWhenNothingWaitsOnThem_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("opening");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("handledAtOnce");
        const QByteArray underWay = QByteArray("@ONE") + '\0' + "@TWO:begun";
        const QByteArray whole = QByteArray("@ONE") + '\0';
        QTest::newRow("plain, a frame under way") << false << false << underWay << QStringList{"@ONE"};
        QTest::newRow("TLS, a frame under way") << true << false << underWay << QStringList{"@ONE"};
        QTest::newRow("plain, whole commands only") << false << false << whole << QStringList{};
        QTest::newRow("plain, whole commands while opening") << false << true << whole << QStringList{"@ONE"};
        QTest::newRow("TLS, whole commands while opening") << true << true << whole << QStringList{"@ONE"};
    }
    void framesHeldBackOnlyWhenNothingWaitsOnThem()
    {
        QFETCH(bool, tls);
        QFETCH(bool, opening);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, handledAtOnce);
        // Far longer than the test waits: whatever is handled was not held for the pump.
        auto t = session->CurrentTimings();
        t.pumpDelayMs = 60000;
        session->SetTimings(t);
        if (tls)
            connectTls(FakeScript{});
        else
            connectPlain(FakeScript{});
        QVERIFY(session->Opening());
        if (!opening) {
            // The opening ends with the first visitors' list, answered with "@STARTEVENTS".
            server->SendRaw(QByteArray("@CV:") + '\0');
            QTRY_VERIFY(server->ConnectionAt(0).received.contains(QStringLiteral("@STARTEVENTS")));
            QVERIFY(!session->Opening());
            handler.frames.clear();
        }
        server->SendRaw(bytes);
        if (handledAtOnce.isEmpty()) {
            QTest::qWait(200);
            QVERIFY(handler.frames.isEmpty());
            return;
        }
        QTRY_COMPARE(handler.frames, handledAtOnce);
        if (bytes.endsWith('\0'))
            return;
        QVERIFY(session->ReceivePending());
        server->SendRaw(QByteArray(" and ended") + '\0');
        QTRY_COMPARE(handler.frames, handledAtOnce + QStringList{QStringLiteral("@TWO:begun and ended")});
    }

    void halfFrameOfADroppedConnectionIsDropped()
    {
        FakeScript first;
        first.Send(QStringLiteral("@CONNECTED")).SendRaw("@HALF:unfinis").Pause(60).Close();
        FakeScript second;
        second.Send(QStringLiteral("@TLSHELLO"));
        server->SetScripts({first, second});
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session->EnableStartTimer(0);

        QTRY_COMPARE(server->ConnectionCount(), 2);
        QTRY_COMPARE(handler.frames.size(), 2);
        QCOMPARE(handler.frames, (QStringList{"@CONNECTED", "@TLSHELLO"}));
        QVERIFY(shell.messages.isEmpty());
    }

    // A server that writes its last frames and closes at once: the loss is reported before the pump
    // has read them, and they are still handled, in order, before the session ends.
    void framesBeforeACloseAreHandled()
    {
        auto t = session->CurrentTimings();
        t.pumpDelayMs = 300;
        session->SetTimings(t);
        FakeScript first;
        first.Send({QStringLiteral("@CONNECTED"), QStringLiteral("@ONE"), QStringLiteral("@TWO")})
            .SendRaw("@HALF:unfinis")
            .Close();
        FakeScript second;
        second.Send(QStringLiteral("@TLSHELLO"));
        server->SetScripts({first, second});
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session->EnableStartTimer(0);

        QTRY_COMPARE(server->ConnectionCount(), 2);
        QTRY_COMPARE(handler.frames.size(), 4);
        QCOMPARE(handler.frames, (QStringList{"@CONNECTED", "@ONE", "@TWO", "@TLSHELLO"}));
        QVERIFY(shell.messages.isEmpty());
    }

    void nestedEventLoopKeepsArrivalOrder()
    {
        // The first handler waits in a nested event loop (as a modal dialog would) while the
        // third frame arrives. Nothing else may run before it returns, and the second frame must
        // still come before the third.
        bool insideFirst = false;
        QStringList ranInside;
        handler.react = [&](const QString &frame) {
            if (insideFirst)
                ranInside.append(frame);
            if (frame == QLatin1String("@FIRST")) {
                insideFirst = true;
                QEventLoop loop;
                QTimer::singleShot(200, &loop, &QEventLoop::quit);
                loop.exec();
                insideFirst = false;
            }
        };
        FakeScript script;
        script.Send(QStringList{"@FIRST", "@SECOND"}).Pause(50).Send(QStringLiteral("@THIRD"));
        connectPlain(script);
        QTRY_COMPARE(handler.frames.size(), 3);
        QCOMPARE(handler.frames, (QStringList{"@FIRST", "@SECOND", "@THIRD"}));
        QVERIFY2(ranInside.isEmpty(), qPrintable(ranInside.join(QLatin1Char(' '))));
    }

    // The frame limit holds for the wire bytes and for the text, two bytes a character, however the
    // frame arrives: decoded while it arrives, ending within the read that passes the limit, or
    // kept as wire bytes behind a handler that waits. A frame beyond it ends the session with a
    // note; what came before it is handled, what follows it is not, and the next session runs.
    void frameLimit_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("behindAWait");
        QTest::addColumn<bool>("accepted");
        constexpr qsizetype kLimit = 1024 * 1024;
        // Seven-bit text, one wire byte a character.
        const auto plain = [](qsizetype wire) { return "@MSG:" + QByteArray(wire - 5, 'x'); };
        // Escaped text, four wire bytes a character.
        const auto escaped = [](qsizetype units) {
            return TextEscape::UEncodeClient(QStringLiteral("@MSG:") + QString(units - 5, QChar(0xe9)))
                .toUtf8();
        };
        QTest::newRow("text beyond, wire within") << plain(kLimit * 3 / 5) << false << false;
        QTest::newRow("text at the limit") << plain(kLimit / 2) << false << true;
        QTest::newRow("escaped: wire just beyond") << escaped(kLimit / 4 + 16) << false << false;
        QTest::newRow("escaped: wire within") << escaped(kLimit / 4 - 1) << false << true;
        QTest::newRow("behind a wait: text beyond, wire within") << plain(kLimit * 3 / 5) << true << false;
        QTest::newRow("behind a wait: text at the limit") << plain(kLimit / 2) << true << true;
    }

    void frameLimit()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, behindAWait);
        QFETCH(bool, accepted);
        auto t = session->CurrentTimings();
        t.maxFrameBytes = 1024 * 1024;
        session->SetTimings(t);
        // The first frame's handler waits in a nested event loop while the large one arrives, so the
        // large one is kept as its wire bytes.
        handler.react = [&](const QString &text) {
            if (behindAWait && text == QLatin1String("@FIRST")) {
                QEventLoop loop;
                QTimer::singleShot(300, &loop, &QEventLoop::quit);
                loop.exec();
            }
        };
        DebugNotes::Clear();
        FakeScript first;
        first.Send(QStringLiteral("@FIRST")).Pause(100).SendRaw(frame + '\0' + "@AFTER" + '\0').Pause(60000);
        FakeScript second;
        second.Send(QStringLiteral("@TLSHELLO"));
        server->SetScripts({first, second});
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session->EnableStartTimer(0);

        const QString text = Framing::DecodeFrame(frame, false);
        if (accepted) {
            QTRY_COMPARE_WITH_TIMEOUT(handler.frames.size(), 3, 20000);
            // Kept as wire bytes, a frame reaches the handler undecoded.
            QVERIFY(handler.frames.at(1) == text || handler.frames.at(1) == QString::fromUtf8(frame));
            QCOMPARE(handler.frames.last(), QStringLiteral("@AFTER"));
            QCOMPARE(server->ConnectionCount(), 1);
            QVERIFY(
                !DebugNotes::Recent().join(QLatin1Char('\n')).contains(QStringLiteral("the session ends")));
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(handler.frames.size(), 2, 20000);
        QCOMPARE(handler.frames, (QStringList{"@FIRST", "@TLSHELLO"}));
        QCOMPARE(server->ConnectionCount(), 2);
        QVERIFY(DebugNotes::Recent().join(QLatin1Char('\n')).contains(QStringLiteral("the session ends")));
    }

    void failingHandlerDoesNotLoseTheRest()
    {
        QStringList reported;
        session->SetErrorReporter([&](const QString &what) { reported.append(what); });
        handler.react = [](const QString &frame) {
            if (frame == QLatin1String("@BAD"))
                throw std::runtime_error("record too short");
        };
        FakeScript script;
        script.Send(QStringList{"@A", "@BAD", "@C"});
        connectPlain(script);
        QTRY_COMPARE(handler.frames.size(), 3);
        QCOMPARE(handler.frames, (QStringList{"@A", "@BAD", "@C"}));
        QCOMPARE(reported.size(), 1);
        QVERIFY(reported.first().contains(QLatin1String("record too short")));
    }

    // ------------------------------------------------------------ send routine

    void sendBytes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("base64");
        QTest::addColumn<QByteArray>("wire");

        const QByteArray escaped = "\x02"
                                   "0040004D00530047003A00630061006600E9";
        QTest::newRow("before login: plain") << "@NOENCRYPTION" << false << QByteArray("@NOENCRYPTION");
        QTest::newRow("after login: Base64") << "@GETSITES" << true << QByteArray("QEdFVFNJVEVT");
        QTest::newRow("non-ASCII: escaped") << "@MSG:caf\u00e9" << false << escaped;
        QTest::newRow("non-ASCII: escaped, then Base64") << "@MSG:caf\u00e9" << true << escaped.toBase64();
        QTest::newRow("empty command: a lone NUL") << "" << false << QByteArray();
        QTest::newRow("NUL inside is removed")
            << QStringLiteral("@A") + QChar(0) + QStringLiteral("@B") << false << QByteArray("@A@B");
    }

    void sendBytes()
    {
        QFETCH(QString, command);
        QFETCH(bool, base64);
        QFETCH(QByteArray, wire);

        connectPlain(FakeScript{});
        g().ServerBase64 = base64;
        session->TCPSend(command);
        session->TCPSend(QStringLiteral("@END"));
        QTRY_COMPARE(server->ConnectionAt(0).raw.size(), 2);
        QCOMPARE(server->ConnectionAt(0).raw.first(), wire);
    }

    void nothingIsWrittenWhenNotConnected()
    {
        g().DebugMode = true;
        session->TCPSend(QStringLiteral("@LOST"));
        QCOMPARE(log.Texts(), QStringList{"@LOST"});

        connectPlain(FakeScript{});
        session->TCPSend(QStringLiteral("@KEPT"));
        QTRY_COMPARE(server->ConnectionAt(0).raw.size(), 1);
        QCOMPARE(server->ConnectionAt(0).raw.first(), QByteArray("@KEPT"));
    }

    void debugRowMasksSecretsButSendsThem()
    {
        g().DebugMode = true;
        connectPlain(FakeScript{});
        const QString loginLine = QStringLiteral("@LOGIN:AUTHX\top\tName\tDept\ten\t0\t\t\tsecret\t1");
        session->TCPSend(loginLine);
        QTRY_COMPARE(server->ConnectionAt(0).received.size(), 1);
        QCOMPARE(server->ConnectionAt(0).received.first(), loginLine);
        QCOMPARE(log.rows.last().first,
                 QStringLiteral("@LOGIN:********\top\tName\tDept\ten\t0\t\t\t********\t1"));
        QVERIFY(log.rows.last().second);
        QCOMPARE(log.rows.first().first, QStringLiteral("---Connected"));
        QVERIFY(!log.rows.first().second);
    }

    void fullOpeningSwitchesToBase64AfterTheLoginLine()
    {
        server->SetScript(FakeScript::FullLogin());
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session->EnableStartTimer(0);

        QTRY_COMPARE(server->ConnectionCount(), 1);
        QTRY_VERIFY(server->ConnectionAt(0).received.contains(QStringLiteral("@GETSITES")));
        QVERIFY(!session->TCPInitialConnecting);
        const FakeServer::Connection &c = server->ConnectionAt(0);
        QCOMPARE(c.raw.at(0), QByteArray("@NOENCRYPTION"));
        QCOMPARE(c.raw.at(1), QByteArray("@ENCODING:BASE64UTF8"));
        QVERIFY(c.raw.at(2).startsWith("@LOGIN:"));
        // Everything after the login line is Base64 on the wire.
        const qsizetype getSites = c.received.indexOf(QStringLiteral("@GETSITES"));
        QCOMPARE(c.raw.at(getSites), QByteArray("QEdFVFNJVEVT"));
        QVERIFY(g().ServerBase64);
        QVERIFY(handler.frames.contains(QStringLiteral("QENPTk5FQ1RFRA=="))); // "@CONNECTED", as it came
    }

    // ------------------------------------------------------------ connecting

    void connectFailure_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void connectFailure()
    {
        QFETCH(bool, tls);
        const quint16 port = FakeServer::UnusedPort();
        g().ServerUseSSL = tls;
        (tls ? g().ServerPortSSL : g().ServerPort) = port;
        login.answers = {false};
        session->EnableStartTimer(0);

        QTRY_COMPARE(shell.closed, 1);
        const QString address = tls ? QStringLiteral("Brelvo On 127.0.0.1:%1").arg(port)
                                    : QStringLiteral("127.0.0.1:%1").arg(port);
        QCOMPARE(shell.messages.size(), 1);
        QCOMPARE(shell.messages.first().message, QStringLiteral("Unable to connect to ") + address + EOL2 +
                                                     QStringLiteral("Connection refused"));
        QCOMPARE(shell.messages.first().explanation, QStringLiteral("Failed To Connect"));
        QCOMPARE(login.shown, 1);
        QCOMPARE(shell.events, QStringList{"message"});
    }

    void connectTimeout()
    {
        // Accepts the connection and never answers the TLS handshake.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        auto t = session->CurrentTimings();
        t.connectLimitMs = 300;
        session->SetTimings(t);
        g().ServerUseSSL = true;
        g().ServerPortSSL = silent.serverPort();
        login.answers = {false};
        session->EnableStartTimer(0);

        QTRY_COMPARE(shell.closed, 1);
        QCOMPARE(shell.messages.size(), 1);
        QCOMPARE(shell.messages.first().message,
                 QStringLiteral("Unable to connect to Brelvo On 127.0.0.1:%1").arg(silent.serverPort()) +
                     EOL2 + QStringLiteral("Timeout"));
    }

    void failedAttemptLeadsBackToTheLoginDialog()
    {
        // The operator corrects the port in the dialog that follows the failure.
        FakeScript script = FakeScript::Opening();
        server->SetScript(script);
        QVERIFY(server->ListenPlain());
        g().ServerPort = FakeServer::UnusedPort();
        login.answers = {true};
        login.before = [this](int) { g().ServerPort = server->Port(); };
        session->EnableStartTimer(0);

        QTRY_VERIFY(!session->TCPInitialConnecting && session->IsConnected());
        QCOMPARE(shell.messages.size(), 1);
        QCOMPARE(login.shown, 1);
        QCOMPARE(shell.closed, 0);
        QVERIFY(g().ServerConnected);
    }

    void portOutOfRangeIsReported_data()
    {
        QTest::addColumn<int>("port");
        QTest::newRow("0") << 0;
        QTest::newRow("above 65535") << 65536 + 8011;
    }

    void portOutOfRangeIsReported()
    {
        QFETCH(int, port);
        g().ServerUseSSL = true;
        g().ServerPortSSL = port;
        login.answers = {false};
        session->EnableStartTimer(0);
        QTRY_COMPARE(shell.closed, 1);
        QCOMPARE(shell.messages.size(), 1);
        QCOMPARE(shell.messages.first().message,
                 QStringLiteral("Unable to connect to Brelvo On 127.0.0.1:%1").arg(port) + EOL2 +
                     QStringLiteral("Invalid Port"));
    }

    void emptyServerNameShowsNoMessage()
    {
        g().ServerName.clear();
        login.answers = {true, false};
        session->EnableStartTimer(0);
        QTRY_COMPARE(shell.closed, 1);
        QCOMPARE(login.shown, 2);
        QVERIFY(shell.messages.isEmpty());
    }

    void cancelInTheFirstDialogQuitsAtOnce()
    {
        g().AutoLogin = false;
        login.answers = {false};
        session->EnableStartTimer(0);
        QTRY_COMPARE(shell.closed, 1);
        QCOMPARE(login.shown, 1);
        QVERIFY(!session->ShutdownTimer.isActive());
        QCOMPARE(server->ConnectionCount(), 0);
    }

    void storedLoginConnectsWithoutTheDialog()
    {
        connectPlain(FakeScript::Opening());
        QTRY_VERIFY(!session->TCPInitialConnecting);
        QCOMPARE(login.shown, 0);
        QCOMPARE(shell.shown, 1);
        QCOMPARE(shell.sized, 1);
    }

    // ------------------------------------------------------------ TLS

    void tlsSelfSignedIsRefusedWithItsFingerprint()
    {
        QVERIFY(server->ListenTls(certA, keyA));
        server->SetScript(FakeScript::Opening());
        g().ServerUseSSL = true;
        g().ServerPortSSL = server->Port();
        shell.trustAnswers = {false};
        login.answers = {false};
        session->EnableStartTimer(0);

        QTRY_COMPARE(shell.closed, 1);
        QCOMPARE(shell.trustQuestions.size(), 1);
        QCOMPARE(shell.trustQuestions.first().fingerprint,
                 CertificatePins::Fingerprint(certificateIn(certA)));
        QVERIFY(shell.trustQuestions.first().message.startsWith(
            QStringLiteral("Unable to connect to Brelvo On 127.0.0.1:%1").arg(server->Port()) + EOL2));
        QCOMPARE(server->ConnectionCount(), 0);
        QVERIFY(g().TrustedCertificates.isEmpty());
        QVERIFY(!g().ServerConnected);
    }

    void tlsTrustedCertificateIsAcceptedThenPinned()
    {
        QVERIFY(server->ListenTls(certA, keyA));
        server->SetScript(FakeScript::Opening());
        g().ServerUseSSL = true;
        g().ServerPortSSL = server->Port();
        g().DebugMode = true;
        shell.trustAnswers = {true};
        login.answers = {true};
        session->EnableStartTimer(0);

        QTRY_VERIFY(session->IsConnected());
        QTRY_VERIFY(!session->TCPInitialConnecting);
        QCOMPARE(shell.trustQuestions.size(), 1);
        QCOMPARE(login.shown, 1); // trusting is not connecting: the login dialog came first
        // The pin is this server's own: the host with the port.
        QCOMPARE(g().TrustedCertificates, QStringLiteral("127.0.0.1:%1=").arg(server->Port()) +
                                              CertificatePins::Fingerprint(certificateIn(certA)));
        QCOMPARE(server->ConnectionCount(), 1);
        QVERIFY(log.Texts().contains(QStringLiteral("--- SSL Connected")));
    }

    void tlsOtherCertificateUnderThePinIsRefused()
    {
        QVERIFY(server->ListenTls(certB, keyB));
        g().TrustedCertificates =
            CertificatePins::WithPin({}, QStringLiteral("127.0.0.1"), server->Port(),
                                     CertificatePins::Fingerprint(certificateIn(certA)));
        server->SetScript(FakeScript::Opening());
        g().ServerUseSSL = true;
        g().ServerPortSSL = server->Port();
        login.answers = {false};
        session->EnableStartTimer(0);

        QTRY_COMPARE(shell.closed, 1);
        QCOMPARE(shell.trustQuestions.size(), 1);
        QCOMPARE(shell.trustQuestions.first().fingerprint,
                 CertificatePins::Fingerprint(certificateIn(certB)));
        QCOMPARE(shell.trustQuestions.first().trustedBefore,
                 CertificatePins::Fingerprint(certificateIn(certA)));
        QCOMPARE(server->ConnectionCount(), 0);
    }

    // Which pin serves the server (its own, else the host's from an older settings file, never
    // another port's), what the operator is asked when none matches the certificate presented, and
    // which pin an answer writes. An entry that is no fingerprint is no pin: the server is asked
    // about as one never trusted, and the entry stays as it stands. The server presents certificate
    // A; in the pins {A} and {B} stand for the fingerprints of A and B, {port} for the server's port,
    // {other} for another port of the same host and {junk} for a value of a megabyte that is no
    // fingerprint. What the question says first: the server's own certificate changed, or the
    // certificate differs from the one its host's pin trusts (which may be another server's).
    void tlsPinOfThisServer_data()
    {
        QTest::addColumn<QString>("pins");
        QTest::addColumn<bool>("trust");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("trustedBefore");
        QTest::addColumn<QString>("pinsAfter");
        QTest::addColumn<QString>("said");
        const QString own = QStringLiteral("127.0.0.1:{port}=");
        const QString other = QStringLiteral("127.0.0.1:{other}=");
        const QString host = QStringLiteral("127.0.0.1=");
        const QString changed =
            QStringLiteral("The certificate of this server has changed since it was trusted. "
                           "This could mean that someone is intercepting the connection.");
        const QString differs = QStringLiteral(
            "The certificate of this server differs from the one trusted for this host. The host may have "
            "other servers with certificates of their own, or someone may be intercepting the connection.");
        QTest::newRow("own pin") << own + "{A}" << false << true << "" << own + "{A}"
                                 << "";
        QTest::newRow("host's pin from an older file") << host + "{A}" << false << true << "" << host + "{A}"
                                                       << "";
        QTest::newRow("own pin before the host's")
            << host + "{B};" + own + "{A}" << false << true << "" << host + "{B};" + own + "{A}"
            << "";
        QTest::newRow("own pin changed, though the host's matches")
            << host + "{A};" + own + "{B}" << false << false << "{B}" << host + "{A};" + own + "{B}"
            << changed;
        QTest::newRow("another port's pin is no trust here")
            << other + "{A}" << false << false << "" << other + "{A}"
            << "";
        QTest::newRow("first trust") << other + "{B}" << true << false << "" << other + "{B};" + own + "{A}"
                                     << "";
        QTest::newRow("own pin changed, not trusted") << own + "{B};" + other + "{B}" << false << false
                                                      << "{B}" << own + "{B};" + other + "{B}" << changed;
        QTest::newRow("own pin changed, trusted") << own + "{B};" + other + "{B}" << true << false << "{B}"
                                                  << other + "{B};" + own + "{A}" << changed;
        QTest::newRow("host's pin changed, trusted")
            << host + "{B}" << true << false << "{B}" << host + "{B};" + own + "{A}" << differs;
        QTest::newRow("host's pin changed, not trusted")
            << host + "{B}" << false << false << "{B}" << host + "{B}" << differs;
        QTest::newRow("own pin changed beside the host's") << host + "{B};" + own + "{B}" << false << false
                                                           << "{B}" << host + "{B};" + own + "{B}" << changed;
        QTest::newRow("own entry no fingerprint") << own + "{junk}" << false << false << "" << own + "{junk}"
                                                  << "";
        QTest::newRow("own entry no fingerprint, trusted")
            << own + "{junk}" << true << false << "" << own + "{junk};" + own + "{A}"
            << "";
        QTest::newRow("own entry no fingerprint, the host's pin matches")
            << own + "{junk};" + host + "{A}" << false << true << "" << own + "{junk};" + host + "{A}"
            << "";
        QTest::newRow("own entry no fingerprint, the host's pin differs")
            << own + "{junk};" + host + "{B}" << false << false << "{B}" << own + "{junk};" + host + "{B}"
            << differs;
        QTest::newRow("host's entry no fingerprint")
            << host + "{junk}" << false << false << "" << host + "{junk}"
            << "";
        QTest::newRow("a fingerprint cut short")
            << own + "{A-short}" << false << false << "" << own + "{A-short}"
            << "";
    }
    void tlsPinOfThisServer()
    {
        QFETCH(QString, pins);
        QFETCH(bool, trust);
        QFETCH(bool, connects);
        QFETCH(QString, trustedBefore);
        QFETCH(QString, pinsAfter);
        QFETCH(QString, said);
        QVERIFY(server->ListenTls(certA, keyA));
        const QString port = QString::number(server->Port());
        const QString a = CertificatePins::Fingerprint(certificateIn(certA));
        const auto fill = [&](QString text) {
            return text.replace(QLatin1String("{A-short}"), a.left(a.size() - 3))
                .replace(QLatin1String("{A}"), a)
                .replace(QLatin1String("{B}"), CertificatePins::Fingerprint(certificateIn(certB)))
                .replace(QLatin1String("{junk}"), QString(1 << 20, QLatin1Char('7')))
                .replace(QLatin1String("{port}"), port)
                .replace(QLatin1String("{other}"), QString::number(server->Port() == 9011 ? 9012 : 9011));
        };
        g().TrustedCertificates = fill(pins);
        server->SetScript(FakeScript::Opening());
        g().ServerUseSSL = true;
        g().ServerPortSSL = server->Port();
        shell.trustAnswers = {trust};
        login.answers = {false};
        session->EnableStartTimer(0);

        // Connected, or the operator was asked and gave up at the login dialog: whichever comes.
        QTRY_VERIFY_WITH_TIMEOUT(session->IsConnected() || shell.closed == 1, kStuckMs);
        if (connects) {
            QVERIFY(shell.trustQuestions.isEmpty());
            QVERIFY(session->IsConnected());
            QTRY_COMPARE(server->ConnectionCount(), 1);
        } else {
            QVERIFY(!session->IsConnected());
            QCOMPARE(shell.trustQuestions.size(), 1);
            const RecordingShell::TrustQuestion &asked = shell.trustQuestions.first();
            QCOMPARE(asked.fingerprint, fill(QStringLiteral("{A}")));
            QCOMPARE(asked.trustedBefore, fill(trustedBefore));
            const QString unable = QStringLiteral("Unable to connect to Brelvo On 127.0.0.1:") + port + EOL2;
            const QString self = QSslError(QSslError::SelfSignedCertificate).errorString();
            const QString expected = said.isEmpty() ? unable + self : unable + said + EOL2 + self;
            QVERIFY2(asked.message.startsWith(expected), qPrintable(asked.message.left(1000)));
            QCOMPARE(server->ConnectionCount(), 0);
        }
        // Compared whole; a value of a megabyte is shown by its start.
        QVERIFY2(g().TrustedCertificates == fill(pinsAfter), qPrintable(g().TrustedCertificates.left(500)));
    }

    // An entry that is no fingerprint is told in the debug window once, however often the client
    // connects, in a note that names the entry and not its value; it does not reach the question.
    void anEntryThatIsNoPinIsNotedOnce()
    {
        QVERIFY(server->ListenTls(certA, keyA));
        const QString junk = QStringLiteral("NOT-A-FINGERPRINT") + QString(1 << 20, QLatin1Char('7'));
        const QString pins = QStringLiteral("127.0.0.1:%1=").arg(server->Port()) + junk +
                             QStringLiteral(";127.0.0.1=zz;other.example:9011=yy");
        g().TrustedCertificates = pins;
        server->SetScript(FakeScript::Opening());
        g().ServerUseSSL = true;
        g().ServerPortSSL = server->Port();
        shell.trustAnswers = {false, false, false};
        login.answers = {true, true, false};
        DebugNotes::Clear();
        session->EnableStartTimer(0);

        QTRY_VERIFY_WITH_TIMEOUT(shell.closed == 1, kStuckMs);
        QCOMPARE(shell.trustQuestions.size(), 3);
        for (const RecordingShell::TrustQuestion &asked : std::as_const(shell.trustQuestions)) {
            QVERIFY(asked.trustedBefore.isEmpty());
            QVERIFY(!asked.message.contains(QStringLiteral("NOT-A-FINGERPRINT")));
        }
        const QStringList notes = DebugNotes::Recent().filter(QStringLiteral("trusted certificate entry"));
        QCOMPARE(notes,
                 (QStringList{QStringLiteral("The trusted certificate entry for 127.0.0.1:%1 is no SHA-256 "
                                             "fingerprint: it trusts no certificate, and the settings keep "
                                             "it as it stands")
                                  .arg(server->Port()),
                              QStringLiteral("The trusted certificate entry for 127.0.0.1 is no SHA-256 "
                                             "fingerprint: it trusts no certificate, and the settings keep "
                                             "it as it stands")}));
        QVERIFY(g().TrustedCertificates == pins);
    }

    // A certificate outside its dates is refused with the reason, pinned or not, and no trust is
    // offered for it: trusting would not make it valid.
    void tlsOutOfDateCertificateIsRefusedWithItsReason_data()
    {
        QTest::addColumn<bool>("expired");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("reason");
        const QString expired = QSslError(QSslError::CertificateExpired).errorString();
        QTest::newRow("expired") << true << false << expired;
        QTest::newRow("expired, pinned") << true << true << expired;
        QTest::newRow("not yet valid")
            << false << false << QSslError(QSslError::CertificateNotYetValid).errorString();
    }
    void tlsOutOfDateCertificateIsRefusedWithItsReason()
    {
        QFETCH(bool, expired);
        QFETCH(bool, pinned);
        QFETCH(QString, reason);
        const QString cert = expired ? certExpired : certEarly;
        QVERIFY(server->ListenTls(cert, expired ? keyExpired : keyEarly));
        if (pinned)
            g().TrustedCertificates =
                CertificatePins::WithPin({}, QStringLiteral("127.0.0.1"), server->Port(),
                                         CertificatePins::Fingerprint(certificateIn(cert)));
        const QString pins = g().TrustedCertificates;
        server->SetScript(FakeScript::Opening());
        g().ServerUseSSL = true;
        g().ServerPortSSL = server->Port();
        login.answers = {false};
        session->EnableStartTimer(0);

        QTRY_COMPARE(shell.closed, 1);
        QVERIFY(shell.trustQuestions.isEmpty());
        QCOMPARE(shell.messages.size(), 1);
        QVERIFY2(shell.messages.first().message.contains(reason), qPrintable(shell.messages.first().message));
        QCOMPARE(shell.messages.first().explanation, QStringLiteral("Failed To Connect"));
        QCOMPARE(server->ConnectionCount(), 0);
        QCOMPARE(g().TrustedCertificates, pins);
        QVERIFY(!g().ServerConnected);
    }

    void tlsPasswordNeverReachesAnUnverifiedPeer()
    {
        // A command sent while the handshake is still failing must not leave the client.
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost, 0));
        QByteArray seen;
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            QTcpSocket *s = raw.nextPendingConnection();
            connect(s, &QIODevice::readyRead, this, [&seen, s] { seen += s->readAll(); });
        });
        g().ServerUseSSL = true;
        g().ServerPortSSL = raw.serverPort();
        auto t = session->CurrentTimings();
        t.connectLimitMs = 300;
        session->SetTimings(t);
        login.answers = {false};
        session->EnableStartTimer(0);
        QTRY_VERIFY(session->TCPSSL.state() != QAbstractSocket::UnconnectedState);
        session->TCPSend(QStringLiteral("@LOGIN:AUTH\top\tsecret"));
        QTRY_COMPARE(shell.closed, 1);
        QVERIFY(!seen.contains("secret"));
        QVERIFY(!seen.contains("@LOGIN"));
    }

    // ------------------------------------------------------------ lost connections

    void lossAfterConnectedReconnectsSilently_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void lossAfterConnectedReconnectsSilently()
    {
        QFETCH(bool, tls);
        FakeScript first = FakeScript::Opening();
        first.Pause(30).Close();
        server->SetScripts({first, FakeScript::Opening()});
        if (tls) {
            QVERIFY(server->ListenTls(certA, keyA));
            g().TrustedCertificates =
                CertificatePins::WithPin({}, QStringLiteral("127.0.0.1"), server->Port(),
                                         CertificatePins::Fingerprint(certificateIn(certA)));
            g().ServerUseSSL = true;
            g().ServerPortSSL = server->Port();
        } else {
            QVERIFY(server->ListenPlain());
            g().ServerPort = server->Port();
        }
        session->EnableStartTimer(0);

        QTRY_COMPARE(server->ConnectionCount(), 2);
        QTRY_VERIFY(session->IsConnected() && !session->TCPInitialConnecting);
        QVERIFY(shell.messages.isEmpty());
        QCOMPARE(login.shown, 0);
        QVERIFY(g().AutoLogin);
        QCOMPARE(g().ServerConnectedAttempts, 0);
        QCOMPARE(handler.sessionsEnded, 1);
    }

    // A silent reconnect meets another certificate than the one trusted: the question is the
    // program's own, asked while he may type elsewhere. Refused, it leads to the login dialog, and
    // the question the operator's login meets next answers his act.
    void aCertificateQuestionSaysWhoBeganTheConnect()
    {
        QVERIFY(server->ListenTls(certA, keyA));
        const quint16 port = server->Port();
        g().TrustedCertificates = CertificatePins::WithPin(
            {}, QStringLiteral("127.0.0.1"), port, CertificatePins::Fingerprint(certificateIn(certA)));
        g().ServerUseSSL = true;
        g().ServerPortSSL = port;
        server->SetScript(FakeScript::Opening());
        shell.trustAnswers = {false, false};
        login.answers = {true, false};
        session->EnableStartTimer(0);
        QTRY_VERIFY_WITH_TIMEOUT(session->IsConnected() && !session->TCPInitialConnecting, kStuckMs);
        QCOMPARE(login.shown, 0);

        // The server's certificate is replaced; the connection goes with the old one.
        QVERIFY(server->ListenTls(certB, keyB, port));
        QTRY_COMPARE_WITH_TIMEOUT(shell.closed, 1, kStuckMs);
        QCOMPARE(shell.trustAskedByItself, (QList<bool>{true, false}));
        QCOMPARE(login.shown, 2);
        QCOMPARE(server->ConnectionCount(), 1);
    }

    // The times the client runs with, on the live connection, plain and TLS: a server gone without a
    // word (a dead network, a machine switched off) is noticed in about a minute. With nothing to
    // send, probes follow 30 s of silence every 10 s, and the third unanswered one ends it at 60 s;
    // the system's user timeout of 60 s ends the probing there too, and bounds a command left
    // unacknowledged, where no probe goes out. Read back from the connection's own descriptor.
    void sessionSocketNoticesASilentServerInAMinute_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("TLS") << true;
    }

    void sessionSocketNoticesASilentServerInAMinute()
    {
        QFETCH(bool, tls);
        // The fixture shortens only the waits around connecting: the keep-alive times are the
        // client's own defaults.
        if (tls)
            connectTls(FakeScript::Opening());
        else
            connectPlain(FakeScript::Opening());
        QTRY_VERIFY_WITH_TIMEOUT(!session->TCPInitialConnecting, kStuckMs);

        const QList<int> connections = ConnectionsTo(server->Port());
        QCOMPARE(connections.size(), 1);
        const int fd = connections.first();
        QCOMPARE(SocketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 30);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 10);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
    }

    // A server that falls silent without closing (the network gone under the connection: no FIN, no
    // reset) is noticed within the keep-alive times, with nothing to send and with a command sent
    // into the silence; then the silent reconnect runs as after a reset.
    void silentServerIsNoticed_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<bool>("sending");
        QTest::newRow("plain, nothing sent") << false << false;
        QTest::newRow("plain, a command sent") << false << true;
        QTest::newRow("TLS, nothing sent") << true << false;
        QTest::newRow("TLS, a command sent") << true << true;
    }

    void silentServerIsNoticed()
    {
        QFETCH(bool, tls);
        QFETCH(bool, sending);
        PrivateNetwork network;
        const PrivateNetwork::Entry entry = network.Enter();
        if (entry.absent)
            QSKIP(qPrintable(entry.why));
        QVERIFY2(entry.why.isEmpty(), qPrintable(entry.why));
        // Probes after a second of silence, every second; a command unanswered for two seconds.
        ServerSession::Timings t = session->CurrentTimings();
        t.keepAliveIdleS = 1;
        t.keepAliveIntervalS = 1;
        t.keepAliveProbes = 2;
        t.unacknowledgedLimitMs = 2000;
        session->SetTimings(t);
        // The first connection never closes; the second is the reconnect.
        if (tls)
            connectTls(FakeScript::Opening());
        else
            connectPlain(FakeScript::Opening());
        QTRY_VERIFY_WITH_TIMEOUT(!session->TCPInitialConnecting, kStuckMs);
        server->SetScripts({FakeScript::Opening(), FakeScript::Opening()});

        // The network comes back as soon as the loss is known, in time for the reconnect.
        QObject watch;
        QSslSocket *socket = tls ? &session->TCPSSL : &session->TCP;
        connect(socket, &QAbstractSocket::errorOccurred, &watch, [&network] { network.SetLoopbackUp(true); });
        QElapsedTimer silence;
        silence.start();
        QVERIFY(network.SetLoopbackUp(false));
        if (sending)
            QVERIFY(session->TCPSend(QStringLiteral("@STATUS:1")));

        QTRY_COMPARE_WITH_TIMEOUT(handler.sessionsEnded, 1, 10000);
        const qint64 noticedMs = silence.elapsed();
        // Not a local error at once: the silence lasted until the probes or the limit ran out.
        QVERIFY2(noticedMs >= 900, qPrintable(QString::number(noticedMs)));
        QVERIFY(shell.messages.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), 2, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(session->IsConnected() && !session->TCPInitialConnecting, kStuckMs);
        QVERIFY(shell.messages.isEmpty());
        QCOMPARE(login.shown, 0);
        QVERIFY(g().AutoLogin);
        QCOMPARE(g().ServerConnectedAttempts, 0);
        QCOMPARE(handler.sessionsEnded, 1);
    }

    void reconnectWhileConnectedEndsTheOldSessionFirst()
    {
        connectPlain(FakeScript::Opening());
        QTRY_VERIFY(!session->TCPInitialConnecting);
        QSignalSpy closed(server.get(), &FakeServer::connectionClosed);
        session->EnableStartTimer(0);
        QTRY_COMPARE(server->ConnectionCount(), 2);
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(closed.first().first().toInt(), 0);
        QTRY_VERIFY(session->IsConnected());
        QCOMPARE(handler.sessionsEnded, 1);
        QVERIFY(shell.messages.isEmpty());
    }

    void serverThatDropsEveryHandshakeEndsInLostConnection()
    {
        FakeScript script;
        script.Send(QStringLiteral("@TLSHELLO")).Send(QStringLiteral("@HELLO:0\t18.0.5")).Pause(10).Close();
        server->SetScript(script);
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        login.answers = {false};
        session->EnableStartTimer(0);

        QTRY_COMPARE_WITH_TIMEOUT(shell.messages.size(), 1, 10000);
        QCOMPARE(shell.messages.first().message, QStringLiteral("Lost Connection With Brelvo Server") + EOL2 +
                                                     QStringLiteral("Lost Connection"));
        QCOMPARE(shell.messages.first().explanation, QStringLiteral("Not Connected"));
        QTRY_COMPARE(shell.closed, 1);
        QCOMPARE(login.shown, 1);
        QCOMPARE(server->ConnectionCount(), 4);
        QVERIFY(!g().AutoLogin);
        QCOMPARE(g().ServerConnectedAttempts, 4);

        // Silent reconnects wait 40, 80 and 160 ms here.
        qint64 gaps[3];
        for (int i = 0; i < 3; ++i)
            gaps[i] = server->ConnectionAt(i + 1).acceptedAtMs - server->ConnectionAt(i).acceptedAtMs;
        QVERIFY2(gaps[0] >= 40 && gaps[1] >= 80 && gaps[2] >= 160,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(gaps[0]).arg(gaps[1]).arg(gaps[2])));
        QVERIFY(gaps[2] > gaps[0]);
    }

    // A session that ends for a frame the client cannot take (beyond the limit, or without the
    // memory to handle it) is no successful connect, "@CONNECTED" or not: the server would send the
    // same again at every login. The losses count on from before it, the reconnects wait longer each
    // time, and the fourth refusal in a row is told and leaves the next login to the operator. A
    // session lost as usual between refusals still counts as connected.
    void refusedSessionsAreFailedConnects_data()
    {
        QTest::addColumn<QList<FakeScript>>("scripts");
        QTest::addColumn<int>("connections");
        QTest::addColumn<QString>("told");
        const QString big = QStringLiteral("@MSG:") + QString(2 * 1024 * 1024, QLatin1Char('x'));
        FakeScript beyond = FakeScript::Opening();
        beyond.Send(big).Pause(60000);
        FakeScript noMemory = FakeScript::Opening();
        noMemory.Send(QStringLiteral("@NOMEMORY")).Pause(60000);
        FakeScript connectedTwice = FakeScript::Opening();
        connectedTwice.Send(QStringLiteral("@CONNECTED")).Send(big).Pause(60000);
        FakeScript lostAsUsual = FakeScript::Opening();
        lostAsUsual.Pause(30).Close();
        const QString lead = QStringLiteral("Lost Connection With Brelvo Server") + EOL2;
        const QString tooLarge = lead + "The server sent a command larger than the client takes.";
        QTest::newRow("a frame beyond the limit") << QList<FakeScript>{beyond} << 4 << tooLarge;
        QTest::newRow("no memory to handle a frame")
            << QList<FakeScript>{noMemory} << 4
            << lead + "The memory to take a command from the server could not be had.";
        QTest::newRow("\"@CONNECTED\" twice, then a frame beyond the limit")
            << QList<FakeScript>{connectedTwice} << 4 << tooLarge;
        QTest::newRow("three refused, one lost as usual, one refused, then connected")
            << QList<FakeScript>{beyond, beyond, beyond, lostAsUsual, beyond, FakeScript::Opening()} << 6
            << QString();
    }

    void refusedSessionsAreFailedConnects()
    {
        QFETCH(QList<FakeScript>, scripts);
        QFETCH(int, connections);
        QFETCH(QString, told);
        auto t = session->CurrentTimings();
        t.maxFrameBytes = 1024 * 1024;
        session->SetTimings(t);
        handler.react = [](const QString &frame) {
            if (frame == QLatin1String("@NOMEMORY"))
                throw std::bad_alloc();
        };
        // The operator logs in once by hand after the notice, then gives up.
        login.answers = {true, false};
        server->SetScripts(scripts);
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session->EnableStartTimer(0);

        if (told.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(server->ConnectionCount() >= 1, kStuckMs);
            QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), connections, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(session->IsConnected() && !session->TCPInitialConnecting, 10000);
            QVERIFY(shell.messages.isEmpty());
            QCOMPARE(login.shown, 0);
            QVERIFY(g().AutoLogin);
            QCOMPARE(g().ServerConnectedAttempts, 0);
            return;
        }
        // Four connects, the notice; the operator's login meets the same and is told at once.
        QTRY_VERIFY_WITH_TIMEOUT(server->ConnectionCount() >= 1, kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(shell.closed, 1, 10000);
        QCOMPARE(server->ConnectionCount(), connections + 1);
        QCOMPARE(shell.messages.size(), 2);
        for (const RecordingShell::Message &shown : shell.messages) {
            QCOMPARE(shown.message, told);
            QCOMPARE(shown.explanation, QStringLiteral("Not Connected"));
        }
        QCOMPARE(login.shown, 2);
        QVERIFY(!g().AutoLogin);
        QCOMPARE(g().ServerConnectedAttempts, connections + 1);
        // Silent reconnects wait 40, 80 and 160 ms here; the start timer is coarse and may fire up
        // to 5 % early.
        for (const auto &[i, delay] : {std::pair{1, 40}, {2, 80}, {3, 160}}) {
            const qint64 gap =
                server->ConnectionAt(i).acceptedAtMs - server->ConnectionAt(i - 1).acceptedAtMs;
            QVERIFY2(gap >= delay * 95 / 100,
                     qPrintable(QStringLiteral("%1 ms before connection %2").arg(gap).arg(i)));
        }
    }

    void errorOnAnOpenSession_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("attemptsBefore");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("attemptsAfter");

        QTest::newRow("host not found")
            << int(QAbstractSocket::HostNotFoundError) << 1
            << "Connection Error With Brelvo Server On 127.0.0.1" + EOL2 + "Could Not Resolve 127.0.0.1" << 1;
        QTest::newRow("address in use")
            << int(QAbstractSocket::AddressInUseError) << 0
            << "Connection Error With Brelvo Server On 127.0.0.1" + EOL2 + "Address In Use" << 0;
        QTest::newRow("fourth loss in a row")
            << int(QAbstractSocket::RemoteHostClosedError) << 3
            << "Lost Connection With Brelvo Server" + EOL2 + "Lost Connection" << 4;
    }

    void errorOnAnOpenSession()
    {
        QFETCH(int, error);
        QFETCH(int, attemptsBefore);
        QFETCH(QString, message);
        QFETCH(int, attemptsAfter);

        connectPlain(FakeScript::Opening());
        QTRY_VERIFY(!session->TCPInitialConnecting);
        g().ServerConnectedAttempts = attemptsBefore;
        login.answers = {false};
        session->TCP_Error(QAbstractSocket::SocketError(error));

        QVERIFY(!g().ServerConnected); // torn down at once
        QTRY_COMPARE(shell.closed, 1); // then the login dialog, cancelled
        QCOMPARE(shell.messages.size(), 1);
        QCOMPARE(shell.messages.first().message, message);
        QCOMPARE(shell.messages.first().explanation, QStringLiteral("Not Connected"));
        QVERIFY(!g().AutoLogin);
        QCOMPARE(g().ServerConnectedAttempts, attemptsAfter);
        QCOMPARE(login.shown, 1);
    }

    void errorsThatChangeNothing()
    {
        connectPlain(FakeScript::Opening());
        QTRY_VERIFY(!session->TCPInitialConnecting);

        // A loss raised by the client's own disconnect.
        session->TCPDisconnecting = true;
        session->TCP_Error(QAbstractSocket::RemoteHostClosedError);
        session->TCPDisconnecting = false;
        // An error of the socket that carries no session.
        session->TCPSSL_Error(QAbstractSocket::RemoteHostClosedError);

        QTest::qWait(50);
        QVERIFY(session->IsConnected());
        QVERIFY(shell.messages.isEmpty());
        QCOMPARE(g().ServerConnectedAttempts, 0);
        QCOMPARE(server->ConnectionCount(), 1);
    }

    void reconnectDelays_data()
    {
        QTest::addColumn<int>("losses");
        QTest::addColumn<int>("delay");
        QTest::newRow("first") << 1 << 500;
        QTest::newRow("second") << 2 << 1000;
        QTest::newRow("third") << 3 << 2000;
        QTest::newRow("seventh, capped") << 7 << 30000;
        QTest::newRow("many, capped") << 40 << 30000;
    }

    void reconnectDelays()
    {
        QFETCH(int, losses);
        QFETCH(int, delay);
        ServerSession fresh;
        QCOMPARE(fresh.ReconnectDelayMs(losses), delay);
    }

    // ------------------------------------------------------------ disconnect

    void disconnectEndsTheSession()
    {
        auto oldSites = modGlobals::Sites;
        auto oldVisitors = modGlobals::Visitors;
        auto oldChats = modGlobals::ChattingVisitors;
        auto oldOperators = modGlobals::Operators;
        auto canned = modGlobals::CannedResponses;
        auto skills = modGlobals::SkillGroups;
        auto files = modGlobals::UploadedFiles;
        g().DebugMode = true;
        g().ServerBase64 = true;
        g().ServerConnected = true;
        g().ChatListVisible = false;
        chats.chatWindowOpen = true;

        session->ServerDisconnect();

        QVERIFY(modGlobals::Sites != oldSites);
        QVERIFY(modGlobals::Visitors != oldVisitors);
        QVERIFY(modGlobals::ChattingVisitors != oldChats);
        QVERIFY(modGlobals::Operators != oldOperators);
        QCOMPARE(modGlobals::CannedResponses, canned);
        QCOMPARE(modGlobals::SkillGroups, skills);
        QCOMPARE(modGlobals::UploadedFiles, files);
        QCOMPARE(chats.chatWindowClosed, 1); // open chat window closes, whatever the docked list shows
        QCOMPARE(chats.listUpdates, 1);
        QCOMPARE(chats.waitingStopped, 1);
        QCOMPARE(shell.listsCleared, 1);
        QCOMPARE(shell.operatorsCaption, QStringLiteral("Operators"));
        QCOMPARE(shell.status, QStringLiteral("Not Connected To Brelvo"));
        QCOMPARE(log.rows.last(), qMakePair(QStringLiteral("---Disconnected"), false));
        QVERIFY(!g().ServerBase64);
        QVERIFY(!g().ServerConnected);
        QVERIFY(!g().CurrentSite);
        QVERIFY(!session->TCPDisconnecting);
        QCOMPARE(handler.sessionsEnded, 1);
    }
};

BRELVO_TEST_MAIN(TestSession)
#include "test_session.moc"
