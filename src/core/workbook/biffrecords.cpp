/*
 * Implements the byte level of a BIFF8 workbook stream: little-endian reads through a
 * bounds-checked Reader, writes that patch or append, the flagged 8- and 16-bit strings, RK
 * numbers and the split of a stream into records. Every read, through Reader or u16At, checks its
 * range and throws Malformed instead of reading past the data, so the layers above see a single
 * kind of error for short or damaged bytes. The writers append to or patch QByteArrays that the
 * caller owns, and appendRecord frames a body with its id and a 16-bit length.
 */
#include "workbook/biffrecords.h"

#include <cmath>
#include <cstring>

namespace kmenak::biff {

void Reader::need(qint64 count) const
{
    // A negative count is refused as well, so skip can never move the position backwards.
    if (count < 0 || count > remaining())
        throw Malformed("record data ends early");
}

quint8 Reader::u8()
{
    need(1);
    return quint8(data_[pos_++]);
}

quint16 Reader::u16()
{
    need(2);
    const quint16 v = u16At(data_, pos_);
    pos_ += 2;
    return v;
}

quint32 Reader::u32()
{
    need(4);
    const quint32 v = u32At(data_, pos_);
    pos_ += 4;
    return v;
}

double Reader::f64()
{
    need(8);
    // The 64-bit IEEE pattern is built from two 32-bit halves, low half first, and memcpy
    // reinterprets it as a double without breaking aliasing rules.
    const quint64 bits = quint64(u32At(data_, pos_)) | quint64(u32At(data_, pos_ + 4)) << 32;
    pos_ += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

QByteArray Reader::bytes(qint64 count)
{
    need(count);
    const QByteArray b = data_.mid(pos_, count);
    // need has already bounded count by remaining(), so the narrowing cast to int cannot overflow.
    pos_ += int(count);
    return b;
}

void Reader::skip(qint64 count)
{
    need(count);
    pos_ += int(count);
}

quint16 u16At(const QByteArray& data, int pos)
{
    if (pos < 0 || pos + 2 > data.size())
        throw Malformed("record data ends early");
    // Each byte is cast to quint8 first so that a char above 0x7F is not sign-extended: bytes 0x34
    // 0x12 give 0x1234.
    return quint16(quint8(data[pos]) | quint8(data[pos + 1]) << 8);
}

quint32 u32At(const QByteArray& data, int pos)
{
    return quint32(u16At(data, pos)) | quint32(u16At(data, pos + 2)) << 16;
}

void setU16At(QByteArray& data, int pos, quint16 value)
{
    if (pos < 0 || pos + 2 > data.size())
        throw Malformed("record data ends early");
    data[pos] = char(value & 0xFF);
    data[pos + 1] = char(value >> 8);
}

void setU32At(QByteArray& data, int pos, quint32 value)
{
    setU16At(data, pos, quint16(value & 0xFFFF));
    setU16At(data, pos + 2, quint16(value >> 16));
}

void appendU8(QByteArray& out, quint8 value) { out.append(char(value)); }

void appendU16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendU32(QByteArray& out, quint32 value)
{
    appendU16(out, quint16(value & 0xFFFF));
    appendU16(out, quint16(value >> 16));
}

void appendF64(QByteArray& out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    appendU32(out, quint32(bits));
    appendU32(out, quint32(bits >> 32));
}

void appendRecord(QByteArray& stream, quint16 id, const QByteArray& data)
{
    appendU16(stream, id);
    appendU16(stream, quint16(data.size()));
    stream.append(data);
}

bool needsUtf16(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return true;
    return false;
}

QString readChars(Reader& in, int count, bool utf16)
{
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s.append(QChar(utf16 ? in.u16() : in.u8()));
    return s;
}

void appendChars(QByteArray& out, const QString& text, bool utf16)
{
    for (QChar c : text) {
        if (utf16)
            appendU16(out, c.unicode());
        else
            appendU8(out, quint8(c.unicode()));
    }
}

QString readUnicodeString(Reader& in, bool shortLength)
{
    const int count = shortLength ? in.u8() : in.u16();
    const quint8 flags = in.u8();
    // Flag 0x08 means rich-text runs follow (4 bytes each), and 0x04 means a phonetic block of the
    // given byte size follows; both are skipped after the characters. Flag 0x01 selects 16-bit
    // characters.
    const int runs = (flags & 0x08) ? in.u16() : 0;
    const quint32 phonetic = (flags & 0x04) ? in.u32() : 0;
    const QString s = readChars(in, count, flags & 0x01);
    in.skip(qint64(runs) * 4);
    in.skip(phonetic);
    return s;
}

void appendUnicodeString(QByteArray& out, const QString& text)
{
    const bool utf16 = needsUtf16(text);
    // Only the 16-bit-length form is written, and the flags byte never sets the rich-text or
    // phonetic bits.
    appendU16(out, quint16(text.size()));
    appendU8(out, utf16 ? 1 : 0);
    appendChars(out, text, utf16);
}

double decodeRk(quint32 rk)
{
    double v;
    // With bit 1 set, the upper 30 bits are a signed integer, and the arithmetic shift keeps the
    // sign (0xFFFFFFFE gives -1). With it clear, they are the top 30 bits of a double whose lower
    // 34 bits are zero. Bit 0 divides by 100 in either case.
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100 : v;
}

namespace {

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The RK of a value without the "divided by 100" flag, if it has one.
std::optional<quint32> plainRk(double value)
{
    // The range is that of a 30-bit signed integer, -2^29 through 2^29-1. The bit comparison
    // rejects -0.0, which decodes back as +0, so -0.0 goes on to the float form below.
    if (value == std::trunc(value) && value >= -(1 << 29) && value < (1 << 29)) {
        const quint32 rk = quint32(qint32(value)) << 2 | 0x02;
        if (sameBits(decodeRk(rk), value))
            return rk;
    }
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    // The float form holds only values whose low 34 bits are zero, because the bottom two bits of
    // the upper word are taken by the flags.
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

} // namespace

std::optional<quint32> encodeRk(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (auto rk = plainRk(value))
        return rk;
    // Two decimals, as prices usually have, often fit once scaled.
    if (auto rk = plainRk(value * 100); rk && sameBits(decodeRk(*rk | 0x01), value))
        return *rk | 0x01;
    return std::nullopt;
}

std::vector<Record> splitRecords(const QByteArray& stream)
{
    std::vector<Record> records;
    Reader in(stream);
    // A tail of fewer than four bytes cannot hold a record header and is left unread, while a
    // record whose length exceeds what remains throws from bytes.
    while (in.remaining() >= 4) {
        Record r;
        r.id = in.u16();
        r.data = in.bytes(in.u16());
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace kmenak::biff
