/*
 * Builds every path the program uses from the data and working folders that resolve() picks at
 * start, and tells whether a path is one of the program's own files. The getters only join fixed
 * names onto those folders. isProgramFile() compares first by file identity, so links and other
 * spellings match, and then by name within the data folder for files not yet there.
 */
#include "app/paths.h"

#include "data/database.h"

#include "base/dialogs.h"
#include "base/safefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>

namespace kmenak {

QString AppPaths::stockDatabase() const { return QDir(dataDir).filePath(QStringLiteral("Kmenak.sl3")); }

QString AppPaths::codeListDatabase() const
{
    return QDir(dataDir).filePath(QStringLiteral("KmenakCis.sl3"));
}

QString AppPaths::mapDatabase() const { return QDir(dataDir).filePath(QStringLiteral("KmenakMapa.sl3")); }

QString AppPaths::lockFile() const { return QDir(dataDir).filePath(QStringLiteral("kmenak.lock")); }

QString AppPaths::restoringDatabase() const { return stockDatabase() + QStringLiteral(".obnova"); }

bool AppPaths::isProgramFile(const QString& path) const
{
    const QFileInfo target(path);
    // The desktop program's layout file too when the command line asks.
    QStringList files{lockFile(), QDir(dataDir).filePath(QStringLiteral("kmenak.ini"))};
    // resolve() always sets the name, so it is empty only in an AppPaths built some other way, and
    // then it is left out.
    if (!layoutFileName.isEmpty())
        files << layoutFile();
    // The plan import keeps a damaged map aside under its own name.
    for (const QString& database : {stockDatabase(), codeListDatabase(), mapDatabase(), restoringDatabase(),
                                    mapDatabase() + QStringLiteral(".poskozena")})
        files << database << database + QStringLiteral("-journal") << database + QStringLiteral("-wal")
              << database + QStringLiteral("-shm");
    QStringList names;
    for (const QString& file : std::as_const(files)) {
        std::error_code ec;
        // The error_code overload does not throw. Where the comparison fails, as for a path that
        // does not exist, it counts as no match and the name test below decides.
        if (std::filesystem::equivalent(path.toStdU16String(), file.toStdU16String(), ec))
            return true;
        names << QFileInfo(file).fileName();
    }
    // A file that does not exist yet may still be written where SQLite or
    // the lock will write next.
    const QString folder = target.absoluteDir().canonicalPath();
    if (folder.isEmpty() || folder != QDir(dataDir).canonicalPath())
        return false;
    // The start removes these as left by a killed program.
    if (SafeFile::isTemporaryName(target.fileName()))
        return true;
    // Names are matched ignoring case, so "KMENAK.SL3-WAL" matches Kmenak.sl3-wal.
    for (const QString& name : std::as_const(names))
        if (target.fileName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString AppPaths::layoutFile() const { return QDir(dataDir).filePath(layoutFileName); }

QString AppPaths::zalohy() const { return QDir(workDir).filePath(QStringLiteral("Zalohy")); }

QString AppPaths::faktury() const { return QDir(workDir).filePath(QStringLiteral("Faktury")); }

QString AppPaths::stavy() const { return QDir(workDir).filePath(QStringLiteral("Stavy")); }

bool isWritableFolder(const QString& dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    // The X's become a unique suffix. Opening creates the file, and QTemporaryFile removes it
    // again when probe goes out of scope.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("kmenak-probe-XXXXXX")));
    return probe.open();
}

AppPaths AppPaths::resolve(const QString& dataDirOption, const QString& workDirOption, const QString& serverOption)
{
    AppPaths p;
    // An explicit option wins. An empty one falls back to the environment, which may be empty too,
    // meaning the SQLite files.
    p.server = serverOption.isEmpty() ? qEnvironmentVariable("KMENAK_SERVER") : serverOption;

    const QFileInfo exe(QCoreApplication::applicationFilePath());
    // completeBaseName drops only the last suffix: an executable a.b.exe gives a.b.ini.
    p.layoutFileName = exe.completeBaseName() + QStringLiteral(".ini");

    if (!dataDirOption.isEmpty()) {
        // A relative option is taken against the current folder, and the folder is created with
        // its parents when missing.
        p.dataDir = QDir(dataDirOption).absolutePath();
        QDir().mkpath(p.dataDir);
    } else {
        p.dataDir = QCoreApplication::applicationDirPath();
        if (!isWritableFolder(p.dataDir)) {
            p.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QDir().mkpath(p.dataDir);
        }
    }
    if (!workDirOption.isEmpty())
        p.workDir = QDir(workDirOption).absolutePath();
    else
        p.workDir = isWritableFolder(QDir::currentPath()) ? QDir::currentPath() : p.dataDir;
    return p;
}

QString AppPaths::ledgerName() const
{
    return server.isEmpty() ? QDir::toNativeSeparators(stockDatabase())
                            : QStringLiteral("server ") + serverDescription(server);
}

QString AppPaths::shown(const QString& path) const { return shownPath(path, {dataDir, workDir}); }

} // namespace kmenak
