/*
 * Tests the maintenance service: backups with Zaloha, restores with Obnova, the empty database,
 * the upgrade made at start, attaching the stock database to the code-list connection, and, on a
 * server only, setting up a ledger and pushing a file onto it. Each test builds folders with
 * Folders and starts the program with Started. The lists passed to Started and set in s.dialogs
 * script the answers and chosen files, and s.dialogs records every question, message and file
 * dialog for the checks. A restore is compared row for row through contents, and a file byte for
 * byte through fileHash. stopAt and onReport interrupt a run at a chosen progress report, so every
 * stop point is tried in turn.
 */
#include "app/serverledger.h"
#include "app/services.h"
#include "data/databasefiles.h"
#include "data/maintenance.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <map>

using namespace kmenak;
using kmenak::test::count;
using kmenak::test::fileHash;
using kmenak::test::Folders;
using kmenak::test::onServer;
using kmenak::test::seed;
using kmenak::test::Started;

namespace {

// Every row of every table, in stored order, as text.
QStringList contents(Database& db)
{
    // Rows from all tables go into one list, so two databases match only if every table has the
    // same rows in the same order.
    QStringList rows;
    for (const QString& table : tableNames(db)) {
        QStringList columns;
        // The columns are named explicitly and quoted, so a column whose name is a keyword still
        // reads, and the order follows the table's catalogue.
        for (const ColumnInfo& c : tableColumns(db, table))
            columns.append(quoteIdentifier(c.name));
        // Ordering by rowid gives the stored order, so a restore that reorders rows shows as a
        // difference even when the set of rows is the same.
        Statement st = db.prepare(QStringLiteral("select %1 from %2 order by rowid")
                                      .arg(columns.join(QLatin1Char(',')), quoteIdentifier(table)));
        while (st.step()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i) {
                const QVariant v = st.value(i);
                // Each value carries its type name, so an integer 5 and a text '5' give different
                // strings and a change of kind is caught. NULL has its own marker so it never
                // equals an empty text.
                values.append(v.isNull() ? QStringLiteral("NULL")
                                         : QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString()));
            }
            // The table name leads the row, so equal values in two tables never count as the same
            // row.
            rows.append(table + QLatin1Char('|') + values.join(QLatin1Char('|')));
        }
    }
    return rows;
}

// Joins a name onto the temporary folder's path; the file itself is not created.
QString inFolder(const QTemporaryDir& dir, const char* name) { return QDir(dir.path()).filePath(QLatin1String(name)); }

// The rows of a stock database file.
QStringList fileContents(const QString& path)
{
    Database db;
    // The file is opened read-only, so looking into a backup or a stock file cannot change the
    // bytes a later hash compares.
    db.open(path, Database::Mode::ReadOnly);
    return contents(db);
}

// A backup holds the ledger: on a file, byte for byte; on a server, row
// for row.
void expectBackupOf(Database& ledger, const QString& copy, const QString& stockFile)
{
    // A server backup is written from the ledger's rows, so its bytes cannot match a stock file;
    // only its rows are compared then. On a file the copy must equal the live database exactly.
    if (onServer())
        EXPECT_EQ(fileContents(copy), contents(ledger));
    else
        EXPECT_EQ(fileHash(copy), fileHash(stockFile));
}

} // namespace

TEST(Maintenance, ProposedBackupName)
{
    // The proposed name is a fixed prefix, fourteen digits of date and time with each field
    // zero-padded, and the .sl3 suffix, as the two examples show.
    EXPECT_EQ(proposedBackupName(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 30))),
              QStringLiteral("Borvan20240307090530.sl3"));
    EXPECT_EQ(proposedBackupName(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))),
              QStringLiteral("Borvan20241231235959.sl3"));
}

TEST(Maintenance, BackupCopiesTheFileAndAsksBeforeOverwriting)
{
    Folders f;
    const QString copy = inFolder(f.work, "zaloha.sl3");
    // The copy's path is the one file the save dialog returns, so Zaloha writes there without the
    // user choosing anything.
    Started s(f.paths(), {}, {copy});
    ASSERT_TRUE(s.working());

    // Zaloha returns the path it wrote, or an empty string when nothing was written.
    EXPECT_EQ(s.global->services().maintenance.Zaloha(), copy);
    ASSERT_EQ(s.dialogs.fileDialogs.size(), 1);
    const FileDialog& d = s.dialogs.fileDialogs[0];
    EXPECT_EQ(d.folder, f.paths().zalohy());
    EXPECT_EQ(d.filter, QStringLiteral("SQLite|*.sl3|All|*.*"));
    EXPECT_EQ(d.defaultSuffix, QStringLiteral("sl3"));
    // The proposal offered in the dialog follows the same pattern as proposedBackupName, with the
    // current time.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Borvan\\d{14}\\.sl3$")).match(d.fileName).hasMatch());
    expectBackupOf(s.global->FDConnectionKmenak, copy, f.paths().stockDatabase());
    // The file did not exist yet, so no overwrite question may be asked.
    EXPECT_TRUE(s.dialogs.questions.isEmpty());

    // The same file again: "Ne" keeps the old copy, "Ano" replaces it.
    s.global->FDConnectionKmenak.exec(QStringLiteral("insert into Sklady (ID_Sklad) values (12345678)"));
    // The insert above changes the database, so a copy that really was rewritten would hash
    // differently from this one.
    const QByteArray old = fileHash(copy);
    s.dialogs.files = {copy, copy};
    s.dialogs.answers = {false, true};
    // The first call meets the existing file and the answer "Ne": nothing is written and the old
    // hash stays.
    EXPECT_TRUE(s.global->services().maintenance.Zaloha().isEmpty());
    EXPECT_EQ(fileHash(copy), old);
    // The second call is answered "Ano" and overwrites the copy with the changed database.
    EXPECT_EQ(s.global->services().maintenance.Zaloha(), copy);
    expectBackupOf(s.global->FDConnectionKmenak, copy, f.paths().stockDatabase());
    // Both calls asked, once each, because the file existed both times.
    EXPECT_EQ(s.dialogs.questions,
              QStringList(2, QStringLiteral("Soubor již existuje. Má se přepsat?")));

    // Cancelled: nothing written, nothing said.
    EXPECT_TRUE(s.global->services().maintenance.Zaloha().isEmpty());
    // With the scripted files used up the dialog counts as cancelled: Zaloha returns empty and no
    // message is shown.
    EXPECT_TRUE(s.dialogs.messages.isEmpty());
}

// The user picks a file the program works with as the backup's file (the
// live database by its own name or through a link, a journal SQLite writes
// and removes, the lock, the code list): refused without a question, and the
// data go on working.
TEST(Maintenance, BackupOntoTheDatabaseItselfIsRefused)
{
    Folders f;
    const QString link = inFolder(f.work, "odkaz.sl3");
    // A symbolic link to the live database must be refused like the file itself, so the check
    // follows links rather than comparing path text.
    ASSERT_TRUE(QFile::link(f.paths().stockDatabase(), link));
    const QDir data(f.paths().dataDir);
    QStringList targets{f.paths().stockDatabase(), link, data.filePath(QStringLiteral("Kmenak.sl3-journal")),
                        data.filePath(QStringLiteral("kmenakcis.sl3-JOURNAL")), data.filePath(QStringLiteral("kmenak.lock")),
                        f.paths().codeListDatabase()};
    // On a server there is no stock file for the link to lead to.
    if (onServer())
        targets.removeAll(link);
    for (const QString& target : std::as_const(targets)) {
        // Each target gets a fresh start with a "yes" ready, so an empty question list proves the
        // refusal came before any overwrite question, not from a declined one.
        Started s(f.paths(), {true}, {target});
        ASSERT_TRUE(s.working());
        const QByteArray before = fileHash(f.paths().stockDatabase());
        EXPECT_TRUE(s.global->services().maintenance.Zaloha().isEmpty()) << target.toStdString();
        ASSERT_EQ(s.dialogs.messages.size(), 1);
        // Exactly one message, explaining that the chosen file is one the program works with.
        EXPECT_TRUE(s.dialogs.messages[0].contains(QStringLiteral("je to soubor, se kterým program pracuje")));
        EXPECT_TRUE(s.dialogs.questions.isEmpty());
        // The live file must be untouched: a copy onto itself would truncate or rewrite it.
        EXPECT_EQ(fileHash(f.paths().stockDatabase()), before);
        // The connection must still write after the refusal; the delete afterwards empties Sklady
        // again so the count of 1 holds in the next round on the same folder.
        s.global->FDConnectionKmenak.exec(QStringLiteral("insert into Sklady (ID_Sklad, Nazev) values (12345678, 'x')"));
        EXPECT_EQ(count(s.global->FDConnectionKmenak, QStringLiteral("Sklady")), 1);
        s.global->FDConnectionKmenak.exec(QStringLiteral("delete from Sklady"));
    }
}

TEST(Maintenance, FailedBackupIsReported)
{
    Folders f;
    // The folder in the chosen path does not exist, so writing the copy fails and the failure must
    // reach the user as one message.
    Started s(f.paths(), {}, {inFolder(f.work, "missing-folder/zaloha.sl3")});
    ASSERT_TRUE(s.working());
    EXPECT_TRUE(s.global->services().maintenance.Zaloha().isEmpty());
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    EXPECT_TRUE(s.dialogs.messages[0].startsWith(QStringLiteral("Záloha databáze se nezdařila.")));
}

TEST(Maintenance, RestoringACopyGivesTheSameRows)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    // Every table gets rows, so a restore that skips any table shows up in the comparison.
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    const QString copy = inFolder(f.work, "copy.sl3");
    // The copy is taken before the program opens the file, so it holds exactly the seeded rows.
    ASSERT_TRUE(QFile::copy(f.paths().stockDatabase(), copy));

    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    // The ledger's tables as the file has them (a server keeps the stand
    // map beside them).
    Database file;
    file.open(copy, Database::Mode::ReadOnly);
    // Each table of the copy must have rows in the live database, so contents below really covers
    // all of them.
    for (const QString& table : tableNames(file))
        EXPECT_GT(count(db, quoteIdentifier(table)), 0) << table.toStdString();
    const QStringList before = contents(db);
    // The changes give the restore something to undo; the comparison proves the old rows came
    // back.
    db.exec(QStringLiteral("delete from Sklady; update Podnik set Nazev='jiný'"));

    ASSERT_TRUE(s.global->services().maintenance.Obnova(copy)) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contents(s.global->FDConnectionKmenak), before);
    // The company table is open again after the restore and shows the restored name, not the one
    // written above.
    EXPECT_TRUE(s.global->FDTPodnik.isActive());
    EXPECT_EQ(s.global->FDTPodnik.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Lesy Horní Bečva"));
    // The restore's working file, next to the stock database, must be gone after success.
    EXPECT_FALSE(QFileInfo::exists(f.paths().stockDatabase() + QStringLiteral(".obnova")));
    // Keys and cascades are those of the template.
    if (!onServer()) { // the file's own catalogue
        Database check;
        check.open(f.paths().stockDatabase());
        // Vykon must keep five foreign keys, and foreign_key_check returns no row, so its scalar
        // is NULL when every reference holds.
        EXPECT_EQ(check.scalar(QStringLiteral("select count(*) from pragma_foreign_key_list('Vykon')")).toInt(), 5);
        EXPECT_TRUE(check.scalar(QStringLiteral("pragma foreign_key_check")).isNull());
    }
    EXPECT_EQ(s.global->services().maintenance.DatabaseVersion(), 16);
}

// A backup of this version is copied whole, but a note without its batch
// number still gets 0, as from any other backup.
TEST(Maintenance, RestoredNoteWithoutBatchNumberGetsZero)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    const QString copy = inFolder(f.work, "copy.sl3");
    ASSERT_TRUE(QFile::copy(f.paths().stockDatabase(), copy));
    {
        Database db;
        db.open(copy);
        // Clearing Davka in the copy stands for a backup whose notes have no batch number.
        db.exec(QStringLiteral("update DodaciList set Davka=null"));
    }
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    ASSERT_TRUE(s.global->services().maintenance.Obnova(copy)) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    Database& db = s.global->FDConnectionKmenak;
    EXPECT_GT(count(db, QStringLiteral("DodaciList")), 0);
    // No note may come back with NULL or any number other than 0 in Davka.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from DodaciList where Davka is null or Davka<>0")).toInt(), 0);
}

TEST(Maintenance, RestoringAnOlderVersionMigratesByNameAndKind)
{
    Folders f;
    const QString old = inFolder(f.work, "stara.sl3");
    {
        Database db;
        db.open(old, Database::Mode::ReadWriteCreate);
        // A version 15 file with fewer columns, older column kinds, a duplicate and a missing key
        // in Sklady, old six-digit Podvykon codes and a table the current version does not have.
        db.exec(QStringLiteral(R"(
            create table DBVerze (DBVerze INTEGER);
            insert into DBVerze values (15);
            create table Podnik (ID_PODNIK INTEGER, Nazev STRING (80));
            insert into Podnik values (1, 'Lesy Bečva');
            create table Zavod (ID_Podnik INTEGER, ID_Zavod INTEGER, Nazev STRING (80), Popis TEXT);
            insert into Zavod values (1, 1, 'Rožnov', 'západ');
            create table Sklady (ID_Sklad INTEGER, Nazev STRING (80));
            insert into Sklady values (45678901, 'Pila Hrádek'), (45678901, 'Pila Hrádek podruhé'), (NULL, 'bez čísla');
            create table DodaciList (ID_Podnik INTEGER, ID_Zavod INTEGER, ID_Stredisko INTEGER, ID_Usek INTEGER,
                                     ID_Doklad INTEGER, Rok INTEGER);
            insert into DodaciList values (1, 1, 1, 1, 1, 2023), (1, 1, 1, 1, 2, 2023);
            create table Vykon (ID_Podnik INTEGER, ID_Zavod INTEGER, ID_Stredisko INTEGER, ID_Usek INTEGER,
                                ID_Doklad INTEGER, Zaznam INTEGER, Podvykon INTEGER, Mnozstvi REAL (8, 2));
            insert into Vykon values (1, 1, 1, 1, 1, 1, 111011, 12.35), (1, 1, 1, 1, 1, 2, 121012, 3);
            create table Zastarala (x INTEGER);
            insert into Zastarala values (1);
        )"));
    }
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    // Obnova must upgrade the old file while restoring it, with any message shown if it fails.
    ASSERT_TRUE(s.global->services().maintenance.Obnova(old)) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    Database& db = s.global->FDConnectionKmenak;

    EXPECT_EQ(s.global->services().maintenance.DatabaseVersion(), 16);
    // Same name and same kind of column: the value is copied as it stands.
    EXPECT_EQ(db.scalar(QStringLiteral("select Nazev from Podnik where ID_podnik=1")).toString(),
              QStringLiteral("Lesy Bečva"));
    // STRING (80) then, TEXT now: another kind, so it arrives empty.
    EXPECT_TRUE(db.scalar(QStringLiteral("select Nazev from Zavod")).isNull());
    // Popis was TEXT then and is still TEXT, so it comes over while Nazev beside it does not.
    EXPECT_EQ(db.scalar(QStringLiteral("select Popis from Zavod")).toString(), QStringLiteral("západ"));
    // The duplicate is dropped; the missing required key becomes 0.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cast(ID_Sklad as text) || ':' || Nazev, ',') from "
                                       "(select ID_Sklad, Nazev from Sklady order by rowid) as s"))
                  .toString(),
              QStringLiteral("45678901:Pila Hrádek,0:bez čísla"));
    // DodaciList had no Davka column, so each of its two rows gets 0.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cast(Davka as text), ',') from DodaciList")).toString(),
              QStringLiteral("0,0"));
    // The six-digit codes come out as seven digits, 111011 as 1110101 and 121012 as 1210102, and
    // the order by Zaznam pins which row is which.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cast(Podvykon as text), ',') from "
                                       "(select Podvykon from Vykon order by Zaznam) as v"))
                  .toString(),
              QStringLiteral("1110101,1210102"));
    // Columns the old file lacked stay NULL in both rows.
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Vykon where Plocha is null and Sortiment is null")).toInt(), 2);
    // A REAL value keeps its decimals through the migration.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("select Mnozstvi from Vykon where Zaznam=1")).toDouble(), 12.35);
    // A table the current version does not know is not carried into the restored database.
    EXPECT_FALSE(TableExists(db, QStringLiteral("Zastarala")));
}

TEST(Maintenance, UnusableRestoreSourceIsRefusedBeforeAnythingChanges)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));

    // A truncated database: the first pages of a real one.
    const QString truncated = inFolder(f.work, "truncated.sl3");
    {
        QFile full(f.paths().stockDatabase());
        ASSERT_TRUE(full.open(QIODevice::ReadOnly));
        QFile cut(truncated);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // Three 4096-byte pages of a real database: a valid header whose content breaks off.
        cut.write(full.readAll().left(3 * 4096));
    }
    const QString text = inFolder(f.work, "cenik.txt");
    {
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // A plain tab-separated text file, not a database at all.
        t.write("Kod\tPopis\n101\tSUR.KM.\n");
    }
    const QString missing = inFolder(f.work, "nic.sl3");
    // SQLite takes an empty file for an empty database; neither it nor a
    // database of something else holds a ledger.
    const QString empty = inFolder(f.work, "prazdny.sl3");
    // A zero-length file; SQLite would open it as an empty database.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = inFolder(f.work, "cizi.sl3");
    {
        Database db;
        db.open(foreign, Database::Mode::ReadWriteCreate);
        // The version row alone is not enough: this file has DBVerze 16 but none of the ledger's
        // tables.
        db.exec(QStringLiteral("create table Adresy (Jmeno TEXT); insert into Adresy values ('Novák');"
                               "create table DBVerze (DBVerze INTEGER); insert into DBVerze values (16)"));
    }

    Started s(f.paths());
    ASSERT_TRUE(s.working());
    const QStringList rows = contents(s.global->FDConnectionKmenak);
    // The stock file is hashed with the data closed, so no open connection can hold unwritten
    // pages, and then reopened.
    s.global->CloseData();
    const QByteArray before = fileHash(f.paths().stockDatabase());
    ASSERT_TRUE(s.global->services().maintenance.OpenData());

    // A source another program holds locked is not "no database".
    const QString locked = inFolder(f.work, "zamceny.sl3");
    ASSERT_TRUE(QFile::copy(f.paths().stockDatabase(), locked));
    Database holder;
    holder.open(locked);
    // An exclusive lock held for the whole loop keeps every other connection from reading the
    // locked copy.
    holder.exec(QStringLiteral("pragma locking_mode=exclusive; begin exclusive"));

    // Sources whose message must name a specific reason; the others only need the common opening.
    const std::map<QString, QString> named = {{f.work.path(), QStringLiteral("není soubor")},
                                              {QStringLiteral("/dev/null"), QStringLiteral("není soubor")},
                                              {locked, QStringLiteral("má právě otevřený jiný program")}};
    for (const QString& source : {missing, text, truncated, empty, foreign, f.work.path(),
                                  QStringLiteral("/dev/null"), locked}) {
        s.dialogs.messages.clear();
        // Every source is refused, and each time with exactly one message.
        EXPECT_FALSE(s.global->services().maintenance.Obnova(source)) << source.toStdString();
        ASSERT_EQ(s.dialogs.messages.size(), 1);
        EXPECT_TRUE(s.dialogs.messages[0].startsWith(QStringLiteral("Obnova databáze se nezdařila")));
        if (named.count(source))
            EXPECT_TRUE(s.dialogs.messages[0].contains(named.at(source))) << s.dialogs.messages[0].toStdString();
        if (source == empty || source == foreign)
            EXPECT_TRUE(s.dialogs.messages[0].contains(QStringLiteral("neobsahuje data evidence")))
                << s.dialogs.messages[0].toStdString();
        // After each refusal the company table is still open and every row is as before.
        EXPECT_TRUE(s.global->FDTPodnik.isActive());
        EXPECT_EQ(contents(s.global->FDConnectionKmenak), rows) << source.toStdString();
        // No restore working file may be left behind by a refusal.
        EXPECT_FALSE(QFileInfo::exists(f.paths().stockDatabase() + QStringLiteral(".obnova")));
        // Closing before the hash and reopening after makes each round start from the same open
        // state.
        s.global->CloseData();
        EXPECT_EQ(fileHash(f.paths().stockDatabase()), before) << source.toStdString();
        ASSERT_TRUE(s.global->services().maintenance.OpenData());
    }
    // A failed restore from a path that does not exist must not create a file there.
    EXPECT_FALSE(QFileInfo::exists(missing));
}

// One row whose value its column cannot take (text in an INTEGER PRIMARY
// KEY) is dropped alone; the rest of its table and the other tables come
// over, and the user reads what was left out. A view named like a table,
// even one that never ends, is not read.
TEST(Maintenance, RestoreDropsOnlyTheRowsTheDatabaseRefuses)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QStringLiteral(
        "insert into CenikSortimentu (Kod, Popis) values (101, 'SUR.KM.'), (102, 'VLÁKNINA');"
        "insert into Sklady (ID_Sklad, Nazev) values (12345678, 'Pila Hrádek');"
        "insert into Sklady (ID_Sklad, Nazev) values (23456789, 'Pila Vír');"));
    const QString copy = inFolder(f.work, "copy.sl3");
    ASSERT_TRUE(QFile::copy(f.paths().stockDatabase(), copy));
    {
        Database db;
        db.open(copy);
        // An old version's price list, whose code was a plain column.
        db.exec(QStringLiteral(
            "alter table CenikSortimentu rename to Stary;"
            "create table CenikSortimentu (Kod INTEGER, Popis STRING (80));"
            "insert into CenikSortimentu select Kod, Popis from Stary;"
            "insert into CenikSortimentu values ('A7', 'text místo čísla');"
            "drop table Stary;"
            "drop table Lokalita_Ext;"
            "create view Lokalita_Ext as with recursive r(x) as (select 1 union all select x+1 from r) "
            "select x as ID_Podnik from r;"));
    }

    Started s(f.paths());
    ASSERT_TRUE(s.working());
    s.dialogs.messages.clear();
    ASSERT_TRUE(s.global->services().maintenance.Obnova(copy)) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    Database& db = s.global->FDConnectionKmenak;
    // Only the two numeric codes arrive; the text row is dropped alone.
    EXPECT_EQ(db.scalar(QStringLiteral("select string_agg(cast(Kod as text), ',') from "
                                       "(select Kod from CenikSortimentu order by Kod) as k"))
                  .toString(),
              QStringLiteral("101,102"));
    // The other tables come over whole.
    EXPECT_EQ(count(db, QStringLiteral("Sklady")), 2);
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    // A single message tells how many rows of each table were left out, here one in
    // CenikSortimentu.
    EXPECT_TRUE(s.dialogs.messages[0].contains(QStringLiteral("CenikSortimentu: 1"))) << s.dialogs.messages[0].toStdString();
}

TEST(Maintenance, EmptyDatabaseButton)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    const QStringList before = contents(s.global->FDConnectionKmenak);

    // No answer is scripted, so the question gets "Ne" and the data stay exactly as before.
    EXPECT_FALSE(s.global->services().maintenance.PrazdnaDatabaze()); // "Ne"
    EXPECT_EQ(contents(s.global->FDConnectionKmenak), before);
    ASSERT_EQ(s.dialogs.questions.size(), 1);
    EXPECT_TRUE(s.dialogs.questions[0].startsWith(QStringLiteral("Pozor na ztrátu dat!\r\nStávající data budou vymazána.")));

    s.dialogs.answers = {true};
    ASSERT_TRUE(s.global->services().maintenance.PrazdnaDatabaze());
    Database& db = s.global->FDConnectionKmenak;
    for (const QString& table : tableNames(db)) {
        const qlonglong rows = count(db, quoteIdentifier(table));
        // After emptying, Podnik and DBVerze keep one row and SazbaDPH two; every other table must
        // be empty.
        if (table == QLatin1String("Podnik") || table == QLatin1String("DBVerze"))
            EXPECT_EQ(rows, 1) << table.toStdString();
        else if (table == QLatin1String("SazbaDPH"))
            EXPECT_EQ(rows, 2) << table.toStdString();
        else
            EXPECT_EQ(rows, 0) << table.toStdString();
    }
    EXPECT_TRUE(s.global->FDTPodnik.isActive());
}

TEST(Maintenance, RestoreButtonAsksThenOffersTheOpenDialog)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    // Without a "yes" the restore stops at its first question and no file dialog opens.
    EXPECT_FALSE(s.global->services().maintenance.ObnovaDatabaze());
    EXPECT_EQ(s.dialogs.questions,
              QStringList{QStringLiteral("Stávající data budou vymazána a nahrazena záložními. Má se obnova uskutečnit?")});
    EXPECT_TRUE(s.dialogs.fileDialogs.isEmpty());

    // With "yes" the open dialog appears, but no file is scripted, so it is cancelled silently.
    s.dialogs.answers = {true}; // then the open dialog is cancelled
    EXPECT_FALSE(s.global->services().maintenance.ObnovaDatabaze());
    ASSERT_EQ(s.dialogs.fileDialogs.size(), 1);
    EXPECT_EQ(s.dialogs.fileDialogs[0].folder, f.paths().zalohy());
    EXPECT_TRUE(s.dialogs.messages.isEmpty());
}

TEST(Maintenance, UpgradeAtStartBacksUpAndRestores)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    // The version is set back to 15 and one Podvykon gets an old six-digit code, so starting must
    // upgrade.
    seed(f.paths().stockDatabase(), QStringLiteral("update DBVerze set DBVerze=15; "
                                                   "update Vykon set Podvykon=111011 where Zaznam=1 and ID_Doklad=1"));
    const QByteArray old = fileHash(f.paths().stockDatabase());
    const QString copy = inFolder(f.work, "pred-prevodem.sl3");

    // The copy path is the file chosen for the backup made before conversion.
    Started s(f.paths(), {}, {copy});
    ASSERT_TRUE(s.working()) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    // On a server the copy is written from the rows the old file brought.
    if (onServer())
        EXPECT_EQ(fileContents(copy), fileContents(f.paths().stockDatabase()));
    else
        EXPECT_EQ(fileHash(copy), old);
    Database& db = s.global->FDConnectionKmenak;
    EXPECT_EQ(s.global->services().maintenance.DatabaseVersion(), 16);
    EXPECT_EQ(count(db, QStringLiteral("Vykon")), 3);
    // The upgraded database holds the converted seven-digit code.
    EXPECT_EQ(db.scalar(QStringLiteral("select Podvykon from Vykon where Zaznam=1 and ID_Doklad=1")).toInt(), 1110101);
}

TEST(Maintenance, UpgradeDeclinedAtTheOverwriteQuestionLeavesTheFile)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QStringLiteral("update DBVerze set DBVerze=15"));
    const QByteArray before = fileHash(f.paths().stockDatabase());
    const QString existing = inFolder(f.work, "existuje.sl3");
    {
        QFile e(existing);
        ASSERT_TRUE(e.open(QIODevice::WriteOnly));
        e.write("něco jiného");
    }
    // The chosen backup file exists and the overwrite question is answered "Ne", so the start ends
    // without converting.
    Started s(f.paths(), {false}, {existing});
    EXPECT_EQ(s.result, StartResult::Ended);
    EXPECT_EQ(s.dialogs.questions, QStringList{QStringLiteral("Soubor již existuje. Má se přepsat?")});
    // Dropping the program releases the database before the file is hashed.
    s.global.reset();
    EXPECT_EQ(fileHash(f.paths().stockDatabase()), before);
}

TEST(Maintenance, AttachingTheStockDatabaseToTheCodeLists)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    TFGlobal& g = *s.global;
    // At start the stock database is not attached to the code-list connection.
    EXPECT_FALSE(g.services().maintenance.AttachedDB(g.FDConnectionCiselnik, QStringLiteral("Kmenak")));
    g.services().maintenance.AttachDB(g.FDConnectionKmenak, QStringLiteral("Kmenak"));
    // A second attach under the same name is ignored rather than failing.
    g.services().maintenance.AttachDB(g.FDConnectionKmenak, QStringLiteral("Kmenak")); // already there: nothing happens
    EXPECT_TRUE(g.services().maintenance.AttachedDB(g.FDConnectionCiselnik, QStringLiteral("Kmenak")));
    // The attachment is found only under its exact name; a different case does not match.
    EXPECT_FALSE(g.services().maintenance.AttachedDB(g.FDConnectionCiselnik, QStringLiteral("kmenak")));
    // Through the attachment the code-list connection reads the stock tables by schema name.
    EXPECT_EQ(g.FDConnectionCiselnik.scalar(QStringLiteral("select count(*) from Kmenak.Podnik")).toInt(), 1);

    // The empty database detaches it.
    g.services().maintenance.CistaDB();
    EXPECT_FALSE(g.services().maintenance.AttachedDB(g.FDConnectionCiselnik, QStringLiteral("Kmenak")));
    ASSERT_TRUE(g.services().maintenance.OpenData());
    g.services().maintenance.AttachDB(g.FDConnectionKmenak, QStringLiteral("Kmenak"));
    g.services().maintenance.DetachDB(QStringLiteral("Kmenak"));
    EXPECT_FALSE(g.services().maintenance.AttachedDB(g.FDConnectionCiselnik, QStringLiteral("Kmenak")));
}

// A stop at any report of the restore leaves the database file byte for
// byte as it was; past the last report the restore goes through.
TEST(Maintenance, RestoreStoppedAtAnyPointChangesNothing)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    const QString copy = inFolder(f.work, "copy.sl3");
    ASSERT_TRUE(QFile::copy(f.paths().stockDatabase(), copy));

    Started s(f.paths());
    ASSERT_TRUE(s.working());
    // The live data differ from the copy, so a stop that let the restore through would show.
    s.global->FDConnectionKmenak.exec(QStringLiteral("delete from Sklady; update Podnik set Nazev='jiný'"));
    const QByteArray before = fileHash(f.paths().stockDatabase());

    int stops = 0;
    // Each round stops at one report later, until a round has fewer reports than stopAt and
    // completes.
    for (int stopAt = 1;; ++stopAt) {
        s.dialogs.reports = 0;
        s.dialogs.stopAt = stopAt;
        s.dialogs.messages.clear();
        // A stopped restore returns false; the first round that returns true ends the loop.
        if (s.global->services().maintenance.Obnova(copy))
            break;
        ++stops;
        ASSERT_LT(stopAt, 100) << "the restore never ends";
        EXPECT_EQ(fileHash(f.paths().stockDatabase()), before) << stopAt;
        // A stop gives one message saying the data stayed unchanged, and no error.
        EXPECT_EQ(s.dialogs.messages, QStringList{QStringLiteral("Obnova databáze byla přerušena, data zůstala beze změny.")});
        EXPECT_FALSE(QFileInfo::exists(f.paths().stockDatabase() + QStringLiteral(".obnova")));
        // The open connection still sees the changed name, so nothing of the restore reached it.
        EXPECT_EQ(s.global->FDConnectionKmenak.scalar(QStringLiteral("select Nazev from Podnik")).toString(),
                  QStringLiteral("jiný"));
    }
    // The start, each table and the end were stop points.
    EXPECT_GT(stops, 2);
    EXPECT_EQ(s.dialogs.progressTitles.last(), QStringLiteral("Obnova databáze"));
    // After the completed restore the company table shows the restored name.
    EXPECT_EQ(s.global->FDTPodnik.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Lesy Horní Bečva"));
}

// What only a server ledger has: its set-up, the push of a file onto it and
// a connection that breaks.

TEST(Maintenance, ServerInitIsRefusedWhereTheLedgerIs)
{
    if (!onServer())
        GTEST_SKIP() << "a server ledger's set-up";
    Folders f;
    Database ledger;
    // A direct connection to the server's ledger part, outside the program, to seed a row and read
    // the result.
    ledger.connect(f.paths().server, ServerPart::Ledger);
    ledger.exec(QStringLiteral("insert into Sklady (ID_Sklad, Nazev) values (12345678, 'Pila Hrádek')"));
    const QStringList before = contents(ledger);

    // Setting up a ledger where one already holds data must throw, and the message is captured for
    // the checks.
    const QString refusal = test::thrownMessage([&] { initServerLedger(f.paths().server); });
    EXPECT_TRUE(refusal.contains(QStringLiteral("už evidence dříví je"))) << refusal.toStdString();
    // The refused set-up must not touch the existing rows.
    EXPECT_EQ(contents(ledger), before);
}

TEST(Maintenance, ServerPushTakesAGoodFileWholeAndABadOneNotAtAll)
{
    if (!onServer())
        GTEST_SKIP() << "the push onto a server ledger";
    Folders f;
    const QString good = inFolder(f.work, "dobry.sl3");
    writeStockTemplate(good);
    seed(good, QString::fromUtf8(test::kEveryTableFilled));
    // Text where the server keeps numbers: SQLite stores it, the server
    // cannot, and the push must not leave the rows before it.
    const QString textInNumbers = inFolder(f.work, "text-v-cislech.sl3");
    ASSERT_TRUE(QFile::copy(good, textInNumbers));
    // The text sits in a later Vykon row, so a push that wrote row by row would leave the earlier
    // rows behind.
    seed(textInNumbers, QStringLiteral("update Vykon set Mnozstvi='hodně' where Zaznam=2"));
    const QString notADatabase = inFolder(f.work, "text.sl3");
    {
        QFile t(notADatabase);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("Kod\tPopis\n101\tSUR.KM.\n");
    }

    Database ledger;
    ledger.connect(f.paths().server, ServerPart::Ledger);
    const QStringList empty = contents(ledger);
    // Each bad file, including one that does not exist, must throw and leave the ledger as empty
    // as it started.
    for (const QString& bad : {textInNumbers, notADatabase, inFolder(f.work, "nic.sl3")}) {
        EXPECT_FALSE(test::thrownMessage([&] { pushToServer(f.paths().server, bad); }).isEmpty()) << bad.toStdString();
        EXPECT_EQ(contents(ledger), empty) << bad.toStdString();
    }

    // An empty return from pushToServer means the push went through.
    EXPECT_TRUE(pushToServer(f.paths().server, good).isEmpty());
    EXPECT_EQ(contents(ledger), fileContents(good));
    // Onto a ledger with data: refused, the data stay.
    const QString again = test::thrownMessage([&] { pushToServer(f.paths().server, good); });
    EXPECT_TRUE(again.contains(QStringLiteral("už obsahuje data"))) << again.toStdString();
    EXPECT_EQ(contents(ledger), fileContents(good));
}

// A server ledger's backup is a stock file a single-seat program restores
// to the same rows; the server takes it back after the empty database.
TEST(Maintenance, ServerBackupRestoresOnAFileAndOnTheServer)
{
    if (!onServer())
        GTEST_SKIP() << "a server ledger's backup";
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    const QString copy = inFolder(f.work, "zaloha.sl3");
    Started s(f.paths(), {}, {copy});
    ASSERT_TRUE(s.working());
    MaintenanceService& maintenance = s.global->services().maintenance;
    const QStringList rows = contents(s.global->FDConnectionKmenak);
    ASSERT_EQ(maintenance.Zaloha(), copy);

    {
        QTemporaryDir data;
        AppPaths single = f.paths();
        // Clearing the server and giving a separate data folder makes this second start a
        // single-seat program working on its own file.
        single.server.clear();
        single.dataDir = data.path();
        Started file(single);
        ASSERT_TRUE(file.working());
        // The single-seat program restores the server's backup to the same rows the server held.
        ASSERT_TRUE(file.global->services().maintenance.Obnova(copy)) << file.dialogs.messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(contents(file.global->FDConnectionKmenak), rows);
    }

    s.dialogs.answers = {true};
    // The server takes the backup back after its database is emptied.
    ASSERT_TRUE(maintenance.PrazdnaDatabaze());
    EXPECT_EQ(count(s.global->FDConnectionKmenak, QStringLiteral("Vykon")), 0);
    ASSERT_TRUE(maintenance.Obnova(copy)) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(contents(s.global->FDConnectionKmenak), rows);
}

// The server's connection is cut at any report of a restore: the ledger is
// as it was, the user reads why in Czech, and the next action works on a
// new connection.
TEST(Maintenance, ConnectionLostDuringARestoreLeavesTheLedger)
{
    if (!onServer())
        GTEST_SKIP() << "a server connection";
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    const QString copy = inFolder(f.work, "copy.sl3");
    ASSERT_TRUE(QFile::copy(f.paths().stockDatabase(), copy));
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    db.exec(QStringLiteral("delete from Sklady; update Podnik set Nazev='jiný'"));
    const QStringList before = contents(db);

    Database admin;
    // A separate admin connection ends the program's server process while the restore runs.
    admin.connect(f.paths().server, ServerPart::Admin);
    int cuts = 0;
    for (int cutAt = 1;; ++cutAt) {
        ASSERT_LT(cutAt, 100) << "the restore never ends";
        // The process id is read anew each round, because after a cut the program works on a new
        // connection with a new process.
        const qint64 backend = db.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
        s.dialogs.reports = 0;
        s.dialogs.messages.clear();
        // The cut happens at the report numbered cutAt, one report later each round.
        s.dialogs.onReport = [&](int report) {
            if (report == cutAt)
                admin.execute(QStringLiteral("select pg_terminate_backend(?)"), {backend});
        };
        const bool restored = s.global->services().maintenance.Obnova(copy);
        // The callback is removed so that later actions, including the reads below, are not cut.
        s.dialogs.onReport = nullptr;
        if (restored)
            break;
        ++cuts;
        // A cut must produce exactly one message, saying the data stayed unchanged and that the
        // connection to the server was lost.
        ASSERT_EQ(s.dialogs.messages.size(), 1) << cutAt;
        EXPECT_TRUE(s.dialogs.messages[0].startsWith(QStringLiteral("Obnova databáze se nezdařila, data zůstala beze změny.")))
            << s.dialogs.messages[0].toStdString();
        EXPECT_TRUE(s.dialogs.messages[0].contains(QStringLiteral("Spojení se serverem"))) << s.dialogs.messages[0].toStdString();
        // The ledger's rows are the same as before the restore began.
        EXPECT_EQ(contents(db), before) << cutAt;
    }
    EXPECT_GT(cuts, 2);
    // After the round that completes, the restored name is on the server and in the open company
    // table.
    EXPECT_EQ(db.scalar(QStringLiteral("select Nazev from Podnik")).toString(), QStringLiteral("Lesy Horní Bečva"));
    EXPECT_EQ(s.global->FDTPodnik.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Lesy Horní Bečva"));
}
