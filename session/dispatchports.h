#pragma once
// What the dispatcher and the handshake need of their neighbours, one narrow interface per owner:
// each window or part implements its own and the main window's wiring registers it
// (MainWindow::Wire). A port nobody set stays null: the dispatcher skips what it would have asked
// of it and leaves one debug note per port; tests use recording fakes.
#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class clsChattingVisitor;
class clsSite;
class clsUploadedFile;
class clsVisitor;
class MainChatsList;
class ProtocolLog;
class SessionWindow;

// The connection itself: sending, ending the session and the session's timers.
class SessionControl
{
public:
    virtual ~SessionControl() = default;
    // True when a connected socket took the command.
    virtual bool TCPSend(const QString &command) = 0;
    virtual void ServerDisconnect() = 0;
    // The next tick connects anew (silently, or through the login dialog when AutoLogin is off).
    virtual void EnableStartTimer() = 0;
    // The next tick closes the main window, which ends the program.
    virtual void EnableShutdownTimer() = 0;
    // True from the start of a connect sequence until the server has sent "@CONNECTED".
    virtual bool TCPInitialConnecting() const = 0;
    // "@CONNECTED": socket errors count from here on.
    virtual void SessionEstablished() = 0;
    // "@STARTEVENTS" has gone out: the opening lists are in and the session runs.
    virtual void OpeningDone() = 0;
    // The session's own window services; any of them may be null.
    virtual SessionWindow *Shell() const = 0;
    virtual MainChatsList *ChatsList() const = 0;
    virtual ProtocolLog *Log() const = 0;
};

// The sites list of the main window.
class SitesListView
{
public:
    virtual ~SitesListView() = default;
    virtual void UpdateSitesInList() = 0;
    virtual void UpdateSiteInList(const std::shared_ptr<clsSite> &site) = 0;
    // After a visitor event, which changes at most the visitor count of the visitor's own site. A
    // list that cannot update one site's count updates them all.
    virtual void UpdateSiteCountInList(const std::shared_ptr<clsSite> &site) = 0;
    virtual int SitesListRowCount() const = 0;
    // Selecting a row makes its site clsGlobals::CurrentSite and refills the visitor grid.
    virtual void SelectSiteRow(int row) = 0;
};

// The visitor grid of the main window.
class VisitorGridView
{
public:
    virtual ~VisitorGridView() = default;
    virtual void UpdateGridLine(const std::shared_ptr<clsVisitor> &visitor) = 0;
    virtual void RemoveGridLine(const QString &key) = 0;
    virtual void FocusVisitorGrid() = 0;
    // Refills the grid for the current site after a full visitor list, keeping the selected
    // visitor selected when it is still there.
    virtual void RefillVisitorGrid() = 0;
};

// The visit-detail pane.
class VisitDetailView
{
public:
    virtual ~VisitDetailView() = default;
    // "@FV": visit key TAB form TAB field TAB value.
    virtual void UpdateFormEvent(const QString &data) = 0;
    // "@VISITDETAIL" and "@VISITDETAILCHAT".
    virtual void UpdateVisitDetail(const QString &header, const QString &data) = 0;
    // A chat's received visit detail took its visitor's new page while the chat window is open.
    virtual void ChatVisitDetailGrew(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
};

// The operators list of the main window and its caption.
class OperatorsListView
{
public:
    virtual ~OperatorsListView() = default;
    virtual void UpdateOperatorsList() = 0;
};

// The main window itself: menus, labels, status, the chats board's focus and its message box.
class MainWindowStatus
{
public:
    virtual ~MainWindowStatus() = default;
    virtual void FocusChatsBoard() = 0;
    virtual void EnableMenus() = 0;
    virtual void EnableSiteProperties() = 0;
    virtual void ClearMessageLabel() = 0;
    // The operator's status (0 online … 3 away). Unless fromServer, a changed status is sent.
    virtual void SetStatus(int status, bool fromServer) = 0;
    // A plain message box the session raises by itself (the server refused), non-blocking and
    // modal over no window, leaving the keyboard where the operator types; dismissed runs once it
    // is closed.
    virtual void ShowMessageBox(const QString &text, std::function<void()> dismissed) = 0;
};

// Chats offered to the operator: requests, monitor requests, transfers and the notifications that
// offer them.
class ChatRequestEvents
{
public:
    virtual ~ChatRequestEvents() = default;
    virtual void NewChat(const QString &data, bool accepted) = 0;
    virtual void NewMonitorRequest(const QString &data) = 0;
    virtual void NewTransfer(const QString &data) = 0;
    virtual void NotificationShow(const QString &data) = 0;
    virtual void NotificationChatRemove(qint64 connection) = 0;
};

// A chat taken or monitored here, its records and its end.
class ChatTakeEvents
{
public:
    virtual ~ChatTakeEvents() = default;
    virtual void StartChatAccepted(const QString &data) = 0;
    virtual void MonitorAccepted(const QString &data) = 0;
    virtual void AlreadyChattingError(const QString &data) = 0;
    virtual void EndChat(const QString &data) = 0;
    virtual void UpdateCurrentChatPrevLines(const QString &header, const QString &data) = 0;
    virtual void UpdatePreviousChats(const QString &header, const QString &data) = 0;
    virtual void UpdatePreChatSurvey(const QString &header, const QString &data) = 0;
    virtual void UpdateChatWrapUp(const QString &header, const QString &data) = 0;
    virtual void UpdateChatPreview(const QString &header, const QString &data) = 0;
    // A chat of this operator's went to another operator or back to the queue: nothing he types
    // may go into it any more.
    virtual void ChatGoneFromOperator(const std::shared_ptr<clsChattingVisitor> &chat) = 0;
    // The session's first chats list after a lost connection gave him chats that now wait for him
    // and were never told of (beganToWait), and still has in the queue chats whose request notice
    // told of them before the loss (toldBefore).
    virtual void ChatsGivenBack(const std::vector<std::shared_ptr<clsChattingVisitor>> &beganToWait,
                                const std::vector<std::shared_ptr<clsChattingVisitor>> &toldBefore) = 0;
    // The session has ended: takes asked for in it are no longer awaited, and no notice of its chats
    // stays.
    virtual void SessionEnded() = 0;
};

// The conversation of a chat: its text, links, whispers, typing and a monitor's end.
class ChatTextEvents
{
public:
    virtual ~ChatTextEvents() = default;
    virtual void UpdateChatText(qint64 connection, const QString &data) = 0;
    virtual void UpdateChatTextFromClient(qint64 connection, const QString &data) = 0;
    virtual void UpdateLinkFromClient(qint64 connection, const QString &data) = 0;
    virtual void UpdateChatMonitoredText(const QString &word, const QString &data) = 0;
    virtual void UpdateChatWhisperFromOperator(const QString &header, const QString &data) = 0;
    virtual void UpdateChatTyping(const QString &word, const QString &data) = 0;
    virtual void MonitorOperatorClosed(const QString &data) = 0;
};

// Files of a chat.
class ChatFileEvents
{
public:
    virtual ~ChatFileEvents() = default;
    virtual void UploadComplete(const QString &data) = 0;
    virtual void UpdateChatFileUpload(const QString &header, const QString &data) = 0;
};

// The chats list window of one site and day: one window for the whole program, made on first use.
class ChatsListWindow
{
public:
    virtual ~ChatsListWindow() = default;
    virtual void SetForSite(const std::shared_ptr<clsSite> &site) = 0;
    virtual void SetForDate(const QDateTime &date) = 0;
    // Shows the "Requesting Data For" row, asks the server for the chats of that site and day, and
    // shows the window.
    virtual void RequestData() = 0;
    // "@CHATS": one site's chats of one day.
    virtual void ChatsListReceived(const QString &header, const QString &data) = 0;
};

// The previous-chat viewer.
class PreviousChatWindow
{
public:
    virtual ~PreviousChatWindow() = default;
    // "@PREVCHAT": shows the viewer within the main window, then fills it.
    virtual void ShowPreviousChat(const QString &header, const QString &data) = 0;
};

// The day-summary window.
class DaySummaryWindow
{
public:
    virtual ~DaySummaryWindow() = default;
    // Makes site the one the window shows, shows the window within the main window and renders the
    // site's summary of the day. Every summary that arrives shows it again, also the answers to the
    // window's own requests for other days.
    virtual void ShowDaySummary(const std::shared_ptr<clsSite> &site) = 0;
};

// The operator's profile and the settings the server sends during a session.
class ServerSentSettings
{
public:
    virtual ~ServerSentSettings() = default;
    virtual void UpdateServerSentSettings(const QString &data) = 0;
    virtual void UpdateNamedUser(const QString &data) = 0;
};

// The server's web services.
class WebFetches
{
public:
    virtual ~WebFetches() = default;
    // Fetches the canned responses and the documents list; done runs once both replies are in
    // (or have failed).
    virtual void GetServerCannedResponses(std::function<void()> done) = 0;
    // One document's details, brought into the documents list; done gets it, or null.
    virtual void GetUploadedFile(const QString &hashedFileName,
                                 std::function<void(std::shared_ptr<clsUploadedFile>)> done) = 0;
    // The session has ended: what is still on its way for it must not reach the next one.
    virtual void SessionEnded() = 0;
};

// The handshake words, routed by the dispatcher (session/handshake.h implements it).
class HandshakeSteps
{
public:
    virtual ~HandshakeSteps() = default;
    // The socket is connected: the server must say hello within the watchdog's time.
    virtual void SocketConnected() {}
    virtual void TLSHello() = 0;
    virtual void Hello(const QString &data) = 0;
    // Stores the session values and sends the login line.
    virtual void UpdateSessionInfo(const QString &data) = 0;
    virtual void Connected() = 0;
    // Asks for every site's record.
    virtual void GetSites(const QString &data) = 0;
    // True once the server's version was refused: no later frame of the session is handled.
    virtual bool Refused() const = 0;
    virtual void SessionEnded() = 0;
};

// Every neighbour of the dispatcher but the connection and the handshake, which register
// themselves. A null member is a port nobody takes.
struct DispatchPorts
{
    SitesListView *sitesList = nullptr;
    VisitorGridView *visitorGrid = nullptr;
    VisitDetailView *visitDetail = nullptr;
    OperatorsListView *operatorsList = nullptr;
    MainWindowStatus *status = nullptr;
    ChatRequestEvents *chatRequests = nullptr;
    ChatTakeEvents *chatTaking = nullptr;
    ChatTextEvents *chatText = nullptr;
    ChatFileEvents *chatFiles = nullptr;
    ChatsListWindow *chatsListWindow = nullptr;
    PreviousChatWindow *previousChat = nullptr;
    DaySummaryWindow *daySummary = nullptr;
    ServerSentSettings *serverSettings = nullptr;
    WebFetches *webFetches = nullptr;
};
