#include "app/application.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "documents/tfdodacilist.h"
#include "documents/tfsklady.h"
#include "documents/tfvyrobnilist.h"
#include "invoicing/tffaktury.h"
#include "master/tfvyberextlokalita.h"
#include "master/tfvyberlokalita.h"
#include "test_support.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"

#include <QLabel>
#include <QtTest>

using namespace kmenak;

namespace {

// The enterprise of every table, with a second invoice, to the expedition
// warehouse, and a description of the second external locality's supplier.
const char* const kMore = R"(
insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Rok, Mesic, Odberatel) values (1, 2, 2, 2024, 4, 91200000);
insert into Lokalita_Ext values (2, 45678901, 45678901, 2, 'OM', 'u pily');
)";

struct App {
    test::Folders folders;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<Screens> screens;

    App()
    {
        prepareDatabaseFiles(folders.paths());
        test::seed(folders.paths().stockDatabase(),
                   QString::fromUtf8(test::kEveryTableFilled) + QString::fromUtf8(kMore));
        screens = std::make_unique<Screens>(folders.paths(), dialogs);
        if (screens->start() != StartResult::Working)
            qFatal("the application did not start");
    }
    TFGlobal& global() const { return screens->global(); }
    template <class T>
    T& screen() const
    {
        return screens->screen<T>();
    }
};

// The text of a grid's cell in the row, under the column of the field.
QString cell(const DBGrid* grid, int row, const QString& field)
{
    const DataSetModel* model = grid->dataSetModel();
    return model->data(model->index(row, model->columnOf(field))).toString();
}

QString hint(const DBGrid* grid, int row, const QString& field)
{
    const DataSetModel* model = grid->dataSetModel();
    return grid->cellHint(model->index(row, model->columnOf(field)));
}

// The row of the grid whose field shows the text.
int rowWith(const DBGrid* grid, const QString& field, const QString& text)
{
    for (int row = 0; row < grid->dataSetModel()->rowCount(); ++row)
        if (cell(grid, row, field) == text)
            return row;
    return -1;
}

} // namespace

class PlaceNamesTest : public QObject {
    Q_OBJECT
private slots:
    // The note names its supplier and customer beside their numbers, for
    // the note under the cursor and after a customer is chosen.
    void noteNamesItsSupplierAndCustomer()
    {
        App app;
        TFDodaciList& screen = app.screen<TFDodaciList>();
        QVERIFY(app.global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {1}));
        screen.loadDocument();
        const QLabel* names = screen.placeNames();
        QCOMPARE(names->text(), QStringLiteral("Dodávající: OM      Přejímající: Pila Hrádek s.r.o."));

        // The note under the cursor is another one.
        QVERIFY(app.global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {2}));
        screen.loadDocument();
        QCOMPARE(names->text(), QStringLiteral("Dodávající: OM      Přejímající: ES Expedice"));

        // A customer chosen is named at once.
        QVERIFY(screen.note().chooseCustomer(45678901));
        QCOMPARE(names->text(), QStringLiteral("Dodávající: OM      Přejímající: Pila Hrádek s.r.o."));

        // A purchase is supplied by an external locality and its supplier.
        QVERIFY(screen.note().setKind(NoteKind::Purchase));
        QVERIFY(screen.note().chooseSupplier(2));
        QVERIFY(names->text().startsWith(QStringLiteral("Dodávající: OM u pily — Pila Hrádek s.r.o.      ")));
    }

    // The invoice names its customer under the number, following the
    // invoice shown, and the list hints it over the number.
    void invoiceNamesItsCustomer()
    {
        App app;
        TFFaktury& screen = app.screen<TFFaktury>();
        screen.FakturaDodavky();
        TableDataSet& faktura = app.global().FDTFaktura;
        QVERIFY(faktura.locate(QStringLiteral("ID_Faktura"), {1}));
        const QLabel* name = screen.edits().odberatelNazev;
        QCOMPARE(name->text(), QStringLiteral("Pila Hrádek s.r.o."));
        QVERIFY(faktura.locate(QStringLiteral("ID_Faktura"), {2}));
        QCOMPARE(name->text(), QStringLiteral("ES Expedice"));
        const DBGrid* invoices = nullptr;
        for (const DBGrid* grid : screen.findChildren<DBGrid*>())
            if (grid->dataSetModel()->dataSet() == &faktura)
                invoices = grid;
        QVERIFY(invoices);
        QCOMPARE(hint(invoices, rowWith(invoices, QStringLiteral("ID_Faktura"), QStringLiteral("1")),
                      QStringLiteral("Odberatel")),
                 QStringLiteral("Pila Hrádek s.r.o."));

        // Its lines name their assortments beside the codes.
        QVERIFY(faktura.locate(QStringLiteral("ID_Faktura"), {1}));
        const DBGrid* lines = nullptr;
        for (const DBGrid* grid : screen.findChildren<DBGrid*>())
            if (grid != invoices)
                lines = grid;
        QVERIFY(lines);
        QCOMPARE(cell(lines, rowWith(lines, QStringLiteral("Sortiment"), QStringLiteral("101")),
                      QStringLiteral("SortimentPopis")),
                 QStringLiteral("SUR.KM.J.SM,JD,DG V KŮŘE"));
    }

    // A production record's numbers hint what they name: the tree species,
    // the locality of the document's section.
    void productionRecordsNameTheirPlaces()
    {
        App app;
        TFVyrobniList& screen = app.screen<TFVyrobniList>();
        QVERIFY(app.global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {1}));
        screen.loadDocument();
        const DBGrid* records = screen.DBGrid2();
        const int first = rowWith(records, QStringLiteral("34"), QStringLiteral("1"));
        QCOMPARE(hint(records, first, QStringLiteral("57")), QStringLiteral("SM Smrk ztepilý"));
        QCOMPARE(hint(records, first, QStringLiteral("54")), QStringLiteral("P u potoka"));
        // A number that names nothing hints nothing.
        QCOMPARE(hint(records, first, QStringLiteral("26")), QString());
    }

    // The register names the centre's sections, and the locality types
    // hint their meaning.
    void registerNamesSectionsAndTypes()
    {
        App app;
        TFSklady& screen = app.screen<TFSklady>();
        screen.FormShow();
        const DBGrid* sections = screen.DBGrid1();
        QCOMPARE(sections->dataSetModel()->headerData(sections->dataSetModel()->columnOf(QStringLiteral("Nazev")),
                                                      Qt::Horizontal)
                     .toString(),
                 QStringLiteral("Název"));
        QCOMPARE(cell(sections, 0, QStringLiteral("Nazev")), QStringLiteral("Úsek Kněhyně"));
        QVERIFY(app.global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {2}));
        QCOMPARE(cell(sections, 0, QStringLiteral("Nazev")), QStringLiteral("Sklad"));
        QVERIFY(app.global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {1}));

        const DBGrid* localities = screen.DBGLokalita();
        QCOMPARE(hint(localities, rowWith(localities, QStringLiteral("ID_Lokalita"), QStringLiteral("1")),
                      QStringLiteral("Lokalita")),
                 QStringLiteral("P — porost"));
        QCOMPARE(hint(localities, rowWith(localities, QStringLiteral("ID_Lokalita"), QStringLiteral("2")),
                      QStringLiteral("Lokalita")),
                 QStringLiteral("OM — odvozní místo"));
        const DBGrid* external = screen.DBGLokalitaExt();
        const int es = rowWith(external, QStringLiteral("ID_Lokalita"), QStringLiteral("1"));
        QCOMPARE(hint(external, es, QStringLiteral("Lokalita")), QStringLiteral("ES — expediční sklad"));
        QCOMPARE(hint(external, es, QStringLiteral("ID_Dodavatel")), QStringLiteral("Pila Hrádek s.r.o."));
    }

    // The choosers name the places they list: the external localities'
    // suppliers, and the types' meanings.
    void choosersNameTheirPlaces()
    {
        App app;
        TFVyberExtLokalita& external = app.screen<TFVyberExtLokalita>();
        external.fill();
        const DBGrid* list = external.DBGridList();
        const DataSetModel* model = list->dataSetModel();
        QCOMPARE(model->headerData(model->columnOf(QStringLiteral("DodavatelNazev")), Qt::Horizontal).toString(),
                 QStringLiteral("Název dodavatele"));
        for (const QString& id : {QStringLiteral("1"), QStringLiteral("2")})
            QCOMPARE(cell(list, rowWith(list, QStringLiteral("ID_Lokalita"), id), QStringLiteral("DodavatelNazev")),
                     QStringLiteral("Pila Hrádek s.r.o."));
        QCOMPARE(hint(list, rowWith(list, QStringLiteral("ID_Lokalita"), QStringLiteral("2")), QStringLiteral("Lokalita")),
                 QStringLiteral("OM — odvozní místo"));

        TFVyberlokalita& localities = app.screen<TFVyberlokalita>();
        localities.fill();
        const DBGrid* places = localities.DBGridList();
        QCOMPARE(cell(places, rowWith(places, QStringLiteral("id_lokalita"), QStringLiteral("1")),
                      QStringLiteral("Popis")),
                 QStringLiteral("u potoka"));
        QCOMPARE(hint(places, rowWith(places, QStringLiteral("id_lokalita"), QStringLiteral("1")),
                      QStringLiteral("Lokalita")),
                 QStringLiteral("P — porost"));
    }
};

QTEST_MAIN(PlaceNamesTest)
#include "place_names_test.moc"
