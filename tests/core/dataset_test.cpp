/*
 * Tests the data-set layer against a small SQLite file in a temporary directory. Fixture creates
 * Podnik and Zavod with a cascading foreign key, and Chain links a Zavod detail to a Podnik
 * master. The tests open TableDataSet or QueryDataSet objects, then move, edit, post, filter and
 * refresh them. Each result is checked twice: through the dataset, and by direct SQL on the same
 * Database. Later tests call the value-conversion functions (convertFieldValue, typedFieldValue,
 * storedFieldValue, typedValueProblem) directly, and also cover event subscriptions and the
 * language of the layer's own error messages.
 */
#include "data/dataset.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <ostream>
#include <vector>

using namespace kmenak;

// Readable failure messages for Qt values.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// gtest prints failing values of these types through these overloads. The QVariant form puts the
// type name, or "null", before the text, so a value of the wrong kind can be told apart from one
// with the wrong content.
static void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isNull() ? "null" : v.typeName()) << ' ' << v.toString().toStdString();
}

namespace {

// Enterprises 1, 2, 3; plants (1,1), (1,2), (2,1); enterprise 3 has none.
struct Fixture {
    // Declared before db, so it is built first and destroyed last. The directory therefore exists
    // while db opens its file, and it is removed only after db is gone.
    QTemporaryDir dir;
    Database db;

    Fixture()
    {
        // ReadWriteCreate makes a new file in the fresh directory, so every Fixture starts from an
        // empty database.
        db.open(QDir(dir.path()).filePath(QStringLiteral("t.sl3")), Database::Mode::ReadWriteCreate);
        // SQLite leaves foreign keys off on each new connection, so they are switched on here; the
        // cascade checks depend on it. The UNIQUE pair makes a duplicate plant number fail on
        // post. The Stat default shows up when a posted row is read back. The typed columns feed
        // the conversion tests.
        db.exec(QStringLiteral(
            "PRAGMA foreign_keys=ON;"
            "CREATE TABLE Podnik (ID_podnik INTEGER NOT NULL UNIQUE, Nazev STRING (20));"
            "CREATE TABLE Zavod (ID_Podnik INTEGER NOT NULL, ID_Zavod INTEGER NOT NULL, Nazev STRING (20),"
            " Stat STRING (20) DEFAULT 'CZ', Zalozen DATE, Zmena DATETIME, Aktivni BOOLEAN, Plocha REAL,"
            " Popis TEXT, UNIQUE (ID_Podnik, ID_Zavod),"
            " FOREIGN KEY (ID_Podnik) REFERENCES Podnik (ID_podnik) ON DELETE CASCADE ON UPDATE CASCADE);"
            "INSERT INTO Podnik VALUES (1, 'Lesy A'), (2, 'Lesy B'), (3, 'Lesy C');"
            "INSERT INTO Zavod (ID_Podnik, ID_Zavod, Nazev) VALUES (1, 1, 'Sever'), (1, 2, 'Jih'), (2, 1, 'Zapad');"));
    }

    // Counts Zavod rows that match a raw SQL condition. The count is read straight from the file,
    // so tests see what was stored, not what a dataset holds.
    qlonglong count(const QString& where) const
    {
        // scalar is called through a non-const reference, so this const helper casts db.
        return const_cast<Database&>(db)
            .scalar(QStringLiteral("select count(*) from Zavod where ") + where)
            .toLongLong();
    }
};

// Enterprise table with its plants as detail, as the data module links them.
struct Chain : Fixture {
    // The master is declared before the detail, so the detail, which points at it through
    // setMaster, is destroyed first.
    TableDataSet podnik{db, QStringLiteral("Podnik")};
    TableDataSet zavod{db, QStringLiteral("Zavod")};
    // Counts afterScroll events of the detail. Tests reset it to 0 right before the step they
    // measure.
    int zavodScrolls = 0;
    // Keeps the counting listener alive for as long as the Chain lives. As the last member it is
    // destroyed first, before the counter its lambda reaches through this.
    Subscription scrollCount;

    Chain()
    {
        // Index field names are separated by ';' and set the row order. Detail rows therefore come
        // in plant-number order within each enterprise.
        podnik.setIndexFieldNames(QStringLiteral("ID_podnik"));
        zavod.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod"));
        // The master field is spelled differently from the column "ID_podnik".
        zavod.setMaster(&podnik, QStringLiteral("ID_Podnik"), QStringLiteral("ID_Podnik"));
        // Subscribed before open, so any scrolls during opening are counted too; tests that
        // measure scrolls reset the counter first.
        scrollCount = zavod.afterScroll.subscribe([this] { ++zavodScrolls; });
        // The master opens first, so the detail's first load sees the master on enterprise 1 and
        // holds plants 1 and 2.
        podnik.open();
        zavod.open();
    }

    // Lists the ID_Zavod values of the rows the detail holds now, in row order. With the master
    // link these are only the plants of the master's current row.
    QList<qlonglong> plantNumbers()
    {
        QList<qlonglong> ids;
        for (int r = 0; r < zavod.recordCount(); ++r)
            ids.append(zavod.rowValue(r, zavod.fieldIndex(QStringLiteral("ID_Zavod"))).toLongLong());
        return ids;
    }
};

} // namespace

// Follows the detail through master moves, an empty master row, an empty master, a refresh and a
// posted key change. Each step starts from the state the previous step left.
TEST(DataSet, DetailFollowsItsMaster)
{
    Chain t;
    EXPECT_EQ(t.plantNumbers(), (QList<qlonglong>{1, 2}));

    // A pending detail edit is saved before the master leaves its row.
    ASSERT_TRUE(t.zavod.edit());
    // With "Sever" being edited, moving the master to enterprise 2 must first post the edit. The
    // direct count proves the row was written. The detail then reloads to the single plant "Zapad"
    // and scrolls exactly once.
    t.zavod.setValue(QStringLiteral("Nazev"), QStringLiteral("Sever 2"));
    t.zavodScrolls = 0;
    t.podnik.next();
    EXPECT_EQ(t.count(QStringLiteral("Nazev='Sever 2'")), 1);
    EXPECT_EQ(t.zavod.state(), DataSet::State::Browse);
    EXPECT_EQ(t.plantNumbers(), (QList<qlonglong>{1}));
    EXPECT_EQ(t.zavod.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Zapad"));
    EXPECT_EQ(t.zavodScrolls, 1);

    // A master row without plants, then a master without rows.
    t.podnik.next();
    // Enterprise 3 has no plants, so the detail is empty and reports eof and bof together.
    EXPECT_TRUE(t.zavod.isEmpty());
    EXPECT_TRUE(t.zavod.eof() && t.zavod.bof());
    // No enterprise id is above 10, so the master itself is left without rows: its current row
    // becomes -1 and the detail stays empty.
    t.podnik.setFilter(QStringLiteral("ID_podnik>10"));
    t.podnik.setFiltered(true);
    EXPECT_EQ(t.podnik.currentRow(), -1);
    EXPECT_TRUE(t.zavod.isEmpty());

    // Refreshing the master shows rows added behind the dataset's back.
    t.podnik.setFiltered(false);
    // Plant (1,3) is inserted by plain SQL, which the datasets cannot see. Only the master's
    // refresh makes the detail reload and show it.
    t.podnik.first();
    t.db.exec(QStringLiteral("insert into Zavod (ID_Podnik, ID_Zavod) values (1, 3)"));
    t.podnik.refresh();
    EXPECT_EQ(t.plantNumbers(), (QList<qlonglong>{1, 2, 3}));
    // With the detail on its last row (index 2), a second refresh keeps index 2, because the
    // master key did not change.
    t.zavod.last();
    t.podnik.refresh();
    EXPECT_EQ(t.zavod.currentRow(), 2); // same key: the detail keeps its row

    // A posted change of the master's key moves the detail with it (cascade).
    ASSERT_TRUE(t.podnik.edit());
    // Enterprise 1 is renumbered to 10. The ON UPDATE CASCADE rewrites its plants' ID_Podnik, so
    // the detail reloads the same three plants under the new key, starts again at row 0, and reads
    // the key as a qlonglong.
    t.podnik.setValue(QStringLiteral("ID_podnik"), 10);
    ASSERT_TRUE(t.podnik.post());
    EXPECT_EQ(t.plantNumbers(), (QList<qlonglong>{1, 2, 3}));
    EXPECT_EQ(t.zavod.currentRow(), 0);
    EXPECT_EQ(t.zavod.value(QStringLiteral("ID_Podnik")), QVariant(qlonglong(10)));
}

TEST(DataSet, NewDetailRowTakesTheMastersKey)
{
    Chain t;
    // Row 1 of the master, in its ID_podnik order, is enterprise 2.
    t.podnik.moveTo(1);
    QVariant keyInOnNewRecord;
    // Captures ID_Podnik while onNewRecord runs. The expected 2 shows the master's key is already
    // in the new row before the handler is called.
    const Subscription s =
        t.zavod.onNewRecord.subscribe([&] { keyInOnNewRecord = t.zavod.value(QStringLiteral("ID_Podnik")); });

    ASSERT_TRUE(t.zavod.append());
    EXPECT_EQ(t.zavod.state(), DataSet::State::Insert);
    EXPECT_EQ(keyInOnNewRecord, QVariant(qlonglong(2)));
    // append puts the new row after the loaded rows: with one plant loaded, the current row
    // becomes 1.
    EXPECT_EQ(t.zavod.currentRow(), t.zavod.recordCount() - 1);
    t.zavod.setValue(QStringLiteral("ID_Zavod"), 5);
    ASSERT_TRUE(t.zavod.post());

    // The direct count proves the row was written with the master's key, although the test set
    // only ID_Zavod.
    EXPECT_EQ(t.count(QStringLiteral("ID_Podnik=2 and ID_Zavod=5")), 1);
    // The row is read back as stored, so the column default shows.
    EXPECT_EQ(t.zavod.value(QStringLiteral("Stat")), QVariant(QStringLiteral("CZ")));
}

TEST(DataSet, BeforeDeleteCanCancelAndDeletionKeepsThePosition)
{
    Chain t;
    bool allow = false;
    // The guard reads allow by reference, so flipping allow later changes the answer without
    // installing a new guard.
    t.podnik.guards.beforeDelete = [&](DataSet&) { return allow; };

    // A guard that returns false makes remove return false. The row stays both in the dataset and
    // in the table.
    EXPECT_FALSE(t.podnik.remove());
    EXPECT_EQ(t.podnik.recordCount(), 3);
    EXPECT_EQ(t.db.scalar(QStringLiteral("select count(*) from Podnik")).toInt(), 3);

    allow = true;
    // With allow true, enterprise 1 is removed and the cascade removes its plants. The current
    // index stays 0 and now shows enterprise 2, whose single plant the detail loads.
    EXPECT_TRUE(t.podnik.remove());
    EXPECT_EQ(t.db.scalar(QStringLiteral("select count(*) from Podnik where ID_podnik=1")).toInt(), 0);
    EXPECT_EQ(t.count(QStringLiteral("ID_Podnik=1")), 0); // cascade
    EXPECT_EQ(t.podnik.currentRow(), 0);
    EXPECT_EQ(t.podnik.value(QStringLiteral("ID_podnik")), QVariant(qlonglong(2)));
    EXPECT_EQ(t.plantNumbers(), (QList<qlonglong>{1}));

    // Two rows are left (2 and 3). Deleting the last one moves the position back to index 0, the
    // only row left.
    t.podnik.last();
    EXPECT_TRUE(t.podnik.remove());
    EXPECT_EQ(t.podnik.currentRow(), 0); // the new last row
}

TEST(DataSet, FailedPostKeepsThePendingRow)
{
    Chain t;
    // A new plant with the number of an existing one.
    ASSERT_TRUE(t.zavod.append());
    // Under enterprise 1, plant number 1 already exists, so posting this new row breaks UNIQUE
    // (ID_Podnik, ID_Zavod).
    t.zavod.setValue(QStringLiteral("ID_Zavod"), 1);
    t.zavod.setValue(QStringLiteral("Nazev"), QStringLiteral("Novy"));
    try {
        // The failure arrives as a DbError carrying SQLite's constraint text. The test checks it
        // in lower case so the check does not depend on letter case.
        t.zavod.post();
        FAIL() << "a duplicate key was saved";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().toLower().contains(QStringLiteral("unique constraint failed"))) << e.what();
    }
    // The failed insert leaves the row pending with its typed values. recordCount still counts it
    // (2 plants + 1) until cancel drops it.
    EXPECT_EQ(t.zavod.state(), DataSet::State::Insert);
    EXPECT_EQ(t.zavod.value(QStringLiteral("Nazev")), QVariant(QStringLiteral("Novy")));
    EXPECT_EQ(t.zavod.recordCount(), 3);
    t.zavod.cancel();
    EXPECT_EQ(t.zavod.recordCount(), 2);

    // An existing plant renumbered onto another.
    t.zavod.last();
    // Renumbering plant 2 onto 1 fails the same way. The row stays in Edit with the rejected
    // value, so correcting it to 7 and posting again succeeds and keeps its name "Jih".
    ASSERT_TRUE(t.zavod.edit());
    t.zavod.setValue(QStringLiteral("ID_Zavod"), 1);
    EXPECT_THROW(t.zavod.post(), DbError);
    EXPECT_EQ(t.zavod.state(), DataSet::State::Edit);
    EXPECT_EQ(t.zavod.value(QStringLiteral("ID_Zavod")), QVariant(qlonglong(1)));
    t.zavod.setValue(QStringLiteral("ID_Zavod"), 7);
    ASSERT_TRUE(t.zavod.post());
    EXPECT_EQ(t.count(QStringLiteral("ID_Podnik=1 and ID_Zavod=7 and Nazev='Jih'")), 1);
}

TEST(DataSet, PostErrorHandlerCanAbort)
{
    Chain t;
    QString seen;
    // Returning Abort from onPostError makes post report false instead of throwing. The handler
    // still receives the DbError with its message.
    t.zavod.guards.onPostError = [&](DataSet&, const DbError& e) {
        seen = e.message();
        return DataSet::PostErrorAction::Abort;
    };
    ASSERT_TRUE(t.zavod.append());
    t.zavod.setValue(QStringLiteral("ID_Zavod"), 2);
    EXPECT_FALSE(t.zavod.post());
    EXPECT_TRUE(seen.toLower().contains(QStringLiteral("unique constraint failed")));
    EXPECT_EQ(t.zavod.state(), DataSet::State::Insert);
    // Moving away would post; the move is refused with the row kept.
    t.zavod.first();
    // Leaving the row would need a post, and the post fails again, so first() does not move. The
    // appended row stays current at index 2, after the two loaded plants.
    EXPECT_EQ(t.zavod.state(), DataSet::State::Insert);
    EXPECT_EQ(t.zavod.currentRow(), 2);
}

TEST(DataSet, FilterAndOrdering)
{
    Fixture f;
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    // ":D" sorts ID_Zavod in descending order, and ID_Podnik then breaks ties in ascending order.
    // The rows come out as (1,2) Jih, (1,1) Sever, (2,1) Zapad.
    zavod.setIndexFieldNames(QStringLiteral("ID_Zavod:D;ID_Podnik"));
    zavod.open();
    QStringList names;
    for (int r = 0; r < zavod.recordCount(); ++r)
        names.append(zavod.displayText(r, zavod.fieldIndex(QStringLiteral("Nazev"))));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Jih"), QStringLiteral("Sever"), QStringLiteral("Zapad")}));

    // The condition is bracketed, so its "or" cannot escape the master link.
    TableDataSet podnik(f.db, QStringLiteral("Podnik"));
    podnik.open();
    // Podnik has no index fields set, so the test relies on row 1 being enterprise 2, which has
    // the single plant "Zapad".
    podnik.moveTo(1);
    // The names differ in case: the master's field is "ID_podnik" and the detail's field is
    // "ID_Podnik".
    zavod.setMaster(&podnik, QStringLiteral("ID_podnik"), QStringLiteral("ID_Podnik"));
    zavod.setFilter(QStringLiteral("ID_Zavod=1 or ID_Zavod=2"));
    zavod.setFiltered(true);
    // Joined without brackets, "ID_Podnik=2 and ID_Zavod=1 or ID_Zavod=2" would also match (1,2).
    // A count of 1 shows the filter is kept inside the master condition.
    EXPECT_EQ(zavod.recordCount(), 1);
    EXPECT_EQ(zavod.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Zapad"));
    zavod.setFiltered(false);
    // Without the filter the detail still holds only enterprise 2's one plant. The master link
    // alone restricts the rows.
    EXPECT_EQ(zavod.recordCount(), 1);
    podnik.first();
    // The filter and the link combine: enterprise 1 has plants 1 and 2, and "ID_Zavod>1" leaves
    // only "Jih".
    zavod.setFilter(QStringLiteral("ID_Zavod>1"));
    zavod.setFiltered(true);
    EXPECT_EQ(zavod.recordCount(), 1);
    EXPECT_EQ(zavod.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Jih"));
}

TEST(DataSet, RefreshStaysOnTheSameRow)
{
    Fixture f;
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    zavod.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod"));
    zavod.open();
    // With (1,1) Sever at index 0, index 1 is (1,2) Jih.
    zavod.moveTo(1); // (1,2) "Jih"
    int scrolls = 0;
    const Subscription s = zavod.afterScroll.subscribe([&] { ++scrolls; });

    // Plant (1,0) sorts before Jih. After the refresh, Jih is found by its key at index 2, and the
    // move is reported as one scroll.
    f.db.exec(QStringLiteral("insert into Zavod (ID_Podnik, ID_Zavod, Nazev) values (1, 0, 'Nulty')"));
    zavod.refresh();
    EXPECT_EQ(zavod.currentRow(), 2);
    EXPECT_EQ(zavod.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Jih"));
    EXPECT_EQ(scrolls, 1);

    // The row is gone: the same place in the list.
    f.db.exec(QStringLiteral("delete from Zavod where Nazev='Jih'"));
    // Jih no longer exists, so the refresh keeps index 2, which now holds (2,1) Zapad.
    zavod.refresh();
    EXPECT_EQ(zavod.currentRow(), 2);
    EXPECT_EQ(zavod.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Zapad"));
}

TEST(DataSet, LocateComparesInTheFieldsKind)
{
    Fixture f;
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    zavod.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod"));
    zavod.open();
    int scrolls = 0;
    const Subscription s = zavod.afterScroll.subscribe([&] { ++scrolls; });

    // Matching goes by the column's kind, so an integer, a float and a text "2" all find plant 2
    // in the integer ID_Zavod.
    for (const QVariant& plant : {QVariant(2), QVariant(2.0), QVariant(QStringLiteral("2"))}) {
        zavod.first();
        scrolls = 0;
        // Field names in locate ignore case. Each successful locate moves from row 0 to row 1 and
        // fires afterScroll once.
        EXPECT_TRUE(zavod.locate(QStringLiteral("id_podnik;ID_Zavod"), {1, plant})) << plant.toString().toStdString();
        EXPECT_EQ(zavod.currentRow(), 1);
        EXPECT_EQ(scrolls, 1);
    }
    // Locating on a text column finds (2,1) at index 2.
    EXPECT_TRUE(zavod.locate(QStringLiteral("Nazev"), {QStringLiteral("Zapad")}));
    EXPECT_EQ(zavod.currentRow(), 2);
    // When no row matches, locate returns false. Text that cannot be read as an integer also gives
    // false, not a DbError. In both cases the current row stays at 2.
    EXPECT_FALSE(zavod.locate(QStringLiteral("ID_Podnik;ID_Zavod"), {3, 1}));
    EXPECT_FALSE(zavod.locate(QStringLiteral("ID_Zavod"), {QStringLiteral("abc")}));
    EXPECT_EQ(zavod.currentRow(), 2);
}

TEST(DataSet, SetValueConvertsToTheFieldsKind)
{
    const QDate date(2024, 3, 5);
    const QDateTime stamp(date, QTime(7, 8, 9));
    // Each case sets input on field. expected carries the value and type that value() must return
    // afterwards.
    struct Case {
        const char* field;
        QVariant input;
        QVariant expected; // null: the cell is emptied
    };
    // Mixed input kinds are converted into the column's kind. Blank or empty text in ID_Zavod and
    // Nazev is stored as null, while TEXT Popis keeps its surrounding spaces. A decimal comma is
    // accepted for REAL, a date-time is cut down to a date for DATE, and text longer than the
    // declared length is kept whole.
    const Case cases[] = {
        {"ID_Zavod", 7, qlonglong(7)},
        {"ID_Zavod", QStringLiteral(" 12 "), qlonglong(12)},
        {"ID_Zavod", 3.0, qlonglong(3)},
        {"ID_Zavod", QString(), QVariant()},
        {"Plocha", QStringLiteral("0,54"), 0.54},
        {"Plocha", QStringLiteral("0.54"), 0.54},
        {"Plocha", 2, 2.0},
        {"Aktivni", true, true},
        {"Aktivni", 0, false},
        {"Aktivni", QStringLiteral("True"), true},
        {"Aktivni", QStringLiteral("False"), false},
        {"Zalozen", date, date},
        {"Zalozen", QStringLiteral("2024-03-05"), date},
        {"Zalozen", QStringLiteral("5.3.2024"), date},
        {"Zalozen", stamp, date},
        {"Zmena", QStringLiteral("2024-03-05 07:08:09"), wallClock(date, QTime(7, 8, 9))},
        {"Zmena", QStringLiteral("5.3.2024"), wallClock(date, QTime(0, 0))},
        {"Zmena", date, wallClock(date, QTime(0, 0))},
        {"Zmena", stamp, wallClock(date, QTime(7, 8, 9))}, // a local reading keeps its digits
        {"Nazev", QStringLiteral("Pila"), QStringLiteral("Pila")},
        {"Nazev", 42, QStringLiteral("42")},
        {"Nazev", QStringLiteral(""), QVariant()},
        // Longer than STRING (20): kept whole, nothing is lost.
        {"Nazev", QString(21, QLatin1Char('a')), QString(21, QLatin1Char('a'))},
        {"Popis", QStringLiteral(" x "), QStringLiteral(" x ")},
    };
    // Each input here must raise a DbError. Integers are never truncated (1.5 is refused), and a
    // boolean takes only values that map to true or false (2 is refused).
    const Case refused[] = {
        {"ID_Zavod", QStringLiteral("abc"), {}},
        {"ID_Zavod", 1.5, {}},
        {"Plocha", QStringLiteral("1,2,3"), {}},
        {"Aktivni", 2, {}},
        {"Aktivni", QStringLiteral("ano"), {}},
        {"Zalozen", QStringLiteral("2024-13-40"), {}},
    };

    Fixture f;
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    zavod.open();
    // All cases write into one appended row, which is never posted. A value left over from one
    // case is overwritten by the next.
    ASSERT_TRUE(zavod.append());
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        // Before a case that expects null, the cell is first set to "9". Otherwise a cell that was
        // already null would pass the check without the input doing anything.
        if (c.expected.isNull())
            zavod.setValue(field, QStringLiteral("9")); // so that the emptying is seen
        zavod.setValue(field, c.input);
        const QVariant v = zavod.value(field);
        SCOPED_TRACE(QStringLiteral("%1 <- %2").arg(field, c.input.toString()).toStdString());
        if (c.expected.isNull()) {
            EXPECT_TRUE(v.isNull());
        } else {
            EXPECT_EQ(v.typeId(), c.expected.typeId());
            EXPECT_EQ(v, c.expected);
        }
    }
    for (const Case& c : refused) {
        const QString field = QString::fromLatin1(c.field);
        SCOPED_TRACE(field.toStdString());
        try {
            zavod.setValue(field, c.input);
            ADD_FAILURE() << "accepted " << c.input.toString().toStdString();
        } catch (const DbError& e) {
            EXPECT_TRUE(e.message().contains(field)) << e.what();
            // Short text inputs must also be quoted in the message. Longer ones and non-text
            // inputs only need the field name.
            if (c.input.typeId() == QMetaType::QString && c.input.toString().size() < 20) {
                EXPECT_TRUE(e.message().contains(c.input.toString())) << e.what();
            }
        }
    }
}

TEST(DataSet, DisplayText)
{
    Fixture f;
    QString memo;
    // Builds 300 characters by cycling a..z, longer than the 256 characters the display keeps.
    for (int i = 0; i < 300; ++i)
        memo.append(QChar(u'a' + i % 26));
    // The memo is bound to the single '?' as a parameter. The other columns take literal ISO text,
    // 1 and a real number.
    f.db.execute(QStringLiteral("update Zavod set Popis=?, Zalozen='2024-03-05', Zmena='2024-03-05 07:08:09', "
                                "Aktivni=1, Plocha=12345.678 where ID_Zavod=1 and ID_Podnik=1"),
                 {memo});
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    zavod.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod"));
    zavod.open();
    const auto text = [&](int row, const char* field) {
        return zavod.displayText(row, zavod.fieldIndex(QString::fromLatin1(field)));
    };
    // Display text cuts the memo to its first 256 characters, while value() returns all 300.
    EXPECT_EQ(text(0, "Popis"), memo.left(256));
    EXPECT_EQ(zavod.value(QStringLiteral("Popis")).toString(), memo); // the value itself is whole
    // Dates are shown as day.month.year without leading zeros. Times use an hour without a leading
    // zero, then two-digit minutes and seconds. Booleans show as "True", and reals show without
    // digit grouping.
    EXPECT_EQ(text(0, "Zalozen"), QStringLiteral("5.3.2024"));
    EXPECT_EQ(text(0, "Zmena"), QStringLiteral("5.3.2024 7:08:09"));
    EXPECT_EQ(text(0, "Aktivni"), QStringLiteral("True"));
    EXPECT_EQ(text(0, "Plocha"), QStringLiteral("12345.678"));
    // Row 1, plant (1,2), has empty Popis and Zalozen, and both display as empty strings.
    EXPECT_EQ(text(1, "Popis"), QString());
    EXPECT_EQ(text(1, "Zalozen"), QString());
}

TEST(DataSet, DatesAreStoredAsIsoText)
{
    Fixture f;
    {
        // The dataset lives in its own block, so it is gone before the raw reads below.
        TableDataSet zavod(f.db, QStringLiteral("Zavod"));
        zavod.open();
        ASSERT_TRUE(zavod.edit());
        zavod.setValue(QStringLiteral("Zalozen"), QStringLiteral("5.3.2024"));
        // Values are written in a day.month.year text form and as a QDateTime; the raw read
        // afterwards shows what actually reached the file.
        zavod.setValue(QStringLiteral("Zmena"), QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)));
        zavod.setValue(QStringLiteral("Aktivni"), QStringLiteral("True"));
        ASSERT_TRUE(zavod.post());
    }
    // Reads SQLite's typeof() and the stored value of a column for the "Sewer" row… of the row
    // named "Sever". The test fails if step() finds no row.
    const auto stored = [&](const char* column) {
        Statement st = f.db.prepare(QStringLiteral("select typeof(%1), %1 from Zavod where Nazev='Sever'")
                                        .arg(QString::fromLatin1(column)));
        EXPECT_TRUE(st.step());
        return st.value(0).toString() + QLatin1Char(' ') + st.value(1).toString();
    };
    // Dates and date-times are stored as ISO text with a space before the time, and the boolean as
    // integer 1. They are not stored in their typed or displayed forms.
    EXPECT_EQ(stored("Zalozen"), QStringLiteral("text 2024-03-05"));
    EXPECT_EQ(stored("Zmena"), QStringLiteral("text 2024-03-05 07:08:09"));
    EXPECT_EQ(stored("Aktivni"), QStringLiteral("integer 1"));

    // Every stored date-time form reads back as a date-time.
    f.db.exec(QStringLiteral("update Zavod set Zmena='2024-03-06T10:00:00' where Nazev='Jih';"
                             "update Zavod set Zmena='2024-03-07' where Nazev='Zapad'"));
    // The other two rows hold a date-time with a 'T' separator and a date with no time. Both read
    // back as date-times, the bare date at midnight.
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    zavod.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod"));
    zavod.open();
    const int zmena = zavod.fieldIndex(QStringLiteral("Zmena"));
    EXPECT_EQ(zavod.rowValue(0, zavod.fieldIndex(QStringLiteral("Zalozen"))), QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(zavod.rowValue(1, zmena), QVariant(wallClock(QDate(2024, 3, 6), QTime(10, 0))));
    EXPECT_EQ(zavod.rowValue(2, zmena), QVariant(wallClock(QDate(2024, 3, 7), QTime(0, 0))));
}

TEST(DataSet, NavigationSetsEofAndBof)
{
    Fixture f;
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    zavod.open();
    // After last() on the 3 rows, next() sets eof and leaves the position on index 2. prior() from
    // index 0 likewise only sets bof.
    zavod.last();
    zavod.next();
    EXPECT_TRUE(zavod.eof());
    EXPECT_EQ(zavod.currentRow(), 2);
    zavod.first();
    EXPECT_FALSE(zavod.eof() || zavod.bof());
    zavod.prior();
    EXPECT_TRUE(zavod.bof());
    EXPECT_EQ(zavod.currentRow(), 0);

    // No plant number is above 5, so the filtered set is empty: eof and bof are both true, and
    // edit() throws.
    zavod.setFilter(QStringLiteral("ID_Zavod>5"));
    zavod.setFiltered(true);
    EXPECT_TRUE(zavod.eof() && zavod.bof());
    EXPECT_THROW(zavod.edit(), DbError);
}

TEST(DataSet, QueryIsReadOnlyAndTakesKindsFromItsColumns)
{
    Fixture f;
    // A grouped SQL query with the named parameter :Od. The text ends with a "--filter" comment
    // line, and the filter set later works on the query's output columns such as Pocet.
    QueryDataSet q(f.db, QStringLiteral("select ID_Podnik, Zalozen, count(*) Pocet, sum(Plocha) Plocha, "
                                        "max(Nazev) Nazev from Zavod where ID_Podnik>=:Od "
                                        "group by ID_Podnik, Zalozen\n--filter"));
    f.db.exec(QStringLiteral("update Zavod set Plocha=1.5"));
    // Parameter values are set before open, and the parameter is named with its leading colon.
    q.setParam(QStringLiteral(":Od"), 1);
    q.setIndexFieldNames(QStringLiteral("ID_Podnik:D"));
    q.open();
    const auto kind = [&](const char* name) { return q.field(q.fieldIndex(QString::fromLatin1(name))).type.kind; };
    // Kinds come from the columns: a table column such as Zalozen keeps its declared DATE. count()
    // gives Integer, sum() of REAL gives Float, and max() of text gives Text.
    EXPECT_EQ(kind("ID_Podnik"), ColumnKind::Integer);
    EXPECT_EQ(kind("Zalozen"), ColumnKind::Date);
    EXPECT_EQ(kind("Pocet"), ColumnKind::Integer);
    EXPECT_EQ(kind("Plocha"), ColumnKind::Float);
    EXPECT_EQ(kind("Nazev"), ColumnKind::Text);
    // Zalozen is null everywhere, so the groups are enterprise 1 (2 plants) and enterprise 2 (1
    // plant). The descending order puts enterprise 2 first.
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.value(QStringLiteral("ID_Podnik")), QVariant(qlonglong(2)));

    q.setFilter(QStringLiteral("Pocet>1"));
    q.setFiltered(true);
    EXPECT_EQ(q.recordCount(), 1);
    // Only enterprise 1 has Pocet above 1. Its area sum is 2 × 1.5 = 3.0.
    EXPECT_EQ(q.value(QStringLiteral("Plocha")), QVariant(3.0));
    try {
        q.edit();
        FAIL() << "a query row was edited";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("jen pro čtení"))) << e.what();
    }
    EXPECT_THROW(q.append(), DbError);
    EXPECT_THROW(q.remove(), DbError);
}

// Screens and the data module listen to the same table: each listener is
// told, one that ends stops being told, and the others go on.
TEST(DataSet, EventsHaveAnyNumberOfListeners)
{
    Chain t;
    int first = 0, second = 0, third = 0;
    // Listener a stays subscribed for the whole test, and b only inside the inner block.
    const Subscription a = t.zavod.afterScroll.subscribe([&] { ++first; });
    {
        // Both listeners hear the same scroll. When b's block ends, its listener is no longer
        // called.
        const Subscription b = t.zavod.afterScroll.subscribe([&] { ++second; });
        t.zavod.next();
        EXPECT_EQ(first, 1);
        EXPECT_EQ(second, 1);
    }
    // A listener that ends another while being told.
    Subscription c;
    // ender is subscribed before c, so during the scroll it resets c before c's turn. Listener c
    // must then be skipped, which leaves third at 0.
    const Subscription ender = t.zavod.afterScroll.subscribe([&] { c.reset(); });
    c = t.zavod.afterScroll.subscribe([&] { ++third; });
    t.zavod.first();
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 0);
}

TEST(DataSet, ListenerMayOutliveTheDataSet)
{
    Fixture f;
    Subscription s;
    {
        // The Subscription is moved out of the block, so it outlives the dataset whose event it
        // belongs to.
        TableDataSet zavod(f.db, QStringLiteral("Zavod"));
        s = zavod.afterOpen.subscribe([] {});
    }
    // Resetting after the dataset is destroyed must not crash.
    s.reset(); // nothing left to end, and nothing breaks
    SUCCEED();
}

// What the data layer itself says reaches users; it says it in Czech.
TEST(DataSet, OwnMessagesAreCzech)
{
    Fixture f;
    TableDataSet zavod(f.db, QStringLiteral("Zavod"));
    QueryDataSet query(f.db, QStringLiteral("select * from Zavod"));
    query.open();
    // Each action must throw a DbError. Its cases cover a closed dataset, an unknown field, an
    // append on a query, a setValue outside edit, a missing table, and binding a parameter name
    // the statement does not have.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"closed", [&] { zavod.edit(); }},
        {"unknown field", [&] { query.value(QStringLiteral("Neni")); }},
        {"read-only query", [&] { query.append(); }},
        {"not editing", [&] { query.setValue(QStringLiteral("Nazev"), 1); }},
        {"no table", [&] { TableDataSet(f.db, QStringLiteral("Neni")).open(); }},
        {"unknown parameter", [&] { f.db.prepare(QStringLiteral("select :a")).bind(QStringLiteral("b"), 1); }},
    };
    for (const auto& [name, action] : cases) {
        try {
            action();
            ADD_FAILURE() << name << ": accepted";
        } catch (const DbError& e) {
            const QString m = e.message();
            // A message holding common English fragments such as "the ", "not " or SQLite's "no
            // such" fails the test, whatever their letter case.
            EXPECT_FALSE(m.contains(QStringLiteral("the "), Qt::CaseInsensitive)
                         || m.contains(QStringLiteral("no such"), Qt::CaseInsensitive)
                         || m.contains(QStringLiteral("not "), Qt::CaseInsensitive))
                << name << ": " << m.toStdString();
        }
    }
}

// Dates are read digit by digit now: the calendar's limits hold, and the
// forms users and files write are all read.
TEST(FieldValue, DateTimesReadInTheirFormsWithinTheCalendar)
{
    // A FieldDef takes the field name, the declared type text, and the column type derived from
    // it.
    const FieldDef zmena{QStringLiteral("Zmena"), QStringLiteral("DATETIME"),
                         columnTypeFromDeclared(QStringLiteral("DATETIME"))};
    const QDate leapDay(2024, 2, 29);
    // Accepted forms are ISO with a space or 'T', an hour without a leading zero, day.month.year
    // with or without zero padding, and text with blanks around it. Refused cases break the
    // calendar (a leap day outside a leap year, month 13, day 31 in April, hour 24, minute 60,
    // year 0) or have trailing characters.
    const std::vector<std::pair<const char*, QVariant>> cases = {
        {"2024-02-29 23:59:59", wallClock(leapDay, QTime(23, 59, 59))},
        {"2024-02-29T23:59:59", wallClock(leapDay, QTime(23, 59, 59))},
        {"2024-02-29 7:05", wallClock(leapDay, QTime(7, 5))},
        {"29.2.2024 7:05:09", wallClock(leapDay, QTime(7, 5, 9))},
        {"29.02.2024", wallClock(leapDay, QTime(0, 0))},
        {" 2024-02-29 ", wallClock(leapDay, QTime(0, 0))},
        {"2023-02-29", {}},
        {"2024-13-01", {}},
        {"2024-04-31", {}},
        {"2024-03-05 24:00:00", {}},
        {"2024-03-05 10:60", {}},
        {"2024-03-05 10:00:00x", {}},
        {"0000-01-01", {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        if (expected.isNull()) {
            // convertFieldValue throws on a refused text, but storedFieldValue returns the same
            // text unchanged as a QString.
            EXPECT_THROW(convertFieldValue(zmena, QString::fromLatin1(text)), DbError);
            EXPECT_EQ(storedFieldValue(zmena, QString::fromLatin1(text)), QVariant(QString::fromLatin1(text)));
        } else {
            EXPECT_EQ(convertFieldValue(zmena, QString::fromLatin1(text)), expected);
        }
    }
}

// A typed text is a value only when all of it is one: a number is never cut
// to the digits it starts with. Czech digit groups are read where typed.
TEST(FieldValue, TypedTextIsWhollyAValueOfItsColumnsKindOrRefused)
{
    // Every definition uses the name "56". The label shown to users is passed separately to
    // typedValueProblem.
    const auto def = [](const char* declared) {
        return FieldDef{QStringLiteral("56"), QLatin1String(declared), columnTypeFromDeclared(QLatin1String(declared))};
    };
    const FieldDef integer = def("INTEGER");
    const FieldDef real = def("REAL");
    const FieldDef date = def("DATE");
    const FieldDef text = def("STRING (10)");
    struct Case {
        const FieldDef& field;
        const char* typed;
        QVariant stored; // null: refused
    };
    // Typed text must be a value from its first character to its last. Spaces and no-break spaces
    // group digits ("756 57" gives 75657), and a comma or a dot marks decimals. A space before the
    // comma, a second comma, a letter at either end, or a decimal in an integer column is refused.
    // Text columns keep the text exactly as typed.
    const Case cases[] = {
        {real, "12,3", 12.3},
        {real, "12.3", 12.3},
        {real, " 1 234,5 ", 1234.5},
        {real, "12,3o", {}},
        {real, "12,3,4", {}},
        {real, "12 ,3", {}},
        {real, "o12", {}},
        {integer, "12", qlonglong(12)},
        {integer, "756 57", qlonglong(75657)},
        {integer, "756\u00a057", qlonglong(75657)},
        {integer, "12A1", {}},
        {integer, "12,5", {}},
        {integer, "12 A", {}},
        {date, "1.2.2024", QDate(2024, 2, 1)},
        {date, "1.2.2024x", {}},
        {text, "12A1", QStringLiteral("12A1")},
        {text, "756 57", QStringLiteral("756 57")},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(std::string(c.typed) + " as " + c.field.declaredType.toStdString());
        // Returns an empty string when the text is accepted. Otherwise it returns a Czech sentence
        // that quotes the label and the typed text, plus the expected kind taken from
        // expectedValueText.
        const QString problem = typedValueProblem(c.field, typed, QStringLiteral("Množství m3"));
        if (c.stored.isNull()) {
            EXPECT_THROW(typedFieldValue(c.field, typed), DbError);
            EXPECT_EQ(problem, QStringLiteral("Pole „Množství m3“: „%1“ není %2. Opravte hodnotu, nic se neuložilo.")
                                   .arg(typed, expectedValueText(c.field.type.kind)));
        } else {
            EXPECT_EQ(typedFieldValue(c.field, typed), c.stored);
            EXPECT_EQ(problem, QString());
        }
    }
    // A file's number has no groups.
    EXPECT_THROW(convertFieldValue(integer, QStringLiteral("756 57")), DbError);
}
