// The receive pump's own work per byte: cutting the stream at NUL bytes and undoing Base64 and the
// protocol escape of every frame. Targets: at least 200 MB/s for a stream of small frames, and at
// least 1 GB/s for one frame of 8 MB (a full visitor list, escaped because a name is not ASCII).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include "session/dispatcher.h"
#include "session/framing.h"

namespace {
// A stream of Base64 visitor updates, one in eight escaped for non-ASCII text, as a busy server
// sends them after login.
QByteArray makeStream(qsizetype approxBytes)
{
    QByteArray stream;
    int n = 0;
    while (stream.size() < approxBytes) {
        QString frame = QStringLiteral("@EV:12:10.0.%1.%2\tPage %3\thttps://shop.example/p/%3\t0\t1\t")
                            .arg(n % 250)
                            .arg(n % 200)
                            .arg(n);
        if (n % 8 == 0)
            frame += QStringLiteral("Caf\u00e9 M\u00fcnchen");
        stream += Framing::EncodeCommand(frame, true);
        ++n;
    }
    return stream;
}
} // namespace

static void BM_ReceivePump(benchmark::State &state)
{
    const QByteArray stream = makeStream(4 * 1024 * 1024);
    const qsizetype read = 64 * 1024;
    for (auto _ : state) {
        FrameSplitter splitter;
        qsizetype chars = 0;
        for (qsizetype at = 0; at < stream.size(); at += read) {
            for (const QByteArray &frame : splitter.Feed(stream.mid(at, read)))
                chars += ServerDispatcher::Decode(frame, true).size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_ReceivePump)->Unit(benchmark::kMillisecond);

// One frame of 8 MB on the wire, read in pieces of 64 KB as the socket delivers it.
static void BM_ReceivePumpOneBigFrame(benchmark::State &state)
{
    QString list = QStringLiteral("@CV:");
    for (int n = 0; list.size() < 6 * 1024 * 1024 / 4; ++n)
        list += QStringLiteral("1:10.0.%1.%2\t%3\t1\t0\t3\t200\thost%3.isp.example\tisp.example\t\t"
                               "https://shop.example/p/%3<title>Caf\u00e9 %3</title>\x1b")
                    .arg(n % 250)
                    .arg(n % 200)
                    .arg(n);
    const QByteArray stream = Framing::EncodeCommand(list, true);
    const qsizetype read = 64 * 1024;
    for (auto _ : state) {
        FrameSplitter splitter;
        qsizetype chars = 0;
        for (qsizetype at = 0; at < stream.size(); at += read) {
            for (const QByteArray &frame : splitter.Feed(stream.mid(at, read)))
                chars += ServerDispatcher::Split(ServerDispatcher::Decode(frame, true)).data.size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.counters["frame_MB"] = double(stream.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_ReceivePumpOneBigFrame)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
