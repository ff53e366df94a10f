#include "ui/main/mainmenubar.h"

#include <QMenu>

#include "ui/common/namedmenu.h"

namespace {

constexpr auto Ctrl = Qt::CTRL;

} // namespace

MainMenuBar::MainMenuBar(QWidget *parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MainMenuBar"));
    const NamedMenuItem separator{nullptr, nullptr};

    AddNamedMenu(this, "FileMenu", "&File",
                 {{"miAbout", "About Brelvo", {}, false},
                  separator,
                  {"miPreferences", "Preferences...", QKeySequence(Ctrl | Qt::Key_Comma), false},
                  {"miSiteProperties", "Settings Portal...", {}, false},
                  separator,
                  {"FileQuit", "&Quit", QKeySequence(Ctrl | Qt::Key_Q), false}});
    Item(QStringLiteral("FileQuit"))->setMenuRole(QAction::QuitRole);
    // "About" and "Preferences" stay in the File menu on every platform.
    Item(QStringLiteral("miAbout"))->setMenuRole(QAction::NoRole);
    Item(QStringLiteral("miPreferences"))->setMenuRole(QAction::NoRole);

    AddNamedMenu(this, "miStatus", "My Status",
                 {{"miStatusOnLine", "On Line", QKeySequence(Ctrl | Qt::Key_O), true},
                  {"miStatusBusy", "Busy", QKeySequence(Ctrl | Qt::Key_B), true},
                  {"miStatusBrb", "Be Right Back", QKeySequence(Ctrl | Qt::Key_R), true},
                  {"miStatusAway", "Away", QKeySequence(Ctrl | Qt::Key_Y), true}});

    AddNamedMenu(this, "miViewMenu", "View",
                 {{"miVisitDetail", "Show Visit Detail", QKeySequence(Ctrl | Qt::Key_D), true},
                  separator,
                  {"miShowSummary", "Show Today Summary", QKeySequence(Ctrl | Qt::Key_T), false},
                  {"miChatsList", "Show Chats List", QKeySequence(Ctrl | Qt::Key_L), false},
                  separator,
                  {"miCallBacks", "Show Pending Call Backs List", QKeySequence(Ctrl | Qt::Key_P), false}});

    AddNamedMenu(this, "miGroupBy", "Group Visitors By",
                 {{"miGroupByType", "Visitor Type", {}, true},
                  {"miGroupByAlert", "Alert Type", {}, true},
                  {"miGroupByPage", "Current Page", {}, true},
                  {"miGroupByBrowser", "Browser Type", {}, true},
                  {"miGroupByOpsys", "Operating System", {}, true},
                  {"miGroupByLocation", "Location", {}, true},
                  {"miGroupByViews", "Page Views", {}, true},
                  {"miGroupByTime", "Time On Site", {}, true},
                  separator,
                  {"miGroupByNone", "No Grouping", {}, true}});

    // Ctrl+C takes the selected chat: the menu bar has no Edit menu.
    AddNamedMenu(this, "miVisitorMenu", "Visitor",
                 {{"miSendInvite", "Send Invite...", QKeySequence(Ctrl | Qt::Key_I), false},
                  {"miChat", "Take Chat...", QKeySequence(Ctrl | Qt::Key_C), false},
                  separator,
                  {"miOpenPage", "Open Current Page", {}, false},
                  {"miOpenReferrer", "Open Referrer", {}, false}});

    // These wait for the main window's enabling, so that no shortcut acts on a selection that
    // does not exist yet.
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
    static const QStringList names{QStringLiteral("miVisitDetail"), QStringLiteral("miSendInvite"),
                                   QStringLiteral("miChat"), QStringLiteral("miOpenPage"),
                                   QStringLiteral("miOpenReferrer")};
    return names;
}

const QStringList &MainMenuBar::StatusItems()
{
    static const QStringList names{QStringLiteral("miStatusOnLine"), QStringLiteral("miStatusBusy"),
                                   QStringLiteral("miStatusBrb"), QStringLiteral("miStatusAway")};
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
