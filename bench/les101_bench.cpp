// The fifteen indicators of "Les 1-01" on the large demo against the same
// statements run by the sqlite3 shell.
#include "reports/les101.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QProcess>

using namespace kmenak;

namespace {

bench::DemoApp& largeApp()
{
    static bench::DemoApp app(DemoSize::Large);
    return app;
}

void BM_Les101(benchmark::State& state)
{
    Database& db = largeApp().global->FDConnectionKmenak;
    for (auto _ : state)
        benchmark::DoNotOptimize(les101(db, true));
}
BENCHMARK(BM_Les101)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Les101Sqlite3Shell(benchmark::State& state)
{
    Database& db = largeApp().global->FDConnectionKmenak;
    const QString script = les101Statements(true).join(QStringLiteral(";\n")) + QStringLiteral(";\n");
    for (auto _ : state) {
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {db.path()});
        shell.write(script.toUtf8());
        shell.closeWriteChannel();
        if (!shell.waitForFinished() || shell.exitCode() != 0) {
            state.SkipWithError(shell.readAllStandardError().constData());
            break;
        }
    }
}
BENCHMARK(BM_Les101Sqlite3Shell)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
