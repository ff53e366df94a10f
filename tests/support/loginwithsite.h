#pragma once
// A main window logged in to the fake server, which then sends one site record: what the ticket and
// transcript tests start from.
#include <QStringList>
#include <QtTest>
#include <memory>

#include "model/modglobals.h"
#include "model/sites.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "ui/main/mainwindow.h"

// The record of site 12, "Shop" on shop.example, with its ticket settings.
inline QString TicketSiteRecord(bool ticketing = false, const QString &categories = QString())
{
    QStringList fields(30);
    fields[0] = QStringLiteral("12");
    fields[1] = QStringLiteral("Shop");
    fields[2] = QStringLiteral("shop.example");
    fields[21] = ticketing ? QStringLiteral("true") : QStringLiteral("false");
    fields[22] = categories;
    return fields.join(QLatin1Char('\t'));
}

// Starts listening, logs a new main window in (the server names itself by build) and waits until
// site 12 is known (the login may be slow, see kStuckMs); nullptr when that did not happen.
inline std::unique_ptr<MainWindow> LogInWithSite(FakeServer &server, const QString &build,
                                                 const QString &siteRecord)
{
    modGlobals::CreateObjects();
    if (!server.ListenPlain())
        return nullptr;
    FakeScript script = FakeScript::FullLogin({QStringLiteral("1")}, build);
    script.Expect(QStringLiteral("@GETSD:1")).Send(QStringLiteral("@SD:") + siteRecord);
    server.SetScript(script);
    LogInToFakeServer(server);
    auto window = std::make_unique<MainWindow>();
    StartSessionPromptly(*window);
    window->SetupWindow();
    window->show();
    if (!QTest::qWaitFor([] { return modGlobals::Sites->SiteFromKey(QStringLiteral("12")) != nullptr; },
                         kStuckMs))
        return nullptr;
    return window;
}
