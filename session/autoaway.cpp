/*
 * Watches for an idle operator from a repeating timer and switches the status between online and
 * away. Each tick compares the pointer with the position stored in the globals and takes in the
 * flag set by NoteActivity. Movement restarts the idle count and ends an automatic away; stillness
 * while online is measured against the configured minutes.
 */
#include "session/autoaway.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <cmath>

#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

constexpr int kOnline = 0;
constexpr int kAway = 3;

AutoAway::Sources systemSources()
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return {[clock] { return clock->elapsed(); },
            [] {
                // QCursor needs a GUI application; under a plain core application the pointer
                // stays at the origin.
                return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QCursor::pos()
                                                                                     : QPoint();
            }};
}

} // namespace

AutoAway::AutoAway(SetStatusFunction setStatus, QObject *parent)
    : QObject(parent)
    , m_setStatus(std::move(setStatus))
    , m_sources(systemSources())
{
    InactiveTimer.setInterval(WatchPeriodMs);
    connect(&InactiveTimer, &QTimer::timeout, this, &AutoAway::InactiveTimer_Action);
    InactiveTimer.start();
}

void AutoAway::SetSources(Sources sources)
{
    m_sources = std::move(sources);
}

void AutoAway::InactiveTimer_Action()
{
    clsGlobals &g = *modGlobals::Globals;
    // With the option switched off during an automatic away, the ticks go on until the operator's
    // return has made him online again.
    if (!g.AutoAway && !g.AutoAwayActive) {
        activitySeen = false;
        return;
    }
    const qint64 nowMs = m_sources.nowMs();
    const QPoint at = m_sources.pointer();
    const bool moved = activitySeen || at.x() != g.AutoAwayLastMouseX || at.y() != g.AutoAwayLastMouseY;
    activitySeen = false;

    if (moved) {
        if (g.AutoAwayActive) {
            m_setStatus(kOnline, false);
            g.AutoAwayActive = false;
            InactiveTimer.setInterval(WatchPeriodMs);
        }
        g.AutoAwayLastActivitySeconds = double(nowMs) / 1000.0;
        // Read again: the status operation may have let the pointer move meanwhile.
        const QPoint now = m_sources.pointer();
        g.AutoAwayLastMouseX = now.x();
        g.AutoAwayLastMouseY = now.y();
        return;
    }

    if (!g.AutoAwayActive && g.MyStatus == kOnline) {
        // Whole seconds, counted in milliseconds so that no rounding of the stored seconds can
        // make 601 seconds look like 600.
        const qint64 idleSeconds = (nowMs - std::llround(g.AutoAwayLastActivitySeconds * 1000.0)) / 1000;
        // With 10 minutes set, 600,999 ms idle count as 600 seconds and change nothing; 601,000 ms
        // count as 601 and make him away.
        if (qint64(g.AutoAwayMins) * 60 < idleSeconds) {
            m_setStatus(kAway, false);
            // Ticks come faster while away, so that his return shows within about a tenth of a
            // second.
            InactiveTimer.setInterval(AwayPeriodMs);
            g.AutoAwayActive = true;
        }
    }
}
