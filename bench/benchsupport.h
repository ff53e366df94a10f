#pragma once
// The resident memory the benchmark programs report.
#include <QFile>
#include <malloc.h>

namespace bench {

// What the process holds, after freed memory that the allocator keeps for reuse (the transient
// buffers of a frame of many megabytes) has been handed back.
inline double ResidentMB()
{
    malloc_trim(0);
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// The bytes the allocator has handed out and not had back, in every arena and in mapped chunks:
// against ResidentMB it tells live data from pages the allocator holds but cannot return.
inline double HeapInUseMB()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

} // namespace bench
