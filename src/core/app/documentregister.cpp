/*
 * Keeps the register's three stock queries in step with the place lists they belong to. The
 * constructor subscribes to each list's cursor moves and to every stock rebuild. open and
 * setConfirmedOnly rebuild the stock, read the place lists and bind each stock query to its
 * current place. Until a stock query is open, cursor moves and rebuilds leave it alone, so the
 * follow calls in open() are what first bring the lists up.
 */
#include "app/documentregister.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "documents/register.h"
#include "master/places.h"
#include "reports/lhpimport.h"

namespace kmenak {

namespace {

// Reads a stock query on the place's key, or leaves it empty when the list
// has no current row.
void readStock(QueryDataSet& stock, const DataSet& place, const QStringList& params, const QStringList& fields)
{
    // Without an active list or a current row, every parameter is bound to a null QVariant, so the
    // previous place's stock is not kept.
    const bool hasPlace = place.isActive() && place.currentRow() >= 0;
    for (int i = 0; i < params.size(); ++i)
        stock.setParam(params[i], hasPlace ? place.value(fields[i]) : QVariant());
    // An open query is refreshed with its new parameters; a closed one is opened here.
    if (stock.isActive())
        stock.refresh();
    else
        stock.open();
}

// The locality stock query's parameters have the same names as the locality list's columns, so
// this list serves as both.
const QStringList kLocalityKey = {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Zavod"),
                                  QStringLiteral("ID_Stredisko"), QStringLiteral("ID_Usek"),
                                  QStringLiteral("ID_Lokalita")};

} // namespace

DocumentRegister::DocumentRegister(TFGlobal& global)
    : FDQLokalitaStav(global.FDConnectionKmenak, localityStockQuery()),
      FDQSkladyStav(global.FDConnectionKmenak, warehouseStockQuery()),
      FDQLokalitaExtStav(global.FDConnectionKmenak, externalLocalityStockQuery()),
      global_(global)
{
    // Only an open list follows; open() reads the rest.
    const auto follow = [this](DataSet& place, QueryDataSet& stock, void (DocumentRegister::*read)()) {
        subscriptions_.push_back(place.afterScroll.subscribe([this, &stock, read] {
            if (stock.isActive())
                (this->*read)();
        }));
    };
    follow(global.FDTLokalita, FDQLokalitaStav, &DocumentRegister::followLocality);
    follow(global.FDTSklady, FDQSkladyStav, &DocumentRegister::followWarehouse);
    follow(global.FDTLokalitaExt, FDQLokalitaExtStav, &DocumentRegister::followExternalLocality);
    // After every stock rebuild, the open stock lists are read again with their current
    // parameters; closed ones stay closed.
    subscriptions_.push_back(global.services().stock.stockRebuilt.subscribe([this] {
        for (QueryDataSet* stock : {&FDQLokalitaStav, &FDQSkladyStav, &FDQLokalitaExtStav})
            if (stock->isActive())
                stock->refresh();
    }));
}

void DocumentRegister::open()
{
    // The locality types are read anew each time the register is shown, so the hints of
    // localityTypeText follow the code list.
    types_ = localityTypes(global_.FDConnectionCiselnik);
    // A rebuild refreshes the stock lists that are open already.
    global_.services().stock.ObnovStav();
    for (TableDataSet* places : {&global_.FDTLokalita, &global_.FDTSklady, &global_.FDTLokalitaExt}) {
        if (places->isActive())
            places->refresh();
        else
            places->open();
    }
    // These bind each stock query to whatever place row is current and open it, which the cursor
    // subscriptions skip while the query is closed.
    followLocality();
    followWarehouse();
    followExternalLocality();
}

void DocumentRegister::setConfirmedOnly(bool on)
{
    // The switch is set before the rebuild, so the rebuild already counts documents by the new
    // setting.
    global_.services().stock.setConfirmedOnly(on);
    global_.services().stock.ObnovStav();
    // Unlike open(), closed place lists stay closed here, but the follow calls below still open
    // every stock query, bound to nulls when its place has no current row.
    for (TableDataSet* places : {&global_.FDTLokalita, &global_.FDTSklady, &global_.FDTLokalitaExt})
        if (places->isActive())
            places->refresh();
    followLocality();
    followWarehouse();
    followExternalLocality();
}

QString DocumentRegister::localityTypeText(const QVariant& code) const { return localityTypeHint(types_, code); }

QString DocumentRegister::standText(const QVariant& idEtaz) const
{
    bool ok = false;
    // A stand id given as text with spaces, e.g. " 1234 ", is trimmed and parsed as 1234; text
    // that is not a whole number gives an empty hint without asking the plan.
    const qint64 id = idEtaz.toString().trimmed().toLongLong(&ok);
    return ok ? global_.Lhp().fjprl(id) : QString();
}

bool DocumentRegister::mayEditWarehouse()
{
    const TableDataSet& sklady = global_.FDTSklady;
    // With no warehouse list open or no current row there is nothing to check, so editing is
    // allowed.
    if (!sklady.isActive() || sklady.currentRow() < 0)
        return true;
    const QVariant expedition = global_.FDConnectionKmenak.scalar(
        QStringLiteral("select 1 from Stredisko where ES=?"), {sklady.value(QStringLiteral("ID_Sklad"))});
    // No centre names this warehouse as its ES, so it is an ordinary warehouse and may be edited.
    if (expedition.isNull())
        return true;
    global_.dialogs().error(QStringLiteral("Expediční sklad střediska se generuje automaticky,\r\nnelze jej měnit."));
    return false;
}

void DocumentRegister::followLocality()
{
    readStock(FDQLokalitaStav, global_.FDTLokalita, kLocalityKey, kLocalityKey);
}

void DocumentRegister::followWarehouse()
{
    readStock(FDQSkladyStav, global_.FDTSklady, {QStringLiteral("ID_Sklad")}, {QStringLiteral("ID_Sklad")});
}

void DocumentRegister::followExternalLocality()
{
    // The external-locality query's parameter ID_Lokalita_Ext is filled from the list's
    // ID_Lokalita column.
    readStock(FDQLokalitaExtStav, global_.FDTLokalitaExt, {QStringLiteral("ID_Lokalita_Ext")},
              {QStringLiteral("ID_Lokalita")});
}

} // namespace kmenak
