#include "app/noteinvoice.h"
#include "app/services.h"
#include "master/pricelist.h"
#include "reports/les101.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <functional>

using namespace kmenak;
using namespace kmenak::test;

namespace {

const QString kReplace = QStringLiteral("Soubor již existuje. Má se přepsat?");

struct Export {
    const char* name;
    // The folder the file is chosen in, under the working folder.
    const char* folder;
    const char* file;
    std::function<void(TFGlobal&)> run;
    // What the status line says once the file is written; empty for an
    // export that cannot be written in this ledger (it has no map).
    const char* status;
};

const Export kExports[] = {
    {"backup", "Zalohy", "kopie.sl3", [](TFGlobal& g) { g.services().maintenance.Zaloha(); }, "Záloha databáze uložena do %1"},
    {"price list", "Zalohy", "cenik.txt",
     [](TFGlobal& g) { exportPriceList(g.FDConnectionKmenak, g.dialogs(), g.paths().zalohy()); },
     "Ceník sortimentů uložen do %1"},
    {"Les 1-01", "", "les.xls",
     [](TFGlobal& g) { saveLes101Workbook(g.dialogs(), les101(g.FDConnectionKmenak, true), g.paths().workDir); },
     "Výkaz Les 1-01 uložen do %1"},
    {"invoice workbook", "Faktury", "Faktura7.xls", [](TFGlobal& g) { saveInvoiceWorkbook(g, 1); },
     "Faktura 7 uložena do %1"},
    {"EUDR", "", "eudr.geojson", [](TFGlobal& g) { g.services().dueDiligence.EudrSave({}, 1); }, ""},
};

} // namespace

// An export onto an existing file asks first; "Ne" leaves the file as it
// was and says nothing done, "Ano" replaces it and the status line names it.
TEST(Exports, ExistingFileIsReplacedOnlyAfterAno)
{
    for (const Export& e : kExports) {
        SCOPED_TRACE(e.name);
        Folders f;
        Started s(f.paths());
        ASSERT_TRUE(s.working());
        s.global->FDConnectionKmenak.exec(
            QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Vystavil) values (1,1,7,'Nováková')"));
        const QString folder = QDir(f.work.path()).filePath(QString::fromUtf8(e.folder));
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(QString::fromUtf8(e.file));
        {
            QFile existing(file);
            ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
            existing.write("keep");
        }
        const QByteArray kept = fileHash(file);

        s.dialogs.files = {file};
        e.run(*s.global);
        EXPECT_EQ(s.dialogs.questions, QStringList{kReplace});
        EXPECT_EQ(fileHash(file), kept);
        EXPECT_TRUE(s.dialogs.statuses.isEmpty());

        if (!*e.status)
            continue;
        s.dialogs.files = {file};
        s.dialogs.answers = {true};
        e.run(*s.global);
        EXPECT_NE(fileHash(file), kept) << s.dialogs.messages.join(QLatin1Char('\n')).toStdString();
        const QString shown = QDir::toNativeSeparators(QDir(f.work.path()).relativeFilePath(file));
        EXPECT_EQ(s.dialogs.statuses, QStringList{QString::fromUtf8(e.status).arg(shown)});
    }
}

// The status line names a file by its place in the data or working folder,
// and whole where it lies outside both.
TEST(Exports, ShownPathIsRelativeWithinTheFolders)
{
    const struct {
        const char* path;
        const char* shown;
    } cases[] = {
        {"/d/data/Faktury/Faktura1.xls", "Faktury/Faktura1.xls"},
        {"/d/work/Zalohy/z.sl3", "Zalohy/z.sl3"},
        {"/d/data/x.sl3", "x.sl3"},
        {"/d/database/x.sl3", "/d/database/x.sl3"},
        {"/elsewhere/x.sl3", "/elsewhere/x.sl3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shownPath(QString::fromUtf8(c.path), {QStringLiteral("/d/data"), QStringLiteral("/d/work")}),
                  QDir::toNativeSeparators(QString::fromUtf8(c.shown)))
            << c.path;
}
