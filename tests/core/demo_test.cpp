/*
 * Tests the demo generator. Each test fills a stock database, created from the template, through
 * generateDemo for a size and a year, then checks the rows with SQL against the attached code
 * lists, the price list and the checks the program runs when it saves a document. The helpers
 * write a fresh template, read any query into lists of values and dump every table, so whole
 * databases can be compared with ==. The DemoSmall fixture generates the small enterprise once per
 * suite and its tests only read it; the other tests each generate their own database in a
 * temporary directory. Most checks count offending rows, so a check passes at zero.
 */
#include "app/deliverynote.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "base/error.h"
#include "data/databasefiles.h"
#include "data/database.h"
#include "demo/demoenterprise.h"
#include "documents/delivery.h"
#include "documents/production.h"
#include "master/places.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using namespace kmenak;

namespace {

// The year every demo here is generated for. The year check in PlacesAndPartiesAreConsistent
// writes 2024 literally in its SQL, so changing this constant alone would make that check fail.
constexpr int kYear = 2024;

// Writes the stock template to a file called name inside dir and returns its full path. Within one
// dir the names must differ, or two databases would share a file.
QString freshStock(const QTemporaryDir& dir, const QString& name)
{
    // QDir::filePath joins the directory and the file name, giving for example "<tmp>/a.sl3".
    const QString path = QDir(dir.path()).filePath(name);
    writeStockTemplate(path);
    return path;
}

QList<QVariantList> rows(Database& db, const QString& sql, const QVariantList& params = {})
{
    Statement st = db.prepare(sql);
    st.bindAll(params);
    QList<QVariantList> result;
    // step advances to the next row and returns false once the rows are exhausted, so each pass of
    // the loop copies exactly one row.
    while (st.step()) {
        QVariantList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row.append(st.value(i));
        result.append(row);
    }
    return result;
}

// Every row of every table, in stored order.
QList<QVariantList> contents(Database& db)
{
    QList<QVariantList> all;
    // The table name is put at the front of each row, so equal values stored in different tables
    // still compare as different rows. Ordering by rowid makes the dump follow the stored order
    // rather than the query plan, which is what lets two generated databases be compared exactly.
    for (const QString& table : tableNames(db))
        for (QVariantList row : rows(db, QStringLiteral("select * from ") + quoteIdentifier(table) + QStringLiteral(" order by rowid"))) {
            row.prepend(table);
            all.append(row);
        }
    return all;
}

// Net m3 at every place and assortment after the documents counted by the
// stock: felling, skidding, manipulation and theft, haulage out of a yard or
// warehouse and into a warehouse, and the opening state. A place is a
// warehouse ("S" and its number) or a locality of a section.
const char* const kNegativeStock = R"(
with c(place, sortiment, m) as (
  select case when coalesce(v.IdSklad, 0) > 0 then 'S' || v.IdSklad
              else v.ID_Zavod || '/' || v.ID_Stredisko || '/' || v.ID_Usek || '/' || v.ID_Lokalita end,
         v.Sortiment,
         case when v.DruhPohybu in (1, 5) then v.Mnozstvi when v.DruhPohybu in (2, 4, 14) then -v.Mnozstvi else 0 end
  from VyrobniList h join Vykon v using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where :all or h.Razitko is not null
  union all
  select v.ID_Zavod || '/' || v.ID_Stredisko || '/' || v.ID_Usek || '/' || v.ID_Lokalita_Cil, v.Sortiment, v.Mnozstvi
  from VyrobniList h join Vykon v using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where v.DruhPohybu = 2 and (:all or h.Razitko is not null)
  union all
  select case when d.ID_Usek = 0 then 'S' || d.Dodavatel_ID_Sklad
              else d.ID_Zavod || '/' || d.ID_Stredisko || '/' || d.ID_Usek || '/' || d.Dodavatel_ID_Sklad end,
         l.Sortiment, -l.Mnozstvi
  from DodaciList d join Dodavka l using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where d.DruhPohybu = 3 and (:all or d.Razitko is not null)
  union all
  select 'S' || d.Odberatel_ID_Sklad, l.Sortiment, l.Mnozstvi
  from DodaciList d join Dodavka l using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)
  where d.DruhPohybu = 3 and d.Odberatel_ID_Sklad > 0 and (:all or d.Razitko is not null)
  union all
  select case when ID_Sklad > 0 then 'S' || ID_Sklad
              else ID_Zavod || '/' || ID_Stredisko || '/' || ID_Usek || '/' || ID_Lokalita end,
         Sortiment, Mnozstvi
  from Stav0)
select count(*) from (select sum(m) total from c group by place, sortiment) where total < -0.005
)";

// The small enterprise, generated once for the tests that only read it.
class DemoSmall : public ::testing::Test {
protected:
    // Runs once before the first DemoSmall test. It writes the code-list database, opens a fresh
    // stock file and generates the small demo for kYear. Only after that is the code-list database
    // attached as schema Cis, so generateDemo runs with just the stock database, and the checks
    // can then name code-list tables as Cis.C_… in their queries.
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        const QString codeList = QDir(dir_->path()).filePath(QStringLiteral("KmenakCis.sl3"));
        writeCodeListDatabase(codeList);
        db_ = std::make_unique<Database>();
        db_->open(freshStock(*dir_, QStringLiteral("Kmenak.sl3")));
        generateDemo(*db_, DemoSize::Small, kYear);
        // The ? is bound to the code-list file path, and Cis becomes the schema name that the
        // checks below use.
        db_->execute(QStringLiteral("attach database ? as Cis"), {codeList});
    }
    // Resets the database before the directory, so the database file is closed before the
    // QTemporaryDir is destroyed and deletes its contents.
    static void TearDownTestSuite()
    {
        db_.reset();
        dir_.reset();
    }
    static Database& db() { return *db_; }
    // Returns the first column of the first row as an integer. The checks return either counts or
    // SQL comparisons, and a comparison gives 1 for true and 0 for false.
    static qlonglong number(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }

    // One check: what is the text printed when the check fails, and offendingRows is a query that
    // counts the rows breaking the rule.
    struct Check {
        const char* what;
        const char* offendingRows;
    };
    // Runs every query and expects zero from each. EXPECT_EQ does not stop the test, so one run
    // reports every failing rule by its description.
    static void expectNone(const std::vector<Check>& checks)
    {
        for (const Check& c : checks)
            EXPECT_EQ(number(QString::fromUtf8(c.offendingRows)), 0) << c.what;
    }

private:
    // Static inline members shared by all DemoSmall tests. They are filled in SetUpTestSuite and
    // released in TearDownTestSuite, so the tests in between must not write to the database.
    static inline std::unique_ptr<QTemporaryDir> dir_;
    static inline std::unique_ptr<Database> db_;
};

} // namespace

TEST(DemoSize, Names)
{
    // In these cases "Year" and "XLarge" map to the same size as their lowercase forms. The empty
    // name, an unknown name, a name with a leading space and a hyphenated name all give nullopt.
    const std::vector<std::pair<const char*, std::optional<DemoSize>>> cases = {
        {"small", DemoSize::Small}, {"year", DemoSize::Year}, {"large", DemoSize::Large},
        {"xlarge", DemoSize::XLarge}, {"Year", DemoSize::Year}, {"XLarge", DemoSize::XLarge},
        {"", std::nullopt},          {"medium", std::nullopt}, {" small", std::nullopt},
        {"x-large", std::nullopt},
    };
    for (const auto& [name, size] : cases)
        EXPECT_EQ(demoSizeFromName(QString::fromLatin1(name)), size) << name;
}

// Generation is repeatable: two fresh databases given the same size and year end with identical
// dumps, compared table by table and row by row. Requiring more than 500 rows keeps the test from
// passing on two empty databases.
TEST(Demo, SameSizeAndYearGiveTheSameRows)
{
    QTemporaryDir dir;
    Database first, second;
    first.open(freshStock(dir, QStringLiteral("a.sl3")));
    second.open(freshStock(dir, QStringLiteral("b.sl3")));
    generateDemo(first, DemoSize::Small, kYear);
    generateDemo(second, DemoSize::Small, kYear);
    const QList<QVariantList> rows = contents(first);
    EXPECT_GT(rows.size(), 500);
    EXPECT_EQ(rows, contents(second));
}

TEST_F(DemoSmall, ForeignKeysHold)
{
    // foreign_key_check returns one row for each broken reference. Limiting it to main leaves the
    // attached Cis schema out of the check.
    EXPECT_TRUE(rows(db(), QStringLiteral("pragma main.foreign_key_check")).isEmpty());
}

TEST_F(DemoSmall, EveryCodeComesFromTheCodeListsAndThePriceList)
{
    // The note check rebuilds the code-list key as Vykon * 10000 + Podvykon * 100 + DruhPohybu;
    // for example performance 141, sub-performance 1 and movement 11 give 1410111. The prm check
    // expects MnozstviPrm to equal |m3| / RFP within 0.011 when RFP is positive, so 5 m3 at RFP
    // 0.5 gives 10 prm, and otherwise expects null. abs is needed because issuing lines hold
    // negative m3. Lines with a Pohyb, the acceptance lines, are left out of the prm check.
    expectNone({
        {"record sub-performance missing from C_Podvykon",
         "select count(*) from Vykon v left join Cis.C_Podvykon p on p.ID_Podvykon = v.Podvykon "
         "where p.ID_Podvykon is null or p.Vykon <> v.Vykon or p.Pohyb <> v.DruhPohybu"},
        {"note sub-performance missing from C_Podvykon",
         "select count(*) from DodaciList where Vykon * 10000 + Podvykon * 100 + DruhPohybu "
         "not in (select ID_Podvykon from Cis.C_Podvykon)"},
        {"species missing from C_Drevina",
         "select count(*) from Vykon where Drevina not in (select NKOD from Cis.C_Drevina)"},
        {"conifer assortment of a broadleaf or the reverse",
         "select count(*) from Vykon v join Cis.C_Drevina d on d.NKOD = v.Drevina "
         "join CenikSortimentu c on c.Kod = v.Sortiment where c.Jehl_druh <> d.JEHL_DRUH"},
        {"stand species missing from C_Drevina",
         "select count(*) from LhpDrv where DR_ZKR not in (select CKOD from Cis.C_Drevina)"},
        {"record assortment missing from the price list",
         "select count(*) from Vykon where Sortiment not in (select Kod from CenikSortimentu where CenaF > 0)"},
        {"line assortment missing from the price list",
         "select count(*) from Dodavka where Sortiment not in (select Kod from CenikSortimentu where CenaF > 0)"},
        {"opening assortment missing from the price list",
         "select count(*) from Stav0 where Sortiment not in (select Kod from CenikSortimentu)"},
        {"line price other than the price list's",
         "select count(*) from Dodavka l join CenikSortimentu c on c.Kod = l.Sortiment where l.CenaF <> c.CenaF"},
        {"locality name other than its type's",
         "select count(*) from Lokalita l left join Cis.C_lokalita t on t.Lokalita = l.Lokalita "
         "where t.Popis is null or t.Popis <> l.Nazev"},
        {"moisture missing from C_Vlhkost",
         "select count(*) from Dodavka where Vlhkost not in (select ID_Vlhkost from Cis.C_Vlhkost)"},
        {"manner of execution missing from C_ZpusobProvedeni",
         "select count(*) from Vykon where ZpusobProvedeni not in (select ID_ZP from Cis.C_ZpusobProvedeni)"},
        {"VAT of the price list other than its rate",
         "select count(*) from CenikSortimentu c join SazbaDPH s on s.ID = case when c.SnizenaDPH then 2 else 1 end "
         "where c.DPH <> s.ProcDPH"},
        {"prm other than m3 / RFP",
         "select count(*) from (select Sortiment, Mnozstvi, MnozstviPrm from Vykon union all "
         "select Sortiment, Mnozstvi, MnozstviPrm from Dodavka where Pohyb is null) x "
         "join CenikSortimentu c on c.Kod = x.Sortiment "
         "where case when c.RFP > 0 then abs(abs(x.Mnozstvi) / c.RFP - x.MnozstviPrm) > 0.011 "
         "else x.MnozstviPrm is not null end"},
    });
}

TEST_F(DemoSmall, PlacesAndPartiesAreConsistent)
{
    // Expedition warehouse numbers follow 90000000 + plant * 1000000 + centre * 100000; for
    // example plant 2, centre 3 gives 92300000. Numbers below 90000000 are customers whose number
    // equals their IČO, which must be at least 10000001. group_concat must give exactly '0', so an
    // expedition-warehouse centre has section 0 and no other section. "is not" is used so that
    // null values still compare. The year check adds up the counts from four tables.
    expectNone({
        {"expedition warehouse number off the formula",
         "select count(*) from Stredisko where ES > 0 and ES <> 90000000 + ID_Zavod * 1000000 + ID_Stredisko * 100000"},
        {"expedition warehouse without its row \"ES\"",
         "select count(*) from Stredisko s where ES > 0 and not exists "
         "(select 1 from Sklady k where k.ID_Sklad = s.ES and k.Nazev = 'ES')"},
        {"expedition-warehouse centre without exactly its section 0",
         "select count(*) from Stredisko s where ES > 0 and (select group_concat(ID_Usek) from Usek u "
         "where u.ID_Zavod = s.ID_Zavod and u.ID_Stredisko = s.ID_Stredisko) is not '0'"},
        {"forest district with a section 0",
         "select count(*) from Usek u join Stredisko s using (ID_Podnik, ID_Zavod, ID_Stredisko) "
         "where s.ES is null and u.ID_Usek = 0"},
        {"customer whose number is not its IČO",
         "select count(*) from Sklady where ID_Sklad < 90000000 and (ID_Sklad <> ICO or ICO < 10000001)"},
        {"haulage of a section not from one of its roadside yards",
         "select count(*) from DodaciList d where DruhPohybu = 3 and ID_Usek > 0 and (Podvykon <> 1 or not exists "
         "(select 1 from Lokalita l where l.ID_Podnik = d.ID_Podnik and l.ID_Zavod = d.ID_Zavod "
         "and l.ID_Stredisko = d.ID_Stredisko and l.ID_Usek = d.ID_Usek "
         "and l.ID_Lokalita = d.Dodavatel_ID_Sklad and l.Lokalita = 2))"},
        {"note of an expedition warehouse not from it",
         "select count(*) from DodaciList d join Stredisko s using (ID_Podnik, ID_Zavod, ID_Stredisko) "
         "where d.ID_Usek = 0 and (d.Podvykon <> 2 or (d.DruhPohybu <> 10 and d.Dodavatel_ID_Sklad <> s.ES))"},
        {"haulage into an expedition warehouse without its centre",
         "select count(*) from DodaciList d where Odberatel_ID_Sklad >= 90000000 and not exists "
         "(select 1 from Stredisko s where s.ES = d.Odberatel_ID_Sklad and s.ID_Zavod = d.Odberatel_ID_Zavod "
         "and s.ID_Stredisko = d.Odberatel_ID_Stredisko and d.Odberatel_ID_Usek = 0)"},
        {"customer missing from the warehouses",
         "select count(*) from DodaciList where DruhPohybu in (3, 11) and Odberatel_ID_Sklad not in "
         "(select ID_Sklad from Sklady)"},
        {"purchase without its external locality",
         "select count(*) from DodaciList where DruhPohybu = 10 and (Dodavatel_ID_Sklad is not null "
         "or ID_ExterniSklad not in (select ID_Lokalita from Lokalita_Ext))"},
        {"felling not at a stand, or the record's locality type or stand off its locality",
         "select count(*) from Vykon v left join Lokalita l on l.ID_Podnik = v.ID_Podnik and l.ID_Zavod = v.ID_Zavod "
         "and l.ID_Stredisko = v.ID_Stredisko and l.ID_Usek = v.ID_Usek and l.ID_Lokalita = v.ID_Lokalita "
         "where v.ID_Usek > 0 and (l.Lokalita is null or l.Lokalita <> v.Lokalita "
         "or v.ID_Etaz is not l.IdEtaz or (v.DruhPohybu = 1 and l.Lokalita <> 1))"},
        {"skidding not to a skidding or roadside yard of the section",
         "select count(*) from Vykon v where DruhPohybu = 2 and not exists (select 1 from Lokalita l "
         "where l.ID_Podnik = v.ID_Podnik and l.ID_Zavod = v.ID_Zavod and l.ID_Stredisko = v.ID_Stredisko "
         "and l.ID_Usek = v.ID_Usek and l.ID_Lokalita = v.ID_Lokalita_Cil and l.Lokalita in (2, 5) "
         "and l.Lokalita = v.Lokalita_Cil)"},
        {"record of an expedition warehouse not bound to it",
         "select count(*) from Vykon v join Stredisko s using (ID_Podnik, ID_Zavod, ID_Stredisko) "
         "where v.ID_Usek = 0 and (v.IdSklad is not s.ES or v.ID_Lokalita is not null)"},
        {"manipulation without exactly one issue and a smaller receipt",
         "select count(*) from (select sum(DruhPohybu = 4) issues, sum(DruhPohybu = 5) receipts, "
         "sum(case DruhPohybu when 4 then Mnozstvi else -Mnozstvi end) loss from Vykon where DruhPohybu in (4, 5) "
         "group by ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Manipulace) "
         "where issues <> 1 or receipts < 1 or loss < 0"},
        {"note invoiced to another customer, or to a missing invoice",
         "select count(*) from DodaciList d left join Faktura f on f.ID_Faktura = d.ID_Faktura "
         "where d.ID_Faktura is not null and (f.Odberatel is null or f.Odberatel <> d.Odberatel_ID_Sklad)"},
        {"document of another year, or stamped outside it",
         "select (select count(*) from VyrobniList where Rok <> 2024 or Razitko not like '2024-%') + "
         "(select count(*) from DodaciList where Rok <> 2024 or Razitko not like '2024-%') + "
         "(select count(*) from Faktura where Rok <> 2024 or Vystaveno not like '2024-%') + "
         "(select count(*) from Stav0 where Rok <> 2024)"},
    });
}

TEST_F(DemoSmall, EveryKindOfDocumentOccurs)
{
    // Each query yields 1 when its kind of document is present. The felling query asks for exactly
    // three distinct performances rather than at least one. The last query requires every stand in
    // LhpEtaz to have at least one species row in LhpDrv.
    const std::vector<std::pair<const char*, const char*>> kinds = {
        {"felling by own, by others, by harvesters",
         "select count(distinct Vykon) = 3 from Vykon where DruhPohybu = 1"},
        {"skidding to a roadside yard", "select count(*) > 0 from Vykon where DruhPohybu = 2 and Lokalita_Cil = 2"},
        {"manipulation at a yard", "select count(*) > 0 from Vykon where DruhPohybu = 5 and Vykon = 126"},
        {"manipulation in an expedition warehouse", "select count(*) > 0 from Vykon where DruhPohybu = 5 and Vykon = 134"},
        {"own consumption", "select count(*) > 0 from Vykon where DruhPohybu = 13 and Vykon = 141"},
        {"theft", "select count(*) > 0 from Vykon where DruhPohybu = 14 and Vykon = 700"},
        {"open production document", "select count(*) > 0 from VyrobniList where Razitko is null"},
        {"haulage from a yard to a customer",
         "select count(*) > 0 from DodaciList where DruhPohybu = 3 and Podvykon = 1 and Odberatel_ID_Sklad < 90000000"},
        {"haulage into an expedition warehouse",
         "select count(*) > 0 from DodaciList where DruhPohybu = 3 and Odberatel_ID_Sklad >= 90000000"},
        {"haulage from an expedition warehouse", "select count(*) > 0 from DodaciList where DruhPohybu = 3 and Podvykon = 2"},
        {"sale", "select count(*) > 0 from DodaciList where DruhPohybu = 11 and Vykon = 141"},
        {"purchase", "select count(*) > 0 from DodaciList where DruhPohybu = 10 and Vykon = 142"},
        {"invoice", "select count(*) > 0 from Faktura"},
        {"opening stock", "select count(*) > 0 from Stav0"},
        {"stands with species", "select count(distinct IdEtaz) = (select count(*) from LhpEtaz) from LhpDrv"},
    };
    for (const auto& [what, sql] : kinds)
        EXPECT_EQ(number(QString::fromUtf8(sql)), 1) << what;
}

TEST_F(DemoSmall, StockStaysPositiveWithOrWithoutOpenDocuments)
{
    // With :all = 0 only stamped documents are summed, and with 1 open ones are summed too. In
    // both cases no place and assortment may total below -0.005 m3, a margin for rounding. step is
    // asserted because count(*) always returns exactly one row.
    for (const int all : {0, 1}) {
        Statement st = db().prepare(QString::fromUtf8(kNegativeStock));
        st.bind(QStringLiteral(":all"), all);
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0).toInt(), 0) << "all documents: " << all;
    }
}

// A correction by subtraction leaves the superseded document stamped again,
// a later stamped correction with m3 negated (prm unchanged) and an open
// replacement with the rows as they were, all of the same batch and month.
// The superseded note and its correction leave the invoice.
TEST_F(DemoSmall, CorrectionsLeaveSupersededCorrectionAndReplacement)
{
    // One kind of document: the header table, the column read as its invoice, an extra where
    // clause that narrows the superseded headers, and the query that lists a document's rows by
    // plant, centre, section and document number.
    struct Case {
        const char* header;
        const char* invoice;   // the header's invoice column, if it has one
        const char* corrected; // documents superseded by a correction, not by an acceptance
        const char* detail;    // rows of a document, m3 in the third column
    };
    // Production documents have no invoice column, so the literal null is selected in its place
    // and the no-invoice check passes for every one of them. Delivery notes that have a line
    // carrying ElPrejimka were superseded by an acceptance and are left to the acceptance test.
    const std::vector<Case> cases = {
        {"VyrobniList", "null", "",
         "select Zaznam, Sortiment, Mnozstvi, MnozstviPrm, Podvykon from Vykon where ID_Zavod = ? "
         "and ID_Stredisko = ? and ID_Usek = ? and ID_Doklad = ? order by Zaznam"},
        {"DodaciList", "ID_Faktura",
         " and not exists (select 1 from Dodavka l where l.ID_Zavod = h.ID_Zavod and l.ID_Stredisko = h.ID_Stredisko "
         "and l.ID_Usek = h.ID_Usek and l.ID_Doklad = h.ID_Doklad and l.ElPrejimka is not null)",
         "select ID_Dodavka, Sortiment, Mnozstvi, MnozstviPrm, CenaF, Pohyb from Dodavka where ID_Zavod = ? "
         "and ID_Stredisko = ? and ID_Usek = ? and ID_Doklad = ? order by ID_Dodavka"},
    };
    for (const Case& c : cases) {
        const QString header = QString::fromLatin1(c.header);
        const QString invoice = QString::fromLatin1(c.invoice);
        const QString detailSql = QString::fromUtf8(c.detail);
        // %1 is the invoice column and %2 the header table. The appended clause refers to the
        // alias h. The columns come back as key 0–3 (plant, centre, section, document), 4 batch, 5
        // month, 6 stamp and 7 invoice.
        const auto superseded = rows(db(), QStringLiteral("select ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, Mesic, "
                                                          "Razitko, %1 from %2 h where Oprava = -1")
                                                   .arg(invoice, header)
                                               + QString::fromUtf8(c.corrected));
        EXPECT_FALSE(superseded.isEmpty()) << c.header;
        for (const QVariantList& s : superseded) {
            // A superseded document must be stamped again and must no longer sit on an invoice.
            EXPECT_FALSE(s[6].isNull()) << c.header << " " << s[3].toInt();
            EXPECT_TRUE(s[7].isNull()) << c.header << " " << s[3].toInt();
            // The plant, centre and section stay fixed; each query appends the document number it
            // needs.
            const QVariantList section = s.mid(0, 3);
            const QList<QVariantList> original = rows(db(), detailSql, s.mid(0, 4));
            // The expected correction differs from the original only in m3, the third column,
            // which is negated; for example 4.5 becomes -4.5, while prm and every other column
            // stay the same.
            QList<QVariantList> negated = original;
            for (QVariantList& r : negated)
                r[2] = -r[2].toDouble();
            bool corrected = false, replaced = false;
            // Siblings share the section, batch and month of the superseded document but have a
            // different number. The bound list is section plus batch, month and the number to
            // exclude.
            const auto siblings = rows(db(), QStringLiteral("select ID_Doklad, Oprava, Razitko, %1 from %2 "
                                                            "where ID_Zavod = ? and ID_Stredisko = ? and ID_Usek = ? "
                                                            "and Davka = ? and Mesic = ? and ID_Doklad <> ?")
                                                 .arg(invoice, header),
                                         section + QVariantList{s[4], s[5], s[3]});
            for (const QVariantList& sib : siblings) {
                const QList<QVariantList> detail = rows(db(), detailSql, section + QVariantList{sib[0]});
                // The correction has Oprava 1, a stamp greater than the superseded document's when
                // compared as strings, no invoice and the negated rows. The replacement has Oprava
                // 0, no stamp and the original rows. Any single sibling that matches is enough,
                // which is why the flags accumulate with |=.
                corrected |= sib[1].toInt() == 1 && sib[2].toString() > s[6].toString() && sib[3].isNull()
                    && detail == negated;
                replaced |= sib[1].toInt() == 0 && sib[2].isNull() && detail == original;
            }
            EXPECT_TRUE(corrected) << c.header << " " << s[3].toInt();
            EXPECT_TRUE(replaced) << c.header << " " << s[3].toInt();
        }
    }
}

// An electronic acceptance leaves the delivered note superseded, a stamped
// note issuing its lines negated with movement 6 and an open note receiving
// at most what was delivered with movement 7; the prm of all three stay.
TEST_F(DemoSmall, AcceptanceLeavesDeliveredIssuingAndReceivingNotes)
{
    // Every acceptance number used on any line. At least one must exist, or the loop would check
    // nothing.
    const auto ids = rows(db(), QStringLiteral("select distinct ElPrejimka from Dodavka where ElPrejimka is not null"));
    ASSERT_FALSE(ids.isEmpty());
    for (const QVariantList& id : ids) {
        EXPECT_GT(id[0].toInt(), 0);
        // The notes are found through their lines that carry this acceptance, and distinct
        // collapses the lines to one row per note. Ordering by Oprava puts them as -1, 0, 1, so
        // index 0 is the delivered note, 1 the receiving note and 2 the issuing note.
        const auto notes = rows(db(), QStringLiteral("select distinct d.ID_Zavod, d.ID_Stredisko, d.ID_Usek, d.ID_Doklad, "
                                                     "d.Oprava, d.Razitko is not null from DodaciList d join Dodavka l "
                                                     "using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) "
                                                     "where l.ElPrejimka = ? order by d.Oprava"),
                                {id[0]});
        ASSERT_EQ(notes.size(), 3) << "acceptance " << id[0].toInt();
        const QList<int> opravy = {notes[0][4].toInt(), notes[1][4].toInt(), notes[2][4].toInt()};
        const QList<bool> stamped = {notes[0][5].toBool(), notes[1][5].toBool(), notes[2][5].toBool()};
        EXPECT_EQ(opravy, (QList<int>{-1, 0, 1}));
        EXPECT_EQ(stamped, (QList<bool>{true, false, true}));
        // Lists one note's lines in ID_Dodavka order, so that lines at the same position across
        // the three notes belong together.
        auto lines = [&](const QVariantList& note) {
            return rows(db(), QStringLiteral("select Sortiment, Mnozstvi, MnozstviPrm, Pohyb, ElPrejimka from Dodavka "
                                             "where ID_Zavod = ? and ID_Stredisko = ? and ID_Usek = ? and ID_Doklad = ? "
                                             "order by ID_Dodavka"),
                        note.mid(0, 4));
        };
        const auto delivered = lines(notes[0]), received = lines(notes[1]), issued = lines(notes[2]);
        ASSERT_EQ(received.size(), delivered.size());
        ASSERT_EQ(issued.size(), delivered.size());
        // Each delivered line is paired with the lines at the same position. For example, 10 m3
        // delivered needs -10 issued with movement 6 and more than 0 but at most 10 received with
        // movement 7. The delivered line itself has no movement.
        for (qsizetype i = 0; i < delivered.size(); ++i) {
            const double m3 = delivered[i][1].toDouble();
            EXPECT_TRUE(delivered[i][3].isNull());
            EXPECT_EQ(issued[i][3].toInt(), 6);
            EXPECT_EQ(received[i][3].toInt(), 7);
            EXPECT_EQ(issued[i][1].toDouble(), -m3);
            EXPECT_GT(received[i][1].toDouble(), 0);
            EXPECT_LE(received[i][1].toDouble(), m3);
            // The receiving and issuing lines keep the delivered line's assortment and prm, and
            // carry the same acceptance number.
            for (const auto* other : {&received, &issued}) {
                EXPECT_EQ((*other)[i][0], delivered[i][0]);
                EXPECT_EQ((*other)[i][2], delivered[i][2]);
                EXPECT_EQ((*other)[i][4], id[0]);
            }
        }
    }
}

// Every demo document passes every check of a new document's save, so the
// demo shows the ledger as the program itself writes it.
TEST(Demo, EveryDocumentPassesTheChecksOfASave)
{
    // test::Folders and test::Started set up the application's global state, here g. The demo is
    // written through g's stock connection, and OpenData must succeed before the document objects
    // are built on g.
    test::Folders folders;
    test::Started app(folders.paths());
    TFGlobal& g = *app.global;
    generateDemo(g.FDConnectionKmenak, DemoSize::Small, kYear);
    ASSERT_TRUE(g.services().maintenance.OpenData());
    ProductionDocument production(g);
    DeliveryNote note(g);
    // Production documents are checked with productionDocumentProblem and delivery notes with
    // deliveryNoteProblem. Each table must hold at least one document, or its checks would not
    // run.
    for (const auto& [table, isNote] : {std::pair{"VyrobniList", false}, {"DodaciList", true}}) {
        const QList<QVariantList> keys =
            rows(g.FDConnectionKmenak,
                 QStringLiteral("select ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad from %1").arg(QLatin1String(table)));
        ASSERT_FALSE(keys.isEmpty());
        for (const QVariantList& key : keys) {
            // The "table plant/centre/section/document" label printed with each failure, for
            // example "DodaciList 1/2/3/4".
            const QString name = QStringLiteral("%1 %2/%3/%4/%5")
                                     .arg(QLatin1String(table), key[0].toString(), key[1].toString(), key[2].toString(),
                                          key[3].toString());
            // Positions the plant, centre and section tables and then the header table on the key,
            // in that order. && stops at the first locate that fails, and that failure stops this
            // test.
            ASSERT_TRUE(g.FDTZavod.locate(QStringLiteral("ID_Zavod"), {key[0]})
                        && g.FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {key[1]})
                        && g.FDTUsek.locate(QStringLiteral("ID_Usek"), {key[2]})
                        && (isNote ? g.FDTDodaciList : g.FDTVyrobniList).locate(QStringLiteral("ID_Doklad"), {key[3]}))
                << name.toStdString();
            // The located document is loaded into its object, then the same problem function a
            // save uses must return an empty string, meaning no problem was found.
            if (isNote) {
                note.NaplnDodList();
                EXPECT_EQ(deliveryNoteProblem(g.FDConnectionCiselnik, g.FDConnectionKmenak, {}), QString())
                    << name.toStdString();
            } else {
                production.NaplnDataSet();
                EXPECT_EQ(productionDocumentProblem(g.FDConnectionCiselnik, g.FDConnectionKmenak, {}), QString())
                    << name.toStdString();
            }
        }
    }
}

namespace {

// Every IČO the demo writes (customers, suppliers, their external
// localities, the enterprise) passes the check an entered one gets.
void expectEveryIcoChecked(Database& db)
{
    // Customer and supplier rows are those below the expedition-warehouse range; they are checked
    // with customerIcoProblem on the text. External localities and the enterprise are checked with
    // icoNumberProblem on the number. Requiring more than ten IČOs keeps the loop from passing
    // with nothing to check.
    const QList<QVariantList> icos = rows(db, QStringLiteral(
        "select 'Sklady', ICO from Sklady where ID_Sklad < 90000000 union all "
        "select 'Lokalita_Ext', ICO from Lokalita_Ext union all select 'Podnik', ICO from Podnik"));
    EXPECT_GT(icos.size(), 10);
    for (const QVariantList& row : icos) {
        const QString ico = row[1].toString();
        EXPECT_EQ(row[0] == QLatin1String("Sklady") ? customerIcoProblem(ico, {}) : icoNumberProblem(ico.toLongLong()),
                  QString())
            << row[0].toString().toStdString() << ' ' << ico.toStdString();
    }
}

} // namespace

TEST(Demo, EveryIcoHasItsCheckDigit)
{
    // Three sizes, each in its own temporary directory. XLarge is checked in its own test, which
    // can be skipped.
    for (const DemoSize size : {DemoSize::Small, DemoSize::Year, DemoSize::Large}) {
        QTemporaryDir dir;
        Database db;
        db.open(freshStock(dir, QStringLiteral("Kmenak.sl3")));
        generateDemo(db, size, kYear);
        expectEveryIcoChecked(db);
    }
}

// The ten-times enterprise has ten times the places, partners and documents
// of the large one, documents of the same shape, and still no two plants,
// companies or stands of the plan that could be mistaken for each other.
TEST(Demo, XLargeIsTenTimesLargeWithDistinctNames)
{
#ifdef KMENAK_SANITIZED
    // 400 MB written under the sanitizers would outlast the test's time;
    // the optimised build runs it.
    GTEST_SKIP();
#endif
    // Both databases start from the template in one directory, which is why their file names
    // differ.
    QTemporaryDir dir;
    Database large, xlarge;
    large.open(freshStock(dir, QStringLiteral("large.sl3")));
    xlarge.open(freshStock(dir, QStringLiteral("xlarge.sl3")));
    generateDemo(large, DemoSize::Large, kYear);
    generateDemo(xlarge, DemoSize::XLarge, kYear);
    // Reads each result as a double, because the per-document averages below are fractions.
    const auto number = [](Database& db, const char* sql) { return db.scalar(QString::fromUtf8(sql)).toDouble(); };

    const std::vector<const char*> tenfold = {
        "select count(*) from Zavod",
        "select count(*) from Stredisko",
        "select count(*) from Usek",
        "select count(*) from Lokalita",
        "select count(*) from Sklady where ID_Sklad >= 90000000",
        "select count(*) from Sklady where Popis = 'Odběratel dříví'",
        "select count(*) from Sklady where Popis = 'Dodavatel dříví'",
        // Corrections and acceptances add documents; each keeps one open or
        // confirmed document of its own.
        "select count(*) from VyrobniList where Oprava = 0",
        "select count(*) from DodaciList where Oprava = 0",
    };
    // The counts of places, partners and documents with Oprava 0 must be exactly ten times those
    // of the large enterprise.
    for (const char* sql : tenfold)
        EXPECT_EQ(number(xlarge, sql), 10 * number(large, sql)) << sql;

    const std::vector<const char*> perDocument = {
        "select avg(n) from (select count(*) n from Vykon group by ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)",
        "select avg(n) from (select count(*) n from Dodavka group by ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad)",
    };
    // The average number of lines per document may differ from the large enterprise by at most 5%;
    // for example, an average of 20 allows 19 to 21.
    for (const char* sql : perDocument)
        EXPECT_NEAR(number(xlarge, sql), number(large, sql), 0.05 * number(large, sql)) << sql;

    // Each query is zero only when nothing repeats: count minus distinct count for names and IČOs,
    // and, for stands, any key of the five plan columns that occurs more than once.
    const std::vector<const char*> duplicates = {
        "select count(*) - count(distinct Nazev) from Zavod",
        "select count(*) - count(distinct Nazev) from Sklady where ID_Sklad < 90000000",
        "select count(*) - count(distinct ICO) from Sklady where ID_Sklad < 90000000",
        "select count(*) from (select 1 from LhpEtaz group by LHC_KOD, ODD, DIL, POR, ETAZ having count(*) > 1)",
    };
    for (const char* sql : duplicates)
        EXPECT_EQ(number(xlarge, sql), 0) << sql;
    expectEveryIcoChecked(xlarge);
}

TEST(Demo, YearHasItsDocumentsAndLines)
{
    QTemporaryDir dir;
    Database db;
    db.open(freshStock(dir, QStringLiteral("Kmenak.sl3")));
    generateDemo(db, DemoSize::Year, kYear);
    // EXPECT_NEAR allows a tenth of each target in integer division; for example Vykon must hold
    // between 45000 and 55000 rows.
    const std::vector<std::pair<const char*, int>> targets = {
        {"VyrobniList", 2000}, {"Vykon", 50000}, {"DodaciList", 5000}, {"Dodavka", 20000}};
    for (const auto& [table, target] : targets) {
        const int n = db.scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt();
        EXPECT_NEAR(n, target, target / 10) << table;
    }
}

TEST(Demo, RefusesADatabaseThatHoldsData)
{
    // Each case fills one table in an empty stock database. The Zavod case inserts its Podnik row
    // first, yet a lone Podnik row with ID 1 does not cause a refusal, as
    // FillsTheEnterpriseRowAndRefusesASecondRun shows, whereas a Podnik row with ID 2 does.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Zavod", "insert into Podnik (ID_podnik) values (1); insert into Zavod (ID_Podnik, ID_Zavod) values (1, 1)"},
        {"Sklady", "insert into Sklady (ID_Sklad, ICO) values (12345678, 12345678)"},
        {"DodaciList", "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1, 1, 1, 1, 1)"},
        {"Stav0", "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Mnozstvi) values (1, 1, 1, 1, 5)"},
        {"Podnik", "insert into Podnik (ID_podnik) values (2)"},
    };
    QTemporaryDir dir;
    for (const auto& [table, seed] : cases) {
        Database db;
        db.open(freshStock(dir, QLatin1String(table) + QStringLiteral(".sl3")));
        db.exec(QString::fromUtf8(seed));
        const QList<QVariantList> before = contents(db);
        // The run must throw AppError with a message that names the seeded table. If it does not
        // throw, ADD_FAILURE records that; any other exception type escapes the catch and fails
        // the test.
        try {
            generateDemo(db, DemoSize::Small, kYear);
            ADD_FAILURE() << table << ": not refused";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(table))) << qPrintable(e.message());
        }
        // Compared after the refusal: the refused run must leave every row exactly as it was
        // seeded.
        EXPECT_EQ(contents(db), before) << table;
    }
}

TEST(Demo, FillsTheEnterpriseRowAndRefusesASecondRun)
{
    QTemporaryDir dir;
    Database db;
    db.open(freshStock(dir, QStringLiteral("Kmenak.sl3")));
    // Starts from one bare enterprise row and one price-list row with code 999.
    db.exec(QStringLiteral("insert into Podnik (ID_podnik) values (1);"
                           "insert into CenikSortimentu (Kod, Popis) values (999, 'vlastní')"));
    // Years 999 and 9999 are refused. Because the run for kYear still succeeds afterwards, these
    // refused runs must have left the database in a state generateDemo still accepts.
    EXPECT_THROW(generateDemo(db, DemoSize::Small, 999), AppError);
    EXPECT_THROW(generateDemo(db, DemoSize::Small, 9999), AppError);
    generateDemo(db, DemoSize::Small, kYear);
    // The existing enterprise row 1 is kept and receives an IČO from 10000001 to 99999999; the
    // second column is 1 when it falls in that range.
    EXPECT_EQ(rows(db, QStringLiteral("select ID_podnik, ICO between 10000001 and 99999999 from Podnik")),
              (QList<QVariantList>{{1, 1}}));
    // The price list is the start set, its VAT from the current rates.
    EXPECT_EQ(rows(db, QStringLiteral("select count(*), sum(Kod = 999), sum(DPH = 12) from CenikSortimentu")),
              (QList<QVariantList>{{92, 0, 8}}));
    EXPECT_EQ(rows(db, QStringLiteral("select ID, ProcDPH from SazbaDPH order by ID")),
              (QList<QVariantList>{{1, 21.0}, {2, 12.0}}));
    // The database now holds data, so a second run with the same arguments is refused.
    EXPECT_THROW(generateDemo(db, DemoSize::Small, kYear), AppError);
}
