#include "data/maintenance.h"

#include "base/error.h"
#include "base/inputfile.h"
#include "base/safefile.h"
#include "data/columnkind.h"
#include "data/databasefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

namespace kmenak {

namespace {

const QString kSource = QStringLiteral("obnova");

QString shownPath(const QString& path) { return QDir::toNativeSeparators(path); }

bool isTable(Database& db, const QString& name, const QString& schema)
{
    return db.scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(schema)
                         + QStringLiteral(".sqlite_master where type='table' and lower(name)=lower(?)"),
                     {name})
               .toInt()
        > 0;
}

} // namespace

QString proposedBackupName(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    return QString::asprintf("Borvan%4.4d%2.2d%2.2d%2.2d%2.2d%2.2d.sl3", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second());
}

void copyDatabaseFile(const QString& from, const QString& to, const std::function<bool(const QString&)>& check,
                      const Progress& progress)
{
    QFile in(from);
    errno = 0;
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Databázi %1 nelze přečíst: %2")
                            .arg(shownPath(from), systemErrorText(errno, in.errorString())));
    SafeFile out(to);
    const qint64 size = in.size();
    qint64 copied = 0;
    QByteArray chunk;
    errno = 0;
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        out.write(chunk);
        copied += chunk.size();
        progress.step(copied, size);
    }
    if (in.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Databázi %1 nelze přečíst: %2")
                            .arg(shownPath(from), systemErrorText(errno, in.errorString())));
    out.commit(check ? check : isSoundDatabase);
}

bool hasSameRowCounts(Database& db, const QString& path)
{
    try {
        Database copy;
        copy.open(path, Database::Mode::ReadOnly);
        // The copy's tables: a server ledger keeps the stand map beside them.
        const QStringList tables = tableNames(copy);
        if (!db.isServer() && tables.size() != tableNames(db).size())
            return false;
        for (const QString& table : tables) {
            const QString count = QStringLiteral("select count(*) from ") + quoteIdentifier(table);
            if (!TableExists(db, table) || copy.scalar(count) != db.scalar(count))
                return false;
        }
        return true;
    } catch (const DbError&) {
        return false;
    }
}

bool isCompleteDatabase(const QString& path)
{
    try {
        Database db;
        db.open(path, Database::Mode::ReadOnly);
        const qint64 pages = db.scalar(QStringLiteral("pragma page_count")).toLongLong();
        const qint64 pageSize = db.scalar(QStringLiteral("pragma page_size")).toLongLong();
        return pages > 0 && pages * pageSize == QFileInfo(path).size();
    } catch (const DbError&) {
        return false;
    }
}

bool isSoundDatabase(const QString& path)
{
    try {
        Database db;
        db.open(path, Database::Mode::ReadOnly);
        return db.scalar(QStringLiteral("pragma quick_check")).toString() == QLatin1String("ok");
    } catch (const DbError&) {
        return false;
    }
}

void checkRestoreSource(const QString& path)
{
    checkInputFile(path);
    if (!QFileInfo(path).isReadable())
        throw FileError(QStringLiteral("Soubor %1 nelze přečíst.").arg(shownPath(path)));
    Database db;
    try {
        db.open(path, Database::Mode::ReadOnly);
    } catch (const DbError& e) {
        const int primary = e.code() & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
            throw AppError(QStringLiteral("Soubor %1 má právě otevřený jiný program. Ukončete jej a zkuste to znovu.")
                               .arg(shownPath(path)));
        throw AppError(QStringLiteral("Soubor %1 nelze použít: %2").arg(shownPath(path), e.message()));
    }
    QString verdict;
    try {
        verdict = db.scalar(QStringLiteral("pragma quick_check")).toString();
    } catch (const DbError& e) {
        verdict = e.message();
    }
    if (verdict != QLatin1String("ok"))
        throw AppError(QStringLiteral("Databáze %1 je poškozená: %2").arg(shownPath(path), verdict));
}

namespace {

// Same names, kinds and rules, column by column.
bool sameColumns(const QList<ColumnInfo>& a, const QList<ColumnInfo>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ColumnInfo& x, const ColumnInfo& y) {
        return x.name.compare(y.name, Qt::CaseInsensitive) == 0
            && x.declaredType.compare(y.declaredType, Qt::CaseInsensitive) == 0 && x.notNull == y.notNull
            && x.primaryKey == y.primaryKey;
    });
}

} // namespace

qint64 Migrace(Database& db, const QString& sourceSchema, const QString& table)
{
    if (table.compare(QLatin1String("DBVerze"), Qt::CaseInsensitive) == 0)
        return 0;
    const QList<ColumnInfo> source = tableColumns(db, table, sourceSchema);
    const bool dodaciList = table.compare(QLatin1String("DodaciList"), Qt::CaseInsensitive) == 0;

    QStringList names;
    QStringList values;
    for (const ColumnInfo& dest : tableColumns(db, table)) {
        QString value;
        for (const ColumnInfo& src : source) {
            if (src.name.compare(dest.name, Qt::CaseInsensitive) == 0
                && columnTypeFromDeclared(src.declaredType).kind == columnTypeFromDeclared(dest.declaredType).kind) {
                value = quoteIdentifier(src.name);
                break;
            }
        }
        // Required columns, and the batch number of a note, never stay empty.
        const bool zeroWhenEmpty = dest.notNull || (dodaciList && dest.name.compare(QLatin1String("Davka"),
                                                                                    Qt::CaseInsensitive) == 0);
        if (zeroWhenEmpty)
            value = value.isEmpty() ? QStringLiteral("'0'") : QStringLiteral("coalesce(%1,'0')").arg(value);
        if (value.isEmpty())
            continue;
        names.append(quoteIdentifier(dest.name));
        values.append(value);
    }
    const QString from = quoteIdentifier(sourceSchema) + QLatin1Char('.') + quoteIdentifier(table);
    const qint64 rows = db.scalar(QStringLiteral("select count(*) from ") + from).toLongLong();
    if (names.isEmpty())
        return rows;

    // A backup of this version: its rows already meet every rule of the new
    // table, and a plain "select *" lets SQLite copy them as stored records
    // instead of value by value. A row refused after all (a key the new
    // table holds already) sends the table down the general way below.
    if (sameColumns(source, tableColumns(db, table))
        && !(dodaciList
             && db.scalar(QStringLiteral("select exists (select 1 from %1 where Davka is null)").arg(from)).toBool())) {
        try {
            Transaction attempt(db);
            db.exec(QStringLiteral("insert into main.%1 select * from %2").arg(quoteIdentifier(table), from));
            attempt.commit();
            return 0;
        } catch (const DbError& e) {
            if (!e.isRefusedData())
                throw;
        }
    }
    const QString insert = QStringLiteral("insert or ignore into main.%1 (%2) ")
                               .arg(quoteIdentifier(table), names.join(QLatin1Char(',')));
    const QString select = QStringLiteral("select %1 from %2").arg(values.join(QLatin1Char(',')), from);

    // All rows at once; OR IGNORE drops a row the new database refuses by a
    // key. A value the column cannot take at all (text in an INTEGER PRIMARY
    // KEY) fails the whole statement: then the rows go one by one, and only
    // the refused ones are dropped.
    try {
        Transaction attempt(db);
        db.exec(insert + select);
        const qint64 copied = db.changes();
        attempt.commit();
        return rows - copied;
    } catch (const DbError& e) {
        if (!e.isRefusedData())
            throw;
    }
    Statement read = db.prepare(select);
    Statement write = db.prepare(insert + QStringLiteral("values (%1)")
                                              .arg(QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    qint64 copied = 0;
    while (read.step()) {
        for (int c = 0; c < names.size(); ++c)
            write.bind(c + 1, read.value(c));
        try {
            write.execute();
            copied += db.changes();
        } catch (const DbError& e) {
            if (!e.isRefusedData())
                throw;
        }
        write.reset();
    }
    return rows - copied;
}

QList<DroppedRows> buildRestoredDatabase(const QString& source, const QString& target, const Progress& progress)
{
    checkRestoreSource(source);
    QFile::remove(target);
    QFile::remove(target + QStringLiteral("-journal"));
    writeStockTemplate(target);

    Database db;
    db.open(target);
    // The file is new and replaces the ledger only once it is whole, synced
    // and checked; a crash leaves just this file to throw away. Its journal
    // stays in memory (a refused table's attempt is still rolled back) and
    // SQLite need not sync it.
    db.exec(QStringLiteral("pragma journal_mode=memory; pragma synchronous=off"));
    // Read-only, so that the source can never be created or changed.
    QUrl uri = QUrl::fromLocalFile(QFileInfo(source).absoluteFilePath());
    uri.setQuery(QStringLiteral("mode=ro"));
    db.execute(QStringLiteral("attach database ? as ") + kSource, {uri.toString(QUrl::FullyEncoded)});

    // Tables only: a view of the source named like a table is not its data
    // (and reading one may never end).
    QStringList tables;
    for (const QString& table : tableNames(db))
        if (isTable(db, table, QStringLiteral("main")) && isTable(db, table, kSource))
            tables.append(table);
    tables.removeIf([](const QString& t) { return t.compare(QLatin1String("DBVerze"), Qt::CaseInsensitive) == 0; });
    if (tables.isEmpty())
        throw AppError(QStringLiteral("Soubor %1 neobsahuje data evidence.").arg(shownPath(source)));

    // The tables take as long as their rows.
    QList<qint64> rows;
    qint64 total = 0;
    for (const QString& table : std::as_const(tables)) {
        rows.append(db.scalar(QStringLiteral("select count(*) from %1.%2").arg(kSource, quoteIdentifier(table)))
                        .toLongLong());
        total += rows.last();
    }
    QList<DroppedRows> dropped;
    try {
        Transaction tx(db);
        qint64 done = 0;
        progress.step(done, total);
        for (qsizetype i = 0; i < tables.size(); ++i) {
            if (const qint64 n = Migrace(db, kSource, tables[i]); n > 0)
                dropped.append({tables[i], n});
            done += rows[i];
            progress.step(done, total);
        }
        tx.commit();
    } catch (const DbError& e) {
        // The disk, not the data: said as for every file that cannot be
        // written.
        const int primary = e.code() & 0xff;
        if (primary == SQLITE_FULL)
            throw FileError(QStringLiteral("Zápis souboru %1 se nezdařil: na disku není volné místo")
                                .arg(shownPath(target)));
        if (primary == SQLITE_IOERR)
            throw FileError(QStringLiteral("Zápis souboru %1 se nezdařil: chyba čtení nebo zápisu disku (%2)")
                                .arg(shownPath(target), e.message()));
        throw;
    }
    db.exec(QStringLiteral("detach database ") + kSource);
    db.close();
    return dropped;
}

} // namespace kmenak
