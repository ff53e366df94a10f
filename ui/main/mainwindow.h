#pragma once
// The operator's one main window: the top bar, the sites and operators lists, the visitor grid with
// the visit-detail pane and the docked chats list (or the HTML chats board in the chats-only view),
// the toolbar and the menu bar, and the timers of the lists and of automatic away.
#include <QMainWindow>
#include <QTimer>
#include <QTreeView>
#include <functional>

class HtmlView;
class MainMenuBar;
class MainWindowCommands;
class QFrame;
class QLabel;
class QStandardItemModel;
class toolMain;

// A list of the main window. Lists with a required selection keep their selected row when a
// click lands below the last row.
class MainList : public QTreeView
{
    Q_OBJECT
public:
    explicit MainList(QWidget *parent = nullptr);
    QStandardItemModel *Model() const { return m_model; }
    void SetSelectionRequired(bool required) { m_selectionRequired = required; }
    void SetDefaultRowHeight(int height);
    // Column widths as "250,40,*": pixels, or "*" for the width the numbered columns leave.
    void SetColumnWidths(const QString &widths);
    // The selected row, or -1 (the list's ListIndex).
    int ListIndex() const;
    QString Cell(int row, int column) const;
    QString RowTag(int row) const;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;

private:
    QStandardItemModel *m_model;
    bool m_selectionRequired = false;
};

class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The open main window; nullptr before it is made and after it has closed. The program makes
    // exactly one (a second main window in the same run would start with stale timers).
    static MainWindow *Instance();

    // ---- Where the work of later parts of the shell goes (tests record it).
    void SetCommands(MainWindowCommands *commands) { m_commands = commands; }
    // Where the window's commands to the server go. Nothing is sent while no sink is set.
    void SetCommandSink(std::function<void(const QString &)> sink) { m_commandSink = std::move(sink); }
    void TCPSend(const QString &command);

    // ---- Layout
    // Sizes the window so that its content area (below the menu bar and toolbar) is size.
    void ResizeContent(const QSize &size);
    void SetupWindow();
    void SizeWindow();
    void ShowHideVisitDetail();
    // Applies Globals.FocusOnChats, which the caller has set.
    void ChangeView();
    // The splitter, in content coordinates.
    bool Window_MouseDown(int x, int y);
    void Window_MouseDrag(int x, int y);
    void Window_MouseUp(int x, int y);

    // ---- Status and menus
    void SetStatus(int status, bool fromServer);
    void SetupMenus();
    void EnableMenus();
    // Keeps the items behind the status toggles and rebuilds the rest for the current view.
    void CreateToolbar();

    // ---- Commands of the menus and the toolbar, by item name
    void MenuItem_Action(const QString &name);
    void ToolbarMain_Action(const QString &name);
    QAction *MenuItem(const QString &name) const;
    QAction *ToolButton(const QString &name) const;

    // ---- Controls
    MainMenuBar *MenuBar = nullptr;
    toolMain *ToolbarMain = nullptr;
    QWidget *Content = nullptr;
    QFrame *FillTop = nullptr;
    QFrame *FillTree = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblMessage = nullptr;
    QLabel *lblOperators = nullptr;
    QLabel *lblOperators1 = nullptr;
    MainList *ListSites = nullptr;
    MainList *ListOperators = nullptr;
    MainList *ListVisitors = nullptr;
    MainList *ListChats = nullptr;
    QWidget *RectVisitDetail = nullptr;
    HtmlView *HTMLVisitDetail = nullptr;
    HtmlView *HTMLChatsList = nullptr;
    QFrame *SeparatorTop = nullptr;
    QFrame *SeparatorChats = nullptr;
    QFrame *Separatortree = nullptr;

    // ---- Timers of the window (the session keeps its own)
    QTimer StartupTimer;
    QTimer RemoveTimer;
    QTimer WaitingTimer;
    QTimer InactiveTimer;
    QTimer TLSHelloTimer;
    QTimer PasswordChangeTimer;

    bool SplitterActive = false;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void CreatePanes();
    void Event_Open();
    void ShutDown();
    void RemoveTimer_Action();

    MainWindowCommands *m_commands = nullptr;
    std::function<void(const QString &)> m_commandSink;
    bool m_shutDown = false;
};
