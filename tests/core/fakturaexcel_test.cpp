/*
 * Checks the invoice and Les 1-01 workbook writers by writing real files and reading their cells
 * back. The Invoice fixture starts the program on fresh folders and loads one enterprise, a
 * two-item price list, two customers and invoice 18. Each write() call reads the stored header of
 * invoice 1, sets the customer, passes the given lines to FakturaExcel and reopens the file. Every
 * check then reads sheet 1 by template row and column, so a change to the template's layout has to
 * be followed by the row and column numbers here. The last test runs only where LibreOffice is
 * installed; it converts a written invoice to CSV so that a second program reads it.
 */
#include "base/error.h"
#include "data/databasefiles.h"
#include "invoicing/fakturaexcel.h"
#include "reports/les101excel.h"
#include "test_support.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

using namespace kmenak;

namespace {

// Item 101 costs 1000 at the basic rate (SnizenaDPH 0, 21 %), and item 181 costs 400 at the
// reduced rate (15 %). The second customer has no ICO, street, postcode, state or DIC, which the
// customer test relies on.
const char* const kInvoiceData = R"(
update Podnik set Nazev='Lesy Horní Bečva', UliceCP='Bečva 12', PSC=75657, Obec='Horní Bečva',
  Stat='Česká republika', ICO=12345678, DIC='CZ12345678', Telefon='571 645 111', mail='info@lesy.cz',
  web='www.lesy.cz', Ucet='123456789/0800', IBAN='CZ6508000000192000145399' where ID_podnik=1;
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, CenaF, SnizenaDPH, DPH) values
  (101, 'SUR.KM.J.SM,JD,DG V KŮŘE', 1000, 0, 21), (181, 'PALIVO JEHLIČNATÉ V KŮŘE', 400, 1, 15);
insert into Sklady (ID_Sklad, ICO, Nazev, UliceCP, PSC, Obec, Stat, DIC) values
  (45678901, 45678901, 'Pila Hrádek s.r.o.', 'Hrádek 5', 73997, 'Hrádek', 'Česká republika', 'CZ45678901'),
  (23456789, NULL, 'Dřevo Kolář', NULL, NULL, 'Vsetín', NULL, NULL);
insert into Faktura (ID_Podnik, ID_Faktura, ID_Doklad, Cislo, Odberatel, Splatnost, Vystaveno, ZdanitelnePlneni,
  Objednavka, ObjDatum, Vystavil) values
  (1, 1, 7, 18, 45678901, '2024-04-07', '2024-03-08', '2024-03-08', 'OBJ-12', '2024-03-01', 'Nováková');
)";

// started is a unique_ptr so it can be built in the constructor body, once folders exists, because
// it needs the folders' paths.
struct Invoice {
    test::Folders folders;
    std::unique_ptr<test::Started> started;
    QString file;

    Invoice()
    {
        started = std::make_unique<test::Started>(folders.paths());
        db().exec(QString::fromUtf8(kInvoiceData));
        // The proposed name for number 18 goes in the working folder; the LibreOffice test expects
        // the CSV to take the same base name.
        file = QDir(folders.work.path()).filePath(proposedInvoiceFileName(QStringLiteral("18")));
    }
    Database& db() { return started->global->FDConnectionKmenak; }

    // Every call overwrites the same file and reads invoice 1's header anew; the default customer
    // is the one that has an ICO.
    Workbook write(const QList<InvoiceLine>& lines, qint64 customer = 45678901)
    {
        InvoiceHeader h = invoiceHeader(db(), 1);
        h.odberatel = customer;
        FakturaExcel(db(), h, lines, file);
        return Workbook::open(file);
    }
};

// Both helpers read sheet 1 only; an empty cell would read as 0 or an empty string, so the checks
// for absence use isNull instead.
double number(const Workbook& wb, int row, int column) { return wb.cellValue(1, row, column).toDouble(); }

QString text(const Workbook& wb, int row, int column) { return wb.cellValue(1, row, column).toString(); }

// Columns of the template.
enum { C = 3, D = 4, E = 5, F = 6, G = 7, I = 9, K = 11, M = 13, O = 15, P = 16, Q = 17, R = 18, S = 19 };

} // namespace

TEST(FakturaExcel, TwoLinesWithVat)
{
    Invoice inv;
    EXPECT_TRUE(inv.file.endsWith(QStringLiteral("/Faktura18.xls")));
    // Each line is item, quantity, stacked quantity (0 for none) and VAT flag: here 10 of item 101
    // at 1000 and 5 of item 181 at 400, both with VAT.
    const Workbook wb = inv.write({{101, 10, 0, true}, {181, 5, 0, true}});

    EXPECT_EQ(text(wb, 1, S), QStringLiteral("FAKTURA - DAŇOVÝ DOKLAD č. 18"));
    EXPECT_EQ(text(wb, 3, Q), QStringLiteral("18"));
    EXPECT_EQ(text(wb, 1, C), QStringLiteral("Lesy Horní Bečva"));
    EXPECT_EQ(text(wb, 6, D), QStringLiteral("756 57 Horní Bečva"));
    EXPECT_EQ(text(wb, 8, D), QStringLiteral("IČ: 12345678"));
    // Ucet 123456789/0800 is split at the slash: the number goes to E14 and the bank code to I14.
    EXPECT_EQ(text(wb, 14, E), QStringLiteral("123456789"));
    EXPECT_EQ(text(wb, 14, I), QStringLiteral("0800"));
    EXPECT_EQ(text(wb, 18, F), QStringLiteral("8.3.2024"));
    EXPECT_EQ(text(wb, 53, D), QStringLiteral("Vystavil: Nováková"));
    EXPECT_EQ(text(wb, 8, Q), QStringLiteral("45678901"));
    EXPECT_EQ(text(wb, 11, 13), QStringLiteral("Pila Hrádek s.r.o."));
    EXPECT_EQ(text(wb, 13, 13), QStringLiteral("739 97 Hrádek"));

    // The lines.
    EXPECT_EQ(number(wb, 27, C), 101);
    EXPECT_EQ(text(wb, 27, D), QStringLiteral("SUR.KM.J.SM,JD,DG V KŮŘE"));
    EXPECT_EQ(number(wb, 27, F), 10);
    EXPECT_EQ(wb.numberFormat(1, 27, F), QStringLiteral("0.00"));
    EXPECT_EQ(text(wb, 27, G), QStringLiteral("m3"));
    EXPECT_EQ(number(wb, 27, I), 1000);
    EXPECT_EQ(number(wb, 27, K), 21);
    EXPECT_EQ(wb.numberFormat(1, 27, K), QStringLiteral("0"));
    // Row 27 traced: 10 × 1000 = 10000 base, 21 % of it is 2100 VAT, 12100 in all; row 28 is 5 ×
    // 400 = 2000 at 15 %.
    EXPECT_EQ(number(wb, 27, M), 10000);
    EXPECT_EQ(number(wb, 27, O), 2100);
    EXPECT_EQ(text(wb, 27, P), QStringLiteral("%"));
    EXPECT_EQ(number(wb, 27, Q), 12100);
    EXPECT_EQ(text(wb, 27, R), QStringLiteral("Kč"));
    EXPECT_EQ(number(wb, 28, K), 15);
    EXPECT_EQ(number(wb, 28, M), 2000);

    // The summary: no VAT, reduced, basic, totals, to pay.
    const double expected[5][3] = {{0, 0, 0}, {2000, 300, 2300}, {10000, 2100, 12100}, {12000, 2400, 14400}};
    // Rows 45 to 48 hold no VAT, reduced, basic and totals: 2000 + 300 = 2300 at 15 %, 10000 +
    // 2100 = 12100 at 21 %, totals 12000, 2400 and 14400. The array has room for five rows, but
    // only four are filled and read; row 49, the amount to pay, is checked on its own.
    for (int k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(number(wb, 45 + k, M), expected[k][0]) << "row " << 45 + k;
        EXPECT_DOUBLE_EQ(number(wb, 45 + k, O), expected[k][1]) << "row " << 45 + k;
        EXPECT_DOUBLE_EQ(number(wb, 45 + k, Q), expected[k][2]) << "row " << 45 + k;
    }
    EXPECT_DOUBLE_EQ(number(wb, 49, Q), 14400);
    EXPECT_EQ(number(wb, 46, K), 15);
    EXPECT_EQ(number(wb, 47, K), 21);
    // F48 sums the line quantities, 10 + 5 = 15.
    EXPECT_EQ(number(wb, 48, F), 15);
}

TEST(FakturaExcel, WithoutVatEverythingGoesToTheFirstClass)
{
    Invoice inv;
    // With the VAT flag off, each line's rate cell shows 0 and all 12000 falls into row 45,
    // whatever rate its item carries in the price list.
    const Workbook wb = inv.write({{101, 10, 0, false}, {181, 5, 0, false}});
    EXPECT_EQ(number(wb, 27, K), 0);
    EXPECT_EQ(number(wb, 28, K), 0);
    EXPECT_DOUBLE_EQ(number(wb, 45, M), 12000);
    EXPECT_DOUBLE_EQ(number(wb, 45, O), 0);
    EXPECT_DOUBLE_EQ(number(wb, 46, M), 0);
    EXPECT_DOUBLE_EQ(number(wb, 47, M), 0);
    EXPECT_DOUBLE_EQ(number(wb, 49, Q), 12000);
}

TEST(FakturaExcel, StackedCubicMetresTakeASecondRow)
{
    Invoice inv;
    // A nonzero stacked quantity adds a row under its line with that amount in PRM, so item 101
    // moves from row 28 to 29. F48 still sums only the first quantities: 12 + 1 = 13.
    const Workbook wb = inv.write({{181, 12, 15, true}, {101, 1, 0, true}});
    EXPECT_EQ(number(wb, 27, F), 12);
    EXPECT_EQ(number(wb, 28, F), 15);
    EXPECT_EQ(text(wb, 28, G), QStringLiteral("PRM"));
    EXPECT_EQ(number(wb, 29, C), 101);
    EXPECT_EQ(number(wb, 48, F), 13);
}

TEST(FakturaExcel, CustomerWithoutIcoAndAccountWithoutBankCode)
{
    Invoice inv;
    // Without a slash in the account, neither the account cell nor the bank-code cell is filled.
    inv.db().exec(QStringLiteral("update Podnik set Ucet='123456789'"));
    const Workbook wb = inv.write({{101, 1, 0, true}}, 23456789);
    EXPECT_TRUE(wb.cellValue(1, 8, Q).isNull());
    EXPECT_TRUE(wb.cellValue(1, 14, E).isNull());
    EXPECT_TRUE(wb.cellValue(1, 14, I).isNull());
    EXPECT_EQ(text(wb, 11, 13), QStringLiteral("Dřevo Kolář"));
    EXPECT_EQ(text(wb, 13, 13), QStringLiteral("Vsetín"));
    // Customer 23456789 has no ICO, street or postcode, so Q8 and the street row stay empty and
    // the town row holds the town alone.
    EXPECT_TRUE(wb.cellValue(1, 12, 13).isNull());
}

TEST(FakturaExcel, ManyLinesPushTheSummaryDown)
{
    Invoice inv;
    QList<InvoiceLine> lines;
    for (int i = 0; i < 40; ++i)
        lines.append({101, 1, 0, true});
    const Workbook wb = inv.write(lines);
    // The template has 16 line rows from row 27, so forty lines push every summary row down by 40
    // − 16 = 24, and SouhrnBezDPH moves from row 45 to 69. Totals: 40 × 1000 = 40000 at 21 %, plus
    // 8400 VAT, gives 48400.
    const int shift = 40 - 16;
    EXPECT_EQ(number(wb, 27 + 39, C), 101);
    EXPECT_EQ(wb.namePosition(QStringLiteral("SouhrnBezDPH")).row, 45 + shift);
    EXPECT_EQ(text(wb, 43 + shift, K).trimmed(), QStringLiteral("Sazba"));
    EXPECT_EQ(number(wb, 47 + shift, K), 21);
    EXPECT_DOUBLE_EQ(number(wb, 47 + shift, M), 40000);
    EXPECT_DOUBLE_EQ(number(wb, 49 + shift, Q), 48400);
    EXPECT_EQ(number(wb, 48 + shift, F), 40);
    EXPECT_TRUE(text(wb, 49 + shift, D).endsWith(QStringLiteral("Celkem k úhradě")));
}

TEST(FakturaExcel, LinesOfTheStoredInvoiceFollowTheirOwnNotes)
{
    Invoice inv;
    inv.db().exec(QStringLiteral(
        "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);"
        "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);"
        "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);"
        "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, DPH, ID_Faktura) values "
        "(1,1,1,1,1,1,1),(1,1,1,1,2,0,1),(1,1,1,1,3,1,NULL);"
        "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) "
        "values (1,1,1,1,1,1,101,10),(1,1,1,1,2,1,101,5),(1,1,1,1,3,1,101,99);"));
    // Notes 1 and 2 point to invoice 1 and note 3 to none, so only two lines come back and note
    // 3's quantity of 99 stays out. Each line takes its VAT flag from its own note's DPH.
    const QList<InvoiceLine> lines = invoiceLines(inv.db(), 1, 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].dph);
    EXPECT_FALSE(lines[1].dph);
    const Workbook wb = inv.write(lines);
    EXPECT_DOUBLE_EQ(number(wb, 45, M), 5000);  // no VAT
    EXPECT_DOUBLE_EQ(number(wb, 47, M), 10000); // basic rate
    // An invoice that is not stored raises AppError; no empty header is returned.
    EXPECT_THROW(invoiceHeader(inv.db(), 99), AppError);
}

TEST(Les101Excel, AmountsGoToTheirCellsAsWholeNumbers)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(proposedLes101FileName());
    QList<double> amounts;
    for (int i = 1; i <= kLes101Indicators; ++i)
        amounts.append(i * 100.25);
    // The amounts 100.25, 200.5 and so on keep their fractions in the cells; only the number
    // format 0 shows them as whole numbers.
    Les101Excel(amounts, file);
    const Workbook wb = Workbook::open(file);
    EXPECT_EQ(wb.sheetName(1), QStringLiteral("1-01"));
    // One row and column pair for each indicator, in the order of the amounts list.
    const int cells[][2] = {{4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 6}, {9, 6}, {10, 6}, {11, 6}, {12, 6},
                            {17, 6}, {18, 6}, {37, 5}, {38, 5}, {39, 5}, {40, 5}};
    for (int i = 0; i < kLes101Indicators; ++i) {
        EXPECT_DOUBLE_EQ(wb.cellValue(1, cells[i][0], cells[i][1]).toDouble(), amounts[i]) << i;
        EXPECT_EQ(wb.numberFormat(1, cells[i][0], cells[i][1]), QStringLiteral("0")) << i;
    }
    // A list whose length differs from kLes101Indicators is refused with AppError.
    EXPECT_THROW(Les101Excel({1, 2}, file), AppError);
}

TEST(FakturaExcel, LibreOfficeReadsTheWrittenFiles)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    Invoice inv;
    // The stacked quantity of 15 on the first line adds a PRM row, which the CSV must then
    // contain.
    inv.write({{101, 10, 15, true}, {181, 5, 0, true}});
    QTemporaryDir out;
    QProcess p;
    // The -env:UserInstallation profile inside the temporary folder keeps the conversion away from
    // the user's own LibreOffice profile.
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + out.path() + QStringLiteral("/profile"),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"),
                      out.path(), inv.file});
    // Waits at most 120000 ms, two minutes, for the conversion.
    ASSERT_TRUE(p.waitForFinished(120000));
    // The converted file takes the input's base name; when it is missing, the assert prints
    // LibreOffice's error output.
    QFile csv(QDir(out.path()).filePath(QStringLiteral("Faktura18.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly)) << p.readAllStandardError().toStdString();
    const QString content = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(content.contains(QStringLiteral("FAKTURA - DAŇOVÝ DOKLAD č. 18")));
    EXPECT_TRUE(content.contains(QStringLiteral("PALIVO JEHLIČNATÉ V KŮŘE")));
    EXPECT_TRUE(content.contains(QStringLiteral("PRM")));
}
