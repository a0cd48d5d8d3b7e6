#pragma once

#include <QString>

namespace kmenak {

// Where the program keeps its files. The databases and the grid-layout file
// live in the data folder (the executable's folder unless told otherwise);
// the working folders Zalohy, Faktury and Stavy in the working folder.
struct AppPaths {
    QString dataDir;
    QString workDir;
    QString layoutFileName; // executable name with ".ini"
    // A server ledger's libpq connection string (--server, KMENAK_SERVER);
    // empty for the two SQLite files of the data folder.
    QString server;

    QString stockDatabase() const;    // dataDir/Kmenak.sl3
    QString codeListDatabase() const; // dataDir/KmenakCis.sl3
    QString lockFile() const;         // dataDir/kmenak.lock
    QString mapDatabase() const;      // dataDir/KmenakMapa.sl3, the stand groups' shapes
    // dataDir/Kmenak.sl3.obnova, where a restore builds the database that
    // replaces the stock database once it is whole.
    QString restoringDatabase() const;
    QString layoutFile() const;
    QString zalohy() const;
    QString faktury() const;
    QString stavy() const;
    // A file as the status lines and messages name it: relative to the data
    // folder, or else to the working folder, where it lies within one.
    QString shown(const QString& path) const;

    // dataDirOption and workDirOption are the --data-dir and --work-dir
    // values (empty when not given). Without --data-dir the executable's
    // folder is used, or the per-user data folder when that is not writable
    // (an installed program). Without --work-dir the current folder is used,
    // or the data folder when the current one is not writable (a program
    // started from a menu may stand in "/").
    // serverOption is --server; without it KMENAK_SERVER, when set.
    static AppPaths resolve(const QString& dataDirOption, const QString& workDirOption,
                            const QString& serverOption = {});
    // The ledger as the main window names it: the file, or the server and
    // its database.
    QString ledgerName() const;

    // Whether path is, or would replace, a file the program works with: a
    // database (the map and the restore's too), its journal, the lock, the
    // layout file, a temporary file of SafeFile in the data folder; under
    // any name or link.
    bool isProgramFile(const QString& path) const;
};

// True when a file can be created in the folder.
bool isWritableFolder(const QString& dir);

} // namespace kmenak
