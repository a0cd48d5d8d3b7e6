/*
 * Lets the user choose an external supplier's locality while the grid beside it shows the stock
 * lying at the current one. The shared PlaceChooser base drives the screen; this class fills in
 * three steps: positioning the list on id_lokalita, binding the stock query to the current
 * locality, and taking the chosen key back. choose presets id_lokalita, runs the dialog modally
 * and returns the result only when it was accepted.
 */
#include "master/tfvyberextlokalita.h"

#include "app/tfglobal.h"
#include "master/places.h"
#include "master/tfeditextlokalita.h"

namespace kmenak {

namespace {

// The key field shared by the list, the positioning and the external locality table.
const QString kIdLokalita = QStringLiteral("ID_Lokalita");

} // namespace

TFVyberExtLokalita::TFVyberExtLokalita(TFGlobal& global, QWidget* parent)
    : PlaceChooser(global, QStringLiteral("FVyberExtLokalita"), QStringLiteral("Přidat lokalitu"),
                   externalLocalityChooserList(), externalLocalityStockQuery(), parent)
{
    list_.setIndexFieldNames(kIdLokalita);
    stock_.setIndexFieldNames(QStringLiteral("Sortiment"));
    setStockColumns({QStringLiteral("Sortiment"), QStringLiteral("Množství"), QStringLiteral("Popis")});
    // The supplier's name beside the locality, its numbers after them.
    orderListColumns({{QStringLiteral("ID_Lokalita"), 60}, {QStringLiteral("Lokalita"), 85},
                      {QStringLiteral("Nazev"), 60}, {QStringLiteral("Popis"), 150},
                      {QStringLiteral("DodavatelNazev"), 180}, {QStringLiteral("ID_Dodavatel"), 110},
                      {QStringLiteral("ICO"), 80}});
    setTypeColumn(QStringLiteral("Lokalita"));
}

// When the preset key is not in the list, locate decides where the list stays.
void TFVyberExtLokalita::positionList() { list_.locate(kIdLokalita, {id_lokalita}); }

void TFVyberExtLokalita::bindStock()
{
    // With no current locality the parameter becomes a null QVariant, so the stock query selects
    // nothing for it rather than keeping the previous locality.
    const bool hasRow = list_.isActive() && list_.currentRow() >= 0;
    stock_.setParam(QStringLiteral("ID_Lokalita_Ext"), hasRow ? list_.value(kIdLokalita) : QVariant());
}

// Reads the key of the list's current row; id_lokalita keeps the preset value until this runs.
void TFVyberExtLokalita::takeResult() { id_lokalita = list_.value(kIdLokalita).toLongLong(); }

std::optional<qint64> TFVyberExtLokalita::choose(qint64 current)
{
    // Set before exec, so the showing positions the list on it.
    id_lokalita = current;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return id_lokalita;
}

void TFVyberExtLokalita::BPridatClick()
{
    // The new locality is added through its editor; the key is named the same in the table and in
    // the list.
    addThrough(global().FDTLokalitaExt, findScreen<TFEditExtLokalita>(), kIdLokalita, kIdLokalita);
}

} // namespace kmenak
