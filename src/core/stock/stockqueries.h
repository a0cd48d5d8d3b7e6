#pragma once

#include <QString>

namespace kmenak {

// The stored texts of the stock views. Those that depend on the
// confirmed-only switch carry a comment line "--filter  where razitko is not
// null" inside their common table expression; withConfirmedFilter turns it
// into a condition.

// Production source: documents and their records, grouped by place, target,
// warehouse, performance code, movement kind, assortment, year and the
// confirmed flag.
const QString& FDQVyrobaPVS();
// Delivery source: notes and their lines, grouped by supplier, receiver,
// external locality, codes, year, assortment and the confirmed flag.
const QString& FDQOdvozPVS();
// The groups of the two sources without the names of their places: what the
// rebuild reads. The same records, filter and grouping as the views; the
// production groups keep those whose amounts are all empty, which add no
// stock but still seed the opening state.
const QString& productionGroups();
const QString& deliveryGroups();
// The same groups of one section's documents whose headers (VyrobniList,
// DodaciList) meet a condition, under the switch; the section (ID_Podnik,
// ID_Zavod, ID_Stredisko, ID_Usek) is bound as four parameters.
QString productionGroupsOfSection(const QString& headers, bool confirmedOnly);
QString deliveryGroupsOfSection(const QString& headers, bool confirmedOnly);
// Manipulation differences: receipts from manipulation less issues to it.
const QString& FDQManipulace();
// Final state: Stav summed by place, year, assortment and Potvrzeno.
const QString& FDQKonStav();
// The final state by place and assortment with their names, each place
// followed by its total: Druh 1 a locality of a section, 2 a warehouse, 3
// an external locality, 4 a unit without a place; Misto and NazevMista name
// the place, Celkem 1 marks the total row, Zaporny 1 a quantity below zero
// in hundredths.
const QString& FDQStavMist();
// The same of some of Stav's rows that hold whole places: a select of Stav
// in parentheses, named Stav.
QString stockByPlaceOf(const QString& stockRows);

// The listings: every production record with its document, every delivery
// line with its note. Not part of the computation; the switch filters them
// by the row filter kConfirmedRows.
const QString& FDQueryVykony();
const QString& FDQueryDodavky();
inline const QString kConfirmedRows = QStringLiteral("razitko is not null");

// With the switch on, removes the first "--filter" (exact case), so the
// line's condition becomes active; with it off the text is unchanged.
QString withConfirmedFilter(const QString& storedText, bool confirmedOnly);

} // namespace kmenak
