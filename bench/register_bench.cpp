// The document register on the large demo and on ten times that, in its
// busiest section: opening its data, then 100 steps through the section's
// localities (round and round) and 100 through the warehouses, each step
// reading the place's stock, against the same SELECTs run alone on the same
// connection. The counter step_ms is the time of one step in the register.
#include "app/documentregister.h"
#include "app/services.h"
#include "master/places.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

using namespace kmenak;

namespace {

// The number of moves through localities and then through warehouses in each iteration; step_ms
// divides the measured time by 2 * kSteps.
constexpr int kSteps = 100;

// One demo app per size, with the key of its busiest section found once in the constructor and
// shared by both benchmarks.
struct Busiest {
    bench::DemoApp app;
    QVariantList section; // ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek

    explicit Busiest(DemoSize size) : app(size)
    {
        TFGlobal& g = *app.global;
        // A full rebuild before the register reads any stock.
        g.services().stock.forceObnovStav();
        // Production headers and delivery notes are stacked with union all and counted per
        // section, and the largest count wins; the query leaves ties in no fixed order.
        Statement st = g.FDConnectionKmenak.prepare(QStringLiteral(
            "select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek from (select ID_Podnik, ID_Zavod, ID_Stredisko, "
            "ID_Usek from VyrobniList union all select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek from DodaciList) as d "
            "group by 1, 2, 3, 4 order by count(*) desc limit 1"));
        st.step();
        for (int c = 0; c < 4; ++c)
            section.append(st.value(c));
    }
    // The data module's chain on the busiest section.
    void goThere()
    {
        TFGlobal& g = *app.global;
        g.FDTZavod.locate(QStringLiteral("ID_Zavod"), {section[1]});
        g.FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {section[2]});
        g.FDTUsek.locate(QStringLiteral("ID_Usek"), {section[3]});
    }
};

// Built on first use for each size and kept in a static map until exit.
Busiest& busiest(DemoSize size)
{
    static std::map<DemoSize, std::unique_ptr<Busiest>> found;
    auto& b = found[size];
    if (!b)
        b = std::make_unique<Busiest>(size);
    return *b;
}

void BM_RegisterOpenAndStep(benchmark::State& state)
{
    Busiest& b = busiest(static_cast<DemoSize>(state.range(0)));
    TFGlobal& g = *b.app.global;
    double stepSeconds = 0;
    for (auto _ : state) {
        // Puts the chain back on the busiest section before each register opens; this step and
        // open count toward the iteration time but not toward step_ms.
        b.goThere();
        DocumentRegister reg(g);
        reg.open();
        // The clock starts after open, so step_ms covers only the 200 moves.
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kSteps; ++i)
            g.FDTLokalita.moveTo(i % g.FDTLokalita.recordCount());
        for (int i = 0; i < kSteps; ++i)
            g.FDTSklady.moveTo(i % g.FDTSklady.recordCount());
        stepSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Reading the register's stock row count after the moves keeps the work from looking
        // unused.
        benchmark::DoNotOptimize(reg.FDQSkladyStav.recordCount());
    }
    // Milliseconds per move: 2 s over 10 iterations is 200 ms per iteration, which divided by 200
    // moves gives 1 ms.
    state.counters["step_ms"] = stepSeconds * 1000 / double(state.iterations()) / (2 * kSteps);
}
BENCHMARK(BM_RegisterOpenAndStep)->Arg(int(DemoSize::Year))->Arg(int(DemoSize::Large))->Arg(int(DemoSize::XLarge))->Unit(benchmark::kMillisecond)->UseRealTime();

// Every row the register reads, read by prepared statements alone.
void BM_RegisterSelectsAlone(benchmark::State& state)
{
    Busiest& b = busiest(static_cast<DemoSize>(state.range(0)));
    Database& db = b.app.global->FDConnectionKmenak;
    const QString inSection = QStringLiteral(" where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=?");
    // Prepares, binds and steps through every row, reading each column; it returns the number of
    // values read, rows times columns, not the number of rows.
    const auto readAll = [&db](const QString& sql, const QVariantList& params) {
        Statement st = db.prepare(sql);
        st.bindAll(params);
        qint64 n = 0;
        while (st.step())
            for (int c = 0; c < st.columnCount(); ++c, ++n)
                benchmark::DoNotOptimize(st.value(c));
        return n;
    };
    // Each entry is the four section keys plus one ID_Lokalita, which together are the five
    // parameters of the locality stock query.
    QList<QVariantList> localities;
    {
        Statement st = db.prepare(QStringLiteral("select ID_Lokalita from Lokalita") + inSection);
        st.bindAll(b.section);
        while (st.step())
            localities.append(b.section + QVariantList{st.value(0)});
    }
    QList<QVariant> warehouses;
    {
        Statement st = db.prepare(QStringLiteral("select ID_Sklad from Sklady"));
        while (st.step())
            warehouses.append(st.value(0));
    }
    for (auto _ : state) {
        // Usek rows are read for the section's whole parent, by the first three keys; the other
        // three tables are read by all four keys.
        for (const char* table : {"Usek", "Lokalita", "VyrobniList", "DodaciList"})
            readAll(QStringLiteral("select * from %1").arg(QLatin1String(table))
                        + (QLatin1String(table) == QLatin1String("Usek")
                               ? QStringLiteral(" where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=?")
                               : inSection),
                    QLatin1String(table) == QLatin1String("Usek") ? b.section.mid(0, 3) : b.section);
        // Sklady and Lokalita_Ext are read whole, without a filter.
        readAll(QStringLiteral("select * from Sklady"), {});
        readAll(QStringLiteral("select * from Lokalita_Ext"), {});
        // The same round robin as the register's moves: 100 locality stock reads, then 100
        // warehouse stock reads.
        for (int i = 0; i < kSteps; ++i)
            readAll(localityStockQuery(), localities[i % localities.size()]);
        for (int i = 0; i < kSteps; ++i)
            readAll(warehouseStockQuery(), {warehouses[i % warehouses.size()]});
    }
}
// Only Large and XLarge; Year is not measured here.
BENCHMARK(BM_RegisterSelectsAlone)->Arg(int(DemoSize::Large))->Arg(int(DemoSize::XLarge))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
