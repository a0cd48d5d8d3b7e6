#pragma once

#include "data/columnkind.h"
#include "data/displaylocale.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace kmenak {

// A column of a table or a query with the kind its declared type gives.
struct FieldDef {
    QString name;
    QString declaredType;
    ColumnType type;
};

// The values of fields, in the kind of their column: Integer as qlonglong,
// Float as double, Flag as bool, Date as QDate, DateTime as a wallClock
// QDateTime, texts as QString, an empty cell as a null QVariant; and their
// texts.

// A value as the user or a file hands it over, in the kind of the field: an
// empty text is an empty cell, numbers take a decimal comma or point, dates
// "d.M.yyyy" or "yyyy-MM-dd". Throws DbError with a Czech message when it
// does not convert.
QVariant convertFieldValue(const FieldDef& field, const QVariant& value);

// A text the user typed into a box of the field: read as convertFieldValue
// reads it, and a number may group its digits by blanks as Czech writes them
// ("756 57", "1 234,5"); files carry numbers without groups. Throws DbError.
QVariant typedFieldValue(const FieldDef& field, const QString& text);

// What refuses a text typed into the box captioned caption: empty when the
// whole text is a value of the field's kind (typedFieldValue), otherwise the
// Czech message naming the box. A text is never cut to the number it starts
// with ("12,3o", "12A1").
QString typedValueProblem(const FieldDef& field, const QString& text, const QString& caption);

// A value as the database returns it, in the field's kind when it converts,
// otherwise as it is.
QVariant storedFieldValue(const FieldDef& field, const QVariant& value);

// Two cells hold the same value: both empty, or equal values of one type.
bool sameValue(const QVariant& a, const QVariant& b);

// The plain text of a value: long text cut to its first 256 characters,
// dates as "d.M.yyyy", date-times as dateTimeText gives them, flags as
// "True"/"False", an empty cell as "", numbers unformatted.
QString fieldDisplayText(const FieldDef& field, const QVariant& value);

// A value as users type it and as files carry it: numbers in the locale's
// notation with all their decimals, long text whole, otherwise as
// fieldDisplayText.
QString fieldEditText(const FieldDef& field, const QVariant& value, const QLocale& locale = displayLocale());

// A value as grids show it: floats with two decimals (hundredthsText) and
// integers in the locale's notation without grouping, flags "Ano"/"Ne",
// otherwise as fieldDisplayText.
QString fieldGridText(const FieldDef& field, const QVariant& value, const QLocale& locale = displayLocale());

// A figure to two decimals, as lists show stock, amounts and prices. A sum
// of amounts that cancel carries binary noise (-1e-15), which would read
// "-0,00": whatever rounds to zero reads as zero.
QString hundredthsText(double value, const QLocale& locale = displayLocale());

// A date-time field value: the wall-clock reading of a stamp or validity
// date, held without a time zone (read and shown as it is written).
QDateTime wallClock(const QDate& date, const QTime& time);

// A date-time as users read and type it: "d.M.yyyy H:mm:ss", or "d.M.yyyy"
// at midnight (whole days such as validity dates).
QString dateTimeText(const QDateTime& dateTime);

} // namespace kmenak
