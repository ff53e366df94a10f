/*
 * Runs a D-Bus daemon for one test and answers on it under logind's name, so that sleep handling
 * is tried without the system's own bus. Start() has to succeed before Connect(), which uses the
 * address read from the daemon. A FakeLogind is built on such a connection, and Register() makes
 * it reachable. Inhibit() then keeps a pipe's read end for each lock, which HeldLocks() polls
 * later.
 */
#include "support/fakelogind.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

PrivateBus::~PrivateBus()
{
    for (const QString &name : names)
        QDBusConnection::disconnectFromBus(name);
    // Asked to end, the daemon removes its socket from the temporary folder; killed, it leaves one
    // behind for every test run.
    if (daemon.state() != QProcess::NotRunning) {
        daemon.terminate();
        if (!daemon.waitForFinished(3000)) {
            daemon.kill();
            // Waits again so that the process has ended before the QProcess member is destroyed.
            daemon.waitForFinished(3000);
        }
    }
}

bool PrivateBus::Start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        error = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    daemon.setProgram(program);
    // Without forking, the daemon stays this object's child and can be terminated by it.
    // Descriptor 1 is standard output, where the address is read below.
    daemon.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"),
                         QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    daemon.start();
    if (!daemon.waitForStarted(5000)) {
        error = daemon.errorString();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    // Waits in short steps for a whole line, for about five seconds at most.
    while (!daemon.canReadLine() && clock.elapsed() < 5000)
        daemon.waitForReadyRead(100);
    address = QString::fromUtf8(daemon.readLine()).trimmed();
    if (address.isEmpty()) {
        error = QStringLiteral("dbus-daemon gave no address: ") +
                QString::fromUtf8(daemon.readAllStandardError());
        return false;
    }
    return true;
}

QDBusConnection PrivateBus::Connect(const QString &name) const
{
    // The destructor needs the name to disconnect, so it is noted even though the method is const.
    const_cast<PrivateBus *>(this)->names.append(name);
    return QDBusConnection::connectToBus(address, name);
}

FakeLogind::FakeLogind(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{}

FakeLogind::~FakeLogind()
{
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
    for (const Lock &lock : locks)
        ::close(lock.readEnd);
}

bool FakeLogind::Register()
{
    // The object comes first, so a client that sees the name appear finds the Manager already
    // there.
    return m_bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                                QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(QStringLiteral("org.freedesktop.login1"));
}

void FakeLogind::Announce(bool start)
{
    SendPrepareForSleep(m_bus, start);
}

int FakeLogind::HeldLocks() const
{
    int held = 0;
    for (const Lock &lock : locks) {
        // The read end reports a hang-up once every copy of the write end is closed.
        pollfd p{lock.readEnd, POLLIN, 0};
        // Zero means no event: a write end is still open. With three locks and one released, the
        // result is 2.
        if (::poll(&p, 1, 0) == 0)
            ++held;
    }
    return held;
}

QDBusUnixFileDescriptor FakeLogind::Inhibit(const QString &what, const QString &who, const QString &why,
                                            const QString &mode)
{
    int ends[2];
    // O_CLOEXEC keeps programs started meanwhile from inheriting an end and so holding the lock
    // open.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return {};
    locks.append({{what, who, why, mode}, ends[0]});
    // The descriptor object keeps a copy of its own; ours goes at once, so only the holder keeps the
    // lock open.
    QDBusUnixFileDescriptor handed(ends[1]);
    ::close(ends[1]);
    return handed;
}

void SendPrepareForSleep(const QDBusConnection &bus, bool start)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << start;
    bus.send(signal);
}
