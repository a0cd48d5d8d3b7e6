/*
 * Drives the program's start against temporary folders and checks what it leaves behind. Folders
 * provides a data folder and a work folder with their paths. Started runs the start with
 * ScriptedDialogs, which record messages, questions and file dialogs and answer from a given list,
 * and its global holds the connections and queries the checks read. Ledgers seeded before the
 * start let a case choose what the start meets: upgrades, VAT rates, invoice clean-ups and code
 * conversion. Later cases run DataFolderLock in forked processes and check the removal of stale
 * temporary files and the rollback of an interrupted map write.
 */
#include "app/datafolderlock.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "domain/codes.h"
#include "data/databasefiles.h"
#include "eudr/plotmap.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>


#include <pwd.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace kmenak;
using kmenak::test::Folders;
using kmenak::test::ScriptedDialogs;
using kmenak::test::Started;
using kmenak::test::count;
using kmenak::test::seed;

namespace {

} // namespace

TEST(Startup, FirstStartInEmptyFolders)
{
    Folders f;
    Started s(f.paths());
    // On failure the collected messages are printed, since they say why the start did not reach a
    // working state.
    ASSERT_TRUE(s.working()) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(s.dialogs.messages.isEmpty());

    // A server ledger needs neither file.
    EXPECT_EQ(QFileInfo::exists(f.paths().stockDatabase()), !test::onServer());
    // Both files are created only for a local ledger; with a server ledger neither is written.
    EXPECT_EQ(QFileInfo::exists(f.paths().codeListDatabase()), !test::onServer());
    // The three subfolders must exist in the work folder and not in the data folder.
    for (const QString& dir : {QStringLiteral("Zalohy"), QStringLiteral("Faktury"), QStringLiteral("Stavy")}) {
        EXPECT_TRUE(QFileInfo(QDir(f.work.path()).filePath(dir)).isDir()) << dir.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(f.data.path()).filePath(dir))) << dir.toStdString();
    }

    Database& db = s.global->FDConnectionKmenak;
    // A first start seeds exactly one Podnik, with ID 1 and a NULL Nazev.
    EXPECT_EQ(count(db, QStringLiteral("Podnik")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("select ID_podnik from Podnik")).toInt(), 1);
    EXPECT_TRUE(db.scalar(QStringLiteral("select Nazev from Podnik")).isNull());

    // Two VAT rates are expected in ID order: 1 at 21 percent and 2 at 15 percent, each with its
    // Czech label.
    Statement rates = db.prepare(QStringLiteral("select ID, Sazba, ProcDPH from SazbaDPH order by ID"));
    ASSERT_TRUE(rates.step());
    EXPECT_EQ(rates.value(0).toInt(), 1);
    EXPECT_EQ(rates.value(1).toString(), QStringLiteral("Základní"));
    EXPECT_DOUBLE_EQ(rates.value(2).toDouble(), 21.0);
    ASSERT_TRUE(rates.step());
    EXPECT_EQ(rates.value(0).toInt(), 2);
    EXPECT_EQ(rates.value(1).toString(), QStringLiteral("Snížená"));
    EXPECT_DOUBLE_EQ(rates.value(2).toDouble(), 15.0);
    EXPECT_FALSE(rates.step());

    Database& cis = s.global->FDConnectionCiselnik;
    // These four code-list tables start empty.
    for (const char* t : {"DODLISTDODPRAC", "DODLISTHLAVPRAC", "VYRLISTDETPRAC", "VYRLISTHPRAC"})
        EXPECT_EQ(count(cis, QLatin1String(t)), 0) << t;

    // The chain is open and the look-up queries hold their code lists.
    EXPECT_TRUE(s.global->FDTPodnik.isActive());
    // FDTPodnik and FDTFaktura are open, and each look-up query holds two code-list rows.
    EXPECT_TRUE(s.global->FDTFaktura.isActive());
    EXPECT_EQ(s.global->FDQCZpusobProvedeni.recordCount(), 2);
    EXPECT_EQ(s.global->FDQCVlhkost.recordCount(), 2);
}

// A program started by a service has no login variables; the stamp still
// names the account it runs under.
TEST(Startup, StampUserIsTheSystemAccountWithoutLoginVariables)
{
    // The expected name comes from the password entry of the effective user and does not depend on
    // the environment.
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    const QString expected = QString::fromLocal8Bit(account->pw_name);
    QList<std::pair<const char*, QByteArray>> saved;
    // Saves and then clears the three login variables, so the start sees a process with none of
    // them set.
    for (const char* var : {"USER", "LOGNAME", "USERNAME"}) {
        if (qEnvironmentVariableIsSet(var))
            saved.append({var, qgetenv(var)});
        qunsetenv(var);
    }
    Folders f;
    {
        Started s(f.paths());
        ASSERT_TRUE(s.working());
        // With no variables set, UserName must still equal the account name.
        EXPECT_EQ(s.global->UserName, expected);
    }
    // Another name in the variables does not win over the account.
    qputenv("USER", "someone-else");
    {
        Started s(f.paths());
        ASSERT_TRUE(s.working());
        // With USER set to another name the account still wins, so the variable is not what
        // decides the name.
        EXPECT_EQ(s.global->UserName, expected);
    }
    // Restores the saved variables. USER is cleared first, so a run that started without it also
    // ends without it.
    qunsetenv("USER");
    for (const auto& [var, value] : saved)
        qputenv(var, value);
}

TEST(Startup, SecondStartKeepsStockAndRewritesCodeLists)
{
    Folders f;
    {
        Started first(f.paths());
        ASSERT_TRUE(first.working());
        Database& db = first.global->FDConnectionKmenak;
        // Stock data written in the first run must survive the second start.
        db.exec(QStringLiteral("insert into Sklady (ID_Sklad, Nazev) values (12345678, 'Pila Hrádek')"));
        // Two changes to the code lists, an edited description and a row in VYRLISTHPRAC, which
        // the second start must both undo.
        first.global->FDConnectionCiselnik.exec(QStringLiteral(
            "update C_Pohyb set Popis='changed'; insert into VYRLISTHPRAC (\"12\") values (2024);"));
        // CloseData closes the connections before the second start opens the same files.
        first.global->CloseData();
    }
    Started second(f.paths());
    ASSERT_TRUE(second.working());
    EXPECT_EQ(second.global->FDConnectionKmenak
                  .scalar(QStringLiteral("select Nazev from Sklady where ID_Sklad=12345678"))
                  .toString(),
              QStringLiteral("Pila Hrádek"));
    // Podnik still holds exactly one row, so the second start did not seed another.
    EXPECT_EQ(count(second.global->FDConnectionKmenak, QStringLiteral("Podnik")), 1);
    Database& cis = second.global->FDConnectionCiselnik;
    // Popis is back to its template value, showing that the code-list file was rewritten rather
    // than kept.
    EXPECT_EQ(cis.scalar(QStringLiteral("select Popis from C_Pohyb where Druh_pohybu=1")).toString(),
              QStringLiteral("Těžba"));
    EXPECT_EQ(count(cis, QStringLiteral("VYRLISTHPRAC")), 0);
}

TEST(Startup, OldSubPerformanceCodesAreConverted)
{
    Folders f;
    // The template is written first, so the seeded rows land in an existing ledger that the start
    // then converts.
    writeStockTemplate(f.paths().stockDatabase());
    // Each stored Podvykon, given as SQL literal text, pairs with the value expected after the
    // start. 111011 becomes 1110101, 121012 becomes 1210102 and 1000000 becomes 10000000; 1000001
    // and 1110101 stay as they are, and NULL becomes 0.
    const struct {
        const char* stored;
        QVariant expected;
    } cases[] = {
        {"111011", 1110101}, {"121012", 1210102}, {"1000000", 10000000},
        {"1000001", 1000001}, {"1110101", 1110101}, {"NULL", 0},
    };
    QString sql;
    int record = 0;
    // Zaznam is numbered from 1 in case order, so the reading loop below finds each case's row
    // with the same counter.
    for (const auto& c : cases)
        sql += QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                              "Podvykon) values (1,1,1,1,1,%1,%2);")
                   .arg(++record)
                   .arg(QLatin1String(c.stored));
    seed(f.paths().stockDatabase(), sql);

    Started s(f.paths());
    ASSERT_TRUE(s.working());
    record = 0;
    for (const auto& c : cases) {
        const QVariant v = s.global->FDConnectionKmenak.scalar(
            QStringLiteral("select Podvykon from Vykon where Zaznam=?"), {++record});
        EXPECT_EQ(v.toLongLong(), c.expected.toLongLong()) << c.stored;
        // NULL in particular must come out as a stored 0 and not stay NULL.
        EXPECT_FALSE(v.isNull()) << c.stored;
    }
}

TEST(Startup, ConvertedSubPerformanceRule)
{
    // The same conversion called directly; the pairs match the stored cases above, and 0 maps to
    // itself.
    EXPECT_EQ(convertedSubPerformance(111011), 1110101);
    EXPECT_EQ(convertedSubPerformance(121012), 1210102);
    EXPECT_EQ(convertedSubPerformance(1000000), 10000000);
    EXPECT_EQ(convertedSubPerformance(1000001), 1000001);
    EXPECT_EQ(convertedSubPerformance(0), 0);
}

TEST(Startup, UpgradeWithoutABackupEndsAndLeavesTheFile)
{
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"version 15", "update DBVerze set DBVerze=15"},
        {"version 17", "update DBVerze set DBVerze=17"},
        {"without DBVerze", "drop table DBVerze"},
    };
    // Each case makes the stock ledger need an upgrade: DBVerze set to 15 or 17, or no DBVerze
    // table at all.
    for (const auto& c : cases) {
        // A server ledger always has its version table.
        if (test::onServer() && QLatin1String(c.sql) == QLatin1String("drop table DBVerze"))
            continue;
        Folders f;
        writeStockTemplate(f.paths().stockDatabase());
        seed(f.paths().stockDatabase(), QLatin1String(c.sql));
        // Hash of the file before the start, compared once the connection is released to prove the
        // file was not touched.
        const QByteArray before = test::fileHash(f.paths().stockDatabase());

        Started s(f.paths()); // the save dialog is cancelled
        // Cancelling the backup dialog ends the start rather than letting the upgrade go ahead
        // without a backup.
        EXPECT_EQ(s.result, StartResult::Ended) << c.name;
        // Two messages are expected: the outdated-version notice, then one saying the file stays
        // unchanged.
        ASSERT_EQ(s.dialogs.messages.size(), 2) << c.name;
        EXPECT_EQ(s.dialogs.messages[0],
                  QStringLiteral("Zastaralá verze databáze.\r\nData budou zálohována a obnoví se v nové databázi."));
        EXPECT_TRUE(s.dialogs.messages[1].contains(QStringLiteral("zůstává beze změny"))) << c.name;
        ASSERT_EQ(s.dialogs.fileDialogs.size(), 1) << c.name;
        // The single file dialog offers a backup name beginning with Borvan.
        EXPECT_TRUE(s.dialogs.fileDialogs[0].fileName.startsWith(QStringLiteral("Borvan"))) << c.name;
        EXPECT_FALSE(s.global->FDTPodnik.isActive()) << c.name;
        // Releasing the global closes its connections before the file is hashed again.
        s.global.reset();
        EXPECT_EQ(test::fileHash(f.paths().stockDatabase()), before) << c.name;
    }
}

TEST(Startup, StockFileThatIsNoDatabaseIsReportedAndKept)
{
    // Skipped with a server ledger, where there is no local stock file to fill with junk.
    SKIP_ON_SERVER("a stock file that is no SQLite database");
    Folders f;
    {
        QFile junk(f.paths().stockDatabase());
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        // 8192 bytes of 'x' with no SQLite header.
        junk.write(QByteArray(8192, 'x'));
    }
    const QByteArray before = test::fileHash(f.paths().stockDatabase());

    Started s(f.paths());
    EXPECT_FALSE(s.working());
    // Once, in Czech, naming the file; SQLite's words only in parentheses.
    ASSERT_EQ(s.dialogs.messages.size(), 1) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // The message names the file with native separators, then gives the Czech reason; exception
    // names must not appear in it.
    EXPECT_TRUE(s.dialogs.messages[0].startsWith(
        QStringLiteral("Databázi evidence dříví %1 nelze otevřít: Soubor není databáze SQLite.")
            .arg(QDir::toNativeSeparators(f.paths().stockDatabase()))))
        << s.dialogs.messages[0].toStdString();
    EXPECT_FALSE(s.dialogs.messages[0].contains(QStringLiteral("Exception")));
    // The code-list connection is still there for the rest of the start.
    EXPECT_TRUE(s.global->FDConnectionCiselnik.isOpen());
    // Releasing the global closes the connections before the file is hashed again.
    s.global.reset();
    EXPECT_EQ(test::fileHash(f.paths().stockDatabase()), before);
}

TEST(Startup, VatPercentagesFollowTheRates)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    // Rate 2 is seeded at 12 percent, plus three price rows: one marked reduced, one not, and one
    // with both SnizenaDPH and DPH NULL.
    seed(f.paths().stockDatabase(),
         QStringLiteral("insert into SazbaDPH values (1,'Základní',21.0),(2,'Snížená',12.0);"
                        "insert into CenikSortimentu (Kod, Popis, SnizenaDPH, DPH) values "
                        "(181,'PALIVO JEHLIČNATÉ V KŮŘE',1,15),(101,'SUR.KM.J.SM,JD,DG V KŮŘE',0,15),"
                        "(102,'SUR.KM. BOR v kůře',NULL,NULL);"));
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    // Kod 181 has SnizenaDPH 1, so its DPH follows rate 2 and becomes 12.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select DPH from CenikSortimentu where Kod=181")).toDouble(), 12.0);
    // Kod 101 has SnizenaDPH 0 and takes the basic 21; Kod 102, whose fields are NULL, also gets
    // 21.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select DPH from CenikSortimentu where Kod=101")).toDouble(), 21.0);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select DPH from CenikSortimentu where Kod=102")).toDouble(), 21.0);
    // The seeded rate rows stay as they are; the start adds none.
    EXPECT_EQ(count(db, QStringLiteral("SazbaDPH")), 2);
}

TEST(Startup, VatPercentageStaysWhenItsRateIsMissing)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    // Only rate 1 exists, so row 181, marked reduced, has no rate to follow.
    seed(f.paths().stockDatabase(),
         QStringLiteral("insert into SazbaDPH values (1,'Základní',21.0);"
                        "insert into CenikSortimentu (Kod, SnizenaDPH, DPH) values (181,1,15);"));
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    // Its DPH stays 15 rather than being cleared or set to the basic 21.
    EXPECT_DOUBLE_EQ(
        s.global->FDConnectionKmenak.scalar(QStringLiteral("select DPH from CenikSortimentu")).toDouble(), 15.0);
}

namespace {

// Invoice 1 is used by a note, invoice 2 by none, invoice 3 by none; a
// further note points to invoice 9, which does not exist.
const char* const kInvoices =
    "insert into Podnik (ID_podnik) values (1);"
    "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);"
    "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);"
    "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);"
    "insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,1,1),(1,2,2),(1,3,3);"
    "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Faktura) values "
    "(1,1,1,1,1,1),(1,1,1,1,2,9),(1,1,1,1,3,NULL);";

} // namespace

TEST(Startup, InvoiceCleanUpsAskAndClearDeadLinks)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QLatin1String(kInvoices));

    // The two scripted yes answers cover the two questions the clean-up asks.
    Started s(f.paths(), {true, true});
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    // One question per unused invoice, 2 and 3, each with the same Czech prompt.
    EXPECT_EQ(s.dialogs.questions, QStringList({QStringLiteral("Vymazat záznam ?"), QStringLiteral("Vymazat záznam ?")}));
    // Only invoice 1, the one a note carries, survives.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cast(ID_Faktura as text), ',') from Faktura")).toString(),
              QStringLiteral("1"));
    // Note 2 pointed to invoice 9, which does not exist, so its link is cleared; note 1 keeps its
    // link to invoice 1.
    EXPECT_TRUE(db.scalar(QStringLiteral("select ID_Faktura from DodaciList where ID_Doklad=2")).isNull());
    EXPECT_EQ(db.scalar(QStringLiteral("select ID_Faktura from DodaciList where ID_Doklad=1")).toInt(), 1);
    // The invoice query now shows the one remaining row.
    EXPECT_EQ(s.global->FDTFaktura.recordCount(), 1);
}

TEST(Startup, AnsweringNeKeepsTheInvoiceAndEndsTheCleanUp)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QLatin1String(kInvoices));

    Started s(f.paths()); // every question answered "Ne"
    ASSERT_TRUE(s.working());
    // The no answer keeps invoice 2 and ends the clean-up, so there is no question about invoice
    // 3.
    EXPECT_EQ(s.dialogs.questions.size(), 1);
    // All three invoices remain.
    EXPECT_EQ(count(s.global->FDConnectionKmenak, QStringLiteral("Faktura")), 3);
    // The dead link is cleared whatever the answer.
    EXPECT_TRUE(s.global->FDConnectionKmenak
                    .scalar(QStringLiteral("select ID_Faktura from DodaciList where ID_Doklad=2"))
                    .isNull());
}

// An invoice is a note's when a note of the same enterprise carries its
// number; a note keeps its number while any invoice has it.
TEST(Startup, InvoiceLinksAreMatchedByEnterpriseAndNumber)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(),
         QStringLiteral("insert into Podnik (ID_podnik) values (1),(2);"
                        "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1),(2,1);"
                        "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1),(2,1,1);"
                        "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(2,1,1,1);"
                        // Invoice 4 of enterprise 1 is carried only by a note of
                        // enterprise 2; invoice 5 is enterprise 2's, carried by both.
                        "insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,4,4),(2,5,5);"
                        "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Faktura) "
                        "values (2,1,1,1,1,4),(1,1,1,1,2,5),(2,1,1,1,3,5);"));

    // A single yes answer, for the single unused invoice.
    Started s(f.paths(), {true});
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    // Only invoice 4 of enterprise 1 is asked about, because its number appears only on a note of
    // enterprise 2, which does not count.
    EXPECT_EQ(s.dialogs.questions, QStringList{QStringLiteral("Vymazat záznam ?")});
    // Invoice 4 is deleted, and only invoice 5 of enterprise 2 remains.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cast(ID_Podnik as text) || '/' || cast(ID_Faktura as text), ',') "
                                       "from Faktura"))
                  .toString(),
              QStringLiteral("2/5"));
    // Note 1 loses its link to the deleted invoice 4. Note 2 of enterprise 1 keeps 5 because an
    // invoice with that number still exists, though it belongs to enterprise 2, and note 3 also
    // keeps 5.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cast(ID_Doklad as text) || ':' || coalesce(cast(ID_Faktura as "
                                       "text), '-'), ',') from (select ID_Doklad, ID_Faktura from DodaciList order by "
                                       "ID_Doklad) as d"))
                  .toString(),
              QStringLiteral("1:-,2:5,3:5"));
}

namespace {

// The virtual-machine steps (in thousands) that both invoice clean-ups take
// on a ledger of so many invoices, each on a note of its own.
qint64 invoiceCleanUpSteps(int invoices)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    // Recursive CTEs generate invoices 1 to n, each with Cislo equal to its ID, and one note per
    // invoice pointing to it, so no invoice is unused and no link is dead.
    seed(f.paths().stockDatabase(),
         QStringLiteral("insert into Podnik (ID_podnik) values (1);"
                        "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);"
                        "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);"
                        "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);"
                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                        "insert into Faktura (ID_Podnik, ID_Faktura, Cislo) select 1, i, i from n;"
                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                        "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Faktura) "
                        "select 1, 1, 1, 1, i, i from n;")
             .arg(invoices));
    // No answers are scripted, since no invoice is unused.
    Started s(f.paths());
    EXPECT_TRUE(s.working());
    // Counts SQLite's steps over both clean-ups in units of the 1000 passed, running them again
    // after the start has already run them once.
    const qint64 steps = test::sqliteSteps(s.global->FDConnectionKmenak, 1000, [&] {
        s.global->services().invoices.FaktDodListNull();
        s.global->services().invoices.DodListFNull();
    });
    // The count shows the clean-up deleted nothing, so the steps measure a full pass over all
    // rows.
    EXPECT_EQ(count(s.global->FDConnectionKmenak, QStringLiteral("Faktura")), invoices);
    return steps;
}

} // namespace

// A look-up per invoice or per note through all of the others made a large
// ledger's start and every note's save take many seconds.
TEST(Startup, InvoiceCleanUpsGrowWithTheLedgerNotItsSquare)
{
    // Skipped on a server, because the counter reads SQLite's own virtual machine.
    SKIP_ON_SERVER("counts SQLite's own virtual-machine steps");
    const qint64 some = invoiceCleanUpSteps(500);
    // Four times as many invoices. Linear cost gives about 4 times the steps and quadratic cost
    // about 16 times, so a bound of 6 separates the two.
    const qint64 fourTimes = invoiceCleanUpSteps(2000);
    EXPECT_GT(some, 0);
    EXPECT_LT(fourTimes, 6 * some) << some << " thousand steps for 500 invoices";
}

TEST(Startup, CarriedFilesAreWrittenWhole)
{
    SKIP_ON_SERVER("the carried SQLite files");
    Folders f;
    // Writes the stock and code-list files, each of which must match its embedded template byte
    // for byte.
    prepareDatabaseFiles(f.paths());
    QFile stock(f.paths().stockDatabase());
    ASSERT_TRUE(stock.open(QIODevice::ReadOnly));
    EXPECT_EQ(stock.readAll(), stockTemplate());
    QFile cis(f.paths().codeListDatabase());
    ASSERT_TRUE(cis.open(QIODevice::ReadOnly));
    EXPECT_EQ(cis.readAll(), codeListTemplate());
}

// One program per data folder: the second is refused with a message naming
// the holder; once the holder ends, or when it died without ending, the
// folder is free again.
TEST(Startup, DataFolderIsLockedForOneProgram)
{
    Folders f;
    {
        DataFolderLock first(f.paths());
        // first holds the lock while second tries to take it, both within this one process.
        ASSERT_TRUE(first.acquire());
        DataFolderLock second(f.paths());
        EXPECT_FALSE(second.acquire());
        // The refusal names the holder by its process id, which here is this test's own.
        EXPECT_TRUE(second.refusal().contains(QStringLiteral("je otevřena jiným programem"))) << second.refusal().toStdString();
        EXPECT_TRUE(second.refusal().contains(QString::number(QCoreApplication::applicationPid())));
    }
    // Both locks are destroyed at the brace, which releases the folder, so a new lock succeeds.
    DataFolderLock after(f.paths());
    EXPECT_TRUE(after.acquire());
}

TEST(Startup, LockOfADeadProgramIsTakenOver)
{
    Folders f;
    // A program that takes the lock and dies without letting it go, as one
    // killed with -9 does.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child takes the lock and leaves through _exit, which runs no destructors, so the lock is
    // never released and its file stays.
    if (child == 0) {
        DataFolderLock held(f.paths());
        _exit(held.acquire() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child must exit normally with 0, meaning it really did acquire the lock.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The lock file remains, just as a killed program leaves it.
    ASSERT_TRUE(QFileInfo::exists(QDir(f.paths().dataDir).filePath(QStringLiteral("kmenak.lock"))));

    DataFolderLock lock(f.paths());
    // The holding process is gone, so the parent takes the lock over.
    EXPECT_TRUE(lock.acquire()) << lock.refusal().toStdString();
}

namespace {

// Replaces the file's content with the given bytes. A failed ASSERT returns only from this helper,
// not from the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

} // namespace

// A lock file nobody holds locks nothing, whatever it says: empty, garbage,
// or naming a process that is gone (on another computer's name, which Qt
// alone would not take over).
TEST(Startup, ALockFileNobodyHoldsIsTakenOver)
{
    // A child that exits at once and is reaped, so its pid names a process that no longer exists.
    const pid_t gone = fork();
    ASSERT_GE(gone, 0);
    if (gone == 0)
        _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    // Lock file contents to try: empty, non-text bytes, text without a number, and the dead pid
    // followed by a different computer name.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"empty", {}},
        {"garbage", QByteArray("\x00\xff\x13 kmenak ??\n", 14)},
        {"no number", "pid\nkmenak\n"},
        {"a dead process", QByteArray::number(gone) + "\nkmenak\njiny-pocitac\n"},
    };
    for (const auto& c : cases) {
        Folders f;
        // Each case gets fresh folders and a lock file written directly, with no process holding
        // the lock.
        writeFile(f.paths().lockFile(), c.content);
        DataFolderLock lock(f.paths());
        EXPECT_TRUE(lock.acquire()) << c.name << ": " << lock.refusal().toStdString();
    }
}

// A living holder keeps the folder even when its lock file reads as garbage.
TEST(Startup, ALockHeldByALivingProgramIsNotTakenOver)
{
    Folders f;
    // A pipe lets the child report whether it got the lock before the parent tries.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        DataFolderLock held(f.paths());
        const bool acquired = held.acquire();
        {
            QFile lock(f.paths().lockFile());
            if (lock.open(QIODevice::WriteOnly | QIODevice::Truncate))
                lock.write("garbage");
        }
        const char sign = acquired ? '1' : '0';
        if (write(ready[1], &sign, 1) != 1)
            _exit(1);
        // pause keeps the holder alive until the parent kills it.
        pause();
        _exit(0);
    }
    char sign = 0;
    // Blocks until the child writes its sign; '1' means the child holds the lock.
    ASSERT_EQ(read(ready[0], &sign, 1), 1);
    ASSERT_EQ(sign, '1');
    {
        DataFolderLock mine(f.paths());
        // The folder stays refused even though the file reads as garbage, because a living process
        // holds the lock.
        EXPECT_FALSE(mine.acquire());
        EXPECT_TRUE(mine.refusal().contains(QStringLiteral("je otevřena jiným programem"))) << mine.refusal().toStdString();
    }
    // SIGKILL ends the holder without any cleanup, and once it is reaped the lock can be taken.
    kill(holder, SIGKILL);
    ASSERT_EQ(waitpid(holder, nullptr, 0), holder);
    close(ready[0]);
    close(ready[1]);
    DataFolderLock after(f.paths());
    EXPECT_TRUE(after.acquire()) << after.refusal().toStdString();
}

// The temporary files of a killed program go at the next start, once the
// folder is the program's: only in the data folder, only the program's own
// names.
TEST(Startup, TemporaryFilesOfAKilledProgramAreRemovedUnderTheLock)
{
    Folders f;
    const QDir data(f.paths().dataDir);
    const QDir work(f.paths().workDir);
    // Stale files: data-folder names with a six-character part before .tmp, and the restoring
    // database with its journal.
    const QStringList stale{data.filePath(QStringLiteral("Kmenak.sl3.Ab12Cd.tmp")),
                            data.filePath(QStringLiteral("Les1-01.xls.q1W2e3.tmp")),
                            f.paths().restoringDatabase(), f.paths().restoringDatabase() + QStringLiteral("-journal")};
    // Kept files: a .tmp with no middle part, the same name without .tmp, a three-character middle
    // part, and a patterned name in the work folder rather than the data folder.
    const QStringList kept{data.filePath(QStringLiteral("poznamky.tmp")), data.filePath(QStringLiteral("Les1-01.xls")),
                           data.filePath(QStringLiteral("x.abc.tmp")), work.filePath(QStringLiteral("f.xls.Ab12Cd.tmp"))};
    {
        DataFolderLock other(f.paths());
        ASSERT_TRUE(other.acquire());
        // The files are written while another lock holds the folder.
        for (const QString& file : stale + kept)
            writeFile(file, "x");
        DataFolderLock refused(f.paths());
        // A refused acquire must leave the stale files in place, because the folder belongs to
        // another program.
        ASSERT_FALSE(refused.acquire());
        for (const QString& file : stale)
            EXPECT_TRUE(QFileInfo::exists(file)) << "removed while another program held the folder: " << file.toStdString();
    }
    DataFolderLock lock(f.paths());
    // With the holder gone the acquire succeeds, and only the stale files are removed.
    ASSERT_TRUE(lock.acquire());
    for (const QString& file : stale)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

// A plan import killed halfway leaves the map's journal; the next start rolls
// it back, so the map, read only by the export, reads as before the import.
TEST(Startup, AnInterruptedMapWriteIsRolledBackAtStart)
{
    Folders f;
    prepareDatabaseFiles(f.paths());
    // The map database; its journal is the SQLite rollback journal beside it.
    const QString map = f.paths().mapDatabase();
    const QString journal = map + QStringLiteral("-journal");
    {
        Database db;
        db.open(map, Database::Mode::ReadWriteCreate);
        // Builds the plot tables and a small table t of three rows, the state the rollback must
        // restore.
        createPlotTables(db);
        db.exec(QStringLiteral("create table t (x); insert into t values (1), (2), (3)"));
    }
    // The files as a kill leaves them: the transaction's pages spilled into
    // the map, the old ones in the journal.
    QTemporaryDir killed;
    {
        Database db;
        db.open(map);
        // A ten-page cache forces the 3000 inserted 1000-byte blobs to spill into the file during
        // the transaction, while the journal keeps the original pages.
        db.exec(QStringLiteral("pragma cache_size=10; begin; "
                               "with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                               "insert into t select randomblob(1000) from n"));
        ASSERT_TRUE(QFileInfo::exists(journal));
        // Copies of the file and journal taken while the transaction is still open preserve the
        // state a kill would leave.
        ASSERT_TRUE(QFile::copy(map, QDir(killed.path()).filePath(QStringLiteral("m"))));
        ASSERT_TRUE(QFile::copy(journal, QDir(killed.path()).filePath(QStringLiteral("m-journal"))));
        // The live transaction is rolled back before the saved copies replace the map.
        db.exec(QStringLiteral("rollback"));
    }
    ASSERT_TRUE(QFile::remove(map));
    // Puts the saved map and journal back side by side, as a crash would leave them.
    ASSERT_TRUE(QFile::copy(QDir(killed.path()).filePath(QStringLiteral("m")), map));
    ASSERT_TRUE(QFile::copy(QDir(killed.path()).filePath(QStringLiteral("m-journal")), journal));

    // Preparing the files again is expected to roll the journal back and remove it.
    prepareDatabaseFiles(f.paths());
    EXPECT_FALSE(QFileInfo::exists(journal));
    Database db;
    db.open(map, Database::Mode::ReadOnly);
    // Opened read-only, the map holds t's original three rows.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from t")).toInt(), 3);
}
