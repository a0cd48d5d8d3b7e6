/*
 * Maps an errno value to a short Czech phrase for file messages. Common causes each get their own
 * words; zero takes the caller's fallback, and anything else falls back to the number and the
 * system's own text.
 */
#include "base/error.h"

#include <cerrno>
#include <cstring>

namespace kmenak {

QString systemErrorText(int error, const QString& fallback)
{
    switch (error) {
    case 0:
        // Zero carries no cause, so the caller's text is used, or a generic one when that is
        // empty.
        return fallback.isEmpty() ? QStringLiteral("neznámá chyba systému") : fallback;
    case ENOSPC:
        return QStringLiteral("na disku není volné místo");
    case EFBIG:
        return QStringLiteral("soubor by byl větší, než systém dovolí");
#ifdef EDQUOT
    // Guarded, since not every platform's errno.h defines EDQUOT, ETXTBSY or ELOOP.
    case EDQUOT:
        return QStringLiteral("je vyčerpána kvóta disku");
#endif
    case EACCES:
        return QStringLiteral("přístup byl odepřen");
    case EPERM:
        return QStringLiteral("systém tuto operaci nedovolí");
    case EROFS:
        return QStringLiteral("disk je jen pro čtení");
    case ENOENT:
        return QStringLiteral("soubor nebo složka neexistuje");
    case ENOTDIR:
        return QStringLiteral("část cesty není složka");
    case EISDIR:
        return QStringLiteral("je to složka, ne soubor");
    case EEXIST:
        return QStringLiteral("soubor již existuje");
    case ENOTEMPTY:
        return QStringLiteral("složka není prázdná");
    case EBUSY:
        return QStringLiteral("soubor nebo zařízení právě používá jiný program");
#ifdef ETXTBSY
    case ETXTBSY:
        return QStringLiteral("soubor právě používá jiný program");
#endif
    case EXDEV:
        return QStringLiteral("soubor nelze přesunout na jiný disk");
    case EIO:
        return QStringLiteral("chyba čtení nebo zápisu disku");
    case ENAMETOOLONG:
        return QStringLiteral("název souboru nebo cesta je příliš dlouhá");
#ifdef ELOOP
    case ELOOP:
        return QStringLiteral("cesta obsahuje zacyklené odkazy");
#endif
    // Both limits, per process and system-wide, give the same text.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("je otevřeno příliš mnoho souborů");
    case ENOMEM:
        return QStringLiteral("nedostatek paměti");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("zařízení není dostupné");
    default:
        // The system's own words come from strerror, decoded as local 8-bit text.
        return QStringLiteral("neočekávaná chyba systému č. %1 (%2)").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

} // namespace kmenak
