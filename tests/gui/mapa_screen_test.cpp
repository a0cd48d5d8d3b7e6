/*
 * Checks that the map screen draws plot shapes from the map database and marks the traced ones.
 * The same traced record is shown twice: first before the map database has its plot tables, then
 * after two square polygons are inserted. Shape and marked counts, the legend text and a rendered
 * grab are checked after each showing.
 */
#include "app/tfglobal.h"
#include "eudr/plotmap.h"
#include "gui_support.h"
#include "reports/tfmapa.h"

#include <QLabel>
#include <QtTest>

using namespace kmenak;

class MapaScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Every shape of the map is drawn, those traced marked; a missing map
    // leaves an empty view, not an error.
    void marksTheTracedStandGroups()
    {
        test::StartedScreens app;
        TFMapa mapa(app.global());
        Traced traced;
        traced.title = QStringLiteral("faktura 1");
        TracedPlot plot;
        plot.key = {411203, 12, QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("12a1")};
        traced.plots.push_back(plot);

        mapa.showTraced(traced);
        // Without plot tables the screen shows nothing instead of failing.
        QCOMPARE(mapa.shapeCount(), 0);

        {
            // The inner scope ends this Database object before showTraced reads the file again.
            Database map;
            map.open(app.global().paths().mapDatabase(), Database::Mode::ReadWriteCreate);
            createPlotTables(map);
            const QString square = QStringLiteral(
                "{\"type\":\"Polygon\",\"coordinates\":[[[%1,49.4],[%2,49.4],[%2,49.41],[%1,49.41],[%1,49.4]]]}");
            // Two adjacent squares, each 0.01 degrees wide. Only the first row's key matches the
            // traced plot's key, so two shapes are drawn and one is marked.
            map.execute(QStringLiteral("insert into PlochaPSK values (411203, 12, 'a', '1', '12a1', ?, 7, NULL), "
                                       "(411203, 12, 'b', '1', '12b1', ?, 7, NULL)"),
                        {square.arg(18.30).arg(18.31), square.arg(18.31).arg(18.32)});
        }
        mapa.showTraced(traced);
        QCOMPARE(mapa.shapeCount(), 2);
        QCOMPARE(mapa.markedCount(), 1);
        QVERIFY(mapa.legend()->text().startsWith(QStringLiteral("faktura 1: vyplněné porostní skupiny (1)")));
        QVERIFY(!mapa.grab().isNull());
    }
};

QTEST_MAIN(MapaScreenTest)
#include "mapa_screen_test.moc"
