#include "data/fieldvalue.h"

#include "data/sqlite.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <limits>
#include <optional>

namespace kmenak {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QStringList kStoredDateTimeFormats = {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                                            QStringLiteral("yyyy-MM-ddTHH:mm:ss")};
const QStringList kInputDateTimeFormats = {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                           QStringLiteral("yyyy-MM-dd HH:mm"),    QStringLiteral("yyyy-MM-dd"),
                                           QStringLiteral("d.M.yyyy H:mm:ss"),    QStringLiteral("d.M.yyyy H:mm"),
                                           QStringLiteral("d.M.yyyy")};
constexpr int kDisplayedLongTextLength = 256;

bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

bool isIntegral(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isFloating(const QVariant& v) { return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float; }

// A double that holds a whole number within the range of qlonglong.
std::optional<qlonglong> wholeNumber(double d)
{
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return qlonglong(d);
}

std::optional<double> parseDecimal(QString text)
{
    // Users type the Czech decimal comma; the database keeps a point.
    text = text.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<qlonglong> parseInteger(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    if (const auto d = parseDecimal(text))
        return wholeNumber(*d);
    return std::nullopt;
}

std::optional<bool> parseFlag(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

QDateTime parseDateTime(const QString& text, const QStringList& formats)
{
    const QString t = text.trimmed();
    for (const QString& format : formats) {
        const QDateTime dt = QDateTime::fromString(t, format);
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDate parseDate(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& format : {kDateFormat, QStringLiteral("d.M.yyyy")}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    return {};
}

QString numberText(const QVariant& v)
{
    if (isFloating(v))
        return QString::number(v.toDouble(), 'g', 15);
    return QString::number(v.toLongLong());
}



} // namespace

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.typeId() == b.typeId() && a == b;
}

QVariant convertFieldValue(const FieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return {};
    const bool text = isText(value);
    const QString s = text ? value.toString() : QString();
    // An empty edit clears the cell instead of storing an empty text.
    if (text && (s.isEmpty() || (field.type.kind != ColumnKind::Text && field.type.kind != ColumnKind::LongText
                                 && s.trimmed().isEmpty())))
        return {};

    const auto invalid = [&]() {
        return DbError(QStringLiteral("Pole %1: hodnota „%2“ není %3.")
                           .arg(field.name, value.toString(), expectedValueText(field.type.kind)));
    };

    switch (field.type.kind) {
    case ColumnKind::Integer:
        if (value.typeId() == QMetaType::Bool)
            return qlonglong(value.toBool() ? 1 : 0);
        if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong) {
            if (value.toULongLong() > quint64(std::numeric_limits<qlonglong>::max()))
                throw invalid();
            return qlonglong(value.toULongLong());
        }
        if (isIntegral(value))
            return value.toLongLong();
        if (isFloating(value)) {
            if (const auto n = wholeNumber(value.toDouble()))
                return *n;
            throw invalid();
        }
        if (text) {
            if (const auto n = parseInteger(s))
                return *n;
        }
        throw invalid();

    case ColumnKind::Float:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? 1.0 : 0.0;
        if (isIntegral(value) || isFloating(value)) {
            const double d = value.toDouble();
            if (std::isfinite(d))
                return d;
            throw invalid();
        }
        if (text) {
            if (const auto d = parseDecimal(s))
                return *d;
        }
        throw invalid();

    case ColumnKind::Flag:
        if (value.typeId() == QMetaType::Bool)
            return value.toBool();
        if (isIntegral(value) || isFloating(value)) {
            const double d = value.toDouble();
            if (d == 0 || d == 1)
                return d == 1;
            throw invalid();
        }
        if (text) {
            if (const auto b = parseFlag(s))
                return *b;
        }
        throw invalid();

    case ColumnKind::Date:
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return value.toDate();
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return value.toDateTime().date();
        if (text) {
            const QDate d = parseDate(s);
            if (d.isValid())
                return d;
        }
        throw invalid();

    case ColumnKind::DateTime:
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return value.toDateTime();
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return value.toDate().startOfDay();
        if (text) {
            const QDateTime dt = parseDateTime(s, kInputDateTimeFormats);
            if (dt.isValid())
                return dt;
        }
        throw invalid();

    case ColumnKind::Text:
    case ColumnKind::LongText: {
        const QString t = value.typeId() == QMetaType::QDate ? value.toDate().toString(kDateFormat)
                                                             : value.toString();
        // The declared length limits what the screens let the user type; a
        // longer text that reaches the dataset is kept whole, never cut.
        return t;
    }
    }
    return value;
}

QVariant storedFieldValue(const FieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return {};
    const bool text = value.typeId() == QMetaType::QString;
    switch (field.type.kind) {
    case ColumnKind::Integer:
        if (value.typeId() == QMetaType::LongLong)
            return value;
        if (isFloating(value)) {
            if (const auto n = wholeNumber(value.toDouble()))
                return *n;
        } else if (text) {
            if (const auto n = parseInteger(value.toString()))
                return *n;
        }
        return value;
    case ColumnKind::Float:
        if (value.typeId() == QMetaType::Double)
            return value;
        if (isIntegral(value))
            return value.toDouble();
        if (text) {
            bool ok = false;
            const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
            if (ok)
                return d;
        }
        return value;
    case ColumnKind::Flag:
        if (value.typeId() == QMetaType::Bool)
            return value;
        if (isIntegral(value) || isFloating(value))
            return value.toDouble() != 0;
        if (text) {
            if (const auto b = parseFlag(value.toString()))
                return *b;
        }
        return value;
    case ColumnKind::Date:
        if (text) {
            const QDate d = QDate::fromString(value.toString(), kDateFormat);
            if (d.isValid())
                return d;
        }
        return value;
    case ColumnKind::DateTime:
        if (text) {
            const QDateTime dt = parseDateTime(value.toString(), kStoredDateTimeFormats);
            if (dt.isValid())
                return dt;
        }
        return value;
    case ColumnKind::Text:
    case ColumnKind::LongText:
        if (isIntegral(value) || isFloating(value))
            return value.toString();
        return value;
    }
    return value;
}

QString fieldDisplayText(const FieldDef& field, const QVariant& v)
{
    if (v.isNull())
        return {};
    switch (field.type.kind) {
    case ColumnKind::LongText: {
        const QString s = v.toString();
        if (s.size() <= kDisplayedLongTextLength)
            return s;
        // Never split a character that takes two UTF-16 units.
        const int cut = s.at(kDisplayedLongTextLength - 1).isHighSurrogate() ? kDisplayedLongTextLength - 1
                                                                            : kDisplayedLongTextLength;
        return s.left(cut);
    }
    case ColumnKind::Date:
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("d.M.yyyy"));
        break;
    case ColumnKind::DateTime:
        if (v.typeId() == QMetaType::QDateTime)
            return dateTimeText(v.toDateTime());
        break;
    case ColumnKind::Flag:
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        break;
    default:
        break;
    }
    if (isIntegral(v) || isFloating(v))
        return numberText(v);
    return v.toString();
}

QString fieldEditText(const FieldDef& field, const QVariant& v, const QLocale& locale)
{
    if (v.isNull())
        return {};
    switch (field.type.kind) {
    case ColumnKind::Float:
        if (v.typeId() == QMetaType::Double)
            return locale.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        break;
    case ColumnKind::Integer:
        if (v.typeId() == QMetaType::LongLong)
            return locale.toString(v.toLongLong());
        break;
    case ColumnKind::LongText:
        return v.toString();
    default:
        break;
    }
    return fieldDisplayText(field, v);
}

QString fieldGridText(const FieldDef& field, const QVariant& v, const QLocale& locale)
{
    if (v.isNull())
        return {};
    switch (field.type.kind) {
    case ColumnKind::Float:
        if (v.typeId() == QMetaType::Double)
            return locale.toString(v.toDouble(), 'f', 2);
        break;
    case ColumnKind::Integer:
        if (v.typeId() == QMetaType::LongLong)
            return locale.toString(v.toLongLong());
        break;
    case ColumnKind::Flag:
        if (v.typeId() == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("Ano") : QStringLiteral("Ne");
        break;
    default:
        break;
    }
    return fieldDisplayText(field, v);
}

QString dateTimeText(const QDateTime& dateTime)
{
    return dateTime.toString(dateTime.time() == QTime(0, 0) ? QStringLiteral("d.M.yyyy")
                                                            : QStringLiteral("d.M.yyyy H:mm:ss"));
}

} // namespace kmenak
