#include "eudr/plotmap.h"

namespace kmenak {

void createPlotTables(Database& db, const QString& schema)
{
    const QString s = quoteIdentifier(schema);
    db.exec(QStringLiteral(
                "create table if not exists %1.PlochaPSK (LHC_KOD integer not null, ODD integer not null, "
                "DIL text not null, POR text not null, PSK text not null, Geometrie text not null, "
                "PlochaHa real not null, PlochaLhp real, primary key (LHC_KOD, ODD, DIL, POR, PSK));"
                "create table if not exists %1.OdmitnutaPSK (LHC_KOD integer not null, ODD integer not null, "
                "DIL text not null, POR text not null, PSK text not null, Duvod text not null);")
                .arg(s));
}

namespace {

QVariantList keyValues(const PlotKey& key) { return {key.lhcKod, key.odd, key.dil, key.por, key.psk}; }

const QString kWhereKey = QStringLiteral(" where LHC_KOD=? and ODD=? and DIL=? and POR=? and PSK=?");

} // namespace

std::optional<Plot> findPlot(Database& map, const PlotKey& key)
{
    Statement st = map.prepare(QStringLiteral("select Geometrie, PlochaHa, PlochaLhp from PlochaPSK") + kWhereKey);
    st.bindAll(keyValues(key));
    if (!st.step())
        return std::nullopt;
    Plot plot{key, st.value(0).toString(), st.real(1), std::nullopt};
    if (!st.isNull(2))
        plot.planAreaHa = st.real(2);
    return plot;
}

QList<Plot> allPlots(Database& map)
{
    QList<Plot> plots;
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

QString refusalOf(Database& map, const PlotKey& key)
{
    return map.scalar(QStringLiteral("select group_concat(Duvod, '; ') from OdmitnutaPSK") + kWhereKey, keyValues(key))
        .toString();
}

} // namespace kmenak
