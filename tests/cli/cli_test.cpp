/*
 * Runs the command-line program as a child process against a fresh temporary data folder per test.
 * It checks exit codes, stdout, stderr and the database files left behind. In these expectations,
 * 0 means success, 1 a valid request that was refused or failed, and 2 wrong usage; cli reports -1
 * when the process did not exit normally. Many tests seed the stock database directly through
 * Database first. They then compare SHA-256 hashes of files to show that a refused verb left them
 * byte for byte as they were.
 */
#include "app/datafolderlock.h"
#include "data/databasefiles.h"
#include "data/database.h"
#include "eudr/plotmap.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QThread>

using namespace kmenak;

namespace {

// Result of one run: the exit code and both output streams decoded as UTF-8.
struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Both --data-dir and --work-dir point at dir, so every path the run uses lies in the temporary
// folder. The test's own args follow these two options.
CliRun cli(const QTemporaryDir& dir, const QStringList& args)
{
    QProcess p;
    // KMENAK_CLI must expand to a string literal, since QStringLiteral takes one.
    p.start(QStringLiteral(KMENAK_CLI),
            QStringList{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--work-dir"), dir.path()} + args);
    // Each run may take up to a minute, and its output is read only after that wait.
    p.waitForFinished(60000);
    // A crash or kill gives -1 instead of whatever exitCode holds, so an abnormal end never passes
    // for exit code 0.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// SHA-256 of the whole file, or an empty array when it cannot be opened. A missing file therefore
// compares equal only to another missing file.
QByteArray hash(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

TEST(Cli, InitCreatesTheFilesAndFolders)
{
    QTemporaryDir dir;
    // init on an empty folder creates both databases and the three subfolders.
    const CliRun r = cli(dir, {QStringLiteral("init")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* name : {"Kmenak.sl3", "KmenakCis.sl3", "Zalohy", "Faktury", "Stavy"})
        EXPECT_TRUE(QDir(dir.path()).exists(QLatin1String(name))) << name;
}

TEST(Cli, InfoPrintsVersionAndRowCounts)
{
    QTemporaryDir dir;
    // No init runs first, yet info on the bare folder succeeds and reports the counts checked
    // below.
    const CliRun r = cli(dir, {QStringLiteral("info")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    // contains matches whole lines, so each expectation pins a complete tab-separated row: file,
    // table and row count.
    EXPECT_TRUE(lines.contains(QStringLiteral("Verze\t1.1.4.3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("DBVerze\t16")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Soubor\tTabulka\tŘádků")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Kmenak.sl3\tPodnik\t1")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Kmenak.sl3\tSazbaDPH\t2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("KmenakCis.sl3\tC_Podvykon\t76")));
    EXPECT_TRUE(lines.contains(QStringLiteral("KmenakCis.sl3\tVYRLISTHPRAC\t0")));
}

TEST(Cli, WrongUsageExitsWithTwo)
{
    QTemporaryDir dir;
    // No verb, an unknown verb, an extra argument after info, and an unknown option before it:
    // each must exit 2 with a message on stderr.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("nonsense")},
                                    QStringList{QStringLiteral("info"), QStringLiteral("extra")},
                                    QStringList{QStringLiteral("--bogus"), QStringLiteral("info")}}) {
        const CliRun r = cli(dir, args);
        EXPECT_EQ(r.exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(r.err.isEmpty());
    }
}

TEST(Cli, StockDatabaseOfAnotherVersionExitsWithOneAndStaysUnchanged)
{
    QTemporaryDir dir;
    const QString stock = QDir(dir.path()).filePath(QStringLiteral("Kmenak.sl3"));
    // Writes the stock database directly, without the program. The block below ends the Database
    // object's life before the run.
    writeStockTemplate(stock);
    {
        Database db;
        db.open(stock);
        // One below the 16 that info reports for a current database.
        db.exec(QStringLiteral("update DBVerze set DBVerze=15"));
    }
    // The hash proves that refusing an old database does not write to it, not even to upgrade it.
    const QByteArray before = hash(stock);
    const CliRun r = cli(dir, {QStringLiteral("info")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Zastaralá verze databáze."))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("upgrade --copy"))) << r.err.toStdString();
    // Nothing reaches stdout, because the refusal comes before any output.
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(hash(stock), before);
}

namespace {

// Path of name inside the temporary folder; the file need not exist.
QString inDir(const QTemporaryDir& dir, const char* name) { return QDir(dir.path()).filePath(QLatin1String(name)); }

// Writes content to the file name in dir, replacing it; its path.
QString writeInDir(const QTemporaryDir& dir, const char* name, const QByteArray& content)
{
    QFile f(inDir(dir, name));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return inDir(dir, name);
}

// A fresh connection per call, ended on return, so each check reads the file as the program last
// left it.
qlonglong scalar(const QString& path, const char* sql)
{
    Database db;
    db.open(path);
    return db.scalar(QString::fromUtf8(sql)).toLongLong();
}

} // namespace

TEST(Cli, BackupRefusesAnExistingFileUnlessForced)
{
    QTemporaryDir dir;
    const QString copy = inDir(dir, "zaloha.sl3");
    // A first backup to a new path succeeds and is a byte-for-byte copy of the live stock
    // database.
    ASSERT_EQ(cli(dir, {QStringLiteral("backup"), copy}).exitCode, 0);
    EXPECT_EQ(hash(copy), hash(inDir(dir, "Kmenak.sl3")));

    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Changing the copy lets a refusal be told apart from a rewrite that would have produced
        // the same bytes.
        f.write("jiný obsah");
    }
    // --yes is not enough to overwrite an existing backup file.
    const CliRun refused = cli(dir, {QStringLiteral("--yes"), QStringLiteral("backup"), copy});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Soubor již existuje."))) << refused.err.toStdString();
    // The changed content is still there, so nothing was written.
    EXPECT_NE(hash(copy), hash(inDir(dir, "Kmenak.sl3")));

    // --force is what allows the overwrite, and it works placed after the path.
    EXPECT_EQ(cli(dir, {QStringLiteral("backup"), copy, QStringLiteral("--force")}).exitCode, 0);
    EXPECT_EQ(hash(copy), hash(inDir(dir, "Kmenak.sl3")));
}

namespace {

// A started folder with one warehouse, and its backup at copy.
void startWithABackup(const QTemporaryDir& dir, const QString& copy)
{
    // ASSERT failures here only return from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // One warehouse row that empty removes and restore brings back, so Sklady counts tell the
        // states apart.
        db.exec(QStringLiteral("insert into Sklady (ID_Sklad, Nazev) values (45678901, 'Pila')"));
    }
    // The backup is taken after the insert, so the copy holds the warehouse.
    ASSERT_EQ(cli(dir, {QStringLiteral("backup"), copy}).exitCode, 0);
}

} // namespace

// The command line's own complaints are Czech too.
TEST(Cli, OptionProblemsAreToldInCzech)
{
    QTemporaryDir dir;
    // An unknown option fails with exit 2 even in front of a valid verb, and the message names it.
    const CliRun unknown = cli(dir, {QStringLiteral("--bogus"), QStringLiteral("init")});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_TRUE(unknown.err.startsWith(QStringLiteral("Neznámá volba: --bogus"))) << unknown.err.toStdString();
    // Run directly, not through cli, so --data-dir is the last argument and has no value to take.
    QProcess p;
    p.start(QStringLiteral(KMENAK_CLI), {QStringLiteral("init"), QStringLiteral("--data-dir")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).startsWith(QStringLiteral("Volba je zadána chybně")));
}

TEST(Cli, RestoreAndEmpty)
{
    QTemporaryDir dir;
    const QString copy = inDir(dir, "zaloha.sl3");
    ASSERT_NO_FATAL_FAILURE(startWithABackup(dir, copy));

    // empty clears the warehouse but leaves the single Podnik row that the fresh folder has.
    EXPECT_EQ(cli(dir, {QStringLiteral("empty")}).exitCode, 0);
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from Sklady"), 0);
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from Podnik"), 1);

    EXPECT_EQ(cli(dir, {QStringLiteral("restore"), copy}).exitCode, 0);
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from Sklady"), 1);

    // A missing source fails with exit 1, says it does not exist, and is not created as a side
    // effect.
    const CliRun missing = cli(dir, {QStringLiteral("restore"), inDir(dir, "nic.sl3")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("neexistuje"))) << missing.err.toStdString();
    EXPECT_FALSE(QFile::exists(inDir(dir, "nic.sl3")));
}

// A stock database the start-up cannot open is what restore and empty are
// for: they replace it, as the desktop program's buttons do.
TEST(Cli, RestoreAndEmptyMendADamagedDatabase)
{
    QTemporaryDir dir;
    const QString copy = inDir(dir, "zaloha.sl3");
    ASSERT_NO_FATAL_FAILURE(startWithABackup(dir, copy));
    // Overwrites the stock file with 8192 bytes of 'x', so it is no longer a readable database.
    // ASSERT inside the lambda only returns from the lambda.
    const auto damage = [&] {
        QFile f(inDir(dir, "Kmenak.sl3"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    };

    damage();
    // An ordinary verb fails with exit 1 on the damaged file.
    EXPECT_EQ(cli(dir, {QStringLiteral("stock")}).exitCode, 1);
    // restore succeeds even though the current file cannot be opened.
    const CliRun restored = cli(dir, {QStringLiteral("restore"), copy});
    EXPECT_EQ(restored.exitCode, 0) << restored.err.toStdString();
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from Sklady"), 1);

    damage();
    // empty likewise replaces the damaged file, leaving the one Podnik row.
    const CliRun emptied = cli(dir, {QStringLiteral("empty")});
    EXPECT_EQ(emptied.exitCode, 0) << emptied.err.toStdString();
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from Podnik"), 1);

    // A source that cannot be used still leaves the damaged file as it was.
    damage();
    const QByteArray before = hash(inDir(dir, "Kmenak.sl3"));
    // The hash taken just before shows that the unusable source is refused without touching the
    // damaged file.
    EXPECT_EQ(cli(dir, {QStringLiteral("restore"), inDir(dir, "nic.sl3")}).exitCode, 1);
    EXPECT_EQ(hash(inDir(dir, "Kmenak.sl3")), before);
}

// While another program has the folder, verbs refuse (exit 1, the reason
// in Czech) and leave the files alone; info still reads them.
TEST(Cli, AnotherProgramOnTheFolderIsWaitedFor)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    const QByteArray codes = hash(inDir(dir, "KmenakCis.sl3"));
    {
        // This test process holds the folder's lock, as a second program would.
        DataFolderLock other(AppPaths{dir.path(), dir.path(), QStringLiteral("kmenak.ini")});
        ASSERT_TRUE(other.acquire());
        // stock, empty and init all write to the folder, so each must be refused while the lock is
        // held.
        for (const QStringList& args : {QStringList{QStringLiteral("stock")}, QStringList{QStringLiteral("empty")},
                                        QStringList{QStringLiteral("init")}}) {
            const CliRun r = cli(dir, args);
            EXPECT_EQ(r.exitCode, 1) << args.join(QLatin1Char(' ')).toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("je otevřena jiným programem"))) << r.err.toStdString();
        }
        // The code-list database keeps its bytes, so the refused init did not rewrite it.
        EXPECT_EQ(hash(inDir(dir, "KmenakCis.sl3")), codes);
        // info only reads, so it runs despite the lock and still sees the current version.
        const CliRun info = cli(dir, {QStringLiteral("info")});
        EXPECT_EQ(info.exitCode, 0) << info.err.toStdString();
        EXPECT_TRUE(info.out.contains(QStringLiteral("DBVerze\t16")));
    }
    // After the block, with the lock object gone, stock succeeds again.
    EXPECT_EQ(cli(dir, {QStringLiteral("stock")}).exitCode, 0);
}

TEST(Cli, UpgradeWritesTheCopyFirst)
{
    QTemporaryDir dir;
    const QString stock = inDir(dir, "Kmenak.sl3");
    writeStockTemplate(stock);
    {
        Database db;
        db.open(stock);
        // Version 15 makes the database need an upgrade. The warehouse row lets the test check
        // that the data survive it.
        db.exec(QStringLiteral("update DBVerze set DBVerze=15; insert into Sklady (ID_Sklad) values (45678901)"));
    }
    const QByteArray old = hash(stock);
    const QString copy = inDir(dir, "pred-prevodem.sl3");
    const CliRun r = cli(dir, {QStringLiteral("upgrade"), QStringLiteral("--copy"), copy});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The copy holds exactly the pre-upgrade bytes, so it was written before the conversion
    // touched the file.
    EXPECT_EQ(hash(copy), old);
    // The live file now reports version 16 and still holds the warehouse.
    EXPECT_EQ(scalar(stock, "select DBVerze from DBVerze"), 16);
    EXPECT_EQ(scalar(stock, "select count(*) from Sklady"), 1);
}

TEST(Cli, RestoreKilledHalfwayLeavesTheDatabase)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    const QString big = inDir(dir, "velka.sl3");
    // A copy of the fresh stock database, grown below so that restoring from it takes long enough
    // to be caught midway.
    ASSERT_TRUE(QFile::copy(inDir(dir, "Kmenak.sl3"), big));
    {
        Database db;
        db.open(big);
        // A recursive CTE inserts 400000 Vykon rows. Integer i/100 puts 100 consecutive rows on
        // each document number. The size exists only to slow the restore.
        db.exec(QStringLiteral(
            "with recursive n(i) as (select 1 union all select i+1 from n where i<400000) "
            "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, PopisCinnosti, "
            "Mnozstvi) select 1, 1, 1, 1, i/100, i, 'záznam ' || i, i * 0.01 from n"));
    }
    const QString stock = inDir(dir, "Kmenak.sl3");
    // The restore builds into this side file first, so its appearance shows the restore is under
    // way.
    const QString building = stock + QStringLiteral(".obnova");
    const QByteArray before = hash(stock);

    QProcess p;
    p.start(QStringLiteral(KMENAK_CLI), {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--work-dir"),
                                         dir.path(), QStringLiteral("restore"), big});
    ASSERT_TRUE(p.waitForStarted());
    // Polls every 200 µs until the side file appears or the process has ended on its own.
    while (!QFile::exists(building) && p.state() != QProcess::NotRunning)
        QThread::usleep(200);
    // kill ends the process at once, without letting it clean up the side file.
    p.kill();
    p.waitForFinished();
    // If the restore finished first there is nothing interrupted to test, so the test is skipped
    // rather than failed.
    if (!QFile::exists(building))
        GTEST_SKIP() << "the restore finished before it could be interrupted";
    // A restore killed before it finished leaves the live database untouched.
    EXPECT_EQ(hash(stock), before);
    // The next start works on the old data and the next restore starts afresh.
    EXPECT_EQ(cli(dir, {QStringLiteral("info")}).exitCode, 0);
    EXPECT_EQ(cli(dir, {QStringLiteral("restore"), big}).exitCode, 0);
    // The complete restore brings all 400000 rows and removes the side file.
    EXPECT_EQ(scalar(stock, "select count(*) from Vykon"), 400000);
    EXPECT_FALSE(QFile::exists(building));
}

TEST(Cli, StockPrintsTheFinalState)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // Seeds unit 1/1/1/1 with locality 1. Document 1 is stamped and document 2 is open
        // (Razitko NULL); both fell assortment 101 at locality 1, 12.345 and 2.
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) "
            "values (1,1,1,1,1,1,'P');"
            "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Razitko) values "
            "(1,1,1,1,1,2024,'2024-03-01 08:00:00'),(1,1,1,1,2,2024,NULL);"
            "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, "
            "ID_Lokalita, Sortiment, Mnozstvi) values (1,1,1,1,1,1,1,111,1,101,12.345),(1,1,1,1,2,1,1,111,1,101,2);"
            // 0.3 felled and skidded away as 0.1 and 0.2: a sum a hair below zero.
            "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, "
            "ID_Lokalita, ID_Lokalita_Cil, Sortiment, Mnozstvi) values (1,1,1,1,1,2,1,111,1,NULL,102,0.3),"
            "(1,1,1,1,1,3,2,121,1,2,102,0.1),(1,1,1,1,1,4,2,121,1,2,102,0.2);"));
    }
    const CliRun confirmed = cli(dir, {QStringLiteral("stock")});
    ASSERT_EQ(confirmed.exitCode, 0) << confirmed.err.toStdString();
    // SkipEmptyParts drops the empty string after the final newline.
    const QStringList lines = confirmed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], QStringLiteral("ID_Podnik\tID_Zavod\tID_Stredisko\tID_Usek\tID_Sklad\tID_Lokalita\tLokalita\t"
                                       "ID_Lokalita_Ext\tLokalita_Ext\tEtaz\tRok\tSortiment\tmnozstvi\tPotvrzeno\t"
                                       "NazevSortimentu\tNazevSkladu"));
    // By default only the stamped document counts: 12.345 prints as 12.35 with Potvrzeno 1. The
    // external-locality and storey columns stay empty.
    EXPECT_TRUE(lines.contains(
        QStringLiteral("1\t1\t1\t1\t0\t1\tP\t\t\t\t2024\t101\t12.35\t1\tSUR.KM.J.SM,JD,DG V KŮŘE\t")))
        << confirmed.out.toStdString();
    // The near-zero sum for assortment 102 must print as 0.00, never with a minus sign.
    EXPECT_TRUE(lines.contains(QStringLiteral("1\t1\t1\t1\t0\t1\tP\t\t\t\t2024\t102\t0.00\t1\tSUR.KM. BOR v kůře\t")))
        << confirmed.out.toStdString();
    EXPECT_FALSE(confirmed.out.contains(QStringLiteral("-0.00"))) << confirmed.out.toStdString();

    // --all adds the open document: 12.345 + 2 = 14.345, printed as 14.35 with Potvrzeno 0.
    const CliRun all = cli(dir, {QStringLiteral("stock"), QStringLiteral("--all")});
    ASSERT_EQ(all.exitCode, 0);
    // The open document's group meets the stamped one first: one row.
    EXPECT_TRUE(all.out.contains(QStringLiteral("\t2024\t101\t14.35\t0\tSUR.KM.J.SM,JD,DG V KŮŘE\t\n")))
        << all.out.toStdString();
    // --all belongs to stock only; given to info it is a usage error.
    EXPECT_EQ(cli(dir, {QStringLiteral("info"), QStringLiteral("--all")}).exitCode, 2);
}

TEST(Cli, CloseYearCarriesTheStockAndEmptiesTheDocuments)
{
    QTemporaryDir dir;
    // demo fills the folder with sample documents.
    ASSERT_EQ(cli(dir, {QStringLiteral("demo")}).exitCode, 0);
    // Reads one value through a read-only connection as text, so counts compare as strings.
    const auto rows = [&](const char* sql) {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"), Database::Mode::ReadOnly);
        return db.scalar(QLatin1String(sql)).toString();
    };
    // Sums section 12, the mnozstvi column, over every stock line after the header. The sum is
    // formatted to two decimals, the same form Stav0's total is printed in below.
    const QString stampedStock = [&] {
        const CliRun stock = cli(dir, {QStringLiteral("stock")});
        double sum = 0;
        for (const QString& line : stock.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1))
            sum += line.section(QLatin1Char('\t'), 12, 12).toDouble();
        return QString::number(sum, 'f', 2);
    }();
    const QString documents = rows("select count(*) from Vykon");
    const QString copy = inDir(dir, "uzaverka.sl3");
    const QStringList closeYear = {QStringLiteral("close-year"), QStringLiteral("--copy"), copy,
                                   QStringLiteral("--year"), QStringLiteral("2031")};

    // Usage errors, exit 2: no --copy, no --year, a year that is no number, and --year on a verb
    // that does not take it.
    for (const QStringList& wrong : {QStringList{QStringLiteral("close-year"), QStringLiteral("--year"), QStringLiteral("2031")},
                                     QStringList{QStringLiteral("close-year"), QStringLiteral("--copy"), copy},
                                     closeYear.mid(0, 4) + QStringList{QStringLiteral("příští")},
                                     QStringList{QStringLiteral("stock"), QStringLiteral("--year"), QStringLiteral("2031")}})
        EXPECT_EQ(cli(dir, wrong).exitCode, 2) << wrong.join(QLatin1Char(' ')).toStdString();

    // The demo's open documents would go without a word: refused unless --yes.
    const CliRun refused = cli(dir, closeYear);
    // Refused with exit 1, not 2, because the request itself is well formed.
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("nepotvrzené doklady"))) << refused.err.toStdString();
    // The refusal leaves the documents and creates no copy.
    EXPECT_EQ(rows("select count(*) from Vykon"), documents);
    EXPECT_FALSE(QFile::exists(copy));

    // With --yes the year closes, and the opening state is rebuilt for 2031.
    const CliRun closed = cli(dir, closeYear + QStringList{QStringLiteral("--yes")});
    ASSERT_EQ(closed.exitCode, 0) << closed.err.toStdString();
    // Both counts are "0", so their concatenation is "00".
    EXPECT_EQ(rows("select count(*) from Vykon") + rows("select count(*) from DodaciList"), QStringLiteral("00"));
    EXPECT_EQ(rows("select group_concat(distinct Rok) from Stav0"), QStringLiteral("2031"));
    // The confirmed stock, carried whole.
    EXPECT_EQ(rows("select printf('%.2f', sum(Mnozstvi)) from Stav0"), stampedStock);
    {
        Database db;
        // The copy taken before closing still holds every document of the closed year.
        db.open(copy, Database::Mode::ReadOnly);
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from Vykon")).toString(), documents);
    }

    // The copy is there now: replaced only with --yes.
    const QByteArray before = hash(copy);
    const CliRun again = cli(dir, closeYear);
    EXPECT_EQ(again.exitCode, 1);
    // The refusal names --yes as the way to replace the existing copy.
    EXPECT_TRUE(again.err.contains(QStringLiteral("--yes"))) << again.err.toStdString();
    EXPECT_EQ(hash(copy), before);

    // The new year must follow the year closed, and be a year at all.
    for (const char* year : {"2031", "2020", "1"}) {
        // 2031 repeats the year just closed, 2020 goes back, and 1 is no year. Each is refused
        // with exit 1, while the copy and Stav0's year stay as they were. Index 4 of closeYear is
        // the value after --year.
        QStringList back = closeYear;
        back[4] = QLatin1String(year);
        const CliRun early = cli(dir, back + QStringList{QStringLiteral("--yes")});
        EXPECT_EQ(early.exitCode, 1) << year;
        EXPECT_TRUE(early.err.contains(QStringLiteral("Roční uzávěrka neproběhla"))) << early.err.toStdString();
        EXPECT_EQ(hash(copy), before) << year;
        EXPECT_EQ(rows("select group_concat(distinct Rok) from Stav0"), QStringLiteral("2031")) << year;
    }
    QStringList next = closeYear;
    next[4] = QStringLiteral("2032");
    // 2032 follows 2031, so it closes with --yes and rewrites the copy.
    EXPECT_EQ(cli(dir, next + QStringList{QStringLiteral("--yes")}).exitCode, 0);
    EXPECT_NE(hash(copy), before);
}

TEST(Cli, DemoFillsAnEmptyDatabaseOnce)
{
    QTemporaryDir dir;
    const CliRun first = cli(dir, {QStringLiteral("demo")});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    // Without --progress nothing at all goes to stderr.
    EXPECT_EQ(first.err, QString()); // no progress unless asked for
    EXPECT_GT(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from Vykon"), 0);
    const CliRun again = cli(dir, {QStringLiteral("demo")});
    // The demo loads only into an empty database, so a second run is refused with a reason.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_FALSE(again.err.isEmpty());
    // An unknown --size value is a usage error.
    EXPECT_EQ(cli(dir, {QStringLiteral("demo"), QStringLiteral("--size"), QStringLiteral("huge")}).exitCode, 2);
    const CliRun stock = cli(dir, {QStringLiteral("stock"), QStringLiteral("--progress")});
    EXPECT_EQ(stock.exitCode, 0);
    // More than ten lines show that the demo left real stock to print.
    EXPECT_GT(stock.out.count(QLatin1Char('\n')), 10);
    // Progress goes to stderr, each percent once, the table alone to stdout.
    EXPECT_TRUE(stock.err.startsWith(QStringLiteral("Přepočet stavu: 0 %\n"))) << stock.err.toStdString();
    EXPECT_TRUE(stock.err.endsWith(QStringLiteral("Přepočet stavu: 100 %\n"))) << stock.err.toStdString();
    EXPECT_FALSE(stock.out.contains(QLatin1Char('%')));
}

TEST(Cli, InvoiceWorkbook)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("demo")}).exitCode, 0);
    // The lowest invoice id the demo created.
    const qlonglong id = scalar(inDir(dir, "Kmenak.sl3"), "select min(ID_Faktura) from Faktura");
    ASSERT_GT(id, 0);
    const QString file = inDir(dir, "faktura.xls");
    const CliRun written = cli(dir, {QStringLiteral("invoice-xls"), QString::number(id), file});
    EXPECT_EQ(written.exitCode, 0) << written.err.toStdString();
    EXPECT_GT(QFileInfo(file).size(), 0);
    // An id that is no number is a usage error, while a numeric id with no invoice is refused with
    // exit 1.
    EXPECT_EQ(cli(dir, {QStringLiteral("invoice-xls"), QStringLiteral("x"), file}).exitCode, 2);
    const CliRun missing = cli(dir, {QStringLiteral("invoice-xls"), QStringLiteral("999999"), file});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("neexistuje"))) << missing.err.toStdString();
}

TEST(Cli, PriceListExportImportAndStartSet)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("cenik.txt"));
    // Export runs without init, writing into the temporary folder.
    CliRun r = cli(dir, {QStringLiteral("price-list"), QStringLiteral("export"), file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray bytes = exported.readAll();
    // The file starts with the UTF-8 byte order mark and a tab-separated header, and its lines end
    // in CRLF.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF" "Kod\tPopis\tRF\t"));
    EXPECT_EQ(bytes.count("\r\n"), 93);

    // A filled list is replaced only with --yes.
    QFile small(file);
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    // A one-row list to import: the header and one line.
    small.write("Kod\tPopis\r\n105\tTest\r\n");
    small.close();
    // The folder's list is not empty, so import refuses without --yes and says so.
    r = cli(dir, {QStringLiteral("price-list"), QStringLiteral("import"), file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--yes"))) << r.err.toStdString();
    r = cli(dir, {QStringLiteral("--yes"), QStringLiteral("price-list"), QStringLiteral("import"), file});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    {
        Database db;
        db.open(QDir(dir.path()).filePath(QStringLiteral("Kmenak.sl3")));
        // group_concat over a single row is that row's code, so 105 alone shows the import
        // replaced the list rather than adding to it.
        EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(Kod) from CenikSortimentu")).toString(),
                  QStringLiteral("105"));
    }
    // start-set with --yes puts back the starting list of 92 rows.
    r = cli(dir, {QStringLiteral("--yes"), QStringLiteral("price-list"), QStringLiteral("start-set")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    Database db;
    db.open(QDir(dir.path()).filePath(QStringLiteral("Kmenak.sl3")));
    EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from CenikSortimentu")).toInt(), 92);

    // No action, import without a file, and start-set with a file are usage errors.
    for (const QStringList& args : {QStringList{QStringLiteral("price-list")},
                                    QStringList{QStringLiteral("price-list"), QStringLiteral("import")},
                                    QStringList{QStringLiteral("price-list"), QStringLiteral("start-set"), file}})
        EXPECT_EQ(cli(dir, args).exitCode, 2) << args.join(QLatin1Char(' ')).toStdString();
}

TEST(Cli, PlanImportPrintsCountsAndRefusesABadFile)
{
    QTemporaryDir dir;
    const QString plan = inDir(dir, "plan.xml");
    QFile good(plan);
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    // One PSK with storey 1 holding two species and an empty storey 2.
    good.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAISLH><LHC LHC_KOD=\"411203\" LHC_NAZ=\"Bečva\">"
               "<ODD ODD=\"12\"><DIL DIL=\"a\"><POR POR=\"1\"><PSK PSK=\"12a1\"><ETZ ETAZ=\"1\">"
               "<DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"120.5\"/><DRV DR_ZKR=\"BK\" DR_ZAS_CEL=\"3\"/></ETZ><ETZ ETAZ=\"2\"/>"
               "</PSK></POR></DIL></ODD></LHC></DATAISLH>");
    good.close();
    CliRun r = cli(dir, {QStringLiteral("plan-import"), plan});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Two storeys and two species are counted, and this XML carries no shapes.
    EXPECT_EQ(r.out, QStringLiteral("Etáže\t2\nDřeviny\t2\nTvary PSK\t0\nOdmítnuté tvary\t0\n"));

    const QString bad = inDir(dir, "bad.xml");
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // ODD on the file's second line holds a word where a number belongs.
    b.write("<DATAISLH><LHC LHC_KOD=\"411203\">\n<ODD ODD=\"dvanáct\"/></LHC></DATAISLH>");
    b.close();
    r = cli(dir, {QStringLiteral("plan-import"), bad});
    EXPECT_EQ(r.exitCode, 1);
    // The message names the element and its line.
    EXPECT_TRUE(r.err.contains(QStringLiteral("<ODD>, řádek 2"))) << r.err.toStdString();
    // Both tables still hold the first plan's rows, so the failed import changed nothing.
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from LhpEtaz"), 2);
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from LhpDrv"), 2);

    // Storey 2 is gone from the next plan, but the opening state names it.
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // An opening-state row points at storey 2 through IdEtaz.
        db.exec(QStringLiteral("insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Mnozstvi, IdEtaz) "
                               "values (1, 1, 1, 1, 5, 2)"));
    }
    QFile next(plan);
    ASSERT_TRUE(next.open(QIODevice::WriteOnly | QIODevice::Truncate));
    next.write("<DATAISLH><LHC LHC_KOD=\"411203\" LHC_NAZ=\"Bečva\"><ODD ODD=\"12\"><DIL DIL=\"a\"><POR POR=\"1\">"
               "<PSK PSK=\"12a1\"><ETZ ETAZ=\"1\"/></PSK></POR></DIL></ODD></LHC></DATAISLH>");
    next.close();
    r = cli(dir, {QStringLiteral("plan-import"), plan});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The storey outside the plan is listed, and the new plan brings one storey and no species.
    EXPECT_EQ(r.out, QStringLiteral("Etáže\t1\nDřeviny\t0\nTvary PSK\t0\nOdmítnuté tvary\t0\n"
                                    "Etáž mimo plán\tetáž 2 (LHC 411203, 12a12, porostní skupina 12a1)\n"));
    // LhpEtaz still counts two rows after a plan with only one storey.
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from LhpEtaz"), 2);

    // plan-import without a file is a usage error.
    EXPECT_EQ(cli(dir, {QStringLiteral("plan-import")}).exitCode, 2);
}

TEST(Cli, ProductionDocumentSaveConfirmCorrectShow)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // Unit 2/3/4 with locality 1, which the JSON below names in "unit" and ID_Lokalita.
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,2);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,2,3);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,2,3,4);"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) "
            "values (1,2,3,4,1,1,'P');"));
    }
    // Each call overwrites the named file in the folder and returns its path.
    const auto write = [&](const char* name, const char* json) { return writeInDir(dir, name, json); };
    // Every row of a query as its cells joined by '|', for whole-table comparisons.
    const auto rows = [&](const char* sql) {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        QStringList out;
        Statement st = db.prepare(QLatin1String(sql));
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells.append(st.value(i).toString());
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    };

    const QString good = write("good.json", R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 4},
        "records": [{"Zaznam": 1, "PopisCinnosti": "těžba", "DruhPohybu": 1, "Vykon": 111, "Podvykon": 1110101,
                     "ID_Lokalita": 1, "Sortiment": 101, "Mnozstvi": 12.35, "MnozstviPrm": 18}]})");
    // save with --confirm writes and stamps the document, then prints its full number: the unit
    // followed by document number 1.
    CliRun r = cli(dir, {QStringLiteral("production"), QStringLiteral("save"), good, QStringLiteral("--confirm")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2/3/4/1\n"));
    // Razitko is not null evaluates to 1 for the stamped document.
    EXPECT_EQ(rows("select ID_Doklad, Rok, Mesic, Razitko is not null from VyrobniList"),
              QStringList{QStringLiteral("1|2026|4|1")});

    // Bad documents change no document and say what is wrong.
    const auto documents = [&] {
        // A snapshot of both document tables, which each bad save below must leave equal.
        return rows("select * from VyrobniList") + rows("select * from Vykon");
    };
    const QStringList before = documents();
    struct Bad {
        const char* json;
        const char* message;
        // Set only where the error arises from confirming.
        bool confirm = false;
    };
    // Covers wrong JSON types per field, control characters in text, malformed JSON with its line
    // and column, and an empty file. It also covers a missing month when confirming, a missing
    // assortment, month 13, an unknown column, an unknown unit, the already stamped document 1, no
    // records, and a top level that is not an object.
    const Bad bad[] = {
        {R"({"unit": "2/3/4", "records": [{"Zaznam": 1, "Sortiment": 101, "Mnozstvi": "dvanáct"}]})",
         "Záznam 1: „Mnozstvi“ je text „dvanáct“; patří sem číslo."},
        {R"({"unit": "2/3/4", "records": [{"Zaznam": 1, "Sortiment": 101, "Mnozstvi": true}]})",
         "Záznam 1: „Mnozstvi“ je logická hodnota true; patří sem číslo."},
        {R"({"unit": "2/3/4", "records": [{"Zaznam": 1, "Sortiment": [101]}]})",
         "Záznam 1: „Sortiment“ je seznam nebo objekt; patří sem celé číslo."},
        {R"({"unit": "2/3/4", "header": {"Rok": false}})", "Hlavička dokladu: „Rok“ je logická hodnota false"},
        {"{\"unit\": \"2/3/4\", \"records\": [{\"Zaznam\": 1, \"Sortiment\": 101, \"PopisCinnosti\": \"těžba\\tsmrk\"}]}",
         "Záznam 1: sloupec 98 (Popis) obsahuje řídicí znak"},
        {"{\"unit\": \"2/3/4\", \"records\": [{\"Zaznam\": 1, \"Sortiment\": 101, \"PopisCinnosti\": \"a\\nb\"}]}",
         "Záznam 1: sloupec 98 (Popis) obsahuje řídicí znak"},
        {"{\"unit\": \"2/3/4\", \"records\": [{\"Zaznam\": 1, \"Sortiment\": 101, \"PopisCinnosti\": \"a\\u0007\"}]}",
         "Záznam 1: sloupec 98 (Popis) obsahuje řídicí znak"},
        {"{\n  \"unit\": \"2/3/4\",\n  \"records\": [{\"Zaznam\": 1, \"Mnozstvi\": 12,5}]\n}",
         "není platný JSON, na řádku 3, ve sloupci 45: objekt není uzavřen"},
        {"{\"unit\": \"2/3/4\", \"records\": [{\"Zaznam\": 1 \"Sortiment\": 101}]}",
         "není platný JSON, na řádku 1, ve sloupci 45: objekt není uzavřen, chybí „}“ nebo čárka (unterminated object)"},
        {"{\"unit\": \"2/3/4\"} x", "není platný JSON, na řádku 1, ve sloupci 19: za koncem dokumentu následuje"},
        {" \n", "je prázdný; doklad je objekt JSON"},
        {R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 0},
             "records": [{"Zaznam": 1, "Sortiment": 101, "Mnozstvi": 3}]})",
         "Doklad nelze potvrdit, chybí rok nebo měsíc; nic se nezapsalo.", true},
        {R"({"unit": "2/3/4", "records": [{"Zaznam": 1, "Mnozstvi": 3}]})", "Záznam 1: chybí sortiment (sloupec 71)."},
        {R"({"unit": "2/3/4", "header": {"Mesic": 13}, "records": [{"Zaznam": 1, "Sortiment": 101, "Mnozstvi": 3}]})",
         "Měsíc 13 není platný měsíc (1 až 12)."},
        {R"({"unit": "2/3/4", "records": [{"Zaznam": 1, "Sortiment": 1, "Barva": 3}]})",
         "Záznam 1: neznámý sloupec „Barva“."},
        {R"({"unit": "2/3/9"})", "Úsek 2/3/9 v databázi není."},
        {R"({"unit": "2/3/4", "number": 1, "records": [{"Zaznam": 1, "Sortiment": 101, "Mnozstvi": 3}]})",
         "Formulář je pro úpravy uzamčen"},
        {R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 4}})", "nemá žádné záznamy („records“)"},
        {R"([1, 2])", "neobsahuje doklad: celý soubor musí být jeden objekt JSON"},
    };
    // Each case is written to bad.json in turn and saved; --confirm is added only where the case
    // asks for it.
    for (const Bad& b : bad) {
        QStringList args{QStringLiteral("production"), QStringLiteral("save"), write("bad.json", b.json)};
        if (b.confirm)
            args.append(QStringLiteral("--confirm"));
        r = cli(dir, args);
        EXPECT_EQ(r.exitCode, 1) << b.json;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.message))) << r.err.toStdString();
        // No message may carry English text such as "occurred".
        EXPECT_FALSE(r.err.contains(QStringLiteral("occurred"))) << r.err.toStdString();
        EXPECT_EQ(documents(), before) << b.json;
    }
    {
        // A document file is read only up to its bound.
        QFile big(inDir(dir, "big.json"));
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        // 4 MiB of spaces in front of a small valid object, so the file is refused by its size
        // alone, not its content.
        big.write(QByteArray(4 * 1024 * 1024, ' ') + R"({"unit": "2/3/4"})");
        big.close();
        r = cli(dir, {QStringLiteral("production"), QStringLiteral("save"), big.fileName()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("je větší než 4 MiB"))) << r.err.toStdString();
        EXPECT_EQ(documents(), before);
    }

    // Correcting the stamped document prints three numbers: the original, its reversal and a new
    // open copy.
    r = cli(dir, {QStringLiteral("production"), QStringLiteral("correct"), QStringLiteral("2/3/4/1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2/3/4/1\n2/3/4/2\n2/3/4/3\n"));
    // Oprava is -1 on the original, 1 on the stamped reversal holding −12.35, and 0 on the open
    // copy holding 12.35 again.
    EXPECT_EQ(rows("select ID_Doklad, Oprava, Razitko is not null, (select sum(Mnozstvi) from Vykon v "
                   "where v.ID_Doklad=d.ID_Doklad) from VyrobniList d order by ID_Doklad"),
              (QStringList{QStringLiteral("1|-1|1|12.35"), QStringLiteral("2|1|1|-12.35"), QStringLiteral("3|0|0|12.35")}));
    // The reversal itself cannot be corrected.
    EXPECT_EQ(cli(dir, {QStringLiteral("production"), QStringLiteral("correct"), QStringLiteral("2/3/4/2")}).exitCode, 1);

    r = cli(dir, {QStringLiteral("production"), QStringLiteral("show"), QStringLiteral("2/3/4/2")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // show prints the form with CRLF line ends and a decimal comma.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("511\tVýrobní doklad\r\n"))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t-12,35\t18\t101\r\n"))) << r.out.toStdString();
    // An incomplete document number is refused with exit 1, not treated as a usage error.
    EXPECT_EQ(cli(dir, {QStringLiteral("production"), QStringLiteral("show"), QStringLiteral("2/3")}).exitCode, 1);
    // --confirm belongs to save only.
    EXPECT_EQ(cli(dir, {QStringLiteral("stock"), QStringLiteral("--confirm")}).exitCode, 2);
}

// A file that forgot its records must not empty the open document of its
// number; a document without records is written when it is said.
TEST(Cli, ProductionSaveWithoutRecordsOnlyWithEmpty)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,2);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,2,3);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,2,3,4);"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) "
            "values (1,2,3,4,1,1,'P');"));
    }
    // Writes json to doc.json and runs production save on it with any extra options.
    const auto save = [&](const char* json, const QStringList& options = {}) {
        return cli(dir, QStringList{QStringLiteral("production"), QStringLiteral("save"), writeInDir(dir, "doc.json", json)}
                            + options);
    };
    // Records of document 5, the number the JSON gives.
    const auto records = [&] { return scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from Vykon where ID_Doklad=5"); };
    CliRun r = save(R"({"unit": "2/3/4", "number": 5, "header": {"Rok": 2026, "Mesic": 4},
        "records": [{"Zaznam": 1, "DruhPohybu": 1, "Vykon": 111, "Podvykon": 1110101, "ID_Lokalita": 1,
                     "Sortiment": 101, "Mnozstvi": 12.35}]})");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_EQ(records(), 1);

    // A header without records and an explicit empty list are both refused without --empty.
    for (const char* json : {R"({"unit": "2/3/4", "number": 5, "header": {"Davka": 7}})",
                             R"({"unit": "2/3/4", "number": 5, "records": []})"}) {
        r = save(json);
        EXPECT_EQ(r.exitCode, 1) << json;
        EXPECT_TRUE(r.err.contains(QStringLiteral("se zapíše jen s volbou --empty"))) << r.err.toStdString();
        EXPECT_EQ(records(), 1) << json;
        // Davka keeps its stored value, so the refused header was not written either.
        EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select Davka from VyrobniList where ID_Doklad=5"), 5) << json;
    }
    // --empty is taken only by save; show and note accept treat it as a usage error.
    EXPECT_EQ(cli(dir, {QStringLiteral("production"), QStringLiteral("show"), QStringLiteral("2/3/4/5"),
                        QStringLiteral("--empty")})
                  .exitCode,
              2);
    EXPECT_EQ(cli(dir, {QStringLiteral("note"), QStringLiteral("accept"), QStringLiteral("2/3/4/5"), QStringLiteral("--id"),
                        QStringLiteral("1"), QStringLiteral("--accepted"), QStringLiteral("1"), QStringLiteral("--empty")})
                  .exitCode,
              2);

    // With --empty the same header is written: the record goes and Davka becomes 7.
    r = save(R"({"unit": "2/3/4", "number": 5, "header": {"Davka": 7}})", {QStringLiteral("--empty")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select Davka from VyrobniList where ID_Doklad=5"), 7);
}

TEST(Cli, SaveThatFailsAfterItsCommitExitsZeroWithTheWarning)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        // The stock rebuild fails once a stamped document exists, as on a
        // disk that fills up during the save.
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,2);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,2,3);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,2,3,4);"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) "
            "values (1,2,3,4,1,1,'P'),(1,2,3,4,2,2,'OM');"
            "insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila');"
            "create trigger full before insert on Stav when exists (select 1 from VyrobniList where Razitko is not null) "
            "or exists (select 1 from DodaciList where Razitko is not null) begin select raise(abort, 'plný disk'); end;"));
    }
    const auto write = [&](const char* json) { return writeInDir(dir, "doc.json", json); };
    CliRun r = cli(dir, {QStringLiteral("production"), QStringLiteral("save"),
                         write(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 4},
                                   "records": [{"Zaznam": 1, "DruhPohybu": 1, "Vykon": 111, "Podvykon": 1110101,
                                                "ID_Lokalita": 1, "Sortiment": 101, "Mnozstvi": 12.35}]})"),
                         QStringLiteral("--confirm")});
    // Exit 0, because the document is already committed when the rebuild fails; the failure only
    // adds a warning.
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2/3/4/1\n"));
    // The warning first says what was written and that it must not be saved again, then reports
    // the rebuild failure.
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("Výrobní doklad 2/3/4/1 je zapsán a potvrzen; znovu ho nezapisujte.\n"
                                                "Potom se nepodařilo přepočítat stav zásob: ")))
        << r.err.toStdString();
    // The stamped document exists despite the warning.
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from VyrobniList where Razitko is not null"), 1);

    // A delivery note meets the same failing rebuild and is treated the same way.
    r = cli(dir, {QStringLiteral("note"), QStringLiteral("save"),
                  write(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5, "Dodavatel_ID_Sklad": 2,
                            "Odberatel_ID_Sklad": 45678901},
                            "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 4}]})"),
                  QStringLiteral("--confirm")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2/3/4/1\n"));
    EXPECT_TRUE(r.err.contains(QStringLiteral("Dodací list 2/3/4/1 je zapsán a potvrzen; znovu ho nezapisujte.")))
        << r.err.toStdString();
    // The note was stored once.
    EXPECT_EQ(scalar(inDir(dir, "Kmenak.sl3"), "select count(*) from DodaciList"), 1);
}

TEST(Cli, DeliveryNoteSaveCorrectShow)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // Three warehouses and external locality 5 belonging to 23456789, for the purchase cases
        // below.
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,2);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,2,3);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,2,3,4);"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) "
            "values (1,2,3,4,2,2,'OM');"
            "insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila'),(23456789,'Kolář'),(34567890,'Jiný');"
            "insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5,23456789,1,'P');"));
    }
    const auto write = [&](const char* json) { return writeInDir(dir, "note.json", json); };
    const auto rows = [&](const char* sql) {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        QStringList out;
        Statement st = db.prepare(QLatin1String(sql));
        while (st.step()) {
            QStringList cells;
            for (int i = 0; i < st.columnCount(); ++i)
                cells.append(st.value(i).toString());
            out.append(cells.join(QLatin1Char('|')));
        }
        return out;
    };

    // A confirmed note of two lines from the unit's landing to warehouse 45678901.
    CliRun r = cli(dir, {QStringLiteral("note"), QStringLiteral("save"),
                         write(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5, "Dodavatel_ID_Sklad": 2,
                                   "Odberatel_ID_Sklad": 45678901},
                                   "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 12.35, "CenaF": 1500},
                                             {"ID_Dodavka": 2, "Sortiment": 102, "Mnozstvi": 4}]})"),
                         QStringLiteral("--confirm")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("2/3/4/1\n"));
    // Nothing lay on the landing: the note stands, the notice goes to stderr.
    EXPECT_EQ(r.err, QStringLiteral("Na odvozním místě OM 2 je po uložení záporný stav sortimentu 101: −12,35 m3.\n"
                                    "Na odvozním místě OM 2 je po uložení záporný stav sortimentu 102: −4,00 m3.\n"));
    // DruhPohybu, Vykon and DPH were not in the JSON, so these values come from the program's
    // defaults for a new note.
    EXPECT_EQ(rows("select ID_Doklad, DruhPohybu, Vykon, Dodavatel_ID_Sklad, Odberatel_ID_Sklad, DPH, "
                   "Razitko is not null from DodaciList"),
              QStringList{QStringLiteral("1|3|131|2|45678901|1|1")});

    // A snapshot of the note tables to compare after each bad save.
    const auto documents = [&] { return rows("select * from DodaciList") + rows("select * from Dodavka"); };
    const QStringList before = documents();
    struct Bad {
        const char* json;
        const char* message;
        bool confirm = false;
    };
    const Bad bad[] = {
        {R"({"unit": "2/3/4", "lines": [{"ID_Dodavka": 1, "Mnozstvi": 3, "CenaF": "drahé"}]})",
         "Řádek 1: „CenaF“ je text „drahé“; patří sem číslo."},
        {R"({"unit": "2/3/4", "header": {"Odberatel_ID_Sklad": 11111111}, "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 3}]})", "Odběratel 11111111 (sloupec 15) v databázi není."},
        // A new note starts from the section's locality, which a purchase
        // does not take as its external locality.
        {R"({"unit": "2/3/4", "header": {"DruhPohybu": 10, "Vykon": 142}, "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 3}]})",
         "Nákup nemá dodavatele"},
        {R"({"unit": "2/3/4", "header": {"DruhPohybu": 10, "Vykon": 142, "ID_ExterniSklad": 5,
             "Dodavatel_ID_Sklad": 34567890}, "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 3}]})",
         "Lokalita externího dodavatele 5 nepatří dodavateli 34567890."},
        {R"({"unit": "2/3/4", "number": 1, "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 3}]})", "Formulář je pro úpravy uzamčen"},
        // A forgotten "lines" would empty an open note of that number.
        {R"({"unit": "2/3/4", "header": {"Odberatel_ID_Sklad": 45678901}})", "se zapíše jen s volbou --empty"},
        {R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 0, "Odberatel_ID_Sklad": 45678901},
             "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 3}]})",
         "Doklad nelze potvrdit, chybí rok nebo měsíc; nic se nezapsalo.", true},
        {R"({"unit": "2/3/4", "header": {"DPH": true}, "lines": [{"ID_Dodavka": 1, "Mnozstvi": true}]})",
         "Řádek 1: „Mnozstvi“ je logická hodnota true; patří sem číslo."},
    };
    // Each bad note exits 1 with its message and leaves both tables as they were.
    for (const Bad& b : bad) {
        QStringList args{QStringLiteral("note"), QStringLiteral("save"), write(b.json)};
        if (b.confirm)
            args.append(QStringLiteral("--confirm"));
        r = cli(dir, args);
        EXPECT_EQ(r.exitCode, 1) << b.json;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(b.message))) << r.err.toStdString();
        EXPECT_EQ(documents(), before) << b.json;
    }

    // A purchase from its supplier's own external locality saves, unconfirmed, as document 2.
    r = cli(dir, {QStringLiteral("note"), QStringLiteral("save"),
                  write(R"({"unit": "2/3/4", "header": {"DruhPohybu": 10, "Vykon": 142, "ID_ExterniSklad": 5,
                            "Dodavatel_ID_Sklad": 23456789, "Odberatel_ID_Sklad": 45678901},
                            "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 2}]})")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // The stored note has no Dodavatel_ID_Sklad but keeps ID_ExterniSklad 5.
    EXPECT_EQ(rows("select ID_Doklad, Dodavatel_ID_Sklad is null, ID_ExterniSklad from DodaciList where ID_Doklad=2"),
              QStringList{QStringLiteral("2|1|5")});
    // Rewrites note 2 without lines, with the given options.
    const auto emptied = [&](const QStringList& options) {
        return cli(dir, QStringList{QStringLiteral("note"), QStringLiteral("save"),
                                    write(R"({"unit": "2/3/4", "number": 2, "header": {"DruhPohybu": 10, "Vykon": 142,
                                              "ID_ExterniSklad": 5, "Dodavatel_ID_Sklad": 23456789}})")}
                            + options);
    };
    // Without --empty the lineless note is refused, and its one line stays.
    r = emptied({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("se zapíše jen s volbou --empty"))) << r.err.toStdString();
    EXPECT_EQ(rows("select count(*) from Dodavka where ID_Doklad=2"), QStringList{QStringLiteral("1")});
    // With --empty the line is removed.
    r = emptied({QStringLiteral("--empty")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(rows("select count(*) from Dodavka where ID_Doklad=2"), QStringList{QStringLiteral("0")});

    r = cli(dir, {QStringLiteral("note"), QStringLiteral("correct"), QStringLiteral("2/3/4/1")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Numbers 1, 3 and 4: number 2 is the purchase, so the reversal and the new copy take 3 and 4.
    EXPECT_EQ(r.out, QStringLiteral("2/3/4/1\n2/3/4/3\n2/3/4/4\n"));
    r = cli(dir, {QStringLiteral("note"), QStringLiteral("show"), QStringLiteral("2/3/4/3")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("44\tDODACÍ A VÝKUPNÍ LÍSTEK\r\n"))) << r.out.toStdString();
    // The reversal shows the first line's quantity negated, with a decimal comma.
    EXPECT_TRUE(r.out.contains(QStringLiteral("\t101\t-12,35\t"))) << r.out.toStdString();
    // A document number that does not exist is refused with exit 1.
    EXPECT_EQ(cli(dir, {QStringLiteral("note"), QStringLiteral("show"), QStringLiteral("2/3/4/9")}).exitCode, 1);
}

TEST(Cli, DeliveryNoteAcceptance)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,2);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,2,3);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,2,3,4);"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) "
            "values (1,2,3,4,2,2,'OM');"
            "insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila');"));
    }
    QFile f(inDir(dir, "note.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A note of two lines: 10 of assortment 101 and 5 of 102.
    f.write(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5, "Odberatel_ID_Sklad": 45678901},
                "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 10},
                          {"ID_Dodavka": 2, "Sortiment": 102, "Mnozstvi": 5}]})");
    f.close();
    ASSERT_EQ(cli(dir, {QStringLiteral("note"), QStringLiteral("save"), inDir(dir, "note.json"), QStringLiteral("--confirm")})
                  .exitCode,
              0);
    const QStringList accept = {QStringLiteral("note"), QStringLiteral("accept"), QStringLiteral("2/3/4/1"),
                                QStringLiteral("--id"), QStringLiteral("1")};
    // Accepted quantities come per line, comma-separated. The second one, x, is refused and named
    // by its position.
    CliRun r = cli(dir, accept + QStringList{QStringLiteral("--accepted"), QStringLiteral("9.8,x")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Přijaté množství na řádku 2 („x“) není nezáporné číslo."))) << r.err.toStdString();
    // --accepted is required; without it the run is a usage error.
    EXPECT_EQ(cli(dir, accept).exitCode, 2);
    r = cli(dir, accept + QStringList{QStringLiteral("--accepted"), QStringLiteral("9.8,5")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Acceptance prints three document numbers.
    EXPECT_EQ(r.out, QStringLiteral("2/3/4/1\n2/3/4/2\n2/3/4/3\n"));
    Database db;
    db.open(inDir(dir, "Kmenak.sl3"));
    // Document 3 holds the accepted quantities 9.8 and 5.0, both with Pohyb 7.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(Mnozstvi || '/' || Pohyb) from Dodavka where ID_Doklad=3"))
                  .toString(),
              QStringLiteral("9.8/7,5.0/7"));
}

TEST(Cli, InvoicesListsTotalsRoundedPerLine)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // One invoice with one note of two lines, each 1.005 of an assortment priced 1 with 21 %
        // VAT.
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);"
            "insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila');"
            "delete from CenikSortimentu;"
            "insert into CenikSortimentu (Kod, Popis, CenaF, DPH) values (102,'Štěpka',1,21);"
            "insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Odberatel, Vystaveno, Splatnost) values "
            "(1,1,2024001,45678901,'2024-06-30','2024-07-14');"
            "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, DruhPohybu, DPH, "
            "ID_Faktura) values (1,1,1,1,1,3,1,1);"
            "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, "
            "Mnozstvi) values (1,1,1,1,1,1,102,1.005),(1,1,1,1,1,2,102,1.005);"));
    }
    const CliRun r = cli(dir, {QStringLiteral("invoices")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Each line rounds 1.005 to 1.01, so the base is 2.02; rounding the 2.01 sum once would give
    // 2.01. VAT of 21 % on 2.02 is 0.4242, printed 0.42, for a total of 2.44, and dates print as
    // d.M.yyyy.
    EXPECT_EQ(r.out, QStringLiteral("Cislo\tOdberatel\tVystaveno\tSplatnost\tBezDPH\tDPH\tCelkem\n"
                                    "2024001\t45678901\t30.6.2024\t14.7.2024\t2.02\t0.42\t2.44\n"));
}

TEST(Cli, Les101PrintsTheIndicatorsAndWritesTheWorkbook)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    // On a fresh folder every indicator is zero.
    CliRun r = cli(dir, {QStringLiteral("les101"), QStringLiteral("--xls"), inDir(dir, "Les1-01.xls")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header plus 15 indicators.
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], QStringLiteral("Ukazatel\tMnožství"));
    EXPECT_EQ(lines[1], QStringLiteral("Prodej dřeva celkem\t0.00"));
    EXPECT_EQ(lines[15], QStringLiteral("Realizace dříví\t0.00"));
    EXPECT_GT(QFileInfo(inDir(dir, "Les1-01.xls")).size(), 0);

    // A target inside a folder that does not exist fails with exit 1.
    r = cli(dir, {QStringLiteral("les101"), QStringLiteral("--xls"), inDir(dir, "chybi/Les1-01.xls")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // --xls belongs to les101 only.
    EXPECT_EQ(cli(dir, {QStringLiteral("info"), QStringLiteral("--xls"), QStringLiteral("x.xls")}).exitCode, 2);
}

TEST(Cli, EudrWritesTheInvoicesPlotsAndRefusesWhatIsMissing)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    {
        // A stand, skidding to a landing, the sale from it on invoice 1.
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // Locality 1 belongs to plan storey 10 (PSK 12a1), and locality 2 to no storey. Each
        // movement and the delivery carry 9 of assortment 101.
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);"
            "insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila');"
            "insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '1');"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz) "
            "values (1,1,1,1,1,1,10), (1,1,1,1,2,2,NULL);"
            "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic) "
            "values (1,1,1,1,1,2024,3);"
            "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, "
            "ID_Lokalita, ID_Lokalita_Cil, Drevina, Mnozstvi, Sortiment) values (1,1,1,1,1,1,1,1,NULL,1,9,101),"
            "(1,1,1,1,1,2,2,1,2,1,9,101);"
            "insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Odberatel) values (1,1,2024001,45678901);"
            "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, "
            "Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, ID_Faktura) values (1,1,1,1,1,2,45678901,2024,4,3,1);"
            "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, "
            "Mnozstvi) values (1,1,1,1,1,1,101,9);"));
    }
    const QString file = inDir(dir, "eudr.geojson");
    // With no map database yet, the export is refused, asks for an import, and writes no file.
    CliRun r = cli(dir, {QStringLiteral("eudr"), QStringLiteral("--invoice"), QStringLiteral("1"), file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Naimportujte"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(file));
    {
        Database map;
        // Creates the map database with empty plot tables.
        map.open(inDir(dir, "KmenakMapa.sl3"), Database::Mode::ReadWriteCreate);
        createPlotTables(map);
    }
    // The tables exist but hold no shape for the stand, which the refusal names.
    r = cli(dir, {QStringLiteral("eudr"), QStringLiteral("--note"), QStringLiteral("1/1/1/1"), file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("PSK 12a1 nemá v mapě tvar"))) << r.err.toStdString();
    {
        Database map;
        map.open(inDir(dir, "KmenakMapa.sl3"));
        // A closed polygon for PSK 12a1 gives the stand its shape.
        map.exec(QStringLiteral("insert into PlochaPSK values (411203, 12, 'a', '1', '12a1', '{\"type\":\"Polygon\","
                                "\"coordinates\":[[[18.3,49.4],[18.31,49.4],[18.31,49.41],[18.3,49.41],[18.3,49.4]]]}', "
                                "80.5, 80.0)"));
    }
    r = cli(dir, {QStringLiteral("eudr"), QStringLiteral("--invoice"), QStringLiteral("1"), file});
    // The export now succeeds, writes a summary file beside the GeoJSON and names it on stdout.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(inDir(dir, "eudr.souhrn.json")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("eudr.souhrn.json"))) << r.out.toStdString();
    {
        QFile geo(file);
        ASSERT_TRUE(geo.open(QIODevice::ReadOnly));
        // The production place is spelled out from the plan's levels down to the PSK.
        EXPECT_TRUE(QString::fromUtf8(geo.readAll())
                        .contains(QStringLiteral("\"ProductionPlace\":\"LHC 411203 Rožnov, oddělení 12, dílec a, "
                                                 "porost 1, PSK 12a1\"")));
    }

    // A note of an assortment the year never brought to its place: refused,
    // naming both, and the files stay as they were.
    {
        Database db;
        db.open(inDir(dir, "Kmenak.sl3"));
        // Note 2 delivers 3 of assortment 102, which no production document brought to the
        // landing.
        db.exec(QStringLiteral(
            "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, "
            "Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu) values (1,1,1,1,2,2,45678901,2024,5,3);"
            "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, "
            "Mnozstvi) values (1,1,1,1,2,1,102,3);"));
    }
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    // The exported bytes, kept to show that the refused export leaves the file alone.
    const QByteArray exported = before.readAll();
    before.close();
    r = cli(dir, {QStringLiteral("eudr"), QStringLiteral("--note"), QStringLiteral("1/1/1/2"), file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("lokalita 1/1/1/2, sortiment 102: do 5/2024 odtud odešlo 3,00 m3")))
        << r.err.toStdString();
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    EXPECT_EQ(before.readAll(), exported);

    // Usage errors: no source, an incomplete note number, an invoice that is no number, both
    // sources, no output file, and --invoice on another verb.
    for (const QStringList& wrong :
         {QStringList{QStringLiteral("eudr"), file},
          QStringList{QStringLiteral("eudr"), QStringLiteral("--note"), QStringLiteral("1/1/1"), file},
          QStringList{QStringLiteral("eudr"), QStringLiteral("--invoice"), QStringLiteral("x"), file},
          QStringList{QStringLiteral("eudr"), QStringLiteral("--invoice"), QStringLiteral("1"), QStringLiteral("--note"),
                      QStringLiteral("1/1/1/1"), file},
          QStringList{QStringLiteral("eudr"), QStringLiteral("--invoice"), QStringLiteral("1")},
          QStringList{QStringLiteral("stock"), QStringLiteral("--invoice"), QStringLiteral("1")}})
        EXPECT_EQ(cli(dir, wrong).exitCode, 2) << wrong.join(u' ').toStdString();
}

// Every verb that writes a file the user names refuses the live database
// (by name, in another case, through a link): exit 1, a Czech reason, the
// ledger byte for byte as it was and the next start working.
TEST(Cli, NoVerbWritesOverTheLedger)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("demo")}).exitCode, 0);
    const QString stock = inDir(dir, "Kmenak.sl3");
    // A link to the live database under a workbook's name.
    ASSERT_TRUE(QFile::link(stock, inDir(dir, "odkaz.xls")));
    const QByteArray before = hash(stock);
    // Three ways to name the live database: its path, its journal's name in another letter case,
    // and the link.
    for (const QString& target : {stock, inDir(dir, "KMENAK.SL3-journal"), inDir(dir, "odkaz.xls")})
        for (const QStringList& verb :
             {QStringList{QStringLiteral("les101"), QStringLiteral("--xls"), target},
              QStringList{QStringLiteral("invoice-xls"), QStringLiteral("1"), target},
              QStringList{QStringLiteral("price-list"), QStringLiteral("export"), target},
              QStringList{QStringLiteral("backup"), target, QStringLiteral("--force")}}) {
            // Each verb must refuse with exit 1 and a reason, and leave the ledger's hash as it
            // was.
            const CliRun r = cli(dir, verb);
            const std::string what = verb.join(u' ').toStdString();
            EXPECT_EQ(r.exitCode, 1) << what;
            EXPECT_TRUE(r.err.contains(QStringLiteral("nelze zapisovat"))) << what << ": " << r.err.toStdString();
            EXPECT_EQ(hash(stock), before) << what;
        }
    // The database still opens and gives its stock afterwards.
    EXPECT_EQ(cli(dir, {QStringLiteral("stock")}).exitCode, 0);
}

// A lock file no program holds, empty or garbage, is taken over.
TEST(Cli, ALeftoverLockFileIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_EQ(cli(dir, {QStringLiteral("init")}).exitCode, 0);
    // First an empty lock file, then one of bytes that are no valid content; both times stock must
    // run.
    for (const QByteArray& content : {QByteArray(), QByteArray("\xff\xfe garbage")}) {
        QFile lock(inDir(dir, "kmenak.lock"));
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
        lock.write(content);
        lock.close();
        // No process holds the lock, so the file alone must not block the verb.
        const CliRun r = cli(dir, {QStringLiteral("stock")});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
}
