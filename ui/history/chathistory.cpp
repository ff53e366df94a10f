#include "ui/history/chathistory.h"

#include "ui/common/windowstacking.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/history/windowtodaysummary.h"

ChatHistory::ChatHistory(Send send, QWidget *window, ChatFollowUp *followUp)
    : m_send(std::move(send))
    , m_window(window)
    , m_followUp(followUp)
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

void ChatHistory::ShowPreviousChat(const QString &header, const QString &data)
{
    // Shown first, then filled: the viewer reads "Chat" until its first reply is in. The notice the
    // same request may have raised in the chats list is read first.
    const auto show = [window = m_window, followUp = m_followUp, header, data] {
        WindowPreviousChat::ShowWithin(window, followUp)->Update(header, data);
    };
    if (m_window)
        modGlobals::OpenAfterNotices(m_window, show);
    else
        show();
}

void ChatHistory::ShowDaySummary(const std::shared_ptr<clsSite> &site)
{
    WindowTodaySummary::Instance(m_window, m_send)->ShowDaySummary(site);
}
