#pragma once
// The program's one clock: the local date and time that waiting times, typing, history days and
// the dates written into texts all read. Tests hold it at chosen moments through ScopedClock
// (tests/support/scopedclock.h), the only code that may set it, so that no two parts of a test
// can disagree about what time it is.
#include <QDateTime>
#include <functional>

class Clock
{
public:
    // The current local date and time: the system's, unless a test holds the clock.
    static QDateTime Now();

private:
    friend class ScopedClock;
    // The time source; an empty function gives back the system clock. Returns the one it replaced.
    static std::function<QDateTime()> Set(std::function<QDateTime()> now);
};
