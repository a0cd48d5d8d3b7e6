#include "master/places.h"

#include "data/sqlite.h"

namespace kmenak {

std::optional<qint64> validIco(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 10000001 || n > 99999999)
        return std::nullopt;
    return n;
}

qint64 proposedLocalityNumber(Database& db, const QVariantList& section)
{
    const QVariant max = db.scalar(QStringLiteral("select max(ID_Lokalita) as MaxId from Lokalita where Id_Podnik=? "
                                                  "and Id_Zavod=? and Id_Stredisko=? and Id_Usek=?"),
                                   section);
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

qint64 proposedExternalLocalityNumber(Database& db)
{
    const QVariant max = db.scalar(QStringLiteral("select max(ID_Lokalita) as MaxId from Lokalita_Ext"));
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

} // namespace kmenak
