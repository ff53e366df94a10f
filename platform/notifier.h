#pragma once
// User notifications through the desktop's notification server (org.freedesktop.Notifications on
// the session bus). A notification about a chat carries a key ("@CHAT:17", "@MONITOR:17"); the
// notifier keeps its own map from the server's ids to those keys, so it can take a chat's
// notifications away again and tell which chat a click was about.
//
// The server decides what it can show: buttons only when it lists "actions", markup only under
// "body-markup" (then the body is escaped, since visitor names and texts come from outside), named
// sounds only under "sound". Notifications with a button stay until they are taken away, so a
// request nobody answered does not vanish after a few seconds.
#include <QDBusConnection>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

class Notifier : public QObject
{
    Q_OBJECT
public:
    // Show: the chat is the operator's already; the action brings it up.
    enum class Button { None, Take, Monitor, Show };
    enum class Sound {
        ClientPlays, // the client plays its own sound right after: the server stays quiet
        Alert,       // the server's sound for a new instant message, where it has sounds
        Silent,      // no sound at all
    };

    struct Notification
    {
        QString title;
        QString subtitle;
        QString text;
        Button button = Button::None;
        // Empty for visitor alerts: they are never taken away by key and report no clicks.
        QString key;
        QImage picture;
        Sound sound = Sound::ClientPlays;
    };

    // Talks to the session bus, or to the private bus a test has set (platform/desktopbus.h). appName is the
    // name the server shows as the sender.
    explicit Notifier(const QString &appName, QObject *parent = nullptr);
    Notifier(const QString &appName, const QDBusConnection &bus, QObject *parent = nullptr);
    ~Notifier() override;

    // A notification server owns its name on the bus.
    bool Available() const { return available; }
    // The server's capabilities, once it has told them.
    QStringList Capabilities() const { return capabilities; }

    void Deliver(const Notification &notification);
    // Takes away every notification whose key equals key (letter case counts: keys are built here).
    void RemoveByKey(const QString &key);
    void RemoveAll();
    // Waits (at most timeoutMs, without an event loop) until the server has handled every call sent
    // so far. For the way out: the program may end before queued calls would leave.
    void WaitForServer(int timeoutMs);
    // The activation token the server sent with the latest click, once; empty when it sent none.
    // Handing it to the window system lets the client come to the front on the user's behalf.
    QString TakeActivationToken() { return std::exchange(activationToken, {}); }
    // Keys of the notifications the server still shows, oldest first; delivered-but-unanswered
    // ones included.
    QStringList DeliveredKeys() const;

    // The two halves of a notification's text as the server gets them.
    static QString Summary(const Notification &notification);
    static QString Body(const Notification &notification);

signals:
    // A click on a notification of this client: kind is "default" for the notification itself,
    // "take" or "monitor" for its button.
    void activated(const QString &kind, const QString &key);
    void availableChanged(bool available);
    // Something went wrong on the bus; the text says what. The client records it and goes on.
    void noted(const QString &note);

private Q_SLOTS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action);
    void ActivationToken(uint id, const QString &token);

private:
    struct Pending
    {
        quint64 serial = 0;
        Notification notification;
        bool removed = false;
    };

    void OwnerChanged(const QString &newOwner);
    void AskCapabilities();
    void Send(const Notification &notification);
    void Close(uint id);

    QString m_appName;
    QDBusConnection m_bus;
    QDBusServiceWatcher *watcher = nullptr;
    bool available = false;
    bool capabilitiesKnown = false;
    QStringList capabilities;
    // Held back until the server has said what it can do, so the first request gets its button.
    QList<Notification> waiting;
    // Sent, the server's id not back yet.
    QList<Pending> inFlight;
    quint64 nextSerial = 0;
    // The server's id of each notification still shown, with its key, in delivery order.
    QList<QPair<uint, QString>> shown;
    QString activationToken;
};
