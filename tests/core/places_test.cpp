/*
 * Tests the place master tables: warehouses in Sklady, section localities in Lokalita and external
 * localities in Lokalita_Ext. A place referred to by a production record, a delivery note or line,
 * or a centre's expedition warehouse is neither deleted nor renumbered, and one message names the
 * reference. An unreferenced place is deleted after a yes. Further tests cover IČO reading and its
 * check digit on every table that stores one, proposed locality numbers, the names shown beside
 * numbers and a warehouse's default country. Outcomes are judged by table snapshots and by the
 * scripted dialogs' messages, questions and errors.
 */
#include "app/services.h"
#include "master/places.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// A section with localities 1 and 2, a customer, a supplier, an external
// locality; nothing refers to any of them yet.
const char* const kPlaces = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1),(1,1,2);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,1,3);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM'),(1,1,1,3,1,1,'P');
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(23456789,'Dřevo Kolář');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5,23456789,3,'ES'),(8,23456789,1,'P');
)";

// Members are destroyed in reverse order, so the application goes before the folders it was
// started in.
struct Places {
    Folders folders;
    std::unique_ptr<Started> app;

    // The references go in with the seed, before OpenData, so the opened data sets already see
    // them.
    explicit Places(const QString& references)
    {
        app = std::make_unique<Started>(folders.paths());
        db().exec(QString::fromUtf8(kPlaces) + references);
        EXPECT_TRUE(global().services().maintenance.OpenData());
        global().FDTLokalitaExt.open();
        EXPECT_TRUE(global().FDTUsek.locate(QStringLiteral("ID_Usek"), {1}));
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }
};

} // namespace

// Each case is tried twice on a fresh fixture: deleting the row and raising its key by 1000. A yes
// is queued, yet no question may be asked: the reference is found first, and exactly one message
// is shown, starting with the case's text and containing "Nelze j". The table must also match its
// snapshot.
TEST(Places, ReferencedPlaceIsNeitherDeletedNorRenumbered)
{
    struct Case {
        const char* name;
        const char* reference;
        const char* table; // Sklady, Lokalita or Lokalita_Ext
        qint64 id;
        const char* message;
    };
    // On a note, movement kind 3 makes Dodavatel_ID_Sklad a locality number, here 2, rather than a
    // warehouse. The expedition-warehouse case points centre 2 at the customer 45678901.
    const Case cases[] = {
        {"warehouse of a production record",
         "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,1,4);"
         "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, IdSklad) values "
         "(1,1,1,1,4,2,45678901);",
         "Sklady", 45678901, "Sklad odběratele je v záznamu 2 výrobního dokladu 4."},
        {"supplier of a note",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad) values "
         "(1,1,1,1,6,45678901);",
         "Sklady", 45678901, "Sklad je dodavatelem v dodacím listu 6."},
        {"customer of a note",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Odberatel_ID_Sklad) values "
         "(1,1,1,1,7,45678901);",
         "Sklady", 45678901, "Sklad je odběratelem v dodacím listu 7."},
        {"supplier of a delivery line",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,1,8);"
         "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Dodavatel) values "
         "(1,1,1,1,8,3,45678901);",
         "Sklady", 45678901, "Sklad je dodavatelem v dodávce 3 dodacího listu 8."},
        {"expedition warehouse of a centre", "update Stredisko set ES=45678901 where ID_Stredisko=2;", "Sklady",
         45678901, "Sklad je expedičním skladem střediska 2, závodu 1."},
        {"locality of a production record",
         "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,1,4);"
         "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, ID_Lokalita) values "
         "(1,1,1,1,4,5,2);",
         "Lokalita", 2, "Lokalita je v záznamu 5 výrobního dokladu 4."},
        {"target locality of a skidding record",
         "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,1,4);"
         "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, ID_Lokalita, "
         "ID_Lokalita_Cil) values (1,1,1,1,4,6,2,1,2);",
         "Lokalita", 2, "Lokalita je cílem soustřeďování v záznamu 6 výrobního dokladu 4."},
        {"supplying locality of a haulage note",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, DruhPohybu, Dodavatel_ID_Sklad) "
         "values (1,1,1,1,11,3,2);",
         "Lokalita", 2, "Lokalita je dodavatelem v dodacím listu 11."},
        {"external locality of a purchase",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_ExterniSklad) values "
         "(1,1,1,1,9,8);",
         "Lokalita_Ext", 8, "Lokalita externího dodavatele je v dodacím listu 9."},
    };
    for (const Case& c : cases) {
        for (const bool renumber : {false, true}) {
            Places p{QString::fromUtf8(c.reference)};
            TFGlobal& g = p.global();
            const QString table = QString::fromUtf8(c.table);
            // Any table name other than Sklady or Lokalita selects FDTLokalitaExt; both locality
            // tables are keyed by ID_Lokalita.
            TableDataSet& ds = table == QLatin1String("Sklady") ? g.FDTSklady
                               : table == QLatin1String("Lokalita") ? g.FDTLokalita
                                                                    : g.FDTLokalitaExt;
            const QString key = table == QLatin1String("Sklady") ? QStringLiteral("ID_Sklad") : QStringLiteral("ID_Lokalita");
            ASSERT_TRUE(ds.locate(key, {c.id})) << c.name;
            const QStringList before = rowTexts(p.db(), QStringLiteral("select * from ") + table);
            p.dialogs().answers = {true};
            if (renumber) {
                ASSERT_TRUE(ds.edit());
                ds.setValue(key, c.id + 1000);
                // A refused renumbering leaves the data set in Edit, so it is cancelled before the
                // snapshot comparison.
                EXPECT_FALSE(ds.post()) << c.name;
                EXPECT_EQ(ds.state(), DataSet::State::Edit) << c.name;
                ds.cancel();
            } else {
                EXPECT_FALSE(ds.remove()) << c.name;
            }
            EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select * from ") + table), before) << c.name;
            ASSERT_EQ(p.dialogs().messages.size(), 1) << c.name << (renumber ? " (renumber)" : " (delete)");
            EXPECT_TRUE(p.dialogs().messages.first().startsWith(QString::fromUtf8(c.message)))
                << p.dialogs().messages.first().toStdString();
            EXPECT_TRUE(p.dialogs().messages.first().contains(QStringLiteral("Nelze j")));
            EXPECT_TRUE(p.dialogs().questions.isEmpty()) << c.name;
        }
    }
}

TEST(Places, UnreferencedPlaceIsDeletedAfterYesAndRenumbered)
{
    Places p{QString()};
    TFGlobal& g = p.global();
    // A record or a note of another section with the same locality number
    // refers to that section's locality only; a purchase's supplier is an
    // external locality whatever number it carries.
    p.db().exec(QStringLiteral(
        "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,3,4); "
        "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
        "ID_Lokalita, ID_Lokalita_Cil) values (1,1,1,3,4,5,2,2); insert into DodaciList (ID_Podnik, ID_Zavod, "
        "ID_Stredisko, ID_Usek, ID_Doklad, DruhPohybu, Dodavatel_ID_Sklad) values (1,1,1,3,6,3,2),(1,1,1,1,7,10,2);"));
    ASSERT_TRUE(g.FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {2}));
    // With no answer queued the confirmation counts as no and nothing is deleted; a queued yes
    // then deletes.
    EXPECT_FALSE(g.FDTLokalita.remove()); // "Ne"
    EXPECT_EQ(p.dialogs().questions, QStringList{"Vymazat záznam ?"});
    p.dialogs().answers = {true};
    EXPECT_TRUE(g.FDTLokalita.remove());

    ASSERT_TRUE(g.FDTSklady.locate(QStringLiteral("ID_Sklad"), {45678901}));
    ASSERT_TRUE(g.FDTSklady.edit());
    g.FDTSklady.setValue(QStringLiteral("ID_Sklad"), 45678902);
    EXPECT_TRUE(g.FDTSklady.post());
    EXPECT_TRUE(p.dialogs().messages.isEmpty());
    // Of the three seeded localities only the deleted one is gone.
    EXPECT_EQ(count(p.db(), QStringLiteral("Lokalita")), 2);
}

TEST(Places, WarehouseRowsGetTheirCountryAndDuplicatesAreTold)
{
    Places p{QString()};
    TableDataSet& sklady = p.global().FDTSklady;
    ASSERT_TRUE(sklady.append());
    sklady.setValue(QStringLiteral("ID_Sklad"), 34567890);
    // A Stat of only spaces is filled with "Česká republika" on post.
    sklady.setValue(QStringLiteral("Stat"), QStringLiteral("  "));
    EXPECT_TRUE(sklady.post());
    EXPECT_EQ(p.db().scalar(QStringLiteral("select Stat from Sklady where ID_Sklad=34567890")),
              QStringLiteral("Česká republika"));

    ASSERT_TRUE(sklady.append());
    // 23456789 is already seeded, so the post is refused, the row stays in Insert and one message
    // names the duplicate key.
    sklady.setValue(QStringLiteral("ID_Sklad"), 23456789);
    EXPECT_FALSE(sklady.post());
    EXPECT_EQ(sklady.state(), DataSet::State::Insert);
    EXPECT_EQ(p.dialogs().messages,
              QStringList{"Duplicitní klíč ID_Sklad.\r\nToto IČO již existuje v seznamu odběratelů."});
}

TEST(Places, IcoRuleAndNumbering)
{
    // validIco trims surrounding spaces and accepts eight digits from 10000001 to 99999999 without
    // testing the check digit, so 10000001 passes here though icoNumberProblem refuses it.
    // 10000000, seven or nine digits, an inner space, a letter and the empty text give nullopt.
    const std::pair<const char*, std::optional<qint64>> icos[] = {
        {"45678901", 45678901}, {" 10000001 ", 10000001}, {"99999999", 99999999}, {"10000000", std::nullopt},
        {"100000000", std::nullopt}, {"4567890", std::nullopt}, {"456789012", std::nullopt},
        {"4567 8901", std::nullopt}, {"4567890A", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [text, expected] : icos)
        EXPECT_EQ(validIco(QString::fromUtf8(text)), expected) << text;

    Places p{QString()};
    // Section 1 holds 1 and 2 and gets 3, section 3 holds 1 and gets 2, and a section with none
    // gets 1. External localities 5 and 8 give 9, one above the highest rather than the free 1,
    // and an emptied table gives 1.
    EXPECT_EQ(proposedLocalityNumber(p.db(), {1, 1, 1, 1}), 3);
    EXPECT_EQ(proposedLocalityNumber(p.db(), {1, 1, 1, 3}), 2);
    EXPECT_EQ(proposedLocalityNumber(p.db(), {1, 1, 2, 0}), 1);
    EXPECT_EQ(proposedExternalLocalityNumber(p.db()), 9);
    p.db().exec(QStringLiteral("delete from Lokalita_Ext"));
    EXPECT_EQ(proposedExternalLocalityNumber(p.db()), 1);
}

// The name beside a place's number: a warehouse's own, an expedition
// warehouse's with its centre's, a locality of the given section only, an
// external locality with its supplier's; nothing for a number that names no
// place or no number at all.
TEST(Places, NamesBesideNumbers)
{
    // Centre 2 gets expedition warehouse 91200000 named 'ES' and the centre name 'Expedice
    // Hrádek'; locality 2 of section 1 and external locality 8 get descriptions. The expected
    // names join these, e.g. 'P' and 'les Kolář', then ' — ' and the supplier 23456789's 'Dřevo
    // Kolář'.
    Places p(QStringLiteral(
        "update Stredisko set ES=91200000, Nazev='Expedice Hrádek' where ID_Stredisko=2;"
        "insert into Sklady (ID_Sklad, Nazev) values (91200000,'ES');"
        "update Lokalita set Popis='u potoka' where ID_Usek=1 and ID_Lokalita=2;"
        "update Lokalita_Ext set Popis='les Kolář' where ID_Lokalita=8;"));
    Database& db = p.db();
    const QVariantList section1 = {1, 1, 1, 1};
    const QVariantList section3 = {1, 1, 1, 3};
    struct Case {
        const char* what;
        QString shown;
        const char* expected;
    };
    const Case cases[] = {
        {"customer", warehouseName(db, 45678901), "Pila Hrádek"},
        {"customer typed as text", warehouseName(db, QStringLiteral(" 23456789")), "Dřevo Kolář"},
        {"expedition warehouse", warehouseName(db, 91200000), "ES Expedice Hrádek"},
        {"unknown warehouse", warehouseName(db, 11111111), ""},
        {"no warehouse", warehouseName(db, QVariant()), ""},
        {"locality with a description", localityName(db, section1, 2), "OM u potoka"},
        {"same number, other section", localityName(db, section3, 2), ""},
        {"locality of the other section", localityName(db, section3, 1), "P"},
        {"external locality", externalLocalityName(db, 8), "P les Kolář — Dřevo Kolář"},
        {"external expedition warehouse", externalLocalityName(db, 5), "ES — Dřevo Kolář"},
        {"unknown external locality", externalLocalityName(db, 9), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, QString::fromUtf8(c.expected)) << c.what;
}

// The check digit of an IČO: the first seven digits weighted 8 down to 2,
// the sum modulo 11 gives (11 - sum) mod 10; a sum of 0 gives 1, of 1 gives
// 0, of 10 gives 1.
TEST(Places, IcoCheckDigit)
{
    const QString wrong = QStringLiteral("IČO %1 nemá správnou kontrolní číslici.");
    // Worked check of 45678901: 4·8 + 5·7 + 6·6 + 7·5 + 8·4 + 9·3 + 0·2 = 197, 197 mod 11 = 10,
    // and (11 − 10) mod 10 = 1, the last digit. The seven-digit 2844419 is read as 02844419 and
    // passes, and 2844418's message shows it padded. 0 and a nine-digit number get the length
    // message instead.
    const std::pair<qint64, QString> numbers[] = {
        {45678901, {}},
        {27472361, {}},
        {49196286, {}},
        {70623899, {}},
        {10000003, {}},
        {99999994, {}},
        {47000091, {}},  // sum 0: check digit 1
        {47000040, {}},  // sum 1: check digit 0
        {47000031, {}},  // sum 10: check digit 1
        {2844419, {}},   // read with a leading zero
        {47000090, wrong.arg(QStringLiteral("47000090"))},
        {47000041, wrong.arg(QStringLiteral("47000041"))},
        {12345678, wrong.arg(QStringLiteral("12345678"))},
        {10000001, wrong.arg(QStringLiteral("10000001"))},
        {99999999, wrong.arg(QStringLiteral("99999999"))},
        {2844418, wrong.arg(QStringLiteral("02844418"))},
        {0, QStringLiteral("IČO 0 nemá osm číslic.")},
        {123456789, QStringLiteral("IČO 123456789 nemá osm číslic.")},
    };
    for (const auto& [ico, problem] : numbers)
        EXPECT_EQ(icoNumberProblem(ico), problem) << ico;

    // A customer's IČO: the range first; the row's own stored IČO stands.
    const struct {
        const char* text;
        QVariant stored;
        QString problem;
    } typed[] = {
        {"45678901", {}, {}},
        {" 10000003 ", {}, {}},
        {"12345679", 12345678, {}},
        {"12345678", {}, wrong.arg(QStringLiteral("12345678"))},
        {"12345678", 23456789, wrong.arg(QStringLiteral("12345678"))},
        {"12345678", 12345678, {}},
        {"02844419", {}, QStringLiteral("Chybné IČO.")},
        {"10000000", 10000000, QStringLiteral("Chybné IČO.")},
        {"abc", {}, QStringLiteral("Chybné IČO.")},
    };
    for (const auto& c : typed)
        EXPECT_EQ(customerIcoProblem(QString::fromUtf8(c.text), c.stored), c.problem) << c.text;
}

// Every table that holds an IČO refuses one entered or changed without its
// check digit, by any path; a row whose stored IČO fails the check is still
// saved when another field changes.
TEST(Places, EnteredIcoNeedsItsCheckDigit)
{
    Places p{QString()};
    TFGlobal& g = p.global();
    // Stored IČOs that fail the check: Sklady's copy their keys, so 23456789 fails (weighted sum
    // 147, check digit 7) while 45678901 passes. Lokalita_Ext takes supplier 23456789, and the
    // enterprise gets 12345678. The data sets are refreshed so they see these values.
    p.db().exec(QStringLiteral("update Sklady set ICO=ID_Sklad; update Lokalita_Ext set ICO=ID_Dodavatel; "
                               "update Podnik set Nazev='Lesy', ICO=12345678;"));
    g.FDTPodnik.refresh();
    for (TableDataSet* table : {&g.FDTSklady, &g.FDTLokalitaExt})
        table->refresh();
    const QString wrong = QStringLiteral("IČO 12345678 nemá správnou kontrolní číslici.");
    // Holds a reference to the fixture's own data set. fillNew is null for the enterprise, which
    // skips the new-row step.
    struct Case {
        const char* name;
        TableDataSet& table;
        const char* key;
        qint64 id;            // the row to change
        const char* storedIco; // the row's stored IČO, which fails the check
        std::function<void(DataSet&)> fillNew;
    };
    const Case cases[] = {
        {"customer", g.FDTSklady, "ID_Sklad", 23456789, "23456789",
         [](DataSet& ds) { ds.setValue(QStringLiteral("ID_Sklad"), 12345678); }},
        {"external locality", g.FDTLokalitaExt, "ID_Lokalita", 5, "23456789",
         [](DataSet& ds) {
             ds.setValue(QStringLiteral("ID_Lokalita"), 9);
             ds.setValue(QStringLiteral("ID_Dodavatel"), 45678901);
         }},
        {"enterprise", g.FDTPodnik, "ID_podnik", 1, "12345678", nullptr},
    };
    for (const Case& c : cases) {
        const QString table = c.table.tableName();
        // Whole-table snapshot used to prove that the refusals stored nothing.
        const auto stored = [&] { return rowTexts(p.db(), QStringLiteral("select * from ") + table); };
        const QStringList before = stored();
        // Entered with a new row.
        if (c.fillNew) {
            ASSERT_TRUE(c.table.append()) << c.name;
            c.fillNew(c.table);
            c.table.setValue(QStringLiteral("ICO"), 12345678);
            // A new row's refusal is reported through dialogs().errors, with exactly the
            // check-digit message.
            EXPECT_FALSE(c.table.post()) << c.name;
            EXPECT_EQ(p.dialogs().errors, QStringList{wrong}) << c.name;
            c.table.cancel();
            p.dialogs().messages.clear();
            p.dialogs().errors.clear();
        }
        // Changed on a stored row.
        ASSERT_TRUE(c.table.locate(QString::fromLatin1(c.key), {c.id})) << c.name;
        ASSERT_TRUE(c.table.edit());
        // The enterprise already stores 12345678, so it is changed to 23456789, which also fails;
        // the other tables change to 12345678.
        c.table.setValue(QStringLiteral("ICO"), &c.table == &g.FDTPodnik ? 23456789 : 12345678);
        // A change on a stored row is refused through a single message instead.
        EXPECT_FALSE(c.table.post()) << c.name;
        EXPECT_EQ(p.dialogs().messages.size(), 1) << c.name;
        EXPECT_TRUE(p.dialogs().messages.value(0).endsWith(QStringLiteral("nemá správnou kontrolní číslici.")))
            << c.name;
        c.table.cancel();
        p.dialogs().messages.clear();
        p.dialogs().errors.clear();
        EXPECT_EQ(stored(), before) << c.name;
        // The old IČO kept, another field changed: saved.
        ASSERT_TRUE(c.table.edit());
        // Changing only the name saves although the stored IČO fails the check, and the IČO comes
        // back unchanged.
        c.table.setValue(QStringLiteral("Nazev"), QStringLiteral("Nový název"));
        EXPECT_TRUE(c.table.post()) << c.name;
        EXPECT_TRUE(p.dialogs().messages.isEmpty()) << c.name;
        EXPECT_EQ(c.table.value(QStringLiteral("ICO")).toString(), QString::fromLatin1(c.storedIco)) << c.name;
        // A valid one changed into: saved.
        ASSERT_TRUE(c.table.edit());
        // 45678901 has a correct check digit, so this change is saved.
        c.table.setValue(QStringLiteral("ICO"), 45678901);
        EXPECT_TRUE(c.table.post()) << c.name;
        EXPECT_TRUE(p.dialogs().messages.isEmpty()) << c.name;
    }
}
