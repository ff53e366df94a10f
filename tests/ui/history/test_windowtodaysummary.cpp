// The day summary window on its own: its frame, showing a summary again and again, and the day
// buttons with the model's day moving in place.
#include <QApplication>
#include <QFrame>
#include <QPushButton>

#include "model/clsglobals.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "support/scopedclock.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/history/windowtodaysummary.h"

#include <time.h>

namespace {

std::shared_ptr<clsSite> site(const QString &key, const QString &name)
{
    auto s = std::make_shared<clsSite>();
    s->SiteKey = key;
    s->SiteName = name;
    return s;
}

// Gives a local time, so the zone set in main() applies to it. Without hour and minute it is
// midnight.
QDateTime day(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

} // namespace

class TestWindowTodaySummary : public QObject
{
    Q_OBJECT

    QStringList sent;
    std::unique_ptr<QWidget> main;
    // Shared with the window, which moves ForDate in this very object. The tests read the new day
    // from here.
    std::shared_ptr<clsSite> shop;
    QPointer<WindowTodaySummary> w;
    // Optional so that it can start in initTestCase() and then stay in force for all the tests.
    std::optional<ScopedClock> clock;

    // The day is set before the summary is shown, since the buttons count from it. Commands are
    // collected in sent and go nowhere else.
    WindowTodaySummary *showOn(const QDateTime &forDate)
    {
        shop->DaySummary.ForDate = forDate;
        w = WindowTodaySummary::Instance(main.get(), [this](const QString &c) { sent << c; });
        w->ShowDaySummary(shop);
        return w;
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        modGlobals::CreateObjects();
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Makes 2 March 2016, 14:05, the present. The rows named today and yesterday depend on it.
        clock.emplace(day(2016, 3, 2, 14, 5));
    }

    void init()
    {
        sent.clear();
        main = std::make_unique<QWidget>();
        main->show();
        shop = site(QStringLiteral("12"), QStringLiteral("Shop"));
        // The main window's current site is another: the window asks for the site it shows.
        modGlobals::Globals->CurrentSite = site(QStringLiteral("7"), QStringLiteral("Blog"));
    }

    void cleanup()
    {
        if (w)
            w->close();
        // Deletes the closed window at once instead of at the next turn of the event loop, so that
        // Existing() is null and the next test gets a fresh window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowTodaySummary::Existing());
        main.reset();
    }

    void sheetAndControls()
    {
        showOn(day(2016, 3, 2));
        QVERIFY(w->isVisible());
        QCOMPARE(w->parentWidget(), main.get());
        QCOMPARE(w->windowModality(), Qt::WindowModal);
        QCOMPARE(w->windowTitle(), QString());
        QCOMPARE(w->size(), QSize(720, 600));
        QCOMPARE(w->RoundRectangle1()->geometry(), QRect(9, 9, 702, 547));
        // Mapped to the window, because the view's own position is relative to its parent widget,
        // which need not be the window.
        QCOMPARE(w->DaySummary()->mapTo(w.data(), QPoint(0, 0)), QPoint(15, 15));
        QCOMPARE(w->DaySummary()->size(), QSize(691, 535));
        // The right edge keeps the same margin of 9 as the sheet: 631 + 80 + 9 = 720.
        QCOMPARE(w->btnClose()->geometry(), QRect(631, 568, 80, 20));
        QCOMPARE(w->btnPrint()->geometry(), QRect(9, 568, 80, 20));
        QCOMPARE(w->btnPrev()->geometry(), QRect(336, 568, 24, 20));
        QCOMPARE(w->btnNext()->geometry(), QRect(365, 568, 25, 20));
        QVERIFY(w->btnNext()->isEnabled());
        // Controls stay where they are when the window grows.
        w->resize(900, 800);
        QCOMPARE(w->btnClose()->geometry(), QRect(631, 568, 80, 20));
        // Showing a summary asks for nothing by itself; only the buttons send commands.
        QVERIFY(sent.isEmpty());

        // A second summary shows in the same window.
        const QPointer<WindowTodaySummary> first = w;
        auto blog = site(QStringLiteral("7"), QStringLiteral("Blog"));
        w->ShowDaySummary(blog);
        QCOMPARE(first.data(), WindowTodaySummary::Existing());
        QCOMPARE(w->ThisSite(), blog);

        QTest::keyClick(w, Qt::Key_Escape);
        // Either outcome counts as closed: the window may be deleted already or just hidden.
        QTRY_VERIFY(!w || !w->isVisible());
    }

    // Each row: the shown day, the buttons pressed, the commands sent, the model's day afterwards
    // and whether ">" is on.
    void dayButtons_data()
    {
        QTest::addColumn<QDateTime>("shown");
        QTest::addColumn<QString>("presses");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<bool>("nextOn");

        // Today is asked for without a date. The day stays, and ">" goes off as there is nothing
        // later.
        QTest::newRow("today >") << day(2016, 3, 2, 9) << ">" << QStringList{"@GETDSSITE:12"}
                                 << QDate(2016, 3, 2) << false;
        QTest::newRow("today <") << day(2016, 3, 2) << "<" << QStringList{"@GETDSSITE:12:2016-03-01"}
                                 << QDate(2016, 3, 1) << true;
        // Going back from today has to turn ">" on again.
        QTest::newRow("today > then <")
            << day(2016, 3, 2) << "><" << QStringList{"@GETDSSITE:12", "@GETDSSITE:12:2016-03-01"}
            << QDate(2016, 3, 1) << true;
        // Arriving at today by ">" still sends a date and leaves ">" on. The moved time, 23:59, is
        // later than the clock's 14:05, so days must be compared without their times.
        QTest::newRow("yesterday >") << day(2016, 3, 1, 23, 59) << ">"
                                     << QStringList{"@GETDSSITE:12:2016-03-02"} << QDate(2016, 3, 2) << true;
        QTest::newRow("yesterday >>")
            << day(2016, 3, 1) << ">>" << QStringList{"@GETDSSITE:12:2016-03-02", "@GETDSSITE:12"}
            << QDate(2016, 3, 2) << false;
        // A day after today is treated like today and is not pulled back to it.
        QTest::newRow("a later day >")
            << day(2016, 3, 5) << ">" << QStringList{"@GETDSSITE:12"} << QDate(2016, 3, 5) << false;
        // Each press counts from the day the last one set, without waiting for a reply. 2016 is a
        // leap year, so 29 February comes between.
        QTest::newRow("<<< unanswered")
            << day(2016, 3, 2) << "<<<"
            << QStringList{"@GETDSSITE:12:2016-03-01", "@GETDSSITE:12:2016-02-29", "@GETDSSITE:12:2016-02-28"}
            << QDate(2016, 2, 28) << true;
        // In Berlin 27 March 2016 had only 23 hours. Taking 24 hours from midnight on the 28th
        // would give 23:00 on the 26th, so the step must be a calendar day.
        QTest::newRow("< over spring change")
            << day(2016, 3, 28) << "<" << QStringList{"@GETDSSITE:12:2016-03-27"} << QDate(2016, 3, 27)
            << true;
    }

    void dayButtons()
    {
        QFETCH(QDateTime, shown);
        QFETCH(QString, presses);
        QFETCH(QStringList, commands);
        QFETCH(QDate, after);
        QFETCH(bool, nextOn);
        showOn(shown);
        // Any character other than "<" presses the next button. The commands are compared straight
        // after the loop, so they must be sent during the click.
        for (QChar press : presses)
            (press == u'<' ? w->btnPrev() : w->btnNext())->click();
        QCOMPARE(sent, commands);
        QCOMPARE(shop->DaySummary.ForDate.date(), after);
        // Moving by days must leave the time of day as it was.
        QCOMPARE(shop->DaySummary.ForDate.time(), shown.time());
        QCOMPARE(w->btnNext()->isEnabled(), nextOn);
    }
};

int main(int argc, char **argv)
{
    // "<" is checked where summer time begins.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read the zone just set, before any local time is worked out.
    tzset();
    // Declared before the application, so the folder is removed only after the application has
    // been destroyed.
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    QApplication app(argc, argv);
    TestWindowTodaySummary tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_windowtodaysummary.moc"
