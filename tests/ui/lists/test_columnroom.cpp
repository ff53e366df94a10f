// The list columns of fixed width leave room for their own texts at their widest plausible values:
// visitor counts to 100,000, dates and times as the server sends them, the times of the chats list's
// bold rows, and its headings. Each text is measured with the view's font, bold where its rows are
// bold (a heading with its header's font and margins), with the desktop's default font and with a
// larger one (a desktop that sets a 12-point font), set before the windows open or while they are
// open (a platform theme may apply its font once the event loop runs, or the operator changes it).
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include <optional>

#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/desktopfont.h"
#include "support/testmain.h"
#include "ui/history/windowchatslist.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"

namespace {

QHeaderView *HeaderOf(QAbstractItemView *view)
{
    if (auto *table = qobject_cast<QTableView *>(view))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(view))
        return tree->header();
    return nullptr;
}

} // namespace

class TestColumnRoom : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppShell> shell;
    MainWindow *w = nullptr;
    std::optional<DesktopFont> desktopFont;

    // The main window as the client opens it, with its lists set up, after the desktop set its font.
    bool open(int points)
    {
        desktopFont.emplace(points);
        modGlobals::CreateObjects();
        shell = std::make_unique<AppShell>();
        shell->OpenMainWindow();
        w = shell->Window();
        if (!w)
            return false;
        w->TheClient().Session().StartTimer.stop();
        w->TheClient().SetCommandSink([](const QString &) {});
        return true;
    }

    QAbstractItemView *list(const QString &name)
    {
        if (name == QLatin1String("ListChats")) {
            WindowChatsList *chats = WindowChatsList::Instance([](const QString &) {});
            chats->show();
            return chats->findChild<QAbstractItemView *>(name);
        }
        return w->findChild<QAbstractItemView *>(name);
    }

private slots:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void cleanup()
    {
        delete WindowChatsList::Existing();
        if (w)
            w->close();
        w = nullptr;
        shell.reset();
        desktopFont.reset();
    }

    void columnsHoldTheirWidestTexts_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("heading");   // the text is the column's heading
        QTest::addColumn<int>("points");     // 0: the desktop's default font
        QTest::addColumn<bool>("whileOpen"); // the font is set once the list is shown
        const QString date = QStringLiteral("2026-12-28 23:58:58");
        const QString time = QStringLiteral("23:58:58");
        for (const FontCase &font : kFontCases) {
            const auto row = [&font](const char *name) -> QTestData & {
                return QTest::addRow("%s%s", name, font.name);
            };
            const auto cell = [&](const char *name, const char *list, int column, const QString &text,
                                  bool bold) {
                row(name) << list << column << text << bold << false << font.points << font.whileOpen;
            };
            cell("sites: visitors", "ListSites", 1, "100000", false);
            cell("grid: visit", "ListVisitors", 1, "100000", false);
            cell("grid: views", "ListVisitors", 3, "100000", false);
            cell("grid: started", "ListVisitors", 4, date, false);
            cell("grid: last time", "ListVisitors", 5, date, false);
            cell("chats of a day: number", "ListChats", 0, "10000", true);
            cell("chats of a day: start", "ListChats", 2, time, true);
            cell("chats of a day: finish", "ListChats", 3, time, true);
            cell("chats of a day: wait", "ListChats", 5, time, true);
            cell("chats of a day: chat time", "ListChats", 9, time, true);
            cell("chats of a day: visit", "ListChats", 14, "100000", true);
            for (const auto &[column, heading] : {std::pair{1, "Invited"},
                                                  {2, "Start Time"},
                                                  {3, "Finish Time"},
                                                  {5, "Wait Time"},
                                                  {9, "Chat Time"}}) {
                row(qPrintable(QStringLiteral("chats of a day: heading \"%1\"").arg(QLatin1String(heading))))
                    << "ListChats" << column << QString::fromLatin1(heading) << false << true << font.points
                    << font.whileOpen;
            }
        }
    }

    void columnsHoldTheirWidestTexts()
    {
        QFETCH(QString, list);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QFETCH(bool, heading);
        QFETCH(int, points);
        QFETCH(bool, whileOpen);
        QVERIFY(open(whileOpen ? 0 : points));
        QAbstractItemView *view = this->list(list);
        QVERIFY(view);
        QHeaderView *header = HeaderOf(view);
        QVERIFY(header);
        if (whileOpen)
            desktopFont->Set(points);
        QFont measured = view->font();
        measured.setBold(bold);
        // The delegate keeps the focus frame's margin and a pixel more on each side of the text; the
        // style draws a heading inside the section less the header's margins.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        if (heading)
            QCOMPARE(view->model()->headerData(column, Qt::Horizontal).toString(), text);
        const int room = header->sectionSize(column) - (heading ? 0 : 2 * margin);
        const int needed =
            heading ? HeadingNeeds(header, text) : QFontMetrics(measured).horizontalAdvance(text);
        QVERIFY2(
            needed <= room,
            qPrintable(
                QStringLiteral("\"%1\" needs %2 px, the column leaves %3").arg(text).arg(needed).arg(room)));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestColumnRoom)
#include "test_columnroom.moc"
