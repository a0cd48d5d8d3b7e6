/*
 * Computes the fifteen indicators of the Les 1-01 report, each a single SQL sum, and writes them
 * to an Excel workbook. Each Indicator pairs a label with a query template whose %1 receives its
 * condition. When only confirmed documents count and the indicator follows that switch, a stamp
 * condition is added. les101 runs the indicators in table order and then combines two of them by
 * position.
 */
#include "reports/les101.h"

#include "base/dialogs.h"
#include "data/database.h"
#include "reports/les101excel.h"

namespace kmenak {

namespace {

// Lines of the notes with the kind of the supplying locality of the note's
// section (empty for an expedition warehouse).
const char* const kSales = R"(with p as (select DodaciList.Odberatel_ID_Sklad, Dodavka.ID_Dodavka, Dodavka.Sortiment,
  Dodavka.Mnozstvi, DodaciList.Dodavatel_ID_Sklad, DodaciList.DruhPohybu, Lokalita.Lokalita DruhLokality,
  DodaciList.Razitko
from DodaciList
left join Dodavka on Dodavka.ID_Podnik=DodaciList.ID_Podnik and Dodavka.ID_Zavod=DodaciList.ID_Zavod
  and Dodavka.ID_Stredisko=DodaciList.ID_Stredisko and Dodavka.ID_Usek=DodaciList.ID_Usek
  and Dodavka.ID_Doklad=DodaciList.ID_Doklad
left join Lokalita on Lokalita.ID_Podnik=DodaciList.ID_Podnik and Lokalita.ID_Zavod=DodaciList.ID_Zavod
  and Lokalita.ID_Stredisko=DodaciList.ID_Stredisko and Lokalita.ID_Usek=DodaciList.ID_Usek
  and DodaciList.Dodavatel_ID_Sklad=Lokalita.ID_Lokalita)
select sum(Mnozstvi) from p where %1)";

// Production records with their document's stamp.
const char* const kRecords = R"(select sum(Vykon.Mnozstvi) from Vykon
left join VyrobniList on VyrobniList.ID_Podnik=Vykon.ID_Podnik and VyrobniList.ID_Zavod=Vykon.ID_Zavod
  and VyrobniList.ID_Stredisko=Vykon.ID_Stredisko and VyrobniList.ID_Usek=Vykon.ID_Usek
  and VyrobniList.ID_Doklad=Vykon.ID_Doklad
where %1)";

// Coniferous wood felled and not hauled away: felling of merchantable wood
// (sub-performances 2 to 13), receipts from manipulation, less the notes
// whose wood leaves the enterprise's own places (not purchases: their wood
// comes in), issues to manipulation and wood left to rot.
const char* const kUnsold = R"(with Les101_8 as (
select Vykon.Sortiment, Vykon.Mnozstvi, VyrobniList.Razitko from Vykon
  left join VyrobniList on VyrobniList.ID_Podnik=Vykon.ID_Podnik and VyrobniList.ID_Zavod=Vykon.ID_Zavod
    and VyrobniList.ID_Stredisko=Vykon.ID_Stredisko and VyrobniList.ID_Usek=Vykon.ID_Usek
    and VyrobniList.ID_Doklad=Vykon.ID_Doklad
  where Vykon.DruhPohybu=1 and (Vykon.Podvykon % 10000) / 100 between 2 and 13
union all
select Dodavka.Sortiment, -Dodavka.Mnozstvi, DodaciList.Razitko from Dodavka
  left join DodaciList on DodaciList.ID_Podnik=Dodavka.ID_Podnik and DodaciList.ID_Zavod=Dodavka.ID_Zavod
    and DodaciList.ID_Stredisko=Dodavka.ID_Stredisko and DodaciList.ID_Usek=Dodavka.ID_Usek
    and DodaciList.ID_Doklad=Dodavka.ID_Doklad
  where DodaciList.Odberatel_ID_Sklad<90000000 and coalesce(DodaciList.DruhPohybu,0)<>10
union all
select Vykon.Sortiment, case Vykon.DruhPohybu when 5 then Vykon.Mnozstvi else -Vykon.Mnozstvi end, VyrobniList.Razitko
  from Vykon
  left join VyrobniList on VyrobniList.ID_Podnik=Vykon.ID_Podnik and VyrobniList.ID_Zavod=Vykon.ID_Zavod
    and VyrobniList.ID_Stredisko=Vykon.ID_Stredisko and VyrobniList.ID_Usek=Vykon.ID_Usek
    and VyrobniList.ID_Doklad=Vykon.ID_Doklad
  where Vykon.DruhPohybu in (4,5,12))
select sum(Les101_8.Mnozstvi) from Les101_8 left join CenikSortimentu on Les101_8.Sortiment=CenikSortimentu.Kod
where CenikSortimentu.Jehl_druh=1%1)";

// sql points to one of the three templates above, and condition fills its %1. followsSwitch false
// makes an indicator count unstamped documents even when only confirmed ones are asked for.
struct Indicator {
    const char* ukazatel;
    const char* sql;
    const char* condition;
    bool followsSwitch;
};

// The order matters: les101 adds entry 13 (Odvoz dříví) into entry 14 (Realizace dříví) by index.
// Customer warehouses are 1 to 89999999. In the sub-performance test, Podvykon 10512 gives 10512 %
// 10000 = 512, and 512 / 100 = 5, which falls within 4 to 11.
const Indicator kIndicators[] = {
    {"Prodej dřeva celkem", kSales, "Odberatel_ID_Sklad between 1 and 89999999", true},
    {"v tom na P (na stojato)", kSales, "Odberatel_ID_Sklad between 1 and 89999999 and DruhLokality=6", true},
    {"v tom u P", kSales, "Odberatel_ID_Sklad between 1 and 89999999 and DruhLokality=1", true},
    {"v tom na OM", kSales, "Odberatel_ID_Sklad between 1 and 89999999 and DruhLokality in (2,5)", true},
    {"v tom na ES", kSales, "Odberatel_ID_Sklad between 1 and 89999999 and Dodavatel_ID_Sklad>90000000", true},
    {"Těžba dřeva z obhospodařovaných lesů celkem", kRecords, "Vykon.Vykon in (111,112,124) and Vykon.DruhPohybu=1", true},
    {"z toho nahodilá těžba", kRecords,
     "Vykon.Vykon in (111,112,124) and Vykon.DruhPohybu=1 and (Vykon.Podvykon % 10000) / 100 between 4 and 11", true},
    {"z toho neprodané jehličnaté na P, OM, ES", kUnsold, "", true},
    {"z toho ponecháno v lese", kRecords, "Vykon.DruhPohybu=12", false},
    {"Těžba dřeva harvestory", kRecords, "Vykon.Vykon=124 and Vykon.DruhPohybu=1", true},
    {"Přibližování dříví vyvážecími soupravami", kRecords, "Vykon.Vykon=124 and Vykon.DruhPohybu=2", true},
    {"Těžba dřeva", kRecords, "Vykon.Vykon in (111,112,124) and Vykon.DruhPohybu=1", true},
    {"Přibližování dříví", kRecords, "Vykon.Vykon in (121,122,124) and Vykon.DruhPohybu=2", false},
    {"Odvoz dříví", kSales, "Odberatel_ID_Sklad between 1 and 89999999 and coalesce(DruhLokality,0)<>6", true},
    {"Realizace dříví", kSales, "DruhPohybu=13", true},
};

QString statement(const Indicator& i, bool confirmedOnly)
{
    // Every template's source rows carry Razitko, so the stamp condition fits any of them.
    const QString stamped = confirmedOnly && i.followsSwitch ? QStringLiteral(" and Razitko is not null") : QString();
    // This is a pointer comparison, so only entries using the kUnsold constant itself take this
    // path. Its %1 follows a fixed Jehl_druh=1, so only the stamp part, with its leading " and",
    // is inserted.
    if (i.sql == kUnsold)
        return QString::fromUtf8(i.sql).arg(stamped);
    return QString::fromUtf8(i.sql).arg(QString::fromUtf8(i.condition) + stamped);
}

} // namespace

QStringList les101Statements(bool confirmedOnly)
{
    QStringList list;
    for (const Indicator& i : kIndicators)
        list.append(statement(i, confirmedOnly));
    return list;
}

QList<Les101Row> les101(Database& stock, bool confirmedOnly)
{
    QList<Les101Row> rows;
    for (const Indicator& i : kIndicators)
        rows.append({QString::fromUtf8(i.ukazatel), stock.scalar(statement(i, confirmedOnly)).toDouble()});
    // "Realizace dříví" is the own consumption and the haulage together.
    rows[14].mnozstvi += rows[13].mnozstvi;
    return rows;
}

void Les101Excel(const QList<Les101Row>& rows, const QString& file)
{
    QList<double> amounts;
    for (const Les101Row& row : rows)
        amounts.append(row.mnozstvi);
    // Only the amounts are passed, in row order, to the overload declared in les101excel.h.
    Les101Excel(amounts, file);
}

bool saveLes101Workbook(Dialogs& dialogs, const QList<Les101Row>& rows, const QString& folder)
{
    const QString file = saveFileAsking(
        dialogs, {folder, proposedLes101FileName(), QStringLiteral("Excel|*.xls|All|*.*"), QStringLiteral("xls")});
    if (file.isEmpty())
        return false;
    Les101Excel(rows, file);
    // The saved path is shown relative to folder.
    dialogs.status(QStringLiteral("Výkaz Les 1-01 uložen do %1").arg(shownPath(file, {folder})));
    return true;
}

} // namespace kmenak
