/*
 * Keeps a workbook's number formats (FORMAT records, mapped id to code) and cell formats (XF
 * record bodies, indexed by position) as they are read, and derives new ones when a cell needs
 * another number format. withFormat obtains a format id from formatId, copies the base XF with
 * that id, reuses an identical XF or appends a new one, and caches the answer per pair of xf and
 * id. The write methods emit the FORMAT records in the order they were read or added and the XFs
 * in index order. Because XFs are only ever appended, every index already handed out stays valid
 * in the written file.
 */
#include "workbook/cellformats.h"

#include "base/error.h"

#include <algorithm>

namespace kmenak::biff {

namespace {

// The number formats every workbook has without FORMAT records.
QString builtinCode(quint16 id)
{
    switch (id) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("m/d/yy");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("m/d/yy h:mm");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return {};
    }
}

// Built-in formats that every program shows alike, whatever its locale.
constexpr quint16 PortableBuiltins[] = {0, 1, 2, 3, 4, 9, 10, 11, 49};
// Ids below this are reserved for built-in formats; an added format gets this id or one past the
// highest id already known.
constexpr quint16 FirstCustomFormat = 164;
constexpr int MaxXfs = 4050;
constexpr int XfSize = 20;
constexpr quint16 StyleXf = 0x0004;
constexpr char OwnNumberFormat = 0x04; // fAtrNum

} // namespace

void CellFormats::addFormat(const QByteArray& data)
{
    Reader in(data);
    const quint16 id = in.u16();
    // A later FORMAT record with the same id replaces the code in codes_, but both records are
    // kept for writing.
    codes_.insert(id, readUnicodeString(in));
    formatRecords_.push_back({rec::Format, data});
}

void CellFormats::addXf(const QByteArray& data)
{
    // Shorter bodies are refused here so that the later reads at fixed offsets (the format id at
    // 2, the type at 4, byte 9) stay in range.
    if (data.size() < XfSize)
        throw Malformed("XF record too short");
    xfs_.push_back(data);
}

QString CellFormats::formatCode(quint16 xf) const
{
    // An index past the table falls back to General, and so does a format id that neither the file
    // nor the built-ins define.
    if (xf >= xfs_.size())
        return builtinCode(0);
    const quint16 id = u16At(xfs_[xf], 2);
    if (auto it = codes_.constFind(id); it != codes_.constEnd())
        return *it;
    const QString code = builtinCode(id);
    return code.isEmpty() ? builtinCode(0) : code;
}

quint16 CellFormats::formatId(const QString& code)
{
    // A portable built-in is chosen only when the file has not given its id another code;
    // value(id, code) treats an absent id as matching. Other built-ins, such as the date formats,
    // are never chosen here.
    for (quint16 id : PortableBuiltins)
        if (builtinCode(id) == code && codes_.value(id, code) == code)
            return id;
    // Searching the records rather than the hash gives the first id in file order whose current
    // code matches.
    for (const Record& r : formatRecords_) {
        const quint16 id = u16At(r.data, 0);
        if (codes_.value(id) == code)
            return id;
    }
    // The new id is one past the highest known id, and at least 164: with ids 164 and 170 present,
    // the next id is 171.
    int next = FirstCustomFormat;
    for (auto it = codes_.constBegin(); it != codes_.constEnd(); ++it)
        next = std::max(next, it.key() + 1);
    const auto id = quint16(next);
    if (next > 0xFFFF || code.size() > 255)
        throw AppError(QStringLiteral("Formát čísla „%1“ nelze do sešitu přidat.").arg(code));
    QByteArray data;
    appendU16(data, id);
    appendUnicodeString(data, code);
    formatRecords_.push_back({rec::Format, data});
    codes_.insert(id, code);
    return id;
}

quint16 CellFormats::withFormat(quint16 xf, const QString& code)
{
    if (xfs_.empty())
        throw AppError(QStringLiteral("Sešit nemá žádné formáty buněk."));
    // An out-of-range xf falls back to index 15, or to the last XF when there are fewer than
    // sixteen.
    const quint16 base = xf < xfs_.size() ? xf : quint16(std::min<size_t>(15, xfs_.size() - 1));
    const quint16 id = formatId(code);
    if (u16At(xfs_[base], 2) == id)
        return base;
    const quint32 key = quint32(base) << 16 | id;
    if (auto it = derived_.constFind(key); it != derived_.constEnd())
        return *it;

    QByteArray wanted = xfs_[base];
    setU16At(wanted, 2, id);
    // Bit 0x0004 of the type field at offset 4 marks a style XF. Only a cell XF gets the
    // own-number-format bit, so the new format is used instead of the one its style carries.
    if (!(u16At(wanted, 4) & StyleXf))
        wanted[9] = char(wanted[9] | OwnNumberFormat);
    // Comparing whole bodies lets two derivations that end up identical share a single XF.
    auto found = std::find(xfs_.begin(), xfs_.end(), wanted);
    if (found == xfs_.end()) {
        if (xfs_.size() >= MaxXfs)
            throw AppError(QStringLiteral("Sešit má příliš mnoho formátů buněk, další nelze přidat."));
        found = xfs_.insert(xfs_.end(), wanted);
    }
    const auto index = quint16(found - xfs_.begin());
    // The cache key holds base in the high 16 bits and the format id in the low 16: xf 15 with id
    // 164 gives key 0x000F00A4.
    derived_.insert(key, index);
    return index;
}

void CellFormats::writeFormats(QByteArray& stream) const
{
    for (const Record& r : formatRecords_)
        appendRecord(stream, r.id, r.data);
}

void CellFormats::writeXfs(QByteArray& stream) const
{
    for (const QByteArray& x : xfs_)
        appendRecord(stream, rec::Xf, x);
}

QString CellFormats::invariantCode(const QString& czech)
{
    auto digitPlace = [](QChar c) { return c == u'0' || c == u'#' || c == u'?'; };
    QString out;
    out.reserve(czech.size());
    QChar closing; // the end of a quoted text or [section] being copied
    for (qsizetype i = 0; i < czech.size(); ++i) {
        const QChar c = czech[i];
        if (!closing.isNull()) {
            out.append(c);
            if (c == closing)
                closing = QChar();
        } else if (c == u'\\' && i + 1 < czech.size()) {
            out.append(c);
            out.append(czech[++i]);
        } else if (c == u'"' || c == u'[') {
            out.append(c);
            closing = c == u'"' ? u'"' : u']';
        } else if (c == u',') {
            out.append(u'.');
        } else if ((c == u' ' || c == QChar(0x00A0)) && i > 0 && i + 1 < czech.size() && digitPlace(czech[i - 1]) &&
                   digitPlace(czech[i + 1])) {
            out.append(u',');
        } else {
            out.append(c);
        }
    }
    return out;
}

} // namespace kmenak::biff
