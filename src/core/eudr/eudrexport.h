#pragma once

#include "data/database.h"
#include "eudr/tracing.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kmenak {

// The HS heading of an assortment by its price-list name: fuelwood and
// waste wood ("palivo", "odpadové dříví") are 4401, everything else is
// roundwood, 4403.
int hsHeading(const QString& assortmentName);

// The summary file beside the GeoJSON: "x.geojson" → "x.souhrn.json".
QString summaryPathFor(const QString& geoJsonPath);

struct EudrFiles {
    QByteArray geoJson;
    QByteArray summary;
    // Czech lines on stand groups the current plan no longer has (their
    // shape kept from an earlier plan), for the user; the summary says it too.
    QStringList notes;
};

// Both files of the statement. Refuses (AppError naming every one) when a
// traced stand group has no shape in the map or some wood has no known
// origin: a statement without them would pretend to be complete.
// `stock` gives the enterprise and the price list, `codeLists` the species.
EudrFiles buildEudr(const Traced& traced, Database& stock, Database& codeLists, Database& map);

// Writes both files through SafeFile as one: a refused target or a failure
// leaves both files as they were.
void writeEudr(const EudrFiles& files, const QString& geoJsonPath);

} // namespace kmenak
