#pragma once
// The number of waiting chats on the client's launcher icon (the launcher-entry signal that docks
// and task bars understand) and at the front of the main window's title, where every desktop shows
// it. The signal goes out only when the number changes.
#include <QDBusConnection>
#include <QObject>
#include <QString>

class Badge : public QObject
{
    Q_OBJECT
public:
    // Signals on the session bus, or on the private bus a test has set (platform/desktopbus.h).
    explicit Badge(QObject *parent = nullptr);
    Badge(const QDBusConnection &bus, QObject *parent = nullptr);

    // n below 1 shows no number.
    void SetCount(int n);
    int Count() const { return count; }

    // title with "(n) " in front while n is above 0.
    static QString Title(const QString &title, int n);

signals:
    void countChanged(int n);

private:
    QDBusConnection m_bus;
    int count = 0;
};
