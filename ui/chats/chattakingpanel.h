#pragma once
// Taking and monitoring chats: the chat selected in the chats list, the Take and Monitor buttons of
// the notifications, and starting a chat with another operator.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "ui/lists/listports.h"

class ChatAlertsPanel;
class ChatEvents;
class clsChattingVisitor;

class ChatTakingPanel : public QObject, public ChatStarter
{
    Q_OBJECT
public:
    struct Neighbours
    {
        ChatEvents &events;
        ChatAlertsPanel &alerts;
        // The chat of the chats list's selected row; null when none.
        std::function<std::shared_ptr<clsChattingVisitor>()> selectedChat;
        // Brings the main window to the front.
        std::function<void()> showMainWindow;
    };
    ChatTakingPanel(Neighbours neighbours, QObject *parent);

    // Takes the selected chat, or opens it when it is already mine.
    void StartChat() override;
    // Monitors the selected chat, or opens it when I monitor it already.
    void StartMonitor();
    // A click on one of the notifications: kind "default" (its body), "take" or "monitor".
    void NotificationActivated(const QString &kind, const QString &key);
    // The operators list's "Start Chatting To:", for operators who may chat with other operators.
    void StartChatToOperator(qint64 connection) override;

private:
    Neighbours m_n;
};
