#pragma once
// What the client does when the computer goes to sleep and wakes up. Before sleep it gives up its
// chats (own chats are left, not closed, so that another operator can pick them up) and ends the
// session; only once the connection has written its last bytes may sleep go on. After wake the
// start timer connects again, as at start.
#include <QTimer>
#include <functional>

#include "platform/sleepwatcher.h"

class Client;

class Sleeping : public SleepEvents
{
public:
    explicit Sleeping(Client &client);

    void Event_SleepDemand(std::function<void()> done) override;
    void Event_WakeUp() override;

    // How long sleep waits at most for the connection to write its last bytes.
    void SetDrainLimitMs(int ms) { m_drainLimitMs = ms; }

private:
    bool Drained() const;

    Client &m_client;
    QTimer m_drainPoll;
    int m_drainLimitMs = 3000;
    int m_drainWaitedMs = 0;
    std::function<void()> m_drained;
};
