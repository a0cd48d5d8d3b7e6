#pragma once

#include <QString>

namespace kmenak {

struct AppPaths;
class Database;
class Dialogs;
struct Traced;

// Due diligence (EUDR): what a note or an invoice sold, traced back to the
// stand groups it may have come from, and its export.
class DueDiligenceService {
public:
    DueDiligenceService(Database& stock, Database& codeList, Dialogs& dialogs, const AppPaths& paths);

    // What the note "Z/S/U/N" (or, with empty note, the invoice) sold and the
    // stand groups it may have come from. Throws AppError.
    Traced EudrTrace(const QString& note, qint64 invoice);
    // Traces the note "Z/S/U/N" or the invoice and writes the GeoJSON of its
    // plots to file and the statement's summary beside it, from the shapes
    // in the map file (opened read-only). Throws AppError naming what is
    // missing; nothing is written then. Returns the summary's path.
    QString ExportEudr(const QString& note, qint64 invoice, const QString& file);
    // The screens' button: asks for the file (cancel: nothing happens, empty
    // text returned), exports and tells both files' names.
    QString EudrSave(const QString& note, qint64 invoice);

private:
    Database& stock_;
    Database& codeList_;
    Dialogs& dialogs_;
    const AppPaths& paths_;
};

} // namespace kmenak
