/*
 * Helpers for production records: an assortment's RFP and description from the price list,
 * conversion between m3 and prm through the RFP, the locality types a record's places require, and
 * the next free manipulation number among the working records.
 */
#include "documents/performance.h"

#include "data/database.h"
#include "documents/production.h"

#include <cmath>

namespace kmenak {

namespace {

// Rounds to two decimals: 12.345 gives 1234.5, which rounds to 1235 and then gives 12.35.
QVariant rounded(double value) { return std::round(value * 100.0) / 100.0; }

qint64 whole(const QVariant& v)
{
    bool ok = false;
    // Reads the value as trimmed text; anything that is not a whole number, including empty, gives
    // -1, which matches no case in the locality-type switches.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

} // namespace

double sortimentRfp(Database& stock, const QVariant& kod)
{
    // A closed database or a null code returns 0 without querying.
    if (!stock.isOpen() || kod.isNull())
        return 0;
    return stock.scalar(QStringLiteral("select RFP from CenikSortimentu where Kod=?"), {kod}).toDouble();
}

QString sortimentPopis(Database& stock, const QVariant& kod)
{
    if (!stock.isOpen() || kod.isNull())
        return {};
    return stock.scalar(QStringLiteral("select Popis from CenikSortimentu where Kod=?"), {kod}).toString();
}

QVariant prmFromM3(const QVariant& m3, double rfp)
{
    // !(rfp > 0) also refuses a NaN RFP, not only 0 and negatives.
    if (m3.isNull() || !(rfp > 0))
        return {};
    return rounded(m3.toDouble() / rfp);
}

QVariant m3FromPrm(const QVariant& prm, double rfp)
{
    if (prm.isNull() || !(rfp > 0))
        return {};
    return rounded(prm.toDouble() * rfp);
}

int sourceLocalityType(const QVariant& pohyb, const QVariant& podvykon)
{
    // Only movement kinds 1 and 2 constrain the place, and kind 2 depends further on the
    // sub-performance.
    switch (whole(pohyb)) {
    case 1:
        return 1;
    case 2:
        switch (whole(podvykon)) {
        case 1:
        case 3:
            return 1;
        case 2:
            return 5;
        default:
            return 0;
        }
    default:
        return 0;
    }
}

int targetLocalityType(const QVariant& podvykon)
{
    switch (whole(podvykon)) {
    case 1:
        return 5;
    case 2:
    case 3:
        return 2;
    default:
        return 0;
    }
}

qint64 freeManipulation(Database& codeLists)
{
    const ProductionRecordColumns& r = productionRecord();
    // Returns 1 while no manipulation row (movement kind 4 or 5) uses 1; otherwise returns the
    // smallest used number whose successor is unused, plus one, e.g. used 1, 2 and 4 give 3.
    return codeLists
        .scalar(QStringLiteral("select case when not exists (select 1 from %1 where \"%2\" in (4,5) and \"%3\"=1) then 1 "
                               "else (select min(m.\"%3\")+1 from %1 m where m.\"%2\" in (4,5) and m.\"%3\">0 and not "
                               "exists (select 1 from %1 n where n.\"%2\" in (4,5) and n.\"%3\"=m.\"%3\"+1)) end")
                    .arg(kProductionRecords, r.movementKind.name, r.manipulation.name))
        .toLongLong();
}

} // namespace kmenak
