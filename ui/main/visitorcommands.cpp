// The operator's commands on the visitor grid's selected row, and the links that leave the client.
#include <QMenu>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "platform/urlopener.h"
#include "ui/main/listbox.h"
#include "ui/main/mainlists.h"
#include "ui/main/mainwindow.h"

namespace {

constexpr int kPageColumn = 2;
constexpr int kReferrerColumn = 8;

clsGlobals &G()
{
    return *modGlobals::Globals;
}

} // namespace

void MainLists::ListVisitors_Change()
{
    w.EnableMenus();
    if (G().VisitDetailVisible)
        ShowVisitDetail();
}

void MainLists::ListVisitors_ConstructContextualMenu(QMenu &menu)
{
    if (!G().CurrentSite)
        return;
    if (G().CanInvite)
        menu.addAction(QStringLiteral("Send Invite"));
    menu.addAction(QStringLiteral("Show Visit Detail"));
    const int row = w.ListVisitors->ListIndex();
    if (row >= 0 && !w.ListVisitors->Cell(row, kReferrerColumn).isEmpty())
        menu.addAction(QStringLiteral("Open Referrer"));
    menu.addAction(QStringLiteral("Open Current Page"));
    connect(&menu, &QMenu::triggered, this,
            [this](QAction *item) { ListVisitors_ContextualMenuAction(item->text()); });
}

void MainLists::ListVisitors_ContextualMenuAction(const QString &caption)
{
    if (caption == QLatin1String("Open Referrer")) {
        OpenReferrer();
    } else if (caption == QLatin1String("Open Current Page")) {
        OpenPage();
    } else if (caption == QLatin1String("Send Invite")) {
        SendInvite();
    } else if (caption == QLatin1String("Show Visit Detail")) {
        G().VisitDetailVisible = true;
        w.ShowHideVisitDetail();
        ShowVisitDetail();
    }
}

void MainLists::OpenReferrer()
{
    const int row = w.ListVisitors->ListIndex();
    if (row < 0)
        return;
    // The visitor's own referrer (the cell may show it cut); a departing row opens what it shows.
    const auto visitor = modGlobals::Visitors->VisitorFromKey(w.ListVisitors->RowTag(row));
    const QString referrer = visitor ? visitor->Referer : w.ListVisitors->Cell(row, kReferrerColumn);
    if (!referrer.isEmpty())
        LaunchBrowser(referrer);
}

void MainLists::OpenPage()
{
    const int row = w.ListVisitors->ListIndex();
    const auto &site = G().CurrentSite;
    if (row < 0 || !site)
        return;
    // The visitor's own page address; a departing row no longer names one and opens what it shows.
    const auto visitor = modGlobals::Visitors->VisitorFromKey(w.ListVisitors->RowTag(row));
    QString page = visitor ? visitor->PageAddress() : w.ListVisitors->Cell(row, kPageColumn);
    if (page.isEmpty())
        return;
    // One "/" between the domain and the page, whichever of the two brings it. A domain without a
    // scheme becomes an http address in the link policy.
    QString address = site->Domain;
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    while (page.startsWith(QLatin1Char('/')))
        page.remove(0, 1);
    LaunchBrowser(address + QLatin1Char('/') + page);
}

void MainLists::SendInvite()
{
    const int row = w.ListVisitors->ListIndex();
    if (row < 0)
        return;
    // Group and departing rows name no visitor.
    const auto visitor = modGlobals::Visitors->VisitorFromKey(w.ListVisitors->RowTag(row));
    if (visitor && m_neighbours.invitation)
        m_neighbours.invitation->ShowInvite(visitor);
}

bool MainLists::HTMLVisitDetail_CancelLoad(const QString &url)
{
    // Only web addresses leave the pane for the browser; a link that merely carries "http://"
    // somewhere inside (a file: address with it in its query) is not one. Anything else is left to
    // the pane, which follows only web addresses itself.
    const QString address = url.trimmed();
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return false;
    UrlOpener::System().Open(address);
    return true;
}

void MainLists::LaunchBrowser(const QString &url)
{
    if (url.isEmpty())
        return;
    const auto result = UrlOpener::System().Open(url);
    if (result == UrlOpener::Result::Refused || result == UrlOpener::Result::Failed)
        w.ShowMessageBox(QStringLiteral("Problem with LaunchURL."), {});
}

void MainLists::ShowTodaySummary()
{
    if (const auto &site = G().CurrentSite)
        w.TCPSend(QStringLiteral("@GETDSSITE:") + site->SiteKey);
}
