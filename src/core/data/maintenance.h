#pragma once

#include "base/progress.h"
#include "data/database.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace kmenak {

// "Borvan" + year, month, day, hour, minute, second + ".sl3".
QString proposedBackupName(const QDateTime& when);

// Copies a database file whole; the destination is replaced only once the
// copy is on the disk and passes check (isSoundDatabase unless given).
// Throws FileError, or Cancelled with the destination as it was.
void copyDatabaseFile(const QString& from, const QString& to,
                      const std::function<bool(const QString& path)>& check = {}, const Progress& progress = {});

// Whether the file opens as a database whose every table holds as many rows
// as in db, and has as many tables as db (a server ledger also keeps the
// stand map, which copies leave out).
bool hasSameRowCounts(Database& db, const QString& path);

// Whether the file opens as an SQLite database that passes quick_check.
bool isSoundDatabase(const QString& path);
// Whether the file opens as an SQLite database and holds all its pages: for
// one this program has just written and SQLite has synced itself, where a
// whole quick_check would cost a fifth of a restore.
bool isCompleteDatabase(const QString& path);

// Refuses, with the Czech message of an AppError, a restore source that does
// not exist, is no regular file, cannot be read, is open in another program,
// is not an SQLite database or is damaged. Never creates a file.
void checkRestoreSource(const QString& path);

// Copies the rows of one table from the attached schema into the same table
// of the main database: by column name (case ignored) and column kind, empty
// values skipped, NOT NULL columns left empty given 0, DodaciList.Davka 0 when
// empty; a row the database refuses (a unique key) is dropped. DBVerze keeps
// the main database's row. The rows go in one statement; when that fails (a
// value the column cannot take), one by one. The number of source rows that
// were dropped.
qint64 Migrace(Database& db, const QString& sourceSchema, const QString& table);

// Rows of a source table that the restored database refused.
struct DroppedRows {
    QString table;
    qint64 rows = 0;
};

// Builds at target a copy of the template filled from the tables of source
// that the template also has (tables only, views are passed over); a source
// that has none of them holds no ledger and is refused. Foreign keys are not
// checked during the copy. Progress goes by the source rows copied. Returns
// the tables whose rows were partly dropped. Throws AppError (Cancelled
// too) or DbError; target is then incomplete and the caller removes it.
QList<DroppedRows> buildRestoredDatabase(const QString& source, const QString& target,
                                         const Progress& progress = {});

} // namespace kmenak
