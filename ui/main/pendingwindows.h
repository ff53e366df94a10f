#pragma once
// Pending stand-ins for the windows of ui/main/windowports.h that are not built yet; see
// session/pendingneighbours.h.
#include "session/pendingneighbours.h"
#include "ui/main/windowports.h"

class PendingChatStarter : public ChatStarter, public PendingNeighbour
{
public:
    PendingChatStarter()
        : PendingNeighbour("ChatStarter")
    {}
    void StartChat() override { NotBuilt("StartChat"); }
    void StartChatToOperator(qint64) override { NotBuilt("StartChatToOperator"); }
};
