#pragma once
// What the list panels offer the main window's menus and toolbar (VisitorCommands) and what they
// need of the windows around them (the invitation dialog, the chat starter). The main window's
// wiring registers them; ui/main/windowports.h holds the rest of the window's ports.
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
