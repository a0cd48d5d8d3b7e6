/*
 * Checks how the chain of plants, centres and sections (Zavod, Stredisko, Usek) is numbered, saved
 * and deleted through the program's table data sets and HierarchyService. The Hierarchy fixture
 * starts the program on fresh folders, runs optional SQL, and then reopens the data so that the
 * chain's data sets see those rows; moveTo positions them before a save or a remove. Scripted
 * dialogs stand in for the user: answers feed the yes/no questions in order, and messages and
 * questions record what was shown, which the tests compare. Expedition warehouse centres are the
 * special case: saving or deleting one also writes or deletes a Sklady row and a section 0, and
 * these succeed or fail together with the centre.
 */
#include "app/services.h"
#include "master/hierarchy.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kmenak;
using namespace kmenak::test;

namespace {

struct Hierarchy {
    Folders folders;
    std::unique_ptr<Started> app;

    // Each test or case builds its own fixture, so it starts from a fresh database plus the given
    // SQL.
    explicit Hierarchy(const QString& sql = {})
    {
        // Started needs the folders' paths, so it is built here, after folders exists, and not as
        // a plain member.
        app = std::make_unique<Started>(folders.paths());
        if (!sql.isEmpty())
            db().exec(sql);
        // The chain re-read, as after a start on these rows.
        EXPECT_TRUE(global().services().maintenance.OpenData());
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }
    // Puts the chain on plant z, centre s and section u.
    void moveTo(int z, int s = -1, int u = -1)
    {
        // A -1 for s or u skips that level. A failed locate records a fatal failure but returns
        // only from moveTo, so the calling test goes on.
        ASSERT_TRUE(global().FDTZavod.locate(QStringLiteral("ID_Zavod"), {z}));
        if (s >= 0)
            ASSERT_TRUE(global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {s}));
        if (u >= 0)
            ASSERT_TRUE(global().FDTUsek.locate(QStringLiteral("ID_Usek"), {u}));
    }
};

// Plants 1, 2 and 5 leave a gap. Only plant 1 has centres (1 and 4), and only centre 1/1 has
// sections (1 and 2). Plant 2, plant 5 and centre 1/4 have no children, which the first-number
// cases and the deletes rely on.
const char* const kPlants = R"(
insert into Zavod (ID_Podnik, ID_Zavod, Nazev) values (1,1,'Sever'),(1,2,'Jih'),(1,5,'Západ');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, Nazev) values (1,1,1,'Polesí A'),(1,1,4,'Polesí B');
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Nazev) values (1,1,1,1,'U1'),(1,1,1,2,'U2');
)";

} // namespace

TEST(Hierarchy, NewNumbersFollowTheHighestInTheParent)
{
    Hierarchy h{QString::fromUtf8(kPlants)};
    Database& db = h.db();
    struct Case {
        const char* name;
        HierarchyLevel level;
        QVariantList parent;
        qint64 expected;
    };
    // The parent list holds the keys above the level. Each proposal is the highest number in that
    // parent plus one, or 1 when the parent has none: plants 1, 2 and 5 give 6; centres 1 and 4
    // give 5, so gaps are not filled; sections 1 and 2 give 3.
    const Case cases[] = {
        {"plant after 1, 2 and 5", HierarchyLevel::Zavod, {1}, 6},
        {"first centre of a plant", HierarchyLevel::Stredisko, {1, 2}, 1},
        {"centre after a gap", HierarchyLevel::Stredisko, {1, 1}, 5},
        {"section", HierarchyLevel::Usek, {1, 1, 1}, 3},
        {"first section", HierarchyLevel::Usek, {1, 1, 4}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposedNumber(db, c.level, c.parent), c.expected) << c.name;

    // A deleted number comes again only when it was the highest.
    db.exec(QStringLiteral("delete from Zavod where ID_Zavod=5"));
    // With plant 5 gone the highest is 2, so 3 comes next. Removing plant 1 still leaves 2 as the
    // highest, so the freed 1 is not offered. An empty table starts again at 1.
    EXPECT_EQ(proposedNumber(db, HierarchyLevel::Zavod, {1}), 3);
    db.exec(QStringLiteral("delete from Zavod where ID_Zavod=1"));
    EXPECT_EQ(proposedNumber(db, HierarchyLevel::Zavod, {1}), 3);
    db.exec(QStringLiteral("delete from Zavod"));
    EXPECT_EQ(proposedNumber(db, HierarchyLevel::Zavod, {1}), 1);

    // After a leading 9, the number carries plant and centre: plant 1 with centre 1 gives
    // 91100000, and plant 2 with centre 3 gives 92300000.
    EXPECT_EQ(expeditionWarehouseNumber(1, 1), 91100000);
    EXPECT_EQ(expeditionWarehouseNumber(2, 3), 92300000);
    // Centre 11 of plant 1 meets centre 1 of plant 2; the rule stays.
    EXPECT_EQ(expeditionWarehouseNumber(1, 11), expeditionWarehouseNumber(2, 1));
}

TEST(Hierarchy, ExpeditionWarehouseCentreGetsItsWarehouseAndSectionZero)
{
    Hierarchy h{QString::fromUtf8(kPlants)};
    TFGlobal& g = h.global();
    h.moveTo(2);
    // This is a new centre 3 under plant 2, which had none. With a warehouse number, the save also
    // writes the warehouse row and a section 0 that copies the centre's name and description.
    ASSERT_TRUE(g.FDTStredisko.append());
    g.FDTStredisko.setValue(QStringLiteral("ID_Stredisko"), 3);
    g.FDTStredisko.setValue(QStringLiteral("ES"), expeditionWarehouseNumber(2, 3));
    g.FDTStredisko.setValue(QStringLiteral("Nazev"), QStringLiteral("Expedice Jih"));
    g.FDTStredisko.setValue(QStringLiteral("Popis"), QStringLiteral("nádraží"));
    EXPECT_EQ(g.services().hierarchy.UlozStredisko(true), HierarchyService::CentreSave::Saved);

    // StrediskoJeES follows the current centre: it is true here, and false later for centre 1/4
    // after its refused save.
    EXPECT_TRUE(g.services().hierarchy.StrediskoJeES());
    // The warehouse is named ES and its state is filled in, whatever the centre is called.
    EXPECT_EQ(rowTexts(h.db(), QStringLiteral("select ID_Sklad, Nazev, Stat from Sklady")),
              QStringList{"92300000|ES|Česká republika"});
    EXPECT_EQ(rowTexts(h.db(), QStringLiteral("select ID_Usek, Nazev, Popis from Usek where ID_Zavod=2")),
              QStringList{"0|Expedice Jih|nádraží"});
    // Saved again under another name: the same section, renamed; the same
    // warehouse.
    ASSERT_TRUE(g.FDTStredisko.edit());
    g.FDTStredisko.setValue(QStringLiteral("Nazev"), QStringLiteral("ES Jih"));
    EXPECT_EQ(g.services().hierarchy.UlozStredisko(true), HierarchyService::CentreSave::Saved);
    EXPECT_EQ(rowTexts(h.db(), QStringLiteral("select ID_Usek, Nazev from Usek where ID_Zavod=2")),
              QStringList{"0|ES Jih"});
    // Saving a second time renames section 0 but adds no second warehouse.
    EXPECT_EQ(count(h.db(), QStringLiteral("Sklady")), 1);

    // Without a warehouse number: refused, nothing saved.
    h.moveTo(1, 4);
    ASSERT_TRUE(g.FDTStredisko.edit());
    g.FDTStredisko.setValue(QStringLiteral("Nazev"), QStringLiteral("změna"));
    g.FDTStredisko.setValue(QStringLiteral("ES"), QVariant());
    // With ES cleared the save is refused. The data set goes back to Browse, and the stored name
    // stays Polesí B.
    EXPECT_EQ(g.services().hierarchy.UlozStredisko(true), HierarchyService::CentreSave::Refused);
    EXPECT_EQ(h.dialogs().messages.last(), QStringLiteral("Chybný kód Skladu."));
    EXPECT_EQ(g.FDTStredisko.state(), DataSet::State::Browse);
    EXPECT_EQ(h.db().scalar(QStringLiteral("select Nazev from Stredisko where ID_Zavod=1 and ID_Stredisko=4")),
              QStringLiteral("Polesí B"));
    EXPECT_FALSE(g.services().hierarchy.StrediskoJeES());
}

TEST(Hierarchy, RowWithDependantsIsNotDeleted)
{
    // What hangs under plant 1 / centre 1 / section 1, one kind at a time.
    struct Case {
        const char* name;
        const char* dependant;
        int z, s, u; // the row deleted (s, u -1: a higher level)
        const char* message;
    };
    const char* const zavod = "Závod nelze z databáze odebrat";
    const char* const stredisko = "Středisko nelze z databáze odebrat";
    const char* const usek = "Úsek nelze z databáze odebrat";
    // Only the opening state holds rows of the unit: said so, with where to
    // empty it.
    const char* const zavodOpening = "Závod nelze z databáze odebrat,\r\npokud počáteční stav obsahuje jeho řádky.\r\n"
                                     "Nejprve je odeberte z počátečního stavu („Počáteční stav“ na obrazovce Stav).";
    const char* const strediskoOpening = "Středisko nelze z databáze odebrat,\r\npokud počáteční stav obsahuje jeho "
                                         "řádky.";
    const char* const usekOpening = "Úsek nelze z databáze odebrat,\r\npokud počáteční stav obsahuje jeho řádky.";
    // Children, localities and documents give the short refusal. Rows in the opening state Stav0
    // give a message that names the opening state. When a section has both a locality and opening
    // stock, the locality message wins. Centre 1/4 has no sections, so its opening stock is its
    // only dependant. The plant-5 case puts opening stock under a centre and a section that don't
    // exist, so that stock is the plant's only dependant.
    const Case cases[] = {
        {"plant with a centre", "", 1, -1, -1, zavod},
        {"centre with a section", "", 1, 1, -1, stredisko},
        {"section with a locality",
         "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita) values (1,1,1,1,1,1);",
         1, 1, 1, usek},
        {"section with a production document",
         "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,1,7);", 1, 1,
         1, usek},
        {"section with only a delivery note",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,1,7);", 1, 1,
         1, usek},
        {"section with opening stock",
         "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Sortiment, Mnozstvi) values (1,1,1,1,101,2);",
         1, 1, 1, usekOpening},
        {"centre with opening stock of its own",
         "delete from Usek where ID_Stredisko=4; insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, "
         "Sortiment, Mnozstvi) values (1,1,4,0,101,2);",
         1, 4, -1, strediskoOpening},
        {"plant with opening stock only",
         "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Sortiment, Mnozstvi) values (1,5,2,1,101,2);",
         5, -1, -1, zavodOpening},
        {"section with a locality and opening stock: the locality is named",
         "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita) values (1,1,1,2,1,1);"
         "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Sortiment, Mnozstvi) values (1,1,1,2,101,2);",
         1, 1, 2, "Úsek nelze z databáze odebrat,\r\npokud nebyla odebrána data navazných lokalit"},
    };
    for (const Case& c : cases) {
        Hierarchy h{QString::fromUtf8(kPlants) + QString::fromUtf8(c.dependant)};
        // Counting all three levels before and after shows that the refusal deleted nothing at any
        // level.
        const qlonglong rows = count(h.db(), QStringLiteral("Zavod")) + count(h.db(), QStringLiteral("Stredisko"))
                               + count(h.db(), QStringLiteral("Usek"));
        h.moveTo(c.z, c.s, c.u);
        // The deepest level given picks the data set: the section when u is set, else the centre
        // when s is set, else the plant.
        TableDataSet& table = c.u >= 0 ? h.global().FDTUsek : c.s >= 0 ? h.global().FDTStredisko : h.global().FDTZavod;
        // A yes is queued, so a check made only after the confirmation question would let the
        // delete go ahead. The empty questions list shows that the check comes first.
        h.dialogs().answers = {true};
        EXPECT_FALSE(table.remove()) << c.name;
        ASSERT_EQ(h.dialogs().messages.size(), 1) << c.name;
        EXPECT_TRUE(h.dialogs().messages.first().startsWith(QString::fromUtf8(c.message))) << c.name;
        EXPECT_TRUE(h.dialogs().questions.isEmpty()) << c.name;
        EXPECT_EQ(count(h.db(), QStringLiteral("Zavod")) + count(h.db(), QStringLiteral("Stredisko"))
                      + count(h.db(), QStringLiteral("Usek")),
                  rows)
            << c.name;
    }
}

TEST(Hierarchy, EmptyRowIsDeletedAfterYes)
{
    // An expedition warehouse's centre: its section 0 first, then the
    // centre, which takes its warehouse along.
    Hierarchy h{QString::fromUtf8(kPlants)
                + QStringLiteral("insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,2,1,92100000);"
                                 "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,2,1,0);"
                                 "insert into Sklady (ID_Sklad, Nazev) values (92100000,'ES'),(45678901,'Pila');")};
    TFGlobal& g = h.global();
    h.moveTo(2, 1);
    // Centre 2/1 still has its section 0, so it is refused like any centre that has a section.
    EXPECT_FALSE(g.FDTStredisko.remove());
    EXPECT_TRUE(h.dialogs().messages.last().startsWith(QStringLiteral("Středisko nelze")));

    // "Ne" (the default) keeps the section.
    EXPECT_FALSE(g.FDTUsek.remove());
    // With no answer queued, the question is answered no. Usek still holds sections 1/1/1, 1/1/2
    // and 2/1/0.
    EXPECT_EQ(h.dialogs().questions.last(), QStringLiteral("Vymazat záznam ?"));
    EXPECT_EQ(count(h.db(), QStringLiteral("Usek")), 3);

    // Two yeses, one for each remove: first the section, then the now empty centre. The centre's
    // delete also takes warehouse 92100000 and leaves the unrelated 45678901.
    h.dialogs().answers = {true, true};
    EXPECT_TRUE(g.FDTUsek.remove());
    EXPECT_TRUE(g.FDTStredisko.remove());
    EXPECT_EQ(rowTexts(h.db(), QStringLiteral("select ID_Sklad from Sklady")), QStringList{"45678901"});
    EXPECT_EQ(count(h.db(), QStringLiteral("Stredisko")), 2);
}

TEST(Hierarchy, ExpeditionCentreGoesOnlyWhenNothingElseRefersToItsWarehouse)
{
    // Centre 2/1, an expedition warehouse without sections; section 1/1/1
    // refers to its warehouse in one way at a time.
    const QString centre = QStringLiteral(
        "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,2,1,92100000);"
        "insert into Sklady (ID_Sklad, Nazev) values (92100000,'ES');");
    struct Case {
        const char* name;
        const char* reference;
        const char* message;
    };
    // Each case adds one reference from section 1/1/1: a production record's IdSklad or a delivery
    // note's customer warehouse. The message names the record and the document number, and no
    // question is asked.
    const Case cases[] = {
        {"a production record takes wood there",
         "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) values (1,1,1,1,3);"
         "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, IdSklad) values "
         "(1,1,1,1,3,1,92100000);",
         "Sklad odběratele je v záznamu 1 výrobního dokladu 3."},
        {"a note delivers there",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Odberatel_ID_Sklad) values "
         "(1,1,1,1,7,92100000);",
         "Sklad je odběratelem v dodacím listu 7."},
    };
    for (const Case& c : cases) {
        Hierarchy h{QString::fromUtf8(kPlants) + centre + QString::fromUtf8(c.reference)};
        h.moveTo(2, 1);
        h.dialogs().answers = {true};
        EXPECT_FALSE(h.global().FDTStredisko.remove()) << c.name;
        ASSERT_EQ(h.dialogs().messages.size(), 1) << c.name;
        EXPECT_TRUE(h.dialogs().messages.first().startsWith(QString::fromUtf8(c.message)))
            << h.dialogs().messages.first().toStdString();
        EXPECT_TRUE(h.dialogs().questions.isEmpty()) << c.name;
        // Three centres remain: 1/1 and 1/4 from kPlants, and the expedition centre 2/1.
        EXPECT_EQ(count(h.db(), QStringLiteral("Stredisko")), 3) << c.name;
        EXPECT_EQ(rowTexts(h.db(), QStringLiteral("select ID_Sklad from Sklady")), QStringList{"92100000"}) << c.name;
    }
}

TEST(Hierarchy, ExpeditionCentreAndItsWarehouseAreSavedAndDeletedTogether)
{
    Hierarchy h{QString::fromUtf8(kPlants)};
    TFGlobal& g = h.global();
    // The section cannot be written: neither the centre nor its warehouse
    // stays, and the centre is back in editing with what was typed.
    // A check that only the centre's section 0 fails.
    h.db().exec(QStringLiteral(
        "alter table Usek add column Zamek integer constraint usek_odmitnut check (coalesce(Zamek, ID_Usek) <> 0)"));
    h.moveTo(2);
    ASSERT_TRUE(g.FDTStredisko.append());
    g.FDTStredisko.setValue(QStringLiteral("ID_Stredisko"), 3);
    g.FDTStredisko.setValue(QStringLiteral("ES"), expeditionWarehouseNumber(2, 3));
    g.FDTStredisko.setValue(QStringLiteral("Nazev"), QStringLiteral("Expedice Jih"));
    // The result is Failed, not Refused: the database error is shown with the constraint's name,
    // and the centre and warehouse written with the section are not kept.
    EXPECT_EQ(g.services().hierarchy.UlozStredisko(true), HierarchyService::CentreSave::Failed);
    EXPECT_TRUE(h.dialogs().messages.last().contains(QStringLiteral("usek_odmitnut")));
    EXPECT_EQ(count(h.db(), QStringLiteral("Stredisko")), 2);
    EXPECT_EQ(count(h.db(), QStringLiteral("Sklady")), 0);
    // The data set stays in Insert with the typed values, so the same save can be run again once
    // the cause is gone.
    EXPECT_EQ(g.FDTStredisko.state(), DataSet::State::Insert);
    EXPECT_EQ(g.FDTStredisko.value(QStringLiteral("Nazev")), QStringLiteral("Expedice Jih"));
    EXPECT_EQ(g.FDTStredisko.value(QStringLiteral("ES")), expeditionWarehouseNumber(2, 3));

    // Mended, the same centre goes in whole.
    h.db().exec(QStringLiteral("alter table Usek drop column Zamek"));
    // Now all three rows go in: centre 3 with warehouse 92300000, the warehouse itself, and
    // section 0, which brings Usek to 3.
    EXPECT_EQ(g.services().hierarchy.UlozStredisko(true), HierarchyService::CentreSave::Saved);
    EXPECT_EQ(rowTexts(h.db(), QStringLiteral("select ID_Stredisko, ES from Stredisko where ID_Zavod=2")),
              QStringList{"3|92300000"});
    EXPECT_EQ(count(h.db(), QStringLiteral("Sklady")), 1);
    EXPECT_EQ(count(h.db(), QStringLiteral("Usek")), 3);

    // The centre's row cannot be deleted: its warehouse stays too.
    h.dialogs().answers = {true};
    // Section 0 is removed first, because a centre that still has a section is refused before any
    // delete is tried.
    ASSERT_TRUE(g.FDTUsek.remove());
    // A row elsewhere that holds on to the centre.
    h.db().exec(QStringLiteral(
        "create table KeepCentre (ID_Podnik integer, ID_Zavod integer, ID_Stredisko integer, foreign key "
        "(ID_Podnik, ID_Zavod, ID_Stredisko) references Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko));"
        "insert into KeepCentre values (1,2,3);"));
    h.dialogs().answers = {true};
    // The foreign key makes the centre's delete fail in the database. The DbError comes out of
    // remove, and the warehouse delete made with it does not stay.
    EXPECT_THROW(g.FDTStredisko.remove(), DbError);
    EXPECT_EQ(count(h.db(), QStringLiteral("Stredisko")), 3);
    EXPECT_EQ(count(h.db(), QStringLiteral("Sklady")), 1);
}

TEST(Hierarchy, DetailTablesOfEachLevel)
{
    Hierarchy h;
    TFGlobal& g = h.global();
    const auto names = [&](const DataSet& master) {
        QStringList tables;
        for (DataSet* d : g.DetailTables(master))
            tables.append(static_cast<TableDataSet*>(d)->tableName());
        // Sorting makes the comparison independent of the order in which DetailTables returns the
        // detail data sets.
        tables.sort();
        return tables;
    };
    EXPECT_EQ(names(g.FDTZavod), QStringList{"Stredisko"});
    EXPECT_EQ(names(g.FDTStredisko), QStringList{"Usek"});
    EXPECT_EQ(names(g.FDTUsek), (QStringList{"DodaciList", "Lokalita", "VyrobniList"}));
    EXPECT_EQ(names(g.FDTVyrobniList), QStringList{"Vykon"});
    EXPECT_EQ(names(g.FDTDodaciList), QStringList{"Dodavka"});
}

TEST(Hierarchy, EnterpriseIsNeverInsertedTwice)
{
    Hierarchy h;
    // append on the enterprise data set returns false and leaves it in Browse, so the single
    // Podnik row stays the only one.
    EXPECT_FALSE(h.global().FDTPodnik.append());
    EXPECT_EQ(h.global().FDTPodnik.state(), DataSet::State::Browse);
    EXPECT_EQ(count(h.db(), QStringLiteral("Podnik")), 1);
}

TEST(Hierarchy, BadValuesAreRefusedAndTheRowStaysInEditing)
{
    struct Case {
        const char* name;
        const char* field;
        QVariant value;
        const char* message;
    };
    // Plant 2 already exists; -3 and a null both fall outside whole numbers from 1.
    const Case cases[] = {
        {"a number taken", "ID_Zavod", 2, "Toto číslo už má jiný záznam"},
        {"a negative number", "ID_Zavod", -3, "Číslo závodu musí být celé číslo od 1"},
        {"no number", "ID_Zavod", QVariant(), "Číslo závodu musí být celé číslo od 1"},
    };
    for (const Case& c : cases) {
        Hierarchy h{QString::fromUtf8(kPlants)};
        TableDataSet& zavod = h.global().FDTZavod;
        ASSERT_TRUE(zavod.append());
        zavod.setValue(QLatin1String(c.field), c.value);
        // A refused post leaves the row in Insert with one message and nothing written, so the
        // typed row can be mended in place.
        EXPECT_FALSE(zavod.post()) << c.name;
        EXPECT_EQ(zavod.state(), DataSet::State::Insert) << c.name;
        ASSERT_EQ(h.dialogs().messages.size(), 1) << c.name;
        EXPECT_TRUE(h.dialogs().messages.first().startsWith(QString::fromUtf8(c.message)))
            << h.dialogs().messages.first().toStdString();
        EXPECT_EQ(count(h.db(), QStringLiteral("Zavod")), 3) << c.name;
        // Mended, it goes in.
        zavod.setValue(QStringLiteral("ID_Zavod"), 9);
        // Plant 9 is free in every fresh fixture, so the second post succeeds.
        EXPECT_TRUE(zavod.post()) << c.name;
    }

    // A name longer than its column, in the enterprise.
    Hierarchy h;
    TableDataSet& podnik = h.global().FDTPodnik;
    ASSERT_TRUE(podnik.edit());
    // 81 characters, one more than the 80 that the message names.
    podnik.setValue(QStringLiteral("Nazev"), QString(81, QLatin1Char('x')));
    EXPECT_FALSE(podnik.post());
    EXPECT_EQ(podnik.state(), DataSet::State::Edit);
    EXPECT_TRUE(h.dialogs().messages.last().contains(QStringLiteral("nejvýš 80 znaků")));
    // Text that is no number never reaches the row.
    EXPECT_THROW(podnik.setValue(QStringLiteral("Cislo"), QStringLiteral("první")), DbError);
}

// A script that switches SQLite settings around its statements: the server,
// which has no such settings, still runs the statements.
TEST(Hierarchy, ScriptWithSettingsKeepsItsStatements)
{
    Hierarchy h;
    h.db().exec(QStringLiteral("PRAGMA foreign_keys=0;\n-- a plant of its own\n"
                               "insert into Zavod (ID_Podnik, ID_Zavod, Nazev) values (1,9,'Pragma');"
                               " pragma foreign_keys=1;"));
    // The row is read back with a query, so the check holds whichever backend ran the script.
    EXPECT_EQ(rowTexts(h.db(), QStringLiteral("select Nazev from Zavod where ID_Zavod=9")), QStringList{"Pragma"});
}
