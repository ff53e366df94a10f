#pragma once
// What the main window's menus, toolbar and lists need of the windows and parts around them, one
// narrow interface per owner. MainWindow::Wire registers them; tests hand fakes in at the window's
// construction. The server's side of the same windows is in session/dispatchports.h.
#include "ui/lists/listports.h"

// The preferences window.
class PreferencesWindow
{
public:
    virtual ~PreferencesWindow() = default;
    virtual void ShowPreferences() = 0;
};
