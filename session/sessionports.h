#pragma once
// What the session needs of the windows around it, one narrow interface per neighbour. The
// windows implement them; tests use recording fakes. Every dialog here is non-blocking: the
// session goes on in the callback, so the receive pump never waits inside a nested event loop.
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "session/framestream.h"

class clsVisitor;

// The main window as the session sees it: showing, sizing and closing it, its dialogs and labels.
class SessionWindow
{
public:
    virtual ~SessionWindow() = default;
    virtual void ShowMainWindow() = 0;
    virtual void SizeWindow() = 0;
    // Closing the main window ends the program.
    virtual void CloseMainWindow() = 0;
    // The "Message From Server" dialog; dismissed runs once the operator has closed it.
    virtual void DisplayServerMessage(const QString &message, const QString &explanation,
                                      std::function<void()> dismissed) = 0;
    // The server's certificate did not verify: show why, with its fingerprint, and ask whether to
    // trust this certificate for this server from now on. trustedBefore is the fingerprint the
    // server was trusted by until now, empty when it never was: not empty, the server's certificate
    // changed since it was trusted, and both fingerprints are shown. Not trusting is the default.
    // byItself: the attempt was begun by the program (a silent reconnect), not by the operator's
    // login, and the question must leave the keyboard where he types.
    virtual void AskTrustCertificate(const QString &message, const QString &fingerprint,
                                     const QString &trustedBefore, bool byItself,
                                     std::function<void(bool trust)> answered) = 0;
    // Deletes every row of the visitor grid and of the sites, chats and operators lists.
    virtual void ClearSessionLists() = 0;
    virtual void SetOperatorsCaption(const QString &text) = 0;
    virtual void SetConnectionStatus(const QString &text) = 0;
};

// The login dialog.
class LoginPrompt
{
public:
    virtual ~LoginPrompt() = default;
    // Shows the dialog; accepted is true when the operator confirmed it (the settings are then
    // already stored), false when the operator cancelled.
    virtual void AskLogin(std::function<void(bool accepted)> done) = 0;
};

// The main window's chats list (the docked list or, in the chats-only view, the HTML board).
class MainChatsList
{
public:
    virtual ~MainChatsList() = default;
    // Rebuilds the list for the current view from the chats model.
    virtual void UpdateChatsList() = 0;
    // The operators list has changed: what names the operator of a chat is written again where
    // that name has changed.
    virtual void UpdateOperatorNames() = 0;
    // A visitor has come into the visitors list or changed there ("@EV"), or a whole list has
    // replaced it ("@CV", visitor null): what the chats list shows of the chats of visitors it
    // did not know before is written again.
    virtual void VisitorsListed(const clsVisitor *visitor) = 0;
};

// The main window's hold on the chats as a whole: their waiting-time clock. Ending them all is the
// client's own (`Client::CloseAllChats`), which shut-down, sleep and the chat window call.
class ChatCoordination
{
public:
    virtual ~ChatCoordination() = default;
    virtual void StopWaitingTimer() = 0;
};

// The chat window.
class ChatWindowControl
{
public:
    virtual ~ChatWindowControl() = default;
    virtual bool IsChatWindowOpen() const = 0;
    virtual void CloseChatWindow() = 0;
};

// The protocol debug window's lists of sent commands and received frames.
class ProtocolLog
{
public:
    virtual ~ProtocolLog() = default;
    // Shows the debug window when it is hidden.
    virtual void ShowLog() = 0;
    // select also scrolls the new row into view.
    virtual void AddSentRow(const QString &text, bool select) = 0;
    // One received frame (decoded, secrets masked); the new row is selected.
    virtual void AddReceivedRow(const QString &text) = 0;
};

// Takes every complete frame the server sends, in arrival order, one at a time. The dispatcher
// implements it.
class FrameHandler
{
public:
    virtual ~FrameHandler() = default;
    // The frame as it came off the wire, NUL removed: still Base64 and escaped.
    virtual void ProcessServerData(const QByteArray &frame) = 0;
    // A frame the pump decoded while it arrived (a large one): its text as the dispatcher's own
    // decoding would have made it.
    virtual void ProcessDecodedFrame(QString &&text) = 0;
    // A frame whose text starts with start is decoded as it arrives (it is large): a stream when
    // the handler takes this frame a part at a time, null when it takes it whole.
    virtual std::unique_ptr<FrameStream> StreamFrame(QStringView start)
    {
        Q_UNUSED(start);
        return nullptr;
    }
    // The socket is connected (for TLS: the server verified); the server is expected to greet.
    virtual void SessionStarted() {}
    // The session has ended; per-session values go back to their pre-login state.
    virtual void SessionEnded() {}
};

// The windows the session drives. The main window's wiring sets every one; a session without
// windows (headless tests) leaves them null and the session skips what they would do.
struct SessionPorts
{
    SessionWindow *shell = nullptr;
    LoginPrompt *login = nullptr;
    ChatCoordination *chats = nullptr;
    MainChatsList *chatsList = nullptr;
    ChatWindowControl *chatWindow = nullptr;
    ProtocolLog *log = nullptr;
};
