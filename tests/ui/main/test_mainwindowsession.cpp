// The main window's real dialogs driving the session: the login dialog leads to a TLS connection,
// a failed connect shows its message box and then the login dialog again, and cancel quits; a
// server whose certificate changed since it was trusted asks as a change, not as a first trust.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "core/textchars.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/certificatepins.h"
#include "session/serversession.h"
#include "support/desktopfont.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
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
    // A second certificate for the same name: the one a server presents after its change.
    QString changedCertFile, changedKeyFile;

    static QString fingerprintOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly)
                   ? CertificatePins::Fingerprint(QSslCertificate(f.readAll(), QSsl::Pem))
                   : QString();
    }

    static QAbstractButton *trustButton(QMessageBox *box)
    {
        for (QAbstractButton *b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::AcceptRole)
                return b;
        return nullptr;
    }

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
        QVERIFY(QDir(certDir.path()).mkpath(QStringLiteral("changed")));
        QVERIFY2(FakeServer::GenerateCertificate(certDir.filePath(QStringLiteral("changed")),
                                                 QStringLiteral("localhost"), &changedCertFile,
                                                 &changedKeyFile, &error),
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
            CertificatePins::WithPin({}, QStringLiteral("127.0.0.1"), server.Port(),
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

    // The operator trusts certificate A for a server; then the server presents certificate B. The
    // box says the certificate changed, shows both fingerprints and answers Return and Escape with
    // not trusting; trusting B pins it for this server only: another server on the same host keeps
    // its own pin and is reached without a question.
    void changedCertificateIsAskedAsAChange_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Return") << "Return";
        QTest::newRow("Escape") << "Escape";
        QTest::newRow("trusted") << "trust";
    }
    void changedCertificateIsAskedAsAChange()
    {
        QFETCH(QString, answer);
        const QString fingerprintA = fingerprintOf(certFile);
        const QString fingerprintB = fingerprintOf(changedCertFile);
        QVERIFY(!fingerprintA.isEmpty() && !fingerprintB.isEmpty() && fingerprintA != fingerprintB);
        FakeServer server;
        QVERIFY(server.ListenTls(certFile, keyFile));
        server.SetScript(FakeScript::Opening());
        FakeServer neighbour; // another port of the same host, trusted by its own pin
        QVERIFY(neighbour.ListenTls(certFile, keyFile));
        neighbour.SetScript(FakeScript::Opening());
        LogInToFakeServer(server);
        clsGlobals &g = *modGlobals::Globals;
        g.ServerUseSSL = true;
        g.ServerPortSSL = server.Port();
        const QString neighbourPin = QStringLiteral("127.0.0.1:%1=").arg(neighbour.Port()) + fingerprintA;
        const QString ownPin = QStringLiteral("127.0.0.1:%1=").arg(server.Port());
        g.TrustedCertificates = neighbourPin;

        MainWindow w;
        shorten(w);
        w.show();

        // A first trust: the box of a certificate never trusted.
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = visibleTopLevel<QMessageBox>()) != nullptr, kStuckMs);
        QCOMPARE(box->windowTitle(), QStringLiteral("Certificate Not Trusted"));
        QVERIFY(box->informativeText().remove(QLatin1Char('\n')).contains(fingerprintA));
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Cancel));
        QVERIFY(trustButton(box));
        trustButton(box)->click();
        QCOMPARE(g.TrustedCertificates, neighbourPin + ';' + ownPin + fingerprintA);

        // The server now presents certificate B.
        WindowConnect *login = nullptr;
        QTRY_VERIFY((login = visibleTopLevel<WindowConnect>()) != nullptr);
        QVERIFY(server.ListenTls(changedCertFile, changedKeyFile, quint16(g.ServerPortSSL)));
        login->findChild<QPushButton *>("btnOK")->click();

        QTRY_VERIFY_WITH_TIMEOUT((box = visibleTopLevel<QMessageBox>()) != nullptr, 5000);
        QCOMPARE(box->windowTitle(), QStringLiteral("Certificate Changed"));
        const QString changedLead =
            QStringLiteral("Unable to connect to Brelvo On 127.0.0.1:%1").arg(server.Port()) +
            modGlobals::EOL + modGlobals::EOL +
            QStringLiteral("The certificate of this server has changed since it was trusted.");
        QVERIFY2(box->text().startsWith(changedLead), qPrintable(box->text()));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        const auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative);
        QCOMPARE(informative->textFormat(), Qt::PlainText); // a fingerprint read from the settings file
        // The fingerprints whole, once the line break inside each is taken out.
        const QString shown = box->informativeText().remove(QLatin1Char('\n'));
        QVERIFY2(shown.contains(fingerprintA) && shown.contains(fingerprintB), qPrintable(shown));
        QVERIFY(shown.indexOf(fingerprintA) < shown.indexOf(fingerprintB)); // the one trusted until now first
        QAbstractButton *trustNew = trustButton(box);
        QVERIFY(trustNew);
        QCOMPARE(trustNew->text(), QStringLiteral("Trust New Certificate"));
        QCOMPARE(box->buttons().size(), 2);
        QVERIFY(box->defaultButton() && box->defaultButton() != trustNew);
        QCOMPARE(box->escapeButton(), box->defaultButton());

        if (answer == QLatin1String("trust")) {
            trustNew->click();
            QCOMPARE(g.TrustedCertificates, neighbourPin + ';' + ownPin + fingerprintB);
            // The neighbour, still presenting A, is reached under its own pin.
            QTRY_VERIFY((login = visibleTopLevel<WindowConnect>()) != nullptr);
            login->findChild<QLineEdit *>("txtServerName")
                ->setText(QStringLiteral("127.0.0.1:%1").arg(neighbour.Port()));
            login->findChild<QPushButton *>("btnOK")->click();
            QTRY_VERIFY_WITH_TIMEOUT(w.TheClient().Session().IsConnected() &&
                                         !w.TheClient().Session().TCPInitialConnecting,
                                     kStuckMs);
            QCOMPARE(neighbour.ConnectionCount(), 1);
            QVERIFY(!visibleTopLevel<QMessageBox>());
            QCOMPARE(g.TrustedCertificates, neighbourPin + ';' + ownPin + fingerprintB);
            w.close();
            return;
        }
        // The key goes where the operator's would: to the button that has the focus.
        QWidget *focused = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focused, answer == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!visibleTopLevel<QMessageBox>());
        QCOMPARE(g.TrustedCertificates, neighbourPin + ';' + ownPin + fingerprintA);
        QCOMPARE(server.ConnectionCount(), 0);
        QTRY_VERIFY((login = visibleTopLevel<WindowConnect>()) != nullptr);
        login->findChild<QPushButton *>("btnCancel")->click();
        QTRY_VERIFY(!w.isVisible());
    }

    // A fingerprint shows as two lines of 16 pairs each, the first ending in the colon after its
    // last pair, in either question, at the desktop's usual font and at larger ones: the box is
    // wide enough for a whole line, so that no line wraps again after whichever pair it could.
    void fingerprintShowsInEvenLines_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("points"); // 0: the desktop's usual font
        for (int points : {0, 12, 16}) {
            for (bool changed : {false, true})
                QTest::addRow("%s, %d pt", changed ? "certificate changed" : "first trust", points)
                    << changed << points;
        }
    }
    void fingerprintShowsInEvenLines()
    {
        QFETCH(bool, changed);
        QFETCH(int, points);
        DesktopFont font(points);
        const QString presented = fingerprintOf(changedCertFile);
        const QString trusted = changed ? fingerprintOf(certFile) : QString();
        QVERIFY(!presented.isEmpty() && (!changed || !trusted.isEmpty()));
        MainWindow w;
        w.TheClient().Session().StartTimer.stop();
        w.show();
        w.AskTrustCertificate(QStringLiteral("Unable to connect to Brelvo On 127.0.0.1:9011"), presented,
                              trusted, false, [](bool) {});
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = visibleTopLevel<QMessageBox>()) != nullptr);
        QCOMPARE(box->windowTitle(),
                 changed ? QStringLiteral("Certificate Changed") : QStringLiteral("Certificate Not Trusted"));
        const auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
        QVERIFY(informative);
        QTRY_VERIFY(informative->isVisible());
        const QStringList shown = informative->text().split(QLatin1Char('\n'));
        const QFontMetrics metrics(informative->font());
        for (const QString &fingerprint : {trusted, presented}) {
            if (fingerprint.isEmpty())
                continue;
            const QStringList pairs = fingerprint.split(QLatin1Char(':'));
            QCOMPARE(pairs.size(), 32);
            const QString first = pairs.mid(0, 16).join(QLatin1Char(':')) + QLatin1Char(':');
            const QString second = pairs.mid(16).join(QLatin1Char(':'));
            const qsizetype at = shown.indexOf(first);
            QVERIFY2(at >= 0 && shown.value(at + 1) == second, qPrintable(informative->text()));
            for (const QString &line : {first, second})
                QVERIFY2(metrics.horizontalAdvance(line) <= informative->contentsRect().width(),
                         qPrintable(QStringLiteral("%1 px of line in a label %2 px wide")
                                        .arg(metrics.horizontalAdvance(line))
                                        .arg(informative->contentsRect().width())));
        }
        box->reject();
        QTRY_VERIFY(!visibleTopLevel<QMessageBox>());
        w.close();
    }
};

BRELVO_WIDGET_TEST_MAIN(TestMainWindowSession)
#include "test_mainwindowsession.moc"
