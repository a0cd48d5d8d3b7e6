// The data module's maintenance of the stock database file: backup, empty
// database, restore and the attaching of databases to the code-list
// connection.
#include "app/tfglobal.h"

#include "base/error.h"
#include "base/safefile.h"
#include "data/databasefiles.h"
#include "data/maintenance.h"

#include <QFile>
#include <QFileInfo>


namespace kmenak {

// One folder, filter and default suffix serve both the backup's save dialog and the restore's open
// dialog; the default empty fileName proposes no name.
FileDialog TFGlobal::databaseDialog(const QString& fileName) const
{
    return {paths_.zalohy(), fileName, QStringLiteral("SQLite|*.sl3|All|*.*"), QStringLiteral("sl3")};
}

// Returns the path written, or empty when the dialog is cancelled, the copy is stopped or it
// fails; each of these cases has already told the user, so callers only test for empty.
QString TFGlobal::Zaloha()
{
    const QString file = saveFileAsking(dialogs_, databaseDialog(proposedBackupName(QDateTime::currentDateTime())));
    if (file.isEmpty())
        return {};
    try {
        // The progress dialog can be cancelled; cancelling arrives as Cancelled and gets its own
        // message rather than the failure text.
        copyDatabaseFile(paths_.stockDatabase(), file, {}, dialogs_.progress(QStringLiteral("Záloha databáze"), true));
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

void TFGlobal::CistaDB()
{
    // Detached before closing, so no connection still has the stock file attached when the
    // template is written over it.
    DetachDB(QStringLiteral("Kmenak"));
    CloseData();
    writeStockTemplate(paths_.stockDatabase());
}

bool TFGlobal::Obnova(const QString& fName)
{
    const QString target = paths_.stockDatabase();
    // During the upgrade at start the data are closed and stay so.
    const bool wasOpen = FDConnectionKmenak.isOpen();
    QString failure;
    QList<DroppedRows> dropped;
    try {
        // Built beside the database, which it replaces only once it is on
        // the disk and whole.
        SafeFile building(target, SafeFile::Owner::Program, paths_.restoringDatabase());
        // The returned list names the tables whose backup rows the new database refused, with
        // their counts, for the report after reopening.
        dropped = buildRestoredDatabase(fName, building.temporaryPath(),
                                        dialogs_.progress(QStringLiteral("Obnova databáze"), true));
        // Detaching and closing only after a successful build means a cancelled or failed build
        // leaves the data open and untouched.
        DetachDB(QStringLiteral("Kmenak"));
        CloseData();
        // The temporary file replaces the target only if isCompleteDatabase accepts it.
        building.commit(isCompleteDatabase);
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
    // Reopens only data that were open before and were closed by the failure, as when commit
    // throws after CloseData; during the upgrade the data stay closed.
    if (wasOpen && !FDConnectionKmenak.isOpen())
        OpenData();
    return false;
}

bool TFGlobal::AttachedDB(Database& connection, const QString& alias)
{
    if (!connection.isOpen())
        return false;
    Statement st = connection.prepare(QStringLiteral("PRAGMA database_list"));
    while (st.step())
        if (st.value(1).toString() == alias)
            return true;
    return false;
}

void TFGlobal::AttachDB(Database& connection, const QString& alias)
{
    try {
        // The check first makes a repeated call harmless; the alias is quoted as an identifier
        // while the path is bound as a parameter.
        if (!AttachedDB(FDConnectionCiselnik, alias))
            FDConnectionCiselnik.execute(QStringLiteral("attach database ? as ") + quoteIdentifier(alias),
                                         {connection.path()});
    } catch (const DbError&) {
        // An alias already in use, or a file that cannot be attached: the
        // queries that need it report their own error.
    }
}

void TFGlobal::DetachDB(const QString& alias)
{
    try {
        // An alias that is not attached is left alone, and errors are swallowed so that closing
        // and replacing the file go on.
        if (AttachedDB(FDConnectionCiselnik, alias))
            FDConnectionCiselnik.exec(QStringLiteral("detach database ") + quoteIdentifier(alias));
    } catch (const DbError&) {
    }
}

bool TFGlobal::ObnovaDatabaze()
{
    if (!dialogs_.question(QStringLiteral(
            "Stávající data budou vymazána a nahrazena záložními. Má se obnova uskutečnit?")))
        return false;
    const QString file = dialogs_.openFileName(databaseDialog());
    // False when the question is declined, no file is chosen or the restore fails.
    return !file.isEmpty() && Obnova(file);
}

bool TFGlobal::PrazdnaDatabaze()
{
    if (!dialogs_.question(QStringLiteral(
            "Pozor na ztrátu dat!\r\nStávající data budou vymazána.\r\nDoporučuje se nejprve provést zálohu "
            "databáze. \r\n\r\nMá se opravdu stávající databáze nahradit novou prázdnou databází?\r\n\r\nPokud "
            "ano, potvrďte Ano.\r\n\r\nPokud ne, klikněte na Ne, nebo na křížek v pravém horním rohu, popřípadě "
            "stiskněte Esc")))
        return false;
    // The file is replaced before OpenData, which then finds the template and seeds the enterprise
    // row.
    CistaDB();
    if (!OpenData())
        return false;
    dialogs_.status(QStringLiteral("Databáze nahrazena prázdnou databází"));
    return true;
}

} // namespace kmenak
