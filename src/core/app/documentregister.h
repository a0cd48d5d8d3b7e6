#pragma once

#include "base/event.h"
#include "data/dataset.h"

#include <QList>
#include <QPair>
#include <QString>

#include <vector>

namespace kmenak {

class TFGlobal;

// The data of the document register "Doklady - sklady": the current
// section's documents and localities on the data module's chain, the
// warehouses, the external localities, and the stock of the current
// locality, warehouse and external locality. The stock lists follow the
// cursors of their places and every rebuild of the stock.
class DocumentRegister {
public:
    explicit DocumentRegister(TFGlobal& global);
    DocumentRegister(const DocumentRegister&) = delete;
    DocumentRegister& operator=(const DocumentRegister&) = delete;

    // Stock of the current locality (by year and assortment), warehouse and
    // external locality (by assortment).
    QueryDataSet FDQLokalitaStav;
    QueryDataSet FDQSkladyStav;
    QueryDataSet FDQLokalitaExtStav;

    // What showing the register does: the locality types read again, the
    // stock rebuilt when anything changed, the places and their stock
    // opened (or read again when open).
    void open();
    // The switch of confirmed documents, shared with the stock screen: set,
    // then the stock rebuilt and every list read again.
    void setConfirmedOnly(bool on);

    // SeznLokalita: the locality types as (code, description).
    const QList<QPair<qint64, QString>>& SeznLokalita() const { return types_; }
    // Hints: a locality type code with its meaning, the designation of a
    // stand; empty for an empty cell or a code that is not listed.
    QString localityTypeText(const QVariant& code) const;
    QString standText(const QVariant& idEtaz) const;

    // Whether the current warehouse may be edited: an expedition warehouse
    // of a centre is generated and may not (the user is told).
    bool mayEditWarehouse();

private:
    // Binds the current place into its stock query and reads it.
    void followLocality();
    void followWarehouse();
    void followExternalLocality();

    TFGlobal& global_;
    QList<QPair<qint64, QString>> types_;
    std::vector<Subscription> subscriptions_;
};

} // namespace kmenak
