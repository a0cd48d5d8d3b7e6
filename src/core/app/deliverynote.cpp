/*
 * DeliveryNote edits one delivery note through two working tables on FDConnectionCiselnik: a
 * single header row and its lines. NaplnDodList copies the current FDTDodaciList row and its
 * Dodavka lines from FDConnectionKmenak into them. The chooser, kind, line and import methods
 * change only the working rows, and NastavOvladani turns the header, the stored Oprava value and
 * the stamp into control states. Saving goes through the DocumentEditor base, which calls back
 * into workingRows, rowsKey, correctionProblem and writeRows to write DodaciList and Dodavka.
 * ZapisElPrejimku writes an electronic acceptance as three chained notes built from the stored
 * note.
 */
#include "app/deliverynote.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/performance.h"
#include "domain/codes.h"
#include "domain/quantities.h"
#include "master/hierarchy.h"
#include "master/places.h"

#include <QLocale>

namespace kmenak {

namespace {

// Key filter shared by every DodaciList and Dodavka statement here; a bound key must hold exactly
// these five values in this order, as rowsKey and currentKey give them.
const QString kKeyWhere =
    QStringLiteral(" where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?");

// Only warehouse ids from 1 up to, but not including, kExpeditionWarehouseBase count; 0 from an
// empty header and negative ids do not.
bool isCustomer(qint64 sklad) { return sklad >= 1 && sklad < kExpeditionWarehouseBase; }

// The plant and centre of the customer when it is an own centre's
// expedition warehouse; 0 and 0 otherwise.
std::pair<QVariant, QVariant> customerUnit(Database& stock, const QVariant& idSklad)
{
    // When several centres name the same ES, the one with the lowest rowid wins.
    Statement st = stock.prepare(QStringLiteral("select ID_Zavod, ID_Stredisko from Stredisko where ES=? order by rowid"));
    st.bindAll({idSklad});
    if (st.step())
        return {st.value(0), st.value(1)};
    // No match gives two integer zeros, not nulls, so the caller's columns are always filled.
    return {qlonglong(0), qlonglong(0)};
}

// Column descriptors bound once at namespace scope; every method names working columns through
// these two references.
const DeliveryHeaderColumns& headerField = deliveryHeader();
const DeliveryLineColumns& lineField = deliveryLine();

} // namespace

// FDTDodaciList is the browsed set the base class follows; header and lines read the two working
// tables that createWorkingTables makes.
DeliveryNote::DeliveryNote(TFGlobal& global)
    : DocumentEditor(global, global.FDTDodaciList, QStringLiteral("Dodací list")),
      header(global.FDConnectionCiselnik, kDeliveryHeader),
      lines(global.FDConnectionCiselnik, kDeliveryLines)
{
}

void DeliveryNote::createWorkingTables() { createDeliveryWorkingTables(global_.FDConnectionCiselnik); }

// Gives a null QVariant for an inactive or empty header, so callers' toLongLong sees 0 and kind()
// falls to Haulage.
QVariant DeliveryNote::headerValue(const WorkingColumn& column) const
{
    if (!header.isActive() || header.isEmpty())
        return {};
    return header.value(column.name);
}

// Any movement code other than the Sale and Purchase values, including 0 from an empty header,
// counts as Haulage.
NoteKind DeliveryNote::kind() const
{
    switch (headerValue(headerField.movementKind).toLongLong()) {
    case qint64(NoteKind::Sale):
        return NoteKind::Sale;
    case qint64(NoteKind::Purchase):
        return NoteKind::Purchase;
    default:
        return NoteKind::Haulage;
    }
}

// Rebuilds both working tables from the browsed note, then marks the result as the loaded state
// that unsaved() compares against.
void DeliveryNote::NaplnDodList()
{
    ensureTables();
    // Changes not saved belong to the document being left.
    for (TableDataSet* ds : {&header, &lines})
        if (ds->isEditing())
            ds->cancel();
    Database& cis = global_.FDConnectionCiselnik;
    const TableDataSet& dl = global_.FDTDodaciList;
    // Description maps are reloaded on every fill, so assortmentText and movementText follow the
    // current code lists.
    sortiment_ = codeDescriptions(global_.FDConnectionKmenak, QStringLiteral("select Kod, Popis from CenikSortimentu"));
    pohyb_ = codeDescriptions(cis, QStringLiteral("select Druh_pohybu, Popis from C_Pohyb"));
    {
        // Both working tables are cleared and refilled in one transaction, so the datasets never
        // see a half-loaded note.
        Transaction t(cis);
        cis.exec(QStringLiteral("delete from ") + kDeliveryLines);
        cis.exec(QStringLiteral("delete from ") + kDeliveryHeader);
        // Without a current browsed row no header row is written, and choosers and setKind then
        // refuse because header.isEmpty().
        if (dl.isActive() && dl.currentRow() >= 0) {
            const auto v = [&dl](const char* f) { return dl.value(QLatin1String(f)); };
            const bool purchase = v("DruhPohybu").toLongLong() == qint64(NoteKind::Purchase);
            // Cislo comes from the current FDTPodnik row; with none it becomes 0 through
            // zeroIfEmpty.
            const QVariant cislo = global_.FDTPodnik.isActive() && global_.FDTPodnik.currentRow() >= 0
                                       ? global_.FDTPodnik.value(QStringLiteral("Cislo"))
                                       : QVariant();
            // The 19 values follow the working header table's column order. One supplier column
            // carries ID_ExterniSklad for a purchase and Dodavatel_ID_Sklad otherwise, which
            // writeRows splits again. ID_Faktura is the only value left null when empty, and DPH
            // is stored as a bool.
            cis.execute(QStringLiteral("insert into %1 values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(kDeliveryHeader),
                        {zeroIfEmpty(v("Rok")), zeroIfEmpty(v("Mesic")), zeroIfEmpty(cislo), zeroIfEmpty(v("ID_Zavod")),
                         zeroIfEmpty(v("ID_Stredisko")), zeroIfEmpty(v("ID_Usek")),
                         zeroIfEmpty(purchase ? v("ID_ExterniSklad") : v("Dodavatel_ID_Sklad")), zeroIfEmpty(v("ID_Doklad")),
                         zeroIfEmpty(v("Davka")), zeroIfEmpty(v("DruhPohybu")), zeroIfEmpty(v("Vykon")),
                         zeroIfEmpty(v("Odberatel_ID_Zavod")), zeroIfEmpty(v("Odberatel_ID_Stredisko")),
                         zeroIfEmpty(v("Odberatel_ID_Usek")), zeroIfEmpty(v("Odberatel_ID_Sklad")), zeroIfEmpty(v("Oprava")),
                         v("ID_Faktura"), v("DPH").toBool(), zeroIfEmpty(v("ID_Podnik"))});
        }
        // An empty key means the browsed note is not stored yet, so it has no Dodavka lines to
        // load.
        const QVariantList key = currentKey();
        if (!key.isEmpty()) {
            const QHash<qint64, QString> moisture =
                codeDescriptions(cis, QStringLiteral("select ID_Vlhkost, Popis from C_Vlhkost"));
            Statement st = global_.FDConnectionKmenak.prepare(
                QStringLiteral("select Vlhkost, Sortiment, Mnozstvi, MnozstviPrm, CenaF, Pohyb, ID_Dodavka, ElPrejimka "
                               "from Dodavka") + kKeyWhere + QStringLiteral(" order by ID_Dodavka"));
            st.bindAll(key);
            Statement insert = cis.prepare(
                QStringLiteral("insert into %1 values (?,?,?,?,?,?,?,?,?,?)").arg(kDeliveryLines));
            while (st.step()) {
                const QVariant m3 = st.value(2);
                const QVariant price = st.value(4);
                // Ten values in working-line order. The moisture description is null for a null
                // Vlhkost and empty for an unknown one, and the raw id is kept as the ninth value.
                // The total is m3 times price, e.g. 2.5 m3 at 1200 gives 3000, and it is null when
                // either factor is null.
                insert.bindAll({st.value(0).isNull() ? QVariant() : QVariant(moisture.value(st.value(0).toLongLong())),
                                st.value(1), m3, st.value(3), price,
                                m3.isNull() || price.isNull() ? QVariant() : QVariant(m3.toDouble() * price.toDouble()),
                                st.value(5), st.value(6), st.value(0), st.value(7)});
                insert.execute();
                // Reset after each execute so the next bindAll starts from a fresh statement.
                insert.reset();
            }
        }
        t.commit();
    }
    // Refresh only after the commit, so both datasets read the committed rows.
    header.refresh();
    lines.refresh();
    rememberLoaded();
    controlsChanged();
}

// Starts from Controls' own defaults and only turns controls off or sets hints. Each hint chain
// below keeps only the first reason that applies.
DeliveryNote::Controls DeliveryNote::NastavOvladani() const
{
    Controls c;
    const bool hasLines = lines.isActive() && !lines.isEmpty();
    // Oprava is read from the stored note, not the working header, so unsaved edits never change
    // these states: -1 marks a superseded note, 1 a correcting note and 0 an ordinary one.
    const qint64 oprava = currentKey().isEmpty() ? 0 : global_.FDTDodaciList.storedValue(QStringLiteral("Oprava")).toLongLong();
    const bool corrected = oprava == -1 || oprava == 1;
    const bool isStamped = stamped();
    if (!hasLines) {
        c.acceptanceOk = false;
        c.acceptanceOkHint = QStringLiteral("Dodací list nemá žádný řádek k přejímce.");
        c.correct = false;
        c.invoiceEnabled = false;
    }
    // A correction by subtraction is offered only for a stamped note that is neither superseded
    // nor itself a correction.
    if (corrected || !isStamped)
        c.correct = false;
    if (!isStamped)
        c.correctHint = QStringLiteral("Odpočtem se opravuje jen potvrzený dodací list; otevřený list opravte přímo.");
    else if (oprava == -1)
        c.correctHint = QStringLiteral("Dodací list je nahrazený opravou; opravuje se jen jeho náhradní list.");
    else if (oprava == 1)
        c.correctHint = QStringLiteral("Opravný dodací list se neopravuje; opravuje se náhradní list.");
    else if (!hasLines)
        c.correctHint = QStringLiteral("Dodací list nemá žádný řádek k opravě.");
    if (corrected)
        c.invoiceEnabled = false;
    if (corrected)
        c.invoiceHint = QStringLiteral("Nahrazený ani opravný dodací list se nefakturuje; fakturuje se náhradní list.");
    else if (!hasLines)
        c.invoiceHint = QStringLiteral("Dodací list nemá žádný řádek k fakturaci.");
    // Invoicing is shown only for a customer warehouse in the isCustomer range, and a purchase
    // hides it below in any case.
    c.invoiceVisible = isCustomer(headerValue(headerField.customer).toLongLong());
    if (kind() == NoteKind::Purchase) {
        c.supplierVisible = true;
        c.customerVisible = false;
        c.invoiceVisible = false;
    } else {
        // For non-purchase notes, the supplier chooser is hidden when the hierarchy service
        // reports StrediskoJeES.
        c.supplierVisible = !global_.services().hierarchy.StrediskoJeES();
        c.customerVisible = true;
    }
    // VAT follows the invoice state here; the stamped branch below may still turn it off with its
    // own hint.
    c.vatVisible = c.invoiceVisible;
    c.vatEnabled = c.invoiceEnabled;
    c.vatHint = c.invoiceHint;
    // The acceptance is taken of a stamped note that nothing replaced; the
    // hint says why it is off before the user types any quantity.
    if (kind() == NoteKind::Purchase)
        c.acceptanceHint = QStringLiteral("Nákup se elektronickou přejímkou nepřejímá.");
    else if (oprava == -1)
        c.acceptanceHint = QStringLiteral("Dodací list je nahrazený opravou; přejímá se jen platný list.");
    else if (oprava == 1)
        c.acceptanceHint = QStringLiteral("Opravný dodací list se elektronickou přejímkou nepřejímá.");
    else if (!isStamped)
        c.acceptanceHint = QStringLiteral("Elektronická přejímka se zapisuje k potvrzenému dodacímu listu; list "
                                          "nejdřív zapište a potvrďte.");
    else if (!hasLines)
        c.acceptanceHint = QStringLiteral("Dodací list nemá žádný řádek k přejímce.");
    // Acceptance is enabled exactly when no hint above gave a reason. The empty hint is then
    // replaced by a tooltip describing the action.
    c.acceptance = c.acceptanceHint.isEmpty();
    if (c.acceptance)
        c.acceptanceHint = QStringLiteral("Zapsat přijaté množství potvrzeného dodacího listu");
    if (isStamped) {
        // A stamped note is never written again but by its correction.
        c.save = false;
        c.saveHint = QStringLiteral("Dodací list je potvrzený a uzamčený, zapsat ho nelze; chybu opravte odpočtem.");
        c.confirmHint = QStringLiteral("Dodací list je už potvrzený.");
        c.lineEditorOkHint = QStringLiteral("Řádek potvrzeného dodacího listu se jen prohlíží; chybu opravte odpočtem.");
        c.lineEditorOk = false;
        c.choosersOk = false;
        c.lineNavigator = false;
        c.confirm = false;
        c.vatEnabled = false;
        c.radios = false;
        c.choosersOkHint = QStringLiteral("Potvrzenému dodacímu listu se dodavatel ani odběratel nemění.");
        c.vatHint = QStringLiteral("Potvrzenému dodacímu listu se DPH nemění.");
        c.radiosHint = QStringLiteral("Potvrzenému dodacímu listu se druh nemění.");
        // Codes 6 and 7 are the line movements ZapisElPrejimku writes for an acceptance's issue
        // and receipt, so such a note is not accepted a second time.
        const qint64 druh = headerValue(headerField.movementKind).toLongLong();
        if (druh == 6 || druh == 7) {
            c.acceptanceOk = false;
            c.acceptanceOkHint = QStringLiteral("Dodací list je sám dokladem elektronické přejímky; znovu se nepřejímá.");
        }
    }
    return c;
}

// Returns false when there is no header row or no edit can start. Choosing the supplier's own
// warehouse throws before anything changes.
bool DeliveryNote::chooseCustomer(qint64 idSklad)
{
    ensureTables();
    if (header.isEmpty())
        return false;
    if (idSklad == headerValue(headerField.supplier).toLongLong())
        throw AppError(QStringLiteral("Sklad dodavatele a odběratele nemůže být stejný."));
    // The unit is looked up before editing, so a failing query leaves the header out of edit
    // state.
    const auto [zavod, stredisko] = customerUnit(global_.FDConnectionKmenak, idSklad);
    if (!header.isEditing() && !header.edit())
        return false;
    header.setValue(headerField.customer.name, idSklad);
    header.setValue(headerField.customerPlant.name, zavod);
    header.setValue(headerField.customerCentre.name, stredisko);
    // The section is always reset to 0, and plant and centre are 0 unless the warehouse is some
    // centre's ES.
    header.setValue(headerField.customerSection.name, 0);
    // A failed post is cancelled so no half-set customer stays pending, and the controls are
    // refreshed either way.
    const bool posted = header.post();
    if (!posted)
        header.cancel();
    controlsChanged();
    return posted;
}

// Returns true only when the new supplier id is posted; a failed post is cancelled.
bool DeliveryNote::chooseSupplier(qint64 id)
{
    ensureTables();
    if (header.isEmpty() || (!header.isEditing() && !header.edit()))
        return false;
    header.setValue(headerField.supplier.name, id);
    if (header.post())
        return true;
    header.cancel();
    return false;
}

// Refused for an empty header or when the kind radios are off, as they are for a stamped note.
bool DeliveryNote::setKind(NoteKind to)
{
    ensureTables();
    if (header.isEmpty() || !NastavOvladani().radios)
        return false;
    const NoteKind from = kind();
    // Defaults to the new kind's first performance code, or 0 when the kind has none.
    QVariant performance = qint64(notePerformances(qint64(to)).value(0));
    if (to == NoteKind::Haulage) {
        // Own or contracted means, as the stored note or the line editor set them.
        const qint64 stored = currentKey().isEmpty() ? 0 : global_.FDTDodaciList.storedValue(QStringLiteral("Vykon")).toLongLong();
        const qint64 shown = headerValue(headerField.performance).toLongLong();
        for (const qint64 means : {shown, stored})
            if (notePerformances(qint64(NoteKind::Haulage)).contains(means)) {
                performance = means;
                break;
            }
    }
    if (!header.isEditing() && !header.edit())
        return false;
    header.setValue(headerField.movementKind.name, qint64(to));
    header.setValue(headerField.performance.name, performance);
    // The supplier changes only when the note crosses the purchase boundary. Into a purchase it
    // becomes null, because es is 0. Out of one it becomes the centre's expedition warehouse when
    // that is positive, and null otherwise.
    if ((from == NoteKind::Purchase) != (to == NoteKind::Purchase)) {
        const qint64 es = to == NoteKind::Purchase ? 0
                                                   : centreExpeditionWarehouse(global_.FDConnectionKmenak,
                                                                               {headerValue(headerField.enterpriseId), headerValue(headerField.plant),
                                                                                headerValue(headerField.centre)});
        header.setValue(headerField.supplier.name, es > 0 ? QVariant(es) : QVariant());
    }
    // As in chooseCustomer, a failed post is cancelled and the controls are refreshed either way.
    const bool posted = header.post();
    if (!posted)
        header.cancel();
    controlsChanged();
    return posted;
}

// Haulage limits the supplier chooser to Landing localities; every other kind returns no
// restriction.
std::optional<int> DeliveryNote::supplierType() const
{
    if (kind() == NoteKind::Haulage)
        return int(LocalityType::Landing);
    return std::nullopt;
}

SaveResult DeliveryNote::ZapisDodList(bool potvrdit) { return saveAndFinish(potvrdit); }

// Confirmation is allowed only when hasYearAndMonth accepts the header's year and month.
bool DeliveryNote::confirmable() { return hasYearAndMonth(headerField.year, headerField.month); }

// The controls are refreshed first, then the invoice and stock services are told about the written
// note.
void DeliveryNote::finishSave()
{
    controlsChanged();
    global_.services().invoices.DodListFNull();
    global_.services().invoices.FaktDodListNull();
    global_.services().stock.ObnovStav();
}

// A refused beginSave returns Refused before any check. The check on the stored key throws its
// message before anything is written.
SaveResult DeliveryNote::save(bool potvrdit)
{
    ensureTables();
    const std::optional<SaveStart> start = beginSave();
    if (!start)
        return SaveResult::Refused;
    const QString problem = deliveryNoteProblem(global_.FDConnectionCiselnik, global_.FDConnectionKmenak, currentKey());
    if (!problem.isEmpty())
        throw AppError(problem);
    const QVariantList oldKey = currentKey();
    // The third flag is also set when no stored key exists, even if beginSave did not report an
    // insert.
    return commitSave(workingRows(), oldKey, start->inserting || oldKey.isEmpty(), start->inserting, potvrdit,
                      confirmable());
}

// Rows are read in rowid order, so the line order matches the working table and the index of
// ZapisElPrejimku's received list.
DocumentEditor::DocumentRows DeliveryNote::workingRows() { return workingRowsOrdered(QStringLiteral("order by rowid")); }

QVariantList DeliveryNote::rowsKey(const DocumentRows& rows)
{
    // Header row maps are keyed by uppercase column names, hence toUpper; the result follows
    // kKeyWhere's column order.
    const auto v = [&rows](const WorkingColumn& column) { return rows.header.value(column.name.toUpper()); };
    return {v(headerField.enterpriseId), v(headerField.plant), v(headerField.centre), v(headerField.section),
            v(headerField.document)};
}

QString DeliveryNote::correctionProblem(const DocumentRows& rows, const QVariantList& storedKey)
{
    return deliveryNoteProblem(global_.FDConnectionCiselnik, global_.FDConnectionKmenak, storedKey, rows.header,
                               rows.lines);
}

QString DeliveryNote::numberTakenMessage() const { return QStringLiteral("Dodací list %1 v úseku už je; list se nezapsal."); }
QString DeliveryNote::notWrittenMessage() const { return QStringLiteral("Dodací list se nezapsal."); }

// Writes the note under the key taken from rows, replacing the note at oldKey when appendNew is
// false. The stock upkeep object is made before any write, with the old key and the new header
// values, and returned to the caller.
std::unique_ptr<StockUpkeep> DeliveryNote::writeRows(const DocumentRows& rows, const QVariantList& oldKey, bool appendNew)
{
    Database& stock = global_.FDConnectionKmenak;
    const auto v = [&rows](const WorkingColumn& column) { return rows.header.value(column.name.toUpper()); };
    const QVariantList key = rowsKey(rows);
    const bool purchase = v(headerField.movementKind).toLongLong() == qint64(NoteKind::Purchase);
    // Podvykon is 2 when the note's centre has an ES greater than 0, and 1 otherwise.
    const QVariant podvykon = stock
                                  .scalar(QStringLiteral("select 1 from Stredisko where ID_Podnik=? and ID_Zavod=? and "
                                                         "ID_Stredisko=? and ES>0"),
                                          {v(headerField.enterpriseId), v(headerField.plant), v(headerField.centre)})
                                  .isNull()
                                  ? 1
                                  : 2;
    // An invoice id of 0 is stored as null, like an empty one.
    const QVariant faktura = v(headerField.invoiceId).isNull() || v(headerField.invoiceId).toLongLong() == 0 ? QVariant() : v(headerField.invoiceId);
    // The 15 values must follow the names in columns one for one. The working supplier goes to
    // ID_ExterniSklad for a purchase and to Dodavatel_ID_Sklad otherwise, and the unused one is
    // null.
    const QVariantList values = {v(headerField.year), v(headerField.month), purchase ? QVariant() : v(headerField.supplier), v(headerField.batch), v(headerField.movementKind),
                                 purchase ? v(headerField.supplier) : QVariant(), v(headerField.performance), podvykon, v(headerField.customerPlant), v(headerField.customerCentre), v(headerField.customerSection),
                                 v(headerField.customer), v(headerField.withVat).toBool(), v(headerField.correction).toLongLong(), faktura};
    const QString columns = QStringLiteral("Rok, Mesic, Dodavatel_ID_Sklad, Davka, DruhPohybu, ID_ExterniSklad, Vykon, "
                                           "Podvykon, Odberatel_ID_Zavod, Odberatel_ID_Stredisko, Odberatel_ID_Usek, "
                                           "Odberatel_ID_Sklad, DPH, Oprava, ID_Faktura");
    QVariantMap written{{QStringLiteral("ID_Podnik"), key[0]}, {QStringLiteral("ID_Zavod"), key[1]},
                        {QStringLiteral("ID_Stredisko"), key[2]}, {QStringLiteral("ID_Usek"), key[3]}};
    // Each value is paired with the name at the same position in columns; e.g. index 2 gives
    // Dodavatel_ID_Sklad.
    for (qsizetype c = 0; c < values.size(); ++c)
        written.insert(columns.section(QStringLiteral(", "), int(c), int(c)), values[c]);
    auto upkeep = global_.services().stock.stockUpkeep(StockUpkeep::Source::Deliveries, oldKey, written);
    if (appendNew) {
        // 20 placeholders: the five key columns followed by the 15 values.
        stock.execute(QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, "
                                     "%1) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                          .arg(columns),
                      key + values);
    } else {
        // The lines go first, so none is ever left under a number the
        // note gives up.
        stock.execute(QStringLiteral("delete from Dodavka") + kKeyWhere, oldKey);
        // The update sets the key columns too, so a changed key moves the header. Its parameters
        // are the new key, the values and then oldKey for the where clause, 25 in all.
        QStringList sets;
        for (const QString& c : QStringLiteral("ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ")
                                        .append(columns)
                                        .split(QStringLiteral(", ")))
            sets.append(c + QStringLiteral("=?"));
        stock.execute(QStringLiteral("update DodaciList set ") + sets.join(QStringLiteral(", ")) + kKeyWhere,
                      key + values + oldKey);
    }
    // Also clears any lines already under the new key, so the inserts below cannot duplicate them.
    stock.execute(QStringLiteral("delete from Dodavka") + kKeyWhere, key);
    Statement insert = stock.prepare(QStringLiteral(
        "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Vlhkost, Sortiment, "
        "Mnozstvi, MnozstviPrm, CenaF, ElPrejimka, Pohyb) values (?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    // Each line is the key plus eight working values, in the order of the insert's remaining
    // columns. The working total column is not written.
    for (const QVariantMap& row : rows.lines) {
        QVariantList line = key;
        for (const WorkingColumn* column : {&lineField.lineId, &lineField.moistureId, &lineField.assortment, &lineField.m3,
                                            &lineField.prm, &lineField.pricePerM3, &lineField.acceptanceId,
                                            &lineField.acceptanceMovement})
            line.append(row.value(column->name));
        insert.reset();
        insert.bindAll(line);
        insert.execute();
    }
    return upkeep;
}

// Returns nothing when NastavOvladani does not offer the correction.
std::optional<DeliveryNote::Correction> DeliveryNote::OpravaOdpoctem(bool ask)
{
    if (!NastavOvladani().correct)
        return {};
    return subtract(ask, headerField.year, headerField.month, headerField.document.name, lineField.m3.name, [this](const Correction& made) {
        // Only the replacement stays on the invoice.
        for (const QVariantList& key : {made.superseded, made.correction})
            global_.FDConnectionKmenak.execute(QStringLiteral("update DodaciList set ID_Faktura=null") + kKeyWhere, key);
    });
}

qint64 DeliveryNote::freeNumber() { return global_.services().documents.VolnyDokl(); }

QList<TableDataSet*> DeliveryNote::workingSets() { return {&header, &lines}; }

// Returns 1 while no acceptance line uses ElPrejimka 1. Otherwise it returns the smallest used id
// whose successor is free, plus 1; e.g. used 1, 2, 5 gives 3, and used 1, 2, 3 gives 4.
qint64 DeliveryNote::NoveIdPrejimka()
{
    return global_.FDConnectionKmenak
        .scalar(QStringLiteral("select case when not exists (select 1 from Dodavka where Pohyb in (6,7) and "
                               "ElPrejimka=1) then 1 else (select min(a.ElPrejimka)+1 from Dodavka a where a.Pohyb in "
                               "(6,7) and a.ElPrejimka>0 and not exists (select 1 from Dodavka b where b.Pohyb in "
                               "(6,7) and b.ElPrejimka=a.ElPrejimka+1)) end"))
        .toLongLong();
}

// One row per working line in rowid order. The received m3 and prm start as copies of the
// delivered ones, which is why values 2 and 3 appear twice.
QList<DeliveryNote::AcceptanceRow> DeliveryNote::acceptanceRows()
{
    ensureTables();
    QList<AcceptanceRow> rows;
    Statement st = global_.FDConnectionCiselnik.prepare(
        selectColumns(kDeliveryLines,
                      {lineField.lineId.name, lineField.assortment.name, lineField.m3.name, lineField.prm.name},
                      QStringLiteral(" order by rowid")));
    while (st.step())
        rows.append({st.value(0), st.value(1), sortimentPopis(global_.FDConnectionKmenak, st.value(1)), st.value(2),
                     st.value(3), st.value(2), st.value(3)});
    return rows;
}

// A missing or non-positive assortment code gives 0.0, and so does a null conversion. A null m3 is
// converted as 0.
QVariant DeliveryNote::receivedPrm(const QVariant& kodSort, const QVariant& m3)
{
    const QVariant prm = kodSort.toLongLong() > 0
                             ? prmFromM3(m3.isNull() ? QVariant(0.0) : m3, sortimentRfp(global_.FDConnectionKmenak, kodSort))
                             : QVariant();
    return prm.isNull() ? QVariant(0.0) : prm;
}

namespace {

// What keeps a received m3, shown as given, from being taken for line.
QString receivedProblem(int line, double m3, const QString& shown)
{
    if (m3 < 0)
        return QStringLiteral("Přijaté množství na řádku %1 („%2“) není nezáporné číslo.").arg(line).arg(shown);
    // Negative values are caught first, so this message covers only values above kMaxQuantity or
    // any that withinBounds rejects otherwise.
    if (!withinBounds(m3, 0, kMaxQuantity))
        return QStringLiteral("Přijaté množství na řádku %1 („%2“) je mimo rozsah 0 až %3 m3.")
            .arg(line)
            .arg(shown)
            .arg(QString::number(kMaxQuantity, 'f', 0));
    return {};
}

} // namespace

double DeliveryNote::receivedQuantity(int line, const QString& typed)
{
    bool number = false;
    // Surrounding spaces are trimmed and a decimal comma is accepted; e.g. " 12,5 " gives 12.5.
    const double m3 = QString(typed).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
    // Text that is not a number gets the same message as a negative value.
    if (!number)
        throw AppError(QStringLiteral("Přijaté množství na řádku %1 („%2“) není nezáporné číslo.").arg(line).arg(typed));
    if (const QString problem = receivedProblem(line, m3, typed); !problem.isEmpty())
        throw AppError(problem);
    return m3;
}

std::optional<DeliveryNote::Correction> DeliveryNote::ZapisElPrejimku(const QVariant& id, const QList<double>& received,
                                                                     bool ask)
{
    // All checks run before the question, so a declined or refused acceptance writes nothing.
    ensureTables();
    Dialogs& dialogs = global_.dialogs();
    const Controls controls = NastavOvladani();
    const qint64 oprava = currentKey().isEmpty() ? 0 : global_.FDTDodaciList.storedValue(QStringLiteral("Oprava")).toLongLong();
    // The stored Oprava must be 0, and the controls must allow both the acceptance and its OK
    // button.
    if (!stamped() || oprava != 0 || !controls.acceptance || !controls.acceptanceOk)
        throw AppError(QStringLiteral("Elektronickou přejímku lze zapsat jen k potvrzenému dodacímu listu s řádky, "
                                      "který není opravou ani opravený."));
    bool ok = false;
    const qint64 identifier = id.toString().trimmed().toLongLong(&ok);
    if (!ok || identifier < 1)
        throw AppError(QStringLiteral("Identifikátor elektronické přejímky musí být kladné celé číslo."));
    // The identifier must be unused by every line with movement 6 or 7, the same lines
    // NoveIdPrejimka searches.
    if (!global_.FDConnectionKmenak
             .scalar(QStringLiteral("select 1 from Dodavka where Pohyb in (6,7) and ElPrejimka=?"), {identifier})
             .isNull())
        throw AppError(QStringLiteral("Identifikátor %1 už má jiná elektronická přejímka.").arg(identifier));
    // Every received value is checked with the same rules as typed input, numbered from 1.
    for (int i = 0; i < received.size(); ++i)
        if (const QString problem =
                receivedProblem(i + 1, received[i], QString::number(received[i], 'g', QLocale::FloatingPointShortest));
            !problem.isEmpty())
            throw AppError(problem);
    if (ask && !dialogs.question(QStringLiteral("Elektronická přejímka.\r\nMají se změny uložit?"))) {
        controlsChanged();
        return {};
    }
    Database& cis = global_.FDConnectionCiselnik;
    // The received list must pair one to one with the working lines, so a stale list is rejected
    // even after the user agreed.
    if (cis.scalar(QStringLiteral("select count(*) from ") + kDeliveryLines).toLongLong() != received.size()) {
        controlsChanged();
        throw AppError(QStringLiteral("Počet záznamů v dodacím listu nesouhlasí s elektronickou přejímkou "));
    }
    const QString correctionColumn = headerField.correction.name.toUpper();
    const QString numberColumn = headerField.document.name.toUpper();
    // Takes the stored rows by value, so each of the three notes gets its own copy. Every line
    // gets the identifier, and the movement is set only when one is given.
    const auto marked = [&](DocumentRows rows, const QVariant& pohyb) {
        for (QVariantMap& line : rows.lines) {
            line[lineField.acceptanceId.name] = identifier;
            if (!pohyb.isNull())
                line[lineField.acceptanceMovement.name] = pohyb;
        }
        return rows;
    };
    Correction made;
    const bool done = runSequence(QStringLiteral("Elektronická přejímka"), [&](QVariantList& end) {
        // A refused correction start ends the sequence, and the method then returns nothing.
        const std::optional<DocumentRows> stored = correctionStart(headerField.year, headerField.month);
        if (!stored)
            return false;
        // The delivered note, superseded.
        DocumentRows superseded = marked(*stored, {});
        superseded.header[correctionColumn] = qlonglong(-1);
        made.superseded = writeCorrection(superseded, currentKey(), true);
        // The issue of its quantities to the acceptance.
        DocumentRows issue = marked(*stored, qlonglong(6));
        // A fresh number is taken right before each of the two new notes is written.
        issue.header[numberColumn] = global_.services().documents.VolnyDokl();
        issue.header[correctionColumn] = qlonglong(1);
        for (QVariantMap& line : issue.lines)
            line[lineField.m3.name] = negatedQuantity(line.value(lineField.m3.name));
        // Each write receives the key returned for the previous note, chaining delivery, issue and
        // receipt.
        made.correction = writeCorrection(issue, made.superseded, true);
        // The receipt of the accepted quantities, line by line.
        DocumentRows receipt = marked(*stored, qlonglong(7));
        receipt.header[numberColumn] = global_.services().documents.VolnyDokl();
        receipt.header[correctionColumn] = qlonglong(0);
        for (int i = 0; i < receipt.lines.size() && i < received.size(); ++i)
            receipt.lines[i][lineField.m3.name] = received[i];
        // The receipt's key is handed back to runSequence through end.
        made.replacement = end = writeCorrection(receipt, made.correction, false);
        return true;
    });
    if (!done)
        return {};
    // The receipt is left open on purpose: the user checks it before it counts.
    dialogs.status(QStringLiteral("Elektronická přejímka %1 provedena: přijímající dodací list %2 je otevřen, "
                                  "zkontrolujte ho a potvrďte tlačítkem „Zapsat a potvrdit“.")
                       .arg(identifier)
                       .arg(keyText(made.replacement)));
    return made;
}

// Refused when the line navigator is off, as it is for a stamped note, or when there is no header
// row.
bool DeliveryNote::appendLine()
{
    ensureTables();
    if (!NastavOvladani().lineNavigator || header.isEmpty())
        return false;
    // The next ID_Dodavka is one more than the highest working line id, or 1 for an empty table;
    // e.g. ids 1, 2 and 5 give 6. The maximum is read before the new row is appended.
    const QVariant max =
        global_.FDConnectionCiselnik.scalar(QStringLiteral("select max(ID_Dodavka) from ") + kDeliveryLines);
    if (!lines.append())
        return false;
    lines.setValue(lineField.lineId.name, max.isNull() ? 1 : max.toLongLong() + 1);
    return true;
}

bool DeliveryNote::deleteLine()
{
    ensureTables();
    if (!NastavOvladani().lineNavigator || lines.currentRow() < 0)
        return false;
    // A row that was appended but never posted is cancelled rather than removed.
    if (lines.isEditing() && lines.state() == DataSet::State::Insert) {
        lines.cancel();
    } else if (!lines.remove()) {
        return false;
    }
    // After any removed or cancelled line the invoice service is told and the controls are
    // refreshed.
    global_.services().invoices.DodListFNull();
    controlsChanged();
    return true;
}

// Imports header and line values by column name, matched case-insensitively, into the working
// tables; nothing reaches the stock tables until a save.
void DeliveryNote::fillWorking(const QVariantMap& headerValues, const QList<QVariantMap>& lineValues)
{
    ensureTables();
    const QHash<QString, QString> headerColumns = {
        {QStringLiteral("ROK"), headerField.year.name},
        {QStringLiteral("MESIC"), headerField.month.name},
        {QStringLiteral("DAVKA"), headerField.batch.name},
        {QStringLiteral("DRUHPOHYBU"), headerField.movementKind.name},
        {QStringLiteral("VYKON"), headerField.performance.name},
        {QStringLiteral("DODAVATEL_ID_SKLAD"), headerField.supplier.name},
        {QStringLiteral("ID_EXTERNISKLAD"), headerField.supplier.name},
        {QStringLiteral("ODBERATEL_ID_SKLAD"), headerField.customer.name},
        {QStringLiteral("DPH"), headerField.withVat.name},
    };
    const QHash<QString, QString> lineColumns = {
        {QStringLiteral("ID_DODAVKA"), lineField.lineId.name},
        {QStringLiteral("VLHKOST"), lineField.moistureId.name},
        {QStringLiteral("SORTIMENT"), lineField.assortment.name},
        {QStringLiteral("MNOZSTVI"), lineField.m3.name},
        {QStringLiteral("MNOZSTVIPRM"), lineField.prm.name},
        {QStringLiteral("CENAF"), lineField.pricePerM3.name},
        {QStringLiteral("ELPREJIMKA"), lineField.acceptanceId.name},
        {QStringLiteral("POHYB"), lineField.acceptanceMovement.name},
    };
    Database& cis = global_.FDConnectionCiselnik;
    Database& stock = global_.FDConnectionKmenak;
    const auto upper = [](const QVariantMap& m) {
        QVariantMap u;
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            u.insert(it.key().toUpper(), it.value());
        return u;
    };
    const QVariantMap h = upper(headerValues);
    const bool wasPurchase = kind() == NoteKind::Purchase;
    // The kind is compared as text, so 10 and "10" match alike; a file without DRUHPOHYBU keeps
    // the note's current kind.
    const bool purchase = h.contains(QStringLiteral("DRUHPOHYBU"))
                              ? h.value(QStringLiteral("DRUHPOHYBU")).toString() == QString::number(int(NoteKind::Purchase))
                              : wasPurchase;
    // These checks run before the transaction starts.
    if (!purchase && h.contains(QStringLiteral("ID_EXTERNISKLAD")))
        throw AppError(QStringLiteral("Hlavička dodacího listu: ID_ExterniSklad má jen nákup (DruhPohybu 10)."));
    // A purchase names its external locality; when it names the supplier
    // too, the locality must be that supplier's.
    if (h.contains(QStringLiteral("ID_EXTERNISKLAD")) && h.contains(QStringLiteral("DODAVATEL_ID_SKLAD"))) {
        // An unknown locality gives a null owner and is rejected like one owned by another
        // supplier.
        const QVariant owner = stock.scalar(QStringLiteral("select ID_Dodavatel from Lokalita_Ext where ID_Lokalita=?"),
                                            {h.value(QStringLiteral("ID_EXTERNISKLAD"))});
        if (owner.isNull() || owner.toString() != h.value(QStringLiteral("DODAVATEL_ID_SKLAD")).toString())
            throw AppError(QStringLiteral("Lokalita externího dodavatele %1 nepatří dodavateli %2.")
                               .arg(h.value(QStringLiteral("ID_EXTERNISKLAD")).toString(),
                                    h.value(QStringLiteral("DODAVATEL_ID_SKLAD")).toString()));
    }
    // The acceptance's marks belong to the note's lines as they are; a file
    // may repeat them, not change them.
    QHash<qint64, std::pair<QVariant, QVariant>> marks;
    {
        // The marks are read before the lines are deleted below; they come from the working lines
        // as loaded or last imported.
        Statement st = cis.prepare(QStringLiteral("select Id_Dodavka, Pohyb, ElPrejimka from ") + kDeliveryLines);
        while (st.step())
            marks.insert(st.value(0).toLongLong(), {st.value(1), st.value(2)});
    }
    if (lines.isEditing())
        lines.cancel();
    Transaction t(cis);
    QStringList sets;
    QVariantList params;
    for (auto it = h.cbegin(); it != h.cend(); ++it) {
        // Column 29 holds the external locality of a purchase, the
        // supplying locality otherwise; a purchase's supplier only owns it.
        if (it.key() == QLatin1String("DODAVATEL_ID_SKLAD") && purchase)
            continue;
        const QString column = headerColumns.value(it.key());
        // An unknown header column throws before the update statement runs.
        if (column.isEmpty())
            throw AppError(QStringLiteral("Hlavička dodacího listu: neznámý sloupec „%1“.").arg(it.key()));
        sets.append(quoteIdentifier(column) + QStringLiteral("=?"));
        params.append(givenValue(QStringLiteral("Hlavička dodacího listu"), it.key(),
                                 *workingColumn(deliveryHeaderColumns(), column), it.value()));
    }
    // A note turned into a purchase, or out of one, does not keep its
    // supplier, which meant another kind of place: the save then asks for
    // the one the file names.
    const bool supplierNamed = h.contains(purchase ? QStringLiteral("ID_EXTERNISKLAD") : QStringLiteral("DODAVATEL_ID_SKLAD"));
    // The supplier is cleared only when the kind crosses the purchase boundary and the file does
    // not name the new kind's supplier column.
    if (purchase != wasPurchase && !supplierNamed)
        sets.append(QStringLiteral("\"%1\"=null").arg(headerField.supplier.name));
    // A file naming only the kind keeps a performance of that kind and
    // otherwise takes the kind's first, as the kind's radio does.
    if (h.contains(QStringLiteral("DRUHPOHYBU")) && !h.contains(QStringLiteral("VYKON"))) {
        const QList<qint64> performances = notePerformances(h.value(QStringLiteral("DRUHPOHYBU")).toLongLong());
        if (!performances.isEmpty()) {
            QStringList codes;
            for (const qint64 code : performances)
                codes.append(QString::number(code));
            // The performance is kept when it is one of the kind's codes and otherwise becomes the
            // first; e.g. with codes 3 and 4 a current 5 becomes 3.
            sets.append(QStringLiteral("\"%1\"=case when \"%1\" in (%2) then \"%1\" else %3 end")
                            .arg(headerField.performance.name, codes.join(QLatin1Char(',')), codes.first()));
        }
    }
    // An own centre's expedition warehouse as the customer brings its unit,
    // as the customer chooser does.
    if (h.contains(QStringLiteral("ODBERATEL_ID_SKLAD"))) {
        const auto [zavod, stredisko] = customerUnit(stock, h.value(QStringLiteral("ODBERATEL_ID_SKLAD")));
        // The two placeholders follow the header parameters; the supplier and performance clauses
        // add none, so the parameter order holds.
        sets.append(QStringLiteral("\"%1\"=?, \"%2\"=?, \"%3\"=0")
                        .arg(headerField.customerPlant.name, headerField.customerCentre.name,
                             headerField.customerSection.name));
        params += QVariantList{zavod, stredisko};
    }
    // The update has no where clause because the working header holds a single row; an empty
    // working header stays empty.
    if (!sets.isEmpty())
        cis.execute(QStringLiteral("update %1 set %2").arg(kDeliveryHeader, sets.join(QLatin1Char(','))), params);
    // All lines are replaced by the file's lines, and each line's acceptance marks are restored
    // from marks.
    cis.exec(QStringLiteral("delete from ") + kDeliveryLines);
    RowInserter inserter(cis, kDeliveryLines);
    for (int i = 0; i < lineValues.size(); ++i) {
        QStringList columns;
        QVariantList values;
        const QVariant number = upper(lineValues[i]).value(QStringLiteral("ID_DODAVKA"));
        // Error messages name a line by its ID_Dodavka only when the value is an integer, and by
        // its position otherwise.
        const QString where = number.typeId() == QMetaType::LongLong ? QStringLiteral("Řádek %1").arg(number.toLongLong())
                                                                     : QStringLiteral("Řádek %1 (pořadí)").arg(i + 1);
        for (auto it = lineValues[i].cbegin(); it != lineValues[i].cend(); ++it) {
            const QString column = lineColumns.value(it.key().toUpper());
            if (column.isEmpty())
                throw AppError(QStringLiteral("Řádek %1 (pořadí): neznámý sloupec „%2“.").arg(i + 1).arg(it.key()));
            // Acceptance columns are never taken from the file; they are checked and added from
            // marks below.
            if (column == lineField.acceptanceMovement.name || column == lineField.acceptanceId.name)
                continue;
            columns.append(column);
            values.append(givenValue(where, it.key(), *workingColumn(deliveryLineColumns(), column), it.value()));
        }
        // A line with no columns besides acceptance ones, or none at all, is skipped.
        if (columns.isEmpty())
            continue;
        const QVariant id = values.value(columns.indexOf(lineField.lineId.name));
        // A line without an id, or with an id not found among the current lines, gets null marks,
        // so any nonzero mark in the file is rejected.
        const auto [pohyb, prejimka] = id.isNull() ? std::pair<QVariant, QVariant>{} : marks.value(id.toLongLong());
        for (const auto& [column, kept] : {std::pair{lineField.acceptanceMovement.name, pohyb}, {lineField.acceptanceId.name, prejimka}}) {
            for (auto it = lineValues[i].cbegin(); it != lineValues[i].cend(); ++it) {
                // Empty and 0 are the same no mark.
                const auto mark = [](const QVariant& v) { return v.isNull() ? QString(QLatin1Char('0')) : v.toString(); };
                if (it.key().compare(column, Qt::CaseInsensitive) != 0 || mark(it.value()) == mark(kept))
                    continue;
                throw AppError(QStringLiteral("%1: sloupec „%2“ vyplňuje jen elektronická přejímka; řádek má „%3“, "
                                              "soubor „%4“.")
                                   .arg(where, it.key(), kept.toString(), it.value().toString()));
            }
            columns.append(column);
            values.append(kept);
        }
        inserter.insert(columns, values);
    }
    t.commit();
    header.refresh();
    lines.refresh();
    controlsChanged();
}

// Pending header or line edits are posted first, and a failed post gives an empty text.
QString DeliveryNote::text(const QStringList& headerOrder, const QStringList& lineOrder)
{
    ensureTables();
    if ((header.isEditing() && !header.post()) || (lines.isEditing() && !lines.post()))
        return {};
    QStringList headerColumns = headerOrder;
    // Without a header order, every column of every header grid is used in grid order; without a
    // line order, the visible line columns are used.
    if (headerColumns.isEmpty())
        for (const QStringList& grid : deliveryHeaderGrids())
            headerColumns += grid;
    return deliveryNoteText(global_.FDConnectionCiselnik, headerColumns,
                            lineOrder.isEmpty() ? visibleColumns(deliveryLineColumns()) : lineOrder);
}

QString DeliveryNote::exportText(const QStringList& headerOrder, const QStringList& lineOrder)
{
    // The text is written to DodaciList.txt, and writeTextFile's result is returned unchanged.
    return writeTextFile(text(headerOrder, lineOrder), QStringLiteral("DodaciList.txt"));
}

QString DeliveryNote::assortmentText(const QVariant& code) const { return codeDescription(sortiment_, code); }
QString DeliveryNote::movementText(const QVariant& code) const { return codeDescription(pohyb_, code); }

QString DeliveryNote::supplierName() const
{
    Database& db = global_.FDConnectionKmenak;
    const QVariant supplier = headerValue(headerField.supplier);
    // A purchase's supplier is an external locality, an id from kFirstExpeditionWarehouse up is a
    // warehouse, and any other id is a locality within the note's own unit.
    if (kind() == NoteKind::Purchase)
        return externalLocalityName(db, supplier);
    if (supplier.toLongLong() >= kFirstExpeditionWarehouse)
        return warehouseName(db, supplier);
    return localityName(db, {headerValue(headerField.enterpriseId), headerValue(headerField.plant), headerValue(headerField.centre), headerValue(headerField.section)},
                        supplier);
}

QString DeliveryNote::customerName() const { return warehouseName(global_.FDConnectionKmenak, headerValue(headerField.customer)); }

// Stores the invoice id in the working header. If the note had no unsaved changes before, it is
// marked loaded again, so the link alone never counts as an unsaved change.
bool DeliveryNote::invoiceLinked(const QVariant& id)
{
    const QVariantList key = currentKey();
    if (!key.isEmpty())
        showKey(key);
    const bool clean = !unsaved();
    // Returns false when no edit can start or the post fails, and a failed post is cancelled.
    if (!header.isEditing() && !header.edit())
        return false;
    header.setValue(headerField.invoiceId.name, id);
    if (!header.post()) {
        header.cancel();
        return false;
    }
    if (clean)
        rememberLoaded();
    return true;
}

// The places come from the stock database for the given key, not from the working tables.
PlaceAssortments DeliveryNote::stockPlaces(const QVariantList& key)
{
    return deliveryPlaces(global_.FDConnectionKmenak, key);
}

} // namespace kmenak
