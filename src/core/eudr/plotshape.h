#pragma once

#include "eudr/sjtsk.h"

#include <QString>
#include <QStringView>
#include <QVector>

#include <optional>

namespace kmenak {

// The shape of a stand group as the plan's exchange file gives it:
// polygons, each an exterior ring followed by its holes, in S-JTSK.
using ShapeRing = QVector<SjtskPoint>;
struct ShapePolygon {
    QVector<ShapeRing> rings; // the first is the exterior, the others holes
};
struct PlotShape {
    QVector<ShapePolygon> polygons;
    bool isEmpty() const { return polygons.isEmpty(); }
};

// Czechia in S-JTSK: X between 900 000 and 1 300 000 m, Y between 400 000
// and 950 000 m; Y is always the smaller of the two.
bool insideCzechia(const SjtskPoint& p);

// Reads the attribute S of a point: two numbers in metres separated by '$'.
// The order is told from their size (the larger is X); a sign is ignored,
// since some programs write the negated east-north form. Nothing when the
// text is not two numbers.
std::optional<SjtskPoint> parseSjtskPoint(QStringView text);

struct ShapeCheck {
    QString problem; // why the shape cannot be used (Czech), empty when it can
    double areaHa = 0; // the area in hectares when it can
};

// Checks and measures the shape. Each ring needs at least three distinct
// points, closed, inside Czechia; then GEOS judges the whole shape (holes
// inside their exterior, no ring crossing itself or another, parts of a
// multi-polygon not overlapping), giving its reason after a Czech one. The
// area is planar in S-JTSK (Křovák is conformal; its scale differs from 1 by
// at most about 1e-4), holes subtracted.
ShapeCheck checkShape(const PlotShape& shape);

// The GeoJSON geometry (Polygon, or MultiPolygon for more than one part) in
// WGS 84 with 6 decimals; every ring closed, exteriors counter-clockwise and
// holes clockwise (RFC 7946). Nothing when PROJ cannot transform a point.
// The shape must have passed checkShape.
std::optional<QString> shapeGeoJson(const PlotShape& shape, SjtskToWgs84& transform);

} // namespace kmenak
