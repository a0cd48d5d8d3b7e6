#pragma once

#include <QString>
#include <QTextStream>

namespace kmenak {

class TFGlobal;

// The production documents and the delivery notes on the command line,
// through the routines the screens use. A document is named
// plant/centre/section/number ("1/2/3/7"). Each returns the exit code; what
// went wrong has been told.

// Saves the document of a JSON file ("unit", optional "number", "header",
// "records"); confirms it too when confirm. A file without records is
// refused unless allowEmpty: it would empty an open document of that
// number. Prints the document.
int productionSave(TFGlobal& global, const QString& file, bool confirm, bool allowEmpty, QTextStream& out);
// The correction by subtraction; prints the three documents.
int productionCorrect(TFGlobal& global, const QString& document, QTextStream& out);
// Prints the document's text copy.
int productionShow(TFGlobal& global, const QString& document, QTextStream& out);

// Saves the note of a JSON file ("unit", optional "number", "header",
// "lines"); confirms it too when confirm. A file without lines is refused
// unless allowEmpty, as a document without records is. Prints the note.
int noteSave(TFGlobal& global, const QString& file, bool confirm, bool allowEmpty, QTextStream& out);
// The correction by subtraction; prints the three notes.
int noteCorrect(TFGlobal& global, const QString& note, QTextStream& out);
// The electronic acceptance with the identifier and the received m3 of
// every line in line order; prints the three notes.
int noteAccept(TFGlobal& global, const QString& note, const QString& id, const QStringList& accepted, QTextStream& out);
// Prints the note's text copy.
int noteShow(TFGlobal& global, const QString& note, QTextStream& out);

} // namespace kmenak
