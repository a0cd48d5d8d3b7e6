#pragma once

#include "app/paths.h"

#include <QLockFile>
#include <QString>

namespace kmenak {

// One program at a time works with the databases of a data folder: the start
// rewrites the code-list file and a restore replaces the stock file, which
// would pull them from under another program's connections. The lock file
// "kmenak.lock" in the data folder is held for the whole run; a lock no
// living process holds (its holder died, or the file is empty or garbage) is
// taken over.
class DataFolderLock {
public:
    explicit DataFolderLock(const AppPaths& paths);

    // False when another program holds the lock or it cannot be made;
    // refusal() then says why in Czech. Once held, the temporary files a
    // killed program left in the data folder are removed: nobody else can
    // be writing them.
    bool acquire();
    QString refusal() const { return refusal_; }

private:
    void removeStaleTemporaryFiles() const;

    AppPaths paths_;
    QLockFile lock_;
    QString refusal_;
};

} // namespace kmenak
