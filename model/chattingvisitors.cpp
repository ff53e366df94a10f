// The list of chats: "@VISITORS" and "@CEV" records, the lookups and the counts.
#include "model/chattingvisitors.h"

#include <QFile>
#include <QHash>
#include <QStringList>

#include <atomic>
#include <utility>

#include "core/clock.h"
#include "core/debugnotes.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/boxstyle.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"

namespace {

constexpr int kRecordFields = 13;

enum Field {
    fConnection = 0,
    fIPAddress = 1,
    fName = 2,
    fDomain = 3,
    fSeconds = 4,
    fTalkingTo = 5,
    fDepartment = 6,
    fLanguage = 7,
    fTranslating = 8,
    fChatUID = 9,
    fMonitoredBy = 10,
    fWantsSkills = 11,
    fUserName = 12,
};

QString folded(const QString &key)
{
    return key.toCaseFolded();
}

bool sameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

template<typename Buckets, typename Key>
void addTo(Buckets &buckets, const Key &key, const std::shared_ptr<clsChattingVisitor> &entry)
{
    buckets[key].append(entry);
}

template<typename Buckets, typename Key>
void removeFrom(Buckets &buckets, const Key &key, const clsChattingVisitor *entry)
{
    auto it = buckets.find(key);
    if (it == buckets.end())
        return;
    it->second.removeIf([entry](const auto &e) { return e.get() == entry; });
    if (it->second.isEmpty())
        buckets.erase(it);
}

// The entries under key, none when there are none.
template<typename Buckets, typename Key>
const QList<std::shared_ptr<clsChattingVisitor>> &bucketAt(const Buckets &buckets, const Key &key)
{
    static const QList<std::shared_ptr<clsChattingVisitor>> none;
    const auto it = buckets.find(key);
    return it == buckets.end() ? none : it->second;
}

} // namespace

clsChattingVisitors::~clsChattingVisitors()
{
    // Windows may hold a chat longer than the list; out of it, it waits for nobody.
    for (const Entry &e : std::as_const(m_list))
        e->m_heldBy.list = nullptr;
    for (const Entry &e : m_waiting)
        e->ChatSession.m_waitingOrder = 0;
}

void clsChattingVisitors::Update(const QString &data)
{
    const QStringList records = data.split(modGlobals::vbEscape);
    for (const QString &record : records) {
        if (!record.isEmpty() && !record.startsWith(QLatin1Char('~')))
            UpdateChatter(record);
    }
}

qint64 clsChattingVisitors::UpdateChatter(const QString &record)
{
    const QStringList fields = record.split(modGlobals::vbTab);
    if (fields.size() < kRecordFields) {
        // A short record would leave an entry half-written; the next full record of the chat
        // brings everything.
        DebugNotes::Record(QStringLiteral("Chat record skipped: %1 fields, %2 expected.")
                               .arg(fields.size())
                               .arg(kRecordFields));
        return 0;
    }
    const QString chatUID = fields[fChatUID];
    const qint64 talkingTo = leadingInt(fields[fTalkingTo]);
    const qint64 seconds = leadingInt(fields[fSeconds]);
    if (chatUID.isEmpty())
        return 0;

    Entry entry = ChattingVisitorFromChatUID(chatUID);
    const bool isNew = !entry;
    const QDateTime now = Clock::Now();
    if (isNew) {
        entry = std::make_shared<clsChattingVisitor>();
        entry->ChatSession.ChatUID = chatUID;
        entry->ConnectedDate = now.addSecs(-seconds);
        entry->ChatSession.StartDate = now;
    }

    entry->Connection = leadingInt(fields[fConnection]);
    entry->IPAddress = fields[fIPAddress];
    entry->Name = fields[fName];
    entry->Domain = fields[fDomain];
    entry->SecondsSinceLast = seconds;
    entry->Department = fields[fDepartment];
    entry->Language = fields[fLanguage];
    entry->Translating = clsGlobals::CBool(fields[fTranslating]);
    entry->MonitoredBy = fields[fMonitoredBy];
    entry->WantsSkills = fields[fWantsSkills];
    entry->VisitorUserName = fields[fUserName];

    qint64 result = 0;
    const qint64 me = modGlobals::Globals ? qint64(modGlobals::Globals->MyConnection) : 0;
    if (!isNew && me != 0 && entry->TalkingToConnection == me && talkingTo != me) {
        // It waits for this operator no more: should it come back to him, it reaches him anew.
        stopWaiting(*entry);
        m_goneFromMe.push_back(entry);
    }
    if (entry->TalkingToConnection == 0 && talkingTo > 0) {
        entry->ChatSession.StartDate = now;
        if (!isNew)
            result = entry->Connection;
    }
    entry->TalkingToConnection = talkingTo;

    if (isNew) {
        Append(entry);
    } else {
        reindex(entry);
        entry->Changed();
    }
    return result;
}

void clsChattingVisitors::Append(const std::shared_ptr<clsChattingVisitor> &entry)
{
    if (!entry || m_indexed.contains(entry.get()))
        return;
    m_list.append(entry);
    index(entry);
}

void clsChattingVisitors::RemoveChatter(const QString &chatUID)
{
    const Entry entry = ChattingVisitorFromChatUID(chatUID);
    if (!entry)
        return;
    unindex(entry);
    m_list.removeIf([&entry](const Entry &e) { return e == entry; });
    m_shape = newShape();
}

void clsChattingVisitors::RemoveAllFinished()
{
    m_list.removeIf([this](const Entry &e) {
        if (!e->IsFinished() && !e->IsOperatorToOperator())
            return false;
        unindex(e);
        m_shape = newShape();
        return true;
    });
}

quint64 clsChattingVisitors::newShape()
{
    static std::atomic<quint64> next{0};
    return ++next;
}

std::vector<const clsChattingVisitor *> clsChattingVisitors::TakeChanged()
{
    std::vector<const clsChattingVisitor *> changed;
    changed.reserve(m_changed.size());
    for (clsChattingVisitor *chat : m_changed) {
        chat->m_heldBy.changed = false;
        changed.push_back(chat);
    }
    m_changed.clear();
    return changed;
}

QStringList clsChattingVisitors::CloseAllCommands(bool close, qint64 me) const
{
    QStringList commands;
    for (const Entry &chat : m_list) {
        const QString connection = QString::number(chat->Connection);
        if (chat->ChatSession.IsMonitoredByMe)
            commands << QStringLiteral("@STOPMONITOR:") + connection;
        else if (chat->TalkingToConnection == me && !chat->IsFinished() && !chat->IsOperatorToOperator())
            commands << (close ? QStringLiteral("@CLOSECHAT:") : QStringLiteral("@LEAVE:")) + connection;
    }
    return commands;
}

int clsChattingVisitors::IndexFromChatUID(const QString &chatUID) const
{
    const Entry entry = ChattingVisitorFromChatUID(chatUID);
    if (!entry)
        return 0;
    return int(m_list.indexOf(entry)) + 1;
}

std::shared_ptr<clsChattingVisitor>
clsChattingVisitors::ChattingVisitorFromChatUID(const QString &chatUID) const
{
    return firstIn(bucketAt(m_byChatUID, folded(chatUID)),
                   [&](const clsChattingVisitor &e) { return sameText(e.ChatSession.ChatUID, chatUID); });
}

std::shared_ptr<clsChattingVisitor>
clsChattingVisitors::ChattingVisitorFromConnection(qint64 connection) const
{
    const Bucket &bucket = bucketAt(m_byConnection, connection);
    const auto live = [&](const clsChattingVisitor &e, bool closing) {
        return !e.IsOperatorToOperator() && !e.IsFinished() && e.ChatSession.IsClosing == closing &&
               e.Connection == connection;
    };
    // A chat whose close waits for its wrap-up, or whose close the operator cancelled, still gets
    // its lines and flags; a later chat of the same connection comes first.
    if (Entry found = firstIn(bucket, [&](const clsChattingVisitor &e) { return live(e, false); }))
        return found;
    return firstIn(bucket, [&](const clsChattingVisitor &e) { return live(e, true); });
}

std::shared_ptr<clsChattingVisitor>
clsChattingVisitors::ChattingOperatorFromConnection(qint64 connection) const
{
    return firstIn(bucketAt(m_byConnection, connection), [&](const clsChattingVisitor &e) {
        return e.Connection == connection && e.IsOperatorToOperator();
    });
}

std::shared_ptr<clsChattingVisitor> clsChattingVisitors::ChattingVisitorFromIP(const QString &siteKey,
                                                                               const QString &ipAddress,
                                                                               const QString &userName) const
{
    return firstIn(bucketAt(m_byIPAddress, folded(ipAddress)), [&](const clsChattingVisitor &e) {
        const std::shared_ptr<clsSite> site = e.Site();
        return site && sameText(site->SiteKey, siteKey) && sameText(e.IPAddress, ipAddress) &&
               (sameText(e.VisitorUserName, userName) || e.VisitorUserName.isEmpty() || userName.isEmpty());
    });
}

bool clsChattingVisitors::ReachedMe(const std::shared_ptr<clsChattingVisitor> &chat)
{
    return startWaiting(chat, Clock::Now(), false);
}

bool clsChattingVisitors::WaitsAgain(const std::shared_ptr<clsChattingVisitor> &chat, const QDateTime &since,
                                     bool reminded)
{
    return startWaiting(chat, since.isValid() ? since : Clock::Now(), reminded);
}

bool clsChattingVisitors::FoundMine(const std::shared_ptr<clsChattingVisitor> &chat)
{
    if (!ReachedMe(chat))
        return false;
    chat->ChatSession.m_waitingUntilLinesCome = true;
    return true;
}

bool clsChattingVisitors::CurrentLinesCame(clsChattingVisitor &chat, const QString &operatorName)
{
    clsChat &session = chat.ChatSession;
    if (!std::exchange(session.m_waitingUntilLinesCome, false) || !session.HasLineFrom(operatorName))
        return false;
    stopWaiting(chat);
    return true;
}

bool clsChattingVisitors::startWaiting(const std::shared_ptr<clsChattingVisitor> &chat,
                                       const QDateTime &since, bool reminded)
{
    static qint64 lastOrder = 0;
    if (!chat || !Holds(*chat))
        return false;
    clsChat &session = chat->ChatSession;
    if (session.m_waitingOrder > 0)
        return false;
    session.m_waitingOrder = ++lastOrder;
    session.m_waitingSince = since;
    session.m_waitingReminded = reminded;
    m_waiting.push_back(chat);
    chat->Changed();
    return true;
}

void clsChattingVisitors::AnsweredByMe(clsChattingVisitor &chat)
{
    stopWaiting(chat);
}

void clsChattingVisitors::SeenByMe(clsChattingVisitor &chat)
{
    if (chat.ChatSession.IsMonitoredByMe || chat.ChatSession.IsOtherOperator)
        stopWaiting(chat);
}

void clsChattingVisitors::stopWaiting(clsChattingVisitor &chat)
{
    clsChat &session = chat.ChatSession;
    if (session.m_waitingOrder == 0)
        return;
    session.m_waitingOrder = 0;
    session.m_waitingSince = QDateTime();
    session.m_waitingReminded = false;
    chat.m_waitEndedMs = Clock::Now().toMSecsSinceEpoch();
    session.m_waitingUntilLinesCome = false;
    std::erase_if(m_waiting, [&chat](const Entry &e) { return e.get() == &chat; });
    chat.Changed();
}

std::vector<std::shared_ptr<clsChattingVisitor>> clsChattingVisitors::WaitingFor(qint64 me) const
{
    std::vector<Entry> waiting;
    for (const Entry &chat : m_waiting) {
        if (chat->WaitsFor(me))
            waiting.push_back(chat);
    }
    return waiting;
}

std::vector<std::shared_ptr<clsChattingVisitor>>
clsChattingVisitors::TakeDueReminders(qint64 me, const QDateTime &now, int seconds,
                                      const clsChattingVisitor *inSight)
{
    std::vector<Entry> due;
    for (Entry &chat : WaitingFor(me)) {
        clsChat &session = chat->ChatSession;
        if (chat.get() != inSight && !session.m_waitingReminded &&
            session.m_waitingSince.msecsTo(now) >= qint64(seconds) * 1000) {
            session.m_waitingReminded = true;
            due.push_back(std::move(chat));
        }
    }
    return due;
}

std::vector<std::shared_ptr<clsChattingVisitor>> clsChattingVisitors::TakeGoneFromMe()
{
    return std::exchange(m_goneFromMe, {});
}

int clsChattingVisitors::MyTotalCurrentChats() const
{
    const qint64 me = modGlobals::Globals ? qint64(modGlobals::Globals->MyConnection) : 0;
    int count = 0;
    for (const Entry &e : m_list) {
        if (e->TalkingToConnection == me && !e->IsFinished())
            ++count;
    }
    return count;
}

bool clsChattingVisitors::isPending(const clsChattingVisitor &e)
{
    return !e.ChatSession.IsMonitoredByMe && !e.IsOperatorToOperator() && e.IsWaiting() && !e.IsFinished();
}

int clsChattingVisitors::MyTotalPendingChats() const
{
    for (clsChattingVisitor *chat : m_recount) {
        chat->m_heldBy.recount = false;
        const auto it = m_indexed.find(chat);
        if (it == m_indexed.end())
            continue;
        const bool pending = isPending(*chat);
        if (pending != it->second.pending) {
            m_pending += pending ? 1 : -1;
            it->second.pending = pending;
        }
    }
    m_recount.clear();
    return m_pending;
}

// The indexes hold every entry under the keys it had when last indexed. A lookup checks the entry's
// own fields again, so an index that lags behind a change made outside this class can miss an
// entry but never return a wrong one.
void clsChattingVisitors::index(const Entry &entry)
{
    Indexed keys;
    keys.sequence = m_nextSequence++;
    keys.chatUID = folded(entry->ChatSession.ChatUID);
    keys.connection = entry->Connection;
    keys.ipAddress = folded(entry->IPAddress);
    keys.pending = isPending(*entry);
    if (keys.pending)
        ++m_pending;
    m_indexed.insert_or_assign(entry.get(), keys);
    entry->m_heldBy.list = this;
    addTo(m_byChatUID, keys.chatUID, entry);
    addTo(m_byConnection, keys.connection, entry);
    addTo(m_byIPAddress, keys.ipAddress, entry);
}

void clsChattingVisitors::reindex(const Entry &entry)
{
    auto it = m_indexed.find(entry.get());
    if (it == m_indexed.end())
        return;
    const QString chatUID = folded(entry->ChatSession.ChatUID);
    if (it->second.chatUID != chatUID) {
        removeFrom(m_byChatUID, it->second.chatUID, entry.get());
        it->second.chatUID = chatUID;
        addTo(m_byChatUID, chatUID, entry);
    }
    if (it->second.connection != entry->Connection) {
        removeFrom(m_byConnection, it->second.connection, entry.get());
        it->second.connection = entry->Connection;
        addTo(m_byConnection, it->second.connection, entry);
    }
    const QString ipAddress = folded(entry->IPAddress);
    if (it->second.ipAddress != ipAddress) {
        removeFrom(m_byIPAddress, it->second.ipAddress, entry.get());
        it->second.ipAddress = ipAddress;
        addTo(m_byIPAddress, ipAddress, entry);
    }
}

void clsChattingVisitors::unindex(const Entry &entry)
{
    const auto it = m_indexed.find(entry.get());
    if (it == m_indexed.end())
        return;
    removeFrom(m_byChatUID, it->second.chatUID, entry.get());
    removeFrom(m_byConnection, it->second.connection, entry.get());
    removeFrom(m_byIPAddress, it->second.ipAddress, entry.get());
    if (it->second.pending)
        --m_pending;
    m_indexed.erase(it);
    if (entry->m_heldBy.changed)
        std::erase(m_changed, entry.get());
    if (entry->m_heldBy.recount)
        std::erase(m_recount, entry.get());
    entry->m_heldBy.list = nullptr;
    entry->m_heldBy.changed = false;
    entry->m_heldBy.recount = false;
    // A chat out of the list waits for nobody (out of the list, it tells no change).
    stopWaiting(*entry);
}

// ---- The chats board: one box per chat, coloured by waiting time. The main window moves the waiting
// times between reloads with updateWaiting(box id, text, seconds). The box and waiting element ids
// carry the connection number, as does the chat:// link that takes the chat; a finished chat and a
// new one of the same connection are both on the board, so a later box of a connection gets a
// suffix and each waiting time lands in its own box.

// The board's scripts are files of their own, compiled into this library's resources; a static
// library's resources are registered by hand, and only from outside any namespace.
static void registerBoardScripts()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(board);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

// One of the board's scripts (model/*.js) as a script element of the page's head.
QString boardScript(const QString &name)
{
    registerBoardScripts();
    QFile file(QStringLiteral(":/board/") + name);
    const bool read = file.open(QIODevice::ReadOnly);
    Q_ASSERT(read);
    Q_UNUSED(read);
    return QStringLiteral("<script lang='javascript'>") + QString::fromUtf8(file.readAll()) +
           QStringLiteral("</script>");
}

QString boardHead()
{
    const QString eol = modGlobals::EOL;
    const QStringList lines = {
        QStringLiteral("<html>"),
        QStringLiteral("<head>"),
        QStringLiteral(" <title>Chatting Visitors</title>"),
        QStringLiteral("<style>"),
        BoxStyleRules(QStringLiteral("chat")),
        // Each box keeps its size and what happens inside it to itself: a waiting time written
        // into one box then lays out and paints that box only, not the rows of boxes around it.
        QStringLiteral(".chat {contain: size layout paint;}"),
        QStringLiteral(".chatting {background: rgba(197,238,249,1);}"),
        QStringLiteral(".waitingforyou {outline: 3px solid rgba(58,120,194,1); outline-offset: -3px;}"),
        QStringLiteral(".waitingforyou .name {font-weight: bold;}"),
        QStringLiteral(".waitingchat30 {background: rgba(166,237,173,0.67);}"),
        QStringLiteral(".waitingchat60{background: rgba(239,172,165,0.67);}"),
        QStringLiteral(".name {padding-bottom:5px;float:left;width:180px;overflow:hidden;}"),
        QStringLiteral(".loca {padding-bottom:5px;width:230px;overflow:hidden;font-size:10px;}"),
        // The small texts' grey, as the box's own, reads at 4.5:1 or more on the grey of a box and
        // the blue of a taken one.
        QStringLiteral(".lang {float:right;font-size:10px;padding-top:3px;color:rgba(99,99,99,1);width:50px;"
                       "overflow:hidden;text-align:right;}"),
        QStringLiteral(".site {font-size:14px;width:230px;overflow:hidden;clear:both;}"),
        QStringLiteral(".dept {font-size:12px;width:230px;overflow:hidden;}"),
        QStringLiteral(".op {font-size:12px;padding-top:7px;float:left;}"),
        QStringLiteral(".opname {font-size:12px;padding-left:5px;padding-top:7px;float:right;}"),
        QStringLiteral(".monitored {font-size:10px;clear:both;float:left;padding-top:5px;max-width:180px;"
                       "overflow:hidden;}"),
        QStringLiteral(".waited {font-size:10px;color:rgba(99,99,99,1);float:right;padding-top:5px;}"),
        QStringLiteral(".waitedlong {font-size:10px;color:rgba(176,0,0,1);float:right;padding-top:5px;}"),
        // On the green and red of a waiting box the box's greys would not read: its texts darken
        // as a box does under the pointer.
        QStringLiteral(".waitingchat30, .waitingchat60, .waitingchat30 .lang, .waitingchat60 .lang, "
                       ".waitingchat30 .waited, .waitingchat60 .waited {color: rgba(76,76,76,1);}"),
        QStringLiteral("</style>"),
        QStringLiteral("<script lang='javascript'>function showChat(id){window.open(id,'_self');}</script>"),
        boardScript(QStringLiteral("boardwaiting.js")),
        boardScript(QStringLiteral("chatsboard.js")),
        QStringLiteral("</head>"),
        QStringLiteral("<body>"),
    };
    return clsGlobals::WebDocType() + lines.join(eol) + eol;
}

// A text as a JSON string in the page: quoted, and with every character that could end the
// script element holding it or a line of a script (<, >, &, line and paragraph separators,
// controls) written as \uXXXX, so that a box's text stays data. Runs between them are copied
// whole: a page of hundreds of boxes is made on every change of the list.
void appendScriptString(QString &out, QStringView text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += QLatin1Char('"');
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        const bool quoted = u == u'"' || u == u'\\';
        if (!quoted && u >= 0x20 && u != u'<' && u != u'>' && u != u'&' && u != 0x2028 && u != 0x2029)
            continue;
        out += text.sliced(from, i - from);
        if (quoted) {
            const char escaped[] = {'\\', char(u)};
            out += QLatin1StringView(escaped, 2);
        } else {
            const char escaped[] = {'\\',        'u', kHex[u >> 12], kHex[(u >> 8) & 15], kHex[(u >> 4) & 15],
                                    kHex[u & 15]};
            out += QLatin1StringView(escaped, 6);
        }
        from = i + 1;
    }
    out += text.sliced(from);
    out += QLatin1Char('"');
}

} // namespace

QString clsChattingVisitors::BoardBoxId(qint64 connection, int box)
{
    const QString n = QString::number(connection);
    return box <= 1 ? n : n + QLatin1Char('_') + QString::number(box);
}

void clsChattingVisitors::AppendBoardBox(QString &out, const clsChattingVisitor &chat, const QString &id,
                                         qint64 nowMs)
{
    out += QLatin1Char('[');
    appendScriptString(out, id);
    out += QLatin1Char(',');
    appendScriptString(out, chat.HTMLBox(id, nowMs));
    out += QLatin1Char(']');
}

QString clsChattingVisitors::HTML() const
{
    return HTML(Clock::Now().toMSecsSinceEpoch());
}

QString clsChattingVisitors::HTML(qint64 nowMs) const
{
    static const QString head = boardHead();
    QString page;
    page.reserve(head.size() + 700 * m_list.size() + 32);
    page += head;
    // A standard map: a list too long for memory throws here, ending the session, not the program.
    std::unordered_map<qint64, int> boxes;
    int n = 0;
    for (const Entry &chat : m_list) {
        if (chat->ChatSession.IsOtherOperator)
            continue;
        const QString id = BoardBoxId(chat->Connection, ++boxes[chat->Connection]);
        // In parts of 1,000 boxes: the engine appends a script element's text to itself as it
        // reads it, which takes time by the square of its length.
        if (n % 1000 == 0) {
            if (n)
                page += QLatin1String("]</script>") + modGlobals::EOL;
            page += QLatin1String("<script type='application/json' class='boxdata'>[");
        } else {
            page += QLatin1Char(',') + modGlobals::EOL;
        }
        ++n;
        AppendBoardBox(page, *chat, id, nowMs);
    }
    if (n)
        page += QLatin1String("]</script>") + modGlobals::EOL;
    page += QStringLiteral("</body></html>") + modGlobals::EOL;
    return page;
}

std::unordered_map<const clsChattingVisitor *, QString> clsChattingVisitors::BoardIds() const
{
    std::unordered_map<const clsChattingVisitor *, QString> ids;
    std::unordered_map<qint64, int> boxes;
    for (const Entry &e : m_list) {
        if (e->ChatSession.IsOtherOperator)
            continue;
        ids.insert_or_assign(e.get(), BoardBoxId(e->Connection, ++boxes[e->Connection]));
    }
    return ids;
}

QString clsChattingVisitors::BoardId(const clsChattingVisitor &chat) const
{
    if (chat.ChatSession.IsOtherOperator)
        return QString();
    int box = 0;
    for (const Entry &e : m_list) {
        if (e->ChatSession.IsOtherOperator || e->Connection != chat.Connection)
            continue;
        ++box;
        if (e.get() == &chat)
            return BoardBoxId(chat.Connection, box);
    }
    return QString();
}
