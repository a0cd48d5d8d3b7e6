#include "app/services.h"
#include "data/databasefiles.h"
#include "data/maintenance.h"
#include "demo/demoenterprise.h"
#include "invoicing/fakturaexcel.h"
#include "master/pricelist.h"
#include "reports/les101excel.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace kmenak;
using kmenak::test::fileHash;
using kmenak::test::Folders;
using kmenak::test::Started;

namespace {

// While it lives, no file may grow past the limit: a write beyond it fails
// as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }

private:
    rlimit old_{};
};

// The small demo enterprise in the folders' stock database, which a start
// on a server pushes there.
void withDemoEnterprise(const Folders& f)
{
    writeStockTemplate(f.paths().stockDatabase());
    Database db;
    db.open(f.paths().stockDatabase());
    generateDemo(db, DemoSize::Small, 2026);
}

} // namespace

// Every file the program writes, written onto a disk that fills up: the
// target keeps what it had, no half-written file stays beside it, and the
// user is told in Czech.
TEST(FullDisk, EveryWriterLeavesItsTargetAndSaysSo)
{
    Folders f;
    withDemoEnterprise(f);
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    const qint64 invoice = db.scalar(QStringLiteral("select min(ID_Faktura) from Faktura")).toLongLong();
    const QDir out(QDir(f.work.path()).filePath(QStringLiteral("vystup")));
    ASSERT_TRUE(QDir().mkpath(out.path()));

    struct Case {
        const char* name;
        rlim_t limit;
        std::function<QString(const QString& target)> write; // the message the user reads
    };
    const auto thrown = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    };
    const std::vector<Case> cases = {
        {"backup", 64 * 1024,
         [&](const QString& target) {
             s.dialogs.answers = {true};
             s.dialogs.files = {target};
             EXPECT_TRUE(s.global->services().maintenance.Zaloha().isEmpty());
             return s.dialogs.messages.value(s.dialogs.messages.size() - 1);
         }},
        {"price-list export", 1024,
         [&](const QString& target) {
             // Replacing the file there is what the user agreed to.
             s.dialogs.answers = {true};
             s.dialogs.files = {target};
             EXPECT_FALSE(exportPriceList(db, s.dialogs, out.path()));
             return s.dialogs.messages.value(s.dialogs.messages.size() - 1);
         }},
        {"invoice workbook", 8 * 1024,
         [&](const QString& target) {
             const InvoiceHeader header = invoiceHeader(db, invoice);
             const QList<InvoiceLine> lines = invoiceLines(db, header.podnik, invoice);
             return thrown([&] { FakturaExcel(db, header, lines, target); });
         }},
        {"Les 1-01 workbook", 8 * 1024,
         [&](const QString& target) {
             return thrown([&] { Les101Excel(QList<double>(kLes101Indicators, 1.0), target); });
         }},
    };
    for (const Case& c : cases) {
        const QString target = out.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("what was there before");
        }
        const QByteArray before = fileHash(target);
        QString message;
        {
            const FileSizeLimit full(c.limit);
            message = c.write(target);
        }
        EXPECT_TRUE(message.contains(QStringLiteral("Zápis souboru")) && message.contains(QStringLiteral("se nezdařil")))
            << c.name << ": " << message.toStdString();
        // The user's file is named, not the temporary one beside it.
        EXPECT_TRUE(message.contains(target + QStringLiteral(" se nezdařil"))) << c.name << ": " << message.toStdString();
        EXPECT_EQ(fileHash(target), before) << c.name;
        EXPECT_EQ(out.entryList(QDir::Files), QStringList{QFileInfo(target).fileName()}) << c.name;
        QFile::remove(target);
    }
}

// The restore's new database fills the disk while it is built: the ledger
// stays as it was and works on.
TEST(FullDisk, RestoreThatCannotBeWrittenLeavesTheDatabase)
{
    Folders f;
    withDemoEnterprise(f);
    const QString copy = QDir(f.work.path()).filePath(QStringLiteral("kopie.sl3"));
    ASSERT_TRUE(QFile::copy(f.paths().stockDatabase(), copy));
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    s.global->CloseData();
    const QByteArray before = fileHash(f.paths().stockDatabase());
    ASSERT_TRUE(s.global->services().maintenance.OpenData());
    {
        const FileSizeLimit full(160 * 1024); // the empty template fits, the rows do not
        EXPECT_FALSE(s.global->services().maintenance.Obnova(copy));
    }
    ASSERT_FALSE(s.dialogs.messages.isEmpty());
    EXPECT_TRUE(s.dialogs.messages.last().startsWith(QStringLiteral("Obnova databáze se nezdařila")));
    EXPECT_TRUE(s.dialogs.messages.last().contains(QStringLiteral("Zápis souboru"))) << s.dialogs.messages.last().toStdString();
    EXPECT_TRUE(s.global->FDTPodnik.isActive());
    s.global->CloseData();
    EXPECT_EQ(fileHash(f.paths().stockDatabase()), before);
    EXPECT_EQ(QDir(f.paths().dataDir).entryList({QStringLiteral("Kmenak.sl3*")}, QDir::Files),
              QStringList{QStringLiteral("Kmenak.sl3")});
}

// The year-end closing's copy fills the disk: the closing stops before it
// deletes anything, and the database is byte for byte as it was.
TEST(FullDisk, ClosingWhoseCopyCannotBeWrittenLeavesTheDatabase)
{
    Folders f;
    withDemoEnterprise(f);
    Started s(f.paths(), {true});
    ASSERT_TRUE(s.working());
    s.global->services().stock.ObnovStav();
    const QByteArray before = fileHash(f.paths().stockDatabase());
    const QString copy = QDir(f.work.path()).filePath(QStringLiteral("uzaverka.sl3"));
    s.dialogs.files = {copy};
    // The demo's open documents go too: "Ano" to that as well.
    s.dialogs.answers = {true, true};
    {
        const FileSizeLimit full(64 * 1024);
        EXPECT_FALSE(s.global->services().stock.RocniUzaverka(true, [](const QList<int>&, int year) { return year; }));
    }
    ASSERT_EQ(s.dialogs.messages.size(), 1);
    EXPECT_TRUE(s.dialogs.messages.first().startsWith(QStringLiteral("Roční uzávěrka neproběhla")))
        << s.dialogs.messages.first().toStdString();
    EXPECT_TRUE(s.dialogs.messages.first().contains(QStringLiteral("Zápis souboru")));
    EXPECT_EQ(fileHash(f.paths().stockDatabase()), before);
    // Neither the copy nor a part of it stays behind.
    EXPECT_EQ(QDir(f.work.path()).entryList(QDir::Files), QStringList());
}
