// The list columns of fixed width leave room for their own texts at their widest plausible values:
// visitor counts to 100,000, dates and times as the server sends them, and the times of the chats
// list's bold rows. Each text is measured with the view's font, bold where its rows are bold.
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>
#include <QTreeView>

#include "model/modglobals.h"
#include "session/serversession.h"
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
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        modGlobals::CreateObjects();
        // The main window as the client opens it, with its lists set up.
        shell = std::make_unique<AppShell>();
        shell->OpenMainWindow();
        w = shell->Window();
        QVERIFY(w);
        w->TheClient().Session().StartTimer.stop();
        w->TheClient().SetCommandSink([](const QString &) {});
    }

    void cleanupTestCase()
    {
        delete WindowChatsList::Existing();
        if (w)
            w->close();
        shell.reset();
    }

    void columnsHoldTheirWidestTexts_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("bold");
        const QString date = QStringLiteral("2026-12-28 23:58:58");
        const QString time = QStringLiteral("23:58:58");
        QTest::newRow("sites: visitors") << "ListSites" << 1 << "100000" << false;
        QTest::newRow("grid: visit") << "ListVisitors" << 1 << "100000" << false;
        QTest::newRow("grid: views") << "ListVisitors" << 3 << "100000" << false;
        QTest::newRow("grid: started") << "ListVisitors" << 4 << date << false;
        QTest::newRow("grid: last time") << "ListVisitors" << 5 << date << false;
        QTest::newRow("chats of a day: number") << "ListChats" << 0 << "10000" << true;
        QTest::newRow("chats of a day: start") << "ListChats" << 2 << time << true;
        QTest::newRow("chats of a day: finish") << "ListChats" << 3 << time << true;
        QTest::newRow("chats of a day: wait") << "ListChats" << 5 << time << true;
        QTest::newRow("chats of a day: chat time") << "ListChats" << 9 << time << true;
        QTest::newRow("chats of a day: visit") << "ListChats" << 14 << "100000" << true;
    }

    void columnsHoldTheirWidestTexts()
    {
        QFETCH(QString, list);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, bold);
        QAbstractItemView *view = this->list(list);
        QVERIFY(view);
        QHeaderView *header = HeaderOf(view);
        QVERIFY(header);
        QFont font = view->font();
        font.setBold(bold);
        // The delegate keeps the focus frame's margin and a pixel more on each side of the text.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int room = header->sectionSize(column) - 2 * margin;
        const int needed = QFontMetrics(font).horizontalAdvance(text);
        QVERIFY2(
            needed <= room,
            qPrintable(
                QStringLiteral("\"%1\" needs %2 px, the column leaves %3").arg(text).arg(needed).arg(room)));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestColumnRoom)
#include "test_columnroom.moc"
