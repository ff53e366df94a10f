#pragma once
// What the benchmark programs share: the resident memory they report, medians, and running the
// event loop until something has happened.
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <functional>
#include <malloc.h>
#include <vector>

namespace bench {

// A size of /proc/self/status ("VmRSS:", "VmHWM:") in MB; -1 when it cannot be read.
inline double StatusMB(const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// What the process holds, after freed memory that the allocator keeps for reuse (the transient
// buffers of a frame of many megabytes) has been handed back.
inline double ResidentMB()
{
    malloc_trim(0);
    return StatusMB("VmRSS:");
}

// The bytes the allocator has handed out and not had back, in every arena and in mapped chunks:
// against ResidentMB it tells live data from pages the allocator holds but cannot return.
inline double HeapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The most the process has held resident since the last ResetPeakResident (VmHWM), in MB.
inline double PeakResidentMB()
{
    return StatusMB("VmHWM:");
}

// Starts a new peak at what the process holds now (after the allocator has handed back what it can).
inline void ResetPeakResident()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

using Clock = std::chrono::steady_clock;

inline double MsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The median of the samples, -1 for none.
inline double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs the event loop until the condition holds or the time is up.
inline bool SpinUntil(const std::function<bool()> &done, int timeoutMs = 30000)
{
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > until)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

inline void SpinFor(int ms)
{
    SpinUntil([] { return false; }, ms);
}

} // namespace bench
