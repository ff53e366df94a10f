// The sleep watcher against a stand-in for logind on a private bus: the delay lock is held from the
// start, sleep waits for the handler, the lock goes once the handler is done (or its time is up)
// and comes back after wake; without logind, or from anyone but logind, nothing happens.
#include <QSignalSpy>

#include "platform/sleepwatcher.h"
#include "support/fakelogind.h"
#include "support/testmain.h"

namespace {

class RecordingSleep : public SleepEvents
{
public:
    void Event_SleepDemand(std::function<void()> done) override
    {
        events.append(QStringLiteral("sleep"));
        pending = std::move(done);
        if (answerAtOnce)
            Finish();
    }
    void Event_WakeUp() override { events.append(QStringLiteral("wake")); }
    void Finish()
    {
        if (auto done = std::exchange(pending, nullptr))
            done();
    }
    QStringList events;
    std::function<void()> pending;
    bool answerAtOnce = false;
};

} // namespace

class TestSleepWatcher : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!bus.Start())
            QFAIL(qPrintable(bus.Error()));
    }

    void withoutLogindNothingHappens()
    {
        // Nobody owns logind's name on this bus; the system bus may not exist at all here.
        RecordingSleep handler;
        SleepWatcher watcher(&handler, QStringLiteral("Brelvo"), bus.Connect(QStringLiteral("nologind")));
        QVERIFY(!watcher.Valid());
        watcher.SetCallEvents(true);
        QVERIFY(!watcher.CallEvents());
        QTest::qWait(50);
        QVERIFY(!watcher.HoldsInhibitor());

        SleepWatcher none(&handler, QStringLiteral("Brelvo"),
                          QDBusConnection(QStringLiteral("never-connected")));
        QVERIFY(!none.Valid());
        QVERIFY(handler.events.isEmpty());
    }

    void sleepWaitsForTheHandlerAndWakeTakesTheLockAgain()
    {
        FakeLogind logind(bus.Connect(QStringLiteral("logind-cycle")));
        QVERIFY(logind.Register());
        RecordingSleep handler;
        SleepWatcher watcher(&handler, QStringLiteral("Brelvo"), bus.Connect(QStringLiteral("client-cycle")));
        QVERIFY(watcher.Valid());
        QSignalSpy lock(&watcher, &SleepWatcher::inhibitorChanged);

        watcher.SetCallEvents(true);
        QTRY_VERIFY(watcher.HoldsInhibitor());
        QCOMPARE(logind.InhibitCount(), 1);
        QCOMPARE(logind.InhibitArguments(0).at(0), QStringLiteral("sleep"));
        QCOMPARE(logind.InhibitArguments(0).at(1), QStringLiteral("Brelvo"));
        QCOMPARE(logind.InhibitArguments(0).at(3), QStringLiteral("delay"));
        QCOMPARE(logind.HeldLocks(), 1);

        for (int cycle = 1; cycle <= 2; ++cycle) {
            logind.Announce(true);
            QTRY_COMPARE(handler.events.size(), 2 * cycle - 1);
            QCOMPARE(handler.events.last(), QStringLiteral("sleep"));
            // The handler has not finished: sleep stays held back.
            QTest::qWait(50);
            QCOMPARE(logind.HeldLocks(), 1);
            handler.Finish();
            QVERIFY(!watcher.HoldsInhibitor());
            QTRY_COMPARE(logind.HeldLocks(), 0);

            logind.Announce(false);
            QTRY_COMPARE(handler.events.last(), QStringLiteral("wake"));
            QTRY_VERIFY(watcher.HoldsInhibitor());
            QCOMPARE(logind.InhibitCount(), cycle + 1);
            QCOMPARE(logind.HeldLocks(), 1);
        }
        QCOMPARE(handler.events, (QStringList{"sleep", "wake", "sleep", "wake"}));
        QCOMPARE(lock.size(), 5); // taken, then let go and taken again twice
    }

    void aHandlerThatNeverFinishesDoesNotHoldSleepForever()
    {
        FakeLogind logind(bus.Connect(QStringLiteral("logind-limit")));
        QVERIFY(logind.Register());
        RecordingSleep handler;
        SleepWatcher watcher(&handler, QStringLiteral("Brelvo"), bus.Connect(QStringLiteral("client-limit")));
        watcher.SetHoldLimitMs(200);
        watcher.SetCallEvents(true);
        QTRY_VERIFY(watcher.HoldsInhibitor());

        logind.Announce(true);
        QTRY_COMPARE(handler.events, QStringList{"sleep"});
        QTRY_COMPARE(logind.HeldLocks(), 0);

        // The late answer of that sleep must not let go of the lock taken after the wake.
        logind.Announce(false);
        QTRY_VERIFY(watcher.HoldsInhibitor());
        handler.Finish();
        QVERIFY(watcher.HoldsInhibitor());
        QCOMPARE(logind.HeldLocks(), 1);
    }

    void onlyLogindAndOnlyWhileSwitchedOn()
    {
        FakeLogind logind(bus.Connect(QStringLiteral("logind-gate")));
        QVERIFY(logind.Register());
        RecordingSleep handler;
        handler.answerAtOnce = true;
        SleepWatcher watcher(&handler, QStringLiteral("Brelvo"), bus.Connect(QStringLiteral("client-gate")));
        QVERIFY(watcher.Valid());

        // Events not switched on: no lock, no reaction.
        logind.Announce(true);
        QTest::qWait(100);
        QVERIFY(handler.events.isEmpty());
        QCOMPARE(logind.InhibitCount(), 0);

        watcher.SetCallEvents(true);
        QTRY_VERIFY(watcher.HoldsInhibitor());
        // Another program sending logind's signal cannot make the client leave its chats.
        SendPrepareForSleep(bus.Connect(QStringLiteral("intruder")), true);
        QTest::qWait(100);
        QVERIFY(handler.events.isEmpty());
        QVERIFY(watcher.HoldsInhibitor());

        // Switched off again: the lock goes and sleep passes unnoticed.
        watcher.SetCallEvents(false);
        QTRY_COMPARE(logind.HeldLocks(), 0);
        logind.Announce(true);
        QTest::qWait(100);
        QVERIFY(handler.events.isEmpty());
    }

private:
    PrivateBus bus;
};

BRELVO_TEST_MAIN(TestSleepWatcher)
#include "test_sleepwatcher.moc"
