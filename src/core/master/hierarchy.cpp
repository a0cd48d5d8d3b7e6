/*
 * Numbers new plants, centres and sections from the largest number already used under their
 * parent, and works out or reads a centre's expedition warehouse.
 */
#include "master/hierarchy.h"

#include "data/database.h"

namespace kmenak {

qint64 proposedNumber(Database& db, HierarchyLevel level, const QVariantList& parentKey)
{
    // The array is indexed by HierarchyLevel, so its order must follow the enum (Zavod, Stredisko,
    // Usek). Each query takes one more key than the one before, so parentKey must hold 1, 2 or 3
    // values.
    static const char* const queries[] = {
        "select max(ID_Zavod) as MaxId from Zavod where Id_Podnik=?",
        "select max(ID_Stredisko) as MaxId from Stredisko where Id_Podnik=? and Id_Zavod=?",
        "select max(ID_Usek) as MaxId from Usek where Id_Podnik=? and Id_Zavod=? and Id_Stredisko=?",
    };
    const QVariant max = db.scalar(QLatin1String(queries[int(level)]), parentKey);
    return max.isNull() ? 1 : max.toLongLong() + 1;
}

qint64 expeditionWarehouseNumber(qint64 zavod, qint64 stredisko)
{
    // For example, plant 2 and centre 3 give 90000000 + 2000000 + 300000 = 92300000.
    return 90000000 + zavod * 1000000 + stredisko * 100000;
}

qint64 centreExpeditionWarehouse(Database& db, const QVariantList& centre)
{
    // A null ES reads as 0, and qMax also turns a negative stored value into 0.
    return qMax<qint64>(0, db.scalar(QStringLiteral("select ES from Stredisko where ID_Podnik=? and ID_Zavod=? and "
                                                    "ID_Stredisko=?"),
                                     centre)
                               .toLongLong());
}

} // namespace kmenak
