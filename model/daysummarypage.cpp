/*
 * Builds the day summary page as one HTML string: document type and styles first, then the
 * heading, the label and value lines, and last the alert table. HTML() drives it all, taking its
 * figures from the site, its DaySummary and its alerts. The alert rows are put together by the
 * local helpers, which in turn use the public cell functions, so blank cells look the same
 * everywhere. Escaping happens where the site name and alert names are inserted; HTMLValue() and
 * TDString() insert their text unchanged, so their callers must hand over text that is already fit
 * for markup.
 */
#include "model/daysummarypage.h"

#include "core/htmlescape.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"

namespace {

// The body rule holds the only %1, which HTML() replaces with the font. A percent sign directly
// followed by a digit would count as a placeholder too; "80%;" and "130%;" are left alone because
// no digit follows the sign.
const char *const kStyle[] = {
    "  html {border:0;}",
    "  body {border:0;margin:0;color: #303030;font-family:%1;font-size:80%;background-color:White;}",
    "  .container {padding:10px;}",
    "  .separator {margin-left:5px;padding-bottom:5px;margin-top:15px;border-top:1px Solid #e6e6e6;}",
    "  .header {font-weight:bold;color:#666666;font-size:130%;margin-bottom:15px;margin-left:5px;"
    "padding-bottom:3px;border-bottom:1px Solid #e6e6e6;}",
    "  .fieldheader {font-weight:bold;float:left;padding-left:5px;padding-bottom:3px;width:150px;}",
    "  .fieldvalue {float:left;padding-bottom:3px;width:200px;}",
    "  .fieldright {text-align:right;}",
    "  .fieldline {clear:both;padding-bottom:5px;}",
    "  .alertscontainer {clear:both;padding-left:4px;}",
    "  .alerts {border-collapse:collapse;font-size:85%;}",
    "  .alertname {font-weight:bold;width:110px;}",
    "  .alertheader {color:#999999;}",
    "  .alertvalue {width:65px;text-align:right;}",
};

// The ten headings must stay in the order of the cells that alertRow() writes, as nothing else
// ties a figure to its column.
const char kAlertHeading[] = "<tr class='alertheader'><td>Alert Name</td><td class='alertvalue'>Visits</td>"
                             "<td class='alertvalue'>New Visits</td><td class='alertvalue'>Prospects</td>"
                             "<td class='alertvalue'>% Of New</td><td class='alertvalue'>Customers</td>"
                             "<td class='alertvalue'>% Of New</td><td class='alertvalue'>Page Views</td>"
                             "<td class='alertvalue'>Cost</td><td class='alertvalue'>Revenue</td></tr>";

// Zero and negative percentages give the blank cell of TD(0); 25 gives "25%".
QString percentCell(qint64 percent)
{
    return percent > 0 ? DaySummaryPage::TDString(QString::number(percent) + QLatin1Char('%'))
                       : DaySummaryPage::TD(0);
}

QString moneyCell(double amount)
{
    // The test is on the unrounded amount: 0.0 gives a blank cell, while 0.001 passes it and shows
    // as "0.00".
    return amount > 0.0 ? DaySummaryPage::TDString(DaySummaryPage::Money(amount)) : DaySummaryPage::TD(0);
}

QString alertRow(const clsSiteAlert &alert)
{
    using namespace DaySummaryPage;
    // Only the name needs escaping here, since every other cell is built from a number.
    return QStringLiteral("<tr><td class='alertname'>") + HtmlEscape::Text(alert.Name) +
           QStringLiteral("</td>") + TD(alert.Visitors) + TD(alert.NewVisitors) + TD(alert.Prospects) +
           percentCell(alert.ProspectsPercentOfNew()) + TD(alert.Customers) +
           percentCell(alert.CustomersPercentOfNew()) + TD(alert.PageViews) + moneyCell(alert.Cost) +
           moneyCell(alert.Revenue) + QStringLiteral("</tr>");
}

} // namespace

QString DaySummaryPage::HTMLValue(const QString &label, qint64 value)
{
    // Unlike TD(), a zero is written out as "0". The line end is part of the result, so HTML()
    // appends it without its line() helper.
    return QStringLiteral("<div class='fieldline'><div class='fieldheader'>") + label +
           QStringLiteral(":</div><div class='fieldvalue'><div class='fieldright'>") +
           QString::number(value) + QStringLiteral("</div></div></div>") + modGlobals::EOL;
}

QString DaySummaryPage::TD(qint64 value)
{
    // The non-breaking space keeps an empty cell from collapsing. Only an exact zero is blanked;
    // -3 would show as "-3".
    return QStringLiteral("<td class='alertvalue'>") +
           (value == 0 ? QStringLiteral("&nbsp;") : QString::number(value)) + QStringLiteral("</td>");
}

QString DaySummaryPage::TDString(const QString &text)
{
    return QStringLiteral("<td class='alertvalue'>") + text + QStringLiteral("</td>");
}

QString DaySummaryPage::Money(double amount)
{
    // QString::number ignores the system locale, so the decimal sign is a point everywhere: 1234.5
    // becomes "1234.50".
    return QString::number(amount, 'f', 2);
}

// The heading takes its date from DaySummary.ForDate; LongDate() returns empty text for an invalid
// date, which leaves the heading ending in " For ".
QString DaySummaryPage::HTML(const clsSite &site)
{
    const QString eol = modGlobals::EOL;
    const auto line = [&eol](const QString &text) { return text + eol; };
    const clsSiteDaysummary &day = site.DaySummary;

    QString h = clsGlobals::WebDocType();
    for (const char *text : {"<html>", "<head>", "<title>Day Summary</title>", "<style>"})
        h += line(QLatin1String(text));
    for (const char *style : kStyle) {
        QString text = QString::fromLatin1(style);
        // Calling arg() on text without a placeholder makes Qt log a warning, so the rules without
        // %1 are passed through untouched.
        if (text.contains(QLatin1String("%1")))
            text = text.arg(clsGlobals::WebFont());
        h += line(text);
    }
    for (const char *text : {"</style>", "</head>", "<body>", "<div class='container'>"})
        h += line(QLatin1String(text));
    // Site and alert names are set by the site's administrators: text, never markup.
    h += line(QStringLiteral("<div class='header'>Day Summary For ") + HtmlEscape::Text(site.SiteName) +
              QStringLiteral(" For ") + HistoryDates::LongDate(day.ForDate) + QStringLiteral("</div>"));

    // This count is read from the site itself; the figures below it come from the day's summary.
    h += HTMLValue(QStringLiteral("Current Visitors"), site.CurrentVisitors);
    h += HTMLValue(QStringLiteral("Total Visits"), day.Visitors);
    // The split into spiders and humans appears only when spiders were counted; otherwise both
    // lines are left out together.
    if (day.Spiders > 0) {
        h += HTMLValue(QStringLiteral("Total Spiders"), day.Spiders);
        h += HTMLValue(QStringLiteral("Total Humans"), day.HumanVisitors());
    }
    h += HTMLValue(QStringLiteral("New Visits"), day.NewVisitors);
    h += HTMLValue(QStringLiteral("Entry Alerts (free)"), day.Alerts);
    h += HTMLValue(QStringLiteral("Entry Alerts (paid)"), day.AlertsPaid);
    h += HTMLValue(QStringLiteral("New Prospects"), day.Prospects);
    h += HTMLValue(QStringLiteral("New Customers"), day.Customers);
    h += HTMLValue(QStringLiteral("Returning Visits"), day.HumanVisitorsReturning());
    h += HTMLValue(QStringLiteral("Page Views"), day.PageViews);
    h += line(QStringLiteral("<div class='separator'></div>"));
    h += HTMLValue(QStringLiteral("Chat Invites Sent"), day.Invites);
    h += HTMLValue(QStringLiteral("Chats Taken"), day.Chats);
    h += HTMLValue(QStringLiteral("Chats Missed"), day.ChatsMissed);
    h += line(QStringLiteral("<div class='separator'></div>"));

    h += line(QStringLiteral("<div class='alertscontainer'>"));
    h += line(QStringLiteral("<table class='alerts' border='0'>"));
    h += line(QLatin1String(kAlertHeading));
    for (const std::shared_ptr<clsSiteAlert> &alert : site.Alerts) {
        // Null entries and alerts without visits get no row. When none qualifies, the table still
        // shows its heading row.
        if (alert && alert->Visitors > 0)
            h += line(alertRow(*alert));
    }
    // The first closing div ends the alerts container, the second the outer container opened right
    // after the body tag.
    for (const char *text : {"</table>", "</div>", "</div></body></html>"})
        h += line(QLatin1String(text));
    return h;
}
