/*
 * Hands out a replacement connection when one is set and Qt's own bus otherwise; the choice is
 * made on each call, so connections handed out earlier stay as they are.
 */
#include "platform/desktopbus.h"

#include <optional>

namespace {

std::optional<QDBusConnection> &chosen(bool session)
{
    static std::optional<QDBusConnection> sessionBus, systemBus;
    return session ? sessionBus : systemBus;
}

// Keeps a copy of the connection, so the caller's pointer need not outlive the call.
void set(bool session, const QDBusConnection *bus)
{
    if (bus)
        chosen(session) = *bus;
    else
        chosen(session).reset();
}

} // namespace

void DesktopBus::SetSession(const QDBusConnection *bus)
{
    set(true, bus);
}

void DesktopBus::SetSystem(const QDBusConnection *bus)
{
    set(false, bus);
}

QDBusConnection DesktopBus::Session()
{
    return chosen(true) ? *chosen(true) : QDBusConnection::sessionBus();
}

QDBusConnection DesktopBus::System()
{
    return chosen(false) ? *chosen(false) : QDBusConnection::systemBus();
}
