#include "data/sqlite.h"

#include <QDate>
#include <QDateTime>

#include <sqlite3.h>

#include <atomic>

namespace kmenak {

namespace {

// How long a connection waits for another's lock before a call fails as busy.
constexpr int kBusyTimeoutMs = 5000;

// Dates are stored as text in this format, which sorts in date order.
QString storedDate(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

QString storedDateTime(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool DbError::isUniqueViolation() const
{
    // A taken INTEGER PRIMARY KEY reports the primary-key code.
    return code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
}

QString sqliteMessage(int code, const QString& original)
{
    // Specific extended constraint codes are matched first, then the rest by their primary code.
    // The result is a Czech sentence followed by "(SQLite: …)" with the original text.
    QString czech;
    switch (code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        czech = QStringLiteral("Záznam s tímto klíčem už v tabulce je.");
        break;
    case SQLITE_CONSTRAINT_NOTNULL:
        czech = QStringLiteral("Záznamu chybí povinná hodnota.");
        break;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        czech = QStringLiteral("Záznam odkazuje na záznam, který neexistuje, nebo na něj odkazují jiné záznamy.");
        break;
    default:
        // The low byte of an extended code is its primary code, so any IOERR variant lands in the
        // IOERR case.
        switch (code & 0xff) {
        case SQLITE_CONSTRAINT:
            czech = QStringLiteral("Záznam porušuje pravidlo databáze.");
            break;
        case SQLITE_MISMATCH:
            czech = QStringLiteral("Hodnota neodpovídá druhu sloupce.");
            break;
        case SQLITE_TOOBIG:
            czech = QStringLiteral("Hodnota je příliš velká.");
            break;
        case SQLITE_FULL:
            czech = QStringLiteral("Na disku není volné místo; uvolněte místo a zkuste to znovu.");
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            czech = QStringLiteral("Databázi právě používá jiný program; zkuste to za chvíli znovu.");
            break;
        case SQLITE_READONLY:
            czech = QStringLiteral("Do databáze nelze zapisovat: soubor nebo disk je jen pro čtení.");
            break;
        case SQLITE_NOTADB:
            czech = QStringLiteral("Soubor není databáze SQLite.");
            break;
        case SQLITE_CORRUPT:
            czech = QStringLiteral("Databáze je poškozená; obnovte ji ze zálohy.");
            break;
        case SQLITE_CANTOPEN:
            czech = QStringLiteral("Databázi nelze otevřít: soubor nebo složka neexistuje nebo k nim chybí přístup.");
            break;
        case SQLITE_IOERR:
            czech = QStringLiteral("Chyba čtení nebo zápisu disku.");
            break;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            czech = QStringLiteral("Přístup k databázi byl odepřen.");
            break;
        default:
            czech = QStringLiteral("Chyba databáze.");
            break;
        }
    }
    return czech + QStringLiteral(" (SQLite: ") + original + QLatin1Char(')');
}

bool DbError::isRefusedData() const
{
    // Constraint, type-mismatch and too-big errors mean the data itself was refused; busy, I/O and
    // similar errors do not count.
    const int primary = code_ & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_)
{
    // The moved-from object holds a null statement, which sqlite3_finalize accepts as a no-op.
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        // The statement already held is finalized before the other's is taken over.
        sqlite3_finalize(stmt_);
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::fail() const
{
    // Reads the connection's latest error, so it must follow the failed call directly. Without an
    // open connection it throws a MISUSE error.
    sqlite3* h = db_ ? db_->handle() : nullptr;
    if (!h)
        throw DbError(QStringLiteral("Databáze není otevřena."), SQLITE_MISUSE);
    const int code = sqlite3_extended_errcode(h);
    throw DbError(sqliteMessage(code, QString::fromUtf8(sqlite3_errmsg(h))), code);
}

Statement& Statement::bind(int position, const QVariant& value)
{
    int rc = SQLITE_OK;
    // A null QVariant binds NULL whatever its type.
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
            // Bool and all integer types are bound as 64-bit integers; true becomes 1.
            rc = sqlite3_bind_int64(stmt_, position, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(stmt_, position, value.toDouble());
            break;
        case QMetaType::QDate: {
            const QByteArray t = storedDate(value.toDate()).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, so the local buffer may go after the
            // call.
            rc = sqlite3_bind_text(stmt_, position, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray t = storedDateTime(value.toDateTime()).toUtf8();
            rc = sqlite3_bind_text(stmt_, position, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = value.toByteArray();
            rc = sqlite3_bind_blob(stmt_, position, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // Any other type is bound as its toString text in UTF-8.
            const QByteArray t = value.toString().toUtf8();
            rc = sqlite3_bind_text(stmt_, position, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
        }
    }
    if (rc != SQLITE_OK)
        fail();
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    // A missing colon is added: "id" is looked up as ":id". Index 0 means no such parameter.
    const QByteArray key = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
    const int position = sqlite3_bind_parameter_index(stmt_, key.constData());
    if (position == 0)
        throw DbError(QStringLiteral("Dotaz nemá parametr %1.").arg(QString::fromUtf8(key)), SQLITE_RANGE);
    return bind(position, value);
}

Statement& Statement::bindAll(const QVariantList& values)
{
    // Values go to positions 1 to n in list order.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

Statement& Statement::bindInt64(int position, qint64 value)
{
    if (sqlite3_bind_int64(stmt_, position, value) != SQLITE_OK)
        fail();
    return *this;
}

Statement& Statement::bindDouble(int position, double value)
{
    if (sqlite3_bind_double(stmt_, position, value) != SQLITE_OK)
        fail();
    return *this;
}

Statement& Statement::bindNull(int position)
{
    if (sqlite3_bind_null(stmt_, position) != SQLITE_OK)
        fail();
    return *this;
}

bool Statement::step()
{
    // True for each row, false at the end; any other result throws through fail.
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail();
}

void Statement::execute()
{
    // Runs the statement to the end, discarding any rows.
    while (step()) {
    }
}

void Statement::reset()
{
    // Clearing the bindings means parameters not bound again are NULL on the next run.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::columnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QString Statement::declaredType(int column) const
{
    // A column that is an expression has no declared type and gives an empty string.
    return QString::fromUtf8(sqlite3_column_decltype(stmt_, column));
}

QVariant Statement::value(int column) const
{
    // Goes by the storage class of the current row's value, not by the declared type. SQL NULL
    // gives an invalid QVariant.
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt_, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt_, column));
    case SQLITE_TEXT:
        // The length is read after the text pointer, as the SQLite API requires, so text with
        // embedded zeros is kept whole.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                                          sqlite3_column_bytes(stmt_, column)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                                   sqlite3_column_bytes(stmt_, column)));
    default:
        return QVariant();
    }
}

QVariant Statement::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Výsledek dotazu nemá sloupec %1.").arg(name), SQLITE_RANGE);
    return value(i);
}

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

qint64 Statement::int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::real(int column) const { return sqlite3_column_double(stmt_, column); }

int Statement::columnIndex(const QString& name) const
{
    // The first column whose name matches case-insensitively; -1 if there is none.
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ----------------------------------------------------------------- Database

Database::~Database() { close(); }

void Database::open(const QString& path, Mode mode)
{
    // Any connection already open is closed first.
    close();
    // FULLMUTEX serializes calls on the handle across threads; URI filenames are accepted.
    int flags = SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI;
    switch (mode) {
    case Mode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Mode::ReadWriteCreate:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    case Mode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    }
    sqlite3* h = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still return a handle holding the message; it is closed either way.
        const QString msg = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(h);
        throw DbError(sqliteMessage(rc, msg + QStringLiteral(", ") + path), rc);
    }
    sqlite3_extended_result_codes(h, 1);
    // Another connection's write (a second program, a restore's copy) is
    // waited for a while instead of failing at once with "database is locked".
    sqlite3_busy_timeout(h, kBusyTimeoutMs);
    db_ = h;
    path_ = path;
    // Atomic, so concurrent opens in different threads get distinct ids.
    static std::atomic<quint64> openings{0};
    openingId_ = ++openings;
    try {
        // A year of documents fits: the stock rebuild then reads from memory.
        exec(QStringLiteral("pragma cache_size=-16384"));
        // Reads the header now, so a file that is not a database fails inside open and leaves
        // nothing open.
        scalar(QStringLiteral("select count(*) from sqlite_master"));
    } catch (...) {
        close();
        throw;
    }
}

void Database::close()
{
    if (db_) {
        // close_v2 defers the real close until every statement is finalized.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::exec(const QString& sql)
{
    if (!db_)
        throw DbError(QStringLiteral("Databáze není otevřena."), SQLITE_MISUSE);
    char* err = nullptr;
    // sqlite3_exec runs every statement in the text in turn.
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db_));
        sqlite3_free(err);
        throw DbError(sqliteMessage(sqlite3_extended_errcode(db_), msg), sqlite3_extended_errcode(db_));
    }
}

Statement Database::prepare(const QString& sql)
{
    if (!db_)
        throw DbError(QStringLiteral("Databáze není otevřena."), SQLITE_MISUSE);
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement of the text is compiled; any text after it is ignored.
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw DbError(sqliteMessage(sqlite3_extended_errcode(db_), QString::fromUtf8(sqlite3_errmsg(db_))),
                      sqlite3_extended_errcode(db_));
    return Statement(this, stmt);
}

void Database::execute(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    st.execute();
}

QVariant Database::scalar(const QString& sql, const QVariantList& params)
{
    Statement st = prepare(sql);
    st.bindAll(params);
    // The first column of the first row, or an invalid QVariant when there is no row.
    return st.step() ? st.value(0) : QVariant();
}

qint64 Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

// Rows changed by the latest statement, while totalChanges counts every change since the open.
int Database::changes() const { return sqlite3_changes(db_); }

qint64 Database::totalChanges() const { return db_ ? sqlite3_total_changes64(db_) : 0; }

qint64 Database::dataVersion() { return scalar(QStringLiteral("pragma data_version")).toLongLong(); }

// With autocommit off, a transaction is open.
bool Database::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

QString Database::errorMessage() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
}

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db)
{
    // With no transaction running, a plain begin opens one; a closed database makes exec throw.
    if (!db_.isOpen() || sqlite3_get_autocommit(db_.handle())) {
        db_.exec(QStringLiteral("begin"));
        return;
    }
    // Names unique for the connection, so savepoints of any depth pair up.
    static quint64 counter = 0;
    // Savepoint names run kmenak_sp1, kmenak_sp2, and so on.
    savepoint_ = QStringLiteral("kmenak_sp%1").arg(++counter);
    db_.exec(QStringLiteral("savepoint ") + savepoint_);
}

Transaction::~Transaction()
{
    // After commit open_ is false and nothing is undone.
    if (!open_ || !db_.isOpen())
        return;
    if (savepoint_.isEmpty()) {
        sqlite3_exec(db_.handle(), "rollback", nullptr, nullptr, nullptr);
        return;
    }
    // The outer transaction may have ended already (a failed statement can
    // roll everything back); then there is nothing of ours left to undo.
    if (sqlite3_get_autocommit(db_.handle()))
        return;
    const QByteArray name = savepoint_.toUtf8();
    // rollback to undoes the changes but keeps the savepoint on the stack, so release must follow.
    sqlite3_exec(db_.handle(), ("rollback to " + name + "; release " + name).constData(), nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    // open_ changes only after the exec succeeds, so a failed commit still leaves the destructor
    // to roll back. A release merges the changes into the outer transaction, which commits them
    // later.
    db_.exec(savepoint_.isEmpty() ? QStringLiteral("commit") : QStringLiteral("release ") + savepoint_);
    open_ = false;
}

// ------------------------------------------------------------------ catalogue

bool TableExists(Database& db, const QString& name, const QString& schema)
{
    // Matches tables and views in the given schema, ignoring case.
    return db.scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(schema)
                         + QStringLiteral(".sqlite_master where type in ('table','view') and lower(name)=lower(?)"),
                     {name})
               .toInt()
        > 0;
}

QList<ColumnInfo> tableColumns(Database& db, const QString& table, const QString& schema)
{
    QList<ColumnInfo> columns;
    // notnull becomes a bool, and pk the column's 1-based place in the primary key, or 0.
    Statement st = db.prepare(QStringLiteral("select name, type, \"notnull\", pk from pragma_table_info(?, ?)"));
    st.bind(1, table).bind(2, schema);
    while (st.step())
        columns.append({st.value(0).toString(), st.value(1).toString(), st.value(2).toInt() != 0,
                        st.value(3).toInt()});
    return columns;
}

QStringList tableNames(Database& db, const QString& schema)
{
    QStringList names;
    // The escape makes the underscore literal, so only names beginning with sqlite_ are left out;
    // the rest keep the catalogue's rowid order.
    Statement st = db.prepare(QStringLiteral("select name from ") + quoteIdentifier(schema)
                              + QStringLiteral(".sqlite_master where type in ('table','view') "
                                               "and name not like 'sqlite\\_%' escape '\\' order by rowid"));
    while (st.step())
        names.append(st.value(0).toString());
    return names;
}

QString quoteIdentifier(const QString& name)
{
    QString q = name;
    // Inner double quotes are doubled: my"t becomes "my""t".
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace kmenak
