/*
 * Holds one worksheet's body as editable data and writes it back. The constructor sorts the BIFF
 * records: cell records go into a map keyed by row and column (split back as key/256 and key%256),
 * ROW records go into a map by row number, and merged ranges and column formats go into vectors.
 * Everything else stays in records_ in its original order, with empty DIMENSIONS and MERGEDCELLS
 * records as placeholders. Edits change the maps. write() replays records_ and rebuilds the cell
 * table and merges at the placeholders. A FORMULA cell carries the STRING, SHRFMLA, ARRAY or TABLE
 * records that followed it, and writing into a cell of an array or table group first turns the
 * whole group into values.
 */
#include "workbook/worksheet.h"

#include "workbook/stringtable.h"

#include <algorithm>

namespace kmenak::biff {

namespace {

// The format index used when no cell, formatted ROW record or COLINFO range gives one, and the
// format given to ROW records that are made up at write time.
constexpr quint16 DefaultXf = 15;
// A bit in the ROW options word at offset 12. Only when it is set does the row's format (the low
// 12 bits at offset 14) apply to empty cells of that row.
constexpr quint16 RowHasFormat = 0x0080; // fGhostDirty
// writeMergedCells puts at most this many ranges into each MERGEDCELLS record; for example, 2100
// ranges give records of 1026, 1026 and 48 ranges.
constexpr int MaxMergesPerRecord = 1026;
constexpr int RowsPerBlock = 32;
// When the two bytes at offset 12 of a FORMULA record hold this value, the result is not a number
// and byte 6 gives its type; any other value means bytes 6 to 13 hold a double result.
constexpr quint16 SpecialResult = 0xFFFF;

// These records become entries of cells_, and the first of them also places the cell-table
// placeholder.
bool isCellRecord(quint16 id)
{
    switch (id) {
    case rec::Blank:
    case rec::MulBlank:
    case rec::Rk:
    case rec::MulRk:
    case rec::Number:
    case rec::LabelSst:
    case rec::Formula:
    case rec::Label:
    case rec::BoolErr:
    case rec::RString:
        return true;
    default:
        return false;
    }
}

// These records follow a FORMULA and are stored in that formula cell's records instead of in
// records_.
bool belongsToFormula(quint16 id)
{
    return id == rec::String || id == rec::ShrFmla || id == rec::Array || id == rec::Table;
}

// Rejects an out-of-range column before it goes into a cell key.
int checkedColumn(int column)
{
    if (column > MaxColumn)
        throw Malformed("column out of range");
    return column;
}

void needSize(const Record& r, int size)
{
    if (r.data.size() < size)
        throw Malformed("record too short");
}

// The token array of a FORMULA record.
QByteArray formulaTokens(const Record& r)
{
    // cce at offset 20 is the length of the token array, which starts at offset 22. The
    // constructor checks that 22+cce bytes exist before it stores a formula.
    const int cce = u16At(r.data, 20);
    return r.data.mid(22, cce);
}

// The id of the SHRFMLA, ARRAY or TABLE record a formula cell carries, or 0.
quint16 sharedGroup(const Cell& c)
{
    for (const Record& r : c.records)
        if (r.id == rec::ShrFmla || r.id == rec::Array || r.id == rec::Table)
            return r.id;
    return 0;
}

Cell rkCell(quint16 xf, quint32 rk)
{
    Cell c = Cell::blank(xf);
    c.kind = Cell::Kind::Rk;
    c.rk = rk;
    return c;
}

// front() relies on a Record cell holding at least one record; every ofRecords call in this file
// passes one.
bool isFormula(const Cell& c) { return c.kind == Cell::Kind::Record && c.records.front().id == rec::Formula; }

// Moves a row number as row insertion does.
quint16 shiftedRow(int row, const RowShift& shift)
{
    // Example with before=5, count=3: row 4 stays, and row 5 becomes 8. Results are capped at
    // MaxRow.
    return quint16(row >= shift.before ? std::min(row + shift.count, MaxRow) : row);
}

} // namespace

Cell Cell::blank(quint16 xf)
{
    Cell c;
    c.xf = xf;
    return c;
}

Cell Cell::ofText(quint32 string, quint16 xf)
{
    Cell c = blank(xf);
    c.kind = Kind::Text;
    c.string = string;
    return c;
}

Cell Cell::ofRecords(std::vector<biff::Record> records, quint16 xf)
{
    Cell c = blank(xf);
    c.kind = Kind::Record;
    c.records = std::move(records);
    return c;
}

// The value is stored as RK when encodeRk can encode it and as a NUMBER double otherwise; the RK
// form lets writeRow pack adjacent numbers into a MULRK record.
Cell Cell::ofNumber(double value, quint16 xf)
{
    Cell c;
    c.xf = xf;
    if (auto rk = encodeRk(value)) {
        c.kind = Kind::Rk;
        c.rk = *rk;
    } else {
        c.kind = Kind::Number;
        c.number = value;
    }
    return c;
}

// records_ keeps every record outside the cell table, in file order. The original DIMENSIONS,
// INDEX and DBCELL records are dropped and are not kept.
Worksheet::Worksheet(const std::vector<Record>& body)
{
    bool tablePlaced = false;
    int depth = 0;          // inside an embedded chart substream
    Cell* formula = nullptr; // the formula cell the next STRING, SHRFMLA … belong to
    auto placeTable = [&] {
        if (!tablePlaced)
            records_.push_back({rec::Dimensions, {}});
        tablePlaced = true;
    };
    auto addCell = [&](int row, int column, Cell c) -> Cell& {
        Cell& slot = cells_[key(row, checkedColumn(column))];
        slot = std::move(c);
        return slot;
    };

    for (const Record& r : body) {
        // Each BOF raises the depth and each EOF lowers it. This lets an embedded chart substream,
        // including any cell-like records in it, pass through records_ unchanged.
        if (depth > 0 || r.id == rec::Bof) {
            depth += r.id == rec::Bof ? 1 : r.id == rec::Eof ? -1 : 0;
            records_.push_back(r);
            formula = nullptr;
            continue;
        }
        // The record attaches only to a FORMULA that came directly before it (or to a chain of
        // such records after it); any other record clears formula below.
        if (belongsToFormula(r.id)) {
            if (!formula)
                throw Malformed("formula record without its formula");
            formula->records.push_back(r);
            continue;
        }
        formula = nullptr;
        // The placeholder goes where the first DIMENSIONS, ROW or cell record appears, and
        // writeCellTable expands it there.
        if (r.id == rec::Dimensions || r.id == rec::Row || isCellRecord(r.id))
            placeTable();
        switch (r.id) {
        case rec::Index:
        case rec::DbCell:
        case rec::Dimensions:
            break;
        case rec::Row:
            needSize(r, 16);
            // Only the first 16 bytes are kept. writeCellTable later overwrites the row number and
            // the column span in them.
            rows_[u16At(r.data, 0)] = r.data.left(16);
            break;
        case rec::Blank: {
            needSize(r, 6);
            addCell(u16At(r.data, 0), u16At(r.data, 2), Cell::blank(u16At(r.data, 4)));
            break;
        }
        case rec::MulBlank: {
            // The layout is row, first column, one xf per cell, then the last column. For example,
            // 12 bytes give n=3 because (12-6)/2=3. The stored last column is not read.
            const int n = (int(r.data.size()) - 6) / 2;
            if (n < 1 || r.data.size() != 6 + 2 * n)
                throw Malformed("bad MULBLANK");
            const int row = u16At(r.data, 0);
            const int first = u16At(r.data, 2);
            for (int i = 0; i < n; ++i)
                addCell(row, first + i, Cell::blank(u16At(r.data, 4 + 2 * i)));
            break;
        }
        case rec::Rk:
            needSize(r, 10);
            addCell(u16At(r.data, 0), u16At(r.data, 2),
                    rkCell(u16At(r.data, 4), u32At(r.data, 6)));
            break;
        case rec::MulRk: {
            // Each entry is 6 bytes, an xf followed by an RK value; for example, 18 bytes give
            // n=2.
            const int n = (int(r.data.size()) - 6) / 6;
            if (n < 1 || r.data.size() != 6 + 6 * n)
                throw Malformed("bad MULRK");
            const int row = u16At(r.data, 0);
            const int first = u16At(r.data, 2);
            for (int i = 0; i < n; ++i)
                addCell(row, first + i,
                        rkCell(u16At(r.data, 4 + 6 * i), u32At(r.data, 6 + 6 * i)));
            break;
        }
        case rec::Number: {
            needSize(r, 14);
            // The double starts at offset 6, after the row, column and xf fields.
            Reader in(r.data, 6);
            Cell c = Cell::blank(u16At(r.data, 4));
            c.kind = Cell::Kind::Number;
            c.number = in.f64();
            addCell(u16At(r.data, 0), u16At(r.data, 2), std::move(c));
            break;
        }
        case rec::LabelSst:
            needSize(r, 10);
            addCell(u16At(r.data, 0), u16At(r.data, 2),
                    Cell::ofText(u32At(r.data, 6), u16At(r.data, 4)));
            break;
        case rec::Formula:
        case rec::Label:
        case rec::BoolErr:
        case rec::RString: {
            // The minimum sizes are the 22-byte fixed part of FORMULA, 8 bytes for BOOLERR and 6
            // for the others. A FORMULA must also hold its whole token array.
            needSize(r, r.id == rec::Formula ? 22 : r.id == rec::BoolErr ? 8 : 6);
            if (r.id == rec::Formula)
                needSize(r, 22 + u16At(r.data, 20));
            if (r.id == rec::Label) {
                // The label is read only so that a failure to read it comes at load time; the
                // result is dropped.
                Reader in(r.data, 6);
                readUnicodeString(in);
            }
            // The whole record is kept. writeRow later replaces its row, column and xf with the
            // current values.
            Cell& c = addCell(u16At(r.data, 0), u16At(r.data, 2),
                              Cell::ofRecords({r}, u16At(r.data, 4)));
            if (r.id == rec::Formula)
                formula = &c;
            break;
        }
        case rec::MergedCells: {
            // The record holds a count, then 8 bytes per range. Ranges from all MERGEDCELLS
            // records collect in merges_, and only the first record leaves a placeholder.
            Reader in(r.data);
            const int n = in.u16();
            for (int i = 0; i < n; ++i) {
                Range m;
                m.row1 = in.u16();
                m.row2 = in.u16();
                m.column1 = in.u16();
                m.column2 = in.u16();
                if (m.row2 < m.row1 || m.column2 < m.column1 || m.column2 > MaxColumn)
                    throw Malformed("bad merged range");
                merges_.push_back(m);
            }
            if (!mergesPlaced_)
                records_.push_back({rec::MergedCells, {}});
            mergesPlaced_ = true;
            break;
        }
        case rec::ColInfo:
            needSize(r, 8);
            // COLINFO stores the first column, last column and an xf at offset 6 for formatAt, and
            // the record itself is kept unchanged.
            columns_.push_back({u16At(r.data, 0), u16At(r.data, 2), u16At(r.data, 6)});
            records_.push_back(r);
            break;
        case rec::DefaultRowHeight:
            needSize(r, 4);
            // This height from offset 2 is used for ROW records that writeCellTable makes up.
            defaultRowHeight_ = u16At(r.data, 2);
            records_.push_back(r);
            break;
        default:
            records_.push_back(r);
            break;
        }
    }
    // A STRING result must follow its FORMULA at once.
    for (const auto& [k, c] : cells_)
        for (const Record& r : c.records)
            if (r.id == rec::String) {
                // The STRING is parsed and dropped so that one that cannot be read fails at load
                // time.
                Reader in(r.data);
                readUnicodeString(in);
            }
    // When the sheet had no cell table, the placeholder goes before WINDOW2, or at the end when
    // there is no WINDOW2.
    if (!tablePlaced) {
        auto window = std::find_if(records_.begin(), records_.end(), [](const Record& r) { return r.id == rec::Window2; });
        records_.insert(window, {rec::Dimensions, {}});
    }
}

const Cell* Worksheet::cell(int row, int column) const
{
    auto it = cells_.find(key(row, column));
    return it == cells_.end() ? nullptr : &it->second;
}

// Looks for a format in this order: the cell's own xf, a ROW record with RowHasFormat set, the
// first COLINFO range that covers the column, then DefaultXf. cellAt uses it so a new cell keeps
// the format the empty cell showed.
quint16 Worksheet::formatAt(int row, int column) const
{
    if (const Cell* c = cell(row, column))
        return c->xf;
    if (auto r = rows_.find(row); r != rows_.end() && (u16At(r->second, 12) & RowHasFormat))
        return u16At(r->second, 14) & 0x0FFF;
    for (const ColumnFormat& c : columns_)
        if (column >= c.first && column <= c.last)
            return c.xf;
    return DefaultXf;
}

// Releases the formula group first, so the other cells of an array or table group keep their shown
// results as values.
Cell& Worksheet::cellForWrite(int row, int column, StringTable& strings)
{
    releaseSharedFormula(row, column, strings);
    return cellAt(row, column);
}

// Finds the cell or creates it as a blank with formatAt's format; unlike cellForWrite, this does
// not release any formula group.
Cell& Worksheet::cellAt(int row, int column)
{
    auto it = cells_.find(key(row, column));
    if (it != cells_.end())
        return it->second;
    return cells_.emplace(key(row, column), Cell::blank(formatAt(row, column))).first->second;
}

void Worksheet::setCell(int row, int column, Cell cell, StringTable& strings)
{
    cellForWrite(row, column, strings) = std::move(cell);
}

void Worksheet::eraseCell(int row, int column, StringTable& strings)
{
    releaseSharedFormula(row, column, strings);
    cells_.erase(key(row, column));
}

// If the cell owns a group record, it is the anchor. Every formula cell whose tokens point at the
// anchor, and the anchor itself, is replaced by its cached result.
void Worksheet::releaseSharedFormula(int row, int column, StringTable& strings)
{
    auto it = cells_.find(key(row, column));
    if (it == cells_.end() || !isFormula(it->second))
        return;
    // The cell is its own anchor when it carries the group record; otherwise the anchor is taken
    // from its tokens.
    CellAt anchor{row, column};
    if (!sharedGroup(it->second)) {
        // A cell of an array or table formula cannot change alone; a cell of
        // a shared formula can.
        const auto a = sharedAnchor(formulaTokens(it->second.records.front()));
        // Nothing is released when there is no anchor reference, its column is out of range, or no
        // cell exists there.
        if (!a || a->column > MaxColumn)
            return;
        auto host = cells_.find(key(a->row, a->column));
        if (host == cells_.end())
            return;
        const quint16 group = sharedGroup(host->second);
        if (group != rec::Array && group != rec::Table)
            return;
        anchor = *a;
    }
    // Scans every cell of the sheet, so the cost grows with the size of the sheet.
    for (auto& [k, c] : cells_) {
        if (!isFormula(c))
            continue;
        const bool isAnchor = k == key(anchor.row, anchor.column);
        if (isAnchor || sharedAnchor(formulaTokens(c.records.front())) == anchor)
            c = toValue(c, strings);
    }
}

// Non-record cells are returned unchanged. A FORMULA becomes its cached result and a LABEL becomes
// a shared-string cell; any other record is kept as a copy.
Cell Worksheet::toValue(const Cell& cell, StringTable& strings)
{
    if (cell.kind != Cell::Kind::Record)
        return cell;
    const Record& r = cell.records.front();
    Cell text = Cell::ofText(0, cell.xf);
    switch (r.id) {
    case rec::Formula: {
        // A numeric result becomes a number cell, either RK or NUMBER.
        if (u16At(r.data, 12) != SpecialResult) {
            Reader in(r.data, 6);
            return Cell::ofNumber(in.f64(), cell.xf);
        }
        switch (quint8(r.data[6])) {
        case 0: // a text, in the STRING record that follows
            for (const Record& s : cell.records)
                if (s.id == rec::String) {
                    Reader in(s.data);
                    text.string = strings.add(readUnicodeString(in));
                    return text;
                }
            // When no STRING record follows, the result is an empty text.
            text.string = strings.add(QString());
            return text;
        case 1:
        case 2: { // a bool or an error
            // Builds a BOOLERR record: six zero bytes for the row, column and xf (which writeRow
            // fills in), then the value byte from offset 8, then the error flag, which is 1 for
            // result type 2.
            QByteArray data(6, '\0');
            data.append(r.data.mid(8, 1));
            data.append(char(quint8(r.data[6]) == 2 ? 1 : 0));
            return Cell::ofRecords({{rec::BoolErr, data}}, cell.xf);
        }
        // Type 3 and any unknown type become an empty text.
        default:
            text.string = strings.add(QString());
            return text;
        }
    }
    case rec::Label: {
        Reader in(r.data, 6);
        text.string = strings.add(readUnicodeString(in));
        return text;
    }
    default:
        return Cell::ofRecords({r}, cell.xf);
    }
}

// Positions are relative to the range's top-left corner. For example, with a range starting at row
// 4, column 2, the cell (6,5) comes out as (2,3). Only stored cells appear, blanks included.
// strings is not const because toValue adds text to it.
std::vector<std::pair<CellAt, Cell>> Worksheet::valuesIn(const Range& range, StringTable& strings) const
{
    std::vector<std::pair<CellAt, Cell>> out;
    for (int row = range.row1; row <= range.row2; ++row) {
        auto it = cells_.lower_bound(key(row, range.column1));
        const auto end = cells_.upper_bound(key(row, range.column2));
        for (; it != end; ++it)
            out.emplace_back(CellAt{row - range.row1, it->first % 256 - range.column1}, toValue(it->second, strings));
    }
    return out;
}

QVariant Worksheet::value(int row, int column, const StringTable& strings) const
{
    const Cell* c = cell(row, column);
    if (!c)
        return {};
    switch (c->kind) {
    case Cell::Kind::Blank:
        return {};
    case Cell::Kind::Rk:
        return decodeRk(c->rk);
    case Cell::Kind::Number:
        return c->number;
    case Cell::Kind::Text:
        return strings.text(c->string);
    case Cell::Kind::Record:
        break;
    }
    const Record& r = c->records.front();
    switch (r.id) {
    case rec::Formula: {
        if (u16At(r.data, 12) != SpecialResult) {
            Reader in(r.data, 6);
            return in.f64();
        }
        switch (quint8(r.data[6])) {
        case 0:
            for (const Record& s : c->records)
                if (s.id == rec::String) {
                    Reader in(s.data);
                    return readUnicodeString(in);
                }
            return QString();
        case 1:
            // The boolean result is the byte at offset 8.
            return bool(r.data[8]);
        case 3:
            return QString();
        // An error result and any unknown type read back as null.
        default:
            return {};
        }
    }
    case rec::Label: {
        Reader in(r.data, 6);
        return readUnicodeString(in);
    }
    case rec::BoolErr:
        // Byte 7 is the error flag: an error reads as null, and otherwise byte 6 is the boolean
        // value.
        return r.data[7] ? QVariant() : QVariant(bool(r.data[6]));
    default:
        return {};
    }
}

// Because cells_ is ordered by key, its last entry holds the highest row. The result is the
// maximum of the last cell row, the last ROW record and the bottom of any merge, or -1 when there
// are none.
int Worksheet::lastRow() const
{
    int last = -1;
    if (!cells_.empty())
        last = cells_.rbegin()->first / 256;
    if (!rows_.empty())
        last = std::max(last, rows_.rbegin()->first);
    for (const Range& m : merges_)
        last = std::max(last, m.row2);
    return last;
}

// Builds new maps instead of moving keys in place, because moving a key in place could collide
// with a key not yet moved. Formula references are moved separately by shiftReferences.
void Worksheet::insertRows(int before, int count)
{
    const RowShift shift{0, before, count};
    std::map<int, Cell> cells;
    for (auto& [k, c] : cells_)
        cells.emplace(key(shiftedRow(k / 256, shift), k % 256), std::move(c));
    std::map<int, QByteArray> rows;
    for (auto& [r, data] : rows_)
        rows.emplace(shiftedRow(r, shift), std::move(data));
    // Example with before=5, count=2: rows 5 and 6 get a copy of row 4's ROW record and blank
    // cells with row 4's cell formats, and old row 5 becomes 7. Row 0 has no row above, so nothing
    // is copied for it.
    if (before > 0) {
        auto above = rows.find(before - 1);
        auto it = cells.lower_bound(key(before - 1, 0));
        const auto end = cells.lower_bound(key(before, 0));
        std::vector<std::pair<int, quint16>> formats;
        for (; it != end; ++it)
            formats.emplace_back(it->first % 256, it->second.xf);
        for (int r = before; r < before + count; ++r) {
            if (above != rows.end())
                rows[r] = above->second;
            for (const auto& [column, xf] : formats)
                cells[key(r, column)] = Cell::blank(xf);
        }
    }
    cells_ = std::move(cells);
    rows_ = std::move(rows);
    for (Range& m : merges_) {
        m.row1 = shiftedRow(m.row1, shift);
        m.row2 = shiftedRow(m.row2, shift);
    }
}

// Updates the rows in formula tokens: FORMULA tokens at offset 22 (length at 20), SHRFMLA tokens
// at 10 (length at 8), ARRAY tokens at 14 (length at 12). sheetOfXti and ownSheet are passed to
// shiftRows for references to other sheets.
void Worksheet::shiftReferences(const RowShift& shift, int ownSheet, const std::function<int(quint16)>& sheetOfXti)
{
    auto shiftRange = [&](QByteArray& data) {
        // The group's own row range in bytes 0 to 3 moves only when this sheet is the one getting
        // rows.
        if (ownSheet == shift.sheet && data.size() >= 4) {
            setU16At(data, 0, shiftedRow(u16At(data, 0), shift));
            setU16At(data, 2, shiftedRow(u16At(data, 2), shift));
        }
    };
    for (auto& [k, c] : cells_) {
        for (Record& r : c.records) {
            switch (r.id) {
            case rec::Formula:
                shiftRows(r.data, 22, u16At(r.data, 20), shift, ownSheet, sheetOfXti);
                break;
            case rec::ShrFmla:
                shiftRange(r.data);
                if (r.data.size() >= 10)
                    shiftRows(r.data, 10, u16At(r.data, 8), shift, ownSheet, sheetOfXti);
                break;
            case rec::Array:
                shiftRange(r.data);
                if (r.data.size() >= 14)
                    shiftRows(r.data, 14, u16At(r.data, 12), shift, ownSheet, sheetOfXti);
                break;
            case rec::Table:
                shiftRange(r.data);
                break;
            default:
                break;
            }
        }
    }
}

// Counts the cells stored as shared-string references.
quint32 Worksheet::textCells() const
{
    return quint32(std::count_if(cells_.begin(), cells_.end(),
                                 [](const auto& kc) { return kc.second.kind == Cell::Kind::Text; }));
}

// The empty placeholders expand into the rebuilt cell table and merges. If there is no MERGEDCELLS
// placeholder, the merges follow the cell table, so they are still written.
void Worksheet::write(QByteArray& stream) const
{
    for (const Record& r : records_) {
        if (r.id == rec::Dimensions && r.data.isEmpty()) {
            writeCellTable(stream);
            if (!mergesPlaced_)
                writeMergedCells(stream);
        } else if (r.id == rec::MergedCells && r.data.isEmpty()) {
            writeMergedCells(stream);
        } else {
            appendRecord(stream, r.id, r.data);
        }
    }
}

// DIMENSIONS holds the first row, the last row plus 1, the first column, the last column plus 1,
// and a reserved zero. For example, cells in rows 2 to 9 and columns 1 to 4 give 2, 10, 1, 5. With
// no cells it is 14 zero bytes.
void Worksheet::writeCellTable(QByteArray& stream) const
{
    QByteArray dim;
    if (cells_.empty()) {
        dim.fill('\0', 14);
    } else {
        int firstColumn = MaxColumn;
        int lastColumn = 0;
        for (const auto& [k, c] : cells_) {
            firstColumn = std::min(firstColumn, k % 256);
            lastColumn = std::max(lastColumn, k % 256);
        }
        appendU32(dim, quint32(cells_.begin()->first / 256));
        appendU32(dim, quint32(cells_.rbegin()->first / 256 + 1));
        appendU16(dim, quint16(firstColumn));
        appendU16(dim, quint16(lastColumn + 1));
        appendU16(dim, 0);
    }
    appendRecord(stream, rec::Dimensions, dim);

    // A row is listed once if it has a ROW record, any cell, or both.
    std::vector<int> rowNumbers;
    for (const auto& [r, data] : rows_)
        rowNumbers.push_back(r);
    for (const auto& [k, c] : cells_)
        rowNumbers.push_back(k / 256);
    std::sort(rowNumbers.begin(), rowNumbers.end());
    rowNumbers.erase(std::unique(rowNumbers.begin(), rowNumbers.end()), rowNumbers.end());

    // Blocks of 32 rows: their ROW records, then their cells.
    for (size_t b = 0; b < rowNumbers.size(); b += RowsPerBlock) {
        const size_t blockEnd = std::min(rowNumbers.size(), b + RowsPerBlock);
        for (size_t i = b; i < blockEnd; ++i) {
            const int r = rowNumbers[i];
            QByteArray data;
            if (auto it = rows_.find(r); it != rows_.end()) {
                data = it->second;
            } else {
                // A row that has cells but no ROW record gets a made-up one with the default
                // height at offset 6 and DefaultXf at offset 14.
                data.fill('\0', 16);
                setU16At(data, 6, defaultRowHeight_);
                setU16At(data, 12, 0x0100);
                setU16At(data, 14, DefaultXf);
            }
            // The row number and the column span (the first column and the last plus 1, or 0 and 0
            // for a row without cells) are rebuilt from the current cells.
            setU16At(data, 0, quint16(r));
            auto first = cells_.lower_bound(key(r, 0));
            auto last = cells_.lower_bound(key(r + 1, 0));
            const bool empty = first == last;
            setU16At(data, 2, empty ? 0 : quint16(first->first % 256));
            setU16At(data, 4, empty ? 0 : quint16(std::prev(last)->first % 256 + 1));
            appendRecord(stream, rec::Row, data);
        }
        // After the ROW records of a block come the cells of those rows, in row order. No DBCELL
        // or INDEX record is written.
        for (size_t i = b; i < blockEnd; ++i)
            writeRow(stream, cells_.lower_bound(key(rowNumbers[i], 0)), cells_.lower_bound(key(rowNumbers[i] + 1, 0)));
    }
}

void Worksheet::writeRow(QByteArray& stream, std::map<int, Cell>::const_iterator begin,
                         std::map<int, Cell>::const_iterator end) const
{
    for (auto it = begin; it != end;) {
        const int row = it->first / 256;
        const int column = it->first % 256;
        const Cell& c = it->second;
        // A run of blanks or of RK numbers in adjacent columns goes into one
        // MULBLANK or MULRK record.
        auto runEnd = std::next(it);
        // A run continues while the kind matches and the key goes up by exactly 1, which means the
        // next column of the same row. For example, RK cells in columns 2, 3 and 4 give one MULRK
        // with first column 2, three xf and RK pairs, and last column 4.
        if (c.kind == Cell::Kind::Blank || c.kind == Cell::Kind::Rk)
            while (runEnd != end && runEnd->second.kind == c.kind &&
                   runEnd->first - std::prev(runEnd)->first == 1)
                ++runEnd;
        const int runLength = int(std::distance(it, runEnd));

        QByteArray data;
        appendU16(data, quint16(row));
        appendU16(data, quint16(column));
        if (runLength > 1) {
            for (auto r = it; r != runEnd; ++r) {
                appendU16(data, r->second.xf);
                if (c.kind == Cell::Kind::Rk)
                    appendU32(data, r->second.rk);
            }
            appendU16(data, quint16(column + runLength - 1));
            appendRecord(stream, c.kind == Cell::Kind::Blank ? rec::MulBlank : rec::MulRk, data);
            it = runEnd;
            continue;
        }
        switch (c.kind) {
        case Cell::Kind::Blank:
            appendU16(data, c.xf);
            appendRecord(stream, rec::Blank, data);
            break;
        case Cell::Kind::Rk:
            appendU16(data, c.xf);
            appendU32(data, c.rk);
            appendRecord(stream, rec::Rk, data);
            break;
        case Cell::Kind::Number:
            appendU16(data, c.xf);
            appendF64(data, c.number);
            appendRecord(stream, rec::Number, data);
            break;
        case Cell::Kind::Text:
            appendU16(data, c.xf);
            appendU32(data, c.string);
            appendRecord(stream, rec::LabelSst, data);
            break;
        case Cell::Kind::Record: {
            // The first six bytes get the current row, column and xf, so cells that were moved or
            // reformatted are written correctly; the records that follow are written unchanged.
            QByteArray first = c.records.front().data;
            setU16At(first, 0, quint16(row));
            setU16At(first, 2, quint16(column));
            setU16At(first, 4, c.xf);
            appendRecord(stream, c.records.front().id, first);
            for (size_t i = 1; i < c.records.size(); ++i)
                appendRecord(stream, c.records[i].id, c.records[i].data);
            break;
        }
        }
        ++it;
    }
}

void Worksheet::writeMergedCells(QByteArray& stream) const
{
    // No record is written when there are no merges.
    for (size_t i = 0; i < merges_.size(); i += MaxMergesPerRecord) {
        const size_t n = std::min<size_t>(MaxMergesPerRecord, merges_.size() - i);
        QByteArray data;
        appendU16(data, quint16(n));
        for (size_t j = i; j < i + n; ++j) {
            appendU16(data, quint16(merges_[j].row1));
            appendU16(data, quint16(merges_[j].row2));
            appendU16(data, quint16(merges_[j].column1));
            appendU16(data, quint16(merges_[j].column2));
        }
        appendRecord(stream, rec::MergedCells, data);
    }
}

} // namespace kmenak::biff
