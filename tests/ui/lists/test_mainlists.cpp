// The main window's lists fed by server frames through the real dispatcher, the commands on the
// visitor grid and the operators list, and every menu and toolbar command carried out to its end:
// a window called, a command sent, or an address opened.
#include <QApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "platform/urlopener.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridmodel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/mainwindow.h"

namespace {

// Separates the records inside one frame, while tabs separate the fields inside one record.
// login() and operators() join several records with it.
const QString ESC = QString(QChar(27));

// Builds the record that follows "@SD:". Only the key, name, domain and pause flag are filled in;
// the rest of the thirty fields stay empty.
QString siteRecord(const QString &key, const QString &name, const QString &domain, bool paused)
{
    // Thirty empty strings exist from the start, so the fields can be set by index and the joined
    // record always has 29 tabs, however few fields are filled.
    QStringList f(30);
    f[0] = key;
    f[1] = name;
    f[2] = domain;
    // "Y" is what makes the site's row read "Shop (Paused)"; a later record with "N" takes the
    // suffix away again.
    f[5] = paused ? QStringLiteral("Y") : QStringLiteral("N");
    return f.join(QLatin1Char('\t'));
}

QString visitorRecord(const QString &key, const QString &page, const QString &referrer = QString())
{
    QStringList f{key,
                  "41",
                  "1",
                  "0",
                  "3",
                  "200",
                  key.section(':', 1) + ".isp.example",
                  "isp.example",
                  "",
                  page,
                  "",
                  "2026-12-14 09:00:00",
                  "Firefox",
                  "Linux",
                  QString(15, QLatin1Char('n')),
                  "",
                  "",
                  "",
                  "",
                  "Norway",
                  referrer,
                  "2026-12-14 08:59:00",
                  "0"};
    return f.join(QLatin1Char('\t'));
}

// Builds one operator record. The connection number comes back as the row's tag in the operators
// list, and the status picks the words behind the name: 0 gives "On Line", 1 gives "Busy", and 7
// gives nothing between the brackets.
QString operatorRecord(qint64 connection, const QString &name, int status)
{
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    f[4] = QString::number(status);
    return f.join(QLatin1Char('\t'));
}

// Puts the whole operators list into one frame, because the list is replaced by each frame and not
// added to: an operator left out of the next call is gone from the list.
QString operators(const QList<std::tuple<qint64, QString, int>> &list)
{
    QStringList records;
    for (const auto &[connection, name, status] : list)
        records << operatorRecord(connection, name, status);
    // An empty list joins to an empty string, so the frame is then the bare "@CLIENTS:", which
    // empties the operators list.
    return QStringLiteral("@CLIENTS:") + records.join(ESC);
}

// Takes the place of the system's address opener, so that a test can compare the addresses and no
// browser starts. The log must be set before the first address is opened, since OpenUrl writes
// through the pointer without testing it.
class RecordingOpener : public UrlOpener
{
public:
    // Points to the test's own list and does not own it. The windows and the command sink write to
    // the same list, so effects of different kinds keep their order.
    QStringList *log = nullptr;

protected:
    bool OpenUrl(const QUrl &url) override
    {
        *log << QStringLiteral("opened ") + url.toString();
        // Reports success to the caller, so a test that sees a problem reported knows the address
        // was refused before it came here.
        return true;
    }
};

// The windows the lists and commands open, not built here.
class RecordingWindows : public InvitationDialog,
                         public ChatStarter,
                         public PreferencesWindow,
                         public ChatsListWindow
{
public:
    // Must be set before any command runs, as each logging method writes through it untested.
    // init() points it to the same list as the opener's.
    QStringList *log = nullptr;
    // Logs the visitor's grid key, so the test can tell which visitor the invitation was for and
    // not merely that the dialog was called.
    void ShowInvite(const std::shared_ptr<clsVisitor> &v) override
    {
        *log << QStringLiteral("ShowInvite ") + v->GridKey;
    }
    void StartChat() override { *log << QStringLiteral("StartChat"); }
    void StartChatToOperator(qint64 c) override { *log << QStringLiteral("StartChatToOperator %1").arg(c); }
    void ShowPreferences() override { *log << QStringLiteral("ShowPreferences"); }
    // The setters for site and date leave no entry. Tests compare the whole log, so an entry here
    // would have to be expected by each test that opens the chats list.
    void SetForSite(const std::shared_ptr<clsSite> &) override {}
    void SetForDate(const QDateTime &) override {}
    // The request for data stands for the window being shown, hence the entry "ShowChatsList" and
    // not the method's own name.
    void RequestData() override { *log << QStringLiteral("ShowChatsList"); }
    void ChatsListReceived(const QString &, const QString &) override {}
};

// Turns the list into one string per row, with the first columns joined by a bar: a site with two
// visitors gives "Shop|2". An empty cell still leaves its bar, as in "Shop (Paused)|", so an empty
// count can be told from a missing column.
QStringList rows(ListBox *list, int columns = 1)
{
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << list->Cell(row, column);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// "F:text" for a group row, "R:text" for a departing row, the row tag for a visitor row.
QStringList gridRows(ListBox *grid)
{
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        // The tag tells the kinds of row apart. For a visitor it is the grid key, so a comparison
        // shows which visitor stands in the row, whatever text its cells show.
        const QString tag = grid->RowTag(row);
        out << (tag == QLatin1String("F") || tag == QLatin1String("R")
                    ? tag + QLatin1Char(':') + grid->Cell(row, 0)
                    : tag);
    }
    return out;
}

// Selects a row as a click would: it becomes the current row and the whole row is selected in
// place of the earlier selection. A negative row leaves nothing selected.
void select(ListBox *list, int row)
{
    // clearSelection() drops the selection but leaves the view's current index where it was,
    // unlike the selection model's clear().
    if (row < 0)
        list->selectionModel()->clearSelection();
    else
        list->selectionModel()->setCurrentIndex(
            list->model()->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Paints of a widget.
class PaintCount : public QObject
{
public:
    // Tests set it back to 0 just before the stretch they measure, so earlier paints do not count.
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // One counter may watch several widgets at once; count is then the sum of their paints.
        if (event->type() == QEvent::Paint)
            ++count;
        // Returning false passes the event on to the widget, so it still paints while it is being
        // counted.
        return false;
    }
};

// The texts of the menu's items in their order. Items that cannot be chosen are listed too, so a
// test of the rights has to look at isEnabled() as well.
QStringList captions(const QMenu &menu)
{
    QStringList out;
    for (const QAction *item : menu.actions())
        out << item->text();
    return out;
}

} // namespace

// Each test, and each of its data rows, gets a new main window between init() and cleanup(). A
// test feeds frames or runs a command, then reads the result from the lists, the globals or the
// log.
class TestMainLists : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Owned by the window and valid only from init() to cleanup(); init() sets it anew for each
    // window.
    VisitorGridPanel *lists = nullptr;
    // Takes the entries of the opener, the windows and the command sink alike. Comparing all of it
    // therefore also proves that nothing else was opened, called or sent.
    QStringList log;
    RecordingOpener opener;
    // One object serves as all four neighbour windows, so init() hands the same address to four
    // fields.
    RecordingWindows windows;

    clsGlobals &g() { return *modGlobals::Globals; }
    // Goes straight to the dispatcher without a connection. The frame has been handled when the
    // call returns, so the lists can be compared on the next line without waiting.
    void feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }

    // Two sites; visitors a (/a, with a referrer) and b (/b) of the shop and c of the blog.
    void login()
    {
        feed(QStringLiteral("@SD:") + siteRecord("1", "Shop", "shop.example", false));
        feed(QStringLiteral("@SD:") + siteRecord("2", "Blog", "https://blog.example/", false));
        // One frame carries the three visitors, with ESC between their records.
        feed(QStringLiteral("@CV:") + visitorRecord("1:10.0.0.1", "/a", "http://ref.example/") + ESC +
             visitorRecord("1:10.0.0.2", "/b") + ESC + visitorRecord("2:10.0.0.3", "/c"));
    }

private slots:
    // Every test closes or destroys its main window. Without this the last window closed could ask
    // the application to quit, while later tests still need their event loops.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        // Has to come before g() is used, as g() dereferences the global pointer without testing
        // it, and before the window is built.
        modGlobals::CreateObjects();
        g().AppName = QStringLiteral("Brelvo");
        // This code groups the grid by page, so the headings are addresses such as "/a". The rows
        // expected by most tests here depend on it; groupingItems() goes through the other codes.
        g().CurrentGroupBy = 4;
        // The test object lives through all the tests, so entries of the one before would
        // otherwise still be here.
        log.clear();
        opener.log = &log;
        windows.log = &log;
        // This setting is global and holds a bare pointer to a member of this object; cleanup()
        // takes it back after each test.
        UrlOpener::SetSystem(&opener);
        // The window takes its neighbours in its constructor, so they must be filled in before it
        // is made.
        MainWindow::Neighbours replaced;
        replaced.invitation = &windows;
        replaced.chatStarter = &windows;
        replaced.preferences = &windows;
        replaced.dispatch.chatsListWindow = &windows;
        w = std::make_unique<MainWindow>(replaced);
        // Commands meant for the server end in the log with their full text, as in "sent
        // @STATUS:3".
        w->TheClient().SetCommandSink([this](const QString &c) { log << QStringLiteral("sent ") + c; });
        lists = &w->VisitorGrid();
        QVERIFY(lists);
    }

    // The window goes first, while the opener, the recording windows and the log it points to are
    // all still there.
    void cleanup()
    {
        w.reset();
        UrlOpener::SetSystem(nullptr);
    }

    // One long session: each step starts from the rows the step before left, so the steps cannot
    // be reordered or dropped without working out the expected rows again.
    void sitesAndGridFollowTheFrames()
    {
        login();
        QCOMPARE(rows(w->Sites().List(), 2), (QStringList{"Shop|2", "Blog|1"}));
        QVERIFY(w->Sites().List()->Model()->item(0)->data(Qt::DecorationRole).isValid());
        // The full visitor list made the first site current.
        QCOMPARE(g().CurrentSite, modGlobals::Sites->SiteFromKey("1"));
        QCOMPARE(w->Sites().List()->ListIndex(), 0);
        // Each page has its own heading with its visitors below it, in the order in which the
        // visitors arrived.
        QCOMPARE(gridRows(w->VisitorGrid().List()),
                 (QStringList{"F:/a", "1:10.0.0.1", "F:/b", "1:10.0.0.2"}));

        // A later site record that pauses or resumes a site reaches its row.
        feed(QStringLiteral("@SD:") + siteRecord("1", "Shop", "shop.example", true));
        // The blog is paused and resumed again before the comparison, so the row proves that the
        // suffix is also taken away.
        feed(QStringLiteral("@SD:") + siteRecord("2", "Blog", "https://blog.example/", true));
        feed(QStringLiteral("@SD:") + siteRecord("2", "Blog", "https://blog.example/", false));
        QCOMPARE(rows(w->Sites().List(), 2), (QStringList{"Shop (Paused)|2", "Blog|1"}));

        // Another site's visitor changes its count, not the grid.
        feed(QStringLiteral("@EV:") + visitorRecord("2:10.0.0.4", "/c"));
        // The blog's count goes from 1 to 2 although the blog is not the current site.
        QCOMPARE(rows(w->Sites().List(), 2), (QStringList{"Shop (Paused)|2", "Blog|2"}));
        QCOMPARE(gridRows(w->VisitorGrid().List()),
                 (QStringList{"F:/a", "1:10.0.0.1", "F:/b", "1:10.0.0.2"}));

        // A visitor moving to another page's group, a new one, a departure.
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.1", "/b"));
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.5", "/d"));
        // A departure names the visitor by its grid key alone, without a record.
        feed(QStringLiteral("@ER:1:10.0.0.2"));
        // The departed visitor keeps its place under "/b", now as an "R" row with its host name,
        // and the visitor that moved there comes after it. The heading "/a" stays, though its only
        // visitor has moved away.
        QCOMPARE(gridRows(w->VisitorGrid().List()),
                 (QStringList{"F:/a", "F:/b", "R:10.0.0.2.isp.example", "1:10.0.0.1", "F:/d", "1:10.0.0.5"}));
        QCOMPARE(rows(w->Sites().List(), 2), (QStringList{"Shop (Paused)|2", "Blog|2"}));
        QVERIFY(w->VisitorGrid().RemoveTimer().isActive());
        // The sweep removes the departed row only. The heading "/a", emptied by a move and not by
        // a departure, is still there afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(gridRows(w->VisitorGrid().List()),
                                  (QStringList{"F:/a", "F:/b", "1:10.0.0.1", "F:/d", "1:10.0.0.5"}), 5000);
        // With no departed row left the timer is idle until the next departure.
        QVERIFY(!w->VisitorGrid().RemoveTimer().isActive());

        // The last visitors of the site leave: the count cell empties.
        feed(QStringLiteral("@ER:1:10.0.0.1"));
        feed(QStringLiteral("@ER:1:10.0.0.5"));
        // No visitors is shown as an empty cell, not as "0".
        QCOMPARE(rows(w->Sites().List(), 2), (QStringList{"Shop (Paused)|", "Blog|2"}));

        feed(QStringLiteral("@STATUS:2"));
        QCOMPARE(g().MyStatus, 2);
        // The status change also reaches the menu, where the item of the new status is checked.
        QVERIFY(w->MenuItem(QStringLiteral("miStatusBrb"))->isChecked());
        QVERIFY(log.isEmpty()); // a status the server ordered is not sent back
    }

    void removalTimerIsNotPostponedByMoreDepartures()
    {
        login();
        // Stopped so that the first departure below starts a full interval, whatever the timer was
        // doing before.
        w->VisitorGrid().RemoveTimer().stop();
        feed(QStringLiteral("@ER:1:10.0.0.1"));
        const int first = w->VisitorGrid().RemoveTimer().remainingTime();
        // Long enough to tell a timer that runs on from one that was started again at the second
        // departure.
        QTest::qWait(120);
        feed(QStringLiteral("@ER:1:10.0.0.2"));
        // Of the 120 ms waited at least 100 must be gone from the remaining time, which leaves 20
        // ms for the timer's coarseness. With 2000 ms at first, 1900 or less passes; a restarted
        // timer would be back near 2000 and fail.
        QVERIFY2(
            w->VisitorGrid().RemoveTimer().remainingTime() <= first - 100,
            qPrintable(
                QStringLiteral("%1 then %2").arg(first).arg(w->VisitorGrid().RemoveTimer().remainingTime())));
    }

    // Rows inserted, moved or swept above the selected visitor must reach the view as row notices,
    // or the selection lands on another visitor (or a group row) under the operator's hands.
    void gridSelectionStaysWithTheVisitor_data()
    {
        QTest::addColumn<QStringList>("frames");
        // When true, the test calls the removal timer's handler itself after the frames, so it
        // need not wait for the timer.
        QTest::addColumn<bool>("sweep");
        QTest::addColumn<QStringList>("grid");
        // The new row goes in at 2, at the end of group "/a", so the selected visitor moves from
        // row 3 to row 4.
        QTest::newRow("a new visitor joins a group above")
            << QStringList{"@EV:" + visitorRecord("1:10.0.0.6", "/a")} << false
            << QStringList{"F:/a", "1:10.0.0.1", "1:10.0.0.6", "F:/b", "1:10.0.0.2"};
        // The visitor leaves row 1 and is put at the end of "/b", so the selected visitor moves up
        // from row 3 to row 2.
        QTest::newRow("a visitor above moves behind it")
            << QStringList{"@EV:" + visitorRecord("1:10.0.0.1", "/b")} << false
            << QStringList{"F:/a", "F:/b", "1:10.0.0.2", "1:10.0.0.1"};
        // Here the departed visitor was the only one in its group, and the sweep takes the heading
        // along: rows 0 and 1 go, and the selected visitor ends at row 1.
        QTest::newRow("a visitor above leaves and is swept with its group")
            << QStringList{"@ER:1:10.0.0.1"} << true << QStringList{"F:/b", "1:10.0.0.2"};
        // The page is unchanged, so the visitor stays in its group and the row number must stay 3.
        QTest::newRow("its own row changes in place")
            << QStringList{"@EV:" + visitorRecord("1:10.0.0.2", "/b", "http://ref.example/")} << false
            << QStringList{"F:/a", "1:10.0.0.1", "F:/b", "1:10.0.0.2"};
    }
    void gridSelectionStaysWithTheVisitor()
    {
        QFETCH(QStringList, frames);
        QFETCH(bool, sweep);
        QFETCH(QStringList, grid);
        login();
        select(w->VisitorGrid().List(), 3);
        QCOMPARE(w->VisitorGrid().List()->RowTag(3), QStringLiteral("1:10.0.0.2"));
        for (const QString &frame : frames)
            feed(frame);
        if (sweep)
            lists->RemoveTimer_Action();
        QCOMPARE(gridRows(w->VisitorGrid().List()), grid);
        const int selected = w->VisitorGrid().List()->ListIndex();
        // The expected row is looked up in the expected grid, so a data row does not have to give
        // it as well.
        QCOMPARE(selected, grid.indexOf(QStringLiteral("1:10.0.0.2")));
        // Exactly one row may be selected; otherwise the old row might have stayed selected beside
        // the right one.
        QCOMPARE(w->VisitorGrid().List()->selectionModel()->selectedRows().size(), 1);
    }

    void selectingASiteRefillsTheGridOnce()
    {
        login();
        // A refill of the grid shows as one model reset. The spy is made after login(), so the
        // refills caused by the login frames are not counted.
        QSignalSpy resets(w->VisitorGrid().List()->model(), &QAbstractItemModel::modelReset);
        select(w->Sites().List(), 1);
        QCOMPARE(g().CurrentSite, modGlobals::Sites->SiteFromKey("2"));
        QCOMPARE(gridRows(w->VisitorGrid().List()), (QStringList{"F:/c", "2:10.0.0.3"}));
        QCOMPARE(resets.count(), 1);
        // Clearing the selection does not change the current site, so choosing the same site again
        // finds the grid already filled and the count stays 1.
        w->Sites().List()->selectionModel()->clearSelection();
        select(w->Sites().List(), 1);
        QCOMPARE(resets.count(), 1);
        select(w->Sites().List(), 0);
        QCOMPARE(resets.count(), 2);
        QCOMPARE(gridRows(w->VisitorGrid().List()),
                 (QStringList{"F:/a", "1:10.0.0.1", "F:/b", "1:10.0.0.2"}));
    }

    void operatorsListKeepsTheSelectedOperator()
    {
        // Status 7 has no words of its own, which gives "Cy ()" and, further down, a row without
        // an icon.
        feed(operators({{10, "Ann", 0}, {11, "Bob", 1}, {12, "Cy", 7}}));
        QCOMPARE(rows(w->Operators().List()), (QStringList{"Ann (On Line)", "Bob (Busy)", "Cy ()"}));
        // Only status 0 counts as available: Ann has it, Bob and Cy do not.
        QCOMPARE(w->Operators().Caption()->text(), QStringLiteral("Operators 3 Available 1"));
        QVERIFY(w->Operators().List()->Model()->item(0)->data(Qt::DecorationRole).isValid());
        QVERIFY(!w->Operators().List()->Model()->item(2)->data(Qt::DecorationRole).isValid());
        // The tag is the connection number. It is what identifies an operator from one list to the
        // next, since the rows shift.
        QCOMPARE(w->Operators().List()->RowTag(1), QStringLiteral("11"));

        select(w->Operators().List(), 1);
        // Zed is put in front, so Bob moves from row 1 to row 2 and the selection has to follow
        // connection 11. Three are available now: Zed, Ann and Cy.
        feed(operators({{9, "Zed", 0}, {10, "Ann", 0}, {11, "Bob", 3}, {12, "Cy", 0}}));
        QCOMPARE(w->Operators().List()->ListIndex(), 2);
        QCOMPARE(w->Operators().Caption()->text(), QStringLiteral("Operators 4 Available 3"));

        // Zed, the selected operator, stays in row 0 and changes only his status.
        select(w->Operators().List(), 0);
        feed(operators({{9, "Zed", 2}, {10, "Ann", 0}}));
        QCOMPARE(w->Operators().List()->ListIndex(), 0);

        // The selected operator has left, and the selection is dropped rather than passed to
        // whoever now stands in row 0. Nobody has status 0, so the caption leaves out the
        // "Available" part.
        feed(operators({{10, "Ann", 1}}));
        QCOMPARE(w->Operators().List()->ListIndex(), -1);
        QCOMPARE(w->Operators().Caption()->text(), QStringLiteral("Operators 1"));

        feed(QStringLiteral("@CLIENTS:"));
        QCOMPARE(w->Operators().List()->model()->rowCount(), 0);
        // With no operators the number is left out too, but the space after the word stays.
        QCOMPARE(w->Operators().Caption()->text(), QStringLiteral("Operators "));
    }

    // The sites list and the grid hold a selection the operator cannot clear; the operators list
    // lets Ctrl+click clear its own.
    void ctrlClickOnTheSelectedRow_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("row");
        // The selected row expected after the click; -1 stands for none.
        QTest::addColumn<int>("after");
        QTest::newRow("sites list keeps it") << "ListSites" << 1 << 1;
        QTest::newRow("visitor grid keeps it") << "ListVisitors" << 3 << 3;
        QTest::newRow("operators list clears it") << "ListOperators" << 1 << -1;
    }
    void ctrlClickOnTheSelectedRow()
    {
        QFETCH(QString, list);
        QFETCH(int, row);
        QFETCH(int, after);
        // The click needs a window that is laid out and on the screen, because its position comes
        // from the row's place in the view.
        w->SetupWindow();
        login();
        feed(operators({{10, "Ann", 0}, {11, "Bob", 1}}));
        w->show();
        // Stopped before the wait below runs the event loop, so that it does not fire in the
        // middle of the test.
        w->TheClient().Session().StartTimer.stop();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto *view = w->findChild<ListBox *>(list);
        select(view, row);
        const QRect cell = view->visualRect(view->model()->index(row, 0));
        QVERIFY(cell.isValid());
        // The click goes to the viewport, since visualRect() gives coordinates of the viewport and
        // not of the list with its frame and headings.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, cell.center());
        QCOMPARE(view->ListIndex(), after);
        // Row 1 of the sites list is the blog; it must also still be the current site, not only
        // the selected row.
        if (list == QLatin1String("ListSites"))
            QCOMPARE(g().CurrentSite, modGlobals::Sites->SiteFromKey("2"));
        // A plain click still moves the selection.
        if (after >= 0) {
            // In the grid row 0 is a heading, so this also shows that a heading can be selected by
            // a click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(0, 0)).center());
            QCOMPARE(view->ListIndex(), 0);
        }
    }

    void operatorsMenuStartsTheChatWithTheOperatorItNamed()
    {
        feed(operators({{10, "Ann & Co", 0}, {11, "Bob", 1}}));
        QMenu none;
        // Nothing is selected yet, so the menu is left without items.
        w->Operators().ListOperators_ConstructContextualMenu(none);
        QVERIFY(none.isEmpty());

        select(w->Operators().List(), 1);
        // Without the right the item is there but cannot be chosen.
        modGlobals::Globals->CanChatToOtherOps = false;
        QMenu refused;
        w->Operators().ListOperators_ConstructContextualMenu(refused);
        QCOMPARE(captions(refused), QStringList{"Start Chatting To: Bob"});
        QVERIFY(!refused.actions().first()->isEnabled());
        modGlobals::Globals->CanChatToOtherOps = true;
        QMenu menu;
        w->Operators().ListOperators_ConstructContextualMenu(menu);
        QCOMPARE(captions(menu), QStringList{"Start Chatting To: Bob"});
        QVERIFY(menu.actions().first()->isEnabled());
        QCOMPARE(menu.actions().first()->objectName(), QStringLiteral("miStartChat"));
        // A new list moves Bob while the menu is open: the chat still goes to Bob.
        feed(operators({{9, "Zed", 0}, {10, "Ann & Co", 0}, {11, "Bob", 1}}));
        // Row 1 holds Ann & Co by now. The item keeps the connection number it was built with, not
        // the row.
        menu.actions().first()->trigger();
        QCOMPARE(log, QStringList{"StartChatToOperator 11"});

        select(w->Operators().List(), 0);
        // Two menus are built before the list changes again: this one for Zed, and the next one
        // for connection 10.
        QMenu escaped;
        w->Operators().ListOperators_ConstructContextualMenu(escaped);
        select(w->Operators().List(), 1);
        QMenu gone;
        w->Operators().ListOperators_ConstructContextualMenu(gone);
        QCOMPARE(escaped.actions().first()->text(), QStringLiteral("Start Chatting To: Zed"));
        feed(operators({{9, "Zed", 0}}));
        // Connection 10 is no longer in the list, so the item does nothing; the log still has only
        // the entry from Bob's chat.
        gone.actions().first()->trigger();
        QCOMPARE(log, QStringList{"StartChatToOperator 11"});
    }

    void gridContextMenu_data()
    {
        QTest::addColumn<bool>("currentSite");
        QTest::addColumn<bool>("canInvite");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("items");
        // Without a current site the menu stays empty, even with the right to invite and a visitor
        // selected.
        QTest::newRow("no current site") << false << true << 1 << QStringList{};
        QTest::newRow("visitor with a referrer")
            << true << true << 1
            << QStringList{"Send Invite", "Show Visit Detail", "Open Referrer", "Open Current Page"};
        QTest::newRow("no invite right")
            << true << false << 1 << QStringList{"Show Visit Detail", "Open Referrer", "Open Current Page"};
        QTest::newRow("visitor without a referrer")
            << true << false << 3 << QStringList{"Show Visit Detail", "Open Current Page"};
        // A heading has no visitor behind it, yet the two items that remain are the same as for a
        // visitor without a referrer. Choosing the page there opens nothing, as visitorCommands()
        // shows.
        QTest::newRow("group row") << true << false << 0
                                   << QStringList{"Show Visit Detail", "Open Current Page"};
        QTest::newRow("no selection")
            << true << false << -1 << QStringList{"Show Visit Detail", "Open Current Page"};
    }
    void gridContextMenu()
    {
        QFETCH(bool, currentSite);
        QFETCH(bool, canInvite);
        QFETCH(int, row);
        QFETCH(QStringList, items);
        login();
        g().CanInvite = canInvite;
        select(w->VisitorGrid().List(), row);
        // login() makes a site current, so it can only be taken away after it.
        if (!currentSite)
            g().CurrentSite.reset();
        QMenu menu;
        lists->ListVisitors_ConstructContextualMenu(menu);
        QCOMPARE(captions(menu), items);
    }

    void visitorCommands_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("effect");
        const QString shop = QStringLiteral("shop.example");
        QTest::newRow("page: domain gets http")
            << shop << 1 << "Open Current Page" << QStringList{"opened http://shop.example/a"};
        // The domain ends in a slash and the page begins with one, but the address must have only
        // one between them. The https of the domain is kept.
        QTest::newRow("page: domain ending in a slash, page beginning with one")
            << "https://shop.example/" << 1 << "Open Current Page"
            << QStringList{"opened https://shop.example/a"};
        QTest::newRow("page of a group row") << shop << 0 << "Open Current Page" << QStringList{};
        QTest::newRow("referrer") << shop << 1 << "Open Referrer"
                                  << QStringList{"opened http://ref.example/"};
        // Row 3 is a visitor, but one without a referrer, so there is nothing to open and nothing
        // is logged.
        QTest::newRow("no referrer") << shop << 3 << "Open Referrer" << QStringList{};
        QTest::newRow("invite") << shop << 3 << "Send Invite" << QStringList{"ShowInvite 1:10.0.0.2"};
        QTest::newRow("invite on a group row") << shop << 2 << "Send Invite" << QStringList{};
        QTest::newRow("invite without selection") << shop << -1 << "Send Invite" << QStringList{};
        // The command sent carries the key of the selected visitor.
        QTest::newRow("visit detail shows the pane")
            << shop << 1 << "Show Visit Detail" << QStringList{"sent @GETVISIT:1:10.0.0.1::1"};
    }
    void visitorCommands()
    {
        QFETCH(QString, domain);
        QFETCH(int, row);
        QFETCH(QString, command);
        QFETCH(QStringList, effect);
        login();
        // The domain is changed in the model after login(), so one set of frames serves all the
        // rows.
        modGlobals::Sites->SiteFromKey("1")->Domain = domain;
        select(w->VisitorGrid().List(), row);
        // What the login and the selection may have logged is dropped, so the comparison sees the
        // command alone.
        log.clear();
        // The command is passed as the text of the menu item, so these strings must match the
        // captions the context menu is built with.
        lists->ListVisitors_ContextualMenuAction(command);
        QCOMPARE(log, effect);
        // Choosing the item must also turn the visit detail on and show its pane, not only send
        // the request.
        if (command == QLatin1String("Show Visit Detail"))
            QVERIFY(g().VisitDetailVisible && !w->VisitDetail().Page().View()->isHidden());
    }

    // The server's page field carries the page's title after the address; the grid shows, groups
    // and opens the address alone.
    void pageFieldsShowGroupAndOpenByAddress_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("with title") << "/index.html<title>Home</title>"
                                    << "/index.html"
                                    << "/index.html" << QStringList{"opened http://shop.example/index.html"};
        QTest::newRow("without title")
            << "/index.html"
            << "/index.html"
            << "/index.html" << QStringList{"opened http://shop.example/index.html"};
        // The tag is found in any case of its letters.
        QTest::newRow("title in upper case") << "/a.html<TITLE>Home</TITLE>"
                                             << "/a.html"
                                             << "/a.html" << QStringList{"opened http://shop.example/a.html"};
        // The address ends where the opening tag begins, so a title cut short without its closing
        // tag makes no difference.
        QTest::newRow("unterminated title") << "/a.html<title>Ho"
                                            << "/a.html"
                                            << "/a.html" << QStringList{"opened http://shop.example/a.html"};
        // The cell and the opened address keep the query, but the group drops it: "/p?x=1" is
        // listed under "/p". Visits to one page with different queries so share a heading.
        QTest::newRow("query and title") << "/p?x=1<title>A?B</title>"
                                         << "/p?x=1"
                                         << "/p" << QStringList{"opened http://shop.example/p?x=1"};
        // The domain set by the test ends in a slash, so the page is added as it is, without a
        // second one.
        QTest::newRow("no leading slash") << "b.html<title>B</title>"
                                          << "b.html"
                                          << "b.html" << QStringList{"opened http://shop.example/b.html"};
        // Nothing is left once the title is cut off. The visitor goes under an empty heading, and
        // opening the page does nothing rather than open the site's start page.
        QTest::newRow("title only") << "<title>Home</title>"
                                    << ""
                                    << "" << QStringList{};
        QTest::newRow("empty") << ""
                               << ""
                               << "" << QStringList{};
    }
    void pageFieldsShowGroupAndOpenByAddress()
    {
        QFETCH(QString, page);
        QFETCH(QString, cell);
        QFETCH(QString, heading);
        QFETCH(QStringList, opened);
        login();
        modGlobals::Sites->SiteFromKey("1")->Domain = QStringLiteral("http://shop.example/");
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.9", page));
        const auto visitor = modGlobals::Visitors->VisitorFromKey("1:10.0.0.9");
        // The model keeps the field as the server sent it; the title is cut off only where the
        // address is shown, grouped or opened.
        QCOMPARE(visitor->LastPage, page);
        const int row = gridRows(w->VisitorGrid().List()).indexOf(QStringLiteral("1:10.0.0.9"));
        // indexOf() gives -1 for a missing visitor, and row 0 would leave no room for a heading
        // above it, which the checks below read at row - 1.
        QVERIFY(row > 0);
        QCOMPARE(w->VisitorGrid().List()->Cell(row, 2), cell);
        // The first column also carries the visitor's group under this role, and it must equal the
        // heading's text.
        QCOMPARE(
            w->VisitorGrid().List()->model()->index(row, 0).data(VisitorGridModel::CellTagRole).toString(),
            heading);
        QCOMPARE(w->VisitorGrid().List()->RowTag(row - 1), QStringLiteral("F"));
        QCOMPARE(w->VisitorGrid().List()->Cell(row - 1, 0), heading);
        select(w->VisitorGrid().List(), row);
        log.clear();
        lists->OpenPage();
        QCOMPARE(log, opened);
    }

    void departingRowNamesNoVisitor()
    {
        login();
        // Row 3 is still there but is now the row of a departed visitor, so an invitation from it
        // must reach nobody.
        feed(QStringLiteral("@ER:1:10.0.0.2"));
        select(w->VisitorGrid().List(), 3);
        lists->SendInvite();
        QVERIFY(log.isEmpty());
    }

    void refusedAddressIsReported()
    {
        login();
        // The referrer comes with a visitor's first record.
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.7", "/a", "javascript:alert(1)"));
        select(w->VisitorGrid().List(), 2);
        lists->OpenReferrer();
        // The address was refused before it reached the opener; only web addresses are to get that
        // far.
        QVERIFY(log.isEmpty());
        // The box is a child of the main window and is still open although OpenReferrer() has
        // returned, so the report does not block the caller.
        QMessageBox *box = w->findChild<QMessageBox *>();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Problem with LaunchURL."));
        // As plain text the message is shown literally, even if it held markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
    }

    void visitDetailLinks_data()
    {
        QTest::addColumn<QString>("url");
        // True means that the pane does not load the link itself, because it was opened outside.
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QStringList>("effect");
        QTest::newRow("web address") << "https://whois.example/?q=1" << true
                                     << QStringList{"opened https://whois.example/?q=1"};
        QTest::newRow("upper case") << "HTTP://ref.example/" << true
                                    << QStringList{"opened http://ref.example/"};
        // The address has to begin with the web scheme; containing it further on is not enough.
        QTest::newRow("http only inside") << "file:///etc/hostname?x=http://a" << false << QStringList{};
        QTest::newRow("other link") << "about:blank" << false << QStringList{};
    }
    void visitDetailLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, cancelled);
        QFETCH(QStringList, effect);
        QCOMPARE(w->VisitDetail().HTMLVisitDetail_CancelLoad(url), cancelled);
        QCOMPARE(log, effect);
    }

    void commands_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("effect");
        const QStringList invite{"ShowInvite 1:10.0.0.1"};
        QTest::newRow("menu invite") << "menu"
                                     << "miSendInvite" << invite;
        QTest::newRow("menu take chat") << "menu"
                                        << "miChat" << QStringList{"StartChat"};
        QTest::newRow("menu preferences") << "menu"
                                          << "miPreferences" << QStringList{"ShowPreferences"};
        // The number in the command is the key of the current site, which login() leaves at the
        // shop.
        QTest::newRow("menu summary") << "menu"
                                      << "miShowSummary" << QStringList{"sent @GETDSSITE:1"};
        QTest::newRow("menu referrer") << "menu"
                                       << "miOpenReferrer" << QStringList{"opened http://ref.example/"};
        QTest::newRow("menu page") << "menu"
                                   << "miOpenPage" << QStringList{"opened http://shop.example/a"};
        QTest::newRow("menu chats list") << "menu"
                                         << "miChatsList" << QStringList{"ShowChatsList"};
        QTest::newRow("menu settings portal")
            << "menu"
            << "miSiteProperties" << QStringList{"opened https://portal.example/x"};
        QTest::newRow("menu call backs") << "menu"
                                         << "miCallBacks" << QStringList{};
        QTest::newRow("menu visit detail") << "menu"
                                           << "miVisitDetail" << QStringList{"sent @GETVISIT:1:10.0.0.1::1"};
        QTest::newRow("menu away") << "menu"
                                   << "miStatusAway" << QStringList{"sent @STATUS:3"};
        QTest::newRow("toolbar visit detail")
            << "toolbar"
            << "miVisitDetail" << QStringList{"sent @GETVISIT:1:10.0.0.1::1"};
        QTest::newRow("toolbar busy") << "toolbar"
                                      << "miBusy" << QStringList{"sent @STATUS:1"};
        QTest::newRow("toolbar invite") << "toolbar"
                                        << "miSendInvite" << invite;
        QTest::newRow("toolbar take chat") << "toolbar"
                                           << "miChat" << QStringList{"StartChat"};
        QTest::newRow("toolbar summary") << "toolbar"
                                         << "miTodaySummary" << QStringList{"sent @GETDSSITE:1"};
        QTest::newRow("toolbar chats list") << "toolbar"
                                            << "miChatsList" << QStringList{"ShowChatsList"};
        // A spacer has a name like the buttons but no command, so running it must do nothing.
        QTest::newRow("toolbar spacer") << "toolbar"
                                        << "ToolItem2" << QStringList{};
    }
    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, effect);
        login();
        g().CanInvite = true;
        g().SettingsPortalURL = QStringLiteral("https://portal.example/x");
        // Row 1 is the visitor with both a page and a referrer, so each command that needs a
        // selected visitor has what it works on.
        select(w->VisitorGrid().List(), 1);
        log.clear();
        // Menu items and toolbar buttons run their command table rows by name alike.
        w->Commands().RunCommand(name);
        QCOMPARE(log, effect);
    }

    void viewSwitchRefillsTheGrid()
    {
        login();
        // This visitor arrives by an event, after the full list. It must still stand in its group
        // when the grid is filled anew.
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.6", "/a"));
        QSignalSpy resets(w->VisitorGrid().List()->model(), &QAbstractItemModel::modelReset);
        w->Commands().RunCommand(QStringLiteral("miFocusOnChats"));
        QVERIFY(w->VisitorGrid().List()->isHidden());
        w->Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
        QVERIFY(!w->VisitorGrid().List()->isHidden());
        // Switching away and back costs one refill in all, not one for each switch.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(gridRows(w->VisitorGrid().List()),
                 (QStringList{"F:/a", "1:10.0.0.1", "1:10.0.0.6", "F:/b", "1:10.0.0.2"}));
    }

    void groupingItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("code");
        // The rows come from the menu's own table, so a grouping added there is tested without a
        // change here.
        for (const auto &[item, code] : MainMenuBar::GroupingItems())
            QTest::newRow(qPrintable(item)) << item << code;
    }
    void groupingItems()
    {
        QFETCH(QString, item);
        QFETCH(int, code);
        login();
        QSignalSpy resets(w->VisitorGrid().List()->model(), &QAbstractItemModel::modelReset);
        w->MenuItem(item)->trigger();
        QCOMPARE(g().CurrentGroupBy, code);
        // Exactly the chosen item is checked; the mark of the one before must go.
        for (const auto &[other, otherCode] : MainMenuBar::GroupingItems())
            QCOMPARE(w->MenuItem(other)->isChecked(), other == item);
        QCOMPARE(resets.count(), 1);
        // The refilled grid is grouped the new way.
        const auto first = modGlobals::Visitors->VisitorFromKey("1:10.0.0.1");
        // The heading's text differs with the grouping, so it is compared with what the visitor
        // itself gives for the grouping now in force.
        QCOMPARE(w->VisitorGrid().List()->Cell(0, 0), first->GroupHeader());
        QCOMPARE(w->VisitorGrid().List()->RowTag(1), QStringLiteral("1:10.0.0.1"));
        // Choosing it again regroups all the same.
        w->MenuItem(item)->trigger();
        QCOMPARE(resets.count(), 2);
    }

    // The grid waits for a burst of events to end before it paints, but never for good: the
    // paint comes after the burst, and a stream that does not pause still paints while it lasts.
    void gridPaintsAfterABurstAndDuringAStream()
    {
        // Set up as the running client is: with its headings and column widths.
        w->SetupWindow();
        // The data comes before the window is shown, so the waits below can let the first paints
        // pass before anything is counted.
        login();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        PaintCount paints;
        // A list paints its rows on its viewport, so a filter on the list itself would miss them.
        w->VisitorGrid().List()->viewport()->installEventFilter(&paints);
        QTest::qWait(50);

        // More visitors than the list shows at once, so that it scrolls; their group comes last.
        for (int n = 1; n <= 60; ++n)
            feed(QStringLiteral("@EV:") + visitorRecord(QStringLiteral("1:10.0.1.%1").arg(n), "/z"));
        // The bar has to be visible, as it is one of the parts watched below.
        QTRY_VERIFY(w->VisitorGrid().List()->verticalScrollBar()->isVisible());
        QTest::qWait(50);

        // The rest of the list: its frame, heading and scroll bars. Each row that changes group makes
        // the view lay its parts out again, which repainted them on every turn of a held burst.
        ListBox *list = w->VisitorGrid().List();
        PaintCount parts;
        const QList<QWidget *> partWidgets{list, list->header()->viewport(), list->verticalScrollBar(),
                                           list->horizontalScrollBar()};
        for (QWidget *part : partWidgets)
            part->installEventFilter(&parts);

        // A burst over several turns of the event loop, as the receive pump hands it over.
        paints.count = 0;
        for (int turn = 0; turn < 5; ++turn) {
            // Turn 0 leaves the visitor at "/a", where it already is; turns 1 to 4 move it back
            // and forth, and each move changes its group.
            feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.1", turn % 2 ? "/b" : "/a"));
            QCoreApplication::processEvents();
        }
        // A slow turn may end the hold early and paint; the rest of the list never paints alone.
        QVERIFY2(parts.count == 0 || paints.count > 0, qPrintable(QString::number(parts.count)));
        for (QWidget *part : partWidgets)
            part->removeEventFilter(&parts);
        // Only a paint after this event tells that its hold has ended.
        paints.count = 0;
        // The page "/e" is new, so the visitor must get a new heading, and the paint has to come
        // without a further event.
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.1", "/e"));
        QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, 2000);
        int moved = -1;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->RowTag(row) == QLatin1String("1:10.0.0.1"))
                moved = row;
        // After the hold the list shows the last state: the row has its new page, with the new
        // heading right above it.
        QCOMPARE(list->Cell(moved, 2), QStringLiteral("/e"));
        QCOMPARE(list->Cell(moved - 1, 0), QStringLiteral("/e"));
        // Updates must be on again for both the list and its viewport, or later changes would
        // never be painted.
        QVERIFY(list->updatesEnabled());
        QVERIFY(list->viewport()->updatesEnabled());

        // A stream without pauses, twice as long as the grid ever waits.
        paints.count = 0;
        QElapsedTimer stream;
        stream.start();
        // No pause is made between the events, so a grid that waited only for a quiet moment would
        // not paint at all in this time.
        for (int n = 0; stream.elapsed() < 250; ++n) {
            feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.2", n % 2 ? "/a" : "/b"));
            QCoreApplication::processEvents();
        }
        QVERIFY(paints.count > 0);

        // Events with pauses between them longer than the grid waits for: it paints while they
        // last, but at most about twenty times a second, not after each one.
        QTest::qWait(100);
        // Set back after the wait above, which lets the last paint of the stream pass.
        paints.count = 0;
        int events = 0;
        stream.restart();
        while (stream.elapsed() < 300) {
            feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.2", ++events % 2 ? "/a" : "/b"));
            // The event loop runs through the pause, as the client's does (qWait sleeps in it).
            QEventLoop pause;
            // The pause is 10 ms, so about thirty events at most fit into the 300 ms.
            QTimer::singleShot(10, &pause, &QEventLoop::quit);
            pause.exec();
        }
        // The time really taken is used for the limit, as the last pause may run past 300 ms on a
        // slow machine.
        const qint64 lasted = stream.elapsed();
        QVERIFY(paints.count > 0);
        // One paint for each 50 ms, and two more for the start and the end of the stretch. For 300
        // ms this allows 300 / 50 + 2 = 8 paints, far fewer than one for each event.
        QVERIFY2(paints.count <= lasted / 50 + 2,
                 qPrintable(QStringLiteral("%1 paints for %2 events in %3 ms")
                                .arg(paints.count)
                                .arg(events)
                                .arg(lasted)));
        w->VisitorGrid().List()->viewport()->removeEventFilter(&paints);
    }

    void gridRowsAsTheViewShowsThem()
    {
        login();
        // Makes row 3 a departed row, so that the grid has all three kinds: headings in rows 0 and
        // 2, a visitor in row 1 and the departed one in row 3.
        feed(QStringLiteral("@ER:1:10.0.0.2"));
        QAbstractItemModel *model = w->VisitorGrid().List()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("DNS"));
        QCOMPARE(model->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Referrer"));
        QCOMPARE(model->index(0, 0).data(Qt::FontRole).value<QFont>().bold(), true);
        QCOMPARE(model->index(0, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0x4C, 0x4C, 0x4C));
        QCOMPARE(model->index(3, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0xE6, 0xE6, 0xE6));
        // A visitor's row has no colour of its own and so takes the view's, unlike the two greys
        // of the heading and the departed row.
        QVERIFY(!model->index(1, 0).data(Qt::ForegroundRole).isValid());
        QCOMPARE(model->index(1, 0).data(VisitorGridModel::CellTagRole).toString(), QStringLiteral("/a"));
        // An icon can be valid as a value and still have no picture, so a pixmap is asked for.
        QVERIFY(!model->index(1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16, 16).isNull());
        QCOMPARE(w->VisitorGrid().List()->palette().color(QPalette::Highlight), QColor(0x11, 0x51, 0xE6));
        QCOMPARE(w->VisitorGrid().List()->palette().color(QPalette::HighlightedText), QColor(Qt::white));

        // The session's end empties every list.
        w->ClearSessionLists();
        QCOMPARE(model->rowCount(), 0);
        QCOMPARE(w->Sites().List()->model()->rowCount(), 0);
        feed(QStringLiteral("@SD:") + siteRecord("1", "Shop", "shop.example", false));
        QCOMPARE(rows(w->Sites().List(), 2), QStringList{"Shop|1"});
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so its generated moc
// code has to be included after it.
BRELVO_WIDGET_TEST_MAIN(TestMainLists)
#include "test_mainlists.moc"
