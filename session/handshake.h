#pragma once
// The handshake words of the protocol, routed on the dispatcher. A session counts as established
// once the server has sent "@CONNECTED".
class ServerDispatcher;
class ServerSession;

class Handshake
{
public:
    Handshake(ServerSession &session, ServerDispatcher &dispatcher);

private:
    ServerSession &session;
};
