// Reading and writing the settings file when it holds many elements the client does not know (a
// file another program or a later version filled) or many tags that are never closed. Target: one
// linear pass each way; 100,000 elements read in under a second and written in under a second.
// A file of the largest size read (64 MB) made of one short tag or element over and over: read
// within a few seconds, at a peak of a few times the file's size.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "benchsupport.h"
#include "model/clsglobals.h"

namespace {

// A file of this version's keys with `extra` elements of other names between them (or, with
// closed false, opening tags that are never closed).
QByteArray settingsText(int extra, bool closed)
{
    QByteArray text = "<BrelvoClientSettings/>\r\n<WindowTop>120</WindowTop>\r\n<ServerName>chat.example.org"
                      "</ServerName>\r\n";
    text.reserve(extra * 40 + 400);
    for (int i = 0; i < extra; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += closed ? "<Extra" + n + ">value " + n + "</Extra" + n + ">\r\n" : "<Open" + n + ">\r\n";
        if (i == extra / 2)
            text += "<MyName>Ann</MyName>\r\n";
    }
    text += "<TranslationHost>t.example.org</TranslationHost>\r\n</BrelvoClientSettings>\r\n";
    return text;
}

struct Folder
{
    QTemporaryDir dir;
    explicit Folder(const QByteArray &bytes)
    {
        QFile file(QDir(dir.path()).filePath(QStringLiteral("BrelvoClient.XML")));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

void read(benchmark::State &state, bool closed)
{
    Folder folder(settingsText(int(state.range(0)), closed));
    for (auto _ : state) {
        clsGlobals g;
        g.SettingsFolder = folder.dir.path();
        g.LoadSettings();
        if (g.ServerName != QLatin1String("chat.example.org") || g.SettingsFileUnreadable())
            state.SkipWithError("the settings were not read");
        benchmark::DoNotOptimize(g.WindowTop);
    }
    state.SetComplexityN(state.range(0));
}

void BM_ReadElements(benchmark::State &state)
{
    read(state, true);
}
BENCHMARK(BM_ReadElements)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReadUnclosedTags(benchmark::State &state)
{
    read(state, false);
}
BENCHMARK(BM_ReadUnclosedTags)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Every element read is written back where it stood.
void BM_WriteElements(benchmark::State &state)
{
    Folder folder(settingsText(int(state.range(0)), true));
    clsGlobals g;
    g.SettingsFolder = folder.dir.path();
    g.LoadSettings();
    for (auto _ : state)
        if (!g.SaveSettings())
            state.SkipWithError("the settings were not written");
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WriteElements)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The largest file read, filled with `unit` after an optional head.
QByteArray filled(const QByteArray &head, const QByteArray &unit)
{
    const qsizetype size = qsizetype(64) << 20;
    QByteArray text = head;
    text.reserve(size);
    while (text.size() + unit.size() <= size)
        text += unit;
    return text;
}

// Reads the file once per iteration; peak_MB is the most the load held resident above what the
// process held before it (the file is 64 MB).
void readFilled(benchmark::State &state, const QByteArray &bytes, bool readable)
{
    Folder folder(bytes);
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::ResetPeakResident();
        const double before = bench::PeakResidentMB();
        state.ResumeTiming();
        {
            clsGlobals g;
            g.SettingsFolder = folder.dir.path();
            g.LoadSettings();
            if (g.SettingsFileUnreadable() == readable)
                state.SkipWithError("the file was not read as expected");
        }
        state.PauseTiming();
        peak = std::max(peak, bench::PeakResidentMB() - before);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}

// "<a>" over and over: tags never closed, no key of the client's (the file is kept as it is).
void BM_Read64MBOfOneTag(benchmark::State &state)
{
    readFilled(state, filled(QByteArray(), "<a>"), false);
}
BENCHMARK(BM_Read64MBOfOneTag)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One key, then "<a></a>" over and over: elements of an unknown name, each kept for the next save.
void BM_Read64MBOfOneElement(benchmark::State &state)
{
    readFilled(state, filled("<ServerName>chat.example.org</ServerName>\r\n", "<a></a>"), true);
}
BENCHMARK(BM_Read64MBOfOneElement)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
