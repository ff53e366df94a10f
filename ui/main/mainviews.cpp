// The main window's commands around its two views that open other windows: the chats list of the
// selected site for today, and the About window.
#include "ui/main/mainviews.h"

#include "model/clsglobals.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "ui/main/mainwindow.h"
#include "ui/main/windowabout.h"

void MainViews::SetClock(std::function<QDateTime()> now)
{
    // One clock for the views and the history windows they open.
    HistoryDates::SetClock(std::move(now));
}

void MainWindow::ShowChatsList()
{
    const auto site = modGlobals::Globals->CurrentSite;
    if (!site)
        return;
    ChatsListWindow *window = m_neighbours.dispatch.chatsListWindow;
    // The one window follows the selected site and today, whatever it showed before, and asks the
    // server again.
    window->SetForSite(site);
    window->SetForDate(HistoryDates::Now());
    window->RequestData();
}

void MainWindow::ShowAbout()
{
    WindowAbout::ShowWithin(this);
}

void MainWindow::CheckForUpdates(bool)
{
    // Nothing in the program checks for updates.
}
