#pragma once

#include <QByteArray>
#include <QString>

namespace kmenak {

class Database;

// The database files the program carries: the empty stock database of the
// current version and the complete code-list database.
inline constexpr int kDatabaseVersion = 16;

// The schema version of a stock database (DBVerze); -1 when it has none.
int databaseVersion(Database& db);

QByteArray stockTemplate();
QByteArray codeListTemplate();

// Write the carried bytes to path, replacing the file only once the whole
// copy is on disk. Throw AppError when the file cannot be written.
void writeStockTemplate(const QString& path);
void writeCodeListDatabase(const QString& path);

} // namespace kmenak
