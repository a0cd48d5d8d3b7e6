/*
 * Drives the production document editor end to end against a scratch database. Each test builds a
 * section with localities and stand data, adds documents and records as SQL, loads one document
 * into the working tables, and then saves, confirms, corrects or exports it. The Production
 * fixture owns the started application and the editor, and its constructor fixes the order: data
 * first, then opening the data, locating the section and optionally a document, then loading.
 * Results are read back as row texts from both connections. stockHash and working snapshot the
 * stock database and the working tables, so refused saves can be shown to change nothing.
 */
#include "app/productiondocument.h"
#include "app/services.h"
#include "documents/production.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Section 1/1/1 with localities 1 (P, on stand 10) and 2 (OM).
const char* const kSection = R"(
update Podnik set Cislo=7;
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,1,2);
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2');
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) values
  (1,1,1,1,1,1,10,'P'),(1,1,1,1,2,2,NULL,'OM');
)";

// A document of section 1/1/1: stamped when stamp is given.
QString doc(int number, const char* stamp = nullptr, int oprava = 0)
{
    // The number fills both ID_Doklad and Davka, so document 3 has batch 3. A given stamp is
    // quoted as text, while a null pointer writes NULL and leaves the document unstamped.
    return QStringLiteral("insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, "
                          "Davka, DruhSpravy, Oprava, Razitko) values (1,1,1,1,%1,2024,5,%1,2,%2,%3);")
        .arg(number)
        .arg(oprava)
        .arg(stamp ? QStringLiteral("'%1'").arg(QLatin1String(stamp)) : QStringLiteral("NULL"));
}

// A record: number, movement kind, manipulation, locality, assortment, m3.
QString rec(int number, int zaznam, int druh, const char* manipulace, int lokalita, int sortiment, double m3,
            const char* etaz = "10")
{
    // Podvykon is derived from the movement kind: kind 1 gives 111*10000+100+1 = 1110101, the
    // value the saves read back. MnozstviPrm is always 1.5 times m3, so 12.35 gives 18.525.
    // Manipulation and stand are spliced in as raw SQL text, which lets a caller pass NULL.
    return QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                          "PopisCinnosti, DruhPohybu, Vykon, Podvykon, ID_Manipulace, ID_Lokalita, ID_Etaz, Sortiment, "
                          "Mnozstvi, MnozstviPrm) values (1,1,1,1,%1,%2,'práce',%3,111,%4,%5,%6,%7,%8,%9,%10);")
        .arg(number)
        .arg(zaznam)
        .arg(druh)
        .arg(111 * 10000 + 100 + druh)
        .arg(QLatin1String(manipulace))
        .arg(lokalita)
        .arg(QLatin1String(etaz))
        .arg(sortiment)
        .arg(m3)
        .arg(m3 * 1.5);
}

// Declaration order matters: folders exist before app is built from their paths, and members are
// destroyed in reverse, so the document built from the application's global state goes before the
// application.
struct Production {
    Folders folders;
    std::unique_ptr<Started> app;
    std::unique_ptr<ProductionDocument> document;

    // more is appended to kSection and run in one exec before OpenData, so its rows are present
    // when the data is opened. An onDocument of 0 locates no document, and an empty section then
    // loads as a new document 1.
    explicit Production(const QString& more = {}, int onDocument = 0)
    {
        app = std::make_unique<Started>(folders.paths());
        db().exec(QString::fromUtf8(kSection) + more);
        EXPECT_TRUE(global().services().maintenance.OpenData());
        // Section 1 is made current before the editor exists. The document, if any, is located
        // before NaplnDataSet so that the load fills the working tables from it.
        EXPECT_TRUE(global().FDTUsek.locate(QStringLiteral("ID_Usek"), {1}));
        document = std::make_unique<ProductionDocument>(global());
        if (onDocument > 0) {
            EXPECT_TRUE(global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {onDocument}));
        }
        document->NaplnDataSet();
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    Database& cis() const { return global().FDConnectionCiselnik; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }
    // The stock database once the stock is up to date, so a save that
    // writes nothing leaves it as it is: its file and what its tables hold.
    QByteArray stockHash() const
    {
        // Rebuilding first means that only a written change, not a stale stock table, can make two
        // hashes differ.
        global().services().stock.ObnovStav();
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(fileHash(folders.paths().stockDatabase()));
        // The file bytes and every table's rows in rowid order both go into the hash.
        for (const QString& table : tableNames(db()))
            hash.addData(rowTexts(db(), QStringLiteral("select * from %1 order by rowid").arg(table))
                             .join(QLatin1Char('\n'))
                             .toUtf8());
        return hash.result();
    }
    QStringList working() const
    {
        // Header rows, then detail rows in record-number order; two calls compare equal only if
        // the working tables were left as they were.
        return rowTexts(cis(), QStringLiteral("select * from VyrListHPrac"))
               + rowTexts(cis(), QStringLiteral("select * from VyrListDetPrac order by \"34\""));
    }
};

} // namespace

TEST(Production, ButtonsFollowTheDocumentState)
{
    // Save is expected to follow confirm, and the record editor's OK button to follow record
    // editing, so three flags cover five buttons.
    struct Case {
        const char* state;
        QString sql;
        bool confirm, correct, records;
    };
    // Oprava 0 with a stamp is a stamped original, -1 a superseded one and 1 a correction. Only
    // the stamped original may be corrected, and only unstamped documents may be saved, confirmed
    // or have their records edited.
    const Case cases[] = {
        {"open", doc(1), true, false, true},
        {"stamped", doc(1, "2024-05-31 10:00:00"), false, true, false},
        {"superseded", doc(1, "2024-05-31 10:00:00", -1), false, false, false},
        {"correction", doc(1, "2024-05-31 10:00:00", 1), false, false, false},
        {"replacement", doc(1, nullptr, 0), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // Each case gets a fresh application and database, with the cursor on document 1.
        Production p(c.sql, 1);
        const ProductionDocument::Lock lock = p.document->NastavZamceni();
        // A stamped document is saved by nothing but its correction.
        EXPECT_EQ(lock.save, c.confirm);
        EXPECT_EQ(lock.confirm, c.confirm);
        EXPECT_EQ(lock.correct, c.correct);
        EXPECT_EQ(lock.records, c.records);
        EXPECT_EQ(lock.editorOk, c.records);
        // What is off says why.
        EXPECT_EQ(lock.saveHint.isEmpty(), lock.save);
        EXPECT_EQ(lock.confirmHint.isEmpty(), lock.confirm);
        EXPECT_EQ(lock.correctHint.isEmpty(), lock.correct);
        EXPECT_EQ(lock.editorOkHint.isEmpty(), lock.editorOk);
    }
}

TEST(Production, LoadingFillsTheWorkingTablesAsTheFormShowsThem)
{
    // Record 1 on the stand, record 2 on a stand the plan lacks, without a
    // manipulation number and on a locality that is gone.
    Production p(doc(1) + rec(1, 1, 1, "3", 1, 101, 12.35) + rec(1, 2, 1, "NULL", 9, 102, 4, "77"), 1);
    // The header shows year 2024, month 5, the Cislo 7 set on Podnik in kSection, document 1,
    // batch 1 and the stand's LHC 411203.
    EXPECT_EQ(rowTexts(p.cis(), QStringLiteral("select \"12\", \"13\", \"00\", \"18\", \"10\", \"22\", \"23\", Oprava "
                                               "from VyrListHPrac")),
              QStringList{QStringLiteral("2024|5|7|1|1|2|411203|0")});
    // Record 1 takes stand 10's values and locality 1's name P. Record 2 loads its null
    // manipulation as 0, its unknown locality 9 and stand 77 leave those columns null, and its 4
    // m3 is kept.
    EXPECT_EQ(rowTexts(p.cis(), QStringLiteral("select \"34\", \"52\", \"72\", \"40\", \"41\", \"43\", Porost, \"54\", "
                                               "\"62\" from VyrListDetPrac order by \"34\"")),
              (QStringList{QStringLiteral("1|1|3|12|a|2|1|P|12.35"), QStringLiteral("2|1|0|NULL|NULL|NULL|NULL|NULL|4")}));

    // Saved back: the loaded zero, the missing locality and stand as null.
    ASSERT_EQ(p.document->ZapisDoklad(false), ProductionDocument::SaveResult::Saved);
    // Both records keep the header's LHC and the Podvykon 1110101 that rec derived from kind 1.
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select Zaznam, ID_Manipulace, ID_Lokalita, Lokalita, Oddeleni, Dilec, "
                                              "LHC, Podvykon from Vykon order by Zaznam")),
              (QStringList{QStringLiteral("1|3|1|1|12|a|411203|1110101"),
                           QStringLiteral("2|0|NULL|NULL|NULL|NULL|411203|1110101")}));
}

TEST(Production, EmptySectionStartsAtDocumentOne)
{
    // With no document located, the header is prepared for a new document and each of these header
    // columns starts at 1.
    Production p;
    EXPECT_EQ(rowTexts(p.cis(), QStringLiteral("select \"18\", \"10\", \"14\", \"15\", \"17\" from VyrListHPrac")),
              QStringList{QStringLiteral("1|1|1|1|1")});
    // Year and month are set directly in the working header; the one record then comes through
    // fillWorking with an empty header map.
    p.cis().exec(QStringLiteral("update VyrListHPrac set \"12\"=2024, \"13\"=6"));
    p.document->fillWorking({}, {{{QStringLiteral("Zaznam"), 1}, {QStringLiteral("Sortiment"), 101},
                                  {QStringLiteral("Mnozstvi"), 2.5}, {QStringLiteral("DruhPohybu"), 1},
                                  {QStringLiteral("Vykon"), 111}, {QStringLiteral("Podvykon"), 1110101}}});
    ASSERT_EQ(p.document->ZapisDoklad(false), ProductionDocument::SaveResult::Saved);
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select ID_Doklad, Davka, Rok, Mesic, Razitko from VyrobniList")),
              QStringList{QStringLiteral("1|1|2024|6|NULL")});
    // After the save the cursor is on the written document.
    EXPECT_EQ(p.global().FDTVyrobniList.value(QStringLiteral("ID_Doklad")).toInt(), 1);
}

TEST(Production, ConfirmingStampsAndLocks)
{
    // Confirming an open document with a complete record reports Confirmed rather than Saved.
    Production p(doc(1) + rec(1, 1, 1, "0", 1, 101, 5), 1);
    ASSERT_EQ(p.document->ZapisDoklad(true), ProductionDocument::SaveResult::Confirmed);
    EXPECT_FALSE(p.db().scalar(QStringLiteral("select Razitko from VyrobniList")).isNull());
    EXPECT_FALSE(p.document->NastavZamceni().confirm);

    // Saving the stamped document writes nothing.
    p.cis().exec(QStringLiteral("update VyrListDetPrac set \"62\"=99"));
    // The working amount is changed before the snapshot, so the hash can only differ if the
    // refused save writes something.
    const QByteArray before = p.stockHash();
    // A locked save throws instead of returning a result; the stored amount stays 5.
    EXPECT_TRUE(thrownMessage([&] { p.document->ZapisDoklad(false); })
                    .startsWith(QStringLiteral("Formulář je pro úpravy uzamčen")));
    EXPECT_EQ(p.db().scalar(QStringLiteral("select Mnozstvi from Vykon")).toDouble(), 5.0);
    EXPECT_EQ(p.stockHash(), before);
}

TEST(Production, ConfirmingWithoutMonthWritesButDoesNotStamp)
{
    Production p(doc(1) + rec(1, 1, 1, "0", 1, 101, 5), 1);
    // Month 0 is set together with a new amount of 6.
    p.cis().exec(QStringLiteral("update VyrListHPrac set \"13\"=0; update VyrListDetPrac set \"62\"=6"));
    // Without a month, confirming still writes the document with its new amount but reports Saved,
    // shows one message and leaves Razitko null.
    EXPECT_EQ(p.document->ZapisDoklad(true), ProductionDocument::SaveResult::Saved);
    EXPECT_EQ(p.dialogs().messages, QStringList{QStringLiteral("Záznam nelze potvrdit, chybí rok a měsíc.")});
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select Mesic, Razitko, (select Mnozstvi from Vykon) from VyrobniList")),
              QStringList{QStringLiteral("0|NULL|6")});
}

TEST(Production, RefusedSaveLeavesDatabaseAndWorkingTables)
{
    // Each case breaks one check on a two-record document and expects its exact refusal as an
    // exception.
    struct Case {
        const char* name;
        const char* change; // on the working tables
        const char* message;
        // A server's numeric column takes no text: there the change itself
        // is refused.
        bool textInANumber = false;
        // Infinity is passed this way rather than in the SQL text.
        QVariantList bound = {}; // for the change's parameters
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Range checks allow 0 to 100000 and print the value as read, so 1e308 appears as 1e+308, 1e6
    // as 1000000 and the bound infinity as inf. Only record 2 is changed, so its number leads each
    // message, and a duplicate record number names the number instead.
    const Case cases[] = {
        {"record number twice", "update VyrListDetPrac set \"34\"=1",
         "Číslo záznamu 1 je v dokladu dvakrát; doklad se nezapsal."},
        {"text in m3", "update VyrListDetPrac set \"62\"='hodně' where \"34\"=2",
         "Záznam 2: sloupec 62 (Množství m3) obsahuje „hodně“, což není číslo.", true},
        {"text in a code", "update VyrListDetPrac set \"33\"='1a' where \"34\"=2",
         "Záznam 2: sloupec 33 (Druh pohybu) obsahuje „1a“, což není celé číslo.", true},
        {"no assortment", "update VyrListDetPrac set \"71\"=NULL where \"34\"=2", "Záznam 2: chybí sortiment (sloupec 71)."},
        {"month 13", "update VyrListHPrac set \"13\"=13", "Měsíc 13 není platný měsíc (1 až 12)."},
        {"negative batch", "update VyrListHPrac set \"10\"=-1", "Dávka nesmí být záporná."},
        {"huge m3", "update VyrListDetPrac set \"62\"=1e308 where \"34\"=2",
         "Záznam 2: sloupec 62 (Množství m3) obsahuje „1e+308“; povolené je číslo od 0 do 100000."},
        {"infinite prm", "update VyrListDetPrac set \"63\"=? where \"34\"=2",
         "Záznam 2: sloupec 63 (Množství prm) obsahuje „inf“; povolené je číslo od 0 do 100000.", false, {infinity}},
        {"negative prm", "update VyrListDetPrac set \"63\"=-1 where \"34\"=2", "Záznam 2: Množství nesmí být záporné."},
        {"huge area", "update VyrListDetPrac set \"61\"=1e6 where \"34\"=2",
         "Záznam 2: sloupec 61 (Plocha) obsahuje „1000000“; povolené je číslo od 0 do 100000."},
        {"an assortment not in the price list", "update VyrListDetPrac set \"71\"=99999 where \"34\"=2",
         "Záznam 2: Sortiment 99999 není v ceníku."},
        {"an unknown movement kind", "update VyrListDetPrac set \"33\"=99 where \"34\"=2",
         "Záznam 2: Kombinace druhu pohybu 99, výkonu 111 a podvýkonu 1 není v číselníku."},
        {"an unknown performance", "update VyrListDetPrac set \"51\"=999 where \"34\"=2",
         "Záznam 2: Kombinace druhu pohybu 1, výkonu 999 a podvýkonu 1 není v číselníku."},
        {"an unknown species", "update VyrListDetPrac set \"57\"=999 where \"34\"=2",
         "Záznam 2: Dřevina 999 není v číselníku."},
        {"an unknown way", "update VyrListDetPrac set ZpusobProvedeni=2 where \"34\"=2",
         "Záznam 2: Způsob provedení 2 není v číselníku."},
        {"a locality not in the section", "update VyrListDetPrac set ID_Lokalita=999 where \"34\"=2",
         "Záznam 2: Lokalita 999 v úseku není."},
        {"a felling on a landing", "update VyrListDetPrac set ID_Lokalita=2 where \"34\"=2",
         "Záznam 2: Lokalita 2 je typu 2, tento záznam potřebuje typ 1."},
        {"a stand not in the plan", "update VyrListDetPrac set ID_Etaz=999999 where \"34\"=2",
         "Záznam 2: Porost 999999 (sloupec ID_Etaz) není v datech LHP."},
        {"an expedition warehouse of no centre", "update VyrListDetPrac set \"26\"=12345 where \"34\"=2",
         "Záznam 2: Expediční sklad 12345 (sloupec 26): středisko nemá expediční sklad."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records 1 and 2 share manipulation 0 and locality 1, with assortments 101 and 102.
        Production p(doc(1) + rec(1, 1, 1, "0", 1, 101, 5) + rec(1, 2, 1, "0", 1, 102, 3), 1);
        const QByteArray before = p.stockHash();
        // On a server the text change is itself refused. The case then checks only that neither
        // stock nor working tables moved, and skips the save.
        if (c.textInANumber && onServer()) {
            const QStringList unchanged = p.working();
            EXPECT_TRUE(thrownMessage([&] { p.cis().exec(QString::fromUtf8(c.change)); })
                            .startsWith(QStringLiteral("Hodnota neodpovídá druhu sloupce.")));
            EXPECT_EQ(p.stockHash(), before);
            EXPECT_EQ(p.working(), unchanged);
            continue;
        }
        // execute binds c.bound to the change's placeholders.
        p.cis().execute(QString::fromUtf8(c.change), c.bound);
        const QStringList working = p.working();
        // Confirming is tried so that every check runs. A refusal shows no dialog and leaves stock
        // and working tables as they were.
        EXPECT_EQ(thrownMessage([&] { p.document->ZapisDoklad(true); }), QString::fromUtf8(c.message));
        EXPECT_TRUE(p.dialogs().messages.isEmpty());
        EXPECT_EQ(p.stockHash(), before);
        EXPECT_EQ(p.working(), working);
    }
}

// A price list or forest plan replaced since does not keep a stored document
// from being saved again or corrected; what is changed is checked.
TEST(Production, StoredRecordsStayWritableAfterTheirCodesAreGone)
{
    // Document 1 is stamped and its record sits on stand 77, absent from LhpEtaz. Document 2 is
    // open with a 4 m3 record. Assortment 101 is then removed from the price list.
    Production p(doc(1, "2024-05-31 10:00:00") + rec(1, 1, 1, "0", 1, 101, 5, "77") + doc(2) + rec(2, 1, 1, "0", 1, 101, 4),
                 1);
    p.db().exec(QStringLiteral("delete from CenikSortimentu where Kod=101"));
    // One yes answer for the correction's question.
    p.dialogs().answers = {true};
    // The correction copies the stamped record even though its stand and assortment are no longer
    // known.
    ASSERT_TRUE(p.document->OpravaOdpoctem()) << p.dialogs().messages.join(QLatin1Char('\n')).toStdString();

    ASSERT_TRUE(p.global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {2}));
    // This reloads the working tables from document 2. Saved unchanged, it passes although 101 has
    // left the price list.
    p.document->NaplnDataSet();
    EXPECT_EQ(p.document->ZapisDoklad(false), ProductionDocument::SaveResult::Saved);
    // Changed, it is checked whole: another amount, or the same negated
    // on a document that is no correction.
    for (const auto& [m3, refusal] : {std::pair{"4.5", "Záznam 1: Sortiment 101 není v ceníku."},
                                      std::pair{"-4", "Záznam 1: Množství nesmí být záporné."}}) {
        // The second pass overwrites the first change. For -4 the refusal is about the sign, not
        // the price list.
        p.cis().exec(QStringLiteral("update VyrListDetPrac set \"62\"=%1").arg(QLatin1String(m3)));
        EXPECT_EQ(thrownMessage([&] { p.document->ZapisDoklad(false); }), QString::fromUtf8(refusal)) << m3;
    }
}

// A stamped record without an assortment (written before the check, or by
// another program) is corrected as it is; the open replacement then asks for
// the assortment when it is saved.
TEST(Production, StampedRecordWithoutAssortmentCanBeCorrected)
{
    // Record 2 of the stamped document 1 has its Sortiment nulled after insertion.
    Production p(doc(1, "2024-05-31 10:00:00") + rec(1, 1, 1, "0", 1, 101, 5) + rec(1, 2, 1, "0", 1, 101, 3)
                     + QStringLiteral("update Vykon set Sortiment=NULL where Zaznam=2;"),
                 1);
    p.dialogs().answers = {true};
    const auto made = p.document->OpravaOdpoctem();
    ASSERT_TRUE(made) << p.dialogs().messages.join(QLatin1Char('\n')).toStdString();
    // nullif and coalesce print a null or zero assortment as '-'. Document 1 becomes -1, the
    // stamped correction 2 holds the negated amounts, and the open replacement 3 holds the
    // originals, still without an assortment on record 2.
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select d.ID_Doklad, d.Oprava, d.Razitko is not null, v.Zaznam, "
                                              "coalesce(cast(nullif(v.Sortiment, 0) as text), '-'), v.Mnozstvi from VyrobniList d join Vykon v "
                                              "using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) "
                                              "order by d.ID_Doklad, v.Zaznam")),
              (QStringList{QStringLiteral("1|-1|1|1|101|5"), QStringLiteral("1|-1|1|2|-|3"),
                           QStringLiteral("2|1|1|1|101|-5"), QStringLiteral("2|1|1|2|-|-3"),
                           QStringLiteral("3|0|0|1|101|5"), QStringLiteral("3|0|0|2|-|3")}));

    // The replacement is the user's to mend: saved as it is, it is refused.
    p.document->NaplnDataSet();
    // Loaded from the replacement, record 2 is refused until column 71 gets an assortment.
    EXPECT_EQ(thrownMessage([&] { p.document->ZapisDoklad(false); }),
              QStringLiteral("Záznam 2: chybí sortiment (sloupec 71)."));
    p.cis().exec(QStringLiteral("update VyrListDetPrac set \"71\"=101 where \"34\"=2"));
    EXPECT_EQ(p.document->ZapisDoklad(false), ProductionDocument::SaveResult::Saved);
}

TEST(Production, HeaderThatCannotBeWrittenLeavesEverythingForARetry)
{
    // A new document numbered like an existing one.
    Production p(doc(1) + doc(2) + rec(2, 1, 1, "0", 1, 101, 5), 2);
    // A new document is started from document 2 and given its number, so the header insert
    // collides with the existing document 2.
    ASSERT_TRUE(p.global().services().documents.NovyVyrobniList());
    p.global().FDTVyrobniList.setValue(QStringLiteral("ID_Doklad"), 2);
    p.document->NaplnDataSet();
    // Assortment 103 tells this record apart from document 2's 101.
    p.document->fillWorking({}, {{{QStringLiteral("Zaznam"), 1}, {QStringLiteral("Sortiment"), 103},
                                  {QStringLiteral("Mnozstvi"), 9}, {QStringLiteral("DruhPohybu"), 1},
                                  {QStringLiteral("Vykon"), 111}, {QStringLiteral("Podvykon"), 1110101}}});
    const QStringList working = p.working();
    const QByteArray before = p.stockHash();
    // The refusal comes before any write: no dialog is shown, stock and working tables are
    // unchanged, and the dataset is still inserting, so the save can be retried.
    EXPECT_EQ(thrownMessage([&] { p.document->ZapisDoklad(false); }),
              QStringLiteral("Doklad 2 v úseku už je; doklad se nezapsal."));
    EXPECT_TRUE(p.dialogs().messages.isEmpty());
    EXPECT_EQ(p.stockHash(), before);
    EXPECT_EQ(p.working(), working);
    EXPECT_EQ(p.global().FDTVyrobniList.state(), DataSet::State::Insert);

    // Mended, the same working tables are saved as document 3.
    p.cis().exec(QStringLiteral("update VyrListHPrac set \"18\"=3"));
    // Only the number in header column 18 changes. The same working tables are saved as document
    // 3, and document 2's record stays.
    EXPECT_EQ(p.document->ZapisDoklad(false), ProductionDocument::SaveResult::Saved);
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select ID_Doklad, Zaznam, Sortiment from Vykon order by ID_Doklad")),
              (QStringList{QStringLiteral("2|1|101"), QStringLiteral("3|1|103")}));
}

TEST(Production, CorrectionBySubtractionMakesThreeDocuments)
{
    QString sql;
    // Five stamped documents; only document 3 gets records, one on each locality.
    for (int n = 1; n <= 5; ++n)
        sql += doc(n, "2024-05-31 10:00:00");
    sql += rec(3, 1, 1, "0", 1, 101, 12.35) + rec(3, 2, 1, "0", 2, 102, 4);
    Production p(sql, 3);
    // A no answer leaves the five documents untouched.
    p.dialogs().answers = {false};
    EXPECT_FALSE(p.document->OpravaOdpoctem());
    EXPECT_EQ(count(p.db(), QStringLiteral("VyrobniList")), 5);

    p.dialogs().answers = {true};
    const auto made = p.document->OpravaOdpoctem();
    ASSERT_TRUE(made);
    // The fifth key value is compared with the document numbers: the correction and replacement
    // take 6 and 7, the numbers after the highest, 5.
    EXPECT_EQ(made->superseded.value(4).toInt(), 3);
    EXPECT_EQ(made->correction.value(4).toInt(), 6);
    EXPECT_EQ(made->replacement.value(4).toInt(), 7);
    // The superseded 3 and the correction 6 carry a stamp later than the original one, and the
    // replacement 7 has none. Year, month, batch 3 and DruhSpravy are copied to all three.
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select ID_Doklad, Oprava, Razitko is not null, Razitko>'2024-05-31 "
                                              "10:00:00', Rok, Mesic, Davka, DruhSpravy from VyrobniList "
                                              "where ID_Doklad in (3,6,7) order by ID_Doklad")),
              (QStringList{QStringLiteral("3|-1|1|1|2024|5|3|2"), QStringLiteral("6|1|1|1|2024|5|3|2"),
                           QStringLiteral("7|0|0|NULL|2024|5|3|2")}));
    // Only m3 is negated in the correction; prm stays 18.525 and 6.
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select ID_Doklad, Zaznam, Mnozstvi, MnozstviPrm from Vykon "
                                              "order by ID_Doklad, Zaznam")),
              (QStringList{QStringLiteral("3|1|12.35|18.525"), QStringLiteral("3|2|4|6"),
                           QStringLiteral("6|1|-12.35|18.525"), QStringLiteral("6|2|-4|6"),
                           QStringLiteral("7|1|12.35|18.525"), QStringLiteral("7|2|4|6")}));
    // The cursor is on the replacement, which is open for its corrections.
    EXPECT_EQ(p.global().FDTVyrobniList.value(QStringLiteral("ID_Doklad")).toInt(), 7);
    EXPECT_TRUE(p.document->NastavZamceni().records);
    // Stamped documents only: the superseded and the correction cancel.
    EXPECT_TRUE(p.global().services().stock.confirmedOnly());
    // Counting stamped documents only, 12.35 and 4 on document 3 cancel with -12.35 and -4 on
    // document 6. The open document 7 adds nothing, so the sum is 0.
    EXPECT_EQ(p.db().scalar(QStringLiteral("select coalesce(sum(Mnozstvi),0) from Stav")).toDouble(), 0.0);
}

TEST(Production, RecordsAreNumberedOnAndAManipulationGoesWhole)
{
    // Records 1, 2 and 7 share manipulation 1, record 8 has manipulation 2 and record 9 has
    // manipulation 0; numbers 3 to 6 are unused.
    Production p(doc(1) + rec(1, 1, 4, "1", 1, 101, 5) + rec(1, 2, 5, "1", 1, 102, 2) + rec(1, 7, 5, "1", 1, 103, 3)
                     + rec(1, 8, 4, "2", 1, 101, 1) + rec(1, 9, 1, "0", 1, 101, 1),
                 1);
    // The new record takes the highest number plus one, 10, not the first gap, 3.
    ASSERT_TRUE(p.document->appendRecord());
    EXPECT_EQ(p.document->records.value(QStringLiteral("34")).toInt(), 10);
    // Cancelling discards the appended record before the deletions.
    p.document->records.cancel();

    ASSERT_TRUE(p.document->records.locate(QStringLiteral("34"), {1}));
    p.dialogs().answers = {false};
    // Deleting a record of a manipulation asks once about the whole manipulation, and a no deletes
    // nothing.
    EXPECT_FALSE(p.document->deleteRecord());
    EXPECT_EQ(p.dialogs().questions, QStringList{QStringLiteral("Vymazat záznamy manipulace ?")});
    p.dialogs().answers = {true};
    // A yes removes records 1, 2 and 7 together, leaving 8 and 9.
    EXPECT_TRUE(p.document->deleteRecord());
    EXPECT_EQ(rowTexts(p.cis(), QStringLiteral("select \"34\" from VyrListDetPrac order by \"34\"")),
              (QStringList{QStringLiteral("8"), QStringLiteral("9")}));

    ASSERT_TRUE(p.document->records.locate(QStringLiteral("34"), {9}));
    p.dialogs().answers = {true};
    // Record 9, in manipulation 0, gets the single-record question and is deleted alone, leaving
    // record 8.
    EXPECT_TRUE(p.document->deleteRecord());
    EXPECT_EQ(p.dialogs().questions.last(), QStringLiteral("Vymazat záznam ?"));
    EXPECT_EQ(count(p.cis(), QStringLiteral("VyrListDetPrac")), 1);
}

TEST(Production, TextCopyIsTheDocumentInUtf8WithCrLf)
{
    Production p(doc(1) + rec(1, 1, 1, "0", 1, 101, 12.35), 1);
    const QString file = QDir(p.folders.paths().dataDir).filePath(QStringLiteral("VyrobniList.txt"));
    // Header fields 12 and 18 and record fields 34, 98 and 62 are chosen. The header block is a
    // label row and a value row; the record block adds a row of column names between them.
    const QString text = p.document->exportText({QStringLiteral("12"), QStringLiteral("18")},
                                                {QStringLiteral("34"), QStringLiteral("98"), QStringLiteral("62")});
    // The amount is written with a decimal comma, 12,35, and lines end in CRLF. The returned text
    // and VyrobniList.txt in the data folder hold the same bytes.
    const QByteArray expected = QStringLiteral("511\tVýrobní doklad\r\n\r\nRok\tDoklad\r\n2024\t1\r\n\r\n"
                                               "Záznam \tPopis  \tMnožství m3\r\n34\t98\t62\r\n1\tpráce\t12,35\r\n")
                                    .toUtf8();
    EXPECT_EQ(text.toUtf8(), expected);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
    written.close();

    // A document without records: nothing written, nothing copied.
    Production empty(doc(1), 1);
    // This is a second fixture with its own folders. A document without records returns empty text
    // and writes no file.
    EXPECT_TRUE(empty.document->exportText().isEmpty());
    EXPECT_FALSE(QFile::exists(QDir(empty.folders.paths().dataDir).filePath(QStringLiteral("VyrobniList.txt"))));
}

TEST(Production, ChangesNotSavedStayWithTheDocumentLeft)
{
    Production p(doc(1) + doc(2) + rec(1, 1, 1, "0", 1, 101, 5), 1);
    // Unsaved edits: header column 10 is set to 99 and a record is appended.
    ASSERT_TRUE(p.document->header.edit());
    p.document->header.setValue(QStringLiteral("10"), 99);
    ASSERT_TRUE(p.document->appendRecord());
    // Moving the cursor to document 2 reloads the working tables from it. They show its number and
    // batch 2, no records and none of the edits.
    ASSERT_TRUE(p.global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {2}));
    EXPECT_EQ(rowTexts(p.cis(), QStringLiteral("select \"18\", \"10\" from VyrListHPrac")),
              QStringList{QStringLiteral("2|2")});
    EXPECT_EQ(count(p.cis(), QStringLiteral("VyrListDetPrac")), 0);
}

TEST(Production, FailureAfterTheCommitIsAWarningAndTheSaveStands)
{
    // Each check fails one step that follows the commit: the stock rebuild
    // (the stock is empty until then), or loading the written document into
    // the working tables (which fills the record's empty means with 0).
    struct Case {
        const char* name;
        bool inCodeLists;
        const char* check;
        const char* step;
    };
    // The stock case's check rejects any stock row with an amount, and the working case's rejects
    // a non-null 53. Only the step after the commit fails.
    const Case cases[] = {
        {"stock rebuild", false, "alter table Stav add column Plny integer constraint plny_disk check (Mnozstvi is null)",
         "Potom se nepodařilo přepočítat stav zásob: "},
        {"working tables", true,
         "alter table VyrListDetPrac add column Plny integer constraint plny_disk check (\"53\" is null)",
         "Potom se nepodařilo načíst zapsaný doklad do formuláře: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Document 1 exists, so the new document is 2.
        Production p(doc(1));
        ASSERT_TRUE(p.global().services().documents.NovyVyrobniList());
        p.document->NaplnDataSet();
        // The header map supplies year and month, with one complete record.
        p.document->fillWorking({{QStringLiteral("Rok"), 2024}, {QStringLiteral("Mesic"), 5}},
                                {{{QStringLiteral("Zaznam"), 1}, {QStringLiteral("DruhPohybu"), 1},
                                  {QStringLiteral("Vykon"), 111}, {QStringLiteral("Podvykon"), 1110101},
                                  {QStringLiteral("ID_Lokalita"), 1}, {QStringLiteral("Sortiment"), 101},
                                  {QStringLiteral("Mnozstvi"), 9}}});
        (c.inCodeLists ? p.cis() : p.db()).exec(QString::fromUtf8(c.check));
        // The result is still Confirmed because the commit stands. A single warning names document
        // 1/1/1/2 and appends the failing step's error, which includes the constraint name.
        EXPECT_EQ(p.document->ZapisDoklad(true), ProductionDocument::SaveResult::Confirmed);
        ASSERT_EQ(p.dialogs().messages.size(), 1) << p.dialogs().messages.join(QLatin1Char('\n')).toStdString();
        const QString warning = p.dialogs().messages.first();
        EXPECT_TRUE(warning.startsWith(QStringLiteral("Výrobní doklad 1/1/1/2 je zapsán a potvrzen; znovu ho "
                                                      "nezapisujte.\n") + QString::fromUtf8(c.step)))
            << warning.toStdString();
        EXPECT_TRUE(warning.contains(QStringLiteral("plny_disk"))) << warning.toStdString();
        // Document 1 stays open and empty; document 2 is stored and stamped, with its record.
        EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select ID_Doklad, Razitko is not null, (select count(*) from Vykon "
                                                  "v where v.ID_Doklad=d.ID_Doklad) from VyrobniList d")),
                  (QStringList{QStringLiteral("1|0|0"), QStringLiteral("2|1|1")}));
        // The screen shows the document as written: stamped, locked.
        EXPECT_EQ(p.global().FDTVyrobniList.value(QStringLiteral("ID_Doklad")).toInt(), 2);
        EXPECT_FALSE(p.document->NastavZamceni().confirm);
    }
}

TEST(Production, CorrectionWhoseStockRebuildFailsIsWrittenWithAWarning)
{
    Production p(doc(1, "2024-05-31 10:00:00") + rec(1, 1, 1, "0", 1, 101, 5), 1);
    // Nothing is in stock before the rebuild; nothing can be added.
    p.db().exec(QStringLiteral(
        "alter table Stav add column Plny integer constraint plny_disk check (Mnozstvi is null)"));
    // Called with false and no scripted answers, the correction is still written.
    const auto made = p.document->OpravaOdpoctem(false);
    ASSERT_TRUE(made);
    // The replacement takes 3, after the original 1 and the correction 2.
    EXPECT_EQ(made->replacement.value(4).toInt(), 3);
    // One warning says that the correction was written, naming the open replacement, and then
    // gives the stock failure.
    ASSERT_EQ(p.dialogs().messages.size(), 1);
    EXPECT_TRUE(p.dialogs().messages.first().startsWith(
        QStringLiteral("Oprava odpočtem je zapsána (otevřený doklad 1/1/1/3); znovu ji nespouštějte.\nPotom se "
                       "nepodařilo přepočítat stav zásob: ")))
        << p.dialogs().messages.first().toStdString();
    EXPECT_EQ(rowTexts(p.db(), QStringLiteral("select ID_Doklad, Oprava from VyrobniList order by ID_Doklad")),
              (QStringList{QStringLiteral("1|-1"), QStringLiteral("2|1"), QStringLiteral("3|0")}));
}
