// First start: both database files written and both connections opened,
// against the sqlite3 shell writing the same two files from the same SQL.
#include "base/dialogs.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/tfglobal.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace kmenak;

namespace {

// Each iteration starts from an empty temporary directory that serves as both the data and the
// work directory, and it is created outside the timing.
void BM_FirstStart(benchmark::State& state)
{
    ConsoleDialogs dialogs;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        AppPaths paths;
        paths.dataDir = dir.path();
        paths.workDir = dir.path();
        state.ResumeTiming();

        // Writing both files and constructing the global are timed, and so is destroying the
        // global, the paths and the directory at the end of the iteration, before the next pause.
        prepareDatabaseFiles(paths);
        TFGlobal global(paths, dialogs);
        benchmark::DoNotOptimize(global.FDConnectionKmenak.isOpen());
    }
}
BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite3ShellFromSql(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();

        // Each SQL source goes to its own file in the directory: the stock SQL to Kmenak.sl3 and
        // the code list SQL to KmenakCis.sl3.
        for (const auto& [sql, file] : {std::pair{KMENAK_STOCK_SQL, "Kmenak.sl3"},
                                        std::pair{KMENAK_CODELIST_SQL, "KmenakCis.sl3"}}) {
            QProcess shell;
            // The SQL file is fed to the shell as its standard input.
            shell.setStandardInputFile(QString::fromUtf8(sql));
            shell.start(QStringLiteral("sqlite3"), {QDir(dir.path()).filePath(QString::fromLatin1(file))});
            if (!shell.waitForFinished() || shell.exitCode() != 0)
                state.SkipWithError("sqlite3 shell failed");
        }
    }
}
BENCHMARK(BM_Sqlite3ShellFromSql)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // A single QCoreApplication serves the whole run and is created before the benchmark library
    // reads its arguments.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
