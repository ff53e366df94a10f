#pragma once
// The main window's commands: one table (place, kind, name, caption, shortcut, picture, toolbar
// forms, when enabled, handler) from which the menu bar, the toolbar in each of its forms, their
// enabling and the running of a command by name are built. Menu items and toolbar buttons are rows
// of their own, as they carry their own names and captions; rows of the same command share its
// handler. The check marks that mirror settings stay with the window (MainWindow::SetupMenus).
#include <QKeySequence>
#include <QString>
#include <vector>

#include "ui/main/mainwindow.h"

class MainMenuBar;

class MainCommands
{
public:
    // Where a row stands: one of the menu bar's menus, or the toolbar.
    enum class Place { FileMenu, StatusMenu, ViewMenu, GroupByMenu, VisitorMenu, Toolbar };
    enum class Kind { Item, Toggle, Separator, Space, FlexibleSpace };
    // The toolbar's forms a row belongs to: the one built with the toolbar, and the two that
    // switching the view rebuilds behind the status toggles. Menu rows belong to none.
    enum Form : unsigned { NoForm = 0, Designed = 1, VisitorsView = 2, ChatsView = 4, EveryForm = 7 };
    // When a row's item can be used. The selections count in the visitors view only, but for the
    // chats list's.
    enum class When {
        Always,
        // A visitor selected in the grid, on a selected site.
        VisitorOnSite,
        // A visitor selected, and the right to invite.
        Invite,
        // The selected visitor's current page is known.
        Page,
        // The selected visitor came from a referrer.
        Referrer,
        // A chat selected in the chats list that is still open, free or the operator's own, and
        // the right to chat.
        TakeChat,
        // An administrator on a server that has the settings portal.
        SiteAdmin,
        // The right to view reports.
        Reports,
        // The right to view the summary enables the button.
        Summary,
        // The right to view the summary shows the menu item (it is never disabled).
        SummaryShown,
    };
    struct Command
    {
        Place place;
        Kind kind;
        const char *name;
        const char *caption;
        QKeySequence shortcut;
        const char *picture;
        unsigned forms;
        When when;
        // Disabled when its bar is first built, until the window's enabling runs: no shortcut may
        // act on a selection that does not exist yet.
        bool waits;
        // nullptr: the item does nothing of its own. The name is the row's own.
        void (*run)(MainCommands &commands, const QString &name);
    };
    struct Menu
    {
        Place place;
        const char *name;
        const char *title;
    };
    // Every row, menus and toolbar, in the order they are shown.
    static const std::vector<Command> &Table();
    // The menu bar's menus in order.
    static const std::vector<Menu> &Menus();

    // The window's neighbours are read when a command runs: tests replace them after the bars exist.
    MainCommands(MainWindow &window, const MainWindow::Neighbours &neighbours);

    // Wires the bar's items to their rows' handlers and runs the enabling whenever a menu opens.
    void ConnectMenuBar(MainMenuBar &bar);
    // Runs the command a menu item or toolbar button names (the toolbar's clicks come this way);
    // an unknown name, a spacer's or an item without a handler does nothing.
    void RunCommand(const QString &name);
    // Each gated row's item enabled (or shown) by the selections and the operator's rights.
    void EnableMenus();

    // ---- The handlers
    // The status an item or toggle of the status names.
    void SetStatus(const QString &name);
    // Choosing the grouping already set regroups all the same.
    void GroupBy(const QString &name);
    void ToggleVisitDetail();
    void SwitchView(bool focusOnChats);

private:
    bool Enabled(When when) const;

    MainWindow &m_window;
    const MainWindow::Neighbours &m_neighbours;
};
