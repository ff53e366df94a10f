/*
 * Passes each refill request to the installed window, or to a placeholder object that answers with
 * NotBuilt while none is installed.
 */
#include "ui/canned/suggestedcannedport.h"

#include "session/pendingneighbours.h"

namespace {

class PendingSuggestedCanned : public SuggestedCannedWindow, public PendingNeighbour
{
public:
    PendingSuggestedCanned()
        : PendingNeighbour("SuggestedCannedWindow")
    {}
    void Fill() override { NotBuilt("Fill"); }
};

PendingSuggestedCanned pending;
SuggestedCannedWindow *installed = nullptr;

} // namespace

void SuggestedCanned::SetWindow(SuggestedCannedWindow *window)
{
    // Not owned: it must outlive its use here, and nullptr brings the placeholder back.
    installed = window;
}

void SuggestedCanned::Fill()
{
    (installed ? installed : &pending)->Fill();
}

const PendingNeighbour *SuggestedCanned::Pending()
{
    return installed ? nullptr : &pending;
}
