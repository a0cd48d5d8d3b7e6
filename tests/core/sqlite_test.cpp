/*
 * Exercises the Database wrapper over SQLite with gtest cases, most of which build a fresh Db
 * fixture: a temporary folder holding a new file with one Sklady table. Statements are prepared,
 * bound by position or by name, stepped, and read by column index or by a column name matched
 * without regard to case. execute and scalar take a parameter list, while exec runs SQL text that
 * may hold several statements. Failures surface as DbError, whose message and isUniqueViolation
 * the cases inspect, and Transaction objects nest and undo their work unless commit was called; a
 * last case maps declared column types to ColumnKind.
 */
#include "data/columnkind.h"
#include "data/database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <tuple>
#include <vector>
#include <thread>

using namespace kmenak;

namespace {

// Fixture owning the temporary folder and the connection. dir is declared before db, so the folder
// exists when the constructor opens the file. Members are destroyed in reverse order, so the
// connection goes before the folder is removed.
struct Db {
    QTemporaryDir dir;
    Database db;
    Db()
    {
        // ReadWriteCreate is needed because the file does not exist yet;
        // OpeningNeverCreatesOrAcceptsJunk expects the default mode to refuse a missing file.
        db.open(QDir(dir.path()).filePath(QStringLiteral("t.sl3")), Database::Mode::ReadWriteCreate);
        // Only ID_Sklad is constrained. Its NOT NULL UNIQUE is what lets later cases provoke a
        // unique-constraint failure by inserting the same key twice.
        db.exec(QStringLiteral("create table Sklady (ID_Sklad INTEGER NOT NULL UNIQUE, Nazev STRING (80), "
                               "Datum DATE, Razitko DATETIME, CenaF REAL)"));
    }
};

} // namespace

TEST(Sqlite, PositionalAndNamedParameters)
{
    Db t;
    // bindAll binds the list in order to the three ? placeholders and returns the statement, so
    // execute can be chained on the temporary.
    t.db.prepare(QStringLiteral("insert into Sklady (ID_Sklad, Nazev, CenaF) values (?, ?, ?)"))
        .bindAll({12345678, QStringLiteral("Pila Hrádek"), 1250.5})
        .execute();
    Statement st = t.db.prepare(QStringLiteral("select Nazev, CenaF from Sklady where ID_Sklad=:IdSklad"));
    // The name is passed with its colon prefix, as it is written in the SQL.
    st.bind(QStringLiteral(":IdSklad"), 12345678);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.value(0).toString(), QStringLiteral("Pila Hrádek"));
    // Lookup by column name ignores letter case: lowercase cenaf finds the CenaF column.
    EXPECT_DOUBLE_EQ(st.value(QStringLiteral("cenaf")).toDouble(), 1250.5);
    // A second step returns false because ID_Sklad is unique, so exactly one row matched.
    EXPECT_FALSE(st.step());
    // Binding a name the statement does not contain throws DbError instead of being silently
    // ignored.
    EXPECT_THROW(st.bind(QStringLiteral("Missing"), 1), DbError);
}

TEST(Sqlite, TextFromOutsideNeverChangesTheStatement)
{
    Db t;
    // Text shaped to close a quoted literal and append a statement. Passed as a bound parameter,
    // it is stored as ordinary data, and the table is still there for the read that follows.
    const QString hostile = QStringLiteral("x'); drop table Sklady; --");
    t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad, Nazev) values (1, ?)"), {hostile});
    EXPECT_EQ(t.db.scalar(QStringLiteral("select Nazev from Sklady")).toString(), hostile);
}

TEST(Sqlite, DatesAreStoredAsIsoText)
{
    Db t;
    // QDate and QDateTime bound as parameters are stored as text. The expected concatenation shows
    // the date as 2024-03-07 and the stamp with a space and seconds, 2024-03-07 09:05:30.
    t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad, Datum, Razitko) values (1, ?, ?)"),
                 {QDate(2024, 3, 7), QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30))});
    EXPECT_EQ(t.db.scalar(QStringLiteral("select Datum || '|' || Razitko from Sklady")).toString(),
              QStringLiteral("2024-03-07|2024-03-07 09:05:30"));
    // So that text comparison orders them as days.
    EXPECT_EQ(t.db.scalar(QStringLiteral("select count(*) from Sklady where Datum<='2024-03-10'")).toInt(), 1);
}

TEST(Sqlite, ErrorsCarrySqliteText)
{
    Db t;
    // The first insert of key 1 succeeds, so the identical insert below must hit the UNIQUE
    // constraint on ID_Sklad.
    t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (1)"));
    try {
        t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (1)"));
        FAIL() << "duplicate accepted";
    } catch (const DbError& e) {
        // The message keeps SQLite's own wording; it is compared in lower case so capitalisation
        // does not matter.
        EXPECT_TRUE(e.message().toLower().contains(QStringLiteral("unique constraint failed")));
        EXPECT_TRUE(e.isUniqueViolation());
    }
    try {
        // A query on an absent table fails differently, and that failure must not be classed as a
        // unique violation.
        t.db.execute(QStringLiteral("select x from nowhere"));
        FAIL() << "bad SQL accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table")));
        EXPECT_FALSE(e.isUniqueViolation());
    }
}

// A taken key is known by SQLite's result code, whatever the text says: a
// text that merely mentions the words (a CHECK named so, a trigger's RAISE)
// is no duplicate, and a taken INTEGER PRIMARY KEY is one.
TEST(Sqlite, UniqueViolationIsKnownByItsCode)
{
    Db t;
    // Kod is an INTEGER PRIMARY KEY, so a repeated 1 collides on the row key itself. Whenever
    // Popis is 'x', the trigger aborts with text imitating a UNIQUE failure, which gives a message
    // match without a real duplicate.
    t.db.exec(QStringLiteral("create table Kody (Kod INTEGER PRIMARY KEY, Popis TEXT);"
                             "create trigger Hlidac before insert on Kody when new.Popis='x' "
                             "begin select raise(abort, 'UNIQUE constraint failed: hlídač'); end;"
                             "insert into Kody values (1, 'a')"));
    // Runs the SQL and returns the DbError it throws by value. If nothing is thrown, it records a
    // failure and returns an error with an empty message, so the expectations that follow still
    // have an object to inspect.
    const auto errorOf = [&](const char* sql) -> DbError {
        try {
            t.db.exec(QString::fromLatin1(sql));
        } catch (const DbError& e) {
            return e;
        }
        ADD_FAILURE() << sql << " was accepted";
        return DbError({});
    };
    EXPECT_TRUE(errorOf("insert into Kody values (1, 'b')").isUniqueViolation());
    // Key 2 is free, so the only failure is the trigger's RAISE. Its text contains the phrase, but
    // isUniqueViolation must still be false.
    const DbError raised = errorOf("insert into Kody values (2, 'x')");
    EXPECT_TRUE(raised.message().contains(QStringLiteral("UNIQUE constraint failed")));
    EXPECT_FALSE(raised.isUniqueViolation());
}

// Operations that open their own transaction run inside an outer one: an
// inner failure undoes only the inner work, and the outer one decides.
TEST(Sqlite, TransactionsNest)
{
    Db t;
    // Counts through the same connection, so inside an open transaction it also sees rows that are
    // not yet committed.
    const auto count = [&] { return t.db.scalar(QStringLiteral("select count(*) from Sklady")).toInt(); };
    {
        Transaction outer(t.db);
        t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (1)"));
        {
            Transaction inner(t.db);
            t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (2)"));
            {
                Transaction failing(t.db);
                t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (3)"));
                // Key 1 is already taken by the outer insert, so this throws. failing then leaves
                // scope uncommitted, which undoes key 3 only.
                EXPECT_THROW(t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (1)")), DbError);
            } // not committed: only row 3 goes
            inner.commit();
        }
        // Rows 1 and 2 remain before the outer commit: inner's commit kept 2, and failing's
        // rollback dropped only 3.
        EXPECT_EQ(count(), 2);
        outer.commit();
    }
    EXPECT_EQ(count(), 2);

    {
        // In the second round inner commits row 4, but outer is destroyed without commit, so row 4
        // goes and the count stays 2.
        Transaction outer(t.db);
        {
            Transaction inner(t.db);
            t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (4)"));
            inner.commit();
        }
    } // the outer one rolls back what the inner one committed
    EXPECT_EQ(count(), 2);

    // A fresh transaction after all that is an outermost one again.
    Transaction again(t.db);
    t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (5)"));
    again.commit();
    // Row 5 added to the surviving rows 1 and 2 gives 3, showing that no nesting state was left
    // over from the rolled-back outer transaction.
    EXPECT_EQ(count(), 3);
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted)
{
    Db t;
    {
        // tx is destroyed at the closing brace without commit, so the insert of key 1 is undone
        // and the count below is 0.
        Transaction tx(t.db);
        t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (1)"));
    }
    EXPECT_EQ(t.db.scalar(QStringLiteral("select count(*) from Sklady")).toInt(), 0);
    {
        Transaction tx(t.db);
        t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (2)"));
        // Only after commit does the row survive the destructor, which makes the count 1.
        tx.commit();
    }
    EXPECT_EQ(t.db.scalar(QStringLiteral("select count(*) from Sklady")).toInt(), 1);
}

// A second connection waits for another's write instead of failing at once
// with "database is locked".
TEST(Sqlite, SecondWriterWaitsForTheFirst)
{
    Db t;
    // A second connection to the same file, opened in the default mode, which accepts an existing
    // file.
    Database other;
    other.open(t.db.path());
    // begin immediate takes the write lock at once, so other's insert below cannot proceed until
    // the commit.
    t.db.exec(QStringLiteral("begin immediate; insert into Sklady (ID_Sklad) values (1)"));
    // After 300 ms this thread commits on t.db and releases the lock, while the main thread is
    // blocked in other.execute.
    std::thread first([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        t.db.exec(QStringLiteral("commit"));
    });
    // Passes only if other keeps waiting for as long as the first connection holds the lock.
    EXPECT_NO_THROW(other.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (2)")));
    first.join();
    // Once both writers finish, both rows are there: 1 from the committed transaction and 2 from
    // the writer that waited.
    EXPECT_EQ(other.scalar(QStringLiteral("select count(*) from Sklady")).toInt(), 2);
}

TEST(Sqlite, OpeningNeverCreatesOrAcceptsJunk)
{
    QTemporaryDir dir;
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("missing.sl3"));
    Database db;
    // The default open mode must refuse a path with no file and must not leave an empty file
    // behind.
    EXPECT_THROW(db.open(missing), DbError);
    EXPECT_FALSE(QFile::exists(missing));

    const QString junk = QDir(dir.path()).filePath(QStringLiteral("junk.sl3"));
    QFile f(junk);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4096 bytes of 'j' give a file that carries no SQLite header.
    f.write(QByteArray(4096, 'j'));
    f.close();
    try {
        db.open(junk);
        FAIL() << "junk accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a database")));
    }
    // A failed open leaves the Database closed.
    EXPECT_FALSE(db.isOpen());
}

TEST(Sqlite, TableExistsIgnoresLetterCase)
{
    Db t;
    // A view rather than a table, named in mixed case, which TableExists must also report.
    t.db.exec(QStringLiteral("create view DBVerze as select 16 as DBVerze"));
    EXPECT_TRUE(TableExists(t.db, QStringLiteral("sklady")));
    EXPECT_TRUE(TableExists(t.db, QStringLiteral("dbverze")));
    // A prefix of an existing name is no match: Sklad is not Sklady.
    EXPECT_FALSE(TableExists(t.db, QStringLiteral("Sklad")));
}

TEST(ColumnKind, DerivedFromDeclaredType)
{
    // Each case pairs a declared type with the expected ColumnType; a number after the kind is the
    // text length. STRING with no length gives Text 32767, TEXT with no length gives LongText, the
    // digits of REAL (8, 2) are ignored, and lowercase varchar is accepted.
    const struct {
        const char* declared;
        ColumnType expected;
    } cases[] = {
        {"INTEGER", {ColumnKind::Integer}},
        {"REAL", {ColumnKind::Float}},
        {"REAL (8, 2)", {ColumnKind::Float}},
        {"DOUBLE", {ColumnKind::Float}},
        {"STRING (80)", {ColumnKind::Text, 80}},
        {"TEXT (15)", {ColumnKind::Text, 15}},
        {"varchar (3)", {ColumnKind::Text, 3}},
        {"VARCHAR(80)", {ColumnKind::Text, 80}},
        {"CHAR (1)", {ColumnKind::Text, 1}},
        {"STRING", {ColumnKind::Text, 32767}},
        {"TEXT", {ColumnKind::LongText}},
        {"BOOLEAN", {ColumnKind::Flag}},
        {"DATE", {ColumnKind::Date}},
        {"DATETIME", {ColumnKind::DateTime}},
    };
    // The declared string streamed after the check names the failing case in gtest's output.
    for (const auto& c : cases)
        EXPECT_EQ(columnTypeFromDeclared(QLatin1String(c.declared)), c.expected) << c.declared;
}

// SQLite's failures reach the user as a Czech sentence of what happened,
// SQLite's own words kept after it.
TEST(Sqlite, FailuresAreToldInCzechWithSqlitesWords)
{
    Db t;
    t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (1)"));
    // A junk file beside the test database, used by the not-a-database case.
    const QString junk = QDir(t.dir.path()).filePath(QStringLiteral("junk.sl3"));
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    Database readOnly;
    // A second connection opened ReadOnly on the same file, so the insert it runs fails with
    // SQLite's readonly error.
    readOnly.open(t.db.path(), Database::Mode::ReadOnly);
    // Four failures, each reached by a different path. Every case gives a name, the action, the
    // Czech opening the message must start with, and a fragment of SQLite's text that must appear
    // after "(SQLite: ".
    const std::vector<std::tuple<const char*, std::function<void()>, QString, QString>> cases = {
        {"taken key", [&] { t.db.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (1)")); },
         QStringLiteral("Záznam s tímto klíčem už v tabulce je."), QStringLiteral("UNIQUE constraint failed")},
        {"not a database", [&] { Database().open(junk); }, QStringLiteral("Soubor není databáze SQLite."),
         QStringLiteral("not a database")},
        {"read-only file",
         [&] { readOnly.execute(QStringLiteral("insert into Sklady (ID_Sklad) values (2)")); },
         QStringLiteral("Do databáze nelze zapisovat"), QStringLiteral("readonly")},
        {"missing table", [&] { t.db.execute(QStringLiteral("select * from Nic")); },
         QStringLiteral("Chyba databáze."), QStringLiteral("no such table")},
    };
    // A case whose action returns normally is reported by its name, and the loop goes on to the
    // next case.
    for (const auto& [name, action, czech, detail] : cases) {
        try {
            action();
            ADD_FAILURE() << name << ": accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().startsWith(czech)) << name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("(SQLite: ")) && e.message().contains(detail))
                << name << ": " << e.message().toStdString();
        }
    }
}
