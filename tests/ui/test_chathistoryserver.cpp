// The chat history through the real main window on the fake server: the chats list asked for,
// listed, opened and moved by day; replies that arrive for a closed window.
#include <QApplication>

#include "model/historydates.h"
#include "model/modglobals.h"
#include "model/readmarksstore.h"
#include "model/sites.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/testmain.h"
#include "ui/common/widgethelpers.h"
#include "ui/history/chatslistmodel.h"
#include "ui/history/chatslistview.h"
#include "ui/history/historytoolbar.h"
#include "ui/history/windowchatslist.h"
#include "ui/main/mainviews.h"
#include "ui/main/mainwindow.h"

#include <time.h>

namespace {

// Drives the real main window against a scripted fake server and checks both the commands the
// server receives and what the chats list window shows. Each test fixes the clock first, then
// calls start(), which creates the globals, the server, the login and the window in that order.
// Replies are pushed as raw frames with SendRaw(), so they may carry another day than the one
// asked for. cleanup() takes everything down again, so that no window or pending deletion reaches
// the next test.
const QString ESC = QString(QChar(27));

QString siteRecord()
{
    // Thirty tab-separated fields with the first three filled: the key that SiteFromKey() finds,
    // the name shown in the titles, and the domain.
    QStringList site(30);
    site[0] = QStringLiteral("12");
    site[1] = QStringLiteral("Shop");
    site[2] = QStringLiteral("shop.example");
    return site.join(QLatin1Char('\t'));
}

QString chat(const QString &uid, const QString &name, const QString &op)
{
    // An empty op makes the chat a missed one: with the miMissed filter on, Jane Doe stays and Bo,
    // taken by Ann, goes.
    QStringList f(17);
    f[4] = uid;
    f[5] = op;
    f[7] = QStringLiteral("2016-12-05 10:15:00");
    f[8] = QStringLiteral("2016-12-05 10:30:12");
    f[9] = name;
    return f.join(QLatin1Char('\t'));
}

// Each record ends with ESC, the last one too. The times inside stay on 5 December whatever day
// the frame's header names.
const QString kDay = chat("C-1001", "Jane Doe", "") + ESC + chat("C-1002", "Bo", "Ann") + ESC;

// A frame as the server writes it once the session runs in Base64.
QByteArray frame(const QString &command)
{
    // '\0' is a char, so exactly one NUL byte is appended as the frame's end; Base64 text never
    // contains one itself.
    return command.toUtf8().toBase64() + '\0';
}

QString settingsFolder()
{
    // start() deletes this folder with all its contents, so XDG_DATA_HOME must point to a test
    // folder before then.
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/BrelvoClient");
}

void fixClock(const QDateTime &now)
{
    MainViews::SetClock([now] { return now; });
}

QStringList names(WindowChatsList *list)
{
    QStringList out;
    for (int r = 0; r < list->ListChats->model()->rowCount(); ++r)
        out << list->ListChats->model()->index(r, ChatsListRow::VisitorName).data().toString();
    return out;
}

} // namespace

class TestChatHistoryServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Declared after the server, so it is also destroyed before it.
    std::unique_ptr<MainWindow> w;

    // A logged-in main window whose current site is site 12.
    void start()
    {
        modGlobals::CreateObjects();
        // Removes read marks left by an earlier test, which would show C-1001 as read from the
        // start.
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
        w = std::make_unique<MainWindow>();
        StartSessionPromptly(*w);
        w->SetupWindow();
        w->show();
        // The site arrives with the scripted answer to @GETSD:, some time after the login; until
        // then the lookup finds nothing to select.
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Sites->SiteFromKey(QStringLiteral("12")), 10000);
        // The site the operator has selected in the sites list.
        modGlobals::Globals->CurrentSite = modGlobals::Sites->SiteFromKey(QStringLiteral("12"));
        modGlobals::Globals->CanViewReports = true;
    }

    // Matches whole commands, so a request for another day is not counted, and comparing with 1
    // also catches a request sent twice.
    int count(const QString &command) const { return int(server->AllReceived().count(command)); }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        // Fixes the day and month names in the expected titles, whatever the machine's locale.
        HistoryDates::SetLocale(QLocale(QLocale::English, QLocale::UnitedKingdom));
    }

    void cleanup()
    {
        if (WindowChatsList *list = WindowChatsList::Existing())
            list->close();
        if (w)
            w->close();
        w.reset();
        server.reset();
        // Deletions queued with deleteLater() run here; otherwise Existing() could still find the
        // old list in the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixClock({});
    }

    void listAskedListedAndOpened()
    {
        fixClock(QDateTime(QDate(2016, 12, 6), QTime(9, 30)));
        start();
        w->MenuItem(QStringLiteral("miChatsList"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-12-06")), 1, 5000);
        // AllReceived() holds decoded text; the raw bytes show that the command travelled in
        // Base64.
        QVERIFY(server->ConnectionAt(0).raw.contains(QByteArray("@GETCHATS:12:2016-12-06").toBase64()));
        WindowChatsList *list = WindowChatsList::Existing();
        QVERIFY(list && list->isVisible());
        QCOMPARE(list->ListChats->model()->index(0, 0).data().toString(),
                 QStringLiteral("Requesting Data For Shop On Tuesday, 6 December 2016"));
        for (const char *name : {"miPrev", "miNext", "miView"})
            QVERIFY(!modGlobals::ButtonName(list->ToolbarChatsList, QLatin1String(name))->isEnabled());

        // The 6th was asked for and the 5th is answered: the title has to follow the reply.
        server->SendRaw(frame(QStringLiteral("@CHATS:12:2016-12-05\n") + kDay));
        QTRY_COMPARE_WITH_TIMEOUT(names(list), (QStringList{"Jane Doe", "Bo"}), 5000);
        QCOMPARE(list->windowTitle(), QStringLiteral("Chats For Shop On Monday, 5 December 2016"));

        // View Chat on the unread missed row.
        QCOMPARE(list->ListChats->ListIndex(), 0);
        modGlobals::ButtonName(list->ToolbarChatsList, QStringLiteral("miView"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETPREVCHAT:12:C-1001")), 1, 5000);
        QCOMPARE(list->ListChats->model()->index(0, 0).data(ChatsListModel::CellTagRole).toString(),
                 QStringLiteral("True"));
        {
            // A second store reads the mark back from disk, under site key and chat UID; the block
            // closes it before the test goes on.
            ReadMarksStore disk;
            QCOMPARE(disk.OpenReadDB(settingsFolder()), ReadMarksStore::OpenResult::Connected);
            QVERIFY(disk.IsRead(QStringLiteral("12:C-1001")));
        }

        // The toggle twice gives the rows back without asking.
        const QStringList asked = server->AllReceived();
        list->ToolbarChatsList->miMissed->trigger();
        QCOMPARE(names(list), QStringList{"Jane Doe"});
        list->ToolbarChatsList->miMissed->trigger();
        QCOMPARE(names(list), (QStringList{"Jane Doe", "Bo"}));
        // Gives a wrongly sent request time to arrive before the lists are compared.
        QTest::qWait(50);
        QCOMPARE(server->AllReceived(), asked);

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

    // Across the end of summer time, Next Day asks for the next calendar day.
    void nextDayOverTheAutumnChange()
    {
        // This day has 25 hours in Berlin: 00:30 plus 24 hours is 23:30 on the same 30 October, so
        // adding seconds would ask for the same day again.
        fixClock(QDateTime(QDate(2016, 10, 30), QTime(0, 30)));
        start();
        w->MenuItem(QStringLiteral("miChatsList"))->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-10-30")), 1, 5000);
        // By this clock 31 October is already past when miNext is checked.
        fixClock(QDateTime(QDate(2016, 11, 2), QTime(9, 0)));
        server->SendRaw(frame(QStringLiteral("@CHATS:12:2016-10-30\n") + kDay));
        WindowChatsList *list = WindowChatsList::Existing();
        QTRY_COMPARE_WITH_TIMEOUT(names(list).size(), 2, 5000);
        QAction *next = modGlobals::ButtonName(list->ToolbarChatsList, QStringLiteral("miNext"));
        QVERIFY(next->isEnabled());
        next->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(count(QStringLiteral("@GETCHATS:12:2016-10-31")), 1, 5000);
    }
};

int main(int argc, char **argv)
{
    // Set before any date is computed, since the autumn test needs Berlin's clock change; tzset()
    // makes the C library read the new value.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    QApplication app(argc, argv);
    TestChatHistoryServer tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_chathistoryserver.moc"
