#pragma once

#include "base/event.h"
#include "stock/stockupkeep.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace kmenak {

struct AppPaths;
class Dialogs;
class MaintenanceService;
class TFGlobal;

// The stock every screen shares: the switch of the stock views, the rebuild
// that is skipped when nothing it reads has changed, a save's upkeep of the
// stock, the guards of the opening state and the year-end closing.
class StockService {
public:
    StockService(TFGlobal& global, MaintenanceService& maintenance);

    // "Zahrnout jen potvrzené záznamy": only stamped documents count in
    // every stock view. On at start; it keeps its value for the whole run.
    bool confirmedOnly() const { return confirmedOnly_; }
    void setConfirmedOnly(bool on) { confirmedOnly_ = on; }
    // Rebuilds Stav with the switch, unless nothing the rebuild reads has
    // changed since the last one: no write of this program (counted by the
    // connection) or of another one (the database's data version), and the
    // same switch. The result would be the same row for row. True when it
    // rebuilt; then FDTStav and FDTStav0 have been re-read and stockRebuilt
    // told.
    bool ObnovStav();
    // Rebuilds whether or not anything changed.
    void forceObnovStav();
    // The stock's upkeep across the write of a document (its stored key,
    // empty for a new one, and its header as written), made inside the
    // write's transaction before it writes; none when Stav is not current,
    // and then the next ObnovStav rebuilds it.
    std::unique_ptr<StockUpkeep> stockUpkeep(StockUpkeep::Source source, const QVariantList& storedKey,
                                             const QVariantMap& written);
    // After the writes, before their commit: Stav brought up to date when the
    // upkeep is sure of the rebuild's result (the next ObnovStav, once
    // committed, then only tells it), otherwise left to that rebuild.
    void keepStock(const std::unique_ptr<StockUpkeep>& upkeep);
    // Whether nothing the rebuild reads has changed since the last one.
    bool isCurrent();
    // After a write that leaves Stav as it was (a new header without
    // records or lines): the stock stays current.
    void markCurrent();
    // After every rebuild that ran.
    Event stockRebuilt;
    // Counts the rebuilds that ran; a view built at another number is out
    // of date.
    quint64 stockGeneration() const { return stockGeneration_; }

    // The year-end closing "Roční uzávěrka" on the stock as the last rebuild
    // left it (rebuilt first when a document changed since): the first
    // question (unless askFirst is false), the copy of
    // the database to a file the user names (checked before anything else
    // is written), the closing state in CopyStav, the year (askYear gets
    // the years to offer and the proposed one and returns the one chosen),
    // then in one transaction the documents deleted, the opening state
    // replaced and the stock rebuilt. True when the year was closed; false
    // when declined or refused (the user has been told why; the database is
    // as it was). Database errors are thrown, with nothing deleted.
    bool RocniUzaverka(bool askFirst, const std::function<int(const QList<int>& years, int proposed)>& askYear);

private:
    // What the last rebuild read: the opening of the connection, its change
    // count and the database's data version after the rebuild, the switch.
    struct StockInputs {
        quint64 opening = 0;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        bool confirmedOnly = true;
        bool operator==(const StockInputs&) const = default;
    };
    StockInputs currentStockInputs();
    // After a rebuild: the count, the shared stock tables re-read, the event.
    void announceStockRebuilt(bool openingChanged);
    void guardOpeningState();

    TFGlobal& global_;
    MaintenanceService& maintenance_;
    Dialogs& dialogs_;
    const AppPaths& paths_;
    std::vector<Subscription> subscriptions_;
    bool confirmedOnly_ = true;
    StockInputs lastStockInputs_;
    // Stav was kept current by a write, or the opening state seeded by one;
    // not told yet.
    bool stockKept_ = false;
    bool openingSeeded_ = false;
    quint64 stockGeneration_ = 0;
};

} // namespace kmenak
