#include "app/datafolderlock.h"

#include <QDir>

namespace kmenak {

DataFolderLock::DataFolderLock(const AppPaths& paths)
    : dataDir_(paths.dataDir), lock_(paths.lockFile())
{
    // Held as long as its program lives, however long that is; only the
    // death of the holder frees it.
    lock_.setStaleLockTime(0);
}

bool DataFolderLock::acquire()
{
    if (lock_.tryLock(0))
        return true;
    const QString folder = QDir::toNativeSeparators(dataDir_);
    if (lock_.error() == QLockFile::LockFailedError) {
        qint64 pid = 0;
        QString host;
        QString app;
        const QString holder = lock_.getLockInfo(&pid, &host, &app)
                                   ? QStringLiteral(" (%1, proces %2 na počítači %3)").arg(app).arg(pid).arg(host)
                                   : QString();
        refusal_ = QStringLiteral("Evidence dříví ve složce %1 je otevřena jiným programem%2. "
                                  "Ukončete jej a zkuste to znovu.")
                       .arg(folder, holder);
    } else {
        refusal_ = QStringLiteral("Ve složce %1 nelze vytvořit zámek kmenak.lock, evidenci proto nelze otevřít.")
                       .arg(folder);
    }
    return false;
}

} // namespace kmenak
