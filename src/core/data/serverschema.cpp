#include "data/serverschema.h"

#include "base/error.h"
#include "data/columnkind.h"
#include "data/databasefiles.h"
#include "data/engine.h"

#include <QDir>
#include <QTemporaryDir>


namespace kmenak {

namespace {

// The carried files opened from a temporary copy: their catalogue is the
// layout the server follows.
struct Template {
    // Declared before db: members are destroyed in reverse order, so the database closes before
    // the temporary directory and its file are removed.
    QTemporaryDir dir;
    Database db;
    explicit Template(const QByteArray& bytes, const QString& name)
    {
        // A write that stores fewer bytes than given counts as a failure, as does a file that
        // cannot be opened; either throws FileError with the native path.
        const QString path = dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw FileError(QStringLiteral("Dočasný soubor %1 nelze zapsat.").arg(QDir::toNativeSeparators(path)));
        // Closed before the open below, so the database reads the complete written file.
        f.close();
        db.open(path, Database::Mode::ReadOnly);
    }
};

QString serverType(const QString& declared)
{
    // BLOB is matched on the declared text itself (spaces and case ignored), before the kind
    // lookup: " blob " becomes bytea. Every other type goes by the kind columnTypeFromDeclared
    // gives.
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
    // Text, long text, dates and date-times all leave the switch and end as text.
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        break;
    }
    // Text in binary order, as SQLite compares it.
    return QStringLiteral("text collate ucs_basic");
}

QString quotedText(const QString& text)
{
    // Single quotes are doubled inside the literal: O'Neil becomes 'O''Neil'.
    QString q = text;
    q.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString columnList(const QList<ColumnInfo>& columns)
{
    // Quoted names in catalogue order; the same string serves as a select list and as the insert
    // columns, so values line up by position.
    QStringList names;
    for (const ColumnInfo& c : columns)
        names.append(quoteIdentifier(c.name));
    return names.join(QLatin1Char(','));
}

// The statements that make one table of an SQLite file on the server.
QStringList tableDefinition(Database& file, const QString& table, const QString& schema)
{
    // The schema goes in as given and only the table name is quoted.
    const QString name = schema + QLatin1Char('.') + quoteIdentifier(table);
    const QList<ColumnInfo> columns = tableColumns(file, table);
    // These definitions already end with the rowid identity column.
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
        // The primary key's own index is already covered by the primary key clause.
        if (origin == QLatin1String("pk"))
            continue;
        QStringList keys;
        // Key columns come in their order within the index.
        Statement info = file.prepare(QStringLiteral("select name from pragma_index_info(?) order by seqno"));
        info.bind(1, index);
        while (info.step())
            keys.append(quoteIdentifier(info.value(0).toString()));
        // An index made by a UNIQUE constraint becomes a table constraint. Other indexes become
        // separate statements in after, run once the table exists.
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
    // -1 means no key collected yet, so the first flush adds nothing.
    int current = -1;
    QStringList from, to;
    QString target, onUpdate, onDelete;
    // Appends the clause for the collected key and clears its column lists. The target and actions
    // are overwritten when the next key starts.
    auto flush = [&] {
        if (current >= 0)
            parts.append(QStringLiteral("foreign key (%1) references %2.%3 (%4) on update %5 on delete %6")
                             .arg(from.join(QLatin1Char(',')), schema, quoteIdentifier(target),
                                  to.join(QLatin1Char(',')), onUpdate, onDelete));
        from.clear();
        to.clear();
    };
    // Rows come ordered by id, then seq. A change of id closes the previous key: id 0 rows (a→x),
    // (b→y), then id 1 (c→z), give "foreign key (a,b) … (x,y)" and "foreign key (c) … (z)".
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
    // Closes the last key, which no id change follows.
    flush();

    // Order of statements: the table, then its indexes, then comments, then any numbering trigger.
    QStringList statements{QStringLiteral("create table %1 (%2)").arg(name, parts.join(QStringLiteral(", ")))};
    statements += after;
    statements += serverColumnComments(name, table, columns);
    // An INTEGER PRIMARY KEY left empty is numbered as SQLite numbers it:
    // one past the largest.
    if (primary.size() == 1) {
        for (const ColumnInfo& c : columns) {
            // Only a single-column key of integer kind gets the trigger. A table whose key spans
            // several columns gets none.
            if (c.primaryKey != 1 || columnTypeFromDeclared(c.declaredType).kind != ColumnKind::Integer)
                continue;
            // The function name is built from the lowercased table name: schema kmenak and table
            // Sklad give kmenak.sklad_cislo.
            const QString function = schema + QStringLiteral(".") + table.toLower() + QStringLiteral("_cislo");
            const QString key = quoteIdentifier(c.name);
            // A null key becomes the largest key plus one, and 1 in an empty table through
            // coalesce. With keys 3 and 7, the next row gets 8.
            statements.append(QStringLiteral("create function %1() returns trigger language plpgsql as $$ begin "
                                             "if new.%2 is null then select coalesce(max(%2), 0) + 1 into new.%2 "
                                             "from %3; end if; return new; end $$")
                                  .arg(function, key, name));
            // Every table's trigger is called cislo, which the server allows, as trigger names
            // belong to their table.
            statements.append(QStringLiteral("create trigger cislo before insert on %1 for each row execute function %2()")
                                  .arg(name, function));
        }
    }
    return statements;
}

// Tables in an order their foreign keys allow: the referenced first.
QStringList tablesInKeyOrder(Database& file)
{
    QStringList remaining;
    // Names from the catalogue are checked once more with TableExists before ordering.
    for (const QString& t : tableNames(file))
        if (TableExists(file, t))
            remaining.append(t);
    QStringList ordered;
    // Each pass moves every table whose referenced tables are all ordered already; a reference to
    // itself is ignored. With remaining (A, B) and A referring to B, pass one takes B, pass two
    // takes A: (B, A).
    while (!remaining.isEmpty()) {
        const qsizetype before = remaining.size();
        for (qsizetype i = 0; i < remaining.size();) {
            bool ready = true;
            // Prepared anew for each table on each pass.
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
        // A pass that moved nothing means the rest refer to each other or to tables outside the
        // list. They are appended in their current order, so the loop always ends.
        if (remaining.size() == before) {
            ordered += remaining;
            break;
        }
    }
    return ordered;
}

// Sends the rows of a query on an SQLite file into a server table.
qint64 copyIntoServer(Database& server, Statement& rows, const QString& table, const QString& columns)
{
    // The writer's columns come from splitting the same comma-joined list, so the query's columns
    // and the writer's match one for one.
    RowWriter writer(server, table, columns.split(QLatin1Char(',')));
    QVariantList values;
    while (rows.step()) {
        // One list is reused for every row; only the values of the current row are sent.
        values.clear();
        for (int c = 0; c < rows.columnCount(); ++c)
            values.append(rows.value(c));
        writer.write(values);
    }
    return writer.finish();
}

} // namespace

QStringList serverColumnDefinitions(const QList<ColumnInfo>& columns)
{
    QStringList parts;
    // Each column gets its quoted name, the mapped server type and not null where SQLite declares
    // it. Primary and foreign keys are added by tableDefinition.
    for (const ColumnInfo& c : columns)
        parts.append(quoteIdentifier(c.name) + QLatin1Char(' ') + serverType(c.declaredType)
                     + (c.notNull ? QStringLiteral(" not null") : QString()));
    // Last, so that a row given by position fills the table's own columns.
    parts.append(QStringLiteral("rowid bigint generated by default as identity"));
    return parts;
}

QStringList serverColumnComments(const QString& qualifiedName, const QString& table, const QList<ColumnInfo>& columns)
{
    // The table's comment is its SQLite name, and each column's is its name and declared type:
    // column Cena REAL gives 'Cena REAL'.
    QStringList statements{QStringLiteral("comment on table %1 is %2").arg(qualifiedName, quotedText(table))};
    for (const ColumnInfo& c : columns)
        statements.append(QStringLiteral("comment on column %1.%2 is %3")
                              .arg(qualifiedName, quoteIdentifier(c.name),
                                   quotedText(c.name + QLatin1Char(' ') + c.declaredType)));
    return statements;
}

QStringList serverWorkingTables()
{
    // rewriteServerCodeLists leaves these tables' rows untouched.
    return {QStringLiteral("VYRLISTHPRAC"), QStringLiteral("VYRLISTDETPRAC"), QStringLiteral("DODLISTHLAVPRAC"),
            QStringLiteral("DODLISTDODPRAC")};
}

bool hasServerLedger(Database& admin)
{
    // True when either schema exists, so a server holding only one of them also counts as having a
    // ledger.
    return admin.scalar(QStringLiteral("select count(*) from pg_namespace where nspname in ('kmenak','ciselnik')"))
               .toInt()
        > 0;
}

void createServerLedger(Database& admin)
{
    // Checked before any change, so a refusal leaves the server as it was.
    if (hasServerLedger(admin))
        throw AppError(QStringLiteral("Na serveru %1 už evidence dříví je (schéma kmenak nebo ciselnik); "
                                      "nic nebylo změněno.")
                           .arg(admin.path()));
    // Both templates live to the end of the function; their temporary files go with them.
    Template stock(stockTemplate(), QStringLiteral("Kmenak.sl3"));
    Template codes(codeListTemplate(), QStringLiteral("KmenakCis.sl3"));
    Transaction tx(admin);
    admin.exec(QStringLiteral("create schema kmenak"));
    admin.exec(QStringLiteral("create schema ciselnik"));
    // All tables of both schemas exist before any row is copied.
    createServerTables(admin, stock.db, QStringLiteral("kmenak"));
    createServerTables(admin, codes.db, QStringLiteral("ciselnik"));
    // The ledger's own start rows (its version) and the code lists.
    for (const auto& [file, schema] : {std::pair{&stock.db, QStringLiteral("kmenak")},
                                       std::pair{&codes.db, QStringLiteral("ciselnik")}})
        for (const QString& table : tablesInKeyOrder(*file)) {
            // Columns are named explicitly, so the server's rowid column is filled by its
            // identity.
            const QString columns = columnList(tableColumns(*file, table));
            Statement rows = file->prepare(QStringLiteral("select %1 from %2").arg(columns, quoteIdentifier(table)));
            copyIntoServer(admin, rows, schema + QLatin1Char('.') + table, columns);
        }
    // Every row written to the ledger moves a counter on, whoever writes it:
    // what a rebuild read is current while the counter stands. A sequence,
    // as it costs no row versions and no waiting.
    admin.exec(QStringLiteral("create sequence kmenak.zmeny; "
                              "create function kmenak.zmena() returns trigger language plpgsql as "
                              "$$ begin perform nextval('kmenak.zmeny'); "
                              "if tg_op = 'DELETE' then return old; end if; return new; end $$"));
    // The counter's triggers are made only after the start rows are copied, so the copy fires none
    // of them. Row triggers do not fire on truncate, hence the second, statement-level trigger.
    for (const QString& table : tablesInKeyOrder(stock.db))
        admin.exec(QStringLiteral("create trigger zmena before insert or update or delete on kmenak.%1 "
                                  "for each row execute function kmenak.zmena(); "
                                  "create trigger zmena_vse after truncate on kmenak.%1 "
                                  "for each statement execute function kmenak.zmena()")
                       .arg(quoteIdentifier(table)));
    tx.commit();
}

void createServerTables(Database& admin, Database& layout, const QString& schema)
{
    // Key order creates referenced tables before the tables whose foreign keys name them.
    for (const QString& table : tablesInKeyOrder(layout))
        for (const QString& statement : tableDefinition(layout, table, schema))
            admin.exec(statement);
}


namespace {

// The ledger's foreign keys as the server states them.
struct ForeignKey {
    // Name of the table that holds the key.
    QString table;
    // The constraint's name, used to drop, add and validate it.
    QString name;
    // The constraint text from pg_get_constraintdef, added back as it stands.
    QString definition;
};

QList<ForeignKey> ledgerForeignKeys(Database& server)
{
    QList<ForeignKey> keys;
    // Only foreign keys (contype 'f') of schema kmenak, ordered by table and then by name.
    Statement st = server.prepare(QStringLiteral(
        "select cast(c.relname as text), cast(k.conname as text), pg_get_constraintdef(k.oid) "
        "from pg_constraint k join pg_class c on c.oid = k.conrelid join pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = 'kmenak' and k.contype = 'f' order by 1, 2"));
    while (st.step())
        keys.append({st.value(0).toString(), st.value(1).toString(), st.value(2).toString()});
    return keys;
}

} // namespace

void loadServerLedger(Database& server, const QString& file, const Progress& progress)
{
    Database source;
    source.open(file, Database::Mode::ReadOnly);
    // The file's own tables decide what is copied, in key order.
    const QStringList tables = tablesInKeyOrder(source);
    qint64 total = 0;
    // The sum of all row counts is the progress total.
    for (const QString& t : tables)
        total += source.scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(t)).toLongLong();
    Transaction tx(server);
    QStringList all;
    for (const QString& t : tables)
        all.append(QStringLiteral("kmenak.") + quoteIdentifier(t));
    // One truncate for all tables, so keys between them do not block it. restart identity makes
    // the rowid columns count from their start again.
    server.exec(QStringLiteral("truncate table %1 restart identity").arg(all.join(QLatin1Char(','))));
    // An older ledger may hold rows whose master is gone (its keys were not
    // enforced then), and its file keeps them; so must the server. The keys
    // come back unchecked for the rows already there, and checked where the
    // rows allow it.
    const QList<ForeignKey> keys = ledgerForeignKeys(server);
    // Dropped before the copy, so rows whose referenced row is missing still go in.
    for (const ForeignKey& k : keys)
        server.exec(QStringLiteral("alter table kmenak.%1 drop constraint %2").arg(k.table, k.name));
    qint64 done = 0;
    progress.step(done, total);
    for (const QString& table : tables) {
        const QString columns = columnList(tableColumns(source, table));
        // Read in rowid order, so the server's fresh rowid identities follow the file's row order.
        Statement rows = source.prepare(QStringLiteral("select %1 from %2 order by rowid").arg(columns, quoteIdentifier(table)));
        done += copyIntoServer(server, rows, QStringLiteral("kmenak.") + table, columns);
        progress.step(done, total);
    }
    for (const ForeignKey& k : keys) {
        // not valid checks only rows written from now on. The validation below then tries the rows
        // already present.
        server.exec(QStringLiteral("alter table kmenak.%1 add constraint %2 %3 not valid").arg(k.table, k.name, k.definition));
        try {
            // Each validation has its own nested Transaction, so a refused one is abandoned alone
            // and the key stays unvalidated. Errors that isRefusedData does not accept still abort
            // the whole load.
            Transaction check(server);
            server.exec(QStringLiteral("alter table kmenak.%1 validate constraint %2").arg(k.table, k.name));
            check.commit();
        } catch (const DbError& e) {
            if (!e.isRefusedData())
                throw;
        }
    }
    tx.commit();
}

void rewriteServerCodeLists(Database& codeLists)
{
    Template codes(codeListTemplate(), QStringLiteral("KmenakCis.sl3"));
    Transaction tx(codeLists);
    // Seats starting together rewrite one after the other.
    codeLists.exec(QStringLiteral("select pg_advisory_xact_lock(7342)"));
    const QStringList working = serverWorkingTables();
    const QStringList tables = tablesInKeyOrder(codes.db);
    // Deleted in reverse key order: referencing tables first, so no deleted row is still referred
    // to.
    for (auto t = tables.crbegin(); t != tables.crend(); ++t)
        if (!working.contains(*t, Qt::CaseInsensitive))
            codeLists.exec(QStringLiteral("delete from ciselnik.") + quoteIdentifier(*t));
    // Refilled referenced-first, from the carried template, in its rowid order.
    for (const QString& table : tables) {
        if (working.contains(table, Qt::CaseInsensitive))
            continue;
        const QString columns = columnList(tableColumns(codes.db, table));
        Statement rows = codes.db.prepare(QStringLiteral("select %1 from %2 order by rowid").arg(columns, quoteIdentifier(table)));
        copyIntoServer(codeLists, rows, QStringLiteral("ciselnik.") + table, columns);
    }
    tx.commit();
}

void writeServerLedger(Database& server, const QString& path, const Progress& progress)
{
    // The new file's tables and columns, not the server's, decide what is read.
    writeStockTemplate(path);
    Database target;
    target.open(path);
    // A memory journal and no syncing speed up the bulk write; full syncing is restored after the
    // commit.
    target.exec(QStringLiteral("pragma journal_mode=memory; pragma synchronous=off"));
    const QStringList tables = tablesInKeyOrder(target);
    qint64 total = 0;
    for (const QString& t : tables)
        total += server.scalar(QStringLiteral("select count(*) from kmenak.") + quoteIdentifier(t)).toLongLong();
    qint64 done = 0;
    Transaction tx(target);
    // The template's own DBVerze rows are removed, so that table holds only what the server copy
    // brings.
    target.exec(QStringLiteral("delete from DBVerze"));
    for (const QString& table : tables) {
        const QList<ColumnInfo> columns = tableColumns(target, table);
        Statement read = server.prepare(QStringLiteral("select %1 from kmenak.%2 order by rowid")
                                            .arg(columnList(columns), quoteIdentifier(table)));
        // One insert per table, with one ? per column, bound by position from the server row.
        Statement write = target.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                             .arg(quoteIdentifier(table), columnList(columns),
                                                  QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
        while (read.step()) {
            for (int c = 0; c < columns.size(); ++c)
                write.bind(c + 1, read.value(c));
            write.execute();
            // The reset clears the bindings too, so no value carries over to the next row.
            write.reset();
            ++done;
        }
        // A stop leaves only the unfinished new file, which goes.
        progress.step(done, total);
    }
    tx.commit();
    target.exec(QStringLiteral("pragma synchronous=full"));
}

} // namespace kmenak
