#pragma once

#include "app/documentservice.h"
#include "app/duediligenceservice.h"
#include "app/hierarchyservice.h"
#include "app/invoiceservice.h"
#include "app/maintenanceservice.h"
#include "app/placeservice.h"
#include "app/stockservice.h"

namespace kmenak {

class TFGlobal;

// The operations on the data module's tables, one service per subsystem.
// The data module makes them with its tables, so that every table is
// guarded from the start; a screen reaches them through the data module it
// is given (global.services().stock). Declared in the order they need each
// other.
struct Services {
    explicit Services(TFGlobal& global);

    PlaceService places;
    InvoiceService invoices;
    MaintenanceService maintenance;
    HierarchyService hierarchy;
    StockService stock;
    DocumentService documents;
    DueDiligenceService dueDiligence;
};

} // namespace kmenak
