#pragma once
// Socket options as the system holds them for a live connection of this process.
#include <QByteArray>
#include <QList>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

// An option of the descriptor as an int; -1 when it cannot be read.
inline int SocketOption(int fd, int level, int name)
{
    int value = -1;
    socklen_t size = sizeof value;
    if (::getsockopt(fd, level, name, &value, &size) != 0)
        return -1;
    return value;
}

// The descriptors of this process whose connection goes to port, found by their peer: what the
// connection really has, whichever descriptor the code under test believes is its own.
inline QList<int> ConnectionsTo(int port)
{
    const auto portOf = [](const sockaddr_storage &address) {
        if (address.ss_family == AF_INET)
            return int(ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port));
        if (address.ss_family == AF_INET6)
            return int(ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port));
        return -1;
    };
    QList<int> found;
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return found;
    while (const dirent *entry = readdir(fds)) {
        bool isNumber = false;
        const int fd = QByteArray(entry->d_name).toInt(&isNumber);
        if (!isNumber || fd == dirfd(fds))
            continue;
        sockaddr_storage peer{};
        socklen_t size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &size) == 0 && portOf(peer) == port)
            found << fd;
    }
    closedir(fds);
    return found;
}
