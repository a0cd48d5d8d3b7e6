#pragma once

#include "base/event.h"

#include <QString>

#include <vector>

namespace kmenak {

class DataSet;
class Dialogs;
class PlaceService;
class TFGlobal;

// The enterprise hierarchy: the kind of the current centre, whether
// anything depends on a row, the guards of the four tables, the centre
// editor's save and the ledger the user works in.
class HierarchyService {
public:
    HierarchyService(TFGlobal& global, PlaceService& places);

    // Whether the current centre is an expedition warehouse (its ES above 0).
    bool StrediskoJeES() const;
    // Whether nothing depends on the current row of ds: no row in any of its
    // detail tables (opened first when closed) and, for a unit, no row of
    // the opening state under it.
    bool PotvrdVymaz(DataSet& ds);
    // How the centre editor's OK ended.
    enum class CentreSave { Saved, Refused, Failed };
    // Saves the centre being edited in FDTStredisko. An expedition warehouse
    // (asExpeditionWarehouse) needs its ES above 0 ("Chybný kód Skladu.", the
    // changes cancelled: Refused); it gets its Sklady row "ES" when there is
    // none, and its section 0 (or first section) takes the centre's name and
    // description. Failed when the database refused the centre (the user
    // has been told; the row stays in editing).
    CentreSave UlozStredisko(bool asExpeditionWarehouse);

    // Where the user works, for the main window: the current enterprise's
    // name, the year of the ledger (the latest of its documents and opening
    // state) and the data folder.
    QString ledgerDescription();

private:
    void guardHierarchy();
    // The two halves of PotvrdVymaz, told apart in the refusal: rows in a
    // detail table of ds, rows of the opening state under its unit.
    bool hasDetailRows(DataSet& ds);
    bool openingStateHolds(DataSet& ds);

    TFGlobal& global_;
    PlaceService& places_;
    Dialogs& dialogs_;
    std::vector<Subscription> subscriptions_;
};

} // namespace kmenak
