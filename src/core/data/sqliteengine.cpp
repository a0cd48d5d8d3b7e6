/*
 * Adapts the SQLite C library to the program's DatabaseEngine and StatementEngine interfaces.
 * openSqlite opens the file, switches on extended result codes, sets a busy timeout and a 16 MiB
 * page cache, registers greatest, least and string_agg, and returns a SqliteEngine that owns the
 * handle. The engine compiles SQL into SqliteStatement objects; each owns its sqlite3_stmt and
 * borrows the connection handle only to read error details. Errors from exec, prepare, bind and
 * step are thrown as DbError carrying the extended SQLite code, so callers see exceptions rather
 * than return codes.
 */
#include "data/engine.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

namespace kmenak {

namespace {

// How long, in milliseconds, a locked database is retried before a statement fails; openSqlite
// hands it to sqlite3_busy_timeout.
constexpr int kBusyTimeoutMs = 5000;

// Dates are stored as fixed-width text, so comparing the text orders them the same way as the
// dates; bind uses this for QDate values.
QString storedDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The same for date-times, to the second and with no time zone written; bind uses it for QDateTime
// values.
QString storedDateTime(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Throws the connection's current error as DbError. A null handle cannot report an error, so
// SQLITE_MISUSE is thrown with a fixed message instead. Being noreturn lets step() end without a
// return after calling it.
[[noreturn]] void failOn(sqlite3* h)
{
    if (!h)
        throw DbError(QStringLiteral("Databáze není otevřena."), SQLITE_MISUSE);
    // Extended codes are switched on in openSqlite; this reads the detailed code rather than the
    // primary one.
    const int code = sqlite3_extended_errcode(h);
    throw DbError(sqliteMessage(code, QString::fromUtf8(sqlite3_errmsg(h))), code);
}

// greatest() and least() as the server has them: the largest or smallest
// argument, nulls ignored.
void extremum(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    // Points at the winning argument itself, so the result keeps that argument's original storage
    // class.
    sqlite3_value* best = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        if (!best) {
            best = argv[i];
            continue;
        }
        // Values are compared as doubles, so text arguments compete by their numeric conversion. A
        // tie keeps the earlier argument because the test is strict. Example: greatest(3, NULL,
        // 7.5) skips the NULL, starts with 3 and ends with 7.5.
        const double a = sqlite3_value_double(argv[i]);
        const double b = sqlite3_value_double(best);
        if (greatest ? a > b : a < b)
            best = argv[i];
    }
    // If every argument is NULL, or none is given, the result is NULL.
    if (best)
        sqlite3_result_value(ctx, best);
    else
        sqlite3_result_null(ctx);
}

// string_agg(value, separator) as the server has it.
struct Joined {
    // UTF-8 bytes joined so far for the current group.
    QByteArray text;
    // Whether a value has been appended yet, so that the separator goes only between values.
    bool any = false;
};

// Called once per row. A NULL value is skipped entirely, so it adds neither text nor a separator.
void stringAggStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // The aggregate context holds only a pointer. SQLite zero-fills it on first request, so a null
    // pointer means this is the group's first non-null value. The Joined is allocated on the heap
    // here and freed in stringAggFinal.
    auto** slot = static_cast<Joined**>(sqlite3_aggregate_context(ctx, sizeof(Joined*)));
    // A null slot means SQLite could not allocate the context; the row is then left out.
    if (!slot)
        return;
    if (!*slot)
        *slot = new Joined;
    Joined& j = **slot;
    // Example: the values 'a', NULL and 'b' with separator ', ' append 'a', skip the NULL, then
    // append ', b', giving 'a, b'.
    if (j.any)
        j.text.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
    j.text.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
    j.any = true;
}

// Produces the joined text for a group and frees the per-group state.
void stringAggFinal(sqlite3_context* ctx)
{
    // Size 0 fetches an existing context without allocating one. A group in which step never saw a
    // non-null value has no Joined and yields NULL.
    auto** slot = static_cast<Joined**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray& t = (*slot)->text;
    // SQLITE_TRANSIENT makes SQLite copy the bytes. The copy must happen before the Joined is
    // deleted on the next line.
    sqlite3_result_text(ctx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    delete *slot;
}

// Registers, on this connection only, functions that SQL written for a server dialect expects.
void registerServerFunctions(sqlite3* h)
{
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // Argument count -1 accepts any number of arguments. The lambdas capture nothing, so they
    // convert to plain function pointers.
    sqlite3_create_function(
        h, "greatest", -1, flags, nullptr,
        [](sqlite3_context* c, int n, sqlite3_value** v) { extremum(c, n, v, true); }, nullptr, nullptr);
    sqlite3_create_function(
        h, "least", -1, flags, nullptr,
        [](sqlite3_context* c, int n, sqlite3_value** v) { extremum(c, n, v, false); }, nullptr, nullptr);
    // Registered as an aggregate with exactly two arguments: no scalar callback, only the step and
    // final callbacks.
    sqlite3_create_function(h, "string_agg", 2, flags, nullptr, nullptr, stringAggStep, stringAggFinal);
}

// Owns one prepared statement. The connection handle is borrowed only to report errors, so the
// engine has to outlive its statements.
class SqliteStatement : public StatementEngine {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    // Maps a QVariant to the SQLite type it is stored as. Integer types and bool become 64-bit
    // integers, floating types become doubles, dates become text, byte arrays become blobs, and
    // anything else becomes its string in UTF-8. Positions are 1-based, as SQLite counts them.
    void bind(int position, const QVariant& value) override
    {
        int rc = SQLITE_OK;
        // A null QVariant becomes SQL NULL, whatever its type.
        if (value.isNull()) {
            rc = sqlite3_bind_null(stmt_, position);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(stmt_, position, value.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt_, position, value.toDouble());
                break;
            case QMetaType::QDate:
                rc = bindText(position, storedDate(value.toDate()).toUtf8());
                break;
            case QMetaType::QDateTime:
                rc = bindText(position, storedDateTime(value.toDateTime()).toUtf8());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = value.toByteArray();
                // Transient, so SQLite copies the bytes; b is destroyed when this case ends.
                rc = sqlite3_bind_blob(stmt_, position, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default:
                rc = bindText(position, value.toString().toUtf8());
            }
        }
        // Binding errors, such as a position out of range, are thrown through failOn.
        check(rc);
    }
    void bindInt64(int position, qint64 value) override { check(sqlite3_bind_int64(stmt_, position, value)); }
    void bindDouble(int position, double value) override { check(sqlite3_bind_double(stmt_, position, value)); }
    void bindNull(int position) override { check(sqlite3_bind_null(stmt_, position)); }
    // Returns 0 when no parameter has this name. The name must include its prefix character as it
    // is written in the SQL.
    int parameterIndex(const QByteArray& name) const override
    {
        return sqlite3_bind_parameter_index(stmt_, name.constData());
    }

    // Returns true while a row is available and false once the statement has run to completion.
    // Any other result code throws.
    bool step() override
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        failOn(db_);
    }
    // Rewinds for another run and clears the bindings, so a parameter that is not bound again
    // reads as NULL. Result codes are not checked here, since step has already thrown for a failed
    // run.
    void reset() override
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int column) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, column)); }
    QString declaredType(int column) const override
    {
        return QString::fromUtf8(sqlite3_column_decltype(stmt_, column));
    }
    // Converts by the storage class of the value in this row, not by the declared type. SQL NULL
    // gives an invalid QVariant.
    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt_, column));
        case SQLITE_TEXT:
            // The byte length is passed, so the whole text is read without relying on a
            // terminator.
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                              sqlite3_column_bytes(stmt_, column)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                       sqlite3_column_bytes(stmt_, column)));
        default:
            return QVariant();
        }
    }
    bool isNull(int column) const override { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    qint64 int64(int column) const override { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const override { return sqlite3_column_double(stmt_, column); }

private:
    // Transient for the same reason as blobs: t is a temporary owned by the caller.
    int bindText(int position, const QByteArray& t)
    {
        return sqlite3_bind_text(stmt_, position, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    // Turns any bind result other than SQLITE_OK into a DbError.
    void check(int rc) const
    {
        if (rc != SQLITE_OK)
            failOn(db_);
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_;
};

// Owns the connection and closes it when destroyed.
class SqliteEngine : public DatabaseEngine {
public:
    explicit SqliteEngine(sqlite3* h) : db_(h) {}
    // close_v2 defers the actual close until any statements still open have been finalized.
    ~SqliteEngine() override { sqlite3_close_v2(db_); }

    // Runs one or more semicolon-separated statements and discards any rows they return.
    void exec(const QString& sql) override
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            // SQLite's own message for the failure is preferred. It is freed with sqlite3_free
            // whichever text is used.
            const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
            sqlite3_free(err);
            throw DbError(sqliteMessage(sqlite3_extended_errcode(db_), msg), sqlite3_extended_errcode(db_));
        }
    }
    std::unique_ptr<StatementEngine> prepare(const QString& sql) override
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray text = sql.toUtf8();
        // Passing the byte length spares SQLite a scan for the terminator. Only the first
        // statement in sql is compiled; any text after it is ignored.
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
            failOn(db_);
        return std::make_unique<SqliteStatement>(db_, stmt);
    }
    qint64 lastInsertRowId() const override { return sqlite3_last_insert_rowid(db_); }
    int changes() const override { return sqlite3_changes(db_); }
    qint64 totalChanges() const override { return sqlite3_total_changes64(db_); }
    qint64 dataVersion() override
    {
        auto st = prepare(QStringLiteral("pragma data_version"));
        return st->step() ? st->int64(0) : 0;
    }
    // SQLite is in autocommit mode exactly when no transaction is open.
    bool inTransaction() const override { return !sqlite3_get_autocommit(db_); }
    // Undoes work without throwing. With no savepoint name the whole transaction is rolled back.
    // With a name, only the work since that savepoint is undone, and the savepoint is then
    // released.
    void rollbackQuietly(const QString& savepoint) override
    {
        if (savepoint.isEmpty()) {
            sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
            return;
        }
        // The outer transaction may have ended already (a failed statement
        // can roll everything back); then nothing of ours is left to undo.
        if (sqlite3_get_autocommit(db_))
            return;
        const QByteArray name = savepoint.toUtf8();
        // Rolling back to a savepoint leaves it on the stack, so release follows to remove it.
        sqlite3_exec(db_, ("rollback to " + name + "; release " + name).constData(), nullptr, nullptr, nullptr);
    }

    void attach(const QString& file, const QString& alias) override
    {
        // The alias cannot be a bound parameter, so it is quoted into the SQL, while the file name
        // is bound.
        auto st = prepare(QStringLiteral("attach database ? as ") + quoteIdentifier(alias));
        st->bind(1, file);
        st->step();
    }
    void detach(const QString& alias) override { exec(QStringLiteral("detach database ") + quoteIdentifier(alias)); }
    bool isAttached(const QString& alias) override
    {
        // Column 1 of database_list is the schema name. The comparison is case-sensitive.
        auto st = prepare(QStringLiteral("PRAGMA database_list"));
        while (st->step())
            if (st->value(1).toString() == alias)
                return true;
        return false;
    }

    // Replaces any existing table of this name with one whose columns take the given names and
    // declared types, in the order given.
    void createWorkingTable(const QString& name, const QList<ColumnInfo>& columns) override
    {
        QStringList defs;
        for (const ColumnInfo& c : columns)
            defs.append(quoteIdentifier(c.name) + QLatin1Char(' ') + c.declaredType);
        exec(QStringLiteral("drop table if exists ") + quoteIdentifier(name));
        exec(QStringLiteral("create table %1 (%2)").arg(quoteIdentifier(name), defs.join(QStringLiteral(", "))));
    }

    // Counts the tables and views in the given schema whose name matches once both sides are
    // passed through lower().
    bool tableExists(const QString& name, const QString& schema) override
    {
        auto st = prepare(QStringLiteral("select count(*) from ") + quoteIdentifier(schema)
                          + QStringLiteral(".sqlite_master where type in ('table','view') and lower(name)=lower(?)"));
        st->bind(1, name);
        return st->step() && st->int64(0) > 0;
    }
    QList<ColumnInfo> tableColumns(const QString& table, const QString& schema) override
    {
        QList<ColumnInfo> columns;
        // Each ColumnInfo is filled in aggregate order: the column name, the declared type, the
        // notnull flag as a bool, and the primary-key ordinal, which is 0 for columns outside the
        // key.
        auto st = prepare(QStringLiteral("select name, type, \"notnull\", pk from pragma_table_info(?, ?)"));
        st->bind(1, table);
        st->bind(2, schema);
        while (st->step())
            columns.append({st->value(0).toString(), st->value(1).toString(), st->int64(2) != 0, int(st->int64(3))});
        return columns;
    }
    // Lists tables and views, leaving out SQLite's internal sqlite_ objects. The escape makes the
    // underscore literal, since in LIKE it would otherwise match any character.
    QStringList tableNames(const QString& schema) override
    {
        QStringList names;
        auto st = prepare(QStringLiteral("select name from ") + quoteIdentifier(schema)
                          + QStringLiteral(".sqlite_master where type in ('table','view') "
                                           "and name not like 'sqlite\\_%' escape '\\' order by rowid"));
        while (st->step())
            names.append(st->value(0).toString());
        return names;
    }
    sqlite3* sqliteHandle() const override { return db_; }

private:
    sqlite3* db_;
};

} // namespace

// Opens in serialized threading mode with URI file names allowed. The mode picks read-write,
// read-write with create, or read-only.
std::unique_ptr<DatabaseEngine> openSqlite(const QString& path, Database::Mode mode)
{
    int flags = SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI;
    switch (mode) {
    case Database::Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Database::Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Database::Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        // When open fails, SQLite may still return a handle that carries the message; without one,
        // only the generic text for the code is available. The path is added to the message.
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
        // The handle is closed even on failure, and closing a null handle does nothing.
        sqlite3_close(h);
        throw DbError(sqliteMessage(rc, msg + QStringLiteral(", ") + path), rc);
    }
    // From here on, errors read through sqlite3_extended_errcode carry the detailed code.
    sqlite3_extended_result_codes(h, 1);
    // Another connection's write (a second program, a restore's copy) is
    // waited for a while instead of failing at once with "database is locked".
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    // Registered before any SQL runs, so every query prepared later can use these functions.
    registerServerFunctions(h);
    auto engine = std::make_unique<SqliteEngine>(h);
    // A year of documents fits: the stock rebuild then reads from memory.
    engine->exec(QStringLiteral("pragma cache_size=-16384"));
    // Reading the catalogue tells a file that is not a database here rather
    // than at the first query.
    engine->exec(QStringLiteral("select count(*) from sqlite_master"));
    return engine;
}

} // namespace kmenak
