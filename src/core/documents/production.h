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

// What a record is checked against: its document's section (ID_Podnik,
// ID_Zavod, ID_Stredisko, ID_Usek), the centre's expedition warehouse (0
// when the centre has none) and whether the document is a correction or a
// superseded one, whose m3 may be negative.
struct ProductionRecordContext {
    QVariantList section;
    qint64 expeditionWarehouse = 0;
    bool correction = false;
};
ProductionRecordContext productionRecordContext(Database& stock, const QVariantList& section, qint64 oprava);

// What keeps one record (values by working column name) from being written,
// in Czech, after where ("Záznam 3"; nothing when empty): a value not of its
// column's kind, an area, m3 or prm that is no finite number within its
// bounds or negative, a combination of movement kind, performance and
// sub-performance, a species, a way of execution or an assortment missing
// from its code list or the price list, a locality or target not in the
// section or not of the type the record needs, a stand not in the forest
// plan, an expedition warehouse that is not the centre's. Empty when it may
// be written. The record editor and every save of a document check this.
QString productionRecordProblem(Database& codeLists, Database& stock, const ProductionRecordContext& context,
                                const QVariantMap& record, const QString& where);

// What keeps the document in the working tables from being saved, in
// Czech, naming the record and the column: a text in a number column, a
// record without a number or with a number used twice, a text with a
// control character, a record that productionRecordProblem refuses, a year
// or month that is none. Empty when it may be saved. Year and month 0 are
// "not filled yet": saved, but not confirmed. A record that the stored
// document storedKey (the one rewritten or corrected; none for a new one)
// already holds with the same codes, places and quantities (m3 up to its
// sign) is kept as it is: a price list or forest plan replaced since must
// not keep it from being saved again; a record without an assortment is
// refused all the same. A correction's copies are not checked at all.
QString productionDocumentProblem(Database& codeLists, Database& stock, const QVariantList& storedKey);

// The text copy of the document: the title line, the header's captions and
// values, the records' captions, column names and values, tab separated,
// every line ended by CR LF. headerColumns and recordColumns are the
// visible columns in the order shown. Empty when either table is empty.
QString productionDocumentText(Database& codeLists, const QStringList& headerColumns,
                               const QStringList& recordColumns);

} // namespace kmenak
