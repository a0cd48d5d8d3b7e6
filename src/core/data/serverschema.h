#pragma once

#include "base/progress.h"
#include "data/database.h"

#include <QStringList>

namespace kmenak {

// A ledger on a server: schema kmenak holds the tables of the stock
// database, schema ciselnik the code lists of this version (and the
// definitions of the working tables, which each connection uses as
// temporary tables of its own). Every table has a hidden identity column
// rowid; every column a comment "Name DECLARED TYPE" with its name and
// declared type as the SQLite layout has them, from which the program reads
// the column kinds. The sequence kmenak.zmeny counts the statements that
// wrote to the ledger: the server's data version.

// A server table's columns for these of the SQLite layout: each column
// with the type its kind takes, then the hidden rowid.
QStringList serverColumnDefinitions(const QList<ColumnInfo>& columns);
// The comments that keep the table's and its columns' names and declared
// types.
QStringList serverColumnComments(const QString& qualifiedName, const QString& table, const QList<ColumnInfo>& columns);

// The document screens' working tables of the code-list database.
QStringList serverWorkingTables();

// Creates both schemas in the database of an Admin connection and fills the
// code lists, in one transaction; refused (AppError) when they are there.
void createServerLedger(Database& admin);

// Creates in the server schema the tables of an SQLite database, as the
// ledger's own are made from the carried files.
void createServerTables(Database& admin, Database& layout, const QString& schema);

// Whether the database of an Admin connection holds a ledger's schemas.
bool hasServerLedger(Database& admin);

// Replaces every row of the server ledger (a Ledger connection) with those
// of an SQLite stock database of this version, in the caller's transaction
// or one of its own.
void loadServerLedger(Database& server, const QString& file, const Progress& progress = {});

// Replaces the rows of the code lists (a CodeLists connection) with those
// this version carries, as a start does with the code-list file, so that no
// change of an earlier run stays.
void rewriteServerCodeLists(Database& codeLists);

// Writes the rows of the server ledger into a new SQLite stock database at
// path (which must not exist): a file like the program's own Kmenak.sl3.
// Throws Cancelled when the user stops it.
void writeServerLedger(Database& server, const QString& path, const Progress& progress = {});

} // namespace kmenak
