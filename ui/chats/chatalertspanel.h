#pragma once
// What tells the operator of chats: the user notifications that offer them, the launcher badge and
// the window title with the number of waiting chats, and the two sounds. The chat events reach it
// as their alerts.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "platform/notifier.h"
#include "platform/soundplayer.h"
#include "session/chatports.h"

class Badge;
class QWidget;
class clsChattingVisitor;

class ChatAlertsPanel : public QObject, public ChatAlerts
{
    Q_OBJECT
public:
    // A click on one of the notifications: kind "default" (its body), "take" or "monitor", and its key.
    using Activated = std::function<void(const QString &kind, const QString &key)>;
    // window carries the number of waiting chats in its title.
    ChatAlertsPanel(QWidget &window, Activated activated);
    ~ChatAlertsPanel() override;

    // The main window's first opening: the notifier, the badge and the sounds, for the window's life.
    void Open();
    // The way out: takes every notification away and waits (briefly) until the server has.
    void RemoveAllNotifications();

    Notifier *NotificationM() const { return m_notifier; }
    Badge *DockBadge() const { return m_badge; }
    SoundPlayer *Sounds() const { return m_sounds; }
    // On Wayland a window may come to the front only with the token of the user's click.
    QString TakeActivationToken();

    // The chats waiting to be taken and those waiting for the operator, on the badge and in the
    // window title. A chat that no longer waits for him loses its notices; while any does, the
    // reminder (NotificationChat30) is looked for. Called for every change of the chats list, it
    // looks at the chats that changed and at the notices of those waiting for him, not at every
    // chat that waits.
    void UpdateBadge();
    // The chats UpdateBadge has looked at, for the tests that count work per frame.
    qint64 ChatsLookedAt() const { return m_chatsLookedAt; }
    // The chat the chat window shows while it is the active window: he is looking at it, and no
    // reminder tells him of it.
    void SetChatInSight(std::function<std::shared_ptr<clsChattingVisitor>()> inSight)
    {
        m_chatInSight = std::move(inSight);
    }
    // How long a chat waits for him before he is reminded of it.
    static constexpr int kReminderSeconds = 30;
    void NotificationChat(const std::shared_ptr<clsChattingVisitor> &chat);
    void NotificationNewMessage(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text);

    // The chat an open notice of that key named, while it is still that chat: the same chat behind
    // its connection number (which finds no chat the visitor ended) or chat UID, still listed. Null
    // for a key no open notice has (taken away, or raised in a session that has ended).
    std::shared_ptr<clsChattingVisitor> NamedChat(const QString &key) const;

    // ChatAlerts
    void Notify(const ChatNotice &notice) override;
    void RemoveChatNotice(qint64 connection) override;
    void RemoveAllChatNotices() override;

private:
    QWidget &m_window;
    Activated m_activated;
    Notifier *m_notifier = nullptr;
    Badge *m_badge = nullptr;
    SoundPlayer *m_sounds = nullptr;
    std::function<std::shared_ptr<clsChattingVisitor>()> m_chatInSight;
    // The open chat notices, by key (the notifier takes them away by key), and the chat each named:
    // its chat UID, empty while a request came before the chats list named its chat. A request of
    // the queue (ChatNotice::request) goes when its chat leaves the queue, a "@SHOW:" notice when its
    // chat no longer waits for him, a "@CHAT:" key's notices when its chat ends or goes to someone
    // else (RemoveChatNotice), and all of them when the session ends: what is left names the chat it
    // named in this session.
    struct Named
    {
        QString chatUID;
        bool request = false;
    };
    QHash<QString, Named> m_named;
    void Remember(const ChatNotice &notice);
    void Forget(const QString &key);
    // Takes away the request notices of chats no longer in the queue.
    void WithdrawRequestsLeft();
    // Takes away the "@SHOW:" notices of chats that no longer wait for him.
    void WithdrawShownLeft();
    // Runs while a chat waits for him.
    QTimer m_reminders;
    void RemindersDue();
    qint64 m_chatsLookedAt = 0;
};
