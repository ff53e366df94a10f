#include "model/unsentdrafts.h"

#include <QHash>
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
    Login login;
    QHash<QString, QString> drafts; // by chat UID
    QStringList held;               // chat UIDs, earliest first
};

PutAside &putAside()
{
    static PutAside all;
    return all;
}

// A visitor chat of this operator, still open, whose input holds something he typed.
bool HasTypedReply(const clsChattingVisitor &chat, qint64 me)
{
    const clsChat &session = chat.ChatSession;
    return chat.TalkingToConnection == me && !chat.IsFinished() && !session.IsOtherOperator &&
           !session.OperatorTextIsGreeting && !session.OperatorTextToSend.isEmpty();
}

// A visitor chat of this operator's, still open: not one he monitors nor one with another operator.
bool WaitsForHim(const clsChattingVisitor &chat, qint64 me)
{
    const clsChat &session = chat.ChatSession;
    return chat.TalkingToConnection == me && !chat.IsFinished() && !session.IsOtherOperator &&
           !session.IsMonitoredByMe;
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
    aside.drafts.clear();
    aside.held.clear();
    aside.login = Login::Current();
    const qint64 me = modGlobals::Globals->MyConnection;
    for (const auto &chat : chats.List()) {
        if (HasTypedReply(*chat, me))
            aside.drafts.insert(chat->ChatSession.ChatUID, chat->ChatSession.OperatorTextToSend);
    }
    for (const auto &chat : chats.WaitingFor(me)) {
        if (WaitsForHim(*chat, me))
            aside.held << chat->ChatSession.ChatUID;
    }
}

void Forget()
{
    putAside().drafts.clear();
    putAside().held.clear();
}

void GiveBack(clsChattingVisitors &chats)
{
    PutAside &aside = putAside();
    // Another operator or another server: the chat UIDs name other chats.
    if (!aside.drafts.isEmpty() && aside.login.Same(Login::Current())) {
        const qint64 me = modGlobals::Globals->MyConnection;
        for (auto it = aside.drafts.cbegin(); it != aside.drafts.cend(); ++it) {
            // The list has just made every chat anew: none has a draft of its own yet.
            const auto chat = chats.ChattingVisitorFromChatUID(it.key());
            if (chat && chat->TalkingToConnection == me)
                chat->ChatSession.OperatorTextToSend = it.value();
        }
    }
    if (!aside.held.isEmpty() && aside.login.Same(Login::Current())) {
        const qint64 me = modGlobals::Globals->MyConnection;
        for (const QString &uid : std::as_const(aside.held)) {
            const auto chat = chats.ChattingVisitorFromChatUID(uid);
            if (chat && chat->TalkingToConnection == me && !chat->IsFinished())
                chats.ReachedMe(chat);
        }
    }
    aside.drafts.clear();
    aside.held.clear();
}

int Waiting()
{
    return int(putAside().drafts.size());
}

int WaitingPutAside()
{
    return int(putAside().held.size());
}

} // namespace UnsentDrafts
