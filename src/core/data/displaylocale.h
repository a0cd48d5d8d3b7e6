#pragma once

#include <QLocale>

namespace kmenak {

// The locale numbers are shown and written in: the user's, or Czech where the
// system has none ("C"/POSIX); never with thousands grouping.
QLocale displayLocale();

} // namespace kmenak
