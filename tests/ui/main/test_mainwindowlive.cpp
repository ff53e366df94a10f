// The main window against the fake server: the whole opening of a session fills the sites list,
// the visitor grid and the operators list, and the operator's status goes out on the wire.
// With BRELVO_SCREENSHOT set to a file name, the filled window is saved there (the README's picture).
#include <QApplication>
#include <QLabel>
#include <QToolBar>

#include <functional>

#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "session/framing.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/listbox.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/mainwindow.h"

namespace {

// Builds tab-separated site, visitor and operator records, plays them to a real MainWindow through
// a scripted local server, and compares the text of the window's lists with them. ESC separates
// records that share one command. Each test first recreates the global models, then sets the
// server's script, the login settings and the window, in that order, because the window's session
// reads what came before it. The first test checks the final contents and a status click; the
// second counts paints of the grid while three visitors change page.
const QString ESC = QString(QChar(27));

// Fields are told apart by position alone, so an empty one still has to leave its tab.
QString join(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

// Yields 23 fields. The key is "1:" plus the address, which ties the visitor to site 1 and is what
// VisitorFromKey is later given. The page is field 9 and the flags are field 14, one letter per
// flag. The address also forms the host name the grid shows.
QString visitor(const QString &ip, const QString &page, const QString &friendly, const QString &browser,
                const QString &country, const QString &referrer,
                const QString &flags = QString(15, QLatin1Char('n')))
{
    return join({QStringLiteral("1:") + ip,
                 "41",
                 "2",
                 "0",
                 "4",
                 "200",
                 ip + QStringLiteral(".dsl.example.net"),
                 "example.net",
                 "",
                 page,
                 "",
                 "2026-12-14 09:12:40",
                 browser,
                 "Windows",
                 flags,
                 friendly,
                 "",
                 "",
                 "",
                 country,
                 referrer,
                 "2026-12-14 09:02:05",
                 "0"});
}

// Sets three of twelve fields and leaves the others empty, so operatorRecord(8, "Kari", 1) gives
// 8, two tabs, Kari, two tabs, 1 and seven closing tabs.
QString operatorRecord(int connection, const QString &name, int status)
{
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    f[4] = QString::number(status);
    return join(f);
}

QStringList siteFields(const QString &key, const QString &name)
{
    QStringList site(30);
    site[0] = key;
    site[1] = name;
    site[2] = QStringLiteral("shop.example");
    return site;
}

// A fresh set of models, the grid grouped by page.
clsGlobals &freshGlobals()
{
    // Must come before Globals is dereferenced, and gives each test models without the previous
    // test's sites and visitors.
    modGlobals::CreateObjects();
    clsGlobals &g = *modGlobals::Globals;
    g.AppName = QStringLiteral("Brelvo");
    g.CurrentGroupBy = 4;
    return g;
}

// Reads the column from top to bottom, group headings included, so a comparison checks the order
// as well as the text.
QStringList cells(ListBox *list, int column)
{
    QStringList out;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        out << list->Cell(row, column);
    return out;
}

// Counts the paints of a widget, and those that showed a burst half applied.
class BurstPaints : public QObject
{
public:
    // Must be set before the filter is installed: calling an empty std::function throws.
    std::function<bool()> halfApplied;
    int count = 0;
    int halfway = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // The filter runs before the widget handles the event, so the predicate sees the visitor
        // data as it stands just before the drawing. Returning false below lets the paint go
        // ahead.
        if (event->type() == QEvent::Paint) {
            ++count;
            if (halfApplied())
                ++halfway;
        }
        return false;
    }
};

} // namespace

class TestMainWindowLive : public QObject
{
    Q_OBJECT

private slots:
    // Each test closes its window, which by default would ask the application to quit while later
    // tests still need the event loop.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void sessionFillsTheWindowAndStatusGoesOut()
    {
        clsGlobals &g = freshGlobals();
        const QStringList site = siteFields(QStringLiteral("1"), QStringLiteral("Garden Shop"));
        QStringList blog = site;
        blog[0] = QStringLiteral("2");
        blog[1] = QStringLiteral("Garden Blog");
        // This field is what makes the sites list add "(Paused)" to the name.
        blog[5] = QStringLiteral("Y");
        const QStringList visitors{visitor("198.51.100.7", "/roses/climbing", "Ann Berg", "Firefox",
                                           "Norway - Oslo", "https://search.example/?q=roses"),
                                   visitor("203.0.113.21", "/roses/climbing", "", "Chrome", "Sweden", ""),
                                   visitor("192.0.2.44", "/tools/shears", "", "Safari", "Denmark - Aarhus",
                                           "http://forum.example/t/12", "nnnnnynnnnnnnnn"),
                                   visitor("198.51.100.90", "/checkout", "Bo Lind", "Edge", "Finland", "")};

        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript script = FakeScript::FullLogin();
        // Both site records answer the single request for site 1. The fourth visitor is held back
        // until the client asks for events, so it arrives as a live event and not in the first
        // list.
        script.Expect(QStringLiteral("@GETSD:1"))
            .Send(QStringLiteral("@SD:") + join(site))
            .Send(QStringLiteral("@SD:") + join(blog))
            .Send(QStringLiteral("@CLIENTS:") + operatorRecord(7, "Me", 0) + ESC +
                  operatorRecord(8, "Kari", 1) + ESC + operatorRecord(9, "Lars", 0))
            .Send(QStringLiteral("@CV:") + visitors.mid(0, 3).join(ESC))
            .Expect(QStringLiteral("@STARTEVENTS"))
            .Send(QStringLiteral("@EV:") + visitors[3]);
        server.SetScript(script);

        LogInToFakeServer(server);

        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();

        QVERIFY(WaitLoggedIn(server));
        // Three page headings and four visitors make seven rows. The first list alone gives only
        // five, two headings and three visitors, so seven also means that the live event, sent
        // last, has arrived and the checks below need no waiting.
        QTRY_COMPARE_WITH_TIMEOUT(w.VisitorGrid().List()->model()->rowCount(), 7, 10000);
        QCOMPARE(cells(w.Sites().List(), 0), (QStringList{"Garden Shop", "Garden Blog (Paused)"}));
        QCOMPARE(cells(w.Sites().List(), 1), (QStringList{"4", ""}));
        QCOMPARE(g.CurrentSite, modGlobals::Sites->SiteFromKey(QStringLiteral("1")));
        QCOMPARE(cells(w.VisitorGrid().List(), 0),
                 (QStringList{"/roses/climbing", "(Ann Berg) 198.51.100.7.dsl.example.net",
                              "203.0.113.21.dsl.example.net", "/tools/shears", "192.0.2.44.dsl.example.net",
                              "/checkout", "(Bo Lind) 198.51.100.90.dsl.example.net"}));
        QCOMPARE(cells(w.Operators().List(), 0),
                 (QStringList{"Me (On Line)", "Kari (Busy)", "Lars (On Line)"}));
        // Status 0 counts as available and 1 does not: Me and Lars make two of three.
        QCOMPARE(w.Operators().Caption()->text(), QStringLiteral("Operators 3 Available 2"));

        // Row 0 is a page heading; row 1 is the first visitor.
        w.VisitorGrid().List()->setCurrentIndex(w.VisitorGrid().List()->model()->index(1, 0));
        if (const QString file = qEnvironmentVariable("BRELVO_SCREENSHOT"); !file.isEmpty()) {
            QTest::qWait(300);
            QVERIFY(w.grab().save(file));
        }

        // The operator chooses Away on the toolbar.
        QWidget *away = w.ToolbarMain()->widgetForAction(w.ToolButton(QStringLiteral("miAway")));
        // widgetForAction returns null when the action is not on the toolbar, and the click needs
        // a real widget.
        QVERIFY(away);
        QTest::mouseClick(away, Qt::LeftButton);
        QTRY_VERIFY(server.AllReceived().contains(QStringLiteral("@STATUS:3")));
        QCOMPARE(g.MyStatus, 3);
        QVERIFY(w.ToolButton(QStringLiteral("miAway"))->isChecked());
        QVERIFY(!w.ToolButton(QStringLiteral("miOnline"))->isChecked());

        w.close();
        // Compared without a retry: the lists have to be empty by the time close() returns.
        QCOMPARE(w.VisitorGrid().List()->model()->rowCount(), 0);
        QCOMPARE(w.Sites().List()->model()->rowCount(), 0);
    }

    // A burst whose middle frame waits on the wire for longer than the grid's pause before it
    // paints: the grid does not paint the burst half applied while the frame's first part sits in
    // the session.
    void burstPaintsOnceItsFramesHaveArrived()
    {
        freshGlobals();
        const QStringList site = siteFields(QStringLiteral("1"), QStringLiteral("Garden Shop"));
        const QStringList ips{"198.51.100.7", "203.0.113.21", "192.0.2.44"};
        QStringList arrive, move;
        for (const QString &ip : ips) {
            arrive << visitor(ip, "/roses", "", "Firefox", "Norway", "");
            move << QStringLiteral("@EV:") + visitor(ip, "/tools", "", "Firefox", "Norway", "");
        }
        // Two writes 30 ms apart, the first ending inside the second frame.
        const int chunk = int(Framing::EncodeCommand(move[0], true).size() +
                              Framing::EncodeCommand(move[1], true).size() / 2);

        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript script = FakeScript::FullLogin();
        // The pause leaves the test time to see the first list and install its paint filter before
        // the moves arrive.
        script.Expect(QStringLiteral("@GETSD:1"))
            .Send(QStringLiteral("@SD:") + join(site))
            .Send(QStringLiteral("@CV:") + arrive.join(ESC))
            .Expect(QStringLiteral("@STARTEVENTS"))
            .Pause(300)
            .Send(move, chunk, 30);
        server.SetScript(script);
        LogInToFakeServer(server);
        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        // A window that is not exposed gets no paint events, and there would be nothing to count.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(WaitLoggedIn(server));
        // One page heading and three visitors.
        QTRY_COMPARE_WITH_TIMEOUT(w.VisitorGrid().List()->model()->rowCount(), 4, 10000);

        const auto page = [](const QString &ip) {
            const auto v = modGlobals::Visitors->VisitorFromKey(QStringLiteral("1:") + ip);
            return v ? v->LastPage.toString() : QString();
        };
        BurstPaints paints;
        // The moves are sent in the order of ips, so the first visitor on the new page with the
        // last still on the old one means the burst is partly applied.
        paints.halfApplied = [&] { return page(ips[0]) == "/tools" && page(ips[2]) != "/tools"; };
        w.VisitorGrid().List()->viewport()->installEventFilter(&paints);
        QTRY_COMPARE_WITH_TIMEOUT(page(ips[2]), QStringLiteral("/tools"), 10000);
        // Without at least one paint seen, the zero below would prove nothing.
        QTRY_VERIFY(paints.count > 0);
        QCOMPARE(paints.halfway, 0);
        // The predicate refers to locals of this test, so it is detached before closing the window
        // changes the models.
        w.VisitorGrid().List()->viewport()->removeEventFilter(&paints);
        w.close();
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
BRELVO_WIDGET_TEST_MAIN(TestMainWindowLive)
#include "test_mainwindowlive.moc"
