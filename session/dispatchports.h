#pragma once
// What the dispatcher and the handshake need of their neighbours, one narrow interface per
// neighbour. Every method has an empty default body, so a neighbour that does not exist yet is
// simply an instance of the interface itself: its commands are routed and then do nothing. The
// windows replace these as they are built; tests use recording fakes.
#include <QString>
#include <functional>
#include <memory>

class clsSite;
class clsUploadedFile;
class clsVisitor;
class ChatCoordination;
class ProtocolLog;
class SessionShell;

// The connection itself: sending, ending the session and the session's timers.
class SessionControl
{
public:
    virtual ~SessionControl() = default;
    virtual void TCPSend(const QString &command) = 0;
    virtual void ServerDisconnect() = 0;
    // The next tick connects anew (silently, or through the login dialog when AutoLogin is off).
    virtual void EnableStartTimer() = 0;
    // The next tick closes the main window, which ends the program.
    virtual void EnableShutdownTimer() = 0;
    // True from the start of a connect sequence until the server has sent "@CONNECTED".
    virtual bool TCPInitialConnecting() const = 0;
    // "@CONNECTED": socket errors count from here on.
    virtual void SessionEstablished() = 0;
    // The session's own window services; any of them may be null.
    virtual SessionShell *Shell() const = 0;
    virtual ChatCoordination *Chats() const = 0;
    virtual ProtocolLog *Log() const = 0;
};

// The main window's lists, panes, menus and status as the server's data changes them.
class MainWindowViews
{
public:
    virtual ~MainWindowViews() = default;
    // Sites list.
    virtual void UpdateSitesInList() {}
    virtual void UpdateSiteInList(const std::shared_ptr<clsSite> &) {}
    virtual int SitesListRowCount() const { return 0; }
    // Selecting a row makes its site clsGlobals::CurrentSite and refills the visitor grid.
    virtual void SelectSiteRow(int) {}
    // Visitor grid and visit detail.
    virtual void UpdateGridLine(const std::shared_ptr<clsVisitor> &) {}
    virtual void RemoveGridLine(const QString &) {}
    virtual void UpdateFormEvent(const QString &) {}
    virtual void UpdateVisitDetail(const QString &, const QString &) {}
    // Operators list and its caption.
    virtual void UpdateOperatorsList() {}
    // The day-summary window, shown within the main window with that site's page.
    virtual void ShowDaySummary(const std::shared_ptr<clsSite> &) {}
    // Keyboard focus.
    virtual void FocusVisitorGrid() {}
    virtual void FocusChatsBoard() {}
    // Menus, labels, status.
    virtual void EnableMenus() {}
    virtual void EnableSiteProperties() {}
    virtual void ClearMessageLabel() {}
    // The operator's status (0 online … 3 away). Unless fromServer, a changed status is sent.
    virtual void SetStatus(int, bool) {}
    // A plain message box, window-modal and non-blocking; dismissed runs once it is closed.
    virtual void ShowMessageBox(const QString &, std::function<void()> dismissed)
    {
        if (dismissed)
            dismissed();
    }
};

// The chat events of the main window: chat requests, transfers, monitoring, chat text, typing,
// previews, files, surveys, wrap-up and the notifications that offer chats.
class ChatEvents
{
public:
    virtual ~ChatEvents() = default;
    virtual void AlreadyChattingError(const QString &) {}
    virtual void EndChat(const QString &) {}
    virtual void MonitorAccepted(const QString &) {}
    virtual void MonitorOperatorClosed(const QString &) {}
    virtual void NewChat(const QString &, bool) {}
    virtual void NewMonitorRequest(const QString &) {}
    virtual void NewTransfer(const QString &) {}
    virtual void NotificationChatRemove(qint64) {}
    virtual void NotificationShow(const QString &) {}
    virtual void StartChatAccepted(const QString &) {}
    virtual void UpdateChatFileUpload(const QString &, const QString &) {}
    virtual void UpdateChatMonitoredText(const QString &, const QString &) {}
    virtual void UpdateChatPreview(const QString &, const QString &) {}
    virtual void UpdateChatText(qint64, const QString &) {}
    virtual void UpdateChatTextFromClient(qint64, const QString &) {}
    virtual void UpdateChatTyping(const QString &, const QString &) {}
    virtual void UpdateChatWhisperFromOperator(const QString &, const QString &) {}
    virtual void UpdateChatWrapUp(const QString &, const QString &) {}
    virtual void UpdateCurrentChatPrevLines(const QString &, const QString &) {}
    virtual void UpdateLinkFromClient(qint64, const QString &) {}
    virtual void UpdatePreChatSurvey(const QString &, const QString &) {}
    virtual void UpdatePreviousChats(const QString &, const QString &) {}
    virtual void UploadComplete(const QString &) {}
    // The session has ended: nothing asked of the server in it is still awaited.
    virtual void SessionEnded() {}
};

// The chat history windows.
class HistoryWindows
{
public:
    virtual ~HistoryWindows() = default;
    // "@CHATS": one site's chats of one day for the chats-list window.
    virtual void ChatsListReceived(const QString &, const QString &) {}
    // "@PREVCHAT": shows the previous-chat viewer within the main window, then fills it.
    virtual void ShowPreviousChat(const QString &, const QString &) {}
};

// The operator's profile and the settings the server sends during a session.
class ServerSentSettings
{
public:
    virtual ~ServerSentSettings() = default;
    virtual void UpdateServerSentSettings(const QString &) {}
    virtual void UpdateNamedUser(const QString &) {}
};

// The server's web services.
class WebFetches
{
public:
    virtual ~WebFetches() = default;
    // Fetches the canned responses and the documents list; done runs once both replies are in
    // (or have failed).
    virtual void GetServerCannedResponses(std::function<void()> done)
    {
        if (done)
            done();
    }
    // One document's details, brought into the documents list; done gets it, or null.
    virtual void GetUploadedFile(const QString &, std::function<void(std::shared_ptr<clsUploadedFile>)> done)
    {
        if (done)
            done(nullptr);
    }
    // The session has ended: what is still on its way for it must not reach the next one.
    virtual void SessionEnded() {}
};

// The handshake words, routed by the dispatcher (session/handshake.h implements it).
class HandshakeSteps
{
public:
    virtual ~HandshakeSteps() = default;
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
