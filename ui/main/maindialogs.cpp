#include "ui/main/maindialogs.h"

#include "program/client.h"
#include "session/serversession.h"
#include "ui/chat/chatwindowport.h"
#include "ui/dialogs/windowinvite.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowpreferences.h"

namespace {

// The send routine as the dialogs take it: true when the command was written.
std::function<bool(const QString &)> sendRoutine(MainWindow &w)
{
    return [&w](const QString &command) { return w.TheClient().Send(command); };
}

} // namespace

void MainDialogs::ShowInvite(const std::shared_ptr<clsVisitor> &visitor)
{
    WindowInvite::ShowFor(&m_window, visitor, sendRoutine(m_window));
}

void MainDialogs::ShowPreferences()
{
    MainWindow &w = m_window;
    WindowPreferences::Neighbours n;
    n.loginCancelled = [&w] { return w.TheClient().Session().LastLoginCancelled(); };
    n.shuttingDown = [&w] { return w.ShuttingDown(); };
    n.reconnect = [&w] {
        // Ends the session; the start timer connects again with the settings just saved.
        w.TheClient().Session().ServerDisconnect();
        w.TheClient().Session().EnableStartTimer();
    };
    // An open chat window offers the responses as the operator has just edited them.
    n.responsesChanged = [&w] { w.ChatWindows().MyCannedResponsesChanged(); };
    WindowPreferences::ShowWithin(&w, n);
}
