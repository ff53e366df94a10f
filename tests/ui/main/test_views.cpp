// The two views of the main window: each keeps its own width while the window's place and height
// stay, the menus and the toolbar take the form of the view, a start in the chats-only view comes
// up in it, and the chats list window follows the selected site and today.
#include <QApplication>
#include <QLayout>
#include <QMenuBar>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/scopedclock.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/appshell.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/mainwindow.h"

namespace {

// Stands in for the chats list window and writes down each call it gets, so a test can compare
// both which calls came and in what order. A list that arrives through ChatsListReceived is
// dropped without a trace.
class RecordingChatsList : public ChatsListWindow
{
public:
    QStringList calls;
    void SetForSite(const std::shared_ptr<clsSite> &site) override { calls << "ForSite " + site->SiteName; }
    // ISO format without milliseconds, and a local time gets no offset, so 4 March 2026, 09:15
    // reads exactly "2026-03-04T09:15:00".
    void SetForDate(const QDateTime &date) override { calls << "ForDate " + date.toString(Qt::ISODate); }
    void RequestData() override { calls << QStringLiteral("RequestData"); }
    void ChatsListReceived(const QString &, const QString &) override {}
};

// Takes the actions in toolbar order, separators included, so a comparison checks the arrangement
// as well as the contents. An action without an object name gives an empty string.
QStringList ToolbarNames(const MainWindow &w)
{
    QStringList names;
    for (const QAction *item : w.ToolbarMain()->actions())
        names << item->objectName();
    return names;
}

const QString ESC = QString(QChar(27));

// Builds the tab-separated record that follows "@SD:". All 30 fields are there even when empty,
// since the fields are told apart by position: key, name and domain are the first three.
QString siteRecord(const QString &key, const QString &name, const QString &domain)
{
    QStringList f(30);
    f[0] = key;
    f[1] = name;
    f[2] = domain;
    f[5] = QStringLiteral("N");
    return f.join(QLatin1Char('\t'));
}

QString visitorRecord(const QString &key, const QString &page)
{
    QStringList f(23);
    f[0] = key;
    f[1] = QStringLiteral("41");
    f[2] = QStringLiteral("1");
    f[6] = key.section(':', 1) + ".isp.example";
    f[9] = page;
    f[14] = QString(15, QLatin1Char('n'));
    return f.join(QLatin1Char('\t'));
}

// The toolbar after a return from the chats-only view, in order. The empty string is an action
// without an object name and has to stay in its place. These are 14 entries, while a start in the
// visitors view has 18 actions.
const QStringList kVisitorsToolbar{
    "miOnline",      "miBusy",       "miBeRightBack", "miAway", "sp1", "miFocusOnChats", "sp2",
    "miVisitDetail", "miSendInvite", "miChat",        "sp3",    "",    "miChatsList",    "miTodaySummary"};
const QStringList kChatsToolbar{"miOnline",          "miBusy",     "miBeRightBack", "miAway", "sp1",
                                "miFocusOnVisitors", "miChatsList"};
// The menus and the item that only the visitors view has.
const QStringList kVisitorsMenus{"miVisitorMenu", "miGroupBy", "miVisitDetail"};

} // namespace

class TestViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Set only by a test that needs a fixed time; otherwise it stays empty and the real time
    // applies.
    std::optional<ScopedClock> clock;

    // Hands the frame straight to the dispatcher, as if it had just been received, so no
    // connection is needed.
    void feed(const QString &frame) { w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8()); }
    // The window, with the parts a test records in place of its own.
    void open(const MainWindow::Neighbours &replaced = {})
    {
        // The old window goes first: assigning the new one alone would build it while the old one
        // still existed.
        w.reset();
        w = std::make_unique<MainWindow>(replaced);
        w->TheClient().SetCommandSink([](const QString &) {});
        // The content gets the same 1180 that init stores as the visitors view's width, so the
        // window and the setting agree before the first switch.
        w->ResizeContent(QSize(1180, 620));
        w->move(120, 80);
        w->SetupWindow();
    }
    // Asks each action for its own visible flag, which needs no opened menu. The result follows
    // the order of the list below, not that of the menu bar: the three visitors-only names come
    // first, so kVisitorsMenus plus the two shared names compares equal.
    QStringList VisibleMenus() const
    {
        QStringList shown;
        for (const char *name :
             {"miVisitorMenu", "miGroupBy", "miVisitDetail", "miShowSummary", "miChatsList"})
            if (w->MenuItem(QString::fromUtf8(name))->isVisible())
                shown << QString::fromUtf8(name);
        return shown;
    }

private Q_SLOTS:
    // Tests close windows while others are still to run; without this, closing the last one would
    // ask the application to quit.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // Runs before each test. The globals are made anew and filled before the window is opened, and
    // the two widths differ (1180 and 800) so that a mix-up between the views shows.
    void init()
    {
        modGlobals::CreateObjects();
        auto &g = *modGlobals::Globals;
        g.WindowWidth = 1180;
        g.WindowWidthCf = 800;
        g.CanViewSummary = true;
        g.CurrentGroupBy = 4;
        open();
    }
    void cleanup()
    {
        // The window goes before the clock, so whatever it does while closing still sees the fixed
        // time.
        w.reset();
        clock.reset();
    }

    // The widths go 1180, 800, then 930 by a resize, back to 1180, and 930 again. Each switch has
    // to store the width of the view it leaves and apply the one of the view it enters.
    void roundTripKeepsEachViewsWidth()
    {
        auto &g = *modGlobals::Globals;
        const QPoint place = w->pos();
        const int height = w->height();
        w->SetStatus(1, true);
        // The pointer is kept to show later that the toolbar still holds this very action, not a
        // new one of the same name.
        QAction *busy = w->ToolButton(QStringLiteral("miBusy"));
        g.VisitDetailVisible = true;
        w->ShowHideVisitDetail();

        w->Commands().RunCommand(QStringLiteral("miFocusOnChats"));
        QCOMPARE(g.WindowWidth, 1180);
        QCOMPARE(w->width(), 800);
        QCOMPARE(w->pos(), place);
        QCOMPARE(w->height(), height);
        QCOMPARE(ToolbarNames(*w), kChatsToolbar);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(VisibleMenus(), (QStringList{"miShowSummary", "miChatsList"}));
        QVERIFY(!g.VisitDetailVisible && !g.ChatListVisible);
        QVERIFY(w->VisitDetail().Page().View()->isHidden() && w->VisitDetail().Splitter()->isHidden());
        // The status toggles are the same objects, still marked.
        QCOMPARE(w->ToolButton(QStringLiteral("miBusy")), busy);
        QVERIFY(busy->isChecked());

        // Resizing here changes only the width this view uses next time.
        w->ResizeContent(QSize(930, w->Content()->height()));
        w->Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
        // Leaving the chats-only view stores its 930 in its own setting, and the other view's 1180
        // is untouched.
        QCOMPARE(g.WindowWidthCf, 930);
        QCOMPARE(g.WindowWidth, 1180);
        QCOMPARE(w->width(), 1180);
        QCOMPARE(w->pos(), place);
        QCOMPARE(w->height(), height);
        QCOMPARE(ToolbarNames(*w), kVisitorsToolbar);
        QCOMPARE(VisibleMenus(), (kVisitorsMenus + QStringList{"miShowSummary", "miChatsList"}));
        // The pane shown before the switch stays hidden until the operator shows it again.
        QVERIFY(!g.VisitDetailVisible);
        QVERIFY(w->VisitDetail().Page().View()->isHidden());
        QVERIFY(!w->ToolButton(QStringLiteral("miVisitDetail"))->isChecked());
        QCOMPARE(w->ToolButton(QStringLiteral("miBusy")), busy);
        QVERIFY(busy->isChecked());

        w->Commands().RunCommand(QStringLiteral("miFocusOnChats"));
        QCOMPARE(w->width(), 930);
        QCOMPARE(g.WindowWidth, 1180);
    }

    // A shown window lays itself out again after every change; the switch must survive that too.
    void shownWindowKeepsItsHeight()
    {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QRect before = w->geometry();
        w->Commands().RunCommand(QStringLiteral("miFocusOnChats"));
        // Lets the event loop run the layout requests the switch has posted; compared at once, a
        // late change of height would go unnoticed.
        QTest::qWait(50);
        QCOMPARE(w->geometry(), QRect(before.topLeft(), QSize(800, before.height())));
        w->Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
        QTest::qWait(50);
        QCOMPARE(w->geometry(), before);
        // The content fills exactly what the menu bar and the toolbar leave, so no strip is lost
        // or gained by the two switches.
        QCOMPARE(w->Content()->height(), w->height() - w->menuBar()->height() - w->ToolbarMain()->height());
    }

    void returningRefillsTheGridForTheSelectedSite()
    {
        feed(QStringLiteral("@SD:") + siteRecord("1", "Shop", "shop.example"));
        feed(QStringLiteral("@SD:") + siteRecord("2", "Blog", "blog.example"));
        // One frame carries several visitors with ESC between them, and none after the last.
        feed(QStringLiteral("@CV:") + visitorRecord("1:10.0.0.1", "/a") + ESC +
             visitorRecord("1:10.0.0.2", "/b") + ESC + visitorRecord("2:10.0.0.3", "/a"));
        w->Sites().List()->setCurrentIndex(w->Sites().List()->model()->index(0, 0));
        QCOMPARE(modGlobals::Globals->CurrentSite->SiteName, QStringLiteral("Shop"));

        w->Commands().RunCommand(QStringLiteral("miFocusOnChats"));
        // Meanwhile a visitor moves to another page (its old group would stay behind, empty) and
        // others arrive.
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.2", "/a"));
        feed(QStringLiteral("@EV:") + visitorRecord("1:10.0.0.4", "/c"));
        // A visitor of the other site, who must not turn up among the shop's rows.
        feed(QStringLiteral("@EV:") + visitorRecord("2:10.0.0.5", "/a"));
        w->Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
        // Exactly the shop's visitors, grouped by page, as a fresh fill gives them.
        QStringList rows;
        // Group headings are rows of the model like the visitors, so three visitors on two pages
        // make five rows. "/b" is missing because its only visitor from the shop has moved to
        // "/a".
        for (int row = 0; row < w->VisitorGrid().List()->model()->rowCount(); ++row)
            rows << w->VisitorGrid().List()->model()->index(row, 0).data().toString();
        QCOMPARE(rows, (QStringList{"/a", "10.0.0.1.isp.example", "10.0.0.2.isp.example", "/c",
                                    "10.0.0.4.isp.example"}));
    }

    void startInTheChatsOnlyView()
    {
        // The window opened by init is dropped, because this test needs new globals and a start
        // through AppShell.
        w.reset();
        modGlobals::CreateObjects();
        auto &g = *modGlobals::Globals;
        g.FocusOnChats = true;
        g.WindowLeft = 140;
        g.WindowTop = 90;
        g.WindowWidth = 1180;
        g.WindowWidthCf = 760;
        g.WindowHeight = 700;
        AppShell shell;
        shell.OpenMainWindow();
        MainWindow &main = *shell.Window();
        // No login in this test.
        main.TheClient().Session().StartTimer.stop();

        QCOMPARE(main.geometry().topLeft(), QPoint(140, 90));
        // The stored size is that of the content, without the menu bar and the toolbar; the width
        // comes from WindowWidthCf, not from WindowWidth.
        QCOMPARE(main.Content()->size(), QSize(760, 700));
        // The width it was given stays the visitors view's.
        QCOMPARE(g.WindowWidth, 1180);
        QVERIFY(!main.HTMLChatsList()->View()->isHidden());
        QVERIFY(main.VisitorGrid().List()->isHidden());
        for (const QString &name : kVisitorsMenus)
            QVERIFY2(!main.MenuItem(name)->isVisible(), qPrintable(name));
        QStringList names;
        for (const QAction *item : main.ToolbarMain()->actions())
            names << item->objectName();
        QCOMPARE(names, kChatsToolbar);
        // With a content of 760 by 700 the list starts at 231, 31 and is 530 wide and 668 high.
        QCOMPARE(main.HTMLChatsList()->View()->geometry(),
                 QRect(231, 31, 760 - 230, main.Content()->height() - 32));
        main.close();
    }

    void startInTheVisitorsViewKeepsTheDesignedToolbar()
    {
        w.reset();
        modGlobals::CreateObjects();
        auto &g = *modGlobals::Globals;
        g.FocusOnChats = false;
        g.WindowWidth = 1100;
        AppShell shell;
        shell.OpenMainWindow();
        MainWindow &main = *shell.Window();
        main.TheClient().Session().StartTimer.stop();
        QCOMPARE(main.Content()->width(), 1100);
        // The toolbar is not rebuilt on this start, so it has 18 actions instead of the 14 in
        // kVisitorsToolbar.
        QCOMPARE(main.ToolbarMain()->actions().size(), 18);
        QVERIFY(!main.VisitorGrid().List()->isHidden());
        QVERIFY(main.HTMLChatsList()->View()->isHidden());
        QCOMPARE(main.ListChats()->model()->columnCount(), 9);
        main.close();
    }

    void showChatsList_data()
    {
        QTest::addColumn<bool>("site");
        QTest::addColumn<bool>("window");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("site selected")
            << true << true << QStringList{"ForSite Shop", "ForDate 2026-03-04T09:15:00", "RequestData"};
        QTest::newRow("no site: nothing opens") << false << true << QStringList{};
        // No window is handed over in this row, so the recorder is never connected and has to stay
        // empty although a site is selected.
        QTest::newRow("chats list window still pending") << true << false << QStringList{};
    }
    void showChatsList()
    {
        QFETCH(bool, site);
        QFETCH(bool, window);
        QFETCH(QStringList, calls);
        RecordingChatsList chatsList;
        if (window) {
            MainWindow::Neighbours replaced;
            // Handed over when the main window is built, which is why the window from init is
            // replaced here.
            replaced.dispatch.chatsListWindow = &chatsList;
            open(replaced);
        }
        // Fixes "today" before the command runs; the expected "ForDate" text depends on it.
        clock.emplace(QDateTime(QDate(2026, 3, 4), QTime(9, 15)));
        if (site) {
            auto shop = std::make_shared<clsSite>();
            shop->SiteName = QStringLiteral("Shop");
            // Sets the current site directly, without a row in the sites list.
            modGlobals::Globals->CurrentSite = shop;
        }
        // The menu item and the toolbar button lead here.
        w->MenuItem(QStringLiteral("miChatsList"))->trigger();
        QCOMPARE(chatsList.calls, calls);

        // The same window is pointed again at the current site, and asks again.
        if (!calls.isEmpty()) {
            modGlobals::Globals->CurrentSite->SiteName = QStringLiteral("Other");
            w->Commands().RunCommand(QStringLiteral("miChatsList"));
            // Three calls from the menu item and three from the command make six, so index 3 is
            // the first call of the second round.
            QCOMPARE(chatsList.calls.size(), 6);
            QCOMPARE(chatsList.calls[3], QStringLiteral("ForSite Other"));
        }
    }
};

BRELVO_WIDGET_TEST_MAIN(TestViews)
#include "test_views.moc"
