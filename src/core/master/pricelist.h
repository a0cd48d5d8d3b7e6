#pragma once

#include <QDate>
#include <QLocale>
#include <QStringList>

#include <optional>

namespace kmenak {

class Database;
class Dialogs;
class TableDataSet;

// The price list of assortments (CenikSortimentu) and its text file: UTF-8,
// lines separated by CR LF, values by TAB, line 1 the column names.

// The start set the program carries, in the file form (line 1 the names).
QStringList startovaciSada();

// The lines of a price-list file, read as UTF-8 with or without a byte-order
// mark; a line break at the end adds no line. Throws FileError when it is no
// regular file, is larger than 64 MiB or cannot be read.
QStringList readPriceListFile(const QString& fileName);
// Writes the lines in UTF-8 with a byte-order mark, each ended by CR LF,
// replacing the file only when all is written. Throws AppError.
void writePriceListFile(const QString& fileName, const QStringList& lines);

// The price list in the file form: line 1 the column names, then every row
// ordered by Kod, numbers in the locale's notation, flags "True"/"False",
// dates "d.M.yyyy". No lines when the price list is empty.
QStringList priceListLines(Database& db, QLocale locale);

// Replaces the whole price list by the rows of seznam (file form). Every line
// is converted and checked first: a value that cannot be stored (text in a
// number column, a flag other than "True"/"False", a date in another form,
// a missing or repeated Kod) throws AppError naming the line and the column,
// and the price list stays as it was. The rows are then replaced in one
// transaction, and the price-list table (of CenikSortimentu) returns to the
// row number it was on.
void CenikDoDB(TableDataSet& table, const QStringList& seznam);

// At start: fills an empty price list with the start set. True when it did.
bool loadStartSetWhenEmpty(TableDataSet& table);

// The screen's actions with their questions and dialogs; false when the user
// stopped them or they were refused (the user has been told). The file
// dialogs open in folder, and what was done is told on the status line with
// the file named from the folder that holds folder (the working folder).
// "Import": asks before replacing a list that has rows, then for the file.
bool importPriceList(TableDataSet& table, Dialogs& dialogs, const QString& folder);
// "Export": asks for the file (and before an existing one is replaced) and
// writes the price list into it.
bool exportPriceList(Database& db, Dialogs& dialogs, const QString& folder);
// "Startovací sada": asks before replacing a list that has rows.
bool replaceByStartSet(TableDataSet& table, Dialogs& dialogs);

// The VAT percentage of the reduced (row 2) or basic (row 1) rate; none when
// that rate does not exist.
std::optional<double> vatRate(Database& db, bool reduced);

// The chooser's validity condition for the day, appended to its kind
// condition: rows valid on that day (empty limits are open).
QString dateFilter(const QDate& day);
// The chooser's whole condition: the kind (1 coniferous, 0 broadleaved, any
// other value no row) followed by the validity on the day.
QString assortmentChooserFilter(int jehlDruh, const QDate& day);

} // namespace kmenak
