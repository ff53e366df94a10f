// The chats board as the main window rebuilds it on every change of the chats list: 300 chats
// (most waiting, some taken, a few operator-to-operator) while 20,000 visitors are on the sites.
//
//   build/bench/bench_chatsboard
//
// Target: the whole page in 5 ms at most. "Cold" is the first build, when every box still looks its
// visitor's country up; "Warm" is every later one.
#include "model/chattingvisitors.h"
#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/operators.h"
#include "model/sites.h"
#include "model/visitors.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSites = 40;
constexpr int kVisitors = 20000;
constexpr int kChats = 300;
constexpr int kOperators = 30;
const QChar ESC(27);

QString visitorKey(int i)
{
    return QStringLiteral("%1:10.%2.%3.%4")
        .arg(1 + i % kSites)
        .arg((i >> 16) & 255)
        .arg((i >> 8) & 255)
        .arg(i & 255);
}

// One visitor as 23 tab-separated fields. Fields not set here stay empty but still hold their
// place, since the position alone tells what a value is.
QString visitorRecord(int i)
{
    static const char *const countries[] = {"France (FR)", "Germany (DE)", "Spain", "Japan (JP)"};
    QStringList f(23);
    f[0] = visitorKey(i);
    f[1] = QString::number(100000 + i);
    f[2] = QStringLiteral("1");
    f[4] = QStringLiteral("1");
    f[5] = QStringLiteral("200");
    f[9] = QStringLiteral("/index.html");
    f[11] = QStringLiteral("2026-12-14 09:00:00");
    f[14] = QStringLiteral("nnnnnnnnnnnnnnn");
    f[19] = QString::fromLatin1(countries[i % std::size(countries)]);
    f[21] = QStringLiteral("2026-12-14 08:59:00");
    f[22] = QStringLiteral("0");
    return f.join(QLatin1Char('\t'));
}

// A chat that belongs to one of the visitors: the connection number, address and site are worked
// out as visitorRecord does, so the two records agree.
QString chatRecord(int i)
{
    // Spreads the chats evenly over the visitors: the step is 20000 / 300 = 66, so chat 299 falls
    // on visitor 19734. With more chats than visitors the step would be 0 and every chat would
    // fall on visitor 0.
    const int visitor = i * (kVisitors / kChats);
    const int site = 1 + visitor % kSites;
    // Every third chat is taken, 100 of the 300; the others carry 0 and wait. Chat 33 goes to
    // operator 503.
    const qint64 talkingTo = i % 3 == 0 ? 500 + i % kOperators : 0;
    return QStringList{QString::number(100000 + visitor),
                       visitorKey(visitor).section(':', 1),
                       QStringLiteral("Visitor %1").arg(i),
                       QStringLiteral("site%1.example").arg(site),
                       QString::number(i % 120),
                       QString::number(talkingTo),
                       i % 2 ? QStringLiteral("Sales") : QString(),
                       i % 4 ? QStringLiteral("en") : QStringLiteral("de"),
                       QStringLiteral("false"),
                       QStringLiteral("uid-%1").arg(i),
                       i % 10 == 0 ? QStringLiteral("Op 3") : QString(),
                       i % 5 == 0 ? QStringLiteral("Printers") : QString(),
                       QString()}
        .join(QLatin1Char('\t'));
}

void makeWorld()
{
    modGlobals::CreateObjects();
    // The number of the first operator below, who also holds chats 0, 30, 60 and so on, so the
    // board has chats of this operator's own as well as of others.
    modGlobals::Globals->MyConnection = 500;
    modGlobals::Globals->MyLanguage = QStringLiteral("en");
    // One arg() fills all three places: site 3 becomes number 3, "Site 3" and "site3.example", the
    // domain form the chat records use.
    for (int s = 1; s <= kSites; ++s)
        modGlobals::Sites->Update(QStringLiteral("%1\tSite %1\tsite%1.example").arg(s));

    QStringList visitors;
    for (int i = 0; i < kVisitors; ++i)
        visitors << visitorRecord(i);
    modGlobals::Visitors->UpDate(visitors.join(ESC));

    QStringList operators;
    for (int o = 0; o < kOperators; ++o)
        operators << QStringList{QString::number(500 + o),
                                 QStringLiteral("10.0.0.1"),
                                 QStringLiteral("Op %1").arg(o),
                                 QStringLiteral("Sales"),
                                 QStringLiteral("0"),
                                 QStringLiteral("en"),
                                 QStringLiteral("op%1").arg(o),
                                 QStringLiteral("1"),
                                 QStringLiteral("4"),
                                 QStringLiteral("r"),
                                 QString(),
                                 QStringLiteral("grp"),
                                 QString(),
                                 QStringLiteral("Linux"),
                                 QStringLiteral("2.1")}
                         .join(QLatin1Char('\t'));
    modGlobals::Operators->Update(operators.join(ESC));

    QStringList chats;
    for (int i = 0; i < kChats; ++i)
        chats << chatRecord(i);
    modGlobals::ChattingVisitors->Update(chats.join(ESC));
    // Six chats, for i from 0 to 250. Their connections repeat (0 and 150 both give 500), so only
    // the ChatUID tells them apart.
    for (int i = 0; i < kChats; i += 50) {
        auto o2o = std::make_shared<clsChattingVisitor>();
        o2o->Connection = 500 + i % kOperators;
        o2o->ChatSession.ChatUID = QStringLiteral("o2o-%1").arg(i);
        o2o->ChatSession.IsOtherOperator = true;
        modGlobals::ChattingVisitors->Append(o2o);
    }
}

void BM_ChatsBoardCold(benchmark::State &state)
{
    for (auto _ : state) {
        // A new world for each iteration, built off the clock; building the page twice in one
        // world would time the second build with the countries already looked up.
        state.PauseTiming();
        makeWorld();
        state.ResumeTiming();
        benchmark::DoNotOptimize(modGlobals::ChattingVisitors->HTML());
    }
    state.counters["chats"] = modGlobals::ChattingVisitors->ListCount();
}
// The count is fixed because the library would otherwise choose it from the timed part alone and
// repeat the costly untimed setup many times.
BENCHMARK(BM_ChatsBoardCold)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ChatsBoardWarm(benchmark::State &state)
{
    makeWorld();
    // This untimed build does the country lookups, so the loop times only later ones.
    benchmark::DoNotOptimize(modGlobals::ChattingVisitors->HTML());
    for (auto _ : state)
        benchmark::DoNotOptimize(modGlobals::ChattingVisitors->HTML());
    state.counters["chats"] = modGlobals::ChattingVisitors->ListCount();
    // Built once more after the loop, so that measuring the page and counting the boxes with a
    // blank location cost the timing nothing.
    const QString page = modGlobals::ChattingVisitors->HTML();
    state.counters["bytes"] = double(page.size());
    state.counters["unlocated"] = double(page.count(QStringLiteral("<div class='loca'>&nbsp;")));
}
BENCHMARK(BM_ChatsBoardWarm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
