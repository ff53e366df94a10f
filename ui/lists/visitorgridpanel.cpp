#include "ui/lists/visitorgridpanel.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QStandardItemModel>

#include <algorithm>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "platform/urlopener.h"
#include "ui/common/listbox.h"
#include "ui/common/widgethelpers.h"
#include "ui/common/windowstacking.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridmodel.h"

namespace {

constexpr int kPageColumn = 2;
constexpr int kReferrerColumn = 8;
// The grid paints once the events have paused this long: longer than the receive pump takes
// between two reads of one burst, short enough that a single event shows at once.
constexpr qint64 kQuietMs = 4;
// Events that keep coming with pauses between them paint at most about twenty times a second: a
// paint of the grid costs several milliseconds, and a site with fifty events a second spent nearly
// half the processor painting after each one.
constexpr qint64 kPaintGapMs = 50;
// A stream of events that never pauses still shows about ten times a second.
constexpr qint64 kMaxHoldMs = 100;

clsGlobals &G()
{
    return *modGlobals::Globals;
}

} // namespace

// ---------------------------------------------------------------- set-up

VisitorGridPanel::VisitorGridPanel(QWidget *content, Neighbours neighbours)
    : QObject(content)
    , m_neighbours(std::move(neighbours))
    , m_list(new ListBox(content))
    , m_grid(new VisitorGridModel(this))
{
    m_list->setObjectName(QStringLiteral("ListVisitors"));
    m_list->setGeometry(231, 31, 568, 430);
    // The view keeps the selection model of its first model; it goes with that model.
    QItemSelectionModel *first = m_list->selectionModel();
    m_list->setModel(m_grid);
    delete first;
    // The header shows the headings alone, never a cell, yet it lays its sections out again for
    // every changed row: a pass per visitor event in a burst of thousands.
    disconnect(m_grid, &QAbstractItemModel::dataChanged, m_list->header(), nullptr);
    m_list->SetColours(Qt::white, QColor(0x11, 0x51, 0xE6), Qt::white);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &VisitorGridPanel::ListVisitors_Change);

    m_list->SetContextMenu([this](QMenu &menu) { ListVisitors_ConstructContextualMenu(menu); });

    m_removeTimer.setObjectName(QStringLiteral("RemoveTimer"));
    m_removeTimer.setInterval(2000);
    connect(&m_removeTimer, &QTimer::timeout, this, &VisitorGridPanel::RemoveTimer_Action);
    // Its first tick finds no leaving row and switches it off.
    m_removeTimer.start();

    m_paintTimer.setSingleShot(true);
    m_paintTimer.setInterval(int(kQuietMs));
    connect(&m_paintTimer, &QTimer::timeout, this, &VisitorGridPanel::paintTimer_Action);
    m_list->viewport()->installEventFilter(this);
}

VisitorGridPanel::~VisitorGridPanel() = default;

void VisitorGridPanel::SetUp()
{
    // The headings live on the list's own rows, which the grid's model stands in front of.
    const QStringList headings{
        QStringLiteral("DNS"),     QStringLiteral("Visit"),    QStringLiteral("On Page"),
        QStringLiteral("Views"),   QStringLiteral("Started"),  QStringLiteral("Last Time"),
        QStringLiteral("Browser"), QStringLiteral("Location"), QStringLiteral("Referrer")};
    m_list->Model()->setColumnCount(int(headings.size()));
    m_list->Model()->setHorizontalHeaderLabels(headings);
    m_list->setHeaderHidden(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->SetColumnWidths(QStringLiteral("250,40,150,45,70,70,80,200,*"));
    // Room for visit and page counts up to six digits and for the date and time the server sends.
    for (int column : {1, 3})
        modGlobals::RoomForText(m_list, column, QStringLiteral("000000"));
    for (int column : {4, 5})
        modGlobals::RoomForText(m_list, column, QStringLiteral("0000-00-00 00:00:00"));
    for (int column : {1, 3})
        m_list->Model()->setHeaderData(column, Qt::Horizontal, int(Qt::AlignRight | Qt::AlignVCenter),
                                       Qt::TextAlignmentRole);
    for (int column : {4, 5})
        m_list->Model()->setHeaderData(column, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    m_list->SetDefaultRowHeight(18);
    m_list->SetSelectionRequired(true);
}

std::optional<QString> VisitorGridPanel::SelectedRowTag() const
{
    const int row = m_list->ListIndex();
    if (row < 0)
        return std::nullopt;
    return m_list->RowTag(row);
}

// ---------------------------------------------------------------- the grid

void VisitorGridPanel::FillVisitorGrid(const std::shared_ptr<clsSite> &site)
{
    m_grid->Grid().Fill(site, modGlobals::Visitors->List());
    // Nothing is selected after a refill.
    m_neighbours.status.EnableMenus();
}

void VisitorGridPanel::RefillVisitorGrid()
{
    const QString key = SelectedRowTag().value_or(QString());
    FillVisitorGrid(G().CurrentSite);
    // Group and departing rows name no visitor, and a visitor who left has no row now.
    const int again = key.isEmpty() ? -1 : m_grid->Grid().IndexOfKey(key);
    if (again >= 0)
        m_list->selectionModel()->setCurrentIndex(
            m_grid->index(again, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void VisitorGridPanel::UpdateGridLine(const std::shared_ptr<clsVisitor> &visitor)
{
    if (!visitor)
        return;
    holdPaints();
    m_grid->Grid().Update(std::shared_ptr<const clsVisitor>(visitor));
    if (G().VisitDetailVisible)
        m_neighbours.visitDetail.FillVisitDetail(visitor);
}

void VisitorGridPanel::holdPaints()
{
    if (m_holding) {
        // The timer is not restarted for every event of a burst, which would cost more than the
        // event: it looks back at the last event when it fires.
        m_lastEventMs = m_heldSince.elapsed();
        if (m_lastEventMs >= kMaxHoldMs)
            releasePaints();
        return;
    }
    if (m_paintDue)
        return;
    m_holding = true;
    m_heldSince.start();
    m_lastEventMs = 0;
    m_paintTimer.start(int(kQuietMs));
    // While held, the list's updates are dropped; the release repaints it whole, which a burst has
    // mostly changed anyway. The whole list, not only its rows: each row that changes group makes
    // the view lay out its heading and scroll bars again, which would repaint them (and the list's
    // background under them) on every turn of the event loop through the burst.
    m_list->setUpdatesEnabled(false);
}

void VisitorGridPanel::paintTimer_Action()
{
    if (!m_holding)
        return;
    const qint64 held = m_heldSince.elapsed();
    // Bytes the session has yet to hand on are more of the burst, however long reading, decrypting
    // and decoding them kept the events apart.
    if (m_neighbours.receiving && m_neighbours.receiving())
        m_lastEventMs = held;
    const qint64 quiet = held - m_lastEventMs;
    const qint64 sincePaint = m_sincePaint.isValid() ? m_sincePaint.elapsed() : kPaintGapMs;
    if ((quiet >= kQuietMs && sincePaint >= kPaintGapMs) || held >= kMaxHoldMs)
        releasePaints();
    else
        m_paintTimer.start(
            int(std::min(std::max(kQuietMs - quiet, kPaintGapMs - sincePaint), kMaxHoldMs - held)));
}

void VisitorGridPanel::releasePaints()
{
    m_paintTimer.stop();
    if (!m_holding)
        return;
    m_holding = false;
    m_paintDue = true;
    m_list->setUpdatesEnabled(true);
}

bool VisitorGridPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == m_list->viewport()) {
        m_paintDue = false;
        m_sincePaint.start();
    }
    return QObject::eventFilter(watched, event);
}

void VisitorGridPanel::RemoveGridLine(const QString &key)
{
    m_grid->Grid().Remove(key);
    // A running timer keeps its time: with visitors leaving more often than every two seconds, a
    // restart on each departure would never let the sweep come.
    if (!m_removeTimer.isActive())
        m_removeTimer.start();
}

void VisitorGridPanel::RemoveTimer_Action()
{
    m_grid->Grid().Sweep();
    m_removeTimer.stop();
}

void VisitorGridPanel::FocusVisitorGrid()
{
    m_list->setFocus();
}

void VisitorGridPanel::FillVisitorGrid()
{
    FillVisitorGrid(G().CurrentSite);
}

// ---------------------------------------------------------------- commands on the selected row

void VisitorGridPanel::ListVisitors_Change()
{
    m_neighbours.status.EnableMenus();
    if (G().VisitDetailVisible)
        ShowVisitDetail();
}

void VisitorGridPanel::ShowVisitDetail()
{
    m_neighbours.visitDetail.ShowVisitDetail();
}

void VisitorGridPanel::ListVisitors_ConstructContextualMenu(QMenu &menu)
{
    if (!G().CurrentSite)
        return;
    if (G().CanInvite)
        menu.addAction(QStringLiteral("Send Invite"));
    menu.addAction(QStringLiteral("Show Visit Detail"));
    const int row = m_list->ListIndex();
    if (row >= 0 && !m_list->Cell(row, kReferrerColumn).isEmpty())
        menu.addAction(QStringLiteral("Open Referrer"));
    menu.addAction(QStringLiteral("Open Current Page"));
    connect(&menu, &QMenu::triggered, this,
            [this](QAction *item) { ListVisitors_ContextualMenuAction(item->text()); });
}

void VisitorGridPanel::ListVisitors_ContextualMenuAction(const QString &caption)
{
    if (caption == QLatin1String("Open Referrer")) {
        OpenReferrer();
    } else if (caption == QLatin1String("Open Current Page")) {
        OpenPage();
    } else if (caption == QLatin1String("Send Invite")) {
        SendInvite();
    } else if (caption == QLatin1String("Show Visit Detail")) {
        G().VisitDetailVisible = true;
        if (m_neighbours.showHideVisitDetail)
            m_neighbours.showHideVisitDetail();
        ShowVisitDetail();
    }
}

void VisitorGridPanel::OpenReferrer()
{
    const int row = m_list->ListIndex();
    if (row < 0)
        return;
    // The visitor's own referrer (the cell may show it cut); a departing row opens what it shows.
    const auto visitor = modGlobals::Visitors->VisitorFromKey(m_list->RowTag(row));
    const QString referrer = visitor ? visitor->Referer : m_list->Cell(row, kReferrerColumn);
    if (!referrer.isEmpty())
        LaunchBrowser(referrer);
}

void VisitorGridPanel::OpenPage()
{
    const int row = m_list->ListIndex();
    const auto &site = G().CurrentSite;
    if (row < 0 || !site)
        return;
    // The visitor's own page address; a departing row no longer names one and opens what it shows.
    const auto visitor = modGlobals::Visitors->VisitorFromKey(m_list->RowTag(row));
    QString page = visitor ? visitor->PageAddress() : m_list->Cell(row, kPageColumn);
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

void VisitorGridPanel::SendInvite()
{
    const int row = m_list->ListIndex();
    if (row < 0)
        return;
    // Group and departing rows name no visitor.
    const auto visitor = modGlobals::Visitors->VisitorFromKey(m_list->RowTag(row));
    if (visitor && m_invitation)
        m_invitation->ShowInvite(visitor);
}

void VisitorGridPanel::LaunchBrowser(const QString &url)
{
    if (url.isEmpty())
        return;
    const auto result = UrlOpener::System().Open(url);
    if (result != UrlOpener::Result::Refused && result != UrlOpener::Result::Failed)
        return;
    // The answer to the operator's double click: over his window, with the keys.
    QWidget *window = m_list->window();
    modGlobals::OpenBoxInFront(window, [title = window->windowTitle()](QWidget *parent) {
        auto *box = new QMessageBox(QMessageBox::NoIcon, title, QStringLiteral("Problem with LaunchURL."),
                                    QMessageBox::Ok, parent);
        box->setTextFormat(Qt::PlainText);
        return box;
    });
}

void VisitorGridPanel::ShowTodaySummary()
{
    if (const auto &site = G().CurrentSite)
        m_neighbours.send(QStringLiteral("@GETDSSITE:") + site->SiteKey);
}
