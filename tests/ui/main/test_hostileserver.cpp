// The main window against a misbehaving or failing server: a peer that never speaks or stalls in its
// greeting, a connection closed mid-frame or reset, a frame without end, long and many server
// messages, a second full visitor list, fields of megabytes in the grid and the operators list, and
// hostile frames of every kind. Each ends in the usual message and reconnect, or is shown cut or
// skipped, and the session goes on.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "core/debugnotes.h"
#include "core/textchars.h"
#include "model/modglobals.h"
#include "model/visitors.h"
#include "session/handshake.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "support/loginsettings.h"
#include "support/mainwindowstart.h"
#include "support/slowstart.h"
#include "support/socketoptions.h"
#include "support/testmain.h"
#include "ui/common/listbox.h"
#include "ui/lists/operatorspanel.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowconnect.h"

Q_DECLARE_METATYPE(FakeScript)

namespace {

const QString ESC = QString(QChar(27));
const QChar ELLIPSIS(0x2026);

QString siteRecord(const QString &key)
{
    QStringList f(30);
    f[0] = key;
    f[1] = QStringLiteral("Shop");
    f[2] = QStringLiteral("shop.example");
    return f.join(QLatin1Char('\t'));
}

QString visitorRecord(const QString &key, const QString &page = QStringLiteral("/a"),
                      const QString &referrer = QString())
{
    QStringList f(23);
    f[0] = key;
    f[1] = QStringLiteral("1");
    f[2] = QStringLiteral("1");
    f[6] = key.section(QLatin1Char(':'), 1) + QStringLiteral(".isp.example");
    f[9] = page;
    f[14] = QString(15, QLatin1Char('n'));
    f[18] = referrer;
    return f.join(QLatin1Char('\t'));
}

QString operatorRecord(qint64 connection, const QString &name)
{
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    f[4] = QStringLiteral("1");
    return f.join(QLatin1Char('\t'));
}

QList<QMessageBox *> openBoxes(QWidget *w)
{
    QList<QMessageBox *> out;
    for (QMessageBox *box : w->findChildren<QMessageBox *>())
        if (box->isVisible())
            out << box;
    return out;
}

bool loginDialogOpen()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<WindowConnect *>(widget) && widget->isVisible())
            return true;
    return false;
}

} // namespace

class TestHostileServer : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    std::unique_ptr<MainWindow> w;
    QStringList notes;
    int noteListener = -1;

    void start(const QList<FakeScript> &scripts)
    {
        server = std::make_unique<FakeServer>();
        QVERIFY(server->ListenPlain());
        server->SetScripts(scripts);
        LogInToFakeServer(*server);
        w = std::make_unique<MainWindow>();
        StartSessionPromptly(*w);
        auto timings = w->TheClient().Session().CurrentTimings();
        timings.reconnectFirstMs = 50;
        w->TheClient().Session().SetTimings(timings);
        Handshake::Timings hello;
        hello.helloWatchdogMs = 300;
        hello.connectWatchdogMs = 300;
        w->TheClient().SessionHandshake().SetTimings(hello);
        w->SetupWindow();
        w->show();
    }

    // A full login with one site and the given visitors.
    static FakeScript loggedIn(const QStringList &visitors = {})
    {
        FakeScript s = FakeScript::FullLogin({QStringLiteral("1")});
        s.Expect(QStringLiteral("@GETSD:1"))
            .Send(QStringLiteral("@SD:") + siteRecord(QStringLiteral("1")))
            .Send(QStringLiteral("@CV:") + visitors.join(ESC));
        return s;
    }

    QString allNotes() const { return notes.join(QLatin1Char('\n')); }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    void init()
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->AppName = QStringLiteral("Brelvo");
        notes.clear();
        noteListener = DebugNotes::AddListener([this](const QString &note) { notes << note; });
    }

    void cleanup()
    {
        DebugNotes::RemoveListener(noteListener);
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<WindowConnect *>(widget))
                widget->close();
        w.reset();
        server.reset();
    }

    // The faults end in the messages the session gives for them and in the usual reconnect: the
    // login dialog after the hello watchdog, a silent reconnect after a lost connection, with what
    // the server sent before it closed still handled.
    void faults_data()
    {
        QTest::addColumn<FakeScript>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("silentReconnect");
        QTest::newRow("silent peer") << FakeScript().Pause(60000) << "The Brelvo Server Is Not Running"
                                     << false;
        QTest::newRow("stall in the greeting")
            << FakeScript().Send(QStringLiteral("@TLSHELLO")).SendRaw("@HEL").Pause(60000)
            << "The Brelvo Server Is Not Running" << false;
        QTest::newRow("close mid-frame")
            << loggedIn().Send(QStringLiteral("@MSG:Going down")).SendRaw("QENWOjE6MTAuMC").Close()
            << "Going down" << true;
        QTest::newRow("reset") << loggedIn().Expect(QStringLiteral("@STARTEVENTS")).Reset() << "" << true;
    }
    void faults()
    {
        QFETCH(FakeScript, fault);
        QFETCH(QString, message);
        QFETCH(bool, silentReconnect);
        start({fault, loggedIn()});
        // The first connection and login may be slow on a loaded machine; what follows the fault has
        // its own limits from there.
        if (silentReconnect) {
            QVERIFY(WaitLoggedIn(*server));
            QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), 2, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(
                server->ConnectionAt(1).received.contains(QStringLiteral("@STARTEVENTS")), 10000);
            QVERIFY(!loginDialogOpen());
            QStringList shown;
            for (QMessageBox *box : openBoxes(w.get()))
                shown << box->text();
            QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(server->ConnectionCount() >= 1, kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(w.get()).size(), 1, 10000);
        QCOMPARE(openBoxes(w.get()).first()->text(), message);
        QVERIFY(!modGlobals::Globals->ServerConnected);
        QVERIFY(!modGlobals::Globals->AutoLogin);
        openBoxes(w.get()).first()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY_WITH_TIMEOUT(loginDialogOpen(), 5000);
    }

    // A server that stops anywhere in its opening short of "@CONNECTED" is taken down when the
    // watchdog runs out, and the status line never claims a connection meanwhile; a login that is
    // accepted says so and stands past the watchdog's time.
    void handshakeStalls_data()
    {
        QTest::addColumn<FakeScript>("script");
        QTest::addColumn<QString>("lastSent");
        QTest::addColumn<bool>("stalls");
        FakeScript greeting;
        greeting.Send(QStringLiteral("@TLSHELLO")).Send(QStringLiteral("@HELLO:0\t18.0.5")).Pause(60000);
        QStringList session(25);
        session[1] = QStringLiteral("18.0.5");
        FakeScript login;
        login.Send(QStringLiteral("@TLSHELLO"))
            .Send(QStringLiteral("@HELLO:0\t18.0.5"))
            .Expect(QStringLiteral("@ENCODING"))
            .Send(QStringLiteral("@SESSION:") + session.join(QLatin1Char('\t')))
            .Expect(QStringLiteral("@LOGIN:"))
            .Pause(60000);
        QTest::newRow("after the greeting") << greeting << "@ENCODING:BASE64UTF8" << true;
        QTest::newRow("after the login line") << login << "@LOGIN:" << true;
        QTest::newRow("login accepted") << loggedIn().Pause(60000) << "@STARTEVENTS" << false;
    }
    void handshakeStalls()
    {
        QFETCH(FakeScript, script);
        QFETCH(QString, lastSent);
        QFETCH(bool, stalls);
        start({script, loggedIn()});
        Handshake::Timings hello;
        hello.helloWatchdogMs = 1000;
        hello.connectWatchdogMs = 1000;
        w->TheClient().SessionHandshake().SetTimings(hello);
        // The connection may be slow to come on a loaded machine; the opening lines and the
        // watchdog's end have their own limits from there.
        QTRY_VERIFY_WITH_TIMEOUT(server->ConnectionCount() >= 1, kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(
            !server->AllReceived()
                 .filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(lastSent)))
                 .isEmpty(),
            10000);
        const QString connected = QStringLiteral("Connected To Brelvo 18.0.5");
        if (!stalls) {
            QTRY_COMPARE_WITH_TIMEOUT(w->lblStatus()->text(), connected, 5000);
            QTest::qWait(1500);
            QVERIFY(openBoxes(w.get()).isEmpty());
            QCOMPARE(server->ConnectionCount(), 1);
            QCOMPARE(w->lblStatus()->text(), connected);
            return;
        }
        QVERIFY(w->lblStatus()->text() != connected);
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(w.get()).size(), 1, 10000);
        QCOMPARE(openBoxes(w.get()).first()->text(), QStringLiteral("The Brelvo Server Is Not Running"));
        QCOMPARE(w->lblStatus()->text(), QStringLiteral("Not Connected To Brelvo"));
        QVERIFY(!modGlobals::Globals->ServerConnected);
        QVERIFY(!modGlobals::Globals->AutoLogin);
        openBoxes(w.get()).first()->button(QMessageBox::Ok)->click();
        QTRY_VERIFY_WITH_TIMEOUT(loginDialogOpen(), 5000);
    }

    // Commands go out at once, and a peer that fell silent is noticed within about a minute: probed
    // for while nothing is sent, and a command it leaves unacknowledged ends the connection.
    void sessionSocketSendsAtOnceAndProbesItsPeer()
    {
        start({loggedIn({visitorRecord("1:10.0.0.1")})});
        QVERIFY(WaitLoggedIn(*server));
        QTRY_COMPARE_WITH_TIMEOUT(w->VisitorGrid().List()->model()->rowCount(), 2, 10000);
        const int fd = int(w->TheClient().Session().TCP.socketDescriptor());
        QVERIFY(fd >= 0);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_NODELAY), 1);
        QCOMPARE(SocketOption(fd, SOL_SOCKET, SO_KEEPALIVE), 1);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_KEEPIDLE), 30);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_KEEPINTVL), 10);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_KEEPCNT), 3);
        QCOMPARE(SocketOption(fd, IPPROTO_TCP, TCP_USER_TIMEOUT), 60000);
    }

    // A frame beyond the limit, ended or not, is not buffered without limit: what came before it is
    // handled, the session ends with a note, and the next one runs as usual.
    void frameTooLongEndsTheSession_data()
    {
        QTest::addColumn<FakeScript>("script");
        FakeScript endless = loggedIn({visitorRecord("1:10.0.0.1")});
        endless.SendRaw(QByteArray(3 * 1024 * 1024, 'x')).Pause(60000);
        FakeScript ended = loggedIn({visitorRecord("1:10.0.0.1")});
        ended.Send(QStringLiteral("@MSG:") + QString(3 * 1024 * 1024, QLatin1Char('x'))).Pause(60000);
        QTest::newRow("without end") << endless;
        QTest::newRow("ended") << ended;
    }
    void frameTooLongEndsTheSession()
    {
        QFETCH(FakeScript, script);
        start({script, loggedIn({visitorRecord("1:10.0.0.1")})});
        auto timings = w->TheClient().Session().CurrentTimings();
        timings.maxFrameBytes = 1024 * 1024;
        w->TheClient().Session().SetTimings(timings);
        QVERIFY(WaitLoggedIn(*server));
        QTRY_VERIFY_WITH_TIMEOUT(server->AllReceived().count(QStringLiteral("@STARTEVENTS")) == 2, 10000);
        QCOMPARE(server->ConnectionCount(), 2);
        QVERIFY(allNotes().contains(QStringLiteral("the session ends")));
        QVERIFY(openBoxes(w.get()).isEmpty());
    }

    // A server whose opening list is more than the client takes would otherwise be logged in to again
    // at once and for ever, sending the whole list each time, the window empty and nothing said.
    // Each such session is a failed connect: the reconnects wait longer each time, the fourth refusal
    // in a row is told, and the next login waits for the operator. The operator answers with the
    // keyboard, and his keys reach the box and then the login dialog.
    void refusedOpeningListIsTold_data()
    {
        QTest::addColumn<FakeScript>("script");
        // 30,000 visitors: more than the 1 MB limit of the test, as text and on the wire.
        QStringList many;
        for (int i = 0; i < 30000; ++i)
            many << visitorRecord(QStringLiteral("1:10.1.%1.%2").arg(i / 250).arg(i % 250));
        FakeScript ended = loggedIn(many);
        ended.Pause(60000);
        FakeScript endless = FakeScript::FullLogin({QStringLiteral("1")});
        endless.Expect(QStringLiteral("@GETSD:1"))
            .Send(QStringLiteral("@SD:") + siteRecord(QStringLiteral("1")))
            .SendRaw(QByteArray("@CV:1:").toBase64() + QByteArray(3 * 1024 * 1024, 'x'))
            .Pause(60000);
        QTest::newRow("ended") << ended;
        QTest::newRow("without end") << endless;
    }
    void refusedOpeningListIsTold()
    {
        QFETCH(FakeScript, script);
        start({script});
        auto timings = w->TheClient().Session().CurrentTimings();
        timings.maxFrameBytes = 1024 * 1024;
        w->TheClient().Session().SetTimings(timings);
        QVERIFY(WaitLoggedIn(*server));
        // Four logins, 50, 100 and 200 ms apart at least, and then the notice.
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(w.get()).size(), 1, 20000);
        QMessageBox *box = openBoxes(w.get()).first();
        QCOMPARE(box->text(), QStringLiteral("Lost Connection With Brelvo Server") + modGlobals::EOL +
                                  modGlobals::EOL +
                                  QStringLiteral("The server sent a command larger than the client takes."));
        QCOMPARE(server->ConnectionCount(), 4);
        for (int i = 0; i < 4; ++i)
            QVERIFY(server->ConnectionAt(i).received.contains(QStringLiteral("@GETSD:1")));
        // The start timer is coarse: it may fire up to 5 % early.
        for (const auto &[i, delay] : {std::pair{1, 50}, {2, 100}, {3, 200}}) {
            const qint64 gap =
                server->ConnectionAt(i).acceptedAtMs - server->ConnectionAt(i - 1).acceptedAtMs;
            QVERIFY2(gap >= delay * 95 / 100,
                     qPrintable(QStringLiteral("%1 ms before connection %2").arg(gap).arg(i)));
        }
        QCOMPARE(notes.filter(QStringLiteral("more than 1048576 bytes")).size(), 4);
        QCOMPARE(w->lblStatus()->text(), QStringLiteral("Not Connected To Brelvo"));
        QVERIFY(!modGlobals::Globals->AutoLogin);
        // No fifth login while the notice waits: a silent one would have come 400 ms after the fourth.
        QTest::qWait(600);
        QCOMPARE(server->ConnectionCount(), 4);
        QVERIFY(!loginDialogOpen());

        // The notice came by itself: the operator's keys stay in the main window, and his click
        // answers it.
        QCOMPARE(QApplication::activeWindow(), w.get());
        QVERIFY(!box->isAncestorOf(QApplication::focusWidget()));
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(loginDialogOpen(), 5000);
        QCOMPARE(server->ConnectionCount(), 4);
        WindowConnect *login = nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<WindowConnect *>(widget); dialog && dialog->isVisible())
                login = dialog;
        // The next key goes to the password, and Escape leaves with no login.
        auto *password = login->findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(password));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z);
        QVERIFY(password->text().endsWith(QLatin1Char('z')));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!w->isVisible());
        QCOMPARE(server->ConnectionCount(), 4);
    }

    // A visitor list of megabytes in many small writes, escaped for one page and followed at once by
    // a message: every visitor reaches the model and the grid, and the frame behind it is handled.
    void largeListInManyWrites()
    {
        QStringList visitors;
        for (int i = 0; i < 6000; ++i)
            visitors << visitorRecord(QStringLiteral("1:10.0.%1.%2").arg(i / 250).arg(i % 250),
                                      i == 4321 ? QStringLiteral("/caf\u00e9/\U0001F600")
                                                : QStringLiteral("/a"));
        FakeScript s = FakeScript::FullLogin({QStringLiteral("1")});
        s.Expect(QStringLiteral("@GETSD:1"))
            .Send(QStringLiteral("@SD:") + siteRecord(QStringLiteral("1")))
            .Send({QStringLiteral("@CV:") + visitors.join(ESC), QStringLiteral("@MSG:after the list")},
                  48 * 1024, 1);
        start({s});
        QVERIFY(WaitLoggedIn(*server));
        QTRY_COMPARE_WITH_TIMEOUT(openBoxes(w.get()).size(), 1, 20000);
        QCOMPARE(openBoxes(w.get()).first()->text(), QStringLiteral("after the list"));
        QCOMPARE(modGlobals::Visitors->ListCount(), 6000);
        QTRY_COMPARE_WITH_TIMEOUT(server->AllReceived().count(QStringLiteral("@STARTEVENTS")), 1, 5000);
        const auto odd = modGlobals::Visitors->VisitorFromKey(QStringLiteral("1:10.0.17.71"));
        QVERIFY(odd);
        QCOMPARE(odd->LastPage, QStringLiteral("/caf\u00e9/\U0001F600"));
        QTRY_VERIFY_WITH_TIMEOUT(w->VisitorGrid().List()->model()->rowCount() >= 6000, 10000);
        QCOMPARE(server->ConnectionCount(), 1);
    }

    // A message of a megabyte shows its start, and sixty messages in a burst wait behind the open
    // box in order, up to the queue's limit; the rest are noted.
    void serverMessagesOneAtATime()
    {
        const QString huge = QString(1999, QLatin1Char('a')) + QStringLiteral("\U0001F600") +
                             QString(1024 * 1024, QLatin1Char('b'));
        QStringList frames{QStringLiteral("@MSG:") + huge};
        for (int i = 1; i <= 60; ++i)
            frames << QStringLiteral("@MSG:message %1").arg(i);
        FakeScript s = loggedIn();
        s.Send(frames);
        start({s});
        QVERIFY(WaitLoggedIn(*server));
        QTRY_VERIFY_WITH_TIMEOUT(allNotes().contains(QStringLiteral("message 60")), 10000);
        QCOMPARE(openBoxes(w.get()).size(), 1);
        // Cut before the emoji rather than through it; the whole text is in the notes.
        QCOMPARE(openBoxes(w.get()).first()->text(), huge.left(1999) + ELLIPSIS);
        QVERIFY(allNotes().contains(huge));
        QStringList shown;
        while (!openBoxes(w.get()).isEmpty()) {
            QCOMPARE(openBoxes(w.get()).size(), 1);
            openBoxes(w.get()).first()->button(QMessageBox::Ok)->click();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!openBoxes(w.get()).isEmpty())
                shown << openBoxes(w.get()).first()->text();
        }
        // Fifty wait behind the first; the rest are noted, not shown.
        QCOMPARE(shown.size(), 50);
        QCOMPARE(shown.first(), QStringLiteral("message 1"));
        QCOMPARE(shown.last(), QStringLiteral("message 50"));
        QCOMPARE(server->ConnectionCount(), 1);
    }

    // A second full visitor list for the site the grid shows replaces its rows: who left goes, who
    // came is there, and the selected visitor stays selected.
    void secondVisitorListRefillsTheGrid_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("selectedAfter");
        QTest::newRow("selected visitor stays")
            << "1:10.0.0.2" << QStringList{"F", "1:10.0.0.2", "1:10.0.0.3"} << "1:10.0.0.2";
        QTest::newRow("selected visitor left")
            << "1:10.0.0.1" << QStringList{"F", "1:10.0.0.2", "1:10.0.0.3"} << "";
    }
    void secondVisitorListRefillsTheGrid()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, rows);
        QFETCH(QString, selectedAfter);
        start({loggedIn({visitorRecord("1:10.0.0.1"), visitorRecord("1:10.0.0.2")})});
        QVERIFY(WaitLoggedIn(*server));
        QTRY_COMPARE_WITH_TIMEOUT(w->VisitorGrid().List()->model()->rowCount(), 3, 10000);
        const int row = selected.endsWith(QLatin1Char('1')) ? 1 : 2;
        QCOMPARE(w->VisitorGrid().List()->RowTag(row), selected);
        w->VisitorGrid().List()->selectionModel()->setCurrentIndex(
            w->VisitorGrid().List()->model()->index(row, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        const QString second =
            QStringLiteral("@CV:") + visitorRecord("1:10.0.0.2") + ESC + visitorRecord("1:10.0.0.3");
        server->SendRaw(second.toUtf8().toBase64() + QByteArray(1, '\0'));
        QTRY_COMPARE_WITH_TIMEOUT(w->VisitorGrid().List()->RowTag(2), QStringLiteral("1:10.0.0.3"), 10000);
        QStringList tags;
        for (int i = 0; i < w->VisitorGrid().List()->model()->rowCount(); ++i)
            tags << w->VisitorGrid().List()->RowTag(i);
        QCOMPARE(tags, rows);
        const int index = w->VisitorGrid().List()->ListIndex();
        QCOMPARE(index >= 0 ? w->VisitorGrid().List()->RowTag(index) : QString(), selectedAfter);
    }

    // Fields of megabytes reach the grid and the operators list cut; the models keep them whole, and
    // "Open Referrer" opens the whole address.
    void hugeFieldsAreShownCut()
    {
        modGlobals::Globals->CurrentGroupBy = 4;
        const QString page = QStringLiteral("/") + QString(1024 * 1024, QLatin1Char('p'));
        const QString name = QString(1024 * 1024, QLatin1Char('n'));
        FakeScript s = loggedIn({visitorRecord("1:10.0.0.1", page)});
        s.Send(QStringLiteral("@CLIENTS:") + operatorRecord(5, name));
        start({s});
        QVERIFY(WaitLoggedIn(*server));
        QTRY_COMPARE_WITH_TIMEOUT(w->VisitorGrid().List()->model()->rowCount(), 2, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(w->Operators().List()->model()->rowCount(), 1, 10000);
        // The group row (grouped by page) and the visitor's page cell.
        QCOMPARE(w->VisitorGrid().List()->Cell(0, 0), page.left(1000) + ELLIPSIS);
        QCOMPARE(w->VisitorGrid().List()->Cell(1, 2), page.left(1000) + ELLIPSIS);
        QVERIFY(
            w->Operators().List()->Cell(0, 0).startsWith(name.left(1000) + ELLIPSIS + QStringLiteral(" (")));
        QCOMPARE(modGlobals::Visitors->VisitorFromKey(QStringLiteral("1:10.0.0.1"))->LastPage, page);
        QCOMPARE(server->ConnectionCount(), 1);
    }

    // After each hostile frame a normal full visitor list is still answered, on the same connection.
    void hostileFramesLeaveTheSessionWorking_data()
    {
        QTest::addColumn<QStringList>("frames");
        QTest::addColumn<int>("chunk");
        QTest::newRow("short visitor record") << QStringList{"@CV:1:10.0.0.9\t1"} << 0;
        QTest::newRow("short site record") << QStringList{"@SD:1"} << 0;
        QTest::newRow("10 MB page") << QStringList{"@EV:" +
                                                   visitorRecord("1:10.0.0.8", "/" + QString(10 << 20, 'x'))}
                                    << 0;
        QTest::newRow("10 MB referrer and operator name")
            << QStringList{"@EV:" + visitorRecord("1:10.0.0.8", "/a", QString(10 << 20, 'r')),
                           "@CLIENTS:" + operatorRecord(7, QString(10 << 20, 'o'))}
            << 0;
        QTest::newRow("lone surrogates and controls")
            << QStringList{"@MSG:" + QString(QChar(0xD800)) + "x" + QString(QChar(0xDFFF)) + "\x01\x02"} << 0;
        QTest::newRow("mark-up") << QStringList{"@MSG:<img src=x onerror=alert(1)><b>x</b>"} << 0;
        QTest::newRow("a megabyte message") << QStringList{"@ERROR:" + QString(1 << 20, QChar(0x6771))} << 0;
        QTest::newRow("unknown words") << QStringList{"@NOSUCHWORD:x", "@", "@:"} << 0;
        QTest::newRow("split at every byte") << QStringList{"@EV:" + visitorRecord("1:10.0.0.7")} << 1;
        QStringList many;
        for (int i = 0; i < 20000; ++i)
            many << visitorRecord(QStringLiteral("1:10.1.%1.%2").arg(i / 250).arg(i % 250));
        QTest::newRow("20,000 visitors") << QStringList{"@CV:" + many.join(ESC)} << 0;
    }
    void hostileFramesLeaveTheSessionWorking()
    {
        QFETCH(QStringList, frames);
        QFETCH(int, chunk);
        FakeScript s = loggedIn({visitorRecord("1:10.0.0.1")});
        s.Send(frames, chunk, 0).Send(QStringLiteral("@CV:") + visitorRecord("1:10.0.0.2"));
        start({s});
        QVERIFY(WaitLoggedIn(*server));
        QTRY_VERIFY_WITH_TIMEOUT(server->AllReceived().count(QStringLiteral("@STARTEVENTS")) >= 2, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(w->VisitorGrid().List()->RowTag(1), QStringLiteral("1:10.0.0.2"), 5000);
        QCOMPARE(w->VisitorGrid().List()->model()->rowCount(), 2);
        for (QMessageBox *box : openBoxes(w.get())) {
            QCOMPARE(box->textFormat(), Qt::PlainText);
            QVERIFY(box->text().size() <= 2001);
        }
        QCOMPARE(server->ConnectionCount(), 1);
    }
};

BRELVO_WIDGET_TEST_MAIN(TestHostileServer)
#include "test_hostileserver.moc"
