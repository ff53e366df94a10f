// The page of a site's summary of a day: the whole page against a golden file, then the lines and
// cells that depend on the values, and outside names that must stay text.
#include "model/daysummarypage.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "support/chatfixtures.h"
#include "support/testmain.h"

namespace {

// Site 12 on 5 December 2016 with two alerts that had visits and one that had none.
std::shared_ptr<clsSite> shop()
{
    auto site = std::make_shared<clsSite>();
    site->SiteKey = QStringLiteral("12");
    site->SiteName = QStringLiteral("Shop");
    site->CurrentVisitors = 7;
    clsSiteDaysummary &d = site->DaySummary;
    d.ForDate = QDateTime(QDate(2016, 12, 5), QTime(0, 0));
    d.Visitors = 100;
    d.Spiders = 10;
    d.NewVisitors = 40;
    d.Alerts = 3;
    d.AlertsPaid = 1;
    d.Prospects = 5;
    d.Customers = 2;
    d.PageViews = 350;
    d.Invites = 7;
    d.Chats = 4;
    d.ChatsMissed = 1;
    // The three alerts are added first and then looked up by their key to fill in the counts. The
    // third gets no counts, so it must not appear as a row of the golden page.
    site->AlertAdd(1, QStringLiteral("Checkout"), 0, 0);
    site->AlertAdd(2, QStringLiteral("Price list"), 0, 0);
    site->AlertAdd(3, QStringLiteral("Returns"), 0, 0);
    clsSiteAlert &checkout = *site->Alert(1);
    checkout.Visitors = 10;
    checkout.NewVisitors = 4;
    checkout.Prospects = 1;
    checkout.PageViews = 30;
    checkout.Cost = 12.5;
    clsSiteAlert &prices = *site->Alert(2);
    prices.Visitors = 1200;
    prices.NewVisitors = 800;
    prices.Prospects = 200;
    prices.Customers = 40;
    prices.PageViews = 5000;
    prices.Cost = 0.5;
    // Seven digits and three decimals, so the golden file also fixes how a large amount is grouped
    // and rounded.
    prices.Revenue = 1234567.891;
    return site;
}

QStringList lines(const QString &page)
{
    return page.split(modGlobals::EOL);
}

// The label lines of the page, in order.
QStringList labels(const QString &page)
{
    QStringList out;
    for (const QString &line : lines(page)) {
        // The first section call keeps what follows the fieldheader tag, the second cuts it at the
        // first colon, so a line for Chats Taken yields just that label without its value. A label
        // holding a colon would be cut short.
        if (line.startsWith(QLatin1String("<div class='fieldline'>")))
            out << line.section(QLatin1String("<div class='fieldheader'>"), 1)
                       .section(QLatin1Char(':'), 0, 0);
    }
    return out;
}

// The alert rows of the page.
QStringList rows(const QString &page)
{
    // Anchored to the start of a line and to the alertname cell, so the table's heading row is not
    // counted: it is still on the page when this list is empty.
    return lines(page).filter(QRegularExpression(QStringLiteral("^<tr><td class='alertname'>")));
}

} // namespace

class TestDaySummaryPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The page is built from shared objects, which have to exist before the first test. The
        // fixed locale keeps the day and month names in the expected text the same on every
        // machine.
        modGlobals::CreateObjects();
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void goldenPage()
    {
        // The directory comes from the environment; if the variable is not set, the path points to
        // the root and the open below fails the test. The file is read without text translation,
        // so line ends must match too.
        QFile golden(qEnvironmentVariable("BRELVO_TEST_DATA") +
                     QStringLiteral("/daysummary-two-alerts.html"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(DaySummaryPage::HTML(*shop()), QString::fromUtf8(golden.readAll()));
    }

    void values_data()
    {
        QTest::addColumn<qint64>("spiders");
        QTest::addColumn<qint64>("newVisitors");
        QTest::addColumn<QStringList>("expected");
        // The two spider lines stand between these halves and come or go together. The whole list
        // is compared, so a line that is extra, missing or out of order fails.
        const QStringList head{"Current Visitors", "Total Visits"};
        const QStringList tail{"New Visits",    "Entry Alerts (free)", "Entry Alerts (paid)",
                               "New Prospects", "New Customers",       "Returning Visits",
                               "Page Views",    "Chat Invites Sent",   "Chats Taken",
                               "Chats Missed"};
        QTest::newRow("no spiders") << qint64(0) << qint64(40) << head + tail;
        // A count below zero is treated like none: neither Total Spiders nor Total Humans is
        // shown.
        QTest::newRow("spiders below 0") << qint64(-2) << qint64(40) << head + tail;
        QTest::newRow("spiders") << qint64(10) << qint64(40)
                                 << head + QStringList{"Total Spiders", "Total Humans"} + tail;
    }

    void values()
    {
        QFETCH(qint64, spiders);
        QFETCH(qint64, newVisitors);
        QFETCH(QStringList, expected);
        auto site = shop();
        site->DaySummary.Spiders = spiders;
        site->DaySummary.NewVisitors = newVisitors;
        QCOMPARE(labels(DaySummaryPage::HTML(*site)), expected);
    }

    void valueLines()
    {
        auto site = shop();
        // A zero keeps its line here, unlike the spider count. With 100 visits, 70 spiders leave
        // 30 humans, and 45 new visits taken from those 30 give the -15 returning visits checked
        // below.
        site->DaySummary.Chats = 0;
        site->DaySummary.Spiders = 70;
        site->DaySummary.NewVisitors = 45;
        const QString page = DaySummaryPage::HTML(*site);
        QVERIFY(page.contains(DaySummaryPage::HTMLValue(QStringLiteral("Chats Taken"), 0)));
        QVERIFY(page.contains(DaySummaryPage::HTMLValue(QStringLiteral("Total Humans"), 30)));
        // The server's counts may disagree: returning visits then show below zero.
        QVERIFY(page.contains(
            QStringLiteral("<div class='fieldline'><div class='fieldheader'>Returning Visits:</div><div "
                           "class='fieldvalue'><div class='fieldright'>-15</div></div></div>\n")));
    }

    void cells_data()
    {
        QTest::addColumn<qint64>("visitors");
        QTest::addColumn<qint64>("newVisitors");
        QTest::addColumn<qint64>("prospects");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("row");
        // Every expected row has nine value cells after the name, and a value that is not shown
        // leaves this blank cell in its place so that the columns stay aligned.
        const QString nb = QStringLiteral("<td class='alertvalue'>&nbsp;</td>");
        const auto td = [](const QString &v) { return "<td class='alertvalue'>" + v + "</td>"; };
        const QString name = QStringLiteral("<tr><td class='alertname'>A</td>");
        QTest::newRow("one visit only")
            << qint64(1) << qint64(0) << qint64(0) << 0.0 << name + td("1") + nb.repeated(8) + "</tr>";
        // The percentage is prospects over new visits, 1 / 4 = 25%, not over all 8 visits. The
        // cost is written with two decimals.
        QTest::newRow("25 per cent, cost 12.5")
            << qint64(8) << qint64(4) << qint64(1) << 12.5
            << name + td("8") + td("4") + td("1") + td("25%") + nb + nb + nb + td("12.50") + nb + "</tr>";
        QTest::newRow("cost below 1") << qint64(2) << qint64(0) << qint64(0) << 0.5
                                      << name + td("2") + nb.repeated(6) + td("0.50") + nb + "</tr>";
        QTest::newRow("negative cost")
            << qint64(2) << qint64(0) << qint64(0) << -3.0 << name + td("2") + nb.repeated(8) + "</tr>";
        // Counts below zero are printed, but no percentage is made from them, although -1 / -4
        // would also give 25%. A negative cost, in the row above, is left blank.
        QTest::newRow("negative visits shown")
            << qint64(3) << qint64(-4) << qint64(-1) << 0.0
            << name + td("3") + td("-4") + td("-1") + nb.repeated(6) + "</tr>";
    }

    void cells()
    {
        QFETCH(qint64, visitors);
        QFETCH(qint64, newVisitors);
        QFETCH(qint64, prospects);
        QFETCH(double, cost);
        QFETCH(QString, row);
        clsSite site;
        site.AlertAdd(1, QStringLiteral("A"), 0, 0);
        clsSiteAlert &a = *site.Alert(1);
        a.Visitors = visitors;
        a.NewVisitors = newVisitors;
        a.Prospects = prospects;
        a.Cost = cost;
        // The site has one alert, so comparing the whole list also shows that no second row was
        // written.
        QCOMPARE(rows(DaySummaryPage::HTML(site)), QStringList{row});
    }

    void alertsWithoutVisitsHaveNoRow()
    {
        auto site = shop();
        // Zero and negative visits both drop the row, and a null entry in the list must be
        // skipped. The heading row stays and is followed directly by the end of the table.
        site->Alert(1)->Visitors = 0;
        site->Alert(2)->Visitors = -5;
        site->Alerts.push_back(nullptr);
        const QString page = DaySummaryPage::HTML(*site);
        QVERIFY(rows(page).isEmpty());
        QVERIFY(
            page.contains(QStringLiteral("<td class='alertvalue'>Revenue</td></tr>\n</table>\n</div>\n")));
        QVERIFY(page.endsWith(QStringLiteral("</div></body></html>\n")));
    }

    void namesStayText()
    {
        auto site = shop();
        site->SiteName = chatfixtures::HOSTILE;
        site->Alert(1)->Name = chatfixtures::HOSTILE;
        // The peak time has no expected line of its own; it is covered by the last two checks,
        // which search the whole page for the raw characters and for an opened script tag.
        site->DaySummary.PeakTime = chatfixtures::HOSTILE;
        const QString page = DaySummaryPage::HTML(*site);
        QVERIFY(page.contains(QStringLiteral("<div class='header'>Day Summary For ") +
                              chatfixtures::HOSTILE_ESCAPED +
                              QStringLiteral(" For Monday, 5 December 2016</div>")));
        QVERIFY(page.contains(QStringLiteral("<tr><td class='alertname'>") + chatfixtures::HOSTILE_ESCAPED +
                              QStringLiteral("</td>")));
        QVERIFY(!page.contains(QLatin1String("'\"<>")));
        QVERIFY(!page.contains(QLatin1String("<script")));
    }
};

BRELVO_TEST_MAIN(TestDaySummaryPage)
#include "test_daysummarypage.moc"
