#pragma once
// Menus of named items: the menu, its menu action and every item carry the given names as object
// names, so that a window finds them by name. Shortcuts act in the item's own window.
#include <QKeySequence>
#include <initializer_list>
#include <vector>

class QMenu;
class QMenuBar;

struct NamedMenuItem
{
    const char *name; // nullptr: a separator
    const char *text;
    QKeySequence shortcut = {};
    bool checkable = false;
};

// Appends a menu titled title to bar, with the items in order.
QMenu *AddNamedMenu(QMenuBar *bar, const char *name, const char *title,
                    std::initializer_list<NamedMenuItem> items);
// The same, for items gathered at run time (a window's command table).
QMenu *AddNamedMenu(QMenuBar *bar, const char *name, const char *title,
                    const std::vector<NamedMenuItem> &items);
