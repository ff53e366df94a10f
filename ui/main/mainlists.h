#pragma once
// The main window's lists and the commands that work on them: the visitor grid with its commands,
// the sites list with the current site and the operators list with its caption. The dispatcher
// reaches each list through its own interface (SitesListView, VisitorGridView,
// OperatorsListView); the menus and the toolbar reach the grid's commands as VisitorCommands.
#include <QHash>
#include <QObject>
#include <memory>

#include "session/dispatchports.h"
#include "ui/main/windowports.h"

class ChatStarter;
class InvitationDialog;
class ListBox;
class MainWindow;
class QMenu;
class QPoint;
class VisitDetailPane;
class VisitorGridModel;
class clsSite;
class clsVisitor;

class MainLists : public QObject,
                  public SitesListView,
                  public VisitorGridView,
                  public OperatorsListView,
                  public VisitorCommands
{
    Q_OBJECT
public:
    // Installs the grid's model on the window's ListVisitors and binds the lists' events.
    explicit MainLists(MainWindow &window);
    ~MainLists() override;

    // The parts the lists reach; set by the main window's wiring.
    struct Neighbours
    {
        VisitDetailPane *visitDetail = nullptr;
        InvitationDialog *invitation = nullptr;
        ChatStarter *chatStarter = nullptr;
    };
    void SetNeighbours(const Neighbours &neighbours) { m_neighbours = neighbours; }
    VisitorGridModel &GridModel() const { return *m_grid; }

    // ---- Visitor grid
    void FillVisitorGrid(const std::shared_ptr<clsSite> &site);
    void RemoveTimer_Action();
    // ---- Visitor commands
    void ListVisitors_Change();
    // The grid's context menu for the selected row; empty without a current site.
    void ListVisitors_ConstructContextualMenu(QMenu &menu);
    void ListVisitors_ContextualMenuAction(const QString &caption);
    // True when the visit-detail pane must not load the link itself.
    bool HTMLVisitDetail_CancelLoad(const QString &url);
    // ---- Sites list
    void ListSites_Change();
    // ---- Operators list
    // The menu for the selected operator; its item remembers that operator's connection number.
    void ListOperators_ConstructContextualMenu(QMenu &menu);
    // The connection number of the selected operator row; 0 when none.
    qint64 SelectedOperator() const;

    // SitesListView
    void UpdateSitesInList() override;
    void UpdateSiteInList(const std::shared_ptr<clsSite> &site) override;
    int SitesListRowCount() const override;
    void SelectSiteRow(int row) override;
    // VisitorGridView
    void UpdateGridLine(const std::shared_ptr<clsVisitor> &visitor) override;
    void RemoveGridLine(const QString &key) override;
    void FocusVisitorGrid() override;
    void RefillVisitorGrid() override;
    // OperatorsListView
    void UpdateOperatorsList() override;

    // VisitorCommands
    void FillVisitorGrid() override;
    void ShowVisitDetail() override;
    void SendInvite() override;
    void OpenPage() override;
    void OpenReferrer() override;
    void ShowTodaySummary() override;
    void LaunchBrowser(const QString &url) override;

private:
    void bindLists();
    int siteRow(const QString &key);

    MainWindow &w;
    VisitorGridModel *m_grid;
    Neighbours m_neighbours;
    // Case-folded site key to its row of the sites list, which only ever grows or is emptied whole.
    QHash<QString, int> m_siteRows;
    // The visitor count each site's row shows, so that a visitor event touches only the row of
    // the visitor's site.
    QHash<const clsSite *, qint64> m_shownCounts;
};
