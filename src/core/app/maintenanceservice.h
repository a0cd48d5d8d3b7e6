#pragma once

#include "base/dialogs.h"
#include "base/progress.h"

#include <QString>

#include <functional>

namespace kmenak {

struct AppPaths;
class Database;
class InvoiceService;
class TFGlobal;

// The stock database file: its opening for work (with the upgrade of an
// older version), backup, restore, the empty database and the attaching of
// databases to the code-list connection.
class MaintenanceService {
public:
    MaintenanceService(TFGlobal& global, InvoiceService& invoices);

    // Opens the stock database for work: checks its version (a database of
    // another version is upgraded through a backup and a restore), converts
    // old sub-performance codes, opens the chain, seeds the rows that must
    // exist and loads the stand list. False when the database is not open for
    // work because the user did not save the backup the upgrade needs, or the
    // upgrade failed (the user has been told; the file is as it was).
    // Database errors are thrown.
    bool OpenData();
    // -1 when the stock database has no DBVerze.
    int DatabaseVersion();

    // The save dialog for the database files.
    FileDialog databaseDialog(const QString& fileName = {}) const;
    // Copies the stock database to a file the user confirms; the file
    // written, or empty when none was (cancelled, declined or failed; a
    // failure has been reported).
    QString Zaloha();
    // Copies the stock database (or the server's ledger) to a file whole;
    // the file is replaced only once it is on the disk and passes check.
    void copyLedger(const QString& file, const std::function<bool(const QString& path)>& check,
                    const Progress& progress);
    // Replaces the stock database file by the empty template; the caller
    // reopens it with OpenData. Throws AppError when it cannot be written.
    void CistaDB();
    // Replaces the stock database by the template filled from fName, then
    // OpenData. A source that cannot be used is refused with a message before
    // anything changes; the new database is built beside the old one and
    // moved into place only when complete. False when refused or failed.
    bool Obnova(const QString& fName);
    // Whether the alias is among the databases of the connection.
    bool AttachedDB(Database& connection, const QString& alias);
    // Attaches the file of connection to the code-list connection under
    // alias, unless attached already. Errors are ignored.
    void AttachDB(Database& connection, const QString& alias);
    void DetachDB(const QString& alias);

    // The main window's maintenance buttons, with their questions.
    bool ObnovaDatabaze();
    bool PrazdnaDatabaze();

private:
    // Old sub-performance codes (performance*1000 + sub*10 + kind) into the
    // current form (performance*10000 + sub*100 + kind).
    void ConvertOldSubPerformances();

    TFGlobal& global_;
    InvoiceService& invoices_;
    Dialogs& dialogs_;
    const AppPaths& paths_;
};

} // namespace kmenak
