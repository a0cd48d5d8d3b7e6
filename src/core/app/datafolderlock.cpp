#include "app/datafolderlock.h"

#include "base/safefile.h"

#include <QDir>
#include <QFile>
#include <QThread>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kmenak {

namespace {

// Whether the lock file was left by nobody and is now gone. Its holder keeps
// it open with a lock of the system's for as long as it lives, and the
// system ends that lock with the holder, so a lock file nobody holds is
// removed whatever it says (Qt itself gives up on an empty or unreadable
// one).
bool removeAbandonedLock(const QString& file)
{
#ifdef Q_OS_WIN
    // The holder keeps the file open without letting it be deleted.
    return QFile::remove(file);
#else
    // QLockFile holds an flock on it. Removed under an flock of our own on
    // the very file the name still gives, so two programs never both take
    // it over, nor one remove the other's fresh lock.
    const QByteArray name = QFile::encodeName(file);
    // A program taking the lock creates the file a moment before it locks
    // it: unlocked twice, a while apart, is abandoned.
    const auto unlocked = [&name] {
        const int probe = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        const bool free = probe >= 0 && ::flock(probe, LOCK_EX | LOCK_NB) == 0;
        if (probe >= 0)
            ::close(probe);
        return free;
    };
    if (!unlocked())
        return false;
    QThread::msleep(100);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    struct stat opened = {};
    struct stat named = {};
    const bool abandoned = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0
                           && ::lstat(name.constData(), &named) == 0 && S_ISREG(opened.st_mode)
                           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
    const bool removed = abandoned && ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
#endif
}

} // namespace

DataFolderLock::DataFolderLock(const AppPaths& paths) : paths_(paths), lock_(paths.lockFile())
{
    // Held as long as its program lives, however long that is; only the
    // death of the holder frees it.
    lock_.setStaleLockTime(0);
}

bool DataFolderLock::acquire()
{
    if (lock_.tryLock(0)
        || (lock_.error() == QLockFile::LockFailedError && removeAbandonedLock(paths_.lockFile()) && lock_.tryLock(0))) {
        removeStaleTemporaryFiles();
        return true;
    }
    const QString folder = QDir::toNativeSeparators(paths_.dataDir);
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

void DataFolderLock::removeStaleTemporaryFiles() const
{
    const QDir data(paths_.dataDir);
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (SafeFile::isTemporaryName(name))
            QFile::remove(data.filePath(name));
    // A restore builds its database under its own name.
    for (const QString& file : {paths_.restoringDatabase(), paths_.restoringDatabase() + QStringLiteral("-journal")})
        QFile::remove(file);
}

} // namespace kmenak
