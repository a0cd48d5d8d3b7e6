#include "data/serverschema.h"

#include "base/error.h"
#include "data/columnkind.h"
#include "data/databasefiles.h"
#include "data/engine.h"

#include <QDir>
#include <QTemporaryDir>

#include <libpq-fe.h>

namespace kmenak {

namespace {

// The carried files opened from a temporary copy: their catalogue is the
// layout the server follows.
struct Template {
    QTemporaryDir dir;
    Database db;
    explicit Template(const QByteArray& bytes, const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw FileError(QStringLiteral("Dočasný soubor %1 nelze zapsat.").arg(QDir::toNativeSeparators(path)));
        f.close();
        db.open(path, Database::Mode::ReadOnly);
    }
};

QString serverType(const QString& declared)
{
    if (declared.trimmed().compare(QLatin1String("BLOB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("bytea");
    switch (columnTypeFromDeclared(declared).kind) {
    case ColumnKind::Integer:
        return QStringLiteral("bigint");
    case ColumnKind::Float:
        return QStringLiteral("double precision");
    case ColumnKind::Flag:
        return QStringLiteral("smallint");
    case ColumnKind::Text:
    case ColumnKind::LongText:
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        break;
    }
    // Text in binary order, as SQLite compares it.
    return QStringLiteral("text collate ucs_basic");
}

QString quotedText(const QString& text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString columnList(const QList<ColumnInfo>& columns)
{
    QStringList names;
    for (const ColumnInfo& c : columns)
        names.append(quoteIdentifier(c.name));
    return names.join(QLatin1Char(','));
}

// The statements that make one table of an SQLite file on the server.
QStringList tableDefinition(Database& file, const QString& table, const QString& schema)
{
    const QString name = schema + QLatin1Char('.') + quoteIdentifier(table);
    const QList<ColumnInfo> columns = tableColumns(file, table);
    QStringList parts = serverColumnDefinitions(columns);
    QStringList primary;
    for (const ColumnInfo& c : columns) {
        if (c.primaryKey > 0) {
            primary.resize(std::max<qsizetype>(primary.size(), c.primaryKey));
            primary[c.primaryKey - 1] = quoteIdentifier(c.name);
        }
    }
    if (!primary.isEmpty())
        parts.append(QStringLiteral("primary key (%1)").arg(primary.join(QLatin1Char(','))));

    QStringList after;
    Statement indexes = file.prepare(QStringLiteral("select name, \"unique\", origin from pragma_index_list(?)"));
    indexes.bind(1, table);
    while (indexes.step()) {
        const QString index = indexes.value(0).toString();
        const QString origin = indexes.value(2).toString();
        if (origin == QLatin1String("pk"))
            continue;
        QStringList keys;
        Statement info = file.prepare(QStringLiteral("select name from pragma_index_info(?) order by seqno"));
        info.bind(1, index);
        while (info.step())
            keys.append(quoteIdentifier(info.value(0).toString()));
        if (origin == QLatin1String("u"))
            parts.append(QStringLiteral("unique (%1)").arg(keys.join(QLatin1Char(','))));
        else
            after.append(QStringLiteral("create %1index %2 on %3 (%4)")
                             .arg(indexes.value(1).toInt() ? QStringLiteral("unique ") : QString(),
                                  quoteIdentifier(index), name, keys.join(QLatin1Char(','))));
    }

    // Foreign keys by their id: a key of several columns spans rows.
    Statement keys = file.prepare(QStringLiteral(
        "select id, \"table\", \"from\", \"to\", on_update, on_delete from pragma_foreign_key_list(?) order by id, seq"));
    keys.bind(1, table);
    int current = -1;
    QStringList from, to;
    QString target, onUpdate, onDelete;
    auto flush = [&] {
        if (current >= 0)
            parts.append(QStringLiteral("foreign key (%1) references %2.%3 (%4) on update %5 on delete %6")
                             .arg(from.join(QLatin1Char(',')), schema, quoteIdentifier(target),
                                  to.join(QLatin1Char(',')), onUpdate, onDelete));
        from.clear();
        to.clear();
    };
    while (keys.step()) {
        if (keys.value(0).toInt() != current) {
            flush();
            current = keys.value(0).toInt();
            target = keys.value(1).toString();
            onUpdate = keys.value(4).toString();
            onDelete = keys.value(5).toString();
        }
        from.append(quoteIdentifier(keys.value(2).toString()));
        to.append(quoteIdentifier(keys.value(3).toString()));
    }
    flush();

    QStringList statements{QStringLiteral("create table %1 (%2)").arg(name, parts.join(QStringLiteral(", ")))};
    statements += after;
    statements += serverColumnComments(name, table, columns);
    return statements;
}

// Tables in an order their foreign keys allow: the referenced first.
QStringList tablesInKeyOrder(Database& file)
{
    QStringList remaining;
    for (const QString& t : tableNames(file))
        if (TableExists(file, t))
            remaining.append(t);
    QStringList ordered;
    while (!remaining.isEmpty()) {
        const qsizetype before = remaining.size();
        for (qsizetype i = 0; i < remaining.size();) {
            bool ready = true;
            Statement refs = file.prepare(QStringLiteral("select \"table\" from pragma_foreign_key_list(?)"));
            refs.bind(1, remaining[i]);
            while (refs.step()) {
                const QString target = refs.value(0).toString();
                if (target.compare(remaining[i], Qt::CaseInsensitive) != 0
                    && !ordered.contains(target, Qt::CaseInsensitive))
                    ready = false;
            }
            if (ready)
                ordered.append(remaining.takeAt(i));
            else
                ++i;
        }
        if (remaining.size() == before) {
            ordered += remaining;
            break;
        }
    }
    return ordered;
}

// COPY's text form of a value.
void appendCopyValue(QByteArray& line, const QVariant& v)
{
    if (v.isNull()) {
        line.append("\\N");
        return;
    }
    QByteArray text;
    if (v.typeId() == QMetaType::QByteArray)
        text = "\\x" + v.toByteArray().toHex();
    else if (v.typeId() == QMetaType::Double)
        text = QByteArray::number(v.toDouble(), 'g', 17);
    else
        text = v.toString().toUtf8();
    for (const char c : std::as_const(text)) {
        switch (c) {
        case '\\':
            line.append("\\\\");
            break;
        case '\t':
            line.append("\\t");
            break;
        case '\n':
            line.append("\\n");
            break;
        case '\r':
            line.append("\\r");
            break;
        default:
            line.append(c);
        }
    }
}

// Sends the rows of a query on an SQLite file into a server table by COPY.
qint64 copyIntoServer(Database& server, Statement& rows, const QString& table, const QString& columns)
{
    // The libpq connection of the server engine: COPY has no statement form.
    PGconn* conn = static_cast<PGconn*>(server.engine().serverHandle());
    const QByteArray sql = QStringLiteral("copy %1 (%2) from stdin").arg(table, columns).toLower().toUtf8();
    PGresult* res = PQexec(conn, sql.constData());
    if (PQresultStatus(res) != PGRES_COPY_IN) {
        const int code = serverErrorCode(QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)));
        const QString why = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
        throw DbError(serverMessage(code, why), code);
    }
    PQclear(res);
    qint64 count = 0;
    QByteArray buffer;
    auto send = [&] {
        if (!buffer.isEmpty() && PQputCopyData(conn, buffer.constData(), int(buffer.size())) != 1)
            throw DbError(serverMessage(kConnectionLostCode, QString::fromUtf8(PQerrorMessage(conn))),
                          kConnectionLostCode);
        buffer.clear();
    };
    while (rows.step()) {
        for (int c = 0; c < rows.columnCount(); ++c) {
            if (c > 0)
                buffer.append('\t');
            appendCopyValue(buffer, rows.value(c));
        }
        buffer.append('\n');
        ++count;
        if (buffer.size() > (1 << 16))
            send();
    }
    send();
    PQputCopyEnd(conn, nullptr);
    res = PQgetResult(conn);
    const bool ok = PQresultStatus(res) == PGRES_COMMAND_OK;
    const QByteArray state(ok ? "" : PQresultErrorField(res, PG_DIAG_SQLSTATE));
    const QString why = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
    PQclear(res);
    while ((res = PQgetResult(conn)))
        PQclear(res);
    if (!ok) {
        const int code = serverErrorCode(state);
        throw DbError(serverMessage(code, why), code);
    }
    return count;
}

} // namespace

QStringList serverColumnDefinitions(const QList<ColumnInfo>& columns)
{
    QStringList parts;
    for (const ColumnInfo& c : columns)
        parts.append(quoteIdentifier(c.name) + QLatin1Char(' ') + serverType(c.declaredType)
                     + (c.notNull ? QStringLiteral(" not null") : QString()));
    // Last, so that a row given by position fills the table's own columns.
    parts.append(QStringLiteral("rowid bigint generated by default as identity"));
    return parts;
}

QStringList serverColumnComments(const QString& qualifiedName, const QString& table, const QList<ColumnInfo>& columns)
{
    QStringList statements{QStringLiteral("comment on table %1 is %2").arg(qualifiedName, quotedText(table))};
    for (const ColumnInfo& c : columns)
        statements.append(QStringLiteral("comment on column %1.%2 is %3")
                              .arg(qualifiedName, quoteIdentifier(c.name),
                                   quotedText(c.name + QLatin1Char(' ') + c.declaredType)));
    return statements;
}

QStringList serverWorkingTables()
{
    return {QStringLiteral("VYRLISTHPRAC"), QStringLiteral("VYRLISTDETPRAC"), QStringLiteral("DODLISTHLAVPRAC"),
            QStringLiteral("DODLISTDODPRAC")};
}

bool hasServerLedger(Database& admin)
{
    return admin.scalar(QStringLiteral("select count(*) from pg_namespace where nspname in ('kmenak','ciselnik')"))
               .toInt()
        > 0;
}

void createServerLedger(Database& admin)
{
    if (hasServerLedger(admin))
        throw AppError(QStringLiteral("Na serveru %1 už evidence dříví je (schéma kmenak nebo ciselnik); "
                                      "nic nebylo změněno.")
                           .arg(admin.path()));
    Template stock(stockTemplate(), QStringLiteral("Kmenak.sl3"));
    Template codes(codeListTemplate(), QStringLiteral("KmenakCis.sl3"));
    Transaction tx(admin);
    admin.exec(QStringLiteral("create schema kmenak"));
    admin.exec(QStringLiteral("create schema ciselnik"));
    createServerTables(admin, stock.db, QStringLiteral("kmenak"));
    createServerTables(admin, codes.db, QStringLiteral("ciselnik"));
    // The ledger's own start rows (its version) and the code lists.
    for (const auto& [file, schema] : {std::pair{&stock.db, QStringLiteral("kmenak")},
                                       std::pair{&codes.db, QStringLiteral("ciselnik")}})
        for (const QString& table : tablesInKeyOrder(*file)) {
            const QString columns = columnList(tableColumns(*file, table));
            Statement rows = file->prepare(QStringLiteral("select %1 from %2").arg(columns, quoteIdentifier(table)));
            copyIntoServer(admin, rows, schema + QLatin1Char('.') + table, columns);
        }
    tx.commit();
}

void createServerTables(Database& admin, Database& layout, const QString& schema)
{
    for (const QString& table : tablesInKeyOrder(layout))
        for (const QString& statement : tableDefinition(layout, table, schema))
            admin.exec(statement);
}

void loadServerLedger(Database& server, const QString& file, const Progress& progress)
{
    Database source;
    source.open(file, Database::Mode::ReadOnly);
    const QStringList tables = tablesInKeyOrder(source);
    qint64 total = 0;
    for (const QString& t : tables)
        total += source.scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(t)).toLongLong();
    Transaction tx(server);
    QStringList all;
    for (const QString& t : tables)
        all.append(QStringLiteral("kmenak.") + quoteIdentifier(t));
    server.exec(QStringLiteral("truncate table %1 restart identity").arg(all.join(QLatin1Char(','))));
    qint64 done = 0;
    progress.step(done, total);
    for (const QString& table : tables) {
        const QString columns = columnList(tableColumns(source, table));
        Statement rows = source.prepare(QStringLiteral("select %1 from %2 order by rowid").arg(columns, quoteIdentifier(table)));
        done += copyIntoServer(server, rows, QStringLiteral("kmenak.") + table, columns);
        progress.step(done, total);
    }
    tx.commit();
}

void writeServerLedger(Database& server, const QString& path, const Progress& progress)
{
    writeStockTemplate(path);
    Database target;
    target.open(path);
    target.exec(QStringLiteral("pragma journal_mode=memory; pragma synchronous=off"));
    const QStringList tables = tablesInKeyOrder(target);
    qint64 total = 0;
    for (const QString& t : tables)
        total += server.scalar(QStringLiteral("select count(*) from kmenak.") + quoteIdentifier(t)).toLongLong();
    qint64 done = 0;
    Transaction tx(target);
    target.exec(QStringLiteral("delete from DBVerze"));
    for (const QString& table : tables) {
        const QList<ColumnInfo> columns = tableColumns(target, table);
        Statement read = server.prepare(QStringLiteral("select %1 from kmenak.%2 order by rowid")
                                            .arg(columnList(columns), quoteIdentifier(table)));
        Statement write = target.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                             .arg(quoteIdentifier(table), columnList(columns),
                                                  QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        while (read.step()) {
            for (int c = 0; c < columns.size(); ++c)
                write.bind(c + 1, read.value(c));
            write.execute();
            write.reset();
            progress.report(++done, total);
        }
    }
    tx.commit();
    target.exec(QStringLiteral("pragma synchronous=full"));
}

} // namespace kmenak
