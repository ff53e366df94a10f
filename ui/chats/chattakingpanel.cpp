// The requests go out through the chat events, which await their answers.
#include "model/clsglobals.h"

#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "session/chatevents.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chattakingpanel.h"

namespace {

using Holder = clsChattingVisitor::Holder;

Holder holderOf(const clsChattingVisitor &chat)
{
    return chat.HolderFor(modGlobals::Globals->MyConnection);
}

} // namespace

ChatTakingPanel::ChatTakingPanel(Neighbours neighbours, QObject *parent)
    : QObject(parent)
    , m_n(std::move(neighbours))
{}

void ChatTakingPanel::StartChat()
{
    const auto chat = m_n.selectedChat ? m_n.selectedChat() : nullptr;
    if (!chat)
        return;
    switch (holderOf(*chat)) {
    case Holder::Another:
        return;
    case Holder::Nobody:
        if (!m_n.events.SendTake(chat))
            return;
        break;
    case Holder::Me:
        m_n.events.OpenInChatWindow(chat, ChatOpening::Asked);
        break;
    }
    m_n.alerts.RemoveChatNotice(chat->Connection);
}

void ChatTakingPanel::StartMonitor()
{
    const auto chat = m_n.selectedChat ? m_n.selectedChat() : nullptr;
    if (!chat || holderOf(*chat) != Holder::Another)
        return;
    if (chat->ChatSession.IsMonitoredByMe)
        m_n.events.OpenInChatWindow(chat, ChatOpening::Asked);
    else
        m_n.events.SendMonitor(chat);
}

void ChatTakingPanel::NotificationActivated(const QString &kind, const QString &key)
{
    // A notice acts only on the chat it named, while that chat is still the same chat: not one of
    // an earlier session, not another visitor given its number, not one gone or ended.
    const auto chat = m_n.alerts.NamedChat(key);
    // A chat that waits for the operator: its notice's action, or a click on its body, shows it while
    // it is still his.
    if (key.startsWith(QLatin1String("@SHOW:"))) {
        if (chat && modGlobals::ChattingVisitors->StillHis(*chat, modGlobals::Globals->MyConnection)) {
            m_n.events.OpenInChatWindow(chat, ChatOpening::Asked);
            return;
        }
        if (kind != QLatin1String("default"))
            return;
    }
    if (kind == QLatin1String("default")) {
        // On Wayland the window may come to the front only with the token of the user's click.
        if (const QString token = m_n.alerts.TakeActivationToken(); !token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        if (m_n.showMainWindow)
            m_n.showMainWindow();
        return;
    }
    const bool take = key.startsWith(QLatin1String("@CHAT:"));
    if (!chat || (!take && !key.startsWith(QLatin1String("@MONITOR:"))))
        return;
    const Holder holder = holderOf(*chat);
    if (take) {
        if (holder == Holder::Nobody)
            m_n.events.SendTake(chat);
        else if (holder == Holder::Me)
            m_n.events.OpenInChatWindow(chat, ChatOpening::Asked);
        return;
    }
    if (holder != Holder::Another)
        return;
    if (chat->ChatSession.IsMonitoredByMe)
        m_n.events.OpenInChatWindow(chat, ChatOpening::Asked);
    else
        m_n.events.SendMonitor(chat);
}

void ChatTakingPanel::StartChatToOperator(qint64 connection)
{
    // Lines other operators send still open their chat; starting one needs the right.
    if (!modGlobals::Globals->CanChatToOtherOps)
        return;
    m_n.events.StartChatOperator(connection, ChatOpening::Asked);
}
