/*
 * Tests the Workbook reader and writer against a LibreOffice-written fixture. Most tests open the
 * fixture, or a writable copy in the test's temporary directory, and read or change cells,
 * formats, names, merged ranges and rows. Tests that change the file save it and open it again to
 * compare. Lower-level pieces are tested on their own: Czech format codes made invariant, RK
 * number encoding, and the SST string table with its CONTINUE splitting and EXTSST index. Two
 * tests hand a saved file to xlrd or LibreOffice and skip themselves when these are not installed.
 */
#include "base/error.h"
#include "workbook/biffrecords.h"
#include "workbook/cellformats.h"
#include "workbook/olefile.h"
#include "workbook/stringtable.h"
#include "workbook/workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>

using namespace kmenak;

namespace {

// tests/core/fixtures/workbook.xls, written by LibreOffice from workbook.fods:
// List1 holds C1 a Czech text, A2 42, B2 3.25 ("0.00"), D2 0.1, the empty
// formatted cells B5:E5 ("0.000", "0%", "#,##0.00", "0.000"), A6 a rich text,
// merged E14:H14 and F18:G18, F27 10, I27 1000, M27 =F27*I27, row 40 empty
// but formatted "0.000" as a row, K45:K47 0 15 21, M45:M47 1 2 3, G48 "m3",
// M48 =SUM(M45:M47), merged L49:O49; List2 holds A1 a text and B2 7. Names:
// Logo C1, Ucet E14, Mnozstvi F27, SouhrnMnozstvi F48, Souhrn K45:R49,
// Druhy List2!B2.
const QString kCzech = QStringLiteral("Žluťoučký kůň úpěl ďábelské ódy");

// Joins the KMENAK_FIXTURES macro with a slash and the name. Tests that only read open the fixture
// in place. Tests that save work on a copyOfFixture instead, so the fixture itself never changes.
QString fixture(const QString& name) { return QStringLiteral(KMENAK_FIXTURES "/") + name; }

class WorkbookTest : public ::testing::Test {
protected:
    // Created for each test and removed with it, so copies and written files never outlive the
    // test that made them.
    QTemporaryDir dir;

    // Returns the path of a copy of the named fixture inside the temporary directory.
    QString copyOfFixture(const QString& name = QStringLiteral("workbook.xls"))
    {
        const QString path = dir.filePath(name);
        // QFile::copy refuses to overwrite an existing file. Removing it first lets a loop copy
        // the same name again, as InsertedRowsMoveCellsMergedRangesAndNames does.
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(fixture(name), path));
        // Makes the copy owner-writable whatever mode the fixture has, so that save() on it can
        // succeed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // Writes raw bytes, possibly none, under the given name. The QFile closes and flushes at the
    // end of scope, before the caller opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// Gives an empty array when the file cannot be opened. A missing output therefore shows up as
// failed content checks rather than as an exception.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fixture's workbook stream is small and sits in the file in one piece.
void patchStream(QByteArray& file, const QByteArray& find, const QByteArray& replace)
{
    // Only the first match is patched.
    const qsizetype at = file.indexOf(find);
    // In this void helper a failed ASSERT ends only the helper. The caller goes on with unpatched
    // bytes, but the failure is still recorded.
    ASSERT_GE(at, 0);
    // Overwrites exactly replace.size() bytes at the match. When find and replace have equal
    // length, as every caller here keeps, the file length and all later offsets stay unchanged.
    file.replace(at, replace.size(), replace);
}

TEST_F(WorkbookTest, ReadsCellsWrittenByLibreOffice)
{
    const Workbook wb = Workbook::open(fixture(QStringLiteral("workbook.xls")));
    // Sheets are numbered from 1.
    ASSERT_EQ(wb.sheetCount(), 2);
    EXPECT_EQ(wb.sheetName(1), QStringLiteral("List1"));
    EXPECT_EQ(wb.sheetName(2), QStringLiteral("List2"));

    struct Case {
        int sheet, row, column;
        QVariant value;
        QString format;
    };
    // Rows and columns are 1-based: {1, 1, 3} is List1!C1. Numbers come back as doubles even when
    // whole, e.g. 42.0. A cell with no value gives an invalid QVariant. Its format is "General"
    // unless the row carries one, as row 40 does.
    const Case cases[] = {
        {1, 1, 3, kCzech, QStringLiteral("General")},
        {1, 2, 1, 42.0, QStringLiteral("General")},      // MULRK
        {1, 2, 2, 3.25, QStringLiteral("0.00")},         // MULRK
        {1, 2, 3, QStringLiteral("plain"), QStringLiteral("General")},
        {1, 2, 4, 0.1, QStringLiteral("General")},       // RK scaled by 100
        {1, 5, 3, QVariant(), QStringLiteral("0%")},     // MULBLANK
        {1, 6, 1, QStringLiteral("Tučně a normálně"), QStringLiteral("General")}, // rich text
        {1, 27, 13, 10000.0, QStringLiteral("General")}, // formula result
        {1, 48, 13, 6.0, QStringLiteral("General")},
        {1, 30, 5, QVariant(), QStringLiteral("General")},
        {1, 40, 5, QVariant(), QStringLiteral("0.000")}, // the row's format
        {2, 1, 1, QStringLiteral("Druhý list"), QStringLiteral("General")},
        {2, 2, 2, 7.0, QStringLiteral("General")},
    };
    for (const Case& c : cases) {
        // Labels any failure with sheet:row,column so one loop can check every case.
        SCOPED_TRACE(testing::Message() << c.sheet << ":" << c.row << "," << c.column);
        EXPECT_EQ(wb.cellValue(c.sheet, c.row, c.column), c.value);
        EXPECT_EQ(wb.numberFormat(c.sheet, c.row, c.column), c.format);
    }
}

TEST_F(WorkbookTest, FindsNamesWithoutRegardToCase)
{
    const Workbook wb = Workbook::open(fixture(QStringLiteral("workbook.xls")));
    // NamePosition is {first row, first column, last row, last column}, so Souhrn K45:R49 is {45,
    // 11, 49, 18}. Druhy on List2!B2 gives {2, 2, 2, 2}; the sheet is not part of it. An unknown
    // or empty name gives all zeros.
    const std::pair<const char*, NamePosition> cases[] = {
        {"Logo", {1, 3, 1, 3}},
        {"LOGO", {1, 3, 1, 3}},
        {"ucet", {14, 5, 14, 5}},
        {"Souhrn", {45, 11, 49, 18}},
        {"Druhy", {2, 2, 2, 2}},
        {"Chybi", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
    };
    for (const auto& [name, position] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(wb.namePosition(QString::fromUtf8(name)), position);
    }
    EXPECT_FALSE(wb.namePosition(QStringLiteral("Chybi")).exists());
}

TEST_F(WorkbookTest, WrittenValuesAndFormatsSurviveSaving)
{
    const QString path = copyOfFixture();
    Workbook wb = Workbook::open(path);
    wb.writeText(1, 30, 4, kCzech + QStringLiteral(" – nový"));
    wb.writeText(1, 2, 3, QStringLiteral("Müller")); // replaces a text, fits 8-bit characters
    // The integer takes a non-RK path, yet still reads back as a double.
    wb.writeInteger(1, 31, 4, 123456789012LL);      // too large for RK
    wb.writeInteger(1, 32, 4, -7);
    wb.writeNumber(1, 33, 4, 1234.5);
    // The format is given in Czech notation and reads back in invariant form, "0.00", at the check
    // below.
    wb.setNumberFormat(1, 33, 4, QStringLiteral("0,00"));
    wb.writeNumber(1, 34, 4, 0.1 + 0.2);
    wb.setNumberFormat(1, 34, 4, QStringLiteral("0"));
    wb.writeNumber(1, 27, 13, 5.5); // replaces a formula
    // Row 40 has no cells, only a row format. The new C40 must inherit "0.000" from it.
    wb.writeNumber(1, 40, 3, 2.5);  // a new cell takes its row's format
    wb.writeText(2, 2, 2, QStringLiteral("ř")); // replaces a number on the second sheet
    const QString saved = dir.filePath(QStringLiteral("saved.xls"));
    wb.saveAs(saved);

    const Workbook back = Workbook::open(saved);
    EXPECT_EQ(back.cellValue(1, 30, 4), kCzech + QStringLiteral(" – nový"));
    EXPECT_EQ(back.cellValue(1, 2, 3), QStringLiteral("Müller"));
    EXPECT_EQ(back.cellValue(1, 31, 4), 123456789012.0);
    EXPECT_EQ(back.cellValue(1, 32, 4), -7.0);
    EXPECT_EQ(back.cellValue(1, 33, 4), 1234.5);
    EXPECT_EQ(back.numberFormat(1, 33, 4), QStringLiteral("0.00"));
    EXPECT_EQ(back.cellValue(1, 34, 4), 0.1 + 0.2);
    EXPECT_EQ(back.numberFormat(1, 34, 4), QStringLiteral("0"));
    EXPECT_EQ(back.cellValue(1, 27, 13), 5.5);
    EXPECT_EQ(back.cellValue(1, 40, 3), 2.5);
    EXPECT_EQ(back.numberFormat(1, 40, 3), QStringLiteral("0.000"));
    EXPECT_EQ(back.cellValue(2, 2, 2), QStringLiteral("ř"));
    // Untouched cells and names stay.
    EXPECT_EQ(back.cellValue(1, 1, 3), kCzech);
    EXPECT_EQ(back.cellValue(1, 2, 2), 3.25);
    EXPECT_EQ(back.numberFormat(1, 2, 2), QStringLiteral("0.00"));
    EXPECT_EQ(back.cellValue(2, 1, 1), QStringLiteral("Druhý list"));
    // The extra parentheses stop the braced initializer's commas from splitting the macro's
    // arguments.
    EXPECT_EQ(back.namePosition(QStringLiteral("Souhrn")), (NamePosition{45, 11, 49, 18}));
    EXPECT_EQ(back.namePosition(QStringLiteral("Druhy")), (NamePosition{2, 2, 2, 2}));
}

TEST_F(WorkbookTest, SavingUnchangedKeepsEveryCell)
{
    const QString path = copyOfFixture();
    // save() writes back to the path the workbook was opened from. The workbook is a temporary,
    // gone before the comparison.
    Workbook::open(path).save();
    const Workbook before = Workbook::open(fixture(QStringLiteral("workbook.xls")));
    const Workbook after = Workbook::open(path);
    // 2 sheets by 60 rows by 18 columns (A to R) covers every cell the fixture describes. Each
    // cell is compared against the untouched fixture, value and format.
    for (int sheet = 1; sheet <= 2; ++sheet)
        for (int row = 1; row <= 60; ++row)
            for (int column = 1; column <= 18; ++column) {
                SCOPED_TRACE(testing::Message() << sheet << ":" << row << "," << column);
                EXPECT_EQ(after.cellValue(sheet, row, column), before.cellValue(sheet, row, column));
                EXPECT_EQ(after.numberFormat(sheet, row, column), before.numberFormat(sheet, row, column));
            }
}

TEST_F(WorkbookTest, WritingIntoARunOfEmptyCellsKeepsTheNeighbours)
{
    const QString path = copyOfFixture();
    Workbook wb = Workbook::open(path);
    // The write has to split the run into a number cell and blanks on both sides. The loop below
    // checks that B5, D5 and E5 keep their own formats.
    wb.writeNumber(1, 5, 3, 0.25); // C5, inside the MULBLANK B5:E5
    wb.writeNumber(1, 2, 2, 99.5); // B2, inside the MULRK A2:B2
    wb.save();

    const Workbook back = Workbook::open(path);
    EXPECT_EQ(back.cellValue(1, 5, 3), 0.25);
    const char* formats[] = {"0.000", "0%", "#,##0.00", "0.000"};
    for (int column = 2; column <= 5; ++column)
        EXPECT_EQ(back.numberFormat(1, 5, column), QString::fromUtf8(formats[column - 2])) << column;
    EXPECT_EQ(back.cellValue(1, 5, 2), QVariant());
    EXPECT_EQ(back.cellValue(1, 2, 1), 42.0);
    EXPECT_EQ(back.cellValue(1, 2, 2), 99.5);
    EXPECT_EQ(back.numberFormat(1, 2, 2), QStringLiteral("0.00"));
}

TEST_F(WorkbookTest, CopiesValuesFormatsAndMergedRanges)
{
    const QString path = copyOfFixture();
    Workbook wb = Workbook::open(path);
    // The arguments are source sheet, first row, first column, last row, last column, then target
    // sheet, row and column. Here G48 goes to G27.
    wb.copyRange(1, 48, 7, 48, 7, 1, 27, 7);    // "m3" beside the quantity, as the invoice does
    wb.copyRange(1, 2, 2, 2, 2, 2, 3, 3);       // 3.25 "0.00" to the second sheet
    // M27 holds =F27*I27. The copy at M28 holds its value, 10 × 1000 = 10000, not the formula.
    wb.copyRange(1, 27, 13, 27, 13, 1, 28, 13); // a formula gives its value
    // Copies the four cells of the merged range together with the merge, so B60 takes L49's text.
    wb.copyRange(1, 49, 12, 49, 15, 1, 60, 2);  // the merged L49:O49 to B60:E60
    // A30 is empty, so copying it clears A2. B2, written by the same MULRK, must keep 3.25.
    wb.copyRange(1, 30, 1, 30, 1, 1, 2, 1);     // an empty cell empties A2
    wb.save();

    const Workbook back = Workbook::open(path);
    EXPECT_EQ(back.cellValue(1, 27, 7), QStringLiteral("m3"));
    EXPECT_EQ(back.cellValue(2, 3, 3), 3.25);
    EXPECT_EQ(back.numberFormat(2, 3, 3), QStringLiteral("0.00"));
    EXPECT_EQ(back.cellValue(1, 28, 13), 10000.0);
    EXPECT_EQ(back.cellValue(1, 60, 2), QStringLiteral("Celkem k úhradě"));
    EXPECT_EQ(back.cellValue(1, 2, 1), QVariant());
    EXPECT_EQ(back.cellValue(1, 2, 2), 3.25);
}

TEST_F(WorkbookTest, InsertedRowsMoveCellsMergedRangesAndNames)
{
    struct Case {
        int before, count;
        NamePosition souhrn;
    };
    // The argument order is sheet, the row before which rows go in, then the count. With {43, 3},
    // Souhrn 45..49 lies wholly below row 43 and becomes 48..52. With {46, 2}, the first row 45
    // stays and the last row 49 becomes 51.
    const Case cases[] = {
        {43, 3, {48, 11, 52, 18}}, // above the named range: it moves
        {46, 2, {45, 11, 51, 18}}, // inside it: it grows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        const QString path = copyOfFixture();
        Workbook wb = Workbook::open(path);
        wb.insertRows(1, c.before, c.count);
        // Maps a fixture row to its place after insertion: rows at or below c.before shift by
        // c.count. For {46, 2}, row 47 becomes 49 and row 45 stays.
        auto moved = [&](int row) { return row >= c.before ? row + c.count : row; };
        // Checked before saving as well as after, so both the in-memory name table and the written
        // one are tested.
        EXPECT_EQ(wb.namePosition(QStringLiteral("Souhrn")), c.souhrn);
        wb.save();

        const Workbook back = Workbook::open(path);
        EXPECT_EQ(back.namePosition(QStringLiteral("Souhrn")), c.souhrn);
        EXPECT_EQ(back.namePosition(QStringLiteral("SouhrnMnozstvi")), (NamePosition{moved(48), 6, moved(48), 6}));
        // Mnozstvi (F27) lies above both insertion points and must not move.
        EXPECT_EQ(back.namePosition(QStringLiteral("Mnozstvi")), (NamePosition{27, 6, 27, 6}));
        EXPECT_EQ(back.cellValue(1, moved(47), 11), 21.0);
        EXPECT_EQ(back.cellValue(1, moved(48), 7), QStringLiteral("m3"));
        EXPECT_EQ(back.cellValue(1, moved(49), 12), QStringLiteral("Celkem k úhradě"));
        EXPECT_EQ(back.cellValue(1, moved(48), 13), 6.0);
        EXPECT_EQ(back.cellValue(1, 27, 13), 10000.0);
        // The first inserted row is blank. For 46, K46's 15 has moved down to K48.
        EXPECT_EQ(back.cellValue(1, c.before, 11), QVariant());
    }
}

TEST_F(WorkbookTest, InsertedRowsTakeTheFormatsOfTheRowAbove)
{
    const QString path = copyOfFixture();
    Workbook wb = Workbook::open(path);
    // Rows 6 and 7 are new and copy row 5's formats cell by cell, so C6 gets "0%" and D7 gets
    // "#,##0.00". A6's rich text moves down to A8.
    wb.insertRows(1, 6, 2);
    EXPECT_EQ(wb.numberFormat(1, 6, 3), QStringLiteral("0%"));
    EXPECT_EQ(wb.numberFormat(1, 7, 4), QStringLiteral("#,##0.00"));
    EXPECT_EQ(wb.cellValue(1, 8, 1), QStringLiteral("Tučně a normálně"));
    EXPECT_EQ(wb.cellValue(1, 6, 1), QVariant());
}

TEST_F(WorkbookTest, InsertingBeyondTheLastRowIsRefused)
{
    Workbook wb = Workbook::open(fixture(QStringLiteral("workbook.xls")));
    // Inserting 65484 rows before row 2 would push the fixture's row 53 to 53 + 65484 = 65537,
    // past 65536 rows. The whole insertion is refused, and the check below shows D53 was left
    // where it was.
    EXPECT_THROW(wb.insertRows(1, 2, 65536 - 52), AppError);
    EXPECT_EQ(wb.cellValue(1, 53, 4), QStringLiteral("Vystavil:"));
    EXPECT_NO_THROW(wb.insertRows(1, 60, 65000)); // nothing below row 59 moves
}

TEST_F(WorkbookTest, BadPlacesAreRefused)
{
    Workbook wb = Workbook::open(fixture(QStringLiteral("workbook.xls")));
    // Sheet 3 does not exist, and row 0 lies below the 1-based start.
    EXPECT_THROW(wb.writeText(3, 1, 1, QStringLiteral("x")), AppError);
    EXPECT_THROW(wb.writeText(1, 0, 1, QStringLiteral("x")), AppError);
    // Column 257 is past the last column. NaN is refused rather than stored.
    EXPECT_THROW(wb.writeNumber(1, 1, 257, 1), AppError);
    EXPECT_THROW(wb.writeNumber(1, 1, 1, std::nan("")), AppError);
    // A 2×2 range placed at row 65536, column 256 would run one row and one column past the
    // limits.
    EXPECT_THROW(wb.copyRange(1, 1, 1, 2, 2, 1, 65536, 256), AppError);
}

TEST_F(WorkbookTest, UnreadableFilesAreRefused)
{
    // Each patched copy overwrites one byte run with another of equal length, giving the fault its
    // variable name describes. The truncated case keeps the first half of the fixture.
    QByteArray xls = readAll(fixture(QStringLiteral("workbook.xls")));
    QByteArray notBiff8 = xls;
    patchStream(notBiff8, QByteArray::fromHex("0908100000060500"), QByteArray::fromHex("0908100000050500"));
    QByteArray recordPastEnd = xls;
    patchStream(recordPastEnd, QByteArray::fromHex("00020e00"), QByteArray::fromHex("0002ffff"));
    QByteArray brokenSst = xls;
    patchStream(brokenSst, QByteArray::fromHex("fc00d900"), QByteArray::fromHex("fc001000"));

    const std::pair<const char*, QByteArray> cases[] = {
        {"text.xls", "Toto není sešit.\n"},
        {"empty.xls", {}},
        {"truncated.xls", xls.left(xls.size() / 2)},
        {"biff5.xls", notBiff8},
        {"record.xls", recordPastEnd},
        {"sst.xls", brokenSst},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const QString path = writeFile(QString::fromUtf8(name), bytes);
        try {
            Workbook::open(path);
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            // Every refusal must name the file in its message, not just throw.
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        }
    }
    // A missing file is refused with the same error type.
    EXPECT_THROW(Workbook::open(dir.filePath(QStringLiteral("missing.xls"))), AppError);
}

TEST_F(WorkbookTest, CompoundFilesWithoutABiff8WorkbookAreRefused)
{
    // Eight zero bytes follow the given bytes. The cases below append to this to build globals
    // that are still incomplete.
    const QByteArray biff8Globals = QByteArray::fromHex("0908100000060500") + QByteArray(8, '\0');
    struct Case {
        const char* stream;
        QByteArray data;
        const char* message;
    };
    const Case cases[] = {
        {"Book", QByteArray::fromHex("0908080000050500"), "Excel 5.0/95"},
        {"Data", "x", "není sešit"},
        {"Workbook", "abc", "poškozený"},
        {"Workbook", biff8Globals, "poškozený"}, // no EOF
        {"Workbook", biff8Globals + QByteArray::fromHex("0a000000"), "poškozený"}, // no cell formats
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stream);
        ole::Entry root;
        root.storage = true;
        // Each case wraps a single stream in a fresh root storage and writes it with ole::write.
        // This tests only what Workbook does with the stream's name and contents.
        root.children.push_back({c.stream, false, {}, c.data, {}});
        const QString path = dir.filePath(QStringLiteral("ole.xls"));
        ole::write(path, root);
        try {
            Workbook::open(path);
            ADD_FAILURE() << "opened";
        } catch (const AppError& e) {
            // Only a substring of the message is checked, so one case can stand for a group of
            // refusals.
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message))) << e.message().toStdString();
        }
    }
}

TEST_F(WorkbookTest, SavingToAnUnwritablePlaceIsRefused)
{
    Workbook wb = Workbook::open(fixture(QStringLiteral("workbook.xls")));
    // The parent folders do not exist, so saving must raise an AppError and not fail silently.
    EXPECT_THROW(wb.saveAs(dir.filePath(QStringLiteral("no/such/folder/out.xls"))), AppError);
}

TEST(WorkbookFormats, CzechNotationBecomesInvariant)
{
    // The decimal comma becomes a point and a space used as a thousands separator becomes a comma.
    // So "# ##0,00" turns into "#,##0.00". Text in quotes and a character after a backslash stay
    // as written.
    const std::pair<const char*, const char*> cases[] = {
        {"0,00", "0.00"},
        {"0", "0"},
        {"# ##0,00", "#,##0.00"},
        {"0,00\" Kč, s DPH\"", "0.00\" Kč, s DPH\""},
        {"[Red]0,0;\\,0", "[Red]0.0;\\,0"},
        {"0 %", "0 %"},
    };
    for (const auto& [czech, invariant] : cases)
        EXPECT_EQ(biff::CellFormats::invariantCode(QString::fromUtf8(czech)), QString::fromUtf8(invariant)) << czech;
}

TEST(WorkbookRk, NumbersRoundTripExactly)
{
    const std::pair<double, bool> cases[] = {
        {0, true}, {42, true}, {-7, true}, {536870911, true}, {536870912, true /* as a double */},
        {0.1, true /* 10 / 100 */}, {12.34, true}, {3.25, true}, {-0.0, true},
        {0.1 + 0.2, false}, {123456789.123, false}, {1e300, false},
    };
    for (const auto& [value, compact] : cases) {
        SCOPED_TRACE(value);
        // encodeRk returns no value when a number cannot be held compactly without change. The
        // compact column says which case each number falls in.
        const auto rk = biff::encodeRk(value);
        ASSERT_EQ(rk.has_value(), compact);
        if (rk) {
            const double back = biff::decodeRk(*rk);
            // Bits are compared with memcmp rather than ==, so that -0.0 must come back with its
            // sign.
            EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0);
        }
    }
}

// Hand-made SST bodies: a string broken by a CONTINUE record resumes with a
// flags byte that may change the character width.
TEST(WorkbookStringTable, ReadsStringsAcrossContinueRecords)
{
    using biff::StringTable;
    // The first eight bytes open the table body. Each later vector element is the body of one
    // CONTINUE record.
    const QByteArray counts = QByteArray::fromHex("0300000003000000");
    const std::vector<QByteArray> parts{
        counts + QByteArray::fromHex("0300" "00" "616263")          // "abc", 8-bit
            + QByteArray::fromHex("0500" "08" "0100" "7a61"),       // rich "za…", broken
        QByteArray::fromHex("01" "0d010d016701" "0000" "0100")       // "…ččŧ" as UTF-16, its run
            + QByteArray::fromHex("0200" "04" "03000000" "4f4b" "aabb"), // phonetic part broken
        QByteArray::fromHex("cc"),
    };
    StringTable t;
    t.read(parts);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t.text(0), QStringLiteral("abc"));
    EXPECT_EQ(t.text(1), QStringLiteral("začčŧ"));
    EXPECT_EQ(t.text(2), QStringLiteral("OK"));
    // An index past the end gives an empty string, not an error.
    EXPECT_EQ(t.text(3), QString());
    // add returns the index of an equal stored string when it can reuse one.
    EXPECT_EQ(t.add(QStringLiteral("abc")), 0u);
    EXPECT_EQ(t.add(QStringLiteral("OK")), 3u); // the stored one carries phonetic data

    const std::vector<QByteArray> truncated{counts + QByteArray::fromHex("0a0001" "6100")};
    // A string whose bytes run past the body's end makes read throw biff::Malformed.
    EXPECT_THROW(t.read(truncated), biff::Malformed);
}

// A table too large for one record is written across CONTINUE records and
// reads back the same; EXTSST points at the strings it names.
TEST(WorkbookStringTable, WritesLargeTablesAcrossRecords)
{
    using namespace biff;
    StringTable table;
    std::vector<QString> texts;
    // Every third text is plain ASCII and the rest need 16-bit characters, so the writer meets
    // both widths and changes between them at record breaks.
    for (int i = 0; i < 3000; ++i)
        texts.push_back(i % 3 ? QStringLiteral("řádek %1 – Žluťoučký kůň").arg(i) : QStringLiteral("line %1").arg(i));
    texts.push_back(QString(20000, QChar(u'ě'))); // longer than two records
    for (const QString& t : texts)
        table.add(t);

    const qint64 at = 1000; // where the SST starts in the stream
    // at is where the SST would begin in the stream. It is added to every position written into
    // EXTSST.
    const QByteArray bytes = table.write(at, 5000);
    std::vector<QByteArray> parts;
    QByteArray ext;
    for (const Record& r : splitRecords(bytes)) {
        // No record body may exceed MaxRecordData. Only the EXTSST record is set aside; every
        // other record is fed to read as an SST or CONTINUE body.
        EXPECT_LE(r.data.size(), MaxRecordData);
        if (r.id == rec::ExtSst)
            ext = r.data;
        else
            parts.push_back(r.data);
    }
    ASSERT_GT(parts.size(), 3u);
    StringTable back;
    back.read(parts);
    ASSERT_EQ(back.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_EQ(back.text(quint32(i)), texts[i]) << i;

    // EXTSST starts with the number of strings per bucket, followed by one 8-byte entry per
    // bucket.
    const int perBucket = u16At(ext, 0);
    // One entry per started bucket: with 8 strings per bucket, 3001 strings would need 376.
    ASSERT_EQ((ext.size() - 2) / 8, (qsizetype(texts.size()) + perBucket - 1) / perBucket);
    for (int b = 0; 2 + 8 * b < ext.size(); ++b) {
        // An entry's first four bytes give the stream position of its bucket's first string.
        // Subtracting at turns that into an offset into bytes. The two bytes found there must be
        // that string's character count.
        const int offset = int(u32At(ext, 2 + 8 * b) - at);
        EXPECT_EQ(u16At(bytes, offset), texts[size_t(b) * perBucket].size()) << b;
    }
}

// External readers, when installed: python3-xlrd and LibreOffice.
QString pythonWithXlrd()
{
    // Walks PATH itself and tries each python3 in turn. It returns the first one that can import
    // xlrd within 30 seconds, or an empty string when none can.
    for (const QString& folder : qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        const QString python = QDir(folder).filePath(QStringLiteral("python3"));
        if (!QFileInfo(python).isExecutable())
            continue;
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

// The file of WrittenFileReadsInOtherPrograms: written cells, inserted rows.
QString writeInvoiceLike(const QString& from, const QString& to)
{
    // Makes the same edits for both external-reader tests. Inserting 3 rows before row 43 moves
    // M45 to M48, the sum in M48 to M51, and Souhrn to K48:R52.
    Workbook wb = Workbook::open(from);
    wb.writeText(1, 1, 3, QStringLiteral("Lesy Čeřovka, s. r. o."));
    wb.writeInteger(1, 27, 3, 123);
    wb.writeNumber(1, 27, 6, 12.5);
    wb.setNumberFormat(1, 27, 6, QStringLiteral("0,00"));
    wb.writeNumber(1, 27, 11, 21);
    wb.setNumberFormat(1, 27, 11, QStringLiteral("0"));
    wb.insertRows(1, 43, 3);
    wb.writeNumber(1, 48, 13, 10); // was M45, summed by M51
    wb.saveAs(to);
    return to;
}

TEST_F(WorkbookTest, WrittenFileReadsInXlrd)
{
    const QString python = pythonWithXlrd();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    const QString path = writeInvoiceLike(fixture(QStringLiteral("workbook.xls")), dir.filePath(QStringLiteral("out.xls")));

    // xlrd counts rows and columns from 0, so "26,5" is F27 and "51,11" is L52, which holds what
    // was L49. Only names with scope -1, those not tied to one sheet, are printed.
    const char* script = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for place in ("0,2", "26,2", "26,5", "26,10", "47,12", "47,10", "51,11", "55,3"):
    r, c = map(int, place.split(","))
    fmt = book.format_map[book.xf_list[sheet.cell_xf_index(r, c)].format_key].format_str
    print("%s|%s|%s" % (place, sheet.cell_value(r, c), fmt))
for n in book.name_obj_list:
    if n.scope == -1:
        print("%s|%s" % (n.name, n.result.text))
)";
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Forces UTF-8 output whatever the locale, since the output is decoded with fromUtf8 and holds
    // Czech text.
    env.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    p.setProcessEnvironment(env);
    p.start(python, {QStringLiteral("-c"), QString::fromUtf8(script), path});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    const QStringList expected = {
        QStringLiteral("0,2|Lesy Čeřovka, s. r. o.|General"),
        QStringLiteral("26,2|123.0|General"),
        QStringLiteral("26,5|12.5|0.00"),
        QStringLiteral("26,10|21.0|0"),
        QStringLiteral("47,12|10.0|General"),
        QStringLiteral("47,10|0.0|General"),
        QStringLiteral("51,11|Celkem k úhradě|General"),
        QStringLiteral("55,3|Vystavil:|General"),
        QStringLiteral("Druhy|List2!$B$2"),
        QStringLiteral("Logo|List1!$C$1"),
        QStringLiteral("Mnozstvi|List1!$F$27"),
        QStringLiteral("Souhrn|List1!$K$48:$R$52"),
        QStringLiteral("SouhrnMnozstvi|List1!$F$51"),
        QStringLiteral("Ucet|List1!$E$14"),
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(WorkbookTest, WrittenFileOpensInLibreOffice)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString path = writeInvoiceLike(fixture(QStringLiteral("workbook.xls")), dir.filePath(QStringLiteral("out.xls")));
    // The directory lives until the end of the test, after LibreOffice has finished with it.
    QTemporaryDir profile; // a private profile, so that parallel runs do not meet
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), dir.path(),
                      path});
    ASSERT_TRUE(p.waitForFinished(180000));
    // The CSV takes the input's base name, out, inside dir.
    const QStringList rows = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("out.csv")))).split(u'\n');
    // If conversion failed, the file is missing and the split yields one row. This assertion then
    // stops the test before any index goes out of range, and prints LibreOffice's error output.
    ASSERT_GE(rows.size(), 53) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral(",,\"Lesy Čeřovka, s. r. o.\""))) << rows[0].toStdString();
    EXPECT_TRUE(rows[5].startsWith(QStringLiteral("Tučně a normálně"))) << rows[5].toStdString();
    // LibreOffice recalculates on loading: M27 =F27*I27 with the new F27, and
    // M51, moved from M48, sums the moved M48:M50.
    EXPECT_TRUE(rows[26].startsWith(QStringLiteral(",,123,,,12.50,,,1000,,21,,12500"))) << rows[26].toStdString();
    // Row 51's sum covers M48:M50, which are now 10, 2 and 3, giving 15.
    EXPECT_TRUE(rows[50].startsWith(QStringLiteral(",,,,Celkem,,m3,,,,,,15"))) << rows[50].toStdString();
    EXPECT_TRUE(rows[51].contains(QStringLiteral("Celkem k úhradě"))) << rows[51].toStdString();
}

} // namespace
