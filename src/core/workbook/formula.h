#pragma once

// Cell references inside formula token arrays (rgce) of cells, shared
// formulas and names.

#include <QByteArray>

#include <functional>
#include <optional>

namespace kmenak::biff {

// Rows inserted into a sheet (all counted from 0): the rows from `before` on
// move down by `count`.
struct RowShift {
    int sheet = 0;
    int before = 0;
    int count = 0;
};

// Moves the references to the shifted rows of the token array
// data[start, start + length) in place, as a spreadsheet does when rows are
// inserted: a reference at or below the rows moves, an area reaching into
// them grows. ownSheet is the sheet that references without a sheet mean (-1
// for none); sheetOfXti gives the single sheet an EXTERNSHEET entry names, or
// -1. A token array with a token this cannot step over is left unchanged.
void shiftRows(QByteArray& data, int start, int length, const RowShift& shift, int ownSheet,
               const std::function<int(quint16)>& sheetOfXti);

// A formula that is one PtgRef3d or PtgArea3d, as names usually are.
struct Area3d {
    quint16 xti = 0;
    int row1 = 0;
    int column1 = 0;
    int row2 = 0;
    int column2 = 0;
};
std::optional<Area3d> singleArea3d(const QByteArray& rgce);

// The cell a formula of one PtgExp or PtgTbl token refers to: the cell whose
// FORMULA record carries the shared formula, array or table.
struct CellAt {
    int row = 0;
    int column = 0;
    bool operator==(const CellAt&) const = default;
};
std::optional<CellAt> sharedAnchor(const QByteArray& rgce);

} // namespace kmenak::biff
