#pragma once

#include <QTextStream>

namespace kmenak {

struct AppPaths;
class TFGlobal;

// Version, paths, DBVerze and the row count of every table of both files.
void printInfo(TFGlobal& global, QTextStream& out);
// The same, read from the files without the start-up, for when another
// program has them open.
void printInfoReadOnly(const AppPaths& paths, QTextStream& out);

} // namespace kmenak
