// A visitor's line into the open conversation of the chat window, from the server's frame until
// the page has drawn it, against the typing flag of the same chat (its frame until the chat
// window's list has painted the row) in the same run. The conversation already holds 500 lines.
// The frames go through the main window's dispatcher.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_conversation_ui
//
// Target: the line within twice the typing flag's time (median "line_ms" against median
// "typing_ms", in milliseconds). A script of the benchmark's own in the page reports through the
// view's link reporting when the line is in the document ("seen_ms") and when two animation frames
// have passed after that ("line_ms": the engine has drawn a frame holding the line). The list's
// paint is a widget's paint in this process; the page's frame waits for the engine's frame clock,
// about 16 ms a frame, which no change to the client shortens.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

#include "benchapp.h"
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "program/client.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "ui/chat/chatslist.h"
#include "ui/chat/chatwindowport.h"
#include "ui/chat/windowchats.h"
#include "ui/common/htmlview.h"
#include "ui/main/mainwindow.h"

namespace {

constexpr int kLines = 500;
constexpr qint64 kConnection = 17;

// Watches the document for a visitor line "line <n>" and, two animation frames after it is there,
// reports "drawn://<n>" through the view's link reporting. Installed at document creation, so it
// also watches a page loaded again.
const char kWatch[] = R"JS(
(function () {
    var last = -1;
    function check() {
        var lines = document.querySelectorAll('#chatbox .linevisitor');
        if (!lines.length) return;
        var m = /^line (\d+)$/.exec(lines[lines.length - 1].textContent);
        if (!m || +m[1] === last) return;
        last = +m[1];
        window.open('seen://' + m[1]);
        requestAnimationFrame(function () {
            requestAnimationFrame(function () { window.open('drawn://' + m[1]); });
        });
    }
    new MutationObserver(check).observe(document, {childList: true, subtree: true});
    check();
})();
)JS";

QElapsedTimer runClock;

class PaintWatch : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

std::unique_ptr<MainWindow> shared;
std::shared_ptr<clsChattingVisitor> chat;
PaintWatch listPaints;
int drawn = -1;
int seen = -1;
qint64 seenAtNs = 0;

MainWindow *window()
{
    if (shared)
        return shared.get();
    modGlobals::CreateObjects();
    clsGlobals &g = *modGlobals::Globals;
    g.MyName = QStringLiteral("Eve");
    g.MyConnection = 5;
    g.AppName = QStringLiteral("Brelvo");
    shared = std::make_unique<MainWindow>();
    shared->TheClient().Session().StartTimer.stop();
    shared->SetupWindow();
    shared->show();

    chat = std::make_shared<clsChattingVisitor>();
    chat->Connection = kConnection;
    chat->Name = QStringLiteral("Alice");
    chat->IPAddress = QStringLiteral("203.0.113.5");
    chat->Domain = QStringLiteral("shop.example");
    chat->TalkingToConnection = 5;
    chat->ChatSession.ChatUID = QStringLiteral("UID-17");
    for (int i = 0; i < kLines; ++i) {
        if (i % 2)
            chat->ChatSession.AddLineFromOperator(
                QStringLiteral("Answer number %1, with a few words more").arg(i), g.MyName);
        else
            chat->ChatSession.AddLineFromVisitor(QStringLiteral("earlier line %1 of the visitor").arg(i),
                                                 chat->Name);
    }
    modGlobals::ChattingVisitors->Append(chat);

    WindowChats &w = shared->ChatWindows().OpenWindow();
    HtmlView &view = *w.HTMLChat();
    QWebEngineScript watch;
    watch.setName(QStringLiteral("bench-drawn"));
    watch.setSourceCode(QString::fromLatin1(kWatch));
    watch.setInjectionPoint(QWebEngineScript::DocumentReady);
    // The page's own world, where the view's link reporting takes window.open.
    watch.setWorldId(QWebEngineScript::MainWorld);
    view.page()->scripts().insert(watch);
    view.SetCancelLoad([](const QString &url) {
        if (url.startsWith(QLatin1String("drawn://")))
            drawn = url.mid(8).toInt();
        if (url.startsWith(QLatin1String("seen://"))) {
            seen = url.mid(7).toInt();
            seenAtNs = runClock.nsecsElapsed();
        }
        return true;
    });
    runClock.start();

    w.ListChats()->viewport()->installEventFilter(&listPaints);
    w.SetCurrentChat(chat, ChatOpening::Asked);
    w.StartChat();
    w.Show(ChatOpening::Asked);
    QElapsedTimer waited;
    waited.start();
    while (view.IsLoading() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return shared.get();
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the event loop until done() or the limit; the milliseconds since clock started, or -1.
template<typename Done> double spinUntil(const QElapsedTimer &clock, Done done, int limitMs = 30000)
{
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void BM_LineAgainstTypingFlag(benchmark::State &state)
{
    MainWindow *w = window();
    ServerDispatcher &dispatcher = w->TheClient().Dispatcher();
    const QByteArray on = QByteArrayLiteral("@1:17");
    const QByteArray off = QByteArrayLiteral("@0:17");
    std::vector<double> typing;
    std::vector<double> line;
    std::vector<double> seenMs;
    int n = 0;
    for (auto _ : state) {
        // The typing flag: its frame until the chats list has painted.
        const int paintsBefore = listPaints.count;
        QElapsedTimer clock;
        clock.start();
        dispatcher.ProcessServerData(on);
        const double typed = spinUntil(clock, [&] { return listPaints.count > paintsBefore; });
        // The line, which also ends the typing: its frame until the page holds it, and until the
        // page has drawn it.
        ++n;
        const qint64 sentAt = runClock.nsecsElapsed();
        clock.start();
        dispatcher.ProcessServerData(QStringLiteral("@MESSAGE:17\nline %1").arg(n).toUtf8());
        const double shown = spinUntil(clock, [&] { return drawn == n; });
        if (typed < 0 || shown < 0 || seen != n) {
            state.SkipWithError("the flag or the line never showed");
            return;
        }
        seenMs.push_back(double(seenAtNs - sentAt) / 1e6);
        typing.push_back(typed);
        line.push_back(shown);

        state.PauseTiming();
        dispatcher.ProcessServerData(off);
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 50)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.ResumeTiming();
    }
    const double t = median(typing);
    const double l = median(line);
    state.counters["typing_ms"] = t;
    state.counters["line_ms"] = l;
    state.counters["seen_ms"] = median(seenMs);
    state.counters["line_over_typing"] = t > 0 ? l / t : 0;
    state.counters["page_lines"] = double(chat->ChatSession.ListCount());
}
BENCHMARK(BM_LineAgainstTypingFlag)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWithApplication(argc, argv, {}, [] {
        shared.reset();
        chat.reset();
    });
}
