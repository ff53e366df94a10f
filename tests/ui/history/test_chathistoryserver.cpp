// The chat history through the real main window on the fake server: the chats list asked for,
// listed, opened and moved by day; replies that arrive for a closed window; past chats shown in the
// viewer; the day summary sheet; the shut-down closing them.
#include <QApplication>
#include <QHeaderView>
#include <QPointer>

#include "core/debugnotes.h"
#include "model/chattingvisitor.h"
#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/readmarksstore.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/pagescript.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/history/chatslistmodel.h"
#include "ui/history/chatslistview.h"
#include "ui/history/historytoolbar.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/history/windowtodaysummary.h"
#include "ui/main/mainwindow.h"
#include "ui/tickets/chatfollowup.h"

#include <time.h>

namespace {

const QString ESC = QString(QChar(27));

QString siteRecord()
{
    QStringList site(30);
    site[0] = QStringLiteral("12");
    site[1] = QStringLiteral("Shop");
    site[2] = QStringLiteral("shop.example");
    return site.join(QLatin1Char('\t'));
}

QString chat(const QString &uid, const QString &name, const QString &op)
{
    QStringList f(17);
    f[4] = uid;
    f[5] = op;
    f[7] = QStringLiteral("2016-12-05 10:15:00");
    f[8] = QStringLiteral("2016-12-05 10:30:12");
    f[9] = name;
    return f.join(QLatin1Char('\t'));
}

const QString kDay = chat("C-1001", "Jane Doe", "") + ESC + chat("C-1002", "Bo", "Ann") + ESC;

// A frame as the server writes it once the session runs in Base64.
QByteArray frame(const QString &command)
{
    return command.toUtf8().toBase64() + '\0';
}

QString settingsFolder()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/BrelvoClient");
}

// Fixes the clock at now; an invalid now gives back the system clock.
void fixClock(const QDateTime &now)
{
    static std::optional<ScopedClock> held;
    held.reset();
    if (now.isValid())
        held.emplace(now);
}

// One past chat as "@PREVCHAT" carries it: the visitor's connection (site key first), name, the
// start, and one line.
QString pastChat(const QString &siteKey, const QString &name, const QString &text)
{
    return siteKey + QStringLiteral(":203.0.113.5:jdoe\t") + name +
           QStringLiteral("\tAnn\t2016-12-05 10:15:00\t\t") + ESC +
           QStringLiteral("2016-12-05 10:15:05\t0\t") + text + ESC + ESC;
}

// Site 12's summary of 6 December 2016 with visitors as its visitors count.
QString daySummary(int visitors)
{
    QStringList f{QStringLiteral("12"), QStringLiteral("2016-12-06 00:00:00"), QStringLiteral("x")};
    for (int i = 3; i <= 25; ++i)
        f << QString::number(i == 3 ? visitors : 0);
    f << QString();
    return f.join(QLatin1Char('\t'));
}

QString pageText(HtmlView *view)
{
    return RunScript(*view, QStringLiteral("document.body ? document.body.innerText : ''")).toString();
}

bool failedCommands()
{
    return !DebugNotes::Recent().filter(QStringLiteral("A server command failed")).isEmpty();
}

// Stands in for the ticket form and the transcript dialog: what the viewer handed on.
class RecordingFollowUp : public ChatFollowUp
{
public:
    std::shared_ptr<clsChattingVisitor> chat;
    void emailTranscript(const std::shared_ptr<clsChattingVisitor> &c, QWidget *) override { chat = c; }
    void raiseTicket(const std::shared_ptr<clsChattingVisitor> &c, QWidget *) override { chat = c; }
};

QStringList names(WindowChatsList *list)
{
    QStringList out;
    for (int r = 0; r < list->ListChats()->model()->rowCount(); ++r)
        out << list->ListChats()->model()->index(r, ChatsListRow::VisitorName).data().toString();
    return out;
}

} // namespace

class TestChatHistoryServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Outlives the window it is handed to.
    RecordingFollowUp recordedFollowUp;
    std::unique_ptr<MainWindow> w;

    // A logged-in main window whose current site is site 12; its viewer e-mails and raises tickets
    // through followUp when one is given.
    void start(ChatFollowUp *followUp = nullptr)
    {
        modGlobals::CreateObjects();
        QDir(settingsFolder()).removeRecursively();
        QDir().mkpath(settingsFolder());
        modGlobals::Globals->SettingsFolder = settingsFolder();
        modGlobals::Globals->AppName = QStringLiteral("Brelvo");
        server = std::make_unique<FakeServer>();
        QVERIFY(server->ListenPlain());
        FakeScript script = FakeScript::FullLogin();
        script.Expect(QStringLiteral("@GETSD:")).Send(QStringLiteral("@SD:") + siteRecord());
        server->SetScript(script);
        LogInToFakeServer(*server);
        MainWindow::Neighbours replaced;
        replaced.followUp = followUp;
        w = std::make_unique<MainWindow>(replaced);
        StartSessionPromptly(*w);
        w->SetupWindow();
        w->show();
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Sites->SiteFromKey(QStringLiteral("12")), kStuckMs);
        // The site the operator has selected in the sites list.
        modGlobals::Globals->CurrentSite = modGlobals::Sites->SiteFromKey(QStringLiteral("12"));
        modGlobals::Globals->CanViewReports = true;
    }

    int count(const QString &command) const { return int(server->AllReceived().count(command)); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void cleanup()
    {
        if (WindowChatsList *list = WindowChatsList::Existing())
            list->close();
        if (WindowPreviousChat *viewer = WindowPreviousChat::Existing())
            viewer->close();
        if (WindowTodaySummary *summary = WindowTodaySummary::Existing())
            summary->close();
        // The closed windows go while the main window they were opened from is still there, also
        // when a failed check left them open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (w)
            w->close();
        w.reset();
        server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixClock({});
    }

    void listAskedListedAndOpened()
    {
        fixClock(QDateTime(QDate(2016, 12, 6), QTime(9, 30)));
        start();
        w->MenuItem(QStringLiteral("miChatsList"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-12-06")), 1, 5000);
        QVERIFY(server->ConnectionAt(0).raw.contains(QByteArray("@GETCHATS:12:2016-12-06").toBase64()));
        WindowChatsList *list = WindowChatsList::Existing();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->ListChats()->model()->index(0, 0).data().toString(),
                 QStringLiteral("Requesting Data For Shop On Tuesday, 6 December 2016"));
        for (const char *name : {"miPrev", "miNext", "miView"})
            QVERIFY(!modGlobals::ButtonName(list->ToolbarChatsList(), QLatin1String(name))->isEnabled());

        server->SendRaw(frame(QStringLiteral("@CHATS:12:2016-12-05\n") + kDay));
        QTRY_COMPARE_WITH_TIMEOUT(names(list), (QStringList{"Jane Doe", "Bo"}), 5000);
        QCOMPARE(list->windowTitle(), QStringLiteral("Chats For Shop On Monday, 5 December 2016"));

        // View Chat on the unread missed row.
        QCOMPARE(list->ListChats()->ListIndex(), 0);
        modGlobals::ButtonName(list->ToolbarChatsList(), QStringLiteral("miView"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETPREVCHAT:12:C-1001")), 1, 5000);
        QCOMPARE(list->ListChats()->model()->index(0, 0).data(ChatsListModel::CellTagRole).toString(),
                 QStringLiteral("True"));
        {
            ReadMarksStore disk;
            QCOMPARE(disk.OpenReadDB(settingsFolder()), ReadMarksStore::OpenResult::Connected);
            QVERIFY(disk.IsRead(QStringLiteral("12:C-1001")));
        }

        // The toggle twice gives the rows back without asking.
        const QStringList asked = WithoutPolls(server->AllReceived());
        list->ToolbarChatsList()->miMissed()->trigger();
        QCOMPARE(names(list), QStringList{"Jane Doe"});
        list->ToolbarChatsList()->miMissed()->trigger();
        QCOMPARE(names(list), (QStringList{"Jane Doe", "Bo"}));
        QTest::qWait(50);
        QCOMPARE(WithoutPolls(server->AllReceived()), asked);

        // A reply nobody asked for, with no window open, opens one with its rows.
        list->close();
        QTRY_VERIFY(!WindowChatsList::Existing());
        server->SendRaw(frame(QStringLiteral("@CHATS:12:2016-12-04\n") + kDay));
        QTRY_VERIFY_WITH_TIMEOUT(WindowChatsList::Existing(), 5000);
        list = WindowChatsList::Existing();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(names(list), (QStringList{"Jane Doe", "Bo"}));
        QCOMPARE(list->windowTitle(), QStringLiteral("Chats For Shop On Sunday, 4 December 2016"));
    }

    // The server takes the request and never answers: the window gives up, the day buttons work
    // again, and the next day asked for is listed.
    void noAnswerFromTheServer()
    {
        fixClock(QDateTime(QDate(2016, 12, 6), QTime(9, 30)));
        const int limit = WindowChatsList::AnswerTimeLimit();
        WindowChatsList::SetAnswerTimeLimit(500);
        start();
        w->MenuItem(QStringLiteral("miChatsList"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-12-06")), 1, 5000);
        WindowChatsList *list = WindowChatsList::Existing();
        QTRY_COMPARE_WITH_TIMEOUT(
            list->windowTitle(),
            QStringLiteral("No Answer From The Server For Shop On Tuesday, 6 December 2016"), 5000);
        WindowChatsList::SetAnswerTimeLimit(limit);
        QAction *previous = modGlobals::ButtonName(list->ToolbarChatsList(), QStringLiteral("miPrev"));
        QVERIFY(previous->isEnabled());
        QVERIFY(list->ListChats()->horizontalHeader()->isVisible());
        previous->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-12-05")), 1, 5000);
        server->SendRaw(frame(QStringLiteral("@CHATS:12:2016-12-05\n") + kDay));
        QTRY_COMPARE_WITH_TIMEOUT(names(list), (QStringList{"Jane Doe", "Bo"}), 5000);
        QCOMPARE(list->windowTitle(), QStringLiteral("Chats For Shop On Monday, 5 December 2016"));
    }

    // Across the end of summer time, Next Day asks for the next calendar day.
    void nextDayOverTheAutumnChange()
    {
        fixClock(QDateTime(QDate(2016, 10, 30), QTime(0, 30)));
        start();
        w->MenuItem(QStringLiteral("miChatsList"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-10-30")), 1, 5000);
        fixClock(QDateTime(QDate(2016, 11, 2), QTime(9, 0)));
        server->SendRaw(frame(QStringLiteral("@CHATS:12:2016-10-30\n") + kDay));
        WindowChatsList *list = WindowChatsList::Existing();
        QTRY_COMPARE_WITH_TIMEOUT(names(list).size(), 2, 5000);
        QAction *next = modGlobals::ButtonName(list->ToolbarChatsList(), QStringLiteral("miNext"));
        QVERIFY(next->isEnabled());
        next->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-10-31")), 1, 5000);
    }

    // Each reply is read into a chat of its own: a form opened from the first keeps the first.
    void pastChatsShownInTheViewer()
    {
        RecordingFollowUp &followUp = recordedFollowUp;
        start(&followUp);
        DebugNotes::Clear();

        server->SendRaw(frame(QStringLiteral("@PREVCHAT:12:C-1001:x\n") +
                              pastChat("12", "Jane Doe", "Hello from the shop")));
        QTRY_VERIFY_WITH_TIMEOUT(WindowPreviousChat::Existing(), 5000);
        QPointer<WindowPreviousChat> viewer = WindowPreviousChat::Existing();
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->parentWidget(), w.get());
        QCOMPARE(viewer->windowTitle(), QStringLiteral("Chat With Jane Doe On Site Shop On 05/12/2016"));
        QCOMPARE(viewer->ThisChattingVisitor()->ChatSession.ChatUID, QStringLiteral("C-1001"));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(viewer->HTMLChat()).contains(u"Hello from the shop"), 10000);
        viewer->ToolbarPrevChat()->miTicket()->trigger();
        const std::shared_ptr<clsChattingVisitor> first = followUp.chat;
        QCOMPARE(first, viewer->ThisChattingVisitor());

        // A site the sites list lacks: the title names none.
        server->SendRaw(frame(QStringLiteral("@PREVCHAT:99:C-2002\n") + pastChat("99", "Bo", "Second")));
        QTRY_COMPARE_WITH_TIMEOUT(viewer->windowTitle(), QStringLiteral("Chat With Bo On 05/12/2016"), 5000);
        QCOMPARE(WindowPreviousChat::Existing(), viewer.data());
        QVERIFY(viewer->ThisChattingVisitor() != first);
        QTRY_VERIFY_WITH_TIMEOUT(pageText(viewer->HTMLChat()).contains(u"Second"), 10000);
        QCOMPARE(first->ChatSession.ChatUID, QStringLiteral("C-1001"));
        QCOMPARE(first->Name, QStringLiteral("Jane Doe"));
        QCOMPARE(followUp.chat, first);

        // No chat UID and a record without ESC: shown as read, noted, nothing failed.
        server->SendRaw(frame(QStringLiteral("@PREVCHAT:12\nplain text")));
        QTRY_VERIFY_WITH_TIMEOUT(!DebugNotes::Recent().filter(QStringLiteral("without a chat UID")).isEmpty(),
                                 5000);
        QVERIFY(viewer);
        QVERIFY(viewer->ThisChattingVisitor()->ChatSession.ChatUID.isEmpty());
        QVERIFY(!failedCommands());
        QVERIFY(w->isVisible());
    }

    // Every "@DS" of a known site shows the one sheet again with the new values.
    void daySummarySheet()
    {
        start();
        server->SendRaw(frame(QStringLiteral("@DS:") + daySummary(4321)));
        QTRY_VERIFY_WITH_TIMEOUT(WindowTodaySummary::Existing(), 5000);
        QPointer<WindowTodaySummary> sheet = WindowTodaySummary::Existing();
        QTRY_VERIFY(sheet->isVisible());
        QCOMPARE(sheet->parentWidget(), w.get());
        QCOMPARE(sheet->windowModality(), Qt::WindowModal);
        QCOMPARE(sheet->ThisSite(), modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(sheet->DaySummary()).contains(u"4321"), 10000);

        server->SendRaw(frame(QStringLiteral("@DS:") + daySummary(8765)));
        QTRY_VERIFY_WITH_TIMEOUT(pageText(sheet->DaySummary()).contains(u"8765"), 10000);
        QCOMPARE(WindowTodaySummary::Existing(), sheet.data());
        QVERIFY(sheet->isVisible());

        // A summary for a site the client does not know changes nothing.
        QString unknown = daySummary(1111);
        unknown.replace(0, 2, QStringLiteral("77"));
        server->SendRaw(frame(QStringLiteral("@DS:") + unknown));
        // Frames are handled in order: once the viewer shows, the summary before it has been read.
        server->SendRaw(frame(QStringLiteral("@PREVCHAT:12:C-1\n") + pastChat("12", "Ann", "x")));
        QTRY_VERIFY_WITH_TIMEOUT(WindowPreviousChat::Existing(), 5000);
        QCOMPARE(sheet->ThisSite(), modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
        QCOMPARE(sheet->ThisSite()->DaySummary.Visitors, 8765);
        QVERIFY(pageText(sheet->DaySummary()).contains(u"8765"));
        QVERIFY(!failedCommands());
    }

    // Quitting with the viewer, the day summary and a chats list open closes the first two with the
    // other secondary windows; the chats list is not one of them.
    void shutDownClosesViewerAndSummary()
    {
        fixClock(QDateTime(QDate(2016, 12, 6), QTime(9, 30)));
        start();
        w->MenuItem(QStringLiteral("miChatsList"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(WindowChatsList::Existing() && WindowChatsList::Existing()->isVisible(),
                                 5000);
        server->SendRaw(frame(QStringLiteral("@PREVCHAT:12:C-1001\n") + pastChat("12", "Jane Doe", "Hi")));
        server->SendRaw(frame(QStringLiteral("@DS:") + daySummary(5)));
        QTRY_VERIFY_WITH_TIMEOUT(WindowPreviousChat::Existing() && WindowTodaySummary::Existing(), 5000);
        QTRY_VERIFY(WindowPreviousChat::Existing()->isVisible() &&
                    WindowTodaySummary::Existing()->isVisible());
        QVERIFY(MainWindow::WindowOpen(QStringLiteral("WindowPreviousChat")));
        QVERIFY(MainWindow::WindowOpen(QStringLiteral("WindowTodaySummary")));

        w->close();
        QVERIFY(!MainWindow::WindowOpen(QStringLiteral("WindowPreviousChat")));
        QVERIFY(!MainWindow::WindowOpen(QStringLiteral("WindowTodaySummary")));
        QVERIFY(MainWindow::WindowOpen(QStringLiteral("WindowChatsList")));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!WindowPreviousChat::Existing());
        QVERIFY(!WindowTodaySummary::Existing());
    }
};

int main(int argc, char **argv)
{
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    QApplication app(argc, argv);
    TestChatHistoryServer tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_chathistoryserver.moc"
