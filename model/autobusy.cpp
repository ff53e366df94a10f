#include "model/autobusy.h"

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

constexpr int kOnline = 0;
constexpr int kBusy = 1;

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
        // Busy already: the operator's choice, which the rule does not make its own.
        g.AutoBusyStatusChosen = g.MyStatus == kBusy;
        if (setStatus)
            setStatus(kBusy, false);
        g.AutoBusyActive = true;
    }
}

void Release(const SetStatus &setStatus)
{
    auto &g = *modGlobals::Globals;
    if (!g.AutoBusyActive || myChats() >= g.AutoBusyNumber)
        return;
    // Still the rule's busy: nobody chose a status by hand since, and the server set none other.
    if (!g.AutoBusyStatusChosen && g.MyStatus == kBusy && setStatus)
        setStatus(kOnline, false);
    g.AutoBusyActive = false;
    g.AutoBusyStatusChosen = false;
}

void StatusChosen()
{
    auto &g = *modGlobals::Globals;
    if (g.AutoBusyActive)
        g.AutoBusyStatusChosen = true;
}

} // namespace AutoBusy
