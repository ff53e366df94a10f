/*
 * Turns notifications into asynchronous D-Bus calls and maps the server's ids back to chat keys. A
 * notification passes through up to three lists: waiting until the capabilities are known,
 * inFlight until Notify is answered, and shown once it has an id. Removal has to cover all three,
 * while the server's signals are looked up in shown alone, so unknown ids have no effect. A null
 * watcher means there was no usable bus at construction, and sending then does nothing. When the
 * server's name changes hands, what is known of the old server is dropped and a new one is asked
 * again.
 */
#include "platform/notifier.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QVariantMap>
#include <optional>

#include "core/htmlescape.h"
#include "platform/desktopbus.h"
#include "platform/desktopid.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// The picture as the notification server's "image-data" structure: width, height, row stride, alpha,
// bits per sample, channels, bytes.
QVariant imageData(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888);
    QDBusArgument data;
    data.beginStructure();
    // The order and types are fixed by the structure's signature (iiibiiay). A 32 by 32 picture
    // gives a stride of 128 and 4096 bytes.
    data << image.width() << image.height() << int(image.bytesPerLine()) << true << 8 << 4
         << QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    data.endStructure();
    return QVariant::fromValue(data);
}

} // namespace

Notifier::Notifier(const QString &appName, QObject *parent)
    : Notifier(appName, DesktopBus::Session(), parent)
{}

Notifier::Notifier(const QString &appName, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_appName(appName)
    , m_bus(bus)
{
    // Leaves watcher null, which the other methods take as the sign that there is no bus.
    if (!m_bus.isConnected() || !m_bus.interface())
        return;
    watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { OwnerChanged(newOwner); });
    // Naming the service makes the bus pass on only what the notification server itself sends.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(NotificationClosed(uint, uint)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(ActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                  SLOT(ActivationToken(uint, QString)));
    // Asked after the watcher exists, so a server that starts in between is not missed. This call
    // waits for the bus to answer.
    available = m_bus.interface()->isServiceRegistered(kService).value();
    if (available)
        AskCapabilities();
}

Notifier::~Notifier()
{
    if (!watcher)
        return;
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                     SLOT(NotificationClosed(uint, uint)));
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                     SLOT(ActionInvoked(uint, QString)));
    m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActivationToken"), this,
                     SLOT(ActivationToken(uint, QString)));
}

// Runs when the server appears, leaves (newOwner is empty) or is replaced.
void Notifier::OwnerChanged(const QString &newOwner)
{
    const bool now = !newOwner.isEmpty();
    // A new server knows nothing of what the old one showed, and may be able to do other things.
    shown.clear();
    capabilitiesKnown = false;
    capabilities.clear();
    if (now)
        AskCapabilities();
    // A direct hand-over from one server to another resets the state above but emits nothing,
    // since availability did not change.
    if (now != available) {
        available = now;
        emit availableChanged(now);
    }
}

void Notifier::AskCapabilities()
{
    if (!watcher)
        return;
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        // Deletion happens back in the event loop, so w can still be read below.
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        // An error leaves capabilitiesKnown unset, so a later Deliver asks again.
        if (reply.isError()) {
            emit noted(QStringLiteral("Notifications: the server did not say what it can show (") +
                       reply.error().message() + QLatin1Char(')'));
        } else {
            capabilities = reply.value();
            capabilitiesKnown = true;
        }
        // Without an answer they go out plain rather than not at all.
        const QList<Notification> held = std::exchange(waiting, {});
        // waiting was emptied first, so when two questions are open the second answer does not
        // send anything twice.
        for (const Notification &n : held)
            Send(n);
    });
}

QString Notifier::Summary(const Notification &n)
{
    // "New Chat Request On " + site reads as one line; other titles stand alone.
    if (n.title.endsWith(QLatin1Char(' ')))
        return n.title + n.subtitle;
    if (n.title.isEmpty())
        return n.subtitle;
    return n.title;
}

QString Notifier::Body(const Notification &n)
{
    // The counterpart of Summary: the subtitle goes here only when the summary left it out. Title
    // "Chat", subtitle "Ann" and text "Hi" give the summary "Chat" and the body "Ann", line break,
    // "Hi".
    if (n.title.endsWith(QLatin1Char(' ')) || n.title.isEmpty() || n.subtitle.isEmpty())
        return n.text;
    return n.subtitle + QLatin1Char('\n') + n.text;
}

void Notifier::Deliver(const Notification &notification)
{
    if (!watcher) {
        emit noted(QStringLiteral("Notifications: no session bus; not shown: ") + Summary(notification));
        return;
    }
    if (!capabilitiesKnown) {
        waiting.append(notification);
        // The first one held back asks; those after it share the answer. This happens even when no
        // server is running, since the bus may start one for the call.
        if (waiting.size() == 1)
            AskCapabilities();
        return;
    }
    Send(notification);
}

void Notifier::Send(const Notification &n)
{
    if (!watcher)
        return;
    QStringList actions;
    QVariantMap hints;
    // -1 leaves the display time to the server; 0, set below for buttons, means it never expires.
    int expire = -1;
    if (capabilities.contains(QLatin1String("actions"))) {
        // The list alternates action key and label; the key is what ActionInvoked gets back.
        actions << QStringLiteral("default") << QStringLiteral("Show");
        if (n.button == Button::Take)
            actions << QStringLiteral("take") << QStringLiteral("Take");
        else if (n.button == Button::Monitor)
            actions << QStringLiteral("monitor") << QStringLiteral("Monitor");
        else if (n.button == Button::Show)
            actions << QStringLiteral("show") << QStringLiteral("Show Chat");
    }
    if (n.button != Button::None) {
        expire = 0;
        // Keeps the notification in place after one of its actions is used; it then goes through
        // RemoveByKey, RemoveAll or the user.
        hints.insert(QStringLiteral("resident"), true);
    }
    hints.insert(QStringLiteral("desktop-entry"), DesktopId::Name());
    switch (n.sound) {
    case Sound::ClientPlays:
    case Sound::Silent:
        hints.insert(QStringLiteral("suppress-sound"), true);
        break;
    case Sound::Alert:
        // Without the capability no hint is sent, and the server does whatever it does by default.
        if (capabilities.contains(QLatin1String("sound")))
            hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
        break;
    }
    if (!n.picture.isNull())
        hints.insert(QStringLiteral("image-data"), imageData(n.picture));
    QString body = Body(n);
    // A server without markup would show the escapes literally, "&lt;" for "<", so the text is
    // escaped only for those that parse it.
    if (capabilities.contains(QLatin1String("body-markup")))
        body = HtmlEscape::Text(body);

    // Notify expects exactly these types in this order, hence the explicit uint; its 0 means that
    // no earlier notification is replaced.
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The icon by name: the installed hicolor icon of the desktop entry.
    call << m_appName << uint(0) << DesktopId::Name() << Summary(n) << body << actions << hints << expire;
    // Our own number stands in for the server's id, which is known only when the reply comes.
    const quint64 serial = ++nextSerial;
    inFlight.append({serial, n, false});
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, serial](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // Searched by serial because entries before this one may have been taken out since the
        // call.
        qsizetype at = 0;
        while (at < inFlight.size() && inFlight.at(at).serial != serial)
            ++at;
        if (at == inFlight.size())
            return;
        const Pending sent = inFlight.takeAt(at);
        const QDBusPendingReply<uint> reply = *w;
        // The entry has already left inFlight, so a failed notification is no longer listed by
        // DeliveredKeys.
        if (reply.isError()) {
            emit noted(QStringLiteral("Notifications: not shown: ") + Summary(sent.notification) +
                       QStringLiteral(" (") + reply.error().message() + QLatin1Char(')'));
            return;
        }
        // Taken away while the server was still answering: it goes as soon as it has an id.
        if (sent.removed)
            Close(reply.value());
        else
            shown.append({reply.value(), sent.notification.key});
    });
}

// Only sends the request; callers take the entry out of shown themselves, and the
// NotificationClosed that follows then finds nothing.
void Notifier::Close(uint id)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    call << id;
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, id](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            emit noted(QStringLiteral("Notifications: could not take away notification ") +
                       QString::number(id) + QStringLiteral(" (") + w->error().message() + QLatin1Char(')'));
    });
}

void Notifier::RemoveByKey(const QString &key)
{
    // Visitor alerts all have an empty key, so an empty one would take every one of them away.
    if (key.isEmpty())
        return;
    // Backwards, so that takeAt does not shift entries still to be checked.
    for (qsizetype i = shown.size() - 1; i >= 0; --i) {
        if (shown.at(i).second == key)
            Close(shown.takeAt(i).first);
    }
    // There is no id to close yet, so the entry is only marked; the reply handler in Send closes
    // it.
    for (Pending &p : inFlight) {
        if (p.notification.key == key)
            p.removed = true;
    }
    waiting.removeIf([&key](const Notification &n) { return n.key == key; });
}

void Notifier::RemoveAll()
{
    for (const auto &[id, key] : std::as_const(shown))
        Close(id);
    shown.clear();
    // Unlike RemoveByKey, this also reaches notifications with an empty key.
    for (Pending &p : inFlight)
        p.removed = true;
    waiting.clear();
}

void Notifier::WaitForServer(int timeoutMs)
{
    if (!watcher || !available)
        return;
    // The bus keeps one connection's messages in order: once this answer is back, the server has
    // handled every call sent before it.
    const QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    // The reply is not looked at; an error or time-out simply ends the wait.
    m_bus.call(call, QDBus::Block, timeoutMs);
}

QStringList Notifier::DeliveredKeys() const
{
    QStringList keys;
    for (const auto &[id, key] : shown)
        keys << key;
    // Later stages follow earlier ones, which puts the newest keys last. Marked entries are
    // skipped, as they are already on their way out.
    for (const Pending &p : inFlight) {
        if (!p.removed)
            keys << p.notification.key;
    }
    for (const Notification &n : waiting)
        keys << n.key;
    return keys;
}

void Notifier::NotificationClosed(uint id, uint)
{
    shown.removeIf([id](const QPair<uint, QString> &s) { return s.first == id; });
}

void Notifier::ActivationToken(uint id, const QString &token)
{
    // The server sends it just before the click it belongs to.
    for (const auto &[shownId, key] : std::as_const(shown)) {
        // A newer token replaces one that was not taken.
        if (shownId == id)
            activationToken = token;
    }
}

void Notifier::ActionInvoked(uint id, const QString &action)
{
    // The signal goes to every client on the bus: only our own notifications count.
    for (const auto &[shownId, key] : std::as_const(shown)) {
        if (shownId != id)
            continue;
        // These are the keys Send offers; other actions are ignored. The entry stays in shown
        // until it is closed or removed.
        if (action == QLatin1String("default") || action == QLatin1String("take") ||
            action == QLatin1String("monitor") || action == QLatin1String("show"))
            emit activated(action, key);
        // Slots on activated may change shown, so the loop must not go on after the signal.
        return;
    }
}
