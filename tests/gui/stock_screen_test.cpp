/*
 * Qt tests for the stock screen TFStav, its year dialog TFDialogZmenaRoku and the free function
 * titleClickOrder. Each test builds an App, which writes the SQL fixture before any screen is
 * shown. Showing the stock screen then rebuilds the stock from those rows. Tests drive the screen
 * through its tabs, buttons, check box, navigator and grid cells. They then compare the count
 * boxes, the dataset rows, the clipboard, tooltips and the messages collected in app.dialogs.
 * Modal dialogs are answered through whenModal callbacks registered before the click that opens
 * them.
 */
#include "app/application.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "gui_support.h"
#include "stock/tfdialogzmenaroku.h"
#include "stock/tfstav.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/zoombar.h"

#include <QCheckBox>
#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// In the enterprise the start creates, one section with a felling locality
// (1) and a landing (2); a stamped production document and an open one whose
// assortment 999 is not in the price list; an opening state of two years,
// one row with assortment 998 that is not in the price list either.
const char* const kFixture = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'), (1,1,1,1,2,2,'OM');
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Razitko) values
  (1,1,1,1,1,2024,3,'2024-03-07 09:05:30'), (1,1,1,1,2,2024,4,NULL);
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, ID_Lokalita,
  Sortiment, Mnozstvi) values
  (1,1,1,1,1,1,1,111,1,101,12.5), (1,1,1,1,2,1,1,112,1,999,3.25);
insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Rok, Sortiment, Mnozstvi) values
  (1,1,1,1,2,2023,102,4.0), (1,1,1,1,2,2025,998,1.5);
)";

// The application with the fixture, its stock screen not shown yet.
struct App : test::StartedScreens {
    // Writes the fixture as soon as the application exists, so the rebuild that runs when the
    // stock screen is first shown already sees these rows.
    App() { db().exec(QString::fromUtf8(kFixture)); }
    // Fetches the stock screen without showing it, so tests that only check layout run before any
    // show-time rebuild.
    TFStav& stav() const { return screens->screen<TFStav>(); }
    // Showing is what triggers the rebuild of the stock and the view counts, as countsAfterShow
    // checks through stockGeneration.
    TFStav& shown() const
    {
        stav().show();
        return stav();
    }
    // Row count of a whole table in the database, compared against the screen's count boxes.
    qlonglong rows(const char* table) const { return test::count(db(), QString::fromLatin1(table)); }
};

// Collects the tab texts from index 0 upward, so a comparison checks their order as well as their
// wording.
QStringList tabCaptions(const QTabWidget& tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs.count(); ++i)
        captions.append(tabs.tabText(i));
    return captions;
}

// The nine grids in the same order as the tab captions and as countBoxes, so index i of either
// list refers to the same tab.
QList<DBGrid*> grids(const TFStav& s)
{
    return {s.DBGPocStav(),    s.DBGVyroba(),    s.DBGOdvoz(),      s.DBGPohyby(),    s.DBGKonStav(),
            s.DBGridVykony(), s.DBGridDodavky(), s.DBGManipuilace(), s.DBGStavMist()};
}

// Count boxes in tab order, matching grids(); countsAfterShow reads them in this order.
QList<QLineEdit*> countBoxes(const TFStav& s)
{
    return {s.EnPocStav(), s.EnVyroba(),   s.EnOdvoz(),     s.EnPohyby(),     s.EnKonStav(),
            s.EnVykony(),  s.EnDodavky(), s.EnManipulace(), s.EnStavMist()};
}

// A column's values as the dataset has them, in its order.
QVariantList column(const DataSet& ds, const char* field)
{
    QVariantList values;
    const int f = ds.fieldIndex(QString::fromLatin1(field));
    // Reads each row by its number through rowValue rather than by walking the dataset's cursor.
    for (int r = 0; r < ds.recordCount(); ++r)
        values.append(ds.rowValue(r, f));
    return values;
}

// True when any non-null value of the column has the same text as value. Comparing text lets a
// plain int from a test match whatever variant type the dataset returns.
bool holds(const DataSet& ds, const char* field, const QVariant& value)
{
    for (const QVariant& v : column(ds, field))
        if (!v.isNull() && v.toString() == value.toString())
            return true;
    return false;
}

// The first row of ds whose field has the value.
int rowWith(const DataSet& ds, const char* field, const QVariant& value)
{
    // Same text comparison as holds; returns -1 when no row matches, so callers check for a row >=
    // 0 before using it.
    const QVariantList values = column(ds, field);
    for (int r = 0; r < values.size(); ++r)
        if (!values[r].isNull() && values[r].toString() == value.toString())
            return r;
    return -1;
}

// The hint a grid shows after the pointer moved over a cell.
QString hintOver(DBGrid* grid, int row, const char* field)
{
    // Scrolls first so the cell lies in the viewport; otherwise visualRect could fall outside it
    // and the move event would hit no cell.
    const QModelIndex index = grid->model()->index(row, grid->columnOf(QString::fromLatin1(field)));
    grid->scrollTo(index);
    const QPoint pos = grid->visualRect(index).center();
    // A bare move with no button pressed, sent straight to the viewport. The grid is expected to
    // set its own toolTip from the cell under the pointer, which is what the function returns. An
    // empty string means no hint.
    QMouseEvent move(QEvent::MouseMove, pos, grid->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(grid->viewport(), &move);
    return grid->toolTip();
}

void clickTitle(DBGrid* grid, const char* field)
{
    // The column is scrolled into view first because sectionViewportPosition is relative to the
    // header's viewport. The click then lands in the middle of the section, vertically centred in
    // the header.
    const int c = grid->columnOf(QString::fromLatin1(field));
    grid->scrollTo(grid->model()->index(0, c));
    QHeaderView* header = grid->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
}

} // namespace

class StockScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the screen before it is shown: caption, tab names, default check box, zoom position
    // and which grids may be edited. It then checks opening and closing through the main window's
    // button.
    void screenLayout()
    {
        App app;
        TFStav& s = app.stav();
        QCOMPARE(s.windowTitle(), QStringLiteral("Stav"));
        QCOMPARE(tabCaptions(*s.PageControl()),
                 (QStringList{QStringLiteral("Počáteční stav"), QStringLiteral("Výroba"), QStringLiteral("Odvoz"),
                              QStringLiteral("Pohyby"), QStringLiteral("Konečný stav"), QStringLiteral("Vykony"),
                              QStringLiteral("Dodavky"), QStringLiteral("Rozdíly z manipulace"),
                              QStringLiteral("Stav podle míst")}));
        QVERIFY(s.CBPotvrzene()->isChecked());
        QCOMPARE(s.CBPotvrzene()->text(), QStringLiteral("Zahrnout jen potvrzené záznamy"));
        QCOMPARE(s.BBKopirovat()->toolTip(), QStringLiteral("Kopírovat do schránky"));
        QCOMPARE(s.zoomBar()->position(), 3);
        // Movements are read-only while the opening state stays editable, which
        // savedOpeningRowReachesTheShownViews relies on.
        QVERIFY(s.DBGPohyby()->isReadOnly());
        QVERIFY(!s.DBGPocStav()->isReadOnly());

        // The main window's button opens it on "Výroba"; afterwards it keeps
        // the last tab.
        QPushButton* open = app.screens->form1().button(QStringLiteral("Stav"));
        QVERIFY(open->isEnabled());
        open->click();
        QVERIFY(s.isVisible());
        // Index 1 is the "Výroba" tab.
        QCOMPARE(s.PageControl()->currentIndex(), 1);
        // Tab 4 is "Konečný stav"; after closing with BBZpet and reopening, that tab must still be
        // current.
        s.PageControl()->setCurrentIndex(4);
        s.BBZpet()->click();
        QVERIFY(!s.isVisible());
        open->click();
        QCOMPARE(s.PageControl()->currentIndex(), 4);
        // BBHlavniOkno brings the main window back without hiding the stock screen.
        app.screens->form1().hide();
        s.BBHlavniOkno()->click();
        QVERIFY(app.screens->form1().isVisible());
        QVERIFY(s.isVisible());

        // Every column shown is one its data has; stand columns are narrow.
        for (DBGrid* grid : grids(s)) {
            const DataSetModel& model = *grid->dataSetModel();
            // Every grid's dataset must already be active before the screen is shown.
            QVERIFY(model.dataSet()->isActive());
            for (int c = 0; c < model.columnCount(); ++c)
                QVERIFY2(model.dataSet()->hasField(model.fieldName(c)), qPrintable(model.fieldName(c)));
        }
        // The opening-state grid shows exactly as many columns as FDTStav0 has fields.
        QCOMPARE(s.DBGPocStav()->dataSetModel()->columnCount(), app.global().FDTStav0.fieldCount());
        // The Etaz and Etaz_Cil columns are 45 pixels wide on the grids that have them, while
        // Lokalita is not.
        QCOMPARE(s.DBGPocStav()->fieldWidth(QStringLiteral("Etaz")), 45);
        QCOMPARE(s.DBGVyroba()->fieldWidth(QStringLiteral("Etaz")), 45);
        QCOMPARE(s.DBGVyroba()->fieldWidth(QStringLiteral("Etaz_Cil")), 45);
        QCOMPARE(s.DBGridVykony()->fieldWidth(QStringLiteral("Etaz_Cil")), 45);
        QVERIFY(s.DBGVyroba()->fieldWidth(QStringLiteral("Lokalita")) != 45);
        // The external locality's name column is hidden while its id column stays visible;
        // copyShownTab depends on the same split.
        QVERIFY(s.DBGKonStav()->isColumnHidden(s.DBGKonStav()->columnOf(QStringLiteral("Lokalita_Ext"))));
        QVERIFY(!s.DBGKonStav()->isColumnHidden(s.DBGKonStav()->columnOf(QStringLiteral("ID_Lokalita_Ext"))));

        // The manipulation tab's titles, in column order, including the one title "Id_Sklad" that
        // columnTitlesAreCzech exempts.
        const DataSetModel& manipulace = *s.DBGManipuilace()->dataSetModel();
        QStringList titles;
        for (int c = 0; c < manipulace.columnCount(); ++c)
            titles.append(manipulace.headerData(c, Qt::Horizontal).toString());
        const QStringList expected = {QStringLiteral("Podnik"),   QStringLiteral("Závod"),
                                      QStringLiteral("Středisko"), QStringLiteral("Úsek"),
                                      QStringLiteral("Lokalita"), QStringLiteral("Název lok."),
                                      QStringLiteral("Id_Sklad"), QStringLiteral("Výkon"),
                                      QStringLiteral("Rok"),      QStringLiteral("Měsíc"),
                                      QStringLiteral("Rozdíl z manipulace")};
        QCOMPARE(titles, expected);
    }

    // Showing rebuilds the stock from what the fixture wrote and counts
    // every view; the open document stays out.
    void countsAfterShow()
    {
        // Records the generation before showing, so the later greater-than check proves that show
        // ran a rebuild.
        App app;
        const quint64 before = app.global().services().stock.stockGeneration();
        TFStav& s = app.shown();
        QVERIFY(app.global().services().stock.stockGeneration() > before);
        // Count boxes in tab order. The literal 1 for Výroba and Vykony counts only the stamped
        // document, because confirmed-only is on by default. Odvoz, Dodavky and Manipulace have no
        // fixture rows, so they show 0.
        const QStringList expected = {
            QString::number(app.rows("Stav0")), QStringLiteral("1"), QStringLiteral("0"),
            QString::number(app.rows("Stav")), QString::number(s.views().FDQKonStav.recordCount()),
            QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0"),
            QString::number(s.views().FDQStavMist.recordCount())};
        QStringList shown;
        for (QLineEdit* box : countBoxes(s)) {
            QVERIFY(box->isReadOnly());
            shown.append(box->text());
        }
        QCOMPARE(shown, expected);
        // The opening rows, the stamped felling and the empty opening row
        // the rebuild adds for its assortment.
        QCOMPARE(app.rows("Stav0"), 3);
        // The stamped felling of 101 reaches the movements, while the open document's 999 does
        // not.
        QVERIFY(holds(app.global().FDTStav, "Sortiment", 101));
        QVERIFY(!holds(app.global().FDTStav, "Sortiment", 999));
        // After showing, the movements' cursor stands on the first row.
        QCOMPARE(app.global().FDTStav.currentRow(), 0);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // No visible column is titled by its database name; the titles the
    // manipulation tab has always had stay.
    void columnTitlesAreCzech()
    {
        App app;
        TFStav& s = app.shown();
        // Titles allowed to equal their field name, because the database name and the Czech word
        // are the same.
        const QStringList czechNames = {"Rok", "Sortiment", "Faktura", "Potvrzeno"};
        for (DBGrid* grid : grids(s)) {
            const DataSetModel& model = *grid->dataSetModel();
            for (int c = 0; c < model.columnCount(); ++c) {
                if (grid->isColumnHidden(c))
                    continue;
                const QString field = model.fieldName(c);
                const QString title = model.headerData(c, Qt::Horizontal).toString();
                // The manipulation grid keeps its title "Id_Sklad" for IdSklad, which would
                // otherwise fail the underscore check.
                if (grid == s.DBGManipuilace() && field == QStringLiteral("IdSklad"))
                    continue;
                QVERIFY2(!title.contains(QLatin1Char('_')), qPrintable(title));
                // A title fails if it matches its field name case-insensitively, unless it is one
                // of the allowed words.
                QVERIFY2(czechNames.contains(title) || title.compare(field, Qt::CaseInsensitive) != 0,
                         qPrintable(title));
            }
        }
    }

    // One row per place and assortment whatever years, codes and movements
    // feed it, the place's total after it; the landing's 102 is issued
    // beyond what lies there and is marked.
    void stockByPlaceWithTotals()
    {
        // Adds the second opening row of 102 and a stamped document with two movements, one of
        // type 2 and one of type 4 (target locality NULL).
        App app;
        // Skidding 5 of 101 from the stand to the landing; the landing's 102
        // (4 from 2023 and 0,5 from 2024) issued to manipulation as 4,75.
        app.db().exec(QStringLiteral(
            "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Rok, Sortiment, Mnozstvi) "
            "values (1,1,1,1,2,2024,102,0.5);"
            "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Razitko) "
            "values (1,1,1,1,3,2024,5,'2024-05-07 09:00:00');"
            "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, "
            "ID_Lokalita, ID_Lokalita_Cil, Sortiment, Mnozstvi) values (1,1,1,1,3,1,2,121,1,2,101,5),"
            "(1,1,1,1,3,2,4,112,2,NULL,102,4.75);"));
        TFStav& s = app.shown();
        // Tab 8 is "Stav podle míst".
        s.PageControl()->setCurrentIndex(8);
        const DataSet& places = s.views().FDQStavMist;
        QStringList rows;
        for (int r = 0; r < places.recordCount(); ++r) {
            QStringList cells;
            for (const char* f : {"Misto", "NazevMista", "Sortiment", "NazevSortimentu"})
                cells.append(places.rowValue(r, places.fieldIndex(QLatin1String(f))).toString());
            // QString::number ignores the locale, so the quantity appears here with a dot, unlike
            // the comma in copied text.
            cells.append(QString::number(places.rowValue(r, places.fieldIndex(QStringLiteral("Mnozstvi"))).toDouble(),
                                         'f', 2));
            rows.append(cells.join(QLatin1Char('|')));
        }
        // Worked totals: P 1 holds 12.5 felled minus 5 skidded, giving 7.50. OM 2 holds 5 of 101,
        // then 4.0 + 0.5 − 4.75 = −0.25 of 102, then 1.5 of 998 from the 2025 opening. That sums
        // to 6.25. The two 102 openings of different years merge into one row.
        QCOMPARE(rows, (QStringList{"P 1|porost|101|SUR.KM.J.SM,JD,DG V KŮŘE|7.50", "P 1|porost||Celkem|7.50",
                                    "OM 2|odvozní místo|101|SUR.KM.J.SM,JD,DG V KŮŘE|5.00",
                                    "OM 2|odvozní místo|102|SUR.KM. BOR v kůře|-0.25",
                                    "OM 2|odvozní místo|998||1.50", "OM 2|odvozní místo||Celkem|6.25"}));
        // Six rows in all: four assortment rows and two totals.
        QCOMPARE(s.EnStavMist()->text(), QStringLiteral("6"));

        DBGrid* grid = s.DBGStavMist();
        const DataSetModel& model = *grid->dataSetModel();
        QStringList titles;
        for (int c = 0; c < model.columnCount(); ++c)
            if (!grid->isColumnHidden(c))
                titles.append(model.headerData(c, Qt::Horizontal).toString());
        QCOMPARE(titles, (QStringList{"Závod", "Středisko", "Úsek", "Místo", "Název místa", "Sortiment",
                                      "Název sortimentu", "Množství m3"}));
        // Red text where the stock is below zero, and only there; the totals
        // on their own background.
        const int m3 = model.columnOf(QStringLiteral("Mnozstvi"));
        for (int r = 0; r < model.rowCount(); ++r) {
            const QVariant text = model.index(r, m3).data(Qt::ForegroundRole);
            // Only row 3, the −0.25 of 102, gets a red foreground.
            QCOMPARE(text.isValid() && text.value<QBrush>().color() == QColor(Qt::red), r == 3);
            // A background is set only on the total rows, 1 and 5.
            QCOMPARE(model.index(r, 0).data(Qt::BackgroundRole).isValid(), r == 1 || r == 5);
            // Tests the right-alignment bit alone, so any vertical alignment flag may also be set.
            QCOMPARE(model.index(r, m3).data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight, int(Qt::AlignRight));
        }
        // The quantity in view without scrolling in the screen's own size,
        // which fits a 1366 x 768 screen.
        QVERIFY(s.width() <= 1366);
        // QTRY_COMPARE retries until layout settles. A maximum of 0 means every column fits
        // without horizontal scrolling.
        QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
    }

    void titleClickOrder_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("expected");
        // The rows pin the rule. The clicked field becomes descending when any part of the current
        // order ends in ":A", whatever field that part names. Otherwise it becomes ascending,
        // including when the parts carry no direction at all.
        QTest::newRow("none") << QString() << QStringLiteral("Rok:A");
        QTest::newRow("plain fields") << QStringLiteral("ID_Podnik;ID_Zavod") << QStringLiteral("Rok:A");
        QTest::newRow("ascending") << QStringLiteral("Sortiment:A") << QStringLiteral("Rok:D");
        QTest::newRow("descending") << QStringLiteral("Rok:D") << QStringLiteral("Rok:A");
        QTest::newRow("ascending anywhere") << QStringLiteral("Rok:D;Sortiment:A") << QStringLiteral("Rok:D");
    }
    void titleClickOrder()
    {
        QFETCH(QString, current);
        QFETCH(QString, expected);
        // Calls the free function directly, with "Rok" as the clicked field.
        QCOMPARE(kmenak::titleClickOrder(current, QStringLiteral("Rok")), expected);
    }

    void clickingATitleTwiceSortsUpThenDown()
    {
        App app;
        TFStav& s = app.shown();
        // Tab 3 is "Pohyby", whose grid shows FDTStav.
        s.PageControl()->setCurrentIndex(3);
        DataSet& stav = app.global().FDTStav;
        // At least three rows, so that an ordering can be seen.
        QVERIFY(stav.recordCount() >= 3);

        clickTitle(s.DBGPohyby(), "Rok");
        QCOMPARE(stav.indexFieldNames(), QStringLiteral("Rok:A"));
        QVariantList years = column(stav, "Rok");
        // Strictly smaller at the ends, so a column of equal years cannot pass as sorted.
        QVERIFY(years.first().toInt() < years.last().toInt());
        QVERIFY(std::is_sorted(years.begin(), years.end(), [](const QVariant& a, const QVariant& b) {
            return a.toInt() < b.toInt();
        }));

        clickTitle(s.DBGPohyby(), "Rok");
        // The second click on the same title turns the order descending.
        QCOMPARE(stav.indexFieldNames(), QStringLiteral("Rok:D"));
        years = column(stav, "Rok");
        QVERIFY(std::is_sorted(years.begin(), years.end(), [](const QVariant& a, const QVariant& b) {
            return a.toInt() > b.toInt();
        }));
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    void copyShownTab()
    {
        App app;
        TFStav& s = app.shown();
        // Tab 4 holds the final state.
        s.PageControl()->setCurrentIndex(4);
        DataSet& konStav = s.views().FDQKonStav;
        // Moves the cursor to the last row; after copying, it is back on row 0.
        konStav.last();
        s.BBKopirovat()->click();
        const QString text = QGuiApplication::clipboard()->text();
        // The button puts exactly the screen's copyText() on the clipboard.
        QCOMPARE(text, s.copyText());
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Caption, header and one line per record. The count also shows that the text ends without
        // a trailing newline, which split would otherwise turn into an extra empty line.
        QCOMPARE(lines.size(), 2 + konStav.recordCount());
        QCOMPARE(lines[0], QStringLiteral("Konečný stav"));
        // The hidden external locality's name is not copied.
        QCOMPARE(lines[1], QStringLiteral("Podnik\tZávod\tStředisko\tÚsek\tSklad\tNázev skladu\tLokalita\t"
                                          "Lokalita dodavatele\tNázev lok.\tPorost\tRok\tSortiment\tNázev sortimentu\t"
                                          "Množství m3\tPotvrzeno"));
        // Cells are separated by tabs, and quantities use a decimal comma with two places. The
        // opening row of 102 has an empty Potvrzeno cell, while the confirmed felling shows 1.
        QVERIFY(lines.contains(QStringLiteral("1\t1\t1\t1\t0\t\t2\t\tOM\t\t2023\t102\tSUR.KM. BOR v kůře\t4,00\t")));
        QVERIFY(lines.contains(
            QStringLiteral("1\t1\t1\t1\t0\t\t1\t\tP\t\t2024\t101\tSUR.KM.J.SM,JD,DG V KŮŘE\t12,50\t1")));
        QCOMPARE(konStav.currentRow(), 0);

        // A tab without rows: its caption alone.
        s.PageControl()->setCurrentIndex(7);
        QCOMPARE(s.views().FDQManipulace.recordCount(), 0);
        s.BBKopirovat()->click();
        // With no rows, not even the header line is copied.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Rozdíly z manipulace"));
    }

    void switchTakesOpenDocumentsInAndOut()
    {
        App app;
        TFStav& s = app.shown();
        // The Výroba and Vykony counts, plus whether the open document's assortment 999 appears in
        // each of three views.
        const auto state = [&] {
            return QStringList{s.EnVyroba()->text(), s.EnVykony()->text(),
                               holds(s.views().FDQVyrobaPVS, "Sortiment", 999) ? "in Výroba" : "",
                               holds(app.global().FDTStav, "Sortiment", 999) ? "in Pohyby" : "",
                               holds(s.views().FDQKonStav, "Sortiment", 999) ? "in Konečný stav" : ""};
        };
        // With confirmed-only on, only the stamped document counts and 999 is nowhere.
        const QStringList confirmed = {"1", "1", "", "", ""};
        QCOMPARE(state(), confirmed);

        // A real click on the check box clears confirmedOnly in the stock service. The open
        // document then counts, making 2, and 999 appears in all three views.
        QTest::mouseClick(s.CBPotvrzene(), Qt::LeftButton);
        QVERIFY(!app.global().services().stock.confirmedOnly());
        QCOMPARE(state(), (QStringList{"2", "2", "in Výroba", "in Pohyby", "in Konečný stav"}));

        // Clicking again restores the starting state exactly.
        QTest::mouseClick(s.CBPotvrzene(), Qt::LeftButton);
        QVERIFY(app.global().services().stock.confirmedOnly());
        QCOMPARE(state(), confirmed);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    void savedOpeningRowReachesTheShownViews()
    {
        App app;
        TFStav& s = app.shown();
        DataSet& stav0 = app.global().FDTStav0;
        const int finalRows = s.views().FDQKonStav.recordCount();
        // Assortment 104 is absent before the insert, so its later presence proves the save
        // reached this view.
        QVERIFY(!holds(s.views().FDQKonStav, "Sortiment", 104));

        // The navigator inserts into FDTStav0; the values are then set on the dataset directly,
        // not typed into the grid.
        s.DBNavigator1()->click(Button::Insert);
        const QList<QPair<const char*, QVariant>> values = {
            {"ID_Podnik", 1}, {"ID_Zavod", 1}, {"ID_Stredisko", 1}, {"ID_Usek", 1},
            {"ID_Lokalita", 2}, {"Rok", 2024}, {"Sortiment", 104}, {"Mnozstvi", 7.25}};
        for (const auto& [field, value] : values)
            stav0.setValue(QString::fromLatin1(field), value);
        // Posting saves the row and must also refresh movements, the final state and every count
        // box.
        s.DBNavigator1()->click(Button::Post);

        QCOMPARE(stav0.state(), DataSet::State::Browse);
        QVERIFY(holds(app.global().FDTStav, "Sortiment", 104));
        const DataSet& konStav = s.views().FDQKonStav;
        const int row = rowWith(konStav, "Sortiment", 104);
        QVERIFY(row >= 0);
        // The field is looked up as "mnozstvi", in lower case, and the same 7.25 must come back.
        QCOMPARE(konStav.rowValue(row, konStav.fieldIndex(QStringLiteral("mnozstvi"))).toDouble(), 7.25);
        // Exactly one more row in the final state, for the new assortment.
        QCOMPARE(s.EnKonStav()->text(), QString::number(finalRows + 1));
        QCOMPARE(s.EnPohyby()->text(), QString::number(app.rows("Stav")));
        QCOMPARE(s.EnPocStav()->text(), QString::number(app.rows("Stav0")));
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    void badOpeningRowIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("message");
        // The typed text is refused at once; the row is not saved either.
        QTest::newRow("text into a number") << QStringLiteral("Mnozstvi") << QStringLiteral("hodně") << false
                                            << QStringLiteral("číslo");
        QTest::newRow("no enterprise") << QStringLiteral("ID_Podnik") << QString() << true
                                       << QStringLiteral("nemá vyplněný podnik");
        QTest::newRow("unknown section") << QStringLiteral("ID_Usek") << QStringLiteral("9") << true
                                         << QStringLiteral("Útvar 1/1/1/9 v podniku není");
    }
    void badOpeningRowIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, post);
        QFETCH(QString, message);
        App app;
        TFStav& s = app.shown();
        s.PageControl()->setCurrentIndex(0);
        DataSet& stav0 = app.global().FDTStav0;
        const qlonglong stored = app.rows("Stav0");
        const quint64 generation = app.global().services().stock.stockGeneration();

        s.DBNavigator1()->click(Button::Insert);
        // Sets the four unit keys and Sortiment to 1, so only the field under test is wrong.
        for (const char* f : {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "Sortiment"})
            stav0.setValue(QString::fromLatin1(f), 1);
        // Typed into the grid's cell, as the user does.
        DataSetModel& model = *s.DBGPocStav()->dataSetModel();
        // Goes through the grid's model as typing in a cell does; an empty QString clears the
        // field.
        model.setData(model.index(stav0.currentRow(), model.columnOf(field)), typed);
        if (post)
            s.DBNavigator1()->click(Button::Post);

        // Exactly one message per refusal, whether it came at typing or at posting.
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY2(app.dialogs.messages.first().contains(message, Qt::CaseInsensitive),
                 qPrintable(app.dialogs.messages.first()));
        // The row stays in Insert, nothing is stored, and the stock generation is unchanged, so no
        // rebuild ran.
        QCOMPARE(stav0.state(), DataSet::State::Insert);
        QCOMPARE(app.rows("Stav0"), stored);
        QCOMPARE(app.global().services().stock.stockGeneration(), generation);
    }

    void hintsShowCodeListTexts()
    {
        App app;
        TFStav& s = app.shown();
        DataSet& stav0 = app.global().FDTStav0;
        DataSet& stav = app.global().FDTStav;
        // Row of the stamped felling among the movements, used for every Pohyby hint below.
        const int felling = rowWith(stav, "Sortiment", 101);
        QVERIFY(felling >= 0);
        s.PageControl()->setCurrentIndex(0);
        // A Sortiment cell shows the price-list text for its code. The unlisted 998 gives no hint,
        // and a Rok cell has none either.
        QCOMPARE(hintOver(s.DBGPocStav(), rowWith(stav0, "Sortiment", 102), "Sortiment"),
                 QStringLiteral("SUR.KM. BOR v kůře"));
        QCOMPARE(hintOver(s.DBGPocStav(), rowWith(stav0, "Sortiment", 998), "Sortiment"), QString());
        QCOMPARE(hintOver(s.DBGPocStav(), rowWith(stav0, "Sortiment", 102), "Rok"), QString());

        s.PageControl()->setCurrentIndex(3);
        QCOMPARE(hintOver(s.DBGPohyby(), felling, "Sortiment"), QStringLiteral("SUR.KM.J.SM,JD,DG V KŮŘE"));
        // Movement type and work codes also show their texts, while the quantity has no hint.
        QCOMPARE(hintOver(s.DBGPohyby(), felling, "DruhPohybu"), QStringLiteral("Těžba"));
        QCOMPARE(hintOver(s.DBGPohyby(), felling, "Vykon"), QStringLiteral("Těžba vlastními"));
        QCOMPARE(hintOver(s.DBGPohyby(), felling, "Mnozstvi"), QString());

        // The price list as it is when the screen is shown, not as it was
        // at its creation.
        app.db().execute(QStringLiteral("update CenikSortimentu set Popis='jiný popis' where Kod=102"));
        s.hide();
        s.show();
        QCOMPARE(s.codeHint(QStringLiteral("Sortiment"), QStringLiteral("102")), QStringLiteral("jiný popis"));
    }

    void yearDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("expected");
        // A year computed from today's date, so this row never clashes with the fixed list from
        // 2029 to 2032.
        const int next = QDate::currentDate().year() + 1;
        // Cancelling gives the proposed 2031 whatever was typed. An accepted number is returned
        // even when it is not offered.
        QTest::newRow("cancelled") << QStringLiteral("2040") << false << 2031;
        QTest::newRow("year outside the list") << QStringLiteral("2040") << true << 2040;
        QTest::newRow("listed year") << QString::number(next - 3) << true << next - 3;
        // What is no year gives the proposed one.
        QTest::newRow("not a number") << QStringLiteral("příští") << true << 2031;
        // Text that is no valid year, including 99999, falls back to the proposed 2031.
        QTest::newRow("no year") << QStringLiteral("99999") << true << 2031;
    }
    void yearDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accept);
        QFETCH(int, expected);
        App app;
        // The dialog is a started screen; its captions and default button are checked before
        // askYear opens it modally.
        TFDialogZmenaRoku& dialog = app.screens->screen<TFDialogZmenaRoku>();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Změnit rok"));
        QCOMPARE(dialog.OKBtn()->text(), QStringLiteral("Ano"));
        QCOMPARE(dialog.CancelBtn()->text(), QStringLiteral("Ne"));
        QVERIFY(dialog.OKBtn()->isDefault());
        QStringList offered;
        QString proposed;
        // Runs when askYear opens the dialog modally. It ignores other modal widgets, records the
        // offered items and the proposed text, then types and closes.
        whenModal([&](QWidget* modal) {
            auto* d = qobject_cast<TFDialogZmenaRoku*>(modal);
            if (!d)
                return;
            for (int i = 0; i < d->ComboBoxRok()->count(); ++i)
                offered.append(d->ComboBoxRok()->itemText(i));
            proposed = d->ComboBoxRok()->currentText();
            d->ComboBoxRok()->setEditText(typed);
            (accept ? d->OKBtn() : d->CancelBtn())->click();
        });
        // askYear takes the offered years and the proposed one, and returns the chosen year.
        QCOMPARE(dialog.askYear({2029, 2030, 2031, 2032}, 2031), expected);
        // Years are offered as text in the order given, and the proposed year is preselected.
        QCOMPARE(offered, (QStringList{"2029", "2030", "2031", "2032"}));
        QCOMPARE(proposed, QStringLiteral("2031"));
    }

    // The button runs the closing with the year dialog; the views follow.
    void yearEndClosingFromTheScreen()
    {
        App app;
        TFStav& s = app.shown();
        // Stays on the final-state tab so its view can be checked after the closing.
        s.PageControl()->setCurrentIndex(4);
        // The closing itself, and its open documents going with the others.
        app.dialogs.answers = {true, true};
        app.dialogs.files = {QDir(app.folders.work.path()).filePath(QStringLiteral("uzaverka.sl3"))};
        // The year dialog opened by the closing is answered with 2031 and OK.
        whenModal([](QWidget* modal) {
            if (auto* d = qobject_cast<TFDialogZmenaRoku*>(modal)) {
                d->ComboBoxRok()->setEditText(QStringLiteral("2031"));
                d->OKBtn()->click();
            }
        });
        s.BBUzaverkaRoku()->click();

        // The only message is the success report.
        QCOMPARE(app.dialogs.messages, QStringList{QStringLiteral("Roční uzávěrka proběhla")});
        // Every production document is gone, the open one included.
        QCOMPARE(app.rows("VyrobniList"), 0);
        // group_concat of distinct years giving only "2031" means every opening row now carries
        // the new year.
        QCOMPARE(app.db().scalar(QStringLiteral("select group_concat(distinct Rok) from Stav0")).toString(),
                 QStringLiteral("2031"));
        // Counts and the final-state view follow at once, with no reshow; each final row has year
        // 2031.
        QCOMPARE(s.EnVyroba()->text(), QStringLiteral("0"));
        QCOMPARE(s.EnVykony()->text(), QStringLiteral("0"));
        const QVariantList years = column(s.views().FDQKonStav, "Rok");
        QVERIFY(!years.isEmpty());
        for (const QVariant& year : years)
            QCOMPARE(year.toInt(), 2031);
    }
};

// QTEST_MAIN provides main(), which creates the application object and runs every private slot of
// StockScreenTest.
QTEST_MAIN(StockScreenTest)
#include "stock_screen_test.moc"
