#pragma once
// The page of one site's summary of a day, as the day summary window shows it: the day's visits
// and chats as label and value lines, then a table of the site's alerts that had visits. Built
// whole from the site's model on every call; every line ends with modGlobals::EOL.
#include <QString>

class clsSite;

namespace DaySummaryPage {

// The whole page for the site's DaySummary and alerts.
QString HTML(const clsSite &site);

// One labelled value line, line end included (the label comes without its colon).
QString HTMLValue(const QString &label, qint64 value);
// A number cell of the alert table: "&nbsp;" for 0.
QString TD(qint64 value);
// A cell of the alert table holding text as given.
QString TDString(const QString &text);
// An amount with two decimals and no grouping ("12.50", "0.50").
QString Money(double amount);

} // namespace DaySummaryPage
