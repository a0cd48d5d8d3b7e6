/*
 * Converts values between the kinds of fields, what users type and what the database stores, and
 * formats them as text for editing, grids and display. convertFieldValue takes values set through
 * a dataset or typed by users and throws DbError when one does not fit the kind; typedFieldValue
 * first drops digit grouping from numeric text, and typedValueProblem turns that failure into a
 * message. storedFieldValue takes values read from the database, never throws, and returns
 * anything it cannot convert unchanged. Dates and times are parsed by small digit readers into
 * QDateTime values labelled UTC, so each stamp stays the wall-clock reading it was written as.
 */
#include "data/fieldvalue.h"

#include "data/database.h"

#include <QDate>
#include <QDateTime>

#include <cmath>
#include <limits>
#include <optional>

namespace kmenak {

namespace {

// The form a QDate takes when it is put into a text field.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// LongText display text is cut to this many UTF-16 units; edit text keeps the whole value.
constexpr int kDisplayedLongTextLength = 256;

// A QByteArray counts as text too, so convertFieldValue reads it through toString.
bool isText(const QVariant& v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray;
}

// Bool is not listed; each converter handles it on its own before these checks.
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
    // The ±9.2e18 bound lies below the qlonglong maximum, so the cast cannot overflow. 3.0 gives
    // 3; 3.5, NaN and infinity give nothing.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -9.2e18 || d > 9.2e18)
        return std::nullopt;
    return qlonglong(d);
}

// Czech digit grouping ("756 57", "1 234,5") is a blank between digits;
// any other blank stays and refuses the text.
QString withoutDigitGroups(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A blank is dropped only between two digits: "1 234,5" becomes "1234,5", but "1  2" keeps
        // both blanks and is refused later.
        if (text[i].isSpace() && i > 0 && i + 1 < text.size() && text[i - 1].isDigit() && text[i + 1].isDigit())
            continue;
        out.append(text[i]);
    }
    return out;
}

std::optional<double> parseDecimal(QString text)
{
    // Users type the Czech decimal comma; the database keeps a point.
    text = text.trimmed();
    // Every comma becomes a point and the C locale parses the text, so the user's locale plays no
    // part; "1,234.5" turns into "1.234.5" and fails.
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
    // Plain integer text first; a decimal passes only when whole, so "12,0" gives 12 and "12,5"
    // gives nothing.
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (ok)
        return n;
    if (const auto d = parseDecimal(text))
        return wholeNumber(*d);
    return std::nullopt;
}

std::optional<bool> parseFlag(const QString& text)
{
    // Only true, false, 1 and 0 are accepted, in any letter case.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1"))
        return true;
    if (t == QLatin1String("false") || t == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Dates and times are read digit by digit in their few fixed forms. Qt's
// format parser and local date-times consult the time-zone database for
// every value, which made a large price list take seconds to open; a
// stamp in this ledger is a wall-clock reading, kept as such (in UTC terms,
// which need no zone).

// Reads minDigits to maxDigits digits at pos, advancing it.
bool readNumber(QStringView s, qsizetype& pos, int minDigits, int maxDigits, int& value)
{
    // Stops at the first non-digit or after maxDigits; pos moves even when too few digits were
    // read, which is why callers work on a copy of the position.
    value = 0;
    int n = 0;
    while (pos < s.size() && n < maxDigits && s[pos].unicode() >= u'0' && s[pos].unicode() <= u'9') {
        value = value * 10 + (s[pos].unicode() - u'0');
        ++pos;
        ++n;
    }
    return n >= minDigits;
}

bool readChar(QStringView s, qsizetype& pos, char c)
{
    if (pos < s.size() && s[pos] == QLatin1Char(c)) {
        ++pos;
        return true;
    }
    return false;
}

// The text without surrounding blanks; a stored value seldom has any.
QStringView withoutBlanks(QStringView s)
{
    // Checks the two ends first, so the common value without blanks comes back as the same view.
    return !s.isEmpty() && (s.front().isSpace() || s.back().isSpace()) ? s.trimmed() : s;
}

struct Civil {
    int year = 0;
    int month = 0;
    int day = 0;
};

bool isValidCivil(const Civil& c)
{
    // Leap years follow the Gregorian rule: 1900 is not one, 2000 is. Years below 1 are refused,
    // which keeps daysFromCivil's integer division on non-negative years.
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (c.year < 1 || c.month < 1 || c.month > 12 || c.day < 1)
        return false;
    const bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
    return c.day <= kDays[c.month - 1] + (c.month == 2 && leap ? 1 : 0);
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(const Civil& c)
{
    // The year is shifted to start in March so a leap day falls at its end. Worked: 1970-01-01
    // gives y=1969, era=4, yoe=369, doy=306, doe=135080; 4*146097+135080 = 719468, so the result
    // is 0.
    const int y = c.year - (c.month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (c.month + (c.month > 2 ? -3 : 9)) + 2) / 5 + c.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return qint64(era) * 146097 + doe - 719468;
}

// "yyyy-MM-dd", or "d.M.yyyy" when czech, at the start of s; pos is left
// after it.
bool readDate(QStringView s, qsizetype& pos, bool czech, Civil& c)
{
    // The ISO form is tried first with exact digit counts; "2024-02-30" matches it but is invalid,
    // and then the Czech form is not tried. The Czech form "5.3.2024" is read only when czech is
    // set, so stored values must be ISO.
    qsizetype p = 0;
    if (readNumber(s, p, 4, 4, c.year) && readChar(s, p, '-') && readNumber(s, p, 2, 2, c.month)
        && readChar(s, p, '-') && readNumber(s, p, 2, 2, c.day)) {
        pos = p;
        return isValidCivil(c);
    }
    p = 0;
    if (czech && readNumber(s, p, 1, 2, c.day) && readChar(s, p, '.') && readNumber(s, p, 1, 2, c.month)
        && readChar(s, p, '.') && readNumber(s, p, 4, 4, c.year)) {
        pos = p;
        return isValidCivil(c);
    }
    return false;
}

// QDate counts Julian days, so days since 1970 are moved onto that count by the Julian day of
// 1970-01-01.
constexpr qint64 kJulianDayOf1970 = 2440588;

QDate parseDate(QStringView s, bool czech)
{
    qsizetype pos = 0;
    Civil c;
    // Text after the date refuses the whole value: "2024-01-05x" gives an invalid QDate.
    if (!readDate(s, pos, czech, c) || pos != s.size())
        return {};
    return QDate::fromJulianDay(daysFromCivil(c) + kJulianDayOf1970);
}

// Two or four digits at a fixed place; -1 when they are not digits.
int fixedNumber(const QChar* c, int digits)
{
    // The fast path checked only the separators, so the digits are checked here; -1 then fails the
    // range checks that follow.
    int v = 0;
    for (int i = 0; i < digits; ++i) {
        const char16_t d = c[i].unicode();
        if (d < u'0' || d > u'9')
            return -1;
        v = v * 10 + (d - u'0');
    }
    return v;
}

QDateTime wallClockAt(const Civil& c, int h, int mi, int sec)
{
    // Seconds since the epoch are taken as UTC, so no zone is consulted, and a reading that a
    // local zone would skip or repeat is kept as written.
    const qint64 seconds = daysFromCivil(c) * 86400 + h * 3600 + mi * 60 + sec;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000, Qt::UTC);
}

// A date, alone or followed by ' ' or 'T' and "H:mm" with optional ":ss".
std::optional<QDateTime> parseDateTime(QStringView s, bool czech)
{
    // The stored form "yyyy-MM-dd HH:mm:ss" read straight from its places:
    // what nearly every value of the database is.
    if (s.size() == 19 && s[4] == u'-' && s[7] == u'-' && (s[10] == u' ' || s[10] == u'T') && s[13] == u':'
        && s[16] == u':') {
        const QChar* d = s.data();
        const Civil c{fixedNumber(d, 4), fixedNumber(d + 5, 2), fixedNumber(d + 8, 2)};
        const int h = fixedNumber(d + 11, 2), mi = fixedNumber(d + 14, 2), sec = fixedNumber(d + 17, 2);
        if (!isValidCivil(c) || h < 0 || h > 23 || mi < 0 || mi > 59 || sec < 0 || sec > 59)
            return std::nullopt;
        return wallClockAt(c, h, mi, sec);
    }
    qsizetype pos = 0;
    Civil c;
    if (!readDate(s, pos, czech, c))
        return std::nullopt;
    int h = 0, mi = 0, sec = 0;
    if (pos < s.size()) {
        // The hour may have one or two digits, minutes exactly two: "5.3.2024 8:05" gives 8:05:00,
        // "2024-03-05 8:5" is refused.
        if (!(readChar(s, pos, ' ') || readChar(s, pos, 'T')) || !readNumber(s, pos, 1, 2, h)
            || !readChar(s, pos, ':') || !readNumber(s, pos, 2, 2, mi))
            return std::nullopt;
        // A colon after the minutes demands two digits of seconds, so "8:05:" is refused.
        if (readChar(s, pos, ':') && !readNumber(s, pos, 2, 2, sec))
            return std::nullopt;
        if (pos != s.size() || h > 23 || mi > 59 || sec > 59)
            return std::nullopt;
    }
    return wallClockAt(c, h, mi, sec);
}

QString numberText(const QVariant& v)
{
    // Fifteen significant digits hide binary tails, so 0.1+0.2 shows "0.3"; very large or small
    // values take exponent form.
    if (isFloating(v))
        return QString::number(v.toDouble(), 'g', 15);
    return QString::number(v.toLongLong());
}



} // namespace

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Two nulls are equal whatever their types; otherwise the types must match too, so qlonglong 1
    // and double 1.0 differ.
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

    // The message, naming the field, the value and the expected kind, is built only when a
    // conversion throws.
    const auto invalid = [&]() {
        return DbError(QStringLiteral("Pole %1: hodnota „%2“ není %3.")
                           .arg(field.name, value.toString(), expectedValueText(field.type.kind)));
    };

    switch (field.type.kind) {
    case ColumnKind::Integer:
        // Bool gives 0 or 1, an unsigned value above the qlonglong maximum is refused, a double
        // must be whole (2.0 passes, 2.5 throws), and text goes through parseInteger.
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
        // Integers widen to double; NaN and infinity are refused; text such as "3,14" gives 3.14.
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
        // A number must be exactly 0 or 1; 2 throws.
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
        // A QDateTime gives up its time; text is trimmed and read in the ISO or the Czech form.
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return value.toDate();
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return value.toDateTime().date();
        if (text) {
            const QDate d = parseDate(QStringView(s).trimmed(), true);
            if (d.isValid())
                return d;
        }
        throw invalid();

    case ColumnKind::DateTime:
        // The date and time are relabelled UTC without any zone conversion, so a local 8:00 stays
        // 8:00; a plain date becomes midnight.
        if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
            return wallClock(value.toDateTime().date(), value.toDateTime().time());
        if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
            return wallClock(value.toDate(), QTime(0, 0));
        if (text) {
            if (const auto dt = parseDateTime(QStringView(s).trimmed(), true))
                return *dt;
        }
        throw invalid();

    case ColumnKind::Text:
    case ColumnKind::LongText: {
        // A QDate becomes "yyyy-MM-dd"; any other value goes through toString.
        const QString t = value.typeId() == QMetaType::QDate ? value.toDate().toString(kDateFormat)
                                                             : value.toString();
        // The declared length limits what the screens let the user type; a
        // longer text that reaches the dataset is kept whole, never cut.
        return t;
    }
    }
    return value;
}

QVariant typedFieldValue(const FieldDef& field, const QString& text)
{
    // Grouping is removed only for numeric kinds: "756 57" becomes 75657 in an integer field but
    // stays as typed in a text field.
    const bool number = field.type.kind == ColumnKind::Integer || field.type.kind == ColumnKind::Float;
    return convertFieldValue(field, number ? withoutDigitGroups(text) : text);
}

QString typedValueProblem(const FieldDef& field, const QString& text, const QString& caption)
{
    try {
        // Only whether the conversion throws matters; the value is dropped, and exceptions other
        // than DbError pass through.
        typedFieldValue(field, text);
    } catch (const DbError&) {
        return QStringLiteral("Pole „%1“: „%2“ není %3. Opravte hodnotu, nic se neuložilo.")
            .arg(caption, text, expectedValueText(field.type.kind));
    }
    return {};
}

QVariant storedFieldValue(const FieldDef& field, const QVariant& value)
{
    if (value.isNull())
        return {};
    // Only QString counts as text here; a QByteArray from the database is returned as it came.
    const bool text = value.typeId() == QMetaType::QString;
    switch (field.type.kind) {
    case ColumnKind::Integer:
        if (value.typeId() == QMetaType::LongLong)
            return value;
        // A stored double becomes an integer only when whole; text such as "12" or "12.0" is
        // parsed, anything else stays as it was read.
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
            // Stored text is parsed with the C locale as it stands, so unlike typed input a
            // decimal comma is not accepted.
            const double d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
            if (ok)
                return d;
        }
        return value;
    case ColumnKind::Flag:
        if (value.typeId() == QMetaType::Bool)
            return value;
        // Any non-zero number reads as true, whereas convertFieldValue refuses anything but 0 and
        // 1.
        if (isIntegral(value) || isFloating(value))
            return value.toDouble() != 0;
        if (text) {
            if (const auto b = parseFlag(value.toString()))
                return *b;
        }
        return value;
    case ColumnKind::Date:
        if (text) {
            // The QString is read in place without a copy; dates are not trimmed, while date-times
            // below pass through withoutBlanks first.
            const QDate d = parseDate(*static_cast<const QString*>(value.constData()), false);
            if (d.isValid())
                return d;
        }
        return value;
    case ColumnKind::DateTime:
        if (text) {
            if (const auto dt = parseDateTime(withoutBlanks(*static_cast<const QString*>(value.constData())), false))
                return *dt;
        }
        return value;
    case ColumnKind::Text:
    case ColumnKind::LongText:
        // Numbers read from a text column become strings; other types stay as read.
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
    // Values not of their kind's type land here: numbers through numberText, anything else through
    // toString.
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
        // The locale writes the shortest digits that read back to the same double, without
        // grouping under displayLocale: 1234.5 gives "1234,5" in Czech.
        if (v.typeId() == QMetaType::Double)
            return locale.toString(v.toDouble(), 'f', QLocale::FloatingPointShortest);
        break;
    case ColumnKind::Integer:
        if (v.typeId() == QMetaType::LongLong)
            return locale.toString(v.toLongLong());
        break;
    case ColumnKind::LongText:
        // Long text is edited whole, never cut as the display text is.
        return v.toString();
    default:
        break;
    }
    return fieldDisplayText(field, v);
}

QString hundredthsText(double value, const QLocale& locale)
{
    // Below half a hundredth the two decimals show zero; only the sign is dropped.
    return locale.toString(std::abs(value) < 0.005 ? 0.0 : value, 'f', 2);
}

QString fieldGridText(const FieldDef& field, const QVariant& v, const QLocale& locale)
{
    if (v.isNull())
        return {};
    switch (field.type.kind) {
    case ColumnKind::Float:
        if (v.typeId() == QMetaType::Double)
            return hundredthsText(v.toDouble(), locale);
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

// Labelling both parts UTC makes these values match the ones the parsers produce, so sameValue can
// compare them.
QDateTime wallClock(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

QString dateTimeText(const QDateTime& dateTime)
{
    // A stamp at midnight shows only its date, so 5.3.2024 00:00:00 displays as "5.3.2024", the
    // same as a plain date.
    return dateTime.toString(dateTime.time() == QTime(0, 0) ? QStringLiteral("d.M.yyyy")
                                                            : QStringLiteral("d.M.yyyy H:mm:ss"));
}

} // namespace kmenak
