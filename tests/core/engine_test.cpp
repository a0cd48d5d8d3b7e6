// What the program stores reads back the same on either engine: every column
// of every table of the ledger, by its kind, and the values at the edges of
// each kind.
#include "data/columnkind.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// A value of the column's kind that is hard to keep: every integer 1 (the
// keys of one row per table then refer to each other), reals past float
// precision, text with Czech letters, quotes, a backslash and a tab.
QVariant hardValue(const ColumnInfo& c)
{
    // The column's declared SQL type is mapped to a kind, and the kind decides which value is
    // returned.
    const ColumnType type = columnTypeFromDeclared(c.declaredType);
    switch (type.kind) {
    case ColumnKind::Integer:
        return qlonglong(1);
    case ColumnKind::Float:
        return 123456.78901234567;
    case ColumnKind::Flag:
        return qlonglong(1);
    case ColumnKind::Date:
        return QStringLiteral("2024-02-29");
    case ColumnKind::DateTime:
        return QStringLiteral("2024-03-07 09:05:30");
    case ColumnKind::Text:
    case ColumnKind::LongText:
        break;
    }
    const QString text = QStringLiteral("Žluťoučký kůň 'úpěl' \"ďábelské\" \\ ódy\t");
    // Short text columns get the text cut to their declared length, while long text keeps it
    // whole.
    return type.kind == ColumnKind::Text ? text.left(type.length) : text;
}

// Joins the names in table order, so that the insert's values and the select's results line up
// with the column list by position.
QString columnList(const QList<ColumnInfo>& columns)
{
    QStringList names;
    for (const ColumnInfo& c : columns)
        names.append(c.name);
    return names.join(QLatin1Char(','));
}

} // namespace

TEST(Engine, EveryColumnOfTheLedgerReadsBackAsStored)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    // All tables are changed inside one transaction.
    Transaction tx(db);
    for (const QString& table : tableNames(db)) {
        const QList<ColumnInfo> columns = tableColumns(db, table);
        ASSERT_FALSE(columns.isEmpty()) << table.toStdString();
        // The table is emptied first, so the single insert leaves exactly one row for step() to
        // read back.
        db.execute(QStringLiteral("delete from ") + table);
        QVariantList values;
        for (const ColumnInfo& c : columns)
            values.append(hardValue(c));
        db.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                       .arg(table, columnList(columns),
                            QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                   values);
        Statement st = db.prepare(QStringLiteral("select %1 from %2").arg(columnList(columns), table));
        // The one inserted row must be returned.
        ASSERT_TRUE(st.step()) << table.toStdString();
        for (int i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(st.columnName(i), columns[i].name) << table.toStdString();
            EXPECT_EQ(st.declaredType(i).toUpper(), columns[i].declaredType.toUpper()) << table.toStdString();
            const QVariant back = st.value(i);
            // The variant type is compared as well as the value, so an integer coming back as a
            // real or as text fails even where the values would compare equal.
            EXPECT_EQ(back.typeId(), values[i].typeId())
                << table.toStdString() << '.' << columns[i].name.toStdString();
            EXPECT_EQ(back, values[i]) << table.toStdString() << '.' << columns[i].name.toStdString();
        }
    }
}

TEST(Engine, ValuesAtTheEdgesOfEachKindReadBackAsStored)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    // Runs on the code list connection with its own working table HRANICE, which has one column of
    // each of the four kinds.
    Database& db = s.global->FDConnectionCiselnik;
    db.createWorkingTable(QStringLiteral("HRANICE"), {{QStringLiteral("Cele"), QStringLiteral("INTEGER")},
                                                      {QStringLiteral("Realne"), QStringLiteral("DOUBLE")},
                                                      {QStringLiteral("Text"), QStringLiteral("VARCHAR(80)")},
                                                      {QStringLiteral("Priznak"), QStringLiteral("BOOLEAN")}});
    const struct {
        QVariant cele, realne, text, priznak;
    } rows[] = {
        {qlonglong(0), 0.0, QVariant(), qlonglong(0)},
        {qlonglong(-1), -2.675, QStringLiteral(" mezera na konci "), qlonglong(1)},
        {qlonglong(9007199254740993), 1e-300, QStringLiteral("tab\there\\zpět 'a' \"b\" 😀"), QVariant()},
        {std::numeric_limits<qlonglong>::min(), 0.1 + 0.2, QStringLiteral("řádek\nnový"), qlonglong(0)},
        {QVariant(), 1.7976931348623157e308, QStringLiteral("ĚŠČŘŽÝÁÍÉÚŮ"), qlonglong(1)},
    };
    Statement insert = db.prepare(QStringLiteral("insert into HRANICE (Cele, Realne, Text, Priznak) values (?,?,?,?)"));
    for (const auto& r : rows) {
        insert.bindAll({r.cele, r.realne, r.text, r.priznak});
        insert.execute();
        // The prepared insert is reset after each execution so that it can be bound and run again
        // for the next row.
        insert.reset();
    }
    // Ordering by rowid returns the rows in insertion order, so they match the array one to one.
    Statement st = db.prepare(QStringLiteral("select Cele, Realne, Text, Priznak, Cele is null, rowid from HRANICE order by rowid"));
    for (const auto& r : rows) {
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.value(0), r.cele);
        EXPECT_EQ(st.value(1), r.realne);
        EXPECT_EQ(st.value(2), r.text);
        EXPECT_EQ(st.value(3), r.priznak);
        // A comparison's truth reads as the number SQLite gives.
        EXPECT_EQ(st.value(4), QVariant(qlonglong(r.cele.isNull() ? 1 : 0)));
    }
    // Exactly as many rows as were inserted must come back.
    EXPECT_FALSE(st.step());
    EXPECT_EQ(st.columnName(0), QStringLiteral("Cele"));
}
