#include "eudr/plotmap.h"
#include "eudr/plotshape.h"
#include "reports/lhpimport.h"
#include "app/tfglobal.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <tuple>

using namespace kmenak;
using kmenak::test::Folders;
using kmenak::test::Started;

namespace {

double dms(int d, int m, double s) { return d + m / 60.0 + s / 3600.0; }

// Ground distance in metres between two nearby points given in degrees.
double metresApart(const LonLat& a, double lon, double lat)
{
    const double north = (a.lat - lat) * 111200.0;
    const double east = (a.lon - lon) * 111320.0 * std::cos(lat * M_PI / 180);
    return std::hypot(north, east);
}

// Signed area of a GeoJSON ring in degrees², positive counter-clockwise.
double signedArea(const QJsonArray& ring)
{
    double sum = 0;
    for (int i = 0; i + 1 < ring.size(); ++i) {
        const QJsonArray a = ring[i].toArray(), b = ring[i + 1].toArray();
        sum += a[0].toDouble() * b[1].toDouble() - b[0].toDouble() * a[1].toDouble();
    }
    return sum / 2;
}

// A PSK with its shape inside a plan of one compartment.
QByteArray planWith(const QByteArray& pskElements)
{
    return "<DATAISLH><LHC LHC_KOD=\"411203\" LHC_NAZ=\"Test\"><ODD ODD=\"12\"><DIL DIL=\"a\"><POR POR=\"1\">"
           + pskElements + "</POR></DIL></ODD></LHC></DATAISLH>";
}

QByteArray psk(const char* name, const QByteArray& obraz, const char* area = "1.00")
{
    return QByteArray("<PSK PSK=\"") + name + "\" PSK_PLOCHA=\"" + area + "\">" + obraz
           + "<ETZ ETAZ=\"1\"><DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"10\"/></ETZ></PSK>";
}

// A ring of points "X$Y" around (x0, y0), the corners in the order given.
QByteArray ring(const QList<QPair<double, double>>& points)
{
    QByteArray s = "<L>";
    for (const auto& [x, y] : points)
        s += "<B S=\"" + QByteArray::number(x, 'f', 2) + "$" + QByteArray::number(y, 'f', 2) + "\"/>";
    return s + "</L>";
}

// A square of side d metres at X x0, Y y0; counter-clockwise on a map when
// ccw is true (X grows to the south, Y to the west).
QList<QPair<double, double>> square(double x0, double y0, double d, bool ccw)
{
    QList<QPair<double, double>> pts = {{x0, y0}, {x0, y0 - d}, {x0 - d, y0 - d}, {x0 - d, y0}, {x0, y0}};
    if (!ccw)
        std::reverse(pts.begin(), pts.end());
    return pts;
}

QString writePlan(const Folders& f, const QByteArray& content)
{
    const QString path = QDir(f.work.path()).filePath(QStringLiteral("plan.xml"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

PlotKey key(const char* psk) { return {411203, 12, QStringLiteral("a"), QStringLiteral("1"), QString::fromLatin1(psk)}; }

} // namespace

// Published coordinates of geodetic points given in both systems, within
// the 1 m of the transformation PROJ picks:
//  TUBO (Brno, DOPNUL point 719): http://tubo.fce.vutbr.cz/coortubo.htm and
//    https://www.pecny.cz/gop/index.php/gnss/17-gnss-observations/206-observations-tubo-2
//  GOPE (Pecný observatory): https://oko.pecny.cz/pecny/igsperb.html
// The plan's S gives X and Y in either order, so both are tried.
TEST(PlotShape, PublishedPointsWithinOneMetre)
{
    const struct {
        const char* name;
        double y, x;   // S-JTSK
        double lat, lon; // ETRS89 (ETRF89), taken as WGS 84
    } points[] = {
        {"TUBO", 599131.63, 1159442.05, dms(49, 12, 21.20976), dms(16, 35, 34.20421)},
        {"GOPE", 719512.30, 1065662.52, dms(49, 54, 49.32642), dms(14, 47, 8.22541)},
    };
    SjtskToWgs84 transform;
    for (const auto& p : points) {
        SCOPED_TRACE(p.name);
        for (const QString& text : {QStringLiteral("%1$%2").arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2),
                                    QStringLiteral("%2$%1").arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2),
                                    QStringLiteral("-%2$-%1").arg(p.x, 0, 'f', 2).arg(p.y, 0, 'f', 2)}) {
            const std::optional<SjtskPoint> read = parseSjtskPoint(text);
            ASSERT_TRUE(read) << text.toStdString();
            EXPECT_EQ(read->x, p.x);
            EXPECT_EQ(read->y, p.y);
            LonLat out;
            ASSERT_TRUE(transform.transform(&*read, &out, 1));
            EXPECT_LT(metresApart(out, p.lon, p.lat), 1.0) << out.lon << " " << out.lat;
        }
    }
    EXPECT_TRUE(transform.lastOperation().contains(QStringLiteral("S-JTSK to WGS 84")))
        << transform.lastOperation().toStdString();
}

TEST(PlotShape, UnreadableCoordinates)
{
    for (const char* text : {"", "1159442.05", "1159442.05 599131.63", "1159442,05$599131,63", "a$b",
                             "1159442.05$599131.63$1", "1,159,442.05$599131.63", "inf$599131.63"})
        EXPECT_FALSE(parseSjtskPoint(QString::fromLatin1(text))) << text;
}

// Whatever the file's sense of the rings, the exterior runs counter-clockwise
// and the holes clockwise; every ring ends with its first point; 6 decimals;
// the area subtracts the hole.
TEST(PlotShape, RingsOrientedClosedAndMeasured)
{
    SjtskToWgs84 transform;
    for (const bool fileCcw : {true, false}) {
        SCOPED_TRACE(fileCcw ? "file counter-clockwise" : "file clockwise");
        PlotShape shape;
        ShapePolygon polygon;
        for (const auto& [x0, y0, d, ccw] : {std::tuple{1100000.0, 600000.0, 100.0, fileCcw},
                                            std::tuple{1099960.0, 599960.0, 20.0, fileCcw}}) {
            ShapeRing r;
            for (const auto& [x, y] : square(x0, y0, d, ccw))
                r.append({x, y});
            polygon.rings.append(r);
        }
        shape.polygons.append(polygon);
        const ShapeCheck check = checkShape(shape);
        ASSERT_EQ(check.problem, QString());
        EXPECT_NEAR(check.areaHa, 0.96, 1e-9);

        const std::optional<QString> json = shapeGeoJson(shape, transform);
        ASSERT_TRUE(json);
        EXPECT_FALSE(json->contains(QRegularExpression(QStringLiteral("\\.\\d{7}"))));
        EXPECT_TRUE(json->contains(QRegularExpression(QStringLiteral("\\[\\d+\\.\\d{6},\\d+\\.\\d{6}\\]"))));
        const QJsonObject geometry = QJsonDocument::fromJson(json->toUtf8()).object();
        EXPECT_EQ(geometry[QStringLiteral("type")].toString(), QStringLiteral("Polygon"));
        const QJsonArray rings = geometry[QStringLiteral("coordinates")].toArray();
        ASSERT_EQ(rings.size(), 2);
        for (int r = 0; r < 2; ++r) {
            const QJsonArray ringPoints = rings[r].toArray();
            EXPECT_EQ(ringPoints.size(), 5);
            EXPECT_EQ(ringPoints.first(), ringPoints.last());
            EXPECT_EQ(signedArea(ringPoints) > 0, r == 0) << r;
        }
    }
}

// A plan whose shapes are partly unusable: the stands are stored all the
// same, each refused stand group is listed with its reason, the good ones
// are in the map with their computed and their own area.
TEST(PlotShape, ImportKeepsStandsAndListsRefusedShapes)
{
    const auto shapeOf = [](const QByteArray& rings) { return "<PSK_OBRAZ><MP><P>" + rings + "</P></MP></PSK_OBRAZ>"; };
    const struct {
        const char* psk;
        QByteArray obraz;
        const char* reason; // empty: stored
    } cases[] = {
        {"ok", shapeOf(ring(square(1100000, 600000, 100, true))), ""},
        {"malo", shapeOf(ring({{1100000, 600000}, {1100000, 599900}, {1100000, 600000}})), "příliš málo bodů"},
        {"dva", shapeOf(ring({{1100000, 600000}, {1100000, 600000}, {1100000, 599900}, {1100000, 599900}, {1100000, 600000}})),
         "příliš málo různých bodů"},
        {"otevreny", shapeOf(ring({{1100000, 600000}, {1100000, 599900}, {1099900, 599900}, {1099900, 600000}})),
         "není uzavřený"},
        {"motylek",
         shapeOf(ring({{1100000, 600000}, {1099900, 599900}, {1100000, 599900}, {1099900, 600000}, {1100000, 600000}})),
         "protíná sám sebe"},
        {"venku", shapeOf(ring(square(1400000, 600000, 100, true))), "mimo území Česka"},
        {"otvor", shapeOf(ring(square(1100000, 600000, 100, true)) + "<L><B S=\"1099990$599990\"/></L>"),
         "otvor 1: obrys má příliš málo bodů"},
        {"necitelny", "<PSK_OBRAZ><P><L><B S=\"1100000,5$600000\"/></L></P></PSK_OBRAZ>", "nečitelná souřadnice"},
    };
    QByteArray body;
    for (const auto& c : cases)
        body += psk(c.psk, c.obraz);
    body += psk("bez", ""); // no shape at all

    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    const PlanImportCounts counts = s.global->Lhp().XmlToDb(writePlan(f, planWith(body)));
    EXPECT_EQ(counts.storeys, int(std::size(cases)) + 1);
    EXPECT_EQ(counts.shapes, 1);
    EXPECT_EQ(counts.refusedShapes.size(), int(std::size(cases)) - 1);

    Database own;
    Database& map = test::plotMapOf(*s.global, own);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.psk);
        const QString reason = refusalOf(map, key(c.psk));
        if (*c.reason == 0) {
            EXPECT_EQ(reason, QString());
            const std::optional<Plot> plot = findPlot(map, key(c.psk));
            ASSERT_TRUE(plot);
            EXPECT_NEAR(plot->areaHa, 1.0, 1e-9);
            EXPECT_EQ(plot->planAreaHa, 1.0);
        } else {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(c.reason))) << reason.toStdString();
            EXPECT_FALSE(findPlot(map, key(c.psk)));
            EXPECT_TRUE(refusedShapeLines(counts).join(u'\n').contains(QStringLiteral("12a1/%1: ").arg(c.psk)));
        }
    }
    EXPECT_EQ(refusalOf(map, key("bez")), QString());
    EXPECT_FALSE(findPlot(map, key("bez")));
}

// Two parts (one with a hole) give a MultiPolygon, a P right under
// PSK_OBRAZ a Polygon; the area adds the parts and subtracts the hole.
TEST(PlotShape, MultiPartAndHoles)
{
    const QByteArray twoParts = "<PSK_OBRAZ><MP><P>" + ring(square(1100000, 600000, 100, false))
                                + ring(square(1099960, 599960, 20, false)) + "</P><P>"
                                + ring(square(1100500, 600000, 50, true)) + "</P></MP></PSK_OBRAZ>";
    const QByteArray onePart = "<PSK_OBRAZ><P>" + ring(square(1100000, 601000, 100, true)) + "</P></PSK_OBRAZ>";
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    const PlanImportCounts counts =
        s.global->Lhp().XmlToDb(writePlan(f, planWith(psk("dve", twoParts, "1.2") + psk("jedna", onePart, "x"))));
    EXPECT_EQ(counts.shapes, 2);
    EXPECT_TRUE(counts.refusedShapes.isEmpty());

    Database own;
    Database& map = test::plotMapOf(*s.global, own);
    const std::optional<Plot> two = findPlot(map, key("dve"));
    ASSERT_TRUE(two);
    EXPECT_NEAR(two->areaHa, 0.96 + 0.25, 1e-9);
    EXPECT_EQ(two->planAreaHa, 1.2);
    const QJsonObject multi = QJsonDocument::fromJson(two->geometry.toUtf8()).object();
    EXPECT_EQ(multi[QStringLiteral("type")].toString(), QStringLiteral("MultiPolygon"));
    const QJsonArray parts = multi[QStringLiteral("coordinates")].toArray();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].toArray().size(), 2);
    EXPECT_LT(signedArea(parts[0].toArray()[1].toArray()), 0); // the hole clockwise
    EXPECT_GT(signedArea(parts[1].toArray()[0].toArray()), 0);

    const std::optional<Plot> one = findPlot(map, key("jedna"));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->geometry.startsWith(QStringLiteral("{\"type\":\"Polygon\",\"coordinates\":[[[")));
    EXPECT_FALSE(one->planAreaHa); // PSK_PLOCHA="x" is not kept, the file is not refused for it
}

// A plan without any shape stores its stands and leaves an empty map; a
// later import replaces the shapes of an earlier one.
TEST(PlotShape, PlanWithoutShapes)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    s.global->Lhp().XmlToDb(
        writePlan(f, planWith(psk("stary", "<PSK_OBRAZ><P>" + ring(square(1100000, 600000, 100, true))
                                               + "</P></PSK_OBRAZ>"))));
    const PlanImportCounts counts = s.global->Lhp().XmlToDb(writePlan(f, planWith(psk("novy", ""))));
    EXPECT_EQ(counts.storeys, 1);
    EXPECT_EQ(counts.shapes, 0);
    EXPECT_TRUE(counts.refusedShapes.isEmpty());
    Database own;
    Database& map = test::plotMapOf(*s.global, own);
    EXPECT_EQ(map.scalar(QStringLiteral("select count(*) from PlochaPSK")).toInt(), 0);
    EXPECT_EQ(map.scalar(QStringLiteral("select count(*) from OdmitnutaPSK")).toInt(), 0);
}

namespace {

ShapeRing ringOf(const QList<QPair<double, double>>& points)
{
    ShapeRing r;
    for (const auto& [x, y] : points)
        r.append({x, y});
    return r;
}

} // namespace

// Shapes whose rings are each fine but which are not a valid shape: GEOS's
// reason in Czech, where, and its own words after.
TEST(PlotShape, InvalidShapesAreRefusedWithTheirReason)
{
    const ShapeRing exterior = ringOf(square(1100000, 600000, 100, true));
    const struct {
        const char* name;
        QVector<ShapePolygon> polygons;
        const char* reason;
    } cases[] = {
        {"a hole outside its exterior", {{{exterior, ringOf(square(1100500, 600000, 20, false))}}},
         "otvor leží mimo vnější obrys"},
        {"a hole larger than its exterior", {{{exterior, ringOf(square(1100050, 600050, 200, false))}}},
         "otvor leží mimo vnější obrys nebo je větší než on"},
        {"a hole crossing its exterior", {{{exterior, ringOf(square(1100010, 599950, 20, false))}}},
         "protíná sám sebe nebo jiný obrys"},
        {"a hole along its exterior's edge", {{{exterior, ringOf(square(1100000, 599960, 20, false))}}},
         "protíná sám sebe nebo jiný obrys"},
        {"a ring crossing itself",
         {{{ringOf({{1100000, 600000}, {1099900, 599900}, {1100000, 599900}, {1099900, 600000}, {1100000, 600000}})}}},
         "protíná sám sebe"},
        {"overlapping parts", {{{exterior}}, {{ringOf(square(1100050, 600000, 100, true))}}},
         "části tvaru překrývají"},
        {"a part inside another", {{{exterior}}, {{ringOf(square(1099980, 599980, 20, true))}}},
         "jedna část tvaru leží uvnitř jiné"},
        {"a hole inside a hole",
         {{{exterior, ringOf(square(1099980, 599980, 60, false)), ringOf(square(1099970, 599970, 10, false))}}},
         "otvor leží uvnitř jiného otvoru"},
        {"too few points", {{{ringOf({{1100000, 600000}, {1100000, 599900}, {1100000, 600000}})}}},
         "vnější obrys: obrys má příliš málo bodů"},
    };
    for (const auto& c : cases) {
        PlotShape shape;
        shape.polygons = c.polygons;
        const QString problem = checkShape(shape).problem;
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << c.name << ": " << problem.toStdString();
        // GEOS's findings give the place and GEOS's words; the plan's own
        // rules name the ring instead.
        const bool byGeos = QByteArray(c.name) != "too few points";
        const QRegularExpression placeAndWords(
            QStringLiteral("; místo X \\d+\\.\\d\\d, Y \\d+\\.\\d\\d \\(GEOS: \\S"));
        EXPECT_EQ(problem.contains(placeAndWords), byGeos) << c.name << ": " << problem.toStdString();
    }

    // Touching the exterior at one point, a hole is valid; parts touching at
    // a point too. Both keep their area once.
    PlotShape touching;
    touching.polygons = {{{exterior, ringOf({{1100000, 599950}, {1099980, 599960}, {1099980, 599940}, {1100000, 599950}})}},
                         {{ringOf(square(1100100, 599900, 100, true))}}};
    const ShapeCheck check = checkShape(touching);
    EXPECT_EQ(check.problem, QString());
    EXPECT_NEAR(check.areaHa, 2 - 0.02, 1e-9);
}

// One stand group of 50,000 points: the import reports while it reads the
// ring, a stop there leaves the stands and the map as they were, and the
// whole import checks and stores the shape.
TEST(PlotShape, LargeRingIsCheckedAndCanBeStopped)
{
    constexpr int kPoints = 50000;
    QByteArray points;
    for (int b = 0; b <= kPoints; ++b) {
        const double a = 2 * M_PI * (b % kPoints) / kPoints;
        const double r = 5000 + 20 * std::sin(a * 499);
        points += "<B S=\"" + QByteArray::number(1100000 + r * std::cos(a), 'f', 2) + "$"
                  + QByteArray::number(600000 + r * std::sin(a), 'f', 2) + "\"/>\n";
    }
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    s.global->Lhp().XmlToDb(writePlan(f, planWith(psk("maly", "<PSK_OBRAZ><P>" + ring(square(1100000, 600000, 100, true))
                                                                   + "</P></PSK_OBRAZ>"))));
    const QString plan = writePlan(f, planWith(psk("velky", "<PSK_OBRAZ><P><L>" + points + "</L></P></PSK_OBRAZ>")));
    const QByteArray stockBefore = test::stockState(*s.global), mapBefore = test::mapState(*s.global);

    s.dialogs.reports = 0;
    s.dialogs.stopAt = 10;
    EXPECT_THROW(s.global->Lhp().XmlToDb(plan, s.dialogs.progress(QStringLiteral("Import porostů"), true)), Cancelled);
    EXPECT_EQ(s.dialogs.reports, 10);
    EXPECT_EQ(test::stockState(*s.global), stockBefore);
    EXPECT_EQ(test::mapState(*s.global), mapBefore);

    s.dialogs.stopAt = 0;
    const PlanImportCounts counts = s.global->Lhp().XmlToDb(plan);
    EXPECT_EQ(counts.shapes, 1) << refusedShapeLines(counts).join(u'\n').toStdString();
    Database own;
    const std::optional<Plot> big = findPlot(test::plotMapOf(*s.global, own), key("velky"));
    ASSERT_TRUE(big);
    EXPECT_NEAR(big->areaHa, M_PI * (5000 * 5000 + 20 * 20 / 2.0) / 10000, 1);
}
