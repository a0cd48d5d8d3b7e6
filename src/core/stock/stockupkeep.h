#pragma once

#include <QList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <utility>

namespace kmenak {

class Database;

// Keeps Stav current across the write of one production document or one
// delivery note without rebuilding all of it. Made inside the writing
// transaction before the write, with the document's stored key (empty for a
// new one) and its header as it will be written, it reads what the documents
// like it contribute: those of the same source, section and year, for notes
// also the same performance code, movement kind and supplier or external
// locality (all that can reach the stock rows the document reaches), and for
// production the section's opening state. apply, after the write and before
// the commit, seeds the opening state and changes Stav by the difference so
// that it holds what a full rebuild would. The rows only that section's
// documents reach are counted again whole, in the rebuild's order; the rows
// notes of other sections reach too (haulage out of and into a warehouse)
// take the difference of the groups that changed.
//
// Where it cannot be sure of the rebuild's result, apply returns false; what
// it changed (opening rows it seeded) must then be undone and the full
// rebuild run. So it is when Stav does not hold what those documents made
// before the write, when a shared row may change the note that made it first
// or may lose its last contribution, or when a new shared row may catch what
// another row caught before.
class StockUpkeep {
public:
    enum class Source { Production, Deliveries };

    // written: ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek and Rok, for notes
    // also Vykon, DruhPohybu, Dodavatel_ID_Sklad and ID_ExterniSklad.
    StockUpkeep(Database& db, bool confirmedOnly, Source source, const QVariantList& storedKey,
                const QVariantMap& written);
    ~StockUpkeep();
    StockUpkeep(const StockUpkeep&) = delete;
    StockUpkeep& operator=(const StockUpkeep&) = delete;

    bool apply();
    // The opening rows apply added, as the rebuild adds them for stamped
    // production.
    int seeded() const { return seeded_; }

private:
    struct Passes;
    Database& db_;
    bool confirmedOnly_;
    Source source_;
    // Per section, the condition on the headers of the documents read.
    QList<std::pair<QVariantList, QString>> reads_;
    std::unique_ptr<Passes> before_;
    int seeded_ = 0;
};

} // namespace kmenak
