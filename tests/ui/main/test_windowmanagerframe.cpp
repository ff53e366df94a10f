// Windows under a real window manager on a small screen. The manager frames a window only after it
// was shown, with a frame of its own that the window could only guess before; the window is fitted
// once more by the frame it then has, so that its title bar and its bottom edge stay on the screen,
// and where the operator moves it after that it stays. Notices stand where the manager stacks them,
// not where the client asked: a notice is read before the window that came with it opens over it.
// The ticket form and its confirmation stand over the window they were opened from, and bring no
// other window up with them.
// The test runs its own X display of 1024×600 (Xvfb) with openbox managing it.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QToolBar>
#include <QWindow>

#include <xcb/xcbext.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "platform/credentialstore.h"
#include "program/app.h"
#include "session/serversession.h"
#include "support/managedwindows.h"
#include "support/scopedclock.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/htmlview.h"
#include "ui/common/widgethelpers.h"
#include "ui/history/chathistory.h"
#include "ui/history/historytoolbar.h"
#include "ui/history/toolprevchat.h"
#include "ui/history/windowchatslist.h"
#include "ui/history/windowpreviouschat.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"
#include "ui/settings/windowconnect.h"
#include "ui/tickets/chatfollowup.h"
#include "ui/tickets/toolticket.h"
#include "ui/tickets/windowaddticket.h"

using managedwindows::AllManaged;
using managedwindows::Atom;
using managedwindows::Connection;
using managedwindows::OnTop;
using managedwindows::Root;
using managedwindows::Stacking;
using managedwindows::StackingNames;
using managedwindows::StandsAbove;

namespace {

const QRect kScreen(0, 0, 1024, 600);
// Once the manager has framed a window, the window is on the screen within this.
constexpr int kFitMs = 2000;

// A program that runs beside the test for the whole of it, with no terminal of its own; it ends
// with the test, a test that crashed included.
class Beside
{
public:
    // Starts program with args; keepOpen stays open in it.
    bool Start(const char *program, const std::vector<QByteArray> &args, int keepOpen = -1)
    {
        std::vector<QByteArray> all{program};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (QByteArray &arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid < 0)
            return false;
        if (m_pid > 0)
            return true;
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        for (int fd : {0, 1, 2})
            dup2(null, fd);
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepOpen)
                close(fd);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }

    // Stops the program where it is, and lets it go on.
    void Pause()
    {
        kill(m_pid, SIGSTOP);
        // The signal takes hold a moment later, and until then the program runs on (a window
        // manager may still take a grab of the display): wait until it has stopped.
        int status = 0;
        waitpid(m_pid, &status, WUNTRACED);
    }
    void Resume() { kill(m_pid, SIGCONT); }

    ~Beside()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGTERM);
        kill(m_pid, SIGCONT);
        waitpid(m_pid, nullptr, 0);
    }

private:
    pid_t m_pid = -1;
};

// Starts an X display of the screen's size and answers its number, or -1.
int StartDisplay(Beside &server)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const QByteArray size =
        QByteArray::number(kScreen.width()) + 'x' + QByteArray::number(kScreen.height()) + "x24";
    // The server picks a free display itself and writes its number once it takes connections.
    const bool started = server.Start(
        "Xvfb", {"-displayfd", QByteArray::number(pipeEnds[1]), "-screen", "0", size, "-nolisten", "tcp"},
        pipeEnds[1]);
    close(pipeEnds[1]);
    QByteArray number;
    pollfd ready{pipeEnds[0], POLLIN, 0};
    while (started && !number.endsWith('\n') && poll(&ready, 1, kStuckMs) == 1) {
        char c;
        if (read(pipeEnds[0], &c, 1) != 1)
            break;
        number += c;
    }
    close(pipeEnds[0]);
    bool ok = false;
    const int display = number.trimmed().toInt(&ok);
    return ok ? display : -1;
}

// The window's frame as the platform reports it.
QRect FrameOf(const QWidget *window)
{
    return window->windowHandle() ? window->windowHandle()->frameGeometry() : QRect();
}

// Waits for a file to be made, as long as a start may take.
bool WaitForFile(const QByteArray &path)
{
    QElapsedTimer waited;
    waited.start();
    while (access(path.constData(), F_OK) != 0) {
        if (waited.hasExpired(kStuckMs))
            return false;
        usleep(10000);
    }
    return true;
}

QString Describe(const QWidget *window)
{
    QString where;
    QDebug(&where) << "frame" << FrameOf(window) << "client area" << window->geometry() << "screen"
                   << window->screen()->availableGeometry();
    return where;
}

bool Framed(const QWidget *window)
{
    return window->windowHandle() && !window->windowHandle()->frameMargins().isNull();
}

bool OnTheScreen(const QWidget *window)
{
    return window->screen()->availableGeometry().contains(FrameOf(window));
}

Beside *theManager = nullptr;

// Moves window's frame to topLeft through the manager, as the operator's drag does.
void MoveAsTheOperator(const QWidget *window, const QPoint &topLeft)
{
    xcb_connection_t *c = Connection();
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = Atom(c, "_NET_MOVERESIZE_WINDOW");
    // The frame's top left corner (north-west gravity), x and y given, from the user's own tools.
    event.data.data32[0] = XCB_GRAVITY_NORTH_WEST | 1 << 8 | 1 << 9 | 2 << 12;
    event.data.data32[1] = uint32_t(topLeft.x());
    event.data.data32[2] = uint32_t(topLeft.y());
    xcb_send_event(c, 0, Root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(c);
}

// Stops the manager at a moment it holds no grab of the display. Stopped inside one, it would keep
// every other client of the display waiting, the test's own too: a second connection asks the
// display for an answer, and the manager goes on and is stopped again until one comes.
// Whether the display answers a question of the probe's within half a second.
bool DisplayAnswers(xcb_connection_t *probe)
{
    const unsigned int sequence = xcb_get_input_focus(probe).sequence;
    xcb_flush(probe);
    QElapsedTimer waited;
    waited.start();
    while (!waited.hasExpired(500)) {
        // Reads what has come, then looks for the answer among it.
        std::free(xcb_poll_for_event(probe));
        void *reply = nullptr;
        xcb_generic_error_t *error = nullptr;
        const bool answered = xcb_poll_for_reply(probe, sequence, &reply, &error) != 0;
        std::free(reply);
        std::free(error);
        if (answered)
            return true;
        usleep(2000);
    }
    return false;
}

bool PauseManagerUngrabbed()
{
    xcb_connection_t *probe = xcb_connect(nullptr, nullptr);
    bool answered = false;
    for (int attempt = 0; !answered && !xcb_connection_has_error(probe) && attempt < 40; ++attempt) {
        theManager->Pause();
        answered = DisplayAnswers(probe);
        // What the manager wrote before it stopped (a grab among it) may still be read by the
        // display after that first answer: a second one a moment later tells that none holds.
        if (answered) {
            usleep(100000);
            answered = DisplayAnswers(probe);
        }
        if (!answered) {
            theManager->Resume();
            usleep(20000);
        }
    }
    xcb_disconnect(probe);
    return answered;
}

template<class Window> Window *Shown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

QMessageBox *NoticeTitled(const QString &title)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(w);
            box && box->isVisible() && box->windowTitle() == title)
            return box;
    }
    return nullptr;
}

} // namespace

class TestWindowManagerFrame : public QObject
{
    Q_OBJECT

private slots:
    // The display is the small screen, and its manager is at work: a window shown gets a frame.
    void initTestCase()
    {
        QApplication::setQuitOnLastWindowClosed(false);
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kScreen);
        QWidget probe;
        probe.resize(200, 100);
        probe.show();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(&probe), kStuckMs);
    }

    void init() { modGlobals::CreateObjects(); }

    // The main window with no other window open whose frame it could go by: at its first start,
    // whose stored size is wider and taller than the screen, and stored low on the screen, where
    // it opens with its bottom edge on the screen's. A manager that is busy when the window opens
    // frames it only after it was shown and fitted by a frame of its own guessing, which is smaller
    // than the manager's; one at work may have framed it by the time it is fitted.
    void mainWindowFittedByItsFrame_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<bool>("managerBusy");
        const QRect firstStart(200, 200, 1180, 620);
        const QRect low(200, 500, 600, 360);
        QTest::newRow("first start, framed after it was shown") << firstStart << true;
        QTest::newRow("first start, framed as the manager comes to it") << firstStart << false;
        QTest::newRow("stored low, framed after it was shown") << low << true;
        QTest::newRow("stored low, framed as the manager comes to it") << low << false;
    }

    void mainWindowFittedByItsFrame()
    {
        QFETCH(QRect, stored);
        QFETCH(bool, managerBusy);
        auto &g = *modGlobals::Globals;
        g.WindowLeft = stored.left();
        g.WindowTop = stored.top();
        g.WindowWidth = stored.width();
        g.WindowHeight = stored.height();
        AppShell shell;
        if (managerBusy)
            QVERIFY(PauseManagerUngrabbed());
        shell.OpenMainWindow();
        MainWindow &main = *shell.Window();
        main.TheClient().Session().StartTimer.stop();
        if (managerBusy) {
            const bool framedAtOnce = Framed(&main);
            theManager->Resume();
            QVERIFY(!framedAtOnce);
        }
        QTRY_VERIFY_WITH_TIMEOUT(Framed(&main), kStuckMs);
        QTRY_VERIFY2_WITH_TIMEOUT(OnTheScreen(&main), qPrintable(Describe(&main)), kFitMs);
        main.close();
    }

    // A window widened as it shows (the chats list shown with the reply it lists) keeps the width
    // once the manager has framed it, whether the manager comes to it at once or after a while, and
    // where it is fitted again by its frame then (low on the screen, its frame taller than guessed).
    void widenedAsItShows_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("managerBusy");
        QTest::newRow("framed as the manager comes to it") << 100 << false;
        QTest::newRow("framed after a while") << 100 << true;
        QTest::newRow("low, framed as the manager comes to it") << kScreen.bottom() - 300 << false;
        QTest::newRow("low, framed after a while") << kScreen.bottom() - 300 << true;
    }

    void widenedAsItShows()
    {
        QFETCH(int, top);
        QFETCH(bool, managerBusy);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Widened"));
        window.setGeometry(100, top, 400, 300);
        modGlobals::KeepOnScreen(&window);
        if (managerBusy)
            QVERIFY(PauseManagerUngrabbed());
        window.show();
        modGlobals::WidenOnScreen(&window, 300);
        if (managerBusy)
            theManager->Resume();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(&window), kStuckMs);
        QTRY_COMPARE_WITH_TIMEOUT(window.width(), 700, kFitMs);
        // Longer than the manager places a window after framing it.
        QTest::qWait(1500);
        QVERIFY2(window.width() == 700, qPrintable(Describe(&window)));
    }

    // The operator drags a window partly past the screen's edge right after the manager framed it
    // and it was fitted by that frame: it stays where it was put.
    void operatorsMoveAfterTheFrameIsKept()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Moved"));
        // Low on the screen: the frame the manager gives it is taller than the one guessed.
        window.setGeometry(300, kScreen.bottom() - 300, 400, 300);
        modGlobals::KeepOnScreen(&window);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(&window), kStuckMs);
        QTRY_VERIFY2_WITH_TIMEOUT(OnTheScreen(&window), qPrintable(Describe(&window)), kFitMs);

        const QPoint to(kScreen.right() - 150, 250);
        // The operator's drag comes a moment after the window stands on the screen.
        QTest::qWait(300);
        MoveAsTheOperator(&window, to);
        QTRY_COMPARE_WITH_TIMEOUT(FrameOf(&window).topLeft(), to, kStuckMs);
        // Longer than a window is fitted again after its frame appears.
        QTest::qWait(1500);
        QVERIFY2(FrameOf(&window).topLeft() == to, qPrintable(Describe(&window)));
    }

    // A notice about the settings read at start is read before the login dialog opens over it: the
    // dialog waits for its answer, and the manager stacks nothing of the client over the notice.
    void startNoticeIsReadBeforeTheLogin_data()
    {
        QTest::addColumn<bool>("folderTaken"); // false: a settings file of no settings
        QTest::addColumn<QString>("title");
        QTest::newRow("file cannot be read") << false << "Settings Not Read";
        QTest::newRow("folder cannot be made") << true << "Settings Not Saved";
    }

    void startNoticeIsReadBeforeTheLogin()
    {
        QFETCH(bool, folderTaken);
        QFETCH(QString, title);
        const QString folder = App::SettingsFolderPath();
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QVERIFY(QDir().mkpath(QFileInfo(folder).path()));
        {
            QFile file(folderTaken ? folder : QDir(folder).filePath(QStringLiteral("BrelvoClient.XML")));
            QVERIFY(folderTaken || QDir().mkpath(folder));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("written by some other program");
        }
        AppShell shell;
        App app(&shell, std::make_shared<MemoryCredentialStore>());
        app.Event_Open();
        MainWindow *main = shell.Window();
        QMessageBox *notice = NoticeTitled(title);
        QVERIFY(notice);
        // The start asks for the login as soon as the window is up.
        QTRY_VERIFY_WITH_TIMEOUT(!main->TheClient().Session().StartTimer.isActive(), kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);
        QTRY_VERIFY2_WITH_TIMEOUT(OnTop(notice), qPrintable(StackingNames()), kFitMs);
        QVERIFY(!Shown<WindowConnect>());

        notice->button(QMessageBox::Ok)->click();
        WindowConnect *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = Shown<WindowConnect>()) != nullptr, kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);
        QTRY_VERIFY2_WITH_TIMEOUT(OnTop(login) && StandsAbove(login, main), qPrintable(StackingNames()),
                                  kFitMs);
        login->reject();
        QTRY_VERIFY_WITH_TIMEOUT(modGlobals::Globals->PublicKeyCreated, kStuckMs);
        main->close();
        app.Event_Close();
        QFile::remove(folder);
    }

    // Read marks that cannot be kept: the notice the first chat opened from the chats list raises is
    // read before that chat's viewer opens, which would cover it.
    void readMarksNoticeIsReadBeforeTheViewer()
    {
        const QString folder = App::SettingsFolderPath();
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/BrelvoClient.sqlite")));
        clsGlobals &g = *modGlobals::Globals;
        g.SettingsFolder = folder;
        g.ReadMarksNotKeptTold = false;
        QStringList site(30);
        site[0] = QStringLiteral("12");
        site[1] = QStringLiteral("Shop");
        site[2] = QStringLiteral("shop.example");
        modGlobals::Sites->Update(site.join(QLatin1Char('\t')));
        const QString esc(QChar(27));
        QStringList row(17);
        row[1] = QStringLiteral("host.example.net");
        row[4] = QStringLiteral("C-1001");
        row[7] = QStringLiteral("2016-12-05 10:15:00");
        row[8] = QStringLiteral("2016-12-05 10:30:12");
        row[9] = QStringLiteral("Jane Doe");
        row[10] = QStringLiteral("42");
        row[12] = QStringLiteral("Y");
        ScopedClock clock(QDateTime(QDate(2016, 12, 6), QTime(9, 30)));

        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Main"));
        owner.setGeometry(100, 100, 600, 400);
        owner.show();
        ChatHistory history([](const QString &) {}, &owner, nullptr);
        history.SetForSite(modGlobals::Sites->SiteFromKey(QStringLiteral("12")));
        history.SetForDate(Clock::Now());
        history.RequestData();
        history.ChatsListReceived(QStringLiteral("12:2016-12-05"), row.join(QLatin1Char('\t')) + esc);
        WindowChatsList *list = WindowChatsList::Existing();
        QVERIFY(list && list->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);

        // The operator opens the chat; its transcript comes back at once.
        modGlobals::ButtonName(list->ToolbarChatsList(), QStringLiteral("miView"))->trigger();
        auto *notice = list->findChild<QMessageBox *>(QStringLiteral("ReadMarksNotKept"));
        QVERIFY(notice && notice->isVisible());
        history.ShowPreviousChat(
            QStringLiteral("12:C-1001"),
            QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2016-12-05 10:15:00\t\t") + esc +
                QStringLiteral("2016-12-05 10:15:05\t0\tHello") + esc + esc);
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);
        // Stacked on top at once; the manager may still be placing it.
        QTRY_VERIFY2_WITH_TIMEOUT(OnTop(notice), qPrintable(StackingNames()), kFitMs);
        QVERIFY(!Shown<WindowPreviousChat>());

        notice->button(QMessageBox::Ok)->click();
        WindowPreviousChat *viewer = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((viewer = Shown<WindowPreviousChat>()) != nullptr, kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);
        QTRY_VERIFY2_WITH_TIMEOUT(Stacking().last() == viewer->winId(), qPrintable(StackingNames()), kFitMs);
        viewer->close();
        list->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // "Raise Ticket" in the previous-chat viewer, with the main window and the chats list open
    // under it: the ticket form opens on top and nothing comes up with it, the main window least;
    // "New Ticket Submitted" stands over the viewer, which has the keys again once it is answered.
    void ticketFromTheViewerStandsOverIt()
    {
        clsGlobals &g = *modGlobals::Globals;
        g.ServerConnected = true;
        QStringList site(30);
        site[0] = QStringLiteral("12");
        site[1] = QStringLiteral("Shop");
        site[2] = QStringLiteral("shop.example");
        site[21] = QStringLiteral("true"); // ticketing on
        modGlobals::Sites->Update(site.join(QLatin1Char('\t')));
        QStringList sent;
        MainWindow main;
        main.TheClient().SetCommandSink([&sent](const QString &command) {
            sent << command;
            return true;
        });
        main.show();
        main.TheClient().Session().StartTimer.stop();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(&main), kStuckMs);
        WindowChatsList *list = WindowChatsList::Instance([](const QString &) {});
        list->show();
        QTRY_VERIFY_WITH_TIMEOUT(Framed(list), kStuckMs);
        const QString esc(QChar(27));
        WindowPreviousChat *viewer = WindowPreviousChat::ShowWithin(&main, &main.FollowUp());
        viewer->Update(QStringLiteral("12:C-1001"),
                       QStringLiteral("12:203.0.113.5:jdoe\tJane Doe\tAnn\t2016-12-05 10:15:00\t\t") + esc +
                           QStringLiteral("2016-12-05 10:15:05\t0\tHello") + esc + esc);
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);
        QTRY_VERIFY2_WITH_TIMEOUT(OnTop(viewer) && StandsAbove(list, &main), qPrintable(StackingNames()),
                                  kStuckMs);
        // The operator was searching the transcript.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), viewer, kStuckMs);
        viewer->txtSearch()->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Hel"));
        QCOMPARE(viewer->txtSearch()->text(), QStringLiteral("Hel"));

        viewer->ToolbarPrevChat()->miTicket()->trigger();
        WindowAddTicket *form = WindowAddTicket::Instance();
        QVERIFY(form && form->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);
        // The main window, the chats list and the viewer still stand in the order they were opened.
        const auto asOpened = [&] {
            const QList<WId> stacking = Stacking();
            const qsizetype m = stacking.indexOf(main.winId());
            const qsizetype l = stacking.indexOf(list->winId());
            const qsizetype v = stacking.indexOf(viewer->winId());
            return m >= 0 && m < l && l < v;
        };
        // The form on top, and under it the windows as they stood.
        QTRY_VERIFY2_WITH_TIMEOUT(OnTop(form), qPrintable(StackingNames()), kFitMs);
        QTest::qWait(300);
        QVERIFY2(OnTop(form) && asOpened(), qPrintable(StackingNames()));

        QTRY_VERIFY_WITH_TIMEOUT(!form->HTML()->IsLoading(), kStuckMs);
        QVERIFY(!form->txtName()->text().isEmpty() && !form->txtSubject()->text().isEmpty());
        form->ToolBarTicket()->miSend()->trigger();
        QMessageBox *box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = NoticeTitled(g.AppName)) != nullptr, kStuckMs);
        QCOMPARE(box->text(), QStringLiteral("New Ticket Submitted"));
        QCOMPARE(sent.filter(QStringLiteral("@ADDTICKET:")).size(), 1);
        QTRY_VERIFY(!WindowAddTicket::Instance());
        QTRY_VERIFY_WITH_TIMEOUT(AllManaged(), kStuckMs);
        QTRY_VERIFY2_WITH_TIMEOUT(OnTop(box) && StandsAbove(box, viewer), qPrintable(StackingNames()),
                                  kFitMs);
        QTest::qWait(300);
        QVERIFY2(OnTop(box) && asOpened(), qPrintable(StackingNames()));

        // Answered, the box leaves the viewer in front with the keys: the search goes on.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), box, kStuckMs);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!NoticeTitled(g.AppName));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), viewer, kStuckMs);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("lo"));
        QCOMPARE(viewer->txtSearch()->text(), QStringLiteral("Hello"));
        QVERIFY2(OnTop(viewer) && asOpened(), qPrintable(StackingNames()));

        viewer->close();
        list->close();
        main.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    for (const char *program : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed: scripts/packages.txt lists it\n", program);
            return 1;
        }
    }
    Beside server;
    const int display = StartDisplay(server);
    if (display < 0) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", ":" + QByteArray::number(display));
    Beside manager;
    theManager = &manager;
    // The manager is at work before the application starts, as on a desktop: the application
    // learns then what the manager tells of its frames.
    const QByteArray ready = QFile::encodeName(scratch.filePath(QStringLiteral("manager-ready")));
    if (!manager.Start("openbox", {"--sm-disable", "--startup", "touch " + ready}) || !WaitForFile(ready)) {
        std::fprintf(stderr, "openbox did not start\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestWindowManagerFrame tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_windowmanagerframe.moc"
