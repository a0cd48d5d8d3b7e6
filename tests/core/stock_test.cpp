/*
 * Tests the stock rebuild ObnovStav, which fills table Stav from production documents (VyrobniList
 * with Vykon), delivery notes (DodaciList with Dodavka) and opening rows (Stav0). Each test writes
 * a fresh template database into a temporary directory, inserts the enterprise of kEnterprise and
 * the documents built by doc, rec, note and line, runs the rebuild, and compares Stav rendered as
 * sorted text rows. Other tests cover the query texts the rebuild reads, the confirmed-only
 * switch, display rounding, failure and transaction behaviour, and how reading the stock by place
 * scales. A final test checks the rebuild against the stock rules restated in plain SQL, on random
 * documents.
 */
#include "data/databasefiles.h"
#include "data/dataset.h"
#include "data/fieldvalue.h"
#include "demo/demoenterprise.h"
#include "stock/obnovstav.h"
#include "stock/stockbuilder.h"
#include "stock/stockqueries.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDate>

#include <algorithm>

#include <random>


using namespace kmenak;

namespace {

// One plant; centre 1 a forest district with section 1 and its localities
// 1 (P, on stand 10), 2 (OM), 3 (VM); centre 2 an expedition warehouse with
// section 0. A customer and an external locality of a supplier.
const char* const kEnterprise = R"(
insert into Podnik (ID_podnik) values (1);
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,2,0);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES'),(23456789,'Dřevo Kolář');
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2');
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) values
  (1,1,1,1,1,1,10,'P'),(1,1,1,1,2,2,NULL,'OM'),(1,1,1,1,3,6,NULL,'na pni');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5, 23456789, 3, 'ES');
)";

// A production document of section 1 (or of another section when usek is
// given); stamped or open.
QString doc(int doklad, const char* rok, bool stamped, int usek = 1, int stredisko = 1)
{
    // The year goes into the SQL as raw text, so "NULL", "0" or "-1" become those literals. A
    // stamped document gets one fixed Razitko and an open one NULL. The two-string arg fills %4
    // and %5 together.
    return QStringLiteral("insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, "
                          "Razitko) values (1,1,%1,%2,%3,%4,%5);")
        .arg(stredisko)
        .arg(usek)
        .arg(doklad)
        .arg(QLatin1String(rok), stamped ? QStringLiteral("'2024-05-02 08:00:00'") : QStringLiteral("NULL"));
}

// lok, cil and sklad are raw SQL text, so "NULL" inserts a real NULL. The amount is formatted by
// QString::arg, so 0 ends the statement as ",0);", which one case rewrites to ",NULL);".
QString rec(int doklad, int zaznam, int druh, int vykon, const char* lok, const char* cil, const char* sklad,
            int sortiment, double mn, int usek = 1, int stredisko = 1)
{
    // QString::arg replaces the lowest-numbered placeholder left, so the chained calls fill %1 to
    // %11 in column order. The three-string arg fills %7, %8 and %9.
    return QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                          "DruhPohybu, Vykon, ID_Lokalita, ID_Lokalita_Cil, IdSklad, Sortiment, Mnozstvi) values "
                          "(1,1,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11);")
        .arg(stredisko)
        .arg(usek)
        .arg(doklad)
        .arg(zaznam)
        .arg(druh)
        .arg(vykon)
        .arg(QLatin1String(lok), QLatin1String(cil), QLatin1String(sklad))
        .arg(sortiment)
        .arg(mn);
}

// A delivery note: supplier, receiving unit and warehouse, external locality.
QString note(int doklad, int druh, int vykon, bool stamped, const char* dodavatel, const char* odberatel,
             const char* odbUnit = "1,1,1", const char* ext = "NULL", int usek = 1, int stredisko = 1,
             int oprava = 0)
{
    // Rok is always 2024. A stamped note's seconds digit is doklad % 10, so stamped notes 1, 2 and
    // 3 get distinct Razitko values ending :01, :02 and :03. odbUnit is one "a,b,c" text that
    // fills the three receiving-unit columns at %8. The rest map as %7 supplier warehouse, %9
    // receiving warehouse, %10 external locality and %11 Oprava.
    return QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, "
                          "DruhPohybu, Vykon, Rok, Razitko, Dodavatel_ID_Sklad, Odberatel_ID_Zavod, "
                          "Odberatel_ID_Stredisko, Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad, Oprava) "
                          "values (1,1,%1,%2,%3,%4,%5,2024,%6,%7,%8,%9,%10,%11);")
        .arg(stredisko)
        .arg(usek)
        .arg(doklad)
        .arg(druh)
        .arg(vykon)
        .arg(stamped ? QStringLiteral("'2024-06-01 10:00:0%1'").arg(doklad % 10) : QStringLiteral("NULL"),
             QLatin1String(dodavatel), QLatin1String(odbUnit), QLatin1String(odberatel), QLatin1String(ext))
        .arg(oprava);
}

// Pohyb defaults to 3. The acceptance test passes 6 and 7 to show that these values leave the
// stock unchanged.
QString line(int doklad, int id, int sortiment, double mn, int usek = 1, int stredisko = 1, int pohyb = 3)
{
    return QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                          "Sortiment, Mnozstvi, Pohyb) values (1,1,%1,%2,%3,%4,%5,%6,%7);")
        .arg(stredisko)
        .arg(usek)
        .arg(doklad)
        .arg(id)
        .arg(sortiment)
        .arg(mn)
        .arg(pohyb);
}

// NULL renders as "-". Amounts are fixed to two decimals, so 12.35 reads "12.35" and 0 reads
// "0.00", which keeps the expected rows free of float formatting noise.
QString cell(const QVariant& v, bool amount = false)
{
    if (v.isNull())
        return QStringLiteral("-");
    return amount ? QString::number(v.toDouble(), 'f', 2) : v.toString();
}

// Stav as "unit|sklad|lokalita|ext|rok|sortiment|vykon|druh|amount|potvrzeno",
// sorted: the order of the rows is free.
QStringList stav(Database& db)
{
    QStringList rows;
    Statement st = db.prepare(QStringLiteral(
        "select ID_Podnik||'.'||ID_Zavod||'.'||ID_Stredisko||'.'||ID_Usek, ID_Sklad, ID_Lokalita, ID_Lokalita_Ext, "
        "Rok, Sortiment, Vykon, DruhPohybu, Mnozstvi, Potvrzeno from Stav"));
    while (st.step()) {
        QStringList c;
        // Only column 8 (Mnozstvi) is formatted as an amount. The year and the flag print as plain
        // text.
        for (int i = 0; i < 10; ++i)
            c.append(cell(st.value(i), i == 8));
        rows.append(c.join(QLatin1Char('|')));
    }
    // Sorting lets tests compare against lists written in any order, since Stav's row order is not
    // fixed.
    rows.sort();
    return rows;
}

// Members are destroyed in reverse order of declaration, so db goes before dir removes its
// directory.
struct StockDb {
    QTemporaryDir dir;
    Database db;
    explicit StockDb(const QString& sql)
    {
        // The enterprise rows go in first, in the same exec, so the documents can refer to its
        // units, warehouses and localities.
        const QString path = QDir(dir.path()).filePath(QStringLiteral("Kmenak.sl3"));
        writeStockTemplate(path);
        db.open(path);
        db.exec(QString::fromUtf8(kEnterprise) + sql);
    }
};

// name is streamed into failure messages. confirmedOnly is passed straight to ObnovStav. expected
// uses stav's row format.
struct Case {
    const char* name;
    QString documents;
    bool confirmedOnly;
    QStringList expected; // "Y" stands for the current year
};

} // namespace

// Each case checks one movement kind or one edge case of the grouping. The test expects empty
// lists where a rule adds nothing.
TEST(Stock, ContributionsByKind)
{
    const Case cases[] = {
        {"stamped felling counts and seeds the opening state", doc(1, "2024", true) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 12.35), true,
         {"1.1.1.1|0|1|-|2024|101|111|1|12.35|1", "1.1.1.1|0|1|-|Y|101|0|0|0.00|-"}},
        {"a stamped group without amounts seeds the opening state all the same", doc(1, "2024", true) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 0).replace(QLatin1String(",0);"), QLatin1String(",NULL);")), true,
         {"1.1.1.1|0|1|-|Y|101|0|0|0.00|-"}},
        {"a stamped document without records seeds nothing", doc(1, "2024", true), true, {}},
        {"an open document does not count with the switch on", doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 12.35), true, {}},
        {"an open document counts unconfirmed with the switch off", doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 12.35), false,
         {"1.1.1.1|0|1|-|2024|101|111|1|12.35|0"}},
        {"two records of one group are summed", doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 10) + rec(1, 2, 1, 111, "1", "NULL", "NULL", 101, 2.35), false,
         {"1.1.1.1|0|1|-|2024|101|111|1|12.35|0"}},
        {"a negative correction lowers its group", doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 10) + rec(1, 2, 1, 111, "1", "NULL", "NULL", 101, -3), false,
         {"1.1.1.1|0|1|-|2024|101|111|1|7.00|0"}},
        {"a group summing to the noise of its reals adds nothing", doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 0.1) + rec(1, 2, 1, 111, "1", "NULL", "NULL", 101, 0.2) + rec(1, 3, 1, 111, "1", "NULL", "NULL", 101, -0.3), false, {}},
        {"a group summing below zero adds nothing", doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 5) + rec(1, 2, 1, 111, "1", "NULL", "NULL", 101, -8), false, {}},
        {"no year, year 0 and a negative year add nothing", doc(1, "NULL", false) + doc(2, "0", false) + doc(3, "-1", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 5) + rec(2, 1, 1, 111, "1", "NULL", "NULL", 101, 5) + rec(3, 1, 1, 111, "1", "NULL", "NULL", 101, 5), false, {}},
        {"skidding moves wood from the place to the target locality", doc(1, "2024", false) + rec(1, 1, 2, 121, "1", "2", "NULL", 101, 10), false,
         {"1.1.1.1|0|1|-|2024|101|121|2|-10.00|0", "1.1.1.1|0|2|-|2024|101|121|2|10.00|0"}},
        {"manipulation issues one assortment and receives another", doc(1, "2024", false) + rec(1, 1, 4, 126, "2", "NULL", "NULL", 101, 10) + rec(1, 2, 5, 126, "2", "NULL", "NULL", 181, 9), false,
         {"1.1.1.1|0|2|-|2024|101|126|4|-10.00|0", "1.1.1.1|0|2|-|2024|181|126|5|9.00|0"}},
        {"thefts merge into the first row, keeping its Potvrzeno", doc(1, "2024", false) + doc(2, "2024", true) + rec(1, 1, 14, 700, "2", "NULL", "NULL", 101, 3) + rec(2, 1, 14, 700, "2", "NULL", "NULL", 101, 2), false,
         {"1.1.1.1|0|2|-|2024|101|700|14|-5.00|0", "1.1.1.1|0|2|-|Y|101|0|0|0.00|-"}},
        {"kinds without a rule change nothing", doc(1, "2024", false) + rec(1, 1, 3, 131, "2", "NULL", "NULL", 101, 1) + rec(1, 2, 6, 126, "2", "NULL", "NULL", 101, 1) + rec(1, 3, 7, 126, "2", "NULL", "NULL", 101, 1) + rec(1, 4, 8, 111, "2", "NULL", "NULL", 101, 1) + rec(1, 5, 12, 700, "2", "NULL", "NULL", 101, 1) + rec(1, 6, 13, 141, "2", "NULL", "NULL", 101, 1), false, {}},
        {"a section hauls from its locality into a warehouse", note(1, 3, 131, true, "2", "91200000", "1,2,0") + line(1, 1, 101, 12.35), true,
         {"1.1.1.1|0|2|-|2024|101|131|3|-12.35|-", "1.1.2.0|91200000|-|-|2024|101|131|3|12.35|-"}},
        {"a centre's section 0 hauls from its expedition warehouse", note(1, 3, 132, true, "91200000", "45678901", "0,0,0", "NULL", 0, 2) + line(1, 1, 101, 5, 0, 2), true,
         {"1.0.0.0|45678901|-|-|2024|101|132|3|5.00|-", "1.1.2.0|91200000|0|-|2024|101|132|3|-5.00|-"}},
        {"a haulage without a receiving warehouse only subtracts", note(1, 3, 131, true, "2", "NULL", "NULL,NULL,NULL") + line(1, 1, 101, 4) + note(2, 3, 131, true, "2", "0") + line(2, 1, 101, 1), true,
         {"1.1.1.1|0|2|-|2024|101|131|3|-5.00|-"}},
        {"everything hauled into one warehouse adds to the first row", note(1, 3, 131, true, "2", "45678901", "1,1,1") + line(1, 1, 101, 4) + note(2, 3, 131, true, "3", "45678901", "1,2,0") + line(2, 1, 101, 6), true,
         {"1.1.1.1|0|2|-|2024|101|131|3|-4.00|-", "1.1.1.1|0|3|-|2024|101|131|3|-6.00|-", "1.1.1.1|45678901|-|-|2024|101|131|3|10.00|-"}},
        {"a sale changes no stock", note(1, 11, 141, true, "2", "45678901") + line(1, 1, 101, 4), true, {}},
        {"a purchase adds at its external locality", note(1, 10, 142, true, "23456789", "NULL", "NULL,NULL,NULL", "5") + line(1, 1, 101, 7.5), true,
         {"1.1.1.1|-|-|5|2024|101|142|10|7.50|-"}},
        {"opening rows add whatever their year and sign", QStringLiteral("insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, Mnozstvi) values (1,1,1,1,NULL,2,NULL,101,-2.5),(1,1,1,1,0,2,2024,181,4);"), true,
         {"1.1.1.1|0|2|-|0|101|0|0|-2.50|-", "1.1.1.1|0|2|-|2024|181|0|0|4.00|-"}},
        {"one seeded opening row per section, warehouse and assortment", doc(1, "2024", true) + rec(1, 1, 1, 111, "2", "NULL", "NULL", 101, 1) + rec(1, 2, 1, 111, "1", "NULL", "NULL", 101, 2) + rec(1, 3, 1, 111, "1", "NULL", "NULL", 181, 3) + QStringLiteral("insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, Mnozstvi) values (1,1,1,1,0,3,2024,181,1);"), true,
         {"1.1.1.1|0|1|-|2024|101|111|1|2.00|1", "1.1.1.1|0|1|-|2024|181|111|1|3.00|1", "1.1.1.1|0|1|-|Y|101|0|0|0.00|-", "1.1.1.1|0|2|-|2024|101|111|1|1.00|1", "1.1.1.1|0|3|-|2024|181|0|0|1.00|-"}},
    };
    // The year is computed at run time because seeded opening rows carry the current year, written
    // "Y" in the cases.
    const QString year = QString::number(QDate::currentDate().year());
    for (const Case& c : cases) {
        StockDb s(c.documents);
        ObnovStav(s.db, c.confirmedOnly);
        QStringList expected = c.expected;
        // Only "|Y|" is replaced. The delimiters keep a "Y" elsewhere in a row from being touched.
        expected.replaceInStrings(QStringLiteral("|Y|"), QLatin1Char('|') + year + QLatin1Char('|'));
        expected.sort();
        EXPECT_EQ(stav(s.db), expected) << c.name;
        // A second rebuild gives the same rows: the seeding is not repeated.
        ObnovStav(s.db, c.confirmedOnly);
        EXPECT_EQ(stav(s.db), expected) << c.name << " (again)";
    }
}

// The test expects a supersede-and-correct pair of notes to cancel out, with only the replacement
// counting.
TEST(Stock, CorrectedDeliveryNoteCancelsLikeAProductionDocument)
{
    // Superseded note (stamped again), its correction (negated, stamped) and
    // the open replacement.
    const QString corrected = note(1, 3, 131, true, "2", "45678901", "1,1,1", "NULL", 1, 1, -1) + line(1, 1, 101, 12.35)
        + note(2, 3, 131, true, "2", "45678901", "1,1,1", "NULL", 1, 1, 1) + line(2, 1, 101, -12.35)
        + note(3, 3, 131, false, "2", "45678901") + line(3, 1, 101, 12.35);
    {
        // Notes 1 (Oprava -1, 12.35) and 2 (Oprava 1, -12.35) are stamped, and note 3 (12.35) is
        // open. All three share supplier, receiver, kind, year and assortment.
        StockDb s(corrected);
        // With the switch on, only the stamped pair is read. Its group sums to 12.35 - 12.35 = 0,
        // and a group needs a positive sum to count.
        ObnovStav(s.db, true); // only the cancelled pair counts
        EXPECT_EQ(stav(s.db), QStringList());
        // With the switch off, the open note forms its own unconfirmed group of 12.35. It is
        // subtracted at locality 2 and added to warehouse 45678901.
        ObnovStav(s.db, false); // the replacement counts once
        EXPECT_EQ(stav(s.db), QStringList({"1.1.1.1|0|2|-|2024|101|131|3|-12.35|-",
                                           "1.1.1.1|45678901|-|-|2024|101|131|3|12.35|-"}));
        // Once note 3 is stamped, all three notes share one confirmed group summing to 12.35. It
        // is counted once, whichever switch is used.
        s.db.exec(QStringLiteral("update DodaciList set Razitko='2024-06-02 08:00:00' where ID_Doklad=3"));
        ObnovStav(s.db, true); // once confirmed, once with the switch on too
        EXPECT_EQ(stav(s.db), QStringList({"1.1.1.1|0|2|-|2024|101|131|3|-12.35|-",
                                           "1.1.1.1|45678901|-|-|2024|101|131|3|12.35|-"}));
    }
    // An electronic acceptance: 10 + 5 delivered, received as 9.80 + 5.
    const QString accepted = note(1, 3, 131, true, "2", "45678901", "1,1,1", "NULL", 1, 1, -1)
        + line(1, 1, 101, 10) + line(1, 2, 181, 5)
        + note(2, 3, 131, true, "2", "45678901", "1,1,1", "NULL", 1, 1, 1)
        + line(2, 1, 101, -10, 1, 1, 6) + line(2, 2, 181, -5, 1, 1, 6)
        + note(3, 3, 131, false, "2", "45678901") + line(3, 1, 101, 9.8, 1, 1, 7) + line(3, 2, 181, 5, 1, 1, 7);
    // Per assortment the stamped pair cancels (10 - 10 and 5 - 5). Only the open acceptance of
    // 9.80 and 5 moves stock, and the Pohyb values 6 and 7 change nothing.
    StockDb s(accepted);
    ObnovStav(s.db, false);
    EXPECT_EQ(stav(s.db), QStringList({"1.1.1.1|0|2|-|2024|101|131|3|-9.80|-", "1.1.1.1|0|2|-|2024|181|131|3|-5.00|-",
                                       "1.1.1.1|45678901|-|-|2024|101|131|3|9.80|-",
                                       "1.1.1.1|45678901|-|-|2024|181|131|3|5.00|-"}));
}

// Groups that reach one place row in either order: an open and a stamped
// felling at locality 1, stamped skidding from locality 1 and open skidding
// from locality 3 into locality 2, haulage out of and into one warehouse.
QString mergedGroups()
{
    // The two fellings at locality 1 sum to 5 + 3 = 8. The two skiddings into locality 2 sum to 2
    // + 1 = 3. Note 1 hauls 4 out of warehouse 91200000, and note 2 hauls 6 from locality 2 into
    // it.
    return doc(1, "2024", true) + doc(2, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "0", 101, 5)
        + rec(2, 1, 1, 111, "1", "NULL", "0", 101, 3) + rec(1, 2, 2, 121, "1", "2", "0", 101, 2)
        + rec(2, 2, 2, 121, "3", "2", "0", 101, 1) + note(1, 3, 132, true, "91200000", "45678901", "1,1,1", "NULL", 0, 2)
        + line(1, 1, 101, 4, 0, 2) + note(2, 3, 132, false, "2", "91200000", "1,2,0") + line(2, 1, 101, 6);
}

// The rebuild's rows do not depend on the order in which the documents were
// written or in which the engine hands the groups over: a merged row keeps
// the confirmed flag of the first group in the order of their keys.
TEST(Stock, RebuildDoesNotDependOnTheOrderOfItsSources)
{
    // The forward build gives the reference rows that the two reordered builds must reproduce.
    StockDb forwards(mergedGroups());
    ObnovStav(forwards.db, false);
    const QStringList expected = stav(forwards.db);
    // The felling row keeps Potvrzeno 0 and the skidding row Potvrzeno 1, each from the first of
    // its merged groups in key order.
    EXPECT_TRUE(expected.contains(QStringLiteral("1.1.1.1|0|1|-|2024|101|111|1|8.00|0")));
    EXPECT_TRUE(expected.contains(QStringLiteral("1.1.1.1|0|2|-|2024|101|121|2|3.00|1")));

    // Written last first, the headers still before their lines.
    QStringList statements = mergedGroups().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::reverse(statements.begin(), statements.end());
    // A stable partition moves the VyrobniList and DodaciList inserts ahead while keeping the
    // reversed order inside each half. Every header then still precedes its lines.
    std::stable_partition(statements.begin(), statements.end(),
                          [](const QString& s) { return s.contains(QLatin1String("List (")); });
    StockDb backwards(statements.join(QLatin1Char(';')));
    ObnovStav(backwards.db, false);
    EXPECT_EQ(stav(backwards.db), expected);

    // The same groups handed over last first.
    stockrows::StockBuilder stock;
    Statement production = backwards.db.prepare(
        QStringLiteral("select * from (") + withConfirmedFilter(productionGroups(), false)
        + QStringLiteral(") g order by ID_Lokalita desc, ID_Lokalita_Cil desc, potvrzeno desc"));
    stockrows::addProduction(production, stock, nullptr);
    Statement deliveries = backwards.db.prepare(withConfirmedFilter(deliveryGroups(), false));
    stockrows::addDeliveries(deliveries, stock);
    stockrows::addOpening(backwards.db, stock);
    // Stav still holds the rows of the ObnovStav call above. Clearing it leaves only the builder's
    // rows in the comparison.
    backwards.db.exec(QStringLiteral("delete from Stav"));
    stockrows::writeStock(backwards.db, stock.rows());
    EXPECT_EQ(stav(backwards.db), expected);
}

TEST(Stock, RowsAreNamedByLocalityAndStand)
{
    // The rows are felling at locality 1, which has stand 10, and at locality 3, which has none,
    // plus a purchase at external locality 5 of the supplier.
    StockDb s(doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 3) + rec(1, 2, 1, 111, "3", "NULL", "NULL", 101, 2)
              + note(1, 10, 142, true, "23456789", "NULL", "NULL,NULL,NULL", "5") + line(1, 1, 101, 7.5));
    ObnovStav(s.db, false);
    // In SQLite, NULLs sort first in ascending order, so the two locality rows (with no external
    // locality) come before the external row.
    Statement st = s.db.prepare(QStringLiteral(
        "select coalesce(ID_Lokalita, 'x'), Lokalita, IdEtaz, Etaz from Stav order by ID_Lokalita_Ext, ID_Lokalita"));
    QStringList rows;
    while (st.step())
        rows.append(QStringLiteral("%1 %2 %3 %4").arg(st.value(0).toString(), cell(st.value(1)), cell(st.value(2)),
                                                      cell(st.value(3))));
    // The whole name, even where it is longer than the column's declared length.
    EXPECT_EQ(rows, QStringList({"1 P 10 12a12", "3 na pni - -", "x ES - -"}));
}

TEST(Stock, FiguresThatCancelNeverReadMinusZero)
{
    // 0.3 felled at locality 1 and skidded away as 0.1 and 0.2: in binary
    // the final state's sum is a hair below zero.
    StockDb s(doc(1, "2024", true) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 0.3)
              + rec(1, 2, 2, 121, "1", "2", "NULL", 101, 0.1) + rec(1, 3, 2, 121, "1", "2", "NULL", 101, 0.2));
    ObnovStav(s.db, true);
    // The final-state query is narrowed to the confirmed row of assortment 101 at locality 1. This
    // is the place where +0.3, -0.1 and -0.2 meet.
    QueryDataSet final(s.db, QStringLiteral("select * from (") + FDQKonStav()
                                 + QStringLiteral(") where ID_Lokalita=1 and Sortiment=101 and potvrzeno=1"));
    final.open();
    ASSERT_EQ(final.recordCount(), 1);
    const int mnozstvi = final.fieldIndex(QStringLiteral("mnozstvi"));
    // This guards the test's premise. Without a sum slightly below zero, the "0,00" check below
    // would prove nothing about the sign.
    ASSERT_LT(final.rowValue(0, mnozstvi).toDouble(), 0.0); // the fixture holds the noise
    // The grid text uses a decimal comma and must not show "-0,00".
    EXPECT_EQ(fieldGridText(final, 0, mnozstvi), QStringLiteral("0,00"));

    // Only what rounds to zero loses its sign; the stored figure stays.
    const std::pair<double, const char*> figures[] = {
        {-1e-15, "0,00"}, {-0.004, "0,00"}, {0.004, "0,00"}, {-0.005, "-0,01"}, {-12.5, "-12,50"}, {1234.567, "1234,57"},
    };
    for (const auto& [value, text] : figures)
        EXPECT_EQ(hundredthsText(value, displayLocale()), QString::fromUtf8(text)) << value;
    // The command line's figures: a point, no grouping.
    EXPECT_EQ(hundredthsText(-2.7e-17, QLocale::c()), QStringLiteral("0.00"));
    EXPECT_EQ(hundredthsText(-1234.5, QLocale::c()), QStringLiteral("-1234.50"));
}

TEST(Stock, FailedRebuildLeavesThePreviousStock)
{
    // One open felling of 3 gives a non-empty Stav to preserve.
    StockDb s(doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 3));
    ObnovStav(s.db, false);
    const QStringList before = stav(s.db);
    ASSERT_FALSE(before.isEmpty());
    // Dropping a table makes the next rebuild fail with DbError. After the failure Stav must hold
    // the earlier rows, so clearing and rewriting have to be undone together.
    s.db.exec(QStringLiteral("drop table Lokalita_Ext"));
    EXPECT_THROW(ObnovStav(s.db, false), DbError);
    EXPECT_EQ(stav(s.db), before);
}

// Saves and the year-end closing rebuild inside their own transaction; the
// rebuild joins it, and what the outer one decides holds for the stock too.
TEST(Stock, RebuildRunsInsideAnOuterTransaction)
{
    StockDb s(doc(1, "2024", false) + rec(1, 1, 1, 111, "1", "NULL", "NULL", 101, 3));
    {
        // The rebuild runs inside a transaction it did not open. It must not commit or fail on its
        // own.
        Transaction outer(s.db);
        ASSERT_NO_THROW(ObnovStav(s.db, false));
        EXPECT_FALSE(stav(s.db).isEmpty());
    } // rolled back
    // The outer transaction ended without commit, so the rebuild's rows vanished with it.
    EXPECT_TRUE(stav(s.db).isEmpty());
    {
        Transaction outer(s.db);
        ObnovStav(s.db, false);
        outer.commit();
    }
    EXPECT_FALSE(stav(s.db).isEmpty());
}

// The check covers the five query texts, which all share the commented-out confirmed filter.
TEST(Stock, FilterLineIsActivatedByTheSwitch)
{
    for (const QString* text :
         {&FDQVyrobaPVS(), &FDQOdvozPVS(), &FDQManipulace(), &productionGroups(), &deliveryGroups()}) {
        // Each text carries the filter as an SQL line comment. With the switch off the text is
        // unchanged, and with it on "--filter  where razitko is not null" becomes "  where razitko
        // is not null".
        EXPECT_TRUE(text->contains(QLatin1String("--filter  where razitko is not null")));
        EXPECT_EQ(withConfirmedFilter(*text, false), *text);
        const QString on = withConfirmedFilter(*text, true);
        EXPECT_FALSE(on.contains(QLatin1String("--filter")));
        EXPECT_TRUE(on.contains(QLatin1String("  where razitko is not null")));
    }
}

TEST(Stock, ManipulationDifferences)
{
    // At locality 2, kind 4 issues 10 of assortment 101 and kind 5 receives 9 of 181. At locality
    // 1, kind 4 issues 4 with no receipt.
    StockDb s(doc(1, "2024", false) + rec(1, 1, 4, 126, "2", "NULL", "NULL", 101, 10) + rec(1, 2, 5, 126, "2", "NULL", "NULL", 181, 9)
              + rec(1, 3, 4, 126, "1", "NULL", "NULL", 101, 4));
    Statement st = s.db.prepare(withConfirmedFilter(FDQManipulace(), false) + QStringLiteral(" order by 5"));
    ASSERT_TRUE(st.step());
    // The first row is a group with issues but no receipts, so its difference is NULL rather than
    // a negative number.
    EXPECT_TRUE(st.value(QStringLiteral("rozdilZfManipulace")).isNull()); // issues without receipts
    ASSERT_TRUE(st.step());
    // The locality-2 group received 9 against 10 issued, so its difference is 9 - 10 = -1.
    EXPECT_DOUBLE_EQ(st.value(QStringLiteral("rozdilZfManipulace")).toDouble(), -1.0);
    EXPECT_FALSE(st.step());
    // The document is open, so the confirmed-only filter leaves no rows.
    Statement on = s.db.prepare(withConfirmedFilter(FDQManipulace(), true));
    EXPECT_FALSE(on.step());
}

namespace {

// The virtual-machine steps (in hundreds) of reading the stock by place of
// so many plants, each with an expedition warehouse holding five assortments.
qint64 stockByPlaceSteps(int plants)
{
    // Builds its own database rather than StockDb, because it needs many plants and none of
    // kEnterprise.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Kmenak.sl3"));
    writeStockTemplate(path);
    Database db;
    db.open(path);
    // A recursive CTE numbers the plants 1..plants. Each plant gets centre 1 with an expedition
    // warehouse 90100000 + plant * 1000000, so plant 3 gets 93100000. That warehouse holds five
    // Stav rows of 1.5 in section 0.
    db.exec(QStringLiteral(
                "insert into Podnik (ID_podnik) values (1);"
                "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                "insert into Zavod (ID_Podnik, ID_Zavod) select 1, i from n;"
                "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) "
                "select 1, ID_Zavod, 1, 90100000 + ID_Zavod * 1000000 from Zavod;"
                "insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, "
                "Mnozstvi) select 1, ID_Zavod, 1, 0, ES, 0, 2024, Kod, 1.5 from Stredisko "
                "cross join (select 101 Kod union all select 102 union all select 111 union all select 112 "
                "union all select 121);")
                .arg(plants));
    int rows = 0;
    // Only the steps of preparing and reading FDQStavMist are counted, not the inserts above.
    const qint64 steps = test::sqliteSteps(db, 100, [&] {
        Statement st = db.prepare(FDQStavMist());
        while (st.step())
            ++rows;
    });
    // Each plant yields six rows, the five assortments plus the total, so a missing or duplicated
    // warehouse match would change the count.
    EXPECT_EQ(rows, plants * 6); // five assortments and the total
    return steps;
}

} // namespace

// Every warehouse row looked through all centres for its own, so that the
// stock by place of many plants took long.
TEST(Stock, StockByPlaceGrowsWithThePlacesNotTheirSquare)
{
    // The second run has four times the plants. Linear growth gives about 4x the steps and
    // quadratic growth about 16x, and the bound of 6x separates the two.
    const qint64 some = stockByPlaceSteps(20);
    const qint64 fourTimes = stockByPlaceSteps(80);
    EXPECT_GT(some, 0);
    EXPECT_LT(fourTimes, 6 * some) << some << " hundred steps for 20 plants";
}

TEST(Stock, ViewsShowTheGroupsTheRebuildReads)
{
    // The anonymous struct keeps dir declared before db, so the database is destroyed before its
    // directory.
    struct {
        QTemporaryDir dir;
        Database db;
    } s;
    const QString path = QDir(s.dir.path()).filePath(QStringLiteral("Kmenak.sl3"));
    writeStockTemplate(path);
    s.db.open(path);
    // The small demo enterprise gives many documents of every kind without writing them here.
    generateDemo(s.db, DemoSize::Small, 2024);
    const auto summary = [&](const QString& sql) {
        // The summary compares non-NULL row count and sum rounded to hundredths, so view and
        // rebuild query must agree in both.
        return s.db.scalar(QStringLiteral("select count(mnozstvi) || ' ' || round(sum(mnozstvi), 2) from (") + sql
                           + QStringLiteral(")"))
            .toString();
    };
    // Both settings are checked, since the filter line changes each text.
    for (bool on : {true, false}) {
        EXPECT_EQ(summary(withConfirmedFilter(FDQVyrobaPVS(), on)), summary(withConfirmedFilter(productionGroups(), on)));
        EXPECT_EQ(summary(withConfirmedFilter(FDQOdvozPVS(), on)), summary(withConfirmedFilter(deliveryGroups(), on)));
    }
}

namespace {

// The stock rules written once more, set-based and apart from the rebuild's
// own texts: the documents' groups (a group counts when its year is set and
// its sum is positive, so a corrected document and its correction cancel),
// then what each movement kind does to the places, plus the opening state.
// Rows of a warehouse are one place whatever unit made them; otherwise a
// place is the unit with its locality or external locality.
const char* const kReferenceStock = R"(
with prod as (
  select l.ID_Podnik p, l.ID_Zavod z, l.ID_Stredisko s, l.ID_Usek u, v.ID_Lokalita lok, v.ID_Lokalita_Cil cil,
    v.IdSklad sk, v.Vykon, v.DruhPohybu dr, v.Sortiment so, l.Rok rok, l.Razitko is not null pot,
    sum(v.Mnozstvi) mn
  from VyrobniList l join Vykon v on v.ID_Podnik=l.ID_Podnik and v.ID_Zavod=l.ID_Zavod
    and v.ID_Stredisko=l.ID_Stredisko and v.ID_Usek=l.ID_Usek and v.ID_Doklad=l.ID_Doklad
  where :all or l.Razitko is not null
  group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12
  having rok >= 1 and sum(v.Mnozstvi) > 0
), odv as (
  select n.ID_Podnik p, n.ID_Zavod z, n.ID_Stredisko s, n.ID_Usek u, n.Dodavatel_ID_Sklad dod,
    n.Odberatel_ID_Zavod oz, n.Odberatel_ID_Stredisko os, n.Odberatel_ID_Usek ou, n.Odberatel_ID_Sklad osk,
    n.ID_ExterniSklad ext, n.DruhPohybu dr, n.Vykon, n.Podvykon, n.Rok rok, d.Sortiment so,
    n.Razitko is not null pot, sum(d.Mnozstvi) mn
  from DodaciList n join Dodavka d on d.ID_Podnik=n.ID_Podnik and d.ID_Zavod=n.ID_Zavod
    and d.ID_Stredisko=n.ID_Stredisko and d.ID_Usek=n.ID_Usek and d.ID_Doklad=n.ID_Doklad
  where :all or n.Razitko is not null
  group by 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16
  having rok >= 1 and sum(d.Mnozstvi) > 0
), moves(p, z, s, u, sk, lok, ext, rok, so, mn) as (
  select p, z, s, u, sk, lok, null, rok, so, mn from prod where dr in (1, 5)
  union all select p, z, s, u, sk, lok, null, rok, so, -mn from prod where dr in (2, 4, 14)
  union all select p, z, s, u, null, cil, null, rok, so, mn from prod where dr = 2
  union all select p, z, s, u, case when coalesce(u, 0) = 0 then dod end, case when coalesce(u, 0) <> 0 then dod end,
    null, rok, so, -mn from odv where dr = 3
  union all select p, oz, os, ou, osk, null, null, rok, so, mn from odv where dr = 3 and coalesce(osk, 0) <> 0
  union all select p, z, s, u, null, null, ext, rok, so, mn from odv where dr = 10
  union all select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, null, Rok, Sortiment,
    coalesce(Mnozstvi, 0) from Stav0
)
select place, coalesce(rok, 0), coalesce(so, 0), printf('%.4f', sum(mn)) from (
  select *, case when coalesce(sk, 0) <> 0 then 'sklad ' || coalesce(p, 0) || '/' || sk
                 when coalesce(ext, 0) <> 0 then 'externí ' || coalesce(p, 0) || '/' || coalesce(z, 0) || '/'
                   || coalesce(s, 0) || '/' || coalesce(u, 0) || '/' || ext
                 else 'lokalita ' || coalesce(p, 0) || '/' || coalesce(z, 0) || '/' || coalesce(s, 0) || '/'
                   || coalesce(u, 0) || '/' || coalesce(lok, 0) end place
  from moves)
group by 1, 2, 3 having abs(sum(mn)) > 0.00001 order by 1, 2, 3
)";

// Stav summed by the same places.
const char* const kRebuiltStock = R"(
select place, coalesce(Rok, 0), coalesce(Sortiment, 0), printf('%.4f', sum(Mnozstvi)) from (
  select *, case when coalesce(ID_Sklad, 0) <> 0 then 'sklad ' || coalesce(ID_Podnik, 0) || '/' || ID_Sklad
                 when coalesce(ID_Lokalita_Ext, 0) <> 0 then 'externí ' || coalesce(ID_Podnik, 0) || '/'
                   || coalesce(ID_Zavod, 0) || '/' || coalesce(ID_Stredisko, 0) || '/' || coalesce(ID_Usek, 0) || '/'
                   || ID_Lokalita_Ext
                 else 'lokalita ' || coalesce(ID_Podnik, 0) || '/' || coalesce(ID_Zavod, 0) || '/'
                   || coalesce(ID_Stredisko, 0) || '/' || coalesce(ID_Usek, 0) || '/' || coalesce(ID_Lokalita, 0) end place
  from Stav)
group by 1, 2, 3 having abs(sum(Mnozstvi)) > 0.00001 order by 1, 2, 3
)";

// Parameters bind positionally from 1. SQLite numbers the first named parameter 1, so a single
// value binds :all of kReferenceStock.
QStringList rowsOf(Database& db, const QString& sql, const QVariantList& params = {})
{
    Statement st = db.prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        st.bind(i + 1, params[i]);
    QStringList rows;
    while (st.step())
        rows.append(QStringList{st.value(0).toString(), st.value(1).toString(), st.value(2).toString(),
                                st.value(3).toString()}
                        .join(QLatin1Char('|')));
    return rows;
}

// Random documents of every kind for the enterprise of kEnterprise: open and
// stamped, corrected by subtraction, several years and none, empty, zero and
// negative amounts, manipulations, haulage to the customer and the
// expedition warehouse, purchases, sales, the opening state.
QString randomDocuments(std::mt19937& rnd)
{
    // Each entry has the same chance, so a repeated entry weights its value. "2024" appears twice
    // among five years and is picked 40% of the time.
    const auto pick = [&](std::initializer_list<const char*> items) {
        return QLatin1String(items.begin()[std::uniform_int_distribution<int>(0, int(items.size()) - 1)(rnd)]);
    };
    // A draw from 0..99 below percent happens with that probability. chance(25) is true about one
    // time in four.
    const auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(rnd) < percent; };
    // The amounts include zero, negative and NULL, so the grouping's positive-sum rule and NULL
    // handling are exercised.
    const auto amount = [&] { return pick({"12.25", "7", "0.5", "3.75", "0", "-2.5", "NULL", "40"}); };
    QString sql;
    int doklad = 0;
    // Forty production documents go in, a quarter of them in the expedition warehouse's section 0
    // (centre 2).
    for (int d = 0; d < 40; ++d) {
        // Section 1 of centre 1, or the expedition warehouse's section 0.
        const bool es = chance(25);
        const int s = es ? 2 : 1, u = es ? 0 : 1;
        const QString rok = pick({"2024", "2024", "2025", "NULL", "0"});
        const QString stamp = chance(70) ? QStringLiteral("'2024-05-02 08:00:00'") : QStringLiteral("NULL");
        const bool corrected = chance(20);
        QStringList records;
        // A count of 0 produces a document with no records.
        const int count = std::uniform_int_distribution<int>(0, 5)(rnd);
        // Each record is seven comma-separated values in Vykon's column order: kind, Vykon,
        // locality, target, warehouse, assortment, amount. In section 0 the locality is always
        // NULL.
        for (int z = 1; z <= count; ++z)
            records.append(QStringLiteral("%1,%2,%3,%4,%5,%6,%7")
                               .arg(pick({"1", "2", "4", "5", "13", "14", "8"}), pick({"111", "121", "126"}),
                                    es ? QStringLiteral("NULL") : pick({"1", "2", "3", "NULL"}),
                                    pick({"1", "2", "3", "NULL"}), es ? pick({"91200000", "NULL"}) : pick({"NULL", "NULL", "91200000"}),
                                    pick({"101", "102", "181", "NULL"}), amount()));
        // A corrected document is written twice with the same year and stamp. The copy with Oprava
        // -1 keeps the amounts, and the copy with Oprava 1 negates them, so their group sums to
        // zero.
        for (int copy = 0; copy < (corrected ? 2 : 1); ++copy) {
            ++doklad;
            // The correction: the same records negated, the original superseded.
            sql += QStringLiteral("insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, "
                                  "Razitko, Oprava) values (1,1,%1,%2,%3,%4,%5,%6);")
                       .arg(s)
                       .arg(u)
                       .arg(doklad)
                       .arg(rok, stamp, corrected ? (copy == 0 ? QStringLiteral("-1") : QStringLiteral("1"))
                                                  : QStringLiteral("0"));
            for (int z = 0; z < records.size(); ++z) {
                QStringList v = records[z].split(QLatin1Char(','));
                // The parentheses turn "-2.5" into "-(-2.5)" instead of "--2.5", which SQL would
                // read as a comment. NULL stays NULL.
                if (copy == 1 && v[6] != QLatin1String("NULL"))
                    v[6] = QStringLiteral("-(%1)").arg(v[6]);
                sql += QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                                      "DruhPohybu, Vykon, ID_Lokalita, ID_Lokalita_Cil, IdSklad, Sortiment, Mnozstvi) "
                                      "values (1,1,%1,%2,%3,%4,%5);")
                           .arg(s)
                           .arg(u)
                           .arg(doklad)
                           .arg(z + 1)
                           .arg(v.join(QLatin1Char(',')));
            }
        }
    }
    // Thirty delivery notes go in: haulage (kind 3) three times in five, otherwise purchase (10)
    // or sale (11). Receivers include the customer, the expedition warehouse, 0 and NULL.
    for (int n = 0; n < 30; ++n) {
        const bool es = chance(30);
        const int s = es ? 2 : 1, u = es ? 0 : 1;
        const QString druh = pick({"3", "3", "3", "10", "11"});
        const QString dodavatel = es ? QStringLiteral("91200000") : pick({"1", "2", "3", "NULL"});
        const QString receiver = pick({"45678901", "91200000", "0", "NULL"});
        // Haulage into warehouse 91200000 names its receiving unit 1,2,0, the section of centre 2.
        // Every other receiver names 1,1,1.
        const QString odbUnit = receiver == QLatin1String("91200000") ? QStringLiteral("1,2,0") : QStringLiteral("1,1,1");
        ++doklad;
        sql += QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, "
                              "DruhPohybu, Vykon, Rok, Razitko, Dodavatel_ID_Sklad, Odberatel_ID_Zavod, "
                              "Odberatel_ID_Stredisko, Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad) "
                              "values (1,1,%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11);")
                   .arg(s)
                   .arg(u)
                   .arg(doklad)
                   .arg(druh, druh == QLatin1String("10") ? QStringLiteral("142") : QStringLiteral("131"),
                        pick({"2024", "2025", "NULL"}),
                        chance(70) ? QStringLiteral("'2024-06-01 10:00:00'") : QStringLiteral("NULL"), dodavatel,
                        odbUnit, receiver, pick({"5", "NULL"}));
        // Up to four lines go in, possibly none, and Pohyb is left unset.
        const int count = std::uniform_int_distribution<int>(0, 4)(rnd);
        for (int i = 1; i <= count; ++i)
            sql += QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, "
                                  "ID_Dodavka, Sortiment, Mnozstvi) values (1,1,%1,%2,%3,%4,%5,%6);")
                       .arg(s)
                       .arg(u)
                       .arg(doklad)
                       .arg(i)
                       .arg(pick({"101", "102", "181"}), amount());
    }
    // Six opening rows for section 1 add a random warehouse or none, a locality or none, and
    // amounts that include negative, zero and NULL.
    for (int o = 0; o < 6; ++o)
        sql += QStringLiteral("insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, "
                              "Rok, Sortiment, Mnozstvi) values (1,1,1,1,%1,%2,%3,%4,%5);")
                   .arg(pick({"NULL", "45678901"}), pick({"1", "2", "NULL"}), pick({"2024", "2025"}),
                        pick({"101", "181"}), pick({"10", "-1.5", "NULL", "0"}));
    return sql;
}

} // namespace

// The rebuild against the rules written once more in SQL, on random
// documents of every kind, for both settings of the confirmed-only switch.
TEST(Stock, RebuildAgreesWithTheRulesOnRandomDocuments)
{
    // Fixed seeds make every run build the same six document sets, so a failure can be reproduced.
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 rnd(seed);
        StockDb s(randomDocuments(rnd));
        for (const bool confirmedOnly : {true, false}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << (confirmedOnly ? ", confirmed only" : ", all"));
            // The same database is rebuilt with the switch on and then off. The second rebuild
            // must fully replace the first one's rows.
            ObnovStav(s.db, confirmedOnly);
            const QStringList rebuilt = rowsOf(s.db, QString::fromUtf8(kRebuiltStock));
            // This guards against a vacuous pass, where both queries return nothing.
            EXPECT_FALSE(rebuilt.isEmpty());
            // :all is bound to 0 for confirmed only, so only stamped documents pass. A value of 1
            // admits every document.
            EXPECT_EQ(rebuilt, rowsOf(s.db, QString::fromUtf8(kReferenceStock), {confirmedOnly ? 0 : 1}));
        }
    }
}
