#pragma once

#include "app/paths.h"

namespace kmenak {

class TFGlobal;

// The files the program places before the data module exists: the code-list
// database is rewritten at every start, the stock database is written from
// its template only when it is missing. Before that, the program's files are
// made off limits to every writer of the user's files (SafeFile) and a map
// write left by a killed import is rolled back. Throws AppError when a file
// cannot be written.
void prepareDatabaseFiles(const AppPaths& paths);

enum class StartResult {
    Working, // the data are open
    Failed,  // a database error, reported; the program may go on without data
    Ended,   // the stock database was not opened for work (an upgrade the
             // user declined or that failed): the program ends
};

// The start of work once the main window is shown: OpenData (which loads the
// list of forest-plan stands), the emptying of the working tables, the invoice
// clean-ups and the start set for an empty price list.
StartResult startWork(TFGlobal& global);

} // namespace kmenak
