#pragma once
// Automatic away: when the operator has left the computer for longer than the configured minutes
// while online, the status becomes away; the first sign of the operator's return makes it online
// again. A status the operator chose (busy, be right back, away) is never touched.
//
// Signs of activity are a pointer that moved between two ticks and, because an operator who types
// chats without touching the mouse is not away (and some desktops report no pointer outside the
// client's windows), any key or mouse input inside the client's own windows. Idle time is measured
// on a monotonic clock, so a change of the wall clock never sends anybody away.
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

class AutoAway : public QObject
{
    Q_OBJECT
public:
    // The session's status operation (status, from-server flag): it tells the server when the
    // status changes and stores it in clsGlobals::MyStatus.
    using SetStatusFunction = std::function<void(int status, bool fromServer)>;

    struct Sources
    {
        std::function<qint64()> nowMs;   // a monotonic clock; only differences count
        std::function<QPoint()> pointer; // the pointer's screen position
    };

    static constexpr int WatchPeriodMs = 3000;
    static constexpr int AwayPeriodMs = 100;

    // Starts InactiveTimer. Without sources of its own it reads a monotonic clock and the
    // pointer's position on screen (0, 0 without a GUI).
    explicit AutoAway(SetStatusFunction setStatus, QObject *parent = nullptr);

    void SetSources(Sources sources);

    // Key or mouse input inside the client's windows: the next tick counts it as movement.
    void NoteActivity() { activitySeen = true; }

    // The tick of InactiveTimer.
    void InactiveTimer_Action();

    QTimer InactiveTimer;

private:
    SetStatusFunction m_setStatus;
    Sources m_sources;
    bool activitySeen = false;
};
