// The fifteen indicators of "Les 1-01" on the large demo and on ten times
// that, against the same statements run by the sqlite3 shell.
#include "reports/les101.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QProcess>

using namespace kmenak;

namespace {

void BM_Les101(benchmark::State& state)
{
    // The shared app is started once per size, so this and the shell benchmark read the same
    // database.
    Database& db = bench::sharedDemoApp(static_cast<DemoSize>(state.range(0))).global->FDConnectionKmenak;
    for (auto _ : state)
        benchmark::DoNotOptimize(les101(db, true));
}
BENCHMARK(BM_Les101)->Arg(int(DemoSize::Year))->Arg(int(DemoSize::Large))->Arg(int(DemoSize::XLarge))->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Les101Sqlite3Shell(benchmark::State& state)
{
    Database& db = bench::sharedDemoApp(static_cast<DemoSize>(state.range(0))).global->FDConnectionKmenak;
    // One script of all statements, each ended by a semicolon, fed to the shell in one go.
    const QString script = les101Statements(true).join(QStringLiteral(";\n")) + QStringLiteral(";\n");
    for (auto _ : state) {
        QProcess shell;
        // A new process per iteration, so the shell's start and its opening of the file are timed.
        shell.start(QStringLiteral("sqlite3"), {db.path()});
        shell.write(script.toUtf8());
        shell.closeWriteChannel();
        // On failure the shell's own error text is reported, and the loop stops instead of timing
        // a failing script again.
        if (!shell.waitForFinished() || shell.exitCode() != 0) {
            state.SkipWithError(shell.readAllStandardError().constData());
            break;
        }
    }
}
BENCHMARK(BM_Les101Sqlite3Shell)->Arg(int(DemoSize::Large))->Arg(int(DemoSize::XLarge))->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
