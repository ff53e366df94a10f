#pragma once
// The name the desktop knows the client by: the desktop file is "BrelvoClient.desktop", so the
// notification server and the launcher badge find the client's icon and entry through it.
#include <QString>

namespace DesktopId {

inline QString Name()
{
    return QStringLiteral("BrelvoClient");
}

// The launcher's address of the client, as the badge signal names it.
inline QString ApplicationUri()
{
    return QStringLiteral("application://") + Name() + QStringLiteral(".desktop");
}

} // namespace DesktopId
