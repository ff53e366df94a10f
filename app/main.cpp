/*
 * Starts the desktop client: the application object, resources and desktop identity come first,
 * then the shell and the App that works on it; Event_Open runs before the event loop, and
 * Event_Close when Qt is about to quit.
 */
#include <QApplication>

#include "platform/credentialstore.h"
#include "program/app.h"
#include "program/guardedapplication.h"
#include "resources/initresources.h"
#include "ui/main/appshell.h"

int main(int argc, char **argv)
{
    GuardedApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BrelvoClient"));
    InitResources();
    AppShell::SetDesktopIdentity();

    AppShell shell;
    App application(&shell, std::make_shared<KeychainCredentialStore>());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [&application] {
        App::Guard(QStringLiteral("App.Close"), [&] { application.Event_Close(); });
    });
    App::Guard(QStringLiteral("App.Open"), [&] { application.Event_Open(); });
    return app.exec();
}
