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

    QString stockDatabase() const;    // dataDir/Kmenak.sl3
    QString codeListDatabase() const; // dataDir/KmenakCis.sl3
    QString lockFile() const;         // dataDir/kmenak.lock
    QString mapDatabase() const;      // dataDir/KmenakMapa.sl3, the stand groups' shapes
    QString layoutFile() const;
    QString zalohy() const;
    QString faktury() const;
    QString stavy() const;

    // dataDirOption and workDirOption are the --data-dir and --work-dir
    // values (empty when not given). Without --data-dir the executable's
    // folder is used, or the per-user data folder when that is not writable
    // (an installed program). Without --work-dir the current folder is used,
    // or the data folder when the current one is not writable (a program
    // started from a menu may stand in "/").
    static AppPaths resolve(const QString& dataDirOption, const QString& workDirOption);

    // Whether path is, or would replace, a file the program works with: a
    // database (the map too), its journal, the lock; under any name or link.
    bool isProgramFile(const QString& path) const;
};

// True when a file can be created in the folder.
bool isWritableFolder(const QString& dir);

} // namespace kmenak
