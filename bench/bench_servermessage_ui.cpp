// A server message of a megabyte ("@MSG" from a misbehaving server) until its box is on screen: the
// frame goes through the main window's dispatcher, and the box is shown, laid out and painted.
//
//   QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 build/bench/bench_servermessage_ui
//
// Target: within 100 ms for a megabyte of plain letters and of accented, CJK and emoji text.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchapp.h"

#include <memory>

#include "model/modglobals.h"
#include "session/dispatcher.h"
#include "session/serversession.h"
#include "ui/main/mainwindow.h"

namespace {

// Made on first use, gone before the application object.
std::unique_ptr<MainWindow> shared;

MainWindow *window()
{
    if (!shared) {
        modGlobals::CreateObjects();
        shared = std::make_unique<MainWindow>();
        shared->TheClient().Session().StartTimer.stop();
        shared->show();
    }
    return shared.get();
}

// Kind 0: plain letters, 1: accented, CJK and emoji, 2: one line of plain letters (what any box
// costs, for comparison).
QString message(int kind)
{
    const QString piece = kind == 1
                              ? QStringLiteral("Grüße aus Köln, 東京からこんにちは \U0001F600\U0001F44D ")
                              : QStringLiteral("The server is going down for maintenance ");
    if (kind == 2)
        return piece;
    QString text;
    text.reserve(1 << 20);
    while (text.size() < (1 << 20))
        text += piece;
    return text;
}

void BM_MegabyteMessageShown(benchmark::State &state)
{
    MainWindow *w = window();
    const QByteArray frame = (QStringLiteral("@MSG:") + message(int(state.range(0)))).toUtf8();
    for (auto _ : state) {
        w->TheClient().Dispatcher().ProcessServerData(frame);
        auto *box = w->findChild<QMessageBox *>();
        if (!box) {
            state.SkipWithError("no message box");
            return;
        }
        box->repaint();
        QCoreApplication::processEvents();

        state.PauseTiming();
        box->button(QMessageBox::Ok)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MegabyteMessageShown)->ArgName("kind")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return bench::RunWithApplication(argc, argv, {}, [] { shared.reset(); });
}
