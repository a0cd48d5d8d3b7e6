/*
 * Tests that saving, confirming, correcting or accepting a production document or delivery note
 * reports each place and assortment whose stock ends below zero. Each case seeds an enterprise and
 * documents by SQL, opens the data, locates the centre, section and document, runs one action and
 * compares the dialog messages. A second test calls negativeStockLines directly on hand-made
 * stock. Both expect one line per place and assortment, rounded to hundredths with a comma and a
 * minus sign.
 */
#include "app/deliverynote.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "stock/negativestock.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Section 1/1/1 with a stand 1 (P) and a landing 2 (OM); centre 2 with its
// expedition warehouse; a customer.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,2,0);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM');
)";

// Stamp literal written into Razitko for documents that should count as confirmed; unstamped ones
// get NULL.
const char* const kStamp = "'2024-06-30 10:00:00'";

// The opening stock of an assortment on the landing.
QString opening(int sortiment, double m3)
{
    // Always section 1/1/1, store 0, locality 2 (the landing) and year 2024, so every opening
    // lands on OM 2.
    return QStringLiteral("insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, "
                          "Sortiment, Mnozstvi) values (1,1,1,1,0,2,2024,%1,%2);")
        .arg(sortiment)
        .arg(m3);
}

// A production document of section 1/1/1, stamped or open, and its record
// of a movement at a locality (4 issue to, 5 receipt from manipulation).
QString doc(int number, bool stamped)
{
    // The document number also fills Davka, and the Razitko value is chosen by stamped.
    return QStringLiteral("insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, "
                          "Davka, DruhSpravy, Oprava, Razitko) values (1,1,1,1,%1,2024,5,%1,2,0,%2);")
        .arg(number)
        .arg(stamped ? QLatin1String(kStamp) : QLatin1String("NULL"));
}

QString rec(int number, int zaznam, int druh, int lokalita, int sortiment, double m3)
{
    // Podvykon is derived from the movement kind, e.g. druh 4 gives 1110104. MnozstviPrm is 1.5
    // times the quantity, so 10.15 m3 gives 15.225.
    return QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                          "PopisCinnosti, DruhPohybu, Vykon, Podvykon, ID_Manipulace, ID_Lokalita, Sortiment, Mnozstvi, "
                          "MnozstviPrm) values (1,1,1,1,%1,%2,'práce',%3,111,%4,1,%5,%6,%7,%8);")
        .arg(number)
        .arg(zaznam)
        .arg(druh)
        .arg(111 * 10000 + 100 + druh)
        .arg(lokalita)
        .arg(sortiment)
        .arg(m3)
        .arg(m3 * 1.5);
}

// A haulage note to the customer: of section 1/1/1 from its landing, or of
// the expedition centre from its warehouse; its lines.
QString haulage(int number, bool stamped, int centre = 1)
{
    // Centre 1 gives section 1 with supplier store 2. Centre 2 gives section 0 with supplier
    // 91200000, the ES store that kEnterprise inserts for that centre. The two-argument arg call
    // fills %4 and %5 together.
    return QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, "
                          "DruhPohybu, Vykon, Rok, Mesic, Dodavatel_ID_Sklad, Odberatel_ID_Sklad, Oprava, DPH, Razitko) "
                          "values (1,1,%1,%2,%3,%3,3,131,2024,6,%4,45678901,0,1,%5);")
        .arg(centre)
        .arg(centre == 1 ? 1 : 0)
        .arg(number)
        .arg(centre == 1 ? QStringLiteral("2") : QStringLiteral("91200000"),
             stamped ? QLatin1String(kStamp) : QLatin1String("NULL"));
}

QString line(int number, int id, int sortiment, double m3, int centre = 1)
{
    // Section and centre follow the same rule as haulage, so the lines share their note's key.
    return QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                          "Vlhkost, Sortiment, Mnozstvi, MnozstviPrm, CenaF) values (1,1,%1,%2,%3,%4,2,%5,%6,0,1200);")
        .arg(centre)
        .arg(centre == 1 ? 1 : 0)
        .arg(number)
        .arg(id)
        .arg(sortiment)
        .arg(m3);
}

// Selects which save path the loop calls for a case.
enum class Act { SaveOpen, Confirm, Correct, Accept, SaveWithoutFirstRecord };

struct Case {
    const char* name;
    QString sql;
    bool production; // a production document, else a delivery note
    int number;
    int centre;
    Act act;
    // Passed to the stock service's setConfirmedOnly before the document is loaded.
    bool confirmedOnly;
    // Message lines in the order the save is expected to list them. Empty means no dialog at all.
    QStringList expected;
};

} // namespace

TEST(NegativeStock, SaveTellsThePlacesItLeftBelowZero)
{
    // %1 is the assortment and %2 the quantity with two decimals and a comma.
    const QString om = QStringLiteral("Na odvozním místě OM 2 je po uložení záporný stav sortimentu %1: %2 m3.");
    // Example from the first case: an opening of 10 m3 of 101 less an issue of 10.15 gives −0,15.
    // The receipt of 9 m3 of 102 stays positive.
    const Case cases[] = {
        {"production issuing more than the landing holds",
         opening(101, 10) + doc(1, false) + rec(1, 1, 4, 2, 101, 10.15) + rec(1, 2, 5, 2, 102, 9), true, 1, 1,
         Act::Confirm, true, {om.arg(101).arg(QStringLiteral("−0,15"))}},
        {"production within the stock", opening(101, 10) + doc(1, false) + rec(1, 1, 4, 2, 101, 10), true, 1, 1,
         Act::Confirm, true, {}},
        {"note hauling several assortments",
         opening(101, 5) + opening(103, 2) + haulage(1, false) + line(1, 1, 101, 5.25) + line(1, 2, 102, 3)
             + line(1, 3, 103, 1),
         false, 1, 1, Act::Confirm, true,
         {om.arg(101).arg(QStringLiteral("−0,25")), om.arg(102).arg(QStringLiteral("−3,00"))}},
        {"note hauling what lies there", opening(101, 5) + haulage(1, false) + line(1, 1, 101, 5), false, 1, 1,
         Act::Confirm, true, {}},
        // Saved open, a note counts only when every document does; a
        // landing already short is no news of that save.
        {"open note, confirmed documents only",
         haulage(1, false) + line(1, 1, 101, 5) + haulage(2, true) + line(2, 1, 101, 1), false, 1, 1, Act::SaveOpen,
         true, {}},
        {"open note, every document", haulage(1, false) + line(1, 1, 101, 5), false, 1, 1, Act::SaveOpen, false,
         {om.arg(101).arg(QStringLiteral("−5,00"))}},
        {"expedition warehouse", haulage(1, false, 2) + line(1, 1, 101, 4, 2), false, 1, 2, Act::Confirm, true,
         {QStringLiteral("Na expedičním skladu 91200000 (ES) je po uložení záporný stav sortimentu 101: −4,00 m3.")}},
        {"acceptance receiving more than was issued",
         opening(101, 10) + haulage(1, true) + line(1, 1, 101, 10), false, 1, 1, Act::Accept, false,
         {om.arg(101).arg(QStringLiteral("−0,15"))}},
        // The correction cancels the receipt until its replacement is confirmed.
        {"correction of the receipt a haulage took",
         doc(1, true) + rec(1, 1, 5, 2, 101, 5) + haulage(2, true) + line(2, 1, 101, 5), true, 1, 1, Act::Correct,
         true, {om.arg(101).arg(QStringLiteral("−5,00"))}},
        // The landing is no longer named by the document, but was before.
        {"record taken off the landing",
         doc(1, false) + rec(1, 1, 5, 2, 101, 5) + rec(1, 2, 5, 1, 102, 1) + haulage(2, true) + line(2, 1, 101, 5),
         true, 1, 1, Act::SaveWithoutFirstRecord, false, {om.arg(101).arg(QStringLiteral("−5,00"))}},
    };
    // Each iteration builds its own folders and app, so cases do not share data or dialog
    // messages.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Folders folders;
        Started app(folders.paths());
        TFGlobal& g = *app.global;
        // The enterprise rows are prepended to the case's rows and run in one exec. OpenData comes
        // after it, so it loads them.
        g.FDConnectionKmenak.exec(QString::fromUtf8(kEnterprise) + c.sql);
        ASSERT_TRUE(g.services().maintenance.OpenData());
        g.services().stock.setConfirmedOnly(c.confirmedOnly);
        // Only production documents also need their section located. Delivery notes are found from
        // the centre alone.
        ASSERT_TRUE(g.FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {c.centre}));
        if (c.production)
            ASSERT_TRUE(g.FDTUsek.locate(QStringLiteral("ID_Usek"), {1}));
        // A reference into the global table that the following locate moves onto the case's
        // document.
        TableDataSet& documents = c.production ? g.FDTVyrobniList : g.FDTDodaciList;
        ASSERT_TRUE(documents.locate(QStringLiteral("ID_Doklad"), {c.number}));
        bool written = false;
        if (c.production) {
            ProductionDocument document(g);
            document.NaplnDataSet();
            // The deletion must follow NaplnDataSet, which loads the records. Removing the
            // lowest-rowid row drops record 1, the landing receipt of 101.
            if (c.act == Act::SaveWithoutFirstRecord)
                g.FDConnectionCiselnik.exec(
                    QStringLiteral("delete from VyrListDetPrac where rowid=(select min(rowid) from VyrListDetPrac)"));
            // A correction reports success through a returned value, while plain saves report
            // failure through a thrown message, which thrownMessage captures.
            if (c.act == Act::Correct)
                written = document.OpravaOdpoctem(false).has_value();
            else
                written = thrownMessage([&] { document.ZapisDoklad(c.act == Act::Confirm); }).isEmpty();
        } else {
            DeliveryNote note(g);
            note.NaplnDodList();
            // Receiving 10,15 m3 against 10 hauled from an opening of 10 leaves the landing at
            // −0,15.
            if (c.act == Act::Accept)
                written = note.ZapisElPrejimku(7, {DeliveryNote::receivedQuantity(1, QStringLiteral("10,15"))}, false)
                              .has_value();
            else
                written = thrownMessage([&] { note.ZapisDodList(c.act == Act::Confirm); }).isEmpty();
        }
        EXPECT_TRUE(written);
        // All expected lines arrive joined by newlines as a single message.
        EXPECT_EQ(app.dialogs.messages,
                  c.expected.isEmpty() ? QStringList{} : QStringList{c.expected.join(QLatin1Char('\n'))});
    }
}

// Checks that rounding hides shortfalls under a hundredth and that only the listed places are
// reported.
TEST(NegativeStock, HundredthsBelowZeroOnlyAndTheTouchedPlacesOnly)
{
    // The landing's 101 is a hair below zero (shown 0,00), its 102 below
    // zero; the stand's 102 below zero but not touched.
    Folders folders;
    Started app(folders.paths());
    Database& db = app.global->FDConnectionKmenak;
    // The landing's 101 sums to 0.1 − 0.104 = −0.004, which shows as 0,00 and is not reported. Its
    // 102 stays at −0.3. The stand, locality 1, has −2 of 102.
    db.exec(QString::fromUtf8(kEnterprise) + opening(101, 0.1) + opening(102, -0.3)
            + QStringLiteral("insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, "
                             "Rok, Sortiment, Mnozstvi) values (1,1,1,1,0,2,2024,101,-0.104),"
                             "(1,1,1,1,0,1,2024,102,-2);"));
    // The stock is rebuilt after the direct inserts and before it is checked.
    app.global->services().stock.forceObnovStav();
    // Only the landing's 101 and 102 are listed, so the stand's 102 stays out of the result.
    const PlaceAssortments touched = {{1, 1, 1, 1, 1, 2, 101}, {1, 1, 1, 1, 1, 2, 102}};
    EXPECT_EQ(negativeStockLines(db, touched),
              QStringList{QStringLiteral("Na odvozním místě OM 2 je po uložení záporný stav sortimentu 102: −0,30 m3.")});
}
