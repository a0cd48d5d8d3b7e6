#include "base/inputfile.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kmenak {

namespace {

QString tooLarge(const QString& shown, qint64 maxBytes)
{
    return QStringLiteral("Soubor %1 je větší než %2 MiB.").arg(shown).arg(maxBytes / (1024 * 1024));
}

} // namespace

void checkInputFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        throw FileError(QStringLiteral("Soubor %1 neexistuje.").arg(shown));
    if (!info.isFile())
        throw FileError(QStringLiteral("%1 není soubor.").arg(shown));
    if (maxBytes > 0 && info.size() > maxBytes)
        throw FileError(tooLarge(shown, maxBytes));
}

QByteArray readInputFile(const QString& path, qint64 maxBytes)
{
    checkInputFile(path, maxBytes);
    const QString shown = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor %1 nelze otevřít ke čtení; zkontrolujte práva k souboru.").arg(shown));
    const QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        throw FileError(tooLarge(shown, maxBytes));
    return bytes;
}

} // namespace kmenak
