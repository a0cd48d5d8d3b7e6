// The data module's documents: the free numbers of a section, a new
// production document or delivery note with the register's defaults, and
// the guards of both header tables.
#include "app/tfglobal.h"

#include "documents/register.h"

#include <QDate>

#include <utility>

namespace kmenak {

namespace {

const QStringList kSectionKey = {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Zavod"),
                                 QStringLiteral("ID_Stredisko"), QStringLiteral("ID_Usek")};

} // namespace

QVariantList TFGlobal::currentSection() const
{
    QVariantList key;
    if (!FDTUsek.isActive() || FDTUsek.currentRow() < 0 || FDTUsek.state() == DataSet::State::Insert)
        return key;
    for (const QString& field : kSectionKey)
        key.append(FDTUsek.value(field));
    return key;
}

qint64 TFGlobal::VolnyVyrL()
{
    const QVariantList section = currentSection();
    return section.isEmpty() ? 1 : freeDocumentNumber(FDConnectionKmenak, DocumentKind::Production, section);
}

qint64 TFGlobal::VolnyDokl()
{
    const QVariantList section = currentSection();
    return section.isEmpty() ? 1 : freeDocumentNumber(FDConnectionKmenak, DocumentKind::Delivery, section);
}

bool TFGlobal::NovyVyrobniList()
{
    // A second click while the new document is still unsaved would store
    // the first one empty; the user goes on with it instead.
    if (FDTVyrobniList.state() == DataSet::State::Insert)
        return true;
    if (!FDTVyrobniList.append())
        return false;
    const qint64 number = VolnyVyrL();
    const QDate today = QDate::currentDate();
    FDTVyrobniList.setValue(QStringLiteral("ID_Doklad"), number);
    FDTVyrobniList.setValue(QStringLiteral("Davka"), number);
    FDTVyrobniList.setValue(QStringLiteral("Rok"), today.year());
    FDTVyrobniList.setValue(QStringLiteral("Mesic"), today.month());
    return true;
}

bool TFGlobal::NovyDodaciList()
{
    if (FDTDodaciList.state() == DataSet::State::Insert)
        return true;
    if (!FDTDodaciList.append())
        return false;
    const qint64 number = VolnyDokl();
    const QDate today = QDate::currentDate();
    FDTDodaciList.setValue(QStringLiteral("ID_Doklad"), number);
    FDTDodaciList.setValue(QStringLiteral("Davka"), number);
    // An expedition warehouse supplies from itself, a section from the
    // locality the user stands on.
    QVariant supplier;
    if (StrediskoJeES())
        supplier = FDTStredisko.value(QStringLiteral("ES"));
    else if (FDTLokalita.isActive() && FDTLokalita.currentRow() >= 0)
        supplier = FDTLokalita.value(QStringLiteral("ID_Lokalita"));
    FDTDodaciList.setValue(QStringLiteral("Dodavatel_ID_Sklad"), supplier);
    FDTDodaciList.setValue(QStringLiteral("Rok"), today.year());
    FDTDodaciList.setValue(QStringLiteral("Mesic"), today.month());
    FDTDodaciList.setValue(QStringLiteral("DPH"), true);
    return true;
}

void TFGlobal::guardDocuments()
{
    struct Header {
        TableDataSet& table;
        QString refused;
    };
    const Header headers[] = {
        {FDTVyrobniList, QStringLiteral("Výrobní lístek z databáze nelze odebrat,\r\npokud obsahuje záznamy výroby.")},
        {FDTDodaciList, QStringLiteral("Dodací lístek z databáze nelze odebrat,\r\npokud obsahuje záznamy dodávky.")},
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
            const QString problem = documentHeaderProblem(ds);
            if (problem.isEmpty()) {
                // A new header has no records or lines yet: the stock
                // stays what it is.
                stockStaysAfterPost_ = ds.state() == DataSet::State::Insert && currentStockInputs() == lastStockInputs_;
                return true;
            }
            dialogs_.error(problem);
            return false;
        };
        subscriptions_.push_back(header.table.afterPost.subscribe([this] {
            if (std::exchange(stockStaysAfterPost_, false))
                lastStockInputs_ = currentStockInputs();
        }));
        const QString refused = header.refused;
        header.table.guards.beforeDelete = [this, refused](DataSet& ds) {
            if (!PotvrdVymaz(ds)) {
                dialogs_.error(refused);
                return false;
            }
            return dialogs_.question(QStringLiteral("Vymazat záznam ?"));
        };
        header.table.guards.beforeDeleteAsks = true;
    }
    // What every new note is until told otherwise: haulage.
    subscriptions_.push_back(FDTDodaciList.onNewRecord.subscribe([this] {
        FDTDodaciList.setValue(QStringLiteral("DruhPohybu"), 3);
        FDTDodaciList.setValue(QStringLiteral("Vykon"), 131);
    }));
}

} // namespace kmenak
