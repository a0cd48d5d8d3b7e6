#include "eudr/plotshape.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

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

// The sign of the turn a -> b -> c.
int turn(const SjtskPoint& a, const SjtskPoint& b, const SjtskPoint& c)
{
    const double v = (b.y - a.y) * (c.x - a.x) - (b.x - a.x) * (c.y - a.y);
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool onSegment(const SjtskPoint& a, const SjtskPoint& b, const SjtskPoint& p)
{
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y
           && p.y <= std::max(a.y, b.y);
}

bool segmentsMeet(const SjtskPoint& a, const SjtskPoint& b, const SjtskPoint& c, const SjtskPoint& d)
{
    if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x)
        || std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
        return false;
    const int t1 = turn(a, b, c), t2 = turn(a, b, d), t3 = turn(c, d, a), t4 = turn(c, d, b);
    if (t1 != t2 && t3 != t4)
        return true;
    return (t1 == 0 && onSegment(a, b, c)) || (t2 == 0 && onSegment(a, b, d)) || (t3 == 0 && onSegment(c, d, a))
           || (t4 == 0 && onSegment(c, d, b));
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

// Whether two edges that do not share a point meet; a ring that touches
// itself at a vertex crosses itself too.
bool crossesItself(const ShapeRing& open)
{
    const int n = int(open.size());
    for (int i = 0; i < n; ++i) {
        const SjtskPoint& a = open[i];
        const SjtskPoint& b = open[(i + 1) % n];
        for (int j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // the last edge shares the first point
            if (segmentsMeet(a, b, open[j], open[(j + 1) % n]))
                return true;
        }
    }
    return false;
}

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
    if (crossesItself(open))
        return QStringLiteral("obrys protíná sám sebe");
    if (doubleSignedArea(open) == 0)
        return QStringLiteral("obrys má nulovou plochu");
    return {};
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

QString shapeProblem(const PlotShape& shape)
{
    for (int p = 0; p < shape.polygons.size(); ++p) {
        const ShapePolygon& polygon = shape.polygons[p];
        if (polygon.rings.isEmpty())
            return QStringLiteral("část %1 nemá žádný obrys").arg(p + 1);
        for (int r = 0; r < polygon.rings.size(); ++r) {
            const QString problem = ringProblem(polygon.rings[r]);
            if (problem.isEmpty())
                continue;
            QString where = r == 0 ? QStringLiteral("vnější obrys") : QStringLiteral("otvor %1").arg(r);
            if (shape.polygons.size() > 1)
                where = QStringLiteral("část %1, %2").arg(p + 1).arg(where);
            return QStringLiteral("%1: %2").arg(where, problem);
        }
    }
    return {};
}

double shapeAreaHa(const PlotShape& shape)
{
    double m2 = 0;
    for (const ShapePolygon& polygon : shape.polygons)
        for (int r = 0; r < polygon.rings.size(); ++r) {
            const double a = std::abs(doubleSignedArea(openRing(polygon.rings[r]))) / 2;
            m2 += r == 0 ? a : -a;
        }
    return m2 / 10000;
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
