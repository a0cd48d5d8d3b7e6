/*
 * Backs the editor of one production record, working on the document's records and header data
 * sets. begin() puts the current or a new row into editing, clears and reloads what the editor
 * shows beside it, and snapshots content() for changed(). The setters then keep the row and those
 * side values in step, with prm derived from m3. write() validates through problem() and posts the
 * row and header in one transaction on FDConnectionCiselnik, while cancel() drops the edit. A
 * manipulation (movement kinds 4 and 5) is edited as one row but written as one issue row plus a
 * row for each receipt with positive m3.
 */
#include "app/performancerecord.h"

#include "app/productiondocument.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/performance.h"
#include "documents/production.h"

namespace kmenak {

namespace {

// Reads a value as a whole number through its trimmed text. Null, empty or non-integer text gives
// -1, so " 12 " is 12 while 1.5 is -1. Callers test < 0 or <= 0, which also treats a real negative
// as unset.
qint64 whole(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Kinds 4 and 5 are the manipulation's issue and receipt rows, as NactiManipulaci and write()
// treat them.
bool isManipulation(const QVariant& pohyb)
{
    const qint64 n = whole(pohyb);
    return n == 4 || n == 5;
}

QString str(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

const ProductionRecordColumns& field = productionRecord();
const ProductionHeaderColumns& headerField = productionHeader();

} // namespace

PerformanceRecord::PerformanceRecord(TFGlobal& global, ProductionDocument& document)
    : global_(global), document_(document)
{
}

QVariant PerformanceRecord::rowValue(const WorkingColumn& column) const { return document_.records.value(column.name); }

void PerformanceRecord::set(const WorkingColumn& column, const QVariant& value)
{
    document_.records.setValue(column.name, value);
}

// Enterprise, plant, centre and section from the header, in the order the Lokalita query binds
// them before the locality id.
QVariantList PerformanceRecord::sectionKey() const
{
    const DataSet& h = document_.header;
    return {h.value(headerField.enterpriseId.name), h.value(headerField.plant.name), h.value(headerField.centre.name),
            h.value(headerField.section.name)};
}

bool PerformanceRecord::mayWrite() const { return document_.NastavZamceni().editorOk; }

QString PerformanceRecord::mayWriteHint() const { return document_.NastavZamceni().editorOkHint; }

bool PerformanceRecord::begin(bool insert)
{
    DataSet& records = document_.records;
    DataSet& header = document_.header;
    // The side values are cleared first, so nothing of a previous record is left even when begin
    // returns false.
    lhc = QVariant();
    target = {};
    issue = {};
    receipts.clear();
    expeditionWarehouse = QVariant();
    if (!header.isActive() || header.isEmpty())
        return false;
    insert_ = insert;
    if (insert) {
        // A row already in insert state is reused rather than a second one appended.
        if (records.state() != DataSet::State::Insert && !document_.appendRecord())
            return false;
    } else {
        if (records.currentRow() < 0)
            return false;
        // Only an existing record takes the header's LHC; a new one keeps it null until a locality
        // or target is chosen.
        lhc = header.value(headerField.lhc.name);
        if (!records.isEditing() && !records.edit())
            return false;
    }
    // Kind 2 carries a target. Its name comes from Lokalita within the section and its compartment
    // codes from LhpEtaz; they stay empty when no LhpEtaz row matches.
    if (whole(rowValue(field.movementKind)) == 2) {
        target.id = rowValue(field.targetLocalityId);
        target.idEtaz = rowValue(field.targetStandId);
        Database& stock = global_.FDConnectionKmenak;
        target.nazev = stock
                           .scalar(QStringLiteral("select Nazev from Lokalita where ID_Podnik=? and ID_Zavod=? and "
                                                  "ID_Stredisko=? and ID_Usek=? and ID_Lokalita=?"),
                                   sectionKey() + QVariantList{target.id})
                           .toString();
        Statement st = stock.prepare(QStringLiteral("select ODD, DIL, POR, ETAZ from LhpEtaz where IdEtaz=?"));
        st.bindAll({target.idEtaz});
        if (st.step()) {
            target.odd = st.value(0);
            target.dil = str(st.value(1));
            target.por = str(st.value(2));
            target.etaz = str(st.value(3));
        }
    }
    // In an expedition-warehouse centre the row takes the centre's ES at once, and write() puts it
    // again.
    if (global_.services().hierarchy.StrediskoJeES()) {
        expeditionWarehouse = global_.FDTStredisko.value(QStringLiteral("ES"));
        set(field.expeditionWarehouse, expeditionWarehouse);
    }
    // NastavPanely may load a manipulation's issue and receipts, so the snapshot is taken after
    // it. Taken before, changed() would be true without any edit.
    NastavPanely();
    opened_ = content();
    return true;
}

// All row fields, then the target ids, the issue's code and m3, then each receipt's code and m3.
// Prm and descriptions are left out, since they follow from these. Adding or removing a receipt
// changes the length, so the lists differ.
QVariantList PerformanceRecord::content() const
{
    const DataSet& records = document_.records;
    QVariantList values;
    if (records.isActive() && records.currentRow() >= 0)
        for (int f = 0; f < records.fieldCount(); ++f)
            values.append(records.value(f));
    values << target.id << target.idEtaz << issue.kod << issue.m3;
    for (const Part& receipt : receipts)
        values << receipt.kod << receipt.m3;
    return values;
}

// A record that may not be written never counts as changed.
bool PerformanceRecord::changed() const { return mayWrite() && document_.records.isEditing() && content() != opened_; }

QString PerformanceRecord::movementText() const { return document_.movementText(rowValue(field.movementKind)); }
QString PerformanceRecord::performanceText() const { return document_.performanceText(rowValue(field.performance)); }
QString PerformanceRecord::subPerformanceText() const { return document_.subPerformanceText(rowValue(field.subPerformanceCode)); }

PerformanceRecord::Panels PerformanceRecord::NastavPanely()
{
    Panels panels;
    // The locality panel is hidden in an expedition-warehouse centre, where write() blanks the
    // place.
    panels.locality = !global_.services().hierarchy.StrediskoJeES();
    panels.target = whole(rowValue(field.movementKind)) == 2;
    panels.manipulation = isManipulation(rowValue(field.movementKind));
    panels.quantity = !panels.manipulation;
    // Each call reloads the issue and receipts from the database, replacing any unsaved edits to
    // them.
    if (panels.manipulation)
        NactiManipulaci();
    panels_ = panels;
    return panels;
}

void PerformanceRecord::NactiManipulaci()
{
    Database& cis = global_.FDConnectionCiselnik;
    Database& stock = global_.FDConnectionKmenak;
    issue = {};
    receipts.clear();
    const QVariant id = rowValue(field.manipulation);
    // A null or zero identifier counts as unnumbered.
    const bool unnumbered = id.isNull() || id.toLongLong() == 0;
    // A manipulation number counts as known only when some row with it is an issue (kind 4).
    const auto hasIssue = [&cis](const QVariant& m) {
        return !cis.scalar(QStringLiteral("select 1 from %1 where \"%2\"=? and \"%3\"=4")
                               .arg(kProductionRecords, field.manipulation.name, field.movementKind.name),
                           {m})
                    .isNull();
    };
    // A new record, an unnumbered one, or a number without an issue row gets a fresh number. A new
    // record, or one whose old number had no issue, then loads nothing. An edited record numbered
    // 7 with an issue loads the rows of 7, and an unnumbered one loads the rows without a number.
    if (insert_ || unnumbered || !hasIssue(id)) {
        set(field.manipulation, freeManipulation(cis));
        if (insert_ || !unnumbered)
            return;
    }
    // Rows without an identifier are one manipulation; they get the new
    // identifier when it is written.
    Statement st = cis.prepare(
        selectColumns(kProductionRecords, {field.movementKind.name, field.assortment.name, field.m3.name, field.prm.name},
                      QStringLiteral(" where coalesce(\"%1\",0)=? and \"%2\" in (4,5) order by \"%3\"")
                          .arg(field.manipulation.name, field.movementKind.name, field.number.name)));
    // The old identifier read above is bound, not the fresh one. coalesce makes a null column
    // match 0.
    st.bindAll({unnumbered ? QVariant(qlonglong(0)) : id});
    bool issueFound = false;
    // Rows come in record-number order. Only the first issue row is kept, and every kind-5 row
    // becomes a receipt in that order.
    while (st.step()) {
        Part part{st.value(1), sortimentPopis(stock, st.value(1)), st.value(2), st.value(3)};
        if (st.value(0).toLongLong() == 4) {
            if (!issueFound)
                issue = part;
            issueFound = true;
        } else {
            receipts.append(part);
        }
    }
}

// A string that is not a whole number, or is negative, leaves its column as it was.
void PerformanceRecord::setCodes(const QString& pohyb, const QString& vykon, const QString& podvykon)
{
    const auto number = [](const QString& s) -> std::optional<qint64> {
        bool ok = false;
        const qint64 n = s.trimmed().toLongLong(&ok);
        return ok && n >= 0 ? std::optional<qint64>(n) : std::nullopt;
    };
    if (const auto n = number(pohyb))
        set(field.movementKind, *n);
    if (const auto n = number(vykon))
        set(field.performance, *n);
    // The sub-performance is the code's hundreds and thousands digits: 12345 / 100 = 123, and 123
    // % 100 = 23.
    if (const auto n = number(podvykon)) {
        set(field.subPerformanceCode, *n);
        set(field.subPerformance, (*n / 100) % 100);
    }
}

int PerformanceRecord::localityType() const { return sourceLocalityType(rowValue(field.movementKind), rowValue(field.subPerformance)); }

int PerformanceRecord::targetType() const { return targetLocalityType(rowValue(field.subPerformance)); }

void PerformanceRecord::takeLocality(const DataSet& chosen)
{
    const auto v = [&chosen](const char* f) { return chosen.value(QLatin1String(f)); };
    // The chooser's own LHC replaces the record's, so write() puts it into the header.
    lhc = v("LHC_KOD");
    set(field.localityId, v("ID_Lokalita"));
    set(field.standId, v("IdEtaz"));
    set(field.compartment, v("ODD"));
    set(field.subCompartment, v("DIL"));
    set(field.stand, v("POR"));
    set(field.storey, v("ETAZ"));
    set(field.locality, v("Nazev"));
}

void PerformanceRecord::takeTarget(const DataSet& chosen)
{
    const auto v = [&chosen](const char* f) { return chosen.value(QLatin1String(f)); };
    lhc = v("LHC_KOD");
    target = {v("ID_Lokalita"), v("IdEtaz"), str(v("Nazev")), v("ODD"), str(v("DIL")), str(v("POR")), str(v("ETAZ"))};
}

void PerformanceRecord::setSortiment(const QVariant& kod)
{
    set(field.assortment, kod);
    m3Changed();
}

void PerformanceRecord::m3Changed()
{
    const QVariant kod = rowValue(field.assortment);
    // Without an assortment, prm is left as it was; otherwise it is recomputed from the row's m3
    // and the assortment's RFP.
    if (whole(kod) <= 0)
        return;
    set(field.prm, prmFromM3(rowValue(field.m3), sortimentRfp(global_.FDConnectionKmenak, kod)));
}

void PerformanceRecord::setIssueSortiment(const QVariant& kod)
{
    issue.kod = kod;
    issue.popis = sortimentPopis(global_.FDConnectionKmenak, kod);
    // Without a code the issue has no prm.
    issue.prm = whole(kod) > 0 ? prmFromM3(issue.m3, sortimentRfp(global_.FDConnectionKmenak, kod)) : QVariant();
}

void PerformanceRecord::setIssueM3(const QVariant& m3)
{
    issue.m3 = m3;
    if (whole(issue.kod) > 0)
        issue.prm = prmFromM3(m3, sortimentRfp(global_.FDConnectionKmenak, issue.kod));
}

void PerformanceRecord::setReceiptSortiment(int row, const QVariant& kod)
{
    if (row < 0)
        return;
    // Any row past the end appends one receipt only: with three receipts, row 10 fills a new
    // receipt at index 3.
    if (row >= receipts.size()) {
        addReceipt();
        row = int(receipts.size()) - 1;
    }
    Part& r = receipts[row];
    r.kod = kod;
    r.popis = sortimentPopis(global_.FDConnectionKmenak, kod);
    r.prm = prmFromM3(r.m3, sortimentRfp(global_.FDConnectionKmenak, kod));
}

void PerformanceRecord::setReceiptM3(int row, const QVariant& m3)
{
    if (row < 0 || row >= receipts.size())
        return;
    Part& r = receipts[row];
    r.m3 = m3;
    r.prm = prmFromM3(m3, sortimentRfp(global_.FDConnectionKmenak, r.kod));
}

void PerformanceRecord::addReceipt() { receipts.append(Part{}); }

bool PerformanceRecord::removeReceipt(int row)
{
    // An out-of-range row returns false without asking; the question is asked only for a real row.
    if (row < 0 || row >= receipts.size() || !global_.dialogs().question(QStringLiteral("Vymazat záznam ?")))
        return false;
    receipts.removeAt(row);
    return true;
}

QString PerformanceRecord::prmNote() const { return missingRfpNote(rowValue(field.assortment)); }

QString PerformanceRecord::missingRfpNote(const QVariant& kod) const
{
    // A note comes only when an assortment is chosen and its RFP is not positive; no assortment
    // gives no note.
    if (whole(kod) <= 0 || sortimentRfp(global_.FDConnectionKmenak, kod) > 0)
        return {};
    return QStringLiteral("Sortiment %1 nemá v ceníku přepočet na prm (RFP), prm se nepočítají.").arg(whole(kod));
}

QString PerformanceRecord::prmHintOf(const QVariant& kod) const
{
    const QString note = missingRfpNote(kod);
    return note.isEmpty() ? QStringLiteral("prm se nepíší, počítají se z m3 přepočtem sortimentu z ceníku (RFP).") : note;
}

QString PerformanceRecord::prmHint() const { return prmHintOf(rowValue(field.assortment)); }

QString PerformanceRecord::issuePrmHint() const { return prmHintOf(issue.kod); }

// Returns the first failing check as a message, or an empty string when the record may be written.
// The checks run in the order below.
QString PerformanceRecord::problem() const
{
    Database& cis = global_.FDConnectionCiselnik;
    Database& stock = global_.FDConnectionKmenak;
    const DataSet& records = document_.records;
    const QVariant zaznam = rowValue(field.number);
    if (whole(zaznam) < 1)
        return QStringLiteral("Číslo záznamu musí být kladné celé číslo.");
    if (hasControlCharacter(rowValue(field.description).toString()))
        return controlCharacterMessage(QStringLiteral("Záznam %1").arg(whole(zaznam)),
                                       field.description);
    // The other rows; those of the same manipulation are rewritten anyway.
    const bool manipulation = isManipulation(rowValue(field.movementKind));
    const int f34 = records.fieldIndex(field.number.name);
    const int f33 = records.fieldIndex(field.movementKind.name);
    const int f72 = records.fieldIndex(field.manipulation.name);
    for (int r = 0; r < records.recordCount(); ++r) {
        // A number repeated on another row is a duplicate, unless both rows are manipulation rows
        // and the other has no manipulation number or this one's, since write() deletes and
        // rewrites those. Record 7 of manipulation 3 beside a kind-5 row 7 of manipulation 3
        // passes; beside a non-manipulation row 7 it does not.
        if (r == records.currentRow() || whole(records.rowValue(r, f34)) != whole(zaznam))
            continue;
        const qint64 m = records.rowValue(r, f72).toLongLong();
        if (manipulation && isManipulation(records.rowValue(r, f33)) && (m == 0 || m == rowValue(field.manipulation).toLongLong()))
            continue;
        return QStringLiteral("Duplicitní číslo záznamu");
    }

    if (whole(rowValue(field.movementKind)) < 0 || whole(rowValue(field.performance)) < 0)
        return QStringLiteral("Vyberte druh pohybu, výkon a podvýkon.");
    const auto inPriceList = [&stock](const QVariant& kod) {
        return !stock.scalar(QStringLiteral("select 1 from CenikSortimentu where Kod=?"), {kod}).isNull();
    };
    if (manipulation) {
        if (whole(issue.kod) <= 0)
            return QStringLiteral("Vyberte sortiment výdeje do manipulace.");
        if (!inPriceList(issue.kod))
            return QStringLiteral("Sortiment %1 není v ceníku.").arg(whole(issue.kod));
        if (!(issue.m3.toDouble() > 0))
            return QStringLiteral("Výdej do manipulace musí mít kladné množství m3.");
        for (int i = 0; i < receipts.size(); ++i) {
            if (receipts[i].m3.toDouble() < 0)
                return QStringLiteral("Příjem z manipulace na řádku %1 má záporné množství.").arg(i + 1);
            // A receipt with zero m3 is not checked, as write() skips it. A positive one needs an
            // assortment from the price list.
            if (receipts[i].m3.toDouble() > 0 && (whole(receipts[i].kod) <= 0 || !inPriceList(receipts[i].kod)))
                return QStringLiteral("Příjem z manipulace na řádku %1 nemá sortiment z ceníku.").arg(i + 1);
        }
    } else if (whole(rowValue(field.assortment)) <= 0) {
        return QStringLiteral("Vyberte sortiment.");
    }

    // The rows as write() will put them, checked as every save checks them.
    QVariantMap row;
    for (const WorkingColumn& c : productionRecordColumns())
        row.insert(c.name, records.value(c.name));
    // Mirrors write(): an expedition-warehouse centre blanks the locality and zeroes the stand and
    // area.
    if (global_.services().hierarchy.StrediskoJeES()) {
        row.insert(field.expeditionWarehouse.name, expeditionWarehouse);
        row.insert(field.localityId.name, QVariant());
        row.insert(field.standId.name, 0);
        row.insert(field.area.name, 0);
    } else {
        row.insert(field.expeditionWarehouse.name, QVariant());
    }
    if (whole(rowValue(field.movementKind)) == 2) {
        row.insert(field.targetLocalityId.name, target.id);
        row.insert(field.targetStandId.name, target.idEtaz);
    }
    const ProductionRecordContext context = productionRecordContext(
        stock, sectionKey(), document_.header.value(headerField.correction.name).toLongLong());
    if (!manipulation)
        return productionRecordProblem(cis, stock, context, row, {});
    // Each part is checked as its own row: the record's columns with the part's kind, assortment
    // and m3, and area 0. A prm that is not positive becomes null.
    const auto part = [&row](int pohyb, const Part& p) {
        QVariantMap r = row;
        r.insert(field.movementKind.name, pohyb);
        r.insert(field.assortment.name, p.kod);
        r.insert(field.m3.name, p.m3);
        r.insert(field.prm.name, p.prm.toDouble() > 0 ? p.prm : QVariant());
        r.insert(field.area.name, 0);
        return r;
    };
    // The issue is checked first, and receipts only while no message has been found, skipping
    // those write() will drop.
    QString wrong = productionRecordProblem(cis, stock, context, part(4, issue), QStringLiteral("Výdej do manipulace"));
    for (int i = 0; wrong.isEmpty() && i < receipts.size(); ++i)
        if (receipts[i].m3.toDouble() > 0)
            wrong = productionRecordProblem(cis, stock, context, part(5, receipts[i]),
                                            QStringLiteral("Příjem z manipulace na řádku %1").arg(i + 1));
    return wrong;
}

bool PerformanceRecord::write()
{
    DataSet& records = document_.records;
    if (!mayWrite() || !records.isEditing())
        return false;
    // A failed check throws AppError with its message. False is left for a record that may not be
    // written or is not in editing, or for a data set that refuses.
    const QString wrong = problem();
    if (!wrong.isEmpty())
        throw AppError(wrong);
    Database& cis = global_.FDConnectionCiselnik;
    const bool es = global_.services().hierarchy.StrediskoJeES();
    const qint64 zaznam = whole(rowValue(field.number));
    const QVariant way = rowValue(field.execution);
    set(field.executionText, way.isNull() ? QVariant()
                           : cis.scalar(QStringLiteral("select Popis from C_ZpusobProvedeni where ID_ZP=?"), {way}));
    if (es) {
        set(field.expeditionWarehouse, expeditionWarehouse);
        set(field.localityId, QVariant());
        set(field.standId, 0);
        for (const WorkingColumn* column : {&field.stand, &field.subCompartment, &field.storey, &field.locality})
            set(*column, QVariant());
        set(field.compartment, 0);
        set(field.area, 0);
    } else {
        set(field.expeditionWarehouse, QVariant());
    }
    if (whole(rowValue(field.movementKind)) == 2) {
        set(field.targetLocalityId, target.id);
        set(field.targetStandId, target.idEtaz);
        set(field.targetLocality, target.nazev.isEmpty() ? QVariant() : QVariant(target.nazev));
    }
    const bool manipulation = isManipulation(rowValue(field.movementKind));
    // What the manipulation's rows share, from the row as it stands.
    QVariantMap shared;
    // Taken after the adjustments above, so every manipulation row also gets the ES and the
    // blanked place.
    for (const WorkingColumn* column :
         {&field.description, &field.performance, &field.subPerformance, &field.means, &field.species,
          &field.executionText, &field.execution, &field.subPerformanceCode, &field.expeditionWarehouse,
          &field.localityId, &field.standId, &field.stand, &field.compartment, &field.subCompartment, &field.storey,
          &field.locality})
        shared.insert(column->name, rowValue(*column));
    shared.insert(field.area.name, 0);
    // Read after NactiManipulaci, so it may be the fresh number that method set.
    const QVariant manipulace = rowValue(field.manipulation);

    DataSet& header = document_.header;
    // The database rolls back together; the tables read it again.
    const auto failed = [&header, &records] {
        for (DataSet* ds : {&header, &records}) {
            if (ds->isEditing())
                ds->cancel();
            ds->refresh();
        }
    };
    try {
        Transaction t(cis);
        if (!records.post())
            return false;
        if (!header.edit()) {
            failed();
            return false;
        }
        // The record's LHC goes into the header even when it is null.
        header.setValue(headerField.lhc.name, lhc);
        if (!header.post()) {
            failed();
            return false;
        }
        if (manipulation) {
            // Removes every issue and receipt row of this manipulation and every unnumbered one,
            // the row just posted included, so the issue and receipts are inserted afresh below.
            cis.execute(QStringLiteral("delete from %1 where \"%2\" in (4,5) and (coalesce(\"%3\",0)=0 or \"%3\"=?)")
                            .arg(kProductionRecords, field.movementKind.name, field.manipulation.name),
                        {manipulace});
            // Builds an insert from the shared columns plus the part's own. QVariantMap iterates
            // in key order, so columns and values stay paired, with one placeholder for each.
            const auto add = [&](qint64 number, int pohyb, const Part& part) {
                QVariantMap row = shared;
                row.insert(field.manipulation.name, manipulace);
                row.insert(field.number.name, number);
                row.insert(field.movementKind.name, pohyb);
                row.insert(field.m3.name, part.m3);
                row.insert(field.prm.name, part.prm.toDouble() > 0 ? part.prm : QVariant());
                row.insert(field.assortment.name, part.kod);
                QStringList columns;
                QVariantList values;
                for (auto it = row.cbegin(); it != row.cend(); ++it) {
                    columns.append(quoteIdentifier(it.key()));
                    values.append(it.value());
                }
                cis.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(kProductionRecords, columns.join(QLatin1Char(',')),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                            values);
            };
            add(zaznam, 4, issue);
            for (const Part& receipt : receipts) {
                if (!(receipt.m3.toDouble() > 0))
                    continue;
                // Each receipt gets the highest number plus one, read after the previous insert,
                // so with 40 as the highest the receipts become 41, 42 and so on.
                const qint64 next =
                    cis.scalar(QStringLiteral("select coalesce(max(\"%1\"),0)+1 from %2")
                                   .arg(field.number.name, kProductionRecords))
                        .toLongLong();
                add(next, 5, receipt);
            }
        }
        t.commit();
    } catch (...) {
        failed();
        throw;
    }
    // Rereads the rows and returns the cursor to the record's number, which for a manipulation is
    // the issue's.
    records.refresh();
    records.locate(field.number.name, {zaznam});
    return true;
}

void PerformanceRecord::cancel()
{
    if (document_.records.isEditing())
        document_.records.cancel();
}

} // namespace kmenak
