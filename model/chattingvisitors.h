#pragma once
// The chats model: every chat the client knows of (clsChattingVisitors), each a clsChattingVisitor
// with its session (model/chat.h).
//
// Lists are 0-based in C++ and keep the order of arrival; where a position is reported (as by
// IndexFromChatUID) it counts from 1, so that 0 can mean "none", and position n is List()[n - 1].
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/standardmaps.h"
#include "model/chattingvisitor.h"

// Every chat the client knows of, in order of arrival. Lookups by chat UID, connection number and
// IP address go through hash indexes; the first entry in list order still wins.
class clsChattingVisitors
{
public:
    clsChattingVisitors() = default;
    ~clsChattingVisitors();
    clsChattingVisitors(const clsChattingVisitors &) = delete;
    clsChattingVisitors &operator=(const clsChattingVisitors &) = delete;

    const QList<std::shared_ptr<clsChattingVisitor>> &List() const { return m_list; }
    int ListCount() const { return int(m_list.size()); }

    // "@VISITORS": ESC-separated records; empty ones and those beginning "~" are skipped. Chats
    // that the data does not name stay.
    void Update(const QString &data);
    // "@CEV": one TAB-separated record. Returns the entry's connection number when an entry that
    // already existed and was waiting has just been taken; otherwise 0. A record without a chat UID
    // or with fewer than 13 fields changes nothing.
    qint64 UpdateChatter(const QString &record);
    // Appends an entry made elsewhere (an operator-to-operator chat). Set its ChatSession.ChatUID
    // and Connection first.
    void Append(const std::shared_ptr<clsChattingVisitor> &entry);
    void RemoveChatter(const QString &chatUID);
    // Removes every finished and every operator-to-operator entry.
    void RemoveAllFinished();
    // What ending every chat at once tells the server, in list order: "@STOPMONITOR:" for a chat
    // monitored here; for one held by operator me that the visitor has not left and that is not
    // an operator-to-operator chat, "@CLOSECHAT:" when close, else "@LEAVE:"; nothing for the rest.
    QStringList CloseAllCommands(bool close, qint64 me) const;

    // The position (from 1) of the first entry with that chat UID; 0 when none.
    int IndexFromChatUID(const QString &chatUID) const;
    std::shared_ptr<clsChattingVisitor> ChattingVisitorFromChatUID(const QString &chatUID) const;
    // The first visitor chat of that connection that is neither finished nor closing; failing
    // that, the first closing one that is not finished.
    std::shared_ptr<clsChattingVisitor> ChattingVisitorFromConnection(qint64 connection) const;
    // The first operator-to-operator chat with the operator of that connection.
    std::shared_ptr<clsChattingVisitor> ChattingOperatorFromConnection(qint64 connection) const;
    // The first chat of the visitor with that site key, IP address and user name; an empty user name
    // on either side matches any. Entries whose Domain names no site are never found.
    std::shared_ptr<clsChattingVisitor>
    ChattingVisitorFromIP(const QString &siteKey, const QString &ipAddress, const QString &userName) const;

    // The chats that told of a change (clsChattingVisitor::Changed, UpdateChatter) since the last
    // call, each once, in the order they first told; those removed since are not among them. A chat
    // added since is not among them either unless it changed after it was added.
    std::vector<const clsChattingVisitor *> TakeChanged();
    // The chats of this operator that a record gave to another operator, or back to the queue, since
    // the last call, in that order. They wait for him no more.
    std::vector<std::shared_ptr<clsChattingVisitor>> TakeGoneFromMe();
    // Stays the same while the list only grows at its end, every chat keeping its place; a removal
    // changes it, and no two lists have the same.
    quint64 Shape() const { return m_shape; }

    // The chat is in this list; an entry the list has dropped, or a copy of one, is not. Constant
    // time, whatever the list's length.
    bool Holds(const clsChattingVisitor &chat) const { return chat.m_heldBy.list == this; }
    // The one test of whether a chat is still the operator's (of connection me): it is in this list,
    // the visitor has not ended it, and it is his (clsChattingVisitor::IsHis: held by him, monitored
    // by him, or a chat with another operator). His lines, his typing, the waiting marks, the
    // notices' "show" and the drafts kept across a lost connection all ask it.
    bool StillHis(const clsChattingVisitor &chat, qint64 me) const
    {
        return Holds(chat) && !chat.IsFinished() && chat.IsHis(me);
    }

    // ---- What waits for the operator. The one place that decides whether a chat waits for him
    // (clsChat::WaitingOrder); the windows only show it.
    // The chat reached the operator (a take accepted, a monitoring granted, a chat another operator
    // started or he started, a chat given back after a lost connection): it waits for him from now
    // on, after every chat that waits already; one that waits keeps its place. True when it began
    // to wait now. A chat not in this list is passed over.
    bool ReachedMe(const std::shared_ptr<clsChattingVisitor> &chat);
    // A chat given back after a lost connection that waited for him before it: it waits again, after
    // every chat that waits already, from the moment it began to wait then and reminded or not as it
    // was, so that neither its waiting time nor its reminder starts again. True when it began to
    // wait now.
    bool WaitsAgain(const std::shared_ptr<clsChattingVisitor> &chat, const QDateTime &since, bool reminded);
    // A chat of his that a session's first chats list names and nothing put aside tells of (his at
    // the client's start, or his since the connection was lost): it waits for him from now on, as
    // ReachedMe, until its current lines come (CurrentLinesCame) and hold one of his.
    bool FoundMine(const std::shared_ptr<clsChattingVisitor> &chat);
    // The chat's current lines have come ("@CURRENTCHAT"). A chat FoundMine made wait whose lines
    // hold one from the operator of that name waits no more; true when it stopped waiting. Any other
    // chat keeps what it was.
    bool CurrentLinesCame(clsChattingVisitor &chat, const QString &operatorName);
    // His line went out in the chat: it waits no more.
    void AnsweredByMe(clsChattingVisitor &chat);
    // The chat window showed the chat: a monitored chat or one with another operator waits no more;
    // a chat with a visitor waits for his line.
    void SeenByMe(clsChattingVisitor &chat);
    // The chats that wait for operator me (clsChattingVisitor::WaitsFor), in the order they reached
    // him. Only the few that reached him are looked at, however long the list.
    std::vector<std::shared_ptr<clsChattingVisitor>> WaitingFor(qint64 me) const;
    // Those of them that began to wait at least seconds before now and were not named in a reminder
    // yet, earliest first; each is counted as reminded from now on. The chat in sight (in front of
    // him) is passed over and stays due, so that he is reminded of it once he has left it waiting.
    std::vector<std::shared_ptr<clsChattingVisitor>>
    TakeDueReminders(qint64 me, const QDateTime &now, int seconds,
                     const clsChattingVisitor *inSight = nullptr);

    // Chats of this operator that the visitor has not ended.
    int MyTotalCurrentChats() const;
    // Visitor chats that wait to be taken, not finished and not monitored by this operator. Kept
    // as chats come, go and tell of their changes: only those that changed are looked at again.
    int MyTotalPendingChats() const;

    // The chats board: one box per chat except operator-to-operator chats.
    QString HTML() const;
    // The same made at nowMs (milliseconds since the epoch): the page's tickWaiting(ms) counts the
    // waiting times on from it, ms being the time since then.
    QString HTML(qint64 nowMs) const;
    // The id of the chat's box on the board HTML() builds: the connection number, with "_2", "_3"…
    // for a later box of the same connection (a visitor who left and came back), so that every box
    // has an id of its own. Empty for a chat the board does not show.
    QString BoardId(const clsChattingVisitor &chat) const;
    // BoardId of every chat the board shows, found in one walk of the list. A standard map, as the
    // indexes below: a list too long for memory throws, ending the session, not the program.
    std::unordered_map<const clsChattingVisitor *, QString> BoardIds() const;
    // The id of the box-th box (from 1) of a connection on the board, as BoardId gives it.
    static QString BoardBoxId(qint64 connection, int box);
    // Appends the chat's box as the board's script holds it: ["id","HTML"], the HTML made at nowMs
    // (the page's tickWaiting counts the wait on from the time its page was made) and every
    // character that could end a script element or a line of a script written as \uXXXX.
    static void AppendBoardBox(QString &out, const clsChattingVisitor &chat, const QString &id, qint64 nowMs);

private:
    struct Indexed
    {
        quint64 sequence = 0;
        QString chatUID;
        qint64 connection = 0;
        QString ipAddress;
        // Counted in m_pending.
        mutable bool pending = false;
    };
    using Entry = std::shared_ptr<clsChattingVisitor>;
    using Bucket = QList<Entry>;
    friend class clsChattingVisitor;

    void index(const Entry &entry);
    void reindex(const Entry &entry);
    void unindex(const Entry &entry);
    template<typename Match> Entry firstIn(const Bucket &bucket, Match match) const;

    QList<std::shared_ptr<clsChattingVisitor>> m_list;
    // The indexes grow with the server's lists. The framework's hash cannot fail to grow without
    // ending the program (its insertion is noexcept and allocates); a standard map's growth throws,
    // so a list that does not fit ends only its session.
    std::unordered_map<const clsChattingVisitor *, Indexed> m_indexed;
    std::unordered_map<QString, Bucket, TextHash> m_byChatUID;
    std::unordered_map<qint64, Bucket> m_byConnection;
    std::unordered_map<QString, Bucket, TextHash> m_byIPAddress;
    quint64 m_nextSequence = 0;
    // The chats that told of a change not yet handed on (clsChattingVisitor::Changed).
    std::vector<clsChattingVisitor *> m_changed;
    std::vector<Entry> m_goneFromMe;
    // The chats that reached the operator and have not been answered or seen since, in that order.
    std::vector<Entry> m_waiting;
    bool startWaiting(const std::shared_ptr<clsChattingVisitor> &chat, const QDateTime &since, bool reminded);
    void stopWaiting(clsChattingVisitor &chat);
    quint64 m_shape = newShape();
    static quint64 newShape();
    // The pending chats as last counted, and the chats changed since, to be counted again.
    mutable int m_pending = 0;
    mutable std::vector<clsChattingVisitor *> m_recount;
    static bool isPending(const clsChattingVisitor &chat);
};

// The entry of the bucket that matches and came first in the list.
template<typename Match>
clsChattingVisitors::Entry clsChattingVisitors::firstIn(const Bucket &bucket, Match match) const
{
    Entry best;
    quint64 bestSequence = 0;
    for (const Entry &e : bucket) {
        const auto indexed = m_indexed.find(e.get());
        const quint64 sequence = indexed == m_indexed.end() ? 0 : indexed->second.sequence;
        if ((!best || sequence < bestSequence) && match(*e)) {
            best = e;
            bestSequence = sequence;
        }
    }
    return best;
}
