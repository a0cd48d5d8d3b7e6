#pragma once

#include <QString>

namespace kmenak {

// How a column is read and written, derived from its declared type. The
// restore copies a value only between columns of the same kind, so the
// mapping is part of the file format.
enum class ColumnKind {
    Integer,   // INTEGER: 32-bit signed integer
    Float,     // REAL, REAL (p, s), DOUBLE
    Text,      // STRING (n), TEXT (n), varchar (n), CHAR (n), STRING
    LongText,  // TEXT without a length
    Flag,      // BOOLEAN, stored as 1 or 0
    Date,      // DATE, stored as "yyyy-MM-dd"
    DateTime,  // DATETIME, stored as "yyyy-MM-dd HH:mm:ss"
};

struct ColumnType {
    ColumnKind kind = ColumnKind::LongText;
    int length = 0; // maximum characters of a Text column

    bool operator==(const ColumnType&) const = default;
};

// Text without a length holds at most this many characters.
inline constexpr int kUnboundedStringLength = 32767;

ColumnType columnTypeFromDeclared(const QString& declaredType);

// What a value of the kind must be, in the Czech of messages ("celé číslo").
QString expectedValueText(ColumnKind kind);

} // namespace kmenak
