#pragma once

#include "data/database.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>

// What a database engine provides behind Database and Statement; only the
// data layer sees it.
namespace kmenak {

class StatementEngine {
public:
    virtual ~StatementEngine() = default;
    virtual void bind(int position, const QVariant& value) = 0;
    virtual void bindInt64(int position, qint64 value) = 0;
    virtual void bindDouble(int position, double value) = 0;
    virtual void bindNull(int position) = 0;
    // The position of a named parameter (":Name"); 0 when there is none.
    virtual int parameterIndex(const QByteArray& name) const = 0;
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString declaredType(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
    virtual double real(int column) const = 0;
};

class RowWriterEngine {
public:
    virtual ~RowWriterEngine() = default;
    virtual void write(const QVariantList& values) = 0;
    virtual qint64 finish() = 0;
};

// Rows written by a prepared insert, one by one: what every engine can do.
class InsertRowWriter : public RowWriterEngine {
public:
    InsertRowWriter(DatabaseEngine& engine, const QString& table, const QStringList& columns);
    void write(const QVariantList& values) override;
    qint64 finish() override { return written_; }

private:
    std::unique_ptr<StatementEngine> insert_;
    qint64 written_ = 0;
};

class DatabaseEngine {
public:
    virtual ~DatabaseEngine() = default;
    virtual void exec(const QString& sql) = 0;
    virtual std::unique_ptr<StatementEngine> prepare(const QString& sql) = 0;
    virtual qint64 lastInsertRowId() const = 0;
    virtual int changes() const = 0;
    virtual qint64 totalChanges() const = 0;
    virtual qint64 dataVersion() = 0;
    virtual bool inTransaction() const = 0;
    // Undoes the open transaction, or the savepoint when one is named,
    // without throwing: for a transaction that did not get to commit.
    virtual void rollbackQuietly(const QString& savepoint) = 0;
    virtual void attach(const QString& file, const QString& alias) = 0;
    virtual void detach(const QString& alias) = 0;
    virtual bool isAttached(const QString& alias) = 0;
    virtual std::unique_ptr<RowWriterEngine> rowWriter(const QString& table, const QStringList& columns)
    {
        return std::make_unique<InsertRowWriter>(*this, table, columns);
    }
    virtual void createWorkingTable(const QString& name, const QList<ColumnInfo>& columns) = 0;
    virtual bool tableExists(const QString& name, const QString& schema) = 0;
    virtual QList<ColumnInfo> tableColumns(const QString& table, const QString& schema) = 0;
    virtual QStringList tableNames(const QString& schema) = 0;
    virtual sqlite3* sqliteHandle() const { return nullptr; }
    // The libpq connection (PGconn*) of a server engine, for COPY.
    virtual void* serverHandle() const { return nullptr; }
};

// DbError's code for a broken server connection; beyond SQLite's codes.
inline constexpr int kConnectionLostCode = 1 << 20;

// The kind of failure (SQLite's result code, or kConnectionLostCode) of a
// server error's SQLSTATE.
int serverErrorCode(const QByteArray& sqlstate);

// The message of a DbError for a kind of failure and the server's own text.
QString serverMessage(int code, const QString& original);

std::unique_ptr<DatabaseEngine> openSqlite(const QString& path, Database::Mode mode);
std::unique_ptr<DatabaseEngine> connectServer(const QString& conninfo, ServerPart part);

} // namespace kmenak
