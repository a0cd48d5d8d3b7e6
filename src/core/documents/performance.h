#pragma once

#include <QString>
#include <QVariant>

namespace kmenak {

class Database;

// The price list's conversion of an assortment (CenikSortimentu.RFP: m3
// in one prm) and its description; 0 and empty for a code it lacks.
double sortimentRfp(Database& stock, const QVariant& kod);
QString sortimentPopis(Database& stock, const QVariant& kod);

// prm from m3 and m3 from prm through the RFP, to two decimals; none when
// the quantity is empty or the RFP is not above 0.
QVariant prmFromM3(const QVariant& m3, double rfp);
QVariant m3FromPrm(const QVariant& prm, double rfp);

// The locality type a record's place must have, by its movement kind and
// sub-performance number; 0 when any type will do. The target of a
// skidding likewise.
int sourceLocalityType(const QVariant& pohyb, const QVariant& podvykon);
int targetLocalityType(const QVariant& podvykon);

// The smallest manipulation identifier no manipulation row of the
// production document's working records uses.
qint64 freeManipulation(Database& codeLists);

} // namespace kmenak
