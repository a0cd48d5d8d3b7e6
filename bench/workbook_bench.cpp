// Writing the workbook of a 40-line invoice, against LibreOffice headless
// converting the invoice template to .xls: the least a spreadsheet
// application can do with it.
#include "bench_support.h"
#include "invoicing/fakturaexcel.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kmenak;

namespace {

// A freshly started app for each run; the price list and one customer are set up before the loop.
void BM_FakturaExcel40Lines(benchmark::State& state)
{
    bench::StartedApp app;
    TFGlobal& global = *app.global;
    if (!app.working)
        state.SkipWithError("start failed");
    // The price list is emptied first, so only codes 101 and 181 exist; warehouse 45678901 is the
    // customer that the header names.
    global.FDConnectionKmenak.exec(QStringLiteral(
        "delete from CenikSortimentu;"
        "insert into CenikSortimentu (Kod, Popis, CenaF, SnizenaDPH, DPH) values "
        "(101, 'SUR.KM.J.SM,JD,DG V KŮŘE', 1300, 0, 21), (181, 'PALIVO JEHLIČNATÉ V KŮŘE', 850, 1, 12);"
        "insert into Sklady (ID_Sklad, ICO, Nazev, PSC, Obec) values (45678901, 45678901, 'Pila Hrádek', 73997, 'Hrádek');"));
    InvoiceHeader header;
    header.cislo = QStringLiteral("18");
    header.odberatel = 45678901;
    QList<InvoiceLine> lines;
    // Odd i takes code 101 and even i code 181; the second value is 10.5 + i, and the third is
    // 16.4 when i is a multiple of 3 and 0 otherwise. So i = 0 gives (181, 10.5, 16.4) and i = 1
    // gives (101, 11.5, 0.0).
    for (int i = 0; i < 40; ++i)
        lines.append({i % 2 ? 101 : 181, 10.5 + i, i % 3 ? 0.0 : 16.4, true});
    const QString file = QDir(app.dir.path()).filePath(QStringLiteral("Faktura18.xls"));
    // The same file is written on every iteration.
    for (auto _ : state)
        FakturaExcel(global.FDConnectionKmenak, header, lines, file);
}
BENCHMARK(BM_FakturaExcel40Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibreOfficeConvertsTemplate(benchmark::State& state)
{
    // Looked up on PATH; when it is not found, the benchmark is marked and returns before its
    // loop.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        state.SkipWithError("LibreOffice is not installed");
        return;
    }
    QTemporaryDir dir;
    for (auto _ : state) {
        QProcess p;
        // The profile lives in the temporary directory, so the run leaves the user's own profile
        // alone; the first conversion creates it and later conversions reuse it.
        p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls"),
                          QStringLiteral("--outdir"), dir.path(), QStringLiteral(KMENAK_INVOICE_TEMPLATE_SOURCE)});
        // Up to two minutes per conversion; a timeout or a non-zero exit marks the run as failed.
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            state.SkipWithError("conversion failed");
    }
}
// Only three iterations, because each one starts the whole application.
BENCHMARK(BM_LibreOfficeConvertsTemplate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
