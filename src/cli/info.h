#pragma once

#include <QTextStream>

namespace kmenak {

class TFGlobal;

// Version, paths, DBVerze and the row count of every table of both files.
void printInfo(TFGlobal& global, QTextStream& out);

} // namespace kmenak
