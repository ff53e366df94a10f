/*
 * Holds the commands of the main window as one static table of menu items and toolbar buttons,
 * each with its caption, condition and handler. Menu actions are connected straight to their row's
 * handler, while other callers reach the same handlers by command name. Handlers change the shared
 * globals or pass the work to the window and its neighbours. Whether a command may be used is
 * worked out from the selection, the operator's rights and the current view, and is applied to the
 * menus and the toolbar in one pass whenever a connected menu is about to open.
 */
#include "ui/main/maincommands.h"

#include <QMenu>

#include "model/autobusy.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/common/listbox.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"

namespace {

clsGlobals &G()
{
    // Dereferenced without a check, so the globals must exist before a condition is tested or a
    // handler that uses them runs.
    return *modGlobals::Globals;
}

using Command = MainCommands::Command;
using Place = MainCommands::Place;
using Kind = MainCommands::Kind;
using When = MainCommands::When;
using C = MainCommands;
constexpr auto Ctrl = Qt::CTRL;
// Menu rows carry this value because forms are tested for toolbar rows only.
constexpr unsigned kNoForm = MainCommands::NoForm;

// In a menu the name stays null. That is fine as long as the row has no handler and the condition
// Always: ConnectMenuBar, RunCommand and EnableMenus then pass over it before they use the name.
Command Separator(Place place, const char *name = nullptr, unsigned forms = kNoForm)
{
    return {place, Kind::Separator, name, "", {}, nullptr, forms, When::Always, false, nullptr};
}

// Toolbar spacing follows the same rule as a separator: no handler and no condition, so its name
// may even be empty.
Command Gap(Kind kind, const char *name, unsigned forms)
{
    return {Place::Toolbar, kind, name, "", {}, nullptr, forms, When::Always, false, nullptr};
}

// Builds a menu row, with neither picture nor form. The waiting flag is derived from the
// condition, so a new condition that depends on no selection has to be added to the exceptions
// below.
Command Item(Place place, const char *name, const char *caption, QKeySequence shortcut, When when,
             void (*run)(C &, const QString &), Kind kind = Kind::Item)
{
    // An item on a selection waits for the window's enabling.
    const bool waits = when != When::Always && when != When::SiteAdmin && when != When::SummaryShown;
    // For example, miSendInvite with When::Invite gets waits = true, while miAbout with
    // When::Always and miSiteProperties with When::SiteAdmin get false.
    return {place, kind, name, caption, shortcut, nullptr, kNoForm, when, waits, run};
}

// Builds a toolbar row. Unlike in Item, the waiting flag is not derived from the condition but
// given by the row: miVisitDetail passes true, miChat keeps the default false.
Command Button(const char *name, const char *caption, const char *picture, unsigned forms, When when,
               void (*run)(C &, const QString &), Kind kind = Kind::Item, bool waits = false)
{
    return {Place::Toolbar, kind, name, caption, {}, picture, forms, when, waits, run};
}

} // namespace

// Built on the first call and kept for the program's life, so references to its rows stay valid. A
// command may have a menu row and a toolbar row under the same name, as miChat does. Both must
// then share one handler, since RunCommand takes the first match, but their conditions may differ:
// miChatsList is Always in the menu and Reports on the toolbar.
const std::vector<MainCommands::Command> &MainCommands::Table()
{
    // Bits that are combined for a button present in several forms: D | V puts it in the designed
    // form and the visitors view, but not in the chats view.
    constexpr unsigned D = Designed, V = VisitorsView, Ch = ChatsView, All = EveryForm;
    // These handlers capture nothing, as they must to convert to the plain function pointer of a
    // row. The object and the name come in as arguments, which lets one handler serve the four
    // statuses or all the groupings.
    const auto status = [](C &c, const QString &name) { c.SetStatus(name); };
    const auto groupBy = [](C &c, const QString &name) { c.GroupBy(name); };
    const auto visitDetail = [](C &c, const QString &) { c.ToggleVisitDetail(); };
    const auto invite = [](C &c, const QString &) { c.m_neighbours.visitorCommands->SendInvite(); };
    const auto takeChat = [](C &c, const QString &) { c.m_neighbours.chatStarter->StartChat(); };
    const auto summary = [](C &c, const QString &) { c.m_neighbours.visitorCommands->ShowTodaySummary(); };
    const auto chatsList = [](C &c, const QString &) { c.m_window.ShowChatsList(); };
    static const std::vector<Command> table{
        Item(Place::FileMenu, "miAbout", "About Brelvo", {}, When::Always,
             [](C &c, const QString &) { c.m_window.ShowAbout(); }),
        Separator(Place::FileMenu),
        Item(Place::FileMenu, "miPreferences", "Preferences...", Ctrl | Qt::Key_Comma, When::Always,
             [](C &c, const QString &) { c.m_neighbours.preferences->ShowPreferences(); }),
        Item(Place::FileMenu, "miSiteProperties", "Settings Portal...", {}, When::SiteAdmin,
             [](C &c, const QString &) {
                 // The address is read when the item is chosen, not when the table is built, so a
                 // later change of it takes effect.
                 c.m_neighbours.visitorCommands->LaunchBrowser(G().SettingsPortalURL);
             }),
        Separator(Place::FileMenu),
        Item(Place::FileMenu, "FileQuit", "&Quit", Ctrl | Qt::Key_Q, When::Always,
             [](C &c, const QString &) { c.m_window.close(); }),

        Item(Place::StatusMenu, "miStatusOnLine", "On Line", Ctrl | Qt::Key_O, When::Always, status,
             Kind::Toggle),
        Item(Place::StatusMenu, "miStatusBusy", "Busy", Ctrl | Qt::Key_B, When::Always, status, Kind::Toggle),
        Item(Place::StatusMenu, "miStatusBrb", "Be Right Back", Ctrl | Qt::Key_R, When::Always, status,
             Kind::Toggle),
        Item(Place::StatusMenu, "miStatusAway", "Away", Ctrl | Qt::Key_Y, When::Always, status, Kind::Toggle),

        Item(Place::ViewMenu, "miVisitDetail", "Show Visit Detail", Ctrl | Qt::Key_D, When::VisitorOnSite,
             visitDetail, Kind::Toggle),
        Separator(Place::ViewMenu),
        Item(Place::ViewMenu, "miShowSummary", "Show Today Summary", Ctrl | Qt::Key_T, When::SummaryShown,
             summary),
        Item(Place::ViewMenu, "miChatsList", "Show Chats List", Ctrl | Qt::Key_L, When::Always, chatsList),
        Separator(Place::ViewMenu),
        // Listed for the operator's habit; the list has no window of its own.
        Item(Place::ViewMenu, "miCallBacks", "Show Pending Call Backs List", Ctrl | Qt::Key_P, When::Always,
             nullptr),

        Item(Place::GroupByMenu, "miGroupByType", "Visitor Type", {}, When::Always, groupBy, Kind::Toggle),
        Item(Place::GroupByMenu, "miGroupByAlert", "Alert Type", {}, When::Always, groupBy, Kind::Toggle),
        Item(Place::GroupByMenu, "miGroupByPage", "Current Page", {}, When::Always, groupBy, Kind::Toggle),
        Item(Place::GroupByMenu, "miGroupByBrowser", "Browser Type", {}, When::Always, groupBy, Kind::Toggle),
        Item(Place::GroupByMenu, "miGroupByOpsys", "Operating System", {}, When::Always, groupBy,
             Kind::Toggle),
        Item(Place::GroupByMenu, "miGroupByLocation", "Location", {}, When::Always, groupBy, Kind::Toggle),
        Item(Place::GroupByMenu, "miGroupByViews", "Page Views", {}, When::Always, groupBy, Kind::Toggle),
        Item(Place::GroupByMenu, "miGroupByTime", "Time On Site", {}, When::Always, groupBy, Kind::Toggle),
        Separator(Place::GroupByMenu),
        Item(Place::GroupByMenu, "miGroupByNone", "No Grouping", {}, When::Always, groupBy, Kind::Toggle),

        // Ctrl+C takes the selected chat: the menu bar has no Edit menu.
        Item(Place::VisitorMenu, "miSendInvite", "Send Invite...", Ctrl | Qt::Key_I, When::Invite, invite),
        Item(Place::VisitorMenu, "miChat", "Take Chat...", Ctrl | Qt::Key_C, When::TakeChat, takeChat),
        Separator(Place::VisitorMenu),
        Item(Place::VisitorMenu, "miOpenPage", "Open Current Page", {}, When::Page,
             [](C &c, const QString &) { c.m_neighbours.visitorCommands->OpenPage(); }),
        Item(Place::VisitorMenu, "miOpenReferrer", "Open Referrer", {}, When::Referrer,
             [](C &c, const QString &) { c.m_neighbours.visitorCommands->OpenReferrer(); }),

        // The status toggles come first in every form and are never re-created.
        Button("miOnline", "Online", "employee_man.png", All, When::Always, status, Kind::Toggle),
        Button("miBusy", "Busy", "employee_man-item_hide.png", All, When::Always, status, Kind::Toggle),
        Button("miBeRightBack", "BRB", "employee_man-delay.png", All, When::Always, status, Kind::Toggle),
        Button("miAway", "Away", "employee_man-item_show.png", All, When::Always, status, Kind::Toggle),
        Separator(Place::Toolbar, "ToolItem5", D),
        Gap(Kind::Space, "ToolItem2", D),
        Gap(Kind::Space, "sp1", V | Ch),
        Button("miFocusOnVisitors", "Visitors", "man_1-info.png", Ch, When::Always,
               [](C &c, const QString &) { c.SwitchView(false); }),
        Button("miFocusOnChats", "Just Chats", "organization-group.png", D | V, When::Always,
               [](C &c, const QString &) { c.SwitchView(true); }),
        Separator(Place::Toolbar, "ToolItem6", D),
        Gap(Kind::Space, "ToolItem4", D),
        Gap(Kind::Space, "sp2", V),
        Button("miVisitDetail", "Visit Detail", "man_1-info.png", D | V, When::VisitorOnSite, visitDetail,
               Kind::Item, true),
        Button("miSendInvite", "Invite", "quote.png", D | V, When::Invite, invite, Kind::Item, true),
        Button("miChat", "Take Chat", "chat-employee.png", D | V, When::TakeChat, takeChat),
        Separator(Place::Toolbar, "ToolItem7", D),
        Gap(Kind::Space, "ToolItem1", D),
        Gap(Kind::FlexibleSpace, "ToolItem3", D),
        Separator(Place::Toolbar, "ToolItem8", D),
        Gap(Kind::Space, "sp3", V),
        Gap(Kind::FlexibleSpace, "", V),
        Button("miChatsList", "Chats List", "chat-group.png", All, When::Reports, chatsList),
        Button("miTodaySummary", "Summary", "business_report.png", D | V, When::Summary, summary),
    };
    return table;
}

// Ties each menu's place in the table to its name on the menu bar. ConnectMenuBar walks this list,
// so items whose place has no entry here, such as the toolbar's, are not connected by it.
const std::vector<MainCommands::Menu> &MainCommands::Menus()
{
    static const std::vector<Menu> menus{
        {Place::FileMenu, "FileMenu", "&File"},
        {Place::StatusMenu, "miStatus", "My Status"},
        {Place::ViewMenu, "miViewMenu", "View"},
        {Place::GroupByMenu, "miGroupBy", "Group Visitors By"},
        {Place::VisitorMenu, "miVisitorMenu", "Visitor"},
    };
    return menus;
}

MainCommands::MainCommands(MainWindow &window, const MainWindow::Neighbours &neighbours)
    : m_window(window)
    , m_neighbours(neighbours)
{}

// Call it once for a bar: a second call would add a second connection to each action, and a toggle
// would then flip twice per click. The connections end with the window but hold a pointer to this
// object, which must therefore stay alive as long as they can fire.
void MainCommands::ConnectMenuBar(MainMenuBar &bar)
{
    for (const Menu &entry : Menus()) {
        QMenu *menu = bar.Menu(QString::fromUtf8(entry.name));
        if (!menu)
            continue;
        // The menu-enabling event: the enabled states match the selection and rights on opening.
        QObject::connect(menu, &QMenu::aboutToShow, &m_window, [this] { EnableMenus(); });
        for (const Command &row : Table()) {
            if (row.place != entry.place || !row.run)
                continue;
            if (QAction *item = bar.Item(QString::fromUtf8(row.name))) {
                // Handler and name are captured by value because the action fires long after this
                // loop has ended.
                const auto run = row.run;
                const QString name = QString::fromUtf8(row.name);
                QObject::connect(item, &QAction::triggered, &m_window,
                                 [this, run, name] { run(*this, name); });
            }
        }
    }
}

// Runs a command whatever its condition says, since Enabled is not asked here. An unknown name, or
// one whose row has no handler, does nothing.
void MainCommands::RunCommand(const QString &name)
{
    for (const Command &row : Table()) {
        // The handler is tested first because separators in the menus have a null name.
        if (row.run && name == QLatin1String(row.name)) {
            row.run(*this, name);
            return;
        }
    }
}

bool MainCommands::Enabled(When when) const
{
    const auto &globals = G();
    const bool visitorsView = !globals.FocusOnChats;
    const ListBox *grid = m_window.VisitorGrid().List();
    // In the chats view the row is forced to -1, so every condition on a visitor fails there even
    // if the grid still has a selected row.
    const int row = visitorsView ? grid->ListIndex() : -1;
    switch (when) {
    case When::Always:
        return true;
    case When::VisitorOnSite:
        return row >= 0 && globals.CurrentSite != nullptr;
    case When::Invite:
        return row >= 0 && globals.CanInvite;
    case When::Page:
        // The row test comes first, so no cell is read without a selection.
        return row >= 0 && !grid->Cell(row, 2).isEmpty();
    case When::Referrer:
        return row >= 0 && !grid->Cell(row, 8).isEmpty();
    case When::TakeChat: {
        const ListBox *chats = m_window.ListChats();
        const int chatRow = chats->ListIndex();
        // The list can still hold a selected row when there is no chats model to look it up in.
        if (chatRow < 0 || !modGlobals::ChattingVisitors)
            return false;
        const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(chats->RowTag(chatRow));
        // A chat counts when nobody has it or when it is already mine, as StartChat then opens it.
        // With MyConnection 7, a TalkingToConnection of 0 or 7 passes and 9 does not. The chat
        // must also not be finished by the visitor, and the operator needs the right to chat.
        return chat && !chat->ChatSession.IsFinishedByVisitor &&
               (chat->TalkingToConnection == 0 || chat->TalkingToConnection == globals.MyConnection) &&
               globals.CanChat;
    }
    case When::SiteAdmin:
        return globals.Admin && globals.Server2018;
    case When::Reports:
        return globals.CanViewReports;
    case When::Summary:
    // Both ask for the same right; the difference lies in EnableMenus, which hides the
    // SummaryShown item but only greys the Summary button.
    case When::SummaryShown:
        return globals.CanViewSummary;
    }
    return false;
}

// Goes through the whole table, not just the menu being opened, so the toolbar buttons are brought
// up to date as well.
void MainCommands::EnableMenus()
{
    const unsigned form = G().FocusOnChats ? ChatsView : VisitorsView;
    for (const Command &row : Table()) {
        // Rows with the condition Always are left alone, so a state set on them elsewhere survives
        // this pass.
        if (row.when == When::Always || (row.kind != Kind::Item && row.kind != Kind::Toggle))
            continue;
        const QString name = QString::fromUtf8(row.name);
        // A button that the view's form does not show is left as it is.
        if (row.place == Place::Toolbar && !(row.forms & form))
            continue;
        // The place decides where to look, because the menu item and the button of one command can
        // share a name.
        QAction *item = row.place == Place::Toolbar ? m_window.ToolButton(name) : m_window.MenuItem(name);
        if (!item)
            continue;
        if (row.when == When::SummaryShown)
            item->setVisible(Enabled(row.when));
        else
            item->setEnabled(Enabled(row.when));
    }
}

// ---- The handlers

void MainCommands::SetStatus(const QString &name)
{
    // The position in the list is the status itself. Menu items and toolbar toggles have different
    // names, so both lists are searched, and they must keep the same order: position 1 in either
    // one sets status 1.
    int status = MainMenuBar::StatusItems().indexOf(name);
    if (status < 0)
        status = toolMain::StatusToggles().indexOf(name);
    if (status >= 0) {
        m_window.SetStatus(status, false);
        // Reached only for a name found in one of the lists, after the window has been given the
        // status.
        AutoBusy::StatusChosen();
    }
}

void MainCommands::GroupBy(const QString &name)
{
    for (const auto &[item, code] : MainMenuBar::GroupingItems()) {
        if (item == name) {
            // The new grouping is stored before the menus are set up and the grid is filled again.
            // A name that is not among the grouping items changes nothing.
            G().CurrentGroupBy = code;
            m_window.SetupMenus();
            m_neighbours.visitorCommands->FillVisitorGrid();
            return;
        }
    }
}

void MainCommands::ToggleVisitDetail()
{
    auto &globals = G();
    // The flag is flipped before the window shows or hides the detail, and the detail is filled
    // only when it has just become visible.
    globals.VisitDetailVisible = !globals.VisitDetailVisible;
    m_window.ShowHideVisitDetail();
    if (globals.VisitDetailVisible)
        m_neighbours.visitorCommands->ShowVisitDetail();
}

void MainCommands::SwitchView(bool focusOnChats)
{
    // Set before ChangeView, and also read by Enabled and EnableMenus, which take the view from
    // this flag alone.
    G().FocusOnChats = focusOnChats;
    m_window.ChangeView();
}
