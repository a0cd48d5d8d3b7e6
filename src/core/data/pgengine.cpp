#include "data/engine.h"
#include "data/serverschema.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>

namespace kmenak {

namespace {

// Type OIDs of the values the ledger's columns and expressions produce.
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
// numeric is what the server's sum() gives over bigint columns; value() turns whole numerics back
// into integers.
constexpr Oid kNumeric = 1700;

// Prepared statements kept per connection; beyond this many the oldest go.
constexpr int kPreparedKept = 400;

// SQLSTATE classes onto the kinds of failure the program tells apart.
} // namespace

// Specific states are tested before the class they belong to, so the order of these tests matters.
// For example, "23505" gives SQLITE_CONSTRAINT_UNIQUE, while "23514" only matches the class-23
// test and gives plain SQLITE_CONSTRAINT. An empty state, which fail() passes when it has no
// result, falls through to SQLITE_ERROR.
int serverErrorCode(const QByteArray& state)
{
    if (state == "23505")
        return SQLITE_CONSTRAINT_UNIQUE;
    if (state == "23502")
        return SQLITE_CONSTRAINT_NOTNULL;
    if (state == "23503")
        return SQLITE_CONSTRAINT_FOREIGNKEY;
    if (state.startsWith("23"))
        return SQLITE_CONSTRAINT;
    if (state == "22001" || state == "22003" || state == "54000")
        return SQLITE_TOOBIG;
    if (state.startsWith("22"))
        return SQLITE_MISMATCH;
    if (state == "53100")
        return SQLITE_FULL;
    // Class 08 and the shutdown or not-yet-accepting states all mean the session is gone, so they
    // share the code ensureConnected reacts to.
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return kConnectionLostCode;
    if (state.startsWith("28"))
        return SQLITE_AUTH;
    if (state == "42501")
        return SQLITE_PERM;
    // Deadlock, serialization failure and lock-not-available are reported as SQLITE_BUSY, the code
    // a locked SQLite file gives.
    if (state == "40P01" || state == "40001" || state == "55P03")
        return SQLITE_BUSY;
    if (state == "25006")
        return SQLITE_READONLY;
    return SQLITE_ERROR;
}

namespace {

// libpq messages may run over several lines (DETAIL, HINT); only the first line is kept, trimmed.
QString firstLine(const char* text)
{
    return QString::fromUtf8(text).section(QLatin1Char('\n'), 0, 0).trimmed();
}

// A libpq connection string or URI read into its keywords; null when libpq
// cannot read it.
QHash<QString, QString> conninfoOptions(const QString& conninfo)
{
    QHash<QString, QString> options;
    char* err = nullptr;
    PQconninfoOption* parsed = PQconninfoParse(conninfo.toUtf8().constData(), &err);
    if (!parsed) {
        // The parse error text is freed here. The caller only sees an empty hash, which
        // connectServer takes as an unreadable string.
        PQfreemem(err);
        return options;
    }
    // The parsed array ends at a null keyword and lists every keyword libpq knows; only those
    // given a value are kept.
    for (PQconninfoOption* o = parsed; o->keyword; ++o)
        if (o->val)
            options.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    PQconninfoFree(parsed);
    return options;
}

// ---------------------------------------------------------------- the SQL

// A statement of the shared SQL as the server takes it: "?" and ":Name"
// numbered "$1", "$2" …, quoted identifiers folded like unquoted ones (the
// server's tables are made with unquoted names), the aliases of attached
// files replaced by their schemas. The identifiers as written are kept, so
// that result columns come back in the case the statement names them.
struct ServerSql {
    QByteArray text;
    // The count of distinct "$n" positions. A ":Name" used twice reuses its position, so this can
    // be lower than the number of placeholders.
    int parameters = 0;
    QHash<QByteArray, int> names; // ":Name" → position
    // A name written in several spellings keeps the last one, because insert overwrites.
    QHash<QString, QString> spelled; // lower case → as written
    // Unlike spelled, the first spelling found as a result's name wins.
    QHash<QString, QString> named; // the same for the names given to results
    bool selectsRowid = false; // rowid named before the first "from"
    bool pragma = false;
};

// Bytes with the high bit set are parts of UTF-8 sequences, so non-ASCII letters count as
// identifier characters.
bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || (c & 0x80); }

bool identifierPart(char c) { return identifierStart(c) || std::isdigit(static_cast<unsigned char>(c)); }

ServerSql translate(const QString& sql, const QHash<QString, QString>& aliases)
{
    ServerSql out;
    const QByteArray in = sql.toUtf8();
    const qsizetype n = in.size();
    QByteArray& t = out.text;
    t.reserve(n + 16);
    qsizetype i = 0;
    QString previousWord;
    bool statementStart = true;
    bool pastFrom = false;
    while (i < n) {
        const char c = in[i];
        if (statementStart && identifierStart(c)
            && in.mid(i, 6).compare("pragma", Qt::CaseInsensitive) == 0 && (i + 6 >= n || !identifierPart(in[i + 6]))) {
            // SQLite's settings mean nothing to the server: each PRAGMA of a
            // script goes, the statements around it stay.
            const qsizetype end = in.indexOf(';', i);
            i = end < 0 ? n : end + 1;
            continue;
        }
        const bool comment = c == '-' && i + 1 < n && in[i + 1] == '-';
        if (!comment && !std::isspace(static_cast<unsigned char>(c)))
            statementStart = c == ';';
        // A doubled quote ('') stays inside the literal. An unterminated literal is copied to the
        // end, and i then passes n, which ends the loop.
        if (c == '\'') { // a string literal, copied as it is
            qsizetype j = i + 1;
            while (j < n) {
                if (in[j] == '\'') {
                    if (j + 1 < n && in[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            t.append(in.mid(i, j + 1 - i));
            i = j + 1;
        } else if (c == '-' && i + 1 < n && in[i + 1] == '-') {
            // The comment is dropped up to its newline; the newline itself is copied by the last
            // branch, so the statements stay apart.
            const qsizetype j = in.indexOf('\n', i);
            i = j < 0 ? n : j;
        } else if (c == '"') {
            const qsizetype j = in.indexOf('"', i + 1);
            const QByteArray name = in.mid(i + 1, (j < 0 ? n : j) - i - 1);
            out.spelled.insert(QString::fromUtf8(name).toLower(), QString::fromUtf8(name));
            t.append('"').append(QString::fromUtf8(name).toLower().toUtf8()).append('"');
            i = j < 0 ? n : j + 1;
        } else if (c == '?') {
            t.append('$').append(QByteArray::number(++out.parameters));
            ++i;
        } else if (c == ':' && i + 1 < n && identifierStart(in[i + 1]) && (i == 0 || in[i - 1] != ':')) {
            qsizetype j = i + 1;
            while (j < n && identifierPart(in[j]))
                ++j;
            const QByteArray name = in.mid(i, j - i);
            // A missing name yields 0, and positions start at 1, so 0 means a name not yet seen.
            int position = out.names.value(name);
            if (position == 0) {
                position = ++out.parameters;
                out.names.insert(name, position);
            }
            t.append('$').append(QByteArray::number(position));
            i = j;
        } else if (identifierStart(c)) {
            qsizetype j = i + 1;
            while (j < n && identifierPart(in[j]))
                ++j;
            const QString word = QString::fromUtf8(in.mid(i, j - i));
            const QString lower = word.toLower();
            out.spelled.insert(lower, word);
            // A result's name: after "as", or last before a comma or "from";
            // the select list comes first.
            qsizetype k = j;
            while (k < n && std::isspace(static_cast<unsigned char>(in[k])))
                ++k;
            const bool beforeFrom = in.mid(k, 4).toLower() == "from" && (k + 4 >= n || !identifierPart(in[k + 4]));
            if ((previousWord == QLatin1String("as") || (k < n && in[k] == ',') || beforeFrom) && !out.named.contains(lower))
                out.named.insert(lower, word);
            if (lower == QLatin1String("from"))
                pastFrom = true;
            else if (lower == QLatin1String("rowid") && !pastFrom)
                out.selectsRowid = true;
            previousWord = lower;
            // An alias is replaced only before a dot. "kmenakcis.Druh" becomes "ciselnik.Druh",
            // while a lone word "main" stays as it is.
            const auto alias = aliases.constFind(lower);
            if (alias != aliases.constEnd() && j < n && in[j] == '.')
                t.append(alias->toUtf8());
            else
                t.append(in.mid(i, j - i));
            i = j;
        } else {
            t.append(c);
            ++i;
        }
    }
    out.pragma = t.trimmed().isEmpty();
    return out;
}

// Declared ahead because PgStatement and CopyRowWriter hold a PgEngine reference and are defined
// before it.
class PgEngine;

// A floating-point cell; the server writes the values that are no numbers
// as Infinity, -Infinity and NaN.
double serverDouble(const QByteArray& text)
{
    if (text == "Infinity")
        return std::numeric_limits<double>::infinity();
    if (text == "-Infinity")
        return -std::numeric_limits<double>::infinity();
    if (text == "NaN")
        return std::numeric_limits<double>::quiet_NaN();
    return text.toDouble();
}

// ---------------------------------------------------------------- Statement

class PgStatement : public StatementEngine {
public:
    PgStatement(PgEngine& engine, QByteArray name, const ServerSql& sql, std::shared_ptr<PGresult> description);
    ~PgStatement() override;

    void bind(int position, const QVariant& value) override;
    // Parameters travel as text; the server parses each one by the type it inferred when the
    // statement was prepared.
    void bindInt64(int position, qint64 value) override { param(position) = QByteArray::number(value); }
    void bindDouble(int position, double value) override { param(position) = doubleText(value); }
    void bindNull(int position) override
    {
        // param() marks the position as bound, so the null flag must be set after it, not before.
        param(position).clear();
        nulls_[position - 1] = true;
    }
    // The key includes the colon (":Name"); an unknown name gives 0.
    int parameterIndex(const QByteArray& name) const override { return names_.value(name); }
    bool step() override;
    void reset() override;
    // The hidden rowid is not counted unless the statement names it.
    int columnCount() const override { return int(visible_.size()); }
    QString columnName(int column) const override { return columnNames_.value(column); }
    QString declaredType(int column) const override;
    QVariant value(int column) const override;
    bool isNull(int column) const override;
    qint64 int64(int column) const override;
    double real(int column) const override;

private:
    // 17 significant digits make a double read back exactly; NaN is spelled the way the server
    // expects.
    static QByteArray doubleText(double v)
    {
        if (std::isnan(v))
            return QByteArrayLiteral("NaN");
        return QByteArray::number(v, 'g', 17);
    }
    QByteArray& param(int position);
    const char* cell(int column) const;
    // Visible column numbers are mapped onto the server's field numbers, which still count the
    // hidden rowid.
    Oid type(int column) const { return PQftype(description_, visible_[column]); }

    PgEngine& engine_;
    QByteArray name_;
    // Ownership is shared with the engine's cache, so the description stays valid after
    // forgetOldest or a cleared cache drops the cache's entry.
    std::shared_ptr<PGresult> keep_;
    PGresult* description_;
    // A statement that translated to nothing: step returns no rows and never reaches the server.
    bool pragma_;
    // The connection generation at creation; step refuses to run once a reconnect has changed it.
    quint64 generation_;
    QHash<QByteArray, int> names_;
    std::vector<int> visible_; // result columns shown; the hidden rowid is not
    QStringList columnNames_;
    // Text of each bound parameter, with a matching null flag in nulls_, both by position minus
    // one.
    std::vector<QByteArray> params_;
    std::vector<bool> nulls_;
    // Owned result of the last execution, cleared on reset and in the destructor.
    PGresult* result_ = nullptr;
    int row_ = -1;
    // False until step has executed the statement; reset makes it false again.
    bool ran_ = false;
};

// ---------------------------------------------------------------- COPY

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
    else if (v.typeId() == QMetaType::Bool)
        text = v.toBool() ? "1" : "0";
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

// Rows sent by COPY in blocks; the server checks them as they come and
// answers for all at the end.
class CopyRowWriter : public RowWriterEngine {
public:
    CopyRowWriter(PgEngine& engine, const QByteArray& copy);
    ~CopyRowWriter() override;
    void write(const QVariantList& values) override;
    qint64 finish() override;

private:
    void send();

    PgEngine& engine_;
    QByteArray buffer_;
    qint64 written_ = 0;
    // True while the connection is in COPY mode, which the destructor must leave, or the
    // connection could run nothing else.
    bool open_ = true;
};

// ---------------------------------------------------------------- Engine

class PgEngine : public DatabaseEngine {
public:
    // Aliases map the names callers attach to the fixed schemas; "main" is the schema of this
    // connection's part.
    PgEngine(PGconn* conn, QString conninfo, ServerPart part) : conn_(conn), conninfo_(std::move(conninfo)), part_(part)
    {
        aliases_.insert(QStringLiteral("kmenak"), QStringLiteral("kmenak"));
        aliases_.insert(QStringLiteral("kmenakcis"), QStringLiteral("ciselnik"));
        aliases_.insert(QStringLiteral("main"), mainSchema());
    }
    // Statements and writers hold a reference to the engine, so they must not outlive it.
    ~PgEngine() override { PQfinish(conn_); }

    // This runs after connecting and again after each reset, because session settings and
    // temporary tables die with the session. Admin returns before the schema check, so it can
    // connect to a server that lacks them. datestyle=ISO makes dates come back as yyyy-MM-dd.
    void setUp()
    {
        // Reals in their shortest exact form, dates as ISO text.
        const qint64 schemas = scalarInt(QStringLiteral(
            "set client_min_messages=warning; set datestyle=ISO; set extra_float_digits=1; "
            "select count(*) from pg_namespace where nspname in ('kmenak','ciselnik')"));
        if (part_ == ServerPart::Admin)
            return;
        if (schemas < 2)
            throw DbError(QStringLiteral("Na serveru %1 není evidence dříví programu: chybí její schémata. "
                                         "Založte ji příkazem kmenak-cli --server … server init.")
                              .arg(serverDescription(conninfo_)),
                          SQLITE_CANTOPEN);
        // For code lists, each working table gets an empty per-session temporary copy. The server
        // searches the temporary schema before search_path, so unqualified names find these
        // copies.
        if (part_ == ServerPart::Ledger) {
            exec(QStringLiteral("set search_path=kmenak"));
        } else {
            QString sql = QStringLiteral("set search_path=ciselnik, kmenak");
            for (const QString& table : serverWorkingTables())
                sql += QStringLiteral("; create temporary table %1 (like ciselnik.%1 including all)").arg(table);
            exec(sql);
        }
    }

    QString mainSchema() const { return part_ == ServerPart::CodeLists ? QStringLiteral("ciselnik") : QStringLiteral("kmenak"); }

    // Never returns. A dropped link sets lost_, so the next ensureConnected resets the connection.
    // Otherwise the SQLSTATE picks the code; with no result the state is empty and the code is
    // SQLITE_ERROR.
    [[noreturn]] void fail(const PGresult* res = nullptr)
    {
        if (PQstatus(conn_) != CONNECTION_OK) {
            lost_ = true;
            throw DbError(QStringLiteral("Spojení se serverem %1 se přerušilo; rozpracovaná změna nebyla uložena "
                                         "a při další akci se program připojí znovu. (PostgreSQL: %2)")
                              .arg(serverDescription(conninfo_), firstLine(PQerrorMessage(conn_))),
                          kConnectionLostCode);
        }
        const QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
        const QString text = firstLine(res ? PQresultErrorMessage(res) : PQerrorMessage(conn_));
        const int code = serverErrorCode(state);
        throw DbError(serverMessage(code, text), code);
    }

    // A broken connection is made again before the next statement; what was
    // prepared on it is prepared again.
    void ensureConnected()
    {
        if (!lost_ && PQstatus(conn_) == CONNECTION_OK)
            return;
        // PQreset reconnects with the same parameters and blocks until it succeeds or fails.
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            fail();
        lost_ = false;
        // Bumping the generation makes every PgStatement made earlier refuse to run, since its
        // server-side name died with the old session.
        ++generation_;
        prepared_.clear();
        preparedOrder_.clear();
        setUp();
    }

    // The caller owns and must PQclear the result. For a script of several statements, PQexec
    // returns only the last one's result.
    PGresult* run(const QByteArray& sql)
    {
        PGresult* res = PQexec(conn_, sql.constData());
        const ExecStatusType s = PQresultStatus(res);
        // Text without a statement does nothing, as on SQLite.
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK && s != PGRES_EMPTY_QUERY) {
            struct Guard {
                PGresult* r;
                ~Guard() { PQclear(r); }
            } guard{res};
            fail(res);
        }
        return res;
    }

    void exec(const QString& sql) override
    {
        ensureConnected();
        const ServerSql s = translate(sql, aliases_);
        if (s.pragma)
            return;
        PGresult* res = run(s.text);
        noteChanges(res);
        PQclear(res);
    }

    // Gives 0 for no rows or a NULL first cell. It does not call ensureConnected, so setUp can use
    // it in the middle of a reconnect.
    qint64 scalarInt(const QString& sql)
    {
        PGresult* res = run(translate(sql, aliases_).text);
        const qint64 v = PQntuples(res) > 0 && !PQgetisnull(res, 0, 0) ? QByteArray(PQgetvalue(res, 0, 0)).toLongLong() : 0;
        PQclear(res);
        return v;
    }

    // The cache key is the translated text, so two spellings that translate alike share one server
    // statement. PQprepare gets no parameter types; the server infers them.
    std::unique_ptr<StatementEngine> prepare(const QString& sql) override
    {
        ensureConnected();
        const ServerSql s = translate(sql, aliases_);
        if (s.pragma)
            return std::make_unique<PgStatement>(*this, QByteArray(), s, std::shared_ptr<PGresult>());
        auto found = prepared_.constFind(s.text);
        if (found == prepared_.constEnd()) {
            // Names k1, k2 … only grow, even after the maps are cleared. The server still holds
            // the earlier statements, so a reused name would clash.
            const QByteArray name = "k" + QByteArray::number(++preparedCount_);
            PGresult* description = nullptr;
            PGresult* res = PQprepare(conn_, name.constData(), s.text.constData(), 0, nullptr);
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                const QByteArray state(PQresultErrorField(res, PG_DIAG_SQLSTATE));
                const QString text = firstLine(PQresultErrorMessage(res));
                PQclear(res);
                // Checked after the error is read: a dropped link is reported as a lost connection
                // rather than as the statement's fault.
                if (PQstatus(conn_) != CONNECTION_OK)
                    fail();
                const int code = serverErrorCode(state);
                // The original SQL is added to the message to show which statement the server
                // refused.
                throw DbError(serverMessage(code, text + QStringLiteral(" — ") + sql.simplified()), code);
            }
            PQclear(res);
            // The description gives the parameter count and the result columns that PgStatement
            // needs.
            description = PQdescribePrepared(conn_, name.constData());
            if (PQresultStatus(description) != PGRES_COMMAND_OK) {
                PQclear(description);
                fail();
            }
            // Eviction follows first preparation, not last use. With 400 kept, the 401st distinct
            // text deallocates the first one, even if it was used just before.
            if (preparedOrder_.size() >= kPreparedKept)
                forgetOldest();
            found = prepared_.insert(s.text, {name, std::shared_ptr<PGresult>(description, PQclear)});
            preparedOrder_.push_back(s.text);
        }
        return std::make_unique<PgStatement>(*this, found->name, s, found->description);
    }

    void forgetOldest()
    {
        const QByteArray text = preparedOrder_.front();
        preparedOrder_.pop_front();
        const QByteArray name = prepared_.take(text).name;
        PQclear(PQexec(conn_, ("deallocate " + name).constData()));
    }

    // PQcmdTuples is empty for commands without a count, which gives 0. A "SELECT 3" sets changes
    // to 3 but leaves the total alone; "INSERT 0 5" adds 5 to both.
    void noteChanges(PGresult* res)
    {
        const char* tuples = PQcmdTuples(res);
        changes_ = tuples && *tuples ? QByteArray(tuples).toInt() : 0;
        const QByteArray status(PQcmdStatus(res));
        if (status.startsWith("INSERT") || status.startsWith("UPDATE") || status.startsWith("DELETE"))
            totalChanges_ += changes_;
    }

    qint64 lastInsertRowId() const override
    {
        // The last value a sequence of this session gave: the hidden rowid
        // of the row this connection inserted last. Before any insert the
        // server refuses; a savepoint keeps that from ending a transaction.
        const bool guarded = PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        // Inside a transaction a failing statement would abort it, so lastval runs under a
        // savepoint. Outside one, a failure just gives 0.
        if (guarded)
            PQclear(PQexec(conn_, "savepoint kmenak_lastval"));
        PGresult* res = PQexec(conn_, "select pg_catalog.lastval()");
        const bool ok = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
        const qint64 id = ok ? QByteArray(PQgetvalue(res, 0, 0)).toLongLong() : 0;
        PQclear(res);
        if (guarded)
            PQclear(PQexec(conn_, ok ? "release kmenak_lastval"
                                     : "rollback to kmenak_lastval; release kmenak_lastval"));
        return id;
    }
    int changes() const override { return changes_; }
    qint64 totalChanges() const override { return totalChanges_; }
    // A fresh sequence has last_value 1 and is_called false, which gives 1. After the first
    // nextval it has 1 and true, which gives 2; each later nextval adds one.
    qint64 dataVersion() override
    {
        // The ledger's change counter (see serverschema.h).
        return scalarInt(QStringLiteral("select last_value + cast(is_called as integer) from kmenak.zmeny"));
    }
    // Any state but idle counts, including a transaction already in error.
    bool inTransaction() const override { return PQtransactionStatus(conn_) != PQTRANS_IDLE; }
    // Errors are ignored. With a savepoint name, only the work since it is undone and the
    // savepoint is released, so the outer transaction goes on.
    void rollbackQuietly(const QString& savepoint) override
    {
        if (PQstatus(conn_) != CONNECTION_OK || PQtransactionStatus(conn_) == PQTRANS_IDLE)
            return;
        const QByteArray sql = savepoint.isEmpty()
            ? QByteArrayLiteral("rollback")
            : ("rollback to savepoint " + savepoint.toUtf8() + "; release savepoint " + savepoint.toUtf8());
        PQclear(PQexec(conn_, sql.constData()));
    }

    // The schemas are always there; attaching only marks the alias as in
    // use, so that the callers' attach, detach and check go as on a file.
    void attach(const QString&, const QString& alias) override
    {
        // The path is ignored; only a known alias (case ignored) can be attached. attached_ keeps
        // the alias as given.
        if (!aliases_.contains(alias.toLower()))
            throw DbError(QStringLiteral("Soubor %1 nelze na serveru připojit.").arg(alias), SQLITE_ERROR);
        if (attached_.contains(alias))
            throw DbError(QStringLiteral("Databáze %1 už je připojena.").arg(alias), SQLITE_ERROR);
        attached_.insert(alias);
    }
    void detach(const QString& alias) override
    {
        if (!attached_.remove(alias))
            throw DbError(QStringLiteral("Databáze %1 není připojena.").arg(alias), SQLITE_ERROR);
    }
    bool isAttached(const QString& alias) override { return attached_.contains(alias); }

    // The schemas a name of the SQLite layout stands for: "main" is the
    // connection's own schema with its temporary tables before it.
    QString schemaCondition(const QString& schema) const
    {
        const QString lower = schema.toLower();
        if (lower == QLatin1String("temp"))
            return QStringLiteral("n.oid = pg_my_temp_schema()");
        if (lower == QLatin1String("main") && part_ == ServerPart::CodeLists)
            return QStringLiteral("(n.oid = pg_my_temp_schema() or n.nspname = 'ciselnik')");
        return QStringLiteral("n.nspname = '%1'").arg(aliases_.value(lower, lower).remove(QLatin1Char('\'')));
    }

    std::unique_ptr<RowWriterEngine> rowWriter(const QString& table, const QStringList& columns) override
    {
        ensureConnected();
        // The table and column names go through translate, so aliases resolve and quoted names
        // fold as in other statements.
        return std::make_unique<CopyRowWriter>(
            *this, translate(QStringLiteral("copy %1 (%2) from stdin").arg(table, columns.join(QLatin1Char(','))), aliases_)
                       .text);
    }

    // The temporary table is made again from the columns. The comments written with it carry the
    // SQLite spelling, which columnSpelling reads back.
    void createWorkingTable(const QString& name, const QList<ColumnInfo>& columns) override
    {
        QStringList statements{QStringLiteral("drop table if exists pg_temp.") + quoteIdentifier(name)};
        statements.append(QStringLiteral("create temporary table %1 (%2)")
                              .arg(quoteIdentifier(name), serverColumnDefinitions(columns).join(QStringLiteral(", "))));
        statements += serverColumnComments(QStringLiteral("pg_temp.") + quoteIdentifier(name), name, columns);
        for (const QString& s : statements)
            exec(s);
        // What was prepared knows the table that went; it is prepared
        // again (the server frees the old ones with the connection).
        columnComments_.clear();
        prepared_.clear();
        preparedOrder_.clear();
    }

    bool tableExists(const QString& name, const QString& schema) override
    {
        // relkind r, v and p are tables, views and partitioned tables. The name compares lowered,
        // so case is ignored as on SQLite.
        auto st = prepare(QStringLiteral("select count(*) from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                         "where c.relkind in ('r','v','p') and c.relname = lower(cast(? as text)) and ")
                          + schemaCondition(schema));
        st->bind(1, name);
        return st->step() && st->int64(0) > 0;
    }

    // The key column gives a column's 1-based place in the primary key, or 0 outside it. The
    // subquery picks one table; the descending order puts the temporary schema's table first.
    QList<ColumnInfo> tableColumns(const QString& table, const QString& schema) override
    {
        // The temporary table first, as unqualified names find it first.
        auto st = prepare(QStringLiteral(
            "select a.attname, col_description(a.attrelid, a.attnum), a.attnotnull, "
            "coalesce((select array_position(cast(i.indkey as int2[]), a.attnum) from pg_index i "
            "where i.indrelid = c.oid and i.indisprimary), 0) "
            "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
            "join pg_attribute a on a.attrelid = c.oid "
            "where c.relname = lower(cast(? as text)) and a.attnum > 0 and not a.attisdropped "
            "and a.attname <> 'rowid' and c.oid = (select c2.oid from pg_class c2 join pg_namespace n on n.oid = c2.relnamespace "
            "where c2.relname = lower(cast(? as text)) and ")
            + schemaCondition(schema)
            + QStringLiteral(" order by n.oid = pg_my_temp_schema() desc limit 1) order by a.attnum"));
        st->bind(1, table);
        st->bind(2, table);
        QList<ColumnInfo> columns;
        while (st->step()) {
            // Spelling is read from the column comment: "Mnozstvi REAL" gives Mnozstvi and REAL,
            // while no comment gives the folded name and an empty type.
            const ColumnSpelling c = columnSpelling(st->value(1).toString(), st->value(0).toString());
            columns.append({c.name, c.declaredType, st->int64(2) != 0, int(st->int64(3))});
        }
        return columns;
    }

    // A table's comment, when it has one, gives its name as the SQLite layout spells it. Sorting
    // by oid keeps the order the same from call to call.
    QStringList tableNames(const QString& schema) override
    {
        auto st = prepare(QStringLiteral("select c.relname, obj_description(c.oid, 'pg_class') from pg_class c "
                                         "join pg_namespace n on n.oid = c.relnamespace "
                                         "where c.relkind in ('r','v','p') and ")
                          + schemaCondition(schema) + QStringLiteral(" order by c.oid"));
        QStringList names;
        while (st->step())
            names.append(st->isNull(1) ? st->value(0).toString() : st->value(1).toString());
        return names;
    }

    // The name and declared type of a table's column as the SQLite layout
    // has them, from the comment the server schema gives every column.
    struct ColumnSpelling {
        QString name;
        QString declaredType;
    };
    static ColumnSpelling columnSpelling(const QString& comment, const QString& folded)
    {
        // The split is at the first blank only, so "Cena DOUBLE PRECISION" gives Cena and "DOUBLE
        // PRECISION". A comment without a blank is all declared type.
        const qsizetype space = comment.indexOf(QLatin1Char(' '));
        if (comment.isEmpty() || space < 0)
            return {folded, comment};
        return {comment.left(space), comment.mid(space + 1)};
    }
    // Read for a whole table at its first column asked for.
    ColumnSpelling resultColumn(Oid table, int column)
    {
        // The table OID sits above 16 bits and the column number below. Table 16384, column 3
        // gives (16384 << 16) | 3.
        const quint64 key = (quint64(table) << 16) | quint64(column);
        auto found = columnComments_.constFind(key);
        if (found != columnComments_.constEnd())
            return *found;
        const QByteArray sql = "select a.attnum, a.attname, col_description(a.attrelid, a.attnum) from pg_attribute a "
                               "where a.attnum > 0 and a.attrelid = " + QByteArray::number(table);
        PGresult* res = PQexec(conn_, sql.constData());
        // A failed query caches nothing and yields an empty spelling; the next call asks again. A
        // NULL comment reads as an empty string, which keeps the folded name.
        if (PQresultStatus(res) == PGRES_TUPLES_OK)
            for (int r = 0; r < PQntuples(res); ++r)
                columnComments_.insert((quint64(table) << 16) | QByteArray(PQgetvalue(res, r, 0)).toULongLong(),
                                       columnSpelling(QString::fromUtf8(PQgetvalue(res, r, 2)),
                                                      QString::fromUtf8(PQgetvalue(res, r, 1))));
        PQclear(res);
        return columnComments_.value(key);
    }

    PGconn* conn() const { return conn_; }
    void* serverHandle() const override { return conn_; }
    quint64 generation() const { return generation_; }

private:
    PGconn* conn_;
    QString conninfo_;
    ServerPart part_;
    QHash<QString, QString> aliases_;
    // Starts with "main", which SQLite's database list always holds.
    QSet<QString> attached_{QStringLiteral("main")}; // by the name given, as SQLite's list has them
    struct Prepared {
        QByteArray name;
        std::shared_ptr<PGresult> description; // parameters and result columns
    };
    QHash<QByteArray, Prepared> prepared_; // by the server's text
    // Translated texts in the order they were first prepared; the front is the next to go.
    std::deque<QByteArray> preparedOrder_;
    QHash<quint64, ColumnSpelling> columnComments_;
    quint64 preparedCount_ = 0;
    quint64 generation_ = 0;
    int changes_ = 0;
    qint64 totalChanges_ = 0;
    // Set by fail() when the link broke; ensureConnected then resets the connection before the
    // next statement.
    bool lost_ = false;

    friend class PgStatement;
};

// ---------------------------------------------------------------- COPY

CopyRowWriter::CopyRowWriter(PgEngine& engine, const QByteArray& copy) : engine_(engine)
{
    // On success the server answers COPY_IN and the connection stays in copy mode until
    // PQputCopyEnd.
    PGresult* res = PQexec(engine_.conn(), copy.constData());
    if (PQresultStatus(res) != PGRES_COPY_IN) {
        struct Guard {
            PGresult* r;
            ~Guard() { PQclear(r); }
        } guard{res};
        open_ = false;
        engine_.fail(res);
    }
    PQclear(res);
}

CopyRowWriter::~CopyRowWriter()
{
    // Not finished: an error on the way; the server drops what came.
    if (open_) {
        // An error text makes the server fail the COPY, so none of the sent rows are kept.
        // Draining the results returns the connection to idle.
        PQputCopyEnd(engine_.conn(), "abandoned");
        while (PGresult* res = PQgetResult(engine_.conn()))
            PQclear(res);
    }
}

void CopyRowWriter::send()
{
    // PQputCopyData returns 1 when the data is queued; any other value is treated as a failure of
    // the link.
    if (!buffer_.isEmpty() && PQputCopyData(engine_.conn(), buffer_.constData(), int(buffer_.size())) != 1) {
        open_ = false;
        engine_.fail();
    }
    buffer_.clear();
}

void CopyRowWriter::write(const QVariantList& values)
{
    for (qsizetype c = 0; c < values.size(); ++c) {
        if (c > 0)
            buffer_.append('\t');
        appendCopyValue(buffer_, values[c]);
    }
    buffer_.append('\n');
    ++written_;
    // Rows go out once more than 64 KiB has gathered; 100-byte lines are sent about every 656
    // rows.
    if (buffer_.size() > (1 << 16))
        send();
}

// The server's verdict on all the rows, such as a broken key or a bad value, only arrives after
// PQputCopyEnd. The first failing result is kept; every result is drained before throwing, so the
// connection ends idle.
qint64 CopyRowWriter::finish()
{
    send();
    open_ = false;
    PGconn* conn = engine_.conn();
    if (PQputCopyEnd(conn, nullptr) != 1)
        engine_.fail();
    PGresult* failed = nullptr;
    while (PGresult* res = PQgetResult(conn)) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && !failed)
            failed = res;
        else
            PQclear(res);
    }
    if (failed) {
        struct Guard {
            PGresult* r;
            ~Guard() { PQclear(r); }
        } guard{failed};
        engine_.fail(failed);
    }
    // The count is of rows handed to write, not a count reported by the server.
    return written_;
}

// ---------------------------------------------------------------- Statement

PgStatement::PgStatement(PgEngine& engine, QByteArray name, const ServerSql& sql,
                         std::shared_ptr<PGresult> description)
    : engine_(engine), name_(std::move(name)), keep_(std::move(description)), description_(keep_.get()),
      pragma_(sql.pragma),
      generation_(engine.generation()), names_(sql.names)
{
    // Without a description, a statement that translated to nothing, there are no parameters or
    // columns. Parameters start as NULL until bound.
    const int parameters = description_ ? PQnparams(description_) : 0;
    params_.resize(parameters);
    nulls_.assign(parameters, true);
    if (!description_)
        return;
    // SQLite shows rowid only when the statement selects it by name.
    const bool namesRowid = sql.selectsRowid;
    for (int i = 0; i < PQnfields(description_); ++i) {
        const QString folded = QString::fromUtf8(PQfname(description_, i));
        const Oid table = PQftable(description_, i);
        // The hidden rowid is left out unless the statement named it before its first "from".
        if (folded == QLatin1String("rowid") && !namesRowid)
            continue;
        visible_.push_back(i);
        // As SQLite names results: a table's column by the table, anything
        // else by the name the statement gives it.
        QString shown;
        if (table != InvalidOid) {
            const PgEngine::ColumnSpelling c = engine.resultColumn(table, PQftablecol(description_, i));
            // A table column's comment spelling is used only when it matches the result's name.
            // "select Cena as c" therefore keeps the name c from the statement.
            if (c.name.compare(folded, Qt::CaseInsensitive) == 0)
                shown = c.name;
        }
        if (shown.isEmpty())
            shown = sql.named.value(folded, sql.spelled.value(folded, folded));
        columnNames_.append(shown);
    }
}

PgStatement::~PgStatement() { PQclear(result_); }

QByteArray& PgStatement::param(int position)
{
    // Positions run from 1 to the number of parameters the server found; any other throws
    // SQLITE_RANGE.
    if (position < 1 || position > int(params_.size()))
        throw DbError(QStringLiteral("Dotaz nemá parametr %1.").arg(position), SQLITE_RANGE);
    nulls_[position - 1] = false;
    return params_[position - 1];
}

void PgStatement::bind(int position, const QVariant& value)
{
    if (value.isNull()) {
        bindNull(position);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        // The server reads '1' and '0' both as booleans and as integers.
        param(position) = value.toBool() ? "1" : "0";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        bindInt64(position, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        bindDouble(position, value.toDouble());
        break;
    case QMetaType::QDate:
        param(position) = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        break;
    case QMetaType::QDateTime:
        // Dates and times are sent without a zone, and milliseconds are dropped.
        param(position) = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        break;
    case QMetaType::QByteArray:
        param(position) = "\\x" + value.toByteArray().toHex();
        break;
    default:
        param(position) = value.toString().toUtf8();
    }
}

// The first call executes with the bound parameters and keeps the whole result; later calls walk
// its rows. Parameters go as text, NULL as a null pointer, and results come back as text.
bool PgStatement::step()
{
    if (pragma_)
        return false;
    if (!ran_) {
        engine_.ensureConnected();
        if (generation_ != engine_.generation())
            throw DbError(QStringLiteral("Spojení se serverem se obnovilo; zopakujte akci."), kConnectionLostCode);
        std::vector<const char*> values(params_.size());
        for (size_t i = 0; i < params_.size(); ++i)
            values[i] = nulls_[i] ? nullptr : params_[i].constData();
        PQclear(result_);
        result_ = PQexecPrepared(engine_.conn(), name_.constData(), int(values.size()), values.data(), nullptr,
                                 nullptr, 0);
        const ExecStatusType s = PQresultStatus(result_);
        if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            PGresult* failed = result_;
            result_ = nullptr;
            struct Guard {
                PGresult* r;
                ~Guard() { PQclear(r); }
            } guard{failed};
            engine_.fail(failed);
        }
        engine_.noteChanges(result_);
        ran_ = true;
        row_ = -1;
    }
    // A command without rows, such as an insert, returns false on its first step.
    if (!result_ || row_ + 1 >= PQntuples(result_))
        return false;
    ++row_;
    return true;
}

// Every parameter goes back to NULL, so each execution must bind all of them again.
void PgStatement::reset()
{
    PQclear(result_);
    result_ = nullptr;
    ran_ = false;
    row_ = -1;
    std::fill(nulls_.begin(), nulls_.end(), true);
}

QString PgStatement::declaredType(int column) const
{
    const int field = visible_[column];
    const Oid table = PQftable(description_, field);
    // An expression has no table, so it has no declared type.
    if (table == InvalidOid)
        return {};
    return engine_.resultColumn(table, PQftablecol(description_, field)).declaredType;
}

const char* PgStatement::cell(int column) const
{
    // Gives null before the first step, after the last row and for a NULL cell.
    if (!result_ || row_ < 0 || PQgetisnull(result_, row_, visible_[column]))
        return nullptr;
    return PQgetvalue(result_, row_, visible_[column]);
}

bool PgStatement::isNull(int column) const { return cell(column) == nullptr; }

QVariant PgStatement::value(int column) const
{
    const char* text = cell(column);
    if (!text)
        return QVariant();
    switch (type(column)) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return QVariant(qlonglong(QByteArray(text).toLongLong()));
    case kFloat4:
    case kFloat8:
        return QVariant(serverDouble(text));
    case kNumeric: {
        // Whole numbers come back as integers, as SQLite's sums do.
        const QByteArray t(text);
        // "150" gives the integer 150, "12.50" gives 12.5, and "NaN" goes on to serverDouble
        // through the 'N' test.
        if (!t.contains('.') && !t.contains('e') && !t.contains('N') && !t.contains('I'))
            return QVariant(qlonglong(t.toLongLong()));
        return QVariant(serverDouble(t));
    }
    case kBool:
        // Flags come back as 1 or 0, as SQLite stores them.
        return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
    case kBytea: {
        size_t length = 0;
        // The hex text is decoded to its bytes, copied, and then the libpq buffer is freed.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray b(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(b);
    }
    default:
        // Texts, and dates in ISO form under datestyle=ISO, are read with the cell's exact length.
        return QVariant(QString::fromUtf8(text, PQgetlength(result_, row_, visible_[column])));
    }
}

qint64 PgStatement::int64(int column) const
{
    const char* text = cell(column);
    if (!text)
        return 0;
    switch (type(column)) {
    case kBool:
        return text[0] == 't' ? 1 : 0;
    case kInt2:
    case kInt4:
    case kInt8:
        return QByteArray(text).toLongLong();
    default:
        // Numeric and float cells are parsed as doubles and truncated, so "12.7" gives 12.
        return qint64(QByteArray(text).toDouble());
    }
}

double PgStatement::real(int column) const
{
    const char* text = cell(column);
    if (!text)
        return 0;
    if (type(column) == kBool)
        return text[0] == 't' ? 1 : 0;
    return serverDouble(text);
}

} // namespace

// The SQLite Czech text is reused with its source label changed; a lost connection gets its own
// text.
QString serverMessage(int code, const QString& original)
{
    if (code == kConnectionLostCode)
        return QStringLiteral("Spojení se serverem se přerušilo. (PostgreSQL: ") + original + QLatin1Char(')');
    QString czech = sqliteMessage(code, original);
    czech.replace(QStringLiteral("(SQLite: "), QStringLiteral("(PostgreSQL: "));
    return czech;
}

QString serverDescription(const QString& conninfo)
{
    // Host falls back to PGHOST, and a socket path or nothing shows as localhost. "host=srv
    // dbname=evid" gives "srv, databáze evid". The password is never shown.
    const QHash<QString, QString> o = conninfoOptions(conninfo);
    QString host = o.value(QStringLiteral("host"), o.value(QStringLiteral("hostaddr")));
    if (host.isEmpty())
        host = QString::fromUtf8(qgetenv("PGHOST"));
    if (host.isEmpty() || host.startsWith(QLatin1Char('/')))
        host = QStringLiteral("localhost");
    QString database = o.value(QStringLiteral("dbname"));
    if (database.isEmpty())
        database = QString::fromUtf8(qgetenv("PGDATABASE"));
    // With no database named anywhere, the user name is shown; libpq uses it as the default
    // database.
    if (database.isEmpty())
        database = o.value(QStringLiteral("user"), QString::fromUtf8(qgetenv("PGUSER")));
    if (o.contains(QStringLiteral("service")) && database.isEmpty())
        return QStringLiteral("služba %1").arg(o.value(QStringLiteral("service")));
    return QStringLiteral("%1, databáze %2").arg(host, database);
}

std::unique_ptr<DatabaseEngine> connectServer(const QString& conninfo, ServerPart part)
{
    // An unreadable string is refused before any connection. It is echoed back only when it holds
    // no "password". An empty string is allowed, and libpq then uses its environment and defaults.
    if (!conninfo.isEmpty() && conninfoOptions(conninfo).isEmpty())
        throw DbError(QStringLiteral("Připojení k serveru „%1“ nelze přečíst; zadejte je jako "
                                     "\"host=… dbname=… user=…\" nebo postgresql://…")
                          .arg(conninfo.contains(QLatin1String("password"), Qt::CaseInsensitive)
                                   ? QStringLiteral("…")
                                   : conninfo),
                      SQLITE_CANTOPEN);
    PGconn* conn = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString why = firstLine(PQerrorMessage(conn));
        PQfinish(conn);
        throw DbError(QStringLiteral("K serveru %1 se nelze připojit. Zkontrolujte, že server běží, adresu, "
                                     "jméno a heslo (soubor hesel libpq ~/.pgpass), a zkuste to znovu. (PostgreSQL: %2)")
                          .arg(serverDescription(conninfo), why),
                      SQLITE_CANTOPEN);
    }
    // All text going to and from the server is handled as UTF-8, so the connection's encoding is
    // fixed to match.
    PQsetClientEncoding(conn, "UTF8");
    auto engine = std::make_unique<PgEngine>(conn, conninfo, part);
    // When setUp throws, the engine is destroyed on the way out, which closes the connection.
    engine->setUp();
    return engine;
}

} // namespace kmenak
