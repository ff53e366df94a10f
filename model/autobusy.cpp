#include "model/autobusy.h"

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

int myChats()
{
    return modGlobals::ChattingVisitors ? modGlobals::ChattingVisitors->MyTotalCurrentChats() : 0;
}

} // namespace

namespace AutoBusy {

void Engage(const SetStatus &setStatus)
{
    auto &g = *modGlobals::Globals;
    if (!g.AutoBusyActive && g.AutoBusy && g.AutoBusyNumber > 0 && myChats() > g.AutoBusyNumber) {
        if (setStatus)
            setStatus(1, false);
        g.AutoBusyActive = true;
    }
}

void Release(const SetStatus &setStatus)
{
    auto &g = *modGlobals::Globals;
    if (g.AutoBusyActive && myChats() < g.AutoBusyNumber) {
        if (setStatus)
            setStatus(0, false);
        g.AutoBusyActive = false;
    }
}

void SessionChatsArrived(const SetStatus &setStatus)
{
    Release(setStatus);
}

} // namespace AutoBusy
