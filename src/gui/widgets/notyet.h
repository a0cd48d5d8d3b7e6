#pragma once

#include <QString>

namespace kmenak {

// The hint of a button whose screen is not built yet.
inline QString notYetAvailable() { return QStringLiteral("Tato obrazovka zatím není k dispozici."); }

} // namespace kmenak
