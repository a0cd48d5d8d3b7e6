#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

namespace kmenak {

class DataSet;
class Database;

// A customer's or supplier's IČO: a whole number from 10000001 to 99999999
// (its warehouse identifier); none for any other text.
std::optional<qint64> validIco(const QString& text);

// Why a number cannot be an IČO, empty when it can: eight digits (fewer are
// read with leading zeros) whose last is the check digit of the first seven
// weighted 8 down to 2: (11 - sum mod 11) mod 10.
QString icoNumberProblem(qint64 ico);
// Why an IČO typed for a customer or supplier cannot be entered, empty when
// it can: outside the range of validIco, or without its check digit. The
// stored IČO of the row is taken as it is, so that an old row keeps it.
QString customerIcoProblem(const QString& text, const QVariant& storedIco);
// The row's IČO (column ICO) when it was entered or changed and is no IČO:
// why, else empty. A stored one is kept as it is, so that an old row whose
// IČO fails the check can still be saved with its other fields changed.
QString enteredIcoProblem(const DataSet& row);

// The number a new locality of the section (ID_Podnik, ID_Zavod,
// ID_Stredisko, ID_Usek) gets: one more than the section's largest, 1 for
// the first.
qint64 proposedLocalityNumber(Database& db, const QVariantList& section);
// The number a new external locality gets: over the whole table.
qint64 proposedExternalLocalityNumber(Database& db);

// The locality chooser's list and the stock of one place (shown by the
// choosers and the document register), with named parameters. Localities of
// a section (:ID_Podnik, :ID_Zavod,
// :ID_Stredisko, :ID_Usek) with their stands; the stock of one of them
// (the same and :ID_Lokalita) by year and assortment.
const QString& localityChooserList();
const QString& localityStockQuery();
// The stock of a warehouse (:ID_Sklad) or external locality
// (:ID_Lokalita_Ext) by assortment.
const QString& warehouseStockQuery();
const QString& externalLocalityStockQuery();

// The external localities with their supplier's name (DodavatelNazev), for
// the external-locality chooser.
const QString& externalLocalityChooserList();

// What the screens show beside a place's number; empty when the number
// names no place. A warehouse's name, an expedition warehouse's with its
// centre's; a locality of the section (ID_Podnik, ID_Zavod, ID_Stredisko,
// ID_Usek) by its type and description; an external locality by its type
// and description with its supplier's name.
QString warehouseName(Database& db, const QVariant& idSklad);
QString localityName(Database& db, const QVariantList& section, const QVariant& idLokalita);
QString externalLocalityName(Database& db, const QVariant& idLokalita);

// Warehouses below this identifier are customers and suppliers; from it on
// expedition warehouses of centres.
inline constexpr qint64 kFirstExpeditionWarehouse = 90000000;

} // namespace kmenak
