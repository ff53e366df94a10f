#include "ui/main/sleepwake.h"

#include "program/app.h"
#include "program/client.h"
#include "session/serversession.h"

namespace {

constexpr int kPollMs = 20;

} // namespace

Sleeping::Sleeping(Client &client)
    : client(client)
{
    drainPoll.setInterval(kPollMs);
    QObject::connect(&drainPoll, &QTimer::timeout, &drainPoll, [this] {
        drainWaitedMs += kPollMs;
        if (!Drained() && drainWaitedMs < drainLimitMs)
            return;
        drainPoll.stop();
        if (auto done = std::exchange(drained, nullptr))
            done();
    });
}

void Sleeping::Event_SleepDemand(std::function<void()> done)
{
    // Each step runs even when the one before it failed: sleep comes regardless, and a session left
    // open over it would come back as a dead connection.
    App::Guard(QStringLiteral("Sleeping.SleepDemand"), [this] { client.CloseAllChats(false); });
    App::Guard(QStringLiteral("Sleeping.SleepDemand"), [this] { client.Session().ServerDisconnect(); });

    // The disconnect hands the socket its last bytes and closes it once they are written.
    if (auto earlier = std::exchange(drained, std::move(done)))
        earlier();
    drainWaitedMs = 0;
    if (Drained()) {
        drainPoll.stop();
        if (auto finish = std::exchange(drained, nullptr))
            finish();
        return;
    }
    drainPoll.start();
}

void Sleeping::Event_WakeUp()
{
    client.Session().EnableStartTimer();
}

bool Sleeping::Drained() const
{
    const ServerSession &session = client.Session();
    for (const QSslSocket *socket : {&session.TCP, &session.TCPSSL}) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            return false;
    }
    return true;
}
