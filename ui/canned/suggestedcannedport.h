#pragma once
// What the main window asks of the suggested canned responses window: recompute its suggestions
// for the chat it follows. The window installs itself with SuggestedCanned::SetWindow; until then a
// pending stand-in takes the calls and says so once in the debug notes.
class PendingNeighbour;

class SuggestedCannedWindow
{
public:
    virtual ~SuggestedCannedWindow() = default;
    // Recomputes the keywords and ranked responses for the chat the window follows; nothing when none.
    virtual void Fill() = 0;
};

namespace SuggestedCanned {

// nullptr puts the stand-in back.
void SetWindow(SuggestedCannedWindow *window);
void Fill();
// The stand-in while no window is installed; nullptr once one is.
const PendingNeighbour *Pending();

} // namespace SuggestedCanned
