// A production document of 2,000 records and a delivery note of 500 lines
// on the year and large demos: loaded into the working tables, saved and
// confirmed with the stock kept current, as the screens and the command line
// do it; a full rebuild alone; and the same header and rows inserted by the
// sqlite3 shell in one transaction. Each document goes to the next section
// with localities, so that the ledger stays the year it is and no section's
// groups pile up the benchmark's own documents.
#include "app/deliverynote.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QProcess>

#include <map>
#include <memory>

using namespace kmenak;

namespace {

// Records per production document; the constructor numbers them 1 to 2,000 in Zaznam, and each
// shell iteration writes the same number of Vykon rows.
constexpr int kRecords = 2000;

// Lines per delivery note, numbered 1 to 500 in ID_Dodavka; the note benchmarks reuse the same
// list on every iteration.
constexpr int kLines = 500;

// Holds everything a save iteration needs for one demo size: the app, the document and note
// objects bound to its global, the prepared record and line maps, the customer and the cursor over
// sections. Between iterations only the records' ID_Lokalita changes, through moveOn.
struct SaveApp {
    bench::DemoApp app;
    // Members are initialised in declaration order, so document and note must stay below app,
    // because both are built from *app.global.
    ProductionDocument document{*app.global};
    DeliveryNote note{*app.global};
    QList<QVariantMap> records;
    QList<QVariantMap> lines;
    QVariant customer;
    // The sections with localities (ID_Zavod, ID_Stredisko, ID_Usek and the
    // first locality), and the one written to next.
    QList<QVariantList> sections;
    // Index of the section moveOn picks next; it only grows and is taken modulo the section count,
    // so sections are reused round and round.
    qsizetype next = 0;

    explicit SaveApp(DemoSize size) : app(size)
    {
        TFGlobal& g = *app.global;
        // A full rebuild before the first save, so every benchmark of this size starts from a
        // stock built over the demo data.
        g.services().stock.forceObnovStav();
        // One row per section: grouping by the three ids and taking min(ID_Lokalita) gives each
        // section a single locality, and the ordering keeps the sequence moveOn walks the same
        // from run to run.
        Statement st = g.FDConnectionKmenak.prepare(QStringLiteral(
            "select ID_Zavod, ID_Stredisko, ID_Usek, min(ID_Lokalita) from Lokalita group by 1, 2, 3 order by 1, 2, 3"));
        while (st.step())
            sections.append({st.value(0), st.value(1), st.value(2), st.value(3)});
        // Places the chain on the first section before any benchmark runs and leaves next at 1.
        moveOn();
        // Seven assortments of the price list.
        QList<qint64> assortments;
        // The records and lines take assortment i % 7, so record 1 takes assortments[1], record 7
        // takes assortments[0] and record 8 takes assortments[1] again.
        Statement codes = g.FDConnectionKmenak.prepare(QStringLiteral("select Kod from CenikSortimentu order by Kod limit 7"));
        while (codes.step())
            assortments.append(codes.int64(0));
        // Mnozstvi cycles with period 13 between 0.5 and 12.5: record 1 gets 1.5, record 12 gets
        // 12.5 and record 13 gets 0.5.
        for (int i = 1; i <= kRecords; ++i)
            records.append({{QStringLiteral("Zaznam"), i},
                            {QStringLiteral("PopisCinnosti"), QStringLiteral("Těžba")},
                            {QStringLiteral("DruhPohybu"), 1},
                            {QStringLiteral("Vykon"), 111},
                            {QStringLiteral("Podvykon"), 1110101},
                            {QStringLiteral("Sortiment"), assortments[i % 7]},
                            {QStringLiteral("Mnozstvi"), 0.5 + i % 13},
                            {QStringLiteral("MnozstviPrm"), 1.0}});
        // Same quantity cycle as the records; CenaF runs from 1200 to 1204 with period 5, so the
        // third line costs 1203.0 and the fifth costs 1200.0.
        for (int i = 1; i <= kLines; ++i)
            lines.append({{QStringLiteral("ID_Dodavka"), i},
                          {QStringLiteral("Vlhkost"), 2},
                          {QStringLiteral("Sortiment"), assortments[i % 7]},
                          {QStringLiteral("Mnozstvi"), 0.5 + i % 13},
                          {QStringLiteral("MnozstviPrm"), 1.0},
                          {QStringLiteral("CenaF"), 1200.0 + i % 5}});
        // The smallest warehouse id under 90000000, used as Odberatel_ID_Sklad of every note that
        // the save and shell benchmarks make.
        customer = g.FDConnectionKmenak.scalar(QStringLiteral("select min(ID_Sklad) from Sklady where ID_Sklad<90000000"));
    }

    // The next section becomes the current one; the records are placed at
    // its first locality.
    void moveOn()
    {
        TFGlobal& g = *app.global;
        // next is increased before the modulo is applied: with 20 sections, the 21st call takes
        // section 0 again.
        const QVariantList& s = sections[next++ % sections.size()];
        // The chain is moved in its own order, ID_Zavod, then ID_Stredisko, then ID_Usek.
        g.FDTZavod.locate(QStringLiteral("ID_Zavod"), {s[0]});
        g.FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {s[1]});
        g.FDTUsek.locate(QStringLiteral("ID_Usek"), {s[2]});
        // Every record is moved to the new section's locality; lines carry no locality and stay as
        // they are.
        for (QVariantMap& r : records)
            r.insert(QStringLiteral("ID_Lokalita"), s[3]);
    }
};

// One SaveApp per benchmark argument, built on first use and kept in a function-local static map
// until exit, so all four benchmarks of a size share one database and one section cursor. The
// build happens before the timed loop of whichever benchmark asks first.
SaveApp& saveApp(const benchmark::State& state)
{
    static std::map<qint64, std::unique_ptr<SaveApp>> made;
    auto& app = made[state.range(0)];
    if (!app)
        app = std::make_unique<SaveApp>(static_cast<DemoSize>(state.range(0)));
    return *app;
}

// Every benchmark here runs on Year and Large. Real time is reported because the shell benchmarks
// spend their time in a child process, and this process's CPU time does not include it.
void onYearAndLarge(benchmark::internal::Benchmark* b)
{
    b->Arg(int(DemoSize::Year))->Arg(int(DemoSize::Large))->Unit(benchmark::kMillisecond)->UseRealTime();
}

void BM_ProductionSave(benchmark::State& state)
{
    SaveApp& y = saveApp(state);
    TFGlobal& g = *y.app.global;
    g.services().stock.ObnovStav(); // the stock current, whatever ran before
    for (auto _ : state) {
        // Switching the section and rewriting 2,000 maps is kept out of the timing.
        state.PauseTiming();
        y.moveOn();
        state.ResumeTiming();
        // A new document in the section moveOn just chose; its year is set before NaplnDataSet and
        // fillWorking run.
        g.services().documents.NovyVyrobniList();
        g.FDTVyrobniList.setValue(QStringLiteral("Rok"), 2024);
        y.document.NaplnDataSet();
        // No header fields come from the caller here; all 2,000 prepared records are passed as the
        // rows.
        y.document.fillWorking({}, y.records);
        // Saves with confirmation; any result but Confirmed marks the run as failed with this
        // message.
        if (y.document.ZapisDoklad(true) != ProductionDocument::SaveResult::Confirmed)
            state.SkipWithError("not confirmed");
    }
}
BENCHMARK(BM_ProductionSave)->Apply(onYearAndLarge);

void BM_FullRebuildAlone(benchmark::State& state)
{
    // Uses the same app as the save benchmarks, so any documents they saved on this size are part
    // of what each iteration rebuilds.
    TFGlobal& g = *saveApp(state).app.global;
    for (auto _ : state)
        g.services().stock.forceObnovStav();
}
BENCHMARK(BM_FullRebuildAlone)->Apply(onYearAndLarge);

void BM_ProductionInsertSqlite3Shell(benchmark::State& state)
{
    SaveApp& y = saveApp(state);
    TFGlobal& g = *y.app.global;
    // The shell opens the program's own database file.
    const QString path = g.FDConnectionKmenak.path();
    // Read once, so every shell document goes to the section the chain was on when the benchmark
    // started, unlike the save benchmarks, which move on each iteration.
    const QVariantList section = g.services().documents.currentSection();
    // Four comma-separated values, pasted as the first four items of each VALUES list.
    const QString unit = QStringLiteral("%1,%2,%3,%4")
                             .arg(section[0].toString(), section[1].toString(), section[2].toString(),
                                  section[3].toString());
    // The shell writes while the program holds the file: the program's
    // connection is idle between iterations.
    static qint64 number = 900000;
    for (auto _ : state) {
        state.PauseTiming();
        ++number;
        // arg fills %1 with the unit first and then both %2 with the number, so the header gets
        // ID_Doklad and Davka equal to the number, Rok 2024, Mesic 1, Oprava 0 and a Razitko.
        QString script = QStringLiteral("begin;\ninsert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, "
                                        "ID_Doklad, Rok, Mesic, Davka, Oprava, Razitko) values (%1,%2,2024,1,%2,0,"
                                        "'2024-01-31 10:00:00');\n")
                             .arg(unit)
                             .arg(number);
        // In the Vykon values, %3 is Zaznam, %4 ID_Lokalita, %5 Sortiment and %6 Mnozstvi; the
        // rest are fixed, with ID_Manipulace 0, Lokalita 1 and MnozstviPrm 1.0.
        for (const QVariantMap& r : y.records)
            script += QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                                     "PopisCinnosti, DruhPohybu, Vykon, Podvykon, ID_Manipulace, ID_Lokalita, "
                                     "Lokalita, Sortiment, Mnozstvi, MnozstviPrm) values (%1,%2,%3,'Těžba',1,111,"
                                     "1110101,0,%4,1,%5,%6,1.0);\n")
                          .arg(unit)
                          .arg(number)
                          .arg(r.value(QStringLiteral("Zaznam")).toInt())
                          .arg(r.value(QStringLiteral("ID_Lokalita")).toLongLong())
                          .arg(r.value(QStringLiteral("Sortiment")).toInt())
                          .arg(r.value(QStringLiteral("Mnozstvi")).toDouble());
        script += QStringLiteral("commit;\n");
        // The timing covers starting sqlite3, parsing the script and committing; building the
        // script is not timed.
        state.ResumeTiming();
        QProcess shell;
        // sqlite3 reads the script from standard input; closing the write channel gives it end of
        // input, so it exits after the commit.
        shell.start(QStringLiteral("sqlite3"), {path});
        shell.write(script.toUtf8());
        shell.closeWriteChannel();
        // waitForFinished gives up after its default 30 seconds; a timeout or a non-zero exit
        // reports the shell's standard error and ends the loop.
        if (!shell.waitForFinished() || shell.exitCode() != 0) {
            state.SkipWithError(shell.readAllStandardError().constData());
            break;
        }
    }
}
BENCHMARK(BM_ProductionInsertSqlite3Shell)->Apply(onYearAndLarge);

void BM_NoteSave(benchmark::State& state)
{
    SaveApp& y = saveApp(state);
    TFGlobal& g = *y.app.global;
    g.services().stock.ObnovStav(); // the stock current, whatever ran before
    for (auto _ : state) {
        state.PauseTiming();
        y.moveOn();
        state.ResumeTiming();
        // A new note in the section moveOn just chose.
        g.services().documents.NovyDodaciList();
        y.note.NaplnDodList();
        // The customer is the only header field given; the 500 prepared lines go in as the rows.
        y.note.fillWorking({{QStringLiteral("Odberatel_ID_Sklad"), y.customer}}, y.lines);
        if (y.note.ZapisDodList(true) != SaveResult::Confirmed)
            state.SkipWithError("not confirmed");
    }
}
BENCHMARK(BM_NoteSave)->Apply(onYearAndLarge);

void BM_NoteInsertSqlite3Shell(benchmark::State& state)
{
    SaveApp& y = saveApp(state);
    TFGlobal& g = *y.app.global;
    const QVariantList section = g.services().documents.currentSection();
    const QString unit = QStringLiteral("%1,%2,%3,%4")
                             .arg(section[0].toString(), section[1].toString(), section[2].toString(),
                                  section[3].toString());
    static qint64 number = 900000;
    for (auto _ : state) {
        state.PauseTiming();
        ++number;
        // The header columns are the unit, then ID_Doklad and Davka both set to the number, Rok
        // 2024, Mesic 1, DruhPohybu 3, Vykon 131, Podvykon 1, Dodavatel_ID_Sklad 1,
        // Odberatel_ID_Sklad set to the customer, DPH 1, Oprava 0 and a Razitko.
        QString script = QStringLiteral("begin;\ninsert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, "
                                        "ID_Doklad, Davka, Rok, Mesic, DruhPohybu, Vykon, Podvykon, Dodavatel_ID_Sklad, "
                                        "Odberatel_ID_Sklad, DPH, Oprava, Razitko) values (%1,%2,%2,2024,1,3,131,1,1,%3,"
                                        "1,0,'2024-01-31 10:00:00');\n")
                             .arg(unit)
                             .arg(number)
                             .arg(y.customer.toLongLong());
        // Each line fills ID_Dodavka, Sortiment, Mnozstvi and CenaF from its map; Vlhkost 2 and
        // MnozstviPrm 1.0 are the same on every line.
        for (const QVariantMap& l : y.lines)
            script += QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, "
                                     "ID_Dodavka, Vlhkost, Sortiment, Mnozstvi, MnozstviPrm, CenaF) values "
                                     "(%1,%2,%3,2,%4,%5,1.0,%6);\n")
                          .arg(unit)
                          .arg(number)
                          .arg(l.value(QStringLiteral("ID_Dodavka")).toInt())
                          .arg(l.value(QStringLiteral("Sortiment")).toInt())
                          .arg(l.value(QStringLiteral("Mnozstvi")).toDouble())
                          .arg(l.value(QStringLiteral("CenaF")).toDouble());
        script += QStringLiteral("commit;\n");
        state.ResumeTiming();
        QProcess shell;
        shell.start(QStringLiteral("sqlite3"), {g.FDConnectionKmenak.path()});
        shell.write(script.toUtf8());
        shell.closeWriteChannel();
        if (!shell.waitForFinished() || shell.exitCode() != 0) {
            state.SkipWithError(shell.readAllStandardError().constData());
            break;
        }
    }
}
BENCHMARK(BM_NoteInsertSqlite3Shell)->Apply(onYearAndLarge);

} // namespace
