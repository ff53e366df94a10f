// The main window against the fake server: it connects on its own, says so in the top bar, and the
// status chosen from the menu and the toolbar reaches the server. Its HTML views are made only after
// the login (once the opening lists are in, or a few seconds on when a server sends none), and get
// what the window gave them before.
#include <QApplication>
#include <QLabel>
#include <QWebEngineSettings>

#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/main/mainwindow.h"

class TestMainWindowServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void connectsAndSendsTheStatus()
    {
        modGlobals::CreateObjects();
        FakeServer server;
        QVERIFY(server.ListenPlain());
        server.SetScript(FakeScript::FullLogin());
        auto &g = *modGlobals::Globals;
        g.AppName = QStringLiteral("Brelvo");
        LogInToFakeServer(server);

        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();

        QTRY_COMPARE_WITH_TIMEOUT(w.lblStatus()->text(), QStringLiteral("Connected To Brelvo 18.0.5"),
                                  kStuckMs);
        QVERIFY(WaitLoggedIn(server));

        w.MenuItem(QStringLiteral("miStatusBusy"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(server.AllReceived().contains(QStringLiteral("@STATUS:1")), 5000);
        w.ToolButton(QStringLiteral("miAway"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(server.AllReceived().contains(QStringLiteral("@STATUS:3")), 5000);
        QVERIFY(w.MenuItem(QStringLiteral("miStatusAway"))->isChecked());

        // A status the server orders is shown and never sent back.
        server.SendRaw(QByteArray("@STATUS:0").toBase64() + '\0');
        QTRY_VERIFY_WITH_TIMEOUT(w.ToolButton(QStringLiteral("miOnline"))->isChecked(), 5000);
        QTest::qWait(100);
        QCOMPARE(server.AllReceived().filter(QStringLiteral("@STATUS:")),
                 (QStringList{"@STATUS:1", "@STATUS:3"}));
        w.close();
    }

    // WebEngine's start-up must not hold up the login; a start in the chats-only view gives the
    // board its page long before.
    void htmlViewsWaitForTheLoginLine()
    {
        modGlobals::CreateObjects();
        FakeServer server;
        QVERIFY(server.ListenPlain());
        server.SetScript(FakeScript::FullLogin());
        LogInToFakeServer(server);
        modGlobals::Globals->FocusOnChats = true;

        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        // The client asks for its encoding only after the connection has opened, and logs in
        // only once the server has answered it.
        bool madeBeforeLogin = true;
        connect(&server, &FakeServer::commandReceived, &w, [&](int, const QString &command) {
            if (command.startsWith(QLatin1String("@ENCODING")))
                madeBeforeLogin = w.VisitDetail().Page().Made() || w.HTMLChatsList()->Made();
        });
        QVERIFY(WaitLoggedIn(server));
        QVERIFY(!madeBeforeLogin);
        QTRY_VERIFY_WITH_TIMEOUT(w.VisitDetail().Page().Made() && w.HTMLChatsList()->Made(), 10000);

        HtmlView &board = *w.HTMLChatsList()->View();
        QVERIFY(board.isVisible());
        QCOMPARE(board.geometry(), QRect(231, 31, w.Content()->width() - 230, w.Content()->height() - 32));
        QTRY_COMPARE_WITH_TIMEOUT(board.title(), QStringLiteral("Chatting Visitors"), 10000);
        HtmlView &pane = *w.VisitDetail().Page().View();
        QVERIFY(pane.isHidden());
        QVERIFY(!pane.page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        w.close();
    }

    // No server to log in to: the start stops at a message, and the window is made complete.
    void htmlViewsAreMadeWhenNoServerAnswers()
    {
        modGlobals::CreateObjects();
        auto &g = *modGlobals::Globals;
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerPort = FakeServer::UnusedPort();
        g.ServerUseSSL = false;
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("secret");
        g.AutoLogin = true;

        MainWindow w;
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.VisitDetail().Page().Made() && w.HTMLChatsList()->Made(), 10000);
        QVERIFY(w.HTMLChatsList()->View()->isHidden());
        w.close();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainWindowServer)
#include "test_mainwindowserver.moc"
