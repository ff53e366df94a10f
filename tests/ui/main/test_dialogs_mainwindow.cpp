// The invitation dialog and the preferences window as the running main window opens them, against
// the fake server: what goes on the wire, what reaches the settings file, when the session
// reconnects, and what the shut-down does with them.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "model/modglobals.h"
#include "platform/credentialstore.h"
#include "session/certificatepins.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/messageboxes.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/listbox.h"
#include "ui/dialogs/windowinvite.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/maincommands.h"
#include "ui/main/maintoolbar.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowconnect.h"
#include "ui/settings/windowpreferences.h"

namespace {

// Site 1 on shop.example with three invitations, the second one disabled.
QString siteRecord()
{
    // Thirty empty fields joined by TABs: a field that is not set still goes out empty, so the
    // invitations stay at position 16.
    QStringList site(30);
    site[0] = "1";
    site[1] = "Blue Shop";
    site[2] = "shop.example";
    // The adjacent literals join into one field. In the list, Spring is first, Off second and
    // Summer third, and the disabled one keeps its position.
    site[16] = "<invite><name>Spring</name><enabled>true</enabled></invite>"
               "<invite><name>Off</name><enabled>false</enabled></invite>"
               "<invite><name>Summer</name><enabled>true</enabled></invite>";
    return site.join('\t');
}

// A visitor without a user name, on a page whose address looks like markup.
QString visitorRecord()
{
    // The fields are told apart by position alone, so the empty strings have to stay. The address
    // after "1:" comes back in the invitation commands, and "Guest7", the host name and the 3 come
    // back in the dialog's label.
    return QStringList{"1:203.0.113.7",
                       "41",
                       "3",
                       "0",
                       "4",
                       "200",
                       "dsl-1.isp.example",
                       "isp.example",
                       "",
                       "<b>x</b>",
                       "",
                       "2026-12-14 09:12:40",
                       "Firefox",
                       "Linux",
                       QString(15, 'n'),
                       "Guest7",
                       "",
                       "",
                       "",
                       "Ireland",
                       "",
                       "2026-12-14 09:02:05",
                       "0"}
        .join('\t');
}

// The whole opening with the site and its visitor; "@NUDGE" from the client makes the server send
// what the test put after it.
FakeScript opening(const QStringList &afterNudge = {})
{
    FakeScript script = FakeScript::FullLogin({"1"});
    // The operator may invite.
    script.Expect("@GETSD:1")
        .Send("@RIGHTS:" + QString(14, 'Y'))
        .Send("@SD:" + siteRecord())
        .Send("@CV:" + visitorRecord())
        .Expect("@STARTEVENTS");
    // Without nudge frames no such step is added, and the script ends once "@STARTEVENTS" has
    // come.
    if (!afterNudge.isEmpty())
        script.Expect("@NUDGE").Send(afterNudge);
    return script;
}

// Finds the first visible top-level widget of type T. Hidden ones are passed over, and null means
// none is shown yet, so a test can poll this until the window appears.
template<typename T> T *visibleTopLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(widget); found && found->isVisible())
            return found;
    }
    return nullptr;
}

// Counts every login since the server started, not just the latest. Tests take the count before an
// action and compare it afterwards.
int logins(const FakeServer &server)
{
    return int(server.AllReceived().filter(QRegularExpression("^@LOGIN:")).size());
}

} // namespace

// Each test gets new globals, a new settings folder and a new plain server from init(). The main
// window is a local of the test, so it is gone before cleanup() takes the server away.
class TestDialogsInTheMainWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<FakeServer> server;

    // A file that is missing or can't be opened gives an empty array, which the tests read as
    // "nothing was saved".
    QByteArray SettingsFile() const
    {
        QFile f(folder->filePath("BrelvoClient.XML"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Logs the window in to the fake server and waits for the visitor in the grid.
    void Start(MainWindow &w)
    {
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        // A failed check in here returns from Start only; the calling test is marked as failed but
        // runs on.
        QTRY_VERIFY_WITH_TIMEOUT(server->AllReceived().contains("@STARTEVENTS"), kStuckMs);
        // The server having "@STARTEVENTS" does not show that the grid is filled. Two rows are the
        // page's heading and the visitor, and OpenInvite needs the second.
        QTRY_VERIFY_WITH_TIMEOUT(w.VisitorGrid().List()->model()->rowCount() >= 2, 10000);
        QVERIFY(modGlobals::Globals->ServerConnected);
    }

    // A click on "Invite" on the toolbar with the visitor's row selected (the first row is its page's
    // heading).
    static QPointer<WindowInvite> OpenInvite(MainWindow &w)
    {
        w.VisitorGrid().List()->setCurrentIndex(w.VisitorGrid().List()->model()->index(1, 0));
        QAction *button = w.ToolButton("miSendInvite");
        // A click on a disabled button would be lost, so the selection must have enabled it first.
        // Failures return null because QVERIFY can't be used in a function that returns a value;
        // the caller checks the pointer.
        if (!QTest::qWaitFor([button] { return button->isEnabled(); }, 5000))
            return nullptr;
        QTest::mouseClick(w.ToolbarMain()->widgetForAction(button), Qt::LeftButton);
        if (!QTest::qWaitFor([] { return WindowInvite::Existing() && WindowInvite::Existing()->isVisible(); },
                             5000))
            return nullptr;
        return WindowInvite::Existing();
    }

    // Sends the invitation of the row; true when the server got the command and the dialog closed
    // behind its message.
    bool SendInvite(WindowInvite *invite, int row, const QString &command, const QString &message)
    {
        // The dialog deletes itself after sending, so a guarded pointer is taken before the click;
        // the raw one must not be used after that.
        QPointer<WindowInvite> open = invite;
        invite->cmboInvite()->setCurrentIndex(row);
        invite->btnSend()->click();
        // The steps run in this order and stop at the first failure; a message box left open that
        // way is dismissed by cleanup(). The whole history of the server is searched, so a command
        // sent earlier in the same test would also match.
        return QTest::qWaitFor([&] { return server->AllReceived().contains(command); }, 5000) &&
               DismissMessageBox() == message && QTest::qWaitFor([&] { return !open; }, 5000);
    }

    static QPointer<WindowPreferences> OpenPreferences(MainWindow &w)
    {
        // There is no wait here: the window has to be visible by the time the command returns,
        // otherwise the result is null.
        w.Commands().RunCommand("miPreferences");
        QPointer<WindowPreferences> prefs = WindowPreferences::Existing();
        return prefs && prefs->isVisible() ? prefs : nullptr;
    }

private Q_SLOTS:
    // Tests close the main window and then go on waiting for events, which a quit on the last
    // closed window would disturb.
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        modGlobals::CreateObjects();
        folder = std::make_unique<QTemporaryDir>();
        clsGlobals &g = *modGlobals::Globals;
        // SettingsFile() reads from this same folder, and a new one for each test means no saved
        // settings carry over.
        g.SettingsFolder = folder->path();
        g.SetCredentialStore(std::make_shared<MemoryCredentialStore>());
        g.AppName = "Brelvo";
        g.CurrentGroupBy = 4;
        server = std::make_unique<FakeServer>();
        QVERIFY(server->ListenPlain());
        server->SetScript(opening());
        // Comes after ListenPlain(), because the settings have to name the port the server is
        // listening on.
        LogInToFakeServer(*server);
    }
    void cleanup()
    {
        // A test that failed midway may have left a box open, which would otherwise be dismissed
        // in place of the next test's own.
        DismissAllMessageBoxes();
        server.reset();
    }

    // ---- Invitation

    void inviteFromTheGrid()
    {
        MainWindow w;
        Start(w);
        QPointer<WindowInvite> invite = OpenInvite(w);
        QVERIFY(invite);
        QVERIFY(!invite->isModal());
        // The disabled invitation is listed too, so a row number is also the place in the site's
        // list.
        QCOMPARE(invite->cmboInvite()->count(), 3);
        QCOMPARE(invite->cmboInvite()->itemText(2), QString("Summer"));
        QCOMPARE(invite->lblDNS()->text(), QString("(Guest7) dsl-1.isp.example Visit 3"));
        QCOMPARE(invite->lblPage()->text(), QString("<b>x</b>"));
        // As plain text the label shows the tags themselves; read as rich text it would show a
        // bold x.
        QCOMPARE(invite->lblPage()->textFormat(), Qt::PlainText);

        // The default invitation; the empty user name leaves two TABs in a row.
        QVERIFY(SendInvite(invite, 0, "@INVITE:203.0.113.7\t\tshop.example", "Invite Sent"));
        // A custom invitation carries its place in the site's whole list.
        invite = OpenInvite(w);
        QVERIFY(invite);
        // Rows count from 0 and the command's places from 1: row 2 is Summer, sent as 3 because
        // the disabled one before it is counted.
        QVERIFY(SendInvite(invite, 2, "@DYNAMIC:203.0.113.7\t\tshop.example\t3", "Invite Sent"));

        // Quitting closes an open invitation.
        invite = OpenInvite(w);
        QVERIFY(invite);
        w.close();
        QTRY_VERIFY(!invite || !invite->isVisible());
    }

    void inviteAfterTheConnectionIsGone()
    {
        MainWindow w;
        Start(w);
        QPointer<WindowInvite> invite = OpenInvite(w);
        QVERIFY(invite);
        // Polls are left out of the count, since they could arrive at any moment and upset the
        // comparison below.
        const int sent = int(WithoutPolls(server->AllReceived()).size());
        // The dialog holds its visitor though the session's lists are cleared.
        w.TheClient().Session().ServerDisconnect();
        invite->btnSend()->click();
        QCOMPARE(DismissMessageBox(), WindowInvite::kNotConnected);
        QTRY_VERIFY(!invite);
        // Gives a command sent by mistake time to arrive; compared at once, the counts would be
        // equal either way.
        QTest::qWait(100);
        QCOMPARE(WithoutPolls(server->AllReceived()).size(), sent);
        w.close();
    }

    // ---- Preferences: saving and reconnecting

    void preferencesOpenOnceAndKeepEdits()
    {
        MainWindow w;
        Start(w);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        prefs->findChild<QLineEdit *>("txtName")->setText("Ann typed");
        // The second command must give the same window, and must not load the settings into it
        // again over what was typed.
        QCOMPARE(OpenPreferences(w), prefs);
        QCOMPARE(prefs->findChild<QLineEdit *>("txtName")->text(), QString("Ann typed"));
        w.close();
    }

    // The first column picks the field to edit, and the second says whether closing the window
    // must lead to a new login.
    void preferencesSaveAndReconnect_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("reconnects");
        QTest::newRow("greeting only") << "greeting" << false;
        QTest::newRow("password") << "password" << true;
        // The text differs but the number does not: with port 45678, "045678" is still 45678, so
        // the connection has to stay.
        QTest::newRow("same port typed with a leading zero") << "port0" << false;
        QTest::newRow("department") << "department" << true;
    }
    void preferencesSaveAndReconnect()
    {
        QFETCH(QString, edit);
        QFETCH(bool, reconnects);
        MainWindow w;
        Start(w);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        const quint16 port = server->Port();
        QCOMPARE(prefs->findChild<QLineEdit *>("txtServerName")->text(), QString("127.0.0.1:%1").arg(port));
        if (edit == "greeting")
            prefs->findChild<QPlainTextEdit *>("txtnewChat")->setPlainText("Hello there");
        else if (edit == "password")
            prefs->findChild<QLineEdit *>("txtPassword")->setText("changed");
        else if (edit == "port0")
            prefs->findChild<QLineEdit *>("txtServerName")->setText(QString("127.0.0.1:0%1").arg(port));
        else if (edit == "department")
            prefs->findChild<QLineEdit *>("txtDepartment")->setText("Sales");
        // Both snapshots are taken before the close, because the close itself saves and, where
        // needed, disconnects.
        const int before = logins(*server);
        const QByteArray fileBefore = SettingsFile();
        prefs->close();
        QVERIFY(!prefs->isVisible());
        // Checked without waiting: the settings are written by the time close() returns, also in
        // the rows that do not reconnect.
        QVERIFY(SettingsFile() != fileBefore);
        QCOMPARE(modGlobals::Globals->ServerPort, int(port));
        if (reconnects) {
            // The old connection is already down when close() returns; the new login follows
            // later, from the event loop.
            QVERIFY(!modGlobals::Globals->ServerConnected);
            QTRY_COMPARE_WITH_TIMEOUT(logins(*server), before + 1, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->ServerConnected, kStuckMs);
            if (edit == "password")
                QVERIFY(server->AllReceived().filter("@LOGIN:").last().contains("changed"));
        } else {
            // Time for an unwanted reconnect to show itself. The single connection counted below
            // is the one made by Start.
            QTest::qWait(300);
            QVERIFY(modGlobals::Globals->ServerConnected);
            QCOMPARE(logins(*server), before);
            QCOMPARE(server->ConnectionCount(), 1);
        }
        if (edit == "greeting") {
            QCOMPARE(modGlobals::Globals->Greeting, QString("Hello there"));
            QVERIFY(SettingsFile().contains("Hello there"));
        }
        w.close();
    }

    void preferencesPortRemovedReconnectsOnTheDefault()
    {
        // Declared before the window, so it outlives it. The port is fixed here, hence the skip
        // when another program holds it.
        FakeServer standard;
        if (!standard.ListenPlain(8011))
            QSKIP("the default port 8011 is taken on this machine");
        standard.SetScript(opening());
        MainWindow w;
        Start(w);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        prefs->findChild<QLineEdit *>("txtServerName")->setText("127.0.0.1");
        prefs->close();
        QCOMPARE(modGlobals::Globals->ServerPort, 8011);
        QTRY_VERIFY_WITH_TIMEOUT(standard.AllReceived().contains("@STARTEVENTS"), kStuckMs);
        // The first server gets no second connection: with the port removed, the client must not
        // fall back on the one it used before.
        QCOMPARE(server->ConnectionCount(), 1);
        w.close();
    }

    void preferencesPortOutOfRangeIsTheTransportsMessage()
    {
        MainWindow w;
        Start(w);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        prefs->findChild<QLineEdit *>("txtServerName")->setText("127.0.0.1:70000");
        prefs->close();
        // 70000 is above the highest port, 65535, yet it is stored as typed; the refusal comes
        // only when the connection is tried.
        QCOMPARE(modGlobals::Globals->ServerPort, 70000);
        QVERIFY(!modGlobals::Globals->ServerConnected);
        const QString message = DismissMessageBox();
        QVERIFY2(message.endsWith("Invalid Port"), qPrintable(message));
        // The connect step then asks for the login again; the operator gives up.
        WindowConnect *login = nullptr;
        // The assignment sits inside the condition so that each poll looks again and the pointer
        // is set when the check passes.
        QTRY_VERIFY((login = visibleTopLevel<WindowConnect>()) != nullptr);
        login->reject();
        w.close();
    }

    void preferencesSslUntickedReconnectsPlain()
    {
        QTemporaryDir certDir;
        QString certFile, keyFile, error;
        QVERIFY2(FakeServer::GenerateCertificate(certDir.path(), "localhost", &certFile, &keyFile, &error),
                 qPrintable(error));
        FakeServer tls;
        QVERIFY(tls.ListenTls(certFile, keyFile));
        tls.SetScript(opening());
        QFile cert(certFile);
        QVERIFY(cert.open(QIODevice::ReadOnly));
        clsGlobals &g = *modGlobals::Globals;
        // The pin is filed under the address and port the client connects to, though the
        // certificate is made out to "localhost". It has to be in place before the window starts
        // its session.
        g.TrustedCertificates = CertificatePins::WithPin(
            {}, "127.0.0.1", tls.Port(),
            CertificatePins::Fingerprint(QSslCertificate(cert.readAll(), QSsl::Pem)));
        g.ServerUseSSL = true;
        g.ServerPortSSL = tls.Port();

        MainWindow w;
        // Start() is not used here: it waits for the plain server, while this login goes to the
        // TLS one.
        StartSessionPromptly(w);
        w.SetupWindow();
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(tls.AllReceived().contains("@STARTEVENTS"), kStuckMs);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        QVERIFY(prefs->findChild<QCheckBox *>("chkSSL")->isChecked());
        QCOMPARE(prefs->findChild<QLineEdit *>("txtServerName")->text(),
                 QString("127.0.0.1:%1").arg(tls.Port()));
        // Unticked, the port typed is the plain connection's.
        prefs->findChild<QCheckBox *>("chkSSL")->setChecked(false);
        prefs->findChild<QLineEdit *>("txtServerName")->setText(QString("127.0.0.1:%1").arg(server->Port()));
        prefs->close();
        QVERIFY(!g.ServerUseSSL);
        QCOMPARE(g.ServerPort, int(server->Port()));
        // The two ports are kept apart: the plain one takes the typed value and the SSL one keeps
        // its own.
        QCOMPARE(g.ServerPortSSL, int(tls.Port()));
        QTRY_VERIFY_WITH_TIMEOUT(server->AllReceived().contains("@STARTEVENTS"), kStuckMs);
        QCOMPARE(tls.ConnectionCount(), 1);
        w.close();
    }

    void preferencesNotConnectedOnlySave()
    {
        MainWindow w;
        // Stops the session from starting by itself, so the window stays unconnected throughout
        // the test.
        w.TheClient().Session().StartTimer.stop();
        QVERIFY(!modGlobals::Globals->ServerConnected);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        prefs->findChild<QLineEdit *>("txtPassword")->setText("changed");
        prefs->close();
        QCOMPARE(modGlobals::Globals->ServerPassword, QString("changed"));
        QVERIFY(!SettingsFile().isEmpty());
        // Saving must not set the timer going again, even though a changed password would cause a
        // reconnect in a connected session.
        QVERIFY(!w.TheClient().Session().StartTimer.isActive());
        QTest::qWait(100);
        QCOMPARE(server->ConnectionCount(), 0);
        w.close();
    }

    void passwordChangedByTheServerWhileOpenIsKept()
    {
        // Replaces the script set by init(), which has no nudge step, before the window connects.
        server->SetScript(opening({"@PASSWORDCHANGED:new"}));
        MainWindow w;
        Start(w);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        w.TCPSend("@NUDGE");
        QTRY_COMPARE_WITH_TIMEOUT(modGlobals::Globals->ServerPassword, QString("new"), 5000);
        const int before = logins(*server);
        // The window was opened with the old password and nothing was edited. Closing it must
        // neither write that old value over "new" nor take the difference for an edit that needs a
        // new login.
        prefs->close();
        QCOMPARE(modGlobals::Globals->ServerPassword, QString("new"));
        QTest::qWait(300);
        QVERIFY(modGlobals::Globals->ServerConnected);
        QCOMPARE(logins(*server), before);
        w.close();
    }

    // ---- Preferences: closed by the shut-down

    void shutDownSavesWithoutReconnecting()
    {
        MainWindow w;
        Start(w);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        prefs->findChild<QLineEdit *>("txtPassword")->setText("changed");
        const int before = logins(*server);
        // The preferences are still open with an unsaved edit. The same edit reconnects when the
        // window is closed by hand; here it must be saved only.
        w.close();
        QTRY_VERIFY(!prefs);
        QCOMPARE(modGlobals::Globals->ServerPassword, QString("changed"));
        QVERIFY(!SettingsFile().isEmpty());
        QTest::qWait(300);
        QCOMPARE(logins(*server), before);
        QVERIFY(!w.TheClient().Session().StartTimer.isActive());
    }

    void shutDownWithoutPreferencesMakesNone()
    {
        MainWindow w;
        Start(w);
        w.close();
        // Shutting down saves through an open preferences window, and must not create one just for
        // that.
        QVERIFY(!WindowPreferences::Existing());
    }

    void loginCancelledSavesNothing()
    {
        clsGlobals &g = *modGlobals::Globals;
        // Without automatic login the session asks with its login window, which the test can then
        // cancel.
        g.AutoLogin = false;
        g.Greeting = "Hi";
        MainWindow w;
        StartSessionPromptly(w);
        w.show();
        WindowConnect *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = visibleTopLevel<WindowConnect>()) != nullptr, kStuckMs);
        QPointer<WindowPreferences> prefs = OpenPreferences(w);
        QVERIFY(prefs);
        prefs->findChild<QPlainTextEdit *>("txtnewChat")->setPlainText("Not kept");
        // Cancelling the login also takes the preferences away, but unlike a normal shut-down it
        // drops the edit: the greeting stays "Hi" and no settings are written.
        login->reject();
        QTRY_VERIFY(!prefs);
        QVERIFY(w.TheClient().Session().LastLoginCancelled());
        QCOMPARE(g.Greeting, QString("Hi"));
        QVERIFY(SettingsFile().isEmpty());
    }
};

BRELVO_WIDGET_TEST_MAIN(TestDialogsInTheMainWindow)
#include "test_dialogs_mainwindow.moc"
