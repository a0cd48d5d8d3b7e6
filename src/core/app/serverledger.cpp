#include "app/serverledger.h"

#include "base/error.h"
#include "data/database.h"
#include "data/maintenance.h"
#include "data/serverschema.h"
#include "eudr/plotmap.h"

#include <QTemporaryDir>

namespace kmenak {

QString serverProblem(const QString& server)
{
    try {
        Database ledger;
        ledger.connect(server, ServerPart::Ledger);
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

void initServerLedger(const QString& server)
{
    Database admin;
    admin.connect(server, ServerPart::Admin);
    // The stand groups' shapes, kept in a file of their own beside an
    // SQLite ledger, live in the server ledger's schema with the same
    // tables, so that the plan import writes them in its transaction.
    QTemporaryDir dir;
    Database map;
    map.open(dir.filePath(QStringLiteral("KmenakMapa.sl3")), Database::Mode::ReadWriteCreate);
    createPlotTables(map);
    Transaction tx(admin);
    createServerLedger(admin);
    createServerTables(admin, map, QStringLiteral("kmenak"));
    tx.commit();
}

QStringList pushToServer(const QString& server, const QString& file, const Progress& progress)
{
    Database ledger;
    ledger.connect(server, ServerPart::Ledger);
    for (const QString& table : tableNames(ledger)) {
        if (table.compare(QLatin1String("DBVerze"), Qt::CaseInsensitive) == 0)
            continue;
        if (ledger.scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(table)).toLongLong() > 0)
            throw AppError(QStringLiteral("Evidence dříví na serveru %1 už obsahuje data (tabulka %2); nahrát lze "
                                          "jen do prázdné evidence. Nic nebylo změněno.")
                               .arg(serverDescription(server), table));
    }
    // Checked and brought to this version as a restore does, then loaded.
    QTemporaryDir dir;
    const QString built = dir.filePath(QStringLiteral("Kmenak.sl3"));
    QStringList dropped;
    for (const DroppedRows& d : buildRestoredDatabase(file, built, progress))
        dropped.append(QStringLiteral("%1: %2").arg(d.table).arg(d.rows));
    loadServerLedger(ledger, built, progress);
    return dropped;
}

} // namespace kmenak
