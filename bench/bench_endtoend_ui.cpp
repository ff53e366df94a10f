// The running client end to end: the real main window (offscreen) logged in to the fake server,
// which runs in its own thread as a real server would, over plain TCP and TLS.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_endtoend_ui
//
// Every figure is a median of 5 runs (3 for 100,000 visitors), timed on one clock from the first
// byte the server writes; the server writes from its own thread without holding up the client's:
// - Floor, measured in the same run: the same "@CV" bytes through loopback (plain or TLS) into a
//   reader that only counts them, plus decoding the frame alone. The full-list figures are also
//   printed as a ratio to it.
// - FullList: "@CV" of 2,000, 20,000 or 100,000 generated visitors (four sites, grouped by page, page fields
//   with titles, a few non-ASCII texts, so the frame travels escaped as a real server sends it)
//   until the server reads "@STARTEVENTS"; each run is a fresh connection after a reconnect.
//   "drawn_ms" is until the grid's first paint after it. This is a warm process: every run but the
//   first follows an earlier list.
// - FullListCold: the first list of a session in a fresh client process (this program started
//   again as the client, one per run): the server writes "@CV" of 20,000 right after the opening's
//   "@SS", as a real server does, and times from outside until it reads "@STARTEVENTS", from the
//   frame's first byte and from the login line.
// - FullListOutside: the same first list from a server in its own process (this program started
//   again as the server), which writes "@CV" of 20,000 in one blocking write right after the
//   opening's "@SS" and times from just before that write until it reads "@STARTEVENTS"; a fresh
//   client process for every run. Its floor, measured in turn with every run: the same bytes in one
//   write from that process into a plain reader in this one, until the last has been read. With
//   event_loop=1 the server writes the list as one on an asyncio event loop does (what the socket
//   takes at once, then the rest copied twice into fresh memory before it is written).
// - EventBurst: 10,000 "@EV" in one write on a list of 20,000 until the last one is applied and the
//   grid's paint after it has ended.
// - EventTrickle: 50 "@EV" a second for two seconds on a list of 20,000: the client thread's
//   processor time and the grid's paints a second.
// - StartToLogin: a fresh client process until the server reads "@LOGIN:", with its split: until the
//   client's main() runs (loading the libraries), until its application object exists, and until
//   its main window has been made and shown (the rest is the start timer and the handshake).
// - Memory (first, while the process is fresh): the resident memory of the client logged in with no
//   visitors, and what 20,000 and 100,000 visitors add, from /proc/self/status.
// A table of the figures against their targets, medians of the runs, ends the output (Google
// Benchmark's own lines show means).
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSslCertificate>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include "benchapp.h"
#include "benchsupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/visitors.h"
#include "platform/credentialstore.h"
#include "program/app.h"
#include "program/guardedapplication.h"
#include "session/certificatepins.h"
#include "session/dispatcher.h"
#include "session/framing.h"
#include "session/serversession.h"
#include "support/fakeserver.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/lists/visitorgridpanel.h"
#include "ui/main/appshell.h"
#include "ui/main/mainwindow.h"

namespace {

const QChar ESC(27);
constexpr int kSites = 4;

using bench::Clock;
using bench::Median;
using bench::MsBetween;
using bench::SpinFor;
using bench::SpinUntil;

// Processor time of the calling thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Pages the client's thread touched for the first time: each costs a trip into the kernel.
double threadPageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_minflt);
}

// Every sample of every figure, by name, for the closing table.
std::map<std::string, std::vector<double>> &samples()
{
    static std::map<std::string, std::vector<double>> all;
    return all;
}

// ---------------------------------------------------------------- generated data

QString join(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

QString visitorKey(int i)
{
    // Most visitors are on the first site, which the grid shows.
    const int site = i % 8 < 5 ? 1 : 2 + i % 8 % (kSites - 1);
    return QStringLiteral("%1:%2.%3.%4.%5")
        .arg(site)
        .arg(80 + (i >> 24) % 100)
        .arg((i >> 16) & 255)
        .arg((i >> 8) & 255)
        .arg(i & 255);
}

QString pageOf(int page)
{
    static const char *const sections[] = {"garden/roses", "garden/tools", "kitchen/knives",
                                           "offers",       "blog/how-to",  "account/orders"};
    static const char *const titles[] = {"Climbing Roses", "Secateurs &amp; Shears", "Chef's Knives",
                                         "Winter Offers",  "How To Prune",           "Your Orders"};
    const int s = page % 6;
    return QStringLiteral("https://shop.garden-example.com/%1/item-%2?utm_source=newsletter"
                          "<title>%3 %2 | Garden Shop</title>")
        .arg(QLatin1String(sections[s]))
        .arg(page)
        .arg(QLatin1String(titles[s]));
}

// One visitor record as the server writes it; move changes the page and the page count.
QString visitorRecord(int i, int move)
{
    static const char *const browsers[] = {"Chrome 131.0", "Firefox 133.0", "Safari 18.1",
                                           "Edge 131.0",   "CH120",         "FX115"};
    static const char *const systems[] = {"Windows 10", "Windows 11", "Mac OS X", "Linux", "iOS", "Android"};
    static const QString countries[] = {
        QStringLiteral("Norway - Oslo"),           QStringLiteral("Germany - Berlin"),
        QStringLiteral("United Kingdom - London"), QStringLiteral("Norway - Troms\u00f8"),
        QStringLiteral("France - Lyon"),           QStringLiteral("Germany - M\u00fcnchen")};
    const bool named = i % 11 == 0;
    const QString ip = visitorKey(i).section(QLatin1Char(':'), 1);
    QStringList f(23);
    f[0] = visitorKey(i);
    f[1] = QString::number(1000000 + i);
    f[2] = QString::number(1 + i % 4);
    f[3] = QStringLiteral("0");
    f[4] = QString::number(1 + (i + move) % 30);
    f[5] = QStringLiteral("200");
    f[6] = QStringLiteral("host-") + QString(ip).replace(QLatin1Char('.'), QLatin1Char('-')) +
           QStringLiteral(".dsl.isp%1.example.net").arg(i % 50);
    f[7] = QStringLiteral("isp%1.example.net").arg(i % 50);
    f[8] = named ? QStringLiteral("user%1").arg(i) : QString();
    f[9] = pageOf((i * 7 + move * 13) % 300);
    f[10] = QStringLiteral("Products %1").arg(i % 10);
    f[11] = QStringLiteral("2026-12-14 09:%1:%2").arg(10 + move % 50).arg(10 + i % 50);
    f[12] = QLatin1String(browsers[i % 6]);
    f[13] = QLatin1String(systems[i % 6]);
    f[14] = i % 13 == 0 ? QStringLiteral("nnnnynnnnnnnnnn") : QStringLiteral("nnnnnnnnnnnnnnn");
    if (named) {
        f[15] = QStringLiteral("Ann Berg %1").arg(i);
        f[16] = QStringLiteral("Berg Gardening Ltd");
        f[17] = QStringLiteral("ann.berg%1@example.com").arg(i);
        f[18] = QStringLiteral("+47 22 33 44 %1").arg(i % 100);
    }
    f[19] = countries[i % 6];
    f[20] =
        i % 3 ? QStringLiteral("https://www.search-example.com/search?q=climbing+roses+%1&hl=en").arg(i % 97)
              : QString();
    f[21] = QStringLiteral("2026-12-14 09:00:%1").arg(10 + i % 50);
    f[22] = QStringLiteral("0");
    return join(f);
}

QString fullList(int count)
{
    QStringList records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << visitorRecord(i, 0);
    return QStringLiteral("@CV:") + records.join(ESC);
}

// The burst: page moves of visitors spread over the list, the last one of a first-site visitor.
QByteArray eventBurst(int listSize, int count, int round, QString *lastKey, qint64 *lastPages)
{
    QByteArray wire;
    int i = 0;
    for (int n = 0; n < count; ++n) {
        i = int((qint64(n) * 7919 + round * 31) % listSize);
        if (n == count - 1)
            while (visitorKey(i).section(QLatin1Char(':'), 0, 0) != QLatin1String("1"))
                i = (i + 1) % listSize;
        wire +=
            Framing::EncodeCommand(QStringLiteral("@EV:") + visitorRecord(i, 1 + round * 3 + n % 3), true);
    }
    *lastKey = visitorKey(i);
    *lastPages = 1 + (i + 1 + round * 3 + (count - 1) % 3) % 30;
    return wire;
}

QString siteRecord(int key)
{
    QStringList site(30);
    site[0] = QString::number(key);
    site[1] = QStringLiteral("Garden Shop %1").arg(key);
    site[2] = QStringLiteral("shop%1.example").arg(key);
    return join(site);
}

QString operatorRecord(int connection, const QString &name, int status)
{
    QStringList f(12);
    f[0] = QString::number(connection);
    f[2] = name;
    f[4] = QString::number(status);
    return join(f);
}

// The opening of every connection: the login, the four sites and the operators; then the server
// waits for the benchmark.
FakeScript sessionScript()
{
    QStringList siteKeys;
    for (int s = 1; s <= kSites; ++s)
        siteKeys << QString::number(s);
    FakeScript script = FakeScript::FullLogin(siteKeys);
    script.Expect(QStringLiteral("@GETSD:%1").arg(kSites));
    QStringList opening;
    for (int s = 1; s <= kSites; ++s)
        opening << QStringLiteral("@SD:") + siteRecord(s);
    opening << QStringLiteral("@CLIENTS:") + operatorRecord(7, "Me", 0) + ESC + operatorRecord(8, "Kari", 1);
    // Each site's settings come last, as a real server sends them; a first list follows at once.
    for (int s = 1; s <= kSites; ++s)
        opening << QStringLiteral("@SS:%1\nCHATGREETING=Welcome to Garden Shop %1\nTICKETS=1").arg(s);
    script.Send(opening);
    return script;
}

// ---------------------------------------------------------------- the server in its own thread

class ServerThread
{
public:
    // A first list, when given, is written right after the opening, as a real server does: its
    // frame follows the sites' settings in the same burst.
    explicit ServerThread(bool tls, const FakeScript &script = sessionScript(),
                          const QByteArray &firstList = QByteArray())
    {
        thread.start();
        context = new QObject;
        context->moveToThread(&thread);
        if (tls) {
            QString error;
            if (!FakeServer::GenerateCertificate(certDir.path(), QStringLiteral("localhost"), &certFile,
                                                 &keyFile, &error))
                qFatal("no certificate: %s", qPrintable(error));
        }
        Run([this, tls, script, firstList] {
            server = new FakeServer;
            server->SetScript(script);
            const bool listening = tls ? server->ListenTls(certFile, keyFile) : server->ListenPlain();
            if (!listening)
                qFatal("the fake server does not listen");
            port = server->Port();
            QObject::connect(server, &FakeServer::commandReceived, server,
                             [this, firstList](int, const QString &command) {
                                 const auto now = Clock::now();
                                 if (command.startsWith(QLatin1String("@STARTEVENTS")))
                                     startEventsAt.store(now.time_since_epoch().count());
                                 if (command.startsWith(QLatin1String("@LOGIN:")))
                                     loginAt.store(now.time_since_epoch().count());
                                 ++received;
                                 if (command.startsWith(QStringLiteral("@GETSD:%1").arg(kSites))) {
                                     ++logins;
                                     // Queued: the script writes the opening first.
                                     if (!firstList.isEmpty())
                                         Write(firstList);
                                 }
                             });
        });
    }

    ~ServerThread()
    {
        Run([this] { delete server; });
        delete context;
        thread.quit();
        thread.wait();
    }

    void Run(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(context, work, Qt::BlockingQueuedConnection);
    }

    // Writes the bytes to the newest connection from the server's thread; the client's thread goes
    // on at once. WrittenAt() is when the first of them went out. The bytes go in pieces, as a
    // server's writes do, and no more than a few pieces wait in the socket at a time: a real
    // server is another process, and a frame of many megabytes queued whole would sit in this
    // process's allocator arenas and count as the client's resident memory (one TLS write of many
    // megabytes would also cost the server far more than the client).
    void Write(const QByteArray &bytes)
    {
        writeStartedAt = 0;
        QMetaObject::invokeMethod(
            context,
            [this, bytes] {
                writeStartedAt.store(Clock::now().time_since_epoch().count());
                if (server->ConnectionCount() == 0)
                    return;
                QTcpSocket *socket = server->ConnectionAt(server->ConnectionCount() - 1).socket;
                if (!socket)
                    return;
                auto *sending = new QObject(socket);
                auto from = std::make_shared<qsizetype>(0);
                auto feed = [socket, sending, bytes, from] {
                    constexpr qsizetype piece = 256 * 1024;
                    constexpr qint64 queued = 4 * piece;
                    auto *ssl = qobject_cast<QSslSocket *>(socket);
                    while (*from < bytes.size() &&
                           socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0) < queued) {
                        socket->write(bytes.mid(*from, piece));
                        *from += piece;
                    }
                    // No flush here: bytesWritten is not emitted again while its own slot runs, so
                    // bytes written from inside it would leave nobody to send the rest.
                    if (*from >= bytes.size())
                        sending->deleteLater();
                };
                QObject::connect(socket, &QTcpSocket::bytesWritten, sending, feed);
                if (auto *ssl = qobject_cast<QSslSocket *>(socket))
                    QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, sending, feed);
                feed();
            },
            Qt::QueuedConnection);
    }

    Clock::time_point WrittenAt()
    {
        if (!SpinUntil([this] { return writeStartedAt.load() != 0; }))
            qFatal("the server did not write");
        return Clock::time_point{Clock::duration(writeStartedAt.load())};
    }

    int Connections()
    {
        int n = 0;
        Run([&] { n = server->ConnectionCount(); });
        return n;
    }

    void CloseAll()
    {
        Run([this] { server->CloseAll(); });
    }

    QString Fingerprint() const
    {
        QFile f(certFile);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return CertificatePins::Fingerprint(QSslCertificate(f.readAll(), QSsl::Pem));
    }

    quint16 port = 0;
    std::atomic<qint64> startEventsAt{0};
    std::atomic<qint64> loginAt{0};
    std::atomic<int> received{0};
    std::atomic<int> logins{0};
    std::atomic<qint64> writeStartedAt{0};

private:
    QThread thread;
    QObject *context = nullptr;
    FakeServer *server = nullptr;
    QTemporaryDir certDir;
    QString certFile, keyFile;
};

// Paints of the visitor grid, with the moment of the latest one.
class PaintWatch : public QObject
{
public:
    Clock::time_point last;
    int count = 0;
    std::function<void()> onPaint;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            last = Clock::now();
            ++count;
            if (onPaint)
                onPaint();
        }
        return false;
    }
};

// The end of each paint of a widget, for the figures that end when the grid has been drawn: the
// paint event is handed on from inside this filter, so the moment is taken once the filters behind
// it and the widget itself have painted, not when the event reaches the widget.
class PaintEndWatch : public QObject
{
public:
    std::function<void()> onPaintEnd;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || handingOn)
            return false;
        handingOn = true;
        QCoreApplication::sendEvent(watched, event);
        handingOn = false;
        if (onPaintEnd)
            onPaintEnd();
        return true;
    }

private:
    bool handingOn = false;
};

// A frame taken as it arrives, handed on; finishing it goes through whole (the frame has been
// received whole then), which the watches below time.
class WatchedStream : public FrameStream
{
public:
    using Finishing = std::function<void(const std::function<void()> &)>;
    WatchedStream(std::unique_ptr<FrameStream> stream, Finishing finishing)
        : inner(std::move(stream))
        , whole(std::move(finishing))
    {}
    qsizetype Take(QStringView text) override { return inner->Take(text); }
    qsizetype Keep(QString &memory, qsizetype length) override { return inner->Keep(memory, length); }
    void Finish(QStringView rest) override
    {
        whole([&] { inner->Finish(rest); });
    }
    static std::unique_ptr<FrameStream> Around(std::unique_ptr<FrameStream> stream, Finishing finishing)
    {
        if (!stream)
            return nullptr;
        return std::make_unique<WatchedStream>(std::move(stream), std::move(finishing));
    }

private:
    std::unique_ptr<FrameStream> inner;
    Finishing whole;
};

// Between the pump and the dispatcher: notes when a large frame has been received whole and
// decoded, which splits a full list's time into the receive path's share and its handling.
class ReceivedWatch : public FrameHandler
{
public:
    FrameHandler *next = nullptr;
    Clock::time_point largeFrameAt;

    void ProcessServerData(const QByteArray &frame) override
    {
        if (frame.size() > FrameReceiver::kDecodeAsItArrives)
            largeFrameAt = Clock::now();
        next->ProcessServerData(frame);
    }
    void ProcessDecodedFrame(QString &&text) override
    {
        largeFrameAt = Clock::now();
        next->ProcessDecodedFrame(std::move(text));
    }
    std::unique_ptr<FrameStream> StreamFrame(QStringView start) override
    {
        return WatchedStream::Around(next->StreamFrame(start), [this](const std::function<void()> &finish) {
            largeFrameAt = Clock::now();
            finish();
        });
    }
    void SessionStarted() override { next->SessionStarted(); }
    void SessionEnded() override { next->SessionEnded(); }
};

// One main window logged in to the server, shown offscreen as an operator has it.
struct Client
{
    ServerThread server;
    std::unique_ptr<MainWindow> window;
    PaintWatch paints;
    ReceivedWatch received;

    explicit Client(bool tls)
        : server(tls)
    {
        modGlobals::CreateObjects();
        clsGlobals &g = *modGlobals::Globals;
        g.AppName = QStringLiteral("Brelvo");
        g.CurrentGroupBy = 4;
        g.ServerName = QStringLiteral("127.0.0.1");
        g.ServerUseSSL = tls;
        g.ServerPort = server.port;
        g.ServerPortSSL = server.port;
        g.ServerUserName = QStringLiteral("op");
        g.ServerPassword = QStringLiteral("secret");
        g.AutoLogin = true;
        if (tls)
            g.TrustedCertificates =
                CertificatePins::WithPin({}, g.ServerName, server.port, server.Fingerprint());

        window = std::make_unique<MainWindow>();
        received.next = &window->TheClient().Dispatcher();
        window->TheClient().Session().SetFrameHandler(&received);
        auto timings = window->TheClient().Session().CurrentTimings();
        timings.startPeriodMs = 10;
        timings.reconnectFirstMs = 10;
        timings.reconnectCapMs = 10;
        window->TheClient().Session().SetTimings(timings);
        window->resize(1400, 900);
        window->SetupWindow();
        window->show();
        window->VisitorGrid().List()->viewport()->installEventFilter(&paints);
        WaitForLogin(1);
        // An operator's window has had its first list by now and started WebEngine after it; these
        // figures are of a window that has, so none of them pays for that start.
        window->HTMLChatsList()->View();
        window->VisitDetail().Page().View();
        SpinFor(300);
    }

    ~Client()
    {
        window->close();
        window.reset();
    }

    void WaitForLogin(int logins)
    {
        if (!SpinUntil([&] {
                return server.logins.load() >= logins && window->TheClient().Session().IsConnected();
            }))
            qFatal("the client did not log in");
        // The opening's last frames and the window's start-up work settle.
        SpinFor(300);
    }

    // The full list in one write; answers the milliseconds to "@STARTEVENTS" and to the next paint,
    // and in receivedMs to the list's frame received whole.
    std::pair<double, double> FullList(const QByteArray &wire, double *receivedMs = nullptr)
    {
        server.startEventsAt = 0;
        const int paintsBefore = paints.count;
        server.Write(wire);
        if (!SpinUntil([&] { return server.startEventsAt.load() != 0; }, 120000))
            qFatal("no @STARTEVENTS");
        const auto sent = server.WrittenAt();
        const Clock::time_point reply{Clock::duration(server.startEventsAt.load())};
        // The view lays the new rows out and draws them after the reply went out.
        window->VisitorGrid().List()->viewport()->update();
        SpinUntil([&] { return paints.count > paintsBefore && paints.last > reply; }, 10000);
        if (receivedMs)
            *receivedMs = MsBetween(sent, received.largeFrameAt);
        return {MsBetween(sent, reply), MsBetween(sent, paints.last)};
    }

    // Closes the connection from the server's side and waits for the silent reconnect's login.
    void Reconnect(int logins)
    {
        server.CloseAll();
        WaitForLogin(logins);
    }
};

std::string figure(const char *name, int arg, bool tls)
{
    return std::string(name) + "/" + std::to_string(arg) + (tls ? "/tls" : "/plain");
}

// ---------------------------------------------------------------- the benchmarks

// First of all, while the process is fresh: the client's resident memory logged in with no
// visitors, and what the full list of 20,000 adds once it is shown.
void BM_Memory(benchmark::State &state)
{
    const int count = int(state.range(0));
    Client client(false);
    const double idle = bench::ResidentMB();
    const QByteArray wire = Framing::EncodeCommand(fullList(count), true);
    double added = 0;
    double heapAdded = 0;
    for (auto _ : state) {
        const double before = bench::ResidentMB();
        const double heapBefore = bench::HeapInUseMB();
        const auto [reply, paint] = client.FullList(wire);
        SpinFor(300);
        added = bench::ResidentMB() - before;
        heapAdded = bench::HeapInUseMB() - heapBefore;
        state.SetIterationTime(reply / 1000.0);
    }
    state.counters["rss_idle_MB"] = idle;
    state.counters["rss_added_MB"] = added;
    state.counters["heap_added_MB"] = heapAdded;
    samples()["RssIdle"].push_back(idle);
    samples()["RssAdded/" + std::to_string(count)].push_back(added);
}
BENCHMARK(BM_Memory)
    ->ArgNames({"visitors"})
    ->Arg(20000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The floor of FullList, measured in the same run: the frame's bytes through loopback (the same
// server, plain or TLS) into a reader that only counts them, and the frame decoded alone.
void BM_Floor(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool tls = state.range(1) != 0;
    const QByteArray wire = Framing::EncodeCommand(fullList(count), true);
    ServerThread server(tls, FakeScript());
    QSslSocket reader;
    QObject::connect(&reader, &QSslSocket::sslErrors, &reader,
                     [&reader](const QList<QSslError> &errors) { reader.ignoreSslErrors(errors); });
    if (tls)
        reader.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.port);
    else
        reader.connectToHost(QStringLiteral("127.0.0.1"), server.port);
    if (!SpinUntil(
            [&] { return tls ? reader.isEncrypted() : reader.state() == QAbstractSocket::ConnectedState; }) ||
        !SpinUntil([&] { return server.Connections() > 0; }))
        qFatal("the floor's reader did not connect");
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    qint64 got = 0;
    Clock::time_point lastAt;
    QObject::connect(&reader, &QIODevice::readyRead, &reader, [&] {
        qint64 n;
        while ((n = reader.read(buffer.data(), buffer.size())) > 0)
            got += n;
        lastAt = Clock::now();
    });
    for (auto _ : state) {
        got = 0;
        server.Write(wire);
        if (!SpinUntil([&] { return got >= wire.size(); }, 120000))
            qFatal("the floor's reader did not get the bytes");
        const double loopback = MsBetween(server.WrittenAt(), lastAt);
        const auto decodeFrom = Clock::now();
        const QString text = Framing::DecodeFrame(QByteArrayView(wire).chopped(1), true);
        const double decode = MsBetween(decodeFrom, Clock::now());
        benchmark::DoNotOptimize(text.size());
        samples()[figure("FloorLoopback", count, tls)].push_back(loopback);
        samples()[figure("FloorDecode", count, tls)].push_back(decode);
        samples()[figure("Floor", count, tls)].push_back(loopback + decode);
        state.SetIterationTime((loopback + decode) / 1000.0);
        SpinFor(50);
    }
    state.counters["frame_MB"] = double(wire.size()) / 1e6;
}
BENCHMARK(BM_Floor)
    ->ArgsProduct({{2000, 20000, 100000}, {0, 1}})
    ->ArgNames({"visitors", "tls"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_FullList(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool tls = state.range(1) != 0;
    const QByteArray wire = Framing::EncodeCommand(fullList(count), true);
    Client client(tls);
    int logins = 1;
    double drawn = 0;
    for (auto _ : state) {
        double receivedMs = 0;
        const auto [reply, paint] = client.FullList(wire, &receivedMs);
        state.SetIterationTime(reply / 1000.0);
        samples()[figure("FullList", count, tls)].push_back(reply);
        samples()[figure("FullListReceived", count, tls)].push_back(receivedMs);
        samples()[figure("FullListDrawn", count, tls)].push_back(paint);
        drawn += paint;
        client.Reconnect(++logins);
    }
    if (modGlobals::Visitors->ListCount() != 0 ||
        client.window->VisitorGrid().List()->model()->rowCount() != 0)
        state.SkipWithError("the reconnect kept visitors");
    state.counters["drawn_ms"] = drawn / double(state.iterations());
    state.counters["frame_MB"] = double(wire.size()) / 1e6;
}
BENCHMARK(BM_FullList)
    ->ArgsProduct({{2000, 20000}, {0, 1}})
    ->ArgNames({"visitors", "tls"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullList)
    ->ArgsProduct({{100000}, {0, 1}})
    ->ArgNames({"visitors", "tls"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_EventBurst(benchmark::State &state)
{
    const int count = 20000;
    const int burst = int(state.range(0));
    const bool tls = state.range(1) != 0;
    Client client(tls);
    client.FullList(Framing::EncodeCommand(fullList(count), true));
    int round = 0;
    int paints = 0;
    double cpu = 0;
    double faults = 0;
    for (auto _ : state) {
        QString lastKey;
        qint64 lastPages = 0;
        const QByteArray wire = eventBurst(count, burst, ++round, &lastKey, &lastPages);
        const auto applied = [&] {
            const auto v = modGlobals::Visitors->VisitorFromKey(lastKey);
            return v && v->Pages == lastPages;
        };
        if (applied())
            qFatal("the burst's last visitor is already in its final state");
        bool done = false;
        Clock::time_point appliedAt;
        const int paintsBefore = client.paints.count;
        double cpuAtPaint = 0;
        double faultsAtPaint = 0;
        double paintMs = 0;
        // The figure ends when the first paint after the last record has ended.
        PaintEndWatch paintEnds;
        client.window->VisitorGrid().List()->viewport()->installEventFilter(&paintEnds);
        paintEnds.onPaintEnd = [&] {
            if (!done && applied()) {
                done = true;
                appliedAt = Clock::now();
                // The grid's own watch stamped the same paint as it began.
                paintMs = MsBetween(client.paints.last, appliedAt);
                cpuAtPaint = threadCpuMs();
                faultsAtPaint = threadPageFaults();
            }
        };
        const double cpuBefore = threadCpuMs();
        const double faultsBefore = threadPageFaults();
        client.server.Write(wire);
        // The last record may change a row out of view, which paints nothing: ask for a paint once
        // it has been applied.
        if (!SpinUntil([&] {
                if (!done && applied())
                    client.window->VisitorGrid().List()->viewport()->update();
                return done;
            }))
            qFatal("the burst was not applied");
        client.window->VisitorGrid().List()->viewport()->removeEventFilter(&paintEnds);
        const double ms = MsBetween(client.server.WrittenAt(), appliedAt);
        state.SetIterationTime(ms / 1000.0);
        samples()[figure("EventBurst", burst, tls)].push_back(ms);
        samples()[figure("EventBurstPaint", burst, tls)].push_back(paintMs);
        paints += client.paints.count - paintsBefore;
        cpu += cpuAtPaint - cpuBefore;
        faults += faultsAtPaint - faultsBefore;
    }
    // How often the grid painted per burst: once is the least a burst can cost.
    state.counters["grid_paints"] = double(paints) / double(state.iterations());
    // The client thread's own processor time, which a busy machine does not stretch as it does the
    // wall-clock figure.
    state.counters["client_cpu_ms"] = cpu / double(state.iterations());
    state.counters["page_faults"] = faults / double(state.iterations());
}
BENCHMARK(BM_EventBurst)
    ->ArgsProduct({{10000}, {0, 1}})
    ->ArgNames({"events", "tls"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// A steady trickle on a big site: 50 "@EV" a second, each moving a visitor of the shown site, for
// two seconds on 20,000 visitors. The client thread's processor time a second and the grid's paints
// a second; the thread sleeps between events, so its time is the events' and their paints'.
void BM_EventTrickle(benchmark::State &state)
{
    Client client(false);
    client.FullList(Framing::EncodeCommand(fullList(20000), true));
    constexpr int kEvents = 100;
    constexpr int kGapMs = 20;
    int round = 1000;
    double cpu = 0;
    int paints = 0;
    for (auto _ : state) {
        const int paintsBefore = client.paints.count;
        const double cpuBefore = threadCpuMs();
        for (int n = 0; n < kEvents; ++n) {
            QString lastKey;
            qint64 lastPages = 0;
            client.server.Write(eventBurst(20000, 1, ++round, &lastKey, &lastPages));
            QEventLoop wait;
            QTimer::singleShot(kGapMs, &wait, &QEventLoop::quit);
            wait.exec();
        }
        cpu += threadCpuMs() - cpuBefore;
        paints += client.paints.count - paintsBefore;
    }
    const double seconds = double(state.iterations()) * kEvents * kGapMs / 1000.0;
    state.counters["client_cpu_ms_per_s"] = cpu / seconds;
    state.counters["grid_paints_per_s"] = double(paints) / seconds;
}
BENCHMARK(BM_EventTrickle)->Iterations(1)->Unit(benchmark::kMillisecond);

// Starts this program again as the client of the server, with its own folders under home; started
// is the moment the client reports its times from (the steady clock is the system's monotonic one,
// the same in both processes).
void startClient(QProcess &child, const QTemporaryDir &home, quint16 port, const QString &fingerprint,
                 Clock::time_point started)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QStringList args{QStringLiteral("--start-client"), QString::number(port), fingerprint,
                           QString::number(started.time_since_epoch().count())};
    child.start(QCoreApplication::applicationFilePath(), args);
}

// A fresh client process (this program, started again as the client) until "@LOGIN:" arrives.
void BM_StartToLogin(benchmark::State &state)
{
    const bool tls = state.range(0) != 0;
    ServerThread server(tls);
    QTemporaryDir home;
    for (auto _ : state) {
        server.loginAt = 0;
        QProcess child;
        const auto started = Clock::now();
        startClient(child, home, server.port, tls ? server.Fingerprint() : QString(), started);
        if (!SpinUntil([&] { return server.loginAt.load() != 0; }, 30000))
            qFatal("the client did not log in");
        const Clock::time_point login{Clock::duration(server.loginAt.load())};
        child.waitForReadyRead(1000);
        const QByteArray split = child.readAllStandardOutput();
        child.kill();
        child.waitForFinished();
        const double ms = MsBetween(started, login);
        state.SetIterationTime(ms / 1000.0);
        const std::string mode = tls ? "tls" : "plain";
        samples()["StartToLogin/" + mode].push_back(ms);
        // "main=... app=... shown=..." in milliseconds since the start.
        for (const QByteArray &part : split.trimmed().split(' ')) {
            const QList<QByteArray> nameValue = part.split('=');
            if (nameValue.size() == 2)
                samples()["StartSplit/" + nameValue[0].toStdString() + "/" + mode].push_back(
                    nameValue[1].toDouble());
        }
        server.CloseAll();
        SpinFor(100);
    }
}
BENCHMARK(BM_StartToLogin)
    ->ArgNames({"tls"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// The first line of the process's output that starts with the prefix, waited for; empty when none
// came in time.
QByteArray saidLine(QProcess &process, QList<QByteArray> &lines, const QByteArray &prefix, int timeoutMs)
{
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        while (process.canReadLine())
            lines << process.readLine().trimmed();
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(prefix))
                return lines.takeAt(i);
        }
        if (Clock::now() > until || process.state() == QProcess::NotRunning)
            return {};
        process.waitForReadyRead(100);
    }
}

// The number of the server process's line "<word> <number>", waited for; -1 when none came in time.
std::int64_t serverSays(QProcess &server, QList<QByteArray> &lines, const QByteArray &word, int timeoutMs)
{
    const QByteArray line = saidLine(server, lines, word + ' ', timeoutMs);
    return line.isEmpty() ? -1 : line.mid(word.size() + 1).toLongLong();
}

// The client's own line about its first list (FirstListWatch), as figures from the list's write on:
// <name>Received until it had the list whole, <name>Handled from then until it had handled it,
// <name>Cpu its thread's processor time.
void recordFirstListSplit(QProcess &client, std::int64_t listWrite, const std::string &name,
                          const std::string &count)
{
    QList<QByteArray> said;
    std::int64_t received = -1, handled = -1;
    for (const QByteArray &part : saidLine(client, said, "list ", 5000).split(' ')) {
        if (part.startsWith("received="))
            received = part.mid(9).toLongLong();
        if (part.startsWith("handled="))
            handled = part.mid(8).toLongLong();
        if (part.startsWith("cpu="))
            samples()[name + "Cpu/" + count].push_back(part.mid(4).toDouble());
    }
    if (received > 0 && handled > 0) {
        samples()[name + "Received/" + count].push_back(double(received - listWrite) / 1e6);
        samples()[name + "Handled/" + count].push_back(double(handled - received) / 1e6);
    }
}

// The first list of a session in a fresh client process, as an operator's start meets it: the
// program started as the client logs in on its own, and the server writes "@CV" of 20,000 right
// after the opening's last "@SS". Timed from outside, on the server's side: from the frame's first
// byte and from the login line until the server reads "@STARTEVENTS".
void BM_FullListCold(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool tls = state.range(1) != 0;
    ServerThread server(tls, sessionScript(), Framing::EncodeCommand(fullList(count), true));
    QTemporaryDir home;
    for (auto _ : state) {
        server.loginAt = 0;
        server.startEventsAt = 0;
        QProcess child;
        startClient(child, home, server.port, tls ? server.Fingerprint() : QString(), Clock::now());
        if (!SpinUntil([&] { return server.startEventsAt.load() != 0; }, 60000))
            qFatal("the fresh client did not answer its first list");
        const Clock::time_point login{Clock::duration(server.loginAt.load())};
        const Clock::time_point reply{Clock::duration(server.startEventsAt.load())};
        const double ms = MsBetween(server.WrittenAt(), reply);
        recordFirstListSplit(child, server.WrittenAt().time_since_epoch().count(), "Cold",
                             std::to_string(count) + (tls ? "/tls" : "/plain"));
        child.kill();
        child.waitForFinished();
        state.SetIterationTime(ms / 1000.0);
        samples()[figure("FullListCold", count, tls)].push_back(ms);
        samples()[figure("LoginToEvents", count, tls)].push_back(MsBetween(login, reply));
        server.CloseAll();
        SpinFor(100);
    }
}
BENCHMARK(BM_FullListCold)
    ->ArgsProduct({{20000}, {0, 1}})
    ->ArgNames({"visitors", "tls"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- a server in its own process

std::int64_t nowNs()
{
    return std::int64_t(Clock::now().time_since_epoch().count());
}

// Writes the bytes to the socket's descriptor in one blocking write, once the bytes Qt still holds
// for it have gone; answers when the write began.
std::int64_t writeWhole(QTcpSocket *socket, const QByteArray &bytes)
{
    socket->flush();
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
    }
    const int fd = int(socket->socketDescriptor());
    const int flags = fcntl(fd, F_GETFL);
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    const std::int64_t began = nowNs();
    const char *at = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::send(fd, at, left, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        at += n;
        left -= size_t(n);
    }
    fcntl(fd, F_SETFL, flags);
    return began;
}

// Writes the bytes the way a server on an asyncio event loop (Python's stream transport) does, once
// the bytes Qt still holds for the socket have gone: one write that takes what the socket takes at
// once, then the rest copied into fresh memory twice (cut off the frame, then appended to the
// transport's buffer) before anything more is written, then that buffer written as the socket takes
// it. Answers when the first write began; copying is set to the nanoseconds the two copies took.
std::int64_t writeAsEventLoop(QTcpSocket *socket, const QByteArray &bytes, std::int64_t &copying)
{
    copying = 0;
    socket->flush();
    while (socket->bytesToWrite() > 0 && socket->waitForBytesWritten(5000)) {
    }
    const int fd = int(socket->socketDescriptor());
    const std::int64_t began = nowNs();
    ssize_t first = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    first = std::max<ssize_t>(first, 0);
    const size_t left = size_t(bytes.size()) - size_t(first);
    if (left == 0)
        return began;
    // Fresh memory each time, as the interpreter's allocator gives for blocks this large.
    const std::int64_t copyFrom = nowNs();
    const std::unique_ptr<char[]> cut(new char[left]);
    std::memcpy(cut.get(), bytes.constData() + first, left);
    const std::unique_ptr<char[]> buffer(new char[left]);
    std::memcpy(buffer.get(), cut.get(), left);
    copying = nowNs() - copyFrom;
    size_t at = 0;
    while (at < left) {
        pollfd ready{fd, POLLOUT, 0};
        if (::poll(&ready, 1, 5000) <= 0)
            break;
        const ssize_t n = ::send(fd, buffer.get() + at, left - at, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            break;
        at += size_t(n);
    }
    return began;
}

// This program started as the server of the first list: it prints its two ports ("ports <session>
// <floor>"), plays the opening for every client and writes "@CV" of count visitors in one write
// right after it (or as writeAsEventLoop does, given "event-loop" after the count, printing
// "copying <ns>" as well), printing "list <ns>" when that write began and "startevents <ns>" when the
// client's "@STARTEVENTS" came; whoever connects to the floor's port gets the same bytes in one
// write ("floor <ns>"). Times are of the steady clock, which every process on the machine shares.
int serveFirstList(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray list = Framing::EncodeCommand(fullList(std::atoi(argv[2])), true);
    // "event-loop": the list is written as writeAsEventLoop does, not in one blocking write.
    const bool eventLoop = argc > 3 && qstrcmp(argv[3], "event-loop") == 0;
    FakeServer server;
    server.SetScript(sessionScript());
    QTcpServer floor;
    if (!server.ListenPlain() || !floor.listen(QHostAddress::LocalHost))
        return 1;
    const auto say = [](const QByteArray &line) {
        std::printf("%s\n", line.constData());
        std::fflush(stdout);
    };
    say("ports " + QByteArray::number(server.Port()) + ' ' + QByteArray::number(floor.serverPort()));
    QObject::connect(&server, &FakeServer::commandReceived, &server, [&](int c, const QString &command) {
        if (command.startsWith(QLatin1String("@STARTEVENTS")))
            say("startevents " + QByteArray::number(qint64(nowNs())));
        // Queued: the script writes the opening first.
        if (command.startsWith(QStringLiteral("@GETSD:%1").arg(kSites)))
            QTimer::singleShot(0, &server, [&, c] {
                QTcpSocket *socket = server.ConnectionAt(c).socket;
                std::int64_t copying = 0;
                say("list " + QByteArray::number(qint64(eventLoop ? writeAsEventLoop(socket, list, copying)
                                                                  : writeWhole(socket, list))));
                if (eventLoop)
                    say("copying " + QByteArray::number(qint64(copying)));
            });
    });
    QObject::connect(&floor, &QTcpServer::newConnection, &floor, [&] {
        QTcpSocket *reader = floor.nextPendingConnection();
        say("floor " + QByteArray::number(qint64(writeWhole(reader, list))));
        reader->disconnectFromHost();
        reader->deleteLater();
    });
    return app.exec();
}

// The first list of a fresh client from a server in its own process, as an independent server
// meets it, with the loopback floor of the same bytes measured in turn with every run.
void BM_FullListOutside(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool eventLoop = state.range(1) != 0;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList serverArguments{QStringLiteral("--serve-first-list"), QString::number(count)};
    if (eventLoop)
        serverArguments << QStringLiteral("event-loop");
    server.start(QCoreApplication::applicationFilePath(), serverArguments);
    QList<QByteArray> lines;
    if (!server.waitForReadyRead(60000) || !server.canReadLine())
        qFatal("the server process did not start");
    const QList<QByteArray> ports = server.readLine().trimmed().split(' ');
    if (ports.size() != 3)
        qFatal("the server process did not listen");
    const quint16 sessionPort = quint16(ports[1].toUInt());
    const quint16 floorPort = quint16(ports[2].toUInt());
    const qint64 wireBytes = Framing::EncodeCommand(fullList(count), true).size();
    QTemporaryDir home;
    std::vector<char> buffer(256 * 1024);
    for (auto _ : state) {
        // The floor: a plain reader here, the same bytes in one write there.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(floorPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            qFatal("the floor's reader did not connect");
        qint64 got = 0;
        while (got < wireBytes) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                qFatal("the floor's reader lost the bytes");
            got += n;
        }
        const std::int64_t lastByte = nowNs();
        ::close(fd);
        const std::int64_t floorWrite = serverSays(server, lines, "floor", 10000);
        const double floorMs = double(lastByte - floorWrite) / 1e6;

        QProcess child;
        startClient(child, home, sessionPort, QString(), Clock::now());
        const std::int64_t listWrite = serverSays(server, lines, "list", 60000);
        const std::int64_t reply = serverSays(server, lines, "startevents", 60000);
        if (listWrite < 0 || reply < 0)
            qFatal("the fresh client did not answer its first list");
        const double ms = double(reply - listWrite) / 1e6;
        const std::string n = std::to_string(count) + (eventLoop ? "/event-loop" : "");
        recordFirstListSplit(child, listWrite, "Outside", n);
        if (eventLoop)
            samples()["OutsideCopying/" + n].push_back(double(serverSays(server, lines, "copying", 10000)) /
                                                       1e6);
        child.kill();
        child.waitForFinished();
        state.SetIterationTime(ms / 1000.0);
        samples()["FullListOutside/" + n].push_back(ms);
        samples()["FloorOutside/" + n].push_back(floorMs);
        samples()["RatioOutside/" + n].push_back(ms / floorMs);
        SpinFor(100);
    }
    state.counters["frame_MB"] = double(wireBytes) / 1e6;
    server.kill();
    server.waitForFinished();
}
BENCHMARK(BM_FullListOutside)
    ->ArgNames({"visitors", "event_loop"})
    ->Args({20000, 0})
    ->Args({20000, 1})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// In a client process: when its first list was received whole, when it had been handled
// ("@STARTEVENTS" has gone out by then), and the client thread's processor time from the last frame
// before it to then, printed as one line "list received=<ns> handled=<ns> cpu=<ms>".
class FirstListWatch : public FrameHandler
{
public:
    FrameHandler *next = nullptr;

    void ProcessServerData(const QByteArray &frame) override
    {
        if (frame.size() > FrameReceiver::kDecodeAsItArrives) {
            handled(Clock::now(), [&] { next->ProcessServerData(frame); });
            return;
        }
        next->ProcessServerData(frame);
        if (!done)
            cpuBefore = threadCpuMs();
    }
    void ProcessDecodedFrame(QString &&text) override
    {
        handled(Clock::now(), [&] { next->ProcessDecodedFrame(std::move(text)); });
    }
    std::unique_ptr<FrameStream> StreamFrame(QStringView start) override
    {
        return WatchedStream::Around(next->StreamFrame(start), [this](const std::function<void()> &finish) {
            handled(Clock::now(), finish);
        });
    }
    void SessionStarted() override { next->SessionStarted(); }
    void SessionEnded() override { next->SessionEnded(); }

private:
    void handled(Clock::time_point receivedAt, const std::function<void()> &handle)
    {
        handle();
        if (done)
            return;
        done = true;
        std::printf("list received=%lld handled=%lld cpu=%.1f\n",
                    static_cast<long long>(receivedAt.time_since_epoch().count()),
                    static_cast<long long>(Clock::now().time_since_epoch().count()),
                    threadCpuMs() - cpuBefore);
        std::fflush(stdout);
    }

    double cpuBefore = 0;
    bool done = false;
};

// The client as a program starts it, logging in to the port on its own.
int startClient(int argc, char **argv)
{
    const auto atMain = Clock::now();
    const Clock::time_point started{Clock::duration(argc > 4 ? std::atoll(argv[4]) : 0)};
    GuardedApplication<QApplication> app(argc, argv);
    const auto atApp = Clock::now();
    QApplication::setApplicationName(QStringLiteral("BrelvoClient"));
    const quint16 port = quint16(QString::fromLocal8Bit(argv[2]).toUInt());
    const QString fingerprint = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

    // The settings a returning operator has: server, user and automatic login.
    modGlobals::CreateObjects();
    clsGlobals &g = *modGlobals::Globals;
    g.SettingsFolder = App::SettingsFolderPath();
    QDir().mkpath(g.SettingsFolder);
    auto store = std::make_shared<MemoryCredentialStore>();
    g.SetCredentialStore(store);
    g.ServerName = QStringLiteral("127.0.0.1");
    g.ServerUseSSL = !fingerprint.isEmpty();
    g.ServerPort = port;
    g.ServerPortSSL = port;
    g.ServerUserName = QStringLiteral("op");
    g.ServerPassword = QStringLiteral("secret");
    g.AutoLogin = true;
    if (!fingerprint.isEmpty())
        g.TrustedCertificates = CertificatePins::WithPin({}, g.ServerName, port, fingerprint);
    g.SaveSettings();

    AppShell shell;
    App application(&shell, store);
    App::Guard(QStringLiteral("App.Open"), [&] { application.Event_Open(); });
    FirstListWatch firstList;
    if (MainWindow *window = shell.Window()) {
        firstList.next = &window->TheClient().Dispatcher();
        window->TheClient().Session().SetFrameHandler(&firstList);
    }
    std::printf("main=%.1f app=%.1f shown=%.1f\n", MsBetween(started, atMain), MsBetween(started, atApp),
                MsBetween(started, Clock::now()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--start-client") == 0)
        return startClient(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--serve-first-list") == 0)
        return serveFirstList(argc, argv);

    return bench::RunWithApplication(argc, argv, {}, [] {
        // The figures against their targets, medians of the runs above.
        std::printf("\n%-34s %10s %10s\n", "figure (median)", "plain", "tls");
        const auto ratio = [](const std::string &figure, const std::string &floor) {
            const double f = Median(samples()[floor]);
            return f > 0 ? Median(samples()[figure]) / f : -1;
        };
        const auto row = [](const char *label, const std::string &plain, const std::string &tls,
                            const char *unit) {
            std::printf("%-34s %10.1f %10.1f  %s\n", label, Median(samples()[plain]), Median(samples()[tls]),
                        unit);
        };
        for (const int count : {2000, 20000, 100000}) {
            const std::string n = std::to_string(count);
            const std::string label = "@CV " + QLocale(QLocale::English).toString(count).toStdString();
            row((label + " -> @STARTEVENTS").c_str(), "FullList/" + n + "/plain", "FullList/" + n + "/tls",
                count == 20000 ? "ms (target 2x floor, 50 plain)" : "ms");
            row("  of which received and decoded", "FullListReceived/" + n + "/plain",
                "FullListReceived/" + n + "/tls", "ms");
            row(("  floor: loopback + decode"), "Floor/" + n + "/plain", "Floor/" + n + "/tls", "ms");
            row(("  of which decode alone"), "FloorDecode/" + n + "/plain", "FloorDecode/" + n + "/tls",
                "ms");
            std::printf("%-34s %10.2f %10.2f  x floor\n", "  ratio to the floor",
                        ratio("FullList/" + n + "/plain", "Floor/" + n + "/plain"),
                        ratio("FullList/" + n + "/tls", "Floor/" + n + "/tls"));
            std::printf("%-34s %10.2f %10.2f  x floor\n", "  received and decoded, to the floor",
                        ratio("FullListReceived/" + n + "/plain", "Floor/" + n + "/plain"),
                        ratio("FullListReceived/" + n + "/tls", "Floor/" + n + "/tls"));
        }
        for (const char *mode : {"plain", "tls"}) {
            const double small = Median(samples()[std::string("FullList/2000/") + mode]);
            const double big = Median(samples()[std::string("FullList/20000/") + mode]);
            std::printf("%-34s %10s %10.1f  (target 12)\n",
                        (std::string("ratio 20,000 / 2,000, ") + mode).c_str(), "",
                        small > 0 ? big / small : -1);
        }
        // The first list of a session in a fresh process against the same list in a warm one (each
        // run a reconnect of a process that has had lists before).
        std::printf("\n%-34s %10s %10s %10s %10s\n", "@CV 20,000 (median)", "warm plain", "cold plain",
                    "warm tls", "cold tls");
        const auto sideBySide = [](const char *label, const std::array<double, 4> &v, const char *unit) {
            std::printf("%-34s", label);
            for (const double x : v) {
                if (x < 0)
                    std::printf(" %10s", "-");
                else
                    std::printf(" %10.1f", x);
            }
            std::printf("  %s\n", unit);
        };
        const auto m = [](const std::string &name) { return Median(samples()[name]); };
        sideBySide("-> @STARTEVENTS",
                   {m("FullList/20000/plain"), m("FullListCold/20000/plain"), m("FullList/20000/tls"),
                    m("FullListCold/20000/tls")},
                   "ms");
        sideBySide("  ratio to the floor",
                   {ratio("FullList/20000/plain", "Floor/20000/plain"),
                    ratio("FullListCold/20000/plain", "Floor/20000/plain"),
                    ratio("FullList/20000/tls", "Floor/20000/tls"),
                    ratio("FullListCold/20000/tls", "Floor/20000/tls")},
                   "x floor (target cold 5)");
        sideBySide("  of which until received whole",
                   {-1, m("ColdReceived/20000/plain"), -1, m("ColdReceived/20000/tls")}, "ms");
        sideBySide("  then handled", {-1, m("ColdHandled/20000/plain"), -1, m("ColdHandled/20000/tls")},
                   "ms");
        sideBySide("  client thread's processor time",
                   {-1, m("ColdCpu/20000/plain"), -1, m("ColdCpu/20000/tls")}, "ms");
        sideBySide("login line -> @STARTEVENTS",
                   {-1, m("LoginToEvents/20000/plain"), -1, m("LoginToEvents/20000/tls")}, "ms (target 300)");
        // The first list from the server's own process: in one write, then written as an event loop.
        const auto outside = [](const char *what, const std::string &figure, const char *unit) {
            std::printf("%-34s %10.1f %10s  %s\n", what, Median(samples()[figure]), "", unit);
        };
        for (const std::string written : {"", "/event-loop"}) {
            const bool eventLoop = !written.empty();
            outside(eventLoop ? "the same, written as an event loop" : "server in its own process, cold",
                    "FullListOutside/20000" + written, "ms");
            outside("  floor: one write, loopback", "FloorOutside/20000" + written, "ms");
            outside("  ratio", "RatioOutside/20000" + written,
                    eventLoop ? "x floor (median of the runs' ratios)"
                              : "x floor (target 5; median of the runs' ratios)");
            if (eventLoop)
                outside("  of which the server's two copies", "OutsideCopying/20000" + written, "ms");
            outside("  of which until received whole", "OutsideReceived/20000" + written, "ms");
            outside("  then handled", "OutsideHandled/20000" + written, "ms");
            if (!eventLoop)
                outside("  client thread's processor time", "OutsideCpu/20000" + written, "ms");
        }
        std::printf("\n");
        row("@CV 20,000 -> grid drawn", "FullListDrawn/20000/plain", "FullListDrawn/20000/tls", "ms");
        row("10,000 @EV at 20,000 -> drawn", "EventBurst/10000/plain", "EventBurst/10000/tls",
            "ms (target 50)");
        row("  of which the last paint", "EventBurstPaint/10000/plain", "EventBurstPaint/10000/tls", "ms");
        std::printf("%-34s %10.1f %10s  MB\n", "resident at idle", Median(samples()["RssIdle"]), "");
        std::printf("%-34s %10.1f %10s  MB (target 15)\n", "resident added by 20,000",
                    Median(samples()["RssAdded/20000"]), "");
        std::printf("%-34s %10.1f %10s  MB (target 75)\n", "resident added by 100,000",
                    Median(samples()["RssAdded/100000"]), "");
        row("start -> @LOGIN:", "StartToLogin/plain", "StartToLogin/tls", "ms (target 800)");
        row("  of which start -> main()", "StartSplit/main/plain", "StartSplit/main/tls", "ms");
        row("  start -> application made", "StartSplit/app/plain", "StartSplit/app/tls", "ms");
        row("  start -> main window shown", "StartSplit/shown/plain", "StartSplit/shown/tls", "ms");
    });
}
