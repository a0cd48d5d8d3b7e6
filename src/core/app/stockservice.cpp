#include "app/stockservice.h"

#include "app/maintenanceservice.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "data/maintenance.h"
#include "stock/obnovstav.h"
#include "stock/uzaverka.h"

#include <QDate>
#include <QDir>

namespace kmenak {

StockService::StockService(TFGlobal& global, MaintenanceService& maintenance)
    : global_(global), maintenance_(maintenance), dialogs_(global.dialogs()), paths_(global.paths())
{
    guardOpeningState();
}

StockService::StockInputs StockService::currentStockInputs()
{
    Database& db = global_.FDConnectionKmenak;
    return {db.openingId(), db.totalChanges(), db.dataVersion(), confirmedOnly_};
}

bool StockService::ObnovStav()
{
    // Inside a transaction the rows read may yet be rolled back.
    if (global_.FDConnectionKmenak.isOpen() && !global_.FDConnectionKmenak.inTransaction()
        && currentStockInputs() == lastStockInputs_) {
        if (!stockKept_)
            return false;
        announceStockRebuilt(openingSeeded_);
        return true;
    }
    forceObnovStav();
    return true;
}

bool StockService::isCurrent() { return currentStockInputs() == lastStockInputs_; }

void StockService::markCurrent() { lastStockInputs_ = currentStockInputs(); }

std::unique_ptr<StockUpkeep> StockService::stockUpkeep(StockUpkeep::Source source, const QVariantList& storedKey,
                                                   const QVariantMap& written)
{
    if (!global_.FDConnectionKmenak.isOpen() || currentStockInputs() != lastStockInputs_)
        return nullptr;
    try {
        return std::make_unique<StockUpkeep>(global_.FDConnectionKmenak, confirmedOnly_, source, storedKey, written);
    } catch (const DbError&) {
        // The write goes on; the rebuild after its commit counts the stock.
        return nullptr;
    }
}

void StockService::keepStock(const std::unique_ptr<StockUpkeep>& upkeep)
{
    if (!upkeep)
        return;
    bool kept = false;
    try {
        // Undone whole unless sure: the rebuild after the commit then starts
        // from the stock and opening state as they were.
        Transaction upkeepOnly(global_.FDConnectionKmenak);
        kept = upkeep->apply();
        if (kept)
            upkeepOnly.commit();
    } catch (const DbError&) {
        kept = false;
    }
    if (!kept)
        return;
    openingSeeded_ = openingSeeded_ || upkeep->seeded() > 0;
    // Should the write roll back, Stav goes back with it and stays current.
    lastStockInputs_ = currentStockInputs();
    stockKept_ = true;
}

void StockService::forceObnovStav()
{
    Database& db = global_.FDConnectionKmenak;
    lastStockInputs_ = {};
    const int seeded = kmenak::ObnovStav(db, confirmedOnly_, dialogs_.progress(QStringLiteral("Přepočet stavu"), false));
    // A rebuild inside someone's transaction is current only once that
    // commits; the next one then runs again.
    if (!db.inTransaction())
        lastStockInputs_ = currentStockInputs();
    announceStockRebuilt(seeded > 0 || openingSeeded_);
}

void StockService::announceStockRebuilt(bool openingChanged)
{
    stockKept_ = false;
    openingSeeded_ = false;
    ++stockGeneration_;
    if (global_.FDTStav.isActive())
        global_.FDTStav.refresh();
    if (openingChanged && global_.FDTStav0.isActive() && !global_.FDTStav0.isEditing())
        global_.FDTStav0.refresh();
    stockRebuilt();
}

void StockService::guardOpeningState()
{
    // A row of the opening state names an existing unit of the enterprise;
    // anything else would be stock nobody can see or move. Trailing zeros
    // name a higher unit (stock hauled to a customer is kept under the
    // enterprise, 1/0/0/0).
    global_.FDTStav0.guards.beforePost = [this](DataSet& ds) {
        static const char* const levels[] = {"Podnik", "Zavod", "Stredisko", "Usek"};
        QVariantList unit;
        QStringList shown;
        int depth = 0; // the units named, down to the last non-zero one
        for (const char* level : levels) {
            const QVariant v = ds.value(QStringLiteral("ID_") + QLatin1String(level));
            if (v.isNull()) {
                dialogs_.error(QStringLiteral("Řádek počátečního stavu nemá vyplněný podnik, závod, středisko a "
                                                "úsek; neuložil se."));
                return false;
            }
            unit.append(v);
            shown.append(v.toString());
            if (v.toLongLong() != 0)
                depth = int(unit.size());
        }
        QStringList conditions;
        for (int i = 0; i < depth; ++i)
            conditions.append(QStringLiteral("ID_%1=?").arg(QLatin1String(levels[i])));
        if (depth == 0
            || global_.FDConnectionKmenak
                   .scalar(QStringLiteral("select 1 from %1 where %2")
                               .arg(QLatin1String(levels[depth - 1]), conditions.join(QStringLiteral(" and "))),
                           unit.mid(0, depth))
                   .isNull()) {
            dialogs_.error(QStringLiteral("Útvar %1 v podniku není; řádek počátečního stavu se neuložil.")
                                 .arg(shown.join(QLatin1Char('/'))));
            return false;
        }
        return true;
    };
    global_.FDTStav0.guards.onPostError = [this](DataSet&, const DbError& e) {
        if (!e.isRefusedData())
            return DataSet::PostErrorAction::Fail;
        dialogs_.error(QStringLiteral("Řádek počátečního stavu se neuložil.\n") + e.message());
        return DataSet::PostErrorAction::Abort;
    };
    subscriptions_.push_back(global_.FDTStav0.afterPost.subscribe([this] { ObnovStav(); }));
}

bool StockService::RocniUzaverka(bool askFirst, const std::function<int(const QList<int>&, int)>& askYear)
{
    if (askFirst
        && !dialogs_.question(QStringLiteral(
            "Roční uzávěrka.\r\nStávající data se uloží do zálohy.\r\nPočáteční stav nového roku bude nahrazen "
            "konečným stavem roku minulého.\r\nVeškeré záznamy dokladů se z databáze odstraní.\r\n\r\nChcete "
            "uzávěrku uskutečnit?\r\n\r\nPokud ne, klikněte na Ne, nebo na křížek v pravém horním rohu, popřípadě "
            "stiskněte Esc")))
        return false;
    // Documents never confirmed go with the others: said, so that nobody
    // loses a document still being written without knowing.
    const OpenDocuments open = openDocuments(global_.FDConnectionKmenak);
    if (open.count() > 0
        && !dialogs_.question(
            QStringLiteral("Uzávěrka odstraní i nepotvrzené doklady: %1 (výrobní lístky %2, dodací a výkupní lístky %3) "
                           "v úsecích %4.\r\n%5\r\n\r\nChcete uzávěrku přesto uskutečnit?")
                .arg(open.count())
                .arg(open.production)
                .arg(open.notes)
                .arg(open.sections.join(QStringLiteral(", ")),
                     confirmedOnly_ ? QStringLiteral("Jejich dříví se do konečného stavu nezapočítá.")
                                    : QStringLiteral("Jejich dříví se do konečného stavu započítá, doklady samy "
                                                     "zůstanou jen v kopii databáze."))))
        return false;

    const QString file = saveFileAsking(dialogs_, maintenance_.databaseDialog(proposedClosingName(QDateTime::currentDateTime())));
    if (file.isEmpty())
        return false;

    // Nothing is deleted unless the copy is on the disk, whole and holds
    // every row the database holds.
    Database& db = global_.FDConnectionKmenak;
    try {
        maintenance_.copyLedger(file, [&db](const QString& path) { return isCompleteDatabase(path) && hasSameRowCounts(db, path); },
                                dialogs_.progress(QStringLiteral("Roční uzávěrka: kopie databáze"), true));
    } catch (const Cancelled&) {
        dialogs_.message(QStringLiteral("Roční uzávěrka byla přerušena, data zůstala beze změny."));
        return false;
    } catch (const AppError& e) {
        dialogs_.error(QStringLiteral("Roční uzávěrka neproběhla, data zůstala beze změny: kopii databáze se "
                                        "nepodařilo uložit.\n")
                         + e.message());
        return false;
    }

    try {
        // The closing carries the stock of the last rebuild; when a document
        // changed since, that rebuild is out of date and runs again.
        ObnovStav();
        maintenance_.AttachDB(db, QStringLiteral("Kmenak"));
        buildClosingState(global_.FDConnectionCiselnik);
        const int currentYear = QDate::currentDate().year();
        const int newYear = askYear(closingYears(currentYear), proposedClosingYear(currentYear, ledgerYear(db)));
        if (const QString refusal = closingYearRefusal(db, newYear); !refusal.isEmpty()) {
            dialogs_.error(QStringLiteral("Roční uzávěrka neproběhla, doklady a počáteční stav zůstaly beze změny "
                                            "(kopie databáze je uložena v souboru %1).\n")
                                 .arg(QDir::toNativeSeparators(file))
                             + refusal);
            return false;
        }

        for (DataSet* ds : {static_cast<DataSet*>(&global_.FDTStav0), static_cast<DataSet*>(&global_.FDTStav)})
            if (ds->isEditing())
                ds->cancel();
        // Documents, opening state and the stock that follows from it: all
        // of it or nothing.
        const ClosingState closing = readClosingState(global_.FDConnectionCiselnik);
        const Progress progress = dialogs_.progress(QStringLiteral("Roční uzávěrka"), true);
        Transaction tx(db);
        progress.step(0, 3);
        startNewYear(db, closing, newYear);
        progress.step(1, 3);
        kmenak::ObnovStav(db, confirmedOnly_);
        // The last moment a stop leaves everything as it was.
        progress.step(2, 3);
        tx.commit();
        progress.report(3, 3);
    } catch (const Cancelled&) {
        dialogs_.message(QStringLiteral("Roční uzávěrka byla přerušena, doklady a počáteční stav zůstaly beze změny "
                                        "(kopie databáze je uložena v souboru %1).")
                             .arg(QDir::toNativeSeparators(file)));
        return false;
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("Roční uzávěrka neproběhla, doklady a počáteční stav zůstaly beze změny "
                                     "(kopie databáze je uložena v souboru %1).\n")
                          .arg(QDir::toNativeSeparators(file))
                          + e.message(),
                      e.code());
    }
    lastStockInputs_ = currentStockInputs();
    for (DataSet* ds : {static_cast<DataSet*>(&global_.FDTVyrobniList), static_cast<DataSet*>(&global_.FDTDodaciList),
                        static_cast<DataSet*>(&global_.FDTFaktura), static_cast<DataSet*>(&global_.FDTVykon),
                        static_cast<DataSet*>(&global_.FDTDodavka), static_cast<DataSet*>(&global_.FDTStav0)})
        if (ds->isActive())
            ds->refresh();
    announceStockRebuilt(false);
    dialogs_.message(QStringLiteral("Roční uzávěrka proběhla"));
    dialogs_.status(QStringLiteral("Roční uzávěrka provedena, rok %1; kopie databáze uložena do %2")
                        .arg(ledgerYear(db))
                        .arg(paths_.shown(file)));
    return true;
}


} // namespace kmenak
