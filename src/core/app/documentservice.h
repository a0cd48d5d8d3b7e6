#pragma once

#include "base/event.h"

#include <QVariantList>

#include <vector>

namespace kmenak {

class Dialogs;
class HierarchyService;
class StockService;
class TFGlobal;

// Documents: the free numbers of a section, a new production document or
// delivery note with the register's defaults, the guards of both header
// tables, the document screens' working tables and the code lists their
// records read.
class DocumentService {
public:
    DocumentService(TFGlobal& global, HierarchyService& hierarchy, StockService& stock);

    // The section (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) of the
    // current row of FDTUsek; empty when there is none.
    QVariantList currentSection() const;
    // The free production-document and delivery-note numbers of the
    // current section: the smallest positive numbers not in use.
    qint64 VolnyVyrL();
    qint64 VolnyDokl();
    // A new production document appended to the current section, being
    // inserted: the free number as its number and batch, this year and
    // month. False when refused (no section; the user has been told). A
    // new document still being inserted stays the one new document.
    bool NovyVyrobniList();
    // A new delivery note likewise; its supplier is the centre's expedition
    // warehouse, or else the current locality; VAT is charged.
    bool NovyDodaciList();
    // Empties the working tables of the document screens.
    void EmptyWorkingTables();
    // Whether the tree species of the code list is coniferous; false for a
    // code it does not hold.
    bool Jehlicnan(int kod);

private:
    void guardDocuments();

    TFGlobal& global_;
    HierarchyService& hierarchy_;
    StockService& stock_;
    Dialogs& dialogs_;
    std::vector<Subscription> subscriptions_;
    // A document header about to be inserted into a current stock.
    bool stockStaysAfterPost_ = false;
};

} // namespace kmenak
