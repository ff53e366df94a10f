// The main window's real dialogs driving the session: the login dialog leads to a TLS connection,
// a failed connect shows its message box and then the login dialog again, and cancel quits.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/certificatepins.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowconnect.h"

namespace {
template<typename T> T *visibleTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

} // namespace

class TestMainWindowSession : public QObject
{
    Q_OBJECT

    QTemporaryDir certDir;
    QString certFile, keyFile;

    static void shorten(MainWindow &w)
    {
        auto t = w.TheClient().Session().CurrentTimings();
        t.startPeriodMs = 10;
        t.shutdownPeriodMs = 10;
        w.TheClient().Session().SetTimings(t);
    }

private slots:
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QString error;
        QVERIFY2(FakeServer::GenerateCertificate(certDir.path(), QStringLiteral("localhost"), &certFile,
                                                 &keyFile, &error),
                 qPrintable(error));
    }

    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->AppName = QStringLiteral("Brelvo");
    }

    void loginDialogLeadsToATlsSession()
    {
        FakeServer server;
        QVERIFY(server.ListenTls(certFile, keyFile));
        server.SetScript(FakeScript::Opening());
        QFile f(certFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        modGlobals::Globals->TrustedCertificates =
            CertificatePins::WithPin({}, QStringLiteral("127.0.0.1"),
                                     CertificatePins::Fingerprint(QSslCertificate(f.readAll(), QSsl::Pem)));

        MainWindow w;
        shorten(w);
        w.show();
        WindowConnect *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = visibleTopLevel<WindowConnect>()) != nullptr, kStuckMs);
        QCOMPARE(login->windowModality(), Qt::ApplicationModal);
        login->findChild<QLineEdit *>("txtServerName")
            ->setText(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
        login->findChild<QLineEdit *>("txtUserName")->setText(QStringLiteral("op"));
        login->findChild<QLineEdit *>("txtPassword")->setText(QStringLiteral("secret"));
        login->findChild<QPushButton *>("btnOK")->click();

        QTRY_VERIFY_WITH_TIMEOUT(
            w.TheClient().Session().IsConnected() && !w.TheClient().Session().TCPInitialConnecting, kStuckMs);
        QCOMPARE(server.ConnectionCount(), 1);
        QVERIFY(modGlobals::Globals->ServerUseSSL);
        QVERIFY(modGlobals::Globals->AutoLogin);

        w.close();
        QVERIFY(!modGlobals::Globals->ServerConnected);
        QCOMPARE(w.lblStatus()->text(), QStringLiteral("Not Connected To Brelvo"));
    }

    void failedConnectShowsItsMessageThenTheLoginAgain()
    {
        clsGlobals &g = *modGlobals::Globals;
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("secret");
        g.AutoLogin = true;
        g.ServerUseSSL = false;
        g.ServerPort = FakeServer::UnusedPort();

        MainWindow w;
        shorten(w);
        w.show();
        // The window's start may be slow on a loaded machine; the refused connect's message has its
        // own limit from the first attempt.
        QTRY_VERIFY_WITH_TIMEOUT(w.TheClient().Session().TCPInitialConnecting, kStuckMs);
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = visibleTopLevel<QMessageBox>()) != nullptr, 5000);
        QCOMPARE(box->windowTitle(), QStringLiteral("Message From Server"));
        QVERIFY(
            box->text().startsWith(QStringLiteral("Unable to connect to 127.0.0.1:%1").arg(g.ServerPort)));
        QCOMPARE(box->informativeText(), QStringLiteral("Failed To Connect"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(!visibleTopLevel<WindowConnect>()); // the login dialog waits for the message
        box->button(QMessageBox::Ok)->click();

        WindowConnect *login = nullptr;
        QTRY_VERIFY((login = visibleTopLevel<WindowConnect>()) != nullptr);
        login->findChild<QPushButton *>("btnCancel")->click();
        QTRY_VERIFY(!w.isVisible());
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainWindowSession)
#include "test_mainwindowsession.moc"
