#pragma once
// The dialogs the main window's menus, toolbar and lists open: the invitation for the visitor of a
// grid row and the preferences window. Both are windows of their own (ui/dialogs, ui/settings);
// this gives them what they need of the main window and its session.
#include "ui/main/windowports.h"

class MainWindow;

class MainDialogs : public InvitationDialog, public PreferencesWindow
{
public:
    explicit MainDialogs(MainWindow &window)
        : m_window(window)
    {}

    void ShowInvite(const std::shared_ptr<clsVisitor> &visitor) override;
    void ShowPreferences() override;

private:
    MainWindow &m_window;
};
