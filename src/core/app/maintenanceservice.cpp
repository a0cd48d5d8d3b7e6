/*
 * Runs the stock database's maintenance through the data module TFGlobal, either on a local SQLite
 * file or, when paths_.server is set, on a server whose rows are moved to and from a file in the
 * stock format. OpenData is the hub. It reconnects, and when the stored version differs from
 * kDatabaseVersion it backs the data up with Zaloha and rebuilds them with Obnova, which in turn
 * calls OpenData on the result. On the current version it converts old sub-performance codes,
 * opens the data sets and runs the invoice clean-ups. Restore and the empty database build their
 * file aside first, so the live data change only after a complete build. The code-list
 * connection's aliases are managed by AttachDB and DetachDB, and the stock alias is detached
 * before the stock file is replaced.
 */
#include "app/maintenanceservice.h"

#include "app/invoiceservice.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "base/safefile.h"
#include "data/databasefiles.h"
#include "data/maintenance.h"
#include "data/serverschema.h"
#include "domain/codes.h"
#include "reports/lhpimport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace kmenak {

MaintenanceService::MaintenanceService(TFGlobal& global, InvoiceService& invoices)
    : global_(global), invoices_(invoices), dialogs_(global.dialogs()), paths_(global.paths())
{
}

bool MaintenanceService::OpenData()
{
    // Any open connection is closed first, so a call after a restore or an empty database starts
    // on the new file.
    if (global_.FDConnectionKmenak.isOpen())
        global_.CloseData();
    global_.connectStock();

    if (DatabaseVersion() != kDatabaseVersion) {
        // The data are closed before the backup; copyLedger reconnects on its own when the ledger
        // is on a server.
        global_.CloseData();
        dialogs_.message(
            QStringLiteral("Zastaralá verze databáze.\r\nData budou zálohována a obnoví se v nové databázi."));
        // The file is replaced only by a restore from a copy written now.
        const QString copy = Zaloha();
        if (copy.isEmpty()) {
            dialogs_.error(QStringLiteral("Záloha databáze nebyla uložena, databáze proto nebyla převedena "
                                            "na novou verzi a zůstává beze změny.\nProgram bude ukončen."));
            return false;
        }
        // Obnova rebuilds the data at the current version and calls OpenData again, and its result
        // becomes this call's result.
        return Obnova(copy);
    }

    // Runs before the data sets open, so they load the converted codes.
    ConvertOldSubPerformances();

    for (DataSet* ds : {static_cast<DataSet*>(&global_.FDTPodnik), static_cast<DataSet*>(&global_.FDTZavod),
                        static_cast<DataSet*>(&global_.FDTStredisko), static_cast<DataSet*>(&global_.FDTUsek),
                        static_cast<DataSet*>(&global_.FDTLokalita), static_cast<DataSet*>(&global_.FDTVyrobniList),
                        static_cast<DataSet*>(&global_.FDTVykon), static_cast<DataSet*>(&global_.FDTDodaciList),
                        static_cast<DataSet*>(&global_.FDTDodavka)})
        ds->open();
    try {
        // A failure here is swallowed while the other tables' errors propagate to the caller.
        global_.FDTFaktura.open();
    } catch (const DbError&) {
        // The invoice screens then work on a closed table.
    }
    global_.FDTSklady.open();
    global_.FDTCenikSort.open();

    invoices_.SortimDph();
    invoices_.SazbyDPHZCiselniku();

    // Seeds enterprise ID 1 when the table is empty, as after CistaDB.
    if (global_.FDTPodnik.isEmpty()) {
        global_.FDTPodnik.append();
        global_.FDTPodnik.setValue(QStringLiteral("ID_podnik"), 1);
        global_.FDTPodnik.post();
    }

    // Needs FDTDodaciList and FDTFaktura, opened above, for its clean-up.
    invoices_.DodListFNull();

    global_.FDQCZpusobProvedeni.setSql(QStringLiteral("select * from C_ZpusobProvedeni"));
    global_.FDQCZpusobProvedeni.open();
    global_.FDQCVlhkost.setSql(QStringLiteral("select * from C_Vlhkost"));
    global_.FDQCVlhkost.open();
    // Here rather than once at start: a restored or emptied database brings
    // other stands, and the hints must not name the old ones.
    global_.Lhp().NactiSeznJprl();
    return true;
}

int MaintenanceService::DatabaseVersion() { return databaseVersion(global_.FDConnectionKmenak); }

void MaintenanceService::ConvertOldSubPerformances()
{
    // The header gives the rule: an old code performance*1000+sub*10+kind becomes
    // performance*10000+sub*100+kind.
    Database& db = global_.FDConnectionKmenak;
    // Collected first, so the update never meets a row it has already written.
    QList<std::pair<qint64, int>> changes;
    Statement read = db.prepare(QStringLiteral(
        "select rowid, Podvykon from Vykon where Podvykon is null or cast(Podvykon as integer)<=?"));
    read.bind(1, kCurrentSubPerformanceFrom);
    while (read.step()) {
        const QVariant old = read.value(1);
        const int converted = convertedSubPerformance(old.isNull() ? 0 : old.toInt());
        // A row is rewritten when its code is null, stored as other than an integer (text, real)
        // or changes value; a row already in current form as an integer is skipped, so a second
        // run writes nothing.
        if (old.isNull() || old.typeId() != QMetaType::LongLong || old.toInt() != converted)
            changes.append({read.value(0).toLongLong(), converted});
    }
    if (changes.isEmpty())
        return;
    // All updates go in one transaction, committed after the last row.
    Transaction tx(db);
    Statement write = db.prepare(QStringLiteral("update Vykon set Podvykon=? where rowid=?"));
    for (const auto& [rowid, converted] : changes) {
        write.bind(1, converted).bind(2, rowid);
        write.execute();
        // Reset lets the same statement be bound again for the next row.
        write.reset();
    }
    tx.commit();
}

FileDialog MaintenanceService::databaseDialog(const QString& fileName) const
{
    return {paths_.zalohy(), fileName, QStringLiteral("SQLite|*.sl3|All|*.*"), QStringLiteral("sl3")};
}

QString MaintenanceService::Zaloha()
{
    const QString file = saveFileAsking(dialogs_, databaseDialog(proposedBackupName(QDateTime::currentDateTime())));
    if (file.isEmpty())
        return {};
    try {
        // Unlike copying the file, copyLedger also writes a server's rows into a stock-format
        // file.
        copyLedger(file, {}, dialogs_.progress(QStringLiteral("Záloha databáze"), true));
    } catch (const Cancelled&) {
        dialogs_.message(QStringLiteral("Záloha databáze byla přerušena, žádný soubor nebyl uložen."));
        return {};
    } catch (const AppError& e) {
        dialogs_.error(QStringLiteral("Záloha databáze se nezdařila.\n") + e.message());
        return {};
    }
    dialogs_.status(QStringLiteral("Záloha databáze uložena do %1").arg(paths_.shown(file)));
    return file;
}

void MaintenanceService::copyLedger(const QString& file, const std::function<bool(const QString&)>& check,
                                    const Progress& progress)
{
    // Without a server the stock file itself is copied.
    if (paths_.server.isEmpty()) {
        copyDatabaseFile(paths_.stockDatabase(), file, check, progress);
        return;
    }
    // The server's rows written into a stock database file like the
    // program's own, restorable anywhere; the upgrade at start asks for it
    // with the data closed.
    if (!global_.FDConnectionKmenak.isOpen())
        global_.connectStock();
    SafeFile out(file);
    out.writeThrough([&](const QString& path) { writeServerLedger(global_.FDConnectionKmenak, path, progress); });
    // An empty check falls back to isCompleteDatabase, so a file is always checked before it
    // replaces the old one.
    out.commit(check ? check : isCompleteDatabase);
}

void MaintenanceService::CistaDB()
{
    DetachDB(QStringLiteral("Kmenak"));
    // On a server the template is written to a temporary directory, loaded over the server's rows,
    // and removed when dir goes out of scope.
    if (!paths_.server.isEmpty()) {
        // The template's rows replace the server's in one transaction.
        QTemporaryDir dir;
        const QString empty = dir.filePath(QStringLiteral("Kmenak.sl3"));
        writeStockTemplate(empty);
        loadServerLedger(global_.FDConnectionKmenak, empty);
        global_.CloseData();
        return;
    }
    // Locally the connection is closed before the template overwrites the stock file.
    global_.CloseData();
    writeStockTemplate(paths_.stockDatabase());
}

bool MaintenanceService::Obnova(const QString& fName)
{
    const QString target = paths_.stockDatabase();
    // During the upgrade at start the data are closed and stay so.
    const bool wasOpen = global_.FDConnectionKmenak.isOpen();
    QString failure;
    QList<DroppedRows> dropped;
    try {
        // Built beside the database, which it replaces only once it is on
        // the disk and whole.
        const Progress progress = dialogs_.progress(QStringLiteral("Obnova databáze"), true);
        // Both branches build the restored database in a file first; they differ only in how it
        // replaces the live data.
        if (!paths_.server.isEmpty()) {
            // The file checked and brought to this version on the disk, then
            // its rows replace the server's in one transaction.
            QTemporaryDir dir;
            const QString built = dir.filePath(QStringLiteral("Kmenak.sl3"));
            dropped = buildRestoredDatabase(fName, built, progress);
            // During the upgrade the data are closed, so the server is connected just for the
            // load; CloseData afterwards lets OpenData reconnect cleanly.
            if (!wasOpen)
                global_.connectStock();
            loadServerLedger(global_.FDConnectionKmenak, built, progress);
            global_.CloseData();
        } else {
            SafeFile building(target, SafeFile::Owner::Program, paths_.restoringDatabase());
            dropped = buildRestoredDatabase(fName, building.temporaryPath(), progress);
            // Detaching and closing follow the build, so a failed build leaves the open data
            // unchanged.
            DetachDB(QStringLiteral("Kmenak"));
            global_.CloseData();
            building.commit(isCompleteDatabase);
        }
    } catch (const Cancelled&) {
        failure = QStringLiteral("Obnova databáze byla přerušena, data zůstala beze změny.");
    } catch (const Error& e) {
        failure = QStringLiteral("Obnova databáze se nezdařila, data zůstala beze změny.\n") + e.message();
    }
    if (failure.isEmpty()) {
        const bool opened = OpenData();
        if (!dropped.isEmpty()) {
            QStringList lines;
            for (const DroppedRows& d : std::as_const(dropped))
                lines.append(QStringLiteral("%1: %2").arg(d.table).arg(d.rows));
            dialogs_.message(QStringLiteral("Databáze byla obnovena, ale tyto řádky zálohy nová databáze nepřijala "
                                            "a byly vynechány (tabulka: počet řádků):\n")
                             + lines.join(QLatin1Char('\n')));
        }
        if (opened)
            dialogs_.status(QStringLiteral("Databáze obnovena ze zálohy %1").arg(paths_.shown(fName)));
        return opened;
    }

    dialogs_.error(failure);
    // Only data that were open before and are now closed are reopened; during the upgrade they
    // stay closed.
    if (wasOpen && !global_.FDConnectionKmenak.isOpen())
        OpenData();
    return false;
}

bool MaintenanceService::AttachedDB(Database& connection, const QString& alias)
{
    return connection.isOpen() && connection.isAttached(alias);
}

void MaintenanceService::AttachDB(Database& connection, const QString& alias)
{
    try {
        // Checking first makes a repeated attach a no-op; errors are swallowed as the comment
        // below explains.
        if (!AttachedDB(global_.FDConnectionCiselnik, alias))
            global_.FDConnectionCiselnik.attach(connection.path(), alias);
    } catch (const DbError&) {
        // An alias already in use, or a file that cannot be attached: the
        // queries that need it report their own error.
    }
}

void MaintenanceService::DetachDB(const QString& alias)
{
    try {
        if (AttachedDB(global_.FDConnectionCiselnik, alias))
            global_.FDConnectionCiselnik.detach(alias);
    } catch (const DbError&) {
    }
}

bool MaintenanceService::ObnovaDatabaze()
{
    if (!dialogs_.question(QStringLiteral(
            "Stávající data budou vymazána a nahrazena záložními. Má se obnova uskutečnit?")))
        return false;
    const QString file = dialogs_.openFileName(databaseDialog());
    // False when the question is declined, no file is chosen or the restore fails.
    return !file.isEmpty() && Obnova(file);
}

bool MaintenanceService::PrazdnaDatabaze()
{
    if (!dialogs_.question(QStringLiteral(
            "Pozor na ztrátu dat!\r\nStávající data budou vymazána.\r\nDoporučuje se nejprve provést zálohu "
            "databáze. \r\n\r\nMá se opravdu stávající databáze nahradit novou prázdnou databází?\r\n\r\nPokud "
            "ano, potvrďte Ano.\r\n\r\nPokud ne, klikněte na Ne, nebo na křížek v pravém horním rohu, popřípadě "
            "stiskněte Esc")))
        return false;
    // CistaDB throws when the file cannot be written, before OpenData is reached.
    CistaDB();
    if (!OpenData())
        return false;
    dialogs_.status(QStringLiteral("Databáze nahrazena prázdnou databází"));
    return true;
}

} // namespace kmenak
