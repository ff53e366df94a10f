#pragma once
// The operator's one main window: the top bar, the sites and operators lists, the visitor grid with
// the visit-detail pane and the docked chats list (or the HTML chats board in the chats-only view),
// the toolbar and the menu bar, and the timers of the lists and of automatic away. It owns the
// server session and gives it the window services it needs.
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>
#include <type_traits>

#include "session/dispatchports.h"
#include "session/sessionports.h"
#include "ui/common/listbox.h"
#include "ui/main/windowports.h"

class AutoAway;
class ChatFollowUp;
class MailSender;
class TranscriptMailer;
class Handshake;
class LazyHtmlView;
class MainChats;
class MainDialogs;
class MainMenuBar;
class OperatorsPanel;
class OperatorProfile;
class QFrame;
class QLabel;
class ServerDispatcher;
class ServerSession;
class SitesPanel;
class Sleeping;
class SleepWatcher;
class toolMain;
class VisitDetailPane;
class VisitorGridPanel;
class ChatHistory;
class WebServices;
class TranslationService;

class MainWindow : public QMainWindow,
                   public SessionWindow,
                   public LoginPrompt,
                   public ChatCoordination,
                   public ProtocolLog,
                   public MainWindowStatus
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The open main window; nullptr before it is made and after it has closed. The program makes
    // exactly one (a second main window in the same run would start with stale timers).
    static MainWindow *Instance();

    ServerSession &Session() { return *session; }
    ServerDispatcher &Dispatcher() { return *dispatcher; }
    Handshake &SessionHandshake() { return *handshake; }
    // The one way to send a command to the server; true when a connected socket took it.
    bool TCPSend(const QString &command);
    // Tests read what the window sends here instead of the session's socket. A sink that returns
    // bool says whether the command counts as written (false: as if not connected); one that
    // returns nothing takes every command.
    template<typename Sink> void SetCommandSink(Sink sink)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Sink &, const QString &>>)
            m_commandSink = [sink = std::move(sink)](const QString &command) mutable {
                sink(command);
                return true;
            };
        else
            m_commandSink = std::move(sink);
    }
    // E-mailing a chat's transcript and raising a ticket about it; registered for the chat window and
    // the viewer (ChatFollowUps::Get).
    ChatFollowUp &FollowUp() { return *followUp; }
    // The translation web service the chat window sends translated chats' texts through.
    TranslationService &Translation() { return *translation; }
    // The mail socket of transcript e-mails; its progress shows in lblMessage.
    MailSender *MailSocket = nullptr;
    // True when a window of the application whose class is className is open.
    static bool WindowOpen(const QString &className);
    // True from the start of the shut-down sequence on.
    bool ShuttingDown() const { return m_shutDown; }
    // The change-password sheet over this window.
    void ShowChangePassword();

    // ---- The parts around the window, each reached through the interface its owner implements.
    // Built parts are the window's own objects; the others are pending stand-ins until they are
    // built.
    struct Neighbours
    {
        MainChatsList *chatsList = nullptr;
        ChatWindowControl *chatWindow = nullptr;
        DispatchPorts dispatch;
        VisitorCommands *visitorCommands = nullptr;
        InvitationDialog *invitation = nullptr;
        ChatStarter *chatStarter = nullptr;
        PreferencesWindow *preferences = nullptr;
    };
    const Neighbours &Wiring() const { return m_neighbours; }
    // The names of the neighbours that are still pending stand-ins, sorted.
    QStringList PendingNeighbours() const;
    // Changes some neighbours (tests put recording fakes in) and registers them all again.
    void Rewire(const std::function<void(Neighbours &)> &change);
    // The list panels: sites, operators, the visitor grid with its commands, the visit detail.
    SitesPanel &Sites() { return *m_sites; }
    OperatorsPanel &Operators() { return *m_operators; }
    VisitorGridPanel &VisitorGrid() { return *m_grid; }
    VisitDetailPane &VisitDetail() { return *m_visitDetail; }

    // ---- Layout
    // Sizes the window so that its content area (below the menu bar and toolbar) is size.
    void ResizeContent(const QSize &size);
    void SetupWindow();
    void ShowHideVisitDetail();
    // Applies Globals.FocusOnChats, which the caller has set.
    void ChangeView();
    // The chats list window on the selected site and today; nothing without a selected site.
    void ShowChatsList();
    // The single About window in front of this one.
    void ShowAbout();
    void CheckForUpdates(bool);
    // The splitter, in content coordinates.
    bool Window_MouseDown(int x, int y);
    void Window_MouseDrag(int x, int y);
    void Window_MouseUp(int x, int y);

    // ---- Status and menus (the dispatcher reaches them as MainWindowStatus)
    void SetStatus(int status, bool fromServer) override;
    void SetupMenus();
    void EnableMenus() override;
    void EnableSiteProperties() override;
    void ClearMessageLabel() override;
    void ShowMessageBox(const QString &text, std::function<void()> dismissed) override;
    void FocusChatsBoard() override;
    // Keeps the items behind the status toggles and rebuilds the rest for the current view.
    void CreateToolbar();

    // ---- Commands of the menus and the toolbar, by item name
    void MenuItem_Action(const QString &name);
    void ToolbarMain_Action(const QString &name);
    QAction *MenuItem(const QString &name) const;
    QAction *ToolButton(const QString &name) const;

    // SessionWindow
    void ShowMainWindow() override;
    void SizeWindow() override;
    void CloseMainWindow() override;
    void DisplayServerMessage(const QString &message, const QString &explanation,
                              std::function<void()> dismissed) override;
    void AskTrustCertificate(const QString &message, const QString &fingerprint,
                             std::function<void(bool)> answered) override;
    void ClearSessionLists() override;
    void SetOperatorsCaption(const QString &text) override;
    void SetConnectionStatus(const QString &text) override;

    // LoginPrompt
    void AskLogin(std::function<void(bool)> done) override;

    // ChatCoordination
    void StopWaitingTimer() override;
    void CloseAllChats(bool close) override;

    // ProtocolLog
    void ShowLog() override;
    void AddSentRow(const QString &text, bool select) override;
    void AddReceivedRow(const QString &text) override;

    // ---- Controls
    // The chats list or board, the notifications, the badge and the sounds; the chat events.
    MainChats *Chats = nullptr;
    MainMenuBar *MenuBar = nullptr;
    toolMain *ToolbarMain = nullptr;
    QWidget *Content = nullptr;
    QFrame *FillTop = nullptr;
    QFrame *FillTree = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblMessage = nullptr;
    ListBox *ListChats = nullptr;
    // The chats board of the chats-only view, like the visit-detail pane's view. WebEngine's
    // start-up is slow, so the views are made only once the login line has gone out (or a session
    // has ended without one); until then their holders keep what the window sets on them. View()
    // makes a view at once where the real one is needed.
    std::unique_ptr<LazyHtmlView> HTMLChatsList;
    QFrame *SeparatorTop = nullptr;
    QFrame *SeparatorChats = nullptr;
    QFrame *Separatortree = nullptr;

    // ---- Timers of the window. The session keeps its start, shut-down and receive timers, the
    // handshake its hello watchdog and start-up timer, the visitor grid its sweep.
    QTimer WaitingTimer;
    QTimer PasswordChangeTimer;

    bool SplitterActive = false;

    // Sleep and wake of the computer; made when the window first opens, for its whole life.
    SleepWatcher *MonitorSleep = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Layout();
    void CreateControls();
    void CreatePanes();
    void Event_Open();
    void ShutDown();
    // Makes the HTML views from the event loop, after whatever is on the way out now: once the
    // login line has gone out, or when a session ends or a message stops the start without one
    // (no server). Until then nothing on the start's path waits for WebEngine.
    void MakeHtmlViewsSoon();
    // The one place where the window's parts and neighbours are registered with each other.
    void Wire();

    std::unique_ptr<ServerSession> session;
    std::unique_ptr<ServerDispatcher> dispatcher;
    std::unique_ptr<Handshake> handshake;
    std::unique_ptr<OperatorProfile> operatorProfile;
    std::unique_ptr<WebServices> webServices;
    std::unique_ptr<TranslationService> translation;
    std::unique_ptr<AutoAway> autoAway;
    std::unique_ptr<Sleeping> sleeping;
    std::unique_ptr<VisitDetailPane> m_visitDetail;
    VisitorGridPanel *m_grid = nullptr;
    SitesPanel *m_sites = nullptr;
    OperatorsPanel *m_operators = nullptr;
    std::unique_ptr<ChatHistory> m_history;
    Neighbours m_neighbours;
    std::unique_ptr<TranscriptMailer> transcriptMailer;
    std::unique_ptr<ChatFollowUp> followUp;
    std::function<bool(const QString &)> m_commandSink;
    bool opened = false;
    bool m_shutDown = false;
    std::unique_ptr<MainDialogs> m_dialogs;
};
