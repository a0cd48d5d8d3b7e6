#pragma once

#include "data/database.h"

#include <QList>
#include <QString>

#include <optional>

namespace kmenak {

// The shapes of the forest plan's stand groups (PSK), kept in their own file
// KmenakMapa.sl3 beside the databases, so that the stock database keeps its
// schema and old backups still restore; a server ledger holds the same
// tables in its schema.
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
//   EtazMimoPlan the stand storeys (key and ETAZ) that the last imported plan
//               no longer has, kept in the stock database because a
//               locality, a record or the stock refers to them.
//   PlochaMimoPlan the stand groups whose shape in PlochaPSK is kept from an
//               earlier plan for such a storey.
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

// Opens the map file read-only and checks that it is a sound database.
// Throws AppError naming the map when it is not (its stand groups' shapes
// come again with the next plan import).
void openPlotMap(Database& map, const QString& file);

// The connection the shapes are read through: on a server ledger the stock
// connection, whose schema holds the map's tables, or null while no import
// has stored a shape or a refusal there; else the map file opened into own
// as openPlotMap does, or null when there is no such file.
Database* plotMapFor(Database& stock, const QString& file, Database& own);

// Whether the file is a map SQLite can read throughout (a journal left by a
// crash is rolled back first); false when it is not a database or is
// damaged. Other failures (no access) throw DbError.
bool plotMapReadable(const QString& file);

// Creates the tables in the schema when they are missing.
void createPlotTables(Database& db, const QString& schema = QStringLiteral("main"));

// The shape of the stand group, or nothing when the map has none.
std::optional<Plot> findPlot(Database& map, const PlotKey& key);

// Every shape of the map, in key order.
QList<Plot> allPlots(Database& map);

// Why the export must say more about the stand group's shape: the group
// or one of its storeys is no longer in the plan (Czech), or empty text. A
// map written before these marks existed has none.
QString outOfPlanNote(Database& map, const PlotKey& key);

// Why the stand group's shape was refused, or empty text when it was not.
QString refusalOf(Database& map, const PlotKey& key);

} // namespace kmenak
