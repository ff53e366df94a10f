// The main window as the operator meets it before any server data: its opening state, the status
// operation and its marks, the command enabling, the commands behind the items and the close.
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/site.h"
#include "model/visitors.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridmodel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/mainmenubar.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/mainwindow.h"

namespace {

// The window's neighbours that menus and toolbar reach, recording what reaches them.
class RecordingCommands : public VisitorCommands,
                          public ChatStarter,
                          public PreferencesWindow,
                          public MainChatsList,
                          public ChatsListWindow
{
public:
    // The names of the calls in the order they came. Tests compare the whole list, so an extra or
    // repeated call fails as surely as a missing one. Overrides with an empty body leave no entry.
    QStringList calls;
    void UpdateChatsList() override { calls << QStringLiteral("UpdateChatsList"); }
    void UpdateOperatorNames() override { calls << QStringLiteral("UpdateOperatorNames"); }
    void VisitorsListed(const clsVisitor *) override {}
    void FillVisitorGrid() override { calls << QStringLiteral("FillVisitorGrid"); }
    void ShowVisitDetail() override { calls << QStringLiteral("ShowVisitDetail"); }
    void SendInvite() override { calls << QStringLiteral("SendInvite"); }
    void StartChat() override { calls << QStringLiteral("StartChat"); }
    void StartChatToOperator(qint64) override { calls << QStringLiteral("StartChatToOperator"); }
    void OpenPage() override { calls << QStringLiteral("OpenPage"); }
    void OpenReferrer() override { calls << QStringLiteral("OpenReferrer"); }
    void ShowTodaySummary() override { calls << QStringLiteral("ShowTodaySummary"); }
    void ShowPreferences() override { calls << QStringLiteral("ShowPreferences"); }
    void LaunchBrowser(const QString &url) override { calls << QStringLiteral("LaunchBrowser ") + url; }
    void SetForSite(const std::shared_ptr<clsSite> &) override {}
    void SetForDate(const QDateTime &) override {}
    // Logged under the name of what the operator sees. Setting the site and the date leaves no
    // entry, so opening the chats list counts as one call.
    void RequestData() override { calls << QStringLiteral("ShowChatsList"); }
    void ChatsListReceived(const QString &, const QString &) override {}

    // Hands out this one object in all five roles. The window keeps working through these
    // pointers, so the recorder has to live until the window is gone.
    MainWindow::Neighbours Replacing()
    {
        MainWindow::Neighbours n;
        n.visitorCommands = this;
        n.chatStarter = this;
        n.preferences = this;
        n.chatsList = this;
        n.dispatch.chatsListWindow = this;
        return n;
    }
};

// In the order of the status codes 0 to 3, matching what the status tests below expect.
const QStringList kStatusButtons{"miOnline", "miBusy", "miBeRightBack", "miAway"};

// The names among candidates whose item is checked (or enabled, or visible).
QStringList Marked(const QStringList &candidates, const std::function<QAction *(const QString &)> &find,
                   bool (QAction::*state)() const)
{
    // The result follows the order of the candidates, so expected lists must be written in that
    // order. A name that find() does not know is passed over, which lets the same candidates be
    // used in the chats-only view, where some buttons are absent.
    QStringList marked;
    for (const QString &name : candidates) {
        if (QAction *item = find(name); item && (item->*state)())
            marked << name;
    }
    return marked;
}

// The state of the one chat that enabling() puts in the chats list: no row, talking to nobody, to
// this operator, to another operator, ended by the visitor, or a row whose chat is not in
// ChattingVisitors.
enum class ChatRow { None, Waiting, Mine, Others, Finished, Unknown };

// Every command of the main window as the operator meets it: where it stands, its caption and
// shortcut, whether it is a check item, whether it can be used logged out (nothing selected, no
// rights) and logged in (a visitor and a waiting chat selected, every right), and what running it
// reaches ("-": not run here; the About window, the quit and the view switches have tests of their
// own).
struct CommandRow
{
    const char *place; // the menu's name, "toolbar" or "chats toolbar" (the chats-only view's)
    const char *name;
    const char *caption;
    const char *shortcut;
    bool checkable;
    // Usable means enabled and visible together, because the summary item is hidden and not greyed
    // when the right is missing.
    bool loggedOut;
    bool loggedIn;
    // An empty text means that the command is run and must reach nothing. Text beginning with
    // "sent " is a command that went to the server sink instead of a neighbour.
    const char *effect;
};

// A name may stand here more than once with different rules: miChatsList can be used logged out
// from the menu but not from the toolbar. The two Online rows have no effect because status 0 is
// already the current one, and choosing the current status sends nothing.
const CommandRow kCommandRows[] = {
    {"FileMenu", "miAbout", "About Brelvo", "", false, true, true, "-"},
    {"FileMenu", "miPreferences", "Preferences...", "Ctrl+,", false, true, true, "ShowPreferences"},
    {"FileMenu", "miSiteProperties", "Settings Portal...", "", false, false, true,
     "LaunchBrowser https://portal.example/"},
    {"FileMenu", "FileQuit", "&Quit", "Ctrl+Q", false, true, true, "-"},
    {"miStatus", "miStatusOnLine", "On Line", "Ctrl+O", true, true, true, ""},
    {"miStatus", "miStatusBusy", "Busy", "Ctrl+B", true, true, true, "sent @STATUS:1"},
    {"miStatus", "miStatusBrb", "Be Right Back", "Ctrl+R", true, true, true, "sent @STATUS:2"},
    {"miStatus", "miStatusAway", "Away", "Ctrl+Y", true, true, true, "sent @STATUS:3"},
    {"miViewMenu", "miVisitDetail", "Show Visit Detail", "Ctrl+D", true, false, true, "ShowVisitDetail"},
    {"miViewMenu", "miShowSummary", "Show Today Summary", "Ctrl+T", false, false, true, "ShowTodaySummary"},
    {"miViewMenu", "miChatsList", "Show Chats List", "Ctrl+L", false, true, true, "ShowChatsList"},
    {"miViewMenu", "miCallBacks", "Show Pending Call Backs List", "Ctrl+P", false, true, true, ""},
    {"miGroupBy", "miGroupByType", "Visitor Type", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByAlert", "Alert Type", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByPage", "Current Page", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByBrowser", "Browser Type", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByOpsys", "Operating System", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByLocation", "Location", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByViews", "Page Views", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByTime", "Time On Site", "", true, true, true, "FillVisitorGrid"},
    {"miGroupBy", "miGroupByNone", "No Grouping", "", true, true, true, "FillVisitorGrid"},
    {"miVisitorMenu", "miSendInvite", "Send Invite...", "Ctrl+I", false, false, true, "SendInvite"},
    {"miVisitorMenu", "miChat", "Take Chat...", "Ctrl+C", false, false, true, "StartChat"},
    {"miVisitorMenu", "miOpenPage", "Open Current Page", "", false, false, true, "OpenPage"},
    {"miVisitorMenu", "miOpenReferrer", "Open Referrer", "", false, false, true, "OpenReferrer"},
    {"toolbar", "miOnline", "Online", "", true, true, true, ""},
    {"toolbar", "miBusy", "Busy", "", true, true, true, "sent @STATUS:1"},
    {"toolbar", "miBeRightBack", "BRB", "", true, true, true, "sent @STATUS:2"},
    {"toolbar", "miAway", "Away", "", true, true, true, "sent @STATUS:3"},
    {"toolbar", "miFocusOnChats", "Just Chats", "", false, true, true, "-"},
    // A push button that still shows whether the pane is open.
    {"toolbar", "miVisitDetail", "Visit Detail", "", true, false, true, "ShowVisitDetail"},
    {"toolbar", "miSendInvite", "Invite", "", false, false, true, "SendInvite"},
    {"toolbar", "miChat", "Take Chat", "", false, false, true, "StartChat"},
    {"toolbar", "miChatsList", "Chats List", "", false, false, true, "ShowChatsList"},
    {"toolbar", "miTodaySummary", "Summary", "", false, false, true, "ShowTodaySummary"},
    {"chats toolbar", "miFocusOnVisitors", "Visitors", "", false, true, true, "-"},
    {"chats toolbar", "miChatsList", "Chats List", "", false, false, true, "ShowChatsList"},
};

} // namespace

// Registers the enum with Qt's meta-type system, through which test columns pass their values. The
// macro specialises a template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(ChatRow)

class TestMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Declared after the window and so destroyed before it if left to the members' own order,
    // which is why cleanup() has to destroy the window itself.
    RecordingCommands commands;
    // The commands meant for the server, caught by the sink that init() installs. They are kept
    // apart from the neighbours' calls so that a test can check either alone.
    QStringList sent;

    QStringList Checked(const QStringList &names) const
    {
        return Marked(
            names, [this](const QString &n) { return w->MenuItem(n); }, &QAction::isChecked);
    }
    // Looks the buttons up in the toolbar as it stands, so it works after a change of view has
    // rebuilt it.
    QStringList Pushed() const
    {
        return Marked(
            kStatusButtons, [this](const QString &n) { return w->ToolButton(n); }, &QAction::isChecked);
    }

private Q_SLOTS:
    // Gives each test and data row fresh globals and a new window. The globals are filled before
    // the window is made, since the opening reads them.
    void init()
    {
        modGlobals::CreateObjects();
        auto &g = *modGlobals::Globals;
        g.CurrentGroupBy = 3;        // what loading the settings leaves
        g.VisitDetailVisible = true; // the settings file said shown; the opening hides the pane
        // The width kept for the chats-only view; switchingViews() expects the content to take it.
        g.WindowWidthCf = 800;
        w = std::make_unique<MainWindow>(commands.Replacing());
        // Drops what the constructor may have reached. The setup calls come after this, so the
        // tests that compare the whole list without clearing it also show that the setup itself
        // reaches none of the recorded neighbours.
        commands.calls.clear();
        sent.clear();
        // Diverts outgoing commands into the list, so the tests read them without a connection.
        w->TheClient().SetCommandSink([this](const QString &c) { sent << c; });
        w->ResizeContent(QSize(1180, 620));
        w->SetupWindow();
        w->SizeWindow();
    }
    // Destroys the window while the recorder and the list of sent commands still exist, since the
    // window and its command sink refer to both.
    void cleanup() { w.reset(); }

    void openingState()
    {
        const auto &g = *modGlobals::Globals;
        QCOMPARE(w->windowTitle(), QStringLiteral("Brelvo Client ") + clsGlobals::BuildNumber());
        QVERIFY(g.AppStarted);
        QVERIFY(!g.VisitDetailVisible);
        QVERIFY(qobject_cast<MainMenuBar *>(w->menuBar()));
        QCOMPARE(w->Content()->size(), QSize(1180, 620));

        // One timer with the state and interval it must have after the opening; a period of -1
        // leaves the interval unchecked.
        struct Expected
        {
            const QTimer *timer;
            const char *name;
            bool active;
            int period;
        };
        // Of these timers only RemoveTimer runs from the start. The others wait for a login, a
        // waiting chat or a shutdown, so finding one active here would mean that it was started
        // too early.
        for (const Expected &t :
             {Expected{&w->TheClient().SessionHandshake().StartupTimer, "StartupTimer", false, 1000},
              Expected{&w->VisitorGrid().RemoveTimer(), "RemoveTimer", true, 2000},
              Expected{&w->WaitingTimer(), "WaitingTimer", false, 500},
              Expected{&w->TheClient().SessionHandshake().TLSHelloTimer, "TLSHelloTimer", false, 2000},
              Expected{&w->TheClient().PasswordChangeTimer(), "PasswordChangeTimer", false, 1000},
              Expected{&w->TheClient().Session().ShutdownTimer, "ShutdownTimer", false, -1}}) {
            QVERIFY2(t.timer->isActive() == t.active, t.name);
            if (t.period > 0)
                QVERIFY2(t.timer->interval() == t.period, t.name);
        }
        QVERIFY(w->TheClient().PasswordChangeTimer().isSingleShot());

        // Pane hidden, chats list and board hidden, the designed toolbar, marks from the settings.
        QVERIFY(w->VisitDetail().Splitter()->isHidden());
        QVERIFY(w->VisitDetail().Page().View()->isHidden());
        QVERIFY(w->ListChats()->isHidden());
        QVERIFY(w->SeparatorChats()->isHidden());
        QVERIFY(w->HTMLChatsList()->View()->isHidden());
        QVERIFY(!w->VisitorGrid().List()->isHidden());
        // The hidden line already stands at its position, so showing the pane later needs no new
        // splitter value.
        QCOMPARE(w->VisitDetail().Splitter()->x(), 800);
        // Eighteen items are the toolbar as its constructor builds it. A rebuilt visitors toolbar
        // has 14, so this also shows that the opening does not rebuild it.
        QCOMPARE(w->ToolbarMain()->actions().size(), 18);
        QVERIFY(!w->ToolButton(QStringLiteral("miVisitDetail"))->isChecked());
        QCOMPARE(Checked(MainMenuBar::StatusItems()), QStringList{"miStatusOnLine"});
        QCOMPARE(Pushed(), QStringList{"miOnline"});
        // Follows from CurrentGroupBy being 3 in init().
        QVERIFY(w->MenuItem(QStringLiteral("miGroupByType"))->isChecked());
        QCOMPARE(w->lblStatus()->text(), QStringLiteral("Connection"));
        QCOMPARE(w->Operators().Caption()->text(), QStringLiteral("Operators"));
        QCOMPARE(w->Sites().Caption()->text(), QStringLiteral("Monitored Sites"));
    }

    void listsSetUp()
    {
        // Reads the headings from the model, in column order and independent of how wide the
        // columns are drawn.
        auto headings = [](const ListBox *list) {
            QStringList h;
            for (int c = 0; c < list->Model()->columnCount(); ++c)
                h << list->Model()->headerData(c, Qt::Horizontal).toString();
            return h;
        };
        QCOMPARE(headings(w->VisitorGrid().List()),
                 (QStringList{"DNS", "Visit", "On Page", "Views", "Started", "Last Time", "Browser",
                              "Location", "Referrer"}));
        QCOMPARE(headings(w->ListChats()),
                 (QStringList{"Name", "Site", "Waited For", "Chatting To", "Language", "Translating",
                              "Department", "Monitored By", "Required Skills"}));
        QList<int> widths;
        // Stops at eight of the nine columns; the width of the last, Referrer, is left out of the
        // comparison.
        for (int c = 0; c < 8; ++c)
            widths << w->VisitorGrid().List()->columnWidth(c);
        // The set widths; the count and date columns are wider where their widest texts need it
        // (tests/ui/lists/test_columnroom.cpp).
        const QList<int> set{250, 40, 150, 45, 70, 70, 80, 200};
        for (int c = 0; c < int(set.size()); ++c) {
            if (QList<int>{1, 3, 4, 5}.contains(c))
                QVERIFY(widths[c] >= set[c]);
            else
                QCOMPARE(widths[c], set[c]);
        }
        QVERIFY(w->ListChats()->columnWidth(8) > 0);
        QCOMPARE(w->Sites().List()->Model()->columnCount(), 2);
        QVERIFY(w->Sites().List()->columnWidth(1) >= 30);
        QVERIFY(w->Sites().List()->isHeaderHidden());
        QVERIFY(w->Operators().List()->isHeaderHidden());
        QVERIFY(!w->VisitorGrid().List()->isHeaderHidden());
    }

    // The two lists treat a click on empty space differently: the sites list must keep a site
    // selected, while the operators list may have none.
    void clickBelowTheLastRowKeepsARequiredSelection_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("kept");
        QTest::newRow("sites list keeps it") << "ListSites" << true;
        QTest::newRow("operators list clears it") << "ListOperators" << false;
    }
    // Puts one row straight into the model, so no server data is needed. The expected index is 0
    // when the selection is kept and -1 when it is cleared.
    void clickBelowTheLastRowKeepsARequiredSelection()
    {
        QFETCH(QString, list);
        QFETCH(bool, kept);
        auto *view = w->findChild<ListBox *>(list);
        view->Model()->appendRow(new QStandardItem(QStringLiteral("row")));
        view->setCurrentIndex(view->Model()->index(0, 0));
        QCOMPARE(view->ListIndex(), 0);
        w->show();
        // Keeps the start timer from firing while the wait below runs the event loop.
        w->TheClient().Session().StartTimer.stop();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Five pixels above the bottom of the viewport, well below the single row at the top, so
        // the click meets no item.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, view->viewport()->height() - 5));
        QCOMPARE(view->ListIndex(), kept ? 0 : -1);
    }

    // The timer runs every 2000 ms, so a limit of 3000 ms leaves room for one tick: with no
    // visitor leaving, the first tick has to stop it.
    void removeTimerStopsWhenNothingLeaves()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!w->VisitorGrid().RemoveTimer().isActive(), 3000);
    }

    // A command is sent only when the operator makes the change and the status differs from the
    // current one; a status ordered by the server is never sent back to it. The code is stored in
    // any case, and one outside 0 to 3 leaves all the marks off.
    void setStatus_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QStringList>("wire");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("button");
        QTest::newRow("operator picks busy") << 0 << 1 << false << QStringList{"@STATUS:1"} << "miStatusBusy"
                                             << "miBusy";
        QTest::newRow("operator picks the current one") << 1 << 1 << false << QStringList{} << "miStatusBusy"
                                                        << "miBusy";
        QTest::newRow("away") << 0 << 3 << false << QStringList{"@STATUS:3"} << "miStatusAway"
                              << "miAway";
        QTest::newRow("be right back") << 3 << 2 << false << QStringList{"@STATUS:2"} << "miStatusBrb"
                                       << "miBeRightBack";
        QTest::newRow("back online") << 3 << 0 << false << QStringList{"@STATUS:0"} << "miStatusOnLine"
                                     << "miOnline";
        QTest::newRow("server orders busy") << 0 << 1 << true << QStringList{} << "miStatusBusy"
                                            << "miBusy";
        QTest::newRow("server repeats the status") << 1 << 1 << true << QStringList{} << "miStatusBusy"
                                                   << "miBusy";
        QTest::newRow("server code outside 0-3") << 0 << 7 << true << QStringList{} << ""
                                                 << "";
        // -1 differs from the current 0 and goes out as it is: the range decides the marks, not
        // the sending.
        QTest::newRow("operator code outside 0-3 is sent")
            << 0 << -1 << false << QStringList{"@STATUS:-1"} << ""
            << "";
    }
    // SetupMenus() first draws the marks for the starting status, so the test sees them move from
    // there. Menu and toolbar are both checked because each keeps marks of its own.
    void setStatus()
    {
        QFETCH(int, current);
        QFETCH(int, status);
        QFETCH(bool, fromServer);
        QFETCH(QStringList, wire);
        QFETCH(QString, item);
        QFETCH(QString, button);
        modGlobals::Globals->MyStatus = current;
        w->SetupMenus();
        w->SetStatus(status, fromServer);
        QCOMPARE(sent, wire);
        QCOMPARE(modGlobals::Globals->MyStatus, status);
        QCOMPARE(Checked(MainMenuBar::StatusItems()), item.isEmpty() ? QStringList{} : QStringList{item});
        QCOMPARE(Pushed(), button.isEmpty() ? QStringList{} : QStringList{button});
    }

    // The same status can be set from two places, and each must carry its change over to the
    // other's marks.
    void statusFromTheMenuAndTheToolbar()
    {
        w->MenuItem(QStringLiteral("miStatusAway"))->trigger();
        QCOMPARE(sent, QStringList{"@STATUS:3"});
        QCOMPARE(Pushed(), QStringList{"miAway"});

        // A click on the pushed toggle releases it; the redraw pushes it again and nothing is sent.
        w->ToolButton(QStringLiteral("miAway"))->trigger();
        // Polled because the toolbar reports a click only once the event loop runs. Until then the
        // toggle stands released by the click itself.
        QTRY_COMPARE(Pushed(), QStringList{"miAway"});
        QCOMPARE(sent, QStringList{"@STATUS:3"});

        w->ToolButton(QStringLiteral("miBeRightBack"))->trigger();
        QTRY_COMPARE(sent, (QStringList{"@STATUS:3", "@STATUS:2"}));
        QCOMPARE(Pushed(), QStringList{"miBeRightBack"});
        QCOMPARE(Checked(MainMenuBar::StatusItems()), QStringList{"miStatusBrb"});
    }

    void groupingMarks_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("item");
        // The rows come from the menu bar's own table, so a grouping added there is tested without
        // a change here.
        for (const auto &[name, code] : MainMenuBar::GroupingItems())
            QTest::addRow("%d", code) << code << name;
        // Code 1 is a grouping the menu does not offer. It falls back to No Grouping, as an
        // unknown code does, so one item is always ticked.
        QTest::newRow("content grouping has no item") << 1 << "miGroupByNone";
        QTest::newRow("unknown code") << 42 << "miGroupByNone";
    }
    // Collects the names of all grouping items, so the comparison also proves that no second item
    // is ticked.
    void groupingMarks()
    {
        QFETCH(int, code);
        QFETCH(QString, item);
        QStringList all;
        for (const auto &[name, c] : MainMenuBar::GroupingItems())
            all << name;
        modGlobals::Globals->CurrentGroupBy = code;
        w->SetupMenus();
        QCOMPARE(Checked(all), QStringList{item});
    }

    // Choosing the grouping already in force is not skipped, unlike choosing the current status:
    // the grid is filled again each time.
    void choosingAGroupingRegroupsEvenWhenUnchanged()
    {
        w->MenuItem(QStringLiteral("miGroupByTime"))->trigger();
        QCOMPARE(modGlobals::Globals->CurrentGroupBy, 9);
        QVERIFY(w->MenuItem(QStringLiteral("miGroupByTime"))->isChecked());
        QVERIFY(!w->MenuItem(QStringLiteral("miGroupByType"))->isChecked());
        // Triggering a ticked item would untick it, unless Qt treats it as part of an exclusive
        // group, so the check after this makes sure that the mark is still there.
        w->MenuItem(QStringLiteral("miGroupByTime"))->trigger();
        QVERIFY(w->MenuItem(QStringLiteral("miGroupByTime"))->isChecked());
        QCOMPARE(commands.calls, (QStringList{"FillVisitorGrid", "FillVisitorGrid"}));
    }

    // Every row starts from a window with nothing selected and names what it adds. The expected
    // names must follow the order in which enabling() gathers them: menu items, then toolbar
    // buttons with "tb " before them, then the summary's visibility.
    void enabling_data()
    {
        QTest::addColumn<bool>("chatsOnly");
        QTest::addColumn<QStringList>("visitorRow"); // empty: no row selected; else {page, referrer}
        QTest::addColumn<bool>("site");
        QTest::addColumn<ChatRow>("chat");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QStringList>("enabled");

        const QStringList none;
        const QStringList fullRow{"/shop", "http://ref.example"};
        QTest::newRow("nothing selected, no rights")
            << false << none << true << ChatRow::None << none << none;
        QTest::newRow("visitor selected with every right")
            << false << fullRow << true << ChatRow::None << QStringList{"CanInvite"}
            << QStringList{"miVisitDetail", "miSendInvite",     "miOpenReferrer",
                           "miOpenPage",    "tb miVisitDetail", "tb miSendInvite"};
        // Visit Detail needs both a selected row and a current site. Inviting and opening the
        // pages need no site.
        QTest::newRow("visitor selected without a current site")
            << false << fullRow << false << ChatRow::None << QStringList{"CanInvite"}
            << QStringList{"miSendInvite", "miOpenReferrer", "miOpenPage", "tb miSendInvite"};
        // An empty address disables its own item: the referrer goes while the page stays.
        QTest::newRow("visitor with an empty referrer, no invite right")
            << false << QStringList{"/shop", ""} << true << ChatRow::None << none
            << QStringList{"miVisitDetail", "miOpenPage", "tb miVisitDetail"};
        // Two empty strings select the heading row, whereas an empty list selects nothing. A
        // heading has no page or referrer to open, yet Visit Detail and Invite are still enabled
        // on it.
        QTest::newRow("group heading row selected")
            << false << QStringList{"", ""} << true << ChatRow::None << QStringList{"CanInvite"}
            << QStringList{"miVisitDetail", "miSendInvite", "tb miVisitDetail", "tb miSendInvite"};
        QTest::newRow("waiting chat") << false << none << true << ChatRow::Waiting << QStringList{"CanChat"}
                                      << QStringList{"miChat", "tb miChat"};
        QTest::newRow("my own chat") << false << none << true << ChatRow::Mine << QStringList{"CanChat"}
                                     << QStringList{"miChat", "tb miChat"};
        QTest::newRow("another operator's chat")
            << false << none << true << ChatRow::Others << QStringList{"CanChat"} << none;
        QTest::newRow("chat the visitor ended")
            << false << none << true << ChatRow::Finished << QStringList{"CanChat"} << none;
        QTest::newRow("waiting chat without the right")
            << false << none << true << ChatRow::Waiting << none << none;
        QTest::newRow("row of a chat no longer known")
            << false << none << true << ChatRow::Unknown << QStringList{"CanChat"} << none;
        QTest::newRow("reports and summaries")
            << false << none << true << ChatRow::None << QStringList{"CanViewReports", "CanViewSummary"}
            << QStringList{"tb miTodaySummary", "tb miChatsList", "summary shown"};
        // The settings portal needs the administrator right and a 2018 server together, as the
        // next row shows by leaving one out.
        QTest::newRow("administrator on a 2018 server")
            << false << none << true << ChatRow::None << QStringList{"Admin", "Server2018"}
            << QStringList{"miSiteProperties"};
        QTest::newRow("administrator on an older server")
            << false << none << true << ChatRow::None << QStringList{"Admin"} << none;
        // A visitor is selected and the right to invite is held, but the chats-only view leaves
        // the visitor commands off. Take Chat is expected from the menu alone, since that view's
        // toolbar has no such button.
        QTest::newRow("chats-only view") << true << fullRow << true << ChatRow::Waiting
                                         << QStringList{"CanInvite", "CanChat", "CanViewReports"}
                                         << QStringList{"miChat", "tb miChatsList"};
    }
    void enabling()
    {
        QFETCH(bool, chatsOnly);
        QFETCH(QStringList, visitorRow);
        QFETCH(bool, site);
        QFETCH(ChatRow, chat);
        QFETCH(QStringList, rights);
        QFETCH(QStringList, enabled);
        auto &g = *modGlobals::Globals;
        // Stands for this operator's own connection, so that a chat talking to 77 is mine and one
        // talking to 12 is somebody else's.
        g.MyConnection = 77;
        for (const QString &right : rights) {
            // The last branch takes any name not listed before it, so Server2018 is set by
            // elimination.
            bool *flag = right == "CanInvite"        ? &g.CanInvite
                         : right == "CanChat"        ? &g.CanChat
                         : right == "CanViewReports" ? &g.CanViewReports
                         : right == "CanViewSummary" ? &g.CanViewSummary
                         : right == "Admin"          ? &g.Admin
                                                     : &g.Server2018;
            *flag = true;
        }
        if (site)
            g.CurrentSite = std::make_shared<clsSite>();
        // Done before the selections below, because ChangeView() rebuilds the toolbar and the
        // buttons must be looked up in the new one.
        if (chatsOnly) {
            g.FocusOnChats = true;
            w->ChangeView();
        }
        if (!visitorRow.isEmpty()) {
            clsVisitor visitor;
            visitor.GridKey = QStringLiteral("1:10.0.0.1");
            visitor.LastPage = visitorRow[0];
            visitor.Referer = visitorRow[1];
            w->VisitorGrid().GridModel().Grid().Update(visitor);
            // Row 0 is the group heading row, whose cells are empty; the visitor's row follows it.
            const int row = visitorRow[0].isEmpty() && visitorRow[1].isEmpty() ? 0 : 1;
            w->VisitorGrid().List()->setCurrentIndex(w->VisitorGrid().List()->model()->index(row, 0));
        }
        if (chat != ChatRow::None) {
            auto entry = std::make_shared<clsChattingVisitor>();
            entry->ChatSession.ChatUID = QStringLiteral("uid-1");
            entry->Connection = 5;
            // 0 means that nobody has taken the chat yet. A finished chat has 0 here too, so what
            // sets it apart from a waiting one is the flag on the next line.
            entry->TalkingToConnection = chat == ChatRow::Mine ? 77 : chat == ChatRow::Others ? 12 : 0;
            entry->ChatSession.IsFinishedByVisitor = chat == ChatRow::Finished;
            // Added before its row is selected, so the entry can already be found when the
            // selection changes.
            modGlobals::ChattingVisitors->Append(entry);
            auto *row = new QStandardItem(QStringLiteral("Visitor"));
            // The row is tied to its chat by the UID in the user role. "uid-gone" matches no
            // entry, as when a chat has ended while its row is still shown.
            row->setData(chat == ChatRow::Unknown ? QStringLiteral("uid-gone") : QStringLiteral("uid-1"),
                         Qt::UserRole);
            w->ListChats()->Model()->appendRow(row);
            w->ListChats()->setCurrentIndex(w->ListChats()->Model()->index(0, 0));
        }

        w->EnableMenus();

        const QStringList items{"miVisitDetail", "miSendInvite", "miOpenReferrer",
                                "miOpenPage",    "miChat",       "miSiteProperties"};
        const QStringList buttons{"miVisitDetail", "miSendInvite", "miChat", "miTodaySummary", "miChatsList"};
        QStringList actual = Marked(
            items, [this](const QString &n) { return w->MenuItem(n); }, &QAction::isEnabled);
        // In the chats-only view some of these buttons do not exist, and Marked() passes over
        // them.
        for (const QString &b : Marked(
                 buttons, [this](const QString &n) { return w->ToolButton(n); }, &QAction::isEnabled))
            actual << QStringLiteral("tb ") + b;
        // The summary item is hidden instead of disabled when the right is missing, so its
        // visibility is what counts.
        if (w->MenuItem(QStringLiteral("miShowSummary"))->isVisible())
            actual << QStringLiteral("summary shown");
        QCOMPARE(actual, enabled);
        // Items the window does not gate stay available.
        QVERIFY(w->MenuItem(QStringLiteral("miChatsList"))->isEnabled());
        QVERIFY(w->MenuItem(QStringLiteral("miCallBacks"))->isEnabled());
    }

    void commandTableRows_data()
    {
        QTest::addColumn<int>("row");
        // The row's index is passed instead of the struct, which saves declaring CommandRow as a
        // meta-type.
        for (int r = 0; r < int(std::size(kCommandRows)); ++r) {
            const CommandRow &c = kCommandRows[r];
            QTest::addRow("%s %s", c.place, c.name) << r;
        }
    }
    // Takes one command through its life: found at its place with the right caption and shortcut,
    // then checked logged out, checked logged in with everything selected, and run.
    void commandTableRows()
    {
        QFETCH(int, row);
        const CommandRow &c = kCommandRows[row];
        const QString name = QString::fromUtf8(c.name);
        // Any place other than the two toolbar names is the name of a menu.
        const bool menu = qstrcmp(c.place, "toolbar") != 0 && qstrcmp(c.place, "chats toolbar") != 0;
        auto &g = *modGlobals::Globals;
        g.SettingsPortalURL = QStringLiteral("https://portal.example/");
        if (qstrcmp(c.place, "chats toolbar") == 0) {
            // Switches the view by its own command, so the toolbar searched next is the rebuilt
            // one with the Visitors button.
            w->Commands().RunCommand(QStringLiteral("miFocusOnChats"));
            QVERIFY(g.FocusOnChats);
        }
        QAction *item = menu ? w->MenuItem(name) : w->ToolButton(name);
        QVERIFY(item);
        if (menu)
            QVERIFY(w->MenuBar()->Menu(QString::fromUtf8(c.place))->actions().contains(item));
        QCOMPARE(item->text(), QString::fromUtf8(c.caption));
        QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), QString::fromUtf8(c.shortcut));
        QCOMPARE(item->isCheckable(), c.checkable);
        // Reads the action each time it is called, so one lambda serves both before and after the
        // login.
        auto usable = [item] { return item->isEnabled() && item->isVisible(); };

        // What a menu opened before the login offers.
        w->EnableMenus();
        QCOMPARE(usable(), c.loggedOut);

        g.MyConnection = 77;
        g.CanInvite = g.CanChat = g.CanViewReports = g.CanViewSummary = g.Admin = g.Server2018 = true;
        g.CurrentSite = std::make_shared<clsSite>();
        // The chats-only view hides the visitor grid, so a visitor is selected only in the other
        // view.
        if (!g.FocusOnChats) {
            clsVisitor visitor;
            visitor.GridKey = QStringLiteral("1:10.0.0.1");
            visitor.LastPage = QStringLiteral("/shop");
            visitor.Referer = QStringLiteral("http://ref.example");
            w->VisitorGrid().GridModel().Grid().Update(visitor);
            // Row 0 is the group heading, so the visitor stands in row 1.
            w->VisitorGrid().List()->setCurrentIndex(w->VisitorGrid().List()->model()->index(1, 0));
        }
        // No operator is set on the chat, so it counts as waiting and Take Chat becomes usable.
        auto waiting = std::make_shared<clsChattingVisitor>();
        waiting->ChatSession.ChatUID = QStringLiteral("uid-1");
        modGlobals::ChattingVisitors->Append(waiting);
        auto *chatRow = new QStandardItem(QStringLiteral("Visitor"));
        chatRow->setData(QStringLiteral("uid-1"), Qt::UserRole);
        w->ListChats()->Model()->appendRow(chatRow);
        w->ListChats()->setCurrentIndex(w->ListChats()->Model()->index(0, 0));
        w->EnableMenus();
        QCOMPARE(usable(), c.loggedIn);

        if (qstrcmp(c.effect, "-") == 0)
            return;
        // The steps above may have left entries, as the switch to the chats-only view does with
        // UpdateChatsList; only what the command itself reaches is to be compared.
        commands.calls.clear();
        w->Commands().RunCommand(name);
        QStringList reached = commands.calls;
        for (const QString &command : std::as_const(sent))
            reached << QStringLiteral("sent ") + command;
        // The first character decides: an empty effect expects an empty list, any other text a
        // list of that one entry.
        QCOMPARE(reached, *c.effect ? QStringList{QString::fromUtf8(c.effect)} : QStringList{});
    }

    // A command added to the table is listed above, and every item the bars show has its command.
    void everyCommandIsListed()
    {
        QStringList table, listed, shown;
        for (const MainCommands::Command &row : MainCommands::Table()) {
            if (row.kind == MainCommands::Kind::Item || row.kind == MainCommands::Kind::Toggle)
                table << QString::fromUtf8(row.name);
        }
        for (const CommandRow &c : kCommandRows)
            listed << QString::fromUtf8(c.name);
        // miChatsList is listed for the menu and both toolbars but counts once. Sorting afterwards
        // makes the order of the two tables irrelevant.
        table.removeDuplicates();
        listed.removeDuplicates();
        table.sort();
        listed.sort();
        QCOMPARE(listed, table);

        const QList<QAction *> menus = w->MenuBar()->actions();
        for (const QAction *menu : menus) {
            // Each top-level entry must open a menu; the next line would otherwise follow a null
            // pointer.
            QVERIFY(menu->menu());
            const QList<QAction *> items = menu->menu()->actions();
            for (const QAction *item : items) {
                if (!item->isSeparator())
                    shown << item->objectName();
            }
        }
        const QList<QAction *> buttons = w->ToolbarMain()->actions();
        for (const QAction *button : buttons) {
            // Separators and spaces are left out, since they run no command.
            const auto kind = toolMain::KindOf(button);
            if (kind == toolMain::Kind::Push || kind == toolMain::Kind::Toggle)
                shown << button->objectName();
        }
        for (const QString &name : std::as_const(shown))
            QVERIFY2(table.contains(name), qPrintable(name));
    }

    void selectingARowRunsTheEnabling()
    {
        modGlobals::Globals->CurrentSite = std::make_shared<clsSite>();
        clsVisitor visitor;
        visitor.GridKey = QStringLiteral("1:10.0.0.1");
        w->VisitorGrid().GridModel().Grid().Update(visitor);
        // Adding a visitor to the grid does not enable anything; the selection on the next line
        // does.
        QVERIFY(!w->MenuItem(QStringLiteral("miVisitDetail"))->isEnabled());
        w->VisitorGrid().List()->setCurrentIndex(w->VisitorGrid().List()->model()->index(1, 0));
        QVERIFY(w->MenuItem(QStringLiteral("miVisitDetail"))->isEnabled());
        QVERIFY(w->ToolButton(QStringLiteral("miVisitDetail"))->isEnabled());
    }

    // A changed right has no effect on the items by itself. Opening the menu brings them up to
    // date, so the operator does not see an outdated one.
    void openingAMenuRunsTheEnabling()
    {
        modGlobals::Globals->CanViewSummary = false;
        w->EnableMenus();
        QVERIFY(!w->MenuItem(QStringLiteral("miShowSummary"))->isVisible());
        modGlobals::Globals->CanViewSummary = true;
        // Emitted by hand in place of a real opening, which would put a popup on the screen.
        emit w->MenuBar()->Menu(QStringLiteral("miViewMenu"))->aboutToShow();
        QVERIFY(w->MenuItem(QStringLiteral("miShowSummary"))->isVisible());
    }

    void commandsByName_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("call");
        QTest::newRow("invite") << "menu"
                                << "miSendInvite"
                                << "SendInvite";
        QTest::newRow("take chat") << "menu"
                                   << "miChat"
                                   << "StartChat";
        QTest::newRow("preferences") << "menu"
                                     << "miPreferences"
                                     << "ShowPreferences";
        QTest::newRow("summary") << "menu"
                                 << "miShowSummary"
                                 << "ShowTodaySummary";
        QTest::newRow("referrer") << "menu"
                                  << "miOpenReferrer"
                                  << "OpenReferrer";
        QTest::newRow("page") << "menu"
                              << "miOpenPage"
                              << "OpenPage";
        QTest::newRow("chats list") << "menu"
                                    << "miChatsList"
                                    << "ShowChatsList";
        QTest::newRow("settings portal") << "menu"
                                         << "miSiteProperties"
                                         << "LaunchBrowser https://portal.example/";
        // Pending call backs is an item without an action behind it, so the expected call is
        // empty.
        QTest::newRow("call backs do nothing") << "menu"
                                               << "miCallBacks"
                                               << "";
        QTest::newRow("invite button") << "toolbar"
                                       << "miSendInvite"
                                       << "SendInvite";
        QTest::newRow("take chat button") << "toolbar"
                                          << "miChat"
                                          << "StartChat";
        QTest::newRow("summary button") << "toolbar"
                                        << "miTodaySummary"
                                        << "ShowTodaySummary";
        QTest::newRow("chats list button") << "toolbar"
                                           << "miChatsList"
                                           << "ShowChatsList";
        // A toolbar spacer has a name like a button does, and running that name must reach
        // nothing.
        QTest::newRow("spacer") << "toolbar"
                                << "ToolItem3"
                                << "";
    }
    // Menu rows go through the action itself, which tests its connection to the command. Toolbar
    // rows run the name directly and need no wait, since a real click is reported only from the
    // event loop.
    void commandsByName()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, call);
        modGlobals::Globals->SettingsPortalURL = QStringLiteral("https://portal.example/");
        // The chats list window opens for the selected site only.
        modGlobals::Globals->CurrentSite = std::make_shared<clsSite>();
        if (kind == QLatin1String("menu")) {
            QAction *item = w->MenuItem(name);
            // Most of these items start disabled because nothing is selected, and a disabled
            // action ignores trigger().
            item->setEnabled(true);
            item->trigger();
        } else {
            w->Commands().RunCommand(name);
        }
        QCOMPARE(commands.calls, call.isEmpty() ? QStringList{} : QStringList{call});
        QVERIFY(sent.isEmpty());
    }

    // Opens the pane from the menu and closes it by the command's name. The detail is asked for
    // once, on opening; neither selecting the row with the pane hidden nor closing the pane adds a
    // call.
    void visitDetailToggles()
    {
        auto &g = *modGlobals::Globals;
        clsVisitor visitor;
        visitor.GridKey = QStringLiteral("1:10.0.0.1");
        w->VisitorGrid().GridModel().Grid().Update(visitor);
        w->VisitorGrid().List()->setCurrentIndex(w->VisitorGrid().List()->model()->index(1, 0));
        g.CurrentSite = std::make_shared<clsSite>();
        // Enables Visit Detail now that both a row and a site are set; without that the trigger
        // below would do nothing.
        w->EnableMenus();
        w->MenuItem(QStringLiteral("miVisitDetail"))->trigger();
        QVERIFY(g.VisitDetailVisible);
        QVERIFY(!w->VisitDetail().Page().View()->isHidden());
        QVERIFY(w->ToolButton(QStringLiteral("miVisitDetail"))->isChecked());
        QVERIFY(w->MenuItem(QStringLiteral("miVisitDetail"))->isChecked());
        QCOMPARE(commands.calls, QStringList{"ShowVisitDetail"});
        w->Commands().RunCommand(QStringLiteral("miVisitDetail"));
        QVERIFY(!g.VisitDetailVisible);
        QVERIFY(w->VisitDetail().Page().View()->isHidden());
        QVERIFY(!w->ToolButton(QStringLiteral("miVisitDetail"))->isChecked());
        QCOMPARE(commands.calls, QStringList{"ShowVisitDetail"});
    }

    // Each view keeps a width of its own: leaving the visitors view stores 1180 and takes up 800,
    // and going back restores 1180 while 800 stays stored for the next time.
    void switchingViews()
    {
        auto &g = *modGlobals::Globals;
        w->Commands().RunCommand(QStringLiteral("miFocusOnChats"));
        QVERIFY(g.FocusOnChats);
        QCOMPARE(g.WindowWidth, 1180);
        QCOMPARE(w->Content()->width(), 800);
        QCOMPARE(w->ToolbarMain()->actions().size(), 7);
        QVERIFY(!w->MenuItem(QStringLiteral("miVisitorMenu"))->isVisible());
        QVERIFY(!w->MenuItem(QStringLiteral("miGroupBy"))->isVisible());
        QVERIFY(!w->MenuItem(QStringLiteral("miVisitDetail"))->isVisible());
        QVERIFY(w->VisitorGrid().List()->isHidden());
        QVERIFY(!w->HTMLChatsList()->View()->isHidden());
        // The board runs one pixel past the edge, 231 + 570 = 801, as the grid does when it fills
        // the right side.
        QCOMPARE(w->HTMLChatsList()->View()->geometry(), QRect(231, 31, 570, 588));
        // The status marks survive; the chats-only toolbar has no Visit Detail button to mark.
        QCOMPARE(Pushed(), QStringList{"miOnline"});
        QCOMPARE(w->ToolButton(QStringLiteral("miVisitDetail")), nullptr);

        w->Commands().RunCommand(QStringLiteral("miFocusOnVisitors"));
        QVERIFY(!g.FocusOnChats);
        QCOMPARE(g.WindowWidthCf, 800);
        QCOMPARE(w->Content()->width(), 1180);
        // The rebuilt visitors toolbar has 14 items, not the 18 the window opened with, because a
        // rebuild leaves out the separators and some spacers.
        QCOMPARE(w->ToolbarMain()->actions().size(), 14);
        QVERIFY(w->MenuItem(QStringLiteral("miVisitorMenu"))->isVisible());
        QVERIFY(!w->VisitorGrid().List()->isHidden());
        QVERIFY(w->HTMLChatsList()->View()->isHidden());
        // Both switches refresh the chats list, and the visitor grid is filled again only on the
        // way back, when it is shown.
        QCOMPARE(commands.calls, (QStringList{"UpdateChatsList", "UpdateChatsList", "FillVisitorGrid"}));
    }

    // A chat the operator is in has to be ended at the server when the window closes. Quitting
    // closes the window, and the second close() must not send the command again, so exactly one is
    // expected.
    void closingRunsTheShutDownOnce()
    {
        auto own = std::make_shared<clsChattingVisitor>();
        own->Connection = 17;
        own->ChatSession.ChatUID = QStringLiteral("own");
        // Talking to this operator's own connection makes the chat one that closing must end; the
        // 17 in the command is the visitor's connection.
        own->TalkingToConnection = modGlobals::Globals->MyConnection;
        modGlobals::ChattingVisitors->Append(own);
        w->show();
        w->TheClient().Session().StartTimer.stop();
        w->MenuItem(QStringLiteral("FileQuit"))->trigger();
        QVERIFY(!w->isVisible());
        w->close();
        QCOMPARE(sent, QStringList{"@CLOSECHAT:17"});
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
