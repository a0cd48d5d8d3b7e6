// The desktop program's start-up until the main window is shown: every
// screen built, the data module started on the data folder, the window
// painted once. On a first start and on a year of the demo enterprise.
#include "app/application.h"
#include "app/tform1.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>

using namespace kmenak;

namespace {

void startUntilShown(benchmark::State& state, const AppPaths& paths)
{
    ConsoleDialogs dialogs;
    for (auto _ : state) {
        Screens screens(paths, dialogs);
        if (screens.start() != StartResult::Working)
            state.SkipWithError("the program did not start");
        QApplication::processEvents();
        benchmark::DoNotOptimize(screens.form1().isVisible());
        state.PauseTiming();
        screens.global().CloseData();
        state.ResumeTiming();
    }
}

void BM_GuiStartFirst(benchmark::State& state)
{
    QTemporaryDir dir;
    AppPaths paths;
    paths.dataDir = dir.path();
    paths.workDir = dir.path();
    startUntilShown(state, paths);
}
BENCHMARK(BM_GuiStartFirst)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GuiStartYear(benchmark::State& state)
{
    QTemporaryDir dir;
    AppPaths paths;
    paths.dataDir = dir.path();
    paths.workDir = dir.path();
    prepareDatabaseFiles(paths);
    QFile::remove(paths.stockDatabase());
    QFile::copy(bench::demoStockFile(DemoSize::Year), paths.stockDatabase());
    startUntilShown(state, paths);
}
BENCHMARK(BM_GuiStartYear)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
