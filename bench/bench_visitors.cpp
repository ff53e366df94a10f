// The visitors list under a busy server's load: the full list ("@CV") of 1,000 to 20,000 visitors,
// and 10,000 visitor changes ("@EV") applied to a list of 1,000 or 20,000.
//
//   build/bench/bench_visitors
//
// Targets: "@CV" of 20,000 in 50 ms at most and at most 12 times the cost of 2,000; 10,000 "@EV"
// at 20,000 visitors in 100 ms at most, per change within 1.5 times the cost at 1,000. The resident
// memory that the list of 20,000 and 100,000 visitors adds is reported beside (the grid's share is
// in bench_visitorgrid).
//
// BM_KeysMadeToMeet: a list of 32,768 visitors whose keys all meet under an unseeded FNV-1a hash
// (the key index's hash before it was seeded), then 1,000 "@EV" for them, against the same with
// ordinary keys (/0): within 1.5 times the ordinary list.
#include "model/chattingvisitors.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include "../tests/support/collidingkeys.h"
#include "benchsupport.h"

#include <malloc.h>

namespace {

constexpr int kSites = 40;
constexpr int kChats = 100;
constexpr int kUpdates = 10000;
const QChar ESC(27);

const char *const kPages[] = {"/",
                              "/index.html",
                              "/shop/shoes.html?colour=blue&size=9",
                              "/cart",
                              "/checkout",
                              "/blog/2026/12/winter-sale",
                              "/contact.php",
                              "/search?q=red+boots"};
const char *const kBrowsers[] = {"CH120", "FX", "IE11", "OP9", "Safari 17", "Edge 120"};
const char *const kSystems[] = {"Windows 10", "Mac OS X", "Linux", "iOS 17", "Android 14"};
const char *const kCountries[] = {"France (FR)", "United Kingdom - London", "Germany (DE)", "Spain", "Japan"};

void makeSites()
{
    modGlobals::CreateObjects();
    for (int s = 1; s <= kSites; ++s) {
        const auto site = modGlobals::Sites->Update(QStringLiteral("%1\tSite %1\tsite%1.example").arg(s));
        for (int a = 1; a <= 5; ++a)
            site->AlertAdd(a, QStringLiteral("Alert %1").arg(a), 0, 0);
        site->ProspectTypes = QStringList{"Lead", "Partner", "Press", "Supplier"};
    }
}

// One visitor in ten comes over IPv6, as on a mixed-stack site.
QString visitorKey(int i)
{
    const int site = 1 + i % kSites;
    if (i % 10 == 0)
        return QStringLiteral("%1:2001:db8:%2::%3").arg(site).arg(i / 65536, 0, 16).arg(i % 65536, 0, 16);
    return QStringLiteral("%1:10.%2.%3.%4").arg(site).arg((i >> 16) & 255).arg((i >> 8) & 255).arg(i & 255);
}

QString visitorRecord(int i, int move)
{
    QRandomGenerator rng(quint32(i * 7919 + move));
    const QString page = QString::fromLatin1(kPages[(i + move) % std::size(kPages)]);
    QStringList f;
    f << visitorKey(i) << QString::number(100000 + i) << QString::number(1 + i % 4) << QString::number(i % 6)
      << QString::number(1 + move) << QStringLiteral("200")
      << QStringLiteral("host-%1.isp.example.net").arg(i) << QStringLiteral("isp.example.net")
      << (i % 25 == 0 ? QStringLiteral("user%1").arg(i) : QString())
      << page + QStringLiteral("<title>Page %1</title>").arg(move) << QStringLiteral("Products")
      << QStringLiteral("2026-12-14 09:%1:%2")
             .arg(move % 60, 2, 10, QChar('0'))
             .arg(i % 60, 2, 10, QChar('0'))
      << QString::fromLatin1(kBrowsers[i % std::size(kBrowsers)])
      << QString::fromLatin1(kSystems[i % std::size(kSystems)])
      << (rng.bounded(20) == 0 ? QStringLiteral("nnnnynnnnnnnnny") : QStringLiteral("nnnnnnnnnnnnnnn"))
      << (i % 50 == 0 ? QStringLiteral("Ann %1").arg(i) : QString()) << QString() << QString() << QString()
      << QString::fromLatin1(kCountries[i % std::size(kCountries)])
      << QStringLiteral("https://www.search.example/search?q=winter+boots&source=%1").arg(i)
      << QStringLiteral("2026-12-14 08:%1:00").arg(i % 60, 2, 10, QChar('0')) << QString::number(i % 3);
    return f.join(QChar('\t'));
}

QString fullList(int count)
{
    QStringList records;
    records.reserve(count);
    for (int i = 0; i < count; ++i)
        records << visitorRecord(i, 0);
    return records.join(ESC);
}

// Some visitors chat, with their visit details received, so that page moves pass lines on.
void makeChats(int visitors)
{
    QStringList records;
    for (int c = 0; c < kChats; ++c) {
        const int i = (c * 97) % visitors;
        const auto v = modGlobals::Visitors->VisitorFromKey(visitorKey(i));
        records << QStringLiteral("%1\t%2\tVisitor %1\tsite%3.example\t30\t0\tSales\ten\tno\tUID-%1\t\t\t%4")
                       .arg(c)
                       .arg(v->IPAddress)
                       .arg(v->SiteKey, v->UserName());
    }
    modGlobals::ChattingVisitors->Update(records.join(ESC));
    for (const auto &chat : modGlobals::ChattingVisitors->List())
        chat->VisitDetail->Received = true;
}

void BM_FullList(benchmark::State &state)
{
    makeSites();
    const QString data = fullList(int(state.range(0)));
    for (auto _ : state) {
        modGlobals::Visitors->UpDate(data);
        benchmark::DoNotOptimize(modGlobals::Visitors->ListCount());
    }
    state.counters["per_visitor"] =
        benchmark::Counter(double(state.iterations() * state.range(0)),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_VisitorChanges(benchmark::State &state)
{
    const int visitors = int(state.range(0));
    makeSites();
    modGlobals::Visitors->UpDate(fullList(visitors));
    makeChats(visitors);
    // Changes spread over the whole list, every one a move to another page.
    std::vector<QString> changes;
    changes.reserve(kUpdates);
    for (int u = 0; u < kUpdates; ++u)
        changes.push_back(visitorRecord(int(QRandomGenerator(u).bounded(visitors)), 1 + u));
    for (auto _ : state) {
        for (const QString &record : changes)
            benchmark::DoNotOptimize(modGlobals::Visitors->UpdateVisitor(record));
    }
    state.counters["per_update"] = benchmark::Counter(
        double(state.iterations() * kUpdates), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A visitor's record under another key.
QString recordWithKey(const QString &key, int i, int move)
{
    const QString record = visitorRecord(i, move);
    return key + record.sliced(record.indexOf(QLatin1Char('\t')));
}

void BM_KeysMadeToMeet(benchmark::State &state)
{
    const bool meet = state.range(0) != 0;
    constexpr int kPairs = 15;
    constexpr int kChanges = 1000;
    makeSites();
    QStringList keys;
    if (meet) {
        keys = collidingkeys::Make(QStringLiteral("1:"), kPairs);
    } else {
        for (int i = 0; i < 1 << kPairs; ++i)
            keys << visitorKey(i);
    }
    QStringList records;
    for (int i = 0; i < keys.size(); ++i)
        records << recordWithKey(keys[i], i, 0);
    const QString list = records.join(ESC);
    std::vector<QString> changes;
    for (int u = 0; u < kChanges; ++u) {
        const int i = int(QRandomGenerator(u).bounded(keys.size()));
        changes.push_back(recordWithKey(keys[i], i, 1 + u));
    }
    double listMs = 0;
    double changesMs = 0;
    for (auto _ : state) {
        modGlobals::Visitors->UpDate(QString());
        QElapsedTimer clock;
        clock.start();
        modGlobals::Visitors->UpDate(list);
        listMs += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        for (const QString &record : changes)
            benchmark::DoNotOptimize(modGlobals::Visitors->UpdateVisitor(record));
        changesMs += double(clock.nsecsElapsed()) / 1e6;
    }
    modGlobals::Visitors->UpDate(QString());
    state.counters["list_ms"] = listMs / double(state.iterations());
    state.counters["changes_ms"] = changesMs / double(state.iterations());
}

// The resident memory the visitors list adds, the list's text itself not counted; beside it the
// heap bytes in use that it adds, which do not depend on how the allocator's pages fall.
void BM_ListMemory(benchmark::State &state)
{
    const int count = int(state.range(0));
    makeSites();
    const QString data = fullList(count);
    double added = 0;
    double heap = 0;
    for (auto _ : state) {
        modGlobals::Visitors->UpDate(QString());
        const double before = bench::ResidentMB();
        const size_t heapBefore = mallinfo2().uordblks;
        modGlobals::Visitors->UpDate(data);
        heap = double(mallinfo2().uordblks - heapBefore);
        added = bench::ResidentMB() - before;
    }
    modGlobals::Visitors->UpDate(QString());
    state.counters["added_MB"] = added;
    state.counters["bytes_per_visitor"] = added * 1024 * 1024 / count;
    state.counters["heap_bytes_per_visitor"] = heap / count;
}

} // namespace

BENCHMARK(BM_ListMemory)->Arg(20000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullList)->Arg(1000)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VisitorChanges)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysMadeToMeet)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
