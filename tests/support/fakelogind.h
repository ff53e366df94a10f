#pragma once
// A private message bus (a dbus-daemon the test starts) and a small stand-in for systemd-logind's
// Manager on it: Inhibit hands out one end of a pipe as the lock, so the test can tell when the
// client has let go of it, and the test makes it announce sleep and wake.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class PrivateBus
{
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Starts the daemon; false (with the reason in Error) when it could not be started.
    bool Start();
    QString Address() const { return address; }
    QString Error() const { return error; }
    // A connection of its own on the bus; each name is one connection.
    QDBusConnection Connect(const QString &name) const;

private:
    QProcess daemon;
    QString address;
    QString error;
    QStringList names;
};

class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    struct Lock
    {
        QStringList arguments; // what, who, why, mode
        int readEnd = -1;      // our end of the pipe; the holder has the other
    };

    explicit FakeLogind(const QDBusConnection &bus, QObject *parent = nullptr);
    ~FakeLogind() override;

    // Takes the well-known name and offers the Manager object.
    bool Register();
    // PrepareForSleep(start), sent from this connection.
    void Announce(bool start);

    int InhibitCount() const { return int(locks.size()); }
    QStringList InhibitArguments(int i) const { return locks.at(i).arguments; }
    // Locks whose holder has not closed its end yet.
    int HeldLocks() const;

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why,
                                    const QString &mode);

private:
    QDBusConnection m_bus;
    QList<Lock> locks;
};

// PrepareForSleep(start) sent from the connection: from logind's when the fake owns it, from any
// other program's otherwise.
void SendPrepareForSleep(const QDBusConnection &bus, bool start);
