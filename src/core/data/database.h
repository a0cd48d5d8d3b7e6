#pragma once

#include "base/error.h"

#include <QString>
#include <QVariant>

#include <memory>

struct sqlite3;

namespace kmenak {

class DatabaseEngine;
class RowWriterEngine;
class StatementEngine;

// A database failure; message() is a Czech sentence of what happened and
// what to do, with the engine's own text after it as detail ("… (SQLite: …)",
// "… (PostgreSQL: …)"), and code() the kind of failure as SQLite's extended
// result code, whichever engine reported it.
class DbError : public Error {
public:
    explicit DbError(const QString& message, int code = 0) : Error(message), code_(code) {}
    int code() const { return code_; }
    // A row refused because its key or a unique column is taken.
    bool isUniqueViolation() const;
    // A value or row the database refuses (a constraint, a value its column
    // cannot take), as against a failure of the database itself (a full
    // disk, a damaged file), after which nothing further can be written.
    bool isRefusedData() const;
    // A file that is not a database or a damaged one.
    bool isDamagedFile() const;
    // Another program holds the database; waiting may help.
    bool isBusy() const;
    bool isDiskFull() const;
    bool isIoError() const;
    // The server connection broke; the server has undone the open transaction.
    bool isConnectionLost() const;

private:
    int code_;
};

// The result code of a damaged database, for checks of the engine-neutral
// code that find a file unusable.
int damagedDatabaseCode();

// The message of a DbError for an SQLite result code and SQLite's own text.
QString sqliteMessage(int code, const QString& original);

// The column names of a table in declared order, with their declared types.
struct ColumnInfo {
    QString name;
    QString declaredType;
    bool notNull = false;
    int primaryKey = 0;
};

class Database;

// A prepared statement. Values are bound as parameters, positionally (1-based)
// or by name (":IdFaktura" or "IdFaktura").
class Statement {
public:
    Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    Statement& bind(int position, const QVariant& value);
    Statement& bind(const QString& name, const QVariant& value);
    Statement& bindAll(const QVariantList& values);
    // Typed binds for hot loops.
    Statement& bindInt64(int position, qint64 value);
    Statement& bindDouble(int position, double value);
    Statement& bindNull(int position);

    // Advances to the next row; false when the statement is done.
    bool step();
    // Runs the statement to its end, discarding rows.
    void execute();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString declaredType(int column) const;
    QVariant value(int column) const;
    QVariant value(const QString& name) const;
    // Typed reads for hot loops; an empty cell reads as 0.
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    // Index of a result column by name (case ignored), -1 when absent.
    int columnIndex(const QString& name) const;

private:
    friend class Database;
    explicit Statement(std::unique_ptr<StatementEngine> engine);

    std::unique_ptr<StatementEngine> engine_;
};

// Which part of a server ledger a connection works on: the ledger's own
// tables (schema kmenak), the code lists (schema ciselnik) with the
// ledger's tables behind them and the document screens' working tables as
// temporary tables of the connection, or the whole database for its
// maintenance (the schemas need not exist).
enum class ServerPart { Ledger, CodeLists, Admin };

// One connection, to an SQLite file or to a PostgreSQL server. Every
// statement of the program is written once, in the SQL both engines
// understand; the engine translates placeholders and reads values back
// alike. Opening a file never creates it unless asked to, so a missing
// database is reported instead of silently replaced by an empty one.
class Database {
public:
    enum class Mode { ReadWrite, ReadWriteCreate, ReadOnly };
    // File names in ATTACH may be "file:" URIs (for "?mode=ro").

    Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    // Opens the file and reads its catalogue, so that a file that is not a
    // database is reported here rather than by the first query.
    void open(const QString& path, Mode mode = Mode::ReadWrite);
    // Connects to a server ledger (a libpq connection string or URI); the
    // schemas must exist unless the connection is to create them.
    void connect(const QString& conninfo, ServerPart part);
    void close();
    bool isOpen() const { return engine_ != nullptr; }
    bool isServer() const;
    // The file, or for a server "server host, database name".
    const QString& path() const { return path_; }

    // Runs one or more statements without parameters.
    void exec(const QString& sql);
    Statement prepare(const QString& sql);
    // Runs a statement with positional parameters to its end.
    void execute(const QString& sql, const QVariantList& params = {});
    // First column of the first row, or a null value when there is no row.
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    qint64 lastInsertRowId() const;
    int changes() const;
    // Rows this connection has inserted, changed or deleted since it opened.
    qint64 totalChanges() const;
    // Changes whenever another connection commits to the main database.
    qint64 dataVersion();
    // Unique to this opening among all openings in the process: counters of
    // a closed and reopened connection are not comparable.
    quint64 openingId() const { return openingId_; }
    // Whether a transaction is open on the connection.
    bool inTransaction() const;
    // The SQLite connection, for tests that watch it; null on a server.
    sqlite3* handle() const;

    // Makes another file's tables reachable as alias.Table (SQLite's
    // ATTACH); on a server the alias names its schema, which is there.
    void attach(const QString& file, const QString& alias);
    void detach(const QString& alias);
    bool isAttached(const QString& alias);

    // Makes a working table anew, empty: a table of the file, or on a
    // server a temporary table of this connection (each seat its own).
    void createWorkingTable(const QString& name, const QList<ColumnInfo>& columns);

    DatabaseEngine& engine() const;

private:
    friend class Transaction;
    std::unique_ptr<DatabaseEngine> engine_;
    QString path_;
    quint64 openingId_ = 0;
};

// Everything between construction and commit() happens, or nothing does.
// Transactions nest: an inner one is a savepoint of the outer, so its
// failure undoes only its own work and the outer one decides the rest.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();

private:
    Database& db_;
    QString savepoint_; // empty for the outermost transaction
    bool open_ = true;
};

// Many rows into one table, in the caller's transaction, as fast as the
// engine takes them: one prepared insert per row on SQLite, one COPY on a
// server, whose refusal of a row comes at the latest from finish().
class RowWriter {
public:
    RowWriter(Database& db, const QString& table, const QStringList& columns);
    RowWriter(const RowWriter&) = delete;
    RowWriter& operator=(const RowWriter&) = delete;
    ~RowWriter();
    // The values in the order of the columns.
    void write(const QVariantList& values);
    // Ends the rows; the number written.
    qint64 finish();

private:
    std::unique_ptr<RowWriterEngine> engine_;
};

// True when the database (or the attached schema) has a table or view of that
// name among its own objects; the name is compared without regard to case.
bool TableExists(Database& db, const QString& name, const QString& schema = QStringLiteral("main"));

// The columns of a table in declared order, with their declared types.
QList<ColumnInfo> tableColumns(Database& db, const QString& table, const QString& schema = QStringLiteral("main"));

// Names of the tables and views of the database, in catalogue order.
QStringList tableNames(Database& db, const QString& schema = QStringLiteral("main"));

// "host, databáze name" of a server connection string, for messages and
// the main window; never its password.
QString serverDescription(const QString& conninfo);

// Quotes an identifier taken from the catalogue for use in SQL text.
QString quoteIdentifier(const QString& name);

} // namespace kmenak
