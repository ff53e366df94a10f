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
    QStringList waiting;            // chat UIDs, earliest first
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
    aside.waiting.clear();
    aside.login = Login::Current();
    const qint64 me = modGlobals::Globals->MyConnection;
    for (const auto &chat : chats.List()) {
        // A greeting the window put in and he left as it was is not his text.
        const clsChat &session = chat->ChatSession;
        if (HisVisitorChat(chats, *chat, me) && !session.OperatorTextIsGreeting &&
            !session.OperatorTextToSend.isEmpty())
            aside.drafts.insert(session.ChatUID, session.OperatorTextToSend);
    }
    for (const auto &chat : chats.WaitingFor(me)) {
        if (HisVisitorChat(chats, *chat, me))
            aside.waiting << chat->ChatSession.ChatUID;
    }
}

void Forget()
{
    putAside().drafts.clear();
    putAside().waiting.clear();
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
            if (chat && HisVisitorChat(chats, *chat, me))
                chat->ChatSession.OperatorTextToSend = it.value();
        }
    }
    if (!aside.waiting.isEmpty() && aside.login.Same(Login::Current())) {
        const qint64 me = modGlobals::Globals->MyConnection;
        for (const QString &uid : std::as_const(aside.waiting)) {
            const auto chat = chats.ChattingVisitorFromChatUID(uid);
            if (chat && HisVisitorChat(chats, *chat, me))
                chats.ReachedMe(chat);
        }
    }
    aside.drafts.clear();
    aside.waiting.clear();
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
