#pragma once
// Window tests start the session after 10 ms instead of the start timer's half second.
#include "session/serversession.h"
#include "ui/main/mainwindow.h"

inline void StartSessionPromptly(MainWindow &w)
{
    auto timings = w.TheClient().Session().CurrentTimings();
    timings.startPeriodMs = 10;
    w.TheClient().Session().SetTimings(timings);
}
