/*
 * Drives the warehouse documents register through the application's screens on a seeded database,
 * and checks both what the user sees and what reaches the tables. Each slot builds a fresh App,
 * which starts the screens, loads kFixture and lands on centre 1, section 1 with no messages
 * pending. Tests then move the shared TFGlobal datasets with locate calls or grid clicks, and read
 * back grid titles, dataset columns, stock rows and SQL results. Modal editors are driven from
 * whenModal callbacks, while ShowSpy records whether an editor opened and closes it at once where
 * it must not stay. Data-driven slots pair a _data table with a slot that fetches one row per run.
 */
#include "app/application.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "documents/tfsklady.h"
#include "gui_support.h"
#include "master/tfeditextlokalita.h"
#include "master/tfeditlokalita.h"
#include "master/tfeditodberatel.h"
#include "master/tfpodnik.h"
#include "reports/lhpimport.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/zoombar.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// Plant 1: the forest district 1 with sections 1 (localities 1 and 2), 2
// (locality 1) and 3 (nothing), and the expedition-warehouse centre 2 with
// its section 0. In section 1 the production documents 1, 2, 4 and 5, whose
// Oprava is -1, 1, 0 and empty; only 1 is stamped. Document 1 felled 12.5 of
// 101 at locality 1, the open document 2 felled 3.25 of 999 at locality 2,
// so locality 2 holds only unconfirmed wood. The stamped note 1 hauled 2.5 of
// 101 from locality 1 to the sawmill, the stamped note 2 bought 4 of 202 at
// the external locality 1. Section 2 felled 7.5 of 202 at its locality 1.
const char* const kFixture = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL), (1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1), (1,1,1,2), (1,1,1,3), (1,1,2,0);
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '1');
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) values
  (1,1,1,1,1,1,10,'P'), (1,1,1,1,2,2,NULL,'OM'), (1,1,1,2,1,5,NULL,'VM');
insert into Sklady (ID_Sklad, ICO, Nazev) values (12345678,12345678,'Pila Hutisko'), (91200000,NULL,'ES');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, ICO, Lokalita, Nazev) values
  (1,12345678,12345678,3,'ES'), (2,12345678,12345678,1,'P');
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Davka, Oprava, Razitko) values
  (1,1,1,1,1,2024,3,1,-1,'2024-03-07 09:05:30'), (1,1,1,1,2,2024,4,2,1,NULL), (1,1,1,1,4,2024,5,4,0,NULL),
  (1,1,1,1,5,2024,5,5,NULL,NULL), (1,1,1,2,1,2024,6,1,NULL,'2024-06-01 08:00:00');
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, ID_Lokalita,
  Sortiment, Mnozstvi) values
  (1,1,1,1,1,1,1,111,1,101,12.5), (1,1,1,1,2,1,1,112,2,999,3.25), (1,1,1,2,1,1,1,111,1,202,7.5);
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, Dodavatel_ID_Sklad,
  Odberatel_ID_Sklad, ID_ExterniSklad, Rok, Mesic, DruhPohybu, Vykon, Oprava, Razitko) values
  (1,1,1,1,1,1,1,12345678,NULL,2024,3,3,131,1,'2024-03-08 10:00:00'),
  (1,1,1,1,2,2,NULL,NULL,1,2024,3,10,131,NULL,'2024-03-09 10:00:00');
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Pohyb, Sortiment, Mnozstvi)
  values (1,1,1,1,1,1,3,101,2.5), (1,1,1,1,2,1,10,202,4);
)";

// Each slot constructs its own App, so fixture rows, dataset positions and messages never carry
// over between slots; screens, global(), db(), folders and dialogs come from StartedScreens.
struct App : test::StartedScreens {
    App()
    {
        // The fixture goes in first, and the refresh calls below re-read the plant and warehouse
        // datasets so that they hold the inserted rows before any screen is shown.
        db().exec(QString::fromUtf8(kFixture));
        global().Lhp().NactiSeznJprl();
        global().FDTPodnik.refresh();
        global().FDTSklady.refresh();
        // Every slot starts on centre 1, section 1; goSection aborts the run if the fixture did
        // not create it.
        goSection(1, 1);
        // Clearing here means a slot's message count covers only what that slot triggers, not
        // anything reported during setup.
        dialogs.messages.clear();
    }
    // Returns the instance that the main window and Podnik open, without showing it, for checks of
    // layout and of the windows around it.
    TFSklady& sklady() const { return screens->screen<TFSklady>(); }
    // The register as the user opens it, on section 1.
    TFSklady& shown() const
    {
        TFSklady& s = sklady();
        // Slots that read grid contents or the stock switch go through this rather than through
        // sklady().
        s.show();
        return s;
    }
    // Each result row comes back as one string with its values joined by '|', as
    // newProductionDocument expects with '1|3' for centre 1 and batch 3.
    QStringList query(const QString& sql) const { return test::rowTexts(db(), sql); }
    void goSection(int stredisko, int usek) const
    {
        // Both lookups must succeed; a missing centre or section stops the whole test binary
        // through qFatal rather than failing one slot.
        if (!global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {stredisko})
            || !global().FDTUsek.locate(QStringLiteral("ID_Usek"), {usek}))
            qFatal("no section %d/%d", stredisko, usek);
    }
};

// One column of every row of a dataset, as text.
QStringList column(const DataSet& ds, const QString& field)
{
    QStringList out;
    // The field index is read once and rows are read by position, so the list follows the
    // dataset's current filter and order, e.g. {1, 2, 4, 5} for section 1's production documents.
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.rowValue(r, f).toString());
    return out;
}

// The stock rows of a grid holding wood (the rebuild adds empty rows of the
// current year), as "assortment|amount".
QStringList stock(const DBGrid* grid)
{
    // The grid's model must have a dataset, but that dataset may still be closed, which gives an
    // empty list rather than an error.
    const DataSet& ds = *grid->dataSetModel()->dataSet();
    QStringList out;
    if (!ds.isActive())
        return out;
    const int sortiment = ds.fieldIndex(QStringLiteral("Sortiment"));
    // The amount field carries the accented name Množství, not an ASCII one like the other fields.
    const int amount = ds.fieldIndex(QStringLiteral("Množství"));
    // Zero-amount rows are dropped, so locality 1, with 12.5 felled and 2.5 hauled, yields only
    // '101|10'; the amount prints without trailing zeros.
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.rowValue(r, amount).toDouble() != 0)
            out.append(ds.rowValue(r, sortiment).toString() + QLatin1Char('|') + ds.rowValue(r, amount).toString());
    return out;
}

QStringList titles(const DBGrid* grid)
{
    QStringList out;
    const DataSetModel* model = grid->dataSetModel();
    // Only shown columns are listed, in model order rather than display order; a hidden column
    // such as ID_Podnik never appears.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            out.append(model->headerData(c, Qt::Horizontal).toString());
    return out;
}

QList<Button> visibleButtons(const DBNavigator* n)
{
    QList<Button> out;
    // Buttons are tried in enum order, so every expected list must follow that order, e.g. Insert,
    // Delete, Post.
    for (int b = 0; b < DBNavigator::kButtonCount; ++b)
        if (n->isButtonVisible(Button(b)))
            out.append(Button(b));
    return out;
}

QModelIndex cell(const DBGrid* grid, int row, const QString& field)
{
    // columnOf maps a field name to the grid's model column, so slots address cells by field
    // rather than by position.
    return grid->dataSetModel()->index(row, grid->columnOf(field));
}

// Records whether the widget was shown; unless told otherwise a dialog is
// closed at once, so that an editor that should not have opened never waits.
class ShowSpy : public QObject {
public:
    // The filter stays installed until the spy is destroyed, so scoping the spy limits the part of
    // a slot it watches.
    explicit ShowSpy(QWidget* watched, bool close = true) : close_(close) { watched->installEventFilter(this); }
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            shown = true;
            // The reject is queued rather than called here, so it runs inside the dialog's own
            // event loop and exec returns instead of blocking the slot.
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && close_)
                QTimer::singleShot(0, dialog, &QDialog::reject);
        }
        // Returning false lets the watched widget still handle the Show event itself.
        return false;
    }

private:
    bool close_;
};

void choose(QComboBox* combo, const QString& text)
{
    // findText needs an item with this exact text; a missing item aborts, since index -1 would
    // silently clear the selection instead.
    const int index = combo->findText(text);
    if (index < 0)
        qFatal("no item %s", qPrintable(text));
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so it
    // is emitted by hand for slots connected to it.
    emit combo->activated(index);
}

// Used to check that the main window's button for this register is not marked as unavailable.
const QString kNotYet = QStringLiteral("Tato obrazovka zatím není k dispozici.");

} // namespace

class SkladyScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Checks the register without showing it first, then walks the buttons that open it and lead
    // away from it.
    void screenLayoutAndWindows()
    {
        App app;
        TFSklady& s = app.sklady();
        QCOMPARE(s.windowTitle(), QStringLiteral("Doklady - sklady"));
        // Only visible headers count: the production grid's nine titles include Druh správy, the
        // delivery grid's eight do not.
        QCOMPARE(titles(s.DBGVyroba()), (QStringList{"Rok", "Měsíc", "Závod", "Středisko", "Úsek", "Doklad", "Dávka",
                                                     "Druh správy", "Potvrzeno"}));
        QCOMPARE(titles(s.DBGDodaci()),
                 (QStringList{"Rok", "Měsíc", "Závod", "Středisko", "Úsek", "Doklad", "Dávka", "Potvrzeno"}));
        QCOMPARE(titles(s.DBGrid1()), (QStringList{"Závod", "Středisko", "Úsek", "Název"}));
        QCOMPARE(titles(s.DBGLokalita()), (QStringList{"Lokalita", "Kód", "Název", "Etáž", "Popis"}));
        // The three stock grids, for a locality, a warehouse and an external locality, share one
        // column set.
        for (const DBGrid* g : {s.DBGLokalitaStav(), s.DBGSkladyStav(), s.DBGLokalitaExtStav()})
            QCOMPARE(titles(g), (QStringList{"Sortiment", "Množství", "Popis"}));
        // The lists that only select rows are read-only; the production grid, below, is editable
        // in place.
        for (const DBGrid* g : {s.DBGrid1(), s.DBGLokalita(), s.DBGSklady(), s.DBGLokalitaExt()})
            QVERIFY(g->isReadOnly());
        // In place: the date and the batch, not the identifiers.
        const DataSetModel* vyroba = s.DBGVyroba()->dataSetModel();
        QVERIFY(vyroba->isFieldReadOnly(QStringLiteral("ID_Doklad")));
        QVERIFY(!vyroba->isFieldReadOnly(QStringLiteral("Razitko")));
        QVERIFY(!s.DBGVyroba()->isReadOnly());

        // Only the production navigator offers Post, which confirms in-place edits.
        QCOMPARE(visibleButtons(s.DBNavigatorVyroba()), (QList<Button>{Button::Insert, Button::Delete, Button::Post}));
        QCOMPARE(s.DBNavigatorVyroba()->hint(Button::Post), QStringLiteral("Potvrdit změny"));
        for (const DBNavigator* n : {s.DBNavigatorOdvoz(), s.DBNavigatorLokalita(), s.DBNavigatorOdberatel(),
                                     s.DBNavigatorLokExt()}) {
            QCOMPARE(visibleButtons(n), (QList<Button>{Button::Insert, Button::Delete}));
            QCOMPARE(n->hint(Button::Insert), QStringLiteral("Vložit záznam"));
            // The four other navigators delete without asking first.
            QVERIFY(!n->confirmDelete());
        }
        QVERIFY(s.BBVyrDokl()->isEnabled());
        QCOMPARE(s.BBVyrDokl()->toolTip(), QStringLiteral("Upravit Záznam"));
        QVERIFY(s.BBDodaciDokl()->isEnabled());
        QCOMPARE(s.BBDodaciDokl()->toolTip(), QStringLiteral("Upravit Záznam"));
        QCOMPARE(s.BBLokalita()->toolTip(), QStringLiteral("Upravit záznam"));
        QCOMPARE(s.CBPotvrzene()->text(), QStringLiteral("Zahrnout jen potvrzené záznamy"));
        QCOMPARE(s.zoomBar()->position(), 5);

        // Opened from the main window and from "Podnik"; it brings both back.
        TForm1& form1 = app.screens->form1();
        QPushButton* open = form1.button(QStringLiteral("Doklady, sklady"));
        QVERIFY(open->isEnabled());
        QVERIFY(!open->toolTip().contains(kNotYet));
        open->click();
        QVERIFY(s.isVisible());
        s.BBZpet()->click();
        QVERIFY(!s.isVisible());
        TFPodnik& podnik = app.screens->screen<TFPodnik>();
        QVERIFY(podnik.BBDoklady()->isEnabled());
        QVERIFY(podnik.BBDoklady()->toolTip().isEmpty());
        // Opening from Podnik swaps the windows: the register shows and Podnik hides.
        podnik.BBDoklady()->click();
        QVERIFY(s.isVisible());
        QVERIFY(!podnik.isVisible());
        s.BBPodnik()->click();
        QVERIFY(podnik.isVisible());
        // The main window is hidden first, so that its showing again can only come from BBMain.
        form1.hide();
        s.BBMain()->click();
        QVERIFY(form1.isVisible());
    }

    // Choosing a section in the section list changes the documents, the
    // localities and the locality's stock together.
    void listsFollowTheSection()
    {
        App app;
        TFSklady& s = app.shown();
        TFGlobal& g = app.global();
        // Section 1 holds production documents 1, 2, 4 and 5, delivery notes 1 and 2 and
        // localities 1 and 2, all from kFixture.
        QCOMPARE(column(g.FDTVyrobniList, QStringLiteral("ID_Doklad")), (QStringList{"1", "2", "4", "5"}));
        QCOMPARE(column(g.FDTDodaciList, QStringLiteral("ID_Doklad")), (QStringList{"1", "2"}));
        QCOMPARE(column(g.FDTLokalita, QStringLiteral("ID_Lokalita")), (QStringList{"1", "2"}));
        // Locality 1 is under the cursor: 12.5 of 101 felled minus 2.5 hauled leaves 10, while
        // document 2's 3.25 of 999 lies at locality 2 and does not count here.
        QCOMPARE(stock(s.DBGLokalitaStav()), QStringList{"101|10"});

        DBGrid* sections = s.DBGrid1();
        // Row 1 of the section list is section 2, which follows section 1 at row 0.
        sections->setCurrentIndex(cell(sections, 1, QStringLiteral("ID_Usek")));
        QCOMPARE(g.FDTUsek.value(QStringLiteral("ID_Usek")).toInt(), 2);
        QCOMPARE(column(g.FDTVyrobniList, QStringLiteral("ID_Doklad")), QStringList{"1"});
        // Section 2 has no delivery notes in the fixture.
        QCOMPARE(g.FDTDodaciList.recordCount(), 0);
        QCOMPARE(column(g.FDTLokalita, QStringLiteral("Nazev")), QStringList{"VM"});
        // Section 2's locality 1 holds the 7.5 of 202 felled by its stamped document.
        QCOMPARE(stock(s.DBGLokalitaStav()), QStringList{"202|7.5"});

        // The warehouses are the enterprise's: the sawmill got the haul.
        QVERIFY(g.FDTSklady.locate(QStringLiteral("ID_Sklad"), {12345678}));
        QCOMPARE(stock(s.DBGSkladyStav()), QStringList{"101|2.5"});
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // The check box is the stock screen's switch: showing copies it in, a
    // click sets it and the stock follows.
    void switchDecidesStock()
    {
        App app;
        // The switch is set off before showing, so the unchecked box proves that the screen took
        // the service's value.
        app.global().services().stock.setConfirmedOnly(false);
        TFSklady& s = app.shown();
        QVERIFY(!s.CBPotvrzene()->isChecked());
        QVERIFY(app.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {2}));
        // Locality 2 holds only the unstamped document 2's 3.25 of 999, which shows while
        // unconfirmed wood counts.
        QCOMPARE(stock(s.DBGLokalitaStav()), QStringList{"999|3.25"});

        s.CBPotvrzene()->click();
        QVERIFY(app.global().services().stock.confirmedOnly());
        // With confirmed wood only, the unstamped amount drops out and nothing shows, while the
        // cursor stays on locality 2.
        QCOMPARE(stock(s.DBGLokalitaStav()), QStringList{});
        QCOMPARE(app.global().FDTLokalita.value(QStringLiteral("ID_Lokalita")).toInt(), 2);

        s.CBPotvrzene()->click();
        QVERIFY(!app.global().services().stock.confirmedOnly());
        QCOMPARE(stock(s.DBGLokalitaStav()), QStringList{"999|3.25"});
    }

    // Both document lists: superseded blue, corrections red, others plain.
    void documentColours_data()
    {
        QTest::addColumn<bool>("delivery");
        QTest::addColumn<int>("row");
        QTest::addColumn<QColor>("colour"); // invalid: the grid's own
        // Rows follow ID_Doklad order: production documents 1, 2, 4 and 5 with Oprava -1, 1, 0 and
        // NULL, then delivery notes 1 and 2 with 1 and NULL.
        QTest::newRow("production, -1") << false << 0 << QColor(Qt::blue);
        QTest::newRow("production, 1") << false << 1 << QColor(Qt::red);
        QTest::newRow("production, 0") << false << 2 << QColor();
        QTest::newRow("production, empty") << false << 3 << QColor();
        QTest::newRow("delivery, 1") << true << 0 << QColor(Qt::red);
        QTest::newRow("delivery, empty") << true << 1 << QColor();
    }
    void documentColours()
    {
        QFETCH(bool, delivery);
        QFETCH(int, row);
        QFETCH(QColor, colour);
        App app;
        TFSklady& s = app.shown();
        const DBGrid* grid = delivery ? s.DBGDodaci() : s.DBGVyroba();
        // A date column and an identifier column must both carry the same colour.
        for (const QString& field : {QStringLiteral("Rok"), QStringLiteral("ID_Doklad")}) {
            const QVariant v = cell(grid, row, field).data(Qt::ForegroundRole);
            // A cell with no foreground data keeps the grid's colour, and is compared as an
            // invalid QColor.
            QCOMPARE(v.isValid() ? v.value<QBrush>().color() : QColor(), colour);
        }
    }

    // In-place edits the documents refuse: the user is told, the database
    // keeps the document as it was.
    void refusedInPlaceEdits_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refusedAtPost"); // false: the text is refused at once
        // An out-of-range month or a negative batch is taken into the edit buffer and refused only
        // at Post; text that is no number or date is refused by setData itself.
        QTest::newRow("month 0") << "Mesic" << "0" << true;
        QTest::newRow("month 13") << "Mesic" << "13" << true;
        QTest::newRow("negative batch") << "Davka" << "-1" << true;
        QTest::newRow("text in Rok") << "Rok" << "letos" << false;
        QTest::newRow("bad stamp") << "Razitko" << "zítra" << false;
    }
    void refusedInPlaceEdits()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, refusedAtPost);
        App app;
        TFSklady& s = app.shown();
        TableDataSet& docs = app.global().FDTVyrobniList;
        const QString sql = QStringLiteral("select Rok, Mesic, Davka, Razitko from VyrobniList where ID_Doklad=1 and ID_Usek=1");
        const QStringList before = app.query(sql);
        const QModelIndex index = cell(s.DBGVyroba(), 0, field);
        const QString shown = index.data(Qt::EditRole).toString();

        // setData returns true only when the text is taken into the buffer, which happens exactly
        // in the refused-at-post cases.
        const bool taken = s.DBGVyroba()->dataSetModel()->setData(index, text);
        QCOMPARE(taken, refusedAtPost);
        if (refusedAtPost) {
            QVERIFY(app.dialogs.messages.isEmpty());
            // Post shows one message and keeps the row in edit mode.
            s.DBNavigatorVyroba()->click(Button::Post);
            QCOMPARE(app.dialogs.messages.size(), 1);
            QVERIFY(docs.isEditing());
            // Leaving the row is refused the same way.
            s.DBGVyroba()->setCurrentIndex(cell(s.DBGVyroba(), 1, QStringLiteral("Rok")));
            QCOMPARE(app.dialogs.messages.size(), 2);
            QCOMPARE(docs.currentRow(), 0);
            QVERIFY(docs.isEditing());
            // The pending edit is dropped before the table is compared.
            docs.cancel();
        } else {
            QCOMPARE(app.dialogs.messages.size(), 1);
            // A refusal at once leaves the cell showing its earlier value.
            QCOMPARE(index.data(Qt::EditRole).toString(), shown);
        }
        // In every case document 1 of section 1 still reads as before in the table.
        QCOMPARE(app.query(sql), before);
    }

    void acceptedInPlaceEditIsPosted()
    {
        App app;
        TFSklady& s = app.shown();
        // Row 2 is document 4, and 12 is a valid month, so the edit posts with no message.
        QVERIFY(s.DBGVyroba()->dataSetModel()->setData(cell(s.DBGVyroba(), 2, QStringLiteral("Mesic")), "12"));
        s.DBNavigatorVyroba()->click(Button::Post);
        QVERIFY(app.dialogs.messages.isEmpty());
        QCOMPARE(app.query(QStringLiteral("select Mesic from VyrobniList where ID_Usek=1 and ID_Doklad=4")),
                 QStringList{"12"});
    }

    // A new production document gets the section's free number as number
    // and batch and today's year and month; it is written when posted.
    void newProductionDocument_data()
    {
        QTest::addColumn<int>("usek");
        QTest::addColumn<int>("number");
        // Each row names the section's existing numbers; the lowest unused number is expected: 3
        // after 1, 2, 4 and 5, 2 after 1, and 1 for an empty section.
        QTest::newRow("1, 2, 4, 5") << 1 << 3;
        QTest::newRow("1") << 2 << 2;
        QTest::newRow("none") << 3 << 1;
    }
    void newProductionDocument()
    {
        QFETCH(int, usek);
        QFETCH(int, number);
        App app;
        app.goSection(1, usek);
        TFSklady& s = app.shown();
        TableDataSet& docs = app.global().FDTVyrobniList;
        // Insert adds one row to the dataset, but nothing reaches the table until Post.
        const int rows = docs.recordCount();
        s.DBNavigatorVyroba()->click(Button::Insert);
        QVERIFY(app.dialogs.messages.isEmpty());
        QCOMPARE(docs.state(), DataSet::State::Insert);
        QCOMPARE(docs.recordCount(), rows + 1);
        const QDate today = QDate::currentDate();
        QCOMPARE(docs.value(QStringLiteral("ID_Doklad")).toInt(), number);
        QCOMPARE(docs.value(QStringLiteral("Davka")).toInt(), number);
        QCOMPARE(docs.value(QStringLiteral("Rok")).toInt(), today.year());
        QCOMPARE(docs.value(QStringLiteral("Mesic")).toInt(), today.month());
        // The query reads the centre and batch that the posted row carries.
        const QString sql = QStringLiteral("select ID_Stredisko, Davka from VyrobniList where ID_Usek=%1 and ID_Doklad=%2")
                                .arg(usek)
                                .arg(number);
        // Nothing is written before Post.
        QCOMPARE(app.query(sql), QStringList{});
        s.DBNavigatorVyroba()->click(Button::Post);
        QCOMPARE(app.query(sql), QStringList{QStringLiteral("1|%1").arg(number)});
    }

    // A new note's supplier: the centre's expedition warehouse, or else the
    // locality under the cursor.
    void newDeliveryNote_data()
    {
        QTest::addColumn<int>("stredisko");
        QTest::addColumn<int>("usek");
        QTest::addColumn<int>("number");
        QTest::addColumn<qlonglong>("supplier");
        // Centre 1's ES is NULL, so locality 2 under the cursor becomes the supplier and the note
        // gets 3 after notes 1 and 2; in centre 2 the expedition warehouse 91200000 is the
        // supplier, and the empty section gives number 1.
        QTest::newRow("section, locality 2") << 1 << 1 << 3 << qlonglong(2);
        QTest::newRow("expedition warehouse") << 2 << 0 << 1 << qlonglong(91200000);
    }
    void newDeliveryNote()
    {
        QFETCH(int, stredisko);
        QFETCH(int, usek);
        QFETCH(int, number);
        QFETCH(qlonglong, supplier);
        App app;
        app.goSection(stredisko, usek);
        TFSklady& s = app.shown();
        // The locate result is not checked: centre 2's section 0 has no locality 2, and its
        // supplier comes from the warehouse anyway.
        app.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {2});
        TableDataSet& notes = app.global().FDTDodaciList;
        s.DBNavigatorOdvoz()->click(Button::Insert);
        QCOMPARE(notes.state(), DataSet::State::Insert);
        QCOMPARE(notes.value(QStringLiteral("ID_Doklad")).toInt(), number);
        QCOMPARE(notes.value(QStringLiteral("Dodavatel_ID_Sklad")).toLongLong(), supplier);
        QCOMPARE(notes.value(QStringLiteral("Mesic")).toInt(), QDate::currentDate().month());
        // Only the new note's defaults are checked; cancelling leaves nothing posted.
        notes.cancel();
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // An expedition warehouse of a centre is generated: its editor does not
    // open. Another warehouse opens editable.
    void warehouseEditGuard()
    {
        App app;
        TFSklady& s = app.shown();
        TFEditOdberatel& editor = app.screens->screen<TFEditOdberatel>();
        // The editor is made read-only first, so the second half shows that opening it for an
        // ordinary warehouse makes it editable again.
        editor.NastavRO(true);
        {
            // The spy lives only in this block, so its queued reject cannot close the editor
            // opened below.
            ShowSpy spy(&editor);
            QVERIFY(app.global().FDTSklady.locate(QStringLiteral("ID_Sklad"), {91200000}));
            s.BBOdberatel()->click();
            QVERIFY(!spy.shown);
            QCOMPARE(app.dialogs.messages,
                     QStringList{QStringLiteral("Expediční sklad střediska se generuje automaticky,\r\nnelze jej měnit.")});
        }
        app.dialogs.messages.clear();
        QVERIFY(app.global().FDTSklady.locate(QStringLiteral("ID_Sklad"), {12345678}));
        bool editable = false;
        // Read while the editor is modal: its name field must be writable and the warehouse row
        // must be in edit mode.
        whenModal([&](QWidget* modal) {
            if (modal == &editor)
                editable = !editor.DBENazev()->isReadOnly() && app.global().FDTSklady.isEditing();
        });
        s.BBOdberatel()->click();
        QVERIFY(editable);
        QVERIFY(app.dialogs.messages.isEmpty());
        // Once the editor closes, the warehouse row is no longer in edit mode.
        QVERIFY(!app.global().FDTSklady.isEditing());
    }

    // Insert on the locality navigator: nothing in an expedition-warehouse
    // centre; elsewhere the editor on a new row, kept only after OK.
    void localityInsert_data()
    {
        QTest::addColumn<int>("stredisko");
        QTest::addColumn<int>("usek");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("after");
        // Centre 2's section 0 has no localities and gets none; in section 1, Zpět leaves
        // localities 1 and 2, and OK adds 3.
        QTest::newRow("expedition warehouse") << 2 << 0 << true << QStringList{};
        QTest::newRow("section, Zpět") << 1 << 1 << false << QStringList{"1", "2"};
        QTest::newRow("section, OK") << 1 << 1 << true << QStringList{"1", "2", "3"};
    }
    void localityInsert()
    {
        QFETCH(int, stredisko);
        QFETCH(int, usek);
        QFETCH(bool, ok);
        QFETCH(QStringList, after);
        App app;
        app.goSection(stredisko, usek);
        TFSklady& s = app.shown();
        TableDataSet& places = app.global().FDTLokalita;
        auto& editor = app.screens->screen<TFEditLokalita>();
        // In centre 2 the spy closes the editor at once should it open; in section 1 the callback
        // drives the editor, so the spy must not reject it.
        ShowSpy spy(&editor, stredisko == 2);
        if (stredisko == 1) {
            whenModal([&](QWidget* modal) {
                if (modal != &editor)
                    return;
                // The item VM is chosen in DBLCBLokalita before the editor is left with OK or
                // Zpět.
                choose(editor.DBLCBLokalita(), QStringLiteral("VM"));
                (ok ? editor.BBOK() : editor.BBZpet())->click();
            });
        }
        s.DBNavigatorLokalita()->click(Button::Insert);
        QCOMPARE(spy.shown, stredisko == 1);
        // Either way the dataset ends out of edit mode, and the dataset and the table list the
        // same ids.
        QVERIFY(!places.isEditing());
        QCOMPARE(column(places, QStringLiteral("ID_Lokalita")), after);
        QCOMPARE(app.query(QStringLiteral("select ID_Lokalita from Lokalita where ID_Stredisko=%1 and ID_Usek=%2 "
                                          "order by 1")
                               .arg(stredisko)
                               .arg(usek)),
                 after);
        // The locality button does not open the editor there either.
        if (stredisko == 2) {
            // BBLokalita is tried as well, with the spy still set to close the editor should it
            // open.
            s.BBLokalita()->click();
            QVERIFY(!spy.shown);
        }
    }

    // The external suppliers' localities: their list and stock, a new one
    // through the editor.
    void externalPanel_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("closed") << false;
    }
    void externalPanel()
    {
        QFETCH(bool, ok);
        App app;
        TFSklady& s = app.shown();
        TableDataSet& ext = app.global().FDTLokalitaExt;
        QCOMPARE(column(ext, QStringLiteral("ID_Lokalita")), (QStringList{"1", "2"}));
        // External locality 1 holds the 4 of 202 bought through note 2, whose ID_ExterniSklad is
        // 1; locality 2 holds nothing.
        QCOMPARE(stock(s.DBGLokalitaExtStav()), QStringList{"202|4"});
        ext.locate(QStringLiteral("ID_Lokalita"), {2});
        QCOMPARE(stock(s.DBGLokalitaExtStav()), QStringList{});

        auto& editor = app.screens->screen<TFEditExtLokalita>();
        whenModal([&](QWidget* modal) {
            if (modal != &editor)
                return;
            // setText alone does not emit textEdited, so the signal is sent by hand for slots that
            // react to typing.
            editor.DBEIDDodavatel()->setText(QStringLiteral("12345678"));
            emit editor.DBEIDDodavatel()->textEdited(QStringLiteral("12345678"));
            choose(editor.DBLCBLokalita(), QStringLiteral("OM"));
            // reject stands for closing the editor without OK.
            if (ok)
                editor.BBOK()->click();
            else
                editor.reject();
        });
        s.DBNavigatorLokExt()->click(Button::Insert);
        QVERIFY(!ext.isEditing());
        const QStringList ids = ok ? QStringList{"1", "2", "3"} : QStringList{"1", "2"};
        // OK adds external locality 3, named OM; closing leaves 1 and 2, in both the dataset and
        // the table.
        QCOMPARE(column(ext, QStringLiteral("ID_Lokalita")), ids);
        QCOMPARE(app.query(QStringLiteral("select ID_Lokalita from Lokalita_Ext order by 1")), ids);
        if (ok)
            QCOMPARE(app.query(QStringLiteral("select Nazev from Lokalita_Ext where ID_Lokalita=3")), QStringList{"OM"});
    }

    // Hints over the locality list: the type with its meaning over "Kód",
    // the stand over "Etáž", nothing over an empty cell or another column.
    void localityHints_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hint");
        // Row 0 is locality 1 and row 1 is locality 2; the Lokalita field is the column captioned
        // Kód.
        QTest::newRow("type 1") << 0 << "Lokalita" << "P — porost";
        QTest::newRow("type 2") << 1 << "Lokalita" << "OM — odvozní místo";
        QTest::newRow("stand") << 0 << "IdEtaz" << "12a11";
        // Locality 2's IdEtaz is NULL, so its Etáž cell is empty and has no hint.
        QTest::newRow("no stand") << 1 << "IdEtaz" << "";
        QTest::newRow("name") << 0 << "Nazev" << "";
        QTest::newRow("number") << 0 << "ID_Lokalita" << "";
    }
    void localityHints()
    {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(QString, hint);
        App app;
        TFSklady& s = app.shown();
        QCOMPARE(s.DBGLokalita()->cellHint(cell(s.DBGLokalita(), row, field)), hint);
    }

    // The document grids' columns: written on exit under their sections,
    // restored when the register is created.
    void gridLayout()
    {
        App app;
        TFSklady& s = app.sklady();
        QHeaderView* header = s.DBGVyroba()->horizontalHeader();
        // moveSection works on visual indexes, hence the lookup from Razitko's model column before
        // moving it to the front.
        header->moveSection(header->visualIndex(s.DBGVyroba()->columnOf(QStringLiteral("Razitko"))), 0);
        s.DBGVyroba()->setFieldWidth(QStringLiteral("Rok"), 77);
        // Closing the main window is what writes the layout file here.
        app.screens->form1().close();

        GridLayoutFile file(app.folders.paths().layoutFile());
        file.load();
        const GridLayoutFile::Columns vyroba = file.columns(QStringLiteral("DBGVyroba"));
        QCOMPARE(vyroba.size(), 9); // ID_Podnik is hidden
        QCOMPARE(vyroba[0].first, QStringLiteral("Razitko"));
        QCOMPARE(vyroba[1], (QPair<QString, int>{QStringLiteral("Rok"), 77}));
        QCOMPARE(file.columns(QStringLiteral("DBGDodaci")).first().first, QStringLiteral("Rok"));

        // Named columns first, in their order and widths; an unknown name is
        // skipped; the rest keep their order.
        file.setColumns(QStringLiteral("DBGDodaci"), {{QStringLiteral("Davka"), 90}, {QStringLiteral("Nic"), 30},
                                                      {QStringLiteral("Mesic"), 66}});
        // The edited layout is saved before a second register is built, because the layout is
        // restored when the register is created.
        file.save();
        // A separate TFSklady on the same TFGlobal reads the file afresh.
        TFSklady again(app.global());
        // The production grid comes back exactly as written, with Razitko first and Rok at width
        // 77.
        QCOMPARE(again.DBGVyroba()->visibleColumnsInDisplayOrder(), vyroba);
        const DBGrid::Columns dodaci = again.DBGDodaci()->visibleColumnsInDisplayOrder();
        QStringList order;
        for (const auto& c : dodaci)
            order.append(c.first);
        // Davka and Mesic lead as named, Nic matches no field and is dropped, and the other six
        // columns keep their earlier order.
        QCOMPARE(order, (QStringList{"Davka", "Mesic", "Rok", "ID_Zavod", "ID_Stredisko", "ID_Usek", "ID_Doklad",
                                     "Razitko"}));
        QCOMPARE(again.DBGDodaci()->fieldWidth(QStringLiteral("Mesic")), 66);
    }
};

QTEST_MAIN(SkladyScreenTest)
#include "sklady_screen_test.moc"
