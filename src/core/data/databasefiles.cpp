/*
 * Provides the database files built into the program as Qt resources under ":/databases/", the
 * empty stock database and the code-list database, and writes them to disk through SafeFile. Also
 * reads a stock database's schema version from its DBVerze table.
 */
#include "data/databasefiles.h"

#include "base/error.h"
#include "base/safefile.h"
#include "data/database.h"

#include <QFile>

namespace kmenak {

namespace {

// Throws AppError naming the resource when the build does not contain it.
QByteArray resource(const QString& name)
{
    QFile f(QStringLiteral(":/databases/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Program neobsahuje databázi %1.").arg(name));
    return f.readAll();
}

// Only ever the program's own files: at start, for an empty database and
// for the database a restore builds.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    SafeFile out(path, SafeFile::Owner::Program);
    out.write(bytes);
    out.commit();
}

} // namespace

int databaseVersion(Database& db)
{
    if (!TableExists(db, QStringLiteral("DBVerze")))
        return -1;
    Statement st = db.prepare(QStringLiteral("select * from DBVerze"));
    // Only the first column of the first row counts, so an empty DBVerze reads as -1, the same as
    // a missing table.
    return st.step() ? st.value(0).toInt() : -1;
}

QByteArray stockTemplate() { return resource(QStringLiteral("Kmenak.sl3")); }

QByteArray codeListTemplate() { return resource(QStringLiteral("KmenakCis.sl3")); }

void writeStockTemplate(const QString& path) { writeWhole(path, stockTemplate()); }

void writeCodeListDatabase(const QString& path) { writeWhole(path, codeListTemplate()); }

} // namespace kmenak
