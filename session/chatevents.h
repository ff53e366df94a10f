#pragma once
// The chat events the dispatcher routes: chat offers ("@CHAT", "@ACCEPTCHAT", "@TRANSFER",
// "@REQUESTMONITOR", "@POPUP"), takes and their records, the conversation and files. Each reads its
// frame, brings the chats model up to date and tells the windows through their ports only; it has no
// widgets. It also sends the take and monitor requests, so that it knows which takes it awaits.
// The client owns it; the windows attach their ports. A port left unset (a headless client) is
// skipped: the model is still brought up to date.
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "session/chatports.h"
#include "session/dispatchports.h"
#include "session/waitingannouncer.h"

class MainChatsList;
class SessionWindow;
class clsChattingVisitor;

class ChatEvents : public ChatRequestEvents,
                   public ChatTakeEvents,
                   public ChatTextEvents,
                   public ChatFileEvents
{
public:
    // True when a connected socket took the command.
    using Send = std::function<bool(const QString &command)>;
    struct Ports
    {
        ChatWindowView *chatWindow = nullptr;
        ChatAlerts *alerts = nullptr;
        MainChatsList *chatsList = nullptr;
        // The "Message From Server" dialog.
        SessionWindow *shell = nullptr;
        // The operator's status, for automatic busy.
        MainWindowStatus *status = nullptr;
        // A document a visitor uploaded is brought into the documents list.
        WebFetches *webFetches = nullptr;
        // The operator's acts: whether the answer to his take or monitoring answers his act.
        const OperatorActs *acts = nullptr;
    };

    // Without ports until the windows attach theirs (SetPorts).
    explicit ChatEvents(Send send);
    ChatEvents(Send send, Ports ports);
    ~ChatEvents() override;
    // The windows' ports replace the ones held; every one left null is skipped.
    void SetPorts(Ports ports);

    // ---- Requests of this client
    // Sends "@CHAT:" for a waiting chat, when the operator may take chats; false when not sent. The
    // operator's act count is kept with it: an acceptance while it has not moved is shown as his act.
    bool SendTake(const std::shared_ptr<clsChattingVisitor> &chat);
    bool SendMonitor(const std::shared_ptr<clsChattingVisitor> &chat);
    // Connection numbers "@CHAT:" was sent for and no answer has come yet.
    QSet<qint64> PendingTakes() const;
    // Opens chat in the chat window (shown at once when the operator asked for it; see ChatOpening),
    // opening the window when it is closed.
    void OpenInChatWindow(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how);
    // The chat with the operator of that connection, made when new and opened in the chat window;
    // null when no such operator is listed.
    std::shared_ptr<clsChattingVisitor> StartChatOperator(qint64 connection, ChatOpening how);
    // Automatic busy (model/autobusy.h) with the operator's status.
    void EngageAutoBusy();
    void ReleaseAutoBusy();

    // ---- The notifications of a chat
    // The 30-second notice of a waiting chat.
    static ChatNotice WaitingNotice(const clsChattingVisitor &chat);
    // A chat of the operator's that has begun to wait for him (clsChattingVisitors::ReachedMe), or,
    // as a reminder, still waits; its action shows it.
    static ChatNotice WaitingForYouNotice(const clsChattingVisitor &chat, bool reminder);
    // Chats that began to wait for him together (WaitingAnnouncer), or that are due a reminder
    // together, earliest first: one notice, its action showing the earliest.
    static ChatNotice WaitingForYouNotice(const std::vector<std::shared_ptr<clsChattingVisitor>> &chats,
                                          bool reminder);
    static ChatNotice ReminderNotice(const std::vector<std::shared_ptr<clsChattingVisitor>> &due);
    // A visitor's line while the operator does not look at the chat.
    static ChatNotice MessageNotice(const clsChattingVisitor &chat, const QString &text);

    // ChatRequestEvents
    void NewChat(const QString &data, bool autoOpen) override;
    void NewMonitorRequest(const QString &data) override;
    void NewTransfer(const QString &data) override;
    void NotificationShow(const QString &data) override;
    void NotificationChatRemove(qint64 connection) override;

    // ChatTakeEvents
    void StartChatAccepted(const QString &data) override;
    void MonitorAccepted(const QString &data) override;
    void AlreadyChattingError(const QString &text) override;
    void EndChat(const QString &chatUID) override;
    void UpdateCurrentChatPrevLines(const QString &subKey, const QString &data) override;
    void UpdatePreviousChats(const QString &subKey, const QString &data) override;
    void UpdatePreChatSurvey(const QString &subKey, const QString &data) override;
    void UpdateChatWrapUp(const QString &subKey, const QString &data) override;
    void UpdateChatPreview(const QString &subKey, const QString &data) override;
    // It waits for him no more; the chat window shows it as no longer the operator's.
    void ChatGoneFromOperator(const std::shared_ptr<clsChattingVisitor> &chat) override;
    // The chats that began to wait are announced as chats reaching him are (many at once in one
    // notice); each request told before is told again, silently.
    void ChatsGivenBack(const std::vector<std::shared_ptr<clsChattingVisitor>> &beganToWait,
                        const std::vector<std::shared_ptr<clsChattingVisitor>> &toldBefore) override;
    // The session has ended: no take is pending any more, and the notices of its chats go.
    void SessionEnded() override;

    // ChatTextEvents
    void UpdateChatText(qint64 connection, const QString &text) override;
    void UpdateChatTextFromClient(qint64 connection, const QString &text) override;
    void UpdateLinkFromClient(qint64 connection, const QString &data) override;
    void UpdateChatMonitoredText(const QString &word, const QString &data) override;
    void UpdateChatWhisperFromOperator(const QString &subKey, const QString &text) override;
    void UpdateChatTyping(const QString &word, const QString &data) override;
    void MonitorOperatorClosed(const QString &data) override;

    // ChatFileEvents
    void UploadComplete(const QString &data) override;
    void UpdateChatFileUpload(const QString &subKey, const QString &data) override;

private:
    // The chat window when it is set and open; nullptr otherwise.
    ChatWindowView *OpenWindow() const;
    void Notify(const ChatNotice &notice);
    void SetStatus(int status, bool fromServer);
    // The open chat window showing chat.
    bool Shows(const std::shared_ptr<clsChattingVisitor> &chat) const;
    void ShowAgain(const std::shared_ptr<clsChattingVisitor> &chat);
    std::shared_ptr<clsChattingVisitor> OperatorChatFor(qint64 connection);
    // The chat has reached the operator: it waits for him, and when it begins to, he is told, unless
    // it answers his act (the window shows it to him now) or the window shows it already. rang: a
    // notice of the same frame has sounded already, and this one stays silent.
    void ReachedOperator(const std::shared_ptr<clsChattingVisitor> &chat, ChatOpening how, bool rang = false);
    // How the answer to a request of the operator's comes: as his act while he has pressed no key
    // and no mouse button since he asked, else by itself. The request is answered: it is no longer
    // awaited.
    ChatOpening AnswerOpening(QHash<qint64, quint64> &pending, qint64 connection);
    quint64 ActsNow() const;
    void ShowOperatorLine(const std::shared_ptr<clsChattingVisitor> &chat);

    Send m_send;
    Ports m_ports;
    // The requests awaiting their answer: connection number → the operator's act count when sent.
    QHash<qint64, quint64> m_pendingTakes;
    QHash<qint64, quint64> m_pendingMonitors;
    // The chats ReachedOperator tells of, a few one by one and a burst in one notice.
    WaitingAnnouncer m_announcer;
};
