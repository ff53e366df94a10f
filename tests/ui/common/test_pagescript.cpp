// A test waiting for a page must let the web engine work as the running program does: the engine's
// GUI-thread work is a chain of posted events, each posting the next, and a wait that handles one
// round of events and then sleeps stretches a page's load from a fraction of a second to seconds.
#include <QApplication>
#include <QElapsedTimer>
#include <limits>
#include <memory>

#include "support/pagescript.h"
#include "support/testmain.h"

namespace {

// Work in steps that each post the next, as the engine's work on the GUI thread comes; counts the
// steps done. Owned by the test and shared with the posted steps, which may outlive a failed wait.
struct Chain
{
    int done = 0;
    int steps = 0;
};

void Step(const std::shared_ptr<Chain> &chain)
{
    if (++chain->done < chain->steps)
        QMetaObject::invokeMethod(
            qApp, [chain] { Step(chain); }, Qt::QueuedConnection);
}

} // namespace

class TestPageScript : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Ten thousand steps take milliseconds when each is handled as it comes; one step per 10 ms
    // sleep would take more than a minute and a half. A condition that never holds ends the wait at
    // its limit, not before, and says so.
    void waitRunsWorkPostedWhileWaiting_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<bool>("finished");
        QTest::newRow("work posted step by step") << 10000 << 10000 << true;
        QTest::newRow("more work than the wait allows") << 0 << 300 << false;
    }
    void waitRunsWorkPostedWhileWaiting()
    {
        QFETCH(int, steps);
        QFETCH(int, waitMs);
        QFETCH(bool, finished);
        const auto chain = std::make_shared<Chain>();
        chain->steps = steps > 0 ? steps : std::numeric_limits<int>::max();
        QMetaObject::invokeMethod(
            qApp, [chain] { Step(chain); }, Qt::QueuedConnection);
        QElapsedTimer clock;
        clock.start();
        const bool done = pagescript::WaitRunning([chain] { return chain->done == chain->steps; }, waitMs);
        QCOMPARE(done, finished);
        if (finished)
            QCOMPARE(chain->done, steps);
        else
            QVERIFY2(clock.elapsed() >= waitMs, qPrintable(QString::number(clock.elapsed())));
        // The endless chain stops with the test.
        chain->steps = chain->done + 1;
        QTest::qWait(20);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestPageScript)
#include "test_pagescript.moc"
