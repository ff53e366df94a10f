#pragma once
// Recording stand-ins for the windows the session drives. Dialogs answer on their own, one event
// loop turn later, as the operator would after the dialog has been shown.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "session/sessionports.h"

class RecordingShell : public SessionWindow
{
public:
    struct Message
    {
        QString message;
        QString explanation;
    };
    struct TrustQuestion
    {
        QString message;
        QString fingerprint;
        QString trustedBefore;
    };

    void ShowMainWindow() override { ++shown; }
    void SizeWindow() override { ++sized; }
    void CloseMainWindow() override { ++closed; }
    void DisplayServerMessage(const QString &message, const QString &explanation,
                              std::function<void()> dismissed) override
    {
        messages.append({message, explanation});
        events.append(QStringLiteral("message"));
        QTimer::singleShot(0, std::move(dismissed));
    }
    void AskTrustCertificate(const QString &message, const QString &fingerprint, const QString &trustedBefore,
                             bool byItself, std::function<void(bool)> answered) override
    {
        trustQuestions.append({message, fingerprint, trustedBefore});
        trustAskedByItself.append(byItself);
        events.append(QStringLiteral("trust"));
        const bool answer = trustAnswers.isEmpty() ? false : trustAnswers.takeFirst();
        QTimer::singleShot(0, [answered = std::move(answered), answer] { answered(answer); });
    }
    void ClearSessionLists() override { ++listsCleared; }
    void SetOperatorsCaption(const QString &text) override { operatorsCaption = text; }
    void SetConnectionStatus(const QString &text) override { status = text; }

    int shown = 0;
    int sized = 0;
    int closed = 0;
    int listsCleared = 0;
    QString operatorsCaption;
    QString status;
    QList<Message> messages;
    QList<TrustQuestion> trustQuestions;
    // Per question: asked by a connect the program began by itself (no login dialog before it).
    QList<bool> trustAskedByItself;
    QList<bool> trustAnswers; // answered in order; false when none is left
    QStringList events;
};

class ScriptedLogin : public LoginPrompt
{
public:
    // Each showing takes the next answer; with none left the operator cancels. before runs first,
    // as the operator's typing would (to change the settings).
    void AskLogin(std::function<void(bool)> done) override
    {
        ++shown;
        bool accept = false;
        if (!answers.isEmpty())
            accept = answers.takeFirst();
        if (before)
            before(shown);
        QTimer::singleShot(0, [done = std::move(done), accept] { done(accept); });
    }
    int shown = 0;
    QList<bool> answers;
    std::function<void(int showing)> before;
};

class RecordingChats : public ChatCoordination, public MainChatsList, public ChatWindowControl
{
public:
    void UpdateChatsList() override { ++listUpdates; }
    void UpdateOperatorNames() override {}
    void VisitorsListed(const clsVisitor *) override {}
    void StopWaitingTimer() override { ++waitingStopped; }
    bool IsChatWindowOpen() const override { return chatWindowOpen; }
    void CloseChatWindow() override
    {
        chatWindowOpen = false;
        ++chatWindowClosed;
    }
    int listUpdates = 0;
    int waitingStopped = 0;
    int chatWindowClosed = 0;
    bool chatWindowOpen = false;
};

class RecordingLog : public ProtocolLog
{
public:
    void ShowLog() override { ++shownCount; }
    void AddSentRow(const QString &text, bool select) override { rows.append({text, select}); }
    void AddReceivedRow(const QString &) override {}
    QStringList Texts() const
    {
        QStringList t;
        for (const auto &r : rows)
            t.append(r.first);
        return t;
    }
    int shownCount = 0;
    QList<QPair<QString, bool>> rows;
};

// Records every frame; an optional reaction runs inside the handler (a nested event loop, a throw).
class RecordingHandler : public FrameHandler
{
public:
    void ProcessServerData(const QByteArray &frame) override
    {
        frames.append(QString::fromUtf8(frame));
        if (react)
            react(frames.last());
        if (next)
            next->ProcessServerData(frame);
    }
    void ProcessDecodedFrame(QString &&text) override
    {
        frames.append(text);
        ++decodedFrames;
        if (react)
            react(frames.last());
        if (next)
            next->ProcessDecodedFrame(std::move(text));
    }
    void SessionEnded() override
    {
        ++sessionsEnded;
        if (next)
            next->SessionEnded();
    }
    QStringList frames;
    // Of them, the frames the pump decoded while they arrived.
    int decodedFrames = 0;
    int sessionsEnded = 0;
    std::function<void(const QString &)> react;
    FrameHandler *next = nullptr; // the dispatcher, when the test needs the handshake words
};

// Every window the session drives, as recording stand-ins, for tests that only need a session.
struct RecordingPorts
{
    RecordingShell shell;
    ScriptedLogin login;
    RecordingChats chats;
    RecordingLog log;

    SessionPorts Ports()
    {
        SessionPorts ports;
        ports.shell = &shell;
        ports.login = &login;
        ports.chats = &chats;
        ports.chatsList = &chats;
        ports.chatWindow = &chats;
        ports.log = &log;
        return ports;
    }
};
