// Automatic away with a fake clock and pointer, against a real session and the fake server, so
// that what the operator's status does is seen on the wire.
#include <QKeyEvent>
#include <QMouseEvent>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/activityfilter.h"
#include "session/autoaway.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/sessionfakes.h"
#include "support/testmain.h"

// Qt Test runs init() and cleanup() around each data row, so every scenario gets its own server,
// session and AutoAway, and no idle time or status carries over from the row before.
class TestAutoAway : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<ServerSession> session;
    std::unique_ptr<AutoAway> autoAway;
    RecordingPorts windows;
    RecordingHandler frames;
    // Fake time in milliseconds. AutoAway reads it through a lambda that captures this object, so
    // an assignment here takes effect at the next reading and time stands still between steps.
    qint64 clockMs = 0;
    QPoint pointer;

    clsGlobals &g() { return *modGlobals::Globals; }

    // The status operation as the main window has it: the server hears of a change it did not order.
    void SetStatus(int status, bool fromServer)
    {
        // The comparison must come before the assignment below. The other way round every status
        // would look unchanged and nothing would reach the wire.
        if (!fromServer && status != g().MyStatus)
            session->TCPSend(QStringLiteral("@STATUS:") + QString::number(status));
        g().MyStatus = status;
    }

    QStringList Wire() const
    {
        // Connection 0 exists only once the server has accepted one, so until then the answer is
        // an empty list.
        return server->ConnectionCount() ? server->ConnectionAt(0).received : QStringList{};
    }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        g().ServerName = QStringLiteral("127.0.0.1");
        g().ServerUseSSL = false;
        g().ServerUserName = QStringLiteral("op");
        g().ServerPassword = QStringLiteral("pw");
        g().AutoLogin = true;
        g().AutoAway = true;
        // Ten minutes make the limit 600 seconds, the figure the scenario times are built around.
        g().AutoAwayMins = 10;
        g().MyStatus = 0;

        server = std::make_unique<FakeServer>();
        QVERIFY(server->ListenPlain());
        g().ServerPort = server->Port();
        session = std::make_unique<ServerSession>();
        session->SetPorts(windows.Ports());
        session->SetFrameHandler(&frames);
        session->EnableStartTimer(0);
        QTRY_VERIFY(session->IsConnected());
        // The client can be connected before the server has counted the connection, and Wire()
        // reads from the server's side.
        QTRY_COMPARE(server->ConnectionCount(), 1);

        clockMs = 0;
        pointer = QPoint(5, 5);
        autoAway = std::make_unique<AutoAway>([this](int s, bool fromServer) { SetStatus(s, fromServer); });
        autoAway->SetSources({[this] { return clockMs; }, [this] { return pointer; }});
        autoAway->InactiveTimer.stop(); // the test ticks by hand
    }

    void cleanup()
    {
        // Taken down in the reverse of the building order, because the callback held by AutoAway
        // sends through the session.
        autoAway.reset();
        session.reset();
        server.reset();
    }

    // Each step: "tick <seconds>" sets the clock and ticks; "move" moves the pointer; "key" is a key
    // press in one of the client's windows; "status <n>" is the operator choosing a status; "off"
    // switches automatic away off in the preferences.
    void scenarios_data()
    {
        QTest::addColumn<QPoint>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<int>("period");

        const QPoint p(5, 5);
        const QStringList none;
        const QStringList away{"@STATUS:3"};
        const QStringList awayAndBack{"@STATUS:3", "@STATUS:0"};
        // The tick at 0 finds the pointer at (5,5) and starts the idle time there. 600 seconds
        // later the limit is reached but not passed, so the timer keeps its 3000 ms period.
        QTest::newRow("at the limit stays online") << p << QStringList{"tick 0", "tick 600"} << none << 3000;
        // The idle time is 601399 - 400 = 600999 ms, which is 600 whole seconds. Cutting each
        // clock reading to seconds first would give 601 - 0 = 601 and wrongly go away.
        QTest::newRow("part of a second past the limit still counts as the limit")
            << p << QStringList{"tick 0.4", "tick 601.399"} << none << 3000;
        QTest::newRow("one second past goes away") << p << QStringList{"tick 0", "tick 601"} << away << 100;
        QTest::newRow("only once") << p << QStringList{"tick 0", "tick 601", "tick 700", "tick 5000"} << away
                                   << 100;
        QTest::newRow("movement returns online")
            << p << QStringList{"tick 0", "tick 601", "move", "tick 601.1"} << awayAndBack << 3000;
        QTest::newRow("a key in the client's window returns online")
            << p << QStringList{"tick 0", "tick 601", "key", "tick 601.1"} << awayAndBack << 3000;
        // The key is pressed at clock 0 but counts from the next tick, at 300. So 601 is 301
        // seconds idle and 900 is exactly 600, still within the limit; counted from 0, the tick at
        // 601 would have sent an away status.
        QTest::newRow("typing keeps the operator online")
            << p << QStringList{"tick 0", "key", "tick 300", "tick 601", "tick 900"} << none << 3000;
        // The return at 602 starts a new idle period: 1202 is 600 seconds later and stays online,
        // 1203 is 601 and goes away again.
        QTest::newRow("idle again after returning")
            << p << QStringList{"tick 0", "tick 601", "move", "tick 602", "tick 1202", "tick 1203"}
            << QStringList{"@STATUS:3", "@STATUS:0", "@STATUS:3"} << 100;
        QTest::newRow("busy stays busy")
            << p << QStringList{"status 1", "tick 0", "tick 3600", "move", "tick 3601"}
            << QStringList{"@STATUS:1"} << 3000;
        QTest::newRow("be right back stays")
            << p << QStringList{"status 2", "tick 0", "tick 3600"} << QStringList{"@STATUS:2"} << 3000;
        // The status was already 3 by the operator's choice, so the automatic away never becomes
        // active and movement has nothing to undo. The wire shows the one status the operator
        // sent.
        QTest::newRow("away chosen by the operator is kept")
            << p << QStringList{"status 3", "tick 0", "tick 700", "move", "tick 701"} << away << 3000;
        // The return depends on the automatic away still being active, not on the present status,
        // so it sends 0 even over the operator's later choice of 1.
        QTest::newRow("changed to busy while away, movement returns online")
            << p << QStringList{"tick 0", "tick 601", "status 1", "move", "tick 602"}
            << QStringList{"@STATUS:3", "@STATUS:1", "@STATUS:0"} << 3000;
        QTest::newRow("switched off: nothing happens")
            << p << QStringList{"off", "tick 0", "tick 3600"} << none << 3000;
        // After the return at 602 the tick at 5000 is far beyond the limit, yet sends nothing
        // because the preference is off by then.
        QTest::newRow("switched off while away: the return still counts, then nothing")
            << p << QStringList{"tick 0", "tick 601", "off", "move", "tick 602", "tick 5000"} << awayAndBack
            << 3000;
        // With the pointer resting where a fresh start expects it, the idle time counts from start.
        QTest::newRow("pointer at rest from the start")
            << QPoint(0, 0) << QStringList{"tick 601"} << away << 100;
        // The pointer at (5,5) differs from the fresh start's (0,0), so idle time begins at 601
        // and 1201 is exactly 600 seconds on.
        QTest::newRow("first tick counts as movement")
            << p << QStringList{"tick 601", "tick 1201"} << none << 3000;
    }
    void scenarios()
    {
        QFETCH(QPoint, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, wire);
        QFETCH(int, period);
        pointer = start;
        for (const QString &step : steps) {
            const QString verb = step.section(' ', 0, 0);
            const QString arg = step.section(' ', 1);
            if (verb == "tick") {
                // Rounded rather than cut off, since a product such as 601.399 * 1000 need not be
                // exact in binary and could lose a millisecond.
                clockMs = qRound64(arg.toDouble() * 1000);
                autoAway->InactiveTimer_Action();
            } else if (verb == "move") {
                pointer += QPoint(1, 0);
            } else if (verb == "key") {
                autoAway->NoteActivity();
            } else if (verb == "status") {
                SetStatus(arg.toInt(), false);
            } else if (verb == "off") {
                g().AutoAway = false;
            }
        }
        // A marker sent last over the same connection. Once it has arrived, everything sent
        // earlier has too, so rows that expect silence need no fixed wait.
        session->TCPSend("@END");
        QTRY_VERIFY(Wire().contains("@END"));
        QCOMPARE(Wire(), wire + QStringList{"@END"});
        QCOMPARE(autoAway->InactiveTimer.interval(), period);
        // The short period and the active flag go together: rows ending with 100 must still be
        // automatically away, the others not.
        QCOMPARE(g().AutoAwayActive, period == AutoAway::AwayPeriodMs);
    }

    // Input the client's windows receive counts as activity; other events do not.
    void filterSeesInputOnly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("active");
        QTest::newRow("key press") << int(QEvent::KeyPress) << true;
        QTest::newRow("mouse press") << int(QEvent::MouseButtonPress) << true;
        QTest::newRow("mouse move") << int(QEvent::MouseMove) << true;
        QTest::newRow("window shown") << int(QEvent::Show) << false;
        QTest::newRow("timer") << int(QEvent::Timer) << false;
    }
    void filterSeesInputOnly()
    {
        QFETCH(int, kind);
        QFETCH(bool, active);
        ActivityFilter filter(*autoAway);
        // Installed on the application object, the filter sees events for any receiver, so a plain
        // QObject can stand for a window.
        QCoreApplication::instance()->installEventFilter(&filter);
        QObject window;
        const auto type = QEvent::Type(kind);
        std::unique_ptr<QEvent> event;
        // Key and mouse kinds need their real event classes, because code that handles them by
        // type may cast to those classes.
        if (type == QEvent::KeyPress)
            event = std::make_unique<QKeyEvent>(type, Qt::Key_A, Qt::NoModifier, "a");
        else if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove)
            event = std::make_unique<QMouseEvent>(type, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier);
        else
            event = std::make_unique<QEvent>(type);

        autoAway->InactiveTimer_Action(); // the first tick takes the pointer's place
        // 601 seconds after the first tick is past the limit, so the next tick goes to status 3
        // unless the event sent in between counted as activity.
        clockMs = 601000;
        QCoreApplication::sendEvent(&window, event.get());
        autoAway->InactiveTimer_Action();
        QCoreApplication::instance()->removeEventFilter(&filter);
        QCOMPARE(g().MyStatus, active ? 0 : 3);
    }
};

BRELVO_TEST_MAIN(TestAutoAway)
#include "test_autoaway.moc"
