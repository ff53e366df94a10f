#include "ui/history/chathistory.h"

#include "ui/history/windowchatslist.h"

ChatHistory::ChatHistory(Send send, QWidget *window)
    : m_send(std::move(send))
    , m_window(window)
{}

ChatsListWindow *ChatHistory::ChatsList()
{
    return WindowChatsList::Instance(m_send);
}

void ChatHistory::ChatsListReceived(const QString &header, const QString &data)
{
    WindowChatsList *window = WindowChatsList::Instance(m_send);
    window->DataReceived(header, data);
    if (!window->isVisible())
        window->show();
}
