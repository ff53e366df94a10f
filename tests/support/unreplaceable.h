#pragma once
// A file this process cannot replace or rename, or a folder in which it cannot make a file, also
// under root (where a read-only mode does not bite): read only, and immutable where the process may
// set that. Undone when it goes.
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class Unreplaceable
{
public:
    explicit Unreplaceable(const QString &path)
        : m_path(path)
        , m_readOnly(QFileInfo(path).isDir() ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                             : QFileDevice::ReadOwner)
    {
        QFile::setPermissions(path, m_readOnly);
        if (QFileInfo(path).isWritable())
            m_immutable = setImmutable(true);
    }
    ~Unreplaceable()
    {
        if (m_immutable)
            setImmutable(false);
        QFile::setPermissions(m_path, m_readOnly | QFileDevice::WriteOwner);
    }
    Unreplaceable(const Unreplaceable &) = delete;
    Unreplaceable &operator=(const Unreplaceable &) = delete;

    bool Active() const { return !QFileInfo(m_path).isWritable(); }

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString m_path;
    QFileDevice::Permissions m_readOnly;
    bool m_immutable = false;
};
