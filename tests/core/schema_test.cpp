// The two database files the program carries, read back as written to disk:
// their tables, columns, keys and references against the declared schema, and
// the content of the code lists.
#include "declared_schema.h"

#include "data/databasefiles.h"
#include "data/database.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using kmenak::Database;
using kmenak::DbError;
using kmenak::Statement;
using kmenak::test::DeclaredTable;

// Turns a QString into std::string, the form every gtest message and string comparison below uses.
std::string str(const QString& s) { return s.toStdString(); }

// Chooses one of the two carried files; each parameterised suite below runs once for each value.
enum class File { Stock, CodeList };

// Any value other than Stock maps to the code-list name, and db() below follows the same rule.
const char* fileName(File f) { return f == File::Stock ? "Kmenak.sl3" : "KmenakCis.sl3"; }

// gtest finds PrintTo by argument-dependent lookup, so a failing case names its parameter by file
// name instead of its raw bytes.
void PrintTo(File f, std::ostream* os) { *os << fileName(f); }

// Both files are written once for the whole run and only read afterwards.
struct CarriedFiles {
    // Declared before both connections, so it is destroyed after them: the folder and its two
    // files go away only once both Database members are gone.
    QTemporaryDir dir;
    Database stock;
    Database codeList;

    CarriedFiles()
    {
        // Without the folder neither file can be written, so the first test that calls carried()
        // fails at once with this exception.
        if (!dir.isValid())
            throw std::runtime_error("no temporary directory");
        const QString stockPath = dir.filePath(fileName(File::Stock));
        const QString codeListPath = dir.filePath(fileName(File::CodeList));
        // The files come from the program's own writers, so every test below checks exactly what
        // those writers put on disk.
        kmenak::writeStockTemplate(stockPath);
        kmenak::writeCodeListDatabase(codeListPath);
        // Read-only connections: the object is shared by every test in the run, so no test can
        // change what a later test reads.
        stock.open(stockPath, Database::Mode::ReadOnly);
        codeList.open(codeListPath, Database::Mode::ReadOnly);
    }

    // Maps a test parameter to its open connection.
    Database& db(File f) { return f == File::Stock ? stock : codeList; }
};

CarriedFiles& carried()
{
    // A function-local static, built on first use and destroyed at program exit, so both files are
    // written at most once per run.
    static CarriedFiles files;
    return files;
}

// Shortcuts for the tests that always read one particular file.
Database& stockDb() { return carried().stock; }
Database& codeListDb() { return carried().codeList; }

// One value as text that keeps its storage class visible: text in quotes,
// reals always with a decimal point, NULL spelled out.
QString render(const QVariant& v)
{
    // Tested before the switch, so NULL is told apart from an empty text or a zero whatever type
    // the variant carries.
    if (v.isNull())
        return QStringLiteral("NULL");
    // Only LongLong, Double and QString are shown by value; every other type prints as <blob>, so
    // a column holding an unexpected storage class fails a comparison visibly.
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double: {
        // Fifteen significant digits in 'g' form, for example 21.0 gives "21" and becomes "21.0",
        // 12.5 stays "12.5", and 1e20 gives "1e+20", which is left alone because of its 'e'.
        QString d = QString::number(v.toDouble(), 'g', 15);
        if (!d.contains(QLatin1Char('.')) && !d.contains(QLatin1Char('e')))
            d += QStringLiteral(".0");
        return d;
    }
    case QMetaType::QString:
        // The quotes keep the text "1" apart from the integer 1; quotes inside the text are not
        // escaped.
        return QLatin1Char('"') + v.toString() + QLatin1Char('"');
    default:
        return QStringLiteral("<blob>");
    }
}

// Each result row as its rendered values joined by " | ".
QStringList rowsOf(Database& db, const QString& sql)
{
    QStringList rows;
    // Each successful step yields one result row; the loop ends when step() returns false.
    Statement st = db.prepare(sql);
    while (st.step()) {
        QStringList values;
        for (int i = 0; i < st.columnCount(); ++i)
            values << render(st.value(i));
        // For example the row (1, 'Odvoz') becomes 1 | "Odvoz".
        rows << values.join(QStringLiteral(" | "));
    }
    return rows;
}

// The result rows on one line, for short comparisons.
std::string listed(Database& db, const QString& sql) { return str(rowsOf(db, sql).join(QStringLiteral(", "))); }

// Reports every expected row that is missing and every row that is not
// expected, so that one wrong description does not hide the others.
void expectSameRows(const QString& what, const QStringList& expected, const QStringList& found)
{
    // Sets make each membership test cheap, but duplicates collapse in them, so only the count
    // check at the end sees a row that is found twice.
    const QSet<QString> want(expected.begin(), expected.end());
    const QSet<QString> have(found.begin(), found.end());
    // Reports each expected row absent from the result, without stopping at the first one.
    for (const QString& row : expected)
        if (!have.contains(row))
            ADD_FAILURE() << str(what) << ": missing row " << str(row);
    // Reports each result row that no description asked for.
    for (const QString& row : found)
        if (!want.contains(row))
            ADD_FAILURE() << str(what) << ": unexpected row " << str(row);
    // Catches what the set checks cannot: expected {a, b} and found {a, a, b} pass both loops but
    // fail here with 3 against 2.
    EXPECT_EQ(found.size(), expected.size()) << str(what) << ": row count";
}

QString group(const QStringList& columns)
{
    // For example {ID_Podnik, ID_Zavod} becomes (ID_Podnik, ID_Zavod); the order is kept, so a
    // different column order compares unequal.
    return QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Unique indexes of a table, automatic ones included, as column groups.
QStringList uniqueGroups(Database& db, const QString& table)
{
    QStringList groups;
    Statement list = db.prepare(QStringLiteral("select name from pragma_index_list(?) where \"unique\" = 1"));
    list.bind(1, table);
    while (list.step()) {
        QStringList columns;
        // Prepared again for each index; ordering by seqno keeps the columns in index order rather
        // than table order.
        Statement info = db.prepare(QStringLiteral("select name from pragma_index_info(?) order by seqno"));
        info.bind(1, list.value(0));
        while (info.step())
            columns << info.value(0).toString();
        groups << group(columns);
    }
    // Sorted so that the comparison does not depend on the order in which SQLite lists the
    // indexes.
    groups.sort();
    return groups;
}

QStringList primaryKeyOf(Database& db, const QString& table)
{
    QStringList pk;
    // pk is the column's 1-based position in the primary key and 0 for other columns, so this
    // returns the key columns in key order.
    Statement st = db.prepare(QStringLiteral("select name from pragma_table_info(?) where pk > 0 order by pk"));
    st.bind(1, table);
    while (st.step())
        pk << st.value(0).toString();
    return pk;
}

// A reference in one canonical line. SQL resolves the parent's names without
// regard to case, so they are compared in lower case; a reference without
// parent columns means the parent's primary key.
QString reference(const QStringList& columns, const QString& parent, const QStringList& parentColumns,
                  const QString& onDelete, const QString& onUpdate)
{
    // Only the parent side is lowered. For example child (ID_Podnik) and parent Podnik(ID_podnik)
    // with cascading actions give "(ID_Podnik) -> podnik(id_podnik) on delete CASCADE on update
    // CASCADE".
    return group(columns) + QStringLiteral(" -> ") + parent.toLower() + group(parentColumns).toLower()
        + QStringLiteral(" on delete ") + onDelete + QStringLiteral(" on update ") + onUpdate;
}

QStringList foreignKeysOf(Database& db, const QString& table)
{
    struct Fk {
        QStringList from, to;
        QString parent, onDelete, onUpdate;
    };
    // A QMap keyed by id merges those rows and iterates in ascending id order.
    QMap<int, Fk> byId;
    // Ordering by id and then seq keeps each child column paired with its parent column.
    Statement st = db.prepare(QStringLiteral("select id, \"from\", \"to\", \"table\", on_delete, on_update "
                                             "from pragma_foreign_key_list(?) order by id, seq"));
    st.bind(1, table);
    while (st.step()) {
        // operator[] creates the entry on a reference's first row; later rows of that reference
        // append their column names.
        Fk& fk = byId[st.value(0).toInt()];
        fk.from << st.value(1).toString();
        fk.to << st.value(2).toString(); // empty when the parent's key is implied
        // The parent and both actions are the same on every row of one reference, so overwriting
        // them on each row loses nothing.
        fk.parent = st.value(3).toString();
        fk.onDelete = st.value(4).toString();
        fk.onUpdate = st.value(5).toString();
    }
    QStringList out;
    for (Fk& fk : byId) {
        if (std::all_of(fk.to.begin(), fk.to.end(), [](const QString& c) { return c.isEmpty(); }))
            fk.to = primaryKeyOf(db, fk.parent);
        out << reference(fk.from, fk.parent, fk.to, fk.onDelete, fk.onUpdate);
    }
    out.sort();
    return out;
}

// ------------------------------------------------------------ file format

class CarriedFile : public ::testing::TestWithParam<File> {};

TEST_P(CarriedFile, IsAnSqliteFileOfTheAgreedFormat)
{
    Database& db = carried().db(GetParam());
    EXPECT_EQ(db.scalar(QStringLiteral("pragma page_size")).toInt(), 4096);
    EXPECT_EQ(str(db.scalar(QStringLiteral("pragma encoding")).toString()), "UTF-8");
    // journal_mode reports wal for a file marked for write-ahead logging, so "delete" here also
    // means the file does not carry that mark.
    EXPECT_EQ(str(db.scalar(QStringLiteral("pragma journal_mode")).toString()), "delete");
    // The header's user_version must stay 0 in both files; the stock version the program checks is
    // the DBVerze row tested further down.
    EXPECT_EQ(db.scalar(QStringLiteral("pragma user_version")).toInt(), 0);
    EXPECT_EQ(str(db.scalar(QStringLiteral("pragma integrity_check")).toString()), "ok");
}

TEST_P(CarriedFile, HoldsTheDeclaredTablesInOrderAndNothingElse)
{
    Database& db = carried().db(GetParam());
    // Picks the declared schema that belongs to the file under test.
    const auto declared = GetParam() == File::Stock ? kmenak::test::stockSchema() : kmenak::test::codeListSchema();
    QStringList expected;
    for (const DeclaredTable& t : declared)
        expected << t.name;
    // Compared as one joined string, so a missing table, an extra table and a different order all
    // fail with the whole list shown.
    const std::string tables = str(kmenak::tableNames(db).join(QStringLiteral(", ")));
    EXPECT_EQ(tables, str(expected.join(QStringLiteral(", "))));
    // No views or triggers: the files hold tables and their indexes only.
    EXPECT_EQ(listed(db, QStringLiteral("select type, name from sqlite_master where type not in ('table', 'index')")),
              "");
}

// The name generator gives the two instances the suffixes Stock and CodeList instead of numbers.
INSTANTIATE_TEST_SUITE_P(Both, CarriedFile, ::testing::Values(File::Stock, File::CodeList),
                         [](const auto& info) { return info.param == File::Stock ? "Stock" : "CodeList"; });

// ------------------------------------------------------------ every table

struct TableCase {
    File file;
    // Holds the declared columns, unique groups and references that the three tests below compare.
    DeclaredTable table;
};

// Lets a failing case print as its file name and table name.
void PrintTo(const TableCase& c, std::ostream* os) { *os << fileName(c.file) << ' ' << str(c.table.name); }

std::vector<TableCase> allTables()
{
    // One case for each declared table of both files, stock tables first; each declaration is
    // moved into its case.
    std::vector<TableCase> cases;
    for (DeclaredTable& t : kmenak::test::stockSchema())
        cases.push_back({File::Stock, std::move(t)});
    for (DeclaredTable& t : kmenak::test::codeListSchema())
        cases.push_back({File::CodeList, std::move(t)});
    return cases;
}

class DeclaredTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(DeclaredTableTest, ColumnsAreDeclaredExactly)
{
    const DeclaredTable& want = GetParam().table;
    const std::string t = str(want.name);
    const QList<kmenak::ColumnInfo> found = kmenak::tableColumns(carried().db(GetParam().file), want.name);
    // An empty column list means the table is absent; stopping here avoids reporting every single
    // column as missing.
    ASSERT_FALSE(found.isEmpty()) << t << ": no such table";

    QStringList wantNames, foundNames;
    for (const auto& c : want.columns)
        wantNames << c.name;
    for (const auto& c : found)
        foundNames << c.name;
    // Names and order are checked together as one string, before the per-column details.
    EXPECT_EQ(str(foundNames.join(QStringLiteral(", "))), str(wantNames.join(QStringLiteral(", "))))
        << t << ": column names and order";

    // Each column is looked up by name, so an order mismatch reported above does not also make
    // every attribute comparison fail.
    for (const auto& w : want.columns) {
        const std::string where = t + "." + str(w.name);
        const auto f = std::find_if(found.begin(), found.end(), [&](const auto& c) { return c.name == w.name; });
        if (f == found.end()) {
            ADD_FAILURE() << where << ": column missing";
            continue;
        }
        // Compared as exact strings, so INT against INTEGER, or a change of letter case, counts as
        // a difference.
        EXPECT_EQ(str(f->declaredType), str(w.type)) << where << ": declared type";
        EXPECT_EQ(f->notNull, w.notNull) << where << ": NOT NULL";
        // The found value is the column's position in the key while the declared one is a flag, so
        // only the fact of being in the key is compared.
        EXPECT_EQ(f->primaryKey > 0, w.primaryKey) << where << ": PRIMARY KEY";
    }
}

TEST_P(DeclaredTableTest, UniqueKeysAreDeclaredExactly)
{
    const DeclaredTable& want = GetParam().table;
    QStringList expected;
    for (const QStringList& u : want.uniques)
        expected << group(u);
    // A primary key gets an index of its own unless it is the rowid, which
    // a single column declared exactly INTEGER is.
    QStringList pk;
    QString pkType;
    for (const auto& c : want.columns)
        if (c.primaryKey) {
            pk << c.name;
            pkType = c.type;
        }
    // For example a composite key (ID_Podnik, ID_Zavod) adds that group, while a lone INTEGER key
    // adds nothing; a lone INT key does not alias the rowid and therefore adds its group.
    if (!pk.isEmpty() && !(pk.size() == 1 && pkType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0))
        expected << group(pk);
    expected.sort();

    // Read through uniqueGroups, which reports automatic indexes too, so the expected list has to
    // include the primary key's own index.
    const std::string found = str(uniqueGroups(carried().db(GetParam().file), want.name).join(QStringLiteral("; ")));
    EXPECT_EQ(found, str(expected.join(QStringLiteral("; ")))) << str(want.name) << ": unique column groups";
}

TEST_P(DeclaredTableTest, ReferencesAreDeclaredExactly)
{
    const DeclaredTable& want = GetParam().table;
    QStringList expected;
    for (const auto& fk : want.foreignKeys)
        expected << reference(fk.columns, fk.parentTable, fk.parentColumns, fk.onDelete, fk.onUpdate);
    expected.sort();

    const std::string found = str(foreignKeysOf(carried().db(GetParam().file), want.name).join(QStringLiteral("; ")));
    EXPECT_EQ(found, str(expected.join(QStringLiteral("; ")))) << str(want.name) << ": foreign keys";
}

// gtest accepts only letters, digits and underscores in these names, so every declared table name
// has to be spelled that way.
INSTANTIATE_TEST_SUITE_P(Declared, DeclaredTableTest, ::testing::ValuesIn(allTables()),
                         [](const auto& info) {
                             return std::string(info.param.file == File::Stock ? "Stock_" : "CodeList_")
                                 + str(info.param.table.name);
                         });

// ------------------------------------------------------------ stock template

TEST(StockTemplate, IsEmptyExceptForTheVersionRow)
{
    Database& db = stockDb();
    // Compared as rendered text, so the table must hold exactly one row with the integer 16.
    EXPECT_EQ(listed(db, QStringLiteral("select DBVerze from DBVerze")), "16");
    // Otherwise every fresh template would be taken for an old one at start.
    EXPECT_EQ(db.scalar(QStringLiteral("select DBVerze from DBVerze")).toInt(), kmenak::kDatabaseVersion);
    // Every other table of the template, declared or not, must be empty.
    for (const QString& table : kmenak::tableNames(db)) {
        if (table == QLatin1String("DBVerze"))
            continue;
        // The name is quoted as an identifier because it comes from the file itself and is pasted
        // into the SQL.
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from ") + kmenak::quoteIdentifier(table)).toInt(), 0)
            << str(table) << " is not empty";
    }
}

// A writable copy of the template with reference checking on, as the stock
// connection runs it.
class StockRelations : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own folder and file, so the changes one test makes never reach
        // another test.
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Kmenak.sl3"));
        kmenak::writeStockTemplate(path);
        db.open(path);
        db.exec(QStringLiteral("pragma foreign_keys = on"));
    }

    // Both arguments are pasted into the SQL as they are; the default condition 1 counts every
    // row.
    int count(const QString& table, const QString& where = QStringLiteral("1"))
    {
        return db.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where).toInt();
    }

    // One enterprise, plant, centre and section with a locality, a production
    // document with a record, a delivery note with a line, and an invoice.
    void fillOneOfEach()
    {
        // Parents come before their children: with references checked, each child row needs its
        // parent to exist already. Every key is 1.
        db.exec(QStringLiteral(
            "insert into Podnik (ID_podnik) values (1);"
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1, 1);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1, 1, 1);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1, 1, 1, 1);"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita) values (1, 1, 1, 1, 1);"
            "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1, 1, 1, 1, 1);"
            "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam)"
            " values (1, 1, 1, 1, 1, 1);"
            "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1, 1, 1, 1, 1);"
            "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka)"
            " values (1, 1, 1, 1, 1, 1);"
            "insert into Faktura (ID_Podnik, ID_Faktura) values (1, 1);"));
    }

    QTemporaryDir dir;
    Database db;
};

TEST_F(StockRelations, RenumberingASectionCarriesItsDocumentsAlong)
{
    fillOneOfEach();
    // The table holds only the one section; the test passes only if each child's reference to the
    // section cascades on update, directly or through another table.
    db.exec(QStringLiteral("update Usek set ID_Usek = 7"));
    for (const char* child : {"Lokalita", "VyrobniList", "Vykon", "DodaciList", "Dodavka"})
        EXPECT_EQ(count(QString::fromLatin1(child), QStringLiteral("ID_Usek = 7")), 1) << child;
}

TEST_F(StockRelations, DeletingASectionOrTheEnterpriseDeletesEverythingBelow)
{
    fillOneOfEach();
    // Deleting a section must empty every table below it while leaving the centre above it in
    // place.
    db.exec(QStringLiteral("delete from Usek"));
    for (const char* child : {"Lokalita", "VyrobniList", "Vykon", "DodaciList", "Dodavka"})
        EXPECT_EQ(count(QString::fromLatin1(child)), 0) << child;
    EXPECT_EQ(count(QStringLiteral("Stredisko")), 1);

    // Deleting the enterprise must reach the plant, the centre and the invoice too.
    db.exec(QStringLiteral("delete from Podnik"));
    for (const char* child : {"Zavod", "Stredisko", "Faktura"})
        EXPECT_EQ(count(QString::fromLatin1(child)), 0) << child;
}

TEST_F(StockRelations, DuplicateKeysAndMissingStandsAreRefused)
{
    fillOneOfEach();
    // One statement expected to be refused, and the kind of refusal it should raise.
    struct Case {
        const char* sql;
        bool unique; // a unique-key violation, else a reference violation
    };
    // Cases in order: a locality key repeated; a warehouse key inserted twice in one exec; a
    // record whose document 2 does not exist; a species row for stand 5, which does not exist.
    const Case cases[] = {
        {"insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita) values (1, 1, 1, 1, 1)", true},
        {"insert into Sklady (ID_Sklad) values (12345678); insert into Sklady (ID_Sklad) values (12345678)", true},
        {"insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam) values (1, 1, 1, 1, 2, 1)",
         false},
        {"insert into LhpDrv (IdEtaz, DR_ZKR) values (5, 'SM')", false},
    };
    for (const Case& c : cases) {
        // A statement that runs without throwing is a failure in itself; the catch then checks
        // which kind of violation was reported.
        try {
            db.exec(QString::fromLatin1(c.sql));
            ADD_FAILURE() << "accepted: " << c.sql;
        } catch (const DbError& e) {
            EXPECT_EQ(e.isUniqueViolation(), c.unique) << c.sql << ": " << e.what();
            if (!c.unique) {
                // The check relies on the FOREIGN KEY wording of SQLite's message for a reference
                // refusal.
                EXPECT_TRUE(e.message().contains(QLatin1String("FOREIGN KEY"))) << c.sql << ": " << e.what();
            }
        }
    }
}

TEST_F(StockRelations, AStandWithSpeciesCannotBeDeleted)
{
    db.exec(QStringLiteral("insert into LhpEtaz (IdEtaz) values (5);"
                           "insert into LhpDrv (IdEtaz, DR_ZKR, DR_ZAS_CEL) values (5, 'SM', 12.5)"));
    // The species row keeps its stand: the reference refuses the delete instead of cascading, and
    // the count below shows that nothing was removed.
    EXPECT_THROW(db.exec(QStringLiteral("delete from LhpEtaz")), DbError);
    EXPECT_EQ(count(QStringLiteral("LhpDrv")), 1);
}

// ------------------------------------------------------------ code lists

TEST(CodeLists, SmallListsHoldExactlyTheirRows)
{
    struct Case {
        const char* table;
        const char* sql;
        QStringList rows;
    };
    // ProcDPH has to be stored as a real: an integer 21 would render as 21 and fail to match 21.0.
    const Case cases[] = {
        {"C_Pohyb",
         "select Druh_pohybu, Popis from C_Pohyb",
         {R"~(1 | "Těžba")~", R"~(2 | "Soustřeďování")~", R"~(3 | "Odvoz")~", R"~(4 | "Výdej do manipulace")~",
          R"~(5 | "Příjem z manipulace")~", R"~(6 | "Výdej do elektronických přejímek")~",
          R"~(7 | "Příjem z elektronických přejímek")~", R"~(8 | "Ponechání dříví k zetlení (nastojato)")~",
          R"~(10 | "Nákup dříví od cizích na cizí lokalitě")~", R"~(11 | "Prodej dříví na lokalitě")~",
          R"~(12 | "Těžba dříví k zetlení")~", R"~(13 | "Vlastní spotřeba")~", R"~(14 | "Krádež")~"}},
        {"C_Vykon",
         "select Vykon, Popis from C_Vykon",
         {R"~(111 | "Těžba vlastními")~", R"~(112 | "Těžba cizími")~", R"~(121 | "Soustřeďování vlastními")~",
          R"~(122 | "Soustřeďování cizími")~", R"~(124 | "Výroba harvestory a vyvážecímí soupravami")~",
          R"~(126 | "Manipulace na P,OM")~", R"~(131 | "Odvoz vlastními")~", R"~(132 | "Odvoz cizími")~",
          R"~(134 | "Manipulace ES")~", R"~(141 | "Realizace dříví")~",
          R"~(142 | "Realizace dříví od cizích")~", R"~(700 | "Výrobní režie")~", R"~(821 | "Odvoz z ES")~"}},
        {"C_SazbaDPH",
         "select ID, Sazba, ProcDPH from C_SazbaDPH",
         {R"~(1 | "Základní" | 21.0)~", R"~(2 | "Snížená" | 15.0)~"}},
        {"C_Vlhkost", "select ID_Vlhkost, Popis from C_Vlhkost", {R"~(1 | "Proschlé")~", R"~(2 | "Syrové")~"}},
        {"C_ZpusobProvedeni",
         "select ID_ZP, Popis from C_ZpusobProvedeni",
         {R"~(1 | "Ručně")~", R"~(3 | "Mechanizovaně")~"}},
        {"C_lokalita",
         "select Lokalita, Popis from C_lokalita",
         {R"~(1 | "P")~", R"~(2 | "OM")~", R"~(5 | "VM")~", R"~(6 | "na pni")~"}},
    };
    // Each list is read in full and compared as a set of rows with a count.
    for (const Case& c : cases)
        expectSameRows(QString::fromLatin1(c.table), c.rows, rowsOf(codeListDb(), QString::fromLatin1(c.sql)));
}

TEST(CodeLists, SubPerformancesHoldExactlyTheirRows)
{
    QStringList expected;
    // The felling rows, the same for own crews, contractors and harvesters.
    const QStringList felling{
        "těžba nehroubí",          "těžba probírky do 40 let", "těžba probírky nad 40 let",
        "těžba živelní předmýtní", "těžba živelní mýtní",      "těžba exhalační předmýtní",
        "těžba exhalační mýtní",   "těžba hmyzová předmýtní",  "těžba hmyzová mýtní",
        "těžba ostatrní předmýtní", "těžba ostatrní mýtní",    "těžba mýtní úmyslná",
        "těžba mimořádná"};
    // Keys are vykon × 10000 + row × 100 + 1; for example 112 with the third felling row gives
    // 1120000 + 300 + 1 = 1120301.
    for (const int vykon : {111, 112, 124})
        for (int i = 0; i < felling.size(); ++i)
            expected << QStringLiteral("%1 | \"%2\"").arg(vykon * 10000 + (i + 1) * 100 + 1).arg(felling[i]);
    // Spaces inside these descriptions, leading ones included, are compared exactly.
    expected << QStringList{
        R"~(1210102 | "P-VM (vyklizování)")~",
        R"~(1210202 | "VM-OM (přibližování)")~",
        R"~(1210302 | "P-OM (soustřeďování)")~",
        R"~(1220102 | "P-VM (vyklizování)")~",
        R"~(1220202 | "VM-OM  (přibližování)")~",
        R"~(1220302 | "P-OM  (soustřeďování)")~",
        R"~(1240202 | "přibližování harvestory")~",
        R"~(1240303 | "odvoz harvestory")~",
        R"~(1260004 | "výdej do manipulace")~",
        R"~(1260005 | "příjem z manipulace")~",
        R"~(1260006 | "výdej do elektronických přejímek")~",
        R"~(1260007 | "příjem z elektronických přejímek")~",
        R"~(1310103 | "odvoz z OM")~",
        R"~(1310203 | "odvoz z ES")~",
        R"~(1320103 | "odvoz z OM")~",
        R"~(1320203 | "odvoz z ES")~",
        R"~(1340004 | "výdej do manipulace")~",
        R"~(1340005 | "příjem z manipulace")~",
        R"~(1340006 | "výdej do elektronických přejímek")~",
        R"~(1340007 | "příjem z elektronických přejímek")~",
        R"~(1410111 | "prodej dříví  na P")~",
        R"~(1410113 | "vlastní spotřeba  na P")~",
        R"~(1410211 | "prodej dříví  na OM")~",
        R"~(1410213 | "vlastní spotřeba  na OM")~",
        R"~(1410311 | "prodej dříví  na ES")~",
        R"~(1410313 | "vlastní spotřeba  na ES")~",
        R"~(1410411 | "prodej dřeva na stojato")~",
        R"~(1420110 | "nákup dříví na cizí lokalitě P")~",
        R"~(1420210 | "nákup dříví na cizí lokalitě OM")~",
        R"~(1420310 | "nákup dříví na cizí lokalitě ES")~",
        R"~(1420410 | "nákup dřeva na cizí lokalitě na stojato")~",
        R"~(7000112 | "těžba dřeva k zetlení na P")~",
        R"~(7000114 | " krádež dřeva P")~",
        R"~(7000212 | "těžba dřeva k zetlení na OM")~",
        R"~(7000214 | " krádež dřeva OM")~",
        R"~(7000314 | " krádež dřeva ES")~",
        R"~(8210014 | "odvoz z ES")~",
    };
    // Guards the list itself: 13 felling rows for each of three performances plus 37 further rows.
    ASSERT_EQ(expected.size(), 76);
    expectSameRows(QStringLiteral("C_Podvykon"), expected,
                   rowsOf(codeListDb(), QStringLiteral("select ID_Podvykon, Popis from C_Podvykon")));
}

// Other Parts split a stored sub-performance into its parts by this rule, so
// every row must follow it; 8210014 is the one row that does not.
TEST(CodeLists, SubPerformanceKeysAreComposedFromTheirParts)
{
    Database& db = codeListDb();
    Statement st = db.prepare(QStringLiteral("select ID_Podvykon, Vykon, Podvykon, Pohyb from C_Podvykon"));
    int rows = 0;
    while (st.step()) {
        ++rows;
        const qlonglong id = st.value(0).toLongLong();
        const QString found = QStringLiteral("%1 %2 %3")
                                  .arg(st.value(1).toLongLong())
                                  .arg(st.value(2).toLongLong())
                                  .arg(st.value(3).toLongLong());
        // For example 1410213 gives 1410213 / 10000 = 141, 213 / 100 = 2 and 13, so "141 2 13";
        // the one exception is given its parts directly.
        const QString composed = id == 8210014
            ? QStringLiteral("821 0 3")
            : QStringLiteral("%1 %2 %3").arg(id / 10000).arg(id % 10000 / 100).arg(id % 100);
        EXPECT_EQ(str(found), str(composed)) << "C_Podvykon " << id << ": Vykon, Podvykon, Pohyb";
    }
    // Every row was checked, so no row is left out of the rule.
    EXPECT_EQ(rows, 76);
    // The key that the rule would give for parts 821 0 3 is absent from the list.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from C_Podvykon where ID_Podvykon = 8210003")).toInt(), 0);
    // Each part is a key of its own list.
    EXPECT_EQ(listed(db, QStringLiteral("select ID_Podvykon from C_Podvykon "
                                        "where Vykon not in (select Vykon from C_Vykon) "
                                        "or Pohyb not in (select Druh_pohybu from C_Pohyb) "
                                        "or Podvykon not between 0 and 13")),
              "");
}

TEST(CodeLists, TreeSpeciesCodesAndAbbreviations)
{
    // Each entry is a numeric code and its abbreviation separated by one space.
    const QStringList pairs =
        QStringLiteral("1 SM, 2 SMP, 3 SMC, 4 SMS, 5 SMO, 6 SME, 9 SMX, 10 JD, 11 JDO, 12 JDJ, 13 JDK, 14 JDV, "
                       "16 JDX, 18 DG, 20 BO, 21 BOC, 22 BKS, 23 VJ, 24 LMB, 25 BOP, 27 BOX, 28 KOS, 29 BL, 30 MD, "
                       "31 MDX, 33 TS, 35 JAL, 38 SOJ, 39 JX, 40 DB, 41 DBS, 42 DBZ, 43 DBC, 44 DBP, 45 DBB, "
                       "47 DBX, 48 CER, 50 BK, 51 HB, 52 JV, 53 KL, 54 BB, 55 JVJ, 56 JVX, 57 JS, 58 JSA, 59 JSU, "
                       "60 JL, 61 JLH, 62 JLV, 63 AK, 64 BR, 65 BRP, 66 JR, 67 BRK, 68 MK, 70 OR, 71 ORC, 72 PL, "
                       "74 TR, 75 STR, 76 HR, 77 JB, 79 LTX, 80 LP, 81 LPV, 82 LPS, 83 OL, 84 OLS, 85 OLZ, 86 OS, "
                       "87 TP, 88 TPC, 89 TPX, 90 TPS, 91 JIV, 92 VR, 93 KS, 94 KJ, 95 PJ, 96 SOL, 97 LMX, 98 KR")
            .split(QStringLiteral(", "));
    QStringList expected;
    // Section 0 is the code and section 1 the abbreviation, rendered as the integer and then the
    // quoted text.
    for (const QString& p : pairs)
        expected << QStringLiteral("%1 | \"%2\"").arg(p.section(QLatin1Char(' '), 0, 0),
                                                     p.section(QLatin1Char(' '), 1));
    // The same count as the group list below, so every species must appear in exactly one group.
    ASSERT_EQ(expected.size(), 83);
    expectSameRows(QStringLiteral("C_Drevina"), expected,
                   rowsOf(codeListDb(), QStringLiteral("select NKOD, CKOD from C_Drevina")));
}

TEST(CodeLists, TreeSpeciesGroups)
{
    // Each entry is a group number, a colon, and the abbreviations that belong to that group.
    const QStringList groups =
        QStringLiteral("0: SOJ SOL; 1: SM; 2: JD JDJ JDK JDV JDX; 3: BO BOC BKS VJ LMB BOP BOX; 4: MD MDX; "
                       "5: KOS BL; 6: DG; 7: JDO; 8: SMP SMC SMS SMO SME SMX; 9: TS JAL JX; "
                       "10: DB DBS DBZ DBC DBP DBB DBX; 11: CER; 12: BK; 13: HB; 14: JV KL BB JVJ JVX; "
                       "15: JS JSA JSU; 16: JL JLH JLV; 17: AK; 18: BR BRP; 19: OL OLS OLZ; 20: LP LPV LPS; "
                       "21: OS TP TPC TPX; 22: TPS; 23: JIV VR; "
                       "24: JR BRK MK OR ORC PL TR STR HR JB LTX KS KJ PJ LMX KR")
            .split(QStringLiteral("; "));
    QStringList expected;
    for (const QString& g : groups) {
        const QString number = g.section(QStringLiteral(": "), 0, 0);
        // Each abbreviation becomes one row, with the text first and the group number after it.
        for (const QString& abbreviation : g.section(QStringLiteral(": "), 1).split(QLatin1Char(' ')))
            expected << QStringLiteral("\"%1\" | %2").arg(abbreviation, number);
    }
    ASSERT_EQ(expected.size(), 83);
    expectSameRows(QStringLiteral("C_Drevina groups"), expected,
                   rowsOf(codeListDb(), QStringLiteral("select CKOD, CISLO_SLHP from C_Drevina")));
}

TEST(CodeLists, TreeSpeciesBelowFortyAreConifers)
{
    // IS NOT also reports a NULL flag, which a plain <> would skip; the typeof test rejects a flag
    // stored as the real 1.0 or as text.
    const QStringList wrong = rowsOf(codeListDb(), QStringLiteral("select NKOD, JEHL_DRUH from C_Drevina "
                                                                  "where JEHL_DRUH is not (NKOD < 40) "
                                                                  "or typeof(JEHL_DRUH) <> 'integer'"));
    EXPECT_TRUE(wrong.isEmpty()) << "C_Drevina JEHL_DRUH wrong for NKOD, JEHL_DRUH: "
                                 << str(wrong.join(QStringLiteral("; ")));
}

TEST(CodeLists, TellingTreeSpeciesRows)
{
    // The rows with empty Latin names expect empty text: a NULL there would render as NULL and
    // fail to match.
    const QStringList expected{
        R"~(1 | "SM" | "Smrk ztepilý" | "Picea excelsa" | 1 | 1)~",
        R"~(38 | "SOJ" | "Souše jehličnaté" | "" | 0 | 1)~",
        R"~(39 | "JX" | "Ostatní jehličnaté" | "" | 9 | 1)~",
        R"~(40 | "DB" | "Dub letní" | "Quercus robur" | 10 | 0)~",
        R"~(79 | "LTX" | "Listnáče ostatní tvrdé" | "" | 24 | 0)~",
        R"~(89 | "TPX" | "Topoly ostat.nešlech." | "" | 21 | 0)~",
        R"~(90 | "TPS" | "Topoly šlechtěné" | "" | 22 | 0)~",
        R"~(96 | "SOL" | "Souše listnaté" | "" | 0 | 0)~",
        R"~(97 | "LMX" | "Listnáče měkké ostatní" | "" | 24 | 0)~",
        R"~(98 | "KR" | "Keře" | "" | 24 | 0)~",
    };
    expectSameRows(QStringLiteral("C_Drevina"), expected,
                   rowsOf(codeListDb(), QStringLiteral("select NKOD, CKOD, POPIS_CS, POPIS_INT, CISLO_SLHP, JEHL_DRUH "
                                                       "from C_Drevina where NKOD in (1, 38, 39, 40, 79, 89, 90, 96, "
                                                       "97, 98)")));
    // The forest-plan screen shows the Czech name of every species.
    EXPECT_EQ(listed(codeListDb(), QStringLiteral("select NKOD from C_Drevina where POPIS_CS = ''")), "");
}

TEST(CodeLists, AssortmentKeysAndConiferFlags)
{
    const QStringList keys =
        QStringLiteral("100 101 103 105 111 112 113 115 117 121 122 123 125 127 128 129 131 132 133 135 137 141 "
                       "151 152 153 161 162 171 181 191 192 193 195 197 200 201 202 203 205 208 209 211 212 213 "
                       "215 216 217 218 219 221 222 228 229 231 232 235 236 237 238 239 260 280 281 291 292 293 "
                       "295 296 297 298 299 311 313 321 323 325 327 331 333 421 422 999")
            .split(QLatin1Char(' '));
    QStringList expected;
    for (const QString& key : keys) {
        // For example 311 gives 1, 221 gives 0, and 999 gives 1 although it starts with 9.
        const bool conifer = key.startsWith(QLatin1Char('1')) || key.startsWith(QLatin1Char('3')) || key == "999";
        expected << QStringLiteral("%1 | %2").arg(key).arg(conifer ? 1 : 0);
    }
    // Guards the key list above against a missing or doubled key.
    ASSERT_EQ(expected.size(), 82);
    expectSameRows(QStringLiteral("C_Sortiment"), expected,
                   rowsOf(codeListDb(), QStringLiteral("select Sortiment, Jehl_druh from C_Sortiment")));
}

TEST(CodeLists, TellingAssortmentRowsAndNames)
{
    Database& db = codeListDb();
    // Headings and temporary rows carry NULL, not empty text, as their short name.
    const QStringList expected{
        R"~(100 | 1 | "Jehličnaté dřevo" | NULL)~",
        R"~(101 | 1 | "SLABÉ SUR.KM. -SM,JD" | "SL.S.KM. -SM,JD")~",
        R"~(200 | 0 | "Listnaté dříví" | NULL)~",
        R"~(203 | 0 | "Dočasně 1/2013" | NULL)~",
        R"~(213 | 0 | "Dočasně 1/2013" | NULL)~",
        R"~(260 | 0 | "dočasně BK vlák 1/2013" | NULL)~",
        R"~(280 | 0 | "Dočasně 1/2013" | NULL)~",
        R"~(293 | 0 | "Dočasně 1/2013" | NULL)~",
        R"~(999 | 1 | "NEEXISTUJÍCÍ" | "NEEXISTUJÍCÍ")~",
    };
    expectSameRows(QStringLiteral("C_Sortiment"), expected,
                   rowsOf(db, QStringLiteral("select Sortiment, Jehl_druh, Nazev, Zkr_nazev from C_Sortiment "
                                             "where Sortiment in (100, 101, 200, 203, 213, 260, 280, 293, 999)")));
    // Every assortment has a name; only the headings and the temporary rows
    // lack a short one.
    EXPECT_EQ(listed(db, QStringLiteral("select Sortiment from C_Sortiment where coalesce(Nazev, '') = ''")), "");
    // coalesce treats NULL and empty text alike, and the explicit order makes the listed result
    // predictable.
    EXPECT_EQ(listed(db, QStringLiteral("select Sortiment from C_Sortiment "
                                        "where coalesce(Zkr_nazev, '') = '' order by Sortiment")),
              "100, 200, 203, 213, 260, 280, 293");
}

TEST(CodeLists, WorkingTablesAsCarried)
{
    // The sample rows are part of the carried file; start-up deletes them.
    const std::pair<const char*, int> cases[] = {
        {"VYRLISTHPRAC", 9}, {"VYRLISTDETPRAC", 3}, {"DODLISTHLAVPRAC", 0}, {"DODLISTDODPRAC", 0}};
    // Each pair is a working table and the number of rows the carried file holds in it.
    for (const auto& [table, rows] : cases) {
        const QString sql = QStringLiteral("select count(*) from ") + QString::fromLatin1(table);
        // An exact count, so rows added to or dropped from the carried file both fail.
        EXPECT_EQ(codeListDb().scalar(sql).toInt(), rows) << table;
    }
}

} // namespace
