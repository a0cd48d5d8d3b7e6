#include "base/error.h"

#include <cerrno>
#include <cstring>

namespace kmenak {

QString systemErrorText(int error, const QString& fallback)
{
    switch (error) {
    case 0:
        return fallback.isEmpty() ? QStringLiteral("neznámá chyba systému") : fallback;
    case ENOSPC:
        return QStringLiteral("na disku není volné místo");
    case EFBIG:
        return QStringLiteral("soubor by byl větší, než systém dovolí");
#ifdef EDQUOT
    case EDQUOT:
        return QStringLiteral("je vyčerpána kvóta disku");
#endif
    case EACCES:
    case EPERM:
        return QStringLiteral("přístup byl odepřen");
    case EROFS:
        return QStringLiteral("disk je jen pro čtení");
    case ENOENT:
        return QStringLiteral("soubor nebo složka neexistuje");
    case EISDIR:
        return QStringLiteral("je to složka, ne soubor");
    case EIO:
        return QStringLiteral("chyba čtení nebo zápisu disku");
    default:
        return QStringLiteral("chyba systému %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace kmenak
