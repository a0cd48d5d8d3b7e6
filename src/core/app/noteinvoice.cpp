/*
 * Edits the invoice of one delivery note on the data module's FDTFaktura table and writes invoice
 * workbooks. open runs the invoice clean-ups, then locates the note's invoice or appends a new
 * numbered row, copies the note's document, year, month and customer into it and snapshots the
 * row. changed compares the row against that snapshot. lines and totals price the note's working
 * lines with rates read from CenikSortimentu. link fills empty dates, checks them and, in one
 * transaction, posts the invoice and points the stored note at it. Export is refused unless the
 * shown row equals the stored one, and both export paths hand their data to FakturaExcel.
 */
#include "app/noteinvoice.h"

#include "app/deliverynote.h"
#include "app/documenteditor.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/delivery.h"
#include "domain/codes.h"
#include "invoicing/fakturaexcel.h"

namespace kmenak {

namespace {

// Column descriptors fetched once and held as references for every function here.
const DeliveryHeaderColumns& headerField = deliveryHeader();
const DeliveryLineColumns& lineField = deliveryLine();

QString dateText(const QVariant& v)
{
    // A null value gives an empty string; otherwise day, month and four-digit year, without
    // leading zeros.
    return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("d.M.yyyy"));
}

// Field-order values of the current row; open stores them in opened_ and changed compares against
// them.
QVariantList rowValues(const DataSet& ds)
{
    QVariantList values;
    for (int f = 0; f < ds.fieldCount(); ++f)
        values.append(ds.value(f));
    return values;
}

void tellWorkbookSaved(TFGlobal& global, const QString& cislo, const QString& file)
{
    global.dialogs().status(QStringLiteral("Faktura %1 uložena do %2").arg(cislo, global.paths().shown(file)));
}

} // namespace

FileDialog invoiceFileDialog(const AppPaths& paths, const QString& cislo)
{
    return FileDialog{paths.faktury(), proposedInvoiceFileName(cislo), QStringLiteral("Excel|*.xls|All|*.*"),
                      QStringLiteral("xls")};
}

// Reads the stored header by id and the lines of every note of that enterprise's invoice; false
// only when the save dialog is cancelled.
bool saveInvoiceWorkbook(TFGlobal& global, qint64 id)
{
    Database& db = global.FDConnectionKmenak;
    const InvoiceHeader header = invoiceHeader(db, id);
    const QString file = saveFileAsking(global.dialogs(), invoiceFileDialog(global.paths(), header.cislo));
    if (file.isEmpty())
        return false;
    FakturaExcel(db, header, invoiceLines(db, header.podnik, id), file);
    tellWorkbookSaved(global, header.cislo, file);
    return true;
}

QString NoteInvoice::columnOf(Date which)
{
    switch (which) {
    case Date::Splatnost:
        return QStringLiteral("Splatnost");
    case Date::Vystaveno:
        return QStringLiteral("Vystaveno");
    case Date::ZdanitelnePlneni:
        return QStringLiteral("ZdanitelnePlneni");
    case Date::Dodano:
        return QStringLiteral("Dodano");
    case Date::ObjDatum:
        return QStringLiteral("ObjDatum");
    }
    // Reached only for a value outside the enum, which gives an empty column name.
    return {};
}

NoteInvoice::NoteInvoice(TFGlobal& global, DeliveryNote& note) : global_(global), note_(note) {}

// Needs a stored note key and the note's controls allowing an invoice.
bool NoteInvoice::mayLink() const { return !note_.currentKey().isEmpty() && note_.NastavOvladani().invoiceEnabled; }

QString NoteInvoice::mayLinkHint() const
{
    if (note_.currentKey().isEmpty())
        return QStringLiteral("Faktura se zapisuje k zapsanému dodacímu listu; list nejdřív zapište.");
    return note_.NastavOvladani().invoiceHint;
}

bool NoteInvoice::open()
{
    TableDataSet& faktura = global_.FDTFaktura;
    // Runs before the checks: stale note links are cleared and unreferenced invoices may be
    // deleted, each after a question.
    global_.services().invoices.DodListFNull();
    global_.services().invoices.FaktDodListNull();
    const DataSet& h = note_.header;
    // Returns false without a header row, or when the invoice table did not open in OpenData.
    if (!h.isActive() || h.isEmpty() || !faktura.isActive())
        return false;
    const qint64 customer = h.value(headerField.customer.name).toLongLong();
    // Purchases, customer ids below 1 and ids at or above kExpeditionWarehouseBase are refused.
    if (note_.kind() == NoteKind::Purchase || customer < 1 || customer >= kExpeditionWarehouseBase)
        throw AppError(QStringLiteral("Fakturovat lze jen odvoz a prodej odběrateli, ne nákup ani dodávku do "
                                      "expedičního skladu."));
    // The link goes into the stored note; a note not stored yet would lose it.
    if (note_.currentKey().isEmpty())
        throw AppError(QStringLiteral("Fakturu lze vystavit jen k zapsanému dodacímu listu. Zapište list "
                                      "(Zapsat bez potvrzení nebo Zapsat a potvrdit) a pak otevřete fakturu."));
    // A pending edit is dropped so locate and append start from a clean state.
    if (faktura.isEditing())
        faktura.cancel();
    const QVariant link = h.value(headerField.invoiceId.name);
    const qint64 id = link.isNull() ? 0 : link.toLongLong();
    // New when the note has no link, or its link names an invoice the table lacks; that id is then
    // reused so the note's link stays valid.
    isNew_ = !(id > 0 && faktura.locate(QStringLiteral("ID_Faktura"), {id}));
    if (isNew_) {
        Database& db = global_.FDConnectionKmenak;
        // The number is taken before append, from what is already stored.
        const qint64 number = nextInvoiceNumber(db);
        if (!faktura.append())
            return false;
        faktura.setValue(QStringLiteral("ID_Faktura"), id > 0 ? id : nextInvoiceId(db));
        faktura.setValue(QStringLiteral("ID_Podnik"), h.value(QStringLiteral("ID_Podnik")));
        faktura.setValue(QStringLiteral("Cislo"), number);
    } else if (!faktura.edit()) {
        return false;
    }
    // The note's own number: the enterprise number is of no use here.
    faktura.setValue(QStringLiteral("ID_Doklad"), h.value(headerField.document.name));
    faktura.setValue(QStringLiteral("Rok"), h.value(headerField.year.name));
    faktura.setValue(QStringLiteral("Mesic"), h.value(headerField.month.name));
    faktura.setValue(QStringLiteral("Odberatel"), h.value(headerField.customer.name));
    // The snapshot follows the copied note fields, so refreshing them alone never counts as a
    // change.
    opened_ = rowValues(faktura);
    return true;
}

bool NoteInvoice::changed() const
{
    const TableDataSet& faktura = global_.FDTFaktura;
    return mayLink() && faktura.isEditing() && rowValues(faktura) != opened_;
}

void NoteInvoice::pickDate(Date which, const QDate& day)
{
    TableDataSet& faktura = global_.FDTFaktura;
    // An invalid day, no current row, or a row that cannot enter editing leaves the invoice
    // unchanged.
    if (!day.isValid() || faktura.currentRow() < 0 || (!faktura.isEditing() && !faktura.edit()))
        return;
    faktura.setValue(columnOf(which), day);
    // The taxable supply date follows the issue date only while it is empty; a set one is kept.
    if (which == Date::Vystaveno && faktura.value(QStringLiteral("ZdanitelnePlneni")).isNull())
        faktura.setValue(QStringLiteral("ZdanitelnePlneni"), day);
}

QList<NoteInvoice::Line> NoteInvoice::lines() const
{
    QList<Line> result;
    const DataSet& l = note_.lines;
    const bool vat = note_.header.value(headerField.withVat.name).toBool();
    // One prepared statement is reset and rebound for each line.
    Statement rate =
        global_.FDConnectionKmenak.prepare(QStringLiteral("select DPH, Popis from CenikSortimentu where Kod=?"));
    for (int r = 0; r < l.recordCount(); ++r) {
        const auto v = [&](const WorkingColumn& column) { return l.rowValue(r, l.fieldIndex(column.name)); };
        Line line{v(lineField.lineId), v(lineField.assortment), v(lineField.m3), v(lineField.prm),
                  v(lineField.pricePerM3), 0.0, {}, {}};
        rate.reset();
        rate.bindAll({line.sortiment});
        // A line whose assortment is missing from the price list keeps a zero rate and an empty
        // name.
        if (rate.step()) {
            // A price-list DPH of 21 gives 21 on a note with VAT and 0 on a note without.
            line.ratePercent = rate.real(0) * (vat ? 1 : 0);
            line.sortimentPopis = rate.value(1).toString();
        }
        line.amounts = lineAmounts(line.m3.toDouble(), line.cenaF.toDouble(), line.ratePercent, vat);
        result.append(line);
    }
    return result;
}

InvoiceTotals NoteInvoice::totals() const
{
    InvoiceTotals t;
    for (const Line& line : lines())
        t.add(line.amounts);
    return t;
}

bool NoteInvoice::link(const QHash<Date, QDate>& shown)
{
    TableDataSet& faktura = global_.FDTFaktura;
    if (faktura.currentRow() < 0)
        return false;
    if (!mayLink())
        throw AppError(QStringLiteral("Fakturu lze zapsat jen k zapsanému dodacímu listu s řádky, který "
                                      "není opravou ani opravený."));
    // What the pickers show is what the user saw as the date.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QString column = columnOf(it.key());
        // Only empty columns are filled; a date already on the invoice is kept.
        if (!it.value().isValid() || !faktura.value(column).isNull())
            continue;
        // The order date is skipped while the order number is blank.
        if (it.key() == Date::ObjDatum && faktura.value(QStringLiteral("Objednavka")).toString().trimmed().isEmpty())
            continue;
        if (!faktura.isEditing() && !faktura.edit())
            return false;
        faktura.setValue(column, it.value());
    }
    if (faktura.value(QStringLiteral("Vystaveno")).isNull())
        throw AppError(QStringLiteral("Faktura nemá datum vystavení; zadejte ho."));
    const QVariant issued = faktura.value(QStringLiteral("Vystaveno"));
    const QVariant due = faktura.value(QStringLiteral("Splatnost"));
    // Only asked when both dates are set; "Ne" returns false with the invoice still in editing.
    if (!issued.isNull() && !due.isNull() && due.toDate() < issued.toDate()
        && !global_.dialogs().question(QStringLiteral("Splatnost %1 je dřív než vystavení %2. Má se faktura přesto "
                                                      "zapsat?")
                                           .arg(dateText(due), dateText(issued))))
        return false;
    const QVariant id = faktura.value(QStringLiteral("ID_Faktura"));
    const QVariantList key = note_.currentKey();
    Database& db = global_.FDConnectionKmenak;
    try {
        // The post and the note update share one transaction, so the invoice and the stored note's
        // link are written together or not at all.
        Transaction t(db);
        if (faktura.isEditing() && !faktura.post())
            return false;
        if (!key.isEmpty())
            db.execute(QStringLiteral("update DodaciList set ID_Faktura=? where ID_Podnik=? and ID_Zavod=? and "
                                      "ID_Stredisko=? and ID_Usek=? and ID_Doklad=?"),
                       QVariantList{id} + key);
        t.commit();
    } catch (...) {
        // The invoice table must not show an invoice that was not written.
        faktura.refresh();
        throw;
    }
    // The working note is linked as well; when that fails the stored link is already committed and
    // false is returned.
    if (!note_.invoiceLinked(id))
        return false;
    isNew_ = false;
    global_.dialogs().status(QStringLiteral("Faktura %1 zapsána k dodacímu listu %2")
                                 .arg(faktura.value(QStringLiteral("Cislo")).toString(), DocumentEditor::keyText(key)));
    return true;
}

void NoteInvoice::cancel()
{
    // Cancelling drops an appended row and reverts an edited one; the clean-ups then remove any
    // links left without an invoice.
    if (global_.FDTFaktura.isEditing())
        global_.FDTFaktura.cancel();
    global_.services().invoices.DodListFNull();
    global_.services().invoices.FaktDodListNull();
}

QString NoteInvoice::exportProblem() const
{
    const TableDataSet& f = global_.FDTFaktura;
    if (f.currentRow() < 0)
        return QStringLiteral("Není žádná faktura k exportu.");
    const QString notStored = QStringLiteral("Exportovat lze jen zapsanou fakturu. Zapište ji tlačítkem OK, otevřete "
                                             "ji znovu tlačítkem „Faktura“ a pak ji exportujte.");
    // A new invoice, or a row still being inserted, has nothing stored to compare.
    if (isNew_ || f.state() == DataSet::State::Insert)
        return notStored;
    // What the user types; the note's year, month and customer the opening
    // refreshes are the stored invoice's in the workbook.
    static const char* const typed[] = {"Cislo", "Objednavka", "ObjDatum", "Vystaveno",
                                        "Splatnost", "ZdanitelnePlneni", "Dodano", "Vystavil"};
    for (const char* column : typed) {
        const QVariant shown = f.value(QLatin1String(column));
        const QVariant stored = f.storedValue(QLatin1String(column));
        // Compared by nullness and text, so any typed column differing from the stored row refuses
        // the export.
        if (shown.isNull() != stored.isNull() || shown.toString() != stored.toString())
            return notStored;
    }
    return {};
}

bool NoteInvoice::mayExport() const { return exportProblem().isEmpty(); }

void NoteInvoice::exportWorkbook(const QString& file)
{
    if (const QString problem = exportProblem(); !problem.isEmpty())
        throw AppError(problem);
    Database& db = global_.FDConnectionKmenak;
    // The header comes from the stored invoice; the lines come from this note's working lines,
    // with the note's VAT flag.
    const InvoiceHeader header = invoiceHeader(db, global_.FDTFaktura.value(QStringLiteral("ID_Faktura")).toLongLong());
    QList<InvoiceLine> lines;
    const bool vat = note_.header.value(headerField.withVat.name).toBool();
    for (const Line& line : this->lines())
        lines.append({line.sortiment, line.m3.toDouble(), line.prm.toDouble(), vat});
    FakturaExcel(db, header, lines, file);
}

bool NoteInvoice::saveWorkbook()
{
    if (const QString problem = exportProblem(); !problem.isEmpty())
        throw AppError(problem);
    const QString cislo = global_.FDTFaktura.value(QStringLiteral("Cislo")).toString();
    const QString file = saveFileAsking(global_.dialogs(), invoiceFileDialog(global_.paths(), cislo));
    if (file.isEmpty())
        return false;
    // exportWorkbook checks exportProblem again before writing.
    exportWorkbook(file);
    tellWorkbookSaved(global_, cislo, file);
    return true;
}

} // namespace kmenak
