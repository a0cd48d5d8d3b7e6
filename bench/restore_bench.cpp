// Restore of a database holding a year of documents, against copying the
// same tables with INSERT INTO ... SELECT in the sqlite3 shell.
#include "app/services.h"
#include "bench_support.h"
#include "data/databasefiles.h"
#include "data/database.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kmenak;

namespace {

// About a year of a large enterprise: 2,000 production documents with 50,000
// records, 5,000 delivery notes with 20,000 lines.
const char* const kYear = R"(
insert into Podnik (ID_podnik, Nazev) values (1, 'Lesy');
with recursive z(i) as (select 1 union all select i+1 from z where i<4)
  insert into Zavod select 1, i, 'Závod ' || i, null from z;
with recursive s(i) as (select 1 union all select i+1 from s where i<20)
  insert into Stredisko select 1, (i-1)/5+1, i, null, 'Polesí ' || i, null from s;
with recursive u(i) as (select 1 union all select i+1 from u where i<100)
  insert into Usek select 1, (i-1)/25+1, (i-1)/5+1, i, 'Úsek ' || i, null from u;
insert into Lokalita select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, 1, 1, null, 'P', null, null from Usek;
with recursive d(i) as (select 1 union all select i+1 from d where i<2000)
  insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Davka, Razitko)
  select 1, ((i-1)%100)/25+1, ((i-1)%100)/5+1, (i-1)%100+1, (i-1)/100+1, 2024, (i%12)+1, i,
         '2024-06-01 10:00:00' from d;
with recursive r(i) as (select 0 union all select i+1 from r where i<49999)
  insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, PopisCinnosti, DruhPohybu,
                     Vykon, Podvykon, ID_Lokalita, Lokalita, Drevina, Mnozstvi, MnozstviPrm, Sortiment)
  select 1, ((i/25)%100)/25+1, ((i/25)%100)/5+1, (i/25)%100+1, (i/25)/100+1, i%25+1, 'těžba', 1, 111,
         1111201, 1, 1, 1, 1.25 + (i%40), 0, 101 from r;
with recursive d(i) as (select 1 union all select i+1 from d where i<5000)
  insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, Dodavatel_ID_Sklad,
                          Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, Vykon, Podvykon, DPH)
  select 1, ((i-1)%100)/25+1, ((i-1)%100)/5+1, (i-1)%100+1, (i-1)/100+1, i, 1, 45678901, 2024, (i%12)+1,
         3, 131, 1, 1 from d;
with recursive r(i) as (select 0 union all select i+1 from r where i<19999)
  insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Pohyb, Vlhkost,
                       Sortiment, Mnozstvi, MnozstviPrm, CenaF)
  select 1, ((i/4)%100)/25+1, ((i/4)%100)/5+1, (i/4)%100+1, (i/4)/100+1, i%4+1, 3, 2, 101,
         2.5 + (i%30), 0, 1300 from r;
)";

// Builds once a stock file holding the kYear data, in a temporary directory removed when the
// object is destroyed at exit, together with the list of tables the shell benchmark copies.
struct Year {
    QTemporaryDir dir;
    QString source;
    QStringList tables;
    Year()
    {
        source = QDir(dir.path()).filePath(QStringLiteral("rok.sl3"));
        // kYear only inserts, so its tables must already exist in the file the template writes.
        writeStockTemplate(source);
        Database db;
        db.open(source);
        // All inserts run in one transaction and are kept only on commit.
        Transaction tx(db);
        db.exec(QString::fromUtf8(kYear));
        tx.commit();
        // Every table except DBVerze goes into the copy list.
        for (const QString& t : tableNames(db))
            if (t != QLatin1String("DBVerze"))
                tables.append(t);
    }
};

// Built on the first call and kept until exit; BM_Obnova first calls it inside its loop, while
// BM_Sqlite3ShellInsertSelect calls it before the loop.
Year& year()
{
    static Year y;
    return y;
}

void BM_Obnova(benchmark::State& state)
{
    // A freshly started app for each run; working is false when the start did not succeed.
    bench::StartedApp app;
    TFGlobal& global = *app.global;
    if (!app.working)
        state.SkipWithError("start failed");
    for (auto _ : state) {
        // Each iteration restores the same source file into the running app; a false result marks
        // the run as failed.
        if (!global.services().maintenance.Obnova(year().source))
            state.SkipWithError("restore failed");
    }
}
BENCHMARK(BM_Obnova)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Sqlite3ShellInsertSelect(benchmark::State& state)
{
    // The target lives in a directory that is removed when the benchmark returns.
    QTemporaryDir dir;
    const QString target = QDir(dir.path()).filePath(QStringLiteral("Kmenak.sl3"));
    // The source is attached as obnova and all copies run in one transaction; %1 fills both table
    // names, as in insert into main.Vykon select * from obnova.Vykon.
    QString script = QStringLiteral("attach database '%1' as obnova;\nbegin;\n").arg(year().source);
    for (const QString& t : year().tables)
        script += QStringLiteral("insert into main.%1 select * from obnova.%1;\n").arg(t);
    script += QStringLiteral("commit;\n");
    for (auto _ : state) {
        // The template is written again on every iteration, inside the timing, before the shell
        // copies into it.
        writeStockTemplate(target);
        QProcess shell;
        // sqlite3 opens the target and reads the script from standard input; closing the write
        // channel lets it finish.
        shell.start(QStringLiteral("sqlite3"), {target});
        shell.write(script.toUtf8());
        shell.closeWriteChannel();
        if (!shell.waitForFinished() || shell.exitCode() != 0)
            state.SkipWithError("sqlite3 shell failed");
    }
}
BENCHMARK(BM_Sqlite3ShellInsertSelect)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
