/*
 * Moves the row references inside a formula's parsed tokens (rgce) when rows are inserted, and
 * recognises the two simple formula shapes that other code reads. shiftRows walks the tokens once,
 * working out each token's size and the offsets of its row fields, and collects new row numbers
 * for references on the shifted sheet. It writes them only if the walk ends exactly at the end of
 * the range; a token it cannot size stops the walk and leaves the data unchanged. singleArea3d
 * recognises a formula that is a single 3D reference or area, and sharedAnchor one that points to
 * the anchor cell of a shared or table formula.
 */
#include "workbook/formula.h"

#include "workbook/biffrecords.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kmenak::biff {

namespace {

// Where a token keeps its row numbers.
struct RowFields {
    // The fields are visited only when this sheet equals the shift's sheet.
    int sheet = -1;
    std::vector<int> rows;    // offsets of row fields
    // columns[i] belongs to rows[i]; its top bit is that row's relative flag.
    std::vector<int> columns; // offsets of the column fields that carry their relative flags
    bool relativeForm = false; // PtgRefN / PtgAreaN: relative rows are offsets
};

// The row-relative flag, bit 15 of a reference's column field.
constexpr quint16 RowRelative = 0x8000;

} // namespace

void shiftRows(QByteArray& data, int start, int length, const RowShift& shift, int ownSheet,
               const std::function<int(quint16)>& sheetOfXti)
{
    const int end = start + length;
    if (start < 0 || length < 0 || end > data.size())
        return;
    // The changes are gathered during the walk and written only after it, so a formula that cannot
    // be parsed to its end stays untouched.
    std::vector<std::pair<int, quint16>> changes;
    auto visit = [&](const RowFields& f) {
        if (f.sheet != shift.sheet)
            return;
        for (size_t i = 0; i < f.rows.size(); ++i) {
            // In the relative forms a relative row is an offset rather than a row number, so only
            // absolute rows are shifted.
            if (f.relativeForm && (u16At(data, f.columns[i]) & RowRelative))
                continue;
            const int row = u16At(data, f.rows[i]);
            // Rows at or after shift.before move down by count, capped at MaxRow: with before 10
            // and count 3, row 12 becomes 15 and row 9 stays.
            if (row >= shift.before)
                changes.emplace_back(f.rows[i], quint16(std::min(row + shift.count, MaxRow)));
        }
    };

    int pos = start;
    while (pos < end) {
        // at is the first byte of the token's data; every case sets size, so the next token starts
        // at at + size.
        const quint8 ptg = quint8(data[pos++]);
        const int at = pos;
        int size = 0;
        // Tokens below 0x20 carry no class bits; codes 0x03–0x16 are operators with no data, so
        // their size stays 0.
        if (ptg < 0x20) {
            switch (ptg) {
            case 0x01: // PtgExp
            case 0x02: // PtgTbl
                size = 4;
                if (at + size <= end)
                    visit({ownSheet, {at}, {at + 2}});
                break;
            case 0x17: { // PtgStr
                if (at + 2 > end)
                    return;
                const int count = quint8(data[at]);
                // A count byte and a flags byte come first, then count bytes, or 2·count bytes
                // when bit 0 is set.
                size = 2 + count * ((quint8(data[at + 1]) & 0x01) ? 2 : 1);
                break;
            }
            case 0x19: { // PtgAttr
                if (at + 3 > end)
                    return;
                size = 3;
                // Bit 0x04 adds count+1 16-bit jump offsets: a count of 2 adds 6 bytes.
                if (quint8(data[at]) & 0x04) // a choice: a jump table follows
                    size += 2 * (u16At(data, at + 1) + 1);
                break;
            }
            case 0x1C:
            case 0x1D:
                size = 1;
                break;
            case 0x1E:
                size = 2;
                break;
            case 0x1F:
                size = 8;
                break;
            default:
                // Any other code in this range cannot be sized, so the walk stops and nothing is
                // written.
                if (ptg < 0x03 || ptg > 0x16)
                    return; // unknown or PtgExtended
                break;
            }
        } else if (ptg < 0x80) {
            // Operand tokens come in three classes (the 0x20, 0x40 and 0x60 bits). Folding the
            // code to 0x20 plus its low five bits sizes all three with one case, so 0x44 is
            // handled as 0x24.
            switch (0x20 | (ptg & 0x1F)) {
            case 0x20: size = 7; break;
            case 0x21: size = 2; break;
            case 0x22: size = 3; break;
            case 0x23: size = 4; break;
            // 0x24 is PtgRef and 0x25 PtgArea (first row, last row, then the two columns); 0x2C
            // and 0x2D are their relative forms; 0x3A and 0x3B are the 3D forms, whose first field
            // is an XTI index that sheetOfXti turns into a sheet.
            case 0x24:
                size = 4;
                if (at + size <= end)
                    visit({ownSheet, {at}, {at + 2}});
                break;
            case 0x25:
                size = 8;
                if (at + size <= end)
                    visit({ownSheet, {at, at + 2}, {at + 4, at + 6}});
                break;
            case 0x26:
            case 0x27:
            case 0x28: size = 6; break;
            case 0x29: size = 2; break;
            case 0x2A: size = 4; break;
            case 0x2B: size = 8; break;
            case 0x2C:
                size = 4;
                if (at + size <= end)
                    visit({ownSheet, {at}, {at + 2}, true});
                break;
            case 0x2D:
                size = 8;
                if (at + size <= end)
                    visit({ownSheet, {at, at + 2}, {at + 4, at + 6}, true});
                break;
            case 0x39: size = 6; break;
            case 0x3A:
                size = 6;
                if (at + size <= end)
                    visit({sheetOfXti(u16At(data, at)), {at + 2}, {at + 4}});
                break;
            case 0x3B:
                size = 10;
                if (at + size <= end)
                    visit({sheetOfXti(u16At(data, at)), {at + 2, at + 4}, {at + 6, at + 8}});
                break;
            case 0x3C: size = 6; break;
            case 0x3D: size = 10; break;
            // An unknown token stops the walk, and no changes are written.
            default: return;
            }
        } else {
            return;
        }
        pos = at + size;
    }
    // A last token that runs past end leaves pos beyond it, and the collected changes are dropped.
    if (pos != end)
        return;
    for (const auto& [offset, row] : changes)
        setU16At(data, offset, row);
}

std::optional<Area3d> singleArea3d(const QByteArray& rgce)
{
    // This matches a formula made of one PtgRef3d, in any class. A single cell is returned as an
    // area whose two corners coincide, and only the low byte of the column field is the column.
    if (rgce.size() == 7 && (rgce[0] == 0x3A || rgce[0] == 0x5A || rgce[0] == 0x7A))
        return Area3d{u16At(rgce, 1), u16At(rgce, 3), u16At(rgce, 5) & 0xFF, u16At(rgce, 3), u16At(rgce, 5) & 0xFF};
    if (rgce.size() == 11 && (rgce[0] == 0x3B || rgce[0] == 0x5B || rgce[0] == 0x7B))
        return Area3d{u16At(rgce, 1), u16At(rgce, 3), u16At(rgce, 7) & 0xFF, u16At(rgce, 5), u16At(rgce, 9) & 0xFF};
    return std::nullopt;
}

std::optional<CellAt> sharedAnchor(const QByteArray& rgce)
{
    // A PtgExp or PtgTbl token is followed by the anchor's row and then its column.
    if (rgce.size() >= 5 && (rgce[0] == 0x01 || rgce[0] == 0x02))
        return CellAt{u16At(rgce, 1), u16At(rgce, 3)};
    return std::nullopt;
}

} // namespace kmenak::biff
