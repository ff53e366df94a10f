/*
 * Applies the server's chat frames to the chats in the shared model and tells the operator about
 * them. A handler reads its payload, finds the chat by connection, UID or visitor key, changes its
 * session and then updates the chat window if that is open, or sends a notification. Takes and
 * monitor requests are remembered when sent, and the server's later acceptance is matched with
 * them to decide whether the chat may come to the front. The windows are reached through ports,
 * and a port left null switches its part off. SessionEnded must run between two sessions, because
 * connection numbers can come back.
 */
#include "session/chatevents.h"

#include <QUrl>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/displaytext.h"
#include "core/extensionmethods.h"
#include "core/numbers.h"
#include "model/autobusy.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/uploadedfile.h"
#include "model/visitorkey.h"
#include "session/sessionports.h"

namespace {

using Chat = std::shared_ptr<clsChattingVisitor>;

// The fields of a chat payload by position. The server's payloads are not checked for their
// length; a field that did not come reads as empty and leaves a note.
class Fields
{
public:
    Fields(const QString &word, const QStringList &fields)
        : m_word(word)
        , m_fields(fields)
    {}
    QString operator[](int i) const
    {
        if (i < m_fields.size())
            return m_fields.at(i);
        DebugNotes::Record(m_word + QStringLiteral(": field ") + QString::number(i) +
                           QStringLiteral(" missing, read as empty"));
        return {};
    }

private:
    QString m_word;
    QStringList m_fields;
};

// A button the operator's rights would make do nothing is left out: the notification still tells
// of the chat, and its body still brings the main window up.
ChatNotice::Button takeButton()
{
    return modGlobals::Globals->CanChat ? ChatNotice::Button::Take : ChatNotice::Button::None;
}

ChatNotice::Button monitorButton()
{
    return modGlobals::Globals->CanTrain ? ChatNotice::Button::Monitor : ChatNotice::Button::None;
}

QString chatKey(const char *prefix, qint64 connection)
{
    // Plain decimal, whatever the server wrote: the removal builds its key the same way.
    return QLatin1String(prefix) + QString::number(connection);
}

bool isMine(const clsChattingVisitor &chat)
{
    // Asks the chat who holds it, seen from this operator's connection.
    return chat.HolderFor(modGlobals::Globals->MyConnection) == clsChattingVisitor::Holder::Me;
}

// "number:rest" as many payloads are: the number the text before the first ":" begins with, and the
// text after it (empty, with a note, when there is no ":").
std::pair<qint64, QString> numberAndRest(const QString &word, const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        DebugNotes::Record(word + QStringLiteral(": no \":\", the rest read as empty: ") + text);
        return {leadingInt(text), QString()};
    }
    // The cut is at the first colon, so "57:a:b" gives 57 and "a:b".
    return {leadingInt(text.left(colon)), text.mid(colon + 1)};
}

// Finds the chat a frame speaks of. An unknown connection leaves a note and gives null, and the
// callers then drop the frame.
Chat visitorChat(const QString &word, qint64 connection)
{
    const Chat chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (!chat)
        DebugNotes::Record(word + QStringLiteral(" for no known chat: ") + QString::number(connection));
    return chat;
}

// The same lookup for handlers that get the connection as text; the note shows the text as it
// came.
Chat byConnection(const QString &word, const QString &subKey)
{
    const Chat chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(leadingInt(subKey));
    if (!chat)
        DebugNotes::Record(word + QStringLiteral(" for no known chat: ") + subKey);
    return chat;
}

bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Other schemes and addresses without a host are refused, so that UpdateChatFileUpload builds
    // an address of its own instead of linking to them.
    return url.isValid() && !url.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

// The address of a file the visitor uploaded, under the site's uploads beside the chat page.
QString builtAddress(const clsChattingVisitor &chat, const QString &fileName)
{
    QString address = modGlobals::Globals->ChatURL;
    if (const auto site = chat.Site()) {
        const QString folder = site->Domain + QLatin1Char('/');
        for (const char *page : {"chatstart.htm", "chatstart.aspx"}) {
            const qsizetype at = address.indexOf(QLatin1String(page), 0, Qt::CaseInsensitive);
            // The page name is swapped for the site's folder: a chat address ending in
            // "/chatstart.htm" with the domain D becomes one ending in "/D/", to which "uploads/"
            // and the file name are added. A name "my file.pdf" goes in as "my%20file.pdf".
            if (at >= 0)
                address.replace(at, qsizetype(qstrlen(page)), folder);
        }
    }
    // One path segment: a "#", "?" or blank in the name must not cut the address short.
    return address + QStringLiteral("uploads/") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

} // namespace

// Starts without any ports: requests can be sent and chats are updated, but nothing is shown until
// SetPorts is called.
ChatEvents::ChatEvents(Send send)
    : ChatEvents(std::move(send), Ports{})
{}

// The announcer calls back with the chats that began to wait, and they become one notice. When an
// earlier notice has already rung for them, this one is made silent so that the operator hears a
// single ring.
ChatEvents::ChatEvents(Send send, Ports ports)
    : m_send(std::move(send))
    , m_ports(ports)
    , m_announcer([this](const std::vector<Chat> &chats, bool rang) {
        ChatNotice notice = WaitingForYouNotice(chats, false);
        if (rang)
            notice.sound = ChatNotice::Sound::Silent;
        Notify(notice);
    })
{}

// Replaces all the ports at once. Pending requests and the announcer are left as they are.
void ChatEvents::SetPorts(Ports ports)
{
    m_ports = ports;
}

ChatEvents::~ChatEvents() = default;

// ---------------------------------------------------------------- requests of this client

bool ChatEvents::SendTake(const Chat &chat)
{
    // The server is not relied on to refuse an operator who may not take chats.
    if (!modGlobals::Globals->CanChat)
        return false;
    // Stored with the count of the operator's acts at this moment, which AnswerOpening compares
    // when the server accepts. Asking again for the same chat overwrites the older count.
    m_pendingTakes.insert(chat->Connection, ActsNow());
    m_send(QStringLiteral("@CHAT:") + QString::number(chat->Connection));
    return true;
}

// Works like SendTake, with the right to train in place of the right to chat and a table of its
// own, so that a take and a monitor request for one chat do not answer each other.
bool ChatEvents::SendMonitor(const Chat &chat)
{
    if (!modGlobals::Globals->CanTrain)
        return false;
    m_pendingMonitors.insert(chat->Connection, ActsNow());
    m_send(QStringLiteral("@MONITOR:") + QString::number(chat->Connection));
    return true;
}

// Gives a copy of the connections whose take has been sent and neither accepted, refused nor
// ended. The act counts stay private.
QSet<qint64> ChatEvents::PendingTakes() const
{
    QSet<qint64> connections;
    for (auto it = m_pendingTakes.cbegin(); it != m_pendingTakes.cend(); ++it)
        connections.insert(it.key());
    return connections;
}

// Gives 0 when no counter is connected; AnswerOpening then treats no chat as waited for.
quint64 ChatEvents::ActsNow() const
{
    return m_ports.acts ? m_ports.acts->Count() : 0;
}

// Decides whether an accepted chat may come to the front. If the take went out at act count 41 and
// the count is still 41, the operator was waiting and the answer is Asked. At 42 he has done
// something else since, and the chat opens by itself. A chat that was not requested also opens by
// itself.
ChatOpening ChatEvents::AnswerOpening(QHash<qint64, quint64> &pending, qint64 connection)
{
    const auto it = pending.constFind(connection);
    if (it == pending.cend())
        return ChatOpening::ByItself;
    // Without a count of his acts nothing tells that he waited for it.
    const bool waited = m_ports.acts && it.value() == m_ports.acts->Count();
    // Removed whichever way it is answered, so one request serves one acceptance.
    pending.erase(it);
    return waited ? ChatOpening::Asked : ChatOpening::ByItself;
}

// Brings a chat up in the window, opening the window if needed. The window has to be open before
// the chat is started in it, and it is shown last, when the chat is in place.
void ChatEvents::OpenInChatWindow(const Chat &chat, ChatOpening how)
{
    if (!m_ports.chatWindow)
        return;
    ChatWindowView &window = *m_ports.chatWindow;
    window.Open();
    window.StartChat(chat, how);
    window.Show(how);
}

// Announces a chat that has come to the operator, unless he asked for it, has it on screen or has
// switched chat notifications off. ReachedMe stands first in the condition, so it is called for
// every chat that gets here, even when no notice follows. Callers run this before they open the
// chat window; afterwards the chat would count as shown and go unannounced.
void ChatEvents::ReachedOperator(const Chat &chat, ChatOpening how, bool rang)
{
    // What he asked for and gets at once is in front of him, with his keys.
    if (!modGlobals::ChattingVisitors->ReachedMe(chat) || how == ChatOpening::Asked ||
        !modGlobals::Globals->NotificationChat || Shows(chat))
        return;
    // Whether the chat window shows another chat, none, or is not open: he may be typing anywhere,
    // and a window that came up by itself need not be in front of him.
    m_announcer.BeganToWait(chat, rang);
}

// Opens the chat with another operator and creates it on first use. An operator who is not in the
// list gives null, and nothing is opened.
Chat ChatEvents::StartChatOperator(qint64 connection, ChatOpening how)
{
    const auto op = modGlobals::Operators->OperatorFromConnection(connection);
    if (!op)
        return nullptr;
    Chat chat = modGlobals::ChattingVisitors->ChattingOperatorFromConnection(op->Connection);
    if (!chat) {
        chat = std::make_shared<clsChattingVisitor>();
        chat->Connection = op->Connection;
        chat->Name = op->Name;
        chat->TalkingToConnection = modGlobals::Globals->MyConnection;
        chat->ConnectedDate = Clock::Now();
        // Operator chats get a UID made here: connection 12 becomes "O12".
        chat->ChatSession.ChatUID = QStringLiteral("O") + QString::number(op->Connection);
        chat->ChatSession.IsOtherOperator = true;
        // Added to the model before it is announced or opened, so that those steps and later lines
        // find this same chat instead of making a second one.
        modGlobals::ChattingVisitors->Append(chat);
    }
    // Started by the other operator, it waits for this one until he has looked at it.
    if (how == ChatOpening::ByItself)
        ReachedOperator(chat, how);
    OpenInChatWindow(chat, how);
    return chat;
}

// Hands the automatic busy status a way to set the status. It goes through this class's SetStatus,
// so without a status port the request ends there.
void ChatEvents::EngageAutoBusy()
{
    AutoBusy::Engage([this](int status, bool fromServer) { SetStatus(status, fromServer); });
}

void ChatEvents::ReleaseAutoBusy()
{
    AutoBusy::Release([this](int status, bool fromServer) { SetStatus(status, fromServer); });
}

// ---------------------------------------------------------------- notifications of a chat

ChatNotice ChatEvents::WaitingNotice(const clsChattingVisitor &chat)
{
    ChatNotice n;
    n.title = QStringLiteral("Chat Waiting");
    if (const auto site = chat.Site())
        n.subtitle = site->SiteName;
    n.text = DisplayText::Cut(chat.Name, DisplayText::kCellCharacters) + QStringLiteral(" Is Waiting");
    n.button = takeButton();
    // The same form of key as in NewChat, for example "@CHAT:57".
    n.key = chatKey("@CHAT:", chat.Connection);
    n.chatUID = chat.ChatSession.ChatUID;
    n.sound = ChatNotice::Sound::ChatRequest;
    // Marks the notice as one about an unanswered request of the queue, unlike the notices for
    // chats that are already the operator's.
    n.request = true;
    return n;
}

// For a chat that is already this operator's. The button shows it instead of taking it, so no
// right is asked for, and the key carries the chat's UID in place of its connection. A reminder
// differs in its wording.
ChatNotice ChatEvents::WaitingForYouNotice(const clsChattingVisitor &chat, bool reminder)
{
    ChatNotice n;
    n.title = reminder ? QStringLiteral("Chat Waiting") : QStringLiteral("Chat Waiting For You");
    if (const auto site = chat.Site())
        n.subtitle = site->SiteName;
    n.text = DisplayText::Cut(chat.Name, DisplayText::kCellCharacters) +
             (reminder ? QStringLiteral(" Is Waiting") : QStringLiteral(" Is Waiting For You"));
    n.button = ChatNotice::Button::Show;
    n.key = QStringLiteral("@SHOW:") + chat.ChatSession.ChatUID;
    n.chatUID = chat.ChatSession.ChatUID;
    n.sound = ChatNotice::Sound::ChatRequest;
    return n;
}

// One notice for several chats. The list must not be empty, since the first chat is read without a
// check. That chat also supplies the key, the UID and the button, so a click leads to it.
ChatNotice ChatEvents::WaitingForYouNotice(const std::vector<Chat> &chats, bool reminder)
{
    ChatNotice n = WaitingForYouNotice(*chats.front(), reminder);
    if (chats.size() == 1)
        return n;
    const QString waiting = reminder ? QStringLiteral(" Waiting") : QStringLiteral(" Waiting For You");
    n.title = QString::number(chats.size()) + QStringLiteral(" Chats") + waiting;
    // The site was the first chat's and need not be that of the others.
    n.subtitle.clear();
    // A few names; the chat window's line above the conversation names them all.
    constexpr size_t kNamed = 3;
    QStringList names;
    for (size_t i = 0; i < chats.size() && i < kNamed; ++i)
        names << DisplayText::Cut(chats[i]->Name, DisplayText::kCellCharacters);
    n.text = names.join(QStringLiteral(", "));
    // With five chats the title is "5 Chats Waiting For You", and the text names three and goes on
    // with "And 2 More Are Waiting For You". With exactly three, all are named and this part is
    // left out.
    if (chats.size() > kNamed)
        n.text += QStringLiteral(" And %1 More").arg(chats.size() - kNamed);
    n.text += QStringLiteral(" Are") + waiting;
    return n;
}

ChatNotice ChatEvents::ReminderNotice(const std::vector<Chat> &due)
{
    return WaitingForYouNotice(due, true);
}

ChatNotice ChatEvents::MessageNotice(const clsChattingVisitor &chat, const QString &text)
{
    // It has no button of its own. The connection in its key lets NotificationChatRemove clear it
    // together with the chat's other notices.
    ChatNotice n;
    n.title = DisplayText::Cut(chat.Name, DisplayText::kCellCharacters) + QStringLiteral(" Says:");
    n.text = text;
    n.key = chatKey("@CHAT:", chat.Connection);
    n.chatUID = chat.ChatSession.ChatUID;
    n.sound = ChatNotice::Sound::ChatLine;
    return n;
}

// ---------------------------------------------------------------- chat offers

void ChatEvents::NewChat(const QString &data, bool autoOpen)
{
    const auto &globals = *modGlobals::Globals;
    // Read by position: connection, subtitle, visitor name and note. The word given to Fields
    // appears in the debug note when one of them is missing.
    const Fields fields(autoOpen ? QStringLiteral("@ACCEPTCHAT") : QStringLiteral("@CHAT"),
                        data.split(QLatin1Char(':')));
    const qint64 connection = leadingInt(fields[0]);
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (globals.NotificationChat) {
        const QString note = fields[3];
        ChatNotice n;
        n.title = QStringLiteral("New Chat Request On ");
        n.subtitle = fields[1];
        n.text = fields[2] + (note.isEmpty() ? QString() : QStringLiteral(" (") + note + QLatin1Char(')')) +
                 QStringLiteral(" Wants To Chat");
        n.button = takeButton();
        n.key = chatKey("@CHAT:", connection);
        // The notice does not depend on the chat being in the model; without it the UID is left
        // unset.
        if (chat)
            n.chatUID = chat->ChatSession.ChatUID;
        n.sound = ChatNotice::Sound::ChatRequest;
        // The server's own routing gives the chat to him: no request of the queue.
        n.request = !autoOpen;
        Notify(n);
    }
    // A plain offer ends here. Beyond this point the server has assigned the chat, and it has to
    // be known.
    if (!autoOpen || !chat)
        return;
    // The server gave the chat to the operator: it waits for him. The request's notice has rung.
    ReachedOperator(chat, ChatOpening::ByItself, globals.NotificationChat);
    // The chat is handed to a window that is already open. A closed one is not opened for it; the
    // notice has to bring the operator there.
    if (ChatWindowView *window = OpenWindow())
        window->StartChat(chat, ChatOpening::ByItself);
}

void ChatEvents::NewTransfer(const QString &data)
{
    const Fields fields(QStringLiteral("@TRANSFER"), data.split(QLatin1Char(':')));
    const qint64 connection = leadingInt(fields[0]);
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    // Unlike a new chat, a transfer is announced from the chat's own data, so an unknown chat
    // gives no notice.
    if (!chat)
        return;
    ChatNotice n;
    n.title = modGlobals::Globals->AppName + QStringLiteral(" Chat Transfer");
    n.text = QStringLiteral("Please pick up ") + chat->Name;
    // An operator who has left the list meanwhile is not named rather than named wrongly.
    if (const auto from = modGlobals::Operators->OperatorFromConnection(leadingInt(fields[1])))
        n.text += QStringLiteral(" from ") + from->Name;
    n.button = takeButton();
    n.picture = QStringLiteral("chat-user_symbol_blue.png");
    n.key = chatKey("@CHAT:", connection);
    n.chatUID = chat->ChatSession.ChatUID;
    n.sound = ChatNotice::Sound::ChatRequest;
    Notify(n);
}

void ChatEvents::NewMonitorRequest(const QString &data)
{
    // The payload is a head of fields separated by tabs, then a carriage return and an optional
    // message. The cut comes first, so tabs inside the message cannot shift the fields.
    const qsizetype cr = data.indexOf(QLatin1Char('\r'));
    const QString head = cr >= 0 ? data.left(cr) : data;
    const QString message = cr >= 0 ? data.mid(cr + 1) : QString();
    const Fields fields(QStringLiteral("@REQUESTMONITOR"), head.split(QLatin1Char('\t')));
    ChatNotice n;
    n.title = QStringLiteral("Chat Monitor Request");
    // The message takes the place of the standard sentence. The fourth field is read just for that
    // sentence, so a payload with a message may lack it without leaving a note.
    n.subtitle = message.isEmpty() ? fields[3] + QStringLiteral(" requests that you montor") : message;
    n.text = fields[2] + QStringLiteral(" on ") + fields[0];
    n.button = monitorButton();
    n.picture = QStringLiteral("chat-user_symbol_blue.png");
    const qint64 connection = leadingInt(fields[1]);
    n.key = chatKey("@MONITOR:", connection);
    if (const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection))
        n.chatUID = chat->ChatSession.ChatUID;
    n.sound = ChatNotice::Sound::ChatRequest;
    Notify(n);
}

void ChatEvents::NotificationShow(const QString &data)
{
    const auto &globals = *modGlobals::Globals;
    // Both switches are needed: notifications must be available at all, and wanted for new
    // arrivals.
    if (!globals.NotificationsAvailable || !globals.NotificationNew)
        return;
    const Fields fields(QStringLiteral("@POPUP"), data.split(QLatin1Char('\t')));
    const QString kind = fields[0];
    ChatNotice n;
    n.sound = ChatNotice::Sound::Alert;
    if (kind == QLatin1String("A")) {
        n.title = globals.AppName + QStringLiteral(" New Visitor");
        n.picture = QStringLiteral("user_symbol_blue.png");
    } else if (kind == QLatin1String("P")) {
        n.title = globals.AppName + QStringLiteral(" New Prospect");
        n.picture = QStringLiteral("user_id.png");
    } else {
        // A kind other than "A" and "P" is still shown, but without a title, a picture or a sound.
        n.sound = ChatNotice::Sound::Silent;
    }
    QString text = fields[1].trimmed();
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    // A leading part in brackets becomes the subtitle: "[Shop] Ann is here" gives "Shop" and "Ann
    // is here". Without a closing bracket the whole text stays as it is.
    if (text.startsWith(QLatin1Char('[')) && close >= 1) {
        n.subtitle = text.mid(1, close - 1);
        text = text.mid(close + 1).trimmed();
    }
    n.text = text;
    Notify(n);
}

void ChatEvents::NotificationChatRemove(qint64 connection)
{
    if (m_ports.alerts)
        m_ports.alerts->RemoveChatNotice(connection);
}

// ---------------------------------------------------------------- takes and their records

void ChatEvents::StartChatAccepted(const QString &data)
{
    // The payload is the chat's UID, optionally followed by a colon and the skills. Without a
    // colon all of it is the UID.
    const qsizetype colon = data.indexOf(QLatin1Char(':'));
    const QString uid = colon > 0 ? data.left(colon) : data;
    const QString skills = colon > 0 ? data.mid(colon + 1) : QString();
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(uid);
    if (!chat) {
        DebugNotes::Record(QStringLiteral("@CHATACCEPTED for no known chat: ") + uid);
        return;
    }
    // An acceptance without skills keeps those the chat already has.
    if (!skills.isEmpty())
        chat->WantsSkills = skills;
    // A chat accepted again, such as one handed over by another operator, keeps its first start
    // time.
    if (!chat->ChatSession.HasStartedChatting) {
        chat->ChatSession.HasStartedChatting = true;
        chat->ChatSession.StartDate = Clock::Now();
    }
    // Set before the steps below, which announce and show the chat and need to find it held by
    // this operator.
    chat->TalkingToConnection = modGlobals::Globals->MyConnection;
    chat->Changed();
    // Taken once and used for both calls: AnswerOpening removes the request, so a second call
    // would say that the chat was not asked for.
    const ChatOpening how = AnswerOpening(m_pendingTakes, chat->Connection);
    ReachedOperator(chat, how);
    OpenInChatWindow(chat, how);
    // Comes last, when the model already counts this chat as the operator's.
    EngageAutoBusy();
}

void ChatEvents::MonitorAccepted(const QString &data)
{
    const qsizetype colon = data.indexOf(QLatin1Char(':'));
    // A payload without a number before a colon reads as connection 0, and the note below then
    // shows the whole payload.
    const qint64 connection = colon > 0 ? leadingInt(data.left(colon)) : 0;
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (!chat) {
        DebugNotes::Record(QStringLiteral("@MONITORING for no known chat: ") + data);
        return;
    }
    // Monitoring leaves the holder alone: TalkingToConnection keeps its value, and the automatic
    // busy status is not engaged as it is for a take.
    chat->ChatSession.IsMonitoredByMe = true;
    chat->ChatSession.HasStartedChatting = true;
    chat->Changed();
    const ChatOpening how = AnswerOpening(m_pendingMonitors, chat->Connection);
    ReachedOperator(chat, how);
    OpenInChatWindow(chat, how);
}

void ChatEvents::AlreadyChattingError(const QString &text)
{
    // "Visitor <name> has already started talking to <operator>": the visitor's name stands after
    // the first eight characters.
    const QString s = text.mid(8);
    // For "Visitor Ann has already started talking to Bob" the rest is "Ann has already started
    // talking to Bob": the text before "has already" gives "Ann", and skipping the 11 characters
    // of "talking to " gives "Bob".
    const qsizetype has = s.indexOf(QStringLiteral("has already"), 0, Qt::CaseInsensitive);
    const qsizetype talking = s.indexOf(QStringLiteral("talking to"), 0, Qt::CaseInsensitive);
    const QString visitor = (has >= 0 ? s.left(has) : s).trimmed();
    const QString op = talking >= 0 ? s.mid(talking + 11).trimmed() : QString();
    if (visitor.isEmpty())
        return;
    // Only the takes this client asked for and that were not accepted: a chat of the same name that
    // is mine, monitored, or simply waiting unasked stays.
    QList<Chat> refused;
    // Collected first and ended afterwards, because EndChat can remove chats from the list this
    // loop walks through.
    for (const auto &chat : modGlobals::ChattingVisitors->List()) {
        if (!chat->ChatSession.IsMonitoredByMe && !isMine(*chat) &&
            m_pendingTakes.contains(chat->Connection) &&
            chat->Name.compare(visitor, Qt::CaseInsensitive) == 0)
            refused << chat;
    }
    for (const auto &chat : refused) {
        m_pendingTakes.remove(chat->Connection);
        EndChat(chat->ChatSession.ChatUID);
    }
    // One message for each refused take, so two pending chats of the same name give two. If none
    // was refused, the operator is told nothing.
    for (qsizetype i = 0; i < refused.size() && m_ports.shell; ++i)
        m_ports.shell->DisplayServerMessage(
            visitor + QStringLiteral(" has already started chatting to ") + op, QString(), {});
}

// Ends a chat by its UID: its notices go, a pending take is forgotten and its session is marked as
// ended. A chat of this operator is then left to the open chat window; any other, and also his own
// while the window is closed, is removed from the model.
void ChatEvents::EndChat(const QString &chatUID)
{
    const Chat chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(chatUID);
    if (chat) {
        NotificationChatRemove(chat->Connection);
        m_pendingTakes.remove(chat->Connection);
        chat->ChatSession.EndedByVisitor();
        chat->Changed();
        // My chat stays, marked as left, so that its transcript can still be read and wrapped up.
        if (ChatWindowView *window = isMine(*chat) ? OpenWindow() : nullptr)
            window->EndChat(chat);
        else
            modGlobals::ChattingVisitors->RemoveChatter(chatUID);
    } else {
        DebugNotes::Record(QStringLiteral("End of no known chat: ") + chatUID);
    }
    // Runs for an unknown chat too, so that the list on screen is brought in line with the model.
    if (m_ports.chatsList)
        m_ports.chatsList->UpdateChatsList();
}

// Refreshes the chat's entry in an open chat window; the model is not touched here.
void ChatEvents::ChatGoneFromOperator(const Chat &chat)
{
    if (ChatWindowView *window = OpenWindow())
        window->UpdateListForChat(chat);
}

// True when the chat window is open and this chat is the one on screen. A chat that is merely
// listed there does not count.
bool ChatEvents::Shows(const Chat &chat) const
{
    const ChatWindowView *window = OpenWindow();
    return window && window->CurrentChat() == chat;
}

void ChatEvents::ShowAgain(const Chat &chat)
{
    // Shows is true just with an open window, so the port needs no null test of its own here.
    if (Shows(chat))
        m_ports.chatWindow->FillCurrentChat();
}

void ChatEvents::UpdateCurrentChatPrevLines(const QString &subKey, const QString &data)
{
    // The key comes in two forms: a visitor key with colons, whose last part is the chat's UID, or
    // a bare connection number.
    Chat chat;
    if (subKey.contains(QLatin1Char(':'))) {
        // site key : address : user name : chat UID; the address may be IPv6.
        const VisitorKeyParts key = splitVisitorKey(subKey, 2);
        // Two fields must follow the address, the user name and the UID; with fewer there is
        // nothing to look the chat up by.
        if (key.FieldsAfterAddress < 2) {
            DebugNotes::Record(QStringLiteral("Chat lines dropped: the key names no chat: ") + subKey);
            return;
        }
        chat = modGlobals::ChattingVisitors->ChattingVisitorFromChatUID(key.More.value(0));
        if (!chat)
            DebugNotes::Record(QStringLiteral("Chat lines for no known chat: ") + subKey);
    } else {
        chat = byConnection(QStringLiteral("Chat lines"), subKey);
    }
    if (!chat)
        return;
    // A chat found his at the session's first list waits until its lines show one of his.
    if (chat->ChatSession.CurrentChatReceived(data) &&
        modGlobals::ChattingVisitors->CurrentLinesCame(*chat, modGlobals::Globals->MyName)) {
        // Reached when these lines have changed whose chat it is, so both lists have to be drawn
        // again.
        if (m_ports.chatsList)
            m_ports.chatsList->UpdateChatsList();
        if (ChatWindowView *window = OpenWindow())
            window->UpdateListForChat(chat);
    }
    // Redrawn whether or not the owner changed, since the earlier lines are new to the screen
    // either way.
    ShowAgain(chat);
}

void ChatEvents::UpdatePreChatSurvey(const QString &subKey, const QString &data)
{
    // site key : address : user name [: connection]
    const VisitorKeyParts key = splitVisitorKey(subKey);
    if (key.FieldsAfterAddress < 1) {
        DebugNotes::Record(QStringLiteral("Pre-chat survey dropped: the key names no visitor: ") + subKey);
        return;
    }
    Chat chat;
    // With a connection in the key that number finds the chat. Without one the site, address and
    // user name together have to, each trimmed before it is compared.
    if (key.FieldsAfterAddress >= 2)
        chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(
            leadingInt(key.More.value(0).trimmed()));
    else
        chat = modGlobals::ChattingVisitors->ChattingVisitorFromIP(
            key.SiteKey.trimmed(), key.IPAddress.trimmed(), key.UserName.trimmed());
    if (!chat) {
        DebugNotes::Record(QStringLiteral("Pre-chat survey for no known chat: ") + subKey);
        return;
    }
    chat->ChatSession.PreChatSurveyReceived(data);
    // The survey fills in a department that is missing and does not replace one already set. The
    // session must have received the survey first, because FindDepartment is asked of it.
    if (chat->Department.isEmpty()) {
        chat->Department = chat->ChatSession.FindDepartment();
        chat->Changed();
    }
    ShowAgain(chat);
}

void ChatEvents::UpdatePreviousChats(const QString &subKey, const QString &data)
{
    // This key names a site and an address but no user, so the chat is looked up without a name.
    const VisitorKeyParts key = splitVisitorKey(subKey, 0);
    if (!subKey.contains(QLatin1Char(':'))) {
        DebugNotes::Record(QStringLiteral("Previous chats dropped: the key names no visitor: ") + subKey);
        return;
    }
    const Chat chat =
        modGlobals::ChattingVisitors->ChattingVisitorFromIP(key.SiteKey, key.IPAddress, QString());
    if (!chat) {
        DebugNotes::Record(QStringLiteral("Previous chats for no known chat: ") + subKey);
        return;
    }
    // Recorded apart from the text, so that an answer without earlier chats can be told from one
    // that has not come yet.
    chat->ChatSession.PreviousChatsReceived = true;
    chat->ChatSession.PreviousChats = data;
    // The earlier chats appear in a menu, so the conversation itself is not drawn again.
    if (Shows(chat))
        m_ports.chatWindow->FillPreviousChatsMenu();
}

void ChatEvents::UpdateChatWrapUp(const QString &subKey, const QString &data)
{
    const Chat chat = byConnection(QStringLiteral("Wrap-up"), subKey);
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    // Each part of the form stands in its own tag of the data. These values are overwritten by
    // every form that comes, unlike the required flag below.
    session.WrapUpMessage = ExtensionMethods::ExtractTag(data, u"Message");
    session.WrapUpType = ExtensionMethods::ExtractTag(data, u"Type");
    session.WrapUpOptions = ExtensionMethods::ExtractTag(data, u"Options");
    // Once required, a later form cannot take that back.
    if (ExtensionMethods::ExtractTag(data, u"Required").compare(QLatin1String("True"), Qt::CaseInsensitive) ==
        0)
        session.WrapUpRequired = true;
    session.WrapUpShow = ExtensionMethods::ExtractTag(data, u"Show");
    // Set after the parts are in, and before ShowAgain draws the chat with them.
    session.WrapUpEnabled = true;
    ShowAgain(chat);
}

void ChatEvents::UpdateChatPreview(const QString &subKey, const QString &data)
{
    const Chat chat = byConnection(QStringLiteral("Preview"), subKey);
    if (!chat)
        return;
    // Replaces the last preview: this is the text the visitor has typed but not sent, and it is
    // not added to the conversation. The time is stored beside it to tell how old it is.
    chat->ChatSession.PreviewMessage = data;
    chat->ChatSession.PreviewReceived = Clock::Now();
    // The open window is told for any chat, on screen or not, and picks what to draw.
    if (ChatWindowView *window = OpenWindow())
        window->PreviewUpdated(chat);
}

// Tells of chats that are back after a reconnect. Those new to the operator go through the
// announcer if he wants chat notifications; those he already knew each get a silent notice.
void ChatEvents::ChatsGivenBack(const std::vector<Chat> &beganToWait, const std::vector<Chat> &toldBefore)
{
    // His since the connection was lost, they never reached him while he could see it.
    if (modGlobals::Globals->NotificationChat) {
        // Told as the chats that reach him are: many given back at once are one notice.
        for (const Chat &chat : beganToWait)
            m_announcer.BeganToWait(chat);
    }
    // He heard of them before: he is shown them again, not rung for.
    for (const Chat &chat : toldBefore) {
        ChatNotice n = WaitingNotice(*chat);
        n.sound = ChatNotice::Sound::Silent;
        Notify(n);
    }
}

void ChatEvents::SessionEnded()
{
    // A request left here could match a chat of the next session with the same connection number
    // and bring it to the front as if it had been asked for.
    m_pendingTakes.clear();
    m_pendingMonitors.clear();
    // Chats still held back for a joint notice belong to the ended session as well.
    m_announcer.Forget();
    // Their keys name chats of the session that ended: another visitor may have the number now, and
    // a click on one already on its way finds nothing.
    if (m_ports.alerts)
        m_ports.alerts->RemoveAllChatNotices();
}

// ---------------------------------------------------------------- the conversation

void ChatEvents::UpdateChatText(qint64 connection, const QString &text)
{
    const Chat chat = visitorChat(QStringLiteral("@MESSAGE"), connection);
    if (!chat)
        return;
    clsChat &session = chat->ChatSession;
    // The line goes into the session before the window is told: AddNewLine is given no text and
    // relies on the chat holding it.
    session.AddLineFromVisitor(text, chat->Name);
    // The visitor's leaving arrives as an ordinary line of text. It stays in the conversation and
    // also marks the chat as finished.
    if (text.compare(QLatin1String("Visitor has left the conversation."), Qt::CaseInsensitive) == 0) {
        session.IsFinishedByVisitor = true;
        chat->Changed();
    }
    ChatWindowView *window = OpenWindow();
    // The operator sees the line where the chat is on screen; anywhere else a notification tells of it.
    if (!window) {
        Notify(MessageNotice(*chat, text));
        return;
    }
    if (window->CurrentChat() == chat) {
        window->AddNewLine();
        // Suggestions are answers to the visitor's last line, so none are looked up once he has
        // left.
        if (window->CannedResponsesActive() && !session.IsFinishedByVisitor)
            window->FillSuggestions();
    } else {
        Notify(MessageNotice(*chat, text));
    }
    // The list entry is refreshed for the operator's own chats. A chat held by somebody else gets
    // its line and perhaps a notice, but no update here.
    if (isMine(*chat))
        window->UpdateListForChat(chat);
}

void ChatEvents::UpdateChatTyping(const QString &word, const QString &data)
{
    const qint64 connection = leadingInt(data.section(QLatin1Char(':'), 0, 0));
    // The last character of the word is the state: "1" means typing has begun, anything else that
    // it has stopped.
    const bool on = word.endsWith(QLatin1Char('1'));
    // "@C1"/"@MC1" are the other operator typing in an operator chat; the rest the visitor typing.
    const bool operatorTyping = word.contains(QLatin1Char('C'));
    // Visitors and operators are looked up separately, so the right lookup has to be chosen before
    // the number is used.
    const Chat chat = operatorTyping
                          ? modGlobals::ChattingVisitors->ChattingOperatorFromConnection(connection)
                          : modGlobals::ChattingVisitors->ChattingVisitorFromConnection(connection);
    if (!chat) {
        DebugNotes::Record(word + QStringLiteral(" for no known chat: ") + data);
        return;
    }
    if (operatorTyping)
        chat->ChatSession.IsOperatorTyping = on;
    else
        chat->ChatSession.IsTyping = on;
    if (ChatWindowView *window = OpenWindow())
        window->UpdateListForChat(chat);
}

void ChatEvents::UpdateChatMonitoredText(const QString &word, const QString &data)
{
    // "57:Bob", a tab and "Hello" give chat 57, the speaker "Bob" and the line "Hello". The tab is
    // searched for after the number is cut off.
    const auto [connection, rest] = numberAndRest(word, data);
    const qsizetype tab = rest.indexOf(QLatin1Char('\t'));
    if (tab < 0)
        DebugNotes::Record(word + QStringLiteral(": no TAB, the line read as empty"));
    const QString speaker = tab >= 0 ? rest.left(tab) : rest;
    const QString line = tab >= 0 ? rest.mid(tab + 1) : QString();
    const Chat chat = visitorChat(word, connection);
    if (!chat)
        return;
    // The word tells who spoke. An operator's line carries the speaker's name from the payload; a
    // visitor's line is put under the chat's own name.
    if (word == QLatin1String("@MONITORC"))
        chat->ChatSession.AddLineFromOperator(line, speaker);
    else
        chat->ChatSession.AddLineFromVisitor(line, chat->Name);
    ChatWindowView *window = OpenWindow();
    // A monitored line is stored but not announced: with the window closed the operator gets no
    // notification of it.
    if (!window)
        return;
    if (window->CurrentChat() == chat) {
        window->AddNewLine();
        if (window->CannedResponsesActive())
            window->FillSuggestions();
    }
    window->UpdateListForChat(chat);
}

void ChatEvents::UpdateChatWhisperFromOperator(const QString &subKey, const QString &text)
{
    // The key holds the chat's connection and the whispering operator's name, as in "57:Bob"; the
    // text comes separately.
    const auto [connection, operatorName] = numberAndRest(QStringLiteral("@WHISPER"), subKey);
    const Chat chat = visitorChat(QStringLiteral("@WHISPER"), connection);
    if (!chat)
        return;
    // Kept as a whisper, apart from the lines of the visitor and of the operator holding the chat.
    chat->ChatSession.AddLineWhisperFromOperator(text, operatorName);
    if (ChatWindowView *window = OpenWindow()) {
        if (window->CurrentChat() == chat)
            window->AddNewLine();
        window->UpdateListForChat(chat);
    }
}

// A line from another operator. Its connection is that operator's and not a visitor's, and the
// chat is created if this is the first line.
void ChatEvents::UpdateChatTextFromClient(qint64 connection, const QString &text)
{
    const Chat chat = OperatorChatFor(connection);
    if (!chat)
        return;
    // In an operator chat the other operator takes the visitor's side, so his lines are added as a
    // visitor's.
    chat->ChatSession.AddLineFromVisitor(text, chat->Name);
    ShowOperatorLine(chat);
}

void ChatEvents::UpdateLinkFromClient(qint64 connection, const QString &data)
{
    const Chat chat = OperatorChatFor(connection);
    if (!chat)
        return;
    // The link's name comes before the tab and its address after it. Without a tab the text is the
    // name and the address stays empty.
    const qsizetype tab = data.indexOf(QLatin1Char('\t'));
    const QString linkName = tab >= 0 ? data.left(tab) : data;
    const QString url = tab >= 0 ? data.mid(tab + 1) : QString();
    chat->ChatSession.AddLinkFromVisitor(url, chat->Name, linkName);
    ShowOperatorLine(chat);
}

void ChatEvents::MonitorOperatorClosed(const QString &) {}

// Finds the chat with this operator or starts it as one that came by itself, which also announces
// it and opens the window. Null is left for an operator who is not in the list, and the callers
// then drop the line.
Chat ChatEvents::OperatorChatFor(qint64 connection)
{
    Chat chat = modGlobals::ChattingVisitors->ChattingOperatorFromConnection(connection);
    if (!chat)
        chat = StartChatOperator(connection, ChatOpening::ByItself);
    if (!chat)
        DebugNotes::Record(
            QStringLiteral("A line from operator %1, who is not in the operators list, dropped")
                .arg(connection));
    return chat;
}

void ChatEvents::ShowOperatorLine(const Chat &chat)
{
    // A line from another operator always brings the chat window up, without the keyboard.
    if (!m_ports.chatWindow)
        return;
    ChatWindowView &window = *m_ports.chatWindow;
    window.Open();
    // Needed for a new chat too: StartChatOperator opened the window before the line was added. If
    // another chat is on screen it stays there, and just the list entry changes.
    if (window.CurrentChat() == chat)
        window.AddNewLine();
    window.UpdateListForChat(chat);
    window.Show(ChatOpening::ByItself);
}

// ---------------------------------------------------------------- files

void ChatEvents::UploadComplete(const QString &data)
{
    const qsizetype colon = data.indexOf(QLatin1Char(':'));
    // The site key must have at least one character before the colon. Everything after the first
    // colon is the file name, further colons included.
    if (colon < 1) {
        DebugNotes::Record(QStringLiteral("@UPLOADED without a site key: ") + data);
        return;
    }
    const QString fileName = data.mid(colon + 1);
    const auto site = modGlobals::Sites->SiteFromKey(data.left(colon));
    if (!site) {
        DebugNotes::Record(QStringLiteral("@UPLOADED for no known site: ") + data.left(colon));
        return;
    }
    // Stored with the site, so the file is known there even when no chat window is open to be
    // told.
    site->AddUploadedFile(fileName);
    if (ChatWindowView *window = OpenWindow())
        window->UploadComplete(fileName);
}

void ChatEvents::UpdateChatFileUpload(const QString &subKey, const QString &data)
{
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(leadingInt(subKey));
    if (!chat) {
        DebugNotes::Record(QStringLiteral("@FILEUPLOAD for no known chat: ") + subKey);
        return;
    }
    const qsizetype tab = data.indexOf(QLatin1Char('\t'));
    // The file name comes before the tab and its address, if one was sent, after it.
    const QString fileName = tab >= 0 ? data.left(tab) : data;
    const QString sent = tab >= 0 ? data.mid(tab + 1).trimmed() : QString();
    if (fileName.isEmpty()) {
        DebugNotes::Record(QStringLiteral("@FILEUPLOAD without a file name for chat ") + subKey);
        return;
    }
    QString address;
    // An address the server sent is used as it stands. Anything else, an empty one included, is
    // replaced by one built from the site's uploads folder and the file name.
    if (isWebAddress(sent)) {
        address = sent;
        // For an address ending in "/document.aspx?f=abc" the part after the first "=" is "abc",
        // which is what the fetch is given. The test on the length keeps an address ending in "="
        // from starting a fetch for nothing.
        const qsizetype equals = sent.indexOf(QLatin1Char('='));
        if (sent.contains(QLatin1String("/document.aspx?f="), Qt::CaseInsensitive) && equals >= 0 &&
            equals + 1 < sent.size()) {
            // The documents list learns the file when the server answers; the line does not wait.
            if (m_ports.webFetches)
                m_ports.webFetches->GetUploadedFile(sent.mid(equals + 1),
                                                    [](std::shared_ptr<clsUploadedFile>) {});
        }
    } else {
        address = builtAddress(*chat, fileName);
    }
    chat->ChatSession.AddLinkFromVisitor(address, chat->Name, fileName);

    // With the window open, the new line or the changed list entry tells of the file. The
    // notification below is for a closed window.
    if (ChatWindowView *window = OpenWindow()) {
        if (window->CurrentChat() == chat)
            window->AddNewLine();
        window->UpdateListForChat(chat);
        return;
    }
    ChatNotice n;
    n.title = chat->Name + QStringLiteral(" File Uploaded:");
    n.text = fileName;
    n.key = chatKey("@CHAT:", chat->Connection);
    n.chatUID = chat->ChatSession.ChatUID;
    n.sound = ChatNotice::Sound::ChatLine;
    Notify(n);
}

// ---------------------------------------------------------------- the ports

ChatWindowView *ChatEvents::OpenWindow() const
{
    // Gives the window if it is connected and open, else null, so callers have one test for both.
    // Code that has to bring the window up uses the port directly instead.
    ChatWindowView *window = m_ports.chatWindow;
    return window && window->IsOpen() ? window : nullptr;
}

// The way out for notices built in this class. Whether a kind of notice is wanted is decided by
// the callers before they get here.
void ChatEvents::Notify(const ChatNotice &notice)
{
    if (m_ports.alerts)
        m_ports.alerts->Notify(notice);
}

void ChatEvents::SetStatus(int status, bool fromServer)
{
    // Passed on unchanged. The automatic busy status comes through here, and without a status port
    // nothing changes.
    if (m_ports.status)
        m_ports.status->SetStatus(status, fromServer);
}
