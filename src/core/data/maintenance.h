#pragma once

#include "data/sqlite.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace kmenak {

// "Borvan" + year, month, day, hour, minute, second + ".sl3".
QString proposedBackupName(const QDateTime& when);

// Copies a database file whole; the destination is replaced only once the
// copy is complete. Throws AppError.
void copyDatabaseFile(const QString& from, const QString& to);

// Refuses, with the Czech message of an AppError, a restore source that does
// not exist, cannot be read, is not an SQLite database or is damaged. Never
// creates a file.
void checkRestoreSource(const QString& path);

// Copies the rows of one table from the attached schema into the same table
// of the main database: by column name (case ignored) and column kind, empty
// values skipped, NOT NULL columns left empty given 0, DodaciList.Davka 0 when
// empty; a row the database refuses (a unique key) is dropped. DBVerze keeps
// the main database's row.
void Migrace(Database& db, const QString& sourceSchema, const QString& table);

// Builds at target a copy of the template filled from the tables of source
// that the template also has. Foreign keys are not checked during the copy.
// afterTable, when given, is called after each table (for progress).
// Throws AppError or DbError; target is then incomplete and the caller
// removes it.
void buildRestoredDatabase(const QString& source, const QString& target,
                           const std::function<void(const QString&)>& afterTable = {});

} // namespace kmenak
