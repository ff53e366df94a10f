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

void ChatAlertsPanel::Remember(const ChatNotice &notice)
{
    if (notice.key.isEmpty())
        return;
    const std::shared_ptr<const clsChattingVisitors> list = modGlobals::ChattingVisitors;
    if (m_namedIn.lock() != list) {
        // The notices of an earlier session name nothing now, and their keys may name other chats
        // in this one: they go.
        for (auto it = m_named.cbegin(); it != m_named.cend() && m_notifier; ++it)
            m_notifier->RemoveByKey(it.key());
        m_named.clear();
        m_namedIn = list;
    }
    // In one session a key names one chat at a time: the notices of a chat that ended or went to
    // someone else are taken away as it does (RemoveChatNotice).
    m_named.insert(notice.key, notice.chatUID);
}

std::shared_ptr<clsChattingVisitor> ChatAlertsPanel::NamedChat(const QString &key) const
{
    const auto named = m_named.constFind(key);
    const auto &chats = modGlobals::ChattingVisitors;
    const qsizetype colon = key.indexOf(QLatin1Char(':'));
    if (named == m_named.cend() || !chats || m_namedIn.lock() != chats || colon < 0)
        return nullptr;
    const QString word = key.left(colon);
    const QString rest = key.mid(colon + 1);
    std::shared_ptr<clsChattingVisitor> chat;
    if (word == QLatin1String("@SHOW"))
        chat = chats->ChattingVisitorFromChatUID(rest);
    else if (word == QLatin1String("@CHAT") || word == QLatin1String("@MONITOR"))
        chat = chats->ChattingVisitorFromConnection(leadingInt(rest));
    if (!chat)
        return nullptr;
    // A request that came before the list named its chat: the chat of its number in this session.
    if (!named->isEmpty() && chat->ChatSession.ChatUID.compare(*named, Qt::CaseInsensitive) != 0)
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
    if (notice.key.startsWith(QLatin1String("@SHOW:")))
        m_waitingNotices.insert(notice.key.mid(6));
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
    const auto due = modGlobals::ChattingVisitors->TakeDueReminders(modGlobals::Globals->MyConnection,
                                                                    Clock::Now(), kReminderSeconds);
    const auto inSight = m_chatInSight ? m_chatInSight() : nullptr;
    for (const auto &chat : due) {
        if (chat != inSight && modGlobals::Globals->NotificationChat30)
            Notify(ChatEvents::WaitingForYouNotice(*chat, true));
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
    if (m_notifier)
        m_notifier->RemoveByKey(QStringLiteral("@CHAT:") + QString::number(connection));
}
