/*
 * Reads the time from one replaceable function kept in source(), falling back to the system clock
 * while that function is empty.
 */
#include "core/clock.h"

#include <utility>

namespace {

std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> now;
    return now;
}

} // namespace

QDateTime Clock::Now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

std::function<QDateTime()> Clock::Set(std::function<QDateTime()> now)
{
    return std::exchange(source(), std::move(now));
}
