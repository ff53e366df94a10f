#pragma once
// Tells the operator of the chats that begin to wait for him, a few at a time. A chat is told at the
// end of the frames in hand (the frames behind it may bring more chats): up to kOneByOne chats
// within a second get a notice each, at once; the rest of that second are held together, joined by
// what the burst brings on, and told in one notice once no more have joined them for kSettleMs (or
// they have been held kMaxHoldMs). A chat that waits no more by then is left out.
#include <QDateTime>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class clsChattingVisitor;

class WaitingAnnouncer
{
public:
    using Chat = std::shared_ptr<clsChattingVisitor>;
    // Tells one chat, or several in one notice, earliest first; rang when a sound has already been
    // given for every one of them (the request that became his).
    using Tell = std::function<void(const std::vector<Chat> &chats, bool rang)>;

    // A few notices side by side still name each visitor and leave room for the operator's other
    // notices; a burst of dozens would bury his desktop and sound a request for each.
    static constexpr int kOneByOne = 3;
    static constexpr int kWindowMs = 1000;
    // Long enough for the frames of one burst, which come a read at a time; too short to notice.
    static constexpr int kSettleMs = 100;
    // A burst that never pauses is still told.
    static constexpr int kMaxHoldMs = 3000;

    explicit WaitingAnnouncer(Tell tell);

    // The chat has begun to wait for the operator, and he is to be told.
    void BeganToWait(const Chat &chat, bool rang = false);
    // The session ended: what it had not told yet is left untold.
    void Forget();

private:
    struct Waiting
    {
        Chat chat;
        bool rang = false;
    };
    void EndOfFrames();
    void TellHeld();
    void Hold(const std::vector<Waiting> &chats, const QDateTime &now);
    void TellNow(const std::vector<Waiting> &waiting);
    // Those of chats that still wait for him.
    static std::vector<Waiting> StillWaiting(std::vector<Waiting> waiting);

    Tell m_tell;
    // Begun to wait since the last end of the frames in hand.
    std::vector<Waiting> m_queued;
    // Held together for one notice.
    std::vector<Waiting> m_held;
    // The second the chats told now fall in, and how many have fallen in it.
    QDateTime m_secondFrom;
    int m_inSecond = 0;
    // When what is held began to be held, and when the last chats joined it.
    QDateTime m_heldFrom;
    QDateTime m_lastJoined;
    // When the first of the chats queued now began to wait.
    QDateTime m_queuedFrom;
    QTimer m_endOfFrames;
    QTimer m_settled;
};
