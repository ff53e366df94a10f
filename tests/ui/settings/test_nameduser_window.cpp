// The main window's part in the operator's profile: a profile that requires a new password opens
// the change-password sheet a second later; the server's settings reach the session values.
#include <QApplication>
#include <QLineEdit>

#include "model/chatcannedresponses.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowchangepassword.h"

// Each test feeds a raw server line to the client's dispatcher and then looks for the effect in
// the window's child objects or in the session globals.
class TestNamedUserWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<MainWindow> w;

    // Returns null while no sheet exists. The window owns the sheet, so the pointer must not be
    // used after cleanup().
    WindowChangePassword *Sheet() const { return w->findChild<WindowChangePassword *>(); }

private Q_SLOTS:
    void init()
    {
        modGlobals::CreateObjects();
        w = std::make_unique<MainWindow>();
        w->TheClient().SetCommandSink([](const QString &) {});
        w->show();
    }
    void cleanup() { w.reset(); }

    void passwordResetOpensTheSheet_data()
    {
        QTest::addColumn<QString>("reset");
        QTest::addColumn<bool>("opens");
        QTest::newRow("required") << "True" << true;
        QTest::newRow("not required") << "False" << false;
    }
    void passwordResetOpensTheSheet()
    {
        QFETCH(QString, reset);
        QFETCH(bool, opens);
        w->TheClient().Dispatcher().ProcessServerData(
            ("@NAMEDUSER:False\tAnn\tSales\t\t\t\t\t0\t\tFalse\t" + reset).toUtf8());
        // The sheet must not appear during the dispatch itself. The 1300 ms wait outlasts the
        // one-second delay, so in the "False" row a missing sheet means that none was scheduled,
        // not that it is still to come.
        QVERIFY(!Sheet());
        QTest::qWait(1300);
        QCOMPARE(Sheet() != nullptr, opens);
        if (opens)
            QTRY_VERIFY(Sheet()->isVisible());
    }

    void aProfileAskingAgainKeepsOneSheet()
    {
        // The profile of a later login asks again while the first sheet is still open.
        const QByteArray profile = "@NAMEDUSER:False\tAnn\tSales\t\t\t\t\t0\t\tFalse\tTrue";
        w->TheClient().Dispatcher().ProcessServerData(profile);
        QTRY_VERIFY_WITH_TIMEOUT(Sheet() && Sheet()->isVisible(), 3000);
        WindowChangePassword *first = Sheet();
        // The typed text marks this sheet: a replaced or cleared one would fail the last
        // comparison even if the count stayed at one.
        first->findChild<QLineEdit *>("txtNew")->setText(QStringLiteral("typed"));
        w->TheClient().Dispatcher().ProcessServerData(profile);
        QTest::qWait(1300);
        QCOMPARE(w->findChildren<WindowChangePassword *>().size(), 1);
        QCOMPARE(Sheet(), first);
        QCOMPARE(first->findChild<QLineEdit *>("txtNew")->text(), QStringLiteral("typed"));
    }

    void serverSettingsReachTheSession()
    {
        // The escape character splits the line: "links" goes to the globals, and the rest to the
        // canned responses with its trailing tab kept.
        w->TheClient().Dispatcher().ProcessServerData("@SERVERSETTINGS:links\x1bSales|Hello\t");
        QCOMPARE(modGlobals::Globals->LinksSentFromServer, QStringLiteral("links"));
        QCOMPARE(modGlobals::CannedResponses->AsString(), QStringLiteral("Sales|Hello\t"));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestNamedUserWindow)
#include "test_nameduser_window.moc"
