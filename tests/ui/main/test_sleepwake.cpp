// The main window through two sleeps and wakes of the computer, with a stand-in for logind on a
// private bus and the fake server: before sleep the chats are left and the session ended, and only
// then does the window let go of its lock on sleep; after wake it logs in again and holds the lock
// once more.
#include <QApplication>
#include <QLabel>

#include "model/modglobals.h"
#include "platform/sleepwatcher.h"
#include "session/serversession.h"
#include "support/chatfixtures.h"
#include "support/fakelogind.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"

class TestSleepWake : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void leavesChatsBeforeSleepAndLogsInAfterWake()
    {
        PrivateBus bus;
        if (!bus.Start())
            QFAIL(qPrintable(bus.Error()));
        FakeLogind logind(bus.Connect(QStringLiteral("logind")));
        QVERIFY(logind.Register());
        const QDBusConnection client = bus.Connect(QStringLiteral("client"));
        SleepWatcher::SetDefaultBus(&client);

        modGlobals::CreateObjects();
        FakeServer server;
        QVERIFY(server.ListenPlain());
        server.SetScript(FakeScript::FullLogin());
        LogInToFakeServer(server);

        MainWindow w;
        SleepWatcher::SetDefaultBus(nullptr);
        QVERIFY(w.MonitorSleep()->Valid());
        StartSessionPromptly(w);

        QStringList events;
        connect(&w.TheClient().Session().TCP, &QAbstractSocket::stateChanged, this,
                [&](QAbstractSocket::SocketState s) {
                    if (s == QAbstractSocket::ClosingState || s == QAbstractSocket::UnconnectedState)
                        events << QStringLiteral("disconnect");
                });
        connect(w.MonitorSleep(), &SleepWatcher::inhibitorChanged, this, [&](bool held) {
            // The lock goes only once the connection has written everything and closed.
            if (!held)
                events << (w.TheClient().Session().TCP.state() == QAbstractSocket::UnconnectedState
                               ? QStringLiteral("lock released after the close")
                               : QStringLiteral("lock released too early"));
        });

        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.MonitorSleep()->HoldsInhibitor(), 5000);
        QCOMPARE(logind.HeldLocks(), 1);

        for (int cycle = 1; cycle <= 2; ++cycle) {
            QTRY_VERIFY_WITH_TIMEOUT(
                server.ConnectionCount() == cycle &&
                    server.ConnectionAt(cycle - 1).received.contains(QStringLiteral("@GETSITES")),
                kStuckMs);
            QTRY_COMPARE_WITH_TIMEOUT(w.lblStatus()->text(), QStringLiteral("Connected To Brelvo 18.0.5"),
                                      10000);
            chatfixtures::addOwnAndMonitoredChats(17, 18);
            events.clear();

            logind.Announce(true);
            QTRY_COMPARE_WITH_TIMEOUT(logind.HeldLocks(), 0, 5000);
            // Repeated state changes of one close count once.
            events.removeDuplicates();
            QCOMPARE(events, (QStringList{"disconnect", "lock released after the close"}));
            QTRY_VERIFY_WITH_TIMEOUT(
                server.ConnectionAt(cycle - 1).received.contains(QStringLiteral("@STOPMONITOR:18")), 5000);
            const QStringList sent = WithoutPolls(server.ConnectionAt(cycle - 1).received);
            QCOMPARE(sent.mid(sent.indexOf(QStringLiteral("@LEAVE:17"))),
                     (QStringList{"@LEAVE:17", "@STOPMONITOR:18"}));
            QVERIFY(sent.filter(QStringLiteral("@CLOSECHAT")).isEmpty());
            QCOMPARE(w.lblStatus()->text(), QStringLiteral("Not Connected To Brelvo"));

            logind.Announce(false);
            // A new handshake on a new connection, and the lock is held again.
            QTRY_VERIFY_WITH_TIMEOUT(
                server.ConnectionCount() == cycle + 1 &&
                    server.ConnectionAt(cycle).received.filter(QStringLiteral("@LOGIN:")).size() == 1,
                10000);
            QTRY_VERIFY_WITH_TIMEOUT(w.MonitorSleep()->HoldsInhibitor(), 5000);
            QCOMPARE(logind.HeldLocks(), 1);
            QCOMPARE(logind.InhibitCount(), cycle + 1);
        }
        w.close();
    }

    void wakeConnectsAgainAlsoWhenNoSessionWasOpen()
    {
        PrivateBus bus;
        if (!bus.Start())
            QFAIL(qPrintable(bus.Error()));
        FakeLogind logind(bus.Connect(QStringLiteral("logind-idle")));
        QVERIFY(logind.Register());
        const QDBusConnection client = bus.Connect(QStringLiteral("client-idle"));
        SleepWatcher::SetDefaultBus(&client);
        modGlobals::CreateObjects();
        MainWindow w;
        SleepWatcher::SetDefaultBus(nullptr);
        // Chats of a session that has ended: only what the model drops changes.
        chatfixtures::addOwnAndMonitoredChats(17, 18);
        auto finished = chatfixtures::waitingChat(19, QStringLiteral("Gone"), 5);
        finished->ChatSession.IsFinishedByVisitor = true;
        modGlobals::ChattingVisitors->Append(finished);
        const auto chats = modGlobals::ChattingVisitors;
        QTRY_VERIFY(w.MonitorSleep()->HoldsInhibitor());
        w.TheClient().Session().StartTimer.stop();

        logind.Announce(true);
        QTRY_COMPARE(logind.HeldLocks(), 0);
        QCOMPARE(chats->ListCount(), 2);
        QVERIFY(!w.TheClient().Session().StartTimer.isActive());
        logind.Announce(false);
        QTRY_VERIFY(w.TheClient().Session().StartTimer.isActive());
        w.TheClient().Session().StartTimer.stop();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestSleepWake)
#include "test_sleepwake.moc"
