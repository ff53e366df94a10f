#pragma once
// The main window's commands whose work belongs to other parts of the shell (views, visitor and
// chat commands, dialogs, shut-down). Menu items, toolbar buttons and the window's own events reach
// them through this interface; tests record the calls.
#include <QString>

class MainWindowCommands
{
public:
    virtual ~MainWindowCommands() = default;
    // Builds the chats list (docked list or HTML board) for the current view.
    virtual void UpdateChatsList() = 0;
    // Refills the visitor grid for Globals.CurrentSite in the current grouping.
    virtual void FillVisitorGrid() = 0;
    // Fills the visit-detail pane for the selected visitor.
    virtual void ShowVisitDetail() = 0;
    virtual void SendInvite() = 0;
    virtual void StartChat() = 0;
    virtual void OpenPage() = 0;
    virtual void OpenReferrer() = 0;
    virtual void ShowTodaySummary() = 0;
    virtual void ShowChatsList() = 0;
    virtual void ShowPreferences() = 0;
    virtual void ShowAbout() = 0;
    virtual void LaunchBrowser(const QString &url) = 0;
    // Clean-up of the other parts when the main window closes: the window's shut-down runs it after
    // the chats and the listed windows are closed, before the geometry is kept and the session ends.
    virtual void ShutDown() = 0;
};
