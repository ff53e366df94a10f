// The "Messages" window as the session feeds it: sent rows (before the send, so also without a
// connection), received rows decoded and on one line, the connect and disconnect markers, masked
// secrets, and one window that a close discards.
#include <QApplication>
#include <QScrollBar>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/certificatepins.h"
#include "session/dispatcher.h"
#include "session/framing.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/main/mainwindow.h"
#include "ui/main/windowdebug.h"

// The tests drive the session or the dispatcher of a real main window and then read the two lists
// of the log: ListSent for commands and markers, ListIn for what was received.
class TestWindowDebug : public QObject
{
    Q_OBJECT

    QTemporaryDir certDir;
    // Paths inside certDir, filled once in initTestCase and used only by the TLS row of the
    // connection test.
    QString certFile, keyFile;

    // Looks the window up anew each time, because a test may close it and get another. It never
    // creates one, so a null answer means that no log is open.
    static WindowDebug *Log() { return WindowDebug::Existing(); }

private Q_SLOTS:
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
        // Logging is on for every test; the one that checks the silent case turns it off again.
        modGlobals::Globals->DebugMode = true;
    }

    void cleanup()
    {
        // The log can outlast the main window of a test. It is deleted here so that the next test
        // starts with no rows, no selection and the window's first position.
        if (WindowDebug *log = Log())
            delete log;
        QVERIFY(!Log());
    }

    void sentRowsComeBeforeTheConnection_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("row");
        QTest::newRow("plain") << "@STATUS:1"
                               << "@STATUS:1";
        QTest::newRow("non-ASCII as typed, not escaped") << "@SENDTOCLIENT:5:Grüße 😀"
                                                         << "@SENDTOCLIENT:5:Grüße 😀";
        // The expected row takes the masked text after the seven characters of "@LOGIN:" and puts
        // the plain prefix back, so it matches only if masking leaves the command word as it is.
        QTest::newRow("login: auth string and password masked")
            << "@LOGIN:QAMRULEXT\tjo\t3\tSales\t\t\t\t\tsecret\tx"
            << "@LOGIN:" + Framing::MaskForDebug("@LOGIN:QAMRULEXT\tjo\t3\tSales\t\t\t\t\tsecret\tx").mid(7);
        QTest::newRow("new password masked")
            << "@CHANGEPASSWORD:old:new" << Framing::MaskForDebug("@CHANGEPASSWORD:old:new");
    }
    // The masked rows are computed with the same function that the session may use, so equality
    // alone would not prove that anything was hidden. The checks at the end look for the secrets
    // themselves.
    void sentRowsComeBeforeTheConnection()
    {
        QFETCH(QString, command);
        QFETCH(QString, row);
        MainWindow w;
        // Makes sure that there is no connection, so the row can only have been written ahead of
        // the actual sending.
        QVERIFY(!w.TheClient().Session().IsConnected());
        w.TheClient().Session().TCPSend(command);
        QVERIFY(Log());
        QVERIFY(Log()->isVisible());
        QCOMPARE(Log()->ListSent()->Rows(), QStringList{row});
        QCOMPARE(Log()->ListSent()->ListIndex(), 0);
        QCOMPARE(Log()->ListIn()->RowCount(), 0);
        // The secrets themselves never reach the window.
        QVERIFY(!row.contains(QStringLiteral("secret")) && !row.contains(QStringLiteral("QAMRULEXT")) &&
                !row.endsWith(QStringLiteral(":new")));
    }

    void receivedRowsAreDecodedOnOneLine_data()
    {
        QTest::addColumn<bool>("base64");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("row");
        QTest::newRow("plain") << false << "@NOSUCHWORD:a"
                               << "@NOSUCHWORD:a";
        // Each line feed becomes one blank of its own: the two in a row before "three" leave two
        // blanks.
        QTest::newRow("line feeds become blanks") << false << "@NOSUCHWORD:one\ntwo\n\nthree"
                                                  << "@NOSUCHWORD:one two  three";
        QTest::newRow("base64 and escaped") << true << "@NOSUCHWORD:Grüße\n😀"
                                            << "@NOSUCHWORD:Grüße 😀";
        QTest::newRow("new password masked") << true << "@PASSWORDCHANGED:hunter2"
                                             << ServerDispatcher::ReceivedRow("@PASSWORDCHANGED:hunter2");
    }
    void receivedRowsAreDecodedOnOneLine()
    {
        QFETCH(bool, base64);
        QFETCH(QString, text);
        QFETCH(QString, row);
        // The setting and the encoding of the frame below come from the same column, because the
        // dispatcher has to be told how the text was packed.
        modGlobals::Globals->ServerBase64 = base64;
        MainWindow w;
        // As the receive pump hands it over: without its NUL terminator.
        w.TheClient().Dispatcher().ProcessServerData(Framing::EncodeCommand(text, base64).chopped(1));
        QVERIFY(Log() && Log()->isVisible());
        QCOMPARE(Log()->ListIn()->Rows(), QStringList{row});
        QCOMPARE(Log()->ListIn()->ListIndex(), 0);
        // The expected row comes from ReceivedRow itself, so this checks separately that the
        // password is not in it.
        QVERIFY(!row.contains(QStringLiteral("hunter2")));
        QCOMPARE(Log()->ListSent()->RowCount(), 0);
    }

    // The two markers differ in more than the word SSL: only the TLS one has a blank after the
    // dashes.
    void connectAndDisconnectMarkers_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("marker");
        QTest::newRow("plain") << false << "---Connected";
        QTest::newRow("TLS") << true << "--- SSL Connected";
    }
    void connectAndDisconnectMarkers()
    {
        QFETCH(bool, tls);
        QFETCH(QString, marker);
        FakeServer server;
        // The server has to be listening before its port is read for the settings below.
        QVERIFY(tls ? server.ListenTls(certFile, keyFile) : server.ListenPlain());
        server.SetScript(FakeScript::FullLogin());
        clsGlobals &g = *modGlobals::Globals;
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("pa55word");
        g.AutoLogin = true;
        // The same flag chooses which of the two port settings is filled in the next statement;
        // the other keeps its value.
        g.ServerUseSSL = tls;
        (tls ? g.ServerPortSSL : g.ServerPort) = server.Port();
        if (tls) {
            QFile f(certFile);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // The certificate was made for "localhost", but the client connects to 127.0.0.1. It
            // is therefore pinned by its fingerprint, for exactly this host and port, before the
            // session starts.
            g.TrustedCertificates = CertificatePins::WithPin(
                {}, QStringLiteral("127.0.0.1"), server.Port(),
                CertificatePins::Fingerprint(QSslCertificate(f.readAll(), QSsl::Pem)));
        }

        MainWindow w;
        StartSessionPromptly(w);
        w.show();
        // The log opens only with its first row, so its existence is checked on each try as well.
        // Once "@GETSITES" is listed, the rows of the login stand before it and can be compared.
        QTRY_VERIFY_WITH_TIMEOUT(Log() && Log()->ListSent()->Rows().contains(QStringLiteral("@GETSITES")),
                                 kStuckMs);
        const QStringList sent = Log()->ListSent()->Rows();
        QCOMPARE(sent.first(), marker);
        // Later than the marker in row 0; a missing row gives -1 and fails too.
        QVERIFY(sent.indexOf(QStringLiteral("@NOENCRYPTION")) > 0);
        // value(0) gives an empty string when nothing matches, so a missing login fails the next
        // check instead of reading past the end of the list.
        const QString login = sent.filter(QRegularExpression(QStringLiteral("^@LOGIN:"))).value(0);
        QVERIFY(!login.isEmpty());
        QVERIFY(!login.contains(QStringLiteral("pa55word")));
        // The opening as the server sent it, Base64 taken off after the login.
        const QStringList received = Log()->ListIn()->Rows();
        QVERIFY(received.contains(QStringLiteral("@HELLO:0\t18.0.5")));
        QVERIFY(received.contains(QStringLiteral("@CONNECTED")));
        QCOMPARE(Log()->ListIn()->ListIndex(), Log()->ListIn()->RowCount() - 1);

        // Remembered before the disconnect, because the marker adds a row at the end and must not
        // take the selection with it.
        const int selected = Log()->ListSent()->ListIndex();
        w.TheClient().Session().ServerDisconnect();
        QCOMPARE(Log()->ListSent()->Rows().last(), QStringLiteral("---Disconnected"));
        // Markers leave the selection where it was.
        QCOMPARE(Log()->ListSent()->ListIndex(), selected);
        // Closing the main window closes the debug window after its own disconnect.
        w.close();
        // Either state will do: already deleted, or closed and waiting for its deletion.
        QVERIFY(!Log() || !Log()->isVisible());
    }

    // A marker, passed with false, opens the log when there is none, but it selects nothing and
    // leaves a hidden log hidden. A sent command then shows the window again and selects its own
    // row, the third, at index 2. The rows added meanwhile are all kept.
    void markerOpensTheWindowButDoesNotRaiseIt()
    {
        MainWindow w;
        w.AddSentRow(QStringLiteral("---Connected"), false);
        QVERIFY(Log() && Log()->isVisible());
        QCOMPARE(Log()->ListSent()->ListIndex(), -1);
        Log()->hide();
        w.AddSentRow(QStringLiteral("---Disconnected"), false);
        QVERIFY(!Log()->isVisible());
        w.TheClient().Session().TCPSend(QStringLiteral("@STATUS:0"));
        QVERIFY(Log()->isVisible());
        QCOMPARE(Log()->ListSent()->Rows(), (QStringList{"---Connected", "---Disconnected", "@STATUS:0"}));
        QCOMPARE(Log()->ListSent()->ListIndex(), 2);
    }

    void closingDiscardsTheRowsAndTheNextRowStartsAfresh()
    {
        MainWindow w;
        w.TheClient().Session().TCPSend(QStringLiteral("@STATUS:1"));
        WindowDebug *first = Log();
        QCOMPARE(first->windowTitle(), QStringLiteral("Messages"));
        QCOMPARE(first->pos(), QPoint(50, 100));
        QCOMPARE(first->size(), QSize(718, 752));
        // Moved and resized, so that the new window shows whether it starts from the fixed place
        // and size or from the last ones used.
        first->move(400, 300);
        first->resize(900, 900);
        first->close();
        // Gone at once, even before the closed window is deleted.
        QVERIFY(!Log());
        w.TheClient().Session().TCPSend(QStringLiteral("@STATUS:2"));
        QVERIFY(Log() && Log() != first);
        QCOMPARE(Log()->ListSent()->Rows(), QStringList{"@STATUS:2"});
        QCOMPARE(Log()->pos(), QPoint(50, 100));
        QCOMPARE(Log()->size(), QSize(718, 752));
    }

    // Sending, receiving and disconnecting each add a row when logging is on. With it off, none of
    // the three may even create the window.
    void debugOffLogsNothing()
    {
        modGlobals::Globals->DebugMode = false;
        MainWindow w;
        w.TheClient().Session().TCPSend(QStringLiteral("@STATUS:1"));
        w.TheClient().Dispatcher().ProcessServerData("@NOSUCHWORD:a");
        w.TheClient().Session().ServerDisconnect();
        QVERIFY(!Log());
    }

    void listsFollowTheWindowsEdges()
    {
        WindowDebug *log = WindowDebug::Instance();
        // At 900 by 1000 both lists end 11 pixels before the right edge. The sent list keeps its
        // height of 344, and the received list reaches from 365 to 990, ten pixels above the
        // bottom.
        log->resize(900, 1000);
        // The sent list grows in width only; the received list in both directions.
        QCOMPARE(log->ListSent()->geometry(), QRect(10, 9, 879, 344));
        QCOMPARE(log->ListIn()->geometry(), QRect(10, 365, 879, 625));
    }

    void notesStandAmongTheReceivedRows()
    {
        MainWindow w;
        // A received row comes first, because that is what opens the log; the note then joins it
        // without moving the selection from row 0.
        w.TheClient().Dispatcher().ProcessServerData("@NOSUCHWORD:a");
        DebugNotes::Record(QStringLiteral("skipped a short record"));
        QCOMPARE(Log()->ListIn()->Rows(), (QStringList{"@NOSUCHWORD:a", "--- Note: skipped a short record"}));
        QCOMPARE(Log()->ListIn()->ListIndex(), 0);
        // A closed window hears no more notes, and a note alone opens none.
        Log()->close();
        // The test does not return to the event loop here, so the pending deletion is carried out
        // by hand. The next note then finds the window really gone, not just closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DebugNotes::Record(QStringLiteral("after the close"));
        QVERIFY(!Log());
    }

    // Row gives the stored text, all three million characters of it, while the model hands the
    // view a short form. Laying out the full text would be slow, so the two must stay apart.
    void aHugeFrameIsKeptWholeAndShownCut()
    {
        MainWindow w;
        const QString frame = QStringLiteral("@NOSUCHWORD:") + QString(3'000'000, QLatin1Char('x'));
        w.TheClient().Dispatcher().ProcessServerData(frame.toUtf8());
        QCOMPARE(Log()->ListIn()->Row(0), frame);
        const QString shown = Log()->ListIn()->model()->index(0, 0).data().toString();
        QVERIFY(shown.size() < 10'000);
        // The last character shown is the mark for the cut and not part of the frame, so it is
        // dropped before comparing.
        QVERIFY(frame.startsWith(shown.chopped(1)));
    }

    // Long rows ("@SD", "@CV", "@LOGIN") show whole up to the cut, whatever row came first or last,
    // with a horizontal scroll bar; every row keeps one height.
    void longRowsShowWholeWithAScrollBar()
    {
        WindowDebug *log = WindowDebug::Instance();
        QVERIFY(QTest::qWaitForWindowExposed(log));
        DebugList *list = log->ListIn();
        const QString site = QStringLiteral("@SD:") + QString(1500, QLatin1Char('a'));
        const QString visitors = QStringLiteral("@CV:") + QString(5000, QLatin1Char('b'));
        // Short rows stand first and last on purpose: a width taken from either of them would be
        // too small for the long rows between.
        for (const QString &row : {QStringLiteral("@OK"), site, visitors, QStringLiteral("@OK")})
            log->AddReceived(row);
        const auto index = [list](int row) { return list->model()->index(row, 0); };
        QCOMPARE(index(1).data().toString(), site);
        // The site row has 1504 characters and stays whole. The visitors row has 5004 and is cut
        // to its first 2000 plus an ellipsis.
        const QString cut = visitors.left(2000) + QChar(0x2026);
        QCOMPARE(index(2).data().toString(), cut);
        // The scroll range is updated only when the list lays itself out, so it is waited for.
        QTRY_VERIFY(list->horizontalScrollBar()->maximum() > 0);
        for (int row : {0, 1, 2, 3}) {
            const QRect rect = list->visualRect(index(row));
            // Checked for the short rows too: every row is as wide as the longest text shown.
            QVERIFY2(rect.width() >= list->fontMetrics().horizontalAdvance(cut),
                     qPrintable(QString::number(rect.width())));
            QCOMPARE(rect.height(), list->visualRect(index(0)).height());
        }
        // Scrolled to the far right, the end of the cut row is in view.
        list->horizontalScrollBar()->setValue(list->horizontalScrollBar()->maximum());
        // visualRect is relative to the visible area and moves with the scroll bar. The row's
        // right edge may pass the border by a pixel at most and, by the next check, fall short of
        // it by no more than 40, so there is no wide blank after the text.
        QVERIFY(list->visualRect(index(2)).right() <= list->viewport()->width() + 1);
        QVERIFY(list->visualRect(index(2)).right() >= list->viewport()->width() - 40);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestWindowDebug)
#include "test_windowdebug.moc"
