#include "ui/main/sleepwake.h"

#include "program/app.h"
#include "program/client.h"
#include "session/serversession.h"

namespace {

constexpr int kPollMs = 20;

} // namespace

Sleeping::Sleeping(Client &client)
    : m_client(client)
{
    m_drainPoll.setInterval(kPollMs);
    QObject::connect(&m_drainPoll, &QTimer::timeout, &m_drainPoll, [this] {
        m_drainWaitedMs += kPollMs;
        if (!Drained() && m_drainWaitedMs < m_drainLimitMs)
            return;
        m_drainPoll.stop();
        if (auto done = std::exchange(m_drained, nullptr))
            done();
    });
}

void Sleeping::Event_SleepDemand(std::function<void()> done)
{
    // Each step runs even when the one before it failed: sleep comes regardless, and a session left
    // open over it would come back as a dead connection.
    App::Guard(QStringLiteral("Sleeping.SleepDemand"), [this] { m_client.CloseAllChats(false); });
    App::Guard(QStringLiteral("Sleeping.SleepDemand"), [this] { m_client.Session().ServerDisconnect(); });

    // The disconnect hands the socket its last bytes and closes it once they are written.
    if (auto earlier = std::exchange(m_drained, std::move(done)))
        earlier();
    m_drainWaitedMs = 0;
    if (Drained()) {
        m_drainPoll.stop();
        if (auto finish = std::exchange(m_drained, nullptr))
            finish();
        return;
    }
    m_drainPoll.start();
}

void Sleeping::Event_WakeUp()
{
    m_client.Session().EnableStartTimer();
}

bool Sleeping::Drained() const
{
    const ServerSession &session = m_client.Session();
    for (const QSslSocket *socket : {&session.TCP, &session.TCPSSL}) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            return false;
    }
    return true;
}
