// The year-end closing of a synthetic year, of four years' worth and of ten
// times that, against the stock rebuild of the same data, and the opening of
// the stock screen's views on the two large databases against the rebuild
// and the views' SELECTs run alone.
#include "app/services.h"
#include "data/database.h"
#include "stock/obnovstav.h"
#include "stock/stockqueries.h"
#include "stock/stockviews.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>

#include <memory>

using namespace kmenak;

namespace {

// The closing as the command line runs it, its rebuild included.
void BM_CloseYear(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<bench::DemoApp>(static_cast<DemoSize>(state.range(0)));
        state.ResumeTiming();
        if (!app->global->services().stock.RocniUzaverka(false, [](const QList<int>&, int year) { return year; }))
            state.SkipWithError("the closing did not run");
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseYear)
    ->Arg(int(DemoSize::Year))
    ->Arg(int(DemoSize::Large))
    ->Arg(int(DemoSize::XLarge))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CloseYearRebuildAlone(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto app = std::make_unique<bench::DemoApp>(static_cast<DemoSize>(state.range(0)));
        state.ResumeTiming();
        app->global->services().stock.forceObnovStav();
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CloseYearRebuildAlone)
    ->Arg(int(DemoSize::Year))
    ->Arg(int(DemoSize::Large))
    ->Arg(int(DemoSize::XLarge))
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// What showing the stock screen costs: the rebuild and all eight views
// read into their datasets.
void BM_StockScreenOpen(benchmark::State& state)
{
    TFGlobal& g = *bench::sharedDemoApp(static_cast<DemoSize>(state.range(0))).global;
    StockViews views(g.FDConnectionKmenak);
    for (auto _ : state) {
        // As at the first show: the two tables are not open yet.
        state.PauseTiming();
        views.close();
        g.FDTStav.close();
        g.FDTStav0.close();
        state.ResumeTiming();
        g.services().stock.forceObnovStav();
        views.refresh(true);
        g.FDTStav.open();
        g.FDTStav0.open();
    }
    state.counters["rows"] = double(views.FDQVyrobaPVS.recordCount() + views.FDQOdvozPVS.recordCount()
                                    + views.FDQKonStav.recordCount() + views.FDQManipulace.recordCount()
                                    + views.FDQueryVykony.recordCount() + views.FDQueryDodavky.recordCount()
                                    + g.FDTStav.recordCount() + g.FDTStav0.recordCount());
}
BENCHMARK(BM_StockScreenOpen)->Arg(int(DemoSize::Large))->Arg(int(DemoSize::XLarge))->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the rebuild, then the eight SELECTs stepped through, every
// value read.
void BM_RebuildAndSelectsAlone(benchmark::State& state)
{
    TFGlobal& g = *bench::sharedDemoApp(static_cast<DemoSize>(state.range(0))).global;
    Database& db = g.FDConnectionKmenak;
    const QStringList selects = {
        withConfirmedFilter(FDQVyrobaPVS(), true),
        withConfirmedFilter(FDQOdvozPVS(), true),
        withConfirmedFilter(FDQManipulace(), true),
        FDQKonStav(),
        QStringLiteral("select * from (") + FDQueryVykony() + QStringLiteral(") where razitko is not null"),
        QStringLiteral("select * from (") + FDQueryDodavky() + QStringLiteral(") where razitko is not null"),
        QStringLiteral("select * from Stav"),
        QStringLiteral("select * from Stav0"),
    };
    for (auto _ : state) {
        kmenak::ObnovStav(db, true);
        for (const QString& sql : selects) {
            Statement st = db.prepare(sql);
            while (st.step())
                for (int c = 0; c < st.columnCount(); ++c)
                    benchmark::DoNotOptimize(st.value(c));
        }
    }
}
BENCHMARK(BM_RebuildAndSelectsAlone)->Arg(int(DemoSize::Large))->Arg(int(DemoSize::XLarge))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
