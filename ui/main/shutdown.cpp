// What the client does when its main window closes: end every chat it takes part in, close the
// other windows, keep the main window's geometry for the next start, disconnect, and end the
// program.
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "program/app.h"
#include "program/client.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/main/mainwindow.h"

namespace {

// The secondary windows the sequence closes, in this order.
const char *const kSecondaryWindows[] = {
    "WindowChats",     "WindowInvite", "WindowPreferences",     "WindowTodaySummary", "WindowPreviousChat",
    "WindowAddTicket", "WindowAbout",  "WindowSuggestedCanned", "WindowNewCanned",
};

// A class name without its namespace.
QLatin1StringView plainClassName(const QWidget *window)
{
    const QLatin1StringView name(window->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1StringView("::"));
    return colons < 0 ? name : name.sliced(colons + 2);
}

// The open window of that class, the most recently made first; nullptr when none is open.
QWidget *openWindow(const QString &className)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget *window = *it;
        if (window->isVisible() && plainClassName(window) == className)
            return window;
    }
    return nullptr;
}

// Closes every open window of the class; a window that refuses stays.
void closeWindows(const QString &className)
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && plainClassName(window) == className)
            window->close();
    }
}

// Every step runs even when one before it failed: a failure is reported, and the chats, the session
// and the geometry are still taken care of.
template<class F> void step(F &&f)
{
    App::Guard(QStringLiteral("MainWindow.ShutDown"), std::forward<F>(f));
}

} // namespace

bool MainWindow::WindowOpen(const QString &className)
{
    return openWindow(className) != nullptr;
}

void MainWindow::ShutDown()
{
    // Quit closes the window, and a window may be asked to close more than once; the chats are
    // closed at the server and the session ended only once.
    if (m_shutDown)
        return;
    m_shutDown = true;
    clsGlobals &g = *modGlobals::Globals;

    // Nothing may connect again behind the sequence.
    m_client.Session().StartTimer.stop();
    m_client.SessionHandshake().StartupTimer.stop();

    // The operator is leaving: nothing may go on offering chats once the program has gone.
    step([this] { m_chatAlerts->RemoveAllNotifications(); });
    step([this] { m_client.CloseAllChats(true); });
    // The chat window's own close handling acts only while this is set: closing it below must not
    // leave the chats just closed.
    g.ChatWindowActive = false;

    for (const char *name : kSecondaryWindows) {
        step([name] {
            // Looked up by class, never through the window's accessor, which would make it first.
            closeWindows(QLatin1StringView(name));
        });
    }
    step([this, &g] {
        // In full screen the window's frame says nothing about where it stood; the values from
        // before stay.
        if (isFullScreen())
            return;
        // The place of the window, the size of its content area (what the start-up gives back).
        const QPoint at = geometry().topLeft();
        const QSize content = m_content->size();
        g.WindowTop = at.y();
        g.WindowLeft = at.x();
        g.WindowHeight = content.height();
        if (g.FocusOnChats)
            g.WindowWidthCf = content.width();
        else
            g.WindowWidth = content.width();
    });

    step([this] { m_client.Session().ServerDisconnect(); });

    step([&g] {
        if (!g.DebugMode)
            return;
        closeWindows(QStringLiteral("WindowDebug"));
    });

    // Closing the main window ends the program, whatever other window is still open (a chats list,
    // a dialog): the settings are saved as the event loop ends.
    if (!QGuiApplication::quitOnLastWindowClosed())
        return;
    step([this] {
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows) {
            if (window != this && window->isVisible())
                window->close();
        }
    });
    QCoreApplication::exit(0);
}
