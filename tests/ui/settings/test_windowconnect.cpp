// The login dialog: what it shows from the settings, what OK stores for the server field and the
// other fields, and that Cancel changes nothing.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "support/recordingopener.h"
#include "support/testmain.h"
#include "ui/settings/windowconnect.h"

// Drives the dialog through its child widgets, found by object name, and compares the globals
// afterwards. The dialog is only constructed and clicked, not run with exec(), so each click has
// finished its work when the next line runs.
class TestWindowConnect : public QObject
{
    Q_OBJECT

    clsGlobals &g() { return *modGlobals::Globals; }

private slots:
    // QtTest calls this before each test function and also before each data row, so values stored
    // by one row do not reach the next.
    void init()
    {
        modGlobals::CreateObjects();
        g().AppName = QStringLiteral("Brelvo");
        g().ServerName = QStringLiteral("old.example");
        g().ServerPortSSL = 9011;
        // Off on purpose: serverField expects OK to turn it on, and cancelChangesNothing expects
        // it to stay off.
        g().ServerUseSSL = false;
        g().ServerUserName = QStringLiteral("op");
        g().ServerPassword = QStringLiteral("pw");
    }

    // The columns are the text typed, the name and port OK stores, and the text a second dialog
    // shows. The last one can differ from the first: "name:9011" comes back as "name", because
    // port 9011 is left out of the field.
    void serverField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("shownNext");
        QTest::newRow("name") << "name"
                              << "name" << 9011 << "name";
        QTest::newRow("name:443") << "name:443"
                                  << "name" << 443 << "name:443";
        QTest::newRow("name:9011") << "name:9011"
                                   << "name" << 9011 << "name";
        // A colon with nothing after it gives port 0, not 9011. Since 0 is not the port left out,
        // the next dialog shows "name:0".
        QTest::newRow("name:") << "name:"
                               << "name" << 0 << "name:0";
        // The leading digits count and the rest is dropped, so "12ab" gives 12.
        QTest::newRow("name:12ab") << "name:12ab"
                                   << "name" << 12 << "name:12";
        QTest::newRow("name:443:x") << "name:443:x"
                                    << "name" << 443 << "name:443";
        // An empty name does not stop OK: the dialog is accepted and the port is still stored.
        QTest::newRow(":443") << ":443"
                              << "" << 443 << ":443";
        QTest::newRow("empty") << ""
                               << "" << 9011 << "";
        QTest::newRow("blanks kept") << " name :443"
                                     << " name " << 443 << " name :443";
    }

    void serverField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(int, port);
        QFETCH(QString, shownNext);

        g().ServerPortSSL = 8443; // a port set before does not survive a field without one
        WindowConnect dialog;
        dialog.findChild<QLineEdit *>("txtServerName")->setText(typed);
        dialog.findChild<QPushButton *>("btnOK")->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(g().ServerName, name);
        QCOMPARE(g().ServerPortSSL, port);
        QVERIFY(g().ServerUseSSL);

        // A second dialog is built from the globals the first one wrote, which tests loading and
        // storing as a round trip.
        WindowConnect next;
        QCOMPARE(next.findChild<QLineEdit *>("txtServerName")->text(), shownNext);
    }

    void okStoresTheFieldsAsTyped()
    {
        // Set beforehand so that the last check shows the flag was cleared between here and the
        // end of OK.
        g().Escape = true;
        WindowConnect dialog;
        dialog.findChild<QLineEdit *>("txtUserName")->setText(QStringLiteral(" user "));
        dialog.findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("Pass word "));
        dialog.findChild<QLineEdit *>("txtAuthString")->setText(QStringLiteral("AUTH"));
        dialog.findChild<QLineEdit *>("txtName")->setText(QStringLiteral("Ann"));
        dialog.findChild<QLineEdit *>("txtDepartment")->setText(QString());
        dialog.findChild<QPushButton *>("btnOK")->click();

        QCOMPARE(g().ServerUserName, QStringLiteral(" user "));
        QCOMPARE(g().ServerPassword, QStringLiteral("Pass word "));
        QCOMPARE(g().ServerAuthString, QStringLiteral("AUTH"));
        QCOMPARE(g().MyName, QStringLiteral("Ann"));
        QCOMPARE(g().MyDepartment, QString());
        QVERIFY(!g().Escape);
    }

    void okSavesTheSettingsFileAndCancelDoesNot_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void okSavesTheSettingsFileAndCancelDoesNot()
    {
        QFETCH(bool, ok);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // Must point to the temporary folder before OK is clicked, because OK writes the settings
        // file there.
        g().SettingsFolder = folder.path();
        WindowConnect dialog;
        dialog.findChild<QLineEdit *>("txtServerName")->setText(QStringLiteral("chat.example:443"));
        dialog.findChild<QLineEdit *>("txtUserName")->setText(QStringLiteral("ann"));
        dialog.findChild<QLineEdit *>("txtName")->setText(QStringLiteral("Ann"));
        (ok ? dialog.findChild<QPushButton *>("btnOK") : dialog.findChild<QPushButton *>("btnCancel"))
            ->click();

        // What the next start of the program reads.
        clsGlobals next;
        next.SettingsFolder = folder.path();
        next.LoadSettings();
        // After Cancel there is no file to read, so the name is empty and not the "old.example" of
        // init, which was only in memory.
        QCOMPARE(next.ServerName, ok ? QStringLiteral("chat.example") : QString());
        QCOMPARE(next.ServerPortSSL, ok ? 443 : 9011);
        QCOMPARE(next.ServerUserName, ok ? QStringLiteral("ann") : QString());
        QCOMPARE(next.MyName, ok ? QStringLiteral("Ann") : QString());
        // True in both rows: after OK because the dialog turned it on and saved it, after Cancel
        // because a fresh object starts with it on.
        QCOMPARE(next.ServerUseSSL, true);
    }

    void cancelChangesNothing()
    {
        WindowConnect dialog;
        dialog.findChild<QLineEdit *>("txtServerName")->setText(QStringLiteral("new.example:1"));
        dialog.findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("typed"));
        dialog.findChild<QPushButton *>("btnCancel")->click();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Building the dialog clears this flag, as opening() checks, so finding it set here means
        // that Cancel set it.
        QVERIFY(g().Escape);
        QCOMPARE(g().ServerName, QStringLiteral("old.example"));
        QCOMPARE(g().ServerPassword, QStringLiteral("pw"));
        QVERIFY(!g().ServerUseSSL);
    }

    void linkOpensTheMakersSite()
    {
        RecordingOpener opener;
        WindowConnect dialog;
        dialog.findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("typed"));
        QTest::mouseClick(dialog.findChild<QLabel *>("lblLink"), Qt::LeftButton);
        // Comparing the whole list also proves that one click opens one address, not several.
        QCOMPARE(opener.opened, QStringList{WindowConnect::MakerSiteUrl});
        // Opening the site leaves the dialog as it was.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(dialog.findChild<QLineEdit *>("txtPassword")->text(), QStringLiteral("typed"));
    }

    // The password gets the focus only when both server and user are known. Being asked for the
    // password each time empties the field but does not change where the focus goes.
    void opening_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("alwaysAsk");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("focusOnPassword");
        QTest::newRow("stored login") << "s.example"
                                      << "op" << false << "pw" << true;
        QTest::newRow("always ask: password empty") << "s.example"
                                                    << "op" << true << "" << true;
        QTest::newRow("no server: no focus") << ""
                                             << "op" << false << "pw" << false;
        QTest::newRow("no user: no focus") << "s.example"
                                           << "" << false << "pw" << false;
    }

    void opening()
    {
        QFETCH(QString, server);
        QFETCH(QString, user);
        QFETCH(bool, alwaysAsk);
        QFETCH(QString, password);
        QFETCH(bool, focusOnPassword);
        g().ServerName = server;
        g().ServerUserName = user;
        g().AlwaysAskForPassword = alwaysAsk;
        g().Escape = true;

        WindowConnect dialog;
        QCOMPARE(dialog.findChild<QLineEdit *>("txtPassword")->text(), password);
        // focusWidget() names the child that last asked for the focus, so this works although the
        // dialog is not shown.
        QCOMPARE(dialog.focusWidget() == dialog.findChild<QLineEdit *>("txtPassword"), focusOnPassword);
        // The label is built from AppName, which init set to "Brelvo".
        QCOMPARE(dialog.findChild<QLabel *>("lblServerName")->text(), QStringLiteral("Brelvo Server:"));
        // The title bar shows on this desktop: the product's name, never a placeholder.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("BrelvoClient"));
        QCOMPARE(dialog.findChild<QLineEdit *>("txtPassword")->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.findChild<QLineEdit *>("txtAuthString")->echoMode(), QLineEdit::Password);
        QVERIFY(!g().Escape);
    }
};

// A Q_OBJECT class declared in a .cpp file needs its moc output included in that same file, after
// the class.
BRELVO_WIDGET_TEST_MAIN(TestWindowConnect)
#include "test_windowconnect.moc"
