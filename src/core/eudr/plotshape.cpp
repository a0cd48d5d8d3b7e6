#include "eudr/plotshape.h"

#include <QLocale>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace kmenak {

namespace {

// Points of a ring closer than this are the same point: the files give
// centimetres.
constexpr double kSamePoint = 0.005;

bool samePoint(const SjtskPoint& a, const SjtskPoint& b)
{
    return std::abs(a.x - b.x) <= kSamePoint && std::abs(a.y - b.y) <= kSamePoint;
}

// Twice the signed area in the east-north plane (E = -Y, N = -X), positive
// when the ring runs counter-clockwise on a map.
double doubleSignedArea(const ShapeRing& ring)
{
    double sum = 0;
    for (int i = 0, n = int(ring.size()); i < n; ++i) {
        const SjtskPoint& a = ring[i];
        const SjtskPoint& b = ring[(i + 1) % n];
        sum += (-a.y) * (-b.x) - (-b.y) * (-a.x);
    }
    return sum;
}

// The ring without repeated consecutive points and without its closing
// point; the ring must be closed.
ShapeRing openRing(const ShapeRing& ring)
{
    ShapeRing open;
    open.reserve(ring.size());
    for (const SjtskPoint& p : ring)
        if (open.isEmpty() || !samePoint(open.last(), p))
            open.append(p);
    while (open.size() > 1 && samePoint(open.first(), open.last()))
        open.removeLast();
    return open;
}

// The rules of the plan's data that are not geometry: enough points, closed,
// inside Czechia. Whether the rings form a valid shape is GEOS's to say.
QString ringProblem(const ShapeRing& ring)
{
    if (ring.size() < 4)
        return QStringLiteral("obrys má příliš málo bodů (%1, nejméně jsou 4 včetně uzavírajícího)").arg(ring.size());
    if (!samePoint(ring.first(), ring.last()))
        return QStringLiteral("obrys není uzavřený (poslední bod se liší od prvního)");
    for (const SjtskPoint& p : ring)
        if (!insideCzechia(p))
            return QStringLiteral("souřadnice mimo území Česka (X %1, Y %2)")
                .arg(p.x, 0, 'f', 2)
                .arg(p.y, 0, 'f', 2);
    const ShapeRing open = openRing(ring);
    if (open.size() < 3)
        return QStringLiteral("obrys má příliš málo různých bodů (%1)").arg(open.size());
    return {};
}

// A GEOS context of its own for each check, so that checks never share
// state (the re-entrant API).
class GeosContext {
public:
    GeosContext() : handle_(GEOS_init_r()) {}
    ~GeosContext() { GEOS_finish_r(handle_); }
    GeosContext(const GeosContext&) = delete;
    GeosContext& operator=(const GeosContext&) = delete;
    GEOSContextHandle_t handle() const { return handle_; }

private:
    GEOSContextHandle_t handle_;
};

struct GeometryDeleter {
    GEOSContextHandle_t handle;
    void operator()(GEOSGeometry* g) const { GEOSGeom_destroy_r(handle, g); }
};
using Geometry = std::unique_ptr<GEOSGeometry, GeometryDeleter>;

static_assert(sizeof(SjtskPoint) == 2 * sizeof(double), "points are handed to GEOS as pairs of doubles");

// The ring without near-duplicate points, closed with its first point.
GEOSGeometry* linearRing(GEOSContextHandle_t h, const ShapeRing& ring)
{
    ShapeRing closed = openRing(ring);
    closed.append(closed.first());
    GEOSCoordSequence* seq = GEOSCoordSeq_copyFromBuffer_r(h, reinterpret_cast<const double*>(closed.constData()),
                                                           unsigned(closed.size()), 0, 0);
    return seq ? GEOSGeom_createLinearRing_r(h, seq) : nullptr;
}

// The shape as one GEOS geometry: a Polygon, or a MultiPolygon for several
// parts. The rings must have passed ringProblem.
Geometry toGeometry(GEOSContextHandle_t h, const PlotShape& shape)
{
    std::vector<GEOSGeometry*> polygons;
    const auto dropAll = [&] {
        for (GEOSGeometry* g : polygons)
            GEOSGeom_destroy_r(h, g);
        return Geometry(nullptr, {h});
    };
    for (const ShapePolygon& polygon : shape.polygons) {
        GEOSGeometry* shell = linearRing(h, polygon.rings.first());
        std::vector<GEOSGeometry*> holes;
        bool ok = shell != nullptr;
        for (int r = 1; ok && r < polygon.rings.size(); ++r) {
            holes.push_back(linearRing(h, polygon.rings[r]));
            ok = holes.back() != nullptr;
        }
        if (!ok) {
            if (shell)
                GEOSGeom_destroy_r(h, shell);
            for (GEOSGeometry* g : holes)
                if (g)
                    GEOSGeom_destroy_r(h, g);
            return dropAll();
        }
        // GEOS owns the rings from here on, whether it succeeds or not.
        GEOSGeometry* made = GEOSGeom_createPolygon_r(h, shell, holes.data(), unsigned(holes.size()));
        if (!made)
            return dropAll();
        polygons.push_back(made);
    }
    if (polygons.size() == 1)
        return Geometry(polygons.front(), {h});
    // The collection owns its parts, whether it succeeds or not.
    GEOSGeometry* multi =
        GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, polygons.data(), unsigned(polygons.size()));
    return Geometry(multi, {h});
}

// What GEOS found wrong, said to the user; GEOS's own words follow.
QString invalidityText(const QString& geosReason)
{
    static const std::pair<const char*, const char*> kKnown[] = {
        {"Hole lies outside shell", "otvor leží mimo vnější obrys nebo je větší než on"},
        {"Holes are nested", "otvor leží uvnitř jiného otvoru"},
        {"Interior is disconnected", "otvory dělí plochu na oddělené kusy"},
        {"Ring Self-intersection", "obrys se sám sebe dotýká"},
        {"Self-intersection", "obrys protíná sám sebe nebo jiný obrys, nebo se části tvaru překrývají"},
        {"Nested shells", "jedna část tvaru leží uvnitř jiné"},
        {"Duplicate Rings", "tvar obsahuje dvakrát tentýž obrys"},
        {"Too few points", "obrys má příliš málo různých bodů"},
        {"Invalid Coordinate", "souřadnice není číslo"},
        {"Ring is not closed", "obrys není uzavřený"},
    };
    for (const auto& [english, czech] : kKnown)
        if (geosReason.startsWith(QLatin1String(english)))
            return QString::fromUtf8(czech);
    return QStringLiteral("tvar není geometricky platný");
}

void appendNumber(QString& out, double v) { out += QString::number(v, 'f', 6); }

void appendRing(QString& out, const QVector<LonLat>& points)
{
    out += QLatin1Char('[');
    for (const LonLat& p : points) {
        out += QLatin1Char('[');
        appendNumber(out, p.lon);
        out += QLatin1Char(',');
        appendNumber(out, p.lat);
        out += QLatin1String("],");
    }
    // Closed with the first point's very text.
    out += QLatin1Char('[');
    appendNumber(out, points.first().lon);
    out += QLatin1Char(',');
    appendNumber(out, points.first().lat);
    out += QLatin1String("]]");
}

} // namespace

bool insideCzechia(const SjtskPoint& p)
{
    return p.x >= 900000 && p.x <= 1300000 && p.y >= 400000 && p.y <= 950000;
}

std::optional<SjtskPoint> parseSjtskPoint(QStringView text)
{
    const qsizetype sep = text.indexOf(QLatin1Char('$'));
    if (sep < 0 || text.indexOf(QLatin1Char('$'), sep + 1) >= 0)
        return std::nullopt;
    static const QLocale c = [] {
        QLocale l = QLocale::c();
        l.setNumberOptions(QLocale::RejectGroupSeparator);
        return l;
    }();
    bool ok1 = false, ok2 = false;
    const double a = std::abs(c.toDouble(text.left(sep).trimmed(), &ok1));
    const double b = std::abs(c.toDouble(text.mid(sep + 1).trimmed(), &ok2));
    if (!ok1 || !ok2 || !std::isfinite(a) || !std::isfinite(b))
        return std::nullopt;
    return SjtskPoint{std::max(a, b), std::min(a, b)};
}

ShapeCheck checkShape(const PlotShape& shape)
{
    for (int p = 0; p < shape.polygons.size(); ++p) {
        const ShapePolygon& polygon = shape.polygons[p];
        if (polygon.rings.isEmpty())
            return {QStringLiteral("část %1 nemá žádný obrys").arg(p + 1)};
        for (int r = 0; r < polygon.rings.size(); ++r) {
            const QString problem = ringProblem(polygon.rings[r]);
            if (problem.isEmpty())
                continue;
            QString where = r == 0 ? QStringLiteral("vnější obrys") : QStringLiteral("otvor %1").arg(r);
            if (shape.polygons.size() > 1)
                where = QStringLiteral("část %1, %2").arg(p + 1).arg(where);
            return {QStringLiteral("%1: %2").arg(where, problem)};
        }
    }
    if (shape.isEmpty())
        return {QStringLiteral("tvar nemá žádnou část")};

    const GeosContext geos;
    const GEOSContextHandle_t h = geos.handle();
    const Geometry geometry = toGeometry(h, shape);
    if (!geometry)
        return {QStringLiteral("tvar nelze sestavit z jeho obrysů")};
    // Parts of a multi-polygon that overlap make it invalid too: their area
    // would count twice, and which part the plan meant is not ours to guess.
    char* reason = nullptr;
    GEOSGeometry* location = nullptr;
    const char valid = GEOSisValidDetail_r(h, geometry.get(), 0, &reason, &location);
    if (valid == 2)
        return {QStringLiteral("platnost tvaru nelze ověřit")};
    if (valid == 0) {
        const QString geosReason = reason ? QString::fromUtf8(reason) : QString();
        QString text = invalidityText(geosReason);
        double x = 0, y = 0;
        if (location && GEOSGeomGetX_r(h, location, &x) == 1 && GEOSGeomGetY_r(h, location, &y) == 1)
            text += QStringLiteral("; místo X %1, Y %2").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
        if (!geosReason.isEmpty())
            text += QStringLiteral(" (GEOS: %1)").arg(geosReason);
        GEOSFree_r(h, reason);
        if (location)
            GEOSGeom_destroy_r(h, location);
        return {text};
    }
    double m2 = 0;
    if (GEOSArea_r(h, geometry.get(), &m2) != 1)
        return {QStringLiteral("plochu tvaru nelze spočítat")};
    return {{}, m2 / 10000};
}

std::optional<QString> shapeGeoJson(const PlotShape& shape, SjtskToWgs84& transform)
{
    const bool multi = shape.polygons.size() > 1;
    QString out = multi ? QStringLiteral("{\"type\":\"MultiPolygon\",\"coordinates\":[")
                        : QStringLiteral("{\"type\":\"Polygon\",\"coordinates\":");
    QVector<LonLat> lonLat;
    for (int p = 0; p < shape.polygons.size(); ++p) {
        if (p > 0)
            out += QLatin1Char(',');
        out += QLatin1Char('[');
        const ShapePolygon& polygon = shape.polygons[p];
        for (int r = 0; r < polygon.rings.size(); ++r) {
            ShapeRing open = openRing(polygon.rings[r]);
            // Křovák keeps the turning sense, so the plane decides it.
            const bool counterClockwise = doubleSignedArea(open) > 0;
            if (counterClockwise != (r == 0))
                std::reverse(open.begin(), open.end());
            lonLat.resize(open.size());
            if (!transform.transform(open.constData(), lonLat.data(), int(open.size())))
                return std::nullopt;
            if (r > 0)
                out += QLatin1Char(',');
            appendRing(out, lonLat);
        }
        out += QLatin1Char(']');
    }
    out += multi ? QStringLiteral("]}") : QStringLiteral("}");
    return out;
}

} // namespace kmenak
