#pragma once
// Scarce address space for the current process, as under `ulimit -v` or strict overcommit near its
// end: while it lives, the address space may grow by only `headroom` bytes beyond what is mapped
// now, and a mapping that would pass that fails. Works without privileges.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <sys/resource.h>

// The address sanitizer's allocator ends the process where memory runs out instead of failing the
// allocation: under it a limit shows nothing of the program's own handling.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAllocationsMayFail = false;
#else
inline constexpr bool kAllocationsMayFail = true;
#endif

// A field of /proc/<pid>/status in bytes ("VmSize", "VmPeak", ...); -1 when it cannot be read.
inline qint64 ProcStatusBytes(const QString &pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB").arg(QLatin1String(field)),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = line.match(QString::fromLatin1(status.readAll()));
    return m.hasMatch() ? m.captured(1).toLongLong() * 1024 : -1;
}

class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
        getrlimit(RLIMIT_AS, &previous);
        const qint64 mapped = ProcStatusBytes(QStringLiteral("self"), "VmSize");
        rlimit limit = previous;
        limit.rlim_cur = rlim_t(mapped + headroom);
        active = mapped > 0 && setrlimit(RLIMIT_AS, &limit) == 0;
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &previous); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    bool Active() const { return active; }

private:
    rlimit previous{};
    bool active = false;
};

// The whole program's address space limited to 20 GB, as under "ulimit -v", or given back as it was
// at the first call. A page process the web engine starts under the limit cannot start (when each
// starts afresh: the engine's "--no-zygote", which it takes only without its sandbox).
inline void LimitAddressSpace(bool limited)
{
    static const rlimit before = [] {
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        return limit;
    }();
    rlimit now = before;
    if (limited)
        now.rlim_cur = std::min<rlim_t>(before.rlim_max, rlim_t(20) << 30);
    setrlimit(RLIMIT_AS, &now);
}

// Every page process the web engine starts from now on starts afresh, so that it takes the limit on
// the address space as it stands at its start; which the engine allows only without its sandbox.
// Before the application object is made.
inline void PageProcessesStartAfresh()
{
    if (!kAllocationsMayFail)
        return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", qgetenv("QTWEBENGINE_CHROMIUM_FLAGS") + " --no-zygote");
}
