#pragma once

#include <QString>
#include <QTextStream>

namespace kmenak {

class TFGlobal;

// The production documents on the command line, through the routines the
// screen uses. A document is named plant/centre/section/number ("1/2/3/7").
// Each returns the exit code; what went wrong has been told.

// Saves the document of a JSON file ("unit", optional "number", "header",
// "records"); confirms it too when confirm. Prints the document.
int productionSave(TFGlobal& global, const QString& file, bool confirm, QTextStream& out);
// The correction by subtraction; prints the three documents.
int productionCorrect(TFGlobal& global, const QString& document, QTextStream& out);
// Prints the document's text copy.
int productionShow(TFGlobal& global, const QString& document, QTextStream& out);

} // namespace kmenak
