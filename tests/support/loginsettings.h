#pragma once
// Settings that make the main window log in to the fake server on its own, over plain TCP.
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "support/fakeserver.h"

inline void LogInToFakeServer(const FakeServer &server)
{
    clsGlobals &g = *modGlobals::Globals;
    g.ServerName = QStringLiteral("127.0.0.1");
    g.ServerPort = server.Port();
    g.ServerUseSSL = false;
    g.ServerUserName = QStringLiteral("op");
    g.ServerPassword = QStringLiteral("secret");
    g.AutoLogin = true;
}
