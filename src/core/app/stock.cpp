// The data module's stock: the switch every stock view shares, the rebuild
// that is skipped when nothing it reads has changed, the guards of the
// opening state and the year-end closing.
#include "app/tfglobal.h"

#include "base/error.h"
#include "data/maintenance.h"
#include "stock/obnovstav.h"
#include "stock/uzaverka.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <filesystem>

namespace kmenak {

TFGlobal::StockInputs TFGlobal::currentStockInputs()
{
    Database& db = FDConnectionKmenak;
    return {db.openingId(), db.totalChanges(), db.dataVersion(), confirmedOnly_};
}

bool TFGlobal::ObnovStav()
{
    // Inside a transaction the rows read may yet be rolled back.
    if (FDConnectionKmenak.isOpen() && !FDConnectionKmenak.inTransaction()
        && currentStockInputs() == lastStockInputs_)
        return false;
    forceObnovStav();
    return true;
}

void TFGlobal::forceObnovStav()
{
    Database& db = FDConnectionKmenak;
    lastStockInputs_ = {};
    const int seeded = kmenak::ObnovStav(db, confirmedOnly_);
    // A rebuild inside someone's transaction is current only once that
    // commits; the next one then runs again.
    if (!db.inTransaction())
        lastStockInputs_ = currentStockInputs();
    announceStockRebuilt(seeded > 0);
}

void TFGlobal::announceStockRebuilt(bool openingChanged)
{
    ++stockGeneration_;
    if (FDTStav.isActive())
        FDTStav.refresh();
    if (openingChanged && FDTStav0.isActive() && !FDTStav0.isEditing())
        FDTStav0.refresh();
    stockRebuilt();
}

void TFGlobal::guardOpeningState()
{
    // A row of the opening state names an existing section of the
    // enterprise; anything else would be stock nobody can see or move.
    FDTStav0.guards.beforePost = [this](DataSet& ds) {
        QVariantList unit;
        for (const char* field : {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"}) {
            const QVariant v = ds.value(QLatin1String(field));
            if (v.isNull()) {
                dialogs_.message(QStringLiteral("Řádek počátečního stavu nemá vyplněný podnik, závod, středisko a "
                                                "úsek; neuložil se."));
                return false;
            }
            unit.append(v);
        }
        if (FDConnectionKmenak
                .scalar(QStringLiteral("select 1 from Usek where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? "
                                       "and ID_Usek=?"),
                        unit)
                .isNull()) {
            dialogs_.message(QStringLiteral("Úsek %1/%2/%3/%4 v databázi není; řádek počátečního stavu se neuložil.")
                                 .arg(unit[0].toString(), unit[1].toString(), unit[2].toString(), unit[3].toString()));
            return false;
        }
        return true;
    };
    FDTStav0.guards.onPostError = [this](DataSet&, const DbError& e) {
        if (!e.isRefusedData())
            return DataSet::PostErrorAction::Fail;
        dialogs_.message(QStringLiteral("Řádek počátečního stavu se neuložil.\n") + e.message());
        return DataSet::PostErrorAction::Abort;
    };
    subscriptions_.push_back(FDTStav0.afterPost.subscribe([this] { ObnovStav(); }));
}

bool TFGlobal::RocniUzaverka(bool askFirst, const std::function<int(const QList<int>&, int)>& askYear)
{
    if (askFirst
        && !dialogs_.question(QStringLiteral(
            "Roční uzávěrka.\r\nStávající data se uloží do zálohy.\r\nPočáteční stav nového roku bude nahrazen "
            "konečným stavem roku minulého.\r\nVeškeré záznamy dokladů se z databáze odstraní.\r\n\r\nChcete "
            "uzávěrku uskutečnit?\r\n\r\nPokud ne, klikněte na No, nebo na křížek v pravém horním ruhu, popřípdě "
            "stiskněte Esc")))
        return false;

    const QString file = dialogs_.saveFileName(databaseDialog(proposedClosingName(QDateTime::currentDateTime())));
    if (file.isEmpty())
        return false;
    std::error_code ec;
    if (std::filesystem::equivalent(file.toStdU16String(), paths_.stockDatabase().toStdU16String(), ec)) {
        dialogs_.message(QStringLiteral("Kopii před uzávěrkou nelze uložit do souboru %1: je to databáze, se kterou "
                                        "program pracuje. Zvolte jiný soubor.")
                             .arg(QDir::toNativeSeparators(file)));
        return false;
    }
    if (QFileInfo::exists(file) && !dialogs_.question(QStringLiteral("Soubor již existuje. Má se přepsat?")))
        return false;

    // The closing carries the stock of the last rebuild; when a document
    // changed since, that rebuild is out of date and runs again.
    ObnovStav();
    // Nothing is deleted unless the copy is on the disk, whole and holds
    // every row the database holds.
    Database& db = FDConnectionKmenak;
    try {
        copyDatabaseFile(paths_.stockDatabase(), file,
                         [&db](const QString& path) { return isCompleteDatabase(path) && hasSameRowCounts(db, path); });
    } catch (const AppError& e) {
        dialogs_.message(QStringLiteral("Roční uzávěrka neproběhla, data zůstala beze změny: kopii databáze se "
                                        "nepodařilo uložit.\n")
                         + e.message());
        return false;
    }

    AttachDB(db, QStringLiteral("Kmenak"));
    buildClosingState(FDConnectionCiselnik);
    const int currentYear = QDate::currentDate().year();
    const int newYear = askYear(closingYears(currentYear), proposedClosingYear(currentYear));

    for (DataSet* ds : {static_cast<DataSet*>(&FDTStav0), static_cast<DataSet*>(&FDTStav)})
        if (ds->isEditing())
            ds->cancel();
    {
        // Documents, opening state and the stock that follows from it: all
        // of it or nothing.
        const ClosingState closing = readClosingState(FDConnectionCiselnik);
        Transaction tx(db);
        startNewYear(db, closing, newYear);
        kmenak::ObnovStav(db, confirmedOnly_);
        tx.commit();
    }
    lastStockInputs_ = currentStockInputs();
    for (DataSet* ds : {static_cast<DataSet*>(&FDTVyrobniList), static_cast<DataSet*>(&FDTDodaciList),
                        static_cast<DataSet*>(&FDTFaktura), static_cast<DataSet*>(&FDTVykon),
                        static_cast<DataSet*>(&FDTDodavka), static_cast<DataSet*>(&FDTStav0)})
        if (ds->isActive())
            ds->refresh();
    announceStockRebuilt(false);
    dialogs_.message(QStringLiteral("Roční uzávěrka proběhla"));
    return true;
}

} // namespace kmenak
