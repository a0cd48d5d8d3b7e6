#pragma once

#include <QString>
#include <QVariant>

#include <memory>

namespace kmenak {

// The first and last row and column of a workbook-level name, counted from 1
// as in the workbook; all 0 when the workbook has no such name.
struct NamePosition {
    int row = 0;
    int column = 0;
    int lastRow = 0;
    int lastColumn = 0;
    bool exists() const { return row > 0 && column > 0; }
    bool operator==(const NamePosition&) const = default;
};

// An Excel 97-2003 workbook (.xls, BIFF8) opened from a file: the OLE2
// compound file is read and written with libgsf, the workbook stream record
// by record. Records that are not touched are written back as they were.
// Sheets are counted from 1 (the first worksheet is 1), rows and columns too.
class Workbook {
public:
    // Throws AppError with a Czech message when the file cannot be read or is
    // not a BIFF8 workbook.
    static Workbook open(const QString& path);

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    int sheetCount() const;
    QString sheetName(int sheet) const;

    // Names are compared without regard to letter case.
    NamePosition namePosition(const QString& name) const;

    void writeText(int sheet, int row, int column, const QString& text);
    void writeInteger(int sheet, int row, int column, qint64 value);
    void writeNumber(int sheet, int row, int column, double value);
    // format in the user's Czech notation ("0,00", "0"); stored in the file's
    // invariant notation ("0.00", "0").
    void setNumberFormat(int sheet, int row, int column, const QString& format);
    // Copies the values and formats of a range to another place, replacing
    // what the target range held; formulas are copied as their results, and
    // merged ranges inside the source are merged at the target too.
    void copyRange(int sheet, int row1, int column1, int row2, int column2, int targetSheet, int row3, int column3);
    // Inserts empty rows before a row: the cells, row records, merged ranges
    // and names at and below it move down, and formula references follow
    // them. The new rows take the height and cell formats of the row above.
    void insertRows(int sheet, int beforeRow, int count);

    // Reading back: a number (double), a text (QString), a bool, or null for
    // an empty cell or an error; and the number format code of a cell
    // ("General" when none).
    QVariant cellValue(int sheet, int row, int column) const;
    QString numberFormat(int sheet, int row, int column) const;

    // Writes the workbook to its file (or another). Throws AppError.
    void save();
    void saveAs(const QString& path);

private:
    struct Data;
    explicit Workbook(std::unique_ptr<Data> data);
    std::unique_ptr<Data> d_;
};

} // namespace kmenak
