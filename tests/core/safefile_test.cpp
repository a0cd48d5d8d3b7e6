#include "app/services.h"
#include "base/error.h"
#include "base/safefile.h"
#include "data/databasefiles.h"
#include "eudr/eudrexport.h"
#include "eudr/plotmap.h"
#include "invoicing/fakturaexcel.h"
#include "master/pricelist.h"
#include "reports/les101excel.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>

#include <sys/stat.h>

using namespace kmenak;
using kmenak::test::Folders;
using kmenak::test::Started;
using kmenak::test::fileHash;

namespace {

// What is in a folder tree: every name with its kind, and the bytes of
// regular files (a pipe is never opened).
std::map<QString, QByteArray> snapshot(const QString& root)
{
    std::map<QString, QByteArray> entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString name = QDir(root).relativeFilePath(info.filePath());
        if (info.isSymLink())
            entries[name] = "link to " + info.symLinkTarget().toUtf8();
        else if (info.isDir())
            entries[name] = "folder";
        else if (info.isFile())
            entries[name] = fileHash(info.filePath());
        else
            entries[name] = "other";
    }
    return entries;
}

// A ledger with an invoice, the map and a file of each kind the program
// keeps in its data folder.
struct Ledger {
    Folders folders;
    AppPaths paths = folders.paths();
    std::unique_ptr<Started> started;

    Ledger()
    {
        writeStockTemplate(paths.stockDatabase());
        test::seed(paths.stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
        {
            Database map;
            map.open(paths.mapDatabase(), Database::Mode::ReadWriteCreate);
            createPlotTables(map);
        }
        for (const char* name : {"kmenak.lock", "kmenak.ini", "Kmenak.sl3.obnova", "Kmenak.sl3.Ab12Cd.tmp"}) {
            QFile f(data(name));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(name);
        }
        started = std::make_unique<Started>(paths);
        EXPECT_TRUE(started->working());
    }
    QString data(const char* name) const { return QDir(paths.dataDir).filePath(QLatin1String(name)); }
    QString work(const char* name) const { return QDir(paths.workDir).filePath(QLatin1String(name)); }
    Database& db() const { return started->global->FDConnectionKmenak; }
};

struct Writer {
    const char* name;
    // The message of the refusal, empty when the file was written.
    std::function<QString(Ledger&, const QString& target)> write;
};

QString messageOf(const std::function<void()>& write)
{
    try {
        write();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// Every writer of a file the user names, through the calls the programs'
// buttons and verbs make.
const QList<Writer>& writers()
{
    static const QList<Writer> list{
        {"Les 1-01",
         [](Ledger&, const QString& target) {
             return messageOf([&] { Les101Excel(QList<double>(kLes101Indicators, 1.0), target); });
         }},
        {"invoice workbook",
         [](Ledger& l, const QString& target) {
             return messageOf([&] { FakturaExcel(l.db(), invoiceHeader(l.db(), 1), invoiceLines(l.db(), 1, 1), target); });
         }},
        {"price list",
         [](Ledger& l, const QString& target) {
             return messageOf([&] { writePriceListFile(target, priceListLines(l.db(), QLocale::c())); });
         }},
        {"backup",
         [](Ledger& l, const QString& target) {
             test::ScriptedDialogs& d = l.started->dialogs;
             d.messages.clear();
             d.files = {target};
             d.answers = {true};
             return l.started->global->services().maintenance.Zaloha().isEmpty() ? d.messages.join(QLatin1Char('\n')) : QString();
         }},
        {"EUDR",
         [](Ledger&, const QString& target) {
             return messageOf([&] { writeEudr({"{}", "{}"}, target); });
         }},
    };
    return list;
}

} // namespace

// No writer replaces a file the program works with, under any name or link,
// nor anything that is not a regular file: the target and everything beside
// it stay as they were, and the user is told in Czech.
TEST(SafeFile, NoWriterReplacesTheProgramsFilesOrWhatIsNoFile)
{
    Ledger l;
    const QString fifo = l.work("roura");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0) << std::strerror(errno);
    ASSERT_TRUE(QDir().mkpath(l.work("slozka/uvnitr")));
    ASSERT_TRUE(QFile::link(l.paths.stockDatabase(), l.work("odkaz.sl3")));
    ASSERT_TRUE(QFile::link(l.paths.dataDir, l.work("data")));
    ASSERT_TRUE(QFile::link(fifo, l.work("odkaz-roura")));
    ASSERT_EQ(::link(QFile::encodeName(l.paths.mapDatabase()).constData(),
                     QFile::encodeName(l.work("tvrdy-odkaz.sl3")).constData()),
              0);

    const QStringList targets{
        l.paths.stockDatabase(), l.data("KMENAK.sl3"), l.paths.codeListDatabase(), l.paths.mapDatabase(),
        l.data("Kmenak.sl3-journal"), l.data("KmenakCis.sl3-wal"), l.data("KmenakMapa.sl3-shm"),
        l.data("kmenakmapa.sl3-JOURNAL"), l.paths.lockFile(), l.paths.layoutFile(), l.paths.restoringDatabase(),
        l.data("Kmenak.sl3.obnova-journal"), l.data("Kmenak.sl3.Ab12Cd.tmp"), l.data("les.xls.XyZ789.tmp"),
        l.work("odkaz.sl3"), l.work("data/Kmenak.sl3-journal"), l.work("data/kmenak.lock"), l.work("tvrdy-odkaz.sl3"),
        fifo, l.work("odkaz-roura"), l.work("slozka")};
    for (const Writer& w : writers())
        for (const QString& target : targets) {
            const auto data = snapshot(l.paths.dataDir);
            const auto work = snapshot(l.paths.workDir);
            const QString message = w.write(l, target);
            const std::string where = std::string(w.name) + " → " + target.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("nelze zapisovat")) && message.contains(QStringLiteral("Zvolte jiný název"))
                        && message.contains(QFileInfo(target).fileName()))
                << where << ": " << message.toStdString();
            EXPECT_EQ(snapshot(l.paths.dataDir), data) << where;
            EXPECT_EQ(snapshot(l.paths.workDir), work) << where;
        }
    // The ledger goes on working.
    EXPECT_EQ(test::count(l.db(), QStringLiteral("Sklady")), 2);

    // The same writers write an ordinary file, in the data folder too.
    for (const Writer& w : writers())
        for (const QString& target : {l.work("vystup.dat"), l.data("vystup.dat")}) {
            QFile::remove(target);
            EXPECT_EQ(w.write(l, target), QString()) << w.name << " → " << target.toStdString();
            EXPECT_TRUE(QFileInfo(target).isFile()) << w.name;
        }
}

TEST(SafeFile, TemporaryNamesAreKnown)
{
    Folders f;
    const QString target = QDir(f.data.path()).filePath(QStringLiteral("les.xls"));
    SafeFile out(target);
    EXPECT_TRUE(SafeFile::isTemporaryName(QFileInfo(out.temporaryPath()).fileName()));
    for (const char* other : {"les.xls", "les.tmp", "les.xls.abc.tmp", "Kmenak.sl3.obnova", ".Ab12Cd.tmp"})
        EXPECT_FALSE(SafeFile::isTemporaryName(QLatin1String(other))) << other;
}

// The statement's two files are written as one.
TEST(SafeFile, EudrFilesAreReplacedTogetherOrNotAtAll)
{
    Folders f;
    const QDir work(f.work.path());
    const QString geo = work.filePath(QStringLiteral("eudr.geojson"));
    const QString summary = summaryPathFor(geo);
    const auto writeOld = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };

    // The GeoJSON's name is a folder: the summary beside it stays.
    ASSERT_TRUE(QDir().mkpath(geo));
    writeOld(summary, "old summary");
    EXPECT_THROW(writeEudr({"new geo", "new summary"}, geo), FileError);
    EXPECT_EQ(fileHash(summary), QCryptographicHash::hash("old summary", QCryptographicHash::Sha256));
    ASSERT_TRUE(QDir(geo).removeRecursively());

    // The GeoJSON cannot be renamed once the summary has been: the old
    // summary is put back. Immutable, a file cannot be replaced even by root.
    writeOld(geo, "old geo");
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), geo}) != 0)
        GTEST_SKIP() << "chattr +i is not available here";
    const auto before = snapshot(f.work.path());
    EXPECT_THROW(writeEudr({"new geo", "new summary"}, geo), FileError);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), geo});
    EXPECT_EQ(snapshot(f.work.path()), before);

    // Without an old summary, the new one goes again.
    QFile::remove(summary);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), geo});
    EXPECT_THROW(writeEudr({"new geo", "new summary"}, geo), FileError);
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), geo});
    EXPECT_FALSE(QFileInfo::exists(summary));

    writeEudr({"new geo", "new summary"}, geo);
    EXPECT_EQ(fileHash(geo), QCryptographicHash::hash("new geo", QCryptographicHash::Sha256));
    EXPECT_EQ(fileHash(summary), QCryptographicHash::hash("new summary", QCryptographicHash::Sha256));
}

// What the system says reaches the user in Czech; an unusual cause keeps
// the system's words after a Czech sentence.
TEST(SafeFile, SystemErrorsAreCzech)
{
    for (int error : {ENOSPC, EACCES, EPERM, ENOENT, ENOTDIR, EISDIR, EROFS, EEXIST, EBUSY, EXDEV, EIO, ENAMETOOLONG,
                      EDQUOT, EMFILE, ENFILE, EFBIG, ENOTEMPTY, ELOOP}) {
        const QString text = systemErrorText(error);
        EXPECT_FALSE(text.contains(QString::fromLocal8Bit(std::strerror(error)))) << error << ": " << text.toStdString();
        EXPECT_FALSE(text.startsWith(QStringLiteral("neočekávaná"))) << error << ": " << text.toStdString();
    }
    EXPECT_EQ(systemErrorText(ENOTDIR), QStringLiteral("část cesty není složka"));
    EXPECT_EQ(systemErrorText(EDOM),
              QStringLiteral("neočekávaná chyba systému č. %1 (%2)").arg(EDOM).arg(QString::fromLocal8Bit(std::strerror(EDOM))));
    EXPECT_EQ(systemErrorText(0, QStringLiteral("x")), QStringLiteral("x"));
}
