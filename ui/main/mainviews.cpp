// The clock of the windows the main window's views open.
#include "ui/main/mainviews.h"

#include "model/clsglobals.h"
#include "model/historydates.h"
#include "model/modglobals.h"

void MainViews::SetClock(std::function<QDateTime()> now)
{
    // One clock for the views and the history windows they open.
    HistoryDates::SetClock(std::move(now));
}
