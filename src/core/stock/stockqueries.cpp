#include "stock/stockqueries.h"

namespace kmenak {

namespace {

// The production records with their places and stands; shared by the
// production source and the manipulation differences.
const char* const kVyroba = R"(with Vyroba as (
  select VyrobniList.ID_Podnik, VyrobniList.ID_Zavod, VyrobniList.ID_stredisko, VyrobniList.ID_usek,
    Vykon.ID_Lokalita, lokalita.nazev Lokalita,
    cast(LhpEtaz.ODD as string)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz,
    Vykon.ID_Lokalita_Cil, cil_lokalita.nazev Lokalita_Cil,
    cast(cil_etaz.ODD as string)||cil_etaz.DIL||cil_etaz.POR||cil_etaz.ETAZ Etaz_Cil,
    Vykon.IdSklad, VyrobniList.Rok, VyrobniList.Mesic, VyrobniList.Razitko,
    case when razitko>0 then 1 else 0 end potvrzeno,
    Vykon.Vykon, Vykon.DruhPohybu, Vykon.Sortiment, Vykon.mnozstvi,
    case when Vykon.DruhPohybu=4 then mnozstvi end VydejMan,
    case when Vykon.DruhPohybu=5 then mnozstvi end PrijemMan
  from VyrobniList
  left join Vykon on Vykon.ID_Podnik=VyrobniList.ID_Podnik and Vykon.ID_Zavod=VyrobniList.ID_Zavod
    and Vykon.ID_Stredisko=VyrobniList.ID_Stredisko and Vykon.ID_Usek=VyrobniList.ID_Usek
    and Vykon.ID_Doklad=VyrobniList.ID_Doklad
  left join Lokalita on Lokalita.ID_Podnik=Vykon.ID_Podnik and Lokalita.ID_Zavod=Vykon.ID_Zavod
    and Lokalita.ID_Stredisko=Vykon.ID_Stredisko and Lokalita.ID_Usek=Vykon.ID_Usek
    and Lokalita.ID_Lokalita=Vykon.ID_Lokalita
  left join LhpEtaz on Lokalita.IdEtaz=LhpEtaz.IdEtaz
  left join Lokalita cil_lokalita on cil_lokalita.ID_Podnik=Vykon.ID_Podnik and cil_lokalita.ID_Zavod=Vykon.ID_Zavod
    and cil_lokalita.ID_Stredisko=Vykon.ID_Stredisko and cil_lokalita.ID_Usek=Vykon.ID_Usek
    and cil_lokalita.ID_Lokalita=Vykon.ID_Lokalita_Cil
  left join LhpEtaz cil_etaz on cil_lokalita.IdEtaz=cil_etaz.IdEtaz
  --filter  where razitko is not null
)
)";

QString vyrobaPVS()
{
    return QString::fromUtf8(kVyroba) + QStringLiteral(R"(select ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, Lokalita, Etaz,
  ID_Lokalita_Cil, Lokalita_Cil, Etaz_Cil, IdSklad, Rok, Razitko, potvrzeno, Vykon, DruhPohybu, Sortiment,
  sum(mnozstvi) mnozstvi
from Vyroba
group by ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, ID_Lokalita_Cil, IdSklad, Vykon, DruhPohybu,
  Sortiment, Rok, potvrzeno
having sum(mnozstvi) is not null
)");
}

// Grouped by the confirmed flag, not by the stamp itself: a superseded note
// and its correction (or an accepted note and its issuing note) then fall
// into one group and cancel, as production documents do. The latest stamp of
// the group is shown.
QString odvozPVS()
{
    return QStringLiteral(R"(with d as (
  select Dodavka.ID_Podnik, Dodavka.ID_Zavod, Dodavka.ID_Stredisko, Dodavka.ID_Usek, Dodavka.ID_Doklad,
    Dodavka.ID_Dodavka, Dodavka.Sortiment, Dodavka.mnozstvi,
    DodaciList.DruhPohybu, DodaciList.Vykon, DodaciList.Podvykon, DodaciList.Dodavatel_ID_Sklad,
    DodaciList.Odberatel_ID_Zavod, DodaciList.Odberatel_ID_Stredisko, DodaciList.Odberatel_ID_Usek,
    DodaciList.Odberatel_ID_Sklad, DodaciList.ID_ExterniSklad, DodaciList.Rok, DodaciList.Mesic,
    DodaciList.Razitko, case when DodaciList.Razitko is not null then 1 else 0 end potvrzeno,
    lokalita.nazev Lokalita, cast(LhpEtaz.ODD as string)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz,
    Lokalita_Ext.ID_Dodavatel ExtLok_ID_Dodavatel, Lokalita_Ext.ICO ExtLok_ICO, Lokalita_Ext.Lokalita Ext_Lokalita,
    Lokalita_Ext.Nazev ExtLok_Nazev, Lokalita_Ext.Popis ExtLok_Popis
  from Dodavka
  left join DodaciList on DodaciList.ID_Podnik=Dodavka.ID_Podnik and DodaciList.ID_Zavod=Dodavka.ID_Zavod
    and DodaciList.ID_Stredisko=Dodavka.ID_Stredisko and DodaciList.ID_Usek=Dodavka.ID_Usek
    and DodaciList.ID_Doklad=Dodavka.ID_Doklad
  left join Lokalita on Lokalita.ID_Podnik=DodaciList.ID_Podnik and Lokalita.ID_Zavod=DodaciList.ID_Zavod
    and Lokalita.ID_Stredisko=DodaciList.ID_Stredisko and Lokalita.ID_Usek=DodaciList.ID_Usek
    and DodaciList.Dodavatel_ID_Sklad=lokalita.ID_Lokalita
  left join LhpEtaz on Lokalita.IdEtaz=LhpEtaz.IdEtaz
  left join Lokalita_Ext on DodaciList.ID_ExterniSklad=Lokalita_Ext.ID_Lokalita
  --filter  where razitko is not null
)
select ID_podnik, ID_Zavod, ID_Stredisko, ID_Usek, Dodavatel_ID_Sklad, Lokalita, Etaz, Odberatel_ID_Zavod,
  Odberatel_ID_Stredisko, Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad, ExtLok_ID_Dodavatel, ExtLok_ICO,
  Ext_Lokalita, ExtLok_Nazev, ExtLok_Popis, DruhPohybu, Vykon, Podvykon, Rok, Sortiment, max(Razitko) Razitko,
  potvrzeno, sum(mnozstvi) mnozstvi
from d
group by ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Dodavatel_ID_Sklad, Odberatel_ID_Zavod, Odberatel_ID_Stredisko,
  Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad, ExtLok_ID_Dodavatel, ExtLok_ICO, Ext_Lokalita,
  ExtLok_Nazev, ExtLok_Popis, DruhPohybu, Vykon, Podvykon, Rok, Sortiment, potvrzeno
)");
}

QString manipulace()
{
    return QString::fromUtf8(kVyroba) + QStringLiteral(R"(select ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, Lokalita, IdSklad, Vykon, Rok, Mesic,
  sum(PrijemMan)-sum(VydejMan) rozdilZfManipulace
from Vyroba
where druhpohybu in (4,5)
group by ID_Podnik, ID_Zavod, ID_stredisko, ID_usek, ID_Lokalita, IdSklad, Vykon, Rok, Mesic
having sum(mnozstvi) is not null
)");
}

QString konStav()
{
    return QStringLiteral(R"(select Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita,
  Stav.Lokalita, Stav.ID_Lokalita_Ext, Lokalita_Ext.Nazev Lokalita_Ext,
  cast(LhpEtaz.ODD as string)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz,
  Stav.Rok, Stav.Sortiment, sum(Stav.mnozstvi) mnozstvi, Stav.potvrzeno
from Stav
left join lokalita on lokalita.ID_Podnik=Stav.ID_Podnik and lokalita.ID_Zavod=Stav.ID_Zavod
  and lokalita.ID_Stredisko=Stav.ID_Stredisko and lokalita.ID_Usek=Stav.ID_Usek
  and lokalita.ID_Lokalita=Stav.ID_Lokalita
left join Lokalita_Ext on Stav.ID_Lokalita_Ext=Lokalita_Ext.ID_Lokalita
left join LhpEtaz on lokalita.IdEtaz=LhpEtaz.IdEtaz
group by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita,
  Stav.ID_Lokalita_Ext, Stav.Lokalita, Stav.Rok, Stav.Sortiment, LhpEtaz.ODD, LhpEtaz.DIL, LhpEtaz.POR,
  LhpEtaz.ETAZ, Stav.potvrzeno
order by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita,
  Stav.Rok, Stav.Sortiment
)");
}

} // namespace

const QString& FDQVyrobaPVS()
{
    static const QString text = vyrobaPVS();
    return text;
}

const QString& FDQOdvozPVS()
{
    static const QString text = odvozPVS();
    return text;
}

const QString& FDQManipulace()
{
    static const QString text = manipulace();
    return text;
}

const QString& FDQKonStav()
{
    static const QString text = konStav();
    return text;
}

QString withConfirmedFilter(const QString& storedText, bool confirmedOnly)
{
    QString text = storedText;
    if (confirmedOnly) {
        const qsizetype at = text.indexOf(QLatin1String("--filter"));
        if (at >= 0)
            text.remove(at, 8);
    }
    return text;
}

} // namespace kmenak
