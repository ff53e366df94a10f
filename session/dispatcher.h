#pragma once
// Routes every frame from the server to the action of its command word. The pump hands frames
// over one at a time in arrival order (ServerSession); this class undoes the transport coding,
// lists the frame in the debug window, splits it into word, header and data and runs the one
// action of the command table that belongs to the word. Unknown words are ignored.
//
// The actions reach the model collections through modGlobals afresh for every frame (a
// disconnect replaces them) and everything else through the neighbour interfaces of
// session/dispatchports.h. A port nobody set (a headless test may leave some) is checked for: its
// frames are skipped, and the first of them leaves one debug note for that port.
#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "session/dispatchports.h"
#include "session/sessionports.h"

class clsVisitors;

class ServerDispatcher : public FrameHandler
{
public:
    // One command as the actions see it.
    struct Command
    {
        QString word;   // upper-case, trimmed
        QString header; // the text between ":" and the first LF, when it holds no control character
        QString data;
    };

    void SetSessionControl(SessionControl *control) { session = control; }
    void SetHandshake(HandshakeSteps *steps) { handshake = steps; }
    // Registers every neighbour at once; a null member is one nobody takes.
    void SetPorts(const DispatchPorts &ports) { m_ports = ports; }
    // The neighbours as registered; any of them may be null.
    const DispatchPorts &Ports() const { return m_ports; }
    // Called each time "@STARTEVENTS" has gone out: the opening lists are in, and work that had to
    // wait for them may run.
    void SetEventsStarted(std::function<void()> started) { eventsStarted = std::move(started); }

    // Each port, or null when nobody set it: then the first call for it leaves the debug note
    // "not built yet: <port>", and the caller skips what it would have asked of it.
    SitesListView *SitesList() { return Reach(m_ports.sitesList, "SitesListView"); }
    VisitorGridView *VisitorGrid() { return Reach(m_ports.visitorGrid, "VisitorGridView"); }
    VisitDetailView *VisitDetail() { return Reach(m_ports.visitDetail, "VisitDetailView"); }
    OperatorsListView *OperatorsList() { return Reach(m_ports.operatorsList, "OperatorsListView"); }
    MainWindowStatus *Status() { return Reach(m_ports.status, "MainWindowStatus"); }
    ChatRequestEvents *ChatRequests() { return Reach(m_ports.chatRequests, "ChatRequestEvents"); }
    ChatTakeEvents *ChatTaking() { return Reach(m_ports.chatTaking, "ChatTakeEvents"); }
    ChatTextEvents *ChatText() { return Reach(m_ports.chatText, "ChatTextEvents"); }
    ChatFileEvents *ChatFiles() { return Reach(m_ports.chatFiles, "ChatFileEvents"); }
    ChatsListWindow *ChatsOfDay() { return Reach(m_ports.chatsListWindow, "ChatsListWindow"); }
    PreviousChatWindow *PreviousChat() { return Reach(m_ports.previousChat, "PreviousChatWindow"); }
    DaySummaryWindow *DaySummary() { return Reach(m_ports.daySummary, "DaySummaryWindow"); }
    ServerSentSettings *ServerSettings() { return Reach(m_ports.serverSettings, "ServerSentSettings"); }
    WebFetches *Web() { return Reach(m_ports.webFetches, "WebFetches"); }

    SessionControl *Session() const { return session; }

    void ProcessServerData(const QByteArray &frame) override;
    void ProcessDecodedFrame(QString &&text) override;
    // "@CV" is taken as it arrives: its visitors are built while the rest of it is read.
    std::unique_ptr<FrameStream> StreamFrame(QStringView start) override;
    // Values that belong to one session go back to what they are before a login.
    void SessionStarted() override;
    void SessionEnded() override;

    // The frame's text: Base64 undone when the session has switched it on, then the escape.
    static QString Decode(const QByteArray &frame, bool base64);
    static Command Split(const QString &text);
    static Command Split(QString &&text);
    // The debug window's row for a decoded frame: secrets masked, every LF shown as a blank.
    static QString ReceivedRow(const QString &text);
    // The command words in the order they are tested, one entry per word.
    static QStringList Words();

private:
    class FullListStream;
    using Action = void (*)(ServerDispatcher &, const Command &);
    struct Row
    {
        const char *word;
        Action action;
    };
    static const QList<Row> &Table();
    static Action ActionFor(const QString &word);

    void Send(const QString &command);
    SessionWindow *Shell() const;
    void UpdateChatsList();
    void VisitorsListed(const clsVisitor *visitor);
    void ShowServerMessage(const QString &message, const QString &explanation,
                           std::function<void()> then = {});
    void LogReceived(const QString &text);
    template<typename Port> Port *Reach(Port *port, const char *name)
    {
        if (!port)
            NoteUnset(name);
        return port;
    }
    void NoteUnset(const char *name);

    // Actions carried out here in full.
    void OnEV(const Command &c);
    void OnCV(const Command &c);
    // A full list built as it arrived takes over from the one in place.
    void FullListBuilt(std::shared_ptr<clsVisitors> list);
    // The windows follow a full list, and the server is told to go on.
    void FullListInPlace();
    void OnVisitors(const Command &c);
    void OnCEV(const Command &c);
    // Tells the chat events of the operator's chats that the last records gave away.
    void ChatsGoneFromOperator();
    void OnMessage(const Command &c, bool isError);
    void OnClose();
    void OnSS(const Command &c);

    SessionControl *session = nullptr;
    HandshakeSteps *handshake = nullptr;
    DispatchPorts m_ports;
    std::function<void()> eventsStarted;

    // The unset ports already noted, so that a busy server does not bury the debug window.
    QSet<QString> m_unsetNoted;
};
