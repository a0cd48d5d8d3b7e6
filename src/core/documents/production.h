#pragma once

#include "documents/working.h"

namespace kmenak {

class Database;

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
// an assortment, a text with a control character, a year or month that is
// none. Empty when it may be saved.
// Year and month 0 are "not filled yet": saved, but not confirmed.
QString productionDocumentProblem(Database& codeLists);

// The text copy of the document: the title line, the header's captions and
// values, the records' captions, column names and values, tab separated,
// every line ended by CR LF. headerColumns and recordColumns are the
// visible columns in the order shown. Empty when either table is empty.
QString productionDocumentText(Database& codeLists, const QStringList& headerColumns,
                               const QStringList& recordColumns);

} // namespace kmenak
