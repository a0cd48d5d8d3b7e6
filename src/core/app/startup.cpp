#include "app/startup.h"

#include "base/error.h"
#include "app/tfglobal.h"
#include "data/databasefiles.h"
#include "master/pricelist.h"

#include <QFileInfo>

namespace kmenak {

void prepareDatabaseFiles(const AppPaths& paths)
{
    writeCodeListDatabase(paths.codeListDatabase());
    // Anything at that path, even a file that is no database, is the user's
    // and is never overwritten here.
    if (!QFileInfo::exists(paths.stockDatabase()))
        writeStockTemplate(paths.stockDatabase());
}

StartResult startWork(TFGlobal& global)
{
    try {
        if (!global.OpenData())
            return StartResult::Ended;
        global.EmptyWorkingTables();
        global.FaktDodListNull();
        global.DodListFNull();
        loadStartSetWhenEmpty(global.FDTCenikSort);
    } catch (const DbError& e) {
        global.dialogs().message(e.message());
        return StartResult::Failed;
    } catch (const Error& e) {
        global.dialogs().message(e.message());
        return StartResult::Failed;
    }
    return StartResult::Working;
}

} // namespace kmenak
