#include "app/application.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "data/displaylocale.h"
#include "documents/tfdodacilist.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditelprejimka.h"
#include "documents/tfeditvykon.h"
#include "documents/tfpovypo.h"
#include "documents/tfsklady.h"
#include "documents/tfvyrobnilist.h"
#include "gui_support.h"
#include "invoicing/tffakturaodvoz.h"
#include "invoicing/tffaktury.h"
#include "master/tfcissortiment.h"
#include "master/tfeditlokalita.h"
#include "master/tfeditodberatel.h"
#include "master/tfeditpodnik.h"
#include "master/tfeditstredisko.h"
#include "master/tfeditusek.h"
#include "master/tfeditzavod.h"
#include "master/tfpodnik.h"
#include "master/tfvyberlokalita.h"
#include "master/tfvyberodberatel.h"
#include "reports/tfporostyxml.h"
#include "reports/tfvkl.h"
#include "stock/tfdialogzmenaroku.h"
#include "stock/tfstav.h"
#include "widgets/datasetmodel.h"
#include "widgets/datepicker.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "workbook/workbook.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

#include <cstdio>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// The forest plan of the district: stand 12a1 with storeys 1 (spruce) and
// 2 (fir).
const char* const kPlan = R"(<?xml version="1.0" encoding="UTF-8"?>
<DATAISLH><LHC LHC_KOD="411203" LHC_NAZ="Bečva">
  <ODD ODD="12"><DIL DIL="a"><POR POR="1"><PSK PSK="12a1">
    <ETZ ETAZ="1"><DRV DR_ZKR="SM" DR_ZAS_CEL="320.5"/></ETZ>
    <ETZ ETAZ="2"><DRV DR_ZKR="JD" DR_ZAS_CEL="40"/></ETZ>
  </PSK></POR></DIL></ODD>
</LHC></DATAISLH>
)";

// Assortments of the start price list, all coniferous: 101 round wood
// (1300 Kč), 111 logs (2000 Kč), 161 pulpwood (RFP 0.62).
constexpr int kKulatina = 101, kVyrezy = 111, kVlaknina = 161;
constexpr qint64 kES = 91200000;           // the expedition warehouse of centre 2 of plant 1
constexpr qint64 kPila = 45678901;         // the customer who buys from the expedition warehouse
constexpr int kP = 1, kOM = 2;             // the localities of section 1: stand and landing

// The year as the forester wrote it, figure by figure:
//   document 1: felled 20 of 101 at P, skidded 15 of it to OM, issued 10 of
//               101 at OM to a manipulation that gave 6 of 111 and 3.5 of 161,
//               own consumption 2 of 161 (no stock movement);
//   document 2: felled 8 of 101 at P, corrected by subtraction to 6;
//   haulage OM -> ES: 4 of 101 and 6 of 111;
//   sale ES -> sawmill: 4 of 101 and 5 of 111, accepted as 3.8 and 5.
constexpr double kFelled = 20 + 8 - 8 + 6;            // 26
constexpr double kSkidded = 15;
constexpr double kStockP101 = kFelled - kSkidded;     // 11
constexpr double kStockOM101 = 15 - 10 - 4;           // 1
constexpr double kStockOM111 = 6 - 6;                 // 0, not listed
constexpr double kStockOM161 = 3.5;                   // the own consumption moves no stock
constexpr double kStockES101 = 4 - 3.8;               // 0.2
constexpr double kStockES111 = 6 - 5;                 // 1
constexpr double kStockPila101 = 3.8;
constexpr double kStockPila111 = 5;
// Les 1-01: the sales are the three notes of the acceptance, 4+5 -4-5 +3.8+5.
constexpr double kSold = 3.8 + 5;                     // 8.8
// Unsold coniferous: felled 26, sold 8.8, issued 10, received 6 + 3.5.
constexpr double kUnsoldConifers = kFelled - kSold - 10 + 6 + 3.5; // 16.7
// The invoice's lines at the price list's prices: 4*1300 + 5*2000 - (the
// same) + 3.8*1300 + 5*2000 = 4940 + 10000, VAT 21 % per line.
constexpr double kInvoiceBase = 3.8 * 1300 + 5 * 2000;   // 14940
constexpr double kInvoiceVat = 1037.40 + 2100;           // 3137.40

// "sklad|lokalita|sortiment" -> amount with two decimals.
using Stock = QMap<QString, QString>;

QString place(qint64 sklad, qint64 lokalita, int sortiment)
{
    return QStringLiteral("%1|%2|%3").arg(sklad).arg(lokalita).arg(sortiment);
}

Stock expectedStock()
{
    Stock s;
    const auto add = [&s](qint64 sklad, qint64 lokalita, int sortiment, double m3) {
        if (qAbs(m3) > 0.0005)
            s.insert(place(sklad, lokalita, sortiment), QString::number(m3, 'f', 2));
    };
    add(0, kP, kKulatina, kStockP101);
    add(0, kOM, kKulatina, kStockOM101);
    add(0, kOM, kVyrezy, kStockOM111);
    add(0, kOM, kVlaknina, kStockOM161);
    add(kES, 0, kKulatina, kStockES101);
    add(kES, 0, kVyrezy, kStockES111);
    add(kPila, 0, kKulatina, kStockPila101);
    add(kPila, 0, kVyrezy, kStockPila111);
    return s;
}

// Rows of a stock-shaped dataset summed per place and assortment; what sums
// to nothing is left out.
Stock stockOf(const DataSet& ds, const char* amount)
{
    QMap<QString, double> sums;
    const int sklad = ds.fieldIndex(QStringLiteral("ID_Sklad"));
    const int lokalita = ds.fieldIndex(QStringLiteral("ID_Lokalita"));
    const int sortiment = ds.fieldIndex(QStringLiteral("Sortiment"));
    const int m3 = ds.fieldIndex(QLatin1String(amount));
    for (int r = 0; r < ds.recordCount(); ++r)
        sums[place(ds.rowValue(r, sklad).toLongLong(), ds.rowValue(r, lokalita).toLongLong(),
                   ds.rowValue(r, sortiment).toInt())] += ds.rowValue(r, m3).toDouble();
    Stock out;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (qAbs(it.value()) > 0.0005)
            out.insert(it.key(), QString::number(it.value(), 'f', 2));
    return out;
}

// --- The user's hands ---------------------------------------------------

// Replaces what an edit holds as typing does (the test keyboard types only
// ASCII, so Czech names are set as a paste would).
void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

// Types a number key by key, replacing what the box held.
void retype(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

void choose(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Clicks the row of a grid whose field holds the value.
void clickRow(DBGrid* grid, const QString& field, const QVariant& value)
{
    const DataSet& ds = *grid->dataSetModel()->dataSet();
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        if (ds.rowValue(r, f).toString() == value.toString()) {
            grid->setCurrentIndex(grid->model()->index(r, qMax(grid->columnOf(field), 0)));
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row %1=%2").arg(field, value.toString())));
}

// Modal windows scripted but not come up yet: a window that never opened
// would otherwise pass unnoticed.
int unanswered = 0;

// The next modal window must be a T; the steps work in it.
template <class T>
void inNextModal(std::function<void(T&)> steps)
{
    ++unanswered;
    whenModal([steps](QWidget* w) {
        --unanswered;
        auto* dialog = qobject_cast<T*>(w);
        QVERIFY2(dialog, w ? w->metaObject()->className() : "no modal window");
        steps(*dialog);
    });
}

// The next modal window is the code chooser: movement, performance and
// sub-performance picked in its three lists, then OK.
void chooseCodes(int pohyb, int vykon, int podvykon)
{
    inNextModal<TFPoVyPo>([=](TFPoVyPo& c) {
        const std::pair<QTableWidget*, int> picks[] = {
            {c.SGPohyb(), pohyb}, {c.SGVykon(), vykon}, {c.SGPodvykon(), podvykon}};
        for (const auto& [list, code] : picks) {
            const QList<QTableWidgetItem*> found = list->findItems(QString::number(code), Qt::MatchExactly);
            QVERIFY2(!found.isEmpty(), qPrintable(QString::number(code)));
            list->selectRow(found.first()->row());
        }
        c.BBOK()->click();
    });
}

void chooseAssortment(int kod)
{
    inNextModal<TFCisSortiment>([kod](TFCisSortiment& c) {
        QVERIFY2(c.FDQSortiment().locate(QStringLiteral("Kod"), {kod}), qPrintable(QString::number(kod)));
        c.BBOK()->click();
    });
}

// The next modal window is a place chooser: the row with the value, OK.
template <class T>
void choosePlace(const char* field, const QVariant& value)
{
    inNextModal<T>([field, value](T& c) {
        QVERIFY2(c.list().locate(QLatin1String(field), {value}), qPrintable(value.toString()));
        c.BBOK()->click();
    });
}

QString messages(const test::ScriptedDialogs& d) { return d.messages.join(QLatin1Char('\n')); }

// Every window scripted came up and nothing was reported to the user.
void settled(const test::ScriptedDialogs& d)
{
    QCOMPARE(unanswered, 0);
    QVERIFY2(d.messages.isEmpty(), qPrintable(messages(d)));
}

// The application the forester starts on an empty data folder.
struct Forester : test::StartedScreens {
    TForm1& main() const { return screens->form1(); }
    template <class T>
    T& screen() const
    {
        return screens->screen<T>();
    }
    // Opens a screen with the main window's button.
    template <class T>
    T& open(const char* caption) const
    {
        main().button(QString::fromUtf8(caption))->click();
        T& s = screen<T>();
        if (!s.isVisible())
            qFatal("%s did not open", caption);
        return s;
    }
    QStringList query(const QString& sql) const { return test::rowTexts(db(), sql); }
    QString plan() const
    {
        const QString path = QDir(folders.work.path()).filePath(QStringLiteral("plan.xml"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write the plan");
        f.write(kPlan);
        return path;
    }
};

// --- The steps of the year -----------------------------------------------

void addPlant(Forester& f, const QString& nazev)
{
    inNextModal<TFEditZavod>([nazev](TFEditZavod& e) {
        typeInto(e.DBENazev(), nazev);
        e.BBOK()->click();
    });
    f.screen<TFPodnik>().DBNZavod()->click(Button::Insert);
}

void addCentre(Forester& f, const QString& nazev, bool expedition)
{
    inNextModal<TFEditStredisko>([nazev, expedition](TFEditStredisko& e) {
        (expedition ? e.RBExpedicniSklad() : e.RBPolesi())->click();
        typeInto(e.DBENazev(), nazev);
        e.BBOK()->click();
    });
    f.screen<TFPodnik>().DBNStredisko()->click(Button::Insert);
}

void addSection(Forester& f, const QString& nazev)
{
    inNextModal<TFEditUsek>([nazev](TFEditUsek& e) {
        typeInto(e.DBENazev(), nazev);
        e.BBOK()->click();
    });
    f.screen<TFPodnik>().DBNUsek()->click(Button::Insert);
}

void addCustomer(Forester& f, const QString& ico, const QString& nazev)
{
    inNextModal<TFEditOdberatel>([ico, nazev](TFEditOdberatel& e) {
        typeInto(e.DBEICO(), ico);
        typeInto(e.DBENazev(), nazev);
        e.BBOK()->click();
    });
    f.screen<TFSklady>().DBNavigatorOdberatel()->click(Button::Insert);
}

// A locality of the current section; on a stand when one is given (the
// stand chooser opened by a click into the stand's box).
void addLocality(Forester& f, const QString& type, std::optional<int> standRow = std::nullopt)
{
    inNextModal<TFEditLokalita>([type, standRow](TFEditLokalita& e) {
        choose(e.DBLCBLokalita(), type);
        if (standRow) {
            inNextModal<TFPorostyXml>([row = *standRow](TFPorostyXml& c) {
                DBGrid* grid = c.DBGridEtaz();
                grid->setCurrentIndex(grid->model()->index(row, 0));
                c.BVybrat()->click();
            });
            QTest::mouseClick(e.DBEIdEtaz(), Qt::LeftButton);
        }
        e.BBOK()->click();
    });
    f.screen<TFSklady>().DBNavigatorLokalita()->click(Button::Insert);
}

// One record of the production document on screen, through its editor.
struct Record {
    int pohyb, vykon, podvykon;
    int lokalita;     // chosen in the locality chooser
    int cil = 0;      // target of a skidding
    int sortiment = 0;
    const char* m3 = nullptr;
    // A manipulation: the issue and the receipts.
    QList<std::pair<int, const char*>> receipts = {};
};

void addRecord(Forester& f, const Record& r)
{
    inNextModal<TFEditVykon>([r](TFEditVykon& e) {
        chooseCodes(r.pohyb, r.vykon, r.podvykon);
        e.BBPvp()->click();
        choosePlace<TFVyberlokalita>("id_lokalita", r.lokalita);
        e.BBEtaz()->click();
        if (r.cil) {
            choosePlace<TFVyberlokalita>("id_lokalita", r.cil);
            e.BBLokOMVM()->click();
        }
        if (r.receipts.isEmpty()) {
            chooseAssortment(r.sortiment);
            QTest::mouseClick(e.ESortiment(), Qt::LeftButton);
            retype(e.DBEMnozstvi(), QString::fromLatin1(r.m3));
        } else {
            chooseAssortment(r.sortiment);
            QTest::mouseClick(e.EVydejSort(), Qt::LeftButton);
            retype(e.EVydejm3(), QString::fromLatin1(r.m3));
            for (const auto& [kod, m3] : r.receipts) {
                e.BBManipInsert()->click();
                const int row = e.DBGManip()->rowCount() - 1;
                chooseAssortment(kod);
                e.PrijemSortClick(row);
                e.DBGManip()->item(row, 2)->setText(QString::fromLatin1(m3));
            }
        }
        e.BBOK()->click();
        QVERIFY2(!e.isVisible(), "the record was not taken");
    });
    f.screen<TFVyrobniList>().DBNavigator2()->click(Button::Insert);
}

// A line of the delivery note on screen, through the line editor.
void addLine(Forester& f, int sortiment, const char* m3)
{
    inNextModal<TFEditDodavka>([=](TFEditDodavka& e) {
        chooseAssortment(sortiment);
        QTest::mouseClick(e.ESortiment(), Qt::LeftButton);
        retype(e.DBEMnozstvi(), QString::fromLatin1(m3));
        e.BBOK()->click();
    });
    f.screen<TFDodaciList>().DBNavigatorDodavka()->click(Button::Insert);
}

} // namespace

class JourneyTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    void aYearOfASmallEnterprise()
    {
        QElapsedTimer clock;
        clock.start();
        Forester f;
        const int year = QDate::currentDate().year();

        // --- The enterprise: a plant, a forest district with two sections
        // and an expedition-warehouse centre.
        TFPodnik& podnik = f.open<TFPodnik>("Podnik");
        inNextModal<TFEditPodnik>([](TFEditPodnik& e) {
            typeInto(e.DBENazev(), QStringLiteral("Lesy Horní Bečva"));
            e.BBOK()->click();
        });
        podnik.BBPodnik()->click();
        addPlant(f, QStringLiteral("Závod Rožnov"));
        addCentre(f, QStringLiteral("Polesí Bečva"), false);
        addSection(f, QStringLiteral("Úsek Kněhyně"));
        addSection(f, QStringLiteral("Úsek Radhošť"));
        addCentre(f, QStringLiteral("Expedice Rožnov"), true);
        settled(f.dialogs);
        QCOMPARE(f.query(QStringLiteral("select Nazev from Podnik")), QStringList{"Lesy Horní Bečva"});
        QCOMPARE(f.query(QStringLiteral("select ID_Zavod, ID_Stredisko, coalesce(ES,0), ID_Usek, u.Nazev from Stredisko "
                                        "join Usek u using (ID_Podnik, ID_Zavod, ID_Stredisko) order by 2, 4")),
                 (QStringList{"1|1|0|1|Úsek Kněhyně", "1|1|0|2|Úsek Radhošť", "1|2|91200000|0|Expedice Rožnov"}));

        // --- The forest plan, imported from the main window's screen.
        TFPorostyXml& plan = f.open<TFPorostyXml>("Data LHP/LHO");
        f.dialogs.files = {f.plan()};
        plan.BNacist()->click();
        QCOMPARE(plan.EPocetEtazi()->text(), QStringLiteral("2"));
        plan.BZpet()->click();
        settled(f.dialogs);

        // --- The register on section 1 of the forest district: customers
        // and the section's localities, the stand tied to storey 12a11.
        clickRow(podnik.DBGStredisko(), QStringLiteral("ID_Stredisko"), 1);
        TFSklady& sklady = f.open<TFSklady>("Doklady, sklady");
        clickRow(sklady.DBGrid1(), QStringLiteral("ID_Usek"), 1);
        addCustomer(f, QStringLiteral("45678901"), QStringLiteral("Pila Hrádek s.r.o."));
        addCustomer(f, QStringLiteral("23456787"), QStringLiteral("Dřevo Kolář"));
        addLocality(f, QStringLiteral("P"), 0);
        addLocality(f, QStringLiteral("OM"));
        settled(f.dialogs);
        QCOMPARE(f.query(QStringLiteral("select ID_Sklad, ICO, Nazev from Sklady where ID_Sklad<90000000 order by 1")),
                 (QStringList{"23456787|23456787|Dřevo Kolář", "45678901|45678901|Pila Hrádek s.r.o."}));
        QCOMPARE(f.query(QStringLiteral("select l.ID_Usek, l.ID_Lokalita, l.Lokalita, l.Nazev, e.ODD || e.DIL || "
                                        "e.POR || e.ETAZ from Lokalita l left join LhpEtaz e using (IdEtaz) order by 2")),
                 (QStringList{"1|1|1|P|12a11", "1|2|2|OM|NULL"}));

        // --- Production document 1: felling, skidding, a manipulation and
        // own consumption; confirmed.
        sklady.DBNavigatorVyroba()->click(Button::Insert);
        TFVyrobniList& vyroba = f.screen<TFVyrobniList>();
        QVERIFY(vyroba.isVisible());
        addRecord(f, {1, 111, 12, kP, 0, kKulatina, "20"});
        addRecord(f, {2, 121, 3, kP, kOM, kKulatina, "15"});
        addRecord(f, {4, 126, 0, kOM, 0, kKulatina, "10", {{kVyrezy, "6"}, {kVlaknina, "3,5"}}});
        addRecord(f, {13, 141, 1, kOM, 0, kVlaknina, "2"});
        vyroba.BBPotvrdit()->click();
        settled(f.dialogs);
        QCOMPARE(f.query(QStringLiteral("select Zaznam, DruhPohybu, Podvykon, ID_Lokalita, coalesce(ID_Lokalita_Cil,0), "
                                        "Sortiment, Mnozstvi from Vykon where ID_Doklad=1 order by Zaznam")),
                 (QStringList{"1|1|1111201|1|0|101|20", "2|2|1210302|1|2|101|15", "3|4|1260004|2|0|101|10",
                              "4|5|1260005|2|0|111|6", "5|5|1260005|2|0|161|3.5", "6|13|1410113|2|0|161|2"}));
        QCOMPARE(f.query(QStringLiteral("select Razitko is not null from VyrobniList where ID_Doklad=1")),
                 QStringList{"1"});

        // --- Production document 2: 8 felled, confirmed, then corrected by
        // subtraction; the replacement says 6 and is confirmed.
        sklady.DBNavigatorVyroba()->click(Button::Insert);
        addRecord(f, {1, 111, 12, kP, 0, kKulatina, "8"});
        vyroba.BBPotvrdit()->click();
        f.dialogs.answers = {true};
        vyroba.BBMinus()->click();
        QCOMPARE(f.dialogs.questions.takeLast(), QStringLiteral("Mají se vygenerovat opravné záznamy s odečtem?"));
        inNextModal<TFEditVykon>([](TFEditVykon& e) {
            retype(e.DBEMnozstvi(), QStringLiteral("6"));
            e.BBOK()->click();
        });
        vyroba.BBVykon()->click();
        vyroba.BBPotvrdit()->click();
        settled(f.dialogs);
        QCOMPARE(f.query(QStringLiteral("select d.ID_Doklad, coalesce(d.Oprava,0), d.Razitko is not null, sum(v.Mnozstvi) "
                                        "from VyrobniList d join Vykon v using (ID_Podnik, ID_Zavod, ID_Stredisko, "
                                        "ID_Usek, ID_Doklad) where d.ID_Doklad>1 group by 1, 2, d.Razitko order by 1")),
                 (QStringList{"2|-1|1|8", "3|1|1|-8", "4|0|1|6"}));
        vyroba.BBZpet()->click();

        // --- Haulage of the landing's wood to the expedition warehouse.
        sklady.DBNavigatorOdvoz()->click(Button::Insert);
        TFDodaciList& dodaci = f.screen<TFDodaciList>();
        QVERIFY(dodaci.isVisible());
        choosePlace<TFVyberlokalita>("id_lokalita", kOM);
        dodaci.BBDodavatel()->click();
        choosePlace<TFVyberOdberatel>("ID_Sklad", kES);
        dodaci.BBOdberatel()->click();
        addLine(f, kKulatina, "4");
        addLine(f, kVyrezy, "6");
        dodaci.BBPotvrdit()->click();
        settled(f.dialogs);
        QCOMPARE(f.query(QStringLiteral("select ID_Usek, Dodavatel_ID_Sklad, Odberatel_ID_Zavod, Odberatel_ID_Stredisko, "
                                        "Odberatel_ID_Sklad, DruhPohybu, Razitko is not null from DodaciList")),
                 QStringList{"1|2|1|2|91200000|3|1"});

        // --- The expedition warehouse sells to the sawmill: the note is
        // invoiced while open, confirmed, then accepted electronically with
        // 3.8 of the 4 m3 of round wood.
        dodaci.BBPodnik()->click();
        clickRow(podnik.DBGStredisko(), QStringLiteral("ID_Stredisko"), 2);
        podnik.BBDoklady()->click();
        sklady.DBNavigatorOdvoz()->click(Button::Insert);
        QCOMPARE(dodaci.note().header.value(QStringLiteral("29")).toLongLong(), kES);
        choosePlace<TFVyberOdberatel>("ID_Sklad", kPila);
        dodaci.BBOdberatel()->click();
        addLine(f, kKulatina, "4");
        addLine(f, kVyrezy, "5");
        dodaci.BBUlozit()->click();
        QVERIFY(dodaci.BBFakturaOdvoz()->isVisible());
        inNextModal<TFFakturaOdvoz>([](TFFakturaOdvoz& s) {
            QVERIFY(s.BBOk()->isEnabled());
            const QDate today = QDate::currentDate();
            s.DateTimePickerVystaveno()->setDate(today);
            emit s.DateTimePickerVystaveno()->closeUp();
            s.DateTimePickerSplatnost()->setDate(today.addDays(14));
            emit s.DateTimePickerSplatnost()->closeUp();
            typeInto(s.edits().vystavil, QStringLiteral("Nováková"));
            s.BBOk()->click();
        });
        dodaci.BBFakturaOdvoz()->click();
        dodaci.BBPotvrdit()->click();
        settled(f.dialogs);
        f.dialogs.answers = {true};
        inNextModal<TFEditElPrejimka>([](TFEditElPrejimka& d) {
            QTableWidget* grid = d.DBGridElp();
            QCOMPARE(grid->rowCount(), 2);
            grid->item(0, 5)->setText(QStringLiteral("3,8"));
            d.BBOK()->click();
        });
        dodaci.BBElPrej()->click();
        QCOMPARE(f.dialogs.questions.takeLast(), QStringLiteral("Elektronická přejímka.\r\nMají se změny uložit?"));
        // The receiving note, open on the screen, is confirmed.
        QVERIFY(dodaci.BBPotvrdit()->isEnabled());
        dodaci.BBPotvrdit()->click();
        settled(f.dialogs);
        QCOMPARE(f.query(QStringLiteral("select d.ID_Doklad, d.Oprava, d.Razitko is not null, d.ID_Faktura, "
                                        "cast(round(cast(l.Mnozstvi as numeric), 1) as text) from DodaciList d "
                                        "join Dodavka l using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) "
                                        "where d.ID_Usek=0 order by 1, l.ID_Dodavka")),
                 (QStringList{"1|-1|1|1|4.0", "1|-1|1|1|5.0", "2|1|1|1|-4.0", "2|1|1|1|-5.0", "3|0|1|1|3.8",
                              "3|0|1|1|5.0"}));
        dodaci.BBZpet()->click();

        // --- The invoice over the notes of the sale, and its workbook.
        TFFaktury& faktury = f.open<TFFaktury>("Faktury");
        QCOMPARE(faktury.edits().vystavil->text(), QStringLiteral("Nováková"));
        QCOMPARE(faktury.FDQFaktDodavky().recordCount(), 6);
        const QLocale cz = displayLocale();
        QCOMPARE(faktury.EBezDph()->text(), cz.toString(kInvoiceBase, 'f', 2));
        QCOMPARE(faktury.EDph()->text(), cz.toString(kInvoiceVat, 'f', 2));
        QCOMPARE(faktury.ESDph()->text(), cz.toString(kInvoiceBase + kInvoiceVat, 'f', 2));
        const QString xls = QDir(f.folders.work.path()).filePath(QStringLiteral("Faktura1.xls"));
        f.dialogs.files = {xls};
        faktury.BBExcelFakt()->click();
        settled(f.dialogs);
        {
            const Workbook wb = Workbook::open(xls);
            QCOMPARE(wb.cellValue(1, 1, 19).toString(), QStringLiteral("FAKTURA - DAŇOVÝ DOKLAD č. 1"));
            double invoicedM3 = 0;
            for (int row = 27; row < 33; ++row)
                invoicedM3 += wb.cellValue(1, row, 6).toDouble();
            QCOMPARE(QString::number(invoicedM3, 'f', 2), QString::number(kSold, 'f', 2));
        }

        // --- The stock screen's final state against the figures above.
        TFStav& stav = f.open<TFStav>("Stav");
        QVERIFY(stav.CBPotvrzene()->isChecked());
        QCOMPARE(stockOf(stav.views().FDQKonStav, "mnozstvi"), expectedStock());

        // --- Les 1-01 as the VKL screen shows it.
        TFvkl& vkl = f.open<TFvkl>("Vystupy pro VKL");
        const auto indicator = [&vkl](int row) {
            return QStringLiteral("%1: %2").arg(vkl.DBG101()->item(row - 1, 0)->text(),
                                                vkl.DBG101()->item(row - 1, 1)->text());
        };
        QCOMPARE(indicator(1), QStringLiteral("Prodej dřeva celkem: ") + cz.toString(kSold, 'f', 2));
        QCOMPARE(indicator(6), QStringLiteral("Těžba dřeva z obhospodařovaných lesů celkem: ")
                                   + cz.toString(kFelled, 'f', 2));
        QCOMPARE(indicator(8), QStringLiteral("z toho neprodané jehličnaté na P, OM, ES: ")
                                   + cz.toString(kUnsoldConifers, 'f', 2));
        QCOMPARE(indicator(13), QStringLiteral("Přibližování dříví: ") + cz.toString(kSkidded, 'f', 2));

        // --- The year-end closing from the stock screen, into next year.
        stav.show();
        const QString copy = QDir(f.folders.work.path()).filePath(QStringLiteral("uzaverka.sl3"));
        f.dialogs.answers = {true};
        f.dialogs.files = {copy};
        inNextModal<TFDialogZmenaRoku>([year](TFDialogZmenaRoku& d) {
            QCOMPARE(d.ComboBoxRok()->currentText(), QString::number(year + 1));
            d.OKBtn()->click();
        });
        stav.BBUzaverkaRoku()->click();
        QCOMPARE(f.dialogs.messages, QStringList{"Roční uzávěrka proběhla"});
        QCOMPARE(unanswered, 0);
        QVERIFY(QFile::exists(copy));
        for (const char* table : {"VyrobniList", "Vykon", "DodaciList", "Dodavka", "Faktura"})
            QVERIFY2(test::count(f.db(), QString::fromLatin1(table)) == 0, table);

        // --- Next year opens with last year's final state.
        QCOMPARE(f.query(QStringLiteral("select distinct Rok from Stav0")), QStringList{QString::number(year + 1)});
        TableDataSet stav0(f.db(), QStringLiteral("Stav0"));
        stav0.open();
        QCOMPARE(stockOf(stav0, "Mnozstvi"), expectedStock());
        QCOMPARE(stockOf(stav.views().FDQKonStav, "mnozstvi"), expectedStock());
        QCOMPARE(f.query(QStringLiteral("select distinct Etaz from Stav0 where ID_Lokalita=1")), QStringList{"12a11"});

        std::printf("journey: %.2f s\n", clock.elapsed() / 1000.0);
    }
};

QTEST_MAIN(JourneyTest)
#include "journey_test.moc"
