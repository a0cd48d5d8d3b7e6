/*
 * Shared helpers for the working tables that hold a document while it is edited.
 * createWorkingTable turns column definitions into declared SQL types. fitsKind and givenValue
 * check values against a column's kind, and the message helpers build the Czech error texts that
 * name the row and the column. RowInserter writes rows through statements prepared once for each
 * column set, workingRowTexts reads rows back as display texts, and documentText joins those texts
 * into the tab-separated copy with CR LF line ends.
 */
#include "documents/working.h"

#include "base/error.h"
#include "data/displaylocale.h"
#include "data/database.h"
#include "domain/quantities.h"

#include <algorithm>

namespace kmenak {

namespace {

// Only text columns carry a size, taken from the column's length, so a length of 3 declares
// VARCHAR(3).
QString declaredType(const WorkingColumn& c)
{
    switch (c.kind) {
    case WorkingColumn::Integer:
        return QStringLiteral("INTEGER");
    case WorkingColumn::Float:
        return QStringLiteral("DOUBLE");
    case WorkingColumn::Text:
        return QStringLiteral("VARCHAR(%1)").arg(c.length);
    case WorkingColumn::Flag:
        return QStringLiteral("BOOLEAN");
    }
    return {};
}

// A null cell prints as empty, and a double uses the display locale with up to 15 significant
// digits, so the copy shows the locale's decimal separator.
QString cellText(const QVariant& v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double)
        return displayLocale().toString(v.toDouble(), 'g', 15);
    return v.toString();
}

} // namespace

void createWorkingTable(Database& codeLists, const QString& table, const QList<WorkingColumn>& columns)
{
    QList<ColumnInfo> defs;
    for (const WorkingColumn& c : columns)
        defs.append({c.name, declaredType(c)});
    codeLists.createWorkingTable(table, defs);
}

QStringList visibleColumns(const QList<WorkingColumn>& columns)
{
    QStringList names;
    for (const WorkingColumn& c : columns)
        if (!c.hidden)
            names.append(c.name);
    return names;
}

// Names match without regard to case, and the first match wins; the pointer points into the given
// list and stays valid only while that list lives.
const WorkingColumn* workingColumn(const QList<WorkingColumn>& columns, const QString& name)
{
    for (const WorkingColumn& c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A null value fits every kind. An integer fits every kind, except that a Flag column takes only 0
// or 1, so 2 fails there. A double fits only Float or Text, so 1.5 fails in an Integer column, and
// any other type fits only Text.
bool fitsKind(const QVariant& v, WorkingColumn::Kind kind)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return kind != WorkingColumn::Flag || v.toLongLong() == 0 || v.toLongLong() == 1;
    case QMetaType::Double:
        return kind == WorkingColumn::Float || kind == WorkingColumn::Text;
    default:
        return kind == WorkingColumn::Text;
    }
}

QString wrongKindMessage(const QString& where, const WorkingColumn& column, const QVariant& value)
{
    const QString expected = column.kind == WorkingColumn::Float  ? QStringLiteral("číslo")
                             : column.kind == WorkingColumn::Flag ? QStringLiteral("0 ani 1")
                                                                  : QStringLiteral("celé číslo");
    return QStringLiteral("%1: sloupec %2 (%3) obsahuje „%4“, což není %5.")
        .arg(where, column.name, column.caption.simplified(), value.toString(), expected);
}

// Other_Control covers tab, CR, LF and the other control characters, any of which would break the
// tab-separated, CR LF text copy.
bool hasControlCharacter(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString controlCharacterMessage(const QString& where, const WorkingColumn& column)
{
    return QStringLiteral("%1: sloupec %2 (%3) obsahuje řídicí znak (tabulátor, konec řádku apod.), který by rozdělil "
                          "textovou kopii dokladu; odstraňte ho.")
        .arg(where, column.name, column.caption.simplified());
}

// Checks a value supplied from outside the editor and returns it unchanged or throws AppError.
// Lists and maps are always refused. A boolean is accepted only in a Flag column and a string only
// in a Text column. Every other type is left to fitsKind.
QVariant givenValue(const QString& where, const QString& name, const WorkingColumn& column, const QVariant& value)
{
    const QString expected = column.kind == WorkingColumn::Float  ? QStringLiteral("číslo")
                             : column.kind == WorkingColumn::Text ? QStringLiteral("text")
                             : column.kind == WorkingColumn::Flag ? QStringLiteral("0 nebo 1")
                                                                  : QStringLiteral("celé číslo");
    switch (value.typeId()) {
    case QMetaType::QVariantList:
    case QMetaType::QVariantMap:
        throw AppError(QStringLiteral("%1: „%2“ je seznam nebo objekt; patří sem %3.").arg(where, name, expected));
    case QMetaType::Bool:
        if (column.kind != WorkingColumn::Flag)
            throw AppError(QStringLiteral("%1: „%2“ je logická hodnota %3; patří sem %4.")
                               .arg(where, name, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"),
                                    expected));
        break;
    case QMetaType::QString:
        // SQLite would keep "12" as 12 and "1e999" as Inf.
        if (column.kind != WorkingColumn::Text)
            throw AppError(QStringLiteral("%1: „%2“ je text „%3“; patří sem %4.")
                               .arg(where, name, value.toString(), expected));
        break;
    default:
        if (!value.isNull() && !fitsKind(value, column.kind))
            throw AppError(wrongKindMessage(where, column, value));
        break;
    }
    return value;
}

// A null cell counts as within bounds; any other value is compared as a double.
bool withinColumnBounds(const QVariant& value, double minimum, double maximum)
{
    return value.isNull() || withinBounds(value.toDouble(), minimum, maximum);
}

QString outOfBoundsMessage(const QString& where, const WorkingColumn& column, const QVariant& value, double minimum,
                           double maximum)
{
    bool number = false;
    const double v = value.toDouble(&number);
    const QString text = QStringLiteral("sloupec %1 (%2) obsahuje „%3“; povolené je číslo od %4 do %5.")
                             .arg(column.name, column.caption.simplified(),
                                  number ? QString::number(v, 'g', 15) : value.toString(),
                                  QString::number(minimum, 'f', 0), QString::number(maximum, 'f', 0));
    // With no location the message starts the sentence itself, so its lowercase "s" becomes "S";
    // the bounds print with no decimals, and a numeric value with up to 15 significant digits.
    return where.isEmpty() ? QLatin1Char('S') + text.mid(1) : where + QStringLiteral(": ") + text;
}

bool listed(Database& db, const QString& sql, const QVariantList& params)
{
    // A query counts as listing something when its scalar result is not null.
    return !db.scalar(sql, params).isNull();
}

QHash<qint64, QString> codeDescriptions(Database& db, const QString& sql)
{
    QHash<qint64, QString> map;
    Statement st = db.prepare(sql);
    // Expects the code in the first column and the description in the second; for a repeated code,
    // insert keeps the later row's description.
    while (st.step())
        map.insert(st.value(0).toLongLong(), st.value(1).toString());
    return map;
}

QString codeDescription(const QHash<qint64, QString>& map, const QVariant& code)
{
    bool ok = false;
    const qint64 n = code.toString().trimmed().toLongLong(&ok);
    return ok ? map.value(n) : QString();
}

// Null stays null and a LongLong stays an integer (5 gives -5); every other value is negated as a
// double, so 2.5 gives -2.5.
QVariant negatedQuantity(const QVariant& quantity)
{
    if (quantity.isNull())
        return quantity;
    if (quantity.typeId() == QMetaType::LongLong)
        return -quantity.toLongLong();
    return -quantity.toDouble();
}

// Only the first row is read, and an empty table gives an empty map. Keys are upper-cased so that
// lookups do not depend on how the column names are cased.
QVariantMap workingRow(Database& codeLists, const QString& table)
{
    QVariantMap row;
    Statement st = codeLists.prepare(QStringLiteral("select * from ") + table);
    if (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(st.columnName(c).toUpper(), st.value(c));
    return row;
}

void RowInserter::insert(const QStringList& columns, const QVariantList& values)
{
    // The statement cache is keyed by the joined column list, so each distinct column set is
    // prepared once and reused on every later insert.
    const QString key = columns.join(QLatin1Char(','));
    auto it = statements_.find(key);
    if (it == statements_.end()) {
        QStringList quoted;
        for (const QString& c : columns)
            quoted.append(quoteIdentifier(c));
        it = statements_
                 .emplace(key, db_.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                               .arg(table_, quoted.join(QLatin1Char(',')),
                                                    QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')))))
                 .first;
    }
    Statement& st = it->second;
    // A cached statement has already run, so it must be reset before new values can be bound and
    // executed.
    st.reset();
    st.bindAll(values);
    st.execute();
}

// Each column goes through quoteIdentifier, since working columns such as 34 are named by numbers.
// The tail is appended verbatim, so it must begin with its own space, for example " order by 1".
QString selectColumns(const QString& table, const QStringList& columns, const QString& tail)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted.append(quoteIdentifier(c));
    return QStringLiteral("select %1 from %2%3").arg(quoted.join(QStringLiteral(", ")), table, tail);
}

QList<QStringList> workingRowTexts(Database& codeLists, const QString& table, const QStringList& columns,
                                   const QString& tail)
{
    QList<QStringList> rows;
    Statement st = codeLists.prepare(selectColumns(table, columns, tail));
    while (st.step()) {
        QStringList values;
        // Each cell is turned into text by cellText, so the values of every row follow the order
        // of the requested columns.
        for (int i = 0; i < columns.size(); ++i)
            values.append(cellText(st.value(i)));
        rows.append(values);
    }
    return rows;
}

QString documentText(const QString& title, const QStringList& headerCaptions, const QList<QStringList>& header,
                     const QStringList& lineCaptions, const QStringList& lineColumns, const QList<QStringList>& lines)
{
    // A document missing either its header or its lines has no copy at all.
    if (header.isEmpty() || lines.isEmpty())
        return {};
    const QString tab = QStringLiteral("\t");
    const QString end = QStringLiteral("\r\n");
    QString text = title + end + end;
    text += headerCaptions.join(tab) + end;
    // Only the first header row is written; a blank line then separates the header from the lines'
    // captions, column names and values.
    text += header.first().join(tab) + end + end;
    text += lineCaptions.join(tab) + end;
    text += lineColumns.join(tab) + end;
    for (const QStringList& line : lines)
        text += line.join(tab) + end;
    return text;
}

} // namespace kmenak
