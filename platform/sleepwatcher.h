#pragma once
// The computer's sleep and wake, as systemd-logind announces them (PrepareForSleep on the system
// bus). While the events are on, the watcher holds a logind "delay" lock: going to sleep then waits
// until the handler has said it is done (or a bounded time has passed), so that what the handler
// sends on its way out - chats left, the session ended - actually leaves the machine before it
// suspends. The lock is taken again after every wake. It never takes a "block" lock: the client
// does not object to sleep, it only needs a moment.
//
// Without logind on the bus the watcher is not Valid and stays silent; the client then simply does
// not react to sleep and wake.
#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class SleepEvents
{
public:
    virtual ~SleepEvents() = default;
    // The computer is about to sleep. Sleep is held back until done has run (at most the watcher's
    // hold limit), so done belongs after the last byte the handler wants out.
    virtual void Event_SleepDemand(std::function<void()> done) = 0;
    // The computer has woken up.
    virtual void Event_WakeUp() = 0;
};

class SleepWatcher : public QObject
{
    Q_OBJECT
public:
    // Watches logind on the system bus, or on the bus a test has set with SetDefaultBus. who names
    // the client in logind's list of locks.
    SleepWatcher(SleepEvents *events, const QString &who, QObject *parent = nullptr);
    SleepWatcher(SleepEvents *events, const QString &who, const QDBusConnection &bus,
                 QObject *parent = nullptr);
    ~SleepWatcher() override;

    // logind is reachable on the bus.
    bool Valid() const { return valid; }
    // Events reach the handler only while this is on; switching it on takes the delay lock.
    void SetCallEvents(bool on);
    bool CallEvents() const { return callEvents; }
    bool HoldsInhibitor() const { return inhibitor.isValid(); }
    // How long sleep may wait for the handler at most. logind itself lets a delay lock hold sleep for
    // 5 seconds by default; past that it suspends anyway.
    void SetHoldLimitMs(int ms) { holdLimit.setInterval(ms); }

    // The bus new watchers use instead of the system bus; nullptr restores the system bus.
    static void SetDefaultBus(const QDBusConnection *bus);

signals:
    // The delay lock was taken or let go.
    void inhibitorChanged(bool held);

private Q_SLOTS:
    void PrepareForSleep(bool start);

private:
    void TakeInhibitor();
    void ReleaseInhibitor();

    SleepEvents *m_events;
    QString m_who;
    QDBusConnection m_bus;
    bool valid = false;
    bool callEvents = false;
    bool inhibitPending = false;
    QDBusUnixFileDescriptor inhibitor;
    QTimer holdLimit;
    // Counts sleeps, so that the done of an earlier sleep cannot let go of a later lock.
    quint64 sleepSerial = 0;
};
