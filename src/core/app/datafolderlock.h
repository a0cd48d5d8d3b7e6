#pragma once

#include "app/paths.h"

#include <QLockFile>
#include <QString>

namespace kmenak {

// One program at a time works with the databases of a data folder: the start
// rewrites the code-list file and a restore replaces the stock file, which
// would pull them from under another program's connections. The lock file
// "kmenak.lock" in the data folder is held for the whole run; a lock left by
// a process that has died is taken over.
class DataFolderLock {
public:
    explicit DataFolderLock(const AppPaths& paths);

    // False when another program holds the lock or it cannot be made;
    // refusal() then says why in Czech.
    bool acquire();
    QString refusal() const { return refusal_; }

private:
    QString dataDir_;
    QLockFile lock_;
    QString refusal_;
};

} // namespace kmenak
