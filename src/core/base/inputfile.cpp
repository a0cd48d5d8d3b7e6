#include "base/inputfile.h"

#include "base/error.h"

#include <QDir>
#include <QFileInfo>

namespace kmenak {

void checkInputFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (!info.exists())
        throw FileError(QStringLiteral("Soubor %1 neexistuje.").arg(shown));
    if (!info.isFile())
        throw FileError(QStringLiteral("%1 není soubor.").arg(shown));
    if (maxBytes > 0 && info.size() > maxBytes)
        throw FileError(QStringLiteral("Soubor %1 je větší než %2 MiB.").arg(shown).arg(maxBytes / (1024 * 1024)));
}

} // namespace kmenak
