#pragma once
// What the main window asks of the suggested canned responses window: recompute its suggestions
// for the chat it follows. The main window's chat window port answers it and is handed to the parts
// that ask.

class SuggestedCannedWindow
{
public:
    virtual ~SuggestedCannedWindow() = default;
    // Recomputes the keywords and ranked responses for the chat the window follows; nothing when none.
    virtual void Fill() = 0;
};
