// Taking and monitoring chats from the main window: the chats list's selected row, the buttons of
// the notifications, the server's acceptances and refusal, and the automatic busy status.
#include <QRegularExpression>

#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/chats.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "ui/chat/chatwindow.h"
#include "ui/main/mainchats.h"
#include "ui/main/mainwindow.h"

namespace {

enum class Holder { Nobody, Me, Another };

// Connection 0 means that no operator holds the chat. Any other number is compared with this
// client's own connection: if that is 12, a chat with 12 is Me and one with 7 is Another.
Holder holderOf(const clsChattingVisitor &chat)
{
    if (chat.TalkingToConnection == 0)
        return Holder::Nobody;
    return chat.TalkingToConnection == modGlobals::Globals->MyConnection ? Holder::Me : Holder::Another;
}

} // namespace

// Each row's tag holds the chat's UID, so the chat is looked up afresh rather than by its
// position. The result is null with no row selected, and callers must also expect null when the
// UID finds no chat.
std::shared_ptr<clsChattingVisitor> MainChats::SelectedChat() const
{
    const int row = w.ListChats->ListIndex();
    if (row < 0)
        return nullptr;
    return modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(w.ListChats->RowTag(row));
}

bool MainChats::SendTake(const std::shared_ptr<clsChattingVisitor> &chat)
{
    // The server is not relied on to refuse an operator who may not take chats.
    if (!modGlobals::Globals->CanChat)
        return false;
    // Remembered by connection number until the server answers: StartChatAccepted and
    // AlreadyChattingError take the entry out, and SessionEnded drops what is left. A refusal
    // names only the visitor, so this set is what ties it to a request from here.
    pendingTakes.insert(chat->Connection);
    w.TCPSend(QStringLiteral("@CHAT:") + QString::number(chat->Connection));
    return true;
}

// Only sends the request. The chat is marked as monitored and its window opened in
// MonitorAccepted, once the server agrees.
bool MainChats::SendMonitor(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!modGlobals::Globals->CanTrain)
        return false;
    w.TCPSend(QStringLiteral("@MONITOR:") + QString::number(chat->Connection));
    return true;
}

void MainChats::OpenInChatWindow(const std::shared_ptr<clsChattingVisitor> &chat)
{
    ChatWindow &window = ChatWindows::Open();
    // StartChat is given no chat of its own, so the window's current chat has to be set first.
    window.SetCurrentChat(chat);
    window.StartChat();
    window.Show();
}

// A chat that nobody holds is only asked for here; its window opens later, in StartChatAccepted. A
// chat already mine needs no request and opens at once. In both cases its notification goes, while
// a chat held by another operator, or a take that was not sent, leaves the notification standing.
void MainChats::StartChat()
{
    const auto chat = SelectedChat();
    if (!chat)
        return;
    switch (holderOf(*chat)) {
    case Holder::Another:
        return;
    case Holder::Nobody:
        if (!SendTake(chat))
            return;
        break;
    case Holder::Me:
        OpenInChatWindow(chat);
        break;
    }
    NotificationChatRemove(chat->Connection);
}

void MainChats::StartMonitor()
{
    const auto chat = SelectedChat();
    // Monitoring means watching another operator's chat, so one that is waiting or mine is passed
    // over.
    if (!chat || holderOf(*chat) != Holder::Another)
        return;
    if (chat->ChatSession.IsMonitoredByMe)
        OpenInChatWindow(chat);
    else
        SendMonitor(chat);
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
    // The key carries a command and a connection number: "@CHAT:17" gives the word "@CHAT" and the
    // rest "17". Words other than "@CHAT" and "@MONITOR" are ignored.
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    const QString word = colon >= 0 ? key.left(colon) : key;
    const QString rest = colon >= 0 ? key.mid(colon + 1) : key;
    const bool take = word == QLatin1String("@CHAT");
    if (!take && word != QLatin1String("@MONITOR"))
        return;
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(leadingInt(rest));
    if (!chat)
        return;
    // The notice may be older than the chat's present state, so the holder is read at the click: a
    // Take does nothing once another operator has the chat, and opens the window if it is already
    // mine.
    const Holder holder = holderOf(*chat);
    if (take) {
        if (holder == Holder::Nobody)
            SendTake(chat);
        else if (holder == Holder::Me)
            OpenInChatWindow(chat);
        return;
    }
    if (holder != Holder::Another)
        return;
    if (chat->ChatSession.IsMonitoredByMe)
        OpenInChatWindow(chat);
    else
        SendMonitor(chat);
}

void MainChats::StartChatAccepted(const QString &data)
{
    // The data is the chat's UID, optionally followed by a colon and the skills: "ab12:sales"
    // gives "ab12" and "sales". Without skills, the chat keeps those it had.
    const qsizetype colon = data.indexOf(QLatin1Char(':'));
    const QString uid = colon > 0 ? data.left(colon) : data;
    const QString skills = colon > 0 ? data.mid(colon + 1) : QString();
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid);
    if (!chat) {
        DebugNotes::Record(QStringLiteral("@CHATACCEPTED for no known chat: ") + uid);
        return;
    }
    if (!skills.isEmpty())
        chat->WantsSkills = skills;
    // The start date is set only the first time, so a repeated acceptance does not restart the
    // chat's clock.
    if (!chat->ChatSession.HasStartedChatting) {
        chat->ChatSession.HasStartedChatting = true;
        chat->ChatSession.StartDate = clsChattingVisitor::Now();
    }
    chat->TalkingToConnection = modGlobals::Globals->MyConnection;
    pendingTakes.remove(chat->Connection);
    OpenInChatWindow(chat);
    EngageAutoBusy();
}

void MainChats::MonitorAccepted(const QString &data)
{
    const qsizetype colon = data.indexOf(QLatin1Char(':'));
    // The number before the colon is the connection. Data with no colon, or with nothing before
    // it, is looked up as connection 0.
    const qint64 connection = colon > 0 ? leadingInt(data.left(colon)) : 0;
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (!chat) {
        DebugNotes::Record(QStringLiteral("@MONITORING for no known chat: ") + data);
        return;
    }
    chat->ChatSession.IsMonitoredByMe = true;
    chat->ChatSession.HasStartedChatting = true;
    OpenInChatWindow(chat);
}

void MainChats::EngageAutoBusy()
{
    auto &g = *modGlobals::Globals;
    const int mine = modGlobals::ChattingVisitors ? modGlobals::ChattingVisitors->MyTotalCurrentChats() : 0;
    // Busy starts above the limit and ends below it. With a limit of 3, the fourth chat sets busy
    // and only a fall to 2 releases it; at exactly 3 the status stays as it is, so it does not
    // flip with each chat.
    if (!g.AutoBusyActive && g.AutoBusy && g.AutoBusyNumber > 0 && mine > g.AutoBusyNumber) {
        w.SetStatus(1, false);
        g.AutoBusyActive = true;
    }
}

void MainChats::ReleaseAutoBusy()
{
    ReleaseAutoBusy([this](int status, bool fromServer) { w.SetStatus(status, fromServer); });
}

// Takes the status change as a function, which may be empty: the automatic busy flag is then
// cleared without touching the status.
void MainChats::ReleaseAutoBusy(const std::function<void(int, bool)> &setStatus)
{
    auto &g = *modGlobals::Globals;
    const int mine = modGlobals::ChattingVisitors ? modGlobals::ChattingVisitors->MyTotalCurrentChats() : 0;
    if (g.AutoBusyActive && mine < g.AutoBusyNumber) {
        if (setStatus)
            setStatus(0, false);
        g.AutoBusyActive = false;
    }
}

void MainChats::AlreadyChattingError(const QString &text)
{
    // "Visitor <name> has already started talking to <operator>": the visitor's name stands after
    // the first eight characters.
    const QString s = text.mid(8);
    // From "Visitor Anna has already started talking to Bob" the cut leaves "Anna has already
    // started talking to Bob". The text before "has already" gives "Anna", and what follows
    // "talking to " (11 characters) gives "Bob". Without "has already", the whole remainder counts
    // as the name.
    const qsizetype has = s.indexOf(QStringLiteral("has already"), 0, Qt::CaseInsensitive);
    const qsizetype talking = s.indexOf(QStringLiteral("talking to"), 0, Qt::CaseInsensitive);
    const QString visitor = (has >= 0 ? s.left(has) : s).trimmed();
    const QString op = talking >= 0 ? s.mid(talking + 11).trimmed() : QString();
    if (visitor.isEmpty())
        return;
    // Only the takes this client asked for and that were not accepted: a chat of the same name that
    // is mine, monitored, or simply waiting unasked stays.
    QList<std::shared_ptr<clsChattingVisitor>> refused;
    for (const auto &chat : modGlobals::ChattingVisitors->List()) {
        if (!chat->ChatSession.IsMonitoredByMe && holderOf(*chat) != Holder::Me &&
            pendingTakes.contains(chat->Connection) && chat->Name.compare(visitor, Qt::CaseInsensitive) == 0)
            refused << chat;
    }
    // The chats are ended in a second pass, so that nothing EndChat does to the list can disturb
    // the loop over it.
    for (const auto &chat : refused) {
        pendingTakes.remove(chat->Connection);
        EndChat(chat->ChatSession.ChatUID);
    }
    // One message for each refused chat; when no pending take matched, nothing is shown.
    for (qsizetype i = 0; i < refused.size(); ++i)
        w.DisplayServerMessage(visitor + QStringLiteral(" has already started chatting to ") + op, QString(),
                               {});
}

void MainChats::SessionEnded()
{
    // Requests of an ended session must not match a refusal that arrives in the next one.
    pendingTakes.clear();
}
