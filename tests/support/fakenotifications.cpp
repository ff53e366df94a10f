/*
 * Plays the server side of desktop notifications on a D-Bus connection. Register must succeed
 * before clients can reach it by name; their calls then land in the slots, which append to the
 * record lists that the queries and signal helpers work on. A second class listens for badge
 * updates and stores them.
 */
#include "support/fakenotifications.h"

#include <QDBusConnectionInterface>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

FakeNotifications::FakeNotifications(const QDBusConnection &bus, const QStringList &offered, QObject *parent)
    : QObject(parent)
    , capabilities(offered)
    , m_bus(bus)
{}

FakeNotifications::~FakeNotifications()
{
    Unregister();
}

bool FakeNotifications::Register()
{
    // The object is exported before the name is taken, so a client that reacts to the name finds
    // the object in place. When the export fails, the name is not requested.
    return m_bus.registerObject(kPath, this,
                                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           m_bus.registerService(kService);
}

void FakeNotifications::Unregister()
{
    m_bus.unregisterObject(kPath);
    m_bus.unregisterService(kService);
}

void FakeNotifications::Release()
{
    holding = false;
    // The list is emptied before the first send, so a second Release finds nothing and no call is
    // answered twice.
    for (const auto &[call, id] : std::exchange(held, {}))
        m_bus.send(call.createReply(QVariant::fromValue(id)));
}

void FakeNotifications::InvokeAction(uint id, const QString &action, const QString &token)
{
    if (!token.isEmpty())
        emit ActivationToken(id, token);
    emit ActionInvoked(id, action);
}

void FakeNotifications::CloseByUser(uint id)
{
    for (Shown &n : notifications) {
        if (n.id == id)
            n.closed = true;
    }
    // Reason 2 means dismissed by the user; CloseNotification sends 3, closed by a call.
    emit NotificationClosed(id, 2);
}

const FakeNotifications::Shown *FakeNotifications::Find(uint id) const
{
    for (const Shown &n : notifications) {
        // The pointer leads into the notifications list, so use it before the next Notify, whose
        // append may move the elements.
        if (n.id == id)
            return &n;
    }
    return nullptr;
}

QList<uint> FakeNotifications::Open() const
{
    QList<uint> ids;
    for (const Shown &n : notifications) {
        if (!n.closed)
            ids << n.id;
    }
    return ids;
}

QStringList FakeNotifications::GetCapabilities()
{
    calls << QStringLiteral("GetCapabilities");
    return capabilities;
}

uint FakeNotifications::Notify(const QString &appName, uint replacesId, const QString &icon,
                               const QString &summary, const QString &body, const QStringList &actions,
                               const QVariantMap &hints, int timeout)
{
    const uint id = nextId++;
    notifications.append({id, appName, replacesId, icon, summary, body, actions, hints, timeout, false});
    calls << QStringLiteral("Notify ") + QString::number(id);
    if (holding) {
        // Qt now ignores the value returned below; the caller waits until Release replies to the
        // stored message.
        setDelayedReply(true);
        held.append({message(), id});
    }
    return id;
}

void FakeNotifications::CloseNotification(uint id)
{
    calls << QStringLiteral("CloseNotification ") + QString::number(id);
    closeCalls << id;
    for (Shown &n : notifications) {
        // Closing an id twice logs two calls but signals once.
        if (n.id == id && !n.closed) {
            n.closed = true;
            emit NotificationClosed(id, 3);
        }
    }
}

QString FakeNotifications::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("Tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("FakeNotifications");
}

BadgeSpy::BadgeSpy(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    // The empty service and path match any sender and any object.
    m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                  QStringLiteral("Update"), this, SLOT(Updated(QString, QVariantMap)));
}

void BadgeSpy::Updated(const QString &uri, const QVariantMap &properties)
{
    // A missing key yields 0 or false.
    updates.append({uri, properties.value(QStringLiteral("count")).toLongLong(),
                    properties.value(QStringLiteral("count-visible")).toBool()});
}
