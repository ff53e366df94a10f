#pragma once
// The main window's share of the chats: the chats list (docked under the grid) or the chats board
// (the chats-only view), the user notifications that offer chats, the launcher badge with the
// number of waiting chats, and the two sounds. The chat events (session/chatevents.h) reach it as
// their alerts and the list they refresh.
#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

#include "platform/notifier.h"
#include "platform/soundplayer.h"
#include "session/chatports.h"
#include "session/sessionports.h"
#include "ui/main/windowports.h"

class Badge;
class QMenu;
class QPoint;
class MainWindow;
class clsChattingVisitor;

class MainChats : public QObject, public MainChatsList, public ChatStarter, public ChatAlerts
{
    Q_OBJECT
public:
    explicit MainChats(MainWindow &window);
    ~MainChats() override;

    // The main window's first opening: the notifier, the badge and the sounds, for the window's life.
    void Event_Open();
    // The way out: takes every notification away and waits (briefly) until the server has.
    void RemoveAllNotifications();

    Notifier *NotificationM() const { return notifier; }
    Badge *DockBadge() const { return badge; }
    SoundPlayer *Sounds() const { return sounds; }

    // ---- The chats list and board
    // Rebuilds the list (visitors view) or the board (chats-only view) from the chats model.
    void UpdateChatsList() override;
    // The tick of WaitingTimer: waiting times counted up in place, the 30-second notice.
    void WaitingTimer_Action();
    void UpdateChatsWaiting();
    // The board's script for one waiting chat: only the client's own texts go into it.
    static QString WaitingScript(const clsChattingVisitor &chat);
    // The same for the chat's box on the board, boardId as clsChattingVisitors::BoardId gives it.
    static QString WaitingScript(const clsChattingVisitor &chat, const QString &boardId);
    // The waiting chats on the badge and in the window title.
    void UpdateBadge();
    // The colours of a cell of ListChats.
    QColor ListChats_CellBackgroundPaint(int row, int column) const;
    QColor ListChats_CellTextPaint(int row) const;

    // ---- Notifications
    void NotificationChat(const std::shared_ptr<clsChattingVisitor> &chat);
    void NotificationNewMessage(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text);
    // ChatAlerts
    void Notify(const ChatNotice &notice) override;
    void RemoveChatNotice(qint64 connection) override;

    // ---- Taking and monitoring
    // Takes the chat of the selected ListChats row, or opens it when it is already mine.
    void StartChat() override;
    // Monitors the chat of the selected row, or opens it when I monitor it already.
    void StartMonitor();
    // A click on one of the client's notifications: kind "default" (its body), "take" or "monitor".
    void NotificationActivated(const QString &kind, const QString &key);

    // ---- The chats list's row commands
    // The row menu of the selected chat: start (CanChat), monitor (CanTrain), close.
    void ListChats_ConstructContextualMenu(QMenu &menu);
    void ListChats_ContextualMenuAction(const QString &name);
    void ListChats_DoubleClick();
    // Closes the selected chat, after the operator confirmed it where a question is due.
    void CloseChat();

    // ---- The chats board's links
    // True cancels the view's load; every click on the board is answered here at once.
    bool HTMLChatsList_CancelLoad(const QString &url);
    // The question before monitoring from the board; tests answer it themselves.
    using MonitorQuestion = std::function<void(const QString &message, const QString &button,
                                               std::function<void(bool yes)> answered)>;
    void SetMonitorQuestion(MonitorQuestion ask);

    // ---- Chats with other operators
    // The operators list's "Start Chatting To:", for operators who may chat with other operators.
    void StartChatToOperator(qint64 connection) override;

    // Row roles of ListChats: the row tag (chat UID) on column 0, the cell tag on column 2.
    static constexpr int RowTagRole = Qt::UserRole;
    static constexpr int CellTagRole = Qt::UserRole + 1;

private:
    std::shared_ptr<clsChattingVisitor> SelectedChat() const;
    void CloseChatConfirmed(const QString &chatUID);
    void AskMonitor(const QString &message, const QString &button, std::function<void(bool)> answered);
    void MonitorFromBoard(qint64 connection);
    void OpenListMenu(const QPoint &at);
    void RebuildList();
    void RebuildBoard();

    MainWindow &w;
    Notifier *notifier = nullptr;
    Badge *badge = nullptr;
    SoundPlayer *sounds = nullptr;
    MonitorQuestion monitorQuestion;
    // On the clock of the chats model (ms since the epoch): no waiting chat reaches its 30-second
    // notice before then; 0 when the chats have changed since the last look.
    qint64 noticeDueMs = 0;
};
