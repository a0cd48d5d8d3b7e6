/*
 * Tests the delivery-note screen logic against a seeded enterprise. Each test writes kEnterprise
 * plus notes and lines, built as SQL text by note() and line(). Notes then starts the application,
 * opens the data, places the cursors and loads the chosen note into the working tables of the
 * code-list connection. Each test acts through DeliveryNote, DeliveryLine, NoteInvoice or
 * DocumentRegister and reads rows back with rowTexts, count or scalar. Refusals are checked by
 * their exact thrown text and by snapshots of the documents and working tables taken before the
 * act, which must compare equal afterwards; dialog answers are queued on the scripted dialogs
 * before the call that consumes them.
 */
#include "app/deliveryline.h"
#include "app/deliverynote.h"
#include "app/documentregister.h"
#include "app/noteinvoice.h"
#include "app/services.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Plant 1: centre 1 a forest district with section 1 and its landing 2;
// centre 2 an expedition warehouse. A customer, a supplier with an
// external locality, and invoice 5.
const char* const kEnterprise = R"(
update Podnik set Cislo=7;
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES'),(23456789,'Dřevo Kolář');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,2,0);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5,23456789,1,'P');
insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Odberatel) values (1,5,2024001,45678901);
)";

// A note of section 1/1/1 (or of the expedition centre when centre is 2).
QString note(int number, int druh, int vykon, const char* supplier, const char* customer, const char* stamp = nullptr,
             int oprava = 0, const char* faktura = "NULL", int centre = 1)
{
    // Builds one DodaciList insert for enterprise 1, plant 1. The section is 1 on centre 1 and 0
    // otherwise, matching the Usek rows of kEnterprise. The number fills both ID_Doklad and Davka;
    // year 2024, month 6 and DPH 1 are fixed. For kind 10 the supplier goes to ID_ExterniSklad and
    // Dodavatel_ID_Sklad is NULL; every other kind does the reverse. Supplier, customer and
    // invoice are pasted in as SQL text, so callers pass "NULL" as a string. Each arg call fills
    // the lowest markers left, so the three-argument call takes %6 to %8 and the last call takes
    // %10 and %11.
    return QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, "
                          "DruhPohybu, Vykon, Rok, Mesic, Dodavatel_ID_Sklad, ID_ExterniSklad, Odberatel_ID_Sklad, "
                          "Oprava, ID_Faktura, DPH, Razitko) values (1,1,%1,%2,%3,%3,%4,%5,2024,6,%6,%7,%8,%9,%10,1,%11);")
        .arg(centre)
        .arg(centre == 1 ? 1 : 0)
        .arg(number)
        .arg(druh)
        .arg(vykon)
        .arg(druh == 10 ? QStringLiteral("NULL") : QLatin1String(supplier),
             druh == 10 ? QLatin1String(supplier) : QStringLiteral("NULL"), QLatin1String(customer))
        .arg(oprava)
        .arg(QLatin1String(faktura), stamp ? QStringLiteral("'%1'").arg(QLatin1String(stamp)) : QStringLiteral("NULL"));
}

// Builds one Dodavka insert with moisture 2, choosing the section by centre as note() does. The
// prm quantity is always m3 × 1.6: 5 m3 gives 8 prm and 12.35 m3 gives 19.76, the sums the
// correction test reads back. The price is pasted as SQL text, so "NULL" stores a line without a
// price.
QString line(int number, int id, int sortiment, double m3, const char* price = "1200", int centre = 1)
{
    return QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                          "Vlhkost, Sortiment, Mnozstvi, MnozstviPrm, CenaF) values (1,1,%1,%2,%3,%4,2,%5,%6,%7,%8);")
        .arg(centre)
        .arg(centre == 1 ? 1 : 0)
        .arg(number)
        .arg(id)
        .arg(sortiment)
        .arg(m3)
        .arg(m3 * 1.6)
        .arg(QLatin1String(price));
}

// A non-null Razitko is what the tests read as confirmed: "Razitko is not null" gives 1 after a
// confirmed save. Passing this value to note() seeds a note that is already confirmed.
const char* const kStamp = "2024-06-30 10:00:00";

// Fixture owning fresh folders, one started application and one DeliveryNote. Members are
// destroyed in reverse order of declaration, so the note goes before the application and the
// application before the folders it was started on.
struct Notes {
    Folders folders;
    std::unique_ptr<Started> app;
    std::unique_ptr<DeliveryNote> note;

    // more is appended to kEnterprise and run in the same exec. When onNote is positive, it is the
    // ID_Doklad the cursor moves to before loading. centre picks the Stredisko row that is located
    // before the note is built.
    explicit Notes(const QString& more = {}, int onNote = 0, int centre = 1)
    {
        app = std::make_unique<Started>(folders.paths());
        // Seeding comes first, because the locate calls below look for rows inserted by this exec.
        db().exec(QString::fromUtf8(kEnterprise) + more);
        EXPECT_TRUE(global().services().maintenance.OpenData());
        // DeliveryNote is constructed only after this locate. The centre-2 cases depend on that:
        // Podvykon 2, and the supplier checked against 91200000, the ES of centre 2.
        EXPECT_TRUE(global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {centre}));
        note = std::make_unique<DeliveryNote>(global());
        // With onNote 0, the default, the cursor stays wherever OpenData left it.
        // NewNoteClosedWithoutSavingLeavesNoRow relies on this and loads again after creating a
        // note itself.
        if (onNote > 0) {
            EXPECT_TRUE(global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {onNote}));
        }
        // Loading runs last, once the cursor is on the note. It fills DodListHlavPrac and
        // DodListDodPrac in the code-list database, which LoadingComputesTheLineTotals reads
        // straight after construction.
        note->NaplnDodList();
    }
    TFGlobal& global() const { return *app->global; }
    // The documents, their lines and the Stav stock rows are read through this connection. The
    // working tables the screen edits are read through cis.
    Database& db() const { return global().FDConnectionKmenak; }
    Database& cis() const { return global().FDConnectionCiselnik; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }
    QStringList documents() const
    {
        // Snapshot of every stored note and line, ordered by their keys. Two snapshots compare
        // equal only when nothing in either table was written between them.
        return rowTexts(db(), QStringLiteral("select * from DodaciList order by ID_Stredisko, ID_Doklad"))
               + rowTexts(db(), QStringLiteral("select * from Dodavka order by ID_Stredisko, ID_Doklad, ID_Dodavka"));
    }
    QStringList working() const
    {
        // Snapshot of the working header and lines. Lines are ordered by rowid rather than
        // Id_Dodavka, because some cases rewrite Id_Dodavka itself; one sets it to 1 on every
        // line.
        return rowTexts(cis(), QStringLiteral("select * from DodListHlavPrac"))
               + rowTexts(cis(), QStringLiteral("select * from DodListDodPrac order by rowid"));
    }
};

} // namespace

// Table-driven: each case seeds one note with a given kind, stamp and correction state.
// NastavOvladani then builds the controls, and the test checks visibility, enabling, and that
// every disabled control carries a hint while an enabled one carries none.
TEST(Delivery, ControlsFollowTheKindAndState)
{
    // The acceptance is offered only where it will be taken, its hint
    // saying why not (a part of it given here).
    struct Case {
        const char* name;
        QString sql;
        int centre;
        // confirm is expected for save, confirm and the radios alike. lines covers both the line
        // navigator and the line editor. invoiceVisible covers the invoice and the VAT controls.
        bool confirm, correct, lines, invoiceVisible, invoiceEnabled, supplier, customer, acceptance;
        // A fragment the acceptance hint must contain, whether acceptance is on or off.
        const char* hint;
    };
    // An open haulage, kind 3 with performance 131, from locality 2 to customer 45678901. The
    // cases below add a stamp, a correction state or another customer.
    const QString haulage = note(1, 3, 131, "2", "45678901");
    // One 5 m3 line at 1200, shared by the stamped cases.
    const QString stampedLine = line(1, 1, 101, 5);
    // The invoice controls hide for a purchase and for haulage to 91200000, the expedition
    // warehouse. The supplier hides only on the expedition centre's own note, and the customer
    // only on a purchase. Acceptance is on only for a stamped haulage or sale with lines;
    // superseded and correction notes have it off.
    const Case cases[] = {
        {"open haulage to a customer", haulage + line(1, 1, 101, 5), 1, true, false, true, true, true, true, true, false,
         "nejdřív zapište a potvrďte"},
        {"open haulage without lines", haulage, 1, true, false, true, true, false, true, true, false,
         "nejdřív zapište a potvrďte"},
        {"stamped haulage", note(1, 3, 131, "2", "45678901", kStamp) + stampedLine, 1, false, true, false, true, true,
         true, true, true, "Zapsat přijaté množství"},
        {"stamped haulage without lines", note(1, 3, 131, "2", "45678901", kStamp), 1, false, false, false, true, false,
         true, true, false, "nemá žádný řádek"},
        {"superseded", note(1, 3, 131, "2", "45678901", kStamp, -1) + stampedLine, 1, false, false, false, true, false,
         true, true, false, "nahrazený opravou"},
        {"correction", note(1, 3, 131, "2", "45678901", kStamp, 1) + stampedLine, 1, false, false, false, true, false,
         true, true, false, "Opravný dodací list"},
        {"haulage to an expedition warehouse", note(1, 3, 131, "2", "91200000") + line(1, 1, 101, 5), 1, true, false,
         true, false, true, true, true, false, "nejdřív zapište a potvrďte"},
        {"sale", note(1, 11, 141, "1", "45678901") + line(1, 1, 101, 5), 1, true, false, true, true, true, true, true,
         false, "nejdřív zapište a potvrďte"},
        {"stamped sale", note(1, 11, 141, "1", "45678901", kStamp) + stampedLine, 1, false, true, false, true, true,
         true, true, true, "Zapsat přijaté množství"},
        {"purchase", note(1, 10, 142, "5", "NULL") + line(1, 1, 101, 5), 1, true, false, true, false, true, true, false,
         false, "Nákup"},
        {"stamped purchase", note(1, 10, 142, "5", "NULL", kStamp) + stampedLine, 1, false, true, false, false, true,
         true, false, false, "Nákup"},
        {"haulage of the expedition centre",
         note(1, 3, 131, "91200000", "45678901", nullptr, 0, "NULL", 2) + line(1, 1, 101, 5, "1200", 2), 2, true, false,
         true, true, true, false, true, false, "nejdřív zapište a potvrďte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture per case, so no state carries over from one case to the next.
        Notes n(c.sql, 1, c.centre);
        const DeliveryNote::Controls k = n.note->NastavOvladani();
        // A stamped note is saved by nothing but its correction.
        EXPECT_EQ(k.save, c.confirm);
        // The confirm button and the save button are both expected to equal the open state, so a
        // stamped note offers neither.
        EXPECT_EQ(k.confirm, c.confirm);
        // What is off says why.
        for (const auto& [enabled, hint] : {std::pair{k.save, k.saveHint}, {k.confirm, k.confirmHint},
                                            {k.correct, k.correctHint}, {k.lineEditorOk, k.lineEditorOkHint},
                                            {k.choosersOk, k.choosersOkHint}, {k.invoiceEnabled, k.invoiceHint},
                                            {k.vatEnabled, k.vatHint}, {k.radios, k.radiosHint},
                                            {k.acceptanceOk, k.acceptanceOkHint}})
            EXPECT_EQ(hint.isEmpty(), enabled) << hint.toStdString();
        EXPECT_EQ(k.correct, c.correct);
        EXPECT_EQ(k.lineNavigator, c.lines);
        EXPECT_EQ(k.lineEditorOk, c.lines);
        EXPECT_EQ(k.invoiceVisible, c.invoiceVisible);
        EXPECT_EQ(k.vatVisible, c.invoiceVisible);
        EXPECT_EQ(k.invoiceEnabled, c.invoiceEnabled);
        EXPECT_EQ(k.supplierVisible, c.supplier);
        EXPECT_EQ(k.customerVisible, c.customer);
        EXPECT_EQ(k.acceptance, c.acceptance);
        EXPECT_TRUE(k.acceptanceHint.contains(QString::fromUtf8(c.hint))) << k.acceptanceHint.toStdString();
        // The radios follow the stamp.
        EXPECT_EQ(k.radios, c.confirm);
    }
}

// The kind radios: the movement kind and its performance; a supplier that
// meant another kind of place goes, an expedition centre's own warehouse
// comes back; a stamped note keeps its kind.
TEST(Delivery, KindChoiceSetsMovementPerformanceAndSupplier)
{
    struct Case {
        const char* name;
        QString sql;
        int centre;
        // Radio clicks, applied in order; the header is read after the last one.
        QList<NoteKind> clicks;
        // Whether setKind accepts every click. Only the stamped case refuses them, and no case
        // mixes accepted and refused clicks.
        bool taken;
        // Columns 20, 36 and 29 of the working header hold the same values note() stores as
        // DruhPohybu, Vykon and the supplier; the stamped case reads back 3, 131 and 2 unchanged.
        QString header; // "20|36|29" afterwards
    };
    // Sale keeps supplier locality 2 and takes 11/141. A purchase drops it to NULL, and a purchase
    // turned back into haulage keeps NULL. Performance 132 survives a trip through sale. The
    // expedition centre gets 91200000 back after a purchase.
    const Case cases[] = {
        {"haulage to sale", note(1, 3, 131, "2", "45678901"), 1, {NoteKind::Sale}, true, "11|141|2"},
        {"haulage to purchase", note(1, 3, 131, "2", "45678901"), 1, {NoteKind::Purchase}, true, "10|142|NULL"},
        {"purchase to haulage", note(1, 10, 142, "5", "NULL"), 1, {NoteKind::Haulage}, true, "3|131|NULL"},
        {"contracted haulage keeps its means", note(1, 3, 132, "2", "45678901"), 1,
         {NoteKind::Sale, NoteKind::Haulage}, true, "3|132|2"},
        {"expedition centre back from a purchase", note(1, 3, 131, "91200000", "45678901", nullptr, 0, "NULL", 2), 2,
         {NoteKind::Purchase, NoteKind::Haulage}, true, "3|131|91200000"},
        {"stamped", note(1, 3, 131, "2", "45678901", kStamp), 1, {NoteKind::Sale}, false, "3|131|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes n(c.sql, 1, c.centre);
        int changes = 0;
        // Counts controlsChanged firings for as long as counted lives, which is the current loop
        // iteration.
        const Subscription counted = n.note->controlsChanged.subscribe([&changes] { ++changes; });
        for (const NoteKind kind : c.clicks)
            EXPECT_EQ(n.note->setKind(kind), c.taken);
        EXPECT_EQ(rowTexts(n.cis(), QStringLiteral("select \"20\", \"36\", \"29\" from DodListHlavPrac")),
                  QStringList{c.header});
        // Exactly one change per accepted click; none when the clicks are refused.
        EXPECT_EQ(changes, c.taken ? c.clicks.size() : 0);
        // After setKind, accepted or refused, the header dataset is no longer in edit mode.
        EXPECT_FALSE(n.note->header.isEditing());
    }
}

// A purchase written on the note: stored with its external locality, it
// adds to the stock there, which the register lists for that locality.
TEST(Delivery, PurchaseReachesTheStockOfTheSuppliersLocality)
{
    // Starts from an open haulage without a customer and turns it into a purchase through the kind
    // radios.
    Notes n(note(1, 3, 131, "2", "NULL"), 1);
    ASSERT_TRUE(n.note->setKind(NoteKind::Purchase));
    EXPECT_FALSE(n.note->NastavOvladani().customerVisible);
    EXPECT_FALSE(n.note->NastavOvladani().invoiceVisible);
    // 5 is the Lokalita_Ext row of supplier 23456789 in kEnterprise.
    ASSERT_TRUE(n.note->chooseSupplier(5));
    // The second argument carries one working line: 4.5 m3 of assortment 101 at 900.
    n.note->fillWorking({}, {{{QStringLiteral("ID_Dodavka"), 1}, {QStringLiteral("Sortiment"), 101},
                              {QStringLiteral("Mnozstvi"), 4.5}, {QStringLiteral("CenaF"), 900}}});
    // Passing true saves and confirms in one call; Confirmed is the result of that path.
    ASSERT_EQ(n.note->ZapisDodList(true), SaveResult::Confirmed);
    EXPECT_TRUE(n.dialogs().messages.isEmpty()) << n.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    // Stored as kind 10 with performance 142. The external locality is kept in ID_ExterniSklad and
    // Dodavatel_ID_Sklad stays NULL.
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select DruhPohybu, Vykon, Dodavatel_ID_Sklad, ID_ExterniSklad, "
                                              "Razitko is not null from DodaciList")),
              QStringList{QStringLiteral("10|142|NULL|5|1")});
    // The stock row is keyed by the external locality, with the purchase's performance and kind.
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select ID_Lokalita_Ext, Vykon, DruhPohybu, Sortiment, Mnozstvi from Stav "
                                              "where ID_Lokalita_Ext is not null")),
              QStringList{QStringLiteral("5|142|10|101|4.5")});

    DocumentRegister reg(n.global());
    reg.open();
    // The register query is read only after FDTLokalitaExt has moved to locality 5, and it must
    // then hold exactly that locality's one stock row.
    ASSERT_TRUE(n.global().FDTLokalitaExt.locate(QStringLiteral("ID_Lokalita"), {5}));
    ASSERT_EQ(reg.FDQLokalitaExtStav.recordCount(), 1);
    EXPECT_EQ(reg.FDQLokalitaExtStav.rowValue(0, reg.FDQLokalitaExtStav.fieldIndex(QStringLiteral("Sortiment"))).toInt(),
              101);
    EXPECT_DOUBLE_EQ(
        reg.FDQLokalitaExtStav.rowValue(0, reg.FDQLokalitaExtStav.fieldIndex(QStringLiteral("Množství"))).toDouble(), 4.5);
}

// A sale written on the note: stored as a sale from any locality of the
// section, it moves no stock and is invoiced once confirmed.
TEST(Delivery, SaleIsStoredAsASaleAndInvoicedOnceConfirmed)
{
    Notes n(note(1, 3, 131, "2", "NULL"), 1);
    ASSERT_TRUE(n.note->setKind(NoteKind::Sale));
    // A sale has no supplier type. The haulage in CustomerChoice has type 2.
    EXPECT_EQ(n.note->supplierType(), std::nullopt);
    EXPECT_TRUE(n.note->sale());
    // Locality 1 of section 1/1/1 is accepted as the supplier of a sale.
    ASSERT_TRUE(n.note->chooseSupplier(1));
    ASSERT_TRUE(n.note->chooseCustomer(45678901));
    n.note->fillWorking({}, {{{QStringLiteral("ID_Dodavka"), 1}, {QStringLiteral("Sortiment"), 101},
                              {QStringLiteral("Mnozstvi"), 3}, {QStringLiteral("CenaF"), 1500}}});
    ASSERT_EQ(n.note->ZapisDodList(true), SaveResult::Confirmed);
    EXPECT_TRUE(n.dialogs().messages.isEmpty()) << n.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select DruhPohybu, Vykon, Dodavatel_ID_Sklad, Odberatel_ID_Sklad from "
                                              "DodaciList")),
              QStringList{QStringLiteral("11|141|1|45678901")});
    // A sale adds no Stav row with a non-zero performance.
    EXPECT_EQ(count(n.db(), QStringLiteral("Stav where Vykon<>0")), 0);

    // Once the sale is confirmed, the invoice is visible and enabled, while the kind radios are
    // off.
    const DeliveryNote::Controls k = n.note->NastavOvladani();
    EXPECT_TRUE(k.invoiceVisible && k.invoiceEnabled);
    EXPECT_FALSE(k.radios);
    NoteInvoice invoice(n.global(), *n.note);
    // NoteInvoice works on the note currently loaded; mayLink is checked before link is called.
    ASSERT_TRUE(invoice.open());
    EXPECT_TRUE(invoice.mayLink());
    // kEnterprise already holds invoice 5, so the note ends up linked to 6.
    ASSERT_TRUE(invoice.link({{NoteInvoice::Date::Vystaveno, QDate(2024, 6, 30)}}));
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select ID_Faktura from DodaciList")), QStringList{QStringLiteral("6")});
}

TEST(Delivery, LoadingComputesTheLineTotals)
{
    // Two lines: 10.5 m3 at 1200, and 3 m3 with no price.
    Notes n(note(1, 10, 142, "5", "NULL") + line(1, 1, 101, 10.5) + line(1, 2, 102, 3, "NULL"), 1);
    // The header reads year 2024, month 6, and 7 from the Podnik Cislo set in kEnterprise. It also
    // holds 5, the purchase's external locality; note 1; kind 10; 0 in customer column 15 for the
    // NULL customer; DPH 1; and no invoice.
    EXPECT_EQ(rowTexts(n.cis(), QStringLiteral("select \"7\", \"8\", \"10\", \"29\", \"18\", \"20\", \"15\", DPH, "
                                               "ID_Faktura from DodListHlavPrac")),
              QStringList{QStringLiteral("2024|6|7|5|1|10|0|1|NULL")});
    // Each line total is m3 × price, so 10.5 × 1200 = 12600. A line without a price gets a NULL
    // total, not 0. Column 53 carries the moisture text for Vlhkost 2.
    EXPECT_EQ(rowTexts(n.cis(), QStringLiteral("select \"53\", \"54\", \"56\", \"59\" from DodListDodPrac order by rowid")),
              (QStringList{QStringLiteral("Syrové|101|10.5|12600"), QStringLiteral("Syrové|102|3|NULL")}));
}

TEST(Delivery, SavingWritesTheNoteAsItsKindStoresIt)
{
    // A purchase keeps its external locality apart; a note of the
    // expedition centre is the second sub-performance.
    Notes n(note(1, 10, 142, "5", "NULL") + line(1, 1, 101, 4), 1);
    // The purchase is stored with Podvykon 1 and its external locality in its own column.
    ASSERT_EQ(n.note->ZapisDodList(true), SaveResult::Confirmed);
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select Dodavatel_ID_Sklad, ID_ExterniSklad, Podvykon, DPH, "
                                              "Razitko is not null from DodaciList")),
              QStringList{QStringLiteral("NULL|5|1|1|1")});

    // The same haulage under centre 2, saved without confirmation, is stored with Podvykon 2.
    Notes es(note(1, 3, 131, "91200000", "45678901", nullptr, 0, "NULL", 2) + line(1, 1, 101, 5, "1200", 2), 1, 2);
    ASSERT_EQ(es.note->ZapisDodList(false), SaveResult::Saved);
    EXPECT_EQ(es.db().scalar(QStringLiteral("select Podvykon from DodaciList")).toInt(), 2);

    // Saved without lines: the stored lines go.
    Notes empty(note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 5), 1);
    // Clearing the working lines before the save stands for a note whose lines were all removed.
    empty.cis().exec(QStringLiteral("delete from DodListDodPrac"));
    ASSERT_EQ(empty.note->ZapisDodList(false), SaveResult::Saved);
    // Saving then deletes the line already stored in Dodavka.
    EXPECT_EQ(count(empty.db(), QStringLiteral("Dodavka")), 0);
}

TEST(Delivery, StockRebuildFailingAfterTheCommitIsAWarningAndTheNoteStands)
{
    // The check constraint added below rejects any Stav row with a quantity, so the stock rebuild
    // after the commit must fail.
    Notes n(note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 4), 1);
    // Nothing is in stock before the rebuild; nothing can be added.
    n.db().exec(QStringLiteral(
        "alter table Stav add column Plny integer constraint plny_disk check (Mnozstvi is null)"));
    // The save still reports Confirmed, because the note was committed before the rebuild failed.
    ASSERT_EQ(n.note->ZapisDodList(true), SaveResult::Confirmed);
    // Exactly one message: the warning, starting with the note key 1/1/1/1 and followed by the
    // rebuild error.
    ASSERT_EQ(n.dialogs().messages.size(), 1);
    EXPECT_TRUE(n.dialogs().messages.first().startsWith(
        QStringLiteral("Dodací list 1/1/1/1 je zapsán a potvrzen; znovu ho nezapisujte.\nPotom se nepodařilo "
                       "přepočítat stav zásob: ")))
        << n.dialogs().messages.first().toStdString();
    // The note, its stamp and its one line are all stored despite the failure.
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select ID_Doklad, Razitko is not null, (select count(*) from Dodavka) "
                                              "from DodaciList")),
              QStringList{QStringLiteral("1|1|1")});
    // Confirm is off afterwards, as on any stamped note.
    EXPECT_FALSE(n.note->NastavOvladani().confirm);
}

TEST(Delivery, RefusedSaveLeavesDatabaseAndWorkingTables)
{
    struct Case {
        const char* name;
        QString sql;
        const char* change;
        const char* message;
        // Only the expedition-warehouse case runs under centre 2.
        int centre = 1;
        // A server's numeric column takes no text: there the change itself
        // is refused.
        bool textInANumber = false;
        QVariantList bound = {}; // for the change's parameters
    };
    // Infinity cannot be written as an SQL literal, so that case binds it as a parameter.
    const double infinity = std::numeric_limits<double>::infinity();
    const QString haulage = note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 5) + line(1, 2, 102, 3);
    // The messages show the bounds: quantities 0 to 100000 and prices 0 to 10000000. A negative
    // value has its own message instead of the range message. Lookups cover the customer,
    // assortment, moisture, movement kind, the performance of that kind and the supplier locality.
    const Case cases[] = {
        {"text in m3", haulage, "update DodListDodPrac set \"56\"='pět' where Id_Dodavka=2",
         "Řádek 2: sloupec 56 (Množství m3) obsahuje „pět“, což není číslo.", 1, true},
        {"text in a price", haulage, "update DodListDodPrac set \"58\"='1 200,-' where Id_Dodavka=1",
         "Řádek 1: sloupec 58 (Cena za m3) obsahuje „1 200,-“, což není číslo.", 1, true},
        {"a line number twice", haulage, "update DodListDodPrac set Id_Dodavka=1",
         "Číslo řádku 1 je v dodacím listu dvakrát; list se nezapsal."},
        {"a customer that does not exist", haulage, "update DodListHlavPrac set \"15\"=11111111",
         "Odběratel 11111111 (sloupec 15) v databázi není."},
        {"a purchase without a supplier", note(1, 10, 142, "5", "NULL") + line(1, 1, 101, 5),
         "update DodListHlavPrac set \"29\"=0",
         "Nákup nemá dodavatele: sloupec 29 (Sklad (lok.)) musí být lokalita externího dodavatele."},
        {"a month out of range", haulage, "update DodListHlavPrac set \"8\"=13", "Měsíc 13 není platný měsíc (1 až 12)."},
        {"huge m3", haulage, "update DodListDodPrac set \"56\"=1e308 where Id_Dodavka=2",
         "Řádek 2: sloupec 56 (Množství m3) obsahuje „1e+308“; povolené je číslo od 0 do 100000."},
        {"infinite prm", haulage, "update DodListDodPrac set \"57\"=? where Id_Dodavka=2",
         "Řádek 2: sloupec 57 (Množství prm) obsahuje „inf“; povolené je číslo od 0 do 100000.", 1, false, {infinity}},
        {"a price above the bound", haulage, "update DodListDodPrac set \"58\"=1e8 where Id_Dodavka=2",
         "Řádek 2: sloupec 58 (Cena za m3) obsahuje „100000000“; povolené je číslo od 0 do 10000000."},
        {"a negative price", haulage, "update DodListDodPrac set \"58\"=-1 where Id_Dodavka=2",
         "Řádek 2: Množství ani cena nesmí být záporné."},
        {"an assortment not in the price list", haulage, "update DodListDodPrac set \"54\"=99999 where Id_Dodavka=2",
         "Řádek 2: Sortiment 99999 není v ceníku."},
        {"a line without an assortment", haulage, "update DodListDodPrac set \"54\"=NULL where Id_Dodavka=2",
         "Řádek 2: chybí sortiment (sloupec 54)."},
        {"an unknown moisture", haulage, "update DodListDodPrac set Vlhkost=9 where Id_Dodavka=2",
         "Řádek 2: Vlhkost 9 není v číselníku."},
        {"a forged acceptance mark", haulage, "update DodListDodPrac set Pohyb=9 where Id_Dodavka=2",
         "Řádek 2: elektronická přejímka (sloupec Pohyb) může být jen 6 nebo 7, ne 9."},
        {"a negative customer", haulage, "update DodListHlavPrac set \"15\"=-5",
         "Odběratel -5 (sloupec 15) v databázi není."},
        {"an unknown movement kind", haulage, "update DodListHlavPrac set \"20\"=99",
         "Druh pohybu 99 (sloupec 20) nepatří žádnému dodacímu listu; odvoz je 3, prodej 11, nákup 10."},
        {"a performance of another kind", haulage, "update DodListHlavPrac set \"36\"=999",
         "Výkon 999 (sloupec 36) nepatří k druhu pohybu 3; patří k němu výkon 131 nebo 132."},
        {"a supplier not in the section", haulage, "update DodListHlavPrac set \"29\"=999",
         "Dodávající lokalita 999 (sloupec 29) v úseku není."},
        {"a supplier other than the centre's warehouse", note(1, 3, 131, "91200000", "45678901", nullptr, 0, "NULL", 2)
             + line(1, 1, 101, 5, "1200", 2),
         "update DodListHlavPrac set \"29\"=12345",
         "Dodávající 12345 (sloupec 29) není expediční sklad střediska (91200000).", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes n(c.sql, 1, c.centre);
        const QStringList documents = n.documents();
        // On a server, the text update itself throws the server's message, and both snapshots stay
        // equal. Elsewhere the text is stored and the save must refuse it.
        if (c.textInANumber && onServer()) {
            const QStringList unchanged = n.working();
            EXPECT_TRUE(thrownMessage([&] { n.cis().exec(QString::fromUtf8(c.change)); })
                            .startsWith(QStringLiteral("Hodnota neodpovídá druhu sloupce.")));
            EXPECT_EQ(n.documents(), documents);
            EXPECT_EQ(n.working(), unchanged);
            continue;
        }
        // execute binds c.bound, which is empty for every case but the infinite prm.
        n.cis().execute(QString::fromUtf8(c.change), c.bound);
        // This snapshot is taken after the change, so the refused save must leave the faulty
        // working rows exactly as they are.
        const QStringList working = n.working();
        EXPECT_EQ(thrownMessage([&] { n.note->ZapisDodList(true); }), QString::fromUtf8(c.message));
        // The refusal arrives only as the thrown text, never as a dialog message.
        EXPECT_TRUE(n.dialogs().messages.isEmpty());
        EXPECT_EQ(n.documents(), documents);
        EXPECT_EQ(n.working(), working);
    }
}

TEST(Delivery, CorrectionMakesThreeNotesAndOnlyTheReplacementStaysInvoiced)
{
    // A confirmed haulage with invoice 5 and one 12.35 m3 line.
    Notes n(note(1, 3, 131, "2", "45678901", kStamp, 0, "5") + line(1, 1, 101, 12.35), 1);
    n.dialogs().answers = {true};
    // made holds the new header rows. Field 4 is their ID_Doklad: 2 for the correction and 3 for
    // the replacement.
    const auto made = n.note->OpravaOdpoctem();
    ASSERT_TRUE(made) << n.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(made->correction.value(4).toInt(), 2);
    EXPECT_EQ(made->replacement.value(4).toInt(), 3);
    // The original becomes -1 and keeps its stamp. The correction, 1, is stamped with m3 negated.
    // The replacement, 0, is open, and only it keeps invoice 5. prm stays positive on all three:
    // 12.35 × 1.6 = 19.76.
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select d.ID_Doklad, Oprava, Razitko is not null, d.ID_Faktura, Davka, "
                                              "DPH, sum(Mnozstvi), sum(MnozstviPrm) from DodaciList d join Dodavka l "
                                              "using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) "
                                              "group by d.ID_Doklad, Oprava, Razitko, d.ID_Faktura, Davka, DPH order by d.ID_Doklad")),
              (QStringList{QStringLiteral("1|-1|1|NULL|1|1|12.35|19.76"), QStringLiteral("2|1|1|NULL|1|1|-12.35|19.76"),
                           QStringLiteral("3|0|0|5|1|1|12.35|19.76")}));
    // Confirmed notes only: the superseded and the correction cancel.
    EXPECT_EQ(n.db().scalar(QStringLiteral("select coalesce(sum(abs(Mnozstvi)),0) from Stav where Vykon=131")).toDouble(),
              0.0);
    // The cursor is left on the open replacement, note 3.
    EXPECT_EQ(n.global().FDTDodaciList.value(QStringLiteral("ID_Doklad")).toInt(), 3);
}

TEST(Delivery, CustomerChoice)
{
    Notes n(note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 5), 1);
    // Choosing 91200000 fills columns 12 to 14 with 1, 2 and 0, the plant, centre and section keys
    // of the rows that carry ES 91200000. Choosing an ordinary customer sets them back to 0.
    ASSERT_TRUE(n.note->chooseCustomer(91200000));
    EXPECT_EQ(rowTexts(n.cis(), QStringLiteral("select \"12\", \"13\", \"14\", \"15\" from DodListHlavPrac")),
              QStringList{QStringLiteral("1|2|0|91200000")});
    ASSERT_TRUE(n.note->chooseCustomer(45678901));
    EXPECT_EQ(rowTexts(n.cis(), QStringLiteral("select \"12\", \"13\", \"14\", \"15\" from DodListHlavPrac")),
              QStringList{QStringLiteral("0|0|0|45678901")});
    // A customer equal to supplier 2 throws, and the stored customer stays 45678901.
    EXPECT_EQ(thrownMessage([&] { n.note->chooseCustomer(2); }),
              QStringLiteral("Sklad dodavatele a odběratele nemůže být stejný."));
    EXPECT_EQ(n.cis().scalar(QStringLiteral("select \"15\" from DodListHlavPrac")).toLongLong(), 45678901);
    EXPECT_EQ(n.note->supplierType(), std::optional<int>(2));
}

TEST(Delivery, TextCopyIsTheNoteInUtf8WithCrLf)
{
    Notes n(note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 10.5), 1);
    // The first list picks header columns and the second picks line columns. The header block is
    // labels, then values. The line block is labels, then the column numbers, then one row per
    // line.
    const QString text = n.note->exportText({QStringLiteral("7"), QStringLiteral("18"), QStringLiteral("15")},
                                            {QStringLiteral("54"), QStringLiteral("56"), QStringLiteral("59")});
    // Fields are tab-separated and rows end in CR LF. 10.5 is written with a decimal comma, and
    // 12600 = 10.5 × 1200.
    const QByteArray expected = QStringLiteral("44\tDODACÍ A VÝKUPNÍ LÍSTEK\r\n\r\nRok\tDoklad\tSklad\r\n"
                                               "2024\t1\t45678901\r\n\r\nSortiment\tMnožství m3\tCena celkem (bez DPH)\r\n"
                                               "54\t56\t59\r\n101\t10,5\t12600\r\n")
                                    .toUtf8();
    EXPECT_EQ(text.toUtf8(), expected);
    // The same UTF-8 bytes are written to DodaciList.txt in the data folder.
    QFile written(QDir(n.folders.paths().dataDir).filePath(QStringLiteral("DodaciList.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);

    // A note without lines exports an empty text and creates no file.
    Notes empty(note(1, 3, 131, "2", "45678901"), 1);
    EXPECT_TRUE(empty.note->exportText().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(empty.folders.paths().dataDir).filePath(QStringLiteral("DodaciList.txt"))));
}

TEST(Delivery, NewNoteClosedWithoutSavingLeavesNoRow)
{
    Notes n;
    // After NovyDodaciList, loading again puts note number 1 in column 18 of the working header.
    ASSERT_TRUE(n.global().services().documents.NovyDodaciList());
    n.note->NaplnDodList();
    EXPECT_EQ(n.cis().scalar(QStringLiteral("select \"18\" from DodListHlavPrac")).toInt(), 1);
    // Dropping the changes of a note never saved leaves DodaciList empty.
    n.note->dropChanges();
    EXPECT_EQ(count(n.db(), QStringLiteral("DodaciList")), 0);
}

TEST(Delivery, InvoicesNoNoteRefersToAreOfferedForDeletion)
{
    // Invoice 5 is the note's; invoices 6 and 7 belong to no note.
    Notes n(note(1, 3, 131, "2", "45678901", nullptr, 0, "5") + line(1, 1, 101, 5)
            + QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,6,2024002),(1,7,2024003);"),
            1);
    // One answer per unreferenced invoice. Invoice 6 is deleted and invoice 7 kept, while 5 stays
    // because the note refers to it.
    n.dialogs().answers = {true, false};
    ASSERT_EQ(n.note->ZapisDodList(false), SaveResult::Saved);
    // The same question text is asked twice, once for each invoice.
    EXPECT_EQ(n.dialogs().questions, QStringList(2, QStringLiteral("Vymazat záznam ?")));
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select ID_Faktura from Faktura order by ID_Faktura")),
              (QStringList{QStringLiteral("5"), QStringLiteral("7")}));
}

TEST(DeliveryLine, QuantitiesFollowEachOtherThroughTheRfp)
{
    // RFP is 0.8 for assortment 101 and 0 for assortment 102.
    Notes n(note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 5)
                + QStringLiteral("update CenikSortimentu set RFP=0.8 where Kod=101;"
                                 "update CenikSortimentu set RFP=0 where Kod=102;"),
            1);
    DeliveryLine editor(n.global(), *n.note);
    ASSERT_TRUE(editor.begin(true));
    DataSet& lines = n.note->lines;
    EXPECT_EQ(lines.value(QStringLiteral("Id_Dodavka")).toInt(), 2);
    editor.chooseSortiment(101, QStringLiteral("Kulatina"), 1500.0);
    EXPECT_TRUE(editor.prmEnabled());
    lines.setValue(QStringLiteral("56"), 10);
    // With RFP 0.8, prm is m3 / 0.8, so 10 m3 gives 12.5 prm.
    editor.m3Changed();
    EXPECT_EQ(lines.value(QStringLiteral("57")).toDouble(), 12.5);
    lines.setValue(QStringLiteral("57"), 5);
    // The other way round, m3 is prm × 0.8, so 5 prm gives 4 m3.
    editor.prmChanged();
    EXPECT_EQ(lines.value(QStringLiteral("56")).toDouble(), 4.0);
    // Without an RFP prm is emptied and m3 stays.
    editor.chooseSortiment(102, QStringLiteral("Vláknina"), 900.0);
    // An RFP of 0 disables prm.
    EXPECT_FALSE(editor.prmEnabled());
    EXPECT_TRUE(lines.value(QStringLiteral("57")).isNull());
    EXPECT_EQ(lines.value(QStringLiteral("56")).toDouble(), 4.0);
    // An empty quantity gives no prm.
    editor.chooseSortiment(101, QStringLiteral("Kulatina"), 1500.0);
    lines.setValue(QStringLiteral("56"), QVariant());
    editor.m3Changed();
    // A null m3 leaves prm null, not 0.
    EXPECT_TRUE(lines.value(QStringLiteral("57")).isNull());
    lines.setValue(QStringLiteral("56"), 2);
    editor.m3Changed();
    ASSERT_TRUE(editor.write());
    EXPECT_EQ(rowTexts(n.cis(), QStringLiteral("select Id_Dodavka, \"54\", \"56\", \"57\", \"58\", \"59\" from "
                                               "DodListDodPrac order by rowid")),
              (QStringList{QStringLiteral("1|101|5|8|1200|6000"), QStringLiteral("2|101|2|2.5|1500|3000")}));
}

TEST(DeliveryLine, HaulageMeansWriteThePerformance)
{
    struct Case {
        int druh, vykon;
        bool ownMeansShown; // what the editor opens with
        bool chosen;
        int written;
    };
    // 132 opens with ownMeans off and 131 with it on. Flipping it on a haulage writes the other
    // performance, while a sale keeps 141 either way.
    const Case cases[] = {{3, 132, false, true, 131}, {3, 131, true, false, 132}, {11, 141, true, false, 141}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vykon);
        Notes n(note(1, c.druh, c.vykon, "2", "45678901") + line(1, 1, 101, 5), 1);
        DeliveryLine editor(n.global(), *n.note);
        // begin(false) edits the existing line rather than adding one.
        ASSERT_TRUE(editor.begin(false));
        EXPECT_EQ(editor.ownMeans, c.ownMeansShown);
        EXPECT_EQ(editor.haulage(), c.druh == 3);
        editor.ownMeans = c.chosen;
        ASSERT_TRUE(editor.write());
        // The performance is written to column 36 of the working header.
        EXPECT_EQ(n.cis().scalar(QStringLiteral("select \"36\" from DodListHlavPrac")).toInt(), c.written);
    }
}

// The line editor checks a line as every save of the note does.
TEST(DeliveryLine, RefusedLineStaysInTheEditor)
{
    struct Case {
        const char* column;
        QVariant value;
        const char* message;
    };
    // Unlike the note save's messages, these carry no row prefix.
    const Case cases[] = {
        {"54", QVariant(), "Vyberte sortiment."},
        {"54", 99999, "Sortiment 99999 není v ceníku."},
        {"56", 1e308, "Sloupec 56 (Množství m3) obsahuje „1e+308“; povolené je číslo od 0 do 100000."},
        {"56", -2, "Množství ani cena nesmí být záporné."},
        {"58", 2e7, "Sloupec 58 (Cena za m3) obsahuje „20000000“; povolené je číslo od 0 do 10000000."},
        {"Vlhkost", 9, "Vlhkost 9 není v číselníku."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        Notes n(note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 5), 1);
        const QStringList working = n.working();
        DeliveryLine editor(n.global(), *n.note);
        ASSERT_TRUE(editor.begin(true));
        editor.chooseSortiment(101, QStringLiteral("Kulatina"), 1500.0);
        // A valid quantity is set first, then the one bad value, so that value alone causes the
        // refusal.
        n.note->lines.setValue(QStringLiteral("56"), 3);
        n.note->lines.setValue(QLatin1String(c.column), c.value);
        EXPECT_EQ(thrownMessage([&] { editor.write(); }), QString::fromUtf8(c.message));
        EXPECT_TRUE(n.dialogs().messages.isEmpty());
        // After the refusal, the line dataset is still in edit mode.
        EXPECT_TRUE(n.note->lines.isEditing());
        // cancel drops the edit, so the working tables match the snapshot taken before begin.
        editor.cancel();
        EXPECT_EQ(n.working(), working);
    }
}

TEST(DeliveryLine, ZpetLeavesTheLines)
{
    Notes n(note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 5), 1);
    const QStringList before = n.working();
    DeliveryLine editor(n.global(), *n.note);
    ASSERT_TRUE(editor.begin(true));
    // A new line that is cancelled leaves no working row behind.
    editor.cancel();
    ASSERT_TRUE(editor.begin(false));
    n.note->lines.setValue(QStringLiteral("56"), 99);
    // A change to the existing line that is cancelled is not kept either.
    editor.cancel();
    EXPECT_EQ(n.working(), before);
}

TEST(Acceptance, ThreeNotesOfTheAcceptedQuantities)
{
    // Identifiers 1 and 2 are taken by acceptances; 4 by a line that is none.
    Notes n(note(1, 3, 131, "2", "45678901", kStamp, 0, "5") + line(1, 1, 101, 10) + line(1, 2, 102, 5)
                + note(7, 3, 131, "2", "45678901", kStamp, 1)
                + QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                                 "Pohyb, ElPrejimka, Mnozstvi) values (1,1,1,1,7,1,6,1,0),(1,1,1,1,7,2,7,2,0),"
                                 "(1,1,1,1,7,3,NULL,4,0);"),
            1);
    // The next identifier is expected to be 3 while 1 and 2 are taken by acceptance lines.
    EXPECT_EQ(n.note->NoveIdPrejimka(), 3);
    // One row per line of note 1; the first carries its 10 m3 as prijemM3.
    const QList<DeliveryNote::AcceptanceRow> rows = n.note->acceptanceRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].prijemM3.toDouble(), 10.0);
    n.dialogs().answers = {true};
    const auto made = n.note->ZapisElPrejimku(3, {9.8, 5.0});
    ASSERT_TRUE(made) << n.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(n.dialogs().questions, QStringList{QStringLiteral("Elektronická přejímka.\r\nMají se změny uložit?")});
    // The original, -1, gets ElPrejimka 3. The correction, 1, is stamped with m3 negated and Pohyb
    // 6. The receiving note, 3, is open with the received m3 and Pohyb 7. prm is copied unchanged
    // (16 and 8), all three keep invoice 5, and note 7 is left out by the filter.
    EXPECT_EQ(rowTexts(n.db(), QStringLiteral("select d.ID_Doklad, Oprava, Razitko is not null, d.ID_Faktura, "
                                              "ID_Dodavka, Mnozstvi, MnozstviPrm, Pohyb, ElPrejimka from DodaciList d "
                                              "join Dodavka l using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, "
                                              "ID_Doklad) where d.ID_Doklad<>7 order by d.ID_Doklad, ID_Dodavka")),
              (QStringList{QStringLiteral("1|-1|1|5|1|10|16|NULL|3"), QStringLiteral("1|-1|1|5|2|5|8|NULL|3"),
                           QStringLiteral("2|1|1|5|1|-10|16|6|3"), QStringLiteral("2|1|1|5|2|-5|8|6|3"),
                           QStringLiteral("3|0|0|5|1|9.8|16|7|3"), QStringLiteral("3|0|0|5|2|5|8|7|3")}));
    // The cursor is left on the open receiving note, 3.
    EXPECT_EQ(n.global().FDTDodaciList.value(QStringLiteral("ID_Doklad")).toInt(), 3);
    // Confirmed notes only: the delivered and the issuing note cancel.
    EXPECT_EQ(n.db().scalar(QStringLiteral("select coalesce(sum(Mnozstvi),0) from Stav where ID_Sklad=45678901")).toDouble(),
              0.0);
}

TEST(Acceptance, RefusedAcceptanceWritesNothing)
{
    struct Case {
        const char* name;
        QString sql;
        // A QVariant, so that zero, negatives and text all reach the identifier check.
        QVariant id;
        // Text items are parsed by receivedQuantity before the call; numbers pass straight
        // through.
        QList<QVariant> received;
        const char* message;
    };
    const QString stamped = note(1, 3, 131, "2", "45678901", kStamp) + line(1, 1, 101, 10) + line(1, 2, 102, 5);
    // Note 9 has a Pohyb 7 line carrying ElPrejimka 4, which makes identifier 4 count as used.
    const QString used = QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) "
                                        "values (1,1,1,1,9);"
                                        "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, "
                                        "ID_Dodavka, Pohyb, ElPrejimka) values (1,1,1,1,9,1,7,4);");
    // "nan" and "inf" parse as numbers and are then refused by the range check, while "hodně"
    // fails in parsing. A count of quantities that differs from the line count, or a note that is
    // open or superseded, is refused as a whole.
    const Case cases[] = {
        {"identifier zero", stamped, 0, {9.8, 5}, "Identifikátor elektronické přejímky musí být kladné celé číslo."},
        {"identifier negative", stamped, -3, {9.8, 5}, "Identifikátor elektronické přejímky musí být kladné celé číslo."},
        {"identifier text", stamped, QStringLiteral("abc"), {9.8, 5},
         "Identifikátor elektronické přejímky musí být kladné celé číslo."},
        {"identifier used", stamped + used, 4, {9.8, 5}, "Identifikátor 4 už má jiná elektronická přejímka."},
        {"a quantity that is no number", stamped, 3, {QStringLiteral("hodně"), 5},
         "Přijaté množství na řádku 1 („hodně“) není nezáporné číslo."},
        {"a negative quantity", stamped, 3, {9.8, -1}, "Přijaté množství na řádku 2 („-1“) není nezáporné číslo."},
        {"a quantity that is not finite", stamped, 3, {QStringLiteral("nan"), 5},
         "Přijaté množství na řádku 1 („nan“) je mimo rozsah 0 až 100000 m3."},
        {"an infinite quantity", stamped, 3, {9.8, QStringLiteral("inf")},
         "Přijaté množství na řádku 2 („inf“) je mimo rozsah 0 až 100000 m3."},
        {"a huge quantity", stamped, 3, {1e308, 5}, "Přijaté množství na řádku 1 („1e+308“) je mimo rozsah 0 až 100000 m3."},
        {"a line missing", stamped, 3, {9.8}, "Počet záznamů v dodacím listu nesouhlasí s elektronickou přejímkou "},
        {"an open note", note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 10), 3, {9.8},
         "Elektronickou přejímku lze zapsat jen k potvrzenému dodacímu listu s řádky, který není opravou ani opravený."},
        {"a superseded note", note(1, 3, 131, "2", "45678901", kStamp, -1) + line(1, 1, 101, 10), 3, {9.8},
         "Elektronickou přejímku lze zapsat jen k potvrzenému dodacímu listu s řádky, který není opravou ani opravený."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes n(c.sql, 1);
        n.dialogs().answers = {true};
        const QStringList documents = n.documents();
        // A typed text is read as the dialog and the command line read it.
        const QString refusal = thrownMessage([&] {
            QList<double> received;
            // Parsing runs inside thrownMessage, so a parse refusal is caught like a write
            // refusal. The row number passed is the 1-based position the parsed value would take.
            for (const QVariant& m3 : c.received)
                received.append(m3.typeId() == QMetaType::QString
                                    ? DeliveryNote::receivedQuantity(int(received.size()) + 1, m3.toString())
                                    : m3.toDouble());
            n.note->ZapisElPrejimku(c.id, received);
        });
        EXPECT_EQ(refusal, QString::fromUtf8(c.message));
        EXPECT_TRUE(n.dialogs().messages.isEmpty());
        // Nothing reaches the documents, whichever check refuses.
        EXPECT_EQ(n.documents(), documents);
    }
}

// Every write of a note says on the status line what it wrote; the
// acceptance also that its receiving note waits, open, for the user's check.
TEST(Delivery, StatusLineSaysWhatWasWritten)
{
    struct Case {
        const char* name;
        QString sql;
        // Each act returns whether its write succeeded, since the writes report results of
        // different types.
        std::function<bool(DeliveryNote&)> act;
        const char* status;
    };
    const QString open = note(1, 3, 131, "2", "45678901") + line(1, 1, 101, 4);
    const QString stamped = note(1, 3, 131, "2", "45678901", kStamp) + line(1, 1, 101, 10);
    const Case cases[] = {
        {"open save", open, [](DeliveryNote& n) { return n.ZapisDodList(false) == SaveResult::Saved; },
         "Dodací list 1/1/1/1 zapsán bez potvrzení"},
        {"confirmed save", open, [](DeliveryNote& n) { return n.ZapisDodList(true) == SaveResult::Confirmed; },
         "Dodací list 1/1/1/1 zapsán a potvrzen"},
        {"correction", stamped, [](DeliveryNote& n) { return n.OpravaOdpoctem().has_value(); },
         "Oprava odpočtem provedena: dodací list 1/1/1/1 je opraven dokladem 1/1/1/2, správné hodnoty zapište do "
         "otevřeného dokladu 1/1/1/3"},
        {"acceptance", stamped, [](DeliveryNote& n) { return n.ZapisElPrejimku(4, {9.5}).has_value(); },
         "Elektronická přejímka 4 provedena: přijímající dodací list 1/1/1/3 je otevřen, zkontrolujte ho a potvrďte "
         "tlačítkem „Zapsat a potvrdit“."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Notes n(c.sql, 1);
        n.dialogs().answers = {true};
        ASSERT_TRUE(c.act(*n.note)) << n.dialogs().messages.join(QLatin1Char('\n')).toStdString();
        // Each successful write puts exactly one text on the status line.
        EXPECT_EQ(n.dialogs().statuses, QStringList{QString::fromUtf8(c.status)});
    }
    // A refused save says nothing there: its message says why.
    Notes refused(open, 1);
    // Month 13 in column 8 makes the save refuse.
    refused.cis().exec(QStringLiteral("update DodListHlavPrac set \"8\"=13"));
    EXPECT_FALSE(thrownMessage([&] { refused.note->ZapisDodList(false); }).isEmpty());
    EXPECT_TRUE(refused.dialogs().statuses.isEmpty());
}
