#pragma once
// What a loaded machine makes slow but a working client never leaves undone: the login to the fake
// server, a window's start, the web engine's start. Tests wait for these up to a bound that only
// tells "stuck" from "slow", apart from the time limit of the behaviour they then check.
#include <QString>
#include <QStringList>
#include <QtTest>

#include "support/fakeserver.h"

// How long a login or a start may take before a test calls it stuck.
inline constexpr int kStuckMs = 60000;

// Waits until the client has logged in to the server (it asks for its sites once logged in);
// false when it never did.
inline bool WaitLoggedIn(const FakeServer &server)
{
    return QTest::qWaitFor([&server] { return server.AllReceived().contains(QStringLiteral("@GETSITES")); },
                           kStuckMs);
}

// The commands the client sent apart from the "@GET" it sends on its own once logged in, which
// may come at any time on a loaded machine.
inline QStringList WithoutPolls(QStringList commands)
{
    commands.removeAll(QStringLiteral("@GET"));
    return commands;
}
