#pragma once
// The operator's one main window: the top bar, the sites and operators lists, the visitor grid with
// the visit-detail pane and the docked chats list (or the HTML chats board in the chats-only view),
// the toolbar and the menu bar, and the timers of the lists. It is handed the program's client and
// gives it the window services it needs.
#include <QMainWindow>
#include <QTimer>
#include <functional>
#include <memory>

#include "program/client.h"
#include "session/dispatchports.h"
#include "session/sessionports.h"
#include "ui/common/listbox.h"
#include "ui/main/windowports.h"

class ActCounter;
class ChatAlertsPanel;
class ChatEvents;
class ChatFollowUp;
class ChatTakingPanel;
class ChatWindowLink;
class ChatsListPanel;
class MailSender;
class TranscriptMailer;
class LazyHtmlView;
class MainCommands;
class MainDialogs;
class MainMenuBar;
class OperatorsPanel;
class QFrame;
class QLabel;
class SitesPanel;
class Sleeping;
class SleepWatcher;
class toolMain;
class VisitDetailPane;
class VisitorGridPanel;
class ChatHistory;
class ChatWindowPort;
struct ChatWindowNeighbours;

class MainWindow : public QMainWindow,
                   public SessionWindow,
                   public LoginPrompt,
                   public ChatCoordination,
                   public ProtocolLog,
                   public MainWindowStatus
{
    Q_OBJECT
public:
    struct Neighbours;
    // The window of the program's client. A part named in replaced is taken instead of the
    // window's own (tests hand in recording fakes); the program hands in none.
    explicit MainWindow(Client &client, const Neighbours &replaced, QWidget *parent = nullptr);
    explicit MainWindow(Client &client, QWidget *parent = nullptr);
    // A window with a client of its own (tests and benchmarks).
    MainWindow();
    explicit MainWindow(const Neighbours &replaced);
    ~MainWindow() override;

    // The headless half: session, dispatcher, handshake, profile, web services, translation.
    Client &TheClient() { return m_client; }
    // Sends through the client (its Send); for the window's parts that have no client of their own.
    bool TCPSend(const QString &command);
    // E-mailing a chat's transcript and raising a ticket about it; handed to the chat window and the
    // viewer.
    ChatFollowUp &FollowUp() { return *m_neighbours.followUp; }
    // Where the chat window comes from, for every part that opens or reaches it.
    ChatWindowPort &ChatWindows() { return *m_chatWindows; }
    // The chat events the dispatcher routes, and the take and monitor requests.
    ChatEvents &Events() { return m_client.Events(); }
    // The mail socket of transcript e-mails; its progress shows in the message label.
    MailSender *MailSocket() const { return m_mailSocket; }
    // True when a window of the application whose class is className is open.
    static bool WindowOpen(const QString &className);
    // True from the start of the shut-down sequence on.
    bool ShuttingDown() const { return m_shutDown; }
    // The change-password sheet over this window.
    void ShowChangePassword();

    // ---- The parts around the window, each reached through the interface its owner implements;
    // all are the window's own objects unless a test hands in others at construction.
    struct Neighbours
    {
        MainChatsList *chatsList = nullptr;
        ChatWindowControl *chatWindow = nullptr;
        DispatchPorts dispatch;
        VisitorCommands *visitorCommands = nullptr;
        InvitationDialog *invitation = nullptr;
        ChatStarter *chatStarter = nullptr;
        PreferencesWindow *preferences = nullptr;
        ChatFollowUp *followUp = nullptr;
    };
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
    // Widens the window, as far as its screen has room, until the visitor grid (beside no pane) and
    // the docked chats list (shown already or with the first chat) show all their columns without
    // scrolling sideways; never narrows it.
    // Once a start, when the first session's opening lists are in: a later session (a reconnect)
    // leaves the width as it is, which may be one the operator chose since. A window that shows the
    // board or is minimised then takes its turn when the visitors view shows or it is restored.
    void RoomForLists();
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

    // ---- The commands of the menus and the toolbar (run by item name), and their items
    MainCommands &Commands() { return *m_commands; }
    QAction *MenuItem(const QString &name) const;
    QAction *ToolButton(const QString &name) const;

    // SessionWindow
    void ShowMainWindow() override;
    void SizeWindow() override;
    void CloseMainWindow() override;
    void DisplayServerMessage(const QString &message, const QString &explanation,
                              std::function<void()> dismissed) override;
    void AskTrustCertificate(const QString &message, const QString &fingerprint, const QString &trustedBefore,
                             bool byItself, std::function<void(bool)> answered) override;
    void ClearSessionLists() override;
    void SetOperatorsCaption(const QString &text) override;
    void SetConnectionStatus(const QString &text) override;

    // LoginPrompt
    void AskLogin(std::function<void(bool)> done) override;

    // ChatCoordination
    void StopWaitingTimer() override;

    // ProtocolLog
    void ShowLog() override;
    void AddSentRow(const QString &text, bool select) override;
    void AddReceivedRow(const QString &text) override;

    // ---- Controls
    MainMenuBar *MenuBar() const { return m_menuBar; }
    toolMain *ToolbarMain() const { return m_toolbarMain; }
    // The area below the menu bar and the toolbar that the panes are laid out in.
    QWidget *Content() const { return m_content; }
    QLabel *lblStatus() const { return m_lblStatus; }
    QLabel *lblMessage() const { return m_lblMessage; }
    ListBox *ListChats() const { return m_listChats; }
    // The chats board of the chats-only view, like the visit-detail pane's view. WebEngine's
    // start-up is slow, so the views are made only once the login line has gone out (or a session
    // has ended without one); until then their holders keep what the window sets on them. View()
    // makes a view at once where the real one is needed.
    LazyHtmlView *HTMLChatsList() const { return m_htmlChatsList.get(); }
    QFrame *SeparatorChats() const { return m_separatorChats; }
    // Ticks while chats wait (the session keeps its start, shut-down and receive timers, the
    // handshake its hello watchdog and start-up timer, the visitor grid its sweep).
    QTimer &WaitingTimer() { return m_waitingTimer; }

    // True while the operator drags the splitter.
    bool SplitterActive() const { return m_splitterActive; }
    // Sleep and wake of the computer; made when the window first opens, for its whole life.
    SleepWatcher *MonitorSleep() const { return m_monitorSleep; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ListBox *m_listChats = nullptr;
    std::unique_ptr<LazyHtmlView> m_htmlChatsList;
    QFrame *m_separatorChats = nullptr;
    QTimer m_waitingTimer;
    // From the login line: a server that is slow to send the opening lists, or sends none, does
    // not leave the views unmade.
    static constexpr int kHtmlViewsLatestMs = 5000;
    QTimer m_htmlViewsLatest;
    void Layout();
    void CreateControls();
    void CreatePanes();
    void Event_Open();
    void ShutDown();
    // Makes the HTML views from the event loop, after whatever is on the way out now: once the
    // session has had its opening lists and sent "@STARTEVENTS", when a session ends or a message
    // stops the start (no server, a refused login), or when a logged-in session has had no lists
    // for kHtmlViewsLatestMs. Until then nothing between the start and the opening lists waits for
    // WebEngine.
    void MakeHtmlViewsSoon();
    // The one place where the window's parts and neighbours are registered with each other.
    void Wire();
    void TakeReplaced(const Neighbours &replaced);

    MainWindow(std::unique_ptr<Client> own, Client *shared, const Neighbours &replaced, QWidget *parent);

    // Declared first: a client of the window's own outlives everything that reaches it.
    std::unique_ptr<Client> m_ownClient;
    Client &m_client;
    MainMenuBar *m_menuBar = nullptr;
    toolMain *m_toolbarMain = nullptr;
    QWidget *m_content = nullptr;
    QFrame *m_fillTop = nullptr;
    QFrame *m_fillTree = nullptr;
    QLabel *m_lblStatus = nullptr;
    QLabel *m_lblMessage = nullptr;
    QFrame *m_separatorTop = nullptr;
    QFrame *m_separatortree = nullptr;
    bool m_splitterActive = false;
    // The first session's opening lists are in.
    bool m_listsIn = false;
    // RoomForLists has had its one turn: the window was widened, or had the room already.
    bool m_roomForListsTaken = false;
    SleepWatcher *m_monitorSleep = nullptr;
    MailSender *m_mailSocket = nullptr;
    std::unique_ptr<Sleeping> m_sleeping;
    std::unique_ptr<VisitDetailPane> m_visitDetail;
    VisitorGridPanel *m_grid = nullptr;
    SitesPanel *m_sites = nullptr;
    OperatorsPanel *m_operators = nullptr;
    std::unique_ptr<ChatHistory> m_history;
    // The chats list or board, the notifications with the badge and the sounds, and taking chats.
    ChatAlertsPanel *m_chatAlerts = nullptr;
    ChatsListPanel *m_chatsList = nullptr;
    ChatTakingPanel *m_chatTaking = nullptr;
    std::unique_ptr<ChatWindowLink> m_chatWindowLink;
    // His keys and clicks in any window of the client: the answer to his take comes as his act
    // while he has done nothing since.
    ActCounter *m_acts = nullptr;
    Neighbours m_neighbours;
    // Opens the chat window with what it needs of this window.
    std::unique_ptr<ChatWindowPort> m_chatWindows;
    ChatWindowNeighbours chatWindowNeighbours();
    std::unique_ptr<TranscriptMailer> m_transcriptMailer;
    std::unique_ptr<ChatFollowUp> m_followUp;
    bool m_opened = false;
    bool m_shutDown = false;
    std::unique_ptr<MainDialogs> m_dialogs;
    std::unique_ptr<MainCommands> m_commands;
};
