/*
 * Drives the delivery and purchase note screen TFDodaciList through its real widgets, against a
 * store seeded by kFixture. It checks the layout, which controls each kind and state of note
 * enables, confirmation, correction, invoicing, copying, the choosers and the saved grid layout.
 * Each test builds its own App: it starts the screens, loads the fixture and places the global
 * centre and section cursors. shownOn then locates a note in the global register and shows the
 * screen, which takes its note from that cursor. Modal choosers are answered by whenModal
 * callbacks registered before the click that opens them. Messages and questions collect in
 * app.dialogs, and results are checked on the screen's header and line data sets and by SQL on the
 * store.
 */
#include "app/application.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "documents/tfdodacilist.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfsklady.h"
#include "invoicing/tffakturaodvoz.h"
#include "gui_support.h"
#include "master/tfvyberextlokalita.h"
#include "master/tfvyberlokalita.h"
#include "master/tfvyberodberatel.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/picklistdelegate.h"
#include "widgets/zoombar.h"

#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// Plant 1: centre 1 a forest district, section 1 with the locality 1 and
// the landings 2 and 3; centre 2 an expedition warehouse with section 0. A
// customer, the expedition warehouse, a supplier with two external
// localities, a warehouse numbered like the landing 2, and invoice 5.
// Notes of section 1: 1 open haulage with two lines, 2 stamped and
// invoiced, 3 superseded, 4 its correction, 5 an open purchase, 6 an open
// sale to the expedition warehouse, 7 an open haulage without lines. The
// expedition centre has note 1, an open haulage from its warehouse.
const char* const kFixture = R"(
update Podnik set Cislo=7;
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES'),(23456789,'Dřevo Kolář'),
  (2,'Sklad 2');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,2,0);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM'),(1,1,1,1,3,2,'OM2');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5,23456789,1,'P'),(6,23456789,1,'Q');
insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Odberatel) values (1,5,2024001,45678901);
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, DruhPohybu, Vykon, Rok, Mesic,
  Dodavatel_ID_Sklad, ID_ExterniSklad, Odberatel_ID_Sklad, Oprava, ID_Faktura, DPH, Razitko) values
  (1,1,1,1,1,1,3,131,2024,6,2,NULL,45678901,0,NULL,1,NULL),
  (1,1,1,1,2,2,3,131,2024,6,2,NULL,45678901,0,5,1,'2024-06-30 10:00:00'),
  (1,1,1,1,3,3,3,131,2024,6,2,NULL,45678901,-1,NULL,1,'2024-06-30 10:00:00'),
  (1,1,1,1,4,4,3,131,2024,6,2,NULL,45678901,1,NULL,1,'2024-06-30 10:00:00'),
  (1,1,1,1,5,5,10,142,2024,6,NULL,5,NULL,0,NULL,1,NULL),
  (1,1,1,1,6,6,11,141,2024,6,1,NULL,91200000,0,NULL,1,NULL),
  (1,1,1,1,7,7,3,131,2024,6,2,NULL,45678901,0,NULL,1,NULL),
  (1,1,2,0,1,1,3,131,2024,6,91200000,NULL,45678901,0,NULL,1,NULL);
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Vlhkost, Sortiment, Mnozstvi,
  MnozstviPrm, CenaF, Pohyb) values
  (1,1,1,1,1,1,2,101,12.35,19.76,1200,NULL),(1,1,1,1,1,2,1,102,3,4.8,1000,6),
  (1,1,1,1,2,1,2,101,12.35,19.76,1200,NULL),
  (1,1,1,1,3,1,2,101,12.35,19.76,1200,NULL),
  (1,1,1,1,4,1,2,101,-12.35,19.76,1200,NULL),
  (1,1,1,1,5,1,2,101,5,8,900,NULL),
  (1,1,1,1,6,1,2,101,5,8,900,NULL),
  (1,1,2,0,1,1,2,101,5,8,900,NULL);
)";

// Per-test application. The base class starts the screens; the constructor then seeds the store
// and leaves the cursors on centre 1, section 1, where all notes but one live.
struct App : test::StartedScreens {
    App()
    {
        // The whole fixture runs as one text. The plant data set is refreshed afterwards so that
        // it reads the Cislo the fixture just set.
        db().exec(QString::fromUtf8(kFixture));
        global().FDTPodnik.refresh();
        goSection(1, 1);
        // Drops anything reported while starting and positioning, so that every test starts from
        // an empty list and can assert isEmpty.
        dialogs.messages.clear();
    }
    // Moves the global cursors to a centre and then to one of its sections. A failed lookup aborts
    // the whole run with qFatal, since every later check depends on that position; the || skips
    // the section lookup when the centre is missing.
    void goSection(int stredisko, int usek) const
    {
        if (!global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {stredisko})
            || !global().FDTUsek.locate(QStringLiteral("ID_Usek"), {usek}))
            qFatal("no section %d/%d", stredisko, usek);
    }
    // Returns the instance kept by the started screens, so repeated calls in one test refer to the
    // same object.
    TFDodaciList& screen() const { return screens->screen<TFDodaciList>(); }
    // The screen as the user opens it on note n of the centre.
    TFDodaciList& shownOn(int n, int stredisko = 1) const
    {
        // The only other centre used here is the expedition centre, whose single section is 0.
        if (stredisko != 1)
            goSection(stredisko, 0);
        // The register's cursor is placed before show so that the screen opens on note n; an
        // unknown note aborts the run.
        if (!global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {n}))
            qFatal("no note %d", n);
        TFDodaciList& s = screen();
        s.show();
        return s;
    }
    // Rows of a query as texts. The expectations show each row's fields joined by '|' with NULL
    // written out, e.g. "10|142|NULL|6|1".
    QStringList query(const QString& sql) const { return test::rowTexts(db(), sql); }
    // A field of the screen's header data set, as text. Fields are named by column numbers; e.g.
    // "18" holds the note number, which the tests compare with ID_Doklad.
    QString header(const char* field) const
    {
        return screen().note().header.value(QLatin1String(field)).toString();
    }
};

// One field of every row as text, read by row index through rowValue. An empty data set gives an
// empty list.
QStringList column(const DataSet& ds, const QString& field)
{
    QStringList out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.rowValue(r, f).toString());
    return out;
}

// Resolves the field to its model column through columnOf. Moving header sections only changes the
// visual order, so the index stays right after the columns are reordered.
QModelIndex cell(const DBGrid* grid, int row, const QString& field)
{
    return grid->dataSetModel()->index(row, grid->columnOf(field));
}

// Walks the model's columns in logical order, not the order shown, and skips hidden columns, so a
// moved section does not change the result.
QStringList visibleTitles(const DBGrid* grid)
{
    QStringList out;
    const DataSetModel* model = grid->dataSetModel();
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            out.append(model->headerData(c, Qt::Horizontal).toString());
    return out;
}

// An invalid QColor stands for "no foreground set". controlsByNote uses it to mean the grid's own
// colour.
QColor textColour(const QModelIndex& index)
{
    const QVariant v = index.data(Qt::ForegroundRole);
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

// Enabled and shown states of the controls that follow the note:
// save, confirm, correct, lines, customer shown, supplier shown, invoice
// shown, VAT shown, VAT enabled.
QList<bool> controlStates(const TFDodaciList& s)
{
    // The order matches the states column of controlsByNote_data. isHidden is used rather than
    // isVisible, because isVisible also depends on the parent windows being shown.
    return {s.BBUlozit()->isEnabled(),        s.BBPotvrdit()->isEnabled(),   s.BBMinus()->isEnabled(),
            s.DBNavigatorDodavka()->isEnabled(), !s.BBOdberatel()->isHidden(), !s.BBDodavatel()->isHidden(),
            !s.BBFakturaOdvoz()->isHidden(),  !s.DBCBoxDPH()->isHidden(),    s.DBCBoxDPH()->isEnabled()};
}

// The values of a field in every row of a chooser's list.
QStringList listed(PlaceChooser& chooser, const QString& field)
{
    // Reads the chooser's list data set, the rows it offers.
    return column(chooser.list(), field);
}

} // namespace

// Qt Test class: each private slot is a test case, and each _data slot supplies the rows for the
// slot of the same name.
class DodaciListScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Layout of a fresh screen on the open haulage note 1, then the way it is opened from and
    // returns to the main window.
    void screenLayout()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        QCOMPARE(s.windowTitle(), QStringLiteral("Dodací a výkupní lístek"));
        // Titled by the column names, captioned above them.
        QCOMPARE(visibleTitles(s.DBGridHlav1()), (QStringList{"7", "8", "10"}));
        // The second header grid shows eight columns, among them "18", the note number, "20" and
        // "36", which the purchase and sale tests read.
        QCOMPARE(visibleTitles(s.DBGridHlav2()), (QStringList{"11", "26", "27", "29", "18", "19", "20", "36"}));
        QCOMPARE(visibleTitles(s.DBGridHlav3()), (QStringList{"12", "13", "14", "15"}));
        QCOMPARE(visibleTitles(s.DBGridDod()), (QStringList{"53", "54", "56", "57", "58", "59", "Pohyb"}));
        QCOMPARE(s.headerCaptions(1)->label(QStringLiteral("29"))->text(), QStringLiteral("Sklad (lok.)"));
        QCOMPARE(s.headerCaptions(2)->label(QStringLiteral("15"))->text(), QStringLiteral("Sklad"));
        QCOMPARE(s.lineCaptions()->label(QStringLiteral("Pohyb"))->text(), QStringLiteral("Elektronická přejímka"));
        QVERIFY(!s.lineCaptions()->label(QStringLiteral("Id_Dodavka")));
        // Grids one and three show the note's header data set itself, so a year or month picked in
        // the first grid goes straight into the header.
        QCOMPARE(s.DBGridHlav1()->dataSetModel()->dataSet(), &s.note().header);
        QCOMPARE(s.DBGridHlav3()->dataSetModel()->dataSet(), &s.note().header);

        // Only the year and the month are typed, from pick lists.
        const DataSetModel* first = s.DBGridHlav1()->dataSetModel();
        // Only fields "7" and "8" are editable in the first grid; "10" is shown read-only beside
        // them.
        QVERIFY(first->flags(cell(s.DBGridHlav1(), 0, QStringLiteral("7"))) & Qt::ItemIsEditable);
        QVERIFY(first->flags(cell(s.DBGridHlav1(), 0, QStringLiteral("8"))) & Qt::ItemIsEditable);
        QVERIFY(!(first->flags(cell(s.DBGridHlav1(), 0, QStringLiteral("10"))) & Qt::ItemIsEditable));
        for (const DBGrid* g : {s.DBGridHlav2(), s.DBGridHlav3(), s.DBGridDod()})
            QVERIFY(g->isReadOnly());
        QVERIFY(!s.DBGridHlav1()->isReadOnly());
        // The year list runs from five years back to ten years ahead, inclusive: 5 + 1 + 10 = 16
        // entries, with year − 5 first and year + 10 last.
        const int year = QDate::currentDate().year();
        QStyleOptionViewItem option;
        // The delegate is asked for an editor directly. No view owns the result, so the unique_ptr
        // deletes it at the end of the test.
        std::unique_ptr<QWidget> editor(s.headerPickLists()->createEditor(
            s.DBGridHlav1()->viewport(), option, cell(s.DBGridHlav1(), 0, QStringLiteral("7"))));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(combo);
        QCOMPARE(combo->count(), 16);
        QCOMPARE(combo->itemText(0), QString::number(year - 5));
        QCOMPARE(combo->itemText(15), QString::number(year + 10));
        // The month pick list has one entry per month.
        QCOMPARE(s.headerPickLists()->pickList(QStringLiteral("8")).size(), 12);

        QCOMPARE(s.BBOdberatel()->toolTip(), QStringLiteral("Sklad, Odběratel"));
        QCOMPARE(s.BBDodavatel()->toolTip(), QStringLiteral("Lokalita"));
        QCOMPARE(s.DBCBoxDPH()->text(), QStringLiteral("Fakturovat s DPH"));
        QVERIFY(s.DBCBoxDPH()->isChecked());
        QCOMPARE(s.DBNavigatorDodavka()->hint(Button::Insert), QStringLiteral("Vložit záznam"));
        // Lines are deleted without a question, which lineNavigator checks as well.
        QVERIFY(!s.DBNavigatorDodavka()->confirmDelete());
        QVERIFY(s.BBDodavka()->isEnabled());
        // The acceptance waits for the confirmation and says so.
        QVERIFY(!s.BBElPrej()->isEnabled());
        QVERIFY(s.BBElPrej()->toolTip().contains(QStringLiteral("potvrďte")));
        // The kind is chosen on an open note.
        QVERIFY(!s.kindPanel()->isHidden());
        QVERIFY(s.RBOdvoz()->isChecked());
        for (const QRadioButton* rb : {s.RBOdvoz(), s.RBProdej(), s.RBNakup()})
            QVERIFY(rb->isEnabled());
        QCOMPARE(s.zoomBar()->position(), 5);

        // The main window's button opens it; it brings the others back.
        s.BBZpet()->click();
        QVERIFY(!s.isVisible());
        TForm1& form1 = app.screens->form1();
        QPushButton* open = form1.button(QStringLiteral("Dodací a výkupní lístek"));
        QVERIFY(open->isEnabled());
        // A button for a screen that is not available carries this hint; its absence shows the
        // button is wired to this screen.
        QVERIFY(!open->toolTip().contains(QStringLiteral("Tato obrazovka zatím není k dispozici.")));
        open->click();
        QVERIFY(s.isVisible());
        s.BBSklady()->click();
        QVERIFY(app.screens->screen<TFSklady>().isVisible());
        // The main window is hidden first so that BBMain's effect, showing it again, can be
        // observed.
        form1.hide();
        s.BBMain()->click();
        QVERIFY(form1.isVisible());
        // None of the navigation above raised a message.
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // The controls and the lines' colour follow the note's kind and state,
    // also when the register's cursor moves to it.
    void controlsByNote_data()
    {
        // Each row gives a centre, a note of that centre and the expected control states and line
        // colour.
        QTest::addColumn<int>("stredisko");
        QTest::addColumn<int>("doklad");
        // save, confirm, correct, lines, customer, supplier, invoice, VAT shown, VAT enabled
        QTest::addColumn<QList<bool>>("states");
        QTest::addColumn<QColor>("colour"); // invalid: the grid's own
        // The open haulage note 1 enables everything except the correction.
        QTest::newRow("open haulage") << 1 << 1
                                      << QList<bool>{true, true, false, true, true, true, true, true, true} << QColor();
        // A stamped note allows only the correction; VAT stays shown but cannot be changed.
        QTest::newRow("stamped") << 1 << 2 << QList<bool>{false, false, true, false, true, true, true, true, false}
                                 << QColor();
        // A superseded note and its correction lock every action; their lines are drawn in blue
        // and red respectively.
        QTest::newRow("superseded") << 1 << 3
                                    << QList<bool>{false, false, false, false, true, true, true, true, false}
                                    << QColor(Qt::blue);
        QTest::newRow("correction") << 1 << 4
                                    << QList<bool>{false, false, false, false, true, true, true, true, false}
                                    << QColor(Qt::red);
        // A purchase hides the customer, the invoice and VAT; only the supplier chooser is shown.
        QTest::newRow("purchase") << 1 << 5 << QList<bool>{true, true, false, true, false, true, false, false, true}
                                  << QColor();
        // An open sale hides the invoice and VAT; saleEndToEnd shows that the invoice appears once
        // the sale is confirmed.
        QTest::newRow("sale to an expedition warehouse")
            << 1 << 6 << QList<bool>{true, true, false, true, true, true, false, false, true} << QColor();
        // In the expedition centre the supplier chooser is hidden, because the supplier there is
        // the centre's own warehouse.
        QTest::newRow("expedition centre") << 2 << 1
                                           << QList<bool>{true, true, false, true, true, false, true, true, true}
                                           << QColor();
    }
    void controlsByNote()
    {
        QFETCH(int, stredisko);
        QFETCH(int, doklad);
        QFETCH(QList<bool>, states);
        QFETCH(QColor, colour);
        App app;
        // The screen is first shown on note 7 and only then is the register's cursor moved. This
        // checks that the controls follow a cursor move, not only the state at show.
        TFDodaciList& s = app.shownOn(7);
        // For the expedition centre the section changes while the screen is shown; the note then
        // located is that centre's note 1.
        if (stredisko != 1)
            app.goSection(stredisko, 0);
        QVERIFY(app.global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {doklad}));
        // The screen's header follows the register onto the located note.
        QCOMPARE(app.header("18").toInt(), doklad);
        QCOMPARE(controlStates(s), states);
        // A control that cannot act says why; one that can has no such hint.
        for (QWidget* control : std::initializer_list<QWidget*>{s.BBUlozit(), s.BBPotvrdit(), s.BBMinus(),
                                                               s.BBFakturaOdvoz(), s.DBCBoxDPH()})
            QVERIFY2(control->isEnabled() == control->toolTip().isEmpty(),
                     qPrintable(control->objectName() + QLatin1Char(' ') + control->toolTip()));
        // A radio button may be disabled only when its hint says the kind is no longer changed.
        for (QRadioButton* rb : {s.RBOdvoz(), s.RBProdej(), s.RBNakup()})
            QVERIFY(rb->isEnabled() || rb->toolTip().contains(QStringLiteral("druh nemění")));
        // Every note used in the rows has lines, so row 0 exists for the colour check on quantity
        // field "56".
        QVERIFY(s.note().lines.recordCount() > 0);
        QCOMPARE(textColour(cell(s.DBGridDod(), 0, QStringLiteral("56"))), colour);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // "Elektronická přejímka" is on only where the acceptance is taken.
    void acceptanceButton_data()
    {
        QTest::addColumn<int>("doklad");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("hint");
        // Only the stamped note 2 takes an acceptance; the other rows' hints give the reason it is
        // refused.
        QTest::newRow("open") << 1 << false << "nejdřív zapište a potvrďte";
        QTest::newRow("stamped") << 2 << true << "Zapsat přijaté množství";
        QTest::newRow("superseded") << 3 << false << "nahrazený opravou";
        QTest::newRow("correction") << 4 << false << "Opravný";
        QTest::newRow("purchase") << 5 << false << "Nákup";
    }
    // Checks the enabled state and a part of the hint, so the hint wording can change around the
    // quoted part.
    void acceptanceButton()
    {
        QFETCH(int, doklad);
        QFETCH(bool, enabled);
        QFETCH(QString, hint);
        App app;
        TFDodaciList& s = app.shownOn(doklad);
        QCOMPARE(s.BBElPrej()->isEnabled(), enabled);
        QVERIFY2(s.BBElPrej()->toolTip().contains(hint), qPrintable(s.BBElPrej()->toolTip()));
    }

    // A purchase written on the screen: the radio, the external supplier,
    // a line, the confirmation; the wood is then on the supplier's
    // locality in the register and the radios are off.
    void purchaseEndToEnd()
    {
        App app;
        TFDodaciList& s = app.shownOn(7);
        // The purchase radio rewrites fields "20" and "36" to 10 and 142, the DruhPohybu and Vykon
        // pair of the fixture's purchase note 5.
        s.RBNakup()->click();
        QCOMPARE(app.header("20").toInt(), 10);
        QCOMPARE(app.header("36").toInt(), 142);
        QVERIFY(s.BBOdberatel()->isHidden());
        QVERIFY(s.BBFakturaOdvoz()->isHidden());
        QVERIFY(!s.BBDodavatel()->isHidden());
        TFVyberExtLokalita& chooser = app.screens->screen<TFVyberExtLokalita>();
        // The callback is registered before the click and ignores any other modal window, so only
        // the external locality chooser is answered.
        whenModal([&](QWidget* modal) {
            if (modal != &chooser)
                return;
            // Picks the supplier's second external locality, 6, and accepts it.
            chooser.list().locate(QStringLiteral("ID_Lokalita"), {6});
            chooser.BBOK()->click();
        });
        s.BBDodavatel()->click();
        // Field "29" holds the chosen supplier locality.
        QCOMPARE(app.header("29").toInt(), 6);
        // No header changes and one line: 4.5 of assortment 101 at price 900.
        s.note().fillWorking({}, {{{QStringLiteral("ID_Dodavka"), 1}, {QStringLiteral("Sortiment"), 101},
                                   {QStringLiteral("Mnozstvi"), 4.5}, {QStringLiteral("CenaF"), 900}}});
        // Confirming saves and stamps the note. The query then shows no own supplier warehouse,
        // external locality 6 and a set Razitko.
        s.BBPotvrdit()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        QCOMPARE(app.query(QStringLiteral("select DruhPohybu, Vykon, Dodavatel_ID_Sklad, ID_ExterniSklad, Razitko is not "
                                          "null from DodaciList where ID_Stredisko=1 and ID_Doklad=7")),
                 QStringList{"10|142|NULL|6|1"});
        // After confirmation the kind stays checked, but every radio is disabled.
        QVERIFY(s.RBNakup()->isChecked());
        for (const QRadioButton* rb : {s.RBOdvoz(), s.RBProdej(), s.RBNakup()})
            QVERIFY(!rb->isEnabled());

        // TFSklady shows the stock of the external locality under the register's cursor, so the
        // purchased 4.5 of 101 must be listed there.
        TFSklady& sklady = app.screens->screen<TFSklady>();
        sklady.show();
        QVERIFY(app.global().FDTLokalitaExt.locate(QStringLiteral("ID_Lokalita"), {6}));
        const DataSet* stock = sklady.DBGLokalitaExtStav()->dataSetModel()->dataSet();
        QCOMPARE(column(*stock, QStringLiteral("Sortiment")), QStringList{"101"});
        QCOMPARE(column(*stock, QStringLiteral("Množství")), QStringList{"4.5"});
    }

    // A sale written on the screen: the radio, any locality of the section
    // as supplier, the customer, the confirmation, then its invoice.
    void saleEndToEnd()
    {
        App app;
        TFDodaciList& s = app.shownOn(7);
        // The sale radio sets the pair 11 and 141, as on the fixture's sale note 6.
        s.RBProdej()->click();
        QCOMPARE(app.header("20").toInt(), 11);
        QCOMPARE(app.header("36").toInt(), 141);
        TFVyberlokalita& localities = app.screens->screen<TFVyberlokalita>();
        QStringList offered;
        whenModal([&](QWidget* modal) {
            if (modal != &localities)
                return;
            // Captured before choosing: a sale offers every locality of the section, the locality
            // 1 and both landings.
            offered = listed(localities, QStringLiteral("ID_Lokalita"));
            localities.list().locate(QStringLiteral("ID_Lokalita"), {1});
            localities.BBOK()->click();
        });
        s.BBDodavatel()->click();
        QCOMPARE(offered, (QStringList{"1", "2", "3"}));
        // One line: 3 of assortment 101 at price 1500.
        s.note().fillWorking({}, {{{QStringLiteral("ID_Dodavka"), 1}, {QStringLiteral("Sortiment"), 101},
                                   {QStringLiteral("Mnozstvi"), 3}, {QStringLiteral("CenaF"), 1500}}});
        s.BBPotvrdit()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        // The supplier is locality 1; the customer 45678901 is the one note 7 already had.
        QCOMPARE(app.query(QStringLiteral("select DruhPohybu, Vykon, Dodavatel_ID_Sklad, Odberatel_ID_Sklad, Razitko is "
                                          "not null from DodaciList where ID_Stredisko=1 and ID_Doklad=7")),
                 QStringList{"11|141|1|45678901|1"});
        // The invoice button is hidden on an open sale but shown and enabled once the sale is
        // confirmed.
        QVERIFY(!s.BBFakturaOdvoz()->isHidden());
        QVERIFY(s.BBFakturaOdvoz()->isEnabled());
        QVERIFY(!s.RBProdej()->isEnabled());

        // Invoiced once confirmed: OK stores the invoice with today's date.
        whenModal([&](QWidget* modal) {
            auto* invoice = qobject_cast<TFFakturaOdvoz*>(modal);
            QVERIFY(invoice);
            QVERIFY(invoice->BBOk()->isEnabled());
            invoice->BBOk()->click();
        });
        s.BBFakturaOdvoz()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        QVERIFY(app.dialogs.questions.isEmpty());
        // The new invoice takes number 6, after the fixture's invoice 5, and is dated today in ISO
        // form.
        QCOMPARE(app.query(QStringLiteral("select f.ID_Faktura, f.Vystaveno from DodaciList d join Faktura f using "
                                          "(ID_Faktura) where d.ID_Stredisko=1 and d.ID_Doklad=7")),
                 QStringList{QStringLiteral("6|%1").arg(QDate::currentDate().toString(Qt::ISODate))});
        // The screen's header picks up the invoice number without being reopened.
        QCOMPARE(app.header("ID_Faktura").toInt(), 6);
    }

    // An unsaved note is not invoiced: the user is told to save it first.
    void newNoteIsInvoicedOnlyOnceSaved()
    {
        App app;
        TFSklady& sklady = app.screens->screen<TFSklady>();
        sklady.show();
        // Insert in the register's haulage navigator opens the screen on a new, unsaved note.
        sklady.DBNavigatorOdvoz()->click(Button::Insert);
        TFDodaciList& s = app.screen();
        QVERIFY(s.isVisible());
        // chooseCustomer returns true when the customer is accepted, leaving the new note ready
        // for a line.
        QVERIFY(s.note().chooseCustomer(45678901));
        s.note().fillWorking({}, {{{QStringLiteral("ID_Dodavka"), 1}, {QStringLiteral("Sortiment"), 101},
                                   {QStringLiteral("Mnozstvi"), 3}, {QStringLiteral("CenaF"), 1500}}});
        QVERIFY(!s.BBFakturaOdvoz()->isHidden());
        // Invoicing the unsaved note yields exactly one message, and no invoice is added beyond
        // the fixture's one.
        s.BBFakturaOdvoz()->click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY(app.dialogs.messages[0].contains(QStringLiteral("zapsanému dodacímu listu")));
        QCOMPARE(app.query(QStringLiteral("select count(*) from Faktura")), QStringList{"1"});
        QVERIFY(app.dialogs.questions.isEmpty());
    }

    // Confirms the open haulage note 1, then checks the stamp and the lock that follows it.
    void confirmStampsAndLocks()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        s.BBPotvrdit()->click();
        // The landing held nothing of either assortment (note 2 took 12,35
        // of 101 already): the note stands, and says what it left short.
        QCOMPARE(app.dialogs.messages,
                 QStringList{"Na odvozním místě OM 2 je po uložení záporný stav sortimentu 101: −24,70 m3.\n"
                             "Na odvozním místě OM 2 je po uložení záporný stav sortimentu 102: −3,00 m3."});
        // Cleared so that the checks below start from an empty list.
        app.dialogs.messages.clear();
        // Confirmation stores both the stamp and the user name.
        QCOMPARE(app.query(QStringLiteral("select Razitko is not null, UserName is not null from DodaciList "
                                          "where ID_Stredisko=1 and ID_Doklad=1")),
                 QStringList{"1|1"});
        // The same states as the stamped row of controlsByNote: only the correction is enabled.
        QCOMPARE(controlStates(s), (QList<bool>{false, false, true, false, true, true, true, true, false}));

        // It cannot be saved again, and the buttons say why.
        QCOMPARE(s.BBUlozit()->toolTip(),
                 QStringLiteral("Dodací list je potvrzený a uzamčený, zapsat ho nelze; chybu opravte odpočtem."));
        QCOMPARE(s.BBPotvrdit()->toolTip(), QStringLiteral("Dodací list je už potvrzený."));
        // The correction is enabled, so by the rule in controlsByNote it carries no hint.
        QCOMPARE(s.BBMinus()->toolTip(), QString());
    }

    // "EUDR" exports the stored note: the file named after its key, and the
    // core asked for that note (here it says the plan's shapes are missing).
    void eudrExportsTheStoredNote()
    {
        App app;
        // On the first click no message appears; the file dialog is recorded with its suggested
        // name.
        app.shownOn(1).BBEudr()->click();
        const DataSet& note = app.global().FDTDodaciList;
        // The key joins plant, centre, section and note; for note 1 it is "1-1-1-1", giving
        // "eudr-dl-1-1-1-1.geojson".
        const QString key = QStringLiteral("%1-%2-%3-%4")
                                .arg(note.value(QStringLiteral("ID_Zavod")).toLongLong())
                                .arg(note.value(QStringLiteral("ID_Stredisko")).toLongLong())
                                .arg(note.value(QStringLiteral("ID_Usek")).toLongLong())
                                .arg(note.value(QStringLiteral("ID_Doklad")).toLongLong());
        QCOMPARE(app.dialogs.fileDialogs.at(0).fileName, QStringLiteral("eudr-dl-%1.geojson").arg(key));
        QVERIFY(app.dialogs.messages.isEmpty());

        // The queued path in the work folder answers the next file dialog. The export then reaches
        // the core, which reports one message asking for an import.
        app.dialogs.files = {QDir(app.folders.work.path()).filePath(QStringLiteral("dl.geojson"))};
        app.shownOn(1).BBEudr()->click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY2(app.dialogs.messages[0].contains(QStringLiteral("Naimportujte")), qPrintable(app.dialogs.messages[0]));
    }

    // "Ano" to the question: the note superseded, its correction and the
    // open replacement, which the screen then shows; only the replacement
    // stays on the invoice.
    void correctionBySubtraction()
    {
        App app;
        TFDodaciList& s = app.shownOn(2);
        // The queued "yes" answers the correction question.
        app.dialogs.answers = {true};
        s.BBMinus()->click();
        QCOMPARE(app.dialogs.questions, QStringList{"Mají se vygenerovat opravné záznamy s odečtem?"});
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        // Note 2 is superseded (Oprava −1), still stamped and off the invoice. Note 8 is its
        // stamped correction with −12.35. Note 9 is the open copy with +12.35 on invoice 5. The
        // new numbers follow the highest existing note, 7.
        QCOMPARE(app.query(QStringLiteral("select d.ID_Doklad, d.Oprava, d.Razitko is not null, d.ID_Faktura, "
                                          "sum(v.Mnozstvi) from DodaciList d join Dodavka v using (ID_Podnik, "
                                          "ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) where d.ID_Stredisko=1 and "
                                          "d.ID_Doklad in (2,8,9) group by d.ID_Doklad")),
                 (QStringList{"2|-1|1|NULL|12.35", "8|1|1|NULL|-12.35", "9|0|0|5|12.35"}));
        // Both the register's cursor and the screen move to the replacement note 9.
        QCOMPARE(app.global().FDTDodaciList.value(QStringLiteral("ID_Doklad")).toInt(), 9);
        QCOMPARE(app.header("18").toInt(), 9);
        QCOMPARE(column(s.note().lines, QStringLiteral("56")), QStringList{"12.35"});
        // The replacement is open, so the states are those of the open haulage row.
        QCOMPARE(controlStates(s), (QList<bool>{true, true, false, true, true, true, true, true, true}));
    }

    void correctionDeclined()
    {
        App app;
        TFDodaciList& s = app.shownOn(2);
        // Declining generates nothing. All notes of both centres, seven plus one, stay in the
        // store, and the screen stays on note 2.
        app.dialogs.answers = {false};
        s.BBMinus()->click();
        QCOMPARE(app.dialogs.questions.size(), 1);
        QCOMPARE(app.query(QStringLiteral("select count(*) from DodaciList")), QStringList{"8"});
        QCOMPARE(app.header("18").toInt(), 2);
    }

    // The copy goes to the clipboard and the file, columns in the order
    // shown; a note without lines copies an empty text and writes nothing.
    void copyText_data()
    {
        // Note 1 has two lines; note 7 has none.
        QTest::addColumn<int>("doklad");
        QTest::addColumn<bool>("written");
        QTest::newRow("lines") << 1 << true;
        QTest::newRow("no lines") << 7 << false;
    }
    void copyText()
    {
        QFETCH(int, doklad);
        QFETCH(bool, written);
        App app;
        TFDodaciList& s = app.shownOn(doklad);
        QHeaderView* header = s.DBGridDod()->horizontalHeader();
        // Moves the quantity column "56" to the front. The copy follows the order shown, so its
        // line row must start with "56".
        header->moveSection(header->visualIndex(s.DBGridDod()->columnOf(QStringLiteral("56"))), 0);
        // The clipboard is preset so that an empty result can be told apart from an untouched
        // clipboard.
        QApplication::clipboard()->setText(QStringLiteral("před"));
        s.BBCopyDodList()->click();
        QVERIFY(app.dialogs.messages.isEmpty());

        const QString text = QApplication::clipboard()->text();
        // The copy is written to DodaciList.txt in the data folder; with no lines the file must
        // not exist.
        QFile file(QDir(app.folders.paths().dataDir).filePath(QStringLiteral("DodaciList.txt")));
        QCOMPARE(file.exists(), written);
        if (!written) {
            QCOMPARE(text, QString());
            return;
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), text);
        // The copied text uses CRLF line ends.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines[0], QStringLiteral("44\tDODACÍ A VÝKUPNÍ LÍSTEK"));
        // The three header grids one after the other.
        QVERIFY2(lines[2].startsWith(QStringLiteral("Rok\tMěsíc\tPodnik\tZávod\tStředisko")), qPrintable(lines[2]));
        QVERIFY2(lines[2].endsWith(QStringLiteral("Výkon\tZávod\tStředisko\tÚsek\tSklad")), qPrintable(lines[2]));
        // The line grid's titles in display order: "56" first, then the rest in their original
        // order, 53 54 57 58 59 Pohyb.
        QCOMPARE(lines[6], QStringLiteral("56\t53\t54\t57\t58\t59\tPohyb"));
    }

    // A file that cannot be written is reported; the clipboard has the
    // text all the same.
    void copyWhenTheFileFails()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        // A folder where the file should go.
        QVERIFY(QDir(app.folders.paths().dataDir).mkdir(QStringLiteral("DodaciList.txt")));
        QApplication::clipboard()->setText(QStringLiteral("před"));
        // The write fails because a folder takes the file's name; one message reports it.
        s.BBCopyDodList()->click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        // The clipboard still receives the full text of the note.
        QCOMPARE(QApplication::clipboard()->text(), s.note().text());
        QVERIFY(QApplication::clipboard()->text().startsWith(QStringLiteral("44\tDODACÍ A VÝKUPNÍ LÍSTEK")));
    }

    // The customer chooser opens on the note's customer, offering a sale's
    // customers only; its OK sets the customer and, for an expedition
    // warehouse, its plant and centre. The supplier's own number is refused
    // and a stamped note's chooser has no OK.
    void customerChoice_data()
    {
        QTest::addColumn<int>("doklad");
        QTest::addColumn<QString>("shownOn");
        QTest::addColumn<qlonglong>("chosen");
        QTest::addColumn<bool>("offersExpedition");
        QTest::addColumn<bool>("okEnabled");
        QTest::addColumn<QString>("customer"); // "15|12|13|14" afterwards
        QTest::addColumn<QStringList>("messages");
        // Choosing the expedition warehouse also fills plant 1, centre 2 and section 0, the centre
        // whose ES is that warehouse.
        QTest::newRow("expedition warehouse")
            << 1 << "45678901" << qlonglong(91200000) << true << true << "91200000|1|2|0" << QStringList{};
        // An ordinary customer leaves plant, centre and section at 0.
        QTest::newRow("customer") << 1 << "45678901" << qlonglong(23456789) << true << true << "23456789|0|0|0"
                                  << QStringList{};
        // Store 2 is note 1's supplier warehouse. It is refused with a message, and the customer
        // stays 45678901.
        QTest::newRow("the supplier") << 1 << "45678901" << qlonglong(2) << true << true << "45678901|0|0|0"
                                      << QStringList{"Sklad dodavatele a odběratele nemůže být stejný."};
        // The sale's expedition warehouse is not offered: the first row.
        QTest::newRow("sale") << 6 << "2" << qlonglong(45678901) << false << true << "45678901|0|0|0" << QStringList{};
        // The stamped note's chooser disables OK. The callback's click on the disabled button does
        // nothing, so the customer is unchanged.
        QTest::newRow("stamped") << 2 << "45678901" << qlonglong(23456789) << true << false << "45678901|0|0|0"
                                 << QStringList{};
    }
    void customerChoice()
    {
        QFETCH(int, doklad);
        QFETCH(QString, shownOn);
        QFETCH(qlonglong, chosen);
        QFETCH(bool, offersExpedition);
        QFETCH(bool, okEnabled);
        QFETCH(QString, customer);
        QFETCH(QStringList, messages);
        App app;
        TFDodaciList& s = app.shownOn(doklad);
        TFVyberOdberatel& chooser = app.screens->screen<TFVyberOdberatel>();
        QString current;
        QStringList offered;
        // Starts opposite to the expected value, so the compare fails if the callback never runs.
        bool ok = !okEnabled;
        QString okHint;
        whenModal([&](QWidget* modal) {
            if (modal != &chooser)
                return;
            current = chooser.list().value(QStringLiteral("ID_Sklad")).toString();
            offered = listed(chooser, QStringLiteral("ID_Sklad"));
            ok = chooser.BBOK()->isEnabled();
            okHint = chooser.BBOK()->toolTip();
            // Locates the row and clicks OK whatever its state; the stamped row relies on the
            // disabled OK doing nothing.
            chooser.list().locate(QStringLiteral("ID_Sklad"), {chosen});
            chooser.BBOK()->click();
        });
        s.BBOdberatel()->click();
        QCOMPARE(current, shownOn);
        QCOMPARE(offered.contains(QStringLiteral("91200000")), offersExpedition);
        QCOMPARE(ok, okEnabled);
        QCOMPARE(okHint, okEnabled ? QString()
                                   : QStringLiteral("Potvrzenému dodacímu listu se dodavatel ani odběratel nemění."));
        // After the chooser closes, its OK is enabled again with no hint, so the lock of a stamped
        // note does not carry over to the next use.
        QVERIFY(chooser.BBOK()->isEnabled());
        QCOMPARE(chooser.BBOK()->toolTip(), QString());
        QCOMPARE(QStringList({app.header("15"), app.header("12"), app.header("13"), app.header("14")})
                     .join(QLatin1Char('|')),
                 customer);
        QCOMPARE(app.dialogs.messages, messages);
        // Choosing leaves the header out of the edit state.
        QVERIFY(!s.note().header.isEditing());
    }

    // The supplier: a haulage's landings, a sale's localities, a purchase's
    // external localities (the first when the note has none).
    void supplierChoice_data()
    {
        QTest::addColumn<int>("doklad");
        QTest::addColumn<bool>("external");
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("shownOn");
        QTest::addColumn<int>("chosen");
        // A haulage offers only the landings 2 and 3, opens on the note's landing 2, and the test
        // picks 3.
        QTest::newRow("haulage") << 1 << false << QStringList{"2", "3"} << "2" << 3;
        // A sale offers all three localities and opens on its supplier, locality 1.
        QTest::newRow("sale") << 6 << false << QStringList{"1", "2", "3"} << "1" << 2;
        // The purchase note 5 already has external locality 5, so the chooser opens on it.
        QTest::newRow("purchase") << 5 << true << QStringList{"5", "6"} << "5" << 6;
    }
    void supplierChoice()
    {
        QFETCH(int, doklad);
        QFETCH(bool, external);
        QFETCH(QStringList, offered);
        QFETCH(QString, shownOn);
        QFETCH(int, chosen);
        App app;
        TFDodaciList& s = app.shownOn(doklad);
        // Purchases choose among external localities, the other kinds among the section's
        // localities; both choosers share PlaceChooser.
        PlaceChooser* chooser = external ? static_cast<PlaceChooser*>(&app.screens->screen<TFVyberExtLokalita>())
                                         : &app.screens->screen<TFVyberlokalita>();
        const QString field = QStringLiteral("ID_Lokalita");
        QStringList seen;
        QString current;
        whenModal([&](QWidget* modal) {
            if (modal != chooser)
                return;
            seen = listed(*chooser, field);
            current = chooser->list().value(field).toString();
            chooser->list().locate(field, {chosen});
            chooser->BBOK()->click();
        });
        s.BBDodavatel()->click();
        QCOMPARE(seen, offered);
        QCOMPARE(current, shownOn);
        QCOMPARE(app.header("29").toInt(), chosen);
        // The chooser's list filter is removed once it closes.
        QVERIFY(!chooser->list().isFiltered());
        s.BBUlozit()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        // coalesce reads whichever supplier column the kind uses: external localities go to
        // ID_ExterniSklad, the others to Dodavatel_ID_Sklad.
        QCOMPARE(app.query(QStringLiteral("select coalesce(Dodavatel_ID_Sklad, ID_ExterniSklad) from DodaciList "
                                          "where ID_Stredisko=1 and ID_Doklad=%1")
                               .arg(doklad)),
                 QStringList{QString::number(chosen)});
    }

    // The line navigator: a new line numbered after the last; a line
    // deleted without a question, gone from the store once saved.
    void lineNavigator()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        DataSet& lines = s.note().lines;
        // Insert opens the line editor on the new line; "Zpět" drops it.
        bool opened = false;
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            opened = true;
            QCOMPARE(lines.state(), DataSet::State::Insert);
            QCOMPARE(editor->DBEdit1()->text(), QStringLiteral("3"));
            editor->BitBtn2()->click();
        });
        s.DBNavigatorDodavka()->click(Button::Insert);
        QVERIFY(opened);
        QCOMPARE(column(lines, QStringLiteral("Id_Dodavka")), (QStringList{"1", "2"}));
        QVERIFY(lines.locate(QStringLiteral("Id_Dodavka"), {1}));
        s.DBNavigatorDodavka()->click(Button::Delete);
        QCOMPARE(column(lines, QStringLiteral("Id_Dodavka")), QStringList{"2"});
        QVERIFY(app.dialogs.questions.isEmpty());
        s.BBUlozit()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        QCOMPARE(app.query(QStringLiteral("select ID_Dodavka from Dodavka where ID_Stredisko=1 and ID_Doklad=1")),
                 QStringList{"2"});
    }

    void lineHints_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hint");
        // The hint names the assortment of the line.
        QTest::newRow("assortment") << "54" << "SUR.KM.J.SM,JD,DG V KŮŘE";
        QTest::newRow("movement") << "Pohyb" << "Výdej do elektronických přejímek";
        // The quantity column has no hint, which the test expects as an empty text.
        QTest::newRow("quantity") << "56" << "";
    }
    void lineHints()
    {
        QFETCH(QString, field);
        QFETCH(QString, hint);
        App app;
        TFDodaciList& s = app.shownOn(1);
        // The movement hint is read on row 1, the second line, the only one with Pohyb set (6);
        // the first line's Pohyb is NULL.
        const int row = field == QLatin1String("Pohyb") ? 1 : 0;
        QCOMPARE(s.DBGridDod()->cellHint(cell(s.DBGridDod(), row, field)), hint);
    }

    // The check box is bound to the header's DPH; leaving it keeps the
    // value, which the save then writes.
    void vatCheckBox()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        // The window must be active for setFocus to move focus, and leaving the check box is what
        // ends the header edit.
        s.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        s.DBCBoxDPH()->setFocus();
        // DPH starts as 1; the click clears it and puts the header into the edit state.
        s.DBCBoxDPH()->click();
        QVERIFY(s.note().header.isEditing());
        QCOMPARE(s.note().header.value(QStringLiteral("DPH")).toBool(), false);
        // Moving focus away ends the edit and keeps the cleared value.
        s.DBGridDod()->setFocus();
        QVERIFY(!s.note().header.isEditing());
        // The save writes DPH 0 to the store.
        s.BBUlozit()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        QCOMPARE(app.query(QStringLiteral("select DPH from DodaciList where ID_Stredisko=1 and ID_Doklad=1")),
                 QStringList{"0"});
    }

    // The register: a new note opens the screen, "Zpět" drops it unsaved;
    // "Doklad" opens the current one.
    void openedFromTheRegister()
    {
        App app;
        TFSklady& sklady = app.screens->screen<TFSklady>();
        sklady.show();
        TFDodaciList& s = app.screen();
        TableDataSet& notes = app.global().FDTDodaciList;
        QVERIFY(sklady.BBDodaciDokl()->isEnabled());

        // A new note opens in the Insert state, numbered 8 after note 7, with the current year and
        // no lines.
        sklady.DBNavigatorOdvoz()->click(Button::Insert);
        QVERIFY(s.isVisible());
        QCOMPARE(notes.state(), DataSet::State::Insert);
        QCOMPARE(app.header("18").toInt(), 8);
        QCOMPARE(app.header("7").toInt(), QDate::currentDate().year());
        QCOMPARE(s.note().lines.recordCount(), 0);
        // "Zpět" cancels the insert: the register returns to browsing its seven notes, and the
        // store still has its eight rows in both centres.
        s.BBZpet()->click();
        QVERIFY(!s.isVisible());
        QCOMPARE(notes.state(), DataSet::State::Browse);
        QCOMPARE(column(notes, QStringLiteral("ID_Doklad")), (QStringList{"1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(app.query(QStringLiteral("select count(*) from DodaciList")), QStringList{"8"});

        // "Doklad" opens the screen on the register's current note, here the purchase note 5 with
        // its radio checked.
        QVERIFY(notes.locate(QStringLiteral("ID_Doklad"), {5}));
        sklady.BBDodaciDokl()->click();
        QVERIFY(s.isVisible());
        QCOMPARE(app.header("18").toInt(), 5);
        QVERIFY(s.RBNakup()->isChecked());
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // After the database has been emptied the screen shows what is left.
    void emptiedDatabaseIsShown()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        QCOMPARE(s.note().lines.recordCount(), 2);
        // The queued "yes" answers the main window's question before the database is emptied.
        app.dialogs.answers = {true};
        app.screens->form1().button(QStringLiteral("Prázdná databáze"))->click();
        QCOMPARE(app.query(QStringLiteral("select count(*) from Dodavka")), QStringList{"0"});
        // Both the lines and the header of the shown screen become empty.
        QCOMPARE(s.note().lines.recordCount(), 0);
        QCOMPARE(s.note().header.recordCount(), 0);
    }

    // The grids' columns: written on exit under their sections, restored
    // when the screen is created.
    void gridLayout()
    {
        App app;
        // The screen is created, not shown; its grids still have their columns.
        TFDodaciList& s = app.screen();
        QHeaderView* header = s.DBGridDod()->horizontalHeader();
        header->moveSection(header->visualIndex(s.DBGridDod()->columnOf(QStringLiteral("56"))), 0);
        // Column "53" gets width 150, which must come back from the file.
        s.DBGridDod()->setFieldWidth(QStringLiteral("53"), 150);
        // Closing the main window writes every grid's layout to the layout file.
        app.screens->form1().close();

        GridLayoutFile file(app.folders.paths().layoutFile());
        file.load();
        const GridLayoutFile::Columns lines = file.columns(QStringLiteral("DBGridDod"));
        // Only the seven visible columns are written: "56" first, then "53" with width 150.
        QCOMPARE(lines.size(), 7); // the hidden columns are not written
        QCOMPARE(lines[0].first, QStringLiteral("56"));
        QCOMPARE(lines[1], (QPair<QString, int>{QStringLiteral("53"), 150}));
        // The header grids write their three, eight and four visible columns.
        QCOMPARE(file.columns(QStringLiteral("DBGridHlav1")).size(), 3);
        QCOMPARE(file.columns(QStringLiteral("DBGridHlav2")).size(), 8);
        QCOMPARE(file.columns(QStringLiteral("DBGridHlav3")).size(), 4);

        // Puts "15" first with width 90 and adds "7", which belongs to the first grid and not to
        // this one.
        file.setColumns(QStringLiteral("DBGridHlav3"), {{QStringLiteral("15"), 90}, {QStringLiteral("7"), 30}});
        file.save();
        // A new screen reads the layout file when it is constructed.
        TFDodaciList again(app.global());
        QCOMPARE(again.DBGridDod()->visibleColumnsInDisplayOrder(), lines);
        const DBGrid::Columns third = again.DBGridHlav3()->visibleColumnsInDisplayOrder();
        QCOMPARE(third.size(), 4);
        QCOMPARE(third[0], (QPair<QString, int>{QStringLiteral("15"), 90}));
        // The foreign "7" is dropped, so the four columns stay: "15" first at 90, then the others
        // from "12" in their usual order.
        QCOMPARE(third[1].first, QStringLiteral("12"));
    }
};

// Generates main, which runs every private slot of the class in order.
QTEST_MAIN(DodaciListScreenTest)
#include "dodacilist_screen_test.moc"
