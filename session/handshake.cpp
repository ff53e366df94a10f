#include "session/handshake.h"

#include "core/modglobals.h"
#include "session/dispatcher.h"
#include "session/serversession.h"

Handshake::Handshake(ServerSession &session, ServerDispatcher &dispatcher)
    : session(session)
{
    dispatcher.Route(QStringLiteral("@CONNECTED"), [this](const QString &, const QString &) {
        modGlobals::Globals->AutoLogin = true;
        this->session.SessionEstablished();
    });
}
