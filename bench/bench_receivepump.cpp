// The receive pump's own work per byte: cutting the stream at NUL bytes and undoing Base64 and the
// protocol escape of every frame. Targets: at least 200 MB/s for a stream of small frames, and at
// least 1 GB/s for one frame of 8 MB (a full visitor list, escaped because a name is not ASCII).
// The pump decodes such a frame while it arrives (FrameReceiver): BM_ReceivePumpStreamed runs a
// list of 8 and 40 MB (20,000 visitors) through it in the socket's pieces, and BM_DecodeKernel
// the same 40 MB with each Base64 decoder this processor runs (0 portable, 1 SSSE3, 2 AVX2).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <cstring>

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

// A full visitor list of about wireMB on the wire, escaped because a title is not ASCII.
QByteArray bigFrame(int wireMB)
{
    QString list = QStringLiteral("@CV:");
    for (int n = 0; list.size() < qsizetype(wireMB) * 3 * 1024 * 1024 / 16; ++n)
        list += QStringLiteral("1:10.0.%1.%2\t%3\t1\t0\t3\t200\thost%3.isp.example\tisp.example\t\t"
                               "https://shop.example/p/%3<title>Caf\u00e9 %3</title>\x1b")
                    .arg(n % 250)
                    .arg(n % 200)
                    .arg(n);
    return Framing::EncodeCommand(list, true);
}

// One frame of 8 MB on the wire, read in pieces of 64 KB as the socket delivers it.
static void BM_ReceivePumpOneBigFrame(benchmark::State &state)
{
    const QByteArray stream = bigFrame(8);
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

// The pump's own path for a large frame: read in pieces of 256 KB into one buffer, decoded while
// it arrives, split into word and data once it is complete.
static void BM_ReceivePumpStreamed(benchmark::State &state)
{
    const QByteArray stream = bigFrame(int(state.range(0)));
    const qsizetype read = 256 * 1024;
    QByteArray buffer(read, Qt::Uninitialized);
    for (auto _ : state) {
        FrameReceiver receiver;
        QList<ReceivedFrame> frames;
        for (qsizetype at = 0; at < stream.size(); at += read) {
            const qsizetype size = std::min(read, stream.size() - at);
            std::memcpy(buffer.data(), stream.constData() + at, size_t(size));
            receiver.Feed(QByteArrayView(buffer.constData(), size), frames, true, true);
        }
        if (frames.size() != 1 || !frames.first().decoded)
            state.SkipWithError("the frame was not decoded as it arrived");
        benchmark::DoNotOptimize(ServerDispatcher::Split(std::move(frames.first().text)).data.size());
    }
    state.counters["frame_MB"] = double(stream.size()) / 1e6;
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_ReceivePumpStreamed)
    ->ArgName("wire_MB")
    ->Arg(8)
    ->Arg(40)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond);

static void BM_DecodeKernel(benchmark::State &state)
{
    const auto kernel = Framing::Base64Kernel(state.range(0));
    const QList<Framing::Base64Kernel> available = Framing::AvailableBase64Kernels();
    if (!available.contains(kernel)) {
        state.SkipWithError("this processor does not run it");
        return;
    }
    const QByteArray stream = bigFrame(40).chopped(1);
    Framing::UseBase64Kernel(kernel);
    for (auto _ : state)
        benchmark::DoNotOptimize(Framing::DecodeFrame(stream, true).size());
    Framing::UseBase64Kernel(available.last());
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.size());
}
BENCHMARK(BM_DecodeKernel)->ArgName("kernel")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
