#pragma once
// What tells the operator of chats: the user notifications that offer them, the launcher badge and
// the window title with the number of waiting chats, and the two sounds. The chat events reach it
// as their alerts.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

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

    // The waiting chats on the badge and in the window title.
    void UpdateBadge();
    void NotificationChat(const std::shared_ptr<clsChattingVisitor> &chat);
    void NotificationNewMessage(const std::shared_ptr<clsChattingVisitor> &chat, const QString &text);

    // ChatAlerts
    void Notify(const ChatNotice &notice) override;
    void RemoveChatNotice(qint64 connection) override;

private:
    QWidget &m_window;
    Activated m_activated;
    Notifier *m_notifier = nullptr;
    Badge *m_badge = nullptr;
    SoundPlayer *m_sounds = nullptr;
};
