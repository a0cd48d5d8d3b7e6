/*
 * Carries SQL to a database engine, either local SQLite or a server, and turns its failures into
 * Czech messages. Database owns the engine chosen by open() or connect(). It hands out Statements,
 * which wrap the engine's prepared statements, and RowWriters, which let the engine choose how
 * rows are inserted. Transaction starts a real transaction when none is open and a named savepoint
 * inside one, and rolls back on destruction unless committed. DbError classifies SQLite result
 * codes by comparing the whole extended code or only the primary code in its low byte.
 */
#include "data/database.h"

#include "data/engine.h"

#include <sqlite3.h>

#include <atomic>

namespace kmenak {

bool DbError::isUniqueViolation() const
{
    // A taken INTEGER PRIMARY KEY reports the primary-key code.
    return code_ == SQLITE_CONSTRAINT_UNIQUE || code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
}

// Extended codes that have their own wording are matched whole first. Every other code falls back
// to its primary code in the low byte, so SQLITE_CONSTRAINT_CHECK reads as a broken database rule.
// The result is the Czech text followed by " (SQLite: " and the engine's own message.
QString sqliteMessage(int code, const QString& original)
{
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
    // Any constraint failure counts, not only the three worded separately in sqliteMessage, along
    // with a type mismatch or an oversized value.
    const int primary = code_ & 0xff;
    return primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG;
}

bool DbError::isDamagedFile() const
{
    const int primary = code_ & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool DbError::isBusy() const
{
    const int primary = code_ & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool DbError::isDiskFull() const { return (code_ & 0xff) == SQLITE_FULL; }

bool DbError::isIoError() const { return (code_ & 0xff) == SQLITE_IOERR; }

bool DbError::isConnectionLost() const { return code_ == kConnectionLostCode; }

// A DbError built with this code is reported as damaged by isDamagedFile.
int damagedDatabaseCode() { return SQLITE_CORRUPT; }

// ---------------------------------------------------------------- Statement

namespace {

// Thrown through engine() when nothing is open. The calls that use engine_ directly answer 0,
// false or null instead.
[[noreturn]] void notOpen() { throw DbError(QStringLiteral("Databáze není otevřena."), SQLITE_MISUSE); }

} // namespace

Statement::Statement() = default;
Statement::Statement(std::unique_ptr<StatementEngine> engine) : engine_(std::move(engine)) {}
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;
Statement::~Statement() = default;

Statement& Statement::bind(int position, const QVariant& value)
{
    engine_->bind(position, value);
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    // The name is looked up with a leading colon, added when missing, so "id" and ":id" both look
    // up ":id". The engine answers 0 for an unknown name, since SQLite numbers parameters from 1.
    const QByteArray key = (name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name).toUtf8();
    const int position = engine_->parameterIndex(key);
    if (position == 0)
        throw DbError(QStringLiteral("Dotaz nemá parametr %1.").arg(QString::fromUtf8(key)), SQLITE_RANGE);
    return bind(position, value);
}

Statement& Statement::bindAll(const QVariantList& values)
{
    // Values go to positions 1, 2, … in list order.
    for (int i = 0; i < values.size(); ++i)
        engine_->bind(i + 1, values[i]);
    return *this;
}

Statement& Statement::bindInt64(int position, qint64 value)
{
    engine_->bindInt64(position, value);
    return *this;
}

Statement& Statement::bindDouble(int position, double value)
{
    engine_->bindDouble(position, value);
    return *this;
}

Statement& Statement::bindNull(int position)
{
    engine_->bindNull(position);
    return *this;
}

bool Statement::step() { return engine_->step(); }

void Statement::execute()
{
    // Steps until no row is left, discarding any rows, so the statement runs to completion.
    while (engine_->step()) {
    }
}

void Statement::reset() { engine_->reset(); }

int Statement::columnCount() const { return engine_->columnCount(); }

QString Statement::columnName(int column) const { return engine_->columnName(column); }

QString Statement::declaredType(int column) const { return engine_->declaredType(column); }

QVariant Statement::value(int column) const { return engine_->value(column); }

QVariant Statement::value(const QString& name) const
{
    // Looked up by name without regard to case; a missing column throws rather than giving a null
    // value.
    const int i = columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Výsledek dotazu nemá sloupec %1.").arg(name), SQLITE_RANGE);
    return value(i);
}

bool Statement::isNull(int column) const { return engine_->isNull(column); }

qint64 Statement::int64(int column) const { return engine_->int64(column); }

double Statement::real(int column) const { return engine_->real(column); }

int Statement::columnIndex(const QString& name) const
{
    // A linear scan on every call; when names repeat, the first column wins.
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ----------------------------------------------------------------- Database

namespace {

quint64 nextOpeningId()
{
    // Shared by all Database objects and atomic, so each open or connect gets a distinct id,
    // starting at 1.
    static std::atomic<quint64> openings{0};
    return ++openings;
}

} // namespace

Database::Database() = default;

Database::~Database() { close(); }

void Database::open(const QString& path, Mode mode)
{
    // The old engine is released before the new one opens; if opening throws, the Database is left
    // closed.
    close();
    engine_ = openSqlite(path, mode);
    path_ = path;
    openingId_ = nextOpeningId();
}

void Database::connect(const QString& conninfo, ServerPart part)
{
    close();
    engine_ = connectServer(conninfo, part);
    // path_ holds a description of the server built from the connection string.
    path_ = serverDescription(conninfo);
    openingId_ = nextOpeningId();
}

void Database::close() { engine_.reset(); }

// A server engine is one without a SQLite handle.
bool Database::isServer() const { return engine_ && !engine_->sqliteHandle(); }

DatabaseEngine& Database::engine() const
{
    if (!engine_)
        notOpen();
    return *engine_;
}

void Database::exec(const QString& sql) { engine().exec(sql); }

Statement Database::prepare(const QString& sql) { return Statement(engine().prepare(sql)); }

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
    // Only the first column of the first row is read; no row gives a null QVariant.
    return st.step() ? st.value(0) : QVariant();
}

qint64 Database::lastInsertRowId() const { return engine().lastInsertRowId(); }

int Database::changes() const { return engine().changes(); }

// Answers 0 when nothing is open, instead of throwing through engine().
qint64 Database::totalChanges() const { return engine_ ? engine_->totalChanges() : 0; }

qint64 Database::dataVersion() { return engine().dataVersion(); }

bool Database::inTransaction() const { return engine_ && engine_->inTransaction(); }

sqlite3* Database::handle() const { return engine_ ? engine_->sqliteHandle() : nullptr; }

void Database::attach(const QString& file, const QString& alias) { engine().attach(file, alias); }

void Database::detach(const QString& alias) { engine().detach(alias); }

bool Database::isAttached(const QString& alias) { return engine().isAttached(alias); }

void Database::createWorkingTable(const QString& name, const QList<ColumnInfo>& columns)
{
    // The transaction makes creating the table all or nothing: if the engine throws, t's
    // destructor rolls back.
    Transaction t(*this);
    engine().createWorkingTable(name, columns);
    t.commit();
}

// ---------------------------------------------------------------- RowWriter

InsertRowWriter::InsertRowWriter(DatabaseEngine& engine, const QString& table, const QStringList& columns)
    : insert_(engine.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(table, columns.join(QLatin1Char(',')),
                                      QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')))))
{
}

// Binds values by position, runs the insert, then resets the statement so the same prepared insert
// serves the next row. For columns a and b of table t, the constructor built it as insert into t
// (a,b) values (?,?), with the names inserted as given.
void InsertRowWriter::write(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        insert_->bind(i + 1, values[i]);
    while (insert_->step()) {
    }
    insert_->reset();
    // Counts only calls that ran to completion, one per row.
    ++written_;
}

RowWriter::RowWriter(Database& db, const QString& table, const QStringList& columns)
    : engine_(db.engine().rowWriter(table, columns))
{
}

RowWriter::~RowWriter() = default;

void RowWriter::write(const QVariantList& values) { engine_->write(values); }

qint64 RowWriter::finish() { return engine_->finish(); }

// -------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db) : db_(db)
{
    // Outside a transaction a plain begin is used and savepoint_ stays empty, which commit and the
    // destructor read as the outermost level.
    if (!db_.inTransaction()) {
        db_.exec(QStringLiteral("begin"));
        return;
    }
    // Names unique for the connection, so savepoints of any depth pair up.
    static quint64 counter = 0;
    // A function-static counter shared by all connections, giving names such as kmenak_sp1 and
    // kmenak_sp2.
    savepoint_ = QStringLiteral("kmenak_sp%1").arg(++counter);
    db_.exec(QStringLiteral("savepoint ") + savepoint_);
}

Transaction::~Transaction()
{
    // Runs unless commit succeeded and only while the database is still open; the empty or named
    // savepoint tells the engine what to roll back.
    if (open_ && db_.isOpen())
        db_.engine().rollbackQuietly(savepoint_);
}

void Transaction::commit()
{
    db_.exec(savepoint_.isEmpty() ? QStringLiteral("commit") : QStringLiteral("release ") + savepoint_);
    // Cleared only after the statement has succeeded, so a failed commit still rolls back on
    // destruction.
    open_ = false;
}

// ------------------------------------------------------------------ catalogue

bool TableExists(Database& db, const QString& name, const QString& schema)
{
    // The catalogue calls go through engine(), so they throw when no database is open.
    return db.engine().tableExists(name, schema);
}

QList<ColumnInfo> tableColumns(Database& db, const QString& table, const QString& schema)
{
    return db.engine().tableColumns(table, schema);
}

QStringList tableNames(Database& db, const QString& schema) { return db.engine().tableNames(schema); }

// Wraps the name in double quotes and doubles any quote inside it: a"b becomes "a""b".
QString quoteIdentifier(const QString& name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace kmenak
