/*
 * Applies one day-summary record to a site: its day, its counters and money totals, then the
 * per-alert statistics packed into its last field. ApplyDaySummary writes into the site's own
 * DaySummary and hands field 26 to applyAlertStatistics, which updates the alerts the site already
 * holds. Short records and short items are still applied as far as they go, and a debug note tells
 * how much was there.
 */
#include "core/debugnotes.h"
#include "core/numbers.h"
#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/siterecord.h"
#include "model/visitors.h"

using siterecord::assign;
using siterecord::Fields;

namespace {
// One more than the highest index ApplyDaySummary reads (26), so the two must change together.
constexpr qsizetype kDaySummaryFields = 27;
constexpr qsizetype kStatisticsParts = 8;

// Gives the text field the same converter shape that leadingInt and leadingNumber give the numeric
// ones.
QString asText(const QString &text)
{
    return text;
}

// An empty or malformed day is kept as an invalid date (and noted) rather than taken as now.
QDateTime dayFrom(const QString &text, const QString &siteKey)
{
    // The empty case is caught here because VDate would turn it into the current time.
    const QDateTime day = text.isEmpty() ? QDateTime() : clsGlobals::VDate(text);
    if (!day.isValid())
        DebugNotes::Record(
            QStringLiteral("Day summary for site %1: the day \"%2\" is not a date.").arg(siteKey, text));
    return day;
}

// Items are separated by "~" and their parts by "|": "12|5|2" sets Visitors to 5 and NewVisitors
// to 2 on the alert that AlertIndex finds for 12, and counts as short with 3 of 8 parts.
void applyAlertStatistics(clsSite &site, const QString &statistics)
{
    int shortItems = 0;
    for (const QString &item : statistics.split(QLatin1Char('~'))) {
        if (item.isEmpty())
            continue;
        const Fields parts(item, QLatin1Char('|'));
        const qint64 index = site.AlertIndex(leadingInt(parts.text(0)));
        // The index is one-based, so zero or less means no such alert; the slot itself may also be
        // null.
        if (index <= 0)
            continue;
        const auto &alert = site.Alerts[size_t(index - 1)];
        if (!alert)
            continue;
        if (parts.count() < kStatisticsParts)
            ++shortItems;
        assign(parts, 1, alert->Visitors, leadingInt);
        assign(parts, 2, alert->NewVisitors, leadingInt);
        assign(parts, 3, alert->Prospects, leadingInt);
        assign(parts, 4, alert->Customers, leadingInt);
        assign(parts, 5, alert->PageViews, leadingInt);
        assign(parts, 6, alert->Cost, leadingNumber);
        assign(parts, 7, alert->Revenue, leadingNumber);
    }
    // One note covers the whole record, however many items were short.
    if (shortItems > 0) {
        DebugNotes::Record(
            QStringLiteral("Day summary for site %1: %2 alert statistics item(s) with fewer than "
                           "%3 parts; the missing values were left as they were.")
                .arg(site.SiteKey)
                .arg(shortItems)
                .arg(kStatisticsParts));
    }
}

} // namespace

void siterecord::ApplyDaySummary(clsSite &site, const Fields &f)
{
    clsSiteDaysummary &ds = site.DaySummary;
    // An absent day keeps the earlier ForDate, while a present but empty one makes it invalid.
    if (const auto day = f.at(1))
        ds.ForDate = dayFrom(*day, site.SiteKey);
    assign(f, 3, ds.Visitors, leadingInt);
    assign(f, 4, ds.Alerts, leadingInt);
    assign(f, 5, ds.AlertsPaid, leadingInt);
    assign(f, 6, ds.NewVisitors, leadingInt);
    assign(f, 7, ds.Spiders, leadingInt);
    assign(f, 8, ds.Exceptions, leadingInt);
    assign(f, 9, ds.Prospects, leadingInt);
    assign(f, 10, ds.Customers, leadingInt);
    assign(f, 11, ds.Invites, leadingInt);
    assign(f, 12, ds.Chats, leadingInt);
    assign(f, 13, ds.ChatsMissed, leadingInt);
    assign(f, 14, ds.Downloads, leadingInt);
    assign(f, 15, ds.Hacks, leadingInt);
    assign(f, 16, ds.Abuse, leadingInt);
    assign(f, 17, ds.PageErrors, leadingInt);
    assign(f, 18, ds.PageViews, leadingInt);
    assign(f, 19, ds.PeakVisitors, leadingInt);
    assign(f, 20, ds.PeakTime, asText);
    assign(f, 21, ds.BytesServed, leadingInt);
    assign(f, 22, ds.BytesReceived, leadingInt);
    assign(f, 23, ds.TimeTaken, leadingInt);
    assign(f, 24, ds.Cost, leadingNumber);
    assign(f, 25, ds.Revenue, leadingNumber);
    // Set even when the record is short.
    ds.Received = true;

    if (const auto statistics = f.at(26))
        applyAlertStatistics(site, *statistics);

    // A record of 26 fields ends at Revenue, so it brings no alert statistics and is noted here.
    if (f.count() < kDaySummaryFields) {
        DebugNotes::Record(
            QStringLiteral("Day summary for site %1 has %2 of %3 fields; the missing values were "
                           "left as they were.")
                .arg(site.SiteKey)
                .arg(f.count())
                .arg(kDaySummaryFields));
    }
}
