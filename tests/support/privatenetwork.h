#pragma once
// A network of the test's own: the thread that runs the test, and so every socket it opens from now
// on, moves into a fresh network namespace that holds only its own loopback. Taking that loopback
// down under a live connection makes the peer fall silent: nothing answers, and nothing closes or
// resets. Leaving (or the destructor) puts the thread back into the machine's network; sockets made
// inside keep the private one until they close.
#include <QString>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

class PrivateNetwork
{
public:
    struct Entry
    {
        // The machine offers no private network to this process (no privilege, or a kernel
        // without network namespaces): a reason to skip, not a failure.
        bool absent = false;
        // Empty once the thread is inside with its loopback up; otherwise why not.
        QString why;
    };

    PrivateNetwork() = default;
    PrivateNetwork(const PrivateNetwork &) = delete;
    PrivateNetwork &operator=(const PrivateNetwork &) = delete;
    ~PrivateNetwork() { Leave(); }

    Entry Enter()
    {
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (m_home < 0)
            return {errno == ENOENT, QStringLiteral("this system shows no network namespaces (%1)")
                                         .arg(QString::fromLocal8Bit(std::strerror(errno)))};
        if (::unshare(CLONE_NEWNET) != 0) {
            const int e = errno;
            ::close(m_home);
            m_home = -1;
            // EPERM: not privileged (root, or CAP_SYS_ADMIN, is needed); EINVAL: no namespaces.
            return {e == EPERM || e == EINVAL || e == ENOSYS,
                    QStringLiteral("no private network namespace for this test (%1); it needs root or "
                                   "CAP_SYS_ADMIN and a kernel with network namespaces")
                        .arg(QString::fromLocal8Bit(std::strerror(e)))};
        }
        if (!SetLoopbackUp(true))
            return {false, QStringLiteral("the private loopback does not come up (%1)")
                               .arg(QString::fromLocal8Bit(std::strerror(errno)))};
        return {};
    }

    // The private loopback up or down; false when the system refused.
    bool SetLoopbackUp(bool up)
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
        if (ok) {
            if (up)
                request.ifr_flags = short(request.ifr_flags | IFF_UP);
            else
                request.ifr_flags = short(request.ifr_flags & ~IFF_UP);
            ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
        }
        const int e = errno;
        ::close(fd);
        errno = e;
        return ok;
    }

    void Leave()
    {
        if (m_home < 0)
            return;
        if (::setns(m_home, CLONE_NEWNET) != 0)
            qFatal("the test cannot return to the machine's network: %s", std::strerror(errno));
        ::close(m_home);
        m_home = -1;
    }

private:
    int m_home = -1;
};
