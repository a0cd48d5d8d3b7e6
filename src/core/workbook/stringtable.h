#pragma once

#include "workbook/biffrecords.h"

#include <QHash>

namespace kmenak::biff {

// The shared string table (SST) of a workbook: the texts of all LABELSST cells.
// Rich-text runs and phonetic data of the strings read are kept as they were.
class StringTable {
public:
    // The body of the SST record and of the CONTINUE records that follow it.
    void read(const std::vector<QByteArray>& parts);

    quint32 size() const { return quint32(entries_.size()); }
    // The empty text for an index the table does not have.
    QString text(quint32 index) const;
    // The index of a plain string with this text, added when missing.
    quint32 add(const QString& text);

    // The SST record with its CONTINUE records and a fresh EXTSST, as bytes of
    // the workbook stream starting at streamPos. references: the number of
    // LABELSST cells in the workbook.
    QByteArray write(qint64 streamPos, quint32 references) const;

private:
    struct Entry {
        QString text;
        QByteArray runs;
        QByteArray phonetic;
    };
    std::vector<Entry> entries_;
    QHash<QString, quint32> plain_;
};

} // namespace kmenak::biff
