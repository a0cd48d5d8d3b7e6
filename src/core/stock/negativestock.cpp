/*
 * Finds which places and assortments a stored production document or delivery note moves wood at,
 * and reports those whose stock came out below zero. productionPlaces and deliveryPlaces read the
 * document by its five-part key and reduce each movement to a PlaceAssortment through placeOf.
 * negativeStockLines applies the same reduction to stock rows, so both sides compare equal in the
 * set. It narrows Stav to a superset of rows with rowsOfPlaces and lets stockByPlaceOf group them.
 * It then keeps only the returned rows whose place was touched, each worded by placeText and
 * amountText.
 */
#include "stock/negativestock.h"

#include "data/database.h"
#include "domain/codes.h"
#include "stock/stockqueries.h"

#include <QLocale>

#include <array>

#include <cmath>

namespace kmenak {

namespace {

// The place of a stock row: a warehouse wins over a locality, as in the
// stock by place.
PlaceAssortment placeOf(const QVariantList& unit, qint64 sklad, qint64 lokalita, qint64 ext, qint64 sortiment)
{
    // unit is read by position, ID_Podnik to ID_Usek at 0 to 3, so a five-part document key can be
    // passed as it is and its fifth value is ignored.
    PlaceAssortment p;
    p.podnik = unit.value(0).toLongLong();
    p.sortiment = sortiment;
    const auto withUnit = [&] {
        p.zavod = unit.value(1).toLongLong();
        p.stredisko = unit.value(2).toLongLong();
        p.usek = unit.value(3).toLongLong();
    };
    // Only a locality or a row without a place keeps the unit. A warehouse or external locality
    // keeps just podnik, so its rows under different units count as one place. Example: sklad 5
    // with lokalita 8 gives kind 2, id 5.
    if (sklad > 0) {
        p.kind = 2;
        p.id = sklad;
    } else if (lokalita > 0) {
        p.kind = 1;
        p.id = lokalita;
        withUnit();
    } else if (ext > 0) {
        p.kind = 3;
        p.id = ext;
    } else {
        withUnit();
    }
    return p;
}

// Five placeholders in the key's order, so bindAll(key) binds ID_Doklad last.
const QString kKeyWhere =
    QStringLiteral(" where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?");

// "−0,15": the Czech decimal comma and a real minus sign.
QString amountText(double m3)
{
    // Example: -1234.567 gives "−1234,57". The sign is put before the absolute value, two decimals
    // are kept and no group separator is added.
    QLocale czech(QLocale::Czech, QLocale::Czechia);
    czech.setNumberOptions(QLocale::OmitGroupSeparator);
    return (m3 < 0 ? QStringLiteral("\u2212") : QString()) + czech.toString(std::abs(m3), 'f', 2);
}

QString placeText(int kind, const QVariant& localityType, const QString& misto, const QString& nazev,
                  const QVariantList& unit)
{
    // Kind 1 is worded by the locality's type. Kinds 2 and 3 add the place's name in parentheses
    // when it has one, and any other kind names the unit's last three numbers.
    switch (kind) {
    case 1:
        switch (LocalityType(localityType.toInt())) {
        case LocalityType::Stand:
            return QStringLiteral("V porostu %1").arg(misto);
        case LocalityType::Landing:
            return QStringLiteral("Na odvozním místě %1").arg(misto);
        case LocalityType::Yard:
            return QStringLiteral("Na vývozním místě %1").arg(misto);
        default:
            return QStringLiteral("Na lokalitě %1").arg(misto);
        }
    case 2: {
        const QString named = nazev.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(nazev);
        // A Misto starting with "ES " shows as an expedition warehouse with that prefix cut. Any
        // other shows what follows its first space: "X 12" gives "Ve skladu 12".
        if (misto.startsWith(QLatin1String("ES ")))
            return QStringLiteral("Na expedičním skladu %1%2").arg(misto.mid(3), named);
        return QStringLiteral("Ve skladu %1%2").arg(misto.section(QLatin1Char(' '), 1), named);
    }
    case 3:
        return QStringLiteral("Na externí lokalitě %1%2").arg(misto.section(QLatin1Char(' '), 1),
                                                              nazev.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(nazev));
    default:
        return QStringLiteral("V útvaru %1/%2/%3 bez udaného místa")
            .arg(unit.value(1).toString(), unit.value(2).toString(), unit.value(3).toString());
    }
}

// The rows of Stav that make up these places' stock, and some more: every
// row of one of their assortments at one of their warehouses, external
// localities or units. The numbers are the database's own integers.
QString rowsOfPlaces(const PlaceAssortments& places)
{
    // The sets drop duplicates, so places that differ only in assortment add one place term.
    std::set<qint64> assortments, warehouses, externals;
    std::set<std::array<qint64, 4>> units;
    for (const PlaceAssortment& p : places) {
        assortments.insert(p.sortiment);
        if (p.kind == 2)
            warehouses.insert(p.id);
        else if (p.kind == 3)
            externals.insert(p.id);
        else
            units.insert({p.podnik, p.zavod, p.stredisko, p.usek});
    }
    const auto list = [](const auto& numbers) {
        QStringList texts;
        for (const qint64 n : numbers)
            texts.append(QString::number(n));
        return texts.join(QLatin1Char(','));
    };
    // Each term an index of Stav answers, but the external localities'.
    QStringList terms;
    // Every place feeds one of the three kinds of term, so a nonempty set of places gives at least
    // one term.
    if (!warehouses.empty())
        terms.append(QStringLiteral("ID_Sklad in (%1)").arg(list(warehouses)));
    if (!externals.empty())
        terms.append(QStringLiteral("ID_Lokalita_Ext in (%1)").arg(list(externals)));
    for (const auto& u : units)
        terms.append(QStringLiteral("(ID_Podnik=%1 and ID_Zavod=%2 and ID_Stredisko=%3 and ID_Usek=%4)")
                         .arg(u[0])
                         .arg(u[1])
                         .arg(u[2])
                         .arg(u[3]));
    // The assortment filter crosses all places, so a warehouse touched for assortment 101 also
    // brings its rows of a touched assortment 102; negativeStockLines drops those. The derived
    // table is named Stav so it reads in place of the table.
    return QStringLiteral("(select * from Stav where Sortiment in (%1) and (%2)) Stav")
        .arg(list(assortments), terms.join(QStringLiteral(" or ")));
}

} // namespace

PlaceAssortments productionPlaces(Database& db, const QVariantList& key)
{
    PlaceAssortments places;
    // A key of any other length matches no document.
    if (key.size() != 5)
        return places;
    Statement st = db.prepare(QStringLiteral("select IdSklad, ID_Lokalita, DruhPohybu, ID_Lokalita_Cil, Sortiment "
                                             "from Vykon")
                              + kKeyWhere);
    st.bindAll(key);
    while (st.step()) {
        const qint64 sortiment = st.value(4).toLongLong();
        places.insert(placeOf(key, st.value(0).toLongLong(), st.value(1).toLongLong(), 0, sortiment));
        // A record of movement kind 2 also touches its ID_Lokalita_Cil, as a locality with no
        // warehouse.
        if (st.value(2).toLongLong() == 2)
            places.insert(placeOf(key, 0, st.value(3).toLongLong(), 0, sortiment));
    }
    return places;
}

PlaceAssortments deliveryPlaces(Database& db, const QVariantList& key)
{
    PlaceAssortments places;
    if (key.size() != 5)
        return places;
    Statement st = db.prepare(QStringLiteral("select DruhPohybu, Dodavatel_ID_Sklad, Odberatel_ID_Sklad, "
                                             "ID_ExterniSklad from DodaciList")
                              + kKeyWhere);
    st.bindAll(key);
    // No note with this key gives no places.
    if (!st.step())
        return places;
    const qint64 druh = st.value(0).toLongLong();
    const qint64 dodavatel = st.value(1).toLongLong();
    const qint64 odberatel = st.value(2).toLongLong();
    const qint64 ext = st.value(3).toLongLong();
    // A note of section 0 supplies from a warehouse, any other from a locality of its unit, as
    // addDeliveries counts a haulage.
    const bool centre = key[3].toLongLong() == 0;
    Statement lines = db.prepare(QStringLiteral("select distinct Sortiment from Dodavka") + kKeyWhere
                                 + QStringLiteral(" and Sortiment is not null"));
    lines.bindAll(key);
    while (lines.step()) {
        const qint64 sortiment = lines.int64(0);
        // Kind 3 touches the supplier and, when set, the receiving warehouse; kind 10 touches the
        // external locality; other kinds touch nothing. Each place is added once for every
        // assortment on the note's lines.
        if (druh == 3) {
            places.insert(centre ? placeOf(key, dodavatel, 0, 0, sortiment) : placeOf(key, 0, dodavatel, 0, sortiment));
            if (odberatel > 0)
                places.insert(placeOf(key, odberatel, 0, 0, sortiment));
        } else if (druh == 10) {
            places.insert(placeOf(key, 0, 0, ext, sortiment));
        }
    }
    return places;
}

QStringList negativeStockLines(Database& db, const PlaceAssortments& touched)
{
    QStringList lines;
    if (touched.empty())
        return lines;
    // The order puts each enterprise's external localities (Druh=3) after its other places, and
    // rows with no unit part after those with one.
    Statement st = db.prepare(QStringLiteral("select Druh, ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, "
                                             "ID_Lokalita, ID_Lokalita_Ext, TypLokality, Misto, NazevMista, Sortiment, "
                                             "Mnozstvi from (")
                              + stockByPlaceOf(rowsOfPlaces(touched))
                              + QStringLiteral(") places where Celkem=0 and Zaporny=1 order by ID_Podnik, Druh=3, "
                                               "ID_Zavod is null, ID_Zavod, ID_Stredisko, ID_Usek is null, ID_Usek, "
                                               "Druh, ID_Lokalita, ID_Sklad, ID_Lokalita_Ext, Sortiment"));
    while (st.step()) {
        const QVariantList unit = {st.value(1), st.value(2), st.value(3), st.value(4)};
        // The stock row is reduced exactly as the document's places were, so a row brought in only
        // by the superset of rowsOfPlaces fails contains and is skipped.
        PlaceAssortment p = placeOf(unit, st.value(5).toLongLong(), st.value(6).toLongLong(), st.value(7).toLongLong(),
                                    st.value(11).toLongLong());
        if (!touched.contains(p))
            continue;
        lines.append(QStringLiteral("%1 je po uložení záporný stav sortimentu %2: %3 m3.")
                         .arg(placeText(st.value(0).toInt(), st.value(8), st.value(9).toString(),
                                        st.value(10).toString(), unit),
                              st.value(11).toString(), amountText(st.value(12).toDouble())));
    }
    return lines;
}

} // namespace kmenak
