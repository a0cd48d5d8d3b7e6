/*
 * Builds the SQL texts for the stock reports and the stock rebuild from two shared with-clauses:
 * the production records (Vyroba) and the delivery lines (d). Each with-clause carries a
 * commented-out "--filter" line. Group queries sum these records per key and confirmed flag.
 * Report queries then join locality, stand, assortment and warehouse names to the groups. Each
 * public text is built once on its first call and kept in a function-local static. The section and
 * confirmed-only variants copy such a text and rewrite the "--filter" line, so that line must stay
 * in kVyroba and kOdvoz exactly as written.
 */
#include "stock/stockqueries.h"

namespace kmenak {

namespace {

// The production records; shared by the production source and the
// manipulation differences. The names and stands of the localities are
// joined to the groups, not to every record: the same rows, less work.
const char* const kVyroba = R"(with Vyroba as (
  select VyrobniList.ID_Podnik, VyrobniList.ID_Zavod, VyrobniList.ID_stredisko, VyrobniList.ID_usek,
    Vykon.ID_Lokalita, Vykon.ID_Lokalita_Cil, Vykon.IdSklad, VyrobniList.Rok, VyrobniList.Mesic,
    VyrobniList.Razitko, case when VyrobniList.Razitko is not null then 1 else 0 end potvrzeno,
    Vykon.Vykon, Vykon.DruhPohybu, Vykon.Sortiment, Vykon.mnozstvi, Vykon.rowid VykonId,
    case when Vykon.DruhPohybu=4 then mnozstvi end VydejMan,
    case when Vykon.DruhPohybu=5 then mnozstvi end PrijemMan
  from VyrobniList
  left join Vykon on Vykon.ID_Podnik=VyrobniList.ID_Podnik and Vykon.ID_Zavod=VyrobniList.ID_Zavod
    and Vykon.ID_Stredisko=VyrobniList.ID_Stredisko and Vykon.ID_Usek=VyrobniList.ID_Usek
    and Vykon.ID_Doklad=VyrobniList.ID_Doklad
  --filter  where razitko is not null
)
)";

// A locality of the group's section (alias l) and its stand (alias e).
QString localityJoin(const QString& l, const QString& e, const QString& column)
{
    // Works only inside a query that names its group subquery g. %1 aliases the Lokalita joined on
    // g's section and on g's column %3, and %2 aliases its LhpEtaz. For example, ("cil_lokalita",
    // "cil_etaz", "ID_Lokalita_Cil") names the target locality. Both joins are left joins, so a
    // group without a locality keeps its row with null names.
    return QStringLiteral("left join Lokalita %1 on %1.ID_Podnik=g.ID_Podnik and %1.ID_Zavod=g.ID_Zavod\n"
                          "  and %1.ID_Stredisko=g.ID_Stredisko and %1.ID_Usek=g.ID_Usek and %1.ID_Lokalita=g.%3\n"
                          "left join LhpEtaz %2 on %1.IdEtaz=%2.IdEtaz\n")
        .arg(l, e, column);
}

QString standText(const QString& e)
{
    // The compartment is cast to text and then concatenated with part, stand and storey. In SQL,
    // || with a null operand yields null, so one missing part makes the whole stand null.
    return QStringLiteral("cast(%1.ODD as text)||%1.DIL||%1.POR||%1.ETAZ").arg(e);
}

// Grouped by potvrzeno rather than by the stamp, and max(Razitko) shows the latest stamp of the
// group. count(VykonId) counts only non-null record ids. A header with no records therefore forms
// a group with zaznamu 0 and a null sum(mnozstvi). The text is left open after the group by, so
// callers can append a having or an order by.
const char* const kVyrobaGroups = R"(select ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, ID_Lokalita_Cil, IdSklad,
    Rok, max(Razitko) Razitko, potvrzeno, Vykon, DruhPohybu, Sortiment, sum(mnozstvi) mnozstvi, count(VykonId) zaznamu
  from Vyroba
  group by ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, ID_Lokalita_Cil, IdSklad, Vykon,
    DruhPohybu, Sortiment, Rok, potvrzeno
)";

// The name of an assortment and of a warehouse beside their numbers.
const QString kSortimentJoin = QStringLiteral("left join CenikSortimentu on CenikSortimentu.Kod=%1.Sortiment\n");
// %1 is the alias and %2 the column expression holding the warehouse number. kSortimentJoin has no
// alias, so a query can use it only once.
const QString kSkladJoin = QStringLiteral("left join Sklady %1 on %1.ID_Sklad=%2\n");

// Production groups with names for the report. The group subquery drops groups whose sum is null,
// which are headers without records because Vykon is left-joined. Names are then joined once per
// group.
QString vyrobaPVS()
{
    // The .arg fills only the two stand expressions of the select list; the appended pieces are
    // already complete text. The order by mirrors productionGroups, so the report lists groups in
    // the same key order as the rebuild reads them.
    return QString::fromUtf8(kVyroba)
        + QStringLiteral("select g.ID_Podnik, g.ID_Zavod, g.ID_stredisko, g.ID_usek, g.ID_Lokalita, lokalita.nazev Lokalita,\n"
                         "  %1 Etaz, g.ID_Lokalita_Cil, cil_lokalita.nazev Lokalita_Cil, %2 Etaz_Cil, g.IdSklad,\n"
                         "  g.Rok, g.Razitko, g.potvrzeno, g.Vykon, g.DruhPohybu, g.Sortiment,\n"
                         "  CenikSortimentu.Popis NazevSortimentu, g.mnozstvi\n"
                         "from (")
              .arg(standText(QStringLiteral("LhpEtaz")), standText(QStringLiteral("cil_etaz")))
        + QString::fromUtf8(kVyrobaGroups) + QStringLiteral("  having sum(mnozstvi) is not null\n) g\n")
        + localityJoin(QStringLiteral("lokalita"), QStringLiteral("LhpEtaz"), QStringLiteral("ID_Lokalita"))
        + localityJoin(QStringLiteral("cil_lokalita"), QStringLiteral("cil_etaz"), QStringLiteral("ID_Lokalita_Cil"))
        + kSortimentJoin.arg(QStringLiteral("g"))
        + QStringLiteral("order by g.ID_Podnik, g.ID_Zavod, g.ID_stredisko, g.ID_usek, g.ID_Lokalita nulls first,\n"
                         "  g.ID_Lokalita_Cil nulls first, g.IdSklad nulls first, g.Vykon nulls first,\n"
                         "  g.DruhPohybu nulls first, g.Sortiment nulls first, g.Rok nulls first, g.potvrzeno\n");
}

// Grouped by the confirmed flag, not by the stamp itself: a superseded note
// and its correction (or an accepted note and its issuing note) then fall
// into one group and cancel, as production documents do. The latest stamp of
// the group is shown.
const char* const kOdvoz = R"(with d as (
  select Dodavka.ID_Podnik, Dodavka.ID_Zavod, Dodavka.ID_Stredisko, Dodavka.ID_Usek, Dodavka.ID_Doklad,
    Dodavka.ID_Dodavka, Dodavka.Sortiment, Dodavka.mnozstvi,
    DodaciList.DruhPohybu, DodaciList.Vykon, DodaciList.Podvykon, DodaciList.Dodavatel_ID_Sklad,
    DodaciList.Odberatel_ID_Zavod, DodaciList.Odberatel_ID_Stredisko, DodaciList.Odberatel_ID_Usek,
    DodaciList.Odberatel_ID_Sklad, DodaciList.ID_ExterniSklad, DodaciList.Rok, DodaciList.Mesic,
    DodaciList.Razitko, case when DodaciList.Razitko is not null then 1 else 0 end potvrzeno
  from Dodavka
  left join DodaciList on DodaciList.ID_Podnik=Dodavka.ID_Podnik and DodaciList.ID_Zavod=Dodavka.ID_Zavod
    and DodaciList.ID_Stredisko=Dodavka.ID_Stredisko and DodaciList.ID_Usek=Dodavka.ID_Usek
    and DodaciList.ID_Doklad=Dodavka.ID_Doklad
  --filter  where razitko is not null
)
)";

const char* const kOdvozGroups = R"(select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Dodavatel_ID_Sklad, Odberatel_ID_Zavod,
    Odberatel_ID_Stredisko, Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad, DruhPohybu, Vykon, Podvykon,
    Rok, Sortiment, max(Razitko) Razitko, potvrzeno, sum(mnozstvi) mnozstvi
  from d
  group by ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Dodavatel_ID_Sklad, Odberatel_ID_Zavod, Odberatel_ID_Stredisko,
    Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad, DruhPohybu, Vykon, Podvykon, Rok, Sortiment, potvrzeno
)";

// Delivery groups with names for the report. The supplier warehouse number Dodavatel_ID_Sklad is
// matched against a locality of the delivering section. The external warehouse is looked up in
// Lokalita_Ext, and the receiving warehouse's name comes from Sklady. Unlike the production
// report, no having clause filters out groups whose sum is null.
QString odvozPVS()
{
    return QString::fromUtf8(kOdvoz) + QStringLiteral(R"(select g.ID_podnik, g.ID_Zavod, g.ID_Stredisko, g.ID_Usek, g.Dodavatel_ID_Sklad, lokalita.nazev Lokalita,
  cast(LhpEtaz.ODD as text)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz, g.Odberatel_ID_Zavod,
  g.Odberatel_ID_Stredisko, g.Odberatel_ID_Usek, g.Odberatel_ID_Sklad, odberatel.Nazev NazevOdberatele, g.ID_ExterniSklad,
  Lokalita_Ext.ID_Dodavatel ExtLok_ID_Dodavatel, Lokalita_Ext.ICO ExtLok_ICO, Lokalita_Ext.Lokalita Ext_Lokalita,
  Lokalita_Ext.Nazev ExtLok_Nazev, Lokalita_Ext.Popis ExtLok_Popis, g.DruhPohybu, g.Vykon, g.Podvykon, g.Rok,
  g.Sortiment, CenikSortimentu.Popis NazevSortimentu, g.Razitko, g.potvrzeno, g.mnozstvi
from ()") + QString::fromUtf8(kOdvozGroups) + QStringLiteral(R"() g
left join Lokalita on Lokalita.ID_Podnik=g.ID_Podnik and Lokalita.ID_Zavod=g.ID_Zavod
  and Lokalita.ID_Stredisko=g.ID_Stredisko and Lokalita.ID_Usek=g.ID_Usek and g.Dodavatel_ID_Sklad=lokalita.ID_Lokalita
left join LhpEtaz on Lokalita.IdEtaz=LhpEtaz.IdEtaz
left join Lokalita_Ext on g.ID_ExterniSklad=Lokalita_Ext.ID_Lokalita
)") + kSkladJoin.arg(QStringLiteral("odberatel"), QStringLiteral("g.Odberatel_ID_Sklad"))
        + kSortimentJoin.arg(QStringLiteral("g"))
        + QStringLiteral("order by g.ID_Podnik, g.ID_Zavod, g.ID_Stredisko, g.ID_Usek, g.Dodavatel_ID_Sklad nulls first,\n"
                         "  g.Odberatel_ID_Zavod nulls first, g.Odberatel_ID_Stredisko nulls first,\n"
                         "  g.Odberatel_ID_Usek nulls first, g.Odberatel_ID_Sklad nulls first, g.ID_ExterniSklad nulls first,\n"
                         "  g.DruhPohybu nulls first, g.Vykon nulls first, g.Podvykon nulls first, g.Rok nulls first,\n"
                         "  g.Sortiment nulls first, g.potvrzeno\n");
}

// Manipulation differences per section, locality, warehouse, performance, year and month, read
// only from records of movement kinds 4 and 5. PrijemMan and VydejMan are null outside their own
// kind. A group holding only one of the two kinds therefore has one sum null, and its difference
// comes out null. The text has no order by.
QString manipulace()
{
    return QString::fromUtf8(kVyroba)
        + QStringLiteral("select g.ID_Podnik, g.ID_Zavod, g.ID_stredisko, g.ID_usek, g.ID_Lokalita, lokalita.nazev Lokalita,\n"
                         "  g.IdSklad, g.Vykon, g.Rok, g.Mesic, g.rozdilZfManipulace\n"
                         "from (select ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, IdSklad, Vykon, Rok, Mesic,\n"
                         "    sum(PrijemMan)-sum(VydejMan) rozdilZfManipulace\n"
                         "  from Vyroba\n"
                         "  where druhpohybu in (4,5)\n"
                         "  group by ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, IdSklad, Vykon, Rok, Mesic\n"
                         "  having sum(mnozstvi) is not null) g\n")
        + localityJoin(QStringLiteral("lokalita"), QStringLiteral("LhpEtaz"), QStringLiteral("ID_Lokalita"));
}

// Closing stock straight from Stav, summed per place, year, assortment, stand and confirmed flag.
// Lookup names use max because within one group they come from the same joined keys. Null keys
// sort first, so rows without a warehouse or locality lead their unit.
QString konStav()
{
    return QStringLiteral(R"(select Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita,
  Stav.Lokalita, Stav.ID_Lokalita_Ext, max(Lokalita_Ext.Nazev) Lokalita_Ext,
  cast(LhpEtaz.ODD as text)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz,
  Stav.Rok, Stav.Sortiment, sum(Stav.mnozstvi) mnozstvi, Stav.potvrzeno, max(CenikSortimentu.Popis) NazevSortimentu,
  max(sklad.Nazev) NazevSkladu
from Stav
left join lokalita on lokalita.ID_Podnik=Stav.ID_Podnik and lokalita.ID_Zavod=Stav.ID_Zavod
  and lokalita.ID_Stredisko=Stav.ID_Stredisko and lokalita.ID_Usek=Stav.ID_Usek
  and lokalita.ID_Lokalita=Stav.ID_Lokalita
left join Lokalita_Ext on Stav.ID_Lokalita_Ext=Lokalita_Ext.ID_Lokalita
left join LhpEtaz on lokalita.IdEtaz=LhpEtaz.IdEtaz
left join CenikSortimentu on CenikSortimentu.Kod=Stav.Sortiment
left join Sklady sklad on sklad.ID_Sklad=Stav.ID_Sklad
group by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita,
  Stav.ID_Lokalita_Ext, Stav.Lokalita, Stav.Rok, Stav.Sortiment, LhpEtaz.ODD, LhpEtaz.DIL, LhpEtaz.POR,
  LhpEtaz.ETAZ, Stav.potvrzeno
order by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad nulls first,
  Stav.ID_Lokalita nulls first, Stav.Rok nulls first, Stav.Sortiment nulls first, Stav.ID_Lokalita_Ext nulls first,
  Stav.Lokalita nulls first, LhpEtaz.ODD nulls first, LhpEtaz.DIL nulls first, LhpEtaz.POR nulls first,
  LhpEtaz.ETAZ nulls first, Stav.potvrzeno nulls first
)");
}

// The final state by place: a locality of a section, a warehouse (one place
// for the whole enterprise, as haulage into it merges regardless of the
// receiving unit), an external locality, or the unit alone when a row names
// no place. Years, performance codes, movement kinds and the confirmed flag
// are summed away. Each place is followed by its total (Celkem 1). The rows
// are Stav's, or a part of them that holds whole places.
// The centres are looked up by their warehouse, which no index of Stredisko
// serves: taken apart once, they get an index of their own for the query;
// read in place, every row went through all centres of the enterprise.
QString stavMist(const QString& stockRows)
{
    // Druh checks the warehouse first. A row with ID_Sklad 7 and ID_Lokalita 12 counts as
    // warehouse 7, and its unit and locality are cleared. The subquery reads Stav.*, so %1 must be
    // the table Stav or a source aliased Stav. Each place's total row has a null Sortiment and
    // Celkem 1, and it sorts after that place's assortments. Zaporny rounds to two places first:
    // -0.004 rounds to 0 and is not flagged. Within an enterprise, external places sort last, and
    // rows with no resolvable plant come after those with one.
    return QStringLiteral(R"(with centres as materialized (select * from Stredisko), m as (
  select ID_Podnik, Druh,
    case when Druh in (1,4) then ID_Zavod end ID_Zavod, case when Druh in (1,4) then ID_Stredisko end ID_Stredisko,
    case when Druh in (1,4) then ID_Usek end ID_Usek, case when Druh=2 then ID_Sklad end ID_Sklad,
    case when Druh=1 then ID_Lokalita end ID_Lokalita, case when Druh=3 then ID_Lokalita_Ext end ID_Lokalita_Ext,
    Sortiment, Mnozstvi
  from (select Stav.*, case when ID_Sklad>0 then 2 when ID_Lokalita>0 then 1 when ID_Lokalita_Ext>0 then 3 else 4 end Druh
    from %1) s
), p as (
  select ID_Podnik, Druh, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, ID_Lokalita_Ext, Sortiment,
    sum(Mnozstvi) Mnozstvi, 0 Celkem
  from m
  group by ID_Podnik, Druh, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, ID_Lokalita_Ext, Sortiment
), r as (
  select * from p
  union all
  select ID_Podnik, Druh, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, ID_Lokalita_Ext, null,
    sum(Mnozstvi), 1
  from p
  group by ID_Podnik, Druh, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, ID_Lokalita_Ext
)
select r.ID_Podnik, r.Druh, coalesce(r.ID_Zavod, es.ID_Zavod) ID_Zavod,
  coalesce(r.ID_Stredisko, es.ID_Stredisko) ID_Stredisko, r.ID_Usek, r.ID_Sklad, r.ID_Lokalita, r.ID_Lokalita_Ext,
  lokalita.Lokalita TypLokality,
  case r.Druh when 1 then coalesce(nullif(lokalita.Nazev, ''), 'lokalita') || ' ' || r.ID_Lokalita
    when 2 then case when es.ID_Stredisko is not null then 'ES ' else 'sklad ' end || r.ID_Sklad
    when 3 then 'externí ' || r.ID_Lokalita_Ext
    else 'bez místa' end Misto,
  case r.Druh when 1 then coalesce(nullif(lokalita.Popis, ''),
      case lokalita.Lokalita when 1 then 'porost' when 2 then 'odvozní místo' when 3 then 'expediční sklad'
        when 5 then 'vývozní místo' when 6 then 'dříví na pni' end
      || coalesce(' ' || (cast(LhpEtaz.ODD as text)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ), ''))
    when 2 then coalesce(es.Nazev, sklad.Nazev)
    when 3 then coalesce(nullif(Lokalita_Ext.Popis, ''), Lokalita_Ext.Nazev) end NazevMista,
  r.Sortiment, case when r.Celkem=1 then 'Celkem' else CenikSortimentu.Popis end NazevSortimentu,
  r.Mnozstvi, r.Celkem, case when round(cast(r.Mnozstvi as numeric), 2)<0 then 1 else 0 end Zaporny
from r
left join Lokalita lokalita on r.Druh=1 and lokalita.ID_Podnik=r.ID_Podnik and lokalita.ID_Zavod=r.ID_Zavod
  and lokalita.ID_Stredisko=r.ID_Stredisko and lokalita.ID_Usek=r.ID_Usek and lokalita.ID_Lokalita=r.ID_Lokalita
left join LhpEtaz on lokalita.IdEtaz=LhpEtaz.IdEtaz
left join centres es on r.Druh=2 and es.ID_Podnik=r.ID_Podnik and es.ES=r.ID_Sklad
left join Sklady sklad on r.Druh=2 and sklad.ID_Sklad=r.ID_Sklad
left join Lokalita_Ext on r.Druh=3 and Lokalita_Ext.ID_Lokalita=r.ID_Lokalita_Ext
left join CenikSortimentu on r.Celkem=0 and CenikSortimentu.Kod=r.Sortiment
order by r.ID_Podnik, r.Druh=3, coalesce(r.ID_Zavod, es.ID_Zavod) is null, coalesce(r.ID_Zavod, es.ID_Zavod),
  coalesce(r.ID_Stredisko, es.ID_Stredisko), r.ID_Usek is null, r.ID_Usek, r.Druh, r.ID_Lokalita, r.ID_Sklad,
  r.ID_Lokalita_Ext, r.Celkem, r.Sortiment
)").arg(stockRows);
}

// Every production record with its document and the names and stands of its
// locality and target locality; the unit is the document's, the row filter
// of the switch reads its stamp.
QString queryVykony()
{
    // There is one row per record. Because Vykon is left-joined, a document without records still
    // appears once with null record columns. Ordering by document rowid, then Zaznam with nulls
    // first, then record rowid keeps records in entry order under their document.
    return QStringLiteral("select VyrobniList.ID_Podnik, VyrobniList.ID_Zavod, VyrobniList.ID_Stredisko,\n"
                          "  VyrobniList.ID_Usek, Vykon.ID_Lokalita, Vykon.IdSklad, lokalita.nazev Lokalita, %1 Etaz,\n"
                          "  Vykon.ID_Lokalita_Cil, cil_lokalita.nazev Lokalita_cil, %2 Etaz_Cil, VyrobniList.ID_Doklad,\n"
                          "  VyrobniList.Davka, VyrobniList.Rok, VyrobniList.Mesic, Vykon.Zaznam, Vykon.Vykon,\n"
                          "  Vykon.DruhPohybu, Vykon.Sortiment, CenikSortimentu.Popis NazevSortimentu, Vykon.Mnozstvi,\n"
                          "  VyrobniList.Razitko\n"
                          "from VyrobniList\n"
                          "left join Vykon on Vykon.ID_Podnik=VyrobniList.ID_Podnik and Vykon.ID_Zavod=VyrobniList.ID_Zavod\n"
                          "  and Vykon.ID_Stredisko=VyrobniList.ID_Stredisko and Vykon.ID_Usek=VyrobniList.ID_Usek\n"
                          "  and Vykon.ID_Doklad=VyrobniList.ID_Doklad\n"
                          "left join Lokalita lokalita on lokalita.ID_Podnik=VyrobniList.ID_Podnik\n"
                          "  and lokalita.ID_Zavod=VyrobniList.ID_Zavod and lokalita.ID_Stredisko=VyrobniList.ID_Stredisko\n"
                          "  and lokalita.ID_Usek=VyrobniList.ID_Usek and lokalita.ID_Lokalita=Vykon.ID_Lokalita\n"
                          "left join LhpEtaz on lokalita.IdEtaz=LhpEtaz.IdEtaz\n"
                          "left join Lokalita cil_lokalita on cil_lokalita.ID_Podnik=VyrobniList.ID_Podnik\n"
                          "  and cil_lokalita.ID_Zavod=VyrobniList.ID_Zavod and cil_lokalita.ID_Stredisko=VyrobniList.ID_Stredisko\n"
                          "  and cil_lokalita.ID_Usek=VyrobniList.ID_Usek and cil_lokalita.ID_Lokalita=Vykon.ID_Lokalita_Cil\n"
                          "left join LhpEtaz cil_etaz on cil_lokalita.IdEtaz=cil_etaz.IdEtaz\n")
               .arg(standText(QStringLiteral("LhpEtaz")), standText(QStringLiteral("cil_etaz")))
        + kSortimentJoin.arg(QStringLiteral("Vykon"))
        + QStringLiteral("order by VyrobniList.rowid, Vykon.Zaznam nulls first, Vykon.rowid\n");
}

// Every delivery line with its note, the supplier locality's name and stand
// and the number of the invoice the note belongs to.
QString queryDodavky()
{
    // One row per delivery line in entry order. Every join is a left join, so a line whose note,
    // invoice or receiving warehouse is missing still appears, with those columns null.
    return QStringLiteral(R"(select Dodavka.ID_Podnik, Dodavka.ID_Zavod, Dodavka.ID_Stredisko, Dodavka.ID_Usek, Dodavka.ID_Doklad,
  Dodavka.ID_Dodavka, Dodavka.Sortiment, CenikSortimentu.Popis NazevSortimentu, Dodavka.Mnozstvi,
  DodaciList.DruhPohybu, DodaciList.Vykon,
  DodaciList.Podvykon, DodaciList.Dodavatel_ID_Sklad, lokalita.nazev Lokalita,
  cast(LhpEtaz.ODD as text)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz, DodaciList.Odberatel_ID_Zavod,
  DodaciList.Odberatel_ID_Stredisko, DodaciList.Odberatel_ID_Usek, DodaciList.Odberatel_ID_Sklad,
  odberatel.Nazev NazevOdberatele, Faktura.Cislo Faktura, DodaciList.Rok, DodaciList.Mesic, DodaciList.Razitko
from Dodavka
left join DodaciList on DodaciList.ID_Podnik=Dodavka.ID_Podnik and DodaciList.ID_Zavod=Dodavka.ID_Zavod
  and DodaciList.ID_Stredisko=Dodavka.ID_Stredisko and DodaciList.ID_Usek=Dodavka.ID_Usek
  and DodaciList.ID_Doklad=Dodavka.ID_Doklad
left join Lokalita lokalita on lokalita.ID_Podnik=DodaciList.ID_Podnik and lokalita.ID_Zavod=DodaciList.ID_Zavod
  and lokalita.ID_Stredisko=DodaciList.ID_Stredisko and lokalita.ID_Usek=DodaciList.ID_Usek
  and DodaciList.Dodavatel_ID_Sklad=lokalita.ID_Lokalita
left join LhpEtaz on lokalita.IdEtaz=LhpEtaz.IdEtaz
left join Faktura on DodaciList.ID_Faktura=Faktura.ID_Faktura
left join Sklady odberatel on odberatel.ID_Sklad=DodaciList.Odberatel_ID_Sklad
)") + kSortimentJoin.arg(QStringLiteral("Dodavka")) + QStringLiteral("order by Dodavka.rowid\n");
}

} // namespace

// Built on the first call only; C++ guarantees that a function-local static is initialised once,
// even under concurrent first calls. The returned reference stays valid for the rest of the
// program.
const QString& FDQueryVykony()
{
    static const QString text = queryVykony();
    return text;
}

// Same caching as above, for the delivery lines.
const QString& FDQueryDodavky()
{
    static const QString text = queryDodavky();
    return text;
}

// The grouped production report text, cached.
const QString& FDQVyrobaPVS()
{
    static const QString text = vyrobaPVS();
    return text;
}

// The grouped delivery report text, cached.
const QString& FDQOdvozPVS()
{
    static const QString text = odvozPVS();
    return text;
}

// The rebuild reads the groups in the order of their keys, empty values first,
// whatever order an engine's grouping leaves them in.
const QString& productionGroups()
{
    // The bare groups the rebuild reads, with no name joins and no having clause. The order by
    // lists twelve columns, as many as a GroupOrder holds, with nulls first just as kEmpty sorts
    // below any number. If this order changed, the confirmed flag a place row keeps could change
    // with it.
    static const QString text = QString::fromUtf8(kVyroba) + QString::fromUtf8(kVyrobaGroups)
        + QStringLiteral("  order by ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita nulls first,\n"
                         "    ID_Lokalita_Cil nulls first, IdSklad nulls first, Vykon nulls first,\n"
                         "    DruhPohybu nulls first, Sortiment nulls first, Rok nulls first, potvrzeno\n");
    return text;
}

const QString& deliveryGroups()
{
    // Orders by all sixteen grouping columns, nulls first, then by potvrzeno, so the rebuild meets
    // delivery groups in a fixed order.
    static const QString text = QString::fromUtf8(kOdvoz) + QString::fromUtf8(kOdvozGroups)
        + QStringLiteral("  order by ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Dodavatel_ID_Sklad nulls first,\n"
                         "    Odberatel_ID_Zavod nulls first, Odberatel_ID_Stredisko nulls first,\n"
                         "    Odberatel_ID_Usek nulls first, Odberatel_ID_Sklad nulls first, ID_ExterniSklad nulls first,\n"
                         "    DruhPohybu nulls first, Vykon nulls first, Podvykon nulls first, Rok nulls first,\n"
                         "    Sortiment nulls first, potvrzeno\n");
    return text;
}

const QString& FDQManipulace()
{
    // Cached like the other texts.
    static const QString text = manipulace();
    return text;
}

const QString& FDQStavMist()
{
    // Stock by place over the whole Stav table, cached because its input never varies.
    static const QString text = stavMist(QStringLiteral("Stav"));
    return text;
}

// Not cached: the text depends on stockRows, so it is rebuilt on every call.
QString stockByPlaceOf(const QString& stockRows) { return stavMist(stockRows); }

// The closing stock text, cached.
const QString& FDQKonStav()
{
    static const QString text = konStav();
    return text;
}

namespace {

// The groups of one section's documents: the filter line becomes the
// section's condition on the table the records hang from, and the further
// condition on the headers.
QString ofSection(const QString& groups, const QString& table, const QString& headers, bool confirmedOnly)
{
    QString text = groups;
    // The marker must match kVyroba and kOdvoz character for character, including the two spaces.
    const QLatin1String line("--filter  where razitko is not null");
    const qsizetype at = text.indexOf(line);
    // Both texts passed here come from kVyroba or kOdvoz, so the marker is present.
    Q_ASSERT(at >= 0);
    // Replaces the whole commented line, dropping its own stamp condition. The four ? placeholders
    // expect the section bound in the order podnik, zavod, stredisko, usek. headers is wrapped in
    // parentheses so that an or inside it cannot escape the and chain. The stamp condition is
    // added only when confirmedOnly is set.
    text.replace(at, line.size(),
                 QStringLiteral("where %1.ID_Podnik=? and %1.ID_Zavod=? and %1.ID_Stredisko=? and %1.ID_Usek=? and "
                                "(%2)%3")
                     .arg(table, headers, confirmedOnly ? QStringLiteral(" and razitko is not null") : QString()));
    return text;
}

} // namespace

QString productionGroupsOfSection(const QString& headers, bool confirmedOnly)
{
    // Section records are picked through VyrobniList, the production header that carries the
    // section columns in kVyroba.
    return ofSection(productionGroups(), QStringLiteral("VyrobniList"), headers, confirmedOnly);
}

QString deliveryGroupsOfSection(const QString& headers, bool confirmedOnly)
{
    // Delivery lines are picked by Dodavka's own section columns; the headers condition can still
    // test DodaciList, which is joined in the with-clause.
    return ofSection(deliveryGroups(), QStringLiteral("Dodavka"), headers, confirmedOnly);
}

// Handles texts that may or may not contain the marker, such as a stored query. Without the
// marker, or with confirmedOnly false, the text is returned unchanged, and the stamp condition
// stays commented out.
QString withConfirmedFilter(const QString& storedText, bool confirmedOnly)
{
    QString text = storedText;
    if (confirmedOnly) {
        // Only the first occurrence is removed.
        const qsizetype at = text.indexOf(QLatin1String("--filter"));
        // Deleting the eight characters of "--filter" turns "--filter  where razitko is not null"
        // into "  where razitko is not null", which makes the condition live inside the
        // with-clause.
        if (at >= 0)
            text.remove(at, 8);
    }
    return text;
}

} // namespace kmenak
