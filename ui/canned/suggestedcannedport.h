#pragma once
// What the main window asks of the suggested canned responses window: recompute its suggestions
// for the chat it follows. The window installs itself with SuggestedCanned::SetWindow; until then
// Fill does nothing but say so once in the debug notes.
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

} // namespace SuggestedCanned
