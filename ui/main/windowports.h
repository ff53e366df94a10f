#pragma once
// What the main window's menus, toolbar and lists need of the windows and parts around them, one
// narrow interface per owner. MainWindow::Wire registers them; tests hand fakes in at the window's
// construction. The server's side of the same windows is in session/dispatchports.h.
#include <QString>
#include <memory>

class clsVisitor;

// The work of the visitor grid behind menu items and toolbar buttons (the visitor list implements
// it).
class VisitorCommands
{
public:
    virtual ~VisitorCommands() = default;
    // Refills the visitor grid for Globals.CurrentSite in the current grouping.
    virtual void FillVisitorGrid() = 0;
    // Fills the visit-detail pane for the selected visitor.
    virtual void ShowVisitDetail() = 0;
    virtual void SendInvite() = 0;
    virtual void OpenPage() = 0;
    virtual void OpenReferrer() = 0;
    virtual void ShowTodaySummary() = 0;
    virtual void LaunchBrowser(const QString &url) = 0;
};

// The invitation dialog.
class InvitationDialog
{
public:
    virtual ~InvitationDialog() = default;
    // Opens the dialog for the visitor; the dialog sends the invitation itself.
    virtual void ShowInvite(const std::shared_ptr<clsVisitor> &visitor) = 0;
};

// Starting chats from the main window.
class ChatStarter
{
public:
    virtual ~ChatStarter() = default;
    // Takes or opens the chat selected in the chats list.
    virtual void StartChat() = 0;
    // Starts, or brings forward, a chat with the operator of that connection number.
    virtual void StartChatToOperator(qint64 connection) = 0;
};

// The preferences window.
class PreferencesWindow
{
public:
    virtual ~PreferencesWindow() = default;
    virtual void ShowPreferences() = 0;
};
