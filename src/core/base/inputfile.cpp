/*
 * Checks that a path is an existing regular file within a size limit, then reads it with a bound
 * so the result never exceeds that limit. Every failure is a FileError whose Czech message shows
 * the path with native separators.
 */
#include "base/inputfile.h"

#include "base/error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace kmenak {

namespace {

QString tooLarge(const QString& shown, qint64 maxBytes)
{
    // The limit is shown in whole MiB, rounded down, so 5 000 000 bytes show as 4.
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
    // Cleared so that systemErrorText sees only the errno set by this open.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Soubor %1 nelze přečíst: %2.").arg(shown, systemErrorText(errno, file.errorString())));
    // Never more than the limit, even from a file that grows meanwhile.
    errno = 0;
    // One byte past the limit is asked for, so a file that grew after the check shows up as too
    // large below.
    const QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Soubor %1 nelze přečíst: %2.").arg(shown, systemErrorText(errno, file.errorString())));
    if (bytes.size() > maxBytes)
        throw FileError(tooLarge(shown, maxBytes));
    return bytes;
}

} // namespace kmenak
