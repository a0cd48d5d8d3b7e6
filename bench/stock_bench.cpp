// The stock rebuild of a synthetic year, of four years' worth of data and of
// ten times that, against a set-based reference in SQLite: one INSERT INTO ... SELECT ...
// GROUP BY per contribution kind, without merging across kinds or naming.
#include "data/database.h"
#include "stock/obnovstav.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace kmenak;

namespace {

const char* const kReference = R"(
delete from Stav;
insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, Vykon, DruhPohybu,
                  Mnozstvi, Potvrzeno)
  select v.ID_Podnik, v.ID_Zavod, v.ID_Stredisko, v.ID_Usek, coalesce(v.IdSklad,0), coalesce(v.ID_Lokalita,0), d.Rok,
         v.Sortiment, v.Vykon, v.DruhPohybu,
         sum(case when v.DruhPohybu in (1,5) then v.Mnozstvi else -v.Mnozstvi end), d.Razitko is not null
  from Vykon v join VyrobniList d using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where d.Razitko is not null and v.DruhPohybu in (1,2,4,5,14)
  group by 1,2,3,4,5,6,7,8,9,10;
insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, Vykon, DruhPohybu,
                  Mnozstvi, Potvrzeno)
  select v.ID_Podnik, v.ID_Zavod, v.ID_Stredisko, v.ID_Usek, 0, coalesce(v.ID_Lokalita_Cil,0), d.Rok, v.Sortiment,
         v.Vykon, v.DruhPohybu, sum(v.Mnozstvi), 1
  from Vykon v join VyrobniList d using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where d.Razitko is not null and v.DruhPohybu=2
  group by 1,2,3,4,5,6,7,8,9,10;
insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, Vykon, DruhPohybu,
                  Mnozstvi)
  select n.ID_Podnik, n.ID_Zavod, n.ID_Stredisko, n.ID_Usek,
         case when n.ID_Usek=0 then n.Dodavatel_ID_Sklad else 0 end,
         case when n.ID_Usek=0 then 0 else n.Dodavatel_ID_Sklad end,
         n.Rok, l.Sortiment, n.Vykon, n.DruhPohybu, -sum(l.Mnozstvi)
  from Dodavka l join DodaciList n using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where n.Razitko is not null and n.DruhPohybu=3
  group by 1,2,3,4,5,6,7,8,9,10;
insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, Rok, Sortiment, Vykon, DruhPohybu, Mnozstvi)
  select n.ID_Podnik, n.Odberatel_ID_Zavod, n.Odberatel_ID_Stredisko, n.Odberatel_ID_Usek, n.Odberatel_ID_Sklad,
         n.Rok, l.Sortiment, n.Vykon, n.DruhPohybu, sum(l.Mnozstvi)
  from Dodavka l join DodaciList n using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where n.Razitko is not null and n.DruhPohybu=3 and n.Odberatel_ID_Sklad<>0
  group by n.ID_Podnik, n.Odberatel_ID_Sklad, n.Rok, l.Sortiment, n.Vykon, n.DruhPohybu;
insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita_Ext, Rok, Sortiment, Vykon, DruhPohybu,
                  Mnozstvi)
  select n.ID_Podnik, n.ID_Zavod, n.ID_Stredisko, n.ID_Usek, n.ID_ExterniSklad, n.Rok, l.Sortiment, n.Vykon,
         n.DruhPohybu, sum(l.Mnozstvi)
  from Dodavka l join DodaciList n using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where n.Razitko is not null and n.DruhPohybu=10
  group by 1,2,3,4,5,6,7,8,9;
insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, Vykon, DruhPohybu,
                  Mnozstvi)
  select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, coalesce(ID_Sklad,0), coalesce(ID_Lokalita,0), Rok, Sortiment,
         0, 0, sum(Mnozstvi)
  from Stav0 group by 1,2,3,4,5,6,7,8;
)";

// One generated database per size, made once.
Database& demo(DemoSize size)
{
    // When a bench server is set, the shared demo app's connection is used, and nothing is opened
    // or seeded here.
    if (!bench::benchServer().isEmpty())
        return bench::sharedDemoApp(size).global->FDConnectionKmenak;
    // Otherwise there is one connection per size, opened once and kept until exit.
    static std::map<DemoSize, std::unique_ptr<Database>> open;
    auto& db = open[size];
    if (!db) {
        db = std::make_unique<Database>();
        db->open(bench::demoStockFile(size));
        ObnovStav(*db, true); // seeds the opening state once
    }
    return *db;
}

// Each iteration rebuilds Stav from the documents of the chosen size.
void BM_ObnovStav(benchmark::State& state)
{
    Database& db = demo(static_cast<DemoSize>(state.range(0)));
    for (auto _ : state)
        ObnovStav(db, true);
    // Counted after the loop, so rows is the size of the Stav that the last rebuild left.
    state.counters["rows"] = double(db.scalar(QStringLiteral("select count(*) from Stav")).toLongLong());
}
BENCHMARK(BM_ObnovStav)
    ->Arg(int(DemoSize::Year))
    ->Arg(int(DemoSize::Large))
    ->Arg(int(DemoSize::XLarge))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Runs kReference on the same connection. Because kReference begins by deleting Stav, each
// iteration replaces the table, and the two benchmarks overwrite each other's result.
void BM_SetBasedReference(benchmark::State& state)
{
    Database& db = demo(static_cast<DemoSize>(state.range(0)));
    for (auto _ : state) {
        // One transaction per iteration, committed at its end.
        Transaction tx(db);
        // In kReference, production records whose header has a Razitko add kinds 1 and 5 and
        // subtract kinds 2, 4 and 14 at ID_Lokalita. Kind 2 is then added again at
        // ID_Lokalita_Cil, so a record of 3 with kind 2 gives -3 at its locality and +3 at its
        // target. Delivery notes of kind 3 subtract Dodavatel_ID_Sklad, as ID_Sklad when ID_Usek
        // is 0 and as ID_Lokalita otherwise, and add at a non-zero Odberatel_ID_Sklad. Kind 10
        // goes to ID_Lokalita_Ext, and Stav0 is appended with Vykon and DruhPohybu 0.
        db.exec(QString::fromUtf8(kReference));
        tx.commit();
    }
}
BENCHMARK(BM_SetBasedReference)
    ->Arg(int(DemoSize::Year))
    ->Arg(int(DemoSize::Large))
    ->Arg(int(DemoSize::XLarge))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
