#pragma once
// The buses the desktop adapters talk on. The program uses the real session and system buses; a
// test puts a private bus in their place for every adapter made after that.
#include <QDBusConnection>

namespace DesktopBus {

// nullptr restores the real bus.
void SetSession(const QDBusConnection *bus);
void SetSystem(const QDBusConnection *bus);
QDBusConnection Session();
QDBusConnection System();

} // namespace DesktopBus
