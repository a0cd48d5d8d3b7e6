#pragma once

#include "base/event.h"

#include <vector>

namespace kmenak {

struct AppPaths;
class Database;
class Dialogs;
class TableDataSet;

// Invoices and the prices they charge: the links between notes and
// invoices, the deletion of an invoice, the price list's VAT and the VAT
// rates, with the guards of the invoice and price-list tables.
class InvoiceService {
public:
    InvoiceService(Database& stock, Dialogs& dialogs, const AppPaths& paths, TableDataSet& invoices,
                   TableDataSet& notes, TableDataSet& priceList, TableDataSet& vatRates);

    // Removes delivery-note links to invoices that do not exist.
    void DodListFNull();
    // Deletes the enterprise's invoices that no note refers to; each deletion
    // asks, and "Ne" ends the clean-up.
    void FaktDodListNull();
    // Deletes the current invoice after the question, its notes' links in
    // the same transaction. False when declined.
    bool deleteCurrentInvoice();
    // DPH of every price-list row from the VAT rates.
    void SortimDph();
    // Fills the VAT rates from the code list when there are none.
    void SazbyDPHZCiselniku();

private:
    Database& stock_;
    Dialogs& dialogs_;
    const AppPaths& paths_;
    TableDataSet& FDTFaktura;
    TableDataSet& FDTDodaciList;
    TableDataSet& FDTCenikSort;
    TableDataSet& FDTDataSazbaDPH;
    std::vector<Subscription> subscriptions_;
};

} // namespace kmenak
