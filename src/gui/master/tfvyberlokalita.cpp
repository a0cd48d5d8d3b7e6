/*
 * Lets the user choose a locality from those of the data module's current section, optionally of
 * one type only, with the stock at the current locality beside it. It builds on PlaceChooser:
 * prepareList binds the list query to the current section, positionList finds the preset locality,
 * bindStock binds the stock query to the current row, and takeResult reads the chosen key. choose
 * presets idLokalita and returns it only after an accepted dialog.
 */
#include "master/tfvyberlokalita.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "master/places.h"
#include "master/tfeditlokalita.h"

#include <QPushButton>

namespace kmenak {

namespace {

// The four levels of the section hierarchy, from the enterprise down; their names are the same in
// the section table, the list and the stock query.
const QString kSection[] = {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Zavod"), QStringLiteral("ID_Stredisko"),
                            QStringLiteral("ID_Usek")};

} // namespace

TFVyberlokalita::TFVyberlokalita(TFGlobal& global, QWidget* parent)
    : PlaceChooser(global, QStringLiteral("Lokality"), QStringLiteral("Přidat lokalitu"), localityChooserList(), localityStockQuery(),
                   parent)
{
    // Sorting by the hierarchy keys and then the locality keeps the localities of each section
    // together.
    list_.setIndexFieldNames(QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek;id_lokalita"));
    // These columns are set on the list; the same keys later get width 0 in orderListColumns, so
    // they take no room in the grid.
    setListColumns({QStringLiteral("ID_Zavod"), QStringLiteral("ID_Podnik"), QStringLiteral("ID_Stredisko"),
                    QStringLiteral("ID_Usek"), QStringLiteral("IdEtaz"), QStringLiteral("LHC_KOD")});
    setStockColumns({QStringLiteral("Sortiment"), QStringLiteral("Množství"), QStringLiteral("Popis")});
    // The locality's type and names first, its stand after them.
    orderListColumns({{QStringLiteral("id_lokalita"), 60}, {QStringLiteral("Lokalita"), 85},
                      {QStringLiteral("Nazev"), 60}, {QStringLiteral("Popis"), 160}, {QStringLiteral("ODD"), 65},
                      {QStringLiteral("DIL"), 45}, {QStringLiteral("POR"), 55}, {QStringLiteral("PSK"), 110},
                      {QStringLiteral("ETAZ"), 45}, {QStringLiteral("LHC_KOD"), 0}, {QStringLiteral("ID_Podnik"), 0},
                      {QStringLiteral("ID_Zavod"), 0}, {QStringLiteral("ID_Stredisko"), 0},
                      {QStringLiteral("ID_Usek"), 0}, {QStringLiteral("IdEtaz"), 0}});
    setTypeColumn(QStringLiteral("Lokalita"));
}

// The filter text is built from an integer, so it can hold only a number; for example type 3 gives
// Lokalita=3. With no type the text is emptied and filtering switched off together.
void TFVyberlokalita::setTypeFilter(std::optional<int> type)
{
    // A number only, never a typed text.
    list_.setFilter(type ? QStringLiteral("Lokalita=%1").arg(*type) : QString());
    list_.setFiltered(type.has_value());
}

void TFVyberlokalita::prepareList()
{
    // The list follows the data module's current section.
    const DataSet& usek = global().FDTUsek;
    // Without an open section table with a current row, every level is bound to a null value, and
    // the list shows no section's localities.
    const bool hasSection = usek.isActive() && usek.currentRow() >= 0;
    // All four levels are bound, so a locality is matched by its whole section path and not by its
    // last key alone.
    for (const QString& field : kSection)
        list_.setParam(field, hasSection ? usek.value(field) : QVariant());
}

// The list names its key in lower case, unlike the table's ID_Lokalita.
void TFVyberlokalita::positionList() { list_.locate(QStringLiteral("id_lokalita"), {idLokalita}); }

void TFVyberlokalita::bindStock()
{
    // The stock follows the current locality by its section path and its key; with no row every
    // parameter goes null, so no stale stock is shown.
    const bool hasRow = list_.isActive() && list_.currentRow() >= 0;
    for (const QString& field : kSection)
        stock_.setParam(field, hasRow ? list_.value(field) : QVariant());
    stock_.setParam(QStringLiteral("ID_Lokalita"), hasRow ? list_.value(QStringLiteral("id_lokalita")) : QVariant());
}

// Reads the chosen key from the current row; until then idLokalita keeps the preset value.
void TFVyberlokalita::takeResult() { idLokalita = list_.value(QStringLiteral("id_lokalita")).toLongLong(); }

std::optional<qint64> TFVyberlokalita::choose(qint64 current)
{
    // Set before exec, so the showing positions on it.
    idLokalita = current;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return idLokalita;
}

void TFVyberlokalita::BPridatClick()
{
    // An expedition warehouse keeps no localities of its own.
    if (global().services().hierarchy.StrediskoJeES())
        return;
    // The table's key is ID_Lokalita, while the list names it id_lokalita.
    addThrough(global().FDTLokalita, findScreen<TFEditLokalita>(), QStringLiteral("ID_Lokalita"), QStringLiteral("id_lokalita"));
}

} // namespace kmenak
