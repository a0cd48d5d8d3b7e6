/*
 * Tests the assortment price list in table CenikSortimentu: the start set present after the first
 * start, export to tab-separated lines and a file, reading files back and loading them with
 * CenikDoDB, and the screen actions that ask and report through scripted dialogs. Each test makes
 * its own Folders, and all but one open a Started instance over their paths and check the database
 * through dump(), count() or direct queries. Import errors arrive as AppError and their Czech text
 * is compared, so the wording is part of what is checked. Many cases also check that a refused
 * import leaves the 92 start rows as they were.
 */
#include "app/services.h"
#include "base/error.h"
#include "master/pricelist.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>

#include <map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <set>

using namespace kmenak;
using kmenak::test::Folders;
using kmenak::test::Started;
using kmenak::test::count;
using kmenak::test::seed;

namespace {

// Locale whose decimal comma appears in exported numbers, as the expected row with 0,63 shows.
const QLocale kCzech(QLocale::Czech, QLocale::Czechia);
// Header of the file form: eleven tab-separated column names in export order; a file that starts
// with this line names every column.
const QString kHeader = QStringLiteral("Kod\tPopis\tRF\tRFP\tCenaF\tJehl_druh\tDatumZmeny\tPlati_Od\tPlati_Do\tSnizenaDPH\tDPH");

// The whole price list as text, for comparing.
QStringList dump(Database& db)
{
    // Ordered by Kod, so two dumps compare equal whatever order the rows were written in; the
    // expected rows elsewhere show columns joined by | and NULL for empty values.
    return test::rowTexts(db, QStringLiteral("select * from CenikSortimentu order by Kod"));
}

// Writes the bytes unchanged, so a case can place a BOM, bare CR endings or non-UTF-8 bytes
// exactly; a failed open is only a non-fatal expectation and the path is still returned.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Returns the AppError message from loading the lines into the table, or an empty string when the
// load succeeds; other exception types pass through to the test.
QString errorOf(TFGlobal& global, const QStringList& lines)
{
    try {
        CenikDoDB(global.FDTCenikSort, lines);
    } catch (const AppError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(PriceList, FirstStartHoldsTheStartSet)
{
    // Prices of the start set; 0 stands for the empty price of 200.
    const std::map<int, int> prices = {
        {100, 1000}, {101, 1300}, {102, 1300}, {103, 1300}, {106, 1300}, {107, 1300}, {110, 1800}, {111, 2000},
        {112, 1900}, {113, 2100}, {117, 1900}, {118, 2000}, {121, 2300}, {122, 2200}, {123, 2300}, {127, 2100},
        {128, 2100}, {131, 1800}, {132, 1600}, {134, 1500}, {135, 1500}, {136, 1500}, {141, 1400}, {142, 1400},
        {152, 1200}, {153, 1200}, {160, 1200}, {161, 1200}, {167, 1200}, {168, 1200}, {169, 1200}, {170, 1200},
        {171, 1200}, {172, 1200}, {173, 1200}, {177, 1200}, {178, 1200}, {181, 850},  {182, 850},  {183, 1200},
        {184, 1200}, {185, 850},  {186, 850},  {190, 1800}, {191, 2300}, {192, 2200}, {193, 2100}, {194, 1600},
        {195, 1800}, {196, 2300}, {197, 2200}, {198, 2100}, {199, 1600}, {200, 0},    {201, 1300}, {202, 1300},
        {203, 1300}, {205, 1300}, {206, 1300}, {207, 1300}, {208, 1200}, {209, 1200}, {211, 2400}, {212, 2400},
        {213, 2400}, {214, 2400}, {215, 2400}, {216, 2400}, {217, 2400}, {218, 2400}, {219, 2400}, {221, 2600},
        {222, 2600}, {223, 2600}, {224, 2600}, {225, 2600}, {228, 2600}, {229, 2600}, {231, 1200}, {232, 1200},
        {233, 1200}, {234, 1200}, {235, 1200}, {241, 1300}, {242, 1300}, {281, 1100}, {282, 1100}, {285, 1000},
        {286, 1000}, {298, 1300}, {299, 1300}, {381, 950}};
    // Codes not listed here are expected to have RFP 0.
    std::map<int, double> rfp;
    for (int k : {206, 207, 231, 232, 233, 234, 235, 281, 282})
        rfp[k] = 0.54;
    for (int k : {160, 161, 167, 172, 173, 177, 178})
        rfp[k] = 0.62;
    for (int k : {152, 153, 168, 169, 170})
        rfp[k] = 0.63;
    rfp[181] = 0.64;
    rfp[171] = 0.66;
    rfp[182] = 0.68;
    // Codes with reduced VAT: SnizenaDPH 1 and DPH 15; every other code has 0 and 21.
    const std::set<int> reduced = {181, 182, 183, 184, 242, 281, 282, 285};

    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    // The prices map also holds 92 entries, so the walk below meets each stored row once.
    EXPECT_EQ(count(db, QStringLiteral("CenikSortimentu")), 92);
    Statement st = db.prepare(QStringLiteral("select Kod, RF, RFP, CenaF, Jehl_druh, SnizenaDPH, DPH, DatumZmeny, "
                                             "Plati_Od, Plati_Do from CenikSortimentu order by Kod"));
    // Steps through the map in key order beside the query ordered by Kod; the ASSERT_NE stops the
    // test if the table has more rows than the map.
    auto expected = prices.begin();
    while (st.step()) {
        ASSERT_NE(expected, prices.end());
        const int kod = st.value(0).toInt();
        SCOPED_TRACE(kod);
        EXPECT_EQ(kod, expected->first);
        EXPECT_EQ(st.value(1).toDouble(), 1.0);
        EXPECT_DOUBLE_EQ(st.value(2).toDouble(), rfp.count(kod) ? rfp[kod] : 0.0);
        // A 0 in the map stands for a NULL CenaF, which only code 200 has.
        if (expected->second == 0)
            EXPECT_TRUE(st.isNull(3));
        else
            EXPECT_DOUBLE_EQ(st.value(3).toDouble(), expected->second);
        // Jehl_druh is 1 up to code 199 and for 381, for example 152 gives 1 and 200 gives 0.
        EXPECT_EQ(st.value(4).toInt(), (kod <= 199 || kod == 381) ? 1 : 0);
        EXPECT_EQ(st.value(5).toInt(), reduced.count(kod) ? 1 : 0);
        EXPECT_DOUBLE_EQ(st.value(6).toDouble(), reduced.count(kod) ? 15.0 : 21.0);
        // The start set carries no change date and no validity dates.
        EXPECT_TRUE(st.isNull(7) && st.isNull(8) && st.isNull(9));
        ++expected;
    }
    EXPECT_EQ(db.scalar(QStringLiteral("select Popis from CenikSortimentu where Kod=101")).toString(),
              QStringLiteral("SUR.KM.J.SM,JD,DG V KŮŘE"));
    EXPECT_EQ(db.scalar(QStringLiteral("select Popis from CenikSortimentu where Kod=381")).toString(),
              QStringLiteral("Palivo jehličnaté - sklad"));
}

TEST(PriceList, EmptyListIsRefilledAtStartAndAFilledOneKept)
{
    Folders f;
    {
        // Each Started lives in its own block, so it ends before the next one opens the same
        // folders.
        Started s(f.paths());
        // Leaves one row with a changed price, to see whether the next start keeps or replaces it.
        s.global->FDConnectionKmenak.exec(
            QStringLiteral("delete from CenikSortimentu where Kod<>101; update CenikSortimentu set CenaF=1"));
    }
    {
        Started s(f.paths());
        // The single row survives the restart, so a list that is not empty is not filled again.
        EXPECT_EQ(dump(s.global->FDConnectionKmenak).size(), 1);
        s.global->FDConnectionKmenak.exec(QStringLiteral("delete from CenikSortimentu"));
    }
    Started s(f.paths());
    // A table emptied before the start is refilled with the whole start set.
    EXPECT_EQ(count(s.global->FDConnectionKmenak, QStringLiteral("CenikSortimentu")), 92);
}

TEST(PriceList, ExportWritesTheFileForm)
{
    Folders f;
    Started s(f.paths());
    const QStringList lines = priceListLines(s.global->FDConnectionKmenak, kCzech);
    // Header plus one line per row: 92 + 1 = 93.
    ASSERT_EQ(lines.size(), 93);
    EXPECT_EQ(lines.first(), kHeader);
    // NULL dates and the NULL price of 200 export as empty fields, flags as True or False, and RFP
    // 0 as a plain 0.
    for (const char* row : {"100\tDŘÍVÍ JEHLIČNATÉ HV VÝROBA\t1\t0\t1000\t1\t\t\t\tFalse\t21",
                            "152\tDŘEVOVINA SM\t1\t0,63\t1200\t1\t\t\t\tFalse\t21",
                            "181\tPALIVO JEHLIČNATÉ V KŮŘE\t1\t0,64\t850\t1\t\t\t\tTrue\t15",
                            "200\tDŘÍVÍ LISTNATÉ SOUHRNNĚ\t1\t0\t\t0\t\t\t\tFalse\t21"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(row))) << row;
    // 381 comes last because the rows follow Kod order.
    EXPECT_EQ(lines.last(), QStringLiteral("381\tPalivo jehličnaté - sklad\t1\t0\t950\t1\t\t\t\tFalse\t21"));
    // Under a locale with a decimal point the numbers follow it.
    EXPECT_TRUE(priceListLines(s.global->FDConnectionKmenak, QLocale(QLocale::English, QLocale::UnitedStates))
                    .contains(QStringLiteral("152\tDŘEVOVINA SM\t1\t0.63\t1200\t1\t\t\t\tFalse\t21")));

    const QString file = QDir(f.work.path()).filePath(QStringLiteral("cenik.txt"));
    // The written file gets the UTF-8 BOM, CRLF after every line including the last, and č as its
    // two UTF-8 bytes.
    writePriceListFile(file, {QStringLiteral("a\tb"), QStringLiteral("1\tč")});
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), QByteArray("\xEF\xBB\xBF" "a\tb\r\n1\t\xC4\x8D\r\n"));

    // An empty price list gives a file without lines.
    s.global->FDConnectionKmenak.exec(QStringLiteral("delete from CenikSortimentu"));
    // Not even the header line is produced when the table has no rows.
    EXPECT_TRUE(priceListLines(s.global->FDConnectionKmenak, kCzech).isEmpty());
}

TEST(PriceList, ExportedFileImportsToTheSameRows)
{
    Folders f;
    Started s(f.paths());
    Database& db = s.global->FDConnectionKmenak;
    // Dates and a changed row ride along.
    db.exec(QStringLiteral("update CenikSortimentu set Plati_Od='2026-01-01 00:00:00', Plati_Do='2026-12-31 00:00:00', "
                           "DatumZmeny='2026-03-04 10:11:12', RFP=0.625 where Kod=101"));
    // Taken after the update, so the dates and RFP 0.625 have to survive export and import.
    const QStringList before = dump(db);
    const QString file = QDir(f.work.path()).filePath(QStringLiteral("cenik.txt"));
    // The round trip runs under both locales, so import has to accept a decimal comma and a
    // decimal point.
    for (const QLocale& locale : {kCzech, QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        writePriceListFile(file, priceListLines(db, locale));
        // The table is emptied first, so the comparison only passes if the import wrote back every
        // row.
        db.exec(QStringLiteral("delete from CenikSortimentu"));
        CenikDoDB(s.global->FDTCenikSort, readPriceListFile(file));
        EXPECT_EQ(dump(db), before);
    }
}

TEST(PriceList, ImportReadsTheFileForms)
{
    struct Case {
        const char* name;
        QByteArray file;
        QStringList rows; // dump() of the result
    };
    const QByteArray header = kHeader.toUtf8();
    // The third case shows column names matched without regard to case, the value under a
    // trailing-space name still found, and 12,5 stored as 12.5; the fourth reads 1.2.2026 as
    // day.month.year, giving 2026-02-01, and 21,5 as 21.5.
    const Case cases[] = {
        {"only code and name", "Kod\tPopis\r\n105\tTest\r\n",
         {QStringLiteral("105|Test|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL")}},
        {"short line leaves the rest empty", header + "\r\n105\tTest\t1\r\n",
         {QStringLiteral("105|Test|1|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL")}},
        {"values trimmed, unknown names and extra values ignored, no BOM, LF",
         "Poznamka\tkod\tPopis \tCenaF\n x \t 106 \t  Buk \t 12,5\tnavíc\n",
         {QStringLiteral("106|Buk|NULL|NULL|12.5|NULL|NULL|NULL|NULL|NULL|NULL")}},
        {"point and comma, flags in any case, Czech and ISO dates, blank line",
         "\xEF\xBB\xBF" + header + "\r\n107\tA\t1\t0.54\t1200\t1\t\t1.2.2026\t2026-12-31\ttrue\t15\r\n\r\n"
             "108\tB\t1\t0,54\t\t0\t3.4.2026 8:05:00\t\t\tFALSE\t21,5\r\n",
         {QStringLiteral("107|A|1|0.54|1200|1|NULL|2026-02-01 00:00:00|2026-12-31 00:00:00|1|15"),
          QStringLiteral("108|B|1|0.54|NULL|0|2026-04-03 08:05:00|NULL|NULL|0|21.5")}},
        {"lines ended by CR alone", "Kod\tPopis\r105\tTest\r106\tBuk\r",
         {QStringLiteral("105|Test|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"),
          QStringLiteral("106|Buk|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL")}},
    };
    Folders f;
    Started s(f.paths());
    Database& db = s.global->FDConnectionKmenak;
    const QString file = QDir(f.work.path()).filePath(QStringLiteral("in.txt"));
    // One file is overwritten for each case; each load replaces the whole table, so the dump holds
    // only that case's rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file, c.file);
        // An empty message means the load went through without error.
        EXPECT_EQ(errorOf(*s.global, readPriceListFile(file)), QString());
        EXPECT_EQ(dump(db), c.rows);
    }
}

TEST(PriceList, BadLineLeavesTheListWholeAndNamesLineAndColumn)
{
    struct Case {
        const char* line40;
        const char* expected;
    };
    const Case cases[] = {
        {"999\tX\t1\t0\tdrahé\t1\t\t\t\tFalse\t21", "řádek 40, sloupec CenaF: hodnota „drahé“ není číslo."},
        {"999\tX\t1\t0\t1 200\t1\t\t\t\tFalse\t21", "řádek 40, sloupec CenaF: hodnota „1 200“ není číslo."},
        {"999\tX\t1\t0\t10\t1\t\t\t\tAno\t21", "řádek 40, sloupec SnizenaDPH: hodnota „Ano“ není True nebo False."},
        {"999\tX\t1\t0\t10\t1\t\t2026/01/01\t\tFalse\t21", "řádek 40, sloupec Plati_Od: hodnota „2026/01/01“ není datum"},
        {"999\tX\t1\t0\t10\tjehl\t\t\t\tFalse\t21", "řádek 40, sloupec Jehl_druh: hodnota „jehl“ není celé číslo."},
        {"101\tX\t1\t0\t10\t1\t\t\t\tFalse\t21", "řádek 40, sloupec Kod: kód 101 je už na řádku 3."},
        {"\tX\t1\t0\t10\t1\t\t\t\tFalse\t21", "řádek 40, sloupec Kod: chybí kód sortimentu."},
    };
    Folders f;
    Started s(f.paths());
    Database& db = s.global->FDConnectionKmenak;
    const QStringList before = dump(db);
    // The start set as file lines, header first, then one line per code in Kod order.
    const QStringList startSet = startovaciSada();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line40);
        QStringList lines = startSet.mid(0, 39); // file lines 1 to 39
        lines.append(QString::fromUtf8(c.line40));
        lines.append(startSet.mid(60));
        const QString error = errorOf(*s.global, lines);
        // The date message is checked only up to "datum", so only that part of its wording is
        // tested.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.expected))) << error.toStdString();
        EXPECT_TRUE(error.endsWith(QStringLiteral("Je ponechán původní ceník."))) << error.toStdString();
        // After every refused load the table matches the snapshot, so no row of a bad file is
        // kept.
        EXPECT_EQ(dump(db), before);
    }
}

TEST(PriceList, ReplacingKeepsTheRowNumberOfTheTable)
{
    Folders f;
    Started s(f.paths());
    TableDataSet& table = s.global->FDTCenikSort;
    // Reloading the same 92 rows from row 4 leaves the table active and on row 4.
    table.moveTo(4);
    CenikDoDB(s.global->FDTCenikSort, startovaciSada());
    EXPECT_TRUE(table.isActive());
    EXPECT_EQ(table.currentRow(), 4);
    // Loading the header and ten rows leaves no row 80, so the table goes back to row 0.
    table.moveTo(80);
    CenikDoDB(s.global->FDTCenikSort, startovaciSada().mid(0, 11));
    EXPECT_EQ(table.recordCount(), 10);
    EXPECT_EQ(table.currentRow(), 0);
}

TEST(PriceList, ScreenActionsAskAndReportThroughTheDialogs)
{
    Folders f;
    Started s(f.paths());
    Database& db = s.global->FDConnectionKmenak;
    const QString zalohy = f.paths().zalohy();
    // Holds only the header line, which import refuses as an empty file.
    const QString empty = writeFile(QDir(zalohy).filePath(QStringLiteral("prazdny.txt")), "\xEF\xBB\xBF" + kHeader.toUtf8() + "\r\n");
    const QString small = writeFile(QDir(zalohy).filePath(QStringLiteral("maly.txt")), "Kod\tPopis\r\n105\tTest\r\n");
    const QString importQuestion = QStringLiteral(
        "Pozor na ztrátu dat!\r\nStávající ceník sortimentů bude nahrazen.\r\nMá se ceník nahradit?\r\n\r\n"
        "Pokud ano, potvrďte Ano.\r\n\r\nPokud ne, klikněte na Ne, nebo na křížek v pravém horním rohu, "
        "popřípadě stiskněte Esc");

    // "Ne" stops before the file dialog.
    EXPECT_FALSE(importPriceList(s.global->FDTCenikSort, s.global->dialogs(), s.global->paths().zalohy()));
    // The fake dialogs record every question, file dialog, message and status; later checks count
    // these records.
    EXPECT_EQ(s.dialogs.questions, QStringList{importQuestion});
    EXPECT_TRUE(s.dialogs.fileDialogs.isEmpty());

    // A file with only the names is refused; the list stays.
    s.dialogs.answers = {true};
    s.dialogs.files = {empty};
    EXPECT_FALSE(importPriceList(s.global->FDTCenikSort, s.global->dialogs(), s.global->paths().zalohy()));
    ASSERT_EQ(s.dialogs.fileDialogs.size(), 1);
    // The file dialog opens in the folder passed as the last argument, with no filter.
    EXPECT_EQ(s.dialogs.fileDialogs[0].folder, zalohy);
    EXPECT_TRUE(s.dialogs.fileDialogs[0].filter.isEmpty());
    EXPECT_EQ(s.dialogs.messages.last(),
              QStringLiteral("Datový soubor je prázdný, ceník se neuložil.\r\nJe ponechán původní ceník."));
    EXPECT_EQ(count(db, QStringLiteral("CenikSortimentu")), 92);

    s.dialogs.answers = {true};
    s.dialogs.files = {small};
    EXPECT_TRUE(importPriceList(s.global->FDTCenikSort, s.global->dialogs(), s.global->paths().zalohy()));
    EXPECT_EQ(dump(db), QStringList{QStringLiteral("105|Test|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL")});
    // The status names the file relative to the work folder, with native separators, and the
    // number of rows loaded.
    EXPECT_EQ(s.dialogs.statuses.last(),
              QStringLiteral("Ceník sortimentů načten ze souboru %1, sortimentů: 1")
                  .arg(QDir::toNativeSeparators(QDir(f.work.path()).relativeFilePath(small))));

    // Export writes what import reads.
    const QString out = QDir(zalohy).filePath(QStringLiteral("export.txt"));
    s.dialogs.files = {out};
    EXPECT_TRUE(exportPriceList(s.global->FDConnectionKmenak, s.global->dialogs(), s.global->paths().zalohy()));
    // A row with only Kod and Popis exports with nine empty fields after them.
    EXPECT_EQ(readPriceListFile(out), QStringList({kHeader, QStringLiteral("105\tTest\t\t\t\t\t\t\t\t\t")}));

    // The start set asks before replacing a filled list; an empty one is
    // filled at once.
    s.dialogs.questions.clear();
    // No answer is scripted, so the replacement is refused and the one imported row stays.
    EXPECT_FALSE(replaceByStartSet(s.global->FDTCenikSort, s.global->dialogs()));
    EXPECT_EQ(s.dialogs.questions.size(), 1);
    EXPECT_TRUE(s.dialogs.questions[0].contains(QStringLiteral("bude nahrazen startovací sadou")));
    EXPECT_EQ(count(db, QStringLiteral("CenikSortimentu")), 1);
    db.exec(QStringLiteral("delete from CenikSortimentu"));
    EXPECT_TRUE(replaceByStartSet(s.global->FDTCenikSort, s.global->dialogs()));
    // Still one question: the empty table was filled without a second one.
    EXPECT_EQ(s.dialogs.questions.size(), 1);
    EXPECT_EQ(count(db, QStringLiteral("CenikSortimentu")), 92);

    // An empty list is replaced without asking.
    db.exec(QStringLiteral("delete from CenikSortimentu"));
    s.dialogs.files = {small};
    // No answer is scripted here, so success shows that no question was asked.
    EXPECT_TRUE(importPriceList(s.global->FDTCenikSort, s.global->dialogs(), s.global->paths().zalohy()));
    EXPECT_EQ(s.dialogs.questions.size(), 1);
}

TEST(PriceList, UnreadableFilesAreRefused)
{
    Folders f;
    const QString dir = f.work.path();
    // A missing file is refused with AppError.
    EXPECT_THROW(readPriceListFile(QDir(dir).filePath(QStringLiteral("chybi.txt"))), AppError);
    // Windows-1250 "Dřevo" is no UTF-8.
    const QString cp1250 = writeFile(QDir(dir).filePath(QStringLiteral("cp1250.txt")), "Kod\tPopis\r\n1\tD\xf8" "evo\r\n");
    try {
        readPriceListFile(cp1250);
        FAIL();
    } catch (const AppError& e) {
        // The message names the expected encoding.
        EXPECT_TRUE(e.message().contains(QStringLiteral("UTF-8")));
    }
}

TEST(PriceList, ChooserShowsValidRowsOfTheChosenKind)
{
    Folders f;
    Started s(f.paths());
    Database& db = s.global->FDConnectionKmenak;
    // A fixed day, so each validity window below is either before, on or after it.
    const QDate today(2026, 12, 15);
    db.exec(QStringLiteral(
        "delete from CenikSortimentu;"
        "insert into CenikSortimentu (Kod, Jehl_druh, Plati_Od, Plati_Do) values"
        " (1, 1, NULL, NULL),"
        " (2, 1, '2026-12-15 00:00:00', NULL),"            // from today
        " (3, 1, '2026-12-16 00:00:00', NULL),"            // from tomorrow
        " (4, 1, NULL, '2026-12-14 00:00:00'),"            // until yesterday
        " (5, 1, '2026-01-01 00:00:00', '2026-12-15 00:00:00'),"  // until today
        " (6, 0, NULL, NULL),"
        " (7, 0, '2026-12-15', '2026-12-15')"));           // bare days read alike
    // Runs the chooser's filter as the WHERE clause and collects the codes it lets through.
    const auto shown = [&](int kind) {
        QList<int> codes;
        Statement st = db.prepare(QStringLiteral("select Kod from CenikSortimentu where ")
                                  + assortmentChooserFilter(kind, today) + QStringLiteral(" order by Kod"));
        while (st.step())
            codes.append(st.value(0).toInt());
        return codes;
    };
    // Rows 2 and 5 show both bounds inclusive; 3 starts tomorrow and 4 ended yesterday, so both
    // are left out.
    EXPECT_EQ(shown(1), QList<int>({1, 2, 5}));
    // Row 7 passes with bare dates, so dates without a time compare like full timestamps.
    EXPECT_EQ(shown(0), QList<int>({6, 7}));
    // No row has kind -1, so that filter shows nothing.
    EXPECT_EQ(shown(-1), QList<int>());
}

TEST(PriceList, VatRatesAndConiferousSpecies)
{
    Folders f;
    Started s(f.paths());
    Database& db = s.global->FDConnectionKmenak;
    // Both rates come from table SazbaDPH: 15 for the reduced rate and 21 for the standard one.
    EXPECT_EQ(vatRate(db, true), 15.0);
    EXPECT_EQ(vatRate(db, false), 21.0);
    db.exec(QStringLiteral("update SazbaDPH set ProcDPH=12 where ID=2"));
    // After SortimDph the 8 reduced rows carry the new rate 12 and the other 84 keep 21, 92 rows
    // in all.
    s.global->services().invoices.SortimDph();
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from CenikSortimentu where SnizenaDPH=1 and DPH=12")).toInt(), 8);
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from CenikSortimentu where DPH=21")).toInt(), 84);
    db.exec(QStringLiteral("delete from SazbaDPH where ID=2"));
    // Once the reduced rate's row is deleted, vatRate returns no value.
    EXPECT_EQ(vatRate(db, true), std::nullopt);

    // True for 39; false for 40 and for 9999.
    EXPECT_TRUE(s.global->services().documents.Jehlicnan(39));
    EXPECT_FALSE(s.global->services().documents.Jehlicnan(40));
    EXPECT_FALSE(s.global->services().documents.Jehlicnan(9999));
}

// What is not a regular file of sane size is refused before it is read, with
// the list kept: a device that never ends, a pipe nobody writes, a folder, a
// file over 64 MiB.
TEST(PriceList, ImportTakesOnlyRegularFilesOfSaneSize)
{
    Folders f;
    Started s(f.paths());
    const QString zalohy = f.paths().zalohy();
    const QString fifo = QDir(zalohy).filePath(QStringLiteral("roura"));
    // A named pipe with no writer; reading it would wait forever, so it has to be refused before
    // any read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString huge = QDir(zalohy).filePath(QStringLiteral("velky.txt"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // One byte over 64 MiB, the smallest size that passes the limit.
        ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1)); // sparse: costs no disk
    }
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/dev/zero"), QStringLiteral("není soubor")},
        {fifo, QStringLiteral("není soubor")},
        {zalohy, QStringLiteral("není soubor")},
        {huge, QStringLiteral("větší než 64 MiB")},
        {QDir(zalohy).filePath(QStringLiteral("neni.txt")), QStringLiteral("neexistuje")},
    };
    for (const auto& [file, problem] : cases) {
        // Each call uses up the scripted answer and file, so both are set again for every case.
        s.dialogs.answers = {true};
        s.dialogs.files = {file};
        EXPECT_FALSE(importPriceList(s.global->FDTCenikSort, s.global->dialogs(), zalohy)) << file.toStdString();
        ASSERT_FALSE(s.dialogs.messages.isEmpty());
        EXPECT_TRUE(s.dialogs.messages.last().contains(problem)) << s.dialogs.messages.last().toStdString();
        EXPECT_TRUE(s.dialogs.messages.last().endsWith(QStringLiteral("Je ponechán původní ceník.")));
        // After each refused file the table still holds the 92 start rows.
        EXPECT_EQ(count(s.global->FDConnectionKmenak, QStringLiteral("CenikSortimentu")), 92);
    }
}

// A file that holds no rows, or text in another encoding, is refused as what
// it is, and the list stays.
TEST(PriceList, FileWithoutRowsOrInAnotherEncodingIsRefused)
{
    Folders f;
    Started s(f.paths());
    const QString file = QDir(f.work.path()).filePath(QStringLiteral("in.txt"));
    // Written below as raw UTF-16 code units, two bytes per character in host byte order, rather
    // than UTF-8.
    const QString utf16 = QStringLiteral("Kod\tPopis\r\n105\tTest\r\n");
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {kHeader.toUtf8() + "\r\n\r\n  \r\n", QStringLiteral("Datový soubor je prázdný")},
        {QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2),
         QStringLiteral("není textový soubor v kódování UTF-8")},
    };
    for (const auto& [bytes, problem] : cases) {
        writeFile(file, bytes);
        s.dialogs.answers = {true};
        s.dialogs.files = {file};
        EXPECT_FALSE(importPriceList(s.global->FDTCenikSort, s.global->dialogs(), f.work.path()));
        ASSERT_FALSE(s.dialogs.messages.isEmpty());
        EXPECT_TRUE(s.dialogs.messages.last().contains(problem)) << s.dialogs.messages.last().toStdString();
        // Neither refusal changes the table.
        EXPECT_EQ(count(s.global->FDConnectionKmenak, QStringLiteral("CenikSortimentu")), 92);
    }
}
