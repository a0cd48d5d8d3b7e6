#pragma once

#include "documents/working.h"

namespace kmenak {

class Database;

// The delivery note's working tables: the header (one row) and the lines.
inline const QString kDeliveryHeader = QStringLiteral("DodListHlavPrac");
inline const QString kDeliveryLines = QStringLiteral("DodListDodPrac");

// The header's columns by what each holds; a column's name in the working
// table is its field number on the paper form.
struct DeliveryHeaderColumns {
    using K = WorkingColumn::Kind;
    WorkingColumn year{QStringLiteral("7"), QStringLiteral("Rok")};
    WorkingColumn month{QStringLiteral("8"), QStringLiteral("Měsíc")};
    WorkingColumn enterprise{QStringLiteral("10"), QStringLiteral("Podnik")};
    WorkingColumn plant{QStringLiteral("11"), QStringLiteral("Závod")};
    WorkingColumn centre{QStringLiteral("26"), QStringLiteral("Středisko")};
    WorkingColumn section{QStringLiteral("27"), QStringLiteral("Úsek")};
    // The supplying locality, a purchase's external locality.
    WorkingColumn supplier{QStringLiteral("29"), QStringLiteral("Sklad (lok.)")};
    WorkingColumn document{QStringLiteral("18"), QStringLiteral("Doklad")};
    WorkingColumn batch{QStringLiteral("19"), QStringLiteral("Dávka")};
    WorkingColumn movementKind{QStringLiteral("20"), QStringLiteral("Druh pohybu")};
    WorkingColumn performance{QStringLiteral("36"), QStringLiteral("Výkon")};
    WorkingColumn customerPlant{QStringLiteral("12"), QStringLiteral("Závod")};
    WorkingColumn customerCentre{QStringLiteral("13"), QStringLiteral("Středisko")};
    WorkingColumn customerSection{QStringLiteral("14"), QStringLiteral("Úsek")};
    WorkingColumn customer{QStringLiteral("15"), QStringLiteral("Sklad")};
    WorkingColumn correction{QStringLiteral("Oprava"), QStringLiteral("Oprava"), K::Integer, 0, true};
    WorkingColumn invoiceId{QStringLiteral("ID_Faktura"), QStringLiteral("ID_Faktura"), K::Integer, 0, true};
    WorkingColumn withVat{QStringLiteral("DPH"), QStringLiteral("Fakturovat s DPH"), K::Flag, 0, true};
    WorkingColumn enterpriseId{QStringLiteral("ID_Podnik"), QStringLiteral("ID_Podnik"), K::Integer, 0, true};
};

// A line's columns by what each holds.
struct DeliveryLineColumns {
    using K = WorkingColumn::Kind;
    WorkingColumn moisture{QStringLiteral("53"), QStringLiteral("Vlhkost"), K::Text, 20};
    WorkingColumn assortment{QStringLiteral("54"), QStringLiteral("Sortiment")};
    WorkingColumn m3{QStringLiteral("56"), QStringLiteral("Množství m3"), K::Float};
    WorkingColumn prm{QStringLiteral("57"), QStringLiteral("Množství prm"), K::Float};
    WorkingColumn pricePerM3{QStringLiteral("58"), QStringLiteral("Cena za m3"), K::Float};
    WorkingColumn price{QStringLiteral("59"), QStringLiteral("Cena celkem (bez DPH)"), K::Float};
    // The acceptance's mark: 6 an issue of wood, 7 a receipt.
    WorkingColumn acceptanceMovement{QStringLiteral("Pohyb"), QStringLiteral("Elektronická přejímka")};
    WorkingColumn lineId{QStringLiteral("Id_Dodavka"), QStringLiteral("Id_Dodavka"), K::Integer, 0, true};
    WorkingColumn moistureId{QStringLiteral("Vlhkost"), QStringLiteral("Vlhkost"), K::Integer, 0, true};
    WorkingColumn acceptanceId{QStringLiteral("ElPrejimka"), QStringLiteral("ElPrejimka"), K::Integer, 0, true};
};

const DeliveryHeaderColumns& deliveryHeader();
const DeliveryLineColumns& deliveryLine();
// The same columns in table order.
const QList<WorkingColumn>& deliveryHeaderColumns();
const QList<WorkingColumn>& deliveryLineColumns();
// The three header grids' columns, in their order.
const QList<QStringList>& deliveryHeaderGrids();

// The kinds of note by their movement kind.
enum class NoteKind { Haulage = 3, Sale = 11, Purchase = 10 };
// The performances a note of the movement kind may carry, the
// kind's own first: haulage by own or others' means, a sale, a purchase;
// none for a kind no note has.
QList<qint64> notePerformances(qint64 kind);

void createDeliveryWorkingTables(Database& codeLists);

// What keeps one line (values by working column name) from being written,
// in Czech, after where ("Řádek 2"; nothing when empty): a value not of its
// column's kind, a line without an assortment of the price list, a moisture
// not in its code list, m3, prm or a price that is no finite number within
// its bounds or negative (m3 may be negative on a correction), an
// acceptance mark that is none. Empty when it may be written. The line
// editor and every save of a note check this.
QString deliveryLineProblem(Database& codeLists, Database& stock, const QVariantMap& line, bool correction,
                            const QString& where);

// What keeps the note in the working tables from being saved, in Czech,
// naming the line and the column: a text in a number column, a line
// number used twice, a line that deliveryLineProblem refuses, a year or
// month that is none, a movement kind that is no note's or a performance
// that does not fit it, a supplier that is not a locality of the section
// (the centre's expedition warehouse in an expedition centre), a purchase
// without an external locality that exists, a customer that does not
// exist. Empty when it may be saved. What the stored note storedKey (the one
// rewritten or corrected; none for a new one) already holds is kept as it
// is: the kind with its parties, and every line with the same assortment,
// moisture, quantities (m3 up to its sign) and price.
QString deliveryNoteProblem(Database& codeLists, Database& stock, const QVariantList& storedKey);
// The same for a note given as rows: the header by working column name in
// capitals, the lines by working column name.
QString deliveryNoteProblem(Database& codeLists, Database& stock, const QVariantList& storedKey,
                            const QVariantMap& header, const QList<QVariantMap>& lines);

// The text copy with the columns given in the order shown.
QString deliveryNoteText(Database& codeLists, const QStringList& headerColumns, const QStringList& lineColumns);

} // namespace kmenak
