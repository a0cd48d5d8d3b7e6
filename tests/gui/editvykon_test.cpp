/*
 * Tests the production document's record editor and its code, assortment and locality choosers,
 * built directly rather than through a screen, against kEnterprise and the records rec produces.
 * Doc starts the application, loads the data, positions the centre and the document, fills a
 * ProductionDocument and gives it to the editor. It registers the choosers and the editor in its
 * ScreenRegistry. The tests arm whenModal handlers before the call that opens a window (editRecord
 * or exec), and nested choosers from inside the editor's handler. Results are read from the
 * editor's boxes, the document's records, and the VyrListDetPrac table through working().
 */
#include "app/performancerecord.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "documents/tfeditvykon.h"
#include "documents/tfpovypo.h"
#include "gui_support.h"
#include "master/tfcissortiment.h"
#include "master/tfvyberlokalita.h"
#include "widgets/dbedit.h"
#include "widgets/screen.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;

namespace {

// Centre 1 a forest district (section 1: localities 1 P on stand 10, 2 OM,
// 3 VM), centre 2 an expedition warehouse (section 0). Prices: 101 with RFP
// 0.62, 102 without RFP, 103 with 0.5. Document 1 of section 1 is open,
// document 2 stamped; document 1 of centre 2 is open.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (91200000,'ES');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,2,0);
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2');
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) values
  (1,1,1,1,1,1,10,'P'),(1,1,1,1,2,2,NULL,'OM'),(1,1,1,1,3,5,NULL,'VM');
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, RFP, Jehl_druh) values
  (101,'Kulatina SM',0.62,1),(102,'Vláknina',0,1),(103,'Palivo',0.5,1);
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Razitko) values
  (1,1,1,1,1,2024,5,NULL),(1,1,1,1,2,2024,5,'2024-06-01 08:00:00'),(1,1,2,0,1,2024,5,NULL);
)";

// Builds one Vykon insert. Centre 1 uses section 1 and other centres section 0. Podvykon packs
// vykon × 10000 + podvykon × 100 + druh, so 111, 1, 1 gives 1110101. Movement 5 gets assortment
// 103 and every other movement gets 101.
QString rec(int centre, int doklad, int zaznam, int druh, int vykon, int podvykon, int manipulace, double m3)
{
    return QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                          "DruhPohybu, Vykon, Podvykon, ID_Manipulace, Sortiment, Mnozstvi) values "
                          "(1,1,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10);")
        .arg(centre)
        .arg(centre == 1 ? 1 : 0)
        .arg(doklad)
        .arg(zaznam)
        .arg(druh)
        .arg(vykon)
        .arg(vykon * 10000 + podvykon * 100 + druh)
        .arg(manipulace)
        .arg(druh == 5 ? 103 : 101)
        .arg(m3);
}

// Manipulation 1 (records 1 and 2), a felling (9), a skidding (10) and an
// own consumption (11) in document 1 of centre 1; one felling in the
// stamped document; a manipulation and a theft at the expedition warehouse.
QString fixtureRecords()
{
    // The highest record in document 1 of centre 1 is 11, and manipulation 1 is centre 1's only
    // manipulation. The numbering and free-identifier checks below rely on both.
    return rec(1, 1, 1, 4, 126, 0, 1, 5) + rec(1, 1, 2, 5, 126, 0, 1, 5) + rec(1, 1, 9, 1, 111, 1, 0, 7)
           + rec(1, 1, 10, 2, 121, 1, 0, 7) + rec(1, 1, 11, 13, 141, 3, 0, 1) + rec(1, 2, 1, 1, 111, 1, 0, 3)
           + rec(2, 1, 1, 4, 134, 0, 1, 5) + rec(2, 1, 2, 14, 700, 3, 0, 1);
}

// The editor with its choosers on a document, as the production screen
// opens it.
struct Doc {
    // Declared first, so it is destroyed last and its folders outlive the started application.
    test::Folders folders;
    std::unique_ptr<test::Started> app;
    // Declared before the editor, so the editor is destroyed before the document it was given.
    std::unique_ptr<ProductionDocument> document;
    std::unique_ptr<TFPoVyPo> poVyPo;
    std::unique_ptr<TFCisSortiment> sortiment;
    std::unique_ptr<TFEditVykon> editor;
    ScreenRegistry screens;

    explicit Doc(int centre = 1, int doklad = 1)
    {
        app = std::make_unique<test::Started>(folders.paths());
        if (!app->working())
            qFatal("the start-up failed");
        // The enterprise rows and the generated records go in with a single exec.
        db().exec(QString::fromUtf8(kEnterprise) + fixtureRecords());
        // The centre and the document are located before ProductionDocument is built from
        // global(); any failure aborts the run.
        if (!global().services().maintenance.OpenData() || !global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {centre})
            || !global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {doklad}))
            qFatal("no document %d of centre %d", doklad, centre);
        document = std::make_unique<ProductionDocument>(global());
        document->NaplnDataSet();
        poVyPo = std::make_unique<TFPoVyPo>(global());
        sortiment = std::make_unique<TFCisSortiment>(global());
        editor = std::make_unique<TFEditVykon>(global());
        editor->setDocument(document.get());
        screens.add(*poVyPo);
        screens.add(*sortiment);
        screens.add(*editor);
        // Start-up messages are dropped, so each test sees only the messages its own actions
        // raise.
        dialogs().messages.clear();
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    Database& cis() const { return global().FDConnectionCiselnik; }
    test::ScriptedDialogs& dialogs() const { return app->dialogs; }
    DataSet& records() const { return document->records; }
    // "34" is the record number column, the one DBE34Zaznam shows and working() orders by.
    void on(int zaznam) const
    {
        if (!records().locate(QStringLiteral("34"), {zaznam}))
            qFatal("no record %d", zaznam);
    }
    // The where text is inserted as given, and an empty one returns every row. The fields are
    // record, movement kind, manipulation id, assortment, m3 and prm, as in "12|4|2|101|20|32.26".
    QStringList working(const QString& where = {}) const
    {
        return test::rowTexts(cis(), QStringLiteral("select \"34\", \"33\", \"72\", \"71\", \"62\", \"63\" from "
                                                    "VyrListDetPrac %1 order by \"34\"")
                                         .arg(where));
    }
};

// The next modal window is the assortment chooser: it takes the code.
void chooseAssortment(qint64 kod)
{
    whenModal([kod](QWidget* w) {
        auto* chooser = qobject_cast<TFCisSortiment*>(w);
        QVERIFY(chooser);
        QVERIFY(chooser->FDQSortiment().locate(QStringLiteral("Kod"), {kod}));
        chooser->BBOK()->click();
    });
}

// The next modal window is the code chooser: it selects the movement kind
// and answers with OK or "Zpět".
void chooseMovement(const QString& pohyb, bool ok)
{
    // findItems searches every column, and the first exact match's row is selected. The chooser
    // then answers with OK or "Zpět".
    whenModal([pohyb, ok](QWidget* w) {
        auto* chooser = qobject_cast<TFPoVyPo*>(w);
        QVERIFY(chooser);
        const QList<QTableWidgetItem*> found = chooser->SGPohyb()->findItems(pohyb, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        chooser->SGPohyb()->selectRow(found.first()->row());
        (ok ? chooser->BBOK() : chooser->BBZpet())->click();
    });
}

QStringList column(const QTableWidget* list, int col)
{
    QStringList out;
    // Collects the column's texts from top to bottom.
    for (int r = 0; r < list->rowCount(); ++r)
        out.append(list->item(r, col)->text());
    return out;
}

int selectedRow(const QTableWidget* list)
{
    // Returns the top row of the first selection range, or -1 when nothing is selected.
    const QList<QTableWidgetSelectionRange> ranges = list->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

} // namespace

class EditVykonTest : public QObject {
    Q_OBJECT
private slots:
    // Czech formatting uses a decimal comma, as in "16,13", and every expected text depends on it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    // A new record's chooser stands on the first of each list; a chosen
    // movement kind refills the performances and its first one fills the
    // sub-performances; OK hands the three codes back.
    void codeChooserListsAndOk()
    {
        Doc d;
        TFPoVyPo& chooser = *d.poVyPo;
        // Read from the code list in rowid order, so the expected first sub-performance of
        // movement 2 and performance 121 comes from the list itself.
        const QString firstSkidding = d.cis()
                                          .scalar(QStringLiteral("select ID_Podvykon from C_Podvykon where Pohyb=2 and "
                                                                 "Vykon=121 order by rowid limit 1"))
                                          .toString();
        // Here the chooser itself is the modal window, armed before exec below.
        whenModal([&](QWidget*) {
            QCOMPARE(column(chooser.SGPohyb(), 0), (QStringList{"1", "2", "4", "5", "13", "14"}));
            QCOMPARE(chooser.SGPohyb()->horizontalHeaderItem(1)->text(), QStringLiteral("Druh pohybu"));
            QCOMPARE(selectedRow(chooser.SGPohyb()), 0);
            QCOMPARE(column(chooser.SGVykon(), 0), (QStringList{"111", "112", "124"}));
            QCOMPARE(selectedRow(chooser.SGVykon()), 0);
            QCOMPARE(selectedRow(chooser.SGPodvykon()), 0);
            QCOMPARE(chooser.EPohybPopis()->text(), chooser.SGPohyb()->item(0, 1)->text());
            QVERIFY(!chooser.EPodvykonPopis()->text().isEmpty());

            // Selecting movement 2 refills the performances, selects the first one (121) and
            // refills its sub-performances.
            chooser.SGPohyb()->selectRow(1);
            QCOMPARE(column(chooser.SGVykon(), 0), (QStringList{"121", "122", "124"}));
            QCOMPARE(chooser.EPohybPopis()->text(), chooser.SGPohyb()->item(1, 1)->text());
            QCOMPARE(chooser.EVykonPopis()->text(), chooser.SGVykon()->item(0, 1)->text());
            chooser.BBOK()->click();
        });
        QCOMPARE(chooser.exec(), int(QDialog::Accepted));
        QCOMPARE(QStringList({chooser.sPohyb, chooser.sVykon, chooser.sPodvykon}).join(QLatin1Char('/')),
                 QStringLiteral("2/121/") + firstSkidding);
    }

    // The chooser's answer in the editor: OK replaces the codes and their
    // descriptions, "Zpět" leaves the record as it was.
    void codeChooserInTheEditor_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Zpět") << false;
    }
    void codeChooserInTheEditor()
    {
        QFETCH(bool, ok);
        Doc d;
        // Record 9 is a felling with codes 1/111/1.
        d.on(9);
        TFEditVykon& e = *d.editor;
        whenModal([&](QWidget*) {
            const QString before = e.EPohybPopis()->text();
            chooseMovement(QStringLiteral("13"), ok);
            e.BBPvpClick();
            QVariantList codes;
            // Columns "33", "51" and "52" hold the movement kind, the performance and the
            // sub-performance.
            for (const char* column : {"33", "51", "52"})
                codes.append(d.records().value(QLatin1String(column)));
            if (ok) {
                // Movement 13 brings 141/1, and Podvykon packs them as 141 × 10000 + 1 × 100 + 13
                // = 1410113.
                QCOMPARE(codes, (QVariantList{13LL, 141LL, 1LL}));
                QCOMPARE(e.DBE33Pohyb()->text(), QStringLiteral("13"));
                QVERIFY(e.EPohybPopis()->text() != before);
                QCOMPARE(d.records().value(QStringLiteral("Podvykon")).toLongLong(), 1410113LL);
            } else {
                QCOMPARE(codes, (QVariantList{1LL, 111LL, 1LL}));
                QCOMPARE(e.EPohybPopis()->text(), before);
            }
        });
        // Opens the editor on the current record, record 9, and runs the handler above inside it.
        e.editRecord(false);
    }

    // The panels and the width follow the record's movement kind and the
    // centre.
    void panels_data()
    {
        QTest::addColumn<int>("centre");
        QTest::addColumn<int>("zaznam");
        QTest::addColumn<bool>("locality");
        QTest::addColumn<bool>("target");
        QTest::addColumn<bool>("quantity");
        QTest::addColumn<bool>("manipulation");
        QTest::addColumn<QString>("sklad"); // the expedition warehouse shown; empty: none to check
        QTest::newRow("felling") << 1 << 9 << true << false << true << false << "";
        QTest::newRow("skidding") << 1 << 10 << true << true << true << false << "";
        QTest::newRow("issue to manipulation") << 1 << 1 << true << false << false << true << "";
        QTest::newRow("receipt from manipulation") << 1 << 2 << true << false << false << true << "";
        QTest::newRow("own consumption") << 1 << 11 << true << false << true << false << "";
        QTest::newRow("expedition warehouse, manipulation") << 2 << 1 << false << false << false << true << "91200000";
        QTest::newRow("expedition warehouse, theft") << 2 << 2 << false << false << true << false << "91200000";
    }
    void panels()
    {
        QFETCH(int, centre);
        QFETCH(int, zaznam);
        QFETCH(bool, locality);
        QFETCH(bool, target);
        QFETCH(bool, quantity);
        QFETCH(bool, manipulation);
        QFETCH(QString, sklad);
        Doc d(centre);
        d.on(zaznam);
        TFEditVykon& e = *d.editor;
        bool seen = false;
        whenModal([&](QWidget* w) {
            // Confirms that the modal window was the editor itself.
            seen = w == &e;
            QCOMPARE(e.PanelLokalita()->isVisible(), locality);
            QCOMPARE(e.PanelCil()->isVisible(), target);
            QCOMPARE(e.PanelMnozstvi()->isVisible(), quantity);
            QCOMPARE(e.PanelManipulace()->isVisible(), manipulation);
            // Only the manipulation panel widens the editor to 900; otherwise it is 440.
            QCOMPARE(e.width(), manipulation ? 900 : 440);
            if (!sklad.isEmpty())
                QCOMPARE(e.DBE26Sklad()->text(), sklad);
            if (manipulation) {
                // The manipulation's issue and receipts, whichever row it was opened on.
                QCOMPARE(e.EVydejKodSort()->text(), QStringLiteral("101"));
                QCOMPARE(e.EVydejm3()->text(), QStringLiteral("5"));
                // Centre 1's manipulation has receipt record 2 in the grid; centre 2's has only
                // its issue.
                QCOMPARE(e.DBGManip()->rowCount(), centre == 1 ? 1 : 0);
            }
        });
        // No OK is clicked, so the editor's result is Rejected.
        QCOMPARE(e.editRecord(false), int(QDialog::Rejected));
        QVERIFY(seen);
    }

    // A skidding from the stand to a skidding line: each chooser offers its
    // type only; the place, the target and the LHC of the one chosen last
    // are written.
    void localityAndTarget()
    {
        Doc d;
        // The locality chooser is built here and registered alongside the other windows.
        TFVyberlokalita lokality(d.global());
        d.screens.add(lokality);
        d.on(10);
        TFEditVykon& e = *d.editor;
        // Each chooser must offer exactly one locality, so the check also proves it filters to its
        // own type.
        const auto choose = [&](const QString& nazev) {
            whenModal([&lokality, nazev](QWidget* w) {
                QCOMPARE(w, &lokality);
                QCOMPARE(lokality.list().recordCount(), 1);
                QCOMPARE(lokality.list().value(QStringLiteral("Nazev")).toString(), nazev);
                lokality.BBOK()->click();
            });
        };
        whenModal([&](QWidget*) {
            choose(QStringLiteral("P"));
            // Stand 10 fills the place from LhpEtaz: division 12, part a, stand 1, storey 2 and
            // LHC 411203.
            e.BBEtazClick();
            QStringList place;
            const std::initializer_list<const QLineEdit*> boxes = {
                e.DBELokalita(), e.DBEIdLokalita(), e.DBE40Odd(), e.DBE41Dil(), e.DBEPorost(), e.DBE43Etaz(), e.ELhc()};
            for (const QLineEdit* box : boxes)
                place.append(box->text());
            QCOMPARE(place, (QStringList{"P", "1", "12", "a", "1", "2", "411203"}));
            choose(QStringLiteral("VM"));
            // Choosing the target VM empties the LHC, so the LHC written is that of the locality
            // chosen last.
            e.BBLokOMVMClick();
            QCOMPARE(e.ELokalitaOMVM()->text(), QStringLiteral("VM"));
            QCOMPARE(e.EIdLokalitaOMVM()->text(), QStringLiteral("3"));
            QCOMPARE(e.ELhc()->text(), QString());
            e.BBOK()->click();
        });
        QCOMPARE(e.editRecord(false), int(QDialog::Accepted));
        QCOMPARE(d.dialogs().messages, QStringList());
        // The written row has place 1 on stand 10 named P, and target 3 named VM.
        QCOMPARE(test::rowTexts(d.cis(), QStringLiteral("select ID_Lokalita, ID_Etaz, \"54\", ID_Lokalita_Cil, \"55\" "
                                                        "from VyrListDetPrac where \"34\"=10")),
                 QStringList{QStringLiteral("1|10|P|3|VM")});
        // The locality list is closed again after the editor finishes.
        QCOMPARE(lokality.list().isActive(), false);
    }

    // m3 typed shows prm through the assortment's RFP; an assortment
    // without RFP empties prm, keeps m3 and says why. The prm box is never
    // typed into: it is off and its hint says so.
    void prmFollowsM3()
    {
        Doc d;
        TFEditVykon& e = *d.editor;
        whenModal([&](QWidget*) {
            chooseAssortment(101);
            // SortimentClick opens the chooser armed just before it.
            e.SortimentClick();
            QCOMPARE(e.DBESortiment()->text(), QStringLiteral("101"));
            QCOMPARE(e.ESortiment()->text(), QStringLiteral("Kulatina SM"));
            e.DBEMnozstvi()->clear();
            QTest::keyClicks(e.DBEMnozstvi(), QStringLiteral("10"));
            // 10 / 0.62 = 16.129, shown as 16,13.
            QCOMPARE(e.DBEPrm()->text(), QStringLiteral("16,13"));
            QCOMPARE(e.LPrmNote()->text(), QString());
            QVERIFY(!e.DBEPrm()->isEnabled());
            QCOMPARE(e.DBEPrm()->toolTip(),
                     QStringLiteral("prm se nepíší, počítají se z m3 přepočtem sortimentu z ceníku (RFP)."));

            // Assortment 102 has an RFP of 0.
            chooseAssortment(102);
            e.SortimentClick();
            QCOMPARE(e.DBEPrm()->text(), QString());
            QCOMPARE(e.DBEMnozstvi()->text(), QStringLiteral("10"));
            QVERIFY(e.LPrmNote()->text().contains(QStringLiteral("102")));
            QVERIFY(!e.DBEPrm()->isEnabled());
            QCOMPARE(e.DBEPrm()->toolTip(), e.LPrmNote()->text());
        });
        // Opens the editor on a new record.
        e.editRecord(true);
    }

    // A new manipulation: its issue and two receipts (one of 0 m3, not
    // written) land in the working table under a free identifier, the
    // receipts numbered after the highest record.
    void manipulationWrittenThroughOk()
    {
        Doc d;
        TFEditVykon& e = *d.editor;
        whenModal([&](QWidget*) {
            // Movement 4 is an issue to manipulation, which shows the manipulation panel.
            chooseMovement(QStringLiteral("4"), true);
            e.BBPvpClick();
            QVERIFY(e.PanelManipulace()->isVisible());
            QCOMPARE(e.width(), 900);
            // 2 is proposed because manipulation 1 already exists.
            QCOMPARE(e.DBEIdManip()->text(), QStringLiteral("2"));

            chooseAssortment(101);
            e.VydejSortClick();
            QCOMPARE(e.EVydejKodSort()->text(), QStringLiteral("101"));
            QTest::keyClicks(e.EVydejm3(), QStringLiteral("20"));
            // 20 / 0.62 = 32.258, shown as 32,26.
            QCOMPARE(e.EVydejPrm()->text(), QStringLiteral("32,26"));
            QVERIFY(!e.EVydejPrm()->isEnabled());
            QVERIFY(e.EVydejPrm()->toolTip().startsWith(QStringLiteral("prm se nepíší")));

            for (const auto& [kod, m3] : {std::pair{103, "12"}, {101, "8"}, {103, "0"}}) {
                // Each insert appends a grid row, and the chooser is armed before PrijemSortClick
                // opens it for that row. Column 2 takes the m3.
                e.BBManipInsertClick();
                const int row = e.DBGManip()->rowCount() - 1;
                chooseAssortment(kod);
                e.PrijemSortClick(row);
                e.DBGManip()->item(row, 2)->setText(QString::fromLatin1(m3));
            }
            QCOMPARE(column(e.DBGManip(), 1), (QStringList{"103", "101", "103"}));
            // 12 / 0.5 = 24,00; 8 / 0.62 = 12,90; 0 m3 gives 0,00.
            QCOMPARE(column(e.DBGManip(), 3), (QStringList{"24,00", "12,90", "0,00"}));
            e.BBOK()->click();
        });
        QCOMPARE(e.editRecord(true), int(QDialog::Accepted));
        QCOMPARE(d.dialogs().messages, QStringList());
        // The issue becomes record 12 and the receipts 13 and 14, after the highest existing
        // record 11. The 0 m3 receipt is absent.
        QCOMPARE(d.working(QStringLiteral("where \"72\"=2")),
                 (QStringList{"12|4|2|101|20|32.26", "13|5|2|103|12|24", "14|5|2|101|8|12.9"}));
        // Manipulation 1 keeps its two records unchanged, with the prm of 0 they were loaded with.
        QCOMPARE(d.working(QStringLiteral("where \"72\"=1")), (QStringList{"1|4|1|101|5|0", "2|5|1|103|5|0"}));
    }

    // A number another record has keeps the editor open with the row in
    // editing; nothing is written.
    void duplicateNumberKeepsTheEditorOpen()
    {
        Doc d;
        TFEditVykon& e = *d.editor;
        const QStringList before = d.working();
        whenModal([&](QWidget*) {
            e.DBE34Zaznam()->clear();
            // Record 9 already exists in this document.
            QTest::keyClicks(e.DBE34Zaznam(), QStringLiteral("9"));
            e.BBOK()->click();
            QCOMPARE(d.dialogs().messages, QStringList{QStringLiteral("Duplicitní číslo záznamu")});
            QVERIFY(e.isVisible());
            // The record is still in editing, so the user can correct the number.
            QVERIFY(d.records().isEditing());
        });
        // Nothing was accepted, so the working table is compared unchanged below.
        QCOMPARE(e.editRecord(true), int(QDialog::Rejected));
        QCOMPARE(d.working(), before);
    }

    // "Zpět" on a new record, its changes dropped ("Ne"), leaves the list
    // as it was, the cursor too.
    void zpetOnNewRecordLeavesTheList()
    {
        Doc d;
        // The cursor is placed on 10 so the test can show that a new record leaves it there. The
        // new record gets number 12.
        d.on(10);
        TFEditVykon& e = *d.editor;
        const QStringList before = d.working();
        const int rows = d.records().recordCount();
        d.dialogs().saveAnswers = {SaveChoice::Drop};
        whenModal([&](QWidget*) {
            QCOMPARE(e.DBE34Zaznam()->text(), QStringLiteral("12"));
            // A description is typed so that "Zpět" has a change to ask about.
            QTest::keyClicks(e.DBE98PopisCinnost(), QStringLiteral("novy"));
            e.BBZpet()->click();
        });
        QCOMPARE(e.editRecord(true), int(QDialog::Rejected));
        QCOMPARE(d.dialogs().questions, QStringList{QStringLiteral("Uložit změny?")});
        // The new record is discarded: no edit is open and the row count is as before.
        QVERIFY(!d.records().isEditing());
        QCOMPARE(d.records().recordCount(), rows);
        QCOMPARE(d.working(), before);
    }

    // A stamped document's record is shown, but OK cannot write it.
    void okDisabledOnAStampedDocument()
    {
        // Document 2 is stamped; its record 1 is a felling.
        Doc d(1, 2);
        d.on(1);
        TFEditVykon& e = *d.editor;
        const QStringList before = d.working();
        bool seen = false;
        whenModal([&](QWidget* w) {
            seen = w == &e;
            QCOMPARE(e.DBE34Zaznam()->text(), QStringLiteral("1"));
            QVERIFY(!e.BBOK()->isEnabled());
            // Calling the handler directly, past the disabled button, still neither closes the
            // editor nor writes anything.
            e.BBOKClick();
            QVERIFY(e.isVisible());
        });
        QCOMPARE(e.editRecord(false), int(QDialog::Rejected));
        QVERIFY(seen);
        QCOMPARE(d.working(), before);
    }
};

QTEST_MAIN(EditVykonTest)
#include "editvykon_test.moc"
