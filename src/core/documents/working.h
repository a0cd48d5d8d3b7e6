#pragma once

#include "data/database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>

namespace kmenak {

// A column of a document's working table: its name (the field number of
// the paper form), the caption printed above it, its kind and whether the
// grids hide it.
struct WorkingColumn {
    enum Kind { Integer, Float, Text, Flag };
    QString name;
    QString caption;
    Kind kind = Integer;
    int length = 0; // of a text
    bool hidden = false;
};

// How saving a document from its working tables ended; a save refused
// (a stamped document, a value that cannot be saved, a database that
// refused it) throws AppError and writes nothing.
enum class SaveResult {
    Saved,     // written, not stamped
    Confirmed, // written and stamped
    Refused,   // nothing to save, or an edit still open refused by its own check, which said why
};

// Drops the table and creates it empty with the columns.
void createWorkingTable(Database& codeLists, const QString& table, const QList<WorkingColumn>& columns);

// The visible columns in table order.
QStringList visibleColumns(const QList<WorkingColumn>& columns);
const WorkingColumn* workingColumn(const QList<WorkingColumn>& columns, const QString& name);

// Whether a stored value fits the column: SQLite keeps a text that is no
// number in a number column as it is. The message naming the place, the
// column and the value when it does not.
bool fitsKind(const QVariant& value, WorkingColumn::Kind kind);
QString wrongKindMessage(const QString& where, const WorkingColumn& column, const QVariant& value);

// Whether a text holds a control character (a tab, a line break…), which
// would split a cell or a line of the text copy; the message naming the
// place and the column that holds one.
bool hasControlCharacter(const QString& text);
QString controlCharacterMessage(const QString& where, const WorkingColumn& column);

// A value as a file gives it (JSON) under the member name for the column,
// refused with an AppError naming where and the member when it is not of the
// column's kind: a list or an object never is, a boolean only in a flag, a
// text only in a text column (SQLite would keep true as 1 and "12" as 12).
QVariant givenValue(const QString& where, const QString& name, const WorkingColumn& column, const QVariant& value);

// Whether a number column's value, when there is one, is a finite number from
// minimum to maximum; the message naming the place (none when where is
// empty), the column and the value when it is not.
bool withinColumnBounds(const QVariant& value, double minimum, double maximum);
QString outOfBoundsMessage(const QString& where, const WorkingColumn& column, const QVariant& value, double minimum,
                           double maximum);

// Inserts rows of varying columns into one table, preparing each set of
// columns once.
class RowInserter {
public:
    RowInserter(Database& db, const QString& table) : db_(db), table_(table) {}
    // columns are plain names; values in their order.
    void insert(const QStringList& columns, const QVariantList& values);

private:
    Database& db_;
    QString table_;
    std::map<QString, Statement> statements_;
};

// A quantity with its sign turned, of the same kind; empty stays empty.
QVariant negatedQuantity(const QVariant& quantity);
// An empty number read as 0, as the working tables show it.
inline QVariant zeroIfEmpty(const QVariant& v) { return v.isNull() ? QVariant(qlonglong(0)) : v; }
inline QVariant zeroIfEmptyF(const QVariant& v) { return v.isNull() ? QVariant(0.0) : v; }

// A code list as code → description, from a query of those two columns;
// the description of a code given as a number or text (empty when the
// list lacks it).
QHash<qint64, QString> codeDescriptions(Database& db, const QString& sql);
QString codeDescription(const QHash<qint64, QString>& map, const QVariant& code);

// Whether the query finds a value: a code in its code list, a place in its
// table.
bool listed(Database& db, const QString& sql, const QVariantList& params);

// The first row of a working table, by column name in capitals; empty when
// the table has no row.
QVariantMap workingRow(Database& codeLists, const QString& table);

// "select "a", "b" from table" with an optional tail.
QString selectColumns(const QString& table, const QStringList& columns, const QString& tail = {});

// The rows of the columns as the text copy shows them: numbers in the
// display locale, an empty cell empty.
QList<QStringList> workingRowTexts(Database& codeLists, const QString& table, const QStringList& columns,
                                   const QString& tail = {});

// The text copy of a document: the title line, an empty line, the header's
// captions and values, an empty line, the lines' captions, column names and
// values, tab separated, every line ended by CR LF. Empty when there is no
// header row or no line.
QString documentText(const QString& title, const QStringList& headerCaptions, const QList<QStringList>& header,
                     const QStringList& lineCaptions, const QStringList& lineColumns,
                     const QList<QStringList>& lines);

} // namespace kmenak
