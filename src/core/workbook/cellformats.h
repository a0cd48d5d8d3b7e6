#pragma once

#include "workbook/biffrecords.h"

#include <QHash>

namespace kmenak::biff {

// The number formats (FORMAT) and cell formats (XF) of a workbook.
class CellFormats {
public:
    // Throws Malformed.
    void addFormat(const QByteArray& data);
    void addXf(const QByteArray& data);

    int xfCount() const { return int(xfs_.size()); }
    // The number format code of a cell format; "General" when it has none.
    QString formatCode(quint16 xf) const;
    // A cell format like xf but with the number format code: an existing one,
    // or a new XF (and FORMAT) record. Throws AppError when the workbook has no
    // room for another cell format.
    quint16 withFormat(quint16 xf, const QString& code);

    void writeFormats(QByteArray& stream) const;
    void writeXfs(QByteArray& stream) const;

    // "0,00" in the user's Czech notation to the file's "0.00": decimal comma
    // to point, a space between digit places to the grouping comma; quoted
    // text, escaped characters and [sections] stay as they are.
    static QString invariantCode(const QString& czech);

private:
    quint16 formatId(const QString& code);

    std::vector<Record> formatRecords_;
    QHash<quint16, QString> codes_;
    std::vector<QByteArray> xfs_;
    QHash<quint32, quint16> derived_; // (xf, format id) → xf
};

} // namespace kmenak::biff
