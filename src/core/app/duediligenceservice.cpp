/*
 * Exports the EUDR data of one delivery note or one invoice. EudrTrace finds what the source
 * traces back to, and ExportEudr builds the files from that and the stand map and writes them.
 * EudrSave asks for the file name first and then reports where the areas and the summary went. A
 * non-empty note is used, and the invoice number is ignored; an empty note means the invoice.
 */
#include "app/duediligenceservice.h"

#include "app/paths.h"
#include "base/dialogs.h"
#include "base/error.h"
#include "data/database.h"
#include "eudr/eudrexport.h"
#include "eudr/tracing.h"

#include <QDir>

namespace kmenak {

DueDiligenceService::DueDiligenceService(Database& stock, Database& codeList, Dialogs& dialogs, const AppPaths& paths)
    : stock_(stock), codeList_(codeList), dialogs_(dialogs), paths_(paths)
{
}

Traced DueDiligenceService::EudrTrace(const QString& note, qint64 invoice)
{
    if (note.isEmpty())
        return traceInvoice(stock_, invoice);
    NoteKey key;
    // A note that does not parse as plant/centre/section/number is an AppError quoting the text as
    // typed.
    if (!parseNoteKey(note, key))
        throw AppError(QStringLiteral("Dodací list zadejte jako závod/středisko/úsek/číslo, ne „%1“.").arg(note));
    return traceNote(stock_, key);
}

QString DueDiligenceService::ExportEudr(const QString& note, qint64 invoice, const QString& file)
{
    const Traced traced = EudrTrace(note, invoice);

    const QString mapFile = paths_.mapDatabase();
    const QString noShapes =
        QStringLiteral("Mapa porostů %1 chybí. Naimportujte lesní hospodářský plán i s tvary porostních skupin.")
            .arg(stock_.isServer() ? QStringLiteral("v evidenci na serveru") : mapFile);
    Database mapFileDb;
    Database* map = plotMapFor(stock_, mapFile, mapFileDb);
    // With no map, or a map lacking either PlochaPSK or OdmitnutaPSK, the export stops before
    // anything is written, naming the server register or the map file.
    if (!map || !TableExists(*map, QStringLiteral("PlochaPSK")) || !TableExists(*map, QStringLiteral("OdmitnutaPSK")))
        throw AppError(noShapes);

    const EudrFiles files = buildEudr(traced, stock_, codeList_, *map);
    writeEudr(files, file);
    // Stands missing from the valid plan do not stop the export: the files are already written,
    // and the user is warned with one line per note.
    if (!files.notes.isEmpty())
        dialogs_.warning(QStringLiteral("Export EUDR (%1) je zapsán, ale některé jeho porostní skupiny nebo etáže "
                                        "už v platném lesním hospodářském plánu nejsou:\n- %2")
                             .arg(traced.title, files.notes.join(QStringLiteral("\n- "))));
    return summaryPathFor(file);
}

QString DueDiligenceService::EudrSave(const QString& note, qint64 invoice)
{
    // The default name follows the source: invoice 42 gives eudr-faktura-42, and note 1/2/3/15
    // gives eudr-dl-1-2-3-15, with slashes replaced.
    QString name = note.isEmpty() ? QStringLiteral("eudr-faktura-%1").arg(invoice)
                                  : QStringLiteral("eudr-dl-%1").arg(QString(note).replace(QLatin1Char('/'), QLatin1Char('-')));
    // The summary beside the file is replaced with it.
    const QString file = saveFileAsking(
        dialogs_, {paths_.workDir, name + QStringLiteral(".geojson"), QStringLiteral("GeoJSON|*.geojson|All|*.*"),
                   QStringLiteral("geojson")});
    // An empty name from the dialog exports nothing and returns an empty text.
    if (file.isEmpty())
        return {};
    const QString summary = ExportEudr(note, invoice, file);
    dialogs_.status(QStringLiteral("Export EUDR uložen: plochy do %1, ostatní údaje prohlášení do %2")
                        .arg(paths_.shown(file), paths_.shown(summary)));
    return file;
}

} // namespace kmenak
