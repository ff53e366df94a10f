// The client where address space is scarce (a limit on it, or strict overcommit near its end): the
// real main window runs in a child process whose address space may grow by only 250 MB once it
// has logged in. A full list of 20,000 visitors must fit in that, and a frame that does not fit
// (beyond the frame limit, or beyond the memory there is, or whose handling needs more memory than
// there is) ends its session with one note: no error report, no crash, and the next session runs.
//
// The test program is started again as the client ("--client <port>"); it tells the test what it
// sees, one line at a time on its standard output.
#include <QApplication>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <vector>

#include "core/debugnotes.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"
#include "program/errorreport.h"
#include "program/guardedapplication.h"
#include "session/framing.h"
#include "session/serversession.h"
#include "support/addressspacelimit.h"
#include "support/fakeserver.h"
#include "support/mainwindowstart.h"
#include "support/records.h"
#include "support/slowstart.h"
#include "support/testmain.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/main/mainwindow.h"

namespace {

const QString ESC = QString(QChar(27));
constexpr qint64 kMB = 1024 * 1024;
// What the client's address space may grow by once it has logged in, unless the test says less.
constexpr qint64 kHeadroom = 250 * kMB;
constexpr int kVisitors = 20000;

// ---------------------------------------------------------------- the client in its own process

void say(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Every error report the client would show, as one line.
class ReportsToOutput : public ErrorReportView
{
public:
    void ShowReportDialog(const Dialog &dialog, std::function<void(bool)>) override
    {
        say(QStringLiteral("REPORT ") + dialog.title + QStringLiteral(": ") + dialog.message);
    }
    void ShowMessage(const QString &message, const QString &) override
    {
        say(QStringLiteral("BOX ") + message);
    }
};

// The main window logged in to the port, as the program runs it (an exception that leaves an event
// handler becomes an error report). Once its site is known and its HTML views have started, its
// address space is limited to what it then uses and the headroom more (argument 3, in MB), and it
// says "READY".
int runClient(int argc, char **argv)
{
    GuardedApplication<QApplication> app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    modGlobals::CreateObjects();
    clsGlobals &g = *modGlobals::Globals;
    g.AppName = QStringLiteral("Brelvo");
    g.ServerName = QStringLiteral("127.0.0.1");
    g.ServerPort = QString::fromLocal8Bit(argv[2]).toInt();
    g.ServerUseSSL = false;
    g.ServerUserName = QStringLiteral("op");
    g.ServerPassword = QStringLiteral("secret");
    g.AutoLogin = true;
    modGlobals::SetErrorReportView(std::make_shared<ReportsToOutput>());
    DebugNotes::AddListener([](const QString &note) {
        say(QStringLiteral("NOTE ") + note.left(300).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    });

    MainWindow w;
    StartSessionPromptly(w);
    auto timings = w.TheClient().Session().CurrentTimings();
    timings.reconnectFirstMs = 50;
    w.TheClient().Session().SetTimings(timings);
    w.SetupWindow();
    w.show();

    const qint64 headroom = QString::fromLocal8Bit(argv[3]).toLongLong() * kMB;
    QTimer poll;
    std::unique_ptr<AddressSpaceLimit> limit;
    bool started = false;
    qint64 visitors = -1;
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
        if (!started && modGlobals::Sites->SiteFromKey(QStringLiteral("1"))) {
            started = true;
            // The views start the web engine, which a window otherwise starts after its first list.
            w.HTMLChatsList()->View();
            w.VisitDetail().Page().View();
            QTimer::singleShot(1000, &w, [&limit, headroom] {
                limit = std::make_unique<AddressSpaceLimit>(headroom);
                say(limit->Active() ? QStringLiteral("READY") : QStringLiteral("NO LIMIT"));
            });
        }
        if (modGlobals::Visitors->ListCount() != visitors) {
            visitors = modGlobals::Visitors->ListCount();
            say(QStringLiteral("VISITORS %1").arg(visitors));
        }
    });
    poll.start(50);
    return app.exec();
}

// ---------------------------------------------------------------- what the server sends

// A visitor as a real list carries it: about 250 characters.
QString visitorRecord(int i)
{
    using namespace records::visitor;
    return records::Record(
        Size,
        {{Connection, QStringLiteral("1:10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255)},
         {Number, QString::number(1000000 + i)},
         {VisitNumber, QStringLiteral("1")},
         {Pages, QString::number(1 + i % 30)},
         {LastStatus, QStringLiteral("200")},
         {Host, QStringLiteral("host-%1.dsl.isp%2.example.net").arg(i).arg(i % 50)},
         {Domain, QStringLiteral("isp%1.example.net").arg(i % 50)},
         {Page, QStringLiteral("https://shop.example/garden/item-%1?utm_source=news<title>Roses %1</title>")
                    .arg(i % 300)},
         {PageTime, QStringLiteral("2026-12-14 09:10:11")},
         {Browser, QStringLiteral("Chrome 131.0")},
         {System, QStringLiteral("Windows 11")},
         {Flags, QString(15, QLatin1Char('n'))},
         {Country, QStringLiteral("Norway - Oslo")},
         {Referrer, QStringLiteral("https://www.search-example.com/search?q=roses+%1").arg(i % 97)},
         {SessionStarted, QStringLiteral("2026-12-14 09:00:10")}});
}

// The list, escaped for the one accented name in it, then Base64 as after a login; made once.
const QByteArray &fullList()
{
    static const QByteArray wire = [] {
        QStringList records;
        records.reserve(kVisitors);
        for (int i = 0; i < kVisitors; ++i)
            records << visitorRecord(i);
        records[kVisitors / 2].replace(QStringLiteral("Oslo"), QStringLiteral("Troms\u00f8"));
        return Framing::EncodeCommand(QStringLiteral("@CV:") + records.join(ESC), true);
    }();
    return wire;
}

// A whole frame of `count` records after `command`, Base64 as after a login.
QByteArray manyRecords(const QString &command, int count, QString (*record)(int))
{
    QStringList records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << record(i);
    return Framing::EncodeCommand(command + records.join(ESC), true);
}

// Writes a frame of `start` and then `repeat` over and over, without its end, to the socket until
// it closes or `most` bytes went out; a few megabytes wait in the socket at a time.
void stream(QTcpSocket *socket, const QByteArray &start, const QByteArray &repeat, qint64 most)
{
    QByteArray piece;
    while (piece.size() < kMB)
        piece += repeat;
    auto written = std::make_shared<qint64>(0);
    auto more = [socket, start, piece, most, written] {
        if (*written == 0) {
            socket->write(start);
            *written = start.size();
        }
        while (*written < most && socket->bytesToWrite() < 4 * kMB &&
               socket->state() == QAbstractSocket::ConnectedState) {
            socket->write(piece);
            *written += piece.size();
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
    more();
}

} // namespace

class TestAddressLimit : public QObject
{
    Q_OBJECT

    QStringList lines;
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QProcess> client;

    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &line : lines)
            n += line.startsWith(start) ? 1 : 0;
        return n;
    }

    QStringList containing(const QString &text) const { return lines.filter(text); }

    // The client logged in to a server whose first session stops after the site and whose second
    // gives one visitor, its address space limited to headroom more once it has logged in.
    void startClient(qint64 headroom)
    {
        const QString site =
            QStringLiteral("@SD:") +
            records::Record(records::site::Size, {{records::site::Key, QStringLiteral("1")},
                                                  {records::site::Name, QStringLiteral("Shop")}});
        FakeScript first = FakeScript::FullLogin({QStringLiteral("1")});
        first.Expect(QStringLiteral("@GETSD:1")).Send(site).Pause(600000);
        FakeScript second = FakeScript::FullLogin({QStringLiteral("1")});
        second.Expect(QStringLiteral("@GETSD:1")).Send({site, QStringLiteral("@CV:") + visitorRecord(1)});
        server = std::make_unique<FakeServer>();
        server->SetScripts({first, second});
        QVERIFY(server->ListenPlain());

        lines.clear();
        client = std::make_unique<QProcess>();
        client->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(client.get(), &QProcess::readyReadStandardOutput, client.get(), [this] {
            while (client->canReadLine())
                lines << QString::fromUtf8(client->readLine()).trimmed();
        });
        client->start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--client"), QString::number(server->Port()), QString::number(headroom / kMB)});
        QVERIFY2(QTest::qWaitFor([this] { return count(QStringLiteral("READY")) == 1; }, kStuckMs),
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // The first session ended for the memory or the limit, with one note that says which, and the
    // second has logged in and taken its list.
    void endedOnceAndLoggedInAgain(const QString &note)
    {
        QTRY_VERIFY2_WITH_TIMEOUT(server->ConnectionCount() == 2, qPrintable(lines.join(QLatin1Char('\n'))),
                                  30000);
        QTRY_VERIFY_WITH_TIMEOUT(server->ConnectionAt(1).received.contains(QStringLiteral("@STARTEVENTS")),
                                 kStuckMs);
        QTRY_VERIFY_WITH_TIMEOUT(lines.contains(QStringLiteral("VISITORS 1")), 10000);
        QCOMPARE(containing(QStringLiteral("the session ends")).size(), 1);
        QVERIFY2(containing(note).size() == 1,
                 qPrintable(containing(QStringLiteral("the session ends")).join(QLatin1Char('\n'))));
        QCOMPARE(containing(QStringLiteral("REPORT ")), QStringList());
        QCOMPARE(containing(QStringLiteral("BOX ")), QStringList());
        QCOMPARE(client->state(), QProcess::Running);
    }

private Q_SLOTS:
    void initTestCase() { QApplication::setQuitOnLastWindowClosed(false); }

    // The web engine runs dozens of threads that allocate. Were each given a heap of its own, each
    // would hold 64 MB of address space, and under a limit the engine could not start a thread. Here
    // 16 threads, on stacks of 256 KB, each allocate and wait until all have, then the growth of the
    // process's address space is read: the heap the threads share may be new, 16 of them may not.
    void threadsShareTheHeap()
    {
        if (!kAllocationsMayFail)
            QSKIP("the address sanitizer's allocator keeps heaps of its own");
        constexpr int kThreads = 16;
        struct Shared
        {
            pthread_barrier_t allocated, done;
        } shared;
        pthread_barrier_init(&shared.allocated, nullptr, kThreads + 1);
        pthread_barrier_init(&shared.done, nullptr, kThreads + 1);
        const qint64 before = ProcStatusBytes(QStringLiteral("self"), "VmSize");
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 256 * 1024);
        std::vector<pthread_t> threads;
        for (int i = 0; i < kThreads; ++i) {
            pthread_t thread;
            const int failed = pthread_create(
                &thread, &attr,
                [](void *arg) -> void * {
                    auto *barriers = static_cast<Shared *>(arg);
                    void *block = malloc(4096);
                    static_cast<volatile char *>(block)[0] = 1;
                    pthread_barrier_wait(&barriers->allocated);
                    pthread_barrier_wait(&barriers->done);
                    free(block);
                    return nullptr;
                },
                &shared);
            QCOMPARE(failed, 0);
            threads.push_back(thread);
        }
        pthread_attr_destroy(&attr);
        pthread_barrier_wait(&shared.allocated);
        const qint64 grown = ProcStatusBytes(QStringLiteral("self"), "VmSize") - before;
        pthread_barrier_wait(&shared.done);
        for (pthread_t thread : threads)
            pthread_join(thread, nullptr);
        pthread_barrier_destroy(&shared.allocated);
        pthread_barrier_destroy(&shared.done);
        QVERIFY2(before > 0 && grown < 3 * 64 * kMB,
                 qPrintable(QStringLiteral("grew by %1 MB").arg(grown / kMB)));
    }

    void cleanup()
    {
        if (client) {
            client->kill();
            client->waitForFinished();
        }
        client.reset();
        server.reset();
    }

    // A list of 20,000 arrives within the headroom; then a frame that cannot be taken ends its
    // session with one note and the client logs in again.
    void listThenAFrameThatDoesNotFit_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("repeat");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("memoryRunsOut");
        // Escaped groups that read 0 make no text: only the frame's wire bytes pass the limit.
        QTest::newRow("beyond the frame limit, no text")
            << QByteArray("\x02"
                          "00")
                   .toBase64()
            << QByteArray("000").toBase64() << "more than 536870912 bytes" << false;
        // Text without end: its memory runs out long before the frame limit, while it is read.
        QTest::newRow("text beyond the memory there is")
            << QByteArray("@MSG:x").toBase64() << QByteArray("abc").toBase64()
            << "The memory to read a command from the server could not be had; the session ends." << true;
    }
    void listThenAFrameThatDoesNotFit()
    {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, repeat);
        QFETCH(QString, note);
        QFETCH(bool, memoryRunsOut);
        if (memoryRunsOut && !kAllocationsMayFail)
            QSKIP("the address sanitizer's allocator ends the process where memory runs out");
        startClient(kHeadroom);
        if (QTest::currentTestFailed())
            return;
        const QString pid = QString::number(client->processId());
        const qint64 sizeBefore = ProcStatusBytes(pid, "VmSize");
        QVERIFY(sizeBefore > 0);

        server->SendRaw(fullList());
        QTRY_VERIFY_WITH_TIMEOUT(lines.contains(QStringLiteral("VISITORS %1").arg(kVisitors)), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(server->ConnectionAt(0).received.contains(QStringLiteral("@STARTEVENTS")),
                                 20000);
        const qint64 peak = ProcStatusBytes(pid, "VmPeak");
        QVERIFY2(
            peak - sizeBefore < kHeadroom,
            qPrintable(QStringLiteral("VmPeak grew by %1 MB with the list").arg((peak - sizeBefore) / kMB)));
        QCOMPARE(containing(QStringLiteral("REPORT ")), QStringList());

        stream(server->ConnectionAt(0).socket, start, repeat, 700 * kMB);
        endedOnceAndLoggedInAgain(note);
    }

    // A frame that fits whose handling needs more memory than there is: the session ends the same
    // way, whether the memory ran out on the thread that builds a full list apart or in the
    // command's handler. The 100,000 visitors take about 100 MB once built, the 100,000 chats
    // between 300 and 500 MB; their frame, taken as it arrives or whole, far less: the chats' text
    // is 15 MB, read in about 20. Their headroom leaves the read five times what it takes and the
    // chats a third at most, so that the memory runs out in the handler, as the note says.
    void aFrameWhoseHandlingDoesNotFit_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<qint64>("headroom");
        QTest::addColumn<QString>("note");
        QTest::newRow("a full list of 100,000")
            << manyRecords(QStringLiteral("@CV:"), 100000, [](int i) { return visitorRecord(i); }) << 40 * kMB
            << "could not be had";
        QTest::newRow("100,000 waiting chats")
            << manyRecords(QStringLiteral("@VISITORS:"), 100000,
                           [](int i) { return records::WaitingChat(i); })
            << 100 * kMB
            << "The memory to handle a command from the server could not be had; the session ends.";
    }
    void aFrameWhoseHandlingDoesNotFit()
    {
        QFETCH(QByteArray, frame);
        QFETCH(qint64, headroom);
        QFETCH(QString, note);
        if (!kAllocationsMayFail)
            QSKIP("the address sanitizer's allocator ends the process where memory runs out");
        startClient(headroom);
        if (QTest::currentTestFailed())
            return;
        // A piece at a time, so that the list is built about as fast as it arrives: the memory then
        // runs out where the list is built, not where the frame is read.
        QTcpSocket *socket = server->ConnectionAt(0).socket;
        auto sent = std::make_shared<qsizetype>(0);
        auto pace = new QTimer(socket);
        connect(pace, &QTimer::timeout, socket, [socket, frame, sent, pace] {
            const qsizetype piece = std::min<qsizetype>(256 * 1024, frame.size() - *sent);
            socket->write(frame.constData() + *sent, piece);
            *sent += piece;
            if (*sent == frame.size())
                pace->stop();
        });
        pace->start(10);
        endedOnceAndLoggedInAgain(note);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 4 && qstrcmp(argv[1], "--client") == 0)
        return runClient(argc, argv);
    QTemporaryDir scratch;
    brelvo_test::isolateUserFolders(scratch);
    QApplication app(argc, argv);
    TestAddressLimit tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "test_addresslimit.moc"
