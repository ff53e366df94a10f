// The main window's HTML views wait for the session's opening lists: WebEngine's start-up holds the
// GUI thread for a quarter of a second or more, and run at the login it would hold up the sites and
// the first visitor list. They come as soon as the lists are in; a session that logs in and never
// has its lists gets them 5 s after its login line, and one that ends gets them at its end.
#include <QApplication>
#include <QElapsedTimer>

#include "model/modglobals.h"
#include "model/visitors.h"
#include "program/client.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/loginwithsite.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/main/mainwindow.h"

namespace {

// A logged-in session that has had no opening lists gets its views this long after its login line.
constexpr int kNoListsMs = 5000;
// Once the moment for the views has come, the window has them within this: making them is a matter
// of milliseconds once WebEngine runs. Well under kNoListsMs, so that views made by the wait for a
// session without lists do not pass for views made on time.
constexpr int kMakeMs = 2000;

bool ViewsMade(MainWindow &w)
{
    return w.VisitDetail().Page().Made() || w.HTMLChatsList()->Made();
}

bool BothMade(MainWindow &w)
{
    return w.VisitDetail().Page().Made() && w.HTMLChatsList()->Made();
}

// Between the pump and the dispatcher: whether a view had been made when the first visitor list
// reached the dispatcher.
class ListWatch : public FrameHandler
{
public:
    ListWatch(MainWindow &window)
        : w(window)
        , next(window.TheClient().Dispatcher())
    {}

    void ProcessServerData(const QByteArray &frame) override
    {
        Note(ServerDispatcher::Decode(frame, modGlobals::Globals->ServerBase64));
        next.ProcessServerData(frame);
    }
    void ProcessDecodedFrame(QString &&text) override
    {
        Note(text);
        next.ProcessDecodedFrame(std::move(text));
    }
    void SessionStarted() override { next.SessionStarted(); }
    void SessionEnded() override { next.SessionEnded(); }

    bool listSeen = false;
    bool madeBeforeList = false;

private:
    void Note(const QString &text)
    {
        if (!listSeen && text.startsWith(QLatin1String("@CV:"))) {
            listSeen = true;
            madeBeforeList = ViewsMade(w);
        }
    }

    MainWindow &w;
    ServerDispatcher &next;
};

QString VisitorRecord(const QString &key)
{
    QStringList fields(23);
    fields[0] = key;
    fields[1] = QStringLiteral("1001");
    fields[9] = QStringLiteral("/index.html");
    return fields.join(QLatin1Char('\t'));
}

} // namespace

class TestMainWindowOpening : public QObject
{
    Q_OBJECT
    std::unique_ptr<HtmlView> engine;

private Q_SLOTS:
    // WebEngine starts here, before any window: its start-up on a busy machine takes seconds, and
    // the views' making is then timed without it.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        engine = std::make_unique<HtmlView>();
    }
    void cleanupTestCase() { engine.reset(); }

    // The opening as a server runs it: the site record and its settings, and the visitor list right
    // after them. The views come as soon as "@STARTEVENTS" has gone out, not from the wait for a
    // session without lists, the board in the chats-only view with its page.
    void viewsWaitForTheOpeningLists()
    {
        modGlobals::CreateObjects();
        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript script = FakeScript::FullLogin({QStringLiteral("12")});
        script.Expect(QStringLiteral("@GETSD:12"))
            .Send({QStringLiteral("@SD:") + TicketSiteRecord(), QStringLiteral("@SS:12\nCHATGREETING=Hello"),
                   QStringLiteral("@CV:") + VisitorRecord(QStringLiteral("12:10.0.0.1"))});
        server.SetScript(script);
        LogInToFakeServer(server);
        modGlobals::Globals->FocusOnChats = true;

        MainWindow w;
        StartSessionPromptly(w);
        ListWatch watch(w);
        w.TheClient().Session().SetFrameHandler(&watch);
        w.SetupWindow();
        w.show();
        bool madeAtSites = true;
        connect(&server, &FakeServer::commandReceived, &w, [&](int, const QString &command) {
            if (command.startsWith(QLatin1String("@GETSITES")))
                madeAtSites = ViewsMade(w);
        });
        QVERIFY(WaitLoggedIn(server));
        QVERIFY(!madeAtSites);
        QTRY_VERIFY_WITH_TIMEOUT(server.AllReceived().contains(QStringLiteral("@STARTEVENTS")), kStuckMs);
        QVERIFY(watch.listSeen);
        QVERIFY(!watch.madeBeforeList);
        QVERIFY(modGlobals::Visitors->VisitorFromKey(QStringLiteral("12:10.0.0.1")));
        QTRY_VERIFY_WITH_TIMEOUT(BothMade(w), kMakeMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.HTMLChatsList()->View()->title(), QStringLiteral("Chatting Visitors"),
                                  kStuckMs);
        w.TheClient().Session().SetFrameHandler(&w.TheClient().Dispatcher());
        w.close();
    }

    // A session that never has its lists: the views are made all the same, whether it stays
    // logged in (then kNoListsMs after its login line) or ends (then at its end). The clock starts
    // when the server has the command named.
    void viewsComeWithoutTheLists_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("earliestMs");
        QTest::addColumn<int>("latestMs");
        // The wait may end a twentieth early, and the clock starts when the login line arrives,
        // after the client has sent it.
        QTest::newRow("server silent after the sites")
            << false << "@LOGIN:" << kNoListsMs * 4 / 5 << kNoListsMs + kMakeMs;
        QTest::newRow("server closes after the sites") << true << "@GETSD:1" << 0 << kMakeMs;
    }
    void viewsComeWithoutTheLists()
    {
        QFETCH(bool, closes);
        QFETCH(QString, from);
        QFETCH(int, earliestMs);
        QFETCH(int, latestMs);
        modGlobals::CreateObjects();
        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript script = FakeScript::FullLogin();
        if (closes)
            script.Expect(QStringLiteral("@GETSD:1")).Close();
        // Whatever the client does after the close, it finds nothing more at the server.
        server.SetScripts({script, FakeScript()});
        LogInToFakeServer(server);

        QElapsedTimer clock;
        bool madeAtSites = true;
        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        connect(&server, &FakeServer::commandReceived, &w, [&](int, const QString &command) {
            if (command.startsWith(QLatin1String("@GETSITES")))
                madeAtSites = ViewsMade(w);
            if (!clock.isValid() && command.startsWith(from))
                clock.start();
        });
        QVERIFY(WaitLoggedIn(server));
        QVERIFY(!madeAtSites);
        QTRY_VERIFY_WITH_TIMEOUT(clock.isValid(), kStuckMs);
        qint64 madeAfter = -1;
        const bool made = QTest::qWaitFor(
            [&] {
                if (BothMade(w))
                    madeAfter = clock.elapsed();
                return madeAfter >= 0;
            },
            int(std::max<qint64>(0, latestMs - clock.elapsed())));
        QVERIFY2(made, qPrintable(QStringLiteral("no views %1 ms after %2").arg(latestMs).arg(from)));
        QVERIFY2(madeAfter >= earliestMs && madeAfter <= latestMs,
                 qPrintable(QStringLiteral("made %1 ms after %2").arg(madeAfter).arg(from)));
        QVERIFY(!server.AllReceived().contains(QStringLiteral("@STARTEVENTS")));
        if (!closes)
            QVERIFY(w.TheClient().Session().IsConnected());
        w.close();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainWindowOpening)
#include "test_mainwindowopening.moc"
