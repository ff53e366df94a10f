/*
 * Builds a menu from a table of named items and appends it to a menu bar; the overload for a
 * braced list copies its items into a vector and calls the other.
 */
#include "ui/common/namedmenu.h"

#include <QMenu>
#include <QMenuBar>

QMenu *AddNamedMenu(QMenuBar *bar, const char *name, const char *title,
                    std::initializer_list<NamedMenuItem> items)
{
    return AddNamedMenu(bar, name, title, std::vector<NamedMenuItem>(items));
}

QMenu *AddNamedMenu(QMenuBar *bar, const char *name, const char *title,
                    const std::vector<NamedMenuItem> &items)
{
    // The bar owns the menu and the menu owns its items, so the caller must not delete the
    // returned pointer.
    auto *menu = new QMenu(QString::fromUtf8(title), bar);
    menu->setObjectName(QString::fromUtf8(name));
    menu->menuAction()->setObjectName(QString::fromUtf8(name));
    for (const NamedMenuItem &spec : items) {
        if (!spec.name) {
            menu->addSeparator();
            continue;
        }
        auto *item = new QAction(QString::fromUtf8(spec.text), menu);
        item->setObjectName(QString::fromUtf8(spec.name));
        item->setShortcut(spec.shortcut);
        // Each window keeps its own shortcuts: the chat window's Ctrl+Q is not the main window's.
        item->setShortcutContext(Qt::WindowShortcut);
        item->setCheckable(spec.checkable);
        menu->addAction(item);
    }
    bar->addMenu(menu);
    return menu;
}
