#pragma once

#include <QString>

namespace kmenak {

// The Czech title a user reads for a column of the databases, the working
// tables or the screens' queries (letter case ignored); the name itself
// when the column has no title. A grid shows it unless its screen gives
// its own caption.
QString fieldTitle(const QString& field);

} // namespace kmenak
