// The three choosers' data on the large demo (each list and the stock of its
// first place with stock, read into datasets) against the same SELECTs run
// by the sqlite3 shell.
#include "app/services.h"
#include "data/dataset.h"
#include "master/places.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QProcess>

using namespace kmenak;

namespace {

// One chooser's two statements: the list it shows and the stock of one place. params holds the
// values for both, and a value is bound only to a statement that names it as ":key".
struct Chooser {
    QString list;
    QString stock;
    QVariantMap params; // of both
};

// The choosers' queries with the first place that has stock.
const QList<Chooser>& choosers(Database& db)
{
    // Built once, on the first call, from the database passed then. Later calls return the same
    // list, whatever database they pass.
    static const QList<Chooser> made = [&db] {
        const QVariantList l = [&db] {
            // The first stock row with a locality gives all five keys of one place, so the
            // locality stock query is asked about a combination that exists.
            Statement st = db.prepare(QStringLiteral("select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita "
                                                     "from Stav where ID_Lokalita>0 limit 1"));
            st.step();
            return QVariantList{st.value(0), st.value(1), st.value(2), st.value(3), st.value(4)};
        }();
        // The warehouse and the external locality are picked independently, each the first nonzero
        // one met in Stav.
        const QVariant sklad = db.scalar(QStringLiteral("select ID_Sklad from Stav where ID_Sklad>0 limit 1"));
        const QVariant ext = db.scalar(QStringLiteral("select ID_Lokalita_Ext from Stav where ID_Lokalita_Ext>0 limit 1"));
        return QList<Chooser>{
            {localityChooserList(), localityStockQuery(),
             {{QStringLiteral("ID_Podnik"), l[0]}, {QStringLiteral("ID_Zavod"), l[1]},
              {QStringLiteral("ID_Stredisko"), l[2]}, {QStringLiteral("ID_Usek"), l[3]},
              {QStringLiteral("ID_Lokalita"), l[4]}}},
            {QStringLiteral("select * from Sklady"), warehouseStockQuery(), {{QStringLiteral("ID_Sklad"), sklad}}},
            {QStringLiteral("select * from Lokalita_Ext"), externalLocalityStockQuery(),
             {{QStringLiteral("ID_Lokalita_Ext"), ext}}},
        };
    }();
    return made;
}

Database& largeStock()
{
    static bench::DemoApp app(DemoSize::Large);
    // The static initializer runs the stock rebuild once, on the first call only, so both
    // benchmarks read the rebuilt data; the comma expression only yields a value to initialize
    // with.
    static bool rebuilt = (app.global->services().stock.forceObnovStav(), true);
    (void)rebuilt;
    return app.global->FDConnectionKmenak;
}

void BM_ChooserData(benchmark::State& state)
{
    Database& db = largeStock();
    const QList<Chooser>& all = choosers(db);
    qint64 rows = 0;
    for (auto _ : state) {
        // Reset on every iteration, so the counter reports the rows of one pass rather than a sum
        // over all iterations.
        rows = 0;
        for (const Chooser& c : all) {
            for (const QString& sql : {c.list, c.stock}) {
                // A new dataset per statement and pass, so preparing the statement is timed along
                // with reading it.
                QueryDataSet ds(db, sql);
                // A parameter is set only where ":key" occurs in the statement, so no dataset gets
                // a parameter its statement does not name.
                for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
                    if (sql.contains(QLatin1Char(':') + it.key()))
                        ds.setParam(it.key(), it.value());
                ds.open();
                rows += ds.recordCount();
            }
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ChooserData)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChooserDataSqlite3Shell(benchmark::State& state)
{
    Database& db = largeStock();
    QString script;
    for (const Chooser& c : choosers(db))
        for (QString sql : {c.list, c.stock}) {
            // The shell cannot bind parameters, so each ":key" is replaced by the value's text
            // before the statement joins the script.
            for (auto it = c.params.cbegin(); it != c.params.cend(); ++it)
                sql.replace(QLatin1Char(':') + it.key(), it.value().toString());
            script += sql + QStringLiteral(";\n");
        }
    for (auto _ : state) {
        QProcess shell;
        // A new shell process per iteration, so starting it and opening the file are timed. The
        // script goes in on standard input, and closing that channel lets the shell reach its end
        // and exit.
        shell.start(QStringLiteral("sqlite3"), {db.path()});
        shell.write(script.toUtf8());
        shell.closeWriteChannel();
        if (!shell.waitForFinished() || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 shell failed");
        // Reading the output counts the results as used, as the datasets' records count in the
        // other benchmark.
        benchmark::DoNotOptimize(shell.readAllStandardOutput());
    }
}
BENCHMARK(BM_ChooserDataSqlite3Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
