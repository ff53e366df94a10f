#include "ui/history/chathistory.h"

#include "ui/history/windowchatslist.h"

ChatHistory::ChatHistory(Send send, QWidget *window)
    : m_send(std::move(send))
    , m_window(window)
{}

void ChatHistory::SetForSite(const std::shared_ptr<clsSite> &site)
{
    WindowChatsList::Instance(m_send)->SetForSite(site);
}

void ChatHistory::SetForDate(const QDateTime &date)
{
    WindowChatsList::Instance(m_send)->SetForDate(date);
}

void ChatHistory::RequestData()
{
    WindowChatsList::Instance(m_send)->RequestData();
}

void ChatHistory::ChatsListReceived(const QString &header, const QString &data)
{
    WindowChatsList::Instance(m_send)->ChatsListReceived(header, data);
}
