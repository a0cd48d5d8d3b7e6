// The due-diligence export of an invoice over the year's demo, with a map
// that gives every stand group a square, against the tracing alone (the
// statements that follow the wood back to its stands).
#include "app/services.h"
#include "eudr/eudrexport.h"
#include "eudr/plotmap.h"
#include "eudr/tracing.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QDir>

using namespace kmenak;

namespace {

// Built once for the run: a fresh copy of the year's demo, a plot map covering every stand group,
// and the invoice the benchmarks export. invoice stays 0 when no export succeeds.
struct EudrSetup {
    bench::DemoApp app{DemoSize::Year};
    qint64 invoice = 0;
    int notes = 0;
    QString file;

    EudrSetup()
    {
        Database& db = app.global->FDConnectionKmenak;
        {
            // Squares of about 0.5 ha in a grid over the Beskydy.
            Database map;
            map.open(app.paths.mapDatabase(), Database::Mode::ReadWriteCreate);
            createPlotTables(map);
            // All inserts run in one transaction, committed once after the last group.
            Transaction t(map);
            Statement groups = db.prepare(QStringLiteral(
                "select distinct LHC_KOD, ODD, coalesce(DIL, ''), coalesce(POR, ''), coalesce(PSK, '') from LhpEtaz"));
            Statement insert = map.prepare(QStringLiteral("insert into PlochaPSK values (?, ?, ?, ?, ?, ?, 0.5, 0.5)"));
            int i = 0;
            while (groups.step()) {
                // Squares go 100 to a row, 0.01 degrees apart. For example, i=205 puts the corner
                // at lon 18.05, lat 49.32, and each side is 0.0008 degrees.
                const double lon = 18.0 + (i % 100) * 0.01, lat = 49.3 + (i / 100) * 0.01, d = 0.0008;
                ++i;
                // The ring ends on its first corner, so the polygon is closed.
                const QString shape =
                    QStringLiteral("{\"type\":\"Polygon\",\"coordinates\":[[[%1,%2],[%3,%2],[%3,%4],[%1,%4],[%1,%2]]]}")
                        .arg(lon, 0, 'f', 6).arg(lat, 0, 'f', 6).arg(lon + d, 0, 'f', 6).arg(lat + d, 0, 'f', 6);
                // Binds the five group keys and the shape. The statement fixes the two last
                // columns at 0.5.
                insert.bindAll({groups.value(0), groups.value(1), groups.value(2), groups.value(3), groups.value(4),
                                shape});
                insert.execute();
                // Reset so the same prepared insert can run again with the next group's values.
                insert.reset();
            }
            t.commit();
        }
        file = QDir(app.dir.path()).filePath(QStringLiteral("eudr.geojson"));
        // The invoice with the most notes that the ledger can trace whole.
        Statement st = db.prepare(QStringLiteral("select ID_Faktura, count(*) from DodaciList where ID_Faktura is not "
                                                 "null group by 1 order by 2 desc, 1"));
        // Invoices come most notes first, ties by lowest id. The first whose export does not throw
        // is kept, with its note count.
        while (st.step()) {
            try {
                app.global->services().dueDiligence.ExportEudr({}, st.int64(0), file);
                invoice = st.int64(0);
                notes = int(st.int64(1));
                break;
            } catch (const Error&) {
            }
        }
    }
};

EudrSetup& setup()
{
    static EudrSetup s;
    return s;
}

void BM_EudrInvoiceExport(benchmark::State& state)
{
    EudrSetup& s = setup();
    if (s.invoice == 0) {
        state.SkipWithError("no invoice of the demo can be traced whole");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(s.app.global->services().dueDiligence.ExportEudr({}, s.invoice, s.file));
    state.counters["notes"] = s.notes;
}
BENCHMARK(BM_EudrInvoiceExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EudrInvoiceTracingAlone(benchmark::State& state)
{
    EudrSetup& s = setup();
    if (s.invoice == 0) {
        state.SkipWithError("no invoice of the demo can be traced whole");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(traceInvoice(s.app.global->FDConnectionKmenak, s.invoice));
    // The tracing is run once more outside the timed loop, only to report how many plots it finds.
    state.counters["plots"] = double(traceInvoice(s.app.global->FDConnectionKmenak, s.invoice).plots.size());
}
BENCHMARK(BM_EudrInvoiceTracingAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
