#include "app/invoiceservice.h"

#include "app/paths.h"
#include "base/dialogs.h"
#include "data/dataset.h"
#include "data/sqlite.h"

namespace kmenak {

InvoiceService::InvoiceService(Database& stock, Dialogs& dialogs, const AppPaths& paths, TableDataSet& invoices,
                               TableDataSet& notes, TableDataSet& priceList, TableDataSet& vatRates)
    : stock_(stock),
      dialogs_(dialogs),
      paths_(paths),
      FDTFaktura(invoices),
      FDTDodaciList(notes),
      FDTCenikSort(priceList),
      FDTDataSazbaDPH(vatRates)
{
    FDTFaktura.guards.beforeDelete = [this](DataSet&) {
        return dialogs_.question(QStringLiteral("Vymazat záznam ?"));
    };
    FDTFaktura.guards.beforeDeleteAsks = true;
    subscriptions_.push_back(FDTFaktura.afterDelete.subscribe([this] { DodListFNull(); }));
    // A code that is in the list already: said in the price list's words,
    // and the row stays in editing so the user can mend it.
    FDTCenikSort.guards.onPostError = [this](DataSet& ds, const DbError& e) {
        if (!e.isUniqueViolation())
            return DataSet::PostErrorAction::Fail;
        dialogs_.error(QStringLiteral("Sortiment s kódem %1 už v ceníku je, řádek se neuložil.")
                             .arg(ds.value(QStringLiteral("Kod")).toString()));
        return DataSet::PostErrorAction::Abort;
    };
}

void InvoiceService::DodListFNull()
{
    // "not in" builds one lookup of the invoices; a correlated "not exists"
    // scanned them for every linked note.
    stock_.exec(QStringLiteral(
        "update DodaciList set ID_Faktura=null where ID_Faktura is not null and ID_Faktura not in (select "
        "ID_Faktura from Faktura)"));
    if (stock_.changes() > 0 && FDTDodaciList.isActive())
        FDTDodaciList.refresh();
}

void InvoiceService::FaktDodListNull()
{
    if (!FDTFaktura.isActive())
        return;
    // One statement finds them, with one lookup of the linked notes (the notes
    // have no index on the invoice); each is then asked about in invoice order.
    QList<QVariantList> orphans;
    Statement st = stock_.prepare(QStringLiteral(
        "select ID_Podnik, ID_Faktura from Faktura where (ID_Podnik, ID_Faktura) not in (select ID_Podnik, "
        "ID_Faktura from DodaciList where ID_Faktura is not null) order by ID_Podnik, ID_Faktura"));
    while (st.step())
        orphans.append({st.value(0), st.value(1)});
    for (const QVariantList& key : orphans) {
        if (!FDTFaktura.locate(QStringLiteral("ID_Podnik;ID_Faktura"), key))
            continue;
        if (!FDTFaktura.remove())
            return;
    }
}

bool InvoiceService::deleteCurrentInvoice()
{
    if (!FDTFaktura.isActive() || FDTFaktura.currentRow() < 0)
        return false;
    try {
        // The deletion's own clean-up unlinks the notes inside it.
        Transaction t(stock_);
        if (!FDTFaktura.remove())
            return false;
        t.commit();
    } catch (...) {
        FDTFaktura.refresh();
        throw;
    }
    return true;
}

void InvoiceService::SortimDph()
{
    // The rate of each row: row 2 when the reduced flag is set, row 1
    // otherwise; a row whose rate does not exist keeps its DPH.
    static const QString rate = QStringLiteral(
        "(select ProcDPH from SazbaDPH where ID=case when coalesce(CenikSortimentu.SnizenaDPH,0)<>0 then 2 else 1 end)");
    stock_.execute(QStringLiteral("update CenikSortimentu set DPH=") + rate
                               + QStringLiteral(" where exists") + rate);
    if (FDTCenikSort.isActive())
        FDTCenikSort.refresh();
}

void InvoiceService::SazbyDPHZCiselniku()
{
    Database& db = stock_;
    if (db.scalar(QStringLiteral("select count(*) from SazbaDPH")).toInt() > 0)
        return;
    db.execute(QStringLiteral("attach database ? as KmenakCis"), {paths_.codeListDatabase()});
    try {
        db.exec(QStringLiteral("insert into SazbaDPH (ID, Sazba, ProcDPH) select ID, Sazba, ProcDPH from KmenakCis.C_SazbaDPH"));
    } catch (...) {
        db.exec(QStringLiteral("detach database KmenakCis"));
        throw;
    }
    db.exec(QStringLiteral("detach database KmenakCis"));
    if (FDTDataSazbaDPH.isActive())
        FDTDataSazbaDPH.refresh();
}

} // namespace kmenak
