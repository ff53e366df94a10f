#pragma once
// Holds the program's clock (core/clock.h) while it lives, and gives back the one it replaced.
#include <QDateTime>
#include <functional>
#include <optional> // tests that set the clock per case hold a std::optional<ScopedClock>

#include "core/clock.h"

class ScopedClock
{
public:
    // Every read returns what now() returns at that moment (a test may move a captured time).
    explicit ScopedClock(std::function<QDateTime()> now)
        : m_previous(Clock::Set(std::move(now)))
    {}
    // Every read returns that moment.
    explicit ScopedClock(const QDateTime &fixed)
        : ScopedClock(std::function<QDateTime()>([fixed] { return fixed; }))
    {}
    ~ScopedClock() { Clock::Set(std::move(m_previous)); }
    ScopedClock(const ScopedClock &) = delete;
    ScopedClock &operator=(const ScopedClock &) = delete;

private:
    std::function<QDateTime()> m_previous;
};
