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
    const auto forMe = chats.WaitingFor(modGlobals::Globals->MyConnection);
    const int waiting = chats.MyTotalPendingChats() + int(forMe.size());
    WithdrawRequestsLeft();
    // A notice of a chat that no longer waits for him would show him what he has answered.
    if (!m_waitingNotices.isEmpty()) {
        QSet<QString> still;
        for (const auto &chat : forMe)
            still.insert(chat->ChatSession.ChatUID);
        for (auto it = m_waitingNotices.begin(); it != m_waitingNotices.end();) {
            if (still.contains(*it)) {
                ++it;
                continue;
            }
            if (m_notifier)
                m_notifier->RemoveByKey(QStringLiteral("@SHOW:") + *it);
            it = m_waitingNotices.erase(it);
        }
    }
    if (forMe.empty())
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

void ChatAlertsPanel::Notify(const ChatNotice &notice)
{
    Notifier::Notification n;
    n.title = notice.title;
    n.subtitle = notice.subtitle;
    n.text = notice.text;
    n.button = notice.button == ChatNotice::Button::Take      ? Notifier::Button::Take
               : notice.button == ChatNotice::Button::Monitor ? Notifier::Button::Monitor
               : notice.button == ChatNotice::Button::Show    ? Notifier::Button::Show
                                                              : Notifier::Button::None;
    n.key = notice.key;
    if (notice.key.startsWith(QLatin1String("@SHOW:")))
        m_waitingNotices.insert(notice.key.mid(6));
    if (notice.request)
        RequestTold(notice.key);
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

void ChatAlertsPanel::RequestTold(const QString &key)
{
    // One request notice for a chat: a later one takes the place of the one open.
    if (m_notifier)
        m_notifier->RemoveByKey(key);
    const auto chat = modGlobals::ChattingVisitors->ChattingVisitorFromConnection(KeyConnection(key));
    if (chat)
        chat->RequestTold = true;
    // A request may come before the list names its chat: the chat is found when it does.
    m_requestNotices.insert(key, chat ? chat->ChatSession.ChatUID : QString());
}

void ChatAlertsPanel::WithdrawRequestsLeft()
{
    const auto &chats = *modGlobals::ChattingVisitors;
    for (auto it = m_requestNotices.begin(); it != m_requestNotices.end();) {
        std::shared_ptr<clsChattingVisitor> chat;
        if (it.value().isEmpty()) {
            chat = chats.ChattingVisitorFromConnection(KeyConnection(it.key()));
            if (!chat) {
                ++it;
                continue;
            }
            chat->RequestTold = true;
            it.value() = chat->ChatSession.ChatUID;
        } else {
            chat = chats.ChattingVisitorFromChatUID(it.value());
        }
        // Taken by anyone, ended or gone from the list: nothing left to take.
        if (chat && chat->IsWaiting() && !chat->IsFinished()) {
            ++it;
            continue;
        }
        if (m_notifier)
            m_notifier->RemoveByKey(it.key());
        it = m_requestNotices.erase(it);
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
    const QString key = QStringLiteral("@CHAT:") + QString::number(connection);
    m_requestNotices.remove(key);
    if (m_notifier)
        m_notifier->RemoveByKey(key);
}

void ChatAlertsPanel::RemoveAllChatNotices()
{
    m_requestNotices.clear();
    m_waitingNotices.clear();
    if (!m_notifier)
        return;
    // Visitor alerts carry no key and name no chat: they stay.
    const QStringList keys = m_notifier->DeliveredKeys();
    for (const QString &key : keys) {
        if (!key.isEmpty())
            m_notifier->RemoveByKey(key);
    }
}
