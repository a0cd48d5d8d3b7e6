/*
 * Tests the production-record editor PerformanceRecord over a ProductionDocument against a small
 * seeded enterprise. It covers which panels show for each movement kind and how CodeChoice
 * cascades from movement kind to performance and sub-performance. It also covers how prm follows
 * m3 through an assortment's RFP, how a manipulation writes its issue and receipts, and how a
 * refused record stays open with nothing written. Each test builds an Editor, which seeds and
 * opens the data, makes a centre current and fills the document before creating the editor.
 * Written rows are read back from VyrListDetPrac, whose columns have numeric names such as "34"
 * for the record number and "33" for the movement kind.
 */
#include "app/performancerecord.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "documents/codechoice.h"
#include "documents/performance.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Centre 1 a forest district, section 1 with localities 1 (P, stand 10),
// 2 (OM), 3 (VM); centre 2 an expedition warehouse with section 0. Prices:
// 101 with RFP 0.62, 102 without RFP.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (91200000,'ES');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,2,0);
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2');
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) values
  (1,1,1,1,1,1,10,'P'),(1,1,1,1,2,2,NULL,'OM'),(1,1,1,1,3,5,NULL,'VM');
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, RFP) values (101,'Kulatina SM',0.62),(102,'Vláknina',0),(103,'Palivo',0.5);
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic) values
  (1,1,1,1,1,2024,5),(1,1,2,0,1,2024,5);
)";

// Builds one Vykon insert for document 1 of the seeded enterprise. The section is 1 for centre 1
// and 0 otherwise, matching the seeded sections. The sub-performance code is packed as vykon*10000
// + podvykon*100 + druh, so rec(1, 9, 1, 111, 1, 0, 101, 7) stores record 9 with Podvykon 1110101
// and 7 m3 of assortment 101.
QString rec(int centre, int zaznam, int druh, int vykon, int podvykon, int manipulace, int sortiment, double m3)
{
    return QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, "
                          "Vykon, Podvykon, ID_Manipulace, Sortiment, Mnozstvi) values (1,1,%1,%2,1,%3,%4,%5,%6,%7,%8,%9);")
        .arg(centre)
        .arg(centre == 1 ? 1 : 0)
        .arg(zaznam)
        .arg(druh)
        .arg(vykon)
        .arg(vykon * 10000 + podvykon * 100 + druh)
        .arg(manipulace)
        .arg(sortiment)
        .arg(m3);
}

// Members are destroyed in reverse order, so the record editor goes before the document it was
// built on, and the application before the folders it was started in.
struct Editor {
    Folders folders;
    std::unique_ptr<Started> app;
    std::unique_ptr<ProductionDocument> document;
    std::unique_ptr<PerformanceRecord> record;

    // The seed and any extra rows go in before OpenData. The centre is located before the document
    // fills its data set, and the record editor is built last on the filled document. Centre 2 is
    // the one with the expedition warehouse.
    explicit Editor(const QString& records = {}, int centre = 1)
    {
        app = std::make_unique<Started>(folders.paths());
        db().exec(QString::fromUtf8(kEnterprise) + records);
        EXPECT_TRUE(global().services().maintenance.OpenData());
        EXPECT_TRUE(global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {centre}));
        document = std::make_unique<ProductionDocument>(global());
        document->NaplnDataSet();
        record = std::make_unique<PerformanceRecord>(global(), *document);
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    // Rows written by the editor are read back from VyrListDetPrac through this connection, and
    // CodeChoice reads its code list here.
    Database& cis() const { return global().FDConnectionCiselnik; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }
    DataSet& records() const { return document->records; }
    // Makes the record numbered zaznam current; column "34" holds the record number.
    void on(int zaznam) const { EXPECT_TRUE(records().locate(QStringLiteral("34"), {zaznam})); }
    // Snapshot of all working rows ordered by record number: number, movement kind, "72",
    // assortment, m3 and prm, e.g. "9|1|0|101|8|12.9". It is compared before and after an
    // operation to prove that a cancel or a refusal wrote nothing.
    QStringList working() const
    {
        return rowTexts(cis(), QStringLiteral("select \"34\", \"33\", \"72\", \"71\", \"62\", \"63\" from VyrListDetPrac "
                                              "order by \"34\""));
    }
};

} // namespace

// Centre 2 never shows the locality panel, only movement 2 shows a target, and movements 4 and 5
// show the manipulation panel instead of the quantity panel.
TEST(Performance, PanelsFollowTheMovementKind)
{
    struct Case {
        int centre;
        int pohyb;
        bool locality, target, quantity, manipulation;
    };
    const Case cases[] = {
        {1, 1, true, false, true, false},  {1, 2, true, true, true, false},  {1, 4, true, false, false, true},
        {1, 5, true, false, false, true},  {1, 13, true, false, true, false}, {2, 4, false, false, false, true},
        {2, 14, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("centre %1, movement %2").arg(c.centre).arg(c.pohyb).toStdString());
        // A fresh editor per case, so no record from an earlier case is open.
        Editor e({}, c.centre);
        // As the other tests use it, begin(true) starts a new record and begin(false) edits the
        // current one.
        ASSERT_TRUE(e.record->begin(true));
        // The kind is set straight in the data set, which NastavPanely then reads.
        e.records().setValue(QStringLiteral("33"), c.pohyb);
        const PerformanceRecord::Panels p = e.record->NastavPanely();
        EXPECT_EQ(p.locality, c.locality);
        EXPECT_EQ(p.target, c.target);
        EXPECT_EQ(p.quantity, c.quantity);
        EXPECT_EQ(p.manipulation, c.manipulation);
    }
}

TEST(Performance, CodeChoiceCascades)
{
    Editor e;
    struct Case {
        const char* name;
        bool expedition;
        QString pohyb, vykon, podvykon;
        // What is offered and chosen: movement kinds, performances of the
        // chosen kind, the chosen codes after OK.
        QList<qint64> pohyby, vykony;
        QString chosen;
    };
    // Outside an expedition warehouse kinds 1, 2, 4, 5, 13 and 14 are offered, in one only 4, 5,
    // 13 and 14. Kind 3 is not offered, so it falls back to the first kind 1, its first
    // performance 111 and sub-performance 1110101, dropping the given 131 and 1310103.
    const Case cases[] = {
        {"new record: the first of each", false, {}, {}, {}, {1, 2, 4, 5, 13, 14}, {111, 112, 124}, "1/111/1110101"},
        {"a kind not offered: the first", false, "3", "131", "1310103", {1, 2, 4, 5, 13, 14}, {111, 112, 124},
         "1/111/1110101"},
        {"skidding keeps its performance", false, "2", "122", "1220202", {1, 2, 4, 5, 13, 14}, {121, 122, 124},
         "2/122/1220202"},
        {"expedition warehouse, manipulation", true, "4", "134", {}, {4, 5, 13, 14}, {134}, "4/134/1340004"},
        {"expedition warehouse, own consumption", true, "13", {}, {}, {4, 5, 13, 14}, {141}, "13/141/1410313"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeChoice choice(e.cis(), c.expedition);
        choice.sPohyb = c.pohyb;
        choice.sVykon = c.vykon;
        choice.sPodvykon = c.podvykon;
        // Pohyby fills both lists from the current codes; Vybrane then writes the chosen rows back
        // into sPohyb, sVykon and sPodvykon.
        choice.Pohyby();
        QList<qint64> pohyby, vykony;
        for (const CodeChoice::Row& r : choice.pohyby())
            pohyby.append(r.code);
        for (const CodeChoice::Row& r : choice.vykony())
            vykony.append(r.code);
        EXPECT_EQ(pohyby, c.pohyby);
        EXPECT_EQ(vykony, c.vykony);
        choice.Vybrane();
        EXPECT_EQ(choice.sPohyb + QLatin1Char('/') + choice.sVykon + QLatin1Char('/') + choice.sPodvykon,
                  c.chosen);
    }

    // Changing the kind refills the lists; a performance still offered stays.
    CodeChoice choice(e.cis(), false);
    choice.sPohyb = QStringLiteral("1");
    choice.sVykon = QStringLiteral("124");
    choice.Pohyby();
    // Index 1 is the second offered kind, 2. Performance 124 is offered under both kinds 1 and 2,
    // so it is kept and its description filled.
    choice.selectPohyb(1);
    EXPECT_EQ(choice.sPohyb, QStringLiteral("2"));
    EXPECT_EQ(choice.sVykon, QStringLiteral("124"));
    EXPECT_FALSE(choice.vykonPopis.isEmpty());
}

TEST(Performance, PrmFollowsM3ThroughTheRfp)
{
    struct Case {
        QVariant m3;
        double rfp;
        QVariant prm;
    };
    // prm is m3 divided by the RFP, rounded to two decimals: 10 / 0.62 = 16.129… gives 16.13. An
    // RFP of zero or below, or a null m3, gives null, and 0 m3 gives 0. The inverse 16.13 * 0.62 =
    // 10.0006 comes back as exactly 10.0.
    const Case cases[] = {{10.0, 0.62, 16.13}, {10.0, 0.0, {}}, {10.0, -1.0, {}}, {{}, 0.62, {}}, {0.0, 0.5, 0.0}};
    for (const Case& c : cases)
        EXPECT_EQ(prmFromM3(c.m3, c.rfp), c.prm) << c.m3.toString().toStdString() << " / " << c.rfp;
    EXPECT_EQ(m3FromPrm(16.13, 0.62), QVariant(10.0));

    Editor e;
    ASSERT_TRUE(e.record->begin(true));
    e.records().setValue(QStringLiteral("62"), 10);
    // Choosing an assortment recomputes prm from the m3 already in "62". Switching to 102, which
    // has no RFP, clears prm but keeps m3 and leaves a note in prmNote.
    e.record->setSortiment(101);
    EXPECT_EQ(e.records().value(QStringLiteral("63")).toDouble(), 16.13);
    e.record->setSortiment(102);
    EXPECT_TRUE(e.records().value(QStringLiteral("63")).isNull());
    EXPECT_EQ(e.records().value(QStringLiteral("62")).toDouble(), 10.0);
    EXPECT_FALSE(e.record->prmNote().isEmpty());
}

TEST(Performance, ManipulationRoundTrip)
{
    // Manipulations 1 and 3 exist; a felling is record 9.
    Editor e(rec(1, 1, 4, 126, 0, 1, 101, 5) + rec(1, 2, 5, 126, 0, 1, 103, 5) + rec(1, 5, 4, 126, 0, 3, 101, 2)
             + rec(1, 9, 1, 111, 1, 0, 101, 7));
    ASSERT_TRUE(e.record->begin(true));
    e.records().setValue(QStringLiteral("33"), 4);
    e.records().setValue(QStringLiteral("51"), 126);
    e.records().setValue(QStringLiteral("52"), 0);
    // With manipulations 1 and 3 in use, NastavPanely gives the new kind-4 record manipulation 2
    // in "72" and number 10, one above the highest record 9.
    e.record->NastavPanely();
    EXPECT_EQ(e.records().value(QStringLiteral("72")).toInt(), 2);
    const int number = e.records().value(QStringLiteral("34")).toInt();
    EXPECT_EQ(number, 10);
    e.record->setIssueSortiment(101);
    e.record->setIssueM3(20.0);
    // The issue's prm is 20 / 0.62 = 32.258…, rounded to 32.26.
    EXPECT_EQ(e.record->issue.prm.toDouble(), 32.26);
    // Each receipt is added by setting an assortment at index receipts.size(), one past the end,
    // and then the m3 of the new last receipt. The third receipt has 0 m3 and is not written: only
    // numbers 10 to 12 appear, with prm 12 / 0.5 = 24 and 8 / 0.62 = 12.9.
    for (const auto& [kod, m3] : {std::pair{103, 12.0}, std::pair{101, 8.0}, std::pair{103, 0.0}}) {
        e.record->setReceiptSortiment(int(e.record->receipts.size()), kod);
        e.record->setReceiptM3(int(e.record->receipts.size()) - 1, m3);
    }
    ASSERT_TRUE(e.record->write()) << e.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rowTexts(e.cis(), QStringLiteral("select \"34\", \"33\", \"71\", \"62\", \"63\" from VyrListDetPrac "
                                               "where \"72\"=2 order by \"34\"")),
              (QStringList{QStringLiteral("10|4|101|20|32.26"), QStringLiteral("11|5|103|12|24"),
                           QStringLiteral("12|5|101|8|12.9")}));

    // Opened again on a receipt: the same manipulation; the issue takes the
    // receipt's number and the receipts follow the highest number.
    e.on(11);
    ASSERT_TRUE(e.record->begin(false));
    EXPECT_EQ(e.record->issue.kod.toInt(), 101);
    EXPECT_EQ(e.record->receipts.size(), 2);
    // Writing again renumbers the whole manipulation: number 10 disappears and its rows become 11
    // to 13.
    ASSERT_TRUE(e.record->write());
    EXPECT_EQ(rowTexts(e.cis(), QStringLiteral("select \"34\", \"33\" from VyrListDetPrac where \"72\"=2 order by \"34\"")),
              (QStringList{QStringLiteral("11|4"), QStringLiteral("12|5"), QStringLiteral("13|5")}));
    // The other manipulations and the felling are untouched.
    EXPECT_EQ(rowTexts(e.cis(), QStringLiteral("select \"34\" from VyrListDetPrac where \"72\"<>2 order by \"34\"")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("9")}));
}

// Each case spoils one field of an otherwise valid new felling (kind 1, performance 111,
// sub-performance 1, assortment 101, 4 m3, locality 1 of type 1). Write throws the message instead
// of showing it, the record stays in editing, and after cancel the working rows equal the
// snapshot.
TEST(Performance, RefusedRecordStaysInTheEditorAndWritesNothing)
{
    struct Case {
        const char* name;
        std::function<void(Editor&)> change;
        const char* message;
    };
    // Number 9 collides with the seeded record, and locality 2 is the 'OM' one whose Lokalita type
    // is 2. Stand 999999 is not in LhpEtaz, which holds only 10. The tab message names record 10,
    // the number the new record gets after 9.
    const Case cases[] = {
        {"a number in use", [](Editor& e) { e.records().setValue(QStringLiteral("34"), 9); }, "Duplicitní číslo záznamu"},
        {"a code not in the code list",
         [](Editor& e) { e.records().setValue(QStringLiteral("52"), 77); },
         "Kombinace druhu pohybu 1, výkonu 111 a podvýkonu 77 není v číselníku."},
        {"negative m3", [](Editor& e) { e.records().setValue(QStringLiteral("62"), -3); }, "Množství nesmí být záporné."},
        {"an assortment not in the price list",
         [](Editor& e) { e.records().setValue(QStringLiteral("71"), 555); }, "Sortiment 555 není v ceníku."},
        {"a felling on a landing",
         [](Editor& e) { e.records().setValue(QStringLiteral("ID_Lokalita"), 2); },
         "Lokalita 2 je typu 2, tento záznam potřebuje typ 1."},
        {"a tab in the description",
         [](Editor& e) { e.records().setValue(QStringLiteral("98"), QStringLiteral("těžba\tsmrk")); },
         "Záznam 10: sloupec 98 (Popis) obsahuje řídicí znak (tabulátor, konec řádku apod.), který by rozdělil "
         "textovou kopii dokladu; odstraňte ho."},
        {"m3 beyond the bound", [](Editor& e) { e.records().setValue(QStringLiteral("62"), 1e308); },
         "Sloupec 62 (Množství m3) obsahuje „1e+308“; povolené je číslo od 0 do 100000."},
        {"a stand not in the plan", [](Editor& e) { e.records().setValue(QStringLiteral("ID_Etaz"), 999999); },
         "Porost 999999 (sloupec ID_Etaz) není v datech LHP."},
        {"a way of execution not in the code list",
         [](Editor& e) { e.records().setValue(QStringLiteral("ZpusobProvedeni"), 2); },
         "Způsob provedení 2 není v číselníku."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor e(rec(1, 9, 1, 111, 1, 0, 101, 7));
        const QStringList before = e.working();
        ASSERT_TRUE(e.record->begin(true));
        for (const auto& [column, value] :
             {std::pair{"33", QVariant(1)}, {"51", 111}, {"52", 1}, {"71", 101}, {"62", 4}, {"ID_Lokalita", 1}})
            e.records().setValue(QLatin1String(column), value);
        c.change(e);
        // thrownMessage runs write and returns the text of what it throws.
        EXPECT_EQ(thrownMessage([&] { e.record->write(); }), QString::fromUtf8(c.message));
        EXPECT_TRUE(e.dialogs().messages.isEmpty());
        EXPECT_TRUE(e.records().isEditing());
        e.record->cancel();
        EXPECT_EQ(e.working(), before);
    }
}

// Cancelling a new record, or an edit of record 9 even after m3Changed, writes nothing. Writing
// the edit stores 8 m3 and prm 8 / 0.62 = 12.903…, kept as 12.9.
TEST(Performance, OkWritesTheRowAndZpetLeavesTheList)
{
    Editor e(rec(1, 9, 1, 111, 1, 0, 101, 7));
    const QStringList before = e.working();
    ASSERT_TRUE(e.record->begin(true));
    e.record->cancel();
    EXPECT_EQ(e.working(), before);

    e.on(9);
    ASSERT_TRUE(e.record->begin(false));
    e.records().setValue(QStringLiteral("62"), 8);
    // m3Changed is called as the form would call it after the quantity changes.
    e.record->m3Changed();
    e.record->cancel();
    EXPECT_EQ(e.working(), before);

    ASSERT_TRUE(e.record->begin(false));
    e.records().setValue(QStringLiteral("62"), 8);
    e.record->m3Changed();
    ASSERT_TRUE(e.record->write());
    EXPECT_EQ(e.working(), QStringList{QStringLiteral("9|1|0|101|8|12.9")});
}

TEST(Performance, ExpeditionWarehouseRecordHasTheWarehouseAndNoLocality)
{
    Editor e({}, 2);
    // Centre 2 has expedition warehouse 91200000, so begin fills expeditionWarehouse with it.
    ASSERT_TRUE(e.record->begin(true));
    EXPECT_EQ(e.record->expeditionWarehouse.toLongLong(), 91200000);
    e.record->setCodes(QStringLiteral("13"), QStringLiteral("141"), QStringLiteral("1410313"));
    // setCodes takes sub-performance 3 from 1410313 = 141 * 10000 + 3 * 100 + 13.
    EXPECT_EQ(e.records().value(QStringLiteral("52")).toInt(), 3);
    // The locality and the value in "61" set here are not kept: the written row has no locality,
    // stand 0 and zeros in "40" and "61".
    e.records().setValue(QStringLiteral("ID_Lokalita"), 1);
    e.records().setValue(QStringLiteral("61"), 2.5);
    e.record->setSortiment(101);
    e.records().setValue(QStringLiteral("62"), 1);
    ASSERT_TRUE(e.record->write()) << e.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rowTexts(e.cis(), QStringLiteral("select \"26\", ID_Lokalita, ID_Etaz, \"40\", \"61\", Podvykon "
                                               "from VyrListDetPrac")),
              QStringList{QStringLiteral("91200000|NULL|0|0|0|1410313")});
}

// 0 means any type. The target type depends only on the sub-performance, so sub-performance 1
// gives target 5 under kinds 2 and 13 alike. A null kind and sub-performance give 0 both ways.
TEST(Performance, LocalityTypesOffered)
{
    struct Case {
        QVariant pohyb, podvykon;
        int source, target; // 0: every type
    };
    const Case cases[] = {
        {1, 5, 1, 0}, {2, 1, 1, 5}, {2, 2, 5, 2}, {2, 3, 1, 2}, {2, 9, 0, 0}, {13, 1, 0, 5}, {{}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sourceLocalityType(c.pohyb, c.podvykon), c.source)
            << c.pohyb.toString().toStdString() << "/" << c.podvykon.toString().toStdString();
        EXPECT_EQ(targetLocalityType(c.podvykon), c.target);
    }
}
