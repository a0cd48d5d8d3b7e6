/*
 * Holds the document logic shared by both header tables of the data module. It covers the current
 * section read from FDTUsek, that section's free document numbers, and new production documents
 * and delivery notes filled with defaults. It also holds the guards installed once by the
 * constructor. The number and new-document functions depend on currentSection, which is empty
 * while the section list has no row or is itself being inserted; the insert guard refuses a new
 * header in that case. The post guard and the afterPost subscription work as a pair through
 * stockStaysAfterPost_, keeping the stock marked current when a new header is posted into a
 * current stock.
 */
#include "app/documentservice.h"

#include "app/hierarchyservice.h"
#include "app/stockservice.h"
#include "app/tfglobal.h"
#include "documents/register.h"

#include <QDate>

#include <utility>

namespace kmenak {

namespace {

const QStringList kSectionKey = {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Zavod"),
                                 QStringLiteral("ID_Stredisko"), QStringLiteral("ID_Usek")};

} // namespace

DocumentService::DocumentService(TFGlobal& global, HierarchyService& hierarchy, StockService& stock)
    : global_(global), hierarchy_(hierarchy), stock_(stock), dialogs_(global.dialogs())
{
    // Guards are assigned here and subscriptions added; calling guardDocuments a second time would
    // replace the guards but add a second set of subscriptions.
    guardDocuments();
}

QVariantList DocumentService::currentSection() const
{
    QVariantList key;
    // A section row still being inserted has no stored key yet, so it counts as no section, like
    // an empty or closed list.
    if (!global_.FDTUsek.isActive() || global_.FDTUsek.currentRow() < 0 || global_.FDTUsek.state() == DataSet::State::Insert)
        return key;
    for (const QString& field : kSectionKey)
        key.append(global_.FDTUsek.value(field));
    return key;
}

qint64 DocumentService::VolnyVyrL()
{
    const QVariantList section = currentSection();
    // With no section the number 1 is returned without a query.
    return section.isEmpty() ? 1 : freeDocumentNumber(global_.FDConnectionKmenak, DocumentKind::Production, section);
}

qint64 DocumentService::VolnyDokl()
{
    const QVariantList section = currentSection();
    return section.isEmpty() ? 1 : freeDocumentNumber(global_.FDConnectionKmenak, DocumentKind::Delivery, section);
}

bool DocumentService::NovyVyrobniList()
{
    // A second click while the new document is still unsaved would store
    // the first one empty; the user goes on with it instead.
    if (global_.FDTVyrobniList.state() == DataSet::State::Insert)
        return true;
    // A refused append, such as one with no section where the insert guard has already told the
    // user, returns false before any number is looked up.
    if (!global_.FDTVyrobniList.append())
        return false;
    const qint64 number = VolnyVyrL();
    const QDate today = QDate::currentDate();
    // The free number serves as both document number and batch; e.g. a free number 17 gives
    // ID_Doklad 17 and Davka 17, dated to today's year and month.
    global_.FDTVyrobniList.setValue(QStringLiteral("ID_Doklad"), number);
    global_.FDTVyrobniList.setValue(QStringLiteral("Davka"), number);
    global_.FDTVyrobniList.setValue(QStringLiteral("Rok"), today.year());
    global_.FDTVyrobniList.setValue(QStringLiteral("Mesic"), today.month());
    return true;
}

bool DocumentService::NovyDodaciList()
{
    if (global_.FDTDodaciList.state() == DataSet::State::Insert)
        return true;
    if (!global_.FDTDodaciList.append())
        return false;
    const qint64 number = VolnyDokl();
    const QDate today = QDate::currentDate();
    global_.FDTDodaciList.setValue(QStringLiteral("ID_Doklad"), number);
    global_.FDTDodaciList.setValue(QStringLiteral("Davka"), number);
    // An expedition warehouse supplies from itself, a section from the
    // locality the user stands on.
    QVariant supplier;
    // A centre that is an expedition warehouse supplies from its own ES warehouse; otherwise the
    // current locality supplies, and with no current locality the supplier stays null.
    if (hierarchy_.StrediskoJeES())
        supplier = global_.FDTStredisko.value(QStringLiteral("ES"));
    else if (global_.FDTLokalita.isActive() && global_.FDTLokalita.currentRow() >= 0)
        supplier = global_.FDTLokalita.value(QStringLiteral("ID_Lokalita"));
    global_.FDTDodaciList.setValue(QStringLiteral("Dodavatel_ID_Sklad"), supplier);
    global_.FDTDodaciList.setValue(QStringLiteral("Rok"), today.year());
    global_.FDTDodaciList.setValue(QStringLiteral("Mesic"), today.month());
    global_.FDTDodaciList.setValue(QStringLiteral("DPH"), true);
    return true;
}

void DocumentService::EmptyWorkingTables()
{
    // The four working tables in the code-list database are emptied one delete at a time; they are
    // not dropped.
    for (const char* table : {"DODLISTDODPRAC", "DODLISTHLAVPRAC", "VYRLISTDETPRAC", "VYRLISTHPRAC"})
        global_.FDConnectionCiselnik.exec(QStringLiteral("delete from ") + QLatin1String(table));
}

bool DocumentService::Jehlicnan(int kod)
{
    // A species whose JEHL_DRUH is anything but 1 counts as not coniferous, and so does a code
    // with no row, whose null result converts to 0.
    return global_.FDConnectionCiselnik.scalar(QStringLiteral("select JEHL_DRUH from C_Drevina where NKOD=?"), {kod}).toInt()
           == 1;
}

void DocumentService::guardDocuments()
{
    struct Header {
        TableDataSet& table;
        QString refused;
    };
    const Header headers[] = {
        {global_.FDTVyrobniList, QStringLiteral("Výrobní lístek z databáze nelze odebrat,\r\npokud obsahuje záznamy výroby.")},
        {global_.FDTDodaciList, QStringLiteral("Dodací lístek z databáze nelze odebrat,\r\npokud obsahuje záznamy dodávky.")},
    };
    for (const Header& header : headers) {
        // A document belongs to a section; without one there is nowhere to
        // write it.
        header.table.guards.beforeInsert = [this](DataSet&) {
            if (!currentSection().isEmpty())
                return true;
            dialogs_.error(QStringLiteral("Středisko nemá žádný úsek, doklad nelze založit."));
            return false;
        };
        header.table.guards.beforePost = [this](DataSet& ds) {
            // An empty text from documentHeaderProblem lets the post go on; any other text is
            // shown and the post refused.
            const QString problem = documentHeaderProblem(ds);
            if (problem.isEmpty()) {
                // A new header has no records or lines yet: the stock
                // stays what it is.
                stockStaysAfterPost_ = ds.state() == DataSet::State::Insert && stock_.isCurrent();
                return true;
            }
            dialogs_.error(problem);
            return false;
        };
        subscriptions_.push_back(header.table.afterPost.subscribe([this] {
            // Reading and clearing the flag in one step means each qualifying post marks the stock
            // current at most once.
            if (std::exchange(stockStaysAfterPost_, false))
                stock_.markCurrent();
        }));
        const QString refused = header.refused;
        header.table.guards.beforeDelete = [this, refused](DataSet& ds) {
            // Deletion first asks PotvrdVymaz whether the document may go, showing the header's
            // own refusal when not, and only then asks the user to confirm.
            if (!hierarchy_.PotvrdVymaz(ds)) {
                dialogs_.error(refused);
                return false;
            }
            return dialogs_.question(QStringLiteral("Vymazat záznam ?"));
        };
        header.table.guards.beforeDeleteAsks = true;
    }
    // What every new note is until told otherwise: haulage.
    subscriptions_.push_back(global_.FDTDodaciList.onNewRecord.subscribe([this] {
        // These defaults reach every new row of the note table, including rows not made by
        // NovyDodaciList, which sets neither column.
        global_.FDTDodaciList.setValue(QStringLiteral("DruhPohybu"), 3);
        global_.FDTDodaciList.setValue(QStringLiteral("Vykon"), 131);
    }));
}

} // namespace kmenak
