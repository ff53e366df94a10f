// Taking and monitoring chats from the main window: the chats list's selected row and the buttons of
// the notifications. The requests go out through the chat events, which await their answers.
#include "core/numbers.h"
#include "model/chats.h"
#include "model/modglobals.h"
#include "session/chatevents.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {

enum class Holder { Nobody, Me, Another };

Holder holderOf(const clsChattingVisitor &chat)
{
    if (chat.TalkingToConnection == 0)
        return Holder::Nobody;
    return chat.TalkingToConnection == modGlobals::Globals->MyConnection ? Holder::Me : Holder::Another;
}

} // namespace

std::shared_ptr<clsChattingVisitor> MainChats::SelectedChat() const
{
    const int row = w.ListChats->ListIndex();
    if (row < 0)
        return nullptr;
    return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(w.ListChats->RowTag(row));
}

void MainChats::StartChat()
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    switch (holderOf(*chat)) {
    case Holder::Another:
        return;
    case Holder::Nobody:
        if (!w.Events().SendTake(chat))
            return;
        break;
    case Holder::Me:
        w.Events().OpenInChatWindow(chat);
        break;
    }
    RemoveChatNotice(chat->Connection);
}

void MainChats::StartMonitor()
{
    const auto chat = SelectedChat();
    if (!chat || holderOf(*chat) != Holder::Another)
        return;
    if (chat->ChatSession.IsMonitoredByMe)
        w.Events().OpenInChatWindow(chat);
    else
        w.Events().SendMonitor(chat);
}

void MainChats::NotificationActivated(const QString &kind, const QString &key)
{
    if (kind == QLatin1String("default")) {
        // On Wayland the window may come to the front only with the token of the user's click.
        if (const QString token = notifier ? notifier->TakeActivationToken() : QString(); !token.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
        w.ShowMainWindow();
        return;
    }
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString word = colon >= 0 ? key.left(colon) : key;
    const QString rest = colon >= 0 ? key.mid(colon + 1) : key;
    const bool take = word == QLatin1String("@CHAT");
    if (!take && word != QLatin1String("@MONITOR"))
        return;
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(leadingInt(rest));
    if (!chat)
        return;
    const Holder holder = holderOf(*chat);
    if (take) {
        if (holder == Holder::Nobody)
            w.Events().SendTake(chat);
        else if (holder == Holder::Me)
            w.Events().OpenInChatWindow(chat);
        return;
    }
    if (holder != Holder::Another)
        return;
    if (chat->ChatSession.IsMonitoredByMe)
        w.Events().OpenInChatWindow(chat);
    else
        w.Events().SendMonitor(chat);
}
