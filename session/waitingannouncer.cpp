#include "session/waitingannouncer.h"

#include <algorithm>

#include "core/clock.h"
#include "model/chattingvisitor.h"
#include "model/chattingvisitors.h"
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
    // Chats the frames in hand have brought meanwhile join what is held: their end decides.
    QObject::connect(&m_settled, &QTimer::timeout, [this] {
        if (m_queued.empty())
            TellHeld();
    });
}

void WaitingAnnouncer::BeganToWait(const Chat &chat, bool rang)
{
    if (!chat)
        return;
    if (m_queued.empty())
        m_queuedFrom = Clock::Now();
    m_queued.push_back({chat, rang});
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
    m_heldFrom = QDateTime();
    m_lastJoined = QDateTime();
}

std::vector<WaitingAnnouncer::Waiting> WaitingAnnouncer::StillWaiting(std::vector<Waiting> waiting)
{
    const qint64 me = modGlobals::Globals ? qint64(modGlobals::Globals->MyConnection) : 0;
    // A chat the server gave him outright waits for him before the chats list makes it his. One that
    // went to another operator, ended or had his line is left out; a monitoring or an operator chat
    // the window came up on by itself counts as looked at, yet he has not been told of it.
    const auto *list = modGlobals::ChattingVisitors.get();
    std::erase_if(waiting, [me, list](const Waiting &w) {
        const auto &chat = *w.chat;
        const clsChat &session = chat.ChatSession;
        const bool onlySeen = session.IsMonitoredByMe || session.IsOtherOperator;
        return !list || !list->Holds(chat) || chat.IsFinished() || !(chat.IsHis(me) || chat.IsWaiting()) ||
               (session.WaitingOrder() == 0 && !onlySeen);
    });
    return waiting;
}

void WaitingAnnouncer::TellNow(const std::vector<Waiting> &waiting)
{
    std::vector<Chat> chats;
    chats.reserve(waiting.size());
    bool rang = true;
    for (const Waiting &w : waiting) {
        chats.push_back(w.chat);
        rang = rang && w.rang;
    }
    m_tell(chats, rang);
}

void WaitingAnnouncer::EndOfFrames()
{
    std::vector<Waiting> chats = StillWaiting(std::exchange(m_queued, {}));
    if (chats.empty()) {
        // What is held waited for these frames; none of them joins it.
        if (!m_held.empty() && !m_settled.isActive())
            TellHeld();
        return;
    }
    const QDateTime now = Clock::Now();
    if (!m_held.empty()) {
        // A burst that goes on (its frames a read at a time, slower on a busy machine) joins what is
        // held, past the end of its second; a pause tells what is held first.
        // The pause is counted to the first chat of these frames: handling them may take a while.
        if (m_lastJoined.msecsTo(m_queuedFrom) <= kSettleMs && m_heldFrom.msecsTo(now) < kMaxHoldMs) {
            Hold(chats, now);
            return;
        }
        TellHeld();
    }
    qint64 intoSecond = m_secondFrom.isValid() ? m_secondFrom.msecsTo(now) : -1;
    if (intoSecond < 0 || intoSecond >= kWindowMs) {
        m_secondFrom = now;
        m_inSecond = 0;
    }
    m_inSecond += int(chats.size());
    if (m_inSecond <= kOneByOne) {
        for (const Waiting &w : chats)
            TellNow({w});
        return;
    }
    m_heldFrom = now;
    Hold(chats, now);
}

void WaitingAnnouncer::Hold(const std::vector<Waiting> &chats, const QDateTime &now)
{
    m_held.insert(m_held.end(), chats.begin(), chats.end());
    m_lastJoined = now;
    m_settled.start(int(std::clamp<qint64>(kMaxHoldMs - m_heldFrom.msecsTo(now), 0, kSettleMs)));
}

void WaitingAnnouncer::TellHeld()
{
    m_settled.stop();
    const std::vector<Waiting> chats = StillWaiting(std::exchange(m_held, {}));
    if (!chats.empty())
        TellNow(chats);
}
