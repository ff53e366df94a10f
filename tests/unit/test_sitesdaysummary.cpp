/*
 * Checks how clsSites::UpdateDaySummary spreads day-summary records over known sites and the
 * statistics of their alerts. twoSites() first creates the sites through Update, since a summary
 * for an unknown site is dropped; summaryFields() and summary() build the records, and counters()
 * and statistics() turn the results into one line of text to compare. Summaries add up over calls
 * in the sense that what a later one leaves out stays, whereas a new site record rebuilds the
 * alerts and clears their figures. The remaining tests cover the values derived from the counts,
 * up to the limits of 64 bits, and the alert lookup in a very long list.
 */
#include "core/debugnotes.h"
#include "model/daysummarypage.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "support/testmain.h"

namespace {
// Separates whole summary records from each other here, and the alert definitions inside a site
// record. Alert statistics use "~" between items and "|" within them.
const QString ESC = QString(QChar(27));

// Sites 1 and 2, each with the alerts 5 and 9.
std::unique_ptr<clsSites> twoSites()
{
    auto sites = std::make_unique<clsSites>();
    for (const char *key : {"1", "2"}) {
        // Thirty empty strings make a site record of full length, so creating the sites leaves no
        // note that would spoil the counts in the tests.
        QStringList fields(30);
        fields[0] = QString::fromLatin1(key);
        fields[1] = QStringLiteral("Site ") + key;
        fields[6] = "5|Checkout|255|2" + ESC + "9|Price list|65280|1" + ESC;
        sites->Update(fields.join(QLatin1Char('\t')));
    }
    return sites;
}

// A day-summary record: fields 3 to 25 hold 103 to 125 (cost and revenue with a fraction).
QStringList summaryFields(const QString &key, const QString &statistics = QString())
{
    // The layout has 27 fields: key, day, one the tests don't check, 23 counters and the alert
    // statistics.
    QStringList f = {key, QStringLiteral("2026-12-13 00:00:00"), QStringLiteral("anything")};
    // The value tells its field: 107 in a result can only come from field 7, so two swapped
    // counters show at once. Field 20 is a time and is kept as text, hence the replacement below.
    for (int i = 3; i <= 25; ++i)
        f << QString::number(100 + i);
    f[20] = QStringLiteral("14:35");
    // Quarters and halves are exact in binary, so the text comes back unchanged.
    f[24] = QStringLiteral("124.25");
    f[25] = QStringLiteral("125.5");
    f << statistics;
    return f;
}

QString summary(const QString &key, const QString &statistics = QString())
{
    return summaryFields(key, statistics).join(QLatin1Char('\t'));
}

QString counters(const clsSiteDaysummary &d)
{
    // The order is that of record fields 3 to 25, so field n stands at position n - 3; numbers()
    // relies on this. QString::number() prints a double with six significant digits, so test
    // values for cost and revenue must not need more.
    return QStringList{
        QString::number(d.Visitors),    QString::number(d.Alerts),        QString::number(d.AlertsPaid),
        QString::number(d.NewVisitors), QString::number(d.Spiders),       QString::number(d.Exceptions),
        QString::number(d.Prospects),   QString::number(d.Customers),     QString::number(d.Invites),
        QString::number(d.Chats),       QString::number(d.ChatsMissed),   QString::number(d.Downloads),
        QString::number(d.Hacks),       QString::number(d.Abuse),         QString::number(d.PageErrors),
        QString::number(d.PageViews),   QString::number(d.PeakVisitors),  d.PeakTime,
        QString::number(d.BytesServed), QString::number(d.BytesReceived), QString::number(d.TimeTaken),
        QString::number(d.Cost),        QString::number(d.Revenue)}
        .join(QLatin1Char(','));
}

QString statistics(const clsSiteAlert &a)
{
    // The order is that of the parts behind the alert number in a statistics item, so for a
    // complete item of plain numbers the result is the item's text with commas.
    return QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
        .arg(a.Visitors)
        .arg(a.NewVisitors)
        .arg(a.Prospects)
        .arg(a.Customers)
        .arg(a.PageViews)
        .arg(a.Cost)
        .arg(a.Revenue);
}

const QString kFullCounters =
    "103,104,105,106,107,108,109,110,111,112,113,114,115,116,117,118,119,14:35,121,122,123,124.25,125.5";
// The gap after the first 17 zeros is the peak time, which is empty text and not 0.
const QString kNoCounters = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,,0,0,0,0,0";
} // namespace

// Has no data members, so sites and figures don't pass from one test to the next.
class TestSitesDaySummary : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each row too, so the tests that count notes start from none.
    void init()
    {
        modGlobals::CreateObjects();
        DebugNotes::Clear();
    }

    void newSummaryIsEmpty()
    {
        const clsSiteDaysummary d;
        QCOMPARE(counters(d), kNoCounters);
        // The flag tells a site that has had no summary from one whose summary was all zeros; the
        // counters alone look the same.
        QVERIFY(!d.Received);
        QVERIFY(d.ForDate.isNull());
        QCOMPARE(d.HumanVisitors(), 0);
        QCOMPARE(d.HumanVisitorsReturning(), 0);
    }

    void recordMapsEveryField()
    {
        auto sites = twoSites();
        const auto site = sites->UpdateDaySummary(summary("2"));
        // The record goes to the site its key names, and that site is returned. Site 1 must stay
        // without a summary, as checked further down.
        QCOMPARE(site, sites->SiteFromKey("2"));
        const clsSiteDaysummary &d = site->DaySummary;
        QCOMPARE(counters(d), kFullCounters);
        QVERIFY(d.Received);
        QCOMPARE(d.ForDate, QDateTime(QDate(2026, 12, 13), QTime(0, 0)));
        // Visitors minus spiders, here 103 - 107 = -4. The result is not raised to 0 when there
        // are more spiders than visitors.
        QCOMPARE(d.HumanVisitors(), 103 - 107);
        QVERIFY(!sites->SiteFromKey("1")->DaySummary.Received);
        QVERIFY(DebugNotes::Recent().isEmpty());
    }

    // Which site comes back, and which sites got a summary.
    void records_data()
    {
        // "result" is the key of the returned site, empty for null; "received" lists the sites
        // whose summary was filled.
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("received");

        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("only separators") << ESC + ESC << ""
                                         << "";
        QTest::newRow("one site") << summary("1") << "1"
                                  << "1";
        QTest::newRow("two sites, the second returned") << summary("1") + ESC + summary("2") << "2"
                                                        << "1,2";
        // The return value follows the last record, so it is null here although site 1 was
        // updated. A caller can't take null to mean that nothing changed.
        QTest::newRow("unknown site last") << summary("1") + ESC + summary("7") << ""
                                           << "1";
        QTest::newRow("unknown site first") << summary("7") + ESC + summary("2") << "2"
                                            << "2";
        // The empty piece after the separator isn't a record, so it doesn't turn the result into
        // null as an unknown site would.
        QTest::newRow("trailing separator") << summary("1") + ESC << "1"
                                            << "1";
        // A record that can't be used doesn't stop the ones behind it.
        QTest::newRow("short record of an unknown site") << "7\tx" + ESC + summary("1") << "1"
                                                         << "1";
        // Keys match by number, as in site records: "02" is site 2.
        QTest::newRow("site by number") << summary("02") << "2"
                                        << "2";
    }

    void records()
    {
        QFETCH(QString, data);
        QFETCH(QString, result);
        QFETCH(QString, received);

        auto sites = twoSites();
        const auto site = sites->UpdateDaySummary(data);
        QCOMPARE(site ? site->SiteKey : QString(), result);
        QStringList got;
        for (const auto &s : sites->List()) {
            if (s->DaySummary.Received) {
                got << s->SiteKey;
                QCOMPARE(counters(s->DaySummary), kFullCounters);
            } else {
                // Sites not named in the data must still have zero counters, not just an unset
                // flag.
                QCOMPARE(counters(s->DaySummary), kNoCounters);
            }
        }
        QCOMPARE(got.join(QLatin1Char(',')), received);
    }

    void numbers_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");

        // The counts are cut toward zero, and text without a leading number gives 0.
        QTest::newRow("fraction truncates") << 3 << "12.9"
                                            << "12";
        QTest::newRow("negative truncates") << 3 << "-3.9"
                                            << "-3";
        QTest::newRow("letters") << 3 << "abc"
                                 << "0";
        QTest::newRow("empty") << 3 << ""
                               << "0";
        QTest::newRow("number then text") << 19 << "42 at noon"
                                          << "42";
        // Stops at 2^63 - 1, the largest qint64, where a plain conversion couldn't hold the value.
        QTest::newRow("beyond 64 bits saturates") << 21 << "1e30"
                                                  << "9223372036854775807";
        QTest::newRow("cost unrounded") << 24 << "12.5"
                                        << "12.5";
        QTest::newRow("revenue letters") << 25 << "n/a"
                                         << "0";
        // Stored exactly as sent, blanks included, because the peak time isn't parsed.
        QTest::newRow("peak time as sent") << 20 << " 9:05 pm "
                                           << " 9:05 pm ";
    }

    void numbers()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, stored);

        auto sites = twoSites();
        QStringList f = summaryFields("1");
        f[field] = value;
        const auto site = sites->UpdateDaySummary(f.join(QLatin1Char('\t')));
        // Position field - 3 in counters(): field 3 is the first entry, field 25 the last. A
        // stored text with a comma in it would shift the entries.
        QCOMPARE(counters(site->DaySummary).split(QLatin1Char(',')).at(field - 3), stored);
    }

    void alertStatistics_data()
    {
        // The columns alert5 and alert9 hold the figures expected on either alert, so a figure
        // that lands on the wrong one fails too.
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("alert5");
        QTest::addColumn<QString>("alert9");
        QTest::addColumn<int>("notes");

        const QString none = "0,0,0,0,0,0,0";
        QTest::newRow("empty field") << "" << none << none << 0;
        QTest::newRow("both alerts") << "5|10|4|2|1|30|1.5|99.95~9|3|3|0|0|7|0|0"
                                     << "10,4,2,1,30,1.5,99.95"
                                     << "3,3,0,0,7,0,0" << 0;
        QTest::newRow("empty items skipped") << "~~9|1|2|3|4|5|6|7~" << none << "1,2,3,4,5,6,7" << 0;
        // An item for an alert the site doesn't have is passed over whatever its length, so "8"
        // with no figures at all causes no note.
        QTest::newRow("unknown alert ignored, even short") << "7|1~8" << none << none << 0;
        QTest::newRow("parts after the eighth") << "5|1|2|3|4|5|6|7|8|9"
                                                << "1,2,3,4,5,6,7" << none << 0;
        // Part by part: 1.9 gives 1, -2.9 gives -2, "x" and the empty part give 0, 5 stays. Cost
        // and revenue are not cut, so 6.25 remains.
        QTest::newRow("numbers truncate") << "5|1.9|-2.9|x||5|6.25|7"
                                          << "1,-2,0,0,5,6.25,7" << none << 0;
        // 9.7 is cut to 9 before the search, so the figures reach alert 9.
        QTest::newRow("alert number read as number") << "9.7|1|1|1|1|1|1|1" << none << "1,1,1,1,1,1,1" << 0;
        // The two figures sent are stored, the other five stay as they were (0 on a new alert),
        // and one note is left.
        QTest::newRow("short item keeps the rest") << "5|10|4"
                                                   << "10,4,0,0,0,0,0" << none << 1;
    }

    void alertStatistics()
    {
        QFETCH(QString, items);
        QFETCH(QString, alert5);
        QFETCH(QString, alert9);
        QFETCH(int, notes);

        auto sites = twoSites();
        const auto site = sites->UpdateDaySummary(summary("1", items));
        QCOMPARE(statistics(*site->Alert(5)), alert5);
        QCOMPARE(statistics(*site->Alert(9)), alert9);
        QCOMPARE(DebugNotes::Recent().size(), notes);
    }

    void laterSummariesAndRecords()
    {
        auto sites = twoSites();
        // Gives the seven figures of alert 5 different values, so the later checks can tell which
        // of them were kept.
        sites->UpdateDaySummary(summary("1", "5|1|2|3|4|5|6|7~9|8|8|8|8|8|8|8"));
        // A summary that leaves an alert out keeps that alert's figures.
        sites->UpdateDaySummary(summary("1", "9|1|1|1|1|1|1|1"));
        const auto site = sites->SiteFromKey("1");
        QCOMPARE(statistics(*site->Alert(5)), QStringLiteral("1,2,3,4,5,6,7"));
        QCOMPARE(statistics(*site->Alert(9)), QStringLiteral("1,1,1,1,1,1,1"));
        // A short statistics item keeps the values it lacks.
        sites->UpdateDaySummary(summary("1", "5|9"));
        QCOMPARE(statistics(*site->Alert(5)), QStringLiteral("9,2,3,4,5,6,7"));

        // A new site record rebuilds the alerts: their figures start again.
        QStringList fields(30);
        fields[0] = QStringLiteral("1");
        fields[6] = QStringLiteral("5|Checkout|255|2");
        sites->Update(fields.join(QLatin1Char('\t')));
        QCOMPARE(statistics(*site->Alert(5)), QStringLiteral("0,0,0,0,0,0,0"));
        // Alert 9 isn't in the new record, so it is gone and not merely cleared. The day summary
        // belongs to the site and outlasts the refresh.
        QCOMPARE(site->Alert(9), nullptr);
        QVERIFY(site->DaySummary.Received);
    }

    // A short record of a known site is applied as far as it goes and the rest kept.
    void shortRecords_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");

        // What the earlier summary left: 1 in every counter and "old" as the peak time, none of
        // which the later record contains.
        const QString earlier = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,old,1,1,1,1,1";
        QTest::newRow("key only") << 1 << earlier;
        QTest::newRow("key and day") << 2 << earlier;
        // Four fields reach up to field 3, so the leading 1 is replaced by 103 and the rest is
        // kept.
        QTest::newRow("up to visitors") << 4 << "103" + earlier.mid(1);
        // Fields 0 to 25 bring all the counters; just the statistics field is missing.
        QTest::newRow("ends after field 25") << 26 << kFullCounters;
    }

    void shortRecords()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);

        auto sites = twoSites();
        // A different day from the later record, so the date shows whether field 1 was applied.
        QStringList earlier = {"1", "2026-12-12 00:00:00", ""};
        for (int i = 3; i <= 25; ++i)
            earlier << "1";
        earlier[20] = "old";
        earlier << "5|1|1|1|1|1|1|1";
        sites->UpdateDaySummary(earlier.join('\t'));
        DebugNotes::Clear();

        // At most 26 fields are kept, so the statistics with the twos are cut off in each row and
        // alert 5 has to keep its ones.
        const auto site =
            sites->UpdateDaySummary(summaryFields("1", "5|2|2|2|2|2|2|2").mid(0, count).join('\t'));
        QCOMPARE(site, sites->SiteFromKey("1"));
        QCOMPARE(counters(site->DaySummary), expected);
        // The day is field 1, so it is there from two fields on; with the key alone the earlier
        // day stays.
        QCOMPARE(site->DaySummary.ForDate.date(), count >= 2 ? QDate(2026, 12, 13) : QDate(2026, 12, 12));
        QCOMPARE(statistics(*site->Alert(5)), QStringLiteral("1,1,1,1,1,1,1"));
        QVERIFY(site->DaySummary.Received);
        const QStringList notes = DebugNotes::Recent();
        QCOMPARE(notes.size(), 1);
        // The total of 27 includes the statistics field, so 26 fields are still a short record.
        QVERIFY2(notes.front().contains(QStringLiteral("%1 of 27").arg(count)), qPrintable(notes.front()));
    }

    void dayThatIsNoDate()
    {
        auto sites = twoSites();
        QStringList f = summaryFields("1");
        f[1] = QStringLiteral("yesterday");
        const auto site = sites->UpdateDaySummary(f.join('\t'));
        // The unreadable day costs one note and leaves ForDate invalid, but the counters of the
        // same record are still stored.
        QVERIFY(!site->DaySummary.ForDate.isValid());
        QCOMPARE(counters(site->DaySummary), kFullCounters);
        QCOMPARE(DebugNotes::Recent().size(), 1);

        f[1] = QString();
        sites->UpdateDaySummary(f.join('\t'));
        QVERIFY(!site->DaySummary.ForDate.isValid());
    }

    void percentages_data()
    {
        QTest::addColumn<qint64>("part");
        QTest::addColumn<qint64>("newVisitors");
        QTest::addColumn<qint64>("percent");

        // Zero or fewer new visitors give 0 percent, which also avoids a division by zero.
        QTest::newRow("no new visitors") << qint64(5) << qint64(0) << qint64(0);
        QTest::newRow("negative new visitors") << qint64(5) << qint64(-2) << qint64(0);
        // Rounded to the nearest whole number: 33.3 gives 33 and 66.7 in the next row gives 67. A
        // share above 100 or below 0 is passed on as it is.
        QTest::newRow("one third") << qint64(1) << qint64(3) << qint64(33);
        QTest::newRow("two thirds") << qint64(2) << qint64(3) << qint64(67);
        QTest::newRow("not capped") << qint64(5) << qint64(4) << qint64(125);
        QTest::newRow("all") << qint64(7) << qint64(7) << qint64(100);
        QTest::newRow("negative part") << qint64(-1) << qint64(3) << qint64(-33);
    }

    void percentages()
    {
        QFETCH(qint64, part);
        QFETCH(qint64, newVisitors);
        QFETCH(qint64, percent);

        clsSiteAlert prospects;
        prospects.NewVisitors = newVisitors;
        prospects.Prospects = part;
        QCOMPARE(prospects.ProspectsPercentOfNew(), percent);
        // Customers is still 0 on this alert, so this fails if the two percentages read the same
        // member.
        QCOMPARE(prospects.CustomersPercentOfNew(), 0);

        clsSiteAlert customers;
        customers.NewVisitors = newVisitors;
        customers.Customers = part;
        QCOMPARE(customers.CustomersPercentOfNew(), percent);
    }

    // Counts anywhere in 64 bits, or beyond them, read and combined without wrapping round: the
    // differences stop at the limits, and the page shows them.
    void extremeCounts_data()
    {
        // humans is visitors - spiders, and returning is that less newVisitors. The input is
        // limited to 64 bits when it is read, the differences when they are computed.
        QTest::addColumn<QString>("visitors");
        QTest::addColumn<QString>("spiders");
        QTest::addColumn<QString>("newVisitors");
        QTest::addColumn<qint64>("humans");
        QTest::addColumn<qint64>("returning");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("ordinary") << "10"
                                  << "2"
                                  << "9" << qint64(8) << qint64(-1);
        QTest::newRow("-2^63 visitors, spiders") << "-9223372036854775808"
                                                 << "1"
                                                 << "0" << min << min;
        QTest::newRow("most visitors, fewer than no spiders") << "9223372036854775807"
                                                              << "-1"
                                                              << "-1" << max << max;
        QTest::newRow("fewest visitors, most spiders") << "-9223372036854775808"
                                                       << "9223372036854775807"
                                                       << "9223372036854775807" << min << min;
        QTest::newRow("beyond 64 bits") << "1e30"
                                        << "-1e30"
                                        << "-5" << max << max;
        // The exact sum is 2^63 - 1 + 2^63 - (2^63 - 1) = 2^63, just above the limit. Subtracting
        // from the already limited humans would give 0, so returning has to be worked out from the
        // three counts.
        QTest::newRow("both differences beyond 64 bits") << "9223372036854775807"
                                                         << "-9223372036854775808"
                                                         << "9223372036854775807" << max << max;
        // humans would be 2^63 + 1 and stops at the limit, but returning is 2^63 + 1 - (2^63 - 1)
        // = 2, not 0.
        QTest::newRow("humans beyond 64 bits, returning within") << "9223372036854775807"
                                                                 << "-2"
                                                                 << "9223372036854775807" << max << qint64(2);
    }
    void extremeCounts()
    {
        QFETCH(QString, visitors);
        QFETCH(QString, spiders);
        QFETCH(QString, newVisitors);
        auto sites = twoSites();
        // Puts the same extremes into the figures of alert 5, with cost and revenue near the
        // limits of a double, so the page built below has to cope with them as well.
        QStringList f = summaryFields("1", "5|" + visitors + "|" + newVisitors + "|" + spiders + "|" +
                                               visitors + "|" + spiders + "|1e308|-1e308");
        f[3] = visitors;
        f[6] = newVisitors;
        f[7] = spiders;
        const auto site = sites->UpdateDaySummary(f.join(QLatin1Char('\t')));
        QVERIFY(site);
        // QTEST compares with the column of that name in the current row, so the column needs no
        // QFETCH.
        QTEST(site->DaySummary.HumanVisitors(), "humans");
        QTEST(site->DaySummary.HumanVisitorsReturning(), "returning");
        const QString page = DaySummaryPage::HTML(*site);
        QVERIFY(page.contains(QString::number(site->DaySummary.HumanVisitorsReturning())));
    }

    // A site of 617,000 alerts and a summary with statistics for 100,000 of them, the last ones of
    // the list: each lands on its alert, and of two alerts with one number the first takes them.
    // Alerts added later are found too.
    void manyAlerts()
    {
        // The sizes make the way of searching matter: going through the list from the front for
        // each item would take more than 51 billion comparisons.
        constexpr int kAlerts = 617000;
        constexpr int kStatistics = 100000;
        QStringList definitions;
        definitions.reserve(kAlerts);
        // Alert i has number i, except the last one: it repeats 517000, the number of the first
        // alert that gets statistics. Number 616999 is therefore used by no alert.
        for (int i = 0; i < kAlerts; ++i)
            definitions
                << QStringLiteral("%1|A%2|0|0").arg(i == kAlerts - 1 ? kAlerts - kStatistics : i).arg(i);
        QStringList record(30);
        record[0] = QStringLiteral("1");
        record[6] = definitions.join(ESC);
        clsSites sites;
        const auto site = sites.Update(record.join(QLatin1Char('\t')));
        QCOMPARE(site->AlertsCount(), qint64(kAlerts));

        QStringList items;
        items.reserve(kStatistics);
        // The figure n + 1 is different for each number, so one stored on the wrong alert shows.
        // The item for 616999 finds no alert and is passed over.
        for (int n = kAlerts - kStatistics; n < kAlerts; ++n)
            items << QStringLiteral("%1|%2|0|0|0|0|0|0").arg(n).arg(n + 1);
        QVERIFY(sites.UpdateDaySummary(summary("1", items.join(QLatin1Char('~')))));

        // Alert n is at index n and so at position n + 1. The last value tried is 616998, the
        // highest number that still exists.
        for (const int n : {kAlerts - kStatistics, kAlerts - kStatistics + 1, kAlerts - 2}) {
            QCOMPARE(site->AlertIndex(n), qint64(n) + 1);
            QCOMPARE(site->Alerts[size_t(n)]->Visitors, qint64(n) + 1);
        }
        // The later alert with the first one's number got nothing.
        QCOMPARE(site->Alerts.back()->Visitors, qint64(0));
        // Numbers run below 617000, so this one isn't found. Alert 0 exists but lies before the
        // range that got statistics.
        QCOMPARE(site->AlertIndex(kAlerts), qint64(0));
        QCOMPARE(site->Alerts[0]->Visitors, qint64(0));

        // Added behind the 617000 others, so its position is 617001. The second alert with number
        // 1 must not displace the first, which stays at position 2.
        site->AlertAdd(kAlerts + 5, QStringLiteral("late"), 0, 0);
        site->AlertAdd(1, QStringLiteral("again"), 0, 0);
        QCOMPARE(site->AlertIndex(kAlerts + 5), qint64(kAlerts) + 1);
        QCOMPARE(site->AlertIndex(1), qint64(2));
        // A new list replaces the old one whole.
        site->SetAlertsFromText("7|Only|0|0" + ESC);
        // The lookup has to follow the replacement: 7 is now at position 1, and number 1 from the
        // old list is no longer found.
        QCOMPARE(site->AlertIndex(7), qint64(1));
        QCOMPARE(site->AlertIndex(1), qint64(0));
    }

    void humanVisitors()
    {
        clsSiteDaysummary d;
        d.Visitors = 10;
        d.Spiders = 2;
        QCOMPARE(d.HumanVisitors(), 8);
        d.NewVisitors = 9;
        // 8 human visitors less 9 new ones is -1; like HumanVisitors(), the result may go below
        // zero.
        QCOMPARE(d.HumanVisitorsReturning(), -1);
    }
};

BRELVO_TEST_MAIN(TestSitesDaySummary)
#include "test_sitesdaysummary.moc"
