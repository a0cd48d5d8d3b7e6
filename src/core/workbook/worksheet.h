#pragma once

#include "workbook/biffrecords.h"
#include "workbook/formula.h"

#include <QVariant>

#include <map>

namespace kmenak::biff {

class StringTable;

// One cell of a worksheet. Numbers keep the form they were read in (RK or
// NUMBER), so that untouched cells are written back as they were.
struct Cell {
    enum class Kind : quint8 { Blank, Rk, Number, Text, Record };
    Kind kind = Kind::Blank;
    quint16 xf = 0;
    quint32 rk = 0;     // Rk
    quint32 string = 0; // Text: index into the string table
    double number = 0;  // Number
    // Record: the cell's record (FORMULA, LABEL, BOOLERR …) followed by those
    // that belong to it (STRING, SHRFMLA, ARRAY, TABLE). Its row, column and
    // format are written from the cell's place and xf.
    std::vector<biff::Record> records;

    static Cell blank(quint16 xf);
    static Cell ofNumber(double value, quint16 xf);
    static Cell ofText(quint32 string, quint16 xf);
    static Cell ofRecords(std::vector<biff::Record> records, quint16 xf);
};

// A range of cells, counted from 0, both ends included.
struct Range {
    int row1 = 0;
    int column1 = 0;
    int row2 = 0;
    int column2 = 0;
    bool contains(int row, int column) const
    {
        return row >= row1 && row <= row2 && column >= column1 && column <= column2;
    }
    bool intersects(const Range& o) const
    {
        return row1 <= o.row2 && o.row1 <= row2 && column1 <= o.column2 && o.column1 <= column2;
    }
    bool operator==(const Range&) const = default;
};

// The cell table of a worksheet substream: its cells, ROW records and merged
// ranges are kept as data and written afresh (DIMENSIONS recomputed, INDEX
// and DBCELL left out, which spreadsheet programs do not need); every other
// record stays as it was.
class Worksheet {
public:
    // The records between the sheet's BOF and EOF. Throws Malformed.
    explicit Worksheet(const std::vector<Record>& body);
    void write(QByteArray& stream) const;

    const Cell* cell(int row, int column) const;
    // The cell to write into; a new one takes the format an empty cell there
    // shows. A formula shared with other cells (SHRFMLA, ARRAY, TABLE) that the
    // write would break is first turned into values in all its cells.
    Cell& cellForWrite(int row, int column, StringTable& strings);
    // The same for changing the cell's format only.
    Cell& cellAt(int row, int column);
    void setCell(int row, int column, Cell cell, StringTable& strings);
    void eraseCell(int row, int column, StringTable& strings);
    // The cells of a range as values (formulas give their results), with
    // their places relative to the range's top left.
    std::vector<std::pair<CellAt, Cell>> valuesIn(const Range& range, StringTable& strings) const;

    // A number, a text, a bool, or null for an empty cell or an error.
    QVariant value(int row, int column, const StringTable& strings) const;
    quint16 formatAt(int row, int column) const;

    const std::vector<Range>& mergedRanges() const { return merges_; }
    void setMergedRanges(std::vector<Range> ranges) { merges_ = std::move(ranges); }

    // The last row holding a cell, a ROW record or a merged range, -1 for none.
    int lastRow() const;
    // Moves the rows from `before` on down by `count`: cells, ROW records and
    // merged ranges. The new rows take the height and the cell formats of the
    // row above them, as a spreadsheet's row insertion does. The caller checks
    // that lastRow() + count stays within the sheet and shifts the formulas.
    void insertRows(int before, int count);
    // Formula references (and the ranges of shared formulas) in this sheet,
    // which is sheet ownSheet of the workbook.
    void shiftReferences(const RowShift& shift, int ownSheet, const std::function<int(quint16)>& sheetOfXti);

    quint32 textCells() const;

private:
    static int key(int row, int column) { return row * 256 + column; }
    static Cell toValue(const Cell& cell, StringTable& strings);
    void releaseSharedFormula(int row, int column, StringTable& strings);
    void writeCellTable(QByteArray& stream) const;
    void writeRow(QByteArray& stream, std::map<int, Cell>::const_iterator begin,
                  std::map<int, Cell>::const_iterator end) const;
    void writeMergedCells(QByteArray& stream) const;

    struct ColumnFormat {
        int first;
        int last;
        quint16 xf;
    };

    std::vector<Record> records_; // with a DIMENSIONS record marking the cell table
    bool mergesPlaced_ = false;   // a MERGEDCELLS record in records_ marks their place
    std::map<int, QByteArray> rows_;
    std::map<int, Cell> cells_;
    std::vector<Range> merges_;
    std::vector<ColumnFormat> columns_;
    quint16 defaultRowHeight_ = 0x00FF;
};

} // namespace kmenak::biff
