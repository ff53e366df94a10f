#pragma once
// A stand-in for the desktop's notification server (org.freedesktop.Notifications) on a private
// bus (see fakelogind.h): it records every Notify and CloseNotification, can hold its answers back,
// and sends the server's signals when the test asks. A spy for the launcher badge signal sits
// beside it.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class FakeNotifications : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown
    {
        uint id = 0;
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        bool closed = false;
    };

    FakeNotifications(const QDBusConnection &bus, const QStringList &offered, QObject *parent = nullptr);
    ~FakeNotifications() override;

    // Takes the well-known name and offers the server's object.
    bool Register();
    void Unregister();

    // While held, Notify calls get their answer only at Release.
    void HoldAnswers(bool hold) { holding = hold; }
    void Release();

    // The server's own signals.
    // A click; with a token, the server's ActivationToken signal goes first, as a server does.
    void InvokeAction(uint id, const QString &action, const QString &token = QString());
    void CloseByUser(uint id);

    QList<Shown> notifications;
    QList<uint> closeCalls;
    // Every call in order: "Notify <id>", "CloseNotification <id>", "GetCapabilities".
    QStringList calls;
    QStringList capabilities;

    // The notification with that id; nullptr when there is none.
    const Shown *Find(uint id) const;
    // The ids still shown.
    QList<uint> Open() const;

public Q_SLOTS:
    QStringList GetCapabilities();
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout);
    void CloseNotification(uint id);
    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion);

Q_SIGNALS:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action);
    void ActivationToken(uint id, const QString &token);

private:
    QDBusConnection m_bus;
    bool holding = false;
    QList<QPair<QDBusMessage, uint>> held;
    uint nextId = 1;
};

// Records the launcher-entry Update signals seen on the bus.
class BadgeSpy : public QObject
{
    Q_OBJECT
public:
    explicit BadgeSpy(const QDBusConnection &bus, QObject *parent = nullptr);

    struct Update
    {
        QString uri;
        qint64 count = 0;
        bool visible = false;
    };
    QList<Update> updates;

private Q_SLOTS:
    void Updated(const QString &uri, const QVariantMap &properties);

private:
    QDBusConnection m_bus;
};
