#pragma once

#include <QTextStream>

namespace kmenak {

class Statement;

// Prints the rows of a statement as tab-separated text with a header line;
// real numbers with two decimals, an empty cell as nothing.
void printRows(Statement& st, QTextStream& out);

} // namespace kmenak
