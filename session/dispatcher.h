#pragma once
// Routes every frame from the server to the action of its command word. The pump hands frames
// over one at a time in arrival order (ServerSession); this class undoes the transport coding,
// lists the frame in the debug window, splits it into word, header and data and runs the one
// action of the command table that belongs to the word. Unknown words are ignored.
//
// The actions reach the model collections through modGlobals afresh for every frame (a
// disconnect replaces them) and everything else through the neighbour interfaces of
// session/dispatchports.h; a port that was not set is taken by a pending stand-in, which notes
// its first call of each method in the debug notes.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "session/dispatchports.h"
#include "session/pendingneighbours.h"
#include "session/sessionports.h"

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

    ServerDispatcher();

    void SetSessionControl(SessionControl *control) { session = control; }
    void SetHandshake(HandshakeSteps *steps) { handshake = steps; }
    // Registers every neighbour at once; null members get the dispatcher's pending stand-ins.
    void SetPorts(const DispatchPorts &ports);
    // The neighbours as registered, stand-ins included.
    const DispatchPorts &Ports() const { return ports; }

    SessionControl *Session() const { return session; }
    // True while no window has taken the main window's status (the handshake then shows its
    // message box through the session's window).
    bool StatusIsPending() const { return !m_statusGiven; }

    void ProcessServerData(const QByteArray &frame) override;
    void ProcessDecodedFrame(QString &&text) override;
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
    void ShowServerMessage(const QString &message, const QString &explanation,
                           std::function<void()> then = {});
    void LogReceived(const QString &text);

    // Actions carried out here in full.
    void OnEV(const Command &c);
    void OnCV(const Command &c);
    void OnVisitors(const Command &c);
    void OnCEV(const Command &c);
    void OnMessage(const Command &c, bool isError);
    void OnClose();
    void OnSS(const Command &c);

    SessionControl *session = nullptr;
    HandshakeSteps *handshake = nullptr;
    DispatchPorts ports;

    struct StandIns
    {
        PendingSitesListView sitesList;
        PendingVisitorGridView visitorGrid;
        PendingVisitDetailView visitDetail;
        PendingOperatorsListView operatorsList;
        PendingMainWindowStatus status;
        PendingChatRequestEvents chatRequests;
        PendingChatTakeEvents chatTaking;
        PendingChatTextEvents chatText;
        PendingChatFileEvents chatFiles;
        PendingChatsListWindow chatsListWindow;
        PendingPreviousChatWindow previousChat;
        PendingDaySummaryWindow daySummary;
        PendingServerSentSettings serverSettings;
        PendingWebFetches webFetches;
    };
    std::unique_ptr<StandIns> standIns;
    // Whether the status port is a real owner's (a headless test may leave it to the stand-in).
    bool m_statusGiven = false;
};
