#pragma once

#include <QStringList>
#include <QVariantList>

#include <compare>
#include <set>

namespace kmenak {

class Database;

// A place and an assortment as the stock by place (FDQStavMist) counts
// them: kind 1 a locality of the unit, 2 a warehouse of the enterprise, 3 an
// external locality, 4 the unit without a place; id the locality, warehouse
// or external locality. The unit is kept only where it is part of the place.
struct PlaceAssortment {
    int kind = 4;
    qint64 podnik = 0, zavod = 0, stredisko = 0, usek = 0, id = 0, sortiment = 0;
    auto operator<=>(const PlaceAssortment&) const = default;
};
using PlaceAssortments = std::set<PlaceAssortment>;

// Where the stored production document or delivery note with this key
// (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) moves wood, by the
// rules of the stock rebuild: every record's place and a skidding's target;
// a haulage's supplier and receiving warehouse, a purchase's external
// locality. Nothing for a key not stored.
PlaceAssortments productionPlaces(Database& db, const QVariantList& key);
PlaceAssortments deliveryPlaces(Database& db, const QVariantList& key);

// One line for each of these places and assortments whose stock, as the last
// rebuild left it, is below zero in hundredths: "Na odvozním místě OM 2 je po
// uložení záporný stav sortimentu 101: −0,15 m3."
QStringList negativeStockLines(Database& db, const PlaceAssortments& touched);

} // namespace kmenak
