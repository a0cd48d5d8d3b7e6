/*
 * Drives invoicing of delivery notes against a freshly seeded database. The Invoicing fixture
 * starts the application in its own folders, runs the enterprise seed plus each test's notes and
 * lines, opens the data and loads one note into a DeliveryNote. Tests then build a NoteInvoice
 * over that note and step it through open, date picking, link, cancel and export, always calling
 * open first. Heller rounding, invoice numbering and per-invoice summaries are checked through
 * their free functions. Results are read back as raw Faktura and DodaciList rows and as the
 * questions and messages recorded by the scripted dialogs.
 */
#include "app/deliverynote.h"
#include "app/noteinvoice.h"
#include "app/services.h"
#include "invoicing/invoices.h"
#include "base/error.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Section 1/1/1 with its landing 2; a customer; assortments 101 at 1000 Kč
// and 102 at 1 Kč, both at the basic rate of 21 %.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values (1,1,1,1,2,2,'OM');
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, CenaF, DPH) values (101,'Kulatina',1000,21),(102,'Štěpka',1,12);
)";

// Builds one DodaciList insert for section 1/1/1, with the number as both ID_Doklad and Davka, the
// period 2024/6 and locality 2 as supplier. The dph, faktura and customer arguments are spliced in
// unquoted, so the text "NULL" leaves the column NULL. For example, note(2, "0") is document 2 of
// kind 3, without VAT, unlinked and sold to 45678901.
QString note(int number, const char* dph, const char* faktura = "NULL", const char* customer = "45678901",
             int druh = 3)
{
    return QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, "
                          "DruhPohybu, Vykon, Rok, Mesic, Dodavatel_ID_Sklad, Odberatel_ID_Sklad, DPH, ID_Faktura) "
                          "values (1,1,1,1,%1,%1,%2,131,2024,6,2,%3,%4,%5);")
        .arg(number)
        .arg(druh)
        .arg(QLatin1String(customer), QLatin1String(dph), QLatin1String(faktura));
}

// One Dodavka line with its own ID_Dodavka under note number. m3 and price are written as short
// decimal text, so 1.005 reaches the database as typed and any rounding seen in the totals comes
// from the invoicing code.
QString line(int number, int id, int sortiment, double m3, double price)
{
    return QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                          "Sortiment, Mnozstvi, CenaF) values (1,1,1,1,%1,%2,%3,%4,%5);")
        .arg(number)
        .arg(id)
        .arg(sortiment)
        .arg(m3)
        .arg(price);
}

// Per-test fixture. Members are destroyed in reverse order, so the note goes before the
// application and the folders outlive both.
struct Invoicing {
    Folders folders;
    std::unique_ptr<Started> app;
    std::unique_ptr<DeliveryNote> note;

    // more is appended to the enterprise seed and runs before OpenData, so the opened tables
    // already hold the test's rows. onNote picks the note to load by ID_Doklad; 0 locates none,
    // for a test that creates its note itself.
    explicit Invoicing(const QString& more = {}, int onNote = 1)
    {
        app = std::make_unique<Started>(folders.paths());
        db().exec(QString::fromUtf8(kEnterprise) + more);
        EXPECT_TRUE(global().services().maintenance.OpenData());
        note = std::make_unique<DeliveryNote>(global());
        if (onNote > 0) {
            EXPECT_TRUE(global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {onNote}));
        }
        note->NaplnDodList();
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }
};

} // namespace

TEST(Invoices, HellersAreTheAmountAsItReads)
{
    // Each amount rounds to hellers as its decimal text reads, half away from zero. 1.005 is held
    // in binary as slightly less yet gives 1.01, -0.005 gives -0.01, and 0.004 drops to 0.
    const std::pair<double, double> cases[] = {{1.005, 1.01}, {2.675, 2.68}, {-2.675, -2.68}, {0.125, 0.13},
                                               {12600.0, 12600.0}, {0.004, 0.0},  {-0.005, -0.01}};
    for (const auto& [amount, rounded] : cases)
        EXPECT_EQ(hellers(amount), rounded) << amount;
    // 10 m3 at 1000 gives a base of 10000, and 21 % VAT adds 2100 when the flag is set. With the
    // flag off, the total is the base alone.
    const LineAmounts a = lineAmounts(10, 1000, 21, true);
    EXPECT_EQ(a.base, 10000.0);
    EXPECT_EQ(a.vat, 2100.0);
    EXPECT_EQ(a.total, 12100.0);
    EXPECT_EQ(lineAmounts(10, 1000, 21, false).total, 10000.0);
}

TEST(Invoices, NumberingFollowsTheWholeTable)
{
    Invoicing empty(note(1, "1"));
    EXPECT_EQ(nextInvoiceId(empty.db()), 1);
    EXPECT_EQ(nextInvoiceNumber(empty.db()), 1);
    QString sql = note(1, "1");
    for (int i = 1; i <= 5; ++i)
        sql += QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,%1,%2);").arg(i).arg(i == 3 ? 17 : i);
    Invoicing five(sql);
    EXPECT_EQ(nextInvoiceId(five.db()), 6);
    EXPECT_EQ(nextInvoiceNumber(five.db()), 18);
}

TEST(Invoices, LinkingTwoNotesOfDifferentVatAndTheirTotals)
{
    // Note 1 with VAT, note 2 without; each line rounds on its own:
    // 1.005 m3 at 1 Kč is 1.01 twice, 2.02 in all (rounding the sum would
    // give 2.01), with 0.21 VAT each.
    Invoicing inv(note(1, "1") + line(1, 1, 101, 10, 1000) + line(1, 2, 102, 1.005, 1) + line(1, 3, 102, 1.005, 1)
                  + note(2, "0") + line(2, 1, 101, 2, 1000));
    NoteInvoice first(inv.global(), *inv.note);
    ASSERT_TRUE(first.open());
    EXPECT_TRUE(first.isNew());
    first.pickDate(NoteInvoice::Date::Vystaveno, QDate(2024, 6, 30));
    first.pickDate(NoteInvoice::Date::Splatnost, QDate(2024, 7, 14));
    // Totals are read before link stores anything: base 10000 + 2.02, VAT 2100 + 0.42, and a total
    // of 12102.44 as their sum.
    const InvoiceTotals t1 = first.totals();
    EXPECT_EQ(t1.base, 10002.02);
    EXPECT_EQ(t1.vat, 2100.42);
    EXPECT_EQ(t1.total, 12102.44);
    ASSERT_TRUE(first.link());
    // link stores invoice 1 with number 1 for note 1, taking the year, month and customer from the
    // note. ZdanitelnePlneni was not picked and comes out equal to the date of issue.
    EXPECT_EQ(rowTexts(inv.db(), QStringLiteral("select ID_Faktura, Cislo, ID_Doklad, Rok, Mesic, Odberatel, Vystaveno, "
                                                "ZdanitelnePlneni from Faktura")),
              QStringList{QStringLiteral("1|1|1|2024|6|45678901|2024-06-30|2024-06-30")});

    // The second note joins the same invoice through its link.
    ASSERT_TRUE(inv.global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {2}));
    inv.note->header.edit();
    // Setting ID_Faktura on note 2's header and posting it makes the next NoteInvoice open invoice
    // 1 instead of a new one.
    inv.note->header.setValue(QStringLiteral("ID_Faktura"), 1);
    inv.note->header.post();
    NoteInvoice second(inv.global(), *inv.note);
    ASSERT_TRUE(second.open());
    EXPECT_FALSE(second.isNew());
    ASSERT_TRUE(second.link());
    EXPECT_EQ(rowTexts(inv.db(), QStringLiteral("select ID_Doklad, ID_Faktura from DodaciList order by ID_Doklad")),
              (QStringList{QStringLiteral("1|1"), QStringLiteral("2|1")}));

    // All lines of both notes, each with its own note's VAT.
    const QList<InvoiceSummary> list = invoiceSummaries(inv.db(), 1);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].totals.base, 12002.02);
    EXPECT_EQ(list[0].totals.vat, 2100.42);
    EXPECT_EQ(list[0].totals.total, 14102.44);
    // The rows of invoiceLinesQuery, bound to :IdFaktura 1 and :IdPodnik 1, must sum to the same
    // three figures, so the line listing and the summaries agree.
    Statement st = inv.db().prepare(QStringLiteral("select sum(CenaBezDph), sum(CenaDph), sum(CenaSDph) from (")
                                    + invoiceLinesQuery() + QStringLiteral(") lines"));
    st.bind(QStringLiteral(":IdFaktura"), 1);
    st.bind(QStringLiteral(":IdPodnik"), 1);
    ASSERT_TRUE(st.step());
    EXPECT_DOUBLE_EQ(st.real(0), 12002.02);
    EXPECT_DOUBLE_EQ(st.real(1), 2100.42);
    EXPECT_DOUBLE_EQ(st.real(2), 14102.44);
}

TEST(Invoices, DueDateBeforeIssueAsksAndZpetLeavesNoInvoice)
{
    Invoicing inv(note(1, "1") + line(1, 1, 101, 10, 1000));
    NoteInvoice invoice(inv.global(), *inv.note);
    ASSERT_TRUE(invoice.open());
    invoice.pickDate(NoteInvoice::Date::Vystaveno, QDate(2024, 6, 30));
    invoice.pickDate(NoteInvoice::Date::Splatnost, QDate(2024, 6, 1));
    // A due date of 2024-06-01, before the issue on 2024-06-30, makes link ask exactly one
    // question and return false. The cancel that follows leaves no invoice behind.
    EXPECT_FALSE(invoice.link());
    EXPECT_EQ(inv.dialogs().questions.size(), 1);
    invoice.cancel();
    EXPECT_EQ(count(inv.db(), QStringLiteral("Faktura")), 0);
    EXPECT_TRUE(inv.db().scalar(QStringLiteral("select ID_Faktura from DodaciList")).isNull());
}

TEST(Invoices, NotOfferedForPurchasesAndExpeditionWarehouses)
{
    // Two fixtures: one note sold to warehouse 91200000, and one of kind 10 with no customer. For
    // each, open throws a message and no Faktura row appears.
    for (const QString& sql : {note(1, "1", "NULL", "91200000"), note(1, "1", "NULL", "NULL", 10)}) {
        Invoicing inv(sql + line(1, 1, 101, 1, 1000));
        NoteInvoice invoice(inv.global(), *inv.note);
        EXPECT_FALSE(thrownMessage([&] { invoice.open(); }).isEmpty());
        EXPECT_EQ(count(inv.db(), QStringLiteral("Faktura")), 0);
    }
}

TEST(Invoices, DeletingAnInvoiceUnlinksItsNotes)
{
    Invoicing inv(QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,1,1),(1,2,2);")
                  + note(1, "1", "1") + line(1, 1, 101, 1, 1000) + note(2, "1", "2") + line(2, 1, 101, 1, 1000));
    TableDataSet& faktura = inv.global().FDTFaktura;
    ASSERT_TRUE(faktura.locate(QStringLiteral("ID_Faktura"), {1}));
    // The scripted answer false declines the confirmation, so nothing is deleted. The answer true
    // then deletes the located invoice 1 and clears only note 1's link; note 2 keeps invoice 2.
    inv.dialogs().answers = {false};
    EXPECT_FALSE(inv.global().services().invoices.deleteCurrentInvoice());
    EXPECT_EQ(count(inv.db(), QStringLiteral("Faktura")), 2);
    inv.dialogs().answers = {true};
    EXPECT_TRUE(inv.global().services().invoices.deleteCurrentInvoice());
    EXPECT_EQ(rowTexts(inv.db(), QStringLiteral("select ID_Doklad, ID_Faktura from DodaciList order by ID_Doklad")),
              (QStringList{QStringLiteral("1|NULL"), QStringLiteral("2|2")}));
}

// A note not stored yet has no row to carry the link: no invoice is made
// for it, none is left for the clean-up to offer.
TEST(Invoices, NoteNotStoredYetIsNotInvoiced)
{
    // With onNote 0, no stored note is located. The test creates a new one through NovyDodaciList,
    // reloads the DeliveryNote and gives it a customer and a line without ever posting it.
    Invoicing inv(QString(), 0);
    ASSERT_TRUE(inv.global().services().documents.NovyDodaciList());
    inv.note->NaplnDodList();
    ASSERT_TRUE(inv.note->chooseCustomer(45678901));
    ASSERT_TRUE(inv.note->appendLine());
    NoteInvoice invoice(inv.global(), *inv.note);
    // open refuses with a message about a stored note, and mayLink gives the hint text. FDTFaktura
    // is not left in edit, so no half-made invoice remains.
    EXPECT_TRUE(thrownMessage([&] { invoice.open(); }).contains(QStringLiteral("zapsanému dodacímu listu")));
    EXPECT_FALSE(invoice.mayLink());
    EXPECT_EQ(invoice.mayLinkHint(), QStringLiteral("Faktura se zapisuje k zapsanému dodacímu listu; list nejdřív zapište."));
    EXPECT_FALSE(inv.global().FDTFaktura.isEditing());
    EXPECT_EQ(count(inv.db(), QStringLiteral("Faktura")), 0);
    EXPECT_TRUE(inv.dialogs().questions.isEmpty());
}

// The usual order: the delivery confirmed, then invoiced. The link is in
// the stored note and stays there through closing, reloading and opening
// the invoice again, which the clean-up never offers for deletion.
TEST(Invoices, ConfirmedNoteIsInvoicedAndItsInvoiceKept)
{
    Invoicing inv(note(1, "1") + line(1, 1, 101, 10, 1000)
                  + QStringLiteral("update DodaciList set Razitko='2024-06-30 10:00:00';"));
    NoteInvoice invoice(inv.global(), *inv.note);
    ASSERT_TRUE(invoice.open());
    EXPECT_TRUE(invoice.isNew());
    EXPECT_TRUE(invoice.mayLink());
    EXPECT_EQ(invoice.mayLinkHint(), QString());
    ASSERT_TRUE(invoice.link({{NoteInvoice::Date::Vystaveno, QDate(2024, 7, 1)}}));
    invoice.cancel();
    // The link is stored: leaving the stamped note asks nothing.
    EXPECT_FALSE(inv.note->unsaved());
    EXPECT_EQ(inv.note->header.value(QStringLiteral("ID_Faktura")).toInt(), 1);
    EXPECT_EQ(rowTexts(inv.db(), QStringLiteral("select ID_Faktura, Vystaveno from Faktura")),
              QStringList{QStringLiteral("1|2024-07-01")});
    EXPECT_EQ(rowTexts(inv.db(), QStringLiteral("select ID_Faktura, Razitko is not null from DodaciList")),
              QStringList{QStringLiteral("1|1")});

    // The note loaded again knows its invoice, which opens as it is.
    inv.note->NaplnDodList();
    EXPECT_EQ(inv.note->header.value(QStringLiteral("ID_Faktura")).toInt(), 1);
    // After NaplnDodList reloads the note, a new NoteInvoice finds invoice 1. Cancelling it asks
    // nothing, reports nothing and deletes nothing.
    NoteInvoice again(inv.global(), *inv.note);
    ASSERT_TRUE(again.open());
    EXPECT_FALSE(again.isNew());
    again.cancel();
    EXPECT_TRUE(inv.dialogs().questions.isEmpty()) << inv.dialogs().questions.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(inv.dialogs().messages.isEmpty()) << inv.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count(inv.db(), QStringLiteral("Faktura")), 1);
}

// OK stores the day each picker shows where its date is empty (the order's
// date only with an order); without a date of issue nothing is stored.
TEST(Invoices, EmptyDatesTakeThePickersAndTheDateOfIssueIsRequired)
{
    using D = NoteInvoice::Date;
    Invoicing inv(note(1, "1") + line(1, 1, 101, 10, 1000));
    NoteInvoice invoice(inv.global(), *inv.note);
    ASSERT_TRUE(invoice.open());
    // link with no date of issue throws this message and stores neither a Faktura row nor a link
    // on the note.
    EXPECT_EQ(thrownMessage([&] { invoice.link(); }), QStringLiteral("Faktura nemá datum vystavení; zadejte ho."));
    EXPECT_EQ(count(inv.db(), QStringLiteral("Faktura")), 0);
    EXPECT_TRUE(inv.db().scalar(QStringLiteral("select ID_Faktura from DodaciList")).isNull());

    // A typed date stays; the order's date follows only an order.
    invoice.pickDate(D::Splatnost, QDate(2024, 7, 20));
    // The shown map stands for the picker days, and link fills only empty dates from it. The typed
    // Splatnost 2024-07-20 wins over 2024-07-15, and ObjDatum stays NULL while Objednavka is
    // empty.
    const QHash<D, QDate> shown = {{D::Vystaveno, QDate(2024, 7, 1)},
                                   {D::ZdanitelnePlneni, QDate(2024, 6, 28)},
                                   {D::Splatnost, QDate(2024, 7, 15)},
                                   {D::Dodano, QDate(2024, 6, 27)},
                                   {D::ObjDatum, QDate(2024, 6, 1)}};
    ASSERT_TRUE(invoice.link(shown));
    EXPECT_EQ(rowTexts(inv.db(), QStringLiteral("select Vystaveno, ZdanitelnePlneni, Splatnost, Dodano, ObjDatum "
                                                "from Faktura")),
              QStringList{QStringLiteral("2024-07-01|2024-06-28|2024-07-20|2024-06-27|NULL")});

    NoteInvoice ordered(inv.global(), *inv.note);
    ASSERT_TRUE(ordered.open());
    // Setting Objednavka on the opened FDTFaktura row lets link store the shown order date
    // 2024-06-01.
    inv.global().FDTFaktura.setValue(QStringLiteral("Objednavka"), QStringLiteral("OBJ-7"));
    ASSERT_TRUE(ordered.link(shown));
    EXPECT_EQ(rowTexts(inv.db(), QStringLiteral("select Objednavka, ObjDatum from Faktura")),
              QStringList{QStringLiteral("OBJ-7|2024-06-01")});
}

// No workbook of an invoice the store does not hold as shown: a new one
// would hand its number to the next invoice as well.
TEST(Invoices, ExportWritesOnlyTheStoredInvoice)
{
    Invoicing inv(note(1, "1") + line(1, 1, 101, 10, 1000));
    const QString file = QDir(inv.folders.work.path()).filePath(QStringLiteral("f.xls"));
    NoteInvoice invoice(inv.global(), *inv.note);
    ASSERT_TRUE(invoice.open());
    invoice.pickDate(NoteInvoice::Date::Vystaveno, QDate(2024, 7, 1));
    // Before link, the invoice exists only in the dialog. mayExport is false, saveWorkbook throws
    // a message, and exportWorkbook throws AppError without creating the file.
    EXPECT_FALSE(invoice.mayExport());
    EXPECT_TRUE(thrownMessage([&] { invoice.saveWorkbook(); }).startsWith(QStringLiteral("Exportovat lze jen zapsanou fakturu")));
    EXPECT_THROW(invoice.exportWorkbook(file), AppError);
    EXPECT_FALSE(QFile::exists(file));

    ASSERT_TRUE(invoice.link());
    EXPECT_TRUE(invoice.mayExport());
    invoice.exportWorkbook(file);
    EXPECT_TRUE(QFile::exists(file));

    // Opened again and changed, it is not stored as shown.
    invoice.cancel();
    NoteInvoice again(inv.global(), *inv.note);
    ASSERT_TRUE(again.open());
    EXPECT_TRUE(again.mayExport());
    // Reopened unchanged, the invoice may be exported. Changing the issue date to 2024-07-02 makes
    // it differ from the store, so mayExport turns false and saveWorkbook throws again.
    again.pickDate(NoteInvoice::Date::Vystaveno, QDate(2024, 7, 2));
    EXPECT_FALSE(again.mayExport());
    EXPECT_FALSE(thrownMessage([&] { again.saveWorkbook(); }).isEmpty());
}
