#include "stock/obnovstav.h"

#include "stock/stockbuilder.h"
#include "stock/stockqueries.h"

#include <QDate>

#include <optional>

namespace kmenak {

using namespace stockrows;

namespace {

// Equal as stored: both empty, or the same value (the columns' affinity
// stores a text as text and a number as a number).
bool same(const QVariant& a, const QVariant& b) { return a.isNull() == b.isNull() && (a.isNull() || a == b); }

} // namespace

void StavyLokality(Database& db, const QString& table)
{
    const LocalityNames names(db);
    const QString t = quoteIdentifier(table);
    Statement read = db.prepare(QStringLiteral("select rowid, ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, "
                                               "ID_Lokalita, ID_Lokalita_Ext, Lokalita, IdEtaz, Etaz from ")
                                + t);
    Statement write =
        db.prepare(QStringLiteral("update ") + t + QStringLiteral(" set Lokalita=?, IdEtaz=?, Etaz=? where rowid=?"));
    std::vector<std::pair<qint64, LocalityNames::Names>> changes;
    while (read.step()) {
        const LocalityNames::Names stored{read.value(7), read.value(8), read.value(9)};
        LocalityNames::Names n = stored;
        if (names.name({{orZero(read, 1), orZero(read, 2), orZero(read, 3), orZero(read, 4)}},
                       orEmpty(read, 5), orEmpty(read, 6), n)) {
            // The opening state keeps no integer column empty (the closing
            // writes 0 there): a locality without a stand gives 0.
            if (n.idEtaz.isNull())
                n.idEtaz = 0;
            // A row whose names are already these is left unwritten.
            if (!same(n.lokalita, stored.lokalita) || !same(n.idEtaz, stored.idEtaz) || !same(n.etaz, stored.etaz))
                changes.emplace_back(read.int64(0), n);
        }
    }
    for (const auto& [rowid, n] : changes) {
        write.bind(1, n.lokalita).bind(2, n.idEtaz).bind(3, n.etaz).bindInt64(4, rowid);
        write.execute();
        write.reset();
    }
}

int ObnovStav(Database& db, bool confirmedOnly, const Progress& progress)
{
    // Its phases, roughly even in time on a year of documents.
    constexpr int kPhases = 4;
    progress.report(0, kPhases);
    Transaction tx(db);
    const bool opening = TableExists(db, QStringLiteral("Stav0"));
    std::optional<OpeningSeeds> seeds;
    if (opening)
        seeds.emplace(db);
    db.exec(QStringLiteral("delete from Stav"));
    StockBuilder stock;
    Statement production = db.prepare(withConfirmedFilter(productionGroups(), confirmedOnly));
    addProduction(production, stock, seeds ? &*seeds : nullptr);
    progress.report(1, kPhases);
    int seeded = 0;
    if (opening) {
        seeded = seeds->write(db, QDate::currentDate().year());
        StavyLokality(db, QStringLiteral("Stav0"));
    }
    progress.report(2, kPhases);
    Statement deliveries = db.prepare(withConfirmedFilter(deliveryGroups(), confirmedOnly));
    addDeliveries(deliveries, stock);
    if (opening)
        addOpening(db, stock);
    progress.report(3, kPhases);
    writeStock(db, stock.rows());
    tx.commit();
    progress.report(kPhases, kPhases);
    return seeded;
}

} // namespace kmenak
