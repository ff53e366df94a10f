// The chats list window on its own: its grid and toolbar, the waiting form, a reply listed through
// the filters, opening a chat with its read mark, the row painting and the required selection.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolBar>

#include "model/clsglobals.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/readmarksstore.h"
#include "model/sites.h"
#include "support/filesizelimit.h"
#include "support/scopedclock.h"
#include "support/testmain.h"
#include "support/unreplaceable.h"
#include "ui/common/widgethelpers.h"
#include "ui/history/chatslistmodel.h"
#include "ui/history/chatslistview.h"
#include "ui/history/historytoolbar.h"
#include "ui/history/windowchatslist.h"

namespace {

// Drives one chats list window directly, with a callback in place of the server connection.
// Requests the window makes land as text in sent, and a test plays the server by calling
// DataReceived with a "site key:day" head and a body of ESC-ended records. Most tests begin with
// listed(), which fills the window with kDay; the others begin with open() and make their own
// request. The window is one shared instance, so it must be closed and really deleted before the
// next test opens another. Read marks go to a store in the settings folder, which is emptied
// before every test, and the clock stands at kNow throughout.
const QString ESC = QString(QChar(27));
const QDateTime kNow(QDate(2016, 12, 6), QTime(9, 30));

// A "@CHATS" record: name, operator (empty for a missed chat) and chat UID.
QString chat(const QString &uid, const QString &name, const QString &op)
{
    // Fields are found by position. The ones left unset join as nothing but keep their tabs, so
    // the later ones stay in place.
    QStringList f(17);
    f[1] = QStringLiteral("host.example.net");
    f[4] = uid;
    f[5] = op;
    f[7] = QStringLiteral("2016-12-05 10:15:00");
    f[8] = QStringLiteral("2016-12-05 10:30:12");
    f[9] = name;
    f[10] = QStringLiteral("42");
    f[12] = QStringLiteral("Y");
    return f.join(QLatin1Char('\t'));
}

// The first and third chats have no operator and so count as missed, while Ann took the second.
// The expected lists rest on this: with "Missed Chats Only" on, Jane Doe and Cy remain and Bo
// Smith goes. ESC is defined above in the same source file, so it is already built when this
// constant is initialised.
const QString kDay = chat("C-1001", "Jane Doe", "") + ESC + chat("C-1002", "Bo Smith", "Ann") + ESC +
                     chat("C-1003", "Cy", "") + ESC;

// Reads one column from top to bottom as text. With CellTagRole it gives the read state as "True"
// or "False", and with RowTagRole the key under which the chat is marked, such as "12:C-1001".
QStringList column(WindowChatsList *w, int c, int role = Qt::DisplayRole)
{
    QStringList out;
    QAbstractItemModel *m = w->ListChats()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, c).data(role).toString();
    return out;
}

// The button is looked up by its object name and used unchecked, so name must be one that the
// toolbar has.
bool enabled(WindowChatsList *w, const char *name)
{
    return modGlobals::ButtonName(w->ToolbarChatsList(), QString::fromLatin1(name))->isEnabled();
}

// Triggering a disabled action does nothing in Qt, so a click has an effect just where the button
// is enabled. On the checkable "miMissed" it also flips the check mark.
void click(WindowChatsList *w, const char *name)
{
    modGlobals::ButtonName(w->ToolbarChatsList(), QString::fromLatin1(name))->trigger();
}

// init() deletes this folder with everything in it, so XDG_DATA_HOME must point to a scratch place
// before the tests run.
QString settingsFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/BrelvoClient");
}

} // namespace

// The tests share the sent commands, the window and the fixed clock. The callback given to the
// window writes into sent, so this object has to outlive the window.
class TestWindowChatsList : public QObject
{
    Q_OBJECT

    QStringList sent;
    // Turns null by itself when the window is deleted, so cleanup() can test it even after a test
    // has closed and deleted its window.
    QPointer<WindowChatsList> w;
    // Optional so that the clock is fixed in initTestCase() and stays fixed until the test object
    // goes.
    std::optional<ScopedClock> clock;

    // Instance gives back the open window if there is one, so a test that wants a fresh window
    // must first close the old one and let its deletion run.
    WindowChatsList *open()
    {
        w = WindowChatsList::Instance([this](const QString &command) { sent << command; });
        return w;
    }

    // A window listing kDay for site 12 on 5 December.
    WindowChatsList *listed()
    {
        // Site and day are set before RequestData because the command is built from them, here
        // "@GETCHATS:12:2016-12-06". The reply is for the 5th, and the window takes its day from
        // the reply: "Previous Day" then asks for the 4th. The request stays in sent, which is why
        // callers clear it before checking what a click sends.
        open();
        w->SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
        w->SetForDate(kNow);
        w->RequestData();
        w->DataReceived(QStringLiteral("12:2016-12-05"), kDay);
        return w;
    }

private slots:
    // The global objects must exist before a site can be added to Sites. The locale is fixed
    // because titles spell out the day, as in "Monday, 5 December 2016".
    void initTestCase()
    {
        // Tests close their one window and carry on, so closing the last window must not make the
        // application quit.
        QApplication::setQuitOnLastWindowClosed(false);
        modGlobals::CreateObjects();
        QStringList site(30);
        site[0] = QStringLiteral("12");
        site[1] = QStringLiteral("Shop");
        site[2] = QStringLiteral("shop.example");
        modGlobals::Sites->Update(site.join(QLatin1Char('\t')));
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
        clock.emplace(kNow);
    }

    void init()
    {
        sent.clear();
        // The tests reuse the same chat UIDs, so a mark left by one would make "12:C-1001" start
        // as read in the next.
        QDir(settingsFolder()).removeRecursively();
        QDir().mkpath(settingsFolder());
        modGlobals::Globals->SettingsFolder = settingsFolder();
    }

    void cleanup()
    {
        if (w)
            w->close();
        // Closing merely posts the deletion, and no event loop runs between tests to carry it out.
        // Sending the DeferredDelete events here destroys the window at once, which the check
        // below confirms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowChatsList::Existing());
    }

    void newWindowAndItsGrid()
    {
        open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Chats List"));
        QCOMPARE(w->minimumSize(), QSize(300, 200));
        QCOMPARE(w->centralWidget()->size(), QSize(1168, 638));
        QCOMPARE(w->ListChats()->geometry(), QRect(0, 32, 1168, 606));
        // A second call, even with an empty callback, returns the window already open.
        QCOMPARE(WindowChatsList::Instance({}), w.data());

        QStringList names, captions;
        for (QAction *item : w->ToolbarChatsList()->actions()) {
            names << item->objectName();
            captions << item->text();
        }
        QCOMPARE(names, (QStringList{"miPrev", "miNext", "ToolItem1", "ToolItem3", "miMissed", "ToolItem2",
                                     "ToolItem4", "miView"}));
        // The pattern matches any text of at least one character, so the toolbar items without a
        // caption drop out and the four real buttons remain.
        QCOMPARE(captions.filter(QRegularExpression(".")),
                 (QStringList{"Previous Day", "Next Day", "Missed Chats Only", "View Chat"}));
        QVERIFY(w->ToolbarChatsList()->miMissed()->isCheckable());
        QVERIFY(!w->ToolbarChatsList()->miMissed()->isChecked());

        QHeaderView *header = w->ListChats()->horizontalHeader();
        QCOMPARE(w->ListChats()->model()->columnCount(), 16);
        QStringList headings, widths;
        for (int c = 0; c < 16; ++c) {
            headings << w->ListChats()->model()->headerData(c, Qt::Horizontal).toString();
            widths << QString::number(header->sectionSize(c));
        }
        QCOMPARE(headings,
                 (QStringList{"No", "Invited", "Start Time", "Finish Time", "Visitor Name", "Wait Time",
                              "Operator Name", "Department", "Skills Requested", "Chat Time", "Rating",
                              "Message Left", "Email Address", "DNS", "Visit", "Location"}));
        // The set widths; the number, time and visit columns are wider where their widest texts
        // need it (tests/ui/lists/test_columnroom.cpp), "Invited" and "Finish Time" where their
        // headings do at the list's font (tests/ui/main/test_textsfit.cpp).
        const QList<int> set{40, 55, 80, 80, 150, 75, 150, 150, 150, 80, 60, 200, 200, 200, 50, 500};
        for (int c = 0; c < 16; ++c) {
            if (QList<int>{0, 1, 2, 3, 5, 9, 14}.contains(c))
                QVERIFY2(widths[c].toInt() >= set[c], qPrintable(widths.join(',')));
            else
                QCOMPARE(widths[c].toInt(), set[c]);
        }
        QVERIFY(!header->sectionsClickable());
        QVERIFY(!w->ListChats()->isSortingEnabled());
        QCOMPARE(w->ListChats()->verticalHeader()->defaultSectionSize(), 18);
    }

    void requestShowsTheWaitingRow()
    {
        open();
        w->SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
        w->SetForDate(QDateTime(QDate(2016, 12, 5), QTime(8, 0)));
        w->RequestData();
        QCOMPARE(sent, QStringList{"@GETCHATS:12:2016-12-05"});
        QVERIFY(w->isVisible());
        // While an answer is pending the grid is swapped for a single column with one message row
        // and no header; the 16 columns come back with the reply.
        QCOMPARE(w->ListChats()->model()->columnCount(), 1);
        QCOMPARE(column(w, 0), QStringList{"Requesting Data For Shop On Monday, 5 December 2016"});
        QVERIFY(!w->ListChats()->horizontalHeader()->isVisible());
        QVERIFY(!enabled(w, "miPrev") && !enabled(w, "miNext") && !enabled(w, "miView"));
        QVERIFY(enabled(w, "miMissed"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Chats List"));

        // Pending: the switch and the search are noted, and the reply is listed through them.
        click(w, "miMissed");
        // Neither filter touches the waiting row or sends a second request. When kDay arrives both
        // apply: Bo Smith falls to the missed switch, Cy to the search, and "jane" finds "Jane
        // Doe" because case is ignored.
        w->txtSearch()->setText(QStringLiteral("jane"));
        w->btnSearch()->click();
        QCOMPARE(column(w, 0).size(), 1);
        QCOMPARE(sent.size(), 1);
        QVERIFY(w->ToolbarChatsList()->miMissed()->isChecked());
        // View Chat on the waiting row does nothing.
        w->RequestChat();
        QCOMPARE(sent.size(), 1);

        w->DataReceived(QStringLiteral("12:2016-12-05"), kDay);
        QCOMPARE(column(w, 4), QStringList{"Jane Doe"});
        QCOMPARE(w->windowTitle(), QStringLiteral("Chats For Shop On Monday, 5 December 2016"));
        QVERIFY(enabled(w, "miPrev") && enabled(w, "miNext") && enabled(w, "miView"));
        QVERIFY(w->ListChats()->horizontalHeader()->isVisible());
    }

    void viewChatMarksTheRowRead()
    {
        listed();
        QCOMPARE(column(w, 0), (QStringList{"1", "2", "3"}));
        // A chat an operator took counts as read from the start, so the second row is "True"
        // though nobody opened it. The two missed chats are "False" until opened.
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"False", "True", "False"}));
        // Site key and chat UID joined by a colon; the read marks store uses the same key.
        QCOMPARE(column(w, 0, ChatsListModel::RowTagRole),
                 (QStringList{"12:C-1001", "12:C-1002", "12:C-1003"}));
        QCOMPARE(w->ListChats()->ListIndex(), 0);
        sent.clear();

        click(w, "miView");
        QCOMPARE(sent, QStringList{"@GETPREVCHAT:12:C-1001"});
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"True", "True", "False"}));
        {
            // A second store opened on the same folder while the window is still up shows that the
            // mark reaches the disk at the click, not when the window closes.
            ReadMarksStore disk;
            QCOMPARE(disk.OpenReadDB(settingsFolder()), ReadMarksStore::OpenResult::Connected);
            QVERIFY(disk.IsRead(QStringLiteral("12:C-1001")));
            QVERIFY(!disk.IsRead(QStringLiteral("12:C-1003")));
        }

        // A refill reads the mark back; a later window too.
        click(w, "miMissed");
        QCOMPARE(column(w, 4), (QStringList{"Jane Doe", "Cy"}));
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"True", "False"}));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The new window has nothing in memory from the old one, so the first row's "True" must
        // come from the disk. The missed switch is not carried over and starts off.
        listed();
        QVERIFY(!w->ToolbarChatsList()->miMissed()->isChecked());
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"True", "True", "False"}));
    }

    void toggleTwiceRestoresTheRowsUnasked()
    {
        listed();
        const QStringList before = column(w, 4);
        sent.clear();
        click(w, "miMissed");
        QCOMPARE(column(w, 4), (QStringList{"Jane Doe", "Cy"}));
        // Rows are numbered as listed, not as received: Cy is number 3 in the full list and number
        // 2 here.
        QCOMPARE(column(w, 0), (QStringList{"1", "2"}));
        click(w, "miMissed");
        QCOMPARE(column(w, 4), before);
        QVERIFY(sent.isEmpty());
        QVERIFY(!w->ToolbarChatsList()->miMissed()->isChecked());
    }

    void searchLeavingNoRowKeepsViewChat()
    {
        listed();
        w->txtSearch()->setText(QStringLiteral("SMITH"));
        w->btnSearch()->click();
        QCOMPARE(column(w, 4), QStringList{"Bo Smith"});
        w->txtSearch()->setText(QStringLiteral("nobody"));
        // Return in the box does not search.
        QTest::keyClick(w->txtSearch(), Qt::Key_Return);
        QCOMPARE(column(w, 4), QStringList{"Bo Smith"});
        w->btnSearch()->click();
        QCOMPARE(w->ListChats()->model()->rowCount(), 0);
        // View Chat stays enabled with an empty list, so the click itself must cope with having no
        // row: it sends nothing.
        QVERIFY(enabled(w, "miView"));
        sent.clear();
        click(w, "miView");
        QVERIFY(sent.isEmpty());
        w->txtSearch()->clear();
        w->btnSearch()->click();
        QCOMPARE(w->ListChats()->model()->rowCount(), 3);
    }

    void dayButtons()
    {
        listed();
        sent.clear();
        click(w, "miPrev");
        QCOMPARE(sent, QStringList{"@GETCHATS:12:2016-12-04"});
        w->DataReceived(QStringLiteral("12:2016-12-04"), kDay);
        click(w, "miNext");
        // The day shown is the 4th after the reply above, so one day on is the 5th. sent now holds
        // both requests, hence the look at the last one.
        QCOMPARE(sent.last(), QStringLiteral("@GETCHATS:12:2016-12-05"));
        // The day after today: "Next Day" stays off.
        w->DataReceived(QStringLiteral("12:2016-12-07"), kDay);
        // With the clock at 6 December, the 7th lies past today, so there is no next day to offer.
        // The window still lists the reply, although it had asked for the 5th.
        QVERIFY(!enabled(w, "miNext"));
        QVERIFY(enabled(w, "miPrev"));
    }

    // The server never answers: after the time limit the day buttons come back, the title says no
    // answer came, and nothing of another day is listed; a late reply is still listed.
    void noAnswerGivesUp()
    {
        const int limit = WindowChatsList::AnswerTimeLimit();
        QCOMPARE(limit, 30000);
        // Shortened before listed(), so that request also runs under 100 ms, but its reply is
        // handed in at once. The "miPrev" request gets no reply and runs out.
        WindowChatsList::SetAnswerTimeLimit(100);
        listed();
        click(w, "miPrev");
        QTRY_COMPARE(w->windowTitle(),
                     QStringLiteral("No Answer From The Server For Shop On Sunday, 4 December 2016"));
        WindowChatsList::SetAnswerTimeLimit(limit);
        QVERIFY(enabled(w, "miPrev") && enabled(w, "miNext"));
        QVERIFY(!enabled(w, "miView"));
        // Giving up drops the waiting row and brings back the normal 16-column grid without rows,
        // so the chats of the 5th cannot pass for those of the 4th.
        QCOMPARE(w->ListChats()->model()->rowCount(), 0);
        QCOMPARE(w->ListChats()->model()->columnCount(), 16);
        QVERIFY(w->ListChats()->horizontalHeader()->isVisible());
        // The filters list nothing of the day before either.
        click(w, "miMissed");
        QCOMPARE(w->ListChats()->model()->rowCount(), 0);
        QVERIFY(w->windowTitle().startsWith(QLatin1String("No Answer From The Server")));

        w->DataReceived(QStringLiteral("12:2016-12-04"), kDay);
        // The missed switch clicked above is still on, so the late reply is listed without Bo
        // Smith.
        QCOMPARE(column(w, 4), (QStringList{"Jane Doe", "Cy"}));
        QCOMPARE(w->windowTitle(), QStringLiteral("Chats For Shop On Sunday, 4 December 2016"));
        // A reply in time stops the clock: the title stays.
        click(w, "miNext");
        w->DataReceived(QStringLiteral("12:2016-12-05"), kDay);
        QTest::qWait(150);
        QCOMPARE(w->windowTitle(), QStringLiteral("Chats For Shop On Monday, 5 December 2016"));
    }

    // Fields of megabytes are shown cut (the view lays out every text it shows on each paint);
    // the search still reads them whole.
    void longFieldsShowCut()
    {
        const QString name = QString(10'000'000, QLatin1Char('n')) + QStringLiteral("TAIL");
        open();
        w->SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
        w->SetForDate(kNow);
        w->RequestData();
        w->DataReceived(QStringLiteral("12:2016-12-05"), chat("C-1", name, "") + ESC + kDay);
        const QString shown = column(w, 4).first();
        // The text is cut to 1000 characters and an ellipsis is added, making 1001.
        QCOMPARE(shown.size(), 1001);
        QVERIFY(shown.endsWith(QChar(0x2026)));
        QCOMPARE(w->ListChats()->horizontalHeader()->textElideMode(), Qt::ElideRight);
        // These letters meet just once in the name, at its far end and well beyond the cut, so a
        // match proves the search reads the full field. The three chats of kDay do not match,
        // which leaves one row.
        w->txtSearch()->setText(QStringLiteral("nTAIL"));
        w->btnSearch()->click();
        QCOMPARE(column(w, 0), QStringList{"1"});
    }

    void paint_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("bold");
        // standard is left as an invalid colour and stands for a cell that sets no text colour of
        // its own; paint() turns a missing ForegroundRole into the same invalid colour to compare
        // them.
        const QColor blue(0x11, 0x51, 0xE6), red(0x80, 0, 0), white(Qt::white), standard;
        // Row 0: missed, unread. Row 1: taken. Row 2: missed, opened.
        QTest::newRow("missed unread") << 0 << false << white << red << true;
        // Selection overrides both marks of a missed chat: the red text turns white and the bold
        // goes.
        QTest::newRow("missed unread selected") << 0 << true << blue << white << false;
        QTest::newRow("taken") << 1 << false << white << standard << false;
        QTest::newRow("taken selected") << 1 << true << blue << white << false;
        QTest::newRow("missed read") << 2 << false << white << red << false;
        QTest::newRow("missed read selected") << 2 << true << blue << white << false;
    }

    void paint()
    {
        QFETCH(int, row);
        QFETCH(bool, selected);
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        QFETCH(bool, bold);
        listed();
        // Row 2 is opened first so that it is missed but read, while row 0 stays unread because
        // selecting a row does not mark it.
        w->ListChats()->SetListIndex(2);
        w->RequestChat();
        // For the unselected cases another row takes the selection, since the list always keeps
        // one: row 0 gives 1, row 1 gives 2, and row 2 wraps to 0.
        w->ListChats()->SetListIndex(selected ? row : (row + 1) % 3);
        QAbstractItemModel *m = w->ListChats()->model();
        for (int c = 0; c < 16; ++c) {
            const QModelIndex cell = m->index(row, c);
            QCOMPARE(cell.data(Qt::BackgroundRole).value<QBrush>().color(), background);
            const QVariant fg = cell.data(Qt::ForegroundRole);
            QCOMPARE(fg.isValid() ? fg.value<QBrush>().color() : QColor(), text);
            QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), bold);
        }
    }

    // Once a row is selected, no click leaves the list without one; the "Invited" box is not the
    // operator's to tick.
    void selectionStays()
    {
        listed();
        // Three rows of 18 pixels fill 54, so at this height the point 5 pixels above the bottom
        // edge is empty space below the last row.
        w->resize(1168, 700);
        w->ListChats()->SetListIndex(1);
        QWidget *area = w->ListChats()->viewport();
        const QRect second = w->ListChats()->visualRect(w->ListChats()->model()->index(1, 4));
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(100, area->height() - 5));
        QCOMPARE(w->ListChats()->ListIndex(), 1);
        // Ctrl with a click on the selected row would normally take the selection off it.
        QTest::mouseClick(area, Qt::LeftButton, Qt::ControlModifier, second.center());
        QCOMPARE(w->ListChats()->ListIndex(), 1);
        const QRect first = w->ListChats()->visualRect(w->ListChats()->model()->index(0, 4));
        QTest::mouseClick(area, Qt::LeftButton, {}, first.center());
        QCOMPARE(w->ListChats()->ListIndex(), 0);

        const QModelIndex invited = w->ListChats()->model()->index(0, 1);
        QCOMPARE(invited.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QVERIFY(!(invited.flags() & Qt::ItemIsUserCheckable));
        QTest::mouseClick(area, Qt::LeftButton, {}, w->ListChats()->visualRect(invited).center());
        QCOMPARE(invited.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

        sent.clear();
        const QPoint third = w->ListChats()->visualRect(w->ListChats()->model()->index(2, 4)).center();
        // Qt's item views accept a double click on the cell that was pressed before, so a full
        // click on the same cell comes first. One command for the whole sequence means the plain
        // click opens nothing.
        QTest::mousePress(area, Qt::LeftButton, {}, third);
        QTest::mouseRelease(area, Qt::LeftButton, {}, third);
        QTest::mouseDClick(area, Qt::LeftButton, {}, third);
        QCOMPARE(sent, QStringList{"@GETPREVCHAT:12:C-1003"});
    }

    // Another file under the store's name that cannot even be moved aside: the message says why,
    // without blocking, and the list works unmarked.
    void tableErrorIsShown()
    {
        QFile file(settingsFolder() + QStringLiteral("/BrelvoClient.sqlite"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        // Holds the file in place until the test function returns, before the next init() has to
        // delete the folder. Some processes can move it regardless, and there the case cannot be
        // set up.
        Unreplaceable locked(file.fileName());
        if (!locked.Active())
            QSKIP("this process cannot make a file it cannot move");
        listed();
        auto *box = w->findChild<QMessageBox *>(QStringLiteral("ErrorCreatingTable"));
        // listed() has already returned, so the message did not wait for an answer. It is found as
        // a child of the window by its object name.
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Error Creating Table file is not a database"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"False", "True", "False"}));
        click(w, "miView");
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"True", "True", "False"}));
        // The row turns to "True" on screen although nothing was stored: the grid keeps its own
        // tag, and the operator sees the chat as opened until the window goes.
        QVERIFY(!w->ReadMarks().IsRead(QStringLiteral("12:C-1001")));
        box->close();
    }

    // The same file where it can be moved: kept as ".bad", a fresh store made, no message, and the
    // marks kept from then on.
    void unusableFileIsMovedAside()
    {
        const QString path = settingsFolder() + QStringLiteral("/BrelvoClient.sqlite");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        listed();
        QVERIFY(!w->findChild<QMessageBox *>(QStringLiteral("ErrorCreatingTable")));
        QVERIFY(w->ReadMarks().Connected());
        QFile bad(path + QStringLiteral(".bad"));
        QVERIFY(bad.open(QIODevice::ReadOnly));
        // The old content is kept byte for byte under the new name.
        QCOMPARE(bad.readAll(), QByteArray(4096, 'x'));
        click(w, "miView");
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        listed();
        QVERIFY(!w->findChild<QMessageBox *>(QStringLiteral("ErrorCreatingTable")));
        // The mark survived closing and reopening, so the fresh store is written and read like any
        // other, and the second opening finds a usable file.
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"True", "True", "False"}));
    }

    // The marks cannot be stored (a full disk, or no file can be opened or made in the settings
    // folder): the operator hears it once per run, with the reason, when the first chat is opened
    // from the list; not at every chat opened nor in every window.
    void marksNotStoredAreToldOncePerRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why"); // part of the message
        QTest::newRow("a full disk") << "full"
                                     << "";
        QTest::newRow("a folder where the file belongs") << "folder"
                                                         << "a folder of that name stands in its place";
        QTest::newRow("a read-only settings folder without the file") << "read-only"
                                                                      << "cannot be written";
    }

    void marksNotStoredAreToldOncePerRun()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        // This flag lasts as long as the globals do, so it is reset for every data row; otherwise
        // the first case would silence the others.
        modGlobals::Globals->ReadMarksNotKeptTold = false;
        // Counts visible boxes across the whole application, so one shown by any window is found,
        // while a closed box still awaiting deletion does not count.
        const auto told = [] {
            int boxes = 0;
            for (QWidget *widget : QApplication::allWidgets())
                if (widget->objectName() == QLatin1String("ReadMarksNotKept") && widget->isVisible())
                    ++boxes;
            return boxes;
        };
        const bool full = kind == QLatin1String("full");
        std::optional<Unreplaceable> locked;
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(settingsFolder() + QStringLiteral("/BrelvoClient.sqlite")));
        } else if (!full) {
            locked.emplace(settingsFolder());
            if (!locked->Active())
                QSKIP("this process can write in any folder");
        }
        listed();
        // On the full disk the store is opened before the limit is set, so it connects and fails
        // later, at the write. In the other two cases no file can be opened at all.
        QCOMPARE(w->ReadMarks().Connected(), full);
        QVERIFY(!w->findChild<QMessageBox *>(QStringLiteral("ErrorCreatingTable")));
        QCOMPARE(told(), 0);
        {
            // The limit covers just this block, so the steps that open and close windows run
            // without it.
            std::optional<FileSizeLimit> limit;
            if (full) {
                limit.emplace(1);
                QVERIFY(limit->Active());
            }
            click(w, "miView");
            QCOMPARE(told(), 1);
            auto *box = w->findChild<QMessageBox *>(QStringLiteral("ReadMarksNotKept"));
            QVERIFY(box);
            QCOMPARE(box->windowModality(), Qt::WindowModal);
            QVERIFY2(box->text().contains(QLatin1String("cannot be remembered")) && box->text().contains(why),
                     qPrintable(box->text()));
            box->close();
            // Row 2 is a missed chat not yet opened, so this is a second mark that cannot be kept,
            // and it must pass in silence.
            w->ListChats()->SetListIndex(2);
            click(w, "miView");
            QCOMPARE(told(), 0);
        }
        QCOMPARE(column(w, 0, ChatsListModel::CellTagRole), (QStringList{"True", "True", "True"}));
        QVERIFY(!w->ReadMarks().IsRead(QStringLiteral("12:C-1001")));
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A new window in the same run: the flag in Globals is still set, so a further failed mark
        // brings no box here either.
        listed();
        {
            std::optional<FileSizeLimit> limit;
            if (full)
                limit.emplace(1);
            click(w, "miView");
            QCOMPARE(told(), 0);
        }
    }
};

// The class is defined in this source file, so its generated meta-object code is included right
// after; without it the slots cannot be found and the program does not link.
BRELVO_WIDGET_TEST_MAIN(TestWindowChatsList)
#include "test_windowchatslist.moc"
