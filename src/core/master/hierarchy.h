#pragma once

#include <QVariantList>

namespace kmenak {

class Database;

// The levels below the enterprise.
enum class HierarchyLevel { Zavod, Stredisko, Usek };

// The number a new plant, centre or section gets within its parent: one more
// than the largest used there, 1 for the first. parentKey: ID_Podnik (and
// ID_Zavod, ID_Stredisko) of the parent.
qint64 proposedNumber(Database& db, HierarchyLevel level, const QVariantList& parentKey);

// The expedition warehouse of centre `stredisko` of plant `zavod`:
// 90000000 + plant × 1000000 + centre × 100000.
qint64 expeditionWarehouseNumber(qint64 zavod, qint64 stredisko);

// The expedition warehouse a centre keeps (Stredisko.ES), 0 when it keeps
// none. centre: ID_Podnik, ID_Zavod, ID_Stredisko.
qint64 centreExpeditionWarehouse(Database& db, const QVariantList& centre);

} // namespace kmenak
