#include "platform/sleepwatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <optional>

#include "platform/desktopbus.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

} // namespace

void SleepWatcher::SetDefaultBus(const QDBusConnection *bus)
{
    DesktopBus::SetSystem(bus);
}

SleepWatcher::SleepWatcher(SleepEvents *events, const QString &who, QObject *parent)
    : SleepWatcher(events, who, DesktopBus::System(), parent)
{}

SleepWatcher::SleepWatcher(SleepEvents *events, const QString &who, const QDBusConnection &bus,
                           QObject *parent)
    : QObject(parent)
    , m_events(events)
    , m_who(who)
    , m_bus(bus)
{
    holdLimit.setSingleShot(true);
    holdLimit.setInterval(4000);
    connect(&holdLimit, &QTimer::timeout, this, &SleepWatcher::ReleaseInhibitor);

    if (!m_bus.isConnected() || !m_bus.interface())
        return;
    if (!m_bus.interface()->isServiceRegistered(kService).value())
        return;
    // Naming the service makes the bus deliver only what logind itself sends: another program on the
    // bus cannot make the client leave its chats by sending the same signal.
    valid = m_bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                          SLOT(PrepareForSleep(bool)));
}

SleepWatcher::~SleepWatcher()
{
    if (valid)
        m_bus.disconnect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                         SLOT(PrepareForSleep(bool)));
}

void SleepWatcher::SetCallEvents(bool on)
{
    if (!valid || on == callEvents)
        return;
    callEvents = on;
    if (on)
        TakeInhibitor();
    else
        ReleaseInhibitor();
}

void SleepWatcher::PrepareForSleep(bool start)
{
    if (!callEvents || !m_events)
        return;
    if (!start) {
        // A sleep whose handler never finished is over now in any case; its late done must not let
        // go of the lock taken now.
        ++sleepSerial;
        holdLimit.stop();
        TakeInhibitor();
        m_events->Event_WakeUp();
        return;
    }
    const quint64 serial = ++sleepSerial;
    holdLimit.start();
    QPointer<SleepWatcher> self(this);
    m_events->Event_SleepDemand([self, serial] {
        if (self && self->sleepSerial == serial)
            self->ReleaseInhibitor();
    });
}

void SleepWatcher::TakeInhibitor()
{
    // The call goes out without waiting: logind answers through the event loop, and the client never
    // stalls on the bus.
    if (inhibitor.isValid() || inhibitPending)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << m_who << QStringLiteral("Leave chats and end the session before sleep")
         << QStringLiteral("delay");
    inhibitPending = true;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        inhibitPending = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        // Events switched off meanwhile, or logind refused: hold nothing.
        if (reply.isError() || !callEvents || inhibitor.isValid())
            return;
        inhibitor = reply.value();
        if (inhibitor.isValid())
            emit inhibitorChanged(true);
    });
}

void SleepWatcher::ReleaseInhibitor()
{
    holdLimit.stop();
    if (!inhibitor.isValid())
        return;
    // Closing our copy of the descriptor is what lets logind go on with the sleep.
    inhibitor = QDBusUnixFileDescriptor();
    emit inhibitorChanged(false);
}
