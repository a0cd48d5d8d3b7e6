#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kmenak {

class Database;

// The steps of the year-end closing that work on the databases; the order,
// the questions and the copy are the stock service's (StockService::RocniUzaverka).

// "Uzaverka_" + year, month, day, hour, minute, second + ".sl3".
QString proposedClosingName(const QDateTime& when);

// The years the year dialog offers: from five before the current year to
// ten after it, ascending; the proposed one is the year after the current,
// or after the ledger's year when that is later.
QList<int> closingYears(int currentYear);
int proposedClosingYear(int currentYear, int ledgerYear = 0);

// The latest year of the documents and the opening state: the year being
// closed (0 for an empty ledger).
int ledgerYear(Database& stock);
// Why newYear cannot be the year of the new opening state (empty when it
// can): it must follow the year being closed and be a year a document can
// have.
QString closingYearRefusal(Database& stock, int newYear);

// The documents never confirmed, which the closing deletes with the others.
struct OpenDocuments {
    int production = 0;
    int notes = 0;
    QStringList sections; // "plant/centre/section", ascending
    int count() const { return production + notes; }
};
OpenDocuments openDocuments(Database& stock);
// The year of the dialog's text: the text as a whole number from 1 to 9999,
// or the proposed year when it is none.
int closingYearFromText(const QString& text, int proposed);

// Builds the closing state in the table CopyStav of the code-list
// connection, to which the stock database is attached as Kmenak: the rows
// of Kmenak.Stav summed per place, year and assortment (to hundredths, as
// the amounts are kept) with the stand of their locality, every group
// carried (a zero or negative sum too).
void buildClosingState(Database& codeList);

// The rows of CopyStav, with the column names.
struct ClosingState {
    QStringList columns;
    QList<QVariantList> rows;
};
ClosingState readClosingState(Database& codeList);

// Deletes every document, invoice and stock row and replaces the opening
// state by the closing state, every row in the year newYear: in one
// transaction (a savepoint of an open one), all or nothing.
void startNewYear(Database& stock, const ClosingState& closing, int newYear);

} // namespace kmenak
