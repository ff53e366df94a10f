#pragma once
// The main window's lists and the commands that work on them: the visitor grid with its commands,
// the sites list with the current site, the operators list with its caption, and the menu and
// toolbar commands behind MainWindowCommands. The dispatcher reaches the lists through the main
// window's MainWindowViews, which passes them on here.
//
// Windows that other parts of the shell build (invitation, chat, preferences, About, chats list,
// visit detail) are reached through ShellWindows, whose defaults do nothing until they exist.
#include <QHash>
#include <QObject>
#include <memory>

#include "session/dispatchports.h"
#include "ui/main/mainwindowcommands.h"

class MainList;
class MainWindow;
class QMenu;
class QPoint;
class VisitorGridModel;
class clsSite;
class clsVisitor;

class ShellWindows
{
public:
    virtual ~ShellWindows() = default;
    // The invitation dialog for the visitor; the dialog sends the invitation itself.
    virtual void ShowInvite(const std::shared_ptr<clsVisitor> &) {}
    // Takes or opens the chat selected in the chats list.
    virtual void StartChat() {}
    // Starts, or brings forward, a chat with the operator of that connection number.
    virtual void StartChatToOperator(qint64) {}
    virtual void ShowVisitDetail() {}
    // Refills the visit-detail pane when the visitor's row is the selected one.
    virtual void FillVisitDetail(const std::shared_ptr<clsVisitor> &) {}
    virtual void UpdateChatsList() {}
    virtual void ShowChatsList() {}
    virtual void ShowPreferences() {}
    virtual void ShowAbout() {}
    virtual void ShutDown() {}
    virtual void ShowDaySummary(const std::shared_ptr<clsSite> &) {}
    virtual void UpdateFormEvent(const QString &) {}
    virtual void UpdateVisitDetail(const QString &, const QString &) {}
};

class MainLists : public QObject, public MainWindowCommands
{
    Q_OBJECT
public:
    // Installs the grid's model on the window's ListVisitors and binds the lists' events.
    explicit MainLists(MainWindow &window);
    ~MainLists() override;

    void SetShellWindows(ShellWindows *windows);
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

    // ---- What the dispatcher calls (through the window's MainWindowViews)
    void UpdateSitesInList();
    void UpdateSiteInList(const std::shared_ptr<clsSite> &site);
    int SitesListRowCount() const;
    void SelectSiteRow(int row);
    void UpdateGridLine(const std::shared_ptr<clsVisitor> &visitor);
    void RemoveGridLine(const QString &key);
    void UpdateFormEvent(const QString &data);
    void UpdateVisitDetail(const QString &header, const QString &data);
    void UpdateOperatorsList();
    void ShowDaySummary(const std::shared_ptr<clsSite> &site);
    void FocusVisitorGrid();
    void FocusChatsBoard();

    // MainWindowCommands
    void UpdateChatsList() override;
    void FillVisitorGrid() override;
    void ShowVisitDetail() override;
    void SendInvite() override;
    void StartChat() override;
    void OpenPage() override;
    void OpenReferrer() override;
    void ShowTodaySummary() override;
    void ShowChatsList() override;
    void ShowPreferences() override;
    void ShowAbout() override;
    void LaunchBrowser(const QString &url) override;
    void ShutDown() override;

private:
    void bindLists();
    int siteRow(const QString &key);

    MainWindow &w;
    VisitorGridModel *m_grid;
    ShellWindows m_noWindows;
    ShellWindows *m_windows = &m_noWindows;
    // Case-folded site key to its row of the sites list, which only ever grows or is emptied whole.
    QHash<QString, int> m_siteRows;
};
