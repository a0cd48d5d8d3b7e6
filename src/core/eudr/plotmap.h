#pragma once

#include "data/sqlite.h"

#include <QList>
#include <QString>

#include <optional>

namespace kmenak {

// The shapes of the forest plan's stand groups (PSK), kept in their own file
// KmenakMapa.sl3 beside the databases, so that the stock database keeps its
// schema and old backups still restore.
//
// Tables (created by createPlotTables):
//   PlochaPSK   (LHC_KOD, ODD, DIL, POR, PSK) primary key; Geometrie the
//               GeoJSON geometry object (Polygon or MultiPolygon) in WGS 84,
//               6 decimals, rings closed and oriented as RFC 7946 requires;
//               PlochaHa the area computed from the shape in hectares;
//               PlochaLhp the plan's own area in hectares (NULL when the file
//               gives none).
//   OdmitnutaPSK the stand groups whose shape was refused: the key and the
//               Czech reason (Duvod).
// DIL, POR and PSK are text as LhpEtaz holds them ('' when missing).
struct PlotKey {
    qint64 lhcKod = 0;
    qint64 odd = 0;
    QString dil;
    QString por;
    QString psk;
    bool operator==(const PlotKey&) const = default;
};

struct Plot {
    PlotKey key;
    QString geometry; // the GeoJSON geometry object, compact
    double areaHa = 0;
    std::optional<double> planAreaHa;
};

// Creates both tables in the schema when they are missing.
void createPlotTables(Database& db, const QString& schema = QStringLiteral("main"));

// The shape of the stand group, or nothing when the map has none.
std::optional<Plot> findPlot(Database& map, const PlotKey& key);

// Every shape of the map, in key order.
QList<Plot> allPlots(Database& map);

// Why the stand group's shape was refused, or empty text when it was not.
QString refusalOf(Database& map, const PlotKey& key);

} // namespace kmenak
