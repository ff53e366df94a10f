/*
 * Takes the place of the session, the windows and the web fetches, so that code under test runs
 * without a network or a screen. RecordingNeighbours fills the ports and RecordingHandshake the
 * handshake steps; given the neighbours' list, the handshake writes into the same sequence. Most
 * overrides only append an entry and return, and a few do nothing. Dialog callbacks and held fetch
 * answers are kept until the test runs them, which lets it choose what happens in between. Texts
 * and numbers are written out in an entry, while objects appear as a fixed word, a key or an
 * address.
 */
#pragma once
// Recording stand-ins for everything the dispatcher and the handshake call: the connection and
// every neighbour window. Each call is written to one list as "Name(arg|arg)", in call order, so
// that a test compares the whole effect of a frame with one expected list.
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "model/chattingvisitor.h"
#include "model/visitor.h"
#include "session/dispatchports.h"
#include "session/sessionports.h"

// Since one object stands behind all these interfaces, an override can serve more than one caller,
// and entries from different windows stay in one order. Its state is public: a test sets the flags
// and hooks directly before it feeds frames in.
class RecordingNeighbours : public SessionControl,
                            public SessionWindow,
                            public ChatCoordination,
                            public MainChatsList,
                            public ProtocolLog,
                            public SitesListView,
                            public VisitorGridView,
                            public VisitDetailView,
                            public OperatorsListView,
                            public MainWindowStatus,
                            public ChatRequestEvents,
                            public ChatTakeEvents,
                            public ChatTextEvents,
                            public ChatFileEvents,
                            public ChatsListWindow,
                            public PreviousChatWindow,
                            public DaySummaryWindow,
                            public ServerSentSettings,
                            public WebFetches
{
public:
    // Every port of the dispatcher taken by this recorder.
    DispatchPorts Ports()
    {
        // The ports point at this recorder and do not own it, so it has to outlive whatever they
        // are given to.
        DispatchPorts p;
        p.sitesList = this;
        p.visitorGrid = this;
        p.visitDetail = this;
        p.operatorsList = this;
        p.status = this;
        p.chatRequests = this;
        p.chatTaking = this;
        p.chatText = this;
        p.chatFiles = this;
        p.chatsListWindow = this;
        p.previousChat = this;
        p.daySummary = this;
        p.serverSettings = this;
        p.webFetches = this;
        return p;
    }
    // The windows' ports only: server settings and web fetches stay unset.
    DispatchPorts WindowPorts()
    {
        // Starts from the full set and clears two, so a port added to Ports() is set here as well
        // unless it is cleared below.
        DispatchPorts p = Ports();
        p.serverSettings = nullptr;
        p.webFetches = nullptr;
        return p;
    }

    // The main record. Calls with an empty override leave nothing here, and neither do received
    // rows, so an expected list need not name them.
    QStringList calls;
    // The bare commands, for tests that look only at what goes to the server. TCPSend with
    // "@LEAVE:7" adds "@LEAVE:7" here and "TCPSend(@LEAVE:7)" to calls.
    QStringList sent;
    QStringList receivedRows;
    bool initialConnecting = false;
    // What SitesListRowCount() answers. UpdateSitesInList() does not change it, so a test that
    // needs rows sets the number itself.
    int sitesRows = 0;
    // Dialogs stay open until the test dismisses them, unless autoDismiss.
    bool autoDismiss = false;
    // The callbacks of dialogs shown and not yet dismissed, oldest first.
    QList<std::function<void()>> openDialogs;
    // Web fetches answer at once unless holdFetches; held answers wait in pendingFetches.
    bool holdFetches = false;
    // Filled by GetServerCannedResponses(). The test runs the entries and clears the list itself,
    // since nothing here does.
    QList<std::function<void()>> pendingFetches;
    // Runs inside TCPSend, after the command was recorded (to send it on to a real session).
    std::function<void(const QString &)> onSend;
    // Runs inside ServerDisconnect(), after the entry is written. Unset, a disconnect is an entry
    // and nothing more.
    std::function<void()> onDisconnect;

    void DismissDialogs()
    {
        // The list is emptied before the first callback runs, because a callback may open another
        // dialog and so append to it. With two dialogs open, the first of which opens a third,
        // this call runs two callbacks and leaves the third for the next call.
        const auto dialogs = std::exchange(openDialogs, {});
        for (const auto &d : dialogs)
            d();
    }

    // SessionControl
    bool TCPSend(const QString &command) override
    {
        // Both records are written before the hook runs, so whatever the hook sets off is listed
        // after the command that caused it.
        sent.append(command);
        calls.append(QStringLiteral("TCPSend(") + command + QLatin1Char(')'));
        if (onSend)
            onSend(command);
        // Sending succeeds here whatever the hook does; a failed send is not played.
        return true;
    }
    void ServerDisconnect() override
    {
        calls.append(QStringLiteral("ServerDisconnect()"));
        if (onDisconnect)
            onDisconnect();
    }
    void EnableStartTimer() override { calls.append(QStringLiteral("EnableStartTimer()")); }
    void EnableShutdownTimer() override { calls.append(QStringLiteral("EnableShutdownTimer()")); }
    // The question itself is not recorded, so the number of times it is asked does not change the
    // list.
    bool TCPInitialConnecting() const override { return initialConnecting; }
    void SessionEstablished() override
    {
        // From here on TCPInitialConnecting() answers false. A test of the opening phase sets the
        // flag to true beforehand.
        initialConnecting = false;
        calls.append(QStringLiteral("SessionEstablished()"));
    }
    void OpeningDone() override {}
    // The three getters are const but return pointers that callers may change things through,
    // hence the cast. It is valid as long as the recorder itself is not declared const.
    SessionWindow *Shell() const override { return const_cast<RecordingNeighbours *>(this); }
    MainChatsList *ChatsList() const override { return const_cast<RecordingNeighbours *>(this); }
    ProtocolLog *Log() const override { return const_cast<RecordingNeighbours *>(this); }

    // SessionWindow
    void ShowMainWindow() override {}
    void SizeWindow() override {}
    void CloseMainWindow() override { calls.append(QStringLiteral("CloseMainWindow()")); }
    void DisplayServerMessage(const QString &message, const QString &explanation,
                              std::function<void()> dismissed) override
    {
        record(QStringLiteral("DisplayServerMessage"), {message, explanation});
        // The callback never runs inside this call, even with autoDismiss, so the caller finishes
        // its own work first, as with a dialog that does not block.
        openDialog(std::move(dismissed));
    }
    void AskTrustCertificate(const QString &, const QString &, const QString &, bool,
                             std::function<void(bool)> answered) override
    {
        // Refuses the certificate before returning and leaves no entry; a test sees only what the
        // caller does with the refusal.
        answered(false);
    }
    void ClearSessionLists() override {}
    void SetOperatorsCaption(const QString &) override {}
    void SetConnectionStatus(const QString &text) override
    {
        record(QStringLiteral("SetConnectionStatus"), {text});
    }

    // ChatCoordination and MainChatsList
    void UpdateChatsList() override { calls.append(QStringLiteral("UpdateChatsList()")); }
    void UpdateOperatorNames() override { calls.append(QStringLiteral("UpdateOperatorNames()")); }
    void VisitorsListed(const clsVisitor *visitor) override
    {
        // A null visitor is allowed and is written as "all"; otherwise the entry holds the
        // visitor's address.
        calls.append(QStringLiteral("VisitorsListed(%1)")
                         .arg(visitor ? visitor->IPAddress.toString() : QStringLiteral("all")));
    }
    void StopWaitingTimer() override {}

    // ProtocolLog
    void ShowLog() override {}
    void AddSentRow(const QString &, bool) override {}
    void AddReceivedRow(const QString &text) override { receivedRows.append(text); }

    // The main window's lists, panes and status
    void UpdateSitesInList() override { calls.append(QStringLiteral("UpdateSitesInList()")); }
    // One list of counts here: a site's count is the whole list's update.
    void UpdateSiteCountInList(const std::shared_ptr<clsSite> &) override { UpdateSitesInList(); }
    void UpdateSiteInList(const std::shared_ptr<clsSite> &) override
    {
        // The fixed word tells that a site was updated, not which one. A test that cares about the
        // site has to look at the model.
        calls.append(QStringLiteral("UpdateSiteInList(site)"));
    }
    int SitesListRowCount() const override { return sitesRows; }
    void SelectSiteRow(int row) override { record(QStringLiteral("SelectSiteRow"), {QString::number(row)}); }
    void UpdateGridLine(const std::shared_ptr<clsVisitor> &) override
    {
        calls.append(QStringLiteral("UpdateGridLine(visitor)"));
    }
    void RemoveGridLine(const QString &key) override { record(QStringLiteral("RemoveGridLine"), {key}); }
    void UpdateFormEvent(const QString &data) override { record(QStringLiteral("UpdateFormEvent"), {data}); }
    void UpdateVisitDetail(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdateVisitDetail"), {h, d});
    }
    void ChatVisitDetailGrew(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        // The chat is named by its UID, so the pointer must not be null and the test has to give
        // its chats distinct UIDs to tell them apart.
        record(QStringLiteral("ChatVisitDetailGrew"), {chat->ChatSession.ChatUID});
    }
    void UpdateOperatorsList() override { calls.append(QStringLiteral("UpdateOperatorsList()")); }
    void ShowDaySummary(const std::shared_ptr<clsSite> &) override
    {
        calls.append(QStringLiteral("ShowDaySummary(site)"));
    }
    void FocusVisitorGrid() override { calls.append(QStringLiteral("FocusVisitorGrid()")); }
    void RefillVisitorGrid() override { calls.append(QStringLiteral("RefillVisitorGrid()")); }
    void FocusChatsBoard() override { calls.append(QStringLiteral("FocusChatsBoard()")); }
    void EnableMenus() override { calls.append(QStringLiteral("EnableMenus()")); }
    void EnableSiteProperties() override { calls.append(QStringLiteral("EnableSiteProperties()")); }
    void ClearMessageLabel() override { calls.append(QStringLiteral("ClearMessageLabel()")); }
    void SetStatus(int status, bool fromServer) override
    {
        // The status is written as its number, so status 2 from the server gives
        // "SetStatus(2|true)".
        record(QStringLiteral("SetStatus"), {QString::number(status), fromServer ? "true" : "false"});
    }
    void ShowMessageBox(const QString &text, std::function<void()> dismissed) override
    {
        record(QStringLiteral("ShowMessageBox"), {text});
        // Follows the same path as DisplayServerMessage(), so DismissDialogs() runs the callbacks
        // of both kinds in the order they were opened.
        openDialog(std::move(dismissed));
    }

    // Chat events
    void AlreadyChattingError(const QString &d) override
    {
        record(QStringLiteral("AlreadyChattingError"), {d});
    }
    void EndChat(const QString &d) override { record(QStringLiteral("EndChat"), {d}); }
    void MonitorAccepted(const QString &d) override { record(QStringLiteral("MonitorAccepted"), {d}); }
    void MonitorOperatorClosed(const QString &d) override
    {
        record(QStringLiteral("MonitorOperatorClosed"), {d});
    }
    void NewChat(const QString &d, bool open) override
    {
        // The flag becomes the last argument: data "x" with open set gives "NewChat(x|true)".
        record(QStringLiteral("NewChat"), {d, open ? "true" : "false"});
    }
    void NewMonitorRequest(const QString &d) override { record(QStringLiteral("NewMonitorRequest"), {d}); }
    void NewTransfer(const QString &d) override { record(QStringLiteral("NewTransfer"), {d}); }
    void NotificationChatRemove(qint64 n) override
    {
        record(QStringLiteral("NotificationChatRemove"), {QString::number(n)});
    }
    void NotificationShow(const QString &d) override { record(QStringLiteral("NotificationShow"), {d}); }
    void StartChatAccepted(const QString &d) override { record(QStringLiteral("StartChatAccepted"), {d}); }
    void UpdateChatFileUpload(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdateChatFileUpload"), {h, d});
    }
    void UpdateChatMonitoredText(const QString &w, const QString &d) override
    {
        record(QStringLiteral("UpdateChatMonitoredText"), {w, d});
    }
    void UpdateChatPreview(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdateChatPreview"), {h, d});
    }
    void ChatGoneFromOperator(const std::shared_ptr<clsChattingVisitor> &chat) override
    {
        record(QStringLiteral("ChatGoneFromOperator"), {chat->ChatSession.ChatUID});
    }
    // ChatsGivenBack(began to wait, …|told before, …)
    void ChatsGivenBack(const std::vector<std::shared_ptr<clsChattingVisitor>> &beganToWait,
                        const std::vector<std::shared_ptr<clsChattingVisitor>> &toldBefore) override
    {
        // UIDs within a group are joined by a comma, because the bar already separates the two
        // groups. Chats a and b that began to wait and c told before give "ChatsGivenBack(a,
        // b|c)"; two empty groups give "ChatsGivenBack(|)". The order is that of the vectors.
        const auto uids = [](const std::vector<std::shared_ptr<clsChattingVisitor>> &chats) {
            QStringList out;
            for (const auto &chat : chats)
                out << chat->ChatSession.ChatUID;
            return out.join(QStringLiteral(", "));
        };
        record(QStringLiteral("ChatsGivenBack"), {uids(beganToWait), uids(toldBefore)});
    }
    void UpdateChatText(qint64 n, const QString &d) override
    {
        record(QStringLiteral("UpdateChatText"), {QString::number(n), d});
    }
    void UpdateChatTextFromClient(qint64 n, const QString &d) override
    {
        record(QStringLiteral("UpdateChatTextFromClient"), {QString::number(n), d});
    }
    void UpdateChatTyping(const QString &w, const QString &d) override
    {
        record(QStringLiteral("UpdateChatTyping"), {w, d});
    }
    void UpdateChatWhisperFromOperator(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdateChatWhisperFromOperator"), {h, d});
    }
    void UpdateChatWrapUp(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdateChatWrapUp"), {h, d});
    }
    void UpdateCurrentChatPrevLines(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdateCurrentChatPrevLines"), {h, d});
    }
    void UpdateLinkFromClient(qint64 n, const QString &d) override
    {
        record(QStringLiteral("UpdateLinkFromClient"), {QString::number(n), d});
    }
    void UpdatePreChatSurvey(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdatePreChatSurvey"), {h, d});
    }
    void UpdatePreviousChats(const QString &h, const QString &d) override
    {
        record(QStringLiteral("UpdatePreviousChats"), {h, d});
    }
    void UploadComplete(const QString &d) override { record(QStringLiteral("UploadComplete"), {d}); }

    // History windows
    void SetForSite(const std::shared_ptr<clsSite> &) override
    {
        calls.append(QStringLiteral("SetForSite(site)"));
    }
    // With the date left out of the entry, an expected list holds on any day.
    void SetForDate(const QDateTime &) override { calls.append(QStringLiteral("SetForDate(date)")); }
    void RequestData() override { calls.append(QStringLiteral("RequestData()")); }
    void ChatsListReceived(const QString &h, const QString &d) override
    {
        record(QStringLiteral("ChatsListReceived"), {h, d});
    }
    void ShowPreviousChat(const QString &h, const QString &d) override
    {
        record(QStringLiteral("ShowPreviousChat"), {h, d});
    }

    // ServerSentSettings
    void UpdateServerSentSettings(const QString &d) override
    {
        record(QStringLiteral("UpdateServerSentSettings"), {d});
    }
    void UpdateNamedUser(const QString &d) override { record(QStringLiteral("UpdateNamedUser"), {d}); }

    // WebFetches
    void GetUploadedFile(const QString &hashedFileName,
                         std::function<void(std::shared_ptr<clsUploadedFile>)> done) override
    {
        calls.append(QStringLiteral("GetUploadedFile(%1)").arg(hashedFileName));
        // The callback may be empty. If there is one, it gets a null file before this call
        // returns, so the caller takes its path for a file that did not come.
        if (done)
            done(nullptr);
    }
    void GetServerCannedResponses(std::function<void()> done) override
    {
        calls.append(QStringLiteral("GetServerCannedResponses()"));
        // Unheld, the answer comes inside the call, and what it sets off is listed right after the
        // request. Held, the test can feed further frames between request and answer.
        if (holdFetches)
            pendingFetches.append(std::move(done));
        else
            done();
    }
    // Leaves no entry, so a "SessionEnded()" in a shared list comes from RecordingHandshake.
    void SessionEnded() override {}

private:
    void record(const QString &name, const QStringList &args)
    {
        // Arguments go in as they are, without quotes. No arguments and a single empty one both
        // give "Name()", while two empty ones give "Name(|)".
        calls.append(name + QLatin1Char('(') + args.join(QLatin1Char('|')) + QLatin1Char(')'));
    }
    void openDialog(std::function<void()> dismissed)
    {
        if (autoDismiss)
            QTimer::singleShot(0, std::move(dismissed));
        else
            openDialogs.append(std::move(dismissed));
    }
};

// The handshake words as the dispatcher hands them over.
class RecordingHandshake : public HandshakeSteps
{
public:
    // Writes into the given list (usually RecordingNeighbours::calls, to keep one order).
    explicit RecordingHandshake(QStringList &log)
        : calls(log)
    {}
    // A reference, so the list must outlive this object, and clearing it in one place clears it
    // for both recorders.
    QStringList &calls;
    // What Refused() answers. Hello() does not change it; a test sets it to play a handshake that
    // was turned down.
    bool refused = false;
    void TLSHello() override { calls.append(QStringLiteral("TLSHello()")); }
    void Hello(const QString &d) override { calls.append(QStringLiteral("Hello(") + d + QLatin1Char(')')); }
    void UpdateSessionInfo(const QString &d) override
    {
        calls.append(QStringLiteral("UpdateSessionInfo(") + d + QLatin1Char(')'));
    }
    void Connected() override { calls.append(QStringLiteral("Connected()")); }
    void GetSites(const QString &d) override
    {
        calls.append(QStringLiteral("GetSites(") + d + QLatin1Char(')'));
    }
    // Not recorded, so the dispatcher may ask as often as it likes without changing the expected
    // list.
    bool Refused() const override { return refused; }
    void SessionEnded() override { calls.append(QStringLiteral("SessionEnded()")); }
};
