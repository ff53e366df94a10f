#pragma once
// The visitor grid of the main window with the commands on its selected row: invite, visit detail,
// the visitor's page and referrer, and the day's summary of the current site. The dispatcher
// reaches the grid as VisitorGridView; the menus and the toolbar reach its commands as
// VisitorCommands.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "session/dispatchports.h"
#include "ui/lists/listports.h"

class ListBox;
class QMenu;
class VisitDetailPane;
class VisitorGridModel;
class clsSite;
class clsVisitor;

class VisitorGridPanel : public QObject, public VisitorGridView, public VisitorCommands
{
    Q_OBJECT
public:
    struct Neighbours
    {
        // The window's menus follow the selection.
        MainWindowStatus &status;
        VisitDetailPane &visitDetail;
        std::function<bool(const QString &command)> send;
        // Shows or hides the visit-detail pane after Globals.VisitDetailVisible changed.
        std::function<void()> showHideVisitDetail;
        // Whether the session holds received bytes it has not handed on: a burst goes on.
        std::function<bool()> receiving;
    };

    // Makes the grid ("ListVisitors") on content with its model.
    VisitorGridPanel(QWidget *content, Neighbours neighbours);
    ~VisitorGridPanel() override;

    // The invitation dialog of Send Invite; the window's wiring registers it.
    void SetInvitation(InvitationDialog *invitation) { m_invitation = invitation; }
    // Headings, column widths and row height, once the settings are loaded.
    void SetUp();

    ListBox *List() const { return m_list; }
    VisitorGridModel &GridModel() const { return *m_grid; }
    // The sweep of departing rows, two seconds after the first of them.
    QTimer &RemoveTimer() { return m_removeTimer; }
    // The tag of the selected row; nothing while no row is selected.
    std::optional<QString> SelectedRowTag() const;

    void FillVisitorGrid(const std::shared_ptr<clsSite> &site);
    void RemoveTimer_Action();
    void ListVisitors_Change();
    // The grid's context menu for the selected row; empty without a current site.
    void ListVisitors_ConstructContextualMenu(QMenu &menu);
    void ListVisitors_ContextualMenuAction(const QString &caption);

    // VisitorGridView
    void UpdateGridLine(const std::shared_ptr<clsVisitor> &visitor) override;
    void RemoveGridLine(const QString &key) override;
    void FocusVisitorGrid() override;
    void RefillVisitorGrid() override;

    // VisitorCommands
    void FillVisitorGrid() override;
    void ShowVisitDetail() override;
    void SendInvite() override;
    void OpenPage() override;
    void OpenReferrer() override;
    void ShowTodaySummary() override;
    void LaunchBrowser(const QString &url) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A burst of visitor events arrives over many turns of the event loop; the grid paints once
    // after it (or every kMaxHoldMs while it lasts) instead of after every turn.
    void holdPaints();
    void releasePaints();
    void paintTimer_Action();

    Neighbours m_neighbours;
    InvitationDialog *m_invitation = nullptr;
    ListBox *m_list;
    VisitorGridModel *m_grid;
    QTimer m_removeTimer;
    QTimer m_paintTimer;
    QElapsedTimer m_heldSince;
    // When the last event of the held burst came, on m_heldSince.
    qint64 m_lastEventMs = 0;
    // Since the grid last painted; invalid before its first paint.
    QElapsedTimer m_sincePaint;
    bool m_holding = false;
    // After a release the grid paints before it is held again.
    bool m_paintDue = false;
};
