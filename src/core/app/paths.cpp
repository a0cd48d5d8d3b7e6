#include "app/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace kmenak {

QString AppPaths::stockDatabase() const { return QDir(dataDir).filePath(QStringLiteral("Kmenak.sl3")); }

QString AppPaths::codeListDatabase() const
{
    return QDir(dataDir).filePath(QStringLiteral("KmenakCis.sl3"));
}

QString AppPaths::layoutFile() const { return QDir(dataDir).filePath(layoutFileName); }

QString AppPaths::zalohy() const { return QDir(workDir).filePath(QStringLiteral("Zalohy")); }

QString AppPaths::faktury() const { return QDir(workDir).filePath(QStringLiteral("Faktury")); }

QString AppPaths::stavy() const { return QDir(workDir).filePath(QStringLiteral("Stavy")); }

bool isWritableFolder(const QString& dir)
{
    if (!QFileInfo(dir).isDir())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral("kmenak-probe-XXXXXX")));
    return probe.open();
}

AppPaths AppPaths::resolve(const QString& dataDirOption, const QString& workDirOption)
{
    AppPaths p;
    p.workDir = QDir(workDirOption.isEmpty() ? QDir::currentPath() : workDirOption).absolutePath();

    const QFileInfo exe(QCoreApplication::applicationFilePath());
    p.layoutFileName = exe.completeBaseName() + QStringLiteral(".ini");

    if (!dataDirOption.isEmpty()) {
        p.dataDir = QDir(dataDirOption).absolutePath();
        QDir().mkpath(p.dataDir);
    } else {
        p.dataDir = QCoreApplication::applicationDirPath();
        if (!isWritableFolder(p.dataDir)) {
            p.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
            QDir().mkpath(p.dataDir);
        }
    }
    return p;
}

} // namespace kmenak
