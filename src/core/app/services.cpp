/*
 * Builds every service of the data module from its connections, dialogs, paths and tables, passing
 * later services the earlier ones they work through.
 */
#include "app/services.h"

#include "app/tfglobal.h"

namespace kmenak {

// Members are built in declaration order, so invoices, places, maintenance, hierarchy and stock
// exist before the services given them; reordering the struct's declarations would hand over
// unbuilt services.
Services::Services(TFGlobal& g)
    : places(g.FDConnectionKmenak, g.dialogs(), g.FDTSklady, g.FDTLokalita, g.FDTLokalitaExt),
      invoices(g.FDConnectionKmenak, g.dialogs(), g.paths(), g.FDTFaktura, g.FDTDodaciList, g.FDTCenikSort,
               g.FDTDataSazbaDPH),
      maintenance(g, invoices),
      hierarchy(g, places),
      stock(g, maintenance),
      documents(g, hierarchy, stock),
      dueDiligence(g.FDConnectionKmenak, g.FDConnectionCiselnik, g.dialogs(), g.paths())
{
}

} // namespace kmenak
