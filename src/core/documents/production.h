#pragma once

#include <QList>
#include <QString>

namespace kmenak {

class Database;

// A column of the production document's working tables: its name (the
// field number of the paper form), the caption printed above it, its kind
// and whether the grids hide it.
struct WorkingColumn {
    enum Kind { Integer, Float, Text };
    QString name;
    QString caption;
    Kind kind = Integer;
    int length = 0; // of a text
    bool hidden = false;
};

// The header table VyrListHPrac and the record table VyrListDetPrac, in
// their order.
inline const QString kProductionHeader = QStringLiteral("VyrListHPrac");
inline const QString kProductionRecords = QStringLiteral("VyrListDetPrac");
const QList<WorkingColumn>& productionHeaderColumns();
const QList<WorkingColumn>& productionRecordColumns();

// Drops both working tables and creates them empty, so no rows of an
// earlier run are carried over.
void createProductionWorkingTables(Database& codeLists);

// What keeps the document in the working tables from being saved, in
// Czech, naming the record and the column: a text in a number column, a
// record without a number or with a number used twice, a record without
// an assortment, a year or month that is none. Empty when it may be saved.
// Year and month 0 are "not filled yet": saved, but not confirmed.
QString productionDocumentProblem(Database& codeLists);

// The text copy of the document: the title line, the header's captions and
// values, the records' captions, column names and values, tab separated,
// every line ended by CR LF. headerColumns and recordColumns are the
// visible columns in the order shown. Empty when either table is empty.
QString productionDocumentText(Database& codeLists, const QStringList& headerColumns,
                               const QStringList& recordColumns);

// The visible columns in the order of the working tables.
QStringList visibleColumns(const QList<WorkingColumn>& columns);

} // namespace kmenak
