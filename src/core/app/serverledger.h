#pragma once

#include "base/progress.h"

#include <QString>

namespace kmenak {

// Setting up a ledger on a server (a libpq connection string): the schemas
// in an empty database, then a single-seat ledger or a backup loaded into
// it. Both throw an Error with a Czech message and leave the server as it
// was.

// Why the server's ledger cannot be worked on (unreachable, the login
// refused, no ledger there), in Czech; empty when it can.
QString serverProblem(const QString& server);

// Creates the ledger's schemas with the code lists of this version and the
// tables of the stand groups' shapes; refused when the database has them.
void initServerLedger(const QString& server);

// Loads a stock database or a backup (of any version the restore takes)
// into the server's ledger, which must hold no data yet, in one
// transaction. The rows the ledger refused, "table: count" per line.
QStringList pushToServer(const QString& server, const QString& file, const Progress& progress = {});

} // namespace kmenak
