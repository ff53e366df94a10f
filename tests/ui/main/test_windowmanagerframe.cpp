// Windows under a real window manager on a small screen. The manager frames a window only after it
// was shown, with a frame of its own that the window could only guess before; the window is fitted
// once more by the frame it then has, so that its title bar and its bottom edge stay on the screen.
// The test runs its own X display of 1024×600 (Xvfb) with openbox managing it.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "session/serversession.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"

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
    void Pause() { kill(m_pid, SIGSTOP); }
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
            theManager->Pause();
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
