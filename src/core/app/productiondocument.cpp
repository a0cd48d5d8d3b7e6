/*
 * Edits one production document through two working tables on the code-list connection: a single
 * header row and its records. NaplnDataSet rebuilds both tables from the current VyrobniList row,
 * or from a blank document when the section has none. Edits, appendRecord, deleteRecord and
 * fillWorking change them, and text and exportText render them. save checks the document and
 * passes the working rows to commitSave, and writeRows rewrites the VyrobniList row and its Vykon
 * records in the stock database. NastavZamceni derives from the stored stamp and correction flag
 * what may still change. The description tables loaded by NactiCiselniky serve the text lookups.
 */
#include "app/productiondocument.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/production.h"
#include "master/places.h"


namespace kmenak {

namespace {

// Column descriptors shared by every function in this file.
const ProductionHeaderColumns& headerField = productionHeader();
const ProductionRecordColumns& field = productionRecord();

// The section (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) of a working
// header row.
QVariantList sectionOf(const QVariantMap& h)
{
    // The enterprise column is looked up by its upper-cased name, the other three by their names
    // as declared. The order matches the first four placeholders of the Vykon key used throughout.
    return {h.value(headerField.enterpriseId.name.toUpper()), h.value(headerField.plant.name),
            h.value(headerField.centre.name), h.value(headerField.section.name)};
}

} // namespace

ProductionDocument::ProductionDocument(TFGlobal& global)
    : DocumentEditor(global, global.FDTVyrobniList, QStringLiteral("Výrobní doklad")),
      header(global.FDConnectionCiselnik, kProductionHeader),
      records(global.FDConnectionCiselnik, kProductionRecords)
{
    // Working records are presented in record-number order.
    records.setIndexFieldNames(field.number.name);
}

void ProductionDocument::createWorkingTables() { createProductionWorkingTables(global_.FDConnectionCiselnik); }

// Everything is reloaded: pending working edits are dropped, then the header and records are
// rebuilt from the stock database.
void ProductionDocument::NaplnDataSet()
{
    ensureTables();
    // Changes not saved belong to the document being left.
    for (TableDataSet* ds : {&header, &records})
        if (ds->isEditing())
            ds->cancel();
    Database& cis = global_.FDConnectionCiselnik;
    Database& stock = global_.FDConnectionKmenak;
    const TableDataSet& vl = global_.FDTVyrobniList;
    // No current document row means no header values unless a section is selected.
    const bool hasRow = vl.isActive() && vl.currentRow() >= 0;
    const QVariantList section = global_.services().documents.currentSection();
    // Loaded before the rows so the description lookups match the data being shown.
    NactiCiselniky();
    {
        // Both working tables are emptied and refilled inside one transaction, committed below.
        Transaction t(cis);
        cis.exec(QStringLiteral("delete from ") + kProductionRecords);
        cis.exec(QStringLiteral("delete from ") + kProductionHeader);

        // The header's third value comes from the current FDTPodnik row, or is null when there is
        // none.
        const QVariant cislo = global_.FDTPodnik.isActive() && global_.FDTPodnik.currentRow() >= 0
                                   ? global_.FDTPodnik.value(QStringLiteral("Cislo"))
                                   : QVariant();
        QVariantList h;
        if (hasRow) {
            // Twelve values in the working header's column order; the tenth is always null here
            // and is filled later from a stand.
            h = {vl.value(QStringLiteral("Rok")), vl.value(QStringLiteral("Mesic")), cislo,
                 vl.value(QStringLiteral("ID_Zavod")), vl.value(QStringLiteral("ID_Stredisko")),
                 vl.value(QStringLiteral("ID_Usek")), vl.value(QStringLiteral("ID_Doklad")),
                 vl.value(QStringLiteral("Davka")), vl.value(QStringLiteral("DruhSpravy")), QVariant(),
                 zeroIfEmpty(vl.value(QStringLiteral("Oprava"))), vl.value(QStringLiteral("ID_Podnik"))};
        } else if (!section.isEmpty()) {
            // A section without documents: its document 1, batch 1.
            h = {0, 0, cislo, section[1], section[2], section[3], 1, 1, 0, QVariant(), 0, section[0]};
        }
        // With neither a document row nor a section, the header table stays empty.
        if (!h.isEmpty()) {
            cis.execute(QStringLiteral("insert into %1 values (?,?,?,?,?,?,?,?,?,?,?,?)").arg(kProductionHeader), h);
        }

        const QVariantList key = currentKey();
        if (!key.isEmpty()) {
            // The execution-way descriptions, keyed by ID_ZP, give the text column of each record.
            const QHash<qint64, QString> ways =
                codeDescriptions(cis, QStringLiteral("select ID_ZP, Popis from C_ZpusobProvedeni"));
            // Left joins keep a record without a stand or locality. coalesce(ID_Etaz,0) turns a
            // null stand into 0, and column 25 is true only when a stand row joined.
            Statement st = stock.prepare(QStringLiteral(
                "select v.PopisCinnosti, v.Zaznam, v.DruhPohybu, v.Vykon, v.Podvykon, v.ID_Manipulace, v.Prostredek, "
                "e.ODD, e.DIL, e.ETAZ, v.IdSklad, l.Nazev, c.Nazev, v.Drevina, v.ZpusobProvedeni, v.Plocha, "
                "v.Mnozstvi, v.MnozstviPrm, v.Sortiment, v.ID_Lokalita, v.ID_Etaz, v.ID_Lokalita_Cil, v.ID_Etaz_Cil, "
                "e.POR, e.LHC_KOD, e.IdEtaz is not null "
                "from Vykon v left join LhpEtaz e on e.IdEtaz=coalesce(v.ID_Etaz,0) "
                "left join Lokalita l on l.ID_Podnik=v.ID_Podnik and l.ID_Zavod=v.ID_Zavod and "
                "l.ID_Stredisko=v.ID_Stredisko and l.ID_Usek=v.ID_Usek and l.ID_Lokalita=v.ID_Lokalita "
                "left join Lokalita c on c.ID_Podnik=v.ID_Podnik and c.ID_Zavod=v.ID_Zavod and "
                "c.ID_Stredisko=v.ID_Stredisko and c.ID_Usek=v.ID_Usek and c.ID_Lokalita=v.ID_Lokalita_Cil "
                "where v.ID_Podnik=? and v.ID_Zavod=? and v.ID_Stredisko=? and v.ID_Usek=? and v.ID_Doklad=? "
                "order by v.Zaznam"));
            st.bindAll(key);
            QStringList names;
            // The 26 placeholders must match the count and order of productionRecordColumns, and
            // so must the values bound below.
            for (const WorkingColumn& c : productionRecordColumns())
                names.append(quoteIdentifier(c.name));
            Statement insert = cis.prepare(
                QStringLiteral("insert into %1 (%2) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                    .arg(kProductionRecords, names.join(QLatin1Char(','))));
            QVariant lhc;
            while (st.step()) {
                // The compartment fields, stand and LHC code are taken only when a stand joined;
                // otherwise they stay null.
                const bool stand = st.value(25).toBool();
                const QVariant podvykon = st.value(4);
                const QVariant way = st.value(14);
                // The stored sub-performance code packs performance, sub-performance and movement
                // kind. The middle two digits give the sub-performance: 30502 % 10000 = 502, and
                // 502 / 100 = 5. The raw code is also kept in its own column.
                insert.bindAll({st.value(0), zeroIfEmpty(st.value(1)), zeroIfEmpty(st.value(2)), zeroIfEmpty(st.value(3)),
                                podvykon.isNull() ? QVariant(qlonglong(0))
                                                  : QVariant(qlonglong((podvykon.toLongLong() % 10000) / 100)),
                                zeroIfEmpty(st.value(5)), zeroIfEmpty(st.value(6)), stand ? st.value(7) : QVariant(),
                                stand ? st.value(8) : QVariant(), stand ? st.value(9) : QVariant(),
                                zeroIfEmpty(st.value(10)), st.value(11), st.value(12), zeroIfEmpty(st.value(13)),
                                way.isNull() ? QVariant() : QVariant(ways.value(way.toLongLong())),
                                zeroIfEmptyF(st.value(15)), zeroIfEmptyF(st.value(16)), zeroIfEmptyF(st.value(17)),
                                zeroIfEmpty(st.value(18)), zeroIfEmpty(way), zeroIfEmpty(podvykon), zeroIfEmpty(st.value(19)),
                                zeroIfEmpty(st.value(20)), zeroIfEmpty(st.value(21)), zeroIfEmpty(st.value(22)),
                                stand ? st.value(23) : QVariant()});
                insert.execute();
                // The statement is reset so it can take the next record's values.
                insert.reset();
                // The last record whose stand has a positive LHC code wins; that code is written
                // once into the header after the loop.
                if (stand && st.value(24).toLongLong() > 0)
                    lhc = st.value(24);
            }
            if (!lhc.isNull())
                cis.execute(QStringLiteral("update %1 set \"%2\"=?").arg(kProductionHeader, headerField.lhc.name), {lhc});
        }
        t.commit();
    }
    // The data sets are refreshed only after the commit so they show the rebuilt rows.
    header.refresh();
    records.refresh();
    rememberLoaded();
    lockChanged();
}

// A document that is not stored, or is stored but not stamped, gets the Lock defaults with only
// the hint about correcting.
ProductionDocument::Lock ProductionDocument::NastavZamceni() const
{
    const TableDataSet& vl = global_.FDTVyrobniList;
    Lock lock;
    // A row still being inserted counts as not stored, even though it is current.
    const bool stored = vl.isActive() && vl.currentRow() >= 0 && vl.state() != DataSet::State::Insert;
    if (!stored || vl.storedValue(QStringLiteral("Razitko")).isNull()) {
        lock.correctHint = QStringLiteral("Odpočtem se opravuje jen potvrzený doklad; otevřený doklad opravte přímo.");
        return lock;
    }
    // The correction flag: 0 for an ordinary document, -1 for one replaced by a correction, 1 for
    // the correction itself. Only 0 may still be corrected.
    const qint64 oprava = vl.storedValue(QStringLiteral("Oprava")).toLongLong();
    // A stamped document is never written again but by its correction.
    lock.save = false;
    lock.confirm = false;
    lock.correct = oprava == 0;
    lock.records = false;
    lock.editorOk = false;
    lock.saveHint = QStringLiteral("Doklad je potvrzený a uzamčený, zapsat ho nelze; chybu opravte odpočtem.");
    lock.confirmHint = QStringLiteral("Doklad je už potvrzený.");
    lock.editorOkHint = QStringLiteral("Záznam potvrzeného dokladu se jen prohlíží; chybu opravte odpočtem.");
    if (oprava == -1)
        lock.correctHint = QStringLiteral("Doklad je nahrazený opravou; opravuje se jen jeho náhradní doklad.");
    else if (oprava == 1)
        lock.correctHint = QStringLiteral("Opravný doklad se neopravuje; opravuje se náhradní doklad.");
    return lock;
}

ProductionDocument::SaveResult ProductionDocument::ZapisDoklad(bool potvrdit) { return saveAndFinish(potvrdit); }

// Confirmation needs the header's year and month.
bool ProductionDocument::confirmable() { return hasYearAndMonth(headerField.year, headerField.month); }

void ProductionDocument::finishSave()
{
    lockChanged();
    // A saved production document changes stock, so the stock state is recalculated after the lock
    // is updated.
    global_.services().stock.ObnovStav();
}

ProductionDocument::SaveResult ProductionDocument::save(bool potvrdit)
{
    ensureTables();
    // beginSave returning nothing means the save was refused before any check.
    const std::optional<SaveStart> start = beginSave();
    if (!start)
        return SaveResult::Refused;
    // The key as loaded, before the edits. writeRows uses it to find the rows to replace.
    const QVariantList oldKey = currentKey();
    const QString problem = productionDocumentProblem(global_.FDConnectionCiselnik, global_.FDConnectionKmenak, oldKey);
    // A problem found in the document aborts the save with an error and writes nothing.
    if (!problem.isEmpty())
        throw AppError(problem);
    // The document is written as new when it is being inserted or has no loaded key.
    return commitSave(workingRows(), oldKey, start->inserting || oldKey.isEmpty(), start->inserting, potvrdit,
                      confirmable());
}

DocumentEditor::DocumentRows ProductionDocument::workingRows()
{
    return workingRowsOrdered(QStringLiteral("order by \"%1\"").arg(field.number.name));
}

// Five values, the section and then the document number, in the order of the where clauses in
// writeRows.
QVariantList ProductionDocument::rowsKey(const DocumentRows& rows)
{
    return sectionOf(rows.header) + QVariantList{rows.header.value(headerField.document.name.toUpper())};
}

// The copies a correction writes carry the stamped records as they are (a
// record without an assortment must not keep it from being corrected); the
// open replacement is checked when the user saves it.
QString ProductionDocument::correctionProblem(const DocumentRows&, const QVariantList&) { return {}; }

// %1 is left for the caller to fill with the document number.
QString ProductionDocument::numberTakenMessage() const { return QStringLiteral("Doklad %1 v úseku už je; doklad se nezapsal."); }
QString ProductionDocument::notWrittenMessage() const { return QStringLiteral("Doklad se nezapsal."); }

std::unique_ptr<StockUpkeep> ProductionDocument::writeRows(const DocumentRows& rows, const QVariantList& oldKey,
                                                           bool appendNew)
{
    Database& stock = global_.FDConnectionKmenak;
    const QVariantMap& h = rows.header;
    const QVariantList key = rowsKey(rows);
    // The correction flag is written as given in the header, not recomputed.
    const qint64 oprava = h.value(headerField.correction.name.toUpper()).toLongLong();
    const QString where = QStringLiteral(" where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?");
    // The upkeep is created before any row changes, from the old key and the new section and year.
    // It is returned so the caller can apply it after the write.
    auto upkeep = global_.services().stock.stockUpkeep(
        StockUpkeep::Source::Production, oldKey,
        {{QStringLiteral("ID_Podnik"), key[0]}, {QStringLiteral("ID_Zavod"), key[1]},
         {QStringLiteral("ID_Stredisko"), key[2]}, {QStringLiteral("ID_Usek"), key[3]},
         {QStringLiteral("Rok"), h.value(headerField.year.name)}});
    // Year, month, batch, management and correction, in the column order of both statements below.
    const QVariantList values = {h.value(headerField.year.name), h.value(headerField.month.name),
                                 h.value(headerField.batch.name), h.value(headerField.management.name), oprava};
    // A new document inserts its VyrobniList row under the new key.
    if (appendNew) {
        stock.execute(QStringLiteral("insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, "
                                     "ID_Doklad, Rok, Mesic, Davka, DruhSpravy, Oprava) values (?,?,?,?,?,?,?,?,?,?)"),
                      key + values);
    } else {
        // The records go first, so none is ever left under a number the
        // document gives up.
        stock.execute(QStringLiteral("delete from Vykon") + where, oldKey);
        stock.execute(QStringLiteral("update VyrobniList set ID_Doklad=?, Rok=?, Mesic=?, Davka=?, DruhSpravy=?, "
                                     "Oprava=?") + where,
                      QVariantList{key[4]} + values + oldKey);
    }
    // Rows under the new key are cleared before the working records are inserted, so the document
    // ends with exactly the working rows.
    stock.execute(QStringLiteral("delete from Vykon") + where, key);

    // Each record's locality is looked up within the document's own section.
    Statement locality = stock.prepare(QStringLiteral(
        "select ID_Lokalita, Lokalita from Lokalita where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and "
        "ID_Usek=? and ID_Lokalita=?"));
    Statement stand = stock.prepare(QStringLiteral("select ODD, DIL, POR, ETAZ from LhpEtaz where IdEtaz=?"));
    Statement insert = stock.prepare(QStringLiteral(
        "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, PopisCinnosti, "
        "DruhPohybu, Vykon, Podvykon, ID_Manipulace, Prostredek, LHC, Oddeleni, Dilec, Porost, Etaz, ID_Etaz, "
        "ID_Lokalita, Lokalita, Oddeleni_Cil, Dilec_Cil, Porost_Cil, Etaz_Cil, ID_Etaz_Cil, ID_Lokalita_Cil, "
        "Lokalita_Cil, IdSklad, Drevina, ZpusobProvedeni, Plocha, Mnozstvi, MnozstviPrm, Sortiment) values "
        "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    const QVariantList section = key.mid(0, 4);
    // A locality that is not found yields two nulls.
    const auto localityOf = [&](const QVariant& id) -> std::pair<QVariant, QVariant> {
        locality.reset();
        locality.bindAll(section + QVariantList{id});
        if (!locality.step())
            return {};
        return {locality.value(0), locality.value(1)};
    };
    // v(i) indexes this list. Adding or moving a name shifts every index used below.
    const QStringList names = {field.description.name, field.number.name, field.movementKind.name, field.performance.name,
         field.subPerformance.name, field.manipulation.name, field.means.name, field.compartment.name,
         field.subCompartment.name, field.storey.name, field.expeditionWarehouse.name, field.species.name,
         field.area.name, field.m3.name, field.prm.name, field.assortment.name, field.execution.name,
         field.localityId.name, field.standId.name, field.targetLocalityId.name, field.targetStandId.name,
         field.stand.name};
    for (const QVariantMap& record : rows.lines) {
        const auto v = [&](int i) { return record.value(names[i]); };
        const qint64 druh = v(2).toLongLong();
        const auto [idLokalita, typLokality] = localityOf(v(17));
        // Seven target values: compartment, sub-compartment, stand and storey of the target stand,
        // then the target stand id, locality id and locality type. They stay null for any movement
        // kind other than 2.
        QVariantList target(7);
        if (druh == 2) {
            const auto [idCil, typCil] = localityOf(v(19));
            target[4] = v(20);
            target[5] = v(19);
            target[6] = typCil;
            stand.reset();
            stand.bindAll({v(20)});
            // The stand query returns ODD, DIL, POR and ETAZ, the order the target columns expect.
            if (!v(20).isNull() && stand.step())
                for (int i = 0; i < 4; ++i)
                    target[i] = stand.value(i);
        }
        // This packs the code split apart on loading: performance 3, sub-performance 5 and
        // movement kind 2 give 3*10000 + 5*100 + 2 = 30502.
        const QVariant podvykon =
            qlonglong(v(3).toLongLong() * 10000 + v(4).toLongLong() * 100 + v(2).toLongLong());
        insert.reset();
        // 5 key values, 15 record values, 7 target values and 7 trailing values fill the 34
        // placeholders.
        insert.bindAll(key + QVariantList{v(1), v(0), v(2), v(3), podvykon, zeroIfEmpty(v(5)), v(6),
                                           h.value(headerField.lhc.name), v(7), v(8), v(21), v(9), v(18),
                                           idLokalita, typLokality}
                       + target
                       + QVariantList{v(10), v(11), v(16), v(12), v(13), v(14), v(15)});
        insert.execute();
    }
    return upkeep;
}

std::optional<ProductionDocument::Correction> ProductionDocument::OpravaOdpoctem(bool ask)
{
    // A correction by subtraction is offered only when the lock allows correcting.
    if (!NastavZamceni().correct)
        return {};
    return subtract(ask, headerField.year, headerField.month, headerField.document.name, field.m3.name);
}

qint64 ProductionDocument::freeNumber() { return global_.services().documents.VolnyVyrL(); }

QList<TableDataSet*> ProductionDocument::workingSets() { return {&header, &records}; }

// Imports a document from given values. The header values update the existing header row, and the
// records replace all working records. Column names are matched case-insensitively against the two
// tables below.
void ProductionDocument::fillWorking(const QVariantMap& headerValues, const QList<QVariantMap>& recordValues)
{
    ensureTables();
    const QHash<QString, QString> headerColumns = {
        {QStringLiteral("ROK"), headerField.year.name},
        {QStringLiteral("MESIC"), headerField.month.name},
        {QStringLiteral("DAVKA"), headerField.batch.name},
        {QStringLiteral("DRUHSPRAVY"), headerField.management.name},
    };
    const QHash<QString, QString> recordColumns = {
        {QStringLiteral("POPISCINNOSTI"), field.description.name},
        {QStringLiteral("ZAZNAM"), field.number.name},
        {QStringLiteral("DRUHPOHYBU"), field.movementKind.name},
        {QStringLiteral("VYKON"), field.performance.name},
        {QStringLiteral("PODVYKON"), field.subPerformanceCode.name},
        {QStringLiteral("ID_MANIPULACE"), field.manipulation.name},
        {QStringLiteral("PROSTREDEK"), field.means.name},
        {QStringLiteral("ODDELENI"), field.compartment.name},
        {QStringLiteral("DILEC"), field.subCompartment.name},
        {QStringLiteral("ETAZ"), field.storey.name},
        {QStringLiteral("POROST"), field.stand.name},
        {QStringLiteral("IDSKLAD"), field.expeditionWarehouse.name},
        {QStringLiteral("DREVINA"), field.species.name},
        {QStringLiteral("PLOCHA"), field.area.name},
        {QStringLiteral("MNOZSTVI"), field.m3.name},
        {QStringLiteral("MNOZSTVIPRM"), field.prm.name},
        {QStringLiteral("SORTIMENT"), field.assortment.name},
        {QStringLiteral("ZPUSOBPROVEDENI"), field.execution.name},
        {QStringLiteral("ID_LOKALITA"), field.localityId.name},
        {QStringLiteral("ID_ETAZ"), field.standId.name},
        {QStringLiteral("ID_LOKALITA_CIL"), field.targetLocalityId.name},
        {QStringLiteral("ID_ETAZ_CIL"), field.targetStandId.name},
    };
    // The working columns of the values, in their order; an unknown name
    // is refused.
    const auto columnsOf = [](const QVariantMap& values, const QHash<QString, QString>& known, const QString& what) {
        QStringList columns;
        for (auto it = values.cbegin(); it != values.cend(); ++it) {
            // Names are upper-cased before lookup, so "Rok" and "ROK" both map to the year column.
            const QString column = known.value(it.key().toUpper());
            if (column.isEmpty())
                throw AppError(QStringLiteral("%1: neznámý sloupec „%2“.").arg(what, it.key()));
            columns.append(column);
        }
        return columns;
    };
    Database& cis = global_.FDConnectionCiselnik;
    Database& stock = global_.FDConnectionKmenak;
    // An open record edit is dropped, because all records are about to be replaced.
    if (records.isEditing())
        records.cancel();
    Transaction t(cis);
    QStringList sets;
    QVariantList headerParams;
    const QStringList headerNames = columnsOf(headerValues, headerColumns, QStringLiteral("Hlavička dokladu"));
    const QVariantList headerGiven = headerValues.values();
    // keys() and values() of the same map come in the same order, so index i names and carries the
    // same entry.
    for (int i = 0; i < headerNames.size(); ++i) {
        sets.append(quoteIdentifier(headerNames[i]) + QStringLiteral("=?"));
        headerParams.append(givenValue(QStringLiteral("Hlavička dokladu"), headerValues.keys()[i],
                                       *workingColumn(productionHeaderColumns(), headerNames[i]), headerGiven[i]));
    }
    // With no header values the header row is left untouched.
    if (!sets.isEmpty())
        cis.execute(QStringLiteral("update %1 set %2").arg(kProductionHeader, sets.join(QLatin1Char(','))),
                    headerParams);
    cis.exec(QStringLiteral("delete from ") + kProductionRecords);
    // The header is read back after the update; the section comes from it, because the given
    // values cannot set the section.
    const QVariantMap h = workingRow(cis, kProductionHeader);
    // Gives the expedition warehouse of the section's centre; a value of 0 or less means none.
    const ProductionRecordContext context = productionRecordContext(stock, sectionOf(h), 0);
    Statement stand = stock.prepare(QStringLiteral("select ODD, DIL, ETAZ, POR, LHC_KOD from LhpEtaz where IdEtaz=?"));
    RowInserter inserter(cis, kProductionRecords);
    // Empty, 0 and "" are the same nothing in a derived column.
    const auto same = [](const QVariant& a, const QVariant& b) {
        const auto empty = [](const QVariant& v) {
            return v.isNull() || v.toString().isEmpty() || v.toString() == QLatin1String("0");
        };
        return (empty(a) && empty(b)) || a.toString() == b.toString();
    };
    for (int i = 0; i < recordValues.size(); ++i) {
        const QVariantMap& r = recordValues[i];
        QStringList columns = columnsOf(r, recordColumns, QStringLiteral("Záznam %1").arg(i + 1));
        const QStringList names = r.keys();
        // The record number names the record in messages only when it is given as an integer.
        // Otherwise its position is used: the third record becomes "Záznam 3 (pořadí)".
        const QVariant number = r.value(names.value(columns.indexOf(field.number.name)));
        const QString where = number.typeId() == QMetaType::LongLong ? QStringLiteral("Záznam %1").arg(number.toLongLong())
                                                                     : QStringLiteral("Záznam %1 (pořadí)").arg(i + 1);
        QVariantList params;
        // Values are converted in map order. columns[params.size()] is the column of the entry
        // being added.
        for (auto it = r.cbegin(); it != r.cend(); ++it)
            params.append(
                givenValue(where, it.key(), *workingColumn(productionRecordColumns(), columns[params.size()]), it.value()));
        // The columns the program fills itself: the stand's compartment
        // fields and the centre's expedition warehouse. A file may repeat
        // them, not change them.
        QList<std::pair<QString, QVariant>> derived = {
            {field.expeditionWarehouse.name,
             context.expeditionWarehouse > 0 ? QVariant(context.expeditionWarehouse) : QVariant()},
            {field.compartment.name, QVariant()},
            {field.subCompartment.name, QVariant()},
            {field.storey.name, QVariant()},
            {field.stand.name, QVariant()},
        };
        // When no stand id is given, or the stand is not found, the four compartment columns stay
        // null, and any non-empty given value for them is refused.
        const QVariant etaz = params.value(columns.indexOf(field.standId.name));
        if (!etaz.isNull()) {
            stand.reset();
            stand.bindAll({etaz});
            if (stand.step()) {
                // The stand query returns ODD, DIL, ETAZ and POR, matching derived entries 1 to 4.
                for (int f = 0; f < 4; ++f)
                    derived[f + 1].second = stand.value(f);
                // Each record with a positive LHC code overwrites the header's code, so the last
                // such record wins.
                if (stand.value(4).toLongLong() > 0)
                    cis.execute(QStringLiteral("update %1 set \"%2\"=?").arg(kProductionHeader, headerField.lhc.name),
                                {stand.value(4)});
            }
        }
        const int podvykon = int(columns.indexOf(field.subPerformanceCode.name));
        // The sub-performance is derived from the packed code, 30502 giving 5, and only when a
        // code is given.
        if (podvykon >= 0 && !params[podvykon].isNull())
            derived.append({field.subPerformance.name, qlonglong((params[podvykon].toLongLong() % 10000) / 100)});
        for (const auto& [column, value] : derived) {
            const int given = int(columns.indexOf(column));
            // A derived column not given is added. One given with a different value aborts the
            // import before the commit.
            if (given < 0) {
                columns.append(column);
                params.append(value);
            } else if (!same(params[given], value)) {
                throw AppError(QStringLiteral("%1: sloupec „%2“ doplňuje program sám (%3); soubor má „%4“, má být „%5“.")
                                   .arg(where, names.value(given),
                                        column == field.expeditionWarehouse.name ? QStringLiteral("expediční sklad střediska")
                                                                      : QStringLiteral("z porostu ID_Etaz"),
                                        params[given].toString(), value.toString()));
            }
        }
        // A record given without a manipulation gets 0.
        if (!columns.contains(field.manipulation.name)) {
            columns.append(field.manipulation.name);
            params.append(0);
        }
        inserter.insert(columns, params);
    }
    t.commit();
    header.refresh();
    records.refresh();
}

bool ProductionDocument::appendRecord()
{
    ensureTables();
    // Records can be added only while the lock allows it and a header row exists.
    if (!NastavZamceni().records || header.isEmpty())
        return false;
    const QVariant max = global_.FDConnectionCiselnik.scalar(
        QStringLiteral("select max(\"%1\") from %2").arg(field.number.name, kProductionRecords));
    if (!records.append())
        return false;
    // The next number is one past the largest in the working table, or 1 when it is empty.
    records.setValue(field.number.name, max.isNull() ? 1 : max.toLongLong() + 1);
    return true;
}

bool ProductionDocument::deleteRecord()
{
    ensureTables();
    if (!NastavZamceni().records || records.currentRow() < 0)
        return false;
    // While a record is being edited, deleting means dropping the edit; that counts as done.
    if (records.isEditing()) {
        records.cancel();
        return true;
    }
    Dialogs& dialogs = global_.dialogs();
    const qint64 druh = records.value(field.movementKind.name).toLongLong();
    // Movement kinds 4 and 5 belong to a manipulation. After one question, every kind-4 or kind-5
    // record with the same manipulation is deleted directly, and the data set is refreshed.
    if (druh == 4 || druh == 5) {
        if (!dialogs.question(QStringLiteral("Vymazat záznamy manipulace ?")))
            return false;
        global_.FDConnectionCiselnik.execute(
            QStringLiteral("delete from %1 where \"%2\"=? and \"%3\" in (4,5)")
                .arg(kProductionRecords, field.manipulation.name, field.movementKind.name),
            {records.value(field.manipulation.name)});
        records.refresh();
        return true;
    }
    if (!dialogs.question(QStringLiteral("Vymazat záznam ?")))
        return false;
    // The working table asks nothing of its own.
    return records.remove();
}

QString ProductionDocument::text(const QStringList& headerOrder, const QStringList& recordOrder)
{
    ensureTables();
    // A pending record edit is posted first; if posting fails the text is empty.
    if (records.isEditing() && !records.post())
        return {};
    // An empty column order means the tables' visible columns.
    return productionDocumentText(
        global_.FDConnectionCiselnik, headerOrder.isEmpty() ? visibleColumns(productionHeaderColumns()) : headerOrder,
        recordOrder.isEmpty() ? visibleColumns(productionRecordColumns()) : recordOrder);
}

QString ProductionDocument::exportText(const QStringList& headerOrder, const QStringList& recordOrder)
{
    // The rendered text goes into a file named VyrobniList.txt.
    return writeTextFile(text(headerOrder, recordOrder), QStringLiteral("VyrobniList.txt"));
}

void ProductionDocument::NactiCiselniky()
{
    Database& cis = global_.FDConnectionCiselnik;
    pohyb_ = codeDescriptions(cis, QStringLiteral("select Druh_pohybu, Popis from C_Pohyb"));
    vykon_ = codeDescriptions(cis, QStringLiteral("select Vykon, Popis from C_Vykon"));
    podvykon_ = codeDescriptions(cis, QStringLiteral("select ID_Podvykon, Popis from C_Podvykon"));
    // Assortment descriptions come from the stock database; the other code tables come from the
    // code-list connection.
    sortiment_ = codeDescriptions(global_.FDConnectionKmenak, QStringLiteral("select Kod, Popis from CenikSortimentu"));
    // A species description is its CKOD, a space and its Czech name, keyed by NKOD.
    drevina_ = codeDescriptions(cis, QStringLiteral("select NKOD, CKOD || ' ' || POPIS_CS from C_Drevina"));
}

QString ProductionDocument::movementText(const QVariant& code) const { return codeDescription(pohyb_, code); }
QString ProductionDocument::performanceText(const QVariant& code) const { return codeDescription(vykon_, code); }
QString ProductionDocument::subPerformanceText(const QVariant& code) const { return codeDescription(podvykon_, code); }
QString ProductionDocument::assortmentText(const QVariant& code) const { return codeDescription(sortiment_, code); }
QString ProductionDocument::speciesText(const QVariant& code) const { return codeDescription(drevina_, code); }

QString ProductionDocument::localityText(const QVariant& idLokalita) const
{
    // The document belongs to the data module's current section.
    const TableDataSet& usek = global_.FDTUsek;
    // With no current section row, no locality name is given.
    if (!usek.isActive() || usek.currentRow() < 0)
        return {};
    QVariantList section;
    for (const char* f : {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"})
        section.append(usek.value(QLatin1String(f)));
    return localityName(global_.FDConnectionKmenak, section, idLokalita);
}

QString ProductionDocument::warehouseText(const QVariant& idSklad) const
{
    return warehouseName(global_.FDConnectionKmenak, idSklad);
}

PlaceAssortments ProductionDocument::stockPlaces(const QVariantList& key)
{
    return productionPlaces(global_.FDConnectionKmenak, key);
}

} // namespace kmenak
