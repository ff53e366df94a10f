// The one clock: a test that holds it gives it back when its scope ends, so a fixed time never
// leaks into the next test, and a clock held inside another gives back the outer one.
#include "core/clock.h"
#include "support/scopedclock.h"
#include "support/testmain.h"

class TestClock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void heldAndGivenBack()
    {
        const QDateTime t0(QDate(2026, 3, 2), QTime(14, 5, 9));
        {
            const ScopedClock outer(t0);
            QCOMPARE(Clock::Now(), t0);
            {
                QDateTime moving = t0.addDays(1);
                const ScopedClock inner([&moving] { return moving; });
                QCOMPARE(Clock::Now(), t0.addDays(1));
                moving = moving.addSecs(30);
                QCOMPARE(Clock::Now(), t0.addDays(1).addSecs(30));
            }
            QCOMPARE(Clock::Now(), t0);
        }
        const QDateTime before = QDateTime::currentDateTime();
        const QDateTime now = Clock::Now();
        QVERIFY(now >= before && now <= QDateTime::currentDateTime());
    }
};

BRELVO_TEST_MAIN(TestClock)
#include "test_clock.moc"
