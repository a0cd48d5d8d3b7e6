/*
 * Opens, checks and queries the map of stand group shapes. A map file is opened read-only and
 * checked with SQLite's quick_check, and damage becomes an AppError that names the map and asks
 * for a plan reimport. A server ledger instead reads through the stock connection once its tables
 * hold a row. Lookups by the five-part key share one WHERE clause and one order of key values.
 * createPlotTables creates the four tables the readers query.
 */
#include "eudr/plotmap.h"

#include "base/error.h"

#include <QDir>
#include <QFileInfo>

namespace kmenak {

namespace {

// Reads every page's structure; throws DbError for a file that is not a
// database, or one whose first problem SQLite reports.
void checkWhole(Database& map)
{
    // quick_check(1) reports at most one problem; the result is "ok" for a sound file, else the
    // problem's text becomes the DbError's message.
    const QString result = map.scalar(QStringLiteral("pragma quick_check(1)")).toString();
    if (result != QLatin1String("ok"))
        throw DbError(result, damagedDatabaseCode());
}

} // namespace

void openPlotMap(Database& map, const QString& file)
{
    try {
        map.open(file, Database::Mode::ReadOnly);
        checkWhole(map);
    } catch (const DbError& e) {
        // Only a damaged file is turned into the map's own message; any other DbError propagates
        // unchanged.
        if (!e.isDamagedFile())
            throw;
        // Closed first so that own is not left holding a damaged file.
        map.close();
        // SQLite's own words only: its Czech sentence speaks of the ledger.
        const qsizetype original = e.message().indexOf(QStringLiteral("(SQLite: "));
        throw AppError(QStringLiteral("Mapa porostních skupin %1 je poškozená, tvary porostních skupin z ní nelze "
                                      "číst. Naimportujte znovu lesní hospodářský plán (Data LHP/LHO), import mapu "
                                      "vytvoří znovu; kniha dříví poškozená není. %2")
                           .arg(QDir::toNativeSeparators(file),
                                original >= 0 ? e.message().mid(original) : QStringLiteral("(%1)").arg(e.message()))
                           .trimmed());
    }
}

Database* plotMapFor(Database& stock, const QString& file, Database& own)
{
    // The union counts rows of both tables, so a server ledger with no shapes but two refusals
    // still counts 2 and reads through stock.
    if (stock.isServer())
        return stock.scalar(QStringLiteral("select count(*) from (select 1 from PlochaPSK union all "
                                           "select 1 from OdmitnutaPSK) as stored"))
                       .toLongLong()
                > 0
            ? &stock
            : nullptr;
    // A missing path or one that is not a regular file (a directory) gives null without opening
    // anything.
    if (!QFileInfo(file).isFile())
        return nullptr;
    openPlotMap(own, file);
    return &own;
}

bool plotMapReadable(const QString& file)
{
    Database map;
    try {
        // For writing, so that a journal left by a crash is rolled back
        // before the file is judged.
        map.open(file, Database::Mode::ReadWrite);
        checkWhole(map);
    } catch (const DbError& e) {
        // A damaged or non-database file is reported as false; any other DbError, such as no
        // access, is rethrown.
        if (e.isDamagedFile())
            return false;
        throw;
    }
    return true;
}

void createPlotTables(Database& db, const QString& schema)
{
    // "create table if not exists" keeps existing rows. PlochaPSK and PlochaMimoPlan have the key
    // as primary key, so they hold one row per group. OdmitnutaPSK and EtazMimoPlan have no such
    // key, so they can hold several reasons or storeys per group.
    const QString s = quoteIdentifier(schema);
    db.exec(QStringLiteral(
                "create table if not exists %1.PlochaPSK (LHC_KOD integer not null, ODD integer not null, "
                "DIL text not null, POR text not null, PSK text not null, Geometrie text not null, "
                "PlochaHa real not null, PlochaLhp real, primary key (LHC_KOD, ODD, DIL, POR, PSK));"
                "create table if not exists %1.OdmitnutaPSK (LHC_KOD integer not null, ODD integer not null, "
                "DIL text not null, POR text not null, PSK text not null, Duvod text not null);"
                "create table if not exists %1.EtazMimoPlan (LHC_KOD integer, ODD integer, DIL text not null, "
                "POR text not null, PSK text not null, ETAZ text not null);"
                "create table if not exists %1.PlochaMimoPlan (LHC_KOD integer not null, ODD integer not null, "
                "DIL text not null, POR text not null, PSK text not null, primary key (LHC_KOD, ODD, DIL, POR, PSK));")
                .arg(s));
}

namespace {

// The order must match kWhereKey's placeholders: LHC_KOD, ODD, DIL, POR, PSK.
QVariantList keyValues(const PlotKey& key) { return {key.lhcKod, key.odd, key.dil, key.por, key.psk}; }

const QString kWhereKey = QStringLiteral(" where LHC_KOD=? and ODD=? and DIL=? and POR=? and PSK=?");

} // namespace

std::optional<Plot> findPlot(Database& map, const PlotKey& key)
{
    Statement st = map.prepare(QStringLiteral("select Geometrie, PlochaHa, PlochaLhp from PlochaPSK") + kWhereKey);
    st.bindAll(keyValues(key));
    // The primary key allows at most one row; none means the map has no shape for the group.
    if (!st.step())
        return std::nullopt;
    Plot plot{key, st.value(0).toString(), st.real(1), std::nullopt};
    // planAreaHa stays empty when PlochaLhp is NULL.
    if (!st.isNull(2))
        plot.planAreaHa = st.real(2);
    return plot;
}

QList<Plot> allPlots(Database& map)
{
    QList<Plot> plots;
    // Ordered by the five key columns, by position.
    Statement st = map.prepare(QStringLiteral("select LHC_KOD, ODD, DIL, POR, PSK, Geometrie, PlochaHa, PlochaLhp "
                                              "from PlochaPSK order by 1, 2, 3, 4, 5"));
    while (st.step()) {
        Plot plot{{st.int64(0), st.int64(1), st.value(2).toString(), st.value(3).toString(), st.value(4).toString()},
                  st.value(5).toString(), st.real(6), std::nullopt};
        if (!st.isNull(7))
            plot.planAreaHa = st.real(7);
        plots.append(plot);
    }
    return plots;
}

QString outOfPlanNote(Database& map, const PlotKey& key)
{
    // The tables are checked first so that an older map without them gives an empty note. The
    // whole group being out of plan is tested before a storey, so it wins.
    if (TableExists(map, QStringLiteral("PlochaMimoPlan"))
        && map.scalar(QStringLiteral("select count(*) from PlochaMimoPlan") + kWhereKey, keyValues(key)).toInt() > 0)
        return QStringLiteral("porostní skupina už v platném LHP není, její tvar je z dřívějšího plánu");
    if (TableExists(map, QStringLiteral("EtazMimoPlan"))
        && map.scalar(QStringLiteral("select count(*) from EtazMimoPlan") + kWhereKey, keyValues(key)).toInt() > 0)
        return QStringLiteral("některá etáž porostní skupiny už v platném LHP není, tvar skupiny je z platného plánu");
    return {};
}

QString refusalOf(Database& map, const PlotKey& key)
{
    // Ordered by rowid, so the reasons keep the order they were stored in. They are joined with ";
    // ", and no rows gives empty text.
    Statement st = map.prepare(QStringLiteral("select Duvod from OdmitnutaPSK") + kWhereKey
                               + QStringLiteral(" order by rowid"));
    st.bindAll(keyValues(key));
    QStringList reasons;
    while (st.step())
        reasons.append(st.value(0).toString());
    return reasons.join(QStringLiteral("; "));
}

} // namespace kmenak
