#pragma once

#include "documents/working.h"

namespace kmenak {

class Database;

// The header table VyrListHPrac and the record table VyrListDetPrac, in
// their order.
inline const QString kProductionHeader = QStringLiteral("VyrListHPrac");
inline const QString kProductionRecords = QStringLiteral("VyrListDetPrac");

// The header's columns by what each holds; a column's name in the working
// table is its field number on the paper form.
struct ProductionHeaderColumns {
    using K = WorkingColumn::Kind;
    WorkingColumn year{QStringLiteral("12"), QStringLiteral("Rok")};
    WorkingColumn month{QStringLiteral("13"), QStringLiteral("Měsíc")};
    WorkingColumn enterprise{QStringLiteral("00"), QStringLiteral("Podnik")};
    WorkingColumn plant{QStringLiteral("14"), QStringLiteral("Závod")};
    WorkingColumn centre{QStringLiteral("15"), QStringLiteral("Středisko")};
    WorkingColumn section{QStringLiteral("17"), QStringLiteral("Úsek")};
    WorkingColumn document{QStringLiteral("18"), QStringLiteral("Doklad")};
    WorkingColumn batch{QStringLiteral("10"), QStringLiteral("Dávka")};
    WorkingColumn management{QStringLiteral("22"), QStringLiteral("Druh správy")};
    WorkingColumn lhc{QStringLiteral("23"), QStringLiteral("LHC")};
    WorkingColumn correction{QStringLiteral("Oprava"), QStringLiteral("Oprava"), K::Integer, 0, true};
    WorkingColumn enterpriseId{QStringLiteral("ID_Podnik"), QStringLiteral("ID_Podnik"), K::Integer, 0, true};
};

// A record's columns by what each holds.
struct ProductionRecordColumns {
    using K = WorkingColumn::Kind;
    WorkingColumn description{QStringLiteral("98"), QStringLiteral("Popis  "), K::Text, 80};
    WorkingColumn number{QStringLiteral("34"), QStringLiteral("Záznam ")};
    WorkingColumn movementKind{QStringLiteral("33"), QStringLiteral("Druh pohybu ")};
    WorkingColumn performance{QStringLiteral("51"), QStringLiteral("Výkon ")};
    WorkingColumn subPerformance{QStringLiteral("52"), QStringLiteral("Podvýkon ")};
    WorkingColumn manipulation{QStringLiteral("72"), QStringLiteral("Manipulace")};
    WorkingColumn means{QStringLiteral("53"), QStringLiteral("Prostředek ")};
    WorkingColumn compartment{QStringLiteral("40"), QStringLiteral("Oddělení ")};
    WorkingColumn subCompartment{QStringLiteral("41"), QStringLiteral("Dílec "), K::Text, 3};
    WorkingColumn storey{QStringLiteral("43"), QStringLiteral("Etáž "), K::Text, 3};
    WorkingColumn expeditionWarehouse{QStringLiteral("26"), QStringLiteral("Exp. sklad")};
    WorkingColumn locality{QStringLiteral("54"), QStringLiteral("Lokalita"), K::Text, 3};
    WorkingColumn targetLocality{QStringLiteral("55"), QStringLiteral("Cílová lok."), K::Text, 3};
    WorkingColumn species{QStringLiteral("57"), QStringLiteral("Dřevina ")};
    WorkingColumn executionText{QStringLiteral("59"), QStringLiteral("Způsob provedení "), K::Text, 14};
    WorkingColumn area{QStringLiteral("61"), QStringLiteral("Plocha"), K::Float};
    WorkingColumn m3{QStringLiteral("62"), QStringLiteral("Množství m3"), K::Float};
    WorkingColumn prm{QStringLiteral("63"), QStringLiteral("Množství prm"), K::Float};
    WorkingColumn assortment{QStringLiteral("71"), QStringLiteral("Sortiment ")};
    WorkingColumn execution{QStringLiteral("ZpusobProvedeni"), QStringLiteral("ZpusobProvedeni"), K::Integer, 0, true};
    WorkingColumn subPerformanceCode{QStringLiteral("Podvykon"), QStringLiteral("Podvykon"), K::Integer, 0, true};
    WorkingColumn localityId{QStringLiteral("ID_Lokalita"), QStringLiteral("ID_Lokalita"), K::Integer, 0, true};
    WorkingColumn standId{QStringLiteral("ID_Etaz"), QStringLiteral("ID_Etaz"), K::Integer, 0, true};
    WorkingColumn targetLocalityId{QStringLiteral("ID_Lokalita_Cil"), QStringLiteral("ID_Lokalita_Cil"), K::Integer,
                                   0, true};
    WorkingColumn targetStandId{QStringLiteral("ID_Etaz_Cil"), QStringLiteral("ID_Etaz_Cil"), K::Integer, 0, true};
    WorkingColumn stand{QStringLiteral("Porost"), QStringLiteral("Porost"), K::Text, 3, true};
};

const ProductionHeaderColumns& productionHeader();
const ProductionRecordColumns& productionRecord();
// The same columns in table order.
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
