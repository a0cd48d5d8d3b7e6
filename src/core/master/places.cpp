/*
 * Checks IČO numbers, proposes numbers for new localities, holds the SQL of the place choosers and
 * stock views, and builds the names shown beside place numbers. Typed IČOs pass validIco for their
 * range and then changedIcoProblem, which skips the check digit when the value equals the row's
 * stored one. Only new or changed numbers therefore reach icoNumberProblem. The name functions
 * accept a number given as a variant, look up one row and join its non-empty texts.
 */
#include "master/places.h"

#include "data/dataset.h"
#include "data/database.h"

namespace kmenak {

std::optional<qint64> validIco(const QString& text)
{
    bool ok = false;
    // Surrounding spaces are trimmed. Any other text that is not a whole number fails toLongLong
    // and leaves ok false.
    const qint64 n = text.trimmed().toLongLong(&ok);
    // The bounds are inclusive, so 10000000 itself is refused.
    if (!ok || n < 10000001 || n > 99999999)
        return std::nullopt;
    return n;
}

QString icoNumberProblem(qint64 ico)
{
    if (ico <= 0 || ico > 99999999)
        return QStringLiteral("IČO %1 nemá osm číslic.").arg(ico);
    // rest drops the check digit. Weight 2 goes to the seventh digit and 8 to the first. For
    // 12345679: 7·2+6·3+5·4+4·5+3·6+2·7+1·8 = 112, and 112 mod 11 = 2.
    int sum = 0;
    qint64 rest = ico / 10;
    for (int weight = 2; weight <= 8; ++weight, rest /= 10)
        sum += int(rest % 10) * weight;
    // Continuing the example, (11 − 2) mod 10 = 9, which matches the last digit. A remainder of 0
    // gives check digit 1, and a remainder of 1 gives 0.
    if (ico % 10 != (11 - sum % 11) % 10)
        return QStringLiteral("IČO %1 nemá správnou kontrolní číslici.").arg(ico, 8, 10, QLatin1Char('0'));
    return {};
}

namespace {

// A row's stored IČO is kept as it is; a new or changed one needs its check
// digit.
QString changedIcoProblem(qint64 ico, const QVariant& stored)
{
    // A value equal to the stored one passes even if its check digit is wrong. A null stored
    // value, as on a new row, always goes to the check.
    if (!stored.isNull() && stored.toLongLong() == ico)
        return {};
    return icoNumberProblem(ico);
}

} // namespace

QString customerIcoProblem(const QString& text, const QVariant& storedIco)
{
    const std::optional<qint64> ico = validIco(text);
    if (!ico)
        return QStringLiteral("Chybné IČO.");
    return changedIcoProblem(*ico, storedIco);
}

QString enteredIcoProblem(const DataSet& row)
{
    const QString column = QStringLiteral("ICO");
    const QVariant ico = row.value(column);
    // An empty or blank IČO is allowed and reports no problem.
    if (ico.isNull() || ico.toString().trimmed().isEmpty())
        return {};
    // Text that is not a number reads as 0 here. Unless 0 is stored, icoNumberProblem reports it
    // as not having eight digits.
    return changedIcoProblem(ico.toLongLong(), row.storedValue(column));
}

qint64 proposedLocalityNumber(Database& db, const QVariantList& section)
{
    // Numbers restart in each section. section must hold the four key values in the order of the
    // placeholders.
    const QVariant max = db.scalar(QStringLiteral("select max(ID_Lokalita) as MaxId from Lokalita where Id_Podnik=? "
                                                  "and Id_Zavod=? and Id_Stredisko=? and Id_Usek=?"),
                                   section);
    // A null max means the section has no locality yet, so the first one gets 1.
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

qint64 proposedExternalLocalityNumber(Database& db)
{
    // No key filter is applied, so external localities share one sequence across the whole table.
    const QVariant max = db.scalar(QStringLiteral("select max(ID_Lokalita) as MaxId from Lokalita_Ext"));
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

const QString& localityChooserList()
{
    static const QString text = QStringLiteral(
        "select id_lokalita, Lokalita, Nazev, LHC_KOD, ODD, DIL, POR, PSK, ETAZ, ID_Podnik, ID_Zavod, ID_Stredisko, "
        "ID_Usek, Lokalita.IdEtaz, Lokalita.Popis from Lokalita left join LhpEtaz on Lokalita.IdEtaz=LhpEtaz.IdEtaz "
        "where ID_Podnik=:ID_Podnik and ID_Zavod=:ID_Zavod and ID_Stredisko=:ID_Stredisko and ID_Usek=:ID_Usek "
        "order by ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita");
    return text;
}

const QString& localityStockQuery()
{
    // Rows are grouped by the stand fields too. max(IdEtaz) picks one stand identifier per group,
    // and Etaz joins ODD, DIL, POR and ETAZ into one text.
    static const QString text = QStringLiteral(R"(select Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita,
  Stav.Lokalita, Stav.Rok, Stav.Sortiment, CenikSortimentu.Popis, LhpEtaz.ODD, LhpEtaz.DIL, LhpEtaz.POR, LhpEtaz.ETAZ,
  max(Lokalita.IdEtaz) IdEtaz, cast(LhpEtaz.ODD as text)||LhpEtaz.DIL||LhpEtaz.POR||LhpEtaz.ETAZ Etaz, sum(Stav.mnozstvi) "Množství"
from Stav
join Lokalita on Lokalita.ID_Podnik=Stav.ID_Podnik and Lokalita.ID_Zavod=Stav.ID_Zavod
  and Lokalita.ID_Stredisko=Stav.ID_Stredisko and Lokalita.ID_Usek=Stav.ID_Usek and Lokalita.ID_Lokalita=Stav.ID_Lokalita
left join LhpEtaz on Lokalita.IdEtaz=LhpEtaz.IdEtaz
left join CenikSortimentu on Stav.Sortiment=CenikSortimentu.Kod
where Stav.ID_Podnik=:ID_Podnik and Stav.ID_Zavod=:ID_Zavod and Stav.ID_Stredisko=:ID_Stredisko
  and Stav.ID_Usek=:ID_Usek and Stav.ID_Lokalita=:ID_Lokalita
group by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad, Stav.ID_Lokalita, Stav.Lokalita,
  Stav.Rok, Stav.Sortiment, CenikSortimentu.Popis, LhpEtaz.ODD, LhpEtaz.DIL, LhpEtaz.POR, LhpEtaz.ETAZ
order by Stav.ID_Podnik, Stav.ID_Zavod, Stav.ID_Stredisko, Stav.ID_Usek, Stav.ID_Sklad nulls first, Stav.ID_Lokalita,
  Stav.Rok nulls first, Stav.Sortiment nulls first, Stav.Lokalita nulls first, CenikSortimentu.Popis nulls first)");
    return text;
}

const QString& warehouseStockQuery()
{
    // The left join keeps stock whose assortment is missing from the price list; its popis is null
    // and sorts first.
    static const QString text = QStringLiteral(
        "select id_sklad, sortiment, sum(Mnozstvi) \"množství\", popis from stav left join CenikSortimentu on "
        "sortiment=Kod where id_sklad=:ID_Sklad group by id_sklad, sortiment, popis "
        "order by sortiment nulls first, popis nulls first");
    return text;
}

const QString& externalLocalityStockQuery()
{
    // Same shape as the warehouse stock, keyed by the external locality instead of the warehouse.
    static const QString text = QStringLiteral(
        "select id_lokalita_ext, Sortiment, sum(Mnozstvi) \"Množství\", Popis from stav left join CenikSortimentu on "
        "sortiment=Kod where id_lokalita_ext=:ID_Lokalita_Ext group by id_lokalita_ext, sortiment, popis "
        "order by Sortiment nulls first, Popis nulls first");
    return text;
}

const QString& externalLocalityChooserList()
{
    // The left join keeps an external locality without a supplier, with DodavatelNazev null.
    static const QString text = QStringLiteral(
        "select Lokalita_Ext.*, Sklady.Nazev as DodavatelNazev from Lokalita_Ext "
        "left join Sklady on Sklady.ID_Sklad=Lokalita_Ext.ID_Dodavatel");
    return text;
}

namespace {

// The texts of the first row, joined by spaces, the empty ones left out.
QString joinedRow(Database& db, const QString& sql, const QVariantList& params)
{
    // Only the first row is read. No row gives an empty name.
    Statement st = db.prepare(sql);
    st.bindAll(params);
    if (!st.step())
        return {};
    QStringList parts;
    for (int i = 0; i < st.columnCount(); ++i) {
        // simplified() collapses inner whitespace. A text already taken is skipped, so a
        // description equal to the name appears only once.
        const QString part = st.value(i).toString().simplified();
        if (!part.isEmpty() && !parts.contains(part))
            parts.append(part);
    }
    return parts.join(QLatin1Char(' '));
}

bool isNumber(const QVariant& value)
{
    bool ok = false;
    // The result of the conversion is discarded; only the ok flag matters. A null variant or
    // non-numeric text names no place.
    value.toString().trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

QString warehouseName(Database& db, const QVariant& idSklad)
{
    if (!isNumber(idSklad))
        return {};
    // An expedition warehouse is named "ES"; its centre tells which one.
    return joinedRow(db,
                     QStringLiteral("select Sklady.Nazev, (select Nazev from Stredisko where ES=Sklady.ID_Sklad "
                                    "order by ID_Zavod, ID_Stredisko limit 1) from Sklady where ID_Sklad=?"),
                     {idSklad.toString().trimmed().toLongLong()});
}

QString localityName(Database& db, const QVariantList& section, const QVariant& idLokalita)
{
    // Without all four section keys no lookup is made.
    if (section.size() != 4 || !isNumber(idLokalita))
        return {};
    return joinedRow(db,
                     QStringLiteral("select Nazev, Popis from Lokalita where ID_Podnik=? and ID_Zavod=? "
                                    "and ID_Stredisko=? and ID_Usek=? and ID_Lokalita=?"),
                     section + QVariantList{idLokalita.toString().trimmed().toLongLong()});
}

QString externalLocalityName(Database& db, const QVariant& idLokalita)
{
    if (!isNumber(idLokalita))
        return {};
    // joinedRow is not used here because the supplier is attached with a dash, not a space, and
    // the texts are not deduplicated.
    Statement st = db.prepare(QStringLiteral("select e.Nazev, e.Popis, s.Nazev from Lokalita_Ext e "
                                             "left join Sklady s on s.ID_Sklad=e.ID_Dodavatel where e.ID_Lokalita=?"));
    st.bindAll({idLokalita.toString().trimmed().toLongLong()});
    if (!st.step())
        return {};
    // trimmed() drops the space left when the type or the description is empty.
    const QString place = QStringList{st.value(0).toString().simplified(), st.value(1).toString().simplified()}
                              .join(QLatin1Char(' '))
                              .trimmed();
    const QString supplier = st.value(2).toString().simplified();
    if (supplier.isEmpty())
        return place;
    // For example, place "Sklad A" and supplier "Firma" give "Sklad A — Firma". With no place
    // text, the supplier alone is shown.
    return place.isEmpty() ? supplier : place + QStringLiteral(" — ") + supplier;
}

} // namespace kmenak
