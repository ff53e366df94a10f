// The one-second tick of the main window's chats list while chats wait: one visitor with a name of
// 10 MB, and 100,000 waiting chats (short names, and one of them 10 MB). The list is built first,
// untimed; each iteration is one tick with the repaint of what is on screen.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_chatslist_ui
//   scripts/desktop build/bench/bench_chatslist_ui --benchmark_filter=IdleHoldingChats
//   scripts/desktop build/bench/bench_chatslist_ui --benchmark_filter=IdleForTenMinutes
//
// The first runs offscreen; scripts/desktop runs it as a desktop does, on an X server with a window
// manager and Qt's accessibility bridge at work, which is where the idle figures are judged.
// Target: a tick in under 5 ms, whatever the names hold. BM_IdleWithWaitingChats lets the event
// loop run for two windows of five seconds with the timer ticking and reports the share of one
// core the process used in the second ("cpu_percent", from /proc/self/stat); the target is under
// 1 %. Its row without chats is the window's own idle cost, for comparison; on a busy machine
// both figures rise. BM_IdleHoldingChats does the same for the whole main window holding 0 to
// 100,000 waiting chats from one "@VISITORS", in the visitors view and in the chats-only view.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <benchmark/benchmark.h>

#include "benchapp.h"
#include "benchsupport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/visitors.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "ui/chats/chatalertspanel.h"
#include "ui/chats/chatslistpanel.h"
#include "ui/chats/chattakingpanel.h"
#include "ui/common/htmlview.h"
#include "ui/common/lazyhtmlview.h"
#include "ui/common/listbox.h"
#include "ui/lists/visitdetailpane.h"
#include "ui/main/mainwindow.h"

namespace {

std::unique_ptr<MainWindow> shared;

MainWindow *window()
{
    if (!shared) {
        modGlobals::CreateObjects();
        shared = std::make_unique<MainWindow>();
        shared->SetupWindow();
        shared->show();
        // No connect: the window's first show starts the session, whose first step with no saved
        // server asks for one in a dialog of its own.
        shared->TheClient().Session().StartTimer.stop();
        // Both web views, as the window makes them once logged in.
        shared->VisitDetail().Page().View();
        shared->HTMLChatsList()->View();
        QCoreApplication::processEvents();
    }
    return shared.get();
}

// chats waiting chats, the first one named with hugeName characters (short names otherwise), all
// past their 30-second notice.
void fill(int chats, qsizetype hugeName)
{
    MainWindow *w = window();
    modGlobals::ChattingVisitors = std::make_shared<clsChattingVisitors>();
    const QDateTime since = QDateTime::currentDateTime().addSecs(-45);
    for (int i = 0; i < chats; ++i) {
        auto chat = std::make_shared<clsChattingVisitor>();
        chat->ChatSession.ChatUID = QStringLiteral("UID-%1").arg(i);
        chat->Connection = 1000 + i;
        chat->Name = i == 0 && hugeName > 0 ? QString(hugeName, QLatin1Char('n'))
                                            : QStringLiteral("Visitor %1").arg(i);
        chat->Domain = QStringLiteral("shop.example");
        chat->ConnectedDate = since;
        modGlobals::ChattingVisitors->Append(chat);
    }
    w->findChild<ChatsListPanel *>()->UpdateChatsList();
    // The first tick looks at every chat for its notice; the ticks measured are the later ones.
    w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
    QCoreApplication::processEvents();
}

void BM_WaitingTick(benchmark::State &state)
{
    MainWindow *w = window();
    fill(int(state.range(0)), qsizetype(state.range(1)));
    w->WaitingTimer().stop();
    for (auto _ : state) {
        w->findChild<ChatsListPanel *>()->UpdateChatsWaiting();
        w->ListChats()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    if (w->ListChats()->model()->rowCount() != state.range(0))
        state.SkipWithError("the list does not hold every chat");
}
BENCHMARK(BM_WaitingTick)
    ->ArgNames({"chats", "name"})
    ->Args({1, 10 << 20})
    ->Args({100000, 0})
    ->Args({100000, 10 << 20})
    ->Unit(benchmark::kMillisecond);

// User and system time of this process in clock ticks.
qint64 cpuTicks()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
    return fields.value(11).toLongLong() + fields.value(12).toLongLong();
}

// The share of one core the process uses while the event loop runs for ms milliseconds.
double idleCpuPercent(int ms)
{
    const qint64 before = cpuTicks();
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps between events as the program's own does.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 used = cpuTicks() - before;
    return 100.0 * double(used) / double(sysconf(_SC_CLK_TCK)) / (double(clock.elapsed()) / 1000.0);
}

void BM_IdleWithWaitingChats(benchmark::State &state)
{
    MainWindow *w = window();
    fill(int(state.range(0)), qsizetype(state.range(1)));
    double percent = 0;
    for (auto _ : state)
        percent = idleCpuPercent(5000);
    if (state.range(0) > 0 && !w->WaitingTimer().isActive())
        state.SkipWithError("the waiting timer did not run");
    state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_IdleWithWaitingChats)
    ->ArgNames({"chats", "name"})
    ->Args({0, 0})
    ->Args({100000, 10 << 20})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// The idle client holding chats that arrived in one "@VISITORS", in the visitors view (the docked
// list) or the chats-only view (the board): the share of a core this process ("cpu_percent") and
// its web engine processes ("engine_percent") use while the event loop runs, chats waiting and the
// timer ticking, and the two added ("total_percent"). All but 30 of the chats are past their
// 30-second notice when they arrive (told before the windows, without notifications); the 30 had
// waited 0 to 29 seconds, so one notice falls due each second, as when chats come one by one. Five
// windows of ten seconds; the medians are reported. "accessible" is 1 when Qt's accessibility
// bridge is at work (scripts/desktop runs the benchmark so). Targets, client and engine added: at
// most 0.5 % of a core with no chat, 1 % at 10,000 chats and 2 % at 100,000.
// BM_IdleForTenMinutes holds 10,000 or 100,000 waiting chats for ten minutes and reports the first
// minute's and the last minute's share ("first_percent", "last_percent", "last_to_first"; target
// at most 1.2), with the resident memory then, and prints each minute's: the first minute also holds
// the engine's work that follows reading the page and the trickle's notices.
const QChar ESC(27);

// User and system time of the process pid and of every process below it, in clock ticks, by process.
void treeTicks(qint64 pid, std::map<qint64, qint64> &ticks)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    ticks[pid] = fields.value(11).toLongLong() + fields.value(12).toLongLong();
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task) + QStringLiteral("/children"));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            if (!child.trimmed().isEmpty())
                treeTicks(child.trimmed().toLongLong(), ticks);
        }
    }
}

// The shares of a core this process and its engine's processes used in ms of the event loop. An
// engine process that ends meanwhile (the renderer of a page let go) is left out rather than
// taken off.
struct IdleShare
{
    double own = 0;
    double engine = 0;
};

IdleShare idleWindow(int ms)
{
    const qint64 self = QCoreApplication::applicationPid();
    const qint64 beforeOwn = cpuTicks();
    std::map<qint64, qint64> before, after;
    treeTicks(self, before);
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    const double seconds = double(clock.elapsed()) / 1000.0;
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const qint64 usedOwn = cpuTicks() - beforeOwn;
    treeTicks(self, after);
    qint64 usedEngine = 0;
    for (const auto &[pid, used] : after) {
        if (pid != self)
            usedEngine += used - (before.count(pid) ? before[pid] : 0);
    }
    return {100.0 * double(usedOwn) / ticks / seconds, 100.0 * double(usedEngine) / ticks / seconds};
}

// The main window in the view asked for, holding count waiting chats from one "@VISITORS", the
// board's page up when it shows them; false when the board did not load.
bool holdChats(int count, bool board)
{
    MainWindow *w = window();
    auto &g = *modGlobals::Globals;
    g.MyConnection = 7;
    g.NotificationChat30 = false;
    if (g.FocusOnChats != board) {
        g.FocusOnChats = board;
        w->ChangeView();
    }
    modGlobals::ChattingVisitors = std::make_shared<clsChattingVisitors>();
    QStringList records;
    for (int i = 0; i < count; ++i) {
        QStringList f(13);
        f[0] = QString::number(1000 + i);
        f[1] = QStringLiteral("10.9.%1.%2").arg(i / 250).arg(i % 250);
        f[2] = QStringLiteral("Visitor %1").arg(i);
        f[3] = QStringLiteral("shop.example");
        f[4] = QString::number(i < 30 ? i : 30 + i % 30);
        f[5] = QStringLiteral("0");
        f[6] = QStringLiteral("Sales");
        f[9] = QStringLiteral("UID-%1").arg(i);
        records << f.join(QLatin1Char('\t'));
    }
    auto &dispatcher = w->TheClient().Dispatcher();
    dispatcher.ProcessServerData(
        QStringLiteral("@CLIENTS:7\t\tMe\tSales\t0\ten\tme\t0\t4\tr\t\tgrp").toUtf8());
    dispatcher.ProcessServerData((QStringLiteral("@VISITORS:") + records.join(ESC)).toUtf8());
    bool loaded = true;
    if (board) {
        // The board's page holds its last box, and shows its first, before the windows are
        // measured (only the boxes near the view are in the page). The page is asked
        // once loaded, and asked again only when it has answered; a busy machine may take minutes
        // over a page of 100,000 boxes, which the view is told to wait for. One that is still not
        // there a minute after the view stopped loading it (given up) gets it again.
        HtmlView *view = w->HTMLChatsList()->View();
        view->SetReadyTimeouts(600000, 600000);
        w->findChild<ChatsListPanel *>()->UpdateChatsList();
        QElapsedTimer sinceLoad;
        sinceLoad.start();
        const QString last = count == 0 ? QStringLiteral("typeof boxData!=='undefined'&&"
                                                         "document.readyState==='complete'")
                                        : QStringLiteral("typeof boxData!=='undefined'&&boxData.length>0&&"
                                                         "boxData[boxData.length-1][0]==='%1'&&"
                                                         "document.getElementById('chat1000')!==null")
                                              .arg(1000 + count - 1);
        const auto answer = std::make_shared<int>(-1); // -1 asked, no answer yet; 0 not there; 1 there
        bool asked = false;
        QElapsedTimer askedFor;
        loaded = bench::SpinUntil(
            [&] {
                if (*answer == 1)
                    return true;
                if (view->IsLoading()) {
                    sinceLoad.start();
                    return false;
                }
                if (sinceLoad.elapsed() > 60000 || (asked && *answer == -1 && askedFor.elapsed() > 60000)) {
                    w->findChild<ChatsListPanel *>()->UpdateChatsList();
                    sinceLoad.start();
                    asked = false;
                    return false;
                }
                if (!asked || *answer == 0) {
                    *answer = -1;
                    asked = true;
                    askedFor.start();
                    view->page()->runJavaScript(
                        last, [answer](const QVariant &v) { *answer = v.toBool() ? 1 : 0; });
                }
                bench::SpinFor(100);
                return false;
            },
            1800000);
    }
    // The first tick tells of the chats past their notice; the trickle's notices are shown.
    bench::SpinFor(1000);
    g.NotificationChat30 = true;
    return loaded;
}

void letGo()
{
    modGlobals::ChattingVisitors = std::make_shared<clsChattingVisitors>();
    window()->findChild<ChatsListPanel *>()->UpdateChatsList();
}

void BM_IdleHoldingChats(benchmark::State &state)
{
    const int count = int(state.range(0));
    if (!holdChats(count, state.range(1) != 0))
        state.SkipWithError("the board did not load");
    std::vector<double> own, engine, total;
    for (auto _ : state) {
        for (int window = 0; window < 5; ++window) {
            const IdleShare share = idleWindow(10000);
            own.push_back(share.own);
            engine.push_back(share.engine);
            total.push_back(share.own + share.engine);
        }
    }
    if (count > 0 && !window()->WaitingTimer().isActive())
        state.SkipWithError("the waiting timer did not run");
    state.counters["cpu_percent"] = bench::Median(own);
    state.counters["engine_percent"] = bench::Median(engine);
    state.counters["total_percent"] = bench::Median(total);
    state.counters["accessible"] = QAccessible::isActive() ? 1 : 0;
    letGo();
}
BENCHMARK(BM_IdleHoldingChats)
    ->ArgNames({"chats", "board"})
    ->ArgsProduct({{0, 1000, 10000, 100000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_IdleForTenMinutes(benchmark::State &state)
{
    const int count = int(state.range(0));
    if (!holdChats(count, state.range(1) != 0))
        state.SkipWithError("the board did not load");
    std::vector<IdleShare> minutes;
    double firstMB = 0;
    for (auto _ : state) {
        firstMB = bench::StatusMB("VmRSS:");
        for (int minute = 0; minute < 10; ++minute)
            minutes.push_back(idleWindow(60000));
    }
    const auto sum = [](const IdleShare &s) { return s.own + s.engine; };
    state.counters["first_percent"] = sum(minutes.front());
    state.counters["last_percent"] = sum(minutes.back());
    state.counters["last_to_first"] = sum(minutes.back()) / std::max(0.01, sum(minutes.front()));
    state.counters["first_engine_percent"] = minutes.front().engine;
    state.counters["last_engine_percent"] = minutes.back().engine;
    state.counters["rss_first_MB"] = firstMB;
    state.counters["rss_last_MB"] = bench::StatusMB("VmRSS:");
    state.counters["accessible"] = QAccessible::isActive() ? 1 : 0;
    for (size_t minute = 0; minute < minutes.size(); ++minute)
        std::printf("minute %zu: client %.2f %%, engine %.2f %%\n", minute + 1, minutes[minute].own,
                    minutes[minute].engine);
    letGo();
}
BENCHMARK(BM_IdleForTenMinutes)
    ->ArgNames({"chats", "board"})
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The hostile server's frames of the window tests, through the dispatcher, before the same idle
// measurement: fields of megabytes in the grid and the operators list, 20,000 visitors, a megabyte
// message, broken and unknown frames, and 100,000 waiting chats, one with a name of 10 MB.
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

QStringList hostileFrames()
{
    QStringList site(30);
    site[0] = QStringLiteral("1");
    site[1] = QStringLiteral("Shop");
    site[2] = QStringLiteral("shop.example");
    QStringList many;
    for (int i = 0; i < 20000; ++i)
        many << visitorRecord(QStringLiteral("1:10.1.%1.%2").arg(i / 250).arg(i % 250));
    QStringList op(12);
    op[0] = QStringLiteral("7");
    op[2] = QString(10 << 20, QLatin1Char('o'));
    op[4] = QStringLiteral("1");
    return {QStringLiteral("@SD:") + site.join(QLatin1Char('\t')),
            QStringLiteral("@CV:1:10.0.0.9\t1"),
            QStringLiteral("@SD:1"),
            QStringLiteral("@EV:") +
                visitorRecord(QStringLiteral("1:10.0.0.8"), QStringLiteral("/") + QString(10 << 20, 'x')),
            QStringLiteral("@EV:") +
                visitorRecord(QStringLiteral("1:10.0.0.7"), QStringLiteral("/a"), QString(10 << 20, 'r')),
            QStringLiteral("@CLIENTS:") + op.join(QLatin1Char('\t')),
            QStringLiteral("@MSG:") + QChar(0xD800) + QStringLiteral("x") + QChar(0xDFFF) +
                QStringLiteral("\x01\x02"),
            QStringLiteral("@MSG:<img src=x onerror=alert(1)><b>x</b>"),
            QStringLiteral("@ERROR:") + QString(1 << 20, QChar(0x6771)),
            QStringLiteral("@NOSUCHWORD:x"),
            QStringLiteral("@"),
            QStringLiteral("@:"),
            QStringLiteral("@CV:") + many.join(ESC)};
}

void BM_IdleAfterHostileFrames(benchmark::State &state)
{
    MainWindow *w = window();
    for (const QString &frame : hostileFrames())
        w->TheClient().Dispatcher().ProcessServerData(frame.toUtf8());
    fill(100000, 10 << 20);
    QCoreApplication::processEvents();
    double percent = 0;
    for (auto _ : state)
        percent = idleCpuPercent(5000);
    if (modGlobals::Visitors->ListCount() < 20000)
        state.SkipWithError("the visitor list was not answered");
    state.counters["cpu_percent"] = percent;
}
BENCHMARK(BM_IdleAfterHostileFrames)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWithApplication(argc, argv, {}, [] { shared.reset(); });
}
