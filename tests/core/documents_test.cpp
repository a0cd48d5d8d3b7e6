/*
 * Checks how production and delivery documents are numbered, created, validated and deleted, and
 * what the document register shows. Every test seeds one shared enterprise layout plus its own
 * rows through SQL, then drives the data sets and services of a started application.
 * ScriptedDialogs stands in for the user. Its answers are queued before a call that asks a
 * question, and the messages and questions it records are compared afterwards. Selecting a centre
 * and then a section moves the current section, and the document tables and locality lists follow
 * that cursor.
 */
#include "app/documentregister.h"
#include "documents/delivery.h"
#include "documents/production.h"
#include "app/services.h"
#include "documents/register.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QSet>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Centre 1 a forest district with sections 1 and 2, section 1 with localities
// 1 (P, on stand 10) and 2 (OM); centre 2 an expedition warehouse with
// section 0. A customer, the expedition warehouse, an external locality.
const char* const kSections = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,1,2),(1,1,2,0);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES');
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2');
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) values
  (1,1,1,1,1,1,10,'P'),(1,1,1,1,2,2,NULL,'OM');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5,45678901,3,'ES');
)";

// Builds one insert per number into the given document table, always for enterprise 1, plant 1,
// centre 1 and the given section. An empty list yields an empty string, so nothing is added.
QString documents(const char* table, int usek, std::initializer_list<int> numbers)
{
    QString sql;
    for (int n : numbers)
        sql += QStringLiteral("insert into %1 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) "
                              "values (1,1,1,%2,%3);")
                   .arg(QLatin1String(table))
                   .arg(usek)
                   .arg(n);
    return sql;
}

// Fixture that starts an application on fresh folders, seeds the layout plus any extra SQL, opens
// the data and stands on centre 1, section 1.
struct Enterprise {
    Folders folders;
    std::unique_ptr<Started> app;

    explicit Enterprise(const QString& more = {})
    {
        // The seed SQL runs through this application's connection, so the application has to exist
        // before db() can be used.
        app = std::make_unique<Started>(folders.paths());
        // Seeding happens before OpenData, so the data sets opened there start with the seeded
        // rows.
        db().exec(QString::fromUtf8(kSections) + more);
        EXPECT_TRUE(global().services().maintenance.OpenData());
        onSection(1, 1);
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }
    // Moves the cursors to a centre and then to one of its sections. An ASSERT failing here
    // returns only from this helper, not from the calling test.
    void onSection(int stredisko, int usek) const
    {
        ASSERT_TRUE(global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {stredisko}));
        ASSERT_TRUE(global().FDTUsek.locate(QStringLiteral("ID_Usek"), {usek}));
    }
};

} // namespace

TEST(Documents, FreeNumberIsTheSmallestUnusedOfTheSection)
{
    // One case per numbering situation: the numbers already used in section 1 and in section 2,
    // and the number expected for section 1.
    struct Case {
        const char* name;
        std::initializer_list<int> section1;
        std::initializer_list<int> section2;
        qint64 expected;
    };
    const Case cases[] = {
        {"an empty section starts at one", {}, {3, 4}, 1},
        {"a gap is filled first", {1, 2, 4}, {}, 3},
        {"no gap: one after the highest", {1, 2, 3}, {}, 4},
        {"a freed first number is reused", {2, 3}, {1}, 1},
        {"another section's numbers do not count", {1}, {2, 3}, 2},
    };
    for (const Case& c : cases) {
        for (const char* table : {"VyrobniList", "DodaciList"}) {
            SCOPED_TRACE(std::string(c.name) + " / " + table);
            // Each case and table gets its own folders and application, and OpenData is not
            // called. freeDocumentNumber reads the connection directly for key {1,1,1,1}.
            Folders folders;
            Started app(folders.paths());
            app.global->FDConnectionKmenak.exec(QString::fromUtf8(kSections) + documents(table, 1, c.section1)
                                                + documents(table, 2, c.section2));
            const DocumentKind kind = QLatin1String(table) == QLatin1String("VyrobniList") ? DocumentKind::Production
                                                                                         : DocumentKind::Delivery;
            // For example, "a gap is filled first" seeds 1, 2 and 4 in section 1, and the expected
            // result is 3.
            EXPECT_EQ(freeDocumentNumber(app.global->FDConnectionKmenak, kind, {1, 1, 1, 1}), c.expected);
        }
    }
}

// Deleting the highest of 1, 2 and 3 must make 3 the free number again, rather than 4.
TEST(Documents, NumberOfADeletedHighestDocumentIsFreeAgain)
{
    Enterprise e(documents("VyrobniList", 1, {1, 2, 3}));
    // The queued true answers the delete confirmation that remove() asks.
    e.dialogs().answers = {true};
    ASSERT_TRUE(e.global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {3}));
    ASSERT_TRUE(e.global().FDTVyrobniList.remove());
    EXPECT_EQ(e.global().services().documents.VolnyVyrL(), 3);
}

TEST(Documents, NewProductionDocumentTakesTheFreeNumberAndToday)
{
    // With 1, 2 and 4 used, the new list takes 3 for both ID_Doklad and Davka.
    Enterprise e(documents("VyrobniList", 1, {1, 2, 4}));
    // The date is read both before and after the call, so a test running across midnight or a
    // month change still passes against either date.
    const QDate before = QDate::currentDate();
    ASSERT_TRUE(e.global().services().documents.NovyVyrobniList());
    TableDataSet& list = e.global().FDTVyrobniList;
    EXPECT_EQ(list.state(), DataSet::State::Insert);
    EXPECT_EQ(list.value(QStringLiteral("ID_Doklad")).toLongLong(), 3);
    EXPECT_EQ(list.value(QStringLiteral("Davka")).toLongLong(), 3);
    const int rok = list.value(QStringLiteral("Rok")).toInt();
    const int mesic = list.value(QStringLiteral("Mesic")).toInt();
    const QDate after = QDate::currentDate();
    EXPECT_TRUE((rok == before.year() && mesic == before.month()) || (rok == after.year() && mesic == after.month()));
    EXPECT_EQ(list.value(QStringLiteral("ID_Usek")).toLongLong(), 1);
    ASSERT_TRUE(list.post());
    // After posting, the row must be in the database with batch 3.
    EXPECT_EQ(e.db().scalar(QStringLiteral("select Davka from VyrobniList where ID_Usek=1 and ID_Doklad=3")).toInt(), 3);
}

TEST(Documents, NewDeliveryNoteIsSuppliedByTheExpeditionWarehouseOrTheCurrentLocality)
{
    // Locality 2 (OM) is made current before the first note. The supplier warehouse then carries
    // the locality's id, 2.
    Enterprise e;
    TableDataSet& notes = e.global().FDTDodaciList;
    ASSERT_TRUE(e.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {2}));
    ASSERT_TRUE(e.global().services().documents.NovyDodaciList());
    EXPECT_EQ(notes.value(QStringLiteral("Dodavatel_ID_Sklad")).toLongLong(), 2);
    EXPECT_EQ(notes.value(QStringLiteral("ID_Doklad")).toLongLong(), 1);
    EXPECT_EQ(notes.value(QStringLiteral("DruhPohybu")).toInt(), 3);
    // The movement kind 3 and activity 131 are the values the test expects on every new delivery
    // note.
    EXPECT_EQ(notes.value(QStringLiteral("Vykon")).toInt(), 131);
    EXPECT_TRUE(notes.value(QStringLiteral("DPH")).toBool());
    ASSERT_TRUE(notes.post());

    // Centre 2, section 0 has ES 91200000 in Stredisko, so its notes are supplied by that
    // warehouse instead of the locality.
    e.onSection(2, 0);
    ASSERT_TRUE(e.global().services().documents.NovyDodaciList());
    EXPECT_EQ(notes.value(QStringLiteral("Dodavatel_ID_Sklad")).toLongLong(), 91200000);
    EXPECT_EQ(notes.value(QStringLiteral("ID_Stredisko")).toLongLong(), 2);
    EXPECT_EQ(notes.value(QStringLiteral("ID_Usek")).toLongLong(), 0);
    ASSERT_TRUE(notes.post());
    // Both posted notes exist, the one from section 1 and the one from centre 2.
    EXPECT_EQ(count(e.db(), QStringLiteral("DodaciList")), 2);
}

TEST(Documents, NoDocumentWithoutASection)
{
    // Centre 3 is seeded without any section. Creating either document there must fail.
    Enterprise e(QStringLiteral("insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,3);"));
    ASSERT_TRUE(e.global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {3}));
    EXPECT_FALSE(e.global().services().documents.NovyVyrobniList());
    EXPECT_FALSE(e.global().services().documents.NovyDodaciList());
    // Each refused creation shows exactly one message, and the production list is not left
    // inserting.
    EXPECT_EQ(e.dialogs().messages.size(), 2);
    EXPECT_EQ(e.global().FDTVyrobniList.state(), DataSet::State::Browse);
}

TEST(Documents, BadHeaderIsRefusedAndTheRowStaysInEditing)
{
    struct Case {
        const char* field;
        QVariant value;
        // An empty message marks a value that setValue itself rejects by throwing. Any other value
        // is accepted on the field but refused by post() with that message.
        const char* message; // empty: the value itself is refused
    };
    const Case cases[] = {
        {"Mesic", 0, "Měsíc 0 není platný měsíc (1 až 12)."},
        {"Mesic", 13, "Měsíc 13 není platný měsíc (1 až 12)."},
        {"Davka", -1, "Dávka nesmí být záporná."},
        {"Rok", 26, "Rok 26 není platný rok (1900 až 2100)."},
        {"Rok", QStringLiteral("letos"), ""},
        {"DruhSpravy", QStringLiteral("x"), ""},
        {"Razitko", QStringLiteral("včera"), ""},
    };
    for (const char* table : {"VyrobniList", "DodaciList"}) {
        for (const Case& c : cases) {
            // The DruhSpravy case runs only for production lists and is skipped for delivery
            // notes.
            if (QLatin1String(table) == QLatin1String("DodaciList") && QLatin1String(c.field) == QLatin1String("DruhSpravy"))
                continue;
            SCOPED_TRACE(std::string(table) + "." + c.field);
            Enterprise e(documents(table, 1, {1}));
            TableDataSet& list = QLatin1String(table) == QLatin1String("VyrobniList") ? e.global().FDTVyrobniList
                                                                                    : e.global().FDTDodaciList;
            // The stock database file is hashed before editing. An equal hash at the end shows
            // that no refused case wrote to it.
            const QByteArray before = fileHash(e.folders.paths().stockDatabase());
            ASSERT_TRUE(list.edit());
            // The message's first character is the NUL terminator only when the message is empty.
            if (*c.message == 0) {
                EXPECT_THROW(list.setValue(QLatin1String(c.field), c.value), Error);
                // The rejected value must not be kept, so the seeded row's null stays in the
                // field.
                EXPECT_TRUE(list.value(QLatin1String(c.field)).isNull());
                list.cancel();
            } else {
                list.setValue(QLatin1String(c.field), c.value);
                EXPECT_FALSE(list.post());
                // Exactly one message is expected, and the row stays in Edit so the user can
                // correct it.
                EXPECT_EQ(e.dialogs().messages, QStringList{QString::fromUtf8(c.message)});
                EXPECT_EQ(list.state(), DataSet::State::Edit);
                list.cancel();
            }
            EXPECT_EQ(fileHash(e.folders.paths().stockDatabase()), before);
        }
    }
}

TEST(Documents, DocumentWithRecordsIsNotDeleted)
{
    // Document 1 of each kind gets one record (Vykon for production, Dodavka for delivery).
    // Document 2 has none.
    Enterprise e(documents("VyrobniList", 1, {1, 2}) + documents("DodaciList", 1, {1, 2})
                 + QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam) "
                                  "values (1,1,1,1,1,1);"
                                  "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, "
                                  "ID_Dodavka) values (1,1,1,1,1,1);"));
    struct Case {
        // Held by reference, so the loop works on the register's own data sets.
        TableDataSet& table;
        const char* refused;
    };
    const Case cases[] = {
        {e.global().FDTVyrobniList, "Výrobní lístek z databáze nelze odebrat,\r\npokud obsahuje záznamy výroby."},
        {e.global().FDTDodaciList, "Dodací lístek z databáze nelze odebrat,\r\npokud obsahuje záznamy dodávky."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.tableName().toStdString());
        // The recorded dialogs are cleared for each table so that the assertions see only this
        // table's messages and questions.
        e.dialogs().messages.clear();
        e.dialogs().questions.clear();
        ASSERT_TRUE(c.table.locate(QStringLiteral("ID_Doklad"), {1}));
        EXPECT_FALSE(c.table.remove());
        EXPECT_EQ(e.dialogs().messages, QStringList{QString::fromUtf8(c.refused)});
        // A refused deletion asks no confirmation question at all.
        EXPECT_TRUE(e.dialogs().questions.isEmpty());

        // Without records: asked, "Ne" keeps it, "Ano" deletes it.
        ASSERT_TRUE(c.table.locate(QStringLiteral("ID_Doklad"), {2}));
        // The first confirmation is answered no and the row stays. The second is answered yes and
        // the row is removed, so two identical questions are recorded.
        e.dialogs().answers = {false};
        EXPECT_FALSE(c.table.remove());
        e.dialogs().answers = {true};
        EXPECT_TRUE(c.table.remove());
        EXPECT_EQ(e.dialogs().questions, QStringList(2, QStringLiteral("Vymazat záznam ?")));
        // Only document 1, which holds records, remains.
        EXPECT_EQ(count(e.db(), c.table.tableName()), 1);
    }
}

TEST(DocumentRegister, StockListsFollowTheCursorsAndTheSwitch)
{
    // Locality 1 felled on a stamped document, locality 2 on an open one; a
    // stamped sale to the customer.
    Enterprise e(QStringLiteral(
        "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Razitko) values "
        "(1,1,1,1,1,2024,'2024-05-02 08:00:00'),(1,1,1,1,2,2024,NULL);"
        "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, "
        "ID_Lokalita, Sortiment, Mnozstvi) values (1,1,1,1,1,1,1,111,1,101,12.5),(1,1,1,1,2,1,1,111,2,101,7);"
        "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, DruhPohybu, Vykon, Rok, "
        "Razitko, Dodavatel_ID_Sklad, Odberatel_ID_Sklad) values (1,1,1,1,1,3,131,2024,'2024-06-01 10:00:00',1,45678901);"
        "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, "
        "Mnozstvi, Pohyb) values (1,1,1,1,1,1,101,2.5,3);"));
    DocumentRegister reg(e.global());
    reg.open();
    // Per assortment: the opening state's seeded rows add their zeros apart.
    const auto amounts = [](DataSet& stock) {
        QMap<QString, double> sums;
        for (int r = 0; r < stock.recordCount(); ++r)
            sums[stock.rowValue(r, stock.fieldIndex(QStringLiteral("Sortiment"))).toString()] +=
                stock.rowValue(r, stock.fieldIndex(QStringLiteral("Množství"))).toDouble();
        QStringList rows;
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            rows.append(it.key() + QLatin1Char('=') + QString::number(it.value()));
        return rows;
    };
    ASSERT_TRUE(e.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {1}));
    // Locality 1 felled 12.5 on a stamped document, and the stamped note supplied by id 1 took 2.5
    // of it away, which leaves 10.
    EXPECT_EQ(amounts(reg.FDQLokalitaStav), QStringList{QStringLiteral("101=10")});
    ASSERT_TRUE(e.global().FDTLokalita.locate(QStringLiteral("ID_Lokalita"), {2}));
    // Locality 2's 7 lies on an unstamped document, so with only confirmed documents counted its
    // list is empty.
    EXPECT_EQ(amounts(reg.FDQLokalitaStav), QStringList{});
    ASSERT_TRUE(e.global().FDTSklady.locate(QStringLiteral("ID_Sklad"), {45678901}));
    // The customer warehouse received the 2.5 of the stamped sale.
    EXPECT_EQ(amounts(reg.FDQSkladyStav), QStringList{QStringLiteral("101=2.5")});

    // Open documents count once the switch is off, on every list.
    reg.setConfirmedOnly(false);
    EXPECT_FALSE(e.global().services().stock.confirmedOnly());
    // With the switch off and locality 2 still current, its open document's 7 now counts.
    EXPECT_EQ(amounts(reg.FDQLokalitaStav), QStringList{QStringLiteral("101=7")});

    // Another section: its localities, none with stock.
    e.onSection(1, 2);
    EXPECT_TRUE(e.global().FDTLokalita.isEmpty());
    EXPECT_TRUE(reg.FDQLokalitaStav.isEmpty());
    EXPECT_TRUE(e.global().FDTVyrobniList.isEmpty());
}

TEST(DocumentRegister, HintsAndTheExpeditionWarehouseGuard)
{
    Enterprise e;
    DocumentRegister reg(e.global());
    reg.open();
    // Each type of the shipped code list with its meaning, and the
    // expedition warehouse that only external localities use.
    const std::pair<QVariant, QString> types[] = {
        {1, QStringLiteral("P — porost")},
        {2, QStringLiteral("OM — odvozní místo")},
        {QStringLiteral(" 5"), QStringLiteral("VM — vývozní místo")},
        {QStringLiteral("6"), QStringLiteral("na pni")},
        {3, QStringLiteral("ES — expediční sklad")},
        {4, QString()},
        {QVariant(), QString()},
    };
    // The code may come as a number or as text, and " 5" with a leading space must still match.
    // Unknown code 4 and a null code give an empty hint.
    for (const auto& [code, hint] : types)
        EXPECT_EQ(reg.localityTypeText(code), hint) << code.toString().toStdString();
    // Stand 10 is seeded in LhpEtaz, so its text must not be empty. A null stand and the unseeded
    // 99 give an empty text.
    EXPECT_FALSE(reg.standText(10).isEmpty());
    EXPECT_EQ(reg.standText(QVariant()), QString());
    EXPECT_EQ(reg.standText(99), QString());

    ASSERT_TRUE(e.global().FDTSklady.locate(QStringLiteral("ID_Sklad"), {45678901}));
    // An ordinary warehouse may be edited. Centre 2's ES warehouse 91200000 may not, and refusing
    // it shows one message.
    EXPECT_TRUE(reg.mayEditWarehouse());
    ASSERT_TRUE(e.global().FDTSklady.locate(QStringLiteral("ID_Sklad"), {91200000}));
    EXPECT_FALSE(reg.mayEditWarehouse());
    EXPECT_EQ(e.dialogs().messages,
              QStringList{QStringLiteral("Expediční sklad střediska se generuje automaticky,\r\nnelze jej měnit.")});
}

// Each working table's list in table order holds every named column once:
// a column declared but left out of its table, or listed twice, shows.
TEST(WorkingColumns, EveryNamedColumnIsInItsTableOnce)
{
    struct Table {
        const char* name;
        // The count of columns the struct declares, got by dividing its size by the size of one
        // WorkingColumn.
        size_t named;
        const QList<WorkingColumn>& columns;
    };
    const Table tables[] = {
        {"production header", sizeof(ProductionHeaderColumns) / sizeof(WorkingColumn), productionHeaderColumns()},
        {"production records", sizeof(ProductionRecordColumns) / sizeof(WorkingColumn), productionRecordColumns()},
        {"delivery header", sizeof(DeliveryHeaderColumns) / sizeof(WorkingColumn), deliveryHeaderColumns()},
        {"delivery lines", sizeof(DeliveryLineColumns) / sizeof(WorkingColumn), deliveryLineColumns()},
    };
    for (const Table& t : tables) {
        SCOPED_TRACE(t.name);
        QSet<QString> names;
        // Names are compared in upper case, so two entries that differ only in case count as a
        // duplicate.
        for (const WorkingColumn& c : t.columns)
            names.insert(c.name.toUpper());
        // The list length must match the declared count, and the set of distinct names must match
        // it too. A missing entry or a repeated one fails either way.
        EXPECT_EQ(size_t(t.columns.size()), t.named);
        EXPECT_EQ(size_t(names.size()), t.named);
    }
}
