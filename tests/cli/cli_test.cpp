#include "data/databasefiles.h"
#include "data/sqlite.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace kmenak;

namespace {

struct CliRun {
    int exitCode = -1;
    QString out;
    QString err;
};

CliRun cli(const QTemporaryDir& dir, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(KMENAK_CLI),
            QStringList{QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--work-dir"), dir.path()} + args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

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
    const CliRun r = cli(dir, {QStringLiteral("init")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const char* name : {"Kmenak.sl3", "KmenakCis.sl3", "Zalohy", "Faktury", "Stavy"})
        EXPECT_TRUE(QDir(dir.path()).exists(QLatin1String(name))) << name;
}

TEST(Cli, InfoPrintsVersionAndRowCounts)
{
    QTemporaryDir dir;
    const CliRun r = cli(dir, {QStringLiteral("info")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'));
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
    writeStockTemplate(stock);
    {
        Database db;
        db.open(stock);
        db.exec(QStringLiteral("update DBVerze set DBVerze=15"));
    }
    const QByteArray before = hash(stock);
    const CliRun r = cli(dir, {QStringLiteral("info")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Zastaralá verze databáze."))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("upgrade --copy"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(hash(stock), before);
}
