#pragma once
// Pending stand-ins for the windows of ui/main/windowports.h that are not built yet; see
// session/pendingneighbours.h.
#include "session/pendingneighbours.h"
#include "ui/main/windowports.h"

class PendingInvitationDialog : public InvitationDialog, public PendingNeighbour
{
public:
    PendingInvitationDialog()
        : PendingNeighbour("InvitationDialog")
    {}
    void ShowInvite(const std::shared_ptr<clsVisitor> &) override { NotBuilt("ShowInvite"); }
};

class PendingChatStarter : public ChatStarter, public PendingNeighbour
{
public:
    PendingChatStarter()
        : PendingNeighbour("ChatStarter")
    {}
    void StartChat() override { NotBuilt("StartChat"); }
    void StartChatToOperator(qint64) override { NotBuilt("StartChatToOperator"); }
};

class PendingPreferencesWindow : public PreferencesWindow, public PendingNeighbour
{
public:
    PendingPreferencesWindow()
        : PendingNeighbour("PreferencesWindow")
    {}
    void ShowPreferences() override { NotBuilt("ShowPreferences"); }
};
