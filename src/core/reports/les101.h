#pragma once

#include <QList>
#include <QString>

namespace kmenak {

class Database;
class Dialogs;

// One indicator of "Les 1-01": its label and amount in m3.
struct Les101Row {
    QString ukazatel;
    double mnozstvi = 0;
};

// The fifteen indicators in their order, from the documents of the stock
// database; with confirmedOnly only stamped documents count, except in
// "z toho ponecháno v lese" and "Přibližování dříví", which count every
// document. An empty sum is 0.
QList<Les101Row> les101(Database& stock, bool confirmedOnly);

// Writes the indicators' amounts into the report workbook (Les101Excel).
void Les101Excel(const QList<Les101Row>& rows, const QString& file);
// The screen's export: the save dialog in folder (the working folder),
// asking before an existing file is replaced, the workbook, and the status
// line naming the file from folder. False when cancelled.
bool saveLes101Workbook(Dialogs& dialogs, const QList<Les101Row>& rows, const QString& folder);

// The statements the indicators run, in order, as text with the switch's
// condition filled in (for comparing with the sqlite3 shell).
QStringList les101Statements(bool confirmedOnly);

} // namespace kmenak
