// The visitor grid's rows: a refill for one site after a full visitor list, and single visitor
// updates into a full grid, alone and through the visitors model as the server sends them; a burst
// of 10,000 visitor events applied and painted in a grid of 20,000 shown offscreen; and the memory
// that 20,000 and 100,000 visitors take, received and shown.
// Targets: "@CV" of 20,000 visitors into the grid in at most 200 ms; 10,000 events on 20,000
// visitors applied and painted in under 50 ms; 20,000 visitors add at most 15 MB resident,
// 100,000 at most 75 MB.
//
//   build/bench/bench_visitorgrid
#include <benchmark/benchmark.h>

#include "benchsupport.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

#include <malloc.h>

#include "model/clsglobals.h"
#include "model/modglobals.h"
#include "model/sites.h"
#include "model/visitorgrid.h"
#include "model/visitors.h"
#include "ui/lists/visitorgridmodel.h"

namespace {

struct Fixture
{
    std::shared_ptr<clsSite> site = std::make_shared<clsSite>();
    std::shared_ptr<clsSite> other = std::make_shared<clsSite>();
    std::vector<std::shared_ptr<clsVisitor>> visitors;

    // Visitors of two sites, one in ten of the other one, spread over 40 pages as a busy shop's are.
    explicit Fixture(int count)
    {
        if (!modGlobals::Globals)
            modGlobals::CreateObjects();
        modGlobals::Globals->CurrentGroupBy = 4;
        site->SiteKey = QStringLiteral("12");
        other->SiteKey = QStringLiteral("13");
        visitors.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            auto v = std::make_shared<clsVisitor>();
            v->Site = i % 10 == 9 ? other : site;
            v->GridKey = v->Site->SiteKey + QStringLiteral(":10.%1.%2").arg(i / 250).arg(i % 250);
            v->DNS = QStringLiteral("host%1.isp.example").arg(i);
            v->LastPage = QStringLiteral("/shop/p/%1?ref=%2").arg(i % 40).arg(i);
            v->Browser = QStringLiteral("Firefox");
            v->OpSys = QStringLiteral("Linux");
            v->CountryName = QStringLiteral("Norway - Oslo");
            v->SessionStarted = QStringLiteral("2026-12-14 08:00:00");
            v->LastPageDateTime = QStringLiteral("08:05:00");
            v->Referer = QStringLiteral("https://search.example/?q=%1").arg(i);
            v->Pages = i % 17;
            v->VisitNumber = 1 + i % 3;
            visitors.push_back(std::move(v));
        }
    }
};

void BM_GridFill(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    VisitorGrid grid;
    for (auto _ : state) {
        grid.Fill(f.site, f.visitors);
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridFill)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// 1,000 visitor records into a full grid: most refresh a row in place, one in four moves the
// visitor to another page's group, and one in twenty is a departure swept at the next tick.
void BM_GridUpdates(benchmark::State &state)
{
    Fixture f(int(state.range(0)));
    VisitorGrid grid;
    grid.Fill(f.site, f.visitors);
    const size_t n = f.visitors.size();
    size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            auto &v = f.visitors[(next * 7919) % n];
            ++next;
            if (v->Site != f.site)
                continue;
            ++v->Pages;
            if (i % 4 == 0)
                v->LastPage = QStringLiteral("/shop/p/%1").arg((next * 13) % 40);
            if (i % 20 == 0)
                grid.Remove(v->GridKey);
            else
                grid.Update(*v);
        }
        grid.Sweep();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_GridUpdates)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// What the operator waits for after login: the server's full list parsed into the visitors model
// and the grid filled for the site, all visitors of one site. Then 1,000 visitor records through
// the model into the grid, as the dispatcher applies them.
QString serverRecord(int i, int move)
{
    return QStringList{QStringLiteral("1:10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255),
                       QString::number(100000 + i),
                       QString::number(1 + i % 3),
                       "0",
                       QString::number(1 + move),
                       "200",
                       QStringLiteral("host%1.isp.example.net").arg(i),
                       "isp.example.net",
                       "",
                       QStringLiteral("/shop/p/%1?ref=%2").arg((i + move) % 40).arg(i),
                       "Products",
                       "2026-12-14 09:10:00",
                       "Firefox",
                       "Linux",
                       "nnnnnnnnnnnnnnn",
                       i % 9 ? "" : "Ann",
                       "",
                       "",
                       "",
                       "Norway - Oslo",
                       QStringLiteral("https://search.example/?q=%1").arg(i),
                       "2026-12-14 09:00:00",
                       "0"}
        .join(QLatin1Char('\t'));
}

struct Session
{
    std::shared_ptr<clsSite> site;
    QString fullList;

    explicit Session(int count)
    {
        modGlobals::CreateObjects();
        modGlobals::Globals->CurrentGroupBy = 4;
        site = modGlobals::Sites->Update(QStringLiteral("1\tShop\tshop.example"));
        QStringList records;
        for (int i = 0; i < count; ++i)
            records << serverRecord(i, 0);
        fullList = records.join(QChar(27));
    }
};

void BM_FullListIntoGrid(benchmark::State &state)
{
    Session s(int(state.range(0)));
    VisitorGrid grid;
    for (auto _ : state) {
        modGlobals::Visitors->UpDate(s.fullList);
        grid.Fill(s.site, modGlobals::Visitors->List());
        benchmark::DoNotOptimize(grid.RowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FullListIntoGrid)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_VisitorRecordsIntoGrid(benchmark::State &state)
{
    const int count = int(state.range(0));
    Session s(count);
    modGlobals::Visitors->UpDate(s.fullList);
    VisitorGrid grid;
    grid.Fill(s.site, modGlobals::Visitors->List());
    QStringList records;
    for (int i = 0; i < 1000; ++i)
        records << serverRecord((i * 7919) % count, 1 + i % 3);
    for (auto _ : state) {
        for (const QString &record : records) {
            if (const auto visitor = modGlobals::Visitors->UpdateVisitor(record))
                grid.Update(*visitor);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VisitorRecordsIntoGrid)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The resident memory that the visitors of a full list add once received (the visitors list) and
// shown (the grid's rows), the list's text itself not counted; a second list replaces the first,
// as at every restart of events.
void BM_VisitorsMemory(benchmark::State &state)
{
    const int count = int(state.range(0));
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Session s(count);
        modGlobals::Visitors->UpDate(QString());
        VisitorGrid grid;
        const double before = bench::ResidentMB();
        state.ResumeTiming();
        for (int round = 0; round < 2; ++round) {
            modGlobals::Visitors->UpDate(s.fullList);
            grid.Fill(s.site, modGlobals::Visitors->List());
        }
        state.PauseTiming();
        added = bench::ResidentMB() - before;
        grid.Clear();
        modGlobals::Visitors->UpDate(QString());
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added;
    state.counters["bytes_per_visitor"] = added * 1024 * 1024 / count;
}
BENCHMARK(BM_VisitorsMemory)->Arg(20000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// The grid as the operator sees it: 20,000 visitors of one site in a table view shown offscreen;
// then a burst of 10,000 visitor events as the dispatcher applies them (the visitors list, then the
// visitor's row), and the one paint that follows the burst. Every event takes its visitor to
// another page, so that its row moves to another group.
void BM_EventsPainted(benchmark::State &state)
{
    const int count = int(state.range(0));
    constexpr int kEvents = 10000;
    Session s(count);
    modGlobals::Visitors->UpDate(s.fullList);
    VisitorGridModel model;
    QTableView view;
    view.setModel(&model);
    view.resize(1200, 800);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.show();
    model.Grid().Fill(s.site, modGlobals::Visitors->List());
    view.viewport()->repaint();
    QStringList records;
    int move = 1;
    for (auto _ : state) {
        state.PauseTiming();
        records.clear();
        for (int i = 0; i < kEvents; ++i)
            records << serverRecord((i * 7919) % count, move++);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (const QString &record : records) {
            if (const auto visitor = modGlobals::Visitors->UpdateVisitor(record))
                model.Grid().Update(*visitor);
        }
        view.viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_EventsPainted)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
