/*
 * Builds the menu bar from the command table and answers lookups on it by object name. The
 * constructor walks the menus and, for each, gathers the table rows of the same place in table
 * order. It then sets the platform roles and disables the rows that wait for a selection. The
 * static lists are derived once from the same table, except the grouping codes, which are written
 * out here.
 */
#include "ui/main/mainmenubar.h"

#include <QMenu>

#include "ui/common/namedmenu.h"
#include "ui/main/maincommands.h"

MainMenuBar::MainMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MainMenuBar"));
    using Kind = MainCommands::Kind;
    for (const MainCommands::Menu &menu : MainCommands::Menus()) {
        std::vector<NamedMenuItem> items;
        for (const MainCommands::Command &row : MainCommands::Table()) {
            // A separator goes in with a null name, so no lookup can find it by its row's name.
            if (row.place == menu.place)
                items.push_back({row.kind == Kind::Separator ? nullptr : row.name, row.caption, row.shortcut,
                                 row.kind == Kind::Toggle});
        }
        AddNamedMenu(this, menu.name, menu.title, items);
    }
    // Item is used unchecked here, so these three names must stay rows of the table.
    Item(QStringLiteral("FileQuit"))->setMenuRole(QAction::QuitRole);
    // "About" and "Preferences" stay in the File menu on every platform.
    Item(QStringLiteral("miAbout"))->setMenuRole(QAction::NoRole);
    Item(QStringLiteral("miPreferences"))->setMenuRole(QAction::NoRole);

    for (const QString &name : EnabledByWindowOnly())
        Item(name)->setEnabled(false);
}

QAction *MainMenuBar::Item(const QString &name) const
{
    return findChild<QAction *>(name);
}

QMenu *MainMenuBar::Menu(const QString &name) const
{
    return findChild<QMenu *>(name, Qt::FindDirectChildrenOnly);
}

const QStringList &MainMenuBar::EnabledByWindowOnly()
{
    static const QStringList names = [] {
        QStringList waiting;
        for (const MainCommands::Command &row : MainCommands::Table()) {
            // Toolbar rows are left out because the constructor looks up each name on this bar and
            // uses the result unchecked.
            if (row.place != MainCommands::Place::Toolbar && row.waits)
                waiting << QString::fromUtf8(row.name);
        }
        return waiting;
    }();
    return names;
}

const QStringList &MainMenuBar::StatusItems()
{
    // MainWindow::SetupMenus takes a position in this list as the status code, so reordering the
    // status rows of the table changes which item gets marked.
    static const QStringList names = [] {
        QStringList items;
        for (const MainCommands::Command &row : MainCommands::Table()) {
            if (row.place == MainCommands::Place::StatusMenu)
                items << QString::fromUtf8(row.name);
        }
        return items;
    }();
    return names;
}

const QList<QPair<QString, int>> &MainMenuBar::GroupingItems()
{
    static const QList<QPair<QString, int>> items{
        {QStringLiteral("miGroupByType"), 3},  {QStringLiteral("miGroupByAlert"), 2},
        {QStringLiteral("miGroupByPage"), 4},  {QStringLiteral("miGroupByBrowser"), 5},
        {QStringLiteral("miGroupByOpsys"), 6}, {QStringLiteral("miGroupByLocation"), 7},
        {QStringLiteral("miGroupByViews"), 8}, {QStringLiteral("miGroupByTime"), 9},
        {QStringLiteral("miGroupByNone"), 0}};
    return items;
}
