// The main window's HTML views wait for the session's opening lists: WebEngine's start-up holds the
// GUI thread for a quarter of a second or more, and run at the login it would hold up the sites and
// the first visitor list. A session that logs in and never has its lists gets them all the same.
#include <QApplication>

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
#include "ui/common/lazyhtmlview.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/main/mainwindow.h"

namespace {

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
private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // The opening as a server runs it: the site record and its settings, and the visitor list right
    // after them. The views come once "@STARTEVENTS" has gone out, the board in the chats-only view
    // with its page.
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
        QTRY_VERIFY_WITH_TIMEOUT(BothMade(w), kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.HTMLChatsList()->View()->title(), QStringLiteral("Chatting Visitors"),
                                  kStuckMs);
        w.TheClient().Session().SetFrameHandler(&w.TheClient().Dispatcher());
        w.close();
    }

    // A session that never has its lists: the views are made all the same, whether it stays
    // logged in or ends.
    void viewsComeWithoutTheLists_data()
    {
        QTest::addColumn<bool>("closes");
        QTest::newRow("server silent after the sites") << false;
        QTest::newRow("server closes after the sites") << true;
    }
    void viewsComeWithoutTheLists()
    {
        QFETCH(bool, closes);
        modGlobals::CreateObjects();
        FakeServer server;
        QVERIFY(server.ListenPlain());
        FakeScript script = FakeScript::FullLogin();
        if (closes)
            script.Expect(QStringLiteral("@GETSD:1")).Close();
        // Whatever the client does after the close, it finds nothing more at the server.
        server.SetScripts({script, FakeScript()});
        LogInToFakeServer(server);

        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        bool madeAtSites = true;
        connect(&server, &FakeServer::commandReceived, &w, [&](int, const QString &command) {
            if (command.startsWith(QLatin1String("@GETSITES")))
                madeAtSites = ViewsMade(w);
        });
        QVERIFY(WaitLoggedIn(server));
        QVERIFY(!madeAtSites);
        QTRY_VERIFY_WITH_TIMEOUT(BothMade(w), kStuckMs);
        QVERIFY(!server.AllReceived().contains(QStringLiteral("@STARTEVENTS")));
        if (!closes)
            QVERIFY(w.TheClient().Session().IsConnected());
        w.close();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainWindowOpening)
#include "test_mainwindowopening.moc"
