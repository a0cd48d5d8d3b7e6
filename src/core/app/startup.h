#pragma once

#include "app/paths.h"

namespace kmenak {

class TFGlobal;

// The files the program places before the data module exists: the code-list
// database is rewritten at every start, the stock database is written from
// its template only when it is missing. Throws AppError when a file cannot be
// written.
void prepareDatabaseFiles(const AppPaths& paths);

// The start of work once the main window is shown: OpenData, the emptying of
// the working tables and the invoice clean-ups. False when the stock database
// could not be opened for work; the user has been told why.
bool startWork(TFGlobal& global);

} // namespace kmenak
