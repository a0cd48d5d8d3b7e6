/*
 * Checks les101, which the test expects to return fifteen rows of amounts, against small seeded
 * cases. Each case gets a fresh application and database and seeds section 1/1/1 with three
 * localities, a customer, one coniferous and one broadleaved assortment, and two production
 * documents, one stamped and one open. It then adds its own Vykon records or one-line delivery
 * notes. indicators reduces the result to its non-zero rows, and each case is checked with the
 * confirmed-only switch on and off.
 */
#include "reports/les101.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Section 1/1/1 with localities 1 (P), 2 (OM), 3 (na pni); a customer; 101
// coniferous, 201 broadleaved.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM'),(1,1,1,1,3,6,'na pni');
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila');
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, Jehl_druh) values (101,'Kulatina SM',1),(201,'Kulatina BK',0);
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Razitko) values
  (1,1,1,1,1,'2024-05-02 08:00:00'),(1,1,1,1,2,NULL);
)";

// A record of the stamped document 1 or the open document 2.
QString rec(int doklad, int zaznam, int druh, int vykon, int podvykon, int sortiment, double m3)
{
    // Podvykon is built as vykon·10000 + podvykon·100 + druh, so rec(1, 1, 1, 111, 5, 201, 3)
    // stores 1110501 under production document 1.
    return QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, "
                          "Vykon, Podvykon, Sortiment, Mnozstvi) values (1,1,1,1,%1,%2,%3,%4,%5,%6,%7);")
        .arg(doklad)
        .arg(zaznam)
        .arg(druh)
        .arg(vykon)
        .arg(vykon * 10000 + podvykon * 100 + druh)
        .arg(sortiment)
        .arg(m3);
}

// A note with one line: stamped or not, its kind, supplier and customer.
QString sale(int doklad, bool stamped, int druh, const char* supplier, const char* customer, int sortiment, double m3)
{
    // Writes the note and its single Dodavka line. Supplier and customer are spliced in unquoted,
    // so "NULL" gives no warehouse, and an unstamped note gets a NULL Razitko.
    return QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, DruhPohybu, "
                          "Dodavatel_ID_Sklad, Odberatel_ID_Sklad, Razitko) values (1,1,1,1,%1,%2,%3,%4,%5);"
                          "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                          "Sortiment, Mnozstvi) values (1,1,1,1,%1,1,%6,%7);")
        .arg(doklad)
        .arg(druh)
        .arg(QLatin1String(supplier), QLatin1String(customer),
             stamped ? QStringLiteral("'2024-06-01 10:00:00'") : QStringLiteral("NULL"))
        .arg(sortiment)
        .arg(m3);
}

// The non-zero rows as "number=amount".
QStringList indicators(Database& db, bool confirmedOnly)
{
    QStringList rows;
    const QList<Les101Row> all = les101(db, confirmedOnly);
    // Every call must yield exactly fifteen rows. The numbers in the cases are these rows'
    // positions counted from 1.
    EXPECT_EQ(all.size(), 15);
    for (int i = 0; i < all.size(); ++i)
        if (all[i].mnozstvi != 0)
            rows.append(QStringLiteral("%1=%2").arg(i + 1).arg(all[i].mnozstvi));
    return rows;
}

} // namespace

TEST(Les101, Indicators)
{
    struct Case {
        const char* name;
        QString sql;
        QStringList confirmed; // rows with the switch on
        QStringList all;       // with the switch off
    };
    // Each case lists its expected rows twice: confirmed only, then all. In the landing case the
    // stamped 10 counts alone in the first list and 10 + 4 = 14 in the second, while records of
    // the open document 2 count in both. Two identical fellings of 5 are both summed to 10.
    const Case cases[] = {
        {"an empty database", {}, {}, {}},
        {"a sale from a landing, stamped or not", sale(1, true, 11, "2", "45678901", 201, 10) +
                                                       sale(2, false, 11, "2", "45678901", 201, 4),
         {"1=10", "4=10", "14=10", "15=10"}, {"1=14", "4=14", "14=14", "15=14"}},
        {"standing timber and at the stand", sale(1, true, 11, "3", "45678901", 201, 7) + sale(2, true, 11, "1", "45678901", 201, 2),
         {"1=9", "2=7", "3=2", "14=2", "15=2"}, {"1=9", "2=7", "3=2", "14=2", "15=2"}},
        {"from an expedition warehouse", sale(1, true, 3, "91200000", "45678901", 201, 5),
         {"1=5", "5=5", "14=5", "15=5"}, {"1=5", "5=5", "14=5", "15=5"}},
        {"felling of sub-performances 5 and 3", rec(1, 1, 1, 111, 5, 201, 3) + rec(1, 2, 1, 111, 3, 201, 4),
         {"6=7", "7=3", "12=7"}, {"6=7", "7=3", "12=7"}},
        {"harvester felling and skidding", rec(1, 1, 1, 124, 1, 201, 6) + rec(1, 2, 2, 124, 1, 201, 6),
         {"6=6", "10=6", "11=6", "12=6", "13=6"}, {"6=6", "10=6", "11=6", "12=6", "13=6"}},
        {"two equal coniferous fellings both count", rec(1, 1, 1, 111, 2, 101, 5) + rec(1, 2, 1, 111, 2, 101, 5),
         {"6=10", "8=10", "12=10"}, {"6=10", "8=10", "12=10"}},
        {"manipulation in and out, broadleaved apart",
         rec(1, 1, 4, 126, 0, 101, 3) + rec(1, 2, 5, 126, 0, 101, 2) + rec(1, 3, 5, 126, 0, 201, 9), {"8=-1"}, {"8=-1"}},
        {"left to rot counts unstamped too", rec(2, 1, 12, 700, 1, 201, 4), {"9=4"}, {"9=4"}},
        {"skidding of an open document", rec(2, 1, 2, 121, 1, 201, 8), {"13=8"}, {"13=8"}},
        {"own consumption 5 and haulage 100",
         sale(1, true, 13, "2", "NULL", 201, 5) + sale(2, true, 3, "2", "45678901", 201, 100),
         {"1=100", "4=100", "14=100", "15=105"}, {"1=100", "4=100", "14=100", "15=105"}},
        // Bought wood comes in: it is no unsold felling to subtract.
        {"a purchase of coniferous wood into a landing", sale(1, true, 10, "NULL", "2", 101, 20),
         {"1=20", "14=20", "15=20"}, {"1=20", "14=20", "15=20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder set and application per case, so no case sees another's rows.
        Folders folders;
        Started app(folders.paths());
        Database& db = app.global->FDConnectionKmenak;
        db.exec(QString::fromUtf8(kEnterprise) + c.sql);
        // In the manipulation case, row 8 gets the 2 of kind 5 less the 3 of kind 4, giving −1,
        // and the 9 broadleaved show nowhere. In the haulage case, only row 15 also takes the 5 of
        // the kind-13 note without a customer, giving 105.
        EXPECT_EQ(indicators(db, true), c.confirmed);
        EXPECT_EQ(indicators(db, false), c.all);
    }
}
