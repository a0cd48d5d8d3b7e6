// Dates as the data layer reads them from the database: a million stored
// date-times converted to field values, against the least a parser of the
// fixed form must do (six numbers read from their places), the C library's
// sscanf, and Qt's format parser, which consults the time-zone database for
// every value.
// And the start of work with a price list of 100,000 rows, each with its
// validity dates and change stamp.
#include "bench_support.h"
#include "data/columnkind.h"
#include "data/fieldvalue.h"
#include "data/database.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

using namespace kmenak;

namespace {

constexpr int kValues = 1000000;

const QVector<QVariant>& storedTexts()
{
    static const QVector<QVariant> texts = [] {
        QVector<QVariant> t;
        t.reserve(kValues);
        const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        for (int i = 0; i < kValues; ++i)
            t.append(start.addSecs(qint64(i) * 997).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return t;
    }();
    return texts;
}

void BM_StoredDateTimes(benchmark::State& state)
{
    const FieldDef field{QStringLiteral("Razitko"), QStringLiteral("DATETIME"),
                         columnTypeFromDeclared(QStringLiteral("DATETIME"))};
    const QVector<QVariant>& texts = storedTexts();
    for (auto _ : state)
        for (const QVariant& text : texts)
            benchmark::DoNotOptimize(storedFieldValue(field, text));
}
BENCHMARK(BM_StoredDateTimes)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the six numbers of "yyyy-MM-dd HH:mm:ss" read from their
// places, nothing checked, nothing built.
void BM_FixedFormatReference(benchmark::State& state)
{
    const QVector<QVariant>& texts = storedTexts();
    const auto number = [](const QChar* c, int n) {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = v * 10 + (c[i].unicode() - u'0');
        return v;
    };
    for (auto _ : state)
        for (const QVariant& text : texts) {
            const QString s = text.toString();
            const QChar* c = s.constData();
            const int parts[6] = {number(c, 4),      number(c + 5, 2),  number(c + 8, 2),
                                  number(c + 11, 2), number(c + 14, 2), number(c + 17, 2)};
            benchmark::DoNotOptimize(parts);
        }
}
BENCHMARK(BM_FixedFormatReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// The C library's fixed-format reader on the same texts.
void BM_SscanfReference(benchmark::State& state)
{
    const QVector<QVariant>& texts = storedTexts();
    for (auto _ : state)
        for (const QVariant& text : texts) {
            const QByteArray bytes = text.toString().toLatin1();
            int parts[6];
            benchmark::DoNotOptimize(std::sscanf(bytes.constData(), "%4d-%2d-%2d %2d:%2d:%2d", &parts[0], &parts[1],
                                                 &parts[2], &parts[3], &parts[4], &parts[5]));
            benchmark::DoNotOptimize(parts);
        }
}
BENCHMARK(BM_SscanfReference)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the data layer did before: Qt's format parser into a local
// date-time (a tenth of the values, it is slow).
void BM_QtFormatParserTenth(benchmark::State& state)
{
    const QVector<QVariant>& texts = storedTexts();
    for (auto _ : state)
        for (int i = 0; i < kValues / 10; ++i)
            benchmark::DoNotOptimize(
                QDateTime::fromString(texts[i].toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
BENCHMARK(BM_QtFormatParserTenth)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartWithLargePriceList(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString stock = QDir(dir.path()).filePath(QStringLiteral("Kmenak.sl3"));
    {
        bench::StartedApp first; // the files of a first start
        first.global->CloseData();
        QFile::copy(first.paths.stockDatabase(), stock);
    }
    {
        Database db;
        db.open(stock);
        db.exec(QStringLiteral(
            "delete from CenikSortimentu;"
            "with recursive n(i) as (select 1 union all select i+1 from n where i<100000) "
            "insert into CenikSortimentu (Kod, Popis, RFP, CenaF, Jehl_druh, DatumZmeny, Plati_Od, Plati_Do) "
            "select 1000+i, 'Sortiment '||i, 0.6, 1000+i%500, i%2, '2026-03-04 08:09:10', "
            "'2026-01-01 00:00:00', '2026-12-31 00:00:00' from n"));
    }
    ConsoleDialogs dialogs;
    AppPaths paths;
    paths.dataDir = dir.path();
    paths.workDir = dir.path();
    for (auto _ : state) {
        prepareDatabaseFiles(paths);
        TFGlobal global(paths, dialogs);
        if (startWork(global) != StartResult::Working)
            state.SkipWithError("the start failed");
        benchmark::DoNotOptimize(global.FDTCenikSort.recordCount());
    }
}
BENCHMARK(BM_StartWithLargePriceList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
