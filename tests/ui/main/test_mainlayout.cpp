// Where the main window puts its panes for a window size and the view switches, at the desktop's
// default font and at a larger one (a desktop set to 12 points widens the left column, and the panes
// right of it give up the room), how the left column makes room for the sites' names up to a third
// of the window, and how the visit-detail splitter follows the mouse.
#include <QApplication>
#include <QLabel>
#include <QScrollBar>

#include <optional>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/desktopfont.h"
#include "support/records.h"
#include "support/screens.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/sitespanel.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/mainwindow.h"

class TestMainLayout : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;
    // Held in an optional so that each Open() starts a new font setting. As the member declared
    // last it would be destroyed before the window, so cleanup() resets the two by hand in the
    // other order.
    std::optional<DesktopFont> desktopFont;

    // Builds the window in the state a test asks for. The three settings go in after
    // SetupWindow(), because the opening hides the visit-detail pane whatever the setting said,
    // and ShowHideVisitDetail() then lays the panes out from them. A points of 0 keeps the
    // desktop's default font.
    void Open(int width, int height, int splitter, bool paneShown, bool chatsDocked, int points = 0)
    {
        desktopFont.emplace(points);
        modGlobals::CreateObjects();
        w = std::make_unique<MainWindow>();
        w->ResizeContent(QSize(width, height));
        w->SetupWindow();
        auto &g = *modGlobals::Globals;
        g.VisitDetailWidth = splitter;
        g.VisitDetailVisible = paneShown;
        g.ChatListVisible = chatsDocked;
        w->ShowHideVisitDetail();
    }

private Q_SLOTS:
    // Qt Test runs this after each data row as well as after each plain test, so no window or font
    // setting reaches the next one. The window goes first and never outlives the font it was made
    // under.
    void cleanup()
    {
        w.reset();
        desktopFont.reset();
    }

    void frames_data()
    {
        QTest::addColumn<QSize>("content");
        QTest::addColumn<int>("splitter");
        QTest::addColumn<bool>("paneShown");
        QTest::addColumn<bool>("chatsDocked");
        QTest::addColumn<QRect>("grid");
        QTest::addColumn<QRect>("line");
        QTest::addColumn<QRect>("pane");
        QTest::addColumn<QRect>("chats");    // empty: not checked
        QTest::addColumn<int>("points");     // 0: the desktop's default font
        QTest::addColumn<bool>("whileOpen"); // the font is set once the window is made

        const QSize standard(1180, 620);
        for (const FontCase &font : kFontCases) {
            // The font's name is added to the row's name, which keeps the names apart when the
            // same layout is repeated for the next font case.
            const auto row = [&font](const char *name) -> QTestData & {
                return QTest::addRow("%s%s", name, font.name);
            };
            // The frames join without a gap: the grid ends at 231 + 569 = 800, the line takes that
            // one pixel, and the pane runs from 801 to 801 + 379 = 1180, the window's width.
            row("pane shown") << standard << 800 << true << false << QRect(231, 31, 569, 588)
                              << QRect(800, 31, 1, 588) << QRect(801, 31, 379, 588) << QRect() << font.points
                              << font.whileOpen;
            // Docked chats shorten the upper panes: these end at 31 + 449 = 480, the separator
            // takes that pixel row, and the chats list fills 481 + 139 = 620.
            row("pane shown, chats docked")
                << standard << 800 << true << true << QRect(231, 31, 569, 449) << QRect(800, 31, 1, 449)
                << QRect(801, 31, 379, 449) << QRect(231, 481, 950, 139) << font.points << font.whileOpen;
            // 231 + 950 = 1181, one more than the width of 1180. The line keeps its place at 800
            // although the pane is hidden.
            row("pane hidden: grid one pixel past the edge")
                << standard << 800 << false << false << QRect(231, 31, 950, 588) << QRect(800, 31, 1, 588)
                << QRect() << QRect() << font.points << font.whileOpen;
            row("pane hidden, chats docked")
                << standard << 800 << false << true << QRect(231, 31, 950, 449) << QRect(800, 31, 1, 449)
                << QRect() << QRect(231, 481, 950, 139) << font.points << font.whileOpen;
            // The grid still ends at the stored splitter, beyond the window's edge at 500, and the
            // pane's width stops at 0 instead of going negative.
            row("narrow window leaves the pane no width")
                << QSize(500, 620) << 800 << true << false << QRect(231, 31, 569, 588)
                << QRect(800, 31, 1, 588) << QRect(801, 31, 0, 588) << QRect() << font.points
                << font.whileOpen;
            row("narrow window, pane hidden") << QSize(500, 400) << 800 << false << true
                                              << QRect(231, 31, 270, 229) << QRect(800, 31, 1, 229) << QRect()
                                              << QRect(231, 261, 270, 139) << font.points << font.whileOpen;
            // With the splitter at 210 the grid would end before it begins at 231, so its width is
            // held at 0, while the pane takes 211 + 969 = 1180.
            row("stored splitter left of the grid")
                << standard << 210 << true << false << QRect(231, 31, 0, 588) << QRect(210, 31, 1, 588)
                << QRect(211, 31, 969, 588) << QRect() << font.points << font.whileOpen;
        }
    }
    void frames()
    {
        QFETCH(QSize, content);
        QFETCH(int, splitter);
        QFETCH(bool, paneShown);
        QFETCH(bool, chatsDocked);
        QFETCH(QRect, grid);
        QFETCH(QRect, line);
        QFETCH(QRect, pane);
        QFETCH(QRect, chats);
        QFETCH(int, points);
        QFETCH(bool, whileOpen);
        // A whileOpen row opens at the default font and changes it afterwards, so it tests that a
        // standing window lays itself out again. The other rows have the font in place before the
        // window is made.
        Open(content.width(), content.height(), splitter, paneShown, chatsDocked, whileOpen ? 0 : points);
        if (whileOpen)
            desktopFont->Set(points);
        // The rows give the frames at the usual font's left column (its right edge at 230). A larger
        // font widens it by wider; what begins right of it begins that much later and ends where it
        // did.
        const int wider = w->Sites().List()->width() - 223;
        // The widening is measured from the sites list and not predicted, so this ties it to the
        // row: the column must have grown exactly when a font size was set.
        QCOMPARE(wider > 0, points > 0);
        // Shifts a frame that begins at 231 and keeps its right edge. With wider at 20, QRect(231,
        // 31, 569, 588) becomes QRect(251, 31, 549, 588), still ending at 800. The line and the
        // pane hang on the splitter and pass through unchanged, as does an empty frame.
        const auto after = [wider](const QRect &frame) {
            return frame.left() == 231
                       ? QRect(231 + wider, frame.top(), std::max(0, frame.width() - wider), frame.height())
                       : frame;
        };
        grid = after(grid);
        chats = after(chats);
        QCOMPARE(w->Content()->size(), content);
        QCOMPARE(w->VisitorGrid().List()->geometry(), grid);
        QCOMPARE(w->VisitDetail().Splitter()->geometry(), line);
        // isNull() needs both width and height to be 0, so the pane of the narrow window, 0 wide
        // but 588 high, is still checked.
        if (!pane.isNull())
            QCOMPARE(w->VisitDetail().Page().View()->geometry(), pane);
        if (!chats.isNull()) {
            QCOMPARE(w->ListChats()->geometry(), chats);
            QCOMPARE(w->SeparatorChats()->y(), chats.y() - 1);
        }
        // The left column and the top bar follow the window's edges.
        QCOMPARE(w->Sites().List()->geometry(), QRect(7, 51, 223 + wider, 282));
        // The list ends 32 pixels above the bottom: for a height of 620 it is 227 high and 361 +
        // 227 = 588. The lower bound keeps a window under 393 pixels from asking for a negative
        // height.
        QCOMPARE(w->Operators().List()->geometry(),
                 QRect(7, 361, 223 + wider, std::max(0, content.height() - 393)));
        QCOMPARE(w->lblMessage()->geometry(), QRect(content.width() - 369, 4, 359, 20));
        QCOMPARE(w->lblStatus()->geometry(), QRect(7, 4, 281, 20));
    }

    // Does without Open(), since the view and its width have to be in the globals before the
    // window is made. The content is first sized to 900 so that the final 1180 can only have come
    // from WindowWidthCf.
    void chatsOnlyViewFillsTheRight()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->FocusOnChats = true;
        modGlobals::Globals->WindowWidthCf = 1180;
        w = std::make_unique<MainWindow>();
        w->ResizeContent(QSize(900, 620));
        w->SetupWindow();
        QCOMPARE(w->Content()->size(), QSize(1180, 620));
        QCOMPARE(w->HTMLChatsList()->View()->geometry(), QRect(231, 31, 950, 588));
        QVERIFY(!w->HTMLChatsList()->View()->isHidden());
        // The window is never shown here, so isVisible() would be false for all its panes;
        // isHidden() tells each pane's own state.
        for (QWidget *hidden :
             {static_cast<QWidget *>(w->VisitorGrid().List()), w->VisitDetail().Splitter(),
              static_cast<QWidget *>(w->VisitDetail().Page().View()), static_cast<QWidget *>(w->ListChats())})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
    }

    // Narrowing the window costs the pane its width and leaves the grid alone: 801 + 199 = 1000.
    // The stored splitter position must not be rewritten by a resize.
    void resizingKeepsTheSplitter()
    {
        Open(1180, 620, 800, true, false);
        w->ResizeContent(QSize(1000, 500));
        QCOMPARE(w->VisitDetail().Splitter()->x(), 800);
        QCOMPARE(w->VisitorGrid().List()->width(), 569);
        QCOMPARE(w->VisitDetail().Page().View()->geometry(), QRect(801, 31, 199, 468));
        QCOMPARE(modGlobals::Globals->VisitDetailWidth, 800);
    }

    void togglingThePaneTwiceGivesTheSameFrames()
    {
        Open(1180, 620, 800, false, false);
        const QRect grid = w->VisitorGrid().List()->geometry();
        // Nothing is selected, so the item is enabled by hand; triggering a disabled action does
        // nothing.
        w->MenuItem(QStringLiteral("miVisitDetail"))->setEnabled(true);
        w->MenuItem(QStringLiteral("miVisitDetail"))->trigger();
        QCOMPARE(w->VisitorGrid().List()->width(), 569);
        w->MenuItem(QStringLiteral("miVisitDetail"))->trigger();
        QCOMPARE(w->VisitorGrid().List()->geometry(), grid);
    }

    // The rows pin down the accepted range, which is above 330 and below the window's width less
    // 200. At 1180 that is 331 to 979; at 531 the upper limit is 331 itself and no position is
    // left.
    void splitterDrag_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("splitter");
        QTest::addColumn<int>("pressAt");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("expected");
        QTest::newRow("on the line, to 331") << 1180 << 800 << 800 << QList<int>{331} << 331;
        QTest::newRow("330 is outside") << 1180 << 800 << 800 << QList<int>{330} << 800;
        QTest::newRow("979 is inside") << 1180 << 800 << 800 << QList<int>{979} << 979;
        QTest::newRow("980 is outside") << 1180 << 800 << 800 << QList<int>{980} << 800;
        QTest::newRow("outside after inside keeps the last accepted")
            << 1180 << 800 << 800 << QList<int>{700, 650, 1100} << 650;
        QTest::newRow("a pixel left of the line is the grid's")
            << 1180 << 800 << 799 << QList<int>{600} << 800;
        QTest::newRow("a pixel right of the line is the pane's")
            << 1180 << 800 << 801 << QList<int>{600} << 800;
        QTest::newRow("a 531-pixel window accepts no position")
            << 531 << 400 << 400 << QList<int>{331, 330, 350} << 400;
    }
    // Sends the mouse events to the native window, so Qt's own hit testing decides which widget
    // gets the press. That is what makes a press one pixel beside the line fall to a neighbour and
    // start no drag.
    void splitterDrag()
    {
        QFETCH(int, width);
        QFETCH(int, splitter);
        QFETCH(int, pressAt);
        QFETCH(QList<int>, moves);
        QFETCH(int, expected);
        Open(width, 620, splitter, true, false);
        w->show();
        // Stopped before the wait below runs the event loop, so that it cannot fire in the middle
        // of the drag.
        w->TheClient().Session().StartTimer.stop();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Set once more after showing, since the range accepted for the splitter depends on the
        // width and the window system may have changed it.
        w->ResizeContent(QSize(width, 620));

        const QPoint press = w->Content()->mapTo(w.get(), QPoint(pressAt, 300));
        QTest::mousePress(w->windowHandle(), Qt::LeftButton, {}, press);
        QCOMPARE(w->SplitterActive(), pressAt == splitter);
        for (int x : moves)
            QTest::mouseMove(w->windowHandle(), w->Content()->mapTo(w.get(), QPoint(x, 300)));
        QTest::mouseRelease(w->windowHandle(), Qt::LeftButton, {},
                            w->Content()->mapTo(w.get(), QPoint(moves.last(), 300)));
        QVERIFY(!w->SplitterActive());
        QCOMPARE(w->VisitDetail().Splitter()->x(), expected);
        QCOMPARE(modGlobals::Globals->VisitDetailWidth, expected);
        QCOMPARE(w->VisitorGrid().List()->width(), expected - 231);
    }

    // The left column widens until the sites list shows the sites' names whole, and stops at a
    // third of the window, where the list scrolls sideways to the rest; it never gets narrower than
    // its 230 pixels.
    void leftColumnStopsAtAThird_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("less");    // than three times the column's need: the window's width
        QTest::addColumn<bool>("narrow"); // a window of 600, whose third is less than 230
        QTest::addColumn<bool>("scrolls");
        const QString shop = QStringLiteral(
            "Brelvo Outdoor Equipment Store, Garden Supplies, Tools and Barbecue Accessories Warehouse");
        // The window's width is 3 * need - less, so its third falls short of the need by 0, 1 and
        // 100 pixels in the first three rows. The narrow rows use a width of 600, whose third of
        // 200 gives way to the 230 minimum.
        QTest::newRow("a third is its need") << shop << 0 << false << false;
        QTest::newRow("a third a pixel short of its need") << shop << 3 << false << true;
        QTest::newRow("a third far short of its need") << shop << 300 << false << true;
        QTest::newRow("a short name in a narrow window") << QStringLiteral("Shop") << 0 << true << false;
        QTest::newRow("a long name in a narrow window") << shop << 0 << true << true;
    }

    // Measures what the name needs in a window wide enough not to limit it, then resizes to a
    // width worked out from that, so no text width of a particular font is written into the test.
    void leftColumnStopsAtAThird()
    {
        QFETCH(QString, name);
        QFETCH(int, less);
        QFETCH(bool, narrow);
        QFETCH(bool, scrolls);
        Open(3000, 620, 800, false, false);
        w->TheClient().Session().StartTimer.stop();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        using namespace records::site;
        w->TheClient().Dispatcher().ProcessServerData(
            (QStringLiteral("@SD:") +
             records::Record(Size, {{Key, "1"}, {Name, name}, {Domain, "shop.example"}}))
                .toUtf8());
        QTRY_COMPARE(w->Sites().List()->model()->rowCount(), 1);
        // The grid begins one pixel right of the column, so its x of 231 stands for a column of
        // 230.
        const auto column = [this] { return w->VisitorGrid().List()->x() - 1; };
        // In a window this wide, the column is what the name needs.
        const int need = column();
        // Above 330 the row that is 100 pixels short still has a third over 230, so the minimum
        // width cannot hide the limit being tested.
        QVERIFY2(narrow || need > 330, qPrintable(QString::number(need)));
        const int width = narrow ? 600 : 3 * need - less;
        w->ResizeContent(QSize(width, 620));
        QCOMPARE(column(), narrow ? 230 : width / 3);
        QTRY_COMPARE(w->Sites().List()->horizontalScrollBar()->maximum() > 0, scrolls);
    }
};

// The folders and screens are prepared before QApplication is constructed, because it loads the
// platform plugin at that point. The scratch folder is declared first and so is removed after the
// application is gone.
int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    // Wide enough for a window whose third holds a long site's name.
    if (!brelvo_test::UseScreens(scratch, {{"wide", QRect(0, 0, 3840, 1200)}}))
        return 1;
    QApplication app(argc, argv);
    TestMainLayout tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "test_mainlayout.moc"
