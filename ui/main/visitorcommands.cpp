// The operator's commands on the visitor grid's selected row, and the links that leave the client.
#include <QMenu>

#include "model/modglobals.h"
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
    const QString referrer = w.ListVisitors->Cell(row, kReferrerColumn);
    if (!referrer.isEmpty())
        LaunchBrowser(referrer);
}

void MainLists::OpenPage()
{
    const int row = w.ListVisitors->ListIndex();
    const auto &site = G().CurrentSite;
    if (row < 0 || !site)
        return;
    const QString page = w.ListVisitors->Cell(row, kPageColumn);
    if (page.isEmpty())
        return;
    // The page is joined to the site's domain as it stands; a domain without a scheme becomes an
    // http address in the link policy.
    QString address = site->Domain;
    if (!address.endsWith(QLatin1Char('/')))
        address += QLatin1Char('/');
    LaunchBrowser(address + page);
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
