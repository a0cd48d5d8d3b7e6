/*
 * Lets the user choose a customer's warehouse from all warehouses, with the stock of the current
 * one beside it. It builds on PlaceChooser: prepareList can narrow the list, positionList finds
 * the preset warehouse, bindStock binds the stock query to the current row, and takeResult reads
 * the chosen key. choose presets idsklad and returns the choice only when the dialog was accepted.
 */
#include "master/tfvyberodberatel.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "master/places.h"
#include "master/tfeditodberatel.h"

namespace kmenak {

namespace {

// One key name serves the list, the stock query's parameter and the warehouse table.
const QString kIdSklad = QStringLiteral("ID_Sklad");

} // namespace

TFVyberOdberatel::TFVyberOdberatel(TFGlobal& global, QWidget* parent)
    : PlaceChooser(global, QStringLiteral("Odběratelé"), QStringLiteral("Nový odběratel"),
                   QStringLiteral("select * from Sklady"), warehouseStockQuery(), parent)
{
    list_.setIndexFieldNames(kIdSklad);
    stock_.setIndexFieldNames(QStringLiteral("sortiment"));
    setStockColumns({QStringLiteral("sortiment"), QStringLiteral("množství"), QStringLiteral("popis")});
}

void TFVyberOdberatel::prepareList()
{
    // Sales and expedition warehouses deal with customers only.
    list_.setFilter(QStringLiteral("ID_Sklad<%1").arg(kFirstExpeditionWarehouse));
    list_.setFiltered(global().services().hierarchy.StrediskoJeES() || bprodej);
}

void TFVyberOdberatel::positionList() { list_.locate(kIdSklad, {idsklad}); }

void TFVyberOdberatel::bindStock()
{
    // With no current warehouse the stock parameter is null, so no stock is shown.
    const bool hasRow = list_.isActive() && list_.currentRow() >= 0;
    stock_.setParam(kIdSklad, hasRow ? list_.value(kIdSklad) : QVariant());
}

void TFVyberOdberatel::takeResult() { idsklad = list_.value(kIdSklad).toLongLong(); }

std::optional<qint64> TFVyberOdberatel::choose(qint64 current)
{
    // Set before exec, so the showing positions on it.
    idsklad = current;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return idsklad;
}

void TFVyberOdberatel::BPridatClick()
{
    addThrough(global().FDTSklady, findScreen<TFEditOdberatel>(), kIdSklad, kIdSklad);
}

} // namespace kmenak
