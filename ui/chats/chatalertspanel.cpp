#include "ui/chats/chatalertspanel.h"

#include <QImage>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/numbers.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "platform/badge.h"
#include "session/chatevents.h"

namespace {

// The connection a "@CHAT:" key names.
qint64 KeyConnection(const QString &key)
{
    return leadingInt(QStringView(key).mid(key.indexOf(QLatin1Char(':')) + 1));
}

} // namespace

ChatAlertsPanel::ChatAlertsPanel(QWidget &window, Activated activated)
    : QObject(&window)
    , m_window(window)
    , m_activated(std::move(activated))
{
    m_reminders.setInterval(500);
    connect(&m_reminders, &QTimer::timeout, this, &ChatAlertsPanel::RemindersDue);
}

ChatAlertsPanel::~ChatAlertsPanel() = default;

QString ChatAlertsPanel::TakeActivationToken()
{
    return m_notifier ? m_notifier->TakeActivationToken() : QString();
}

void ChatAlertsPanel::Open()
{
    auto &globals = *modGlobals::Globals;
    if (!m_notifier) {
        m_notifier = new Notifier(globals.AppName, this);
        connect(m_notifier, &Notifier::noted, this, [](const QString &note) { DebugNotes::Record(note); });
        connect(m_notifier, &Notifier::activated, this, [this](const QString &kind, const QString &key) {
            if (m_activated)
                m_activated(kind, key);
        });
        connect(m_notifier, &Notifier::availableChanged, this,
                [](bool available) { modGlobals::Globals->NotificationsAvailable = available; });
    }
    globals.NotificationsAvailable = m_notifier->Available();
    if (!m_badge)
        m_badge = new Badge(this);
    if (!m_sounds) {
        Q_INIT_RESOURCE(sounds);
        m_sounds = new SoundPlayer(QUrl(QStringLiteral("qrc:/sounds/")), this);
        m_sounds->Load();
    }
}

void ChatAlertsPanel::RemoveAllNotifications()
{
    if (!m_notifier)
        return;
    m_notifier->RemoveAll();
    // The program ends right after: the calls must have left before it does.
    m_notifier->WaitForServer(500);
}

void ChatAlertsPanel::UpdateBadge()
{
    const auto &chats = *modGlobals::ChattingVisitors;
    const qint64 me = modGlobals::Globals->MyConnection;
    // Counted as the chats change: many chats waiting for him cost a frame nothing.
    const int forMe = chats.WaitingForCount(me);
    const int waiting = chats.MyTotalPendingChats() + forMe;
    WithdrawRequestsLeft();
    WithdrawShownLeft();
    if (forMe == 0)
        m_reminders.stop();
    else if (!m_reminders.isActive())
        m_reminders.start();
    if (m_badge)
        m_badge->SetCount(waiting);
    static const QRegularExpression countInFront(QStringLiteral("^\\(\\d+\\) "));
    QString title = m_window.windowTitle();
    title.remove(countInFront);
    m_window.setWindowTitle(Badge::Title(title, waiting));
}

// ---------------------------------------------------------------- notifications

void ChatAlertsPanel::Remember(const ChatNotice &notice)
{
    if (notice.key.isEmpty())
        return;
    Named named{notice.chatUID, notice.request};
    if (notice.request) {
        // One request notice for a chat: a later one takes the place of the one open.
        Forget(notice.key);
        const auto chat =
            modGlobals::ChattingVisitors->ChattingVisitorFromConnection(KeyConnection(notice.key));
        if (chat) {
            chat->RequestTold = true;
            named.chatUID = chat->ChatSession.ChatUID;
        }
    }
    m_named.insert(notice.key, named);
}

void ChatAlertsPanel::Forget(const QString &key)
{
    m_named.remove(key);
    if (m_notifier)
        m_notifier->RemoveByKey(key);
}

std::shared_ptr<clsChattingVisitor> ChatAlertsPanel::NamedChat(const QString &key) const
{
    const auto named = m_named.constFind(key);
    const auto &chats = modGlobals::ChattingVisitors;
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (named == m_named.cend() || !chats || colon < 0)
        return nullptr;
    const QString word = key.left(colon);
    std::shared_ptr<clsChattingVisitor> chat;
    if (word == QLatin1String("@SHOW"))
        chat = chats->ChattingVisitorFromChatUID(key.mid(colon + 1));
    else if (word == QLatin1String("@CHAT") || word == QLatin1String("@MONITOR"))
        chat = chats->ChattingVisitorFromConnection(KeyConnection(key));
    if (!chat)
        return nullptr;
    // A request that came before the list named its chat: the chat of its number in this session.
    if (!named->chatUID.isEmpty() &&
        chat->ChatSession.ChatUID.compare(named->chatUID, Qt::CaseInsensitive) != 0)
        return nullptr;
    return chat;
}

void ChatAlertsPanel::Notify(const ChatNotice &notice)
{
    Remember(notice);
    Notifier::Notification n;
    n.title = notice.title;
    n.subtitle = notice.subtitle;
    n.text = notice.text;
    n.button = notice.button == ChatNotice::Button::Take      ? Notifier::Button::Take
               : notice.button == ChatNotice::Button::Monitor ? Notifier::Button::Monitor
               : notice.button == ChatNotice::Button::Show    ? Notifier::Button::Show
                                                              : Notifier::Button::None;
    n.key = notice.key;
    if (!notice.picture.isEmpty())
        n.picture = QImage(QStringLiteral(":/lists/") + notice.picture);
    switch (notice.sound) {
    case ChatNotice::Sound::Alert:
    case ChatNotice::Sound::Silent:
        // A visitor alert: the notification server m_sounds it, or nothing does.
        n.sound = notice.sound == ChatNotice::Sound::Alert ? Notifier::Sound::Alert : Notifier::Sound::Silent;
        if (m_notifier)
            m_notifier->Deliver(n);
        return;
    case ChatNotice::Sound::ChatRequest:
    case ChatNotice::Sound::ChatLine:
        break;
    }
    if (m_notifier)
        m_notifier->Deliver(n);
    // Whatever became of the notification, the operator still hears the request.
    if (m_sounds)
        m_sounds->Play(notice.sound == ChatNotice::Sound::ChatLine ? SoundPlayer::Sound::ChatLine
                                                                   : SoundPlayer::Sound::ChatRequest);
}

void ChatAlertsPanel::RemindersDue()
{
    // The chat in front of him stays due until he has left it.
    const auto inSight = m_chatInSight ? m_chatInSight() : nullptr;
    const auto due = modGlobals::ChattingVisitors->TakeDueReminders(
        modGlobals::Globals->MyConnection, Clock::Now(), kReminderSeconds, inSight.get());
    if (!due.empty() && modGlobals::Globals->NotificationChat30)
        Notify(ChatEvents::ReminderNotice(due));
}

void ChatAlertsPanel::WithdrawRequestsLeft()
{
    const auto &chats = *modGlobals::ChattingVisitors;
    for (auto it = m_named.begin(); it != m_named.end();) {
        if (!it->request) {
            ++it;
            continue;
        }
        std::shared_ptr<clsChattingVisitor> chat;
        if (it->chatUID.isEmpty()) {
            chat = chats.ChattingVisitorFromConnection(KeyConnection(it.key()));
            if (!chat) {
                ++it;
                continue;
            }
            chat->RequestTold = true;
            it->chatUID = chat->ChatSession.ChatUID;
        } else {
            chat = chats.ChattingVisitorFromChatUID(it->chatUID);
        }
        // Taken by anyone, ended or gone from the list: nothing left to take.
        if (chat && chat->IsWaiting() && !chat->IsFinished()) {
            ++it;
            continue;
        }
        if (m_notifier)
            m_notifier->RemoveByKey(it.key());
        it = m_named.erase(it);
    }
}

void ChatAlertsPanel::WithdrawShownLeft()
{
    // A notice of a chat that no longer waits for him would show him what he has answered. Only the
    // open notices are looked at: many chats waiting for him cost this nothing.
    const auto &chats = *modGlobals::ChattingVisitors;
    const qint64 me = modGlobals::Globals->MyConnection;
    const QLatin1String show("@SHOW:");
    for (auto it = m_named.begin(); it != m_named.end();) {
        if (!it.key().startsWith(show)) {
            ++it;
            continue;
        }
        ++m_chatsLookedAt;
        const auto chat = chats.ChattingVisitorFromChatUID(it.key().mid(show.size()));
        if (chat && chat->WaitsFor(me)) {
            ++it;
            continue;
        }
        if (m_notifier)
            m_notifier->RemoveByKey(it.key());
        it = m_named.erase(it);
    }
}

void ChatAlertsPanel::NotificationChat(const std::shared_ptr<clsChattingVisitor> &chat)
{
    Notify(ChatEvents::WaitingNotice(*chat));
}

void ChatAlertsPanel::NotificationNewMessage(const std::shared_ptr<clsChattingVisitor> &chat,
                                             const QString &text)
{
    Notify(ChatEvents::MessageNotice(*chat, text));
}

void ChatAlertsPanel::RemoveChatNotice(qint64 connection)
{
    // Plain decimal, whatever the server wrote, as the notices' keys are built.
    Forget(QStringLiteral("@CHAT:") + QString::number(connection));
}

void ChatAlertsPanel::RemoveAllChatNotices()
{
    m_named.clear();
    if (!m_notifier)
        return;
    // Visitor alerts carry no key and name no chat: they stay.
    const QStringList keys = m_notifier->DeliveredKeys();
    for (const QString &key : keys) {
        if (!key.isEmpty())
            m_notifier->RemoveByKey(key);
    }
}
