/*
 * Draws the forest plan's stand groups from a map database and fills those a traced result names,
 * with a legend counting both kinds. The private Canvas holds the shapes in longitude and latitude
 * and fits them to its size at each paint. showTraced rebuilds the shapes from the map and then
 * refreshes the legend and the canvas. prepareForPicture picks a sample invoice and falls back to
 * an empty trace on errors. showEudrMap shows the dialog without blocking.
 */
#include "reports/tfmapa.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kmenak {

namespace {

// One ring of lon/lat pairs.
QPolygonF ring(const QJsonArray& points)
{
    // Each point is a two-element array taken as x = longitude, y = latitude.
    QPolygonF polygon;
    for (const QJsonValue& p : points) {
        const QJsonArray lonLat = p.toArray();
        polygon.append({lonLat.at(0).toDouble(), lonLat.at(1).toDouble()});
    }
    return polygon;
}

// A GeoJSON Polygon or MultiPolygon as rings; holes show as holes under the
// odd-even fill.
QList<QPolygonF> rings(const QString& geometry)
{
    // Text that is not valid JSON gives an empty object and so no rings. A type other than
    // MultiPolygon is read as a single Polygon.
    const QJsonObject g = QJsonDocument::fromJson(geometry.toUtf8()).object();
    const QJsonArray coordinates = g.value(QStringLiteral("coordinates")).toArray();
    QList<QJsonArray> polygons;
    if (g.value(QStringLiteral("type")).toString() == QLatin1String("MultiPolygon"))
        for (const QJsonValue& p : coordinates)
            polygons.append(p.toArray());
    else
        polygons.append(coordinates);
    // The rings of all polygons go into one flat list, so the outer ring and its holes land in one
    // path.
    QList<QPolygonF> out;
    for (const QJsonArray& polygon : std::as_const(polygons))
        for (const QJsonValue& r : polygon)
            out.append(ring(r.toArray()));
    return out;
}

} // namespace

// Paints the shapes fitted to the window: longitude shortened by the cosine
// of the middle latitude, so that the stands keep their proportions.
class TFMapa::Canvas : public QWidget {
public:
    struct Shape {
        QPainterPath path; // lon/lat
        QString label;
        bool marked = false;
    };
    // Filled by showTraced; the canvas only reads it when painting.
    QList<Shape> shapes;

    explicit Canvas(QWidget* parent) : QWidget(parent) { setMinimumSize(400, 300); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xf4, 0xf1, 0xe8));
        // With no shapes there are no bounds to fit, so a message is drawn instead.
        if (shapes.isEmpty()) {
            p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Mapa nemá žádné tvary porostních skupin."));
            return;
        }
        QRectF bounds;
        // The first rectangle starts the union, since uniting with the default null rectangle is
        // avoided.
        for (const Shape& s : std::as_const(shapes))
            bounds = bounds.isNull() ? s.path.boundingRect() : bounds.united(s.path.boundingRect());
        // Near the middle latitude a degree of longitude is cos(latitude) times as long as a
        // degree of latitude. At 50° that is about 0.643, so a stand 0.1° wide is drawn as wide as
        // one 0.0643° tall.
        const double shrink = std::cos(bounds.center().y() * M_PI / 180.0);
        // A 12-pixel margin on each side, so outlines are not cut at the edge.
        const QRectF area = QRectF(rect()).adjusted(12, 12, -12, -12);
        // The smaller of the two ratios, so the whole map fits. On a 400×300 canvas the area is
        // 376×276; bounds 0.1° by 0.05° at 50° give 376/0.0643 ≈ 5848 and 276/0.05 = 5520, so 5520
        // is used and the height fills. The 1e-9 floor keeps a zero-sized bounding box from
        // dividing by zero.
        const double scale = std::min(area.width() / std::max(bounds.width() * shrink, 1e-9),
                                      area.height() / std::max(bounds.height(), 1e-9));
        // Applied to a point from the last step to the first: the bounds' centre is moved to the
        // origin, scaled, and moved to the area's centre. The negative y scale flips the map,
        // because latitude grows upward and screen y grows downward.
        QTransform t;
        t.translate(area.center().x(), area.center().y());
        t.scale(scale * shrink, -scale);
        t.translate(-bounds.center().x(), -bounds.center().y());

        p.setRenderHint(QPainter::Antialiasing);
        for (const Shape& s : std::as_const(shapes)) {
            p.setPen(QPen(s.marked ? QColor(0x8a, 0x3b, 0x12) : QColor(0x6b, 0x7f, 0x5a), 1));
            p.setBrush(s.marked ? QColor(0xe0, 0x7b, 0x39) : QColor(0xcf, 0xdc, 0xbf));
            p.drawPath(t.map(s.path));
        }
        p.setPen(Qt::black);
        // Labels are drawn in a second pass, so no later fill covers them; only marked shapes are
        // labelled.
        for (const Shape& s : std::as_const(shapes))
            if (s.marked)
                p.drawText(t.map(s.path).boundingRect(), Qt::AlignCenter, s.label);
    }
};

TFMapa::TFMapa(TFGlobal& global, QWidget* parent) : QDialog(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Mapa porostů"));
    canvas_ = new Canvas(this);
    legend_ = new QLabel(this);
    legend_->setWordWrap(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    // Zpět rejects; there is no other result.
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(legend_, 1);
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(canvas_, 1);
    layout->addLayout(bottom);
    resize(900, 640);
}

void TFMapa::prepareForPicture()
{
    // Takes the invoice with the most uncorrected delivery notes, with ties going to the lowest
    // ID_Faktura; null when no note has an invoice.
    const QVariant invoice = global().FDConnectionKmenak.scalar(QStringLiteral(
        "select ID_Faktura from DodaciList where ID_Faktura is not null and Oprava=0 "
        "group by ID_Faktura order by count(*) desc, ID_Faktura limit 1"));
    // A picture is taken whatever the data: an invoice that cannot be traced
    // shows every stand group, a map that cannot be read none.
    try {
        // With no invoice an empty Traced is shown, which marks no shape.
        showTraced(invoice.isNull() ? Traced{} : global().services().dueDiligence.EudrTrace({}, invoice.toLongLong()));
    } catch (const Error&) {
        try {
            // A second failure, for example from reading the map itself, is swallowed, so the
            // dialog shows whatever the shapes were cleared to.
            showTraced({});
        } catch (const Error&) {
        }
    }
}

void TFMapa::showTraced(const Traced& traced)
{
    // Cleared first, so the shapes of an earlier trace never mix with the new ones, even when the
    // map cannot be opened.
    canvas_->shapes.clear();
    // Declared outside the if, so it outlives every use of the map pointer.
    Database mapFileDb;
    if (Database* map = plotMapFor(global().FDConnectionKmenak, global().paths().mapDatabase(), mapFileDb)) {
        // A map without the PlochaPSK table adds no shapes; the legend is still written, with zero
        // counts.
        if (TableExists(*map, QStringLiteral("PlochaPSK")))
            for (const Plot& plot : allPlots(*map)) {
                Canvas::Shape shape;
                for (const QPolygonF& r : rings(plot.geometry))
                    shape.path.addPolygon(r);
                // The outer ring and its holes share one path, and odd-even filling leaves the
                // holes empty.
                shape.path.setFillRule(Qt::OddEvenFill);
                // A shape is marked when any traced plot has an equal key; duplicate traced plots
                // do not change the count.
                shape.marked = std::any_of(traced.plots.begin(), traced.plots.end(),
                                           [&plot](const TracedPlot& t) { return t.key == plot.key; });
                shape.label = plot.key.psk;
                canvas_->shapes.append(shape);
            }
    }
    // The second number counts the filled shapes, the third the rest: 12 shapes with 3 marked give
    // 3 and 9.
    legend_->setText(QStringLiteral("%1: vyplněné porostní skupiny (%2), odkud může pocházet prodané dříví; "
                                    "ostatní porostní skupiny plánu (%3) jen obrysem.")
                         .arg(traced.title)
                         .arg(markedCount())
                         .arg(shapeCount() - markedCount()));
    // The canvas is repainted through update, so the new shapes are fitted to its current size.
    canvas_->update();
}

int TFMapa::shapeCount() const { return int(canvas_->shapes.size()); }

int TFMapa::markedCount() const
{
    return int(std::count_if(canvas_->shapes.begin(), canvas_->shapes.end(),
                             [](const Canvas::Shape& s) { return s.marked; }));
}

void showEudrMap(TFMapa* mapa, const Traced& traced)
{
    // A null screen is ignored.
    if (!mapa)
        return;
    mapa->showTraced(traced);
    // show rather than exec, so the caller is not blocked; raise brings an already open map to the
    // front.
    mapa->show();
    mapa->raise();
}

} // namespace kmenak
