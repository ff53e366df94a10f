#include "session/waitingannouncer.h"

#include <algorithm>

#include "core/clock.h"
#include "model/chattingvisitor.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"

WaitingAnnouncer::WaitingAnnouncer(Tell tell)
    : m_tell(std::move(tell))
{
    // A timer of no delay runs once the frames in hand have been handled.
    m_endOfFrames.setSingleShot(true);
    m_endOfFrames.setInterval(0);
    QObject::connect(&m_endOfFrames, &QTimer::timeout, [this] { EndOfFrames(); });
    m_settled.setSingleShot(true);
    QObject::connect(&m_settled, &QTimer::timeout, [this] { TellHeld(); });
}

void WaitingAnnouncer::BeganToWait(const Chat &chat)
{
    if (!chat)
        return;
    m_queued.push_back(chat);
    if (!m_endOfFrames.isActive())
        m_endOfFrames.start();
}

void WaitingAnnouncer::Forget()
{
    m_endOfFrames.stop();
    m_settled.stop();
    m_queued.clear();
    m_held.clear();
    m_secondFrom = QDateTime();
    m_inSecond = 0;
}

std::vector<WaitingAnnouncer::Chat> WaitingAnnouncer::StillWaiting(std::vector<Chat> chats)
{
    const qint64 me = modGlobals::Globals ? qint64(modGlobals::Globals->MyConnection) : 0;
    std::erase_if(chats, [me](const Chat &chat) { return !chat->WaitsFor(me); });
    return chats;
}

void WaitingAnnouncer::EndOfFrames()
{
    std::vector<Chat> chats = StillWaiting(std::exchange(m_queued, {}));
    if (chats.empty())
        return;
    const QDateTime now = Clock::Now();
    qint64 intoSecond = m_secondFrom.isValid() ? m_secondFrom.msecsTo(now) : -1;
    if (intoSecond < 0 || intoSecond >= kWindowMs) {
        // A second of its own: what the last one held is told first.
        TellHeld();
        m_secondFrom = now;
        m_inSecond = 0;
        intoSecond = 0;
    }
    m_inSecond += int(chats.size());
    if (m_held.empty() && m_inSecond <= kOneByOne) {
        for (const Chat &chat : chats)
            m_tell({chat});
        return;
    }
    m_held.insert(m_held.end(), chats.begin(), chats.end());
    m_settled.start(int(std::clamp<qint64>(kWindowMs - intoSecond, 0, kSettleMs)));
}

void WaitingAnnouncer::TellHeld()
{
    m_settled.stop();
    const std::vector<Chat> chats = StillWaiting(std::exchange(m_held, {}));
    if (!chats.empty())
        m_tell(chats);
}
