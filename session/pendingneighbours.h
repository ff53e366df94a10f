/*
 * Lets callers use a port without testing whether something real stands behind it. Each concrete
 * class joins one port interface to PendingNeighbour, so the same object can be plugged in as the
 * port and handled through the common base. Its overrides pass their method name to NotBuilt and
 * discard their arguments; nothing is stored for replay to a neighbour registered later. The two
 * SessionEnded overrides are the exception and do nothing. The set of noted names is the only
 * state that changes, and it has no lock, so calls on one object must not overlap across threads.
 */
#pragma once
// The one way to say "not built yet": a pending stand-in for every neighbour that does not exist
// yet. The first call of each of its methods leaves one debug note ("not built yet:
// ChatRequestEvents::NewChat"); later calls of that method stay quiet, so a busy server does not
// bury the debug window. Queries answer as an empty neighbour would, and callbacks run at once, so
// the caller goes on as it would after the real neighbour.
//
// The main window's wiring registers these where no real neighbour exists and lists them
// (MainWindow::PendingNeighbours); the dispatcher uses them for ports nobody set.
#include <QSet>
#include <QString>

#include "session/dispatchports.h"
#include "session/sessionports.h"

class PendingNeighbour
{
public:
    // The name becomes the part before "::" in the notes. It is copied into a QString, so the
    // pointer need not outlive the call.
    explicit PendingNeighbour(const char *name)
        : m_name(QLatin1String(name))
    {}
    virtual ~PendingNeighbour() = default;
    // The name of the interface this stands in for.
    const QString &NeighbourName() const { return m_name; }

protected:
    // The string is both the note's text and the key that silences repeats, so two methods passing
    // the same string would share one note. Only the name is recorded, which keeps the arguments,
    // chat text included, out of the debug notes.
    void NotBuilt(const char *method) const;

private:
    QString m_name;
    // Mutable because const queries such as IsChatWindowOpen must record their first call too. It
    // is not emptied when a session ends, so a reconnect does not repeat the notes.
    mutable QSet<QString> m_noted;
};

class PendingMainChatsList : public MainChatsList, public PendingNeighbour
{
public:
    PendingMainChatsList()
        : PendingNeighbour("MainChatsList")
    {}
    // ServerSession::EndSession calls this on its chatsList port, so ending a session is enough to
    // produce the note.
    void UpdateChatsList() override { NotBuilt("UpdateChatsList"); }
};

class PendingChatWindowControl : public ChatWindowControl, public PendingNeighbour
{
public:
    PendingChatWindowControl()
        : PendingNeighbour("ChatWindowControl")
    {}
    bool IsChatWindowOpen() const override
    {
        NotBuilt("IsChatWindowOpen");
        // With false, ServerSession::EndSession skips CloseChatWindow, so ending a session notes
        // the query but not the close.
        return false;
    }
    void CloseChatWindow() override { NotBuilt("CloseChatWindow"); }
};

class PendingSitesListView : public SitesListView, public PendingNeighbour
{
public:
    PendingSitesListView()
        : PendingNeighbour("SitesListView")
    {}
    void UpdateSitesInList() override { NotBuilt("UpdateSitesInList"); }
    void UpdateSiteInList(const std::shared_ptr<clsSite> &) override { NotBuilt("UpdateSiteInList"); }
    int SitesListRowCount() const override
    {
        NotBuilt("SitesListRowCount");
        // Zero agrees with the update methods above, which add no rows: a caller that goes by the
        // count finds none to select.
        return 0;
    }
    void SelectSiteRow(int) override { NotBuilt("SelectSiteRow"); }
};

class PendingVisitorGridView : public VisitorGridView, public PendingNeighbour
{
public:
    PendingVisitorGridView()
        : PendingNeighbour("VisitorGridView")
    {}
    void UpdateGridLine(const std::shared_ptr<clsVisitor> &) override { NotBuilt("UpdateGridLine"); }
    void RemoveGridLine(const QString &) override { NotBuilt("RemoveGridLine"); }
    // Handshake::StartupTimer_Action may reach this on repeated ticks, one second apart by
    // default, while it waits for Connected; only the first leaves a note.
    void FocusVisitorGrid() override { NotBuilt("FocusVisitorGrid"); }
    void RefillVisitorGrid() override { NotBuilt("RefillVisitorGrid"); }
};

class PendingVisitDetailView : public VisitDetailView, public PendingNeighbour
{
public:
    PendingVisitDetailView()
        : PendingNeighbour("VisitDetailView")
    {}
    void UpdateFormEvent(const QString &) override { NotBuilt("UpdateFormEvent"); }
    void UpdateVisitDetail(const QString &, const QString &) override { NotBuilt("UpdateVisitDetail"); }
};

class PendingOperatorsListView : public OperatorsListView, public PendingNeighbour
{
public:
    PendingOperatorsListView()
        : PendingNeighbour("OperatorsListView")
    {}
    void UpdateOperatorsList() override { NotBuilt("UpdateOperatorsList"); }
};

class PendingMainWindowStatus : public MainWindowStatus, public PendingNeighbour
{
public:
    PendingMainWindowStatus()
        : PendingNeighbour("MainWindowStatus")
    {}
    void FocusChatsBoard() override { NotBuilt("FocusChatsBoard"); }
    void EnableMenus() override { NotBuilt("EnableMenus"); }
    void EnableSiteProperties() override { NotBuilt("EnableSiteProperties"); }
    void ClearMessageLabel() override { NotBuilt("ClearMessageLabel"); }
    // The status asked for is dropped. After "@CONNECTED" an AutoInitialStatus above 0 ends here
    // when this is the status port, and nothing is sent to the server.
    void SetStatus(int, bool) override { NotBuilt("SetStatus"); }
    void ShowMessageBox(const QString &, std::function<void()> dismissed) override
    {
        NotBuilt("ShowMessageBox");
        // The callback carries the caller's next step. Handshake::Hello passes one that arms the
        // shutdown timer after refusing a server older than 18; if it did not run, the client
        // would stay open with its session already ended. It runs before ShowMessageBox returns,
        // and an empty function is skipped because calling one throws.
        if (dismissed)
            dismissed();
    }
};

class PendingChatRequestEvents : public ChatRequestEvents, public PendingNeighbour
{
public:
    PendingChatRequestEvents()
        : PendingNeighbour("ChatRequestEvents")
    {}
    // The request is neither answered nor queued, so nothing goes back to the server from here.
    void NewChat(const QString &, bool) override { NotBuilt("NewChat"); }
    void NewMonitorRequest(const QString &) override { NotBuilt("NewMonitorRequest"); }
    void NewTransfer(const QString &) override { NotBuilt("NewTransfer"); }
    void NotificationShow(const QString &) override { NotBuilt("NotificationShow"); }
    void NotificationChatRemove(qint64) override { NotBuilt("NotificationChatRemove"); }
};

class PendingChatTakeEvents : public ChatTakeEvents, public PendingNeighbour
{
public:
    PendingChatTakeEvents()
        : PendingNeighbour("ChatTakeEvents")
    {}
    void StartChatAccepted(const QString &) override { NotBuilt("StartChatAccepted"); }
    void MonitorAccepted(const QString &) override { NotBuilt("MonitorAccepted"); }
    void AlreadyChattingError(const QString &) override { NotBuilt("AlreadyChattingError"); }
    void EndChat(const QString &) override { NotBuilt("EndChat"); }
    void UpdateCurrentChatPrevLines(const QString &, const QString &) override
    {
        NotBuilt("UpdateCurrentChatPrevLines");
    }
    void UpdatePreviousChats(const QString &, const QString &) override { NotBuilt("UpdatePreviousChats"); }
    void UpdatePreChatSurvey(const QString &, const QString &) override { NotBuilt("UpdatePreChatSurvey"); }
    void UpdateChatWrapUp(const QString &, const QString &) override { NotBuilt("UpdateChatWrapUp"); }
    void UpdateChatPreview(const QString &, const QString &) override { NotBuilt("UpdateChatPreview"); }
    void SessionEnded() override {}
};

class PendingChatTextEvents : public ChatTextEvents, public PendingNeighbour
{
public:
    PendingChatTextEvents()
        : PendingNeighbour("ChatTextEvents")
    {}
    // The text is lost, not buffered: a real neighbour put in later starts without the lines that
    // came before it.
    void UpdateChatText(qint64, const QString &) override { NotBuilt("UpdateChatText"); }
    void UpdateChatTextFromClient(qint64, const QString &) override { NotBuilt("UpdateChatTextFromClient"); }
    void UpdateLinkFromClient(qint64, const QString &) override { NotBuilt("UpdateLinkFromClient"); }
    void UpdateChatMonitoredText(const QString &, const QString &) override
    {
        NotBuilt("UpdateChatMonitoredText");
    }
    void UpdateChatWhisperFromOperator(const QString &, const QString &) override
    {
        NotBuilt("UpdateChatWhisperFromOperator");
    }
    void UpdateChatTyping(const QString &, const QString &) override { NotBuilt("UpdateChatTyping"); }
    void MonitorOperatorClosed(const QString &) override { NotBuilt("MonitorOperatorClosed"); }
};

class PendingChatFileEvents : public ChatFileEvents, public PendingNeighbour
{
public:
    PendingChatFileEvents()
        : PendingNeighbour("ChatFileEvents")
    {}
    void UploadComplete(const QString &) override { NotBuilt("UploadComplete"); }
    void UpdateChatFileUpload(const QString &, const QString &) override { NotBuilt("UpdateChatFileUpload"); }
};

class PendingChatsListWindow : public ChatsListWindow, public PendingNeighbour
{
public:
    PendingChatsListWindow()
        : PendingNeighbour("ChatsListWindow")
    {}
    void SetForSite(const std::shared_ptr<clsSite> &) override { NotBuilt("SetForSite"); }
    void SetForDate(const QDateTime &) override { NotBuilt("SetForDate"); }
    void RequestData() override { NotBuilt("RequestData"); }
    // Drops a received list just as RequestData above drops the request, so neither end of the
    // exchange has an effect.
    void ChatsListReceived(const QString &, const QString &) override { NotBuilt("ChatsListReceived"); }
};

class PendingPreviousChatWindow : public PreviousChatWindow, public PendingNeighbour
{
public:
    PendingPreviousChatWindow()
        : PendingNeighbour("PreviousChatWindow")
    {}
    void ShowPreviousChat(const QString &, const QString &) override { NotBuilt("ShowPreviousChat"); }
};

class PendingDaySummaryWindow : public DaySummaryWindow, public PendingNeighbour
{
public:
    PendingDaySummaryWindow()
        : PendingNeighbour("DaySummaryWindow")
    {}
    void ShowDaySummary(const std::shared_ptr<clsSite> &) override { NotBuilt("ShowDaySummary"); }
};

class PendingServerSentSettings : public ServerSentSettings, public PendingNeighbour
{
public:
    PendingServerSentSettings()
        : PendingNeighbour("ServerSentSettings")
    {}
    void UpdateServerSentSettings(const QString &) override { NotBuilt("UpdateServerSentSettings"); }
    // Unlike OperatorProfile, this leaves the globals untouched and starts no password-change
    // timer, so a required new password is not asked for.
    void UpdateNamedUser(const QString &) override { NotBuilt("UpdateNamedUser"); }
};

class PendingWebFetches : public WebFetches, public PendingNeighbour
{
public:
    PendingWebFetches()
        : PendingNeighbour("WebFetches")
    {}
    void GetServerCannedResponses(std::function<void()> done) override
    {
        NotBuilt("GetServerCannedResponses");
        // Handshake::StartupTimer_Action sends "@GET" from this callback, so dropping it would
        // leave the start-up unfinished. No responses are loaded first.
        if (done)
            done();
    }
    void GetUploadedFile(const QString &, std::function<void(std::shared_ptr<clsUploadedFile>)> done) override
    {
        NotBuilt("GetUploadedFile");
        // A null pointer stands for "no file", so the callback must test it before use. It also
        // runs inside this call, before the caller's next statement.
        if (done)
            done(nullptr);
    }
    // Both fetches finish before they return, so no reply can be outstanding when a session ends.
    void SessionEnded() override {}
};
