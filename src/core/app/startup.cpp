#include "app/startup.h"

#include "app/services.h"
#include "base/error.h"
#include "base/safefile.h"
#include "app/tfglobal.h"
#include "data/databasefiles.h"
#include "data/database.h"
#include "master/pricelist.h"

#include <QFileInfo>

namespace kmenak {

namespace {

// A plan import killed halfway leaves the map's journal, and the map, only
// ever opened read-only elsewhere, could not be read until the next import.
// A connection that may write rolls it back on its first read, as the stock
// database's connection does at every start.
void rollBackInterruptedMapWrite(const QString& mapFile)
{
    if (!QFileInfo::exists(mapFile))
        return;
    try {
        Database map;
        map.open(mapFile);
        map.scalar(QStringLiteral("select count(*) from sqlite_master"));
    } catch (const DbError&) {
        // A map that cannot be read is named by what reads it.
    }
}

} // namespace

void prepareDatabaseFiles(const AppPaths& paths)
{
    SafeFile::setProgramFiles([paths](const QString& path) { return paths.isProgramFile(path); });
    rollBackInterruptedMapWrite(paths.mapDatabase());
    // A server ledger brings its code lists along.
    if (!paths.server.isEmpty())
        return;
    writeCodeListDatabase(paths.codeListDatabase());
    // Anything at that path, even a file that is no database, is the user's
    // and is never overwritten here.
    if (!QFileInfo::exists(paths.stockDatabase()))
        writeStockTemplate(paths.stockDatabase());
}

StartResult startWork(TFGlobal& global)
{
    try {
        if (!global.services().maintenance.OpenData())
            return StartResult::Ended;
        global.services().documents.EmptyWorkingTables();
        global.services().invoices.FaktDodListNull();
        global.services().invoices.DodListFNull();
        loadStartSetWhenEmpty(global.FDTCenikSort);
    } catch (const DbError& e) {
        global.dialogs().error(e.message());
        return StartResult::Failed;
    } catch (const Error& e) {
        global.dialogs().error(e.message());
        return StartResult::Failed;
    }
    return StartResult::Working;
}

} // namespace kmenak
