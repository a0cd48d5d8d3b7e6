#pragma once

#include "base/progress.h"

#include <QString>

namespace kmenak {

class Database;

// Rebuilds Stav from the opening state Stav0, the production documents and
// the delivery notes, in one transaction: a failure leaves the previous Stav.
// With confirmedOnly, only documents carrying their stamp count. First gives
// Stav0 an empty row (amount 0, the current year) for every section,
// warehouse and assortment of stamped production that has none yet. Inside
// an open transaction it runs as a savepoint of it. The number of opening
// rows it added. Its progress cannot be stopped: half a rebuild would show
// stock that is not.
int ObnovStav(Database& db, bool confirmedOnly, const Progress& progress = {});

// Fills Lokalita, IdEtaz and Etaz of every row of a stock-shaped table from
// its locality (name and forest stand, IdEtaz 0 when it has none) or
// external locality (name).
void StavyLokality(Database& db, const QString& table);

} // namespace kmenak
