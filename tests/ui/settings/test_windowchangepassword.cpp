// The change-password sheet: its checks in order, and the one command it sends.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "support/testmain.h"
#include "ui/settings/windowchangepassword.h"

// Every case fills the three fields by object name, clicks a button and compares what reached the
// two callbacks, so no server and no message box is involved. The sheet takes the user name and
// the current password from the globals.
class TestWindowChangePassword : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every data row, so each one starts from the same stored user and password.
    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->ServerUserName = QStringLiteral("op");
        modGlobals::Globals->ServerPassword = QStringLiteral("Secret");
    }

    // An empty message stands for a sheet that accepts, and an empty command for one that sends
    // nothing. Each row fills exactly one of the two.
    void checks_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sent");

        QTest::newRow("valid") << "Secret"
                               << "Fresh1"
                               << "Fresh1"
                               << ""
                               << "@CHANGEPASSWORD:op:Secret:Fresh1";
        // The blanks around the new password are dropped before it is compared and sent: " Fresh1
        // " matches "Fresh1" and goes out without them.
        QTest::newRow("new password trimmed") << "Secret"
                                              << " Fresh1 "
                                              << "Fresh1"
                                              << ""
                                              << "@CHANGEPASSWORD:op:Secret:Fresh1";
        QTest::newRow("current in other letter case") << "secret"
                                                      << "Fresh1"
                                                      << "Fresh1"
                                                      << "Invalid current password"
                                                      << "";
        // Unlike the new password, the current one is not trimmed: "Secret " differs from the
        // stored "Secret".
        QTest::newRow("current with a blank") << "Secret "
                                              << "Fresh1"
                                              << "Fresh1"
                                              << "Invalid current password"
                                              << "";
        // This input breaks two rules, yet one message is expected, which pins the order of the
        // checks and the stop at the first failure.
        QTest::newRow("wrong current reported before blank new") << "wrong"
                                                                 << ""
                                                                 << ""
                                                                 << "Invalid current password"
                                                                 << "";
        // Both entries are equal, so the mismatch check could not catch them; three blanks must
        // count as an empty password.
        QTest::newRow("new of blanks only") << "Secret"
                                            << "   "
                                            << "   "
                                            << "New password cannot be blank"
                                            << "";
        QTest::newRow("repeat in other letter case") << "Secret"
                                                     << "Fresh1"
                                                     << "FRESH1"
                                                     << "New passwords do not match"
                                                     << "";
        // A colon separates the parts of the command, so "a:b" would give
        // @CHANGEPASSWORD:op:Secret:a:b, with one part too many.
        QTest::newRow("colon") << "Secret"
                               << "a:b"
                               << "a:b"
                               << "New password contains invalid characters"
                               << "";
        QTest::newRow("TAB") << "Secret"
                             << "a\tb"
                             << "a\tb"
                             << "New password contains invalid characters"
                             << "";
    }

    void checks()
    {
        QFETCH(QString, current);
        QFETCH(QString, newPassword);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        QFETCH(QString, sent);

        // Both lists are declared before the sheet because its callbacks hold references to them,
        // and locals are destroyed in reverse order.
        QStringList commands;
        QStringList messages;
        WindowChangePassword sheet([&](const QString &c) { commands.append(c); });
        sheet.SetShowMessage([&](const QString &m) { messages.append(m); });
        sheet.findChild<QLineEdit *>("txtCurrent")->setText(current);
        sheet.findChild<QLineEdit *>("txtNew")->setText(newPassword);
        sheet.findChild<QLineEdit *>("txtNewRepeat")->setText(repeat);
        // click() runs the connected slots before it returns, so the results can be checked
        // without waiting.
        sheet.findChild<QPushButton *>("btnOK")->click();

        // Whole lists are compared, so a second message or a command sent twice fails as well.
        QCOMPARE(messages, message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(commands, sent.isEmpty() ? QStringList{} : QStringList{sent});
        // A new QDialog already has the result Rejected, so a failed check must simply not accept
        // the sheet.
        QCOMPARE(sheet.result(), sent.isEmpty() ? int(QDialog::Rejected) : int(QDialog::Accepted));
        // The stored password changes only when the server confirms.
        QCOMPARE(modGlobals::Globals->ServerPassword, QStringLiteral("Secret"));
    }

    // All three fields hold values that OK would accept, as in the "valid" row, so only the choice
    // of button keeps the command from being sent.
    void cancelSendsNothing()
    {
        QStringList commands;
        WindowChangePassword sheet([&](const QString &c) { commands.append(c); });
        sheet.findChild<QLineEdit *>("txtCurrent")->setText(QStringLiteral("Secret"));
        sheet.findChild<QLineEdit *>("txtNew")->setText(QStringLiteral("Fresh1"));
        sheet.findChild<QLineEdit *>("txtNewRepeat")->setText(QStringLiteral("Fresh1"));
        sheet.findChild<QPushButton *>("btnCancel")->click();
        QVERIFY(commands.isEmpty());
        QCOMPARE(sheet.result(), int(QDialog::Rejected));
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowChangePassword)
#include "test_windowchangepassword.moc"
