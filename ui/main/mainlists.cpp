// The lists' set-up and events, and the visitor grid.
#include "ui/main/mainlists.h"

#include <QLabel>
#include <QMenu>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "ui/main/lazyhtmlview.h"
#include "ui/main/listbox.h"
#include "ui/main/mainwindow.h"
#include "ui/main/visitdetailpane.h"
#include "ui/main/visitorgridmodel.h"

namespace {

clsGlobals &G()
{
    return *modGlobals::Globals;
}

// A context menu that does not wait: its choice arrives as an event, so server frames keep being
// handled while it is open.
void PopUp(ListBox *list, const QPoint &at, const std::function<void(QMenu &)> &build)
{
    auto *menu = new QMenu(list);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    build(*menu);
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    menu->popup(list->viewport()->mapToGlobal(at));
}

} // namespace

// ---------------------------------------------------------------- set-up

MainLists::MainLists(MainWindow &window)
    : QObject(&window)
    , w(window)
    , m_grid(new VisitorGridModel(this))
{
    // The view keeps the selection model of its first model; it goes with that model.
    QItemSelectionModel *first = w.ListVisitors->selectionModel();
    w.ListVisitors->setModel(m_grid);
    delete first;
    bindLists();
}

MainLists::~MainLists() = default;

void MainLists::bindLists()
{
    w.ListVisitors->SetColours(Qt::white, QColor(0x11, 0x51, 0xE6), Qt::white);
    // The left column's lists mark the selected row only with a slightly darker grey.
    w.ListSites->SetColours(QColor(0xE6, 0xE6, 0xE6), QColor(0xDC, 0xDC, 0xDC));
    w.ListOperators->SetColours(QColor(0xE6, 0xE6, 0xE6), QColor(0xDC, 0xDC, 0xDC));

    connect(w.ListVisitors->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainLists::ListVisitors_Change);
    connect(w.ListSites->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainLists::ListSites_Change);
    connect(&w.RemoveTimer, &QTimer::timeout, this, &MainLists::RemoveTimer_Action);

    w.ListVisitors->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w.ListVisitors, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopUp(w.ListVisitors, at, [this](QMenu &menu) { ListVisitors_ConstructContextualMenu(menu); });
    });
    w.ListOperators->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w.ListOperators, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        PopUp(w.ListOperators, at, [this](QMenu &menu) { ListOperators_ConstructContextualMenu(menu); });
    });
    w.HTMLVisitDetail->SetCancelLoad([this](const QString &url) { return HTMLVisitDetail_CancelLoad(url); });
}

// ---------------------------------------------------------------- visitor grid

void MainLists::FillVisitorGrid(const std::shared_ptr<clsSite> &site)
{
    m_grid->Grid().Fill(site, modGlobals::Visitors->List());
    // Nothing is selected after a refill.
    w.EnableMenus();
}

void MainLists::RefillVisitorGrid()
{
    const int row = w.ListVisitors->ListIndex();
    const QString key = row >= 0 ? w.ListVisitors->RowTag(row) : QString();
    FillVisitorGrid(G().CurrentSite);
    // Group and departing rows name no visitor, and a visitor who left has no row now.
    const int again = key.isEmpty() ? -1 : m_grid->Grid().IndexOfKey(key);
    if (again >= 0)
        w.ListVisitors->selectionModel()->setCurrentIndex(
            m_grid->index(again, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void MainLists::UpdateGridLine(const std::shared_ptr<clsVisitor> &visitor)
{
    if (!visitor)
        return;
    m_grid->Grid().Update(*visitor);
    if (G().VisitDetailVisible && m_neighbours.visitDetail)
        m_neighbours.visitDetail->FillVisitDetail(visitor);
}

void MainLists::RemoveGridLine(const QString &key)
{
    m_grid->Grid().Remove(key);
    // A running timer keeps its time: with visitors leaving more often than every two seconds, a
    // restart on each departure would never let the sweep come.
    if (!w.RemoveTimer.isActive())
        w.RemoveTimer.start();
}

void MainLists::RemoveTimer_Action()
{
    m_grid->Grid().Sweep();
    w.RemoveTimer.stop();
}

// ---------------------------------------------------------------- focus and commands

void MainLists::FocusVisitorGrid()
{
    w.ListVisitors->setFocus();
}

void MainLists::FillVisitorGrid()
{
    FillVisitorGrid(G().CurrentSite);
}

void MainLists::ShowVisitDetail()
{
    if (m_neighbours.visitDetail)
        m_neighbours.visitDetail->ShowVisitDetail();
}
