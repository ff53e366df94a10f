#include "model/unsentdrafts.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

namespace {

// The server and the operator of a session, as the login named them.
struct Login
{
    QString server;
    int port = 0;
    QString user;

    static Login Current()
    {
        const clsGlobals &g = *modGlobals::Globals;
        return {g.ServerName, g.ServerUseSSL ? g.ServerPortSSL : g.ServerPort, g.ServerUserName};
    }
    bool Same(const Login &other) const
    {
        // Host names are the same in any letter case; user names are compared as typed.
        return server.compare(other.server, Qt::CaseInsensitive) == 0 && port == other.port &&
               user == other.user;
    }
};

struct PutAside
{
    // A connection was lost since the last chats list; what follows belongs to it.
    bool lost = false;
    Login login;
    QHash<QString, QString> drafts; // by chat UID
    struct Waited
    {
        QString chatUID;
        QDateTime since;
        bool reminded = false;
    };
    std::vector<Waited> waiting; // earliest first
    QSet<QString> answered;      // chat UIDs of his chats that did not wait
    struct Queued
    {
        bool told = false;
        bool notified30 = false;
    };
    QHash<QString, Queued> queued; // by chat UID

    void Clear()
    {
        lost = false;
        drafts.clear();
        waiting.clear();
        answered.clear();
        queued.clear();
    }
};

PutAside &putAside()
{
    static PutAside all;
    return all;
}

// What is put aside belongs to his own visitor chats only: not those he monitors nor those with
// another operator.
bool HisVisitorChat(const clsChattingVisitors &chats, const clsChattingVisitor &chat, qint64 me)
{
    return chats.StillHis(chat, me) && !chat.ChatSession.IsMonitoredByMe && !chat.IsOperatorToOperator();
}

// A visitor chat in the queue, not ended: nobody has it yet.
bool InTheQueue(const clsChattingVisitor &chat)
{
    return chat.IsWaiting() && !chat.IsFinished() && !chat.IsOperatorToOperator();
}

} // namespace

namespace UnsentDrafts {

void ConnectionLost(const clsChattingVisitors &chats)
{
    // A session lost before its chats list came had no chats of its own yet: what an earlier loss
    // put aside still waits for them.
    if (!modGlobals::Globals->ChattingVisitorsReceived)
        return;
    PutAside &aside = putAside();
    aside.Clear();
    aside.lost = true;
    aside.login = Login::Current();
    const qint64 me = modGlobals::Globals->MyConnection;
    for (const auto &chat : chats.WaitingFor(me)) {
        if (HisVisitorChat(chats, *chat, me))
            aside.waiting.push_back({chat->ChatSession.ChatUID, chat->ChatSession.WaitingSince(),
                                     chat->ChatSession.WaitingReminded()});
    }
    for (const auto &chat : chats.List()) {
        const QString &uid = chat->ChatSession.ChatUID;
        // A greeting the window put in and he left as it was is not his text.
        const clsChat &session = chat->ChatSession;
        if (HisVisitorChat(chats, *chat, me) && !session.OperatorTextIsGreeting &&
            !session.OperatorTextToSend.isEmpty())
            aside.drafts.insert(uid, session.OperatorTextToSend);
        if (HisVisitorChat(chats, *chat, me) && chat->ChatSession.WaitingOrder() == 0)
            aside.answered.insert(uid);
        if (InTheQueue(*chat) && (chat->RequestTold || chat->Notified30))
            aside.queued.insert(uid, {chat->RequestTold, chat->Notified30});
    }
}

void Forget()
{
    putAside().Clear();
}

GivenBack GiveBack(clsChattingVisitors &chats)
{
    PutAside &aside = putAside();
    GivenBack given;
    const qint64 me = modGlobals::Globals->MyConnection;
    // Another operator or another server: the chat UIDs name other chats.
    if (!aside.lost || !aside.login.Same(Login::Current())) {
        for (const auto &chat : chats.List()) {
            if (HisVisitorChat(chats, *chat, me))
                chats.FoundMine(chat);
        }
        aside.Clear();
        return given;
    }
    for (auto it = aside.drafts.cbegin(); it != aside.drafts.cend(); ++it) {
        // The list has just made every chat anew: none has a draft of its own yet.
        const auto chat = chats.ChattingVisitorFromChatUID(it.key());
        if (chat && HisVisitorChat(chats, *chat, me))
            chat->ChatSession.OperatorTextToSend = it.value();
    }
    for (const PutAside::Waited &waited : aside.waiting) {
        const auto chat = chats.ChattingVisitorFromChatUID(waited.chatUID);
        if (chat && HisVisitorChat(chats, *chat, me))
            chats.WaitsAgain(chat, waited.since, waited.reminded);
    }
    for (const auto &chat : chats.List()) {
        const QString &uid = chat->ChatSession.ChatUID;
        if (HisVisitorChat(chats, *chat, me) && !aside.answered.contains(uid) && chats.FoundMine(chat))
            given.beganToWait.push_back(chat);
        const auto queued = aside.queued.constFind(uid);
        if (queued == aside.queued.cend() || !InTheQueue(*chat))
            continue;
        chat->Notified30 = queued->notified30;
        chat->RequestTold = queued->told;
        if (queued->told)
            given.toldBefore.push_back(chat);
    }
    aside.Clear();
    return given;
}

int Waiting()
{
    return int(putAside().drafts.size());
}

int WaitingPutAside()
{
    return int(putAside().waiting.size());
}

} // namespace UnsentDrafts
