#pragma once

// The record level of an Excel 97-2003 workbook stream: record ids, bounds-
// checked little-endian reading, and splitting a stream into records.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace kmenak::biff {

namespace rec {
constexpr quint16 Formula = 0x0006;
constexpr quint16 Eof = 0x000A;
constexpr quint16 ExternSheet = 0x0017;
constexpr quint16 Name = 0x0018;
constexpr quint16 FilePass = 0x002F;
constexpr quint16 Continue = 0x003C;
constexpr quint16 ColInfo = 0x007D;
constexpr quint16 BoundSheet = 0x0085;
constexpr quint16 MulRk = 0x00BD;
constexpr quint16 MulBlank = 0x00BE;
constexpr quint16 RString = 0x00D6;
constexpr quint16 DbCell = 0x00D7;
constexpr quint16 Xf = 0x00E0;
constexpr quint16 MergedCells = 0x00E5;
constexpr quint16 Sst = 0x00FC;
constexpr quint16 LabelSst = 0x00FD;
constexpr quint16 ExtSst = 0x00FF;
constexpr quint16 SupBook = 0x01AE;
constexpr quint16 Dimensions = 0x0200;
constexpr quint16 Blank = 0x0201;
constexpr quint16 Number = 0x0203;
constexpr quint16 Label = 0x0204;
constexpr quint16 BoolErr = 0x0205;
constexpr quint16 String = 0x0207;
constexpr quint16 Row = 0x0208;
constexpr quint16 Index = 0x020B;
constexpr quint16 Array = 0x0221;
constexpr quint16 DefaultRowHeight = 0x0225;
constexpr quint16 Table = 0x0236;
constexpr quint16 Window2 = 0x023E;
constexpr quint16 Rk = 0x027E;
constexpr quint16 Format = 0x041E;
constexpr quint16 ShrFmla = 0x04BC;
constexpr quint16 Bof = 0x0809;
} // namespace rec

// The largest record body Excel writes; longer data goes on in CONTINUE.
constexpr int MaxRecordData = 8224;

// BOF substream types.
constexpr quint16 GlobalsSubstream = 0x0005;
constexpr quint16 WorksheetSubstream = 0x0010;
constexpr quint16 Biff8Version = 0x0600;

constexpr int MaxRow = 65535;
constexpr int MaxColumn = 255;

// A damaged or unexpected workbook stream; the workbook turns it into the
// user's message.
class Malformed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Record {
    quint16 id = 0;
    QByteArray data;
};

// Reads little-endian values from a byte array; reading past its end throws
// Malformed.
class Reader {
public:
    explicit Reader(const QByteArray& data, int pos = 0) : data_(data), pos_(pos) {}
    quint8 u8();
    quint16 u16();
    quint32 u32();
    double f64();
    QByteArray bytes(qint64 count);
    void skip(qint64 count);
    int pos() const { return pos_; }
    int remaining() const { return int(data_.size()) - pos_; }

private:
    void need(qint64 count) const;
    const QByteArray& data_;
    int pos_;
};

quint16 u16At(const QByteArray& data, int pos);
quint32 u32At(const QByteArray& data, int pos);
void setU16At(QByteArray& data, int pos, quint16 value);
void setU32At(QByteArray& data, int pos, quint32 value);
void appendU8(QByteArray& out, quint8 value);
void appendU16(QByteArray& out, quint16 value);
void appendU32(QByteArray& out, quint32 value);
void appendF64(QByteArray& out, double value);
void appendRecord(QByteArray& stream, quint16 id, const QByteArray& data);

// Text stored with a flags byte: 8-bit "compressed" characters (the low byte
// of UTF-16) when all fit, UTF-16LE otherwise.
bool needsUtf16(const QString& text);
QString readChars(Reader& in, int count, bool utf16);
void appendChars(QByteArray& out, const QString& text, bool utf16);
// XLUnicodeString (16-bit length) and ShortXLUnicodeString (8-bit length);
// rich-text and phonetic parts, which such strings may carry, are skipped.
QString readUnicodeString(Reader& in, bool shortLength = false);
void appendUnicodeString(QByteArray& out, const QString& text);

// RK: the compact number form of RK and MULRK records.
double decodeRk(quint32 rk);
std::optional<quint32> encodeRk(double value);

// The records of a workbook stream in order; throws Malformed when a record
// runs past the end.
std::vector<Record> splitRecords(const QByteArray& stream);

} // namespace kmenak::biff
