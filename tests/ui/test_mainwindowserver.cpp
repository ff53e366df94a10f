// The main window against the fake server: it connects on its own, says so in the top bar, and the
// status chosen from the menu and the toolbar reaches the server.
#include <QApplication>
#include <QLabel>

#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/testmain.h"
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

        QTRY_COMPARE_WITH_TIMEOUT(w.lblStatus->text(), QStringLiteral("Connected To Brelvo 18.0.5"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(server.AllReceived().contains(QStringLiteral("@GETSITES")), 10000);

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
};

BRELVO_WIDGET_TEST_MAIN(TestMainWindowServer)
#include "test_mainwindowserver.moc"
