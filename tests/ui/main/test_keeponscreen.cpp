// Every window opens inside the available area of its screen, sized down where it is larger, on a
// desktop of two screens: a small 1024×600 one, where windows without a parent open, and to its
// right a 1400×900 one. A window manager frames every window with a title bar and thin borders; it
// is the whole frame, title bar included, that stays on the screen.
#include <QApplication>
#include <QPushButton>
#include <QScreen>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/screens.h"
#include "support/testmain.h"
#include "support/windowopenings.h"
#include "ui/canned/windownewcanned.h"
#include "ui/canned/windowsuggestedcanned.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"
#include "ui/common/widgethelpers.h"
#include "ui/dialogs/windowentertext.h"
#include "ui/dialogs/windowselectskill.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/history/windowtodaysummary.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"
#include "ui/main/windowabout.h"
#include "ui/main/windowdebug.h"
#include "ui/settings/windowchangepassword.h"
#include "ui/settings/windowconnect.h"
#include "ui/settings/windowpreferences.h"
#include "ui/tickets/windowaddticket.h"

namespace {

const QRect kSmall(QPoint(0, 0), brelvo_test::kSmallScreen);
const QRect kLarge(QPoint(kSmall.right() + 1, 0), brelvo_test::kLargeScreen);

QScreen *ScreenWith(const QRect &geometry)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry() == geometry)
            return screen;
    }
    return nullptr;
}

// The frame the window manager puts around every window: the platform reports it.
const QMargins kFrame(4, 28, 4, 4);

QMargins ReportedFrame(const QWidget *window)
{
    const Qt::WindowType type = window->windowType();
    if ((type != Qt::Window && type != Qt::Dialog) || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    return kFrame;
}

// The window's client area with the frame around it.
QRect Framed(const QWidget *window)
{
    return window->geometry().marginsAdded(ReportedFrame(window));
}

bool OnOneScreen(const QWidget *window)
{
    const QRect frame = Framed(window);
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    return screen && screen->availableGeometry().contains(frame);
}

QString Describe(const QWidget *window)
{
    QString where;
    QDebug(&where) << "frame" << Framed(window);
    return where;
}

const std::vector<WindowOpening> &Openings()
{
    static const std::vector<WindowOpening> openings = [] {
        std::vector<WindowOpening> all = CommonWindowOpenings();
        all.insert(all.begin() + 2, {"suggested responses", [](QWidget *anchor) {
                                         return &WindowSuggestedCanned::Open(anchor, nullptr);
                                     }});
        return all;
    }();
    return openings;
}

} // namespace

class TestKeepOnScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> anchor;

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QVERIFY(ScreenWith(kSmall));
        QVERIFY(ScreenWith(kLarge));
        modGlobals::SetFrameReader(ReportedFrame);
    }

    void cleanupTestCase() { modGlobals::SetFrameReader({}); }

    void init() { modGlobals::CreateObjects(); }

    void cleanup()
    {
        anchor.reset();
        for (QWidget *window : QApplication::topLevelWidgets())
            window->close();
        DeleteSingleWindows();
    }

    void fitInside_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("fitted");
        const QRect screen(0, 0, 1400, 900);
        QTest::newRow("inside stays") << QRect(100, 100, 600, 400) << screen << QRect(100, 100, 600, 400);
        QTest::newRow("past the right edge")
            << QRect(1000, 100, 600, 400) << screen << QRect(800, 100, 600, 400);
        QTest::newRow("past the bottom") << QRect(200, 700, 600, 400) << screen << QRect(200, 500, 600, 400);
        QTest::newRow("left of and above") << QRect(-50, -20, 600, 400) << screen << QRect(0, 0, 600, 400);
        QTest::newRow("taller than the screen")
            << QRect(200, 200, 600, 1000) << screen << QRect(200, 0, 600, 900);
        QTest::newRow("larger both ways") << QRect(-10, 30, 1500, 1000) << screen << QRect(0, 0, 1400, 900);
        QTest::newRow("screen with a panel, to the right")
            << QRect(1300, 0, 600, 400) << QRect(1400, 32, 1024, 736) << QRect(1400, 32, 600, 400);
        QTest::newRow("no area: left alone") << QRect(5, 5, 10, 10) << QRect() << QRect(5, 5, 10, 10);
    }

    void fitInside()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, available);
        QFETCH(QRect, fitted);
        QCOMPARE(modGlobals::FitInside(frame, available), fitted);
    }

    // A window widened for its lists grows by what they lack as far as its screen has room for its
    // frame, moving left where its right edge would pass the screen's, and never narrows, not even
    // one wider than its screen.
    void widenedWithinTheScreen_data()
    {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<int>("more");
        QTest::addColumn<QRect>("widened");
        const QRect client(kLarge.left() + 100, 100, 600, 400);
        // The room between the frame's right edge and the screen's.
        const int room = kLarge.right() - client.marginsAdded(kFrame).right();
        QTest::newRow("room beside it") << client << 200 << client.adjusted(0, 0, 200, 0);
        QTest::newRow("to the screen's edge") << client << room << client.adjusted(0, 0, room, 0);
        QTest::newRow("a pixel past it") << client << room + 1 << client.adjusted(-1, 0, room, 0);
        QTest::newRow("wider than the screen")
            << client << 5000
            << QRect(kLarge.left() + kFrame.left(), client.top(),
                     kLarge.width() - kFrame.left() - kFrame.right(), client.height());
        QTest::newRow("nothing lacking") << client << 0 << client;
        QTest::newRow("room to spare") << client << -200 << client;
        QTest::newRow("maximised") << QRect() << 200 << QRect();
        // Across two screens, as the operator may have made it: fitting it to one would narrow it.
        QTest::newRow("wider than the screen already")
            << QRect(kLarge.left() - 300, 100, kLarge.width() + 200, 400) << 100
            << QRect(kLarge.left() - 300, 100, kLarge.width() + 200, 400);
        QTest::newRow("already as wide as the screen")
            << QRect(kLarge.left() + kFrame.left(), 100, kLarge.width() - kFrame.left() - kFrame.right(), 400)
            << 100
            << QRect(kLarge.left() + kFrame.left(), 100, kLarge.width() - kFrame.left() - kFrame.right(),
                     400);
    }

    void widenedWithinTheScreen()
    {
        QFETCH(QRect, client);
        QFETCH(int, more);
        QFETCH(QRect, widened);
        anchor = std::make_unique<QWidget>();
        // A null rectangle: maximised on the large screen, where it stays as it is.
        anchor->setGeometry(client.isNull() ? QRect(kLarge.left() + 100, 100, 600, 400) : client);
        if (client.isNull())
            anchor->showMaximized();
        else
            anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));
        const QRect before = anchor->geometry();
        QVERIFY(client.isNull() || before == client);
        modGlobals::WidenOnScreen(anchor.get(), more);
        QTRY_COMPARE(anchor->geometry(), widened.isNull() ? before : widened);
    }

    // Each window opens within a window in the far corner of a screen, or at its top, where placing
    // it by its own rules alone would leave part of it, or its title bar, past the edges.
    void windowsOpenInsideTheScreen_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QRect>("corner");
        for (int i = 0; i < int(Openings().size()); ++i) {
            QTest::addRow("%s, small screen", Openings()[size_t(i)].name)
                << i << QRect(kSmall.right() - 250, kSmall.bottom() - 150, 400, 300);
            QTest::addRow("%s, large screen", Openings()[size_t(i)].name)
                << i << QRect(kLarge.right() - 250, kLarge.bottom() - 150, 400, 300);
            QTest::addRow("%s, top of the small screen", Openings()[size_t(i)].name)
                << i << QRect(kSmall.left(), kSmall.top(), 400, 300);
        }
    }

    void windowsOpenInsideTheScreen()
    {
        QFETCH(int, index);
        QFETCH(QRect, corner);
        anchor = std::make_unique<QWidget>();
        anchor->setGeometry(corner);
        anchor->show();
        QVERIFY(QTest::qWaitForWindowExposed(anchor.get()));

        QPointer<QWidget> window = Openings()[size_t(index)].open(anchor.get());
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QTRY_VERIFY2(OnOneScreen(window), qPrintable(Describe(window)));
        // The buttons along the far edges are in reach.
        const QList<QPushButton *> buttons = window->findChildren<QPushButton *>();
        for (const QPushButton *button : buttons) {
            if (!button->isVisibleTo(window))
                continue;
            const QRect at(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(QGuiApplication::screenAt(Framed(window).center())->availableGeometry().contains(at),
                     qPrintable(button->text()));
        }
    }

    // A window that was kept on the screen is kept again when it opens once more.
    void openedAgainAfterBeingMovedOff()
    {
        WindowDebug *debug = WindowDebug::Instance();
        QTRY_VERIFY(OnOneScreen(debug));
        debug->hide();
        debug->move(kSmall.right() - 20, kSmall.bottom() - 20);
        debug->show();
        QTRY_VERIFY2(OnOneScreen(debug), qPrintable(Describe(debug)));
    }

    void mainWindowAtItsStoredPosition_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("screen");
        // The first start's defaults: wider and taller than the small screen; on the large one,
        // with the menu and toolbar, they reach below it.
        QTest::newRow("first start") << QRect(200, 200, 1180, 620) << kSmall;
        QTest::newRow("first start, large screen") << QRect(1224, 200, 1180, 620) << kLarge;
        QTest::newRow("stored below the screen") << QRect(1100, 700, 900, 500) << kLarge;
        QTest::newRow("stored left of the screen") << QRect(-600, 50, 800, 400) << kSmall;
        QTest::newRow("on a screen that is gone: the nearest") << QRect(5000, 3000, 800, 400) << kLarge;
    }

    void mainWindowAtItsStoredPosition()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, screen);
        auto &g = *modGlobals::Globals;
        g.WindowLeft = stored.left();
        g.WindowTop = stored.top();
        g.WindowWidth = stored.width();
        g.WindowHeight = stored.height();
        AppShell shell;
        shell.OpenMainWindow();
        MainWindow &main = *shell.Window();
        main.TheClient().Session().StartTimer.stop();
        QTRY_VERIFY2(ScreenWith(screen)->availableGeometry().contains(Framed(&main)),
                     qPrintable(Describe(&main)));
        // Where it fits, it keeps the size it was stored with.
        if (stored.width() < screen.width() - 50)
            QCOMPARE(main.Content()->width(), stored.width());
        main.close();
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    // Two screens of known sizes, side by side.
    if (!brelvo_test::UseScreens(scratch, {{"small", kSmall}, {"large", kLarge}}))
        return 1;
    QApplication app(argc, argv);
    TestKeepOnScreen tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_keeponscreen.moc"
