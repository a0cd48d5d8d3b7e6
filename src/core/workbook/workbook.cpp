/*
 * Opens a BIFF8 workbook from its compound file, keeps it in memory as records and edited
 * structures, and writes it back. open() reads the OLE tree, finds the Workbook stream and has
 * Data::parse split it into substreams. The globals go through parseGlobals, which folds the
 * FORMAT, XF and SST groups into placeholders backed by CellFormats and StringTable. Each sheet
 * becomes a Worksheet, or stays a list of unchanged records. The public methods take 1-based
 * sheets, rows and columns and pass on the 0-based ones. saveAs() rebuilds the stream from globals
 * and sheets, fills in each BOUNDSHEET offset, and replaces the stream in the held file tree.
 */
#include "workbook/workbook.h"

#include "base/error.h"
#include "workbook/biffrecords.h"
#include "workbook/cellformats.h"
#include "workbook/olefile.h"
#include "workbook/stringtable.h"
#include "workbook/worksheet.h"

#include <cmath>
#include <optional>

namespace kmenak {

using namespace biff;

namespace {

// The bit in a NAME record's option flags that marks a built-in name; such names are never looked
// up by text.
constexpr quint16 BuiltinName = 0x0020;
// The SUPBOOK value that marks this workbook's own sheets.
constexpr quint16 SelfReference = 0x0401;
// The longest text a cell takes; writeText refuses anything longer.
constexpr int MaxTextLength = 32767;

// cells is set only for worksheets; every other kind of sheet keeps its records, between BOF and
// EOF, in body.
struct Sheet {
    QString name;
    Record bof;
    std::optional<Worksheet> cells; // worksheets
    std::vector<Record> body;       // other kinds of sheet, as read
};

// Where a NAME record keeps its formula.
struct NameFormula {
    // record indexes globals, and start and length locate the rgce inside that record's data, so
    // shiftRows can edit it in place.
    int record;
    int start;
    int length;
};

// An EXTERNSHEET entry: sheets first to last of a SUPBOOK.
struct SheetRange {
    quint16 book;
    quint16 first;
    quint16 last;
};

struct Substream {
    qint64 offset;
    std::vector<Record> records; // from BOF to EOF
};

// Splits the records at BOF/EOF pairs, counting nesting so that an embedded BOF…EOF stays inside
// its parent substream. offset is each substream's byte position in the stream, 4 header bytes
// plus the body for each record; the BOUNDSHEET offsets are matched against it.
std::vector<Substream> substreams(const std::vector<Record>& records)
{
    std::vector<Substream> out;
    qint64 offset = 0;
    size_t i = 0;
    // Whatever follows the last substream (padding, as some writers add) is
    // not part of the workbook.
    while (i < records.size() && records[i].id == rec::Bof) {
        Substream s{offset, {}};
        int depth = 0;
        do {
            // Running out of records while the depth is still above 0 means an EOF is missing.
            if (i == records.size())
                throw Malformed("substream without EOF");
            const Record& r = records[i++];
            depth += r.id == rec::Bof ? 1 : r.id == rec::Eof ? -1 : 0;
            offset += 4 + r.data.size();
            s.records.push_back(r);
        } while (depth > 0);
        out.push_back(std::move(s));
    }
    return out;
}

// A BIFF8 BOF holds the version at offset 0 and the substream type at offset 2.
quint16 substreamType(const Record& bof) { return u16At(bof.data, 2); }

} // namespace

struct Workbook::Data {
    QString path;
    ole::Entry file;
    QByteArray streamName;
    std::vector<Record> globals; // FORMAT, XF and SST each stand for their group
    CellFormats formats;
    StringTable strings;
    std::vector<Sheet> sheets;
    std::vector<int> boundSheets; // their records in globals
    std::vector<NameFormula> names;
    QHash<QString, int> workbookNames; // case-folded name → names index
    std::vector<SheetRange> externSheets;
    std::vector<bool> selfBooks;

    void parse(const QByteArray& stream);
    void parseGlobals(const std::vector<Record>& records);
    void addName(int record);
    int sheetOfXti(quint16 xti) const;
    QByteArray stream() const;

    Sheet& sheetAt(int sheet);
    Worksheet& worksheet(int sheet);
};

void Workbook::Data::parse(const QByteArray& stream)
{
    const std::vector<Substream> parts = substreams(splitRecords(stream));
    if (parts.empty())
        throw Malformed("no workbook globals");
    const Record& bof = parts.front().records.front();
    if (bof.data.size() < 4 || u16At(bof.data, 0) != Biff8Version || substreamType(bof) != GlobalsSubstream)
        throw Malformed("not BIFF8 workbook globals");
    // A FILEPASS record means the stream is encrypted; it is refused before any record is decoded.
    for (const Record& r : parts.front().records)
        if (r.id == rec::FilePass)
            throw AppError(QStringLiteral("Sešit %1 je chráněn heslem; program s ním nemůže pracovat.").arg(path));
    parseGlobals(parts.front().records);

    std::vector<bool> used(parts.size(), false);
    // The first 4 bytes of each BOUNDSHEET are the stream offset of its BOF; a match is sought
    // among the substreams not yet taken.
    for (size_t i = 0; i < boundSheets.size(); ++i) {
        const QByteArray& data = globals[boundSheets[i]].data;
        Reader in(data);
        const quint32 offset = in.u32();
        in.skip(2);
        const QString name = readUnicodeString(in, true);
        // The sheet the record points to; a wrong offset falls back on the order.
        size_t part = 1;
        while (part < parts.size() && (used[part] || parts[part].offset != offset))
            ++part;
        // With no match, sheet i takes substream i + 1, since 0 is the globals. Example: a wrong
        // offset in the second BOUNDSHEET falls back on parts[2], which is used only if still
        // free.
        if (part == parts.size())
            part = i + 1;
        if (part >= parts.size() || used[part])
            throw Malformed("sheet without its substream");
        used[part] = true;
        const std::vector<Record>& recs = parts[part].records;
        Sheet s{name, recs.front(), std::nullopt, {}};
        if (s.bof.data.size() < 4)
            throw Malformed("BOF too short");
        // The body leaves out BOF and EOF, which stream() writes again around each sheet.
        std::vector<Record> body(recs.begin() + 1, recs.end() - 1);
        if (substreamType(s.bof) == WorksheetSubstream)
            s.cells.emplace(body);
        else
            s.body = std::move(body);
        sheets.push_back(std::move(s));
    }
}

void Workbook::Data::parseGlobals(const std::vector<Record>& records)
{
    // The first FORMAT, XF and SST each leave one placeholder in globals, where stream() later
    // writes the whole group; later records of a group are only absorbed. An XF seen before any
    // FORMAT places the FORMAT placeholder first, so formats are written ahead of XFs.
    bool formatsPlaced = false;
    bool xfsPlaced = false;
    bool stringsPlaced = false;
    for (size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        switch (r.id) {
        case rec::Format:
            formats.addFormat(r.data);
            if (!formatsPlaced)
                globals.push_back({rec::Format, {}});
            formatsPlaced = true;
            break;
        case rec::Xf:
            formats.addXf(r.data);
            if (!xfsPlaced) {
                if (!formatsPlaced)
                    globals.push_back({rec::Format, {}});
                globals.push_back({rec::Xf, {}});
            }
            formatsPlaced = xfsPlaced = true;
            break;
        case rec::Sst: {
            std::vector<QByteArray> parts{r.data};
            // The CONTINUE records right after the SST belong to it and are consumed by advancing
            // i.
            while (i + 1 < records.size() && records[i + 1].id == rec::Continue)
                parts.push_back(records[++i].data);
            // Only the first SST counts.
            if (!stringsPlaced) {
                strings.read(parts);
                globals.push_back({rec::Sst, {}});
            }
            stringsPlaced = true;
            break;
        }
        case rec::ExtSst:
            break; // written afresh after the SST
        case rec::BoundSheet:
            // The 4-byte offset, 2 option bytes and the name header must be present before parse
            // reads them.
            if (r.data.size() < 8)
                throw Malformed("BOUNDSHEET too short");
            globals.push_back(r);
            break;
        case rec::ExternSheet: {
            Reader in(r.data);
            // A short record yields fewer 6-byte entries instead of an error; the record itself is
            // kept as read.
            const int n = in.remaining() >= 2 ? in.u16() : 0;
            for (int k = 0; k < n && in.remaining() >= 6; ++k) {
                SheetRange x;
                x.book = in.u16();
                x.first = in.u16();
                x.last = in.u16();
                externSheets.push_back(x);
            }
            globals.push_back(r);
            break;
        }
        case rec::SupBook:
            // selfBooks follows SUPBOOK order, which is what an EXTERNSHEET entry's book field
            // indexes.
            selfBooks.push_back(r.data.size() >= 4 && u16At(r.data, 2) == SelfReference);
            globals.push_back(r);
            break;
        default:
            globals.push_back(r);
            break;
        }
    }
    // Without any XF record, no cell could be given a format.
    if (!xfsPlaced)
        throw Malformed("no cell formats");
    // A workbook without an SST gets an empty one, placed before the globals' last record, so that
    // text written later has a table to go into.
    if (!stringsPlaced) // before EOF
        globals.insert(globals.end() - 1, {rec::Sst, {}});
    // Indexes are taken only once the list is complete, since the insert above would move later
    // records.
    for (size_t i = 0; i < globals.size(); ++i) {
        if (globals[i].id == rec::BoundSheet)
            boundSheets.push_back(int(i));
        else if (globals[i].id == rec::Name)
            addName(int(i));
    }
}

void Workbook::Data::addName(int record)
{
    const QByteArray& data = globals[record].data;
    // 15 bytes is the fixed NAME header; a shorter record, or one whose formula runs past its end,
    // stays out of names and is never shifted or found.
    if (data.size() < 15)
        return;
    const quint16 flags = u16At(data, 0);
    const int length = quint8(data[3]);
    const int formulaLength = u16At(data, 4);
    const quint16 sheet = u16At(data, 8);
    const bool utf16 = quint8(data[14]) & 0x01;
    // Example: a 5-character 8-bit name puts the formula at 15 + 5 = 20.
    const int start = 15 + length * (utf16 ? 2 : 1);
    if (start + formulaLength > data.size())
        return;
    names.push_back({record, start, formulaLength});
    // Only user names scoped to the whole workbook (sheet 0) can be found by namePosition;
    // sheet-local and built-in names are still shifted.
    if (!(flags & BuiltinName) && sheet == 0) {
        Reader in(data, 15);
        workbookNames.insert(readChars(in, length, utf16).toCaseFolded(), int(names.size()) - 1);
    }
}

int Workbook::Data::sheetOfXti(quint16 xti) const
{
    // An XTI means a sheet of this workbook only when its SUPBOOK is the self-reference and it
    // names one sheet. External books, sheet ranges and indexes out of range give -1.
    if (xti >= externSheets.size())
        return -1;
    const SheetRange& x = externSheets[xti];
    if (x.book >= selfBooks.size() || !selfBooks[x.book] || x.first != x.last || x.first >= sheets.size())
        return -1;
    return x.first;
}

QByteArray Workbook::Data::stream() const
{
    // The SST's reference count is recounted from the text cells of all worksheets.
    quint32 textCells = 0;
    for (const Sheet& s : sheets)
        if (s.cells)
            textCells += s.cells->textCells();

    QByteArray out;
    std::vector<int> sheetOffsets; // where each BOUNDSHEET keeps its sheet's position
    for (const Record& r : globals) {
        switch (r.id) {
        case rec::Format:
            formats.writeFormats(out);
            break;
        case rec::Xf:
            formats.writeXfs(out);
            break;
        case rec::Sst:
            // strings.write is given its own stream position so that EXTSST can hold absolute
            // offsets.
            out.append(strings.write(out.size(), textCells));
            break;
        case rec::BoundSheet:
            // The offset field is the first 4 bytes of the BOUNDSHEET body, after its 4-byte
            // header; it is filled in once the sheet's position is known.
            sheetOffsets.push_back(int(out.size()) + 4);
            appendRecord(out, r.id, r.data);
            break;
        default:
            appendRecord(out, r.id, r.data);
            break;
        }
    }
    for (size_t i = 0; i < sheets.size(); ++i) {
        const Sheet& s = sheets[i];
        setU32At(out, sheetOffsets[i], quint32(out.size()));
        appendRecord(out, s.bof.id, s.bof.data);
        if (s.cells)
            s.cells->write(out);
        else
            for (const Record& r : s.body)
                appendRecord(out, r.id, r.data);
        appendRecord(out, rec::Eof, {});
    }
    return out;
}

Sheet& Workbook::Data::sheetAt(int sheet)
{
    // Sheets are numbered from 1; anything out of range throws.
    if (sheet < 1 || sheet > int(sheets.size()))
        throw AppError(QStringLiteral("Sešit %1 nemá list %2.").arg(path).arg(sheet));
    return sheets[sheet - 1];
}

Worksheet& Workbook::Data::worksheet(int sheet)
{
    Sheet& s = sheetAt(sheet);
    if (!s.cells)
        throw AppError(QStringLiteral("List %1 sešitu %2 nemá buňky.").arg(s.name, path));
    return *s.cells;
}

namespace {

void checkCell(int row, int column)
{
    // Rows and columns are 1-based here, so rows 1 through MaxRow + 1 are accepted.
    if (row < 1 || row > MaxRow + 1 || column < 1 || column > MaxColumn + 1)
        throw AppError(QStringLiteral("Buňka v řádku %1 a sloupci %2 leží mimo list.").arg(row).arg(column));
}

} // namespace

Workbook Workbook::open(const QString& path)
{
    auto d = std::make_unique<Data>();
    d->path = path;
    d->file = ole::read(path);
    const ole::Entry* stream = d->file.child("Workbook");
    if (!stream || stream->storage) {
        // A Book stream without a Workbook stream is the older BIFF5 format, which gets its own
        // message.
        if (d->file.child("Book"))
            throw AppError(QStringLiteral("Sešit %1 je ve formátu Excel 5.0/95, který program nepodporuje; "
                                          "uložte jej ve formátu Excel 97-2003.")
                               .arg(path));
        throw AppError(QStringLiteral("Soubor %1 není sešit aplikace Excel 97-2003.").arg(path));
    }
    d->streamName = stream->name;
    // Only Malformed is turned into a message about damaged content; any other exception from
    // parse passes through unchanged.
    try {
        d->parse(stream->data);
    } catch (const Malformed&) {
        throw AppError(QStringLiteral("Sešit %1 nelze přečíst: jeho obsah je poškozený.").arg(path));
    }
    return Workbook(std::move(d));
}

Workbook::Workbook(std::unique_ptr<Data> data) : d_(std::move(data)) {}
Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;
Workbook::~Workbook() = default;

int Workbook::sheetCount() const { return int(d_->sheets.size()); }

QString Workbook::sheetName(int sheet) const { return d_->sheetAt(sheet).name; }

NamePosition Workbook::namePosition(const QString& name) const
{
    // Looked up case-folded, matching how addName stored the key.
    auto it = d_->workbookNames.constFind(name.toCaseFolded());
    if (it == d_->workbookNames.constEnd())
        return {};
    const NameFormula& n = d_->names[*it];
    const auto area = singleArea3d(d_->globals[n.record].data.mid(n.start, n.length));
    // A name whose formula is not one 3D reference, or whose XTI is not a single sheet of this
    // workbook, gives the empty NamePosition.
    if (!area || d_->sheetOfXti(area->xti) < 0)
        return {};
    return {area->row1 + 1, area->column1 + 1, area->row2 + 1, area->column2 + 1};
}

void Workbook::writeText(int sheet, int row, int column, const QString& text)
{
    checkCell(row, column);
    if (text.size() > MaxTextLength)
        throw AppError(QStringLiteral("Text do buňky může mít nejvýše %1 znaků.").arg(MaxTextLength));
    // The cell's existing xf is carried into the new value, so writing keeps the cell's
    // formatting.
    Cell& c = d_->worksheet(sheet).cellForWrite(row - 1, column - 1, d_->strings);
    c = Cell::ofText(d_->strings.add(text), c.xf);
}

void Workbook::writeInteger(int sheet, int row, int column, qint64 value)
{
    // Integers up to 2^53 in magnitude convert to double exactly.
    writeNumber(sheet, row, column, double(value));
}

void Workbook::writeNumber(int sheet, int row, int column, double value)
{
    checkCell(row, column);
    // NaN and infinities are refused before any cell is touched.
    if (!std::isfinite(value))
        throw AppError(QStringLiteral("Do sešitu nelze zapsat neplatné číslo."));
    Cell& c = d_->worksheet(sheet).cellForWrite(row - 1, column - 1, d_->strings);
    c = Cell::ofNumber(value, c.xf);
}

void Workbook::setNumberFormat(int sheet, int row, int column, const QString& format)
{
    checkCell(row, column);
    Cell& c = d_->worksheet(sheet).cellAt(row - 1, column - 1);
    // The callers' notation is turned into invariant code, and withFormat gives an XF like the
    // cell's but with that number format.
    c.xf = d_->formats.withFormat(c.xf, CellFormats::invariantCode(format));
}

void Workbook::copyRange(int sheet, int row1, int column1, int row2, int column2, int targetSheet, int row3,
                         int column3)
{
    checkCell(row1, column1);
    checkCell(row2, column2);
    checkCell(row3, column3);
    // The corners are put in order and made 0-based, so the two corners may be given either way
    // round.
    const Range from{std::min(row1, row2) - 1, std::min(column1, column2) - 1, std::max(row1, row2) - 1,
                     std::max(column1, column2) - 1};
    // Example: rows 2–4 and columns 1–3 copied to row 10, column 5 give to = rows 9–11, columns
    // 4–6, counted from 0.
    const Range to{row3 - 1, column3 - 1, row3 - 1 + from.row2 - from.row1, column3 - 1 + from.column2 - from.column1};
    // The far corner of the target must also lie on the sheet.
    checkCell(to.row2 + 1, to.column2 + 1);
    Worksheet& source = d_->worksheet(sheet);
    Worksheet& target = d_->worksheet(targetSheet);

    // Taken before writing: the ranges may overlap.
    const auto cells = source.valuesIn(from, d_->strings);
    std::vector<Range> merges;
    // Only merges lying wholly inside the source move, shifted by the same offset as the cells.
    for (const Range& m : source.mergedRanges())
        if (from.contains(m.row1, m.column1) && from.contains(m.row2, m.column2))
            merges.push_back({m.row1 - from.row1 + to.row1, m.column1 - from.column1 + to.column1,
                              m.row2 - from.row1 + to.row1, m.column2 - from.column1 + to.column1});

    // The whole target is erased first, so empty cells in the source leave empty cells in the
    // target.
    for (int r = to.row1; r <= to.row2; ++r)
        for (int c = to.column1; c <= to.column2; ++c)
            target.eraseCell(r, c, d_->strings);
    // valuesIn gives positions relative to the source's top-left corner.
    for (const auto& [at, cell] : cells)
        target.setCell(to.row1 + at.row, to.column1 + at.column, cell, d_->strings);

    // The target takes the source's merged ranges in place of its own.
    std::vector<Range> kept;
    // Any target merge touching the range is dropped, even one reaching outside it.
    for (const Range& m : target.mergedRanges())
        if (!m.intersects(to))
            kept.push_back(m);
    kept.insert(kept.end(), merges.begin(), merges.end());
    target.setMergedRanges(std::move(kept));
}

void Workbook::insertRows(int sheet, int beforeRow, int count)
{
    // Column 1 is passed only so that checkCell tests the row.
    checkCell(beforeRow, 1);
    if (count < 0)
        throw AppError(QStringLiteral("Počet vkládaných řádků nesmí být záporný."));
    Worksheet& ws = d_->worksheet(sheet);
    // The sheet is checked before this early return, so a bad sheet number throws even when count
    // is 0.
    if (count == 0)
        return;
    const RowShift shift{sheet - 1, beforeRow - 1, count};
    // Content moves only if the last used row is at or below the insertion point, and only then
    // must lastRow + count stay within MaxRow.
    if (ws.lastRow() >= shift.before && ws.lastRow() + count > MaxRow)
        throw AppError(QStringLiteral("Do listu %1 nelze vložit %2 řádků: obsah by přesáhl konec listu.")
                           .arg(d_->sheets[sheet - 1].name)
                           .arg(count));

    auto sheetOfXti = [this](quint16 xti) { return d_->sheetOfXti(xti); };
    // References on every sheet and in every name move before the rows do, since any formula may
    // point at the edited sheet. Names have no sheet of their own, hence -1.
    for (size_t i = 0; i < d_->sheets.size(); ++i)
        if (d_->sheets[i].cells)
            d_->sheets[i].cells->shiftReferences(shift, int(i), sheetOfXti);
    for (const NameFormula& n : d_->names)
        shiftRows(d_->globals[n.record].data, n.start, n.length, shift, -1, sheetOfXti);
    ws.insertRows(shift.before, count);
}

QVariant Workbook::cellValue(int sheet, int row, int column) const
{
    checkCell(row, column);
    return d_->worksheet(sheet).value(row - 1, column - 1, d_->strings);
}

QString Workbook::numberFormat(int sheet, int row, int column) const
{
    checkCell(row, column);
    return d_->formats.formatCode(d_->worksheet(sheet).formatAt(row - 1, column - 1));
}

void Workbook::save() { saveAs(d_->path); }

void Workbook::saveAs(const QString& path)
{
    // Only the workbook stream is replaced in the held file tree; every other stream and storage
    // is written back as read.
    ole::Entry* stream = d_->file.child(d_->streamName);
    stream->data = d_->stream();
    ole::write(path, d_->file);
    // The path changes only after ole::write has returned without throwing.
    d_->path = path;
}

} // namespace kmenak
