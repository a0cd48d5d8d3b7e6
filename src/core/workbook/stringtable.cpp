/*
 * Reads and writes the BIFF8 shared string table. StringTable::read walks the SST body and its
 * CONTINUE bodies through ContinuedReader, keeping each string with its raw formatting runs and
 * phonetic bytes. It also indexes the plain strings by text so that add() can reuse them. write()
 * lays the entries out again through ContinuedWriter, starting a CONTINUE record wherever the size
 * limit falls. It then builds an EXTSST of absolute offsets computed from streamPos, so it must be
 * given the position the SST will actually have in the stream.
 */
#include "workbook/stringtable.h"

#include <algorithm>

namespace kmenak::biff {

namespace {

// Reads across the SST and its CONTINUE records as one sequence, except that
// character data broken by a record boundary resumes after a fresh flags byte
// that may switch between 8-bit and UTF-16 characters.
class ContinuedReader {
public:
    // Holds a reference to parts, which must outlive the reader; part_ and pos_ mark the next byte
    // to read.
    explicit ContinuedReader(const std::vector<QByteArray>& parts) : parts_(parts) {}

    // Exhausted and empty parts are skipped first, so an empty trailing CONTINUE does not count as
    // data.
    bool atEnd()
    {
        settle();
        return part_ >= parts_.size();
    }

    quint8 u8()
    {
        if (atEnd())
            throw Malformed("string table ends early");
        return quint8(parts_[part_][pos_++]);
    }

    quint16 u16()
    {
        const quint16 lo = u8();
        // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
        return quint16(lo | u8() << 8);
    }

    quint32 u32()
    {
        const quint32 lo = u16();
        return lo | quint32(u16()) << 16;
    }

    // Runs and phonetic blocks continue across records with no flags byte. The count is checked
    // against all remaining bytes first, so a bad count throws before anything is copied.
    QByteArray bytes(qint64 count)
    {
        if (count > left())
            throw Malformed("string table ends early");
        QByteArray out;
        while (count > 0) {
            settle();
            const int n = int(std::min<qint64>(count, parts_[part_].size() - pos_));
            out.append(parts_[part_].constData() + pos_, n);
            pos_ += n;
            count -= n;
        }
        return out;
    }

    // Unlike bytes(), a record boundary here is followed by a new flags byte whose bit 0 sets the
    // width of the characters after it. Example: 5 UTF-16 characters with 6 bytes left in the part
    // read 3 characters, then a byte 0x00 makes the last 2 one byte each.
    QString chars(int count, bool utf16)
    {
        QString s;
        s.reserve(count);
        while (s.size() < count) {
            if (part_ >= parts_.size())
                throw Malformed("string table ends early");
            if (pos_ >= int(parts_[part_].size())) {
                ++part_;
                pos_ = 0;
                if (part_ >= parts_.size() || parts_[part_].isEmpty())
                    throw Malformed("string table ends early");
                utf16 = quint8(parts_[part_][pos_++]) & 0x01;
                continue;
            }
            const int width = utf16 ? 2 : 1;
            // A UTF-16 character must lie whole in one record; half of one before a boundary is
            // rejected.
            if (pos_ + width > int(parts_[part_].size()))
                throw Malformed("character split between records");
            const auto* p = reinterpret_cast<const uchar*>(parts_[part_].constData()) + pos_;
            s.append(QChar(utf16 ? char16_t(p[0] | p[1] << 8) : char16_t(p[0])));
            pos_ += width;
        }
        return s;
    }

private:
    void settle()
    {
        while (part_ < parts_.size() && pos_ >= int(parts_[part_].size())) {
            ++part_;
            pos_ = 0;
        }
    }

    // The count of bytes left in this part and all later ones.
    qint64 left()
    {
        settle();
        qint64 n = 0;
        for (size_t i = part_; i < parts_.size(); ++i)
            n += parts_[i].size();
        return n - pos_;
    }

    const std::vector<QByteArray>& parts_;
    size_t part_ = 0;
    int pos_ = 0;
};

// Fills records of at most MaxRecordData bytes: the first becomes the SST,
// the others CONTINUE records.
class ContinuedWriter {
public:
    // Starts with one empty part, the SST body; next() opens the body of a CONTINUE record.
    std::vector<QByteArray> parts{QByteArray()};

    // The bytes still free in the current part, counted against the per-record body limit.
    int room() const { return MaxRecordData - int(parts.back().size()); }
    void next() { parts.emplace_back(); }
    QByteArray& out() { return parts.back(); }
};

constexpr quint8 Utf16Flag = 0x01;
constexpr quint8 PhoneticFlag = 0x04;
constexpr quint8 RichFlag = 0x08;

} // namespace

void StringTable::read(const std::vector<QByteArray>& parts)
{
    // Any earlier contents are dropped, so read() replaces the table rather than adding to it.
    entries_.clear();
    plain_.clear();
    ContinuedReader in(parts);
    // The header holds the total count, then the unique count. Reading stops at the unique count
    // or at the end of the data, whichever comes first.
    in.u32(); // references, recounted on writing
    const quint32 unique = in.u32();
    // A count larger than the strings present is tolerated.
    for (quint32 i = 0; i < unique && !in.atEnd(); ++i) {
        const int count = in.u16();
        const quint8 flags = in.u8();
        // Each run takes 4 bytes and is read as a block after the text; example: flags 0x08 with 2
        // runs reads 8 bytes of runs.
        const int runs = (flags & RichFlag) ? in.u16() : 0;
        const quint32 phonetic = (flags & PhoneticFlag) ? in.u32() : 0;
        Entry e;
        e.text = in.chars(count, flags & Utf16Flag);
        e.runs = in.bytes(qint64(runs) * 4);
        e.phonetic = in.bytes(phonetic);
        // Only strings without runs or phonetic data go into plain_, so add() never hands out a
        // formatted string for plain text. With duplicate texts, the later index replaces the
        // earlier one.
        if (e.runs.isEmpty() && e.phonetic.isEmpty())
            plain_.insert(e.text, quint32(entries_.size()));
        entries_.push_back(std::move(e));
    }
}

QString StringTable::text(quint32 index) const { return index < entries_.size() ? entries_[index].text : QString(); }

// An unknown text is appended at the end; existing indexes never change, so cells that refer to
// entries stay valid.
quint32 StringTable::add(const QString& text)
{
    if (auto it = plain_.constFind(text); it != plain_.constEnd())
        return *it;
    const auto index = quint32(entries_.size());
    entries_.push_back({text, {}, {}});
    plain_.insert(text, index);
    return index;
}

QByteArray StringTable::write(qint64 streamPos, quint32 references) const
{
    // EXTSST points at every bucketSize-th string, in at most 128 buckets.
    const int bucketSize = std::max<int>(8, int((entries_.size() + 127) / 128));
    // The part, and the offset inside it, where a bucket's first string starts; stream positions
    // are known only once the parts become records.
    struct Bucket {
        size_t part;
        int offset;
    };
    std::vector<Bucket> buckets;

    ContinuedWriter w;
    appendU32(w.out(), references);
    appendU32(w.out(), size());
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        const bool utf16 = needsUtf16(e.text);
        const int width = utf16 ? 2 : 1;
        // 3 bytes of character count and flags, plus 2 for the run count and 4 for the phonetic
        // size.
        const int header = 3 + (e.runs.isEmpty() ? 0 : 2) + (e.phonetic.isEmpty() ? 0 : 4);
        // A string's header is never split from its first character.
        if (w.room() < header + (e.text.isEmpty() ? 0 : width))
            w.next();
        if (i % bucketSize == 0)
            buckets.push_back({w.parts.size() - 1, int(w.out().size())});
        appendU16(w.out(), quint16(e.text.size()));
        appendU8(w.out(), quint8((utf16 ? Utf16Flag : 0) | (e.runs.isEmpty() ? 0 : RichFlag) |
                                 (e.phonetic.isEmpty() ? 0 : PhoneticFlag)));
        if (!e.runs.isEmpty())
            appendU16(w.out(), quint16(e.runs.size() / 4));
        if (!e.phonetic.isEmpty())
            appendU32(w.out(), quint32(e.phonetic.size()));
        for (qsizetype done = 0; done < e.text.size();) {
            // A CONTINUE record that opens in the middle of text starts with a flags byte
            // repeating the width, which chars() reads on its side.
            if (w.room() < width) {
                w.next();
                appendU8(w.out(), utf16 ? Utf16Flag : 0);
            }
            // As many whole characters as fit: with 7 bytes free and UTF-16 text, 3 characters go
            // here and the rest continue.
            const qsizetype n = std::min<qsizetype>(e.text.size() - done, w.room() / width);
            appendChars(w.out(), e.text.mid(done, n), utf16);
            done += n;
        }
        // Formatting runs stay whole; phonetic data may break anywhere.
        for (qsizetype r = 0; r < e.runs.size(); r += 4) {
            // Runs are moved whole in 4-byte units, never split across records.
            if (w.room() < 4)
                w.next();
            w.out().append(e.runs.mid(r, 4));
        }
        for (qsizetype done = 0; done < e.phonetic.size();) {
            if (w.room() == 0)
                w.next();
            const qsizetype n = std::min<qsizetype>(e.phonetic.size() - done, w.room());
            w.out().append(e.phonetic.mid(done, n));
            done += n;
        }
    }

    QByteArray out;
    std::vector<qint64> partStart;
    // partStart records where each record, header included, begins in the stream.
    for (size_t p = 0; p < w.parts.size(); ++p) {
        partStart.push_back(streamPos + out.size());
        appendRecord(out, p == 0 ? rec::Sst : rec::Continue, w.parts[p]);
    }
    QByteArray ext;
    // Example: 1000 strings give max(8, 1127 / 128 = 8) = 8, so 125 buckets; 2000 strings give 16,
    // again 125 buckets.
    appendU16(ext, quint16(bucketSize));
    for (const Bucket& b : buckets) {
        // The absolute position of the string is the record start plus the 4-byte header plus the
        // body offset; the next field is its offset within the record, header included.
        appendU32(ext, quint32(partStart[b.part] + 4 + b.offset));
        appendU16(ext, quint16(4 + b.offset));
        appendU16(ext, 0);
    }
    appendRecord(out, rec::ExtSst, ext);
    return out;
}

} // namespace kmenak::biff
