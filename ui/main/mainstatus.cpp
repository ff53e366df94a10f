// The operator's status, the marks of the menus and the toolbar that mirror settings, and which
// commands are available.
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "program/client.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/mainwindow.h"

namespace {

// A null item is skipped, so a lookup's result can be passed in unchecked.
void SetEnabled(QAction *item, bool enabled)
{
    if (item)
        item->setEnabled(enabled);
}

} // namespace

void MainWindow::SetStatus(int status, bool fromServer)
{
    auto &globals = *modGlobals::Globals;
    // A change the server ordered is never sent back, and an unchanged status never again.
    if (!fromServer && status != globals.MyStatus)
        m_client.Send(QStringLiteral("@STATUS:") + QString::number(status));
    // Stored only after the comparison above, which needs the old value: going from 1 to 2 by the
    // operator's choice sends "@STATUS:2", while the same change from the server is only stored.
    // The marks are refreshed even when nothing changed.
    globals.MyStatus = status;
    SetupMenus();
}

void MainWindow::SetupMenus()
{
    const auto &globals = *modGlobals::Globals;
    if (!globals.FocusOnChats) {
        if (QAction *button = ToolButton(QStringLiteral("miVisitDetail")))
            button->setChecked(globals.VisitDetailVisible);
    }
    MenuItem(QStringLiteral("miVisitDetail"))->setChecked(globals.VisitDetailVisible);

    // Exactly the current status is marked; a code outside 0 to 3 marks nothing. This also pushes
    // a toggle again that the operator's click has just released.
    const QStringList &items = MainMenuBar::StatusItems();
    // The code indexes both the menu items and the toolbar's toggles, so the two lists must keep
    // the same order.
    for (int code = 0; code < items.size(); ++code) {
        MenuItem(items[code])->setChecked(code == globals.MyStatus);
        if (QAction *button = ToolButton(toolMain::StatusToggles()[code]))
            button->setChecked(code == globals.MyStatus);
    }

    bool grouped = false;
    for (const auto &[name, code] : MainMenuBar::GroupingItems()) {
        // The item with code 0 never counts as current here; its mark is settled after the loop.
        // With grouping 4, miGroupByPage is checked and miGroupByNone is not; with 1 no row
        // matches, so miGroupByNone is checked.
        const bool current = code != 0 && code == globals.CurrentGroupBy;
        MenuItem(name)->setChecked(current);
        grouped = grouped || current;
    }
    // Content grouping (1) and unknown codes have no item of their own.
    MenuItem(QStringLiteral("miGroupByNone"))->setChecked(!grouped);
}

void MainWindow::EnableMenus()
{
    const auto &globals = *modGlobals::Globals;
    const bool visitorsView = !globals.FocusOnChats;

    // Everything starts out false, so without a selected row, or in the chats view, the commands
    // on a visitor end up disabled.
    bool visitDetail = false, invite = false, referrer = false, page = false;
    if (visitorsView) {
        const ListBox *grid = m_grid->List();
        const int row = grid->ListIndex();
        if (row >= 0) {
            visitDetail = globals.CurrentSite != nullptr;
            invite = globals.CanInvite;
            // An empty cell in the selected row means there is nothing to open, so the item stays
            // disabled.
            referrer = !grid->Cell(row, 8).isEmpty();
            page = !grid->Cell(row, 2).isEmpty();
        }
    }

    bool takeChat = false;
    const int chatRow = ListChats->ListIndex();
    if (chatRow >= 0 && modGlobals::ChattingVisitors) {
        const auto chat =
            modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(ListChats->RowTag(chatRow));
        // A chat that is no longer found gives false before its fields are read. For an operator
        // on connection 12, a chat with TalkingToConnection 0 or 12 can be taken, one with 7
        // cannot.
        takeChat = chat && !chat->ChatSession.IsFinishedByVisitor &&
                   (chat->TalkingToConnection == 0 || chat->TalkingToConnection == globals.MyConnection) &&
                   globals.CanChat;
    }

    // The chats view leaves these buttons alone, but the menu items below are set in both views.
    if (visitorsView) {
        SetEnabled(ToolButton(QStringLiteral("miVisitDetail")), visitDetail);
        SetEnabled(ToolButton(QStringLiteral("miSendInvite")), invite);
        SetEnabled(ToolButton(QStringLiteral("miTodaySummary")), globals.CanViewSummary);
    }
    SetEnabled(ToolButton(QStringLiteral("miChatsList")), globals.CanViewReports);
    SetEnabled(MenuItem(QStringLiteral("miVisitDetail")), visitDetail);
    SetEnabled(MenuItem(QStringLiteral("miSendInvite")), invite);
    SetEnabled(MenuItem(QStringLiteral("miOpenReferrer")), referrer);
    SetEnabled(MenuItem(QStringLiteral("miOpenPage")), page);
    MenuItem(QStringLiteral("miShowSummary"))->setVisible(globals.CanViewSummary);
    SetEnabled(MenuItem(QStringLiteral("miSiteProperties")), globals.Admin && globals.Server2018);
    if (visitorsView)
        SetEnabled(ToolButton(QStringLiteral("miChat")), takeChat);
    SetEnabled(MenuItem(QStringLiteral("miChat")), takeChat);
}

void MainWindow::CreateToolbar()
{
    // The form follows FocusOnChats, so that must be set first. ChangeView runs SetupMenus and
    // EnableMenus afterwards, which gives the rebuilt buttons their marks and enabled states.
    m_toolbarMain->Rebuild(modGlobals::Globals->FocusOnChats);
}
