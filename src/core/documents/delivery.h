#pragma once

#include "documents/working.h"

namespace kmenak {

class Database;

// The delivery note's working tables: the header (one row) and the lines.
inline const QString kDeliveryHeader = QStringLiteral("DodListHlavPrac");
inline const QString kDeliveryLines = QStringLiteral("DodListDodPrac");
const QList<WorkingColumn>& deliveryHeaderColumns();
const QList<WorkingColumn>& deliveryLineColumns();
// The three header grids' columns, in their order.
const QList<QStringList>& deliveryHeaderGrids();

// The kinds of note by their movement kind ("20").
enum class NoteKind { Haulage = 3, Sale = 11, Purchase = 10 };
// The performances ("36") a note of the movement kind may carry, the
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

// The text copy with the columns given in the order shown.
QString deliveryNoteText(Database& codeLists, const QStringList& headerColumns, const QStringList& lineColumns);

} // namespace kmenak
