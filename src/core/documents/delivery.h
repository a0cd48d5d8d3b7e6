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

void createDeliveryWorkingTables(Database& codeLists);

// What keeps the note in the working tables from being saved, in Czech,
// naming the line and the column: a text in a number column, a line
// number used twice, a year or month that is none, a purchase without an
// external locality that exists, a customer that does not exist. Empty
// when it may be saved.
QString deliveryNoteProblem(Database& codeLists, Database& stock);

// The text copy with the columns given in the order shown.
QString deliveryNoteText(Database& codeLists, const QStringList& headerColumns, const QStringList& lineColumns);

} // namespace kmenak
