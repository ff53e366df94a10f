// Closing the main window: chats closed at the server through the chat coordination, the
// secondary windows closed in their order (and only those that are open), the geometry kept for the
// next start, the session ended, and the program ended with code 0 even when a step fails or a
// window outside the list is still open.
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <stdexcept>

#include "core/debugnotes.h"
#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/chatfixtures.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"

namespace {

// The probes have no link to the test object, so they write through this pointer. It is set by
// init() and null again after each test; a probe that closes while it is null records nothing.
QStringList *closedLog = nullptr;

// Stands in for a window of the class it is named after.
class Probe : public QWidget
{
    Q_OBJECT
public:
    // Such a window counts as visible and gets its close event like any other, but nothing appears
    // on the screen.
    Probe() { setAttribute(Qt::WA_DontShowOnScreen); }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // metaObject() is virtual, so the name is that of the derived class: "probes::WindowChats"
        // becomes "WindowChats" once everything up to the last "::" is dropped.
        QString name = QString::fromLatin1(metaObject()->className()).section(QStringLiteral("::"), -1);
        // The flag is read at the moment of closing. A test that expects the bare "closed
        // WindowChats" thereby also checks that the flag was cleared before the window was closed.
        if (modGlobals::Globals->ChatWindowActive)
            name += QStringLiteral(" while the chat window flag was set");
        if (closedLog)
            *closedLog << QStringLiteral("closed ") + name;
        QWidget::closeEvent(event);
    }
};

} // namespace

namespace probes {
// The probes carry the class names that the closing sequence looks for, and their own namespace
// keeps them apart from the real classes. Each needs its own Q_OBJECT: without it metaObject()
// would report the base class, and the window would not be found by its name.
class WindowChats : public Probe
{
    Q_OBJECT
};
class WindowInvite : public Probe
{
    Q_OBJECT
};
class WindowAbout : public Probe
{
    Q_OBJECT
};
class WindowNewCanned : public Probe
{
    Q_OBJECT
};
class WindowDebug : public Probe
{
    Q_OBJECT
};
class WindowChatsList : public Probe
{
    Q_OBJECT
};
} // namespace probes

namespace {

// The window comes back hidden and belongs to the caller, who has to show it before it counts as
// open. A name not listed here gives null, so a new probe class also needs a branch.
std::unique_ptr<QWidget> makeProbe(const QString &name)
{
    std::unique_ptr<QWidget> w;
    if (name == QLatin1String("WindowChats"))
        w = std::make_unique<probes::WindowChats>();
    else if (name == QLatin1String("WindowInvite"))
        w = std::make_unique<probes::WindowInvite>();
    else if (name == QLatin1String("WindowAbout"))
        w = std::make_unique<probes::WindowAbout>();
    else if (name == QLatin1String("WindowNewCanned"))
        w = std::make_unique<probes::WindowNewCanned>();
    else if (name == QLatin1String("WindowDebug"))
        w = std::make_unique<probes::WindowDebug>();
    else if (name == QLatin1String("WindowChatsList"))
        w = std::make_unique<probes::WindowChatsList>();
    return w;
}

struct Geometry
{
    int top, left, height, width, widthCf;
};

// Counts top-level windows only, and leaves out those that exist but are hidden, so a window made
// and shown during the closing would change the number.
int visibleWindows()
{
    int n = 0;
    for (const QWidget *w : QApplication::topLevelWidgets())
        n += w->isVisible() ? 1 : 0;
    return n;
}

// The values are matched to the members of Geometry by position, so the order here has to stay
// that of the struct: top, left, height, width, widthCf.
Geometry kept()
{
    const clsGlobals &g = *modGlobals::Globals;
    return {g.WindowTop, g.WindowLeft, g.WindowHeight, g.WindowWidth, g.WindowWidthCf};
}

} // namespace

class TestShutDown : public QObject
{
    Q_OBJECT

    QStringList events;

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        modGlobals::CreateObjects();
        events.clear();
        closedLog = &events;
    }
    void cleanup() { closedLog = nullptr; }

    void chatsClosedThenWindowsThenGeometryThenDisconnect()
    {
        FakeServer server;
        QVERIFY(server.ListenPlain());
        server.SetScript(FakeScript::FullLogin());
        LogInToFakeServer(server);

        MainWindow w;
        StartSessionPromptly(w);
        w.setGeometry(150, 120, 900, 500);
        w.show();
        QVERIFY(WaitLoggedIn(server));
        chatfixtures::addOwnAndMonitoredChats(17, 18);
        const auto chatWindow = makeProbe(QStringLiteral("WindowChats"));
        const auto invite = makeProbe(QStringLiteral("WindowInvite"));
        chatWindow->show();
        invite->show();
        modGlobals::Globals->ChatWindowActive = true;
        // Looks at the stored geometry at the very moment the connection goes down, which a check
        // after close() could not do. 150 is the left edge set above.
        connect(&w.TheClient().Session().TCP, &QAbstractSocket::stateChanged, this,
                [&](QAbstractSocket::SocketState s) {
                    if (s != QAbstractSocket::ClosingState && s != QAbstractSocket::UnconnectedState)
                        return;
                    events << (modGlobals::Globals->WindowLeft == 150
                                   ? QStringLiteral("disconnect, geometry kept")
                                   : QStringLiteral("disconnect, geometry not yet kept"));
                });

        w.close();
        // The socket can pass through both the closing and the unconnected state, and each would
        // add the same entry. Removing duplicates leaves one, without hiding a wrong order of the
        // steps.
        events.removeDuplicates();
        QCOMPARE(events,
                 (QStringList{"closed WindowChats", "closed WindowInvite", "disconnect, geometry kept"}));
        QCOMPARE(w.lblStatus()->text(), QStringLiteral("Not Connected To Brelvo"));
        // close() returns before the server has read the last commands, so the test waits for the
        // final one before it compares the list.
        QTRY_VERIFY_WITH_TIMEOUT(server.AllReceived().contains(QStringLiteral("@STOPMONITOR:18")), 5000);
        const QStringList sent = WithoutPolls(server.AllReceived());
        // Compares everything from the first closing command to the end, so any further command
        // after these two would fail the test. The own chat 17 is closed, while for the monitored
        // chat 18 only the monitoring stops.
        QCOMPARE(sent.mid(sent.indexOf(QStringLiteral("@CLOSECHAT:17"))),
                 (QStringList{"@CLOSECHAT:17", "@STOPMONITOR:18"}));
        QVERIFY(sent.filter(QStringLiteral("@LEAVE")).isEmpty());

        // A second close changes nothing.
        events.clear();
        w.close();
        QVERIFY(events.isEmpty());
    }

    void geometry_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<bool>("chatsOnly");
        QTest::addColumn<QList<int>>("expected"); // top, left, height, width, width in the chats-only view
        // The stored values start as 1 to 5, so a field that was not written keeps its number. The
        // visitors view writes 900 as the width and leaves 5 in the last place; the chats-only
        // view writes 900 in the last place and leaves 4 as the width.
        QTest::newRow("visitors view") << false << false << QList<int>{120, 150, 500, 900, 5};
        QTest::newRow("chats-only view") << false << true << QList<int>{120, 150, 500, 4, 900};
        QTest::newRow("full screen: nothing written") << true << false << QList<int>{1, 2, 3, 4, 5};
    }
    void geometry()
    {
        QFETCH(bool, fullScreen);
        QFETCH(bool, chatsOnly);
        QFETCH(QList<int>, expected);
        MainWindow w;
        w.TheClient().Session().StartTimer.stop();
        // The content area's size is kept, not the window's with its menu bar and toolbar.
        w.setGeometry(QRect(QPoint(150, 120), w.size()));
        w.ResizeContent(QSize(900, 500));
        if (fullScreen)
            w.showFullScreen();
        else
            w.show();
        // Stopped once more after the window is shown, so that a timer started by the showing
        // cannot begin a session in the middle of the test.
        w.TheClient().Session().StartTimer.stop();
        auto &g = *modGlobals::Globals;
        // Set only after the window is shown, so nothing done while it opens can overwrite these
        // values before close() is tested.
        g.WindowTop = 1;
        g.WindowLeft = 2;
        g.WindowHeight = 3;
        g.WindowWidth = 4;
        g.WindowWidthCf = 5;
        g.FocusOnChats = chatsOnly;
        w.close();
        const Geometry k = kept();
        QCOMPARE((QList<int>{k.top, k.left, k.height, k.width, k.widthCf}), expected);
    }

    void onlyOpenListedWindowsAreClosed_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<bool>("debugMode");
        QTest::addColumn<QStringList>("closed");
        using L = QStringList;
        QTest::newRow("none open: none made, none closed") << L{} << false << L{};
        QTest::newRow("in the sequence's order, whatever the order they opened in")
            << L{"WindowNewCanned", "WindowAbout", "WindowChats", "WindowInvite"} << false
            << L{"closed WindowChats", "closed WindowInvite", "closed WindowAbout", "closed WindowNewCanned"};
        QTest::newRow("a window not listed is left to the end of the program")
            << L{"WindowChatsList"} << false << L{};
        QTest::newRow("debug window, setting on: closed last")
            << L{"WindowDebug", "WindowAbout"} << true << L{"closed WindowAbout", "closed WindowDebug"};
        QTest::newRow("debug window, setting off: untouched") << L{"WindowDebug"} << false << L{};
    }
    void onlyOpenListedWindowsAreClosed()
    {
        QFETCH(QStringList, open);
        QFETCH(bool, debugMode);
        QFETCH(QStringList, closed);
        MainWindow w;
        w.TheClient().Session().StartTimer.stop();
        w.show();
        w.TheClient().Session().StartTimer.stop();
        std::vector<std::unique_ptr<QWidget>> windows;
        for (const QString &name : open) {
            windows.push_back(makeProbe(name));
            windows.back()->show();
        }
        // Makes sure first that the probes are recognised as open by their names; otherwise the
        // rows that expect nothing to be closed would pass for the wrong reason.
        for (const QString &name : open)
            QVERIFY(MainWindow::WindowOpen(name));
        QVERIFY(!MainWindow::WindowOpen(QStringLiteral("WindowPreferences")));
        modGlobals::Globals->DebugMode = debugMode;
        const int before = visibleWindows();
        w.close();
        // Takes off one for the main window and one for each closed probe. With only
        // WindowChatsList open, two windows are visible before and one has to remain.
        QCOMPARE(events, closed);
        // Nothing was opened on the way; the main window and the closed ones are gone.
        QCOMPARE(visibleWindows(), before - 1 - int(closed.size()));
        modGlobals::Globals->DebugMode = false;
    }

    void aFailingStepDoesNotStopTheRest()
    {
        // Stands in for the chat coordination and fails in the step that comes before the windows
        // are closed. It is declared before the main window, which is given a reference to it, and
        // so outlives it.
        class FailingChats : public Client
        {
        public:
            void CloseAllChats(bool) override { throw std::runtime_error("chats gone wrong"); }
        } failing;
        MainWindow w(failing);
        w.TheClient().Session().StartTimer.stop();
        w.setGeometry(150, 120, 900, 500);
        w.show();
        w.TheClient().Session().StartTimer.stop();
        const auto invite = makeProbe(QStringLiteral("WindowInvite"));
        invite->show();
        // A value the window does not have, so that finding 150 afterwards proves the geometry was
        // written despite the failed step.
        modGlobals::Globals->WindowLeft = 1;
        DebugNotes::Clear();

        w.close();
        QCOMPARE(events, QStringList{"closed WindowInvite"});
        QCOMPARE(modGlobals::Globals->WindowLeft, 150);
        QCOMPARE(w.lblStatus()->text(), QStringLiteral("Not Connected To Brelvo"));
        QVERIFY(DebugNotes::Recent().join(QLatin1Char('\n')).contains(QStringLiteral("chats gone wrong")));
    }

    // Last: it ends the event loop as the program's end would.
    void theProgramEndsWithCodeZeroWhateverIsStillOpen()
    {
        QApplication::setQuitOnLastWindowClosed(true);
        auto w = std::make_unique<MainWindow>();
        w->TheClient().Session().StartTimer.stop();
        w->show();
        w->TheClient().Session().StartTimer.stop();
        // This class is not in the closing sequence, so the probe is still open when the main
        // window has closed, and only the end of the program can close it.
        const auto history = makeProbe(QStringLiteral("WindowChatsList"));
        history->show();

        QEventLoop loop;
        // The close has to happen inside the running loop, because an order to quit given before
        // exec() would have no loop to end.
        QTimer::singleShot(0, w.get(), [&w] { w->close(); });
        // If the program does not end by itself, the loop stops after five seconds with 99, so the
        // comparison with 0 fails instead of the test hanging.
        QTimer::singleShot(5000, &loop, [&loop] { loop.exit(99); });
        QCOMPARE(loop.exec(), 0);
        QVERIFY(!history->isVisible());
        QCOMPARE(events, QStringList{"closed WindowChatsList"});
        QApplication::setQuitOnLastWindowClosed(false);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestShutDown)
#include "test_shutdown.moc"
