/*
 * Defines the production document's header and record column sets, checks the working document
 * before it is saved, and renders its text copy. productionDocumentProblem reads the header and
 * builds a ProductionRecordContext from its section and correction flag. It then imprints each
 * working record over fourteen code, place and quantity columns and compares it with the stored
 * document's records. A record that matches and has an assortment is kept; every other record goes
 * through productionRecordProblem, and the first problem found is returned as a Czech message.
 */
#include "documents/production.h"

#include "data/database.h"
#include "documents/performance.h"
#include "domain/codes.h"
#include "domain/quantities.h"
#include "master/hierarchy.h"

#include <QSet>

#include <cmath>

namespace kmenak {

namespace {

using K = WorkingColumn::Kind;

// A record's codes, places and quantities as one text, an empty value as 0
// (m3 without its sign when signless), as the
// working columns and the stored columns give them in this order.
QList<const WorkingColumn*> imprintColumns()
{
    // The order must match kStoredImprint's select list column for column, since both sides go
    // through imprint by position; m3 is at index 12.
    const ProductionRecordColumns& r = productionRecord();
    return {&r.movementKind,     &r.performance,   &r.subPerformance,      &r.species, &r.execution,
            &r.assortment,       &r.localityId,    &r.standId,             &r.targetLocalityId,
            &r.targetStandId,    &r.expeditionWarehouse, &r.area,          &r.m3,      &r.prm};
}
// The stored Podvykon is reduced with % 10000 and / 100 so that it compares with the working
// sub-performance column.
const char* const kStoredImprint =
    "select DruhPohybu, Vykon, (Podvykon % 10000) / 100, Drevina, ZpusobProvedeni, Sortiment, ID_Lokalita, ID_Etaz, "
    "ID_Lokalita_Cil, ID_Etaz_Cil, IdSklad, Plocha, Mnozstvi, MnozstviPrm from Vykon where ID_Podnik=? and ID_Zavod=? "
    "and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?";

// Position of m3 in imprintColumns and in kStoredImprint; changing either list means changing
// this.
constexpr int kImprintM3 = 12;

QString imprint(const QVariantList& values, bool signless)
{
    QStringList texts;
    for (int i = 0; i < values.size(); ++i) {
        // Null and blank become 0; with signless, m3 loses its sign, so 4.5 and -4.5 both print as
        // "4.5".
        const double v = values[i].toDouble();
        texts.append(QString::number(i == kImprintM3 && signless ? std::abs(v) : v, 'g', 17));
    }
    return texts.join(QLatin1Char('|'));
}

} // namespace

const ProductionHeaderColumns& productionHeader()
{
    // Built once and shared by every caller.
    static const ProductionHeaderColumns columns;
    return columns;
}

const ProductionRecordColumns& productionRecord()
{
    static const ProductionRecordColumns columns;
    return columns;
}

const QList<WorkingColumn>& productionHeaderColumns()
{
    const ProductionHeaderColumns& h = productionHeader();
    // Fixes the header working table's column order, which is also the order the header check
    // reads values and reports kinds in.
    static const QList<WorkingColumn> columns = {h.year,  h.month,      h.enterprise, h.plant,
                                                 h.centre, h.section,   h.document,   h.batch,
                                                 h.management, h.lhc,   h.correction, h.enterpriseId};
    return columns;
}

const QList<WorkingColumn>& productionRecordColumns()
{
    const ProductionRecordColumns& r = productionRecord();
    // Record table order; productionDocumentProblem pairs each selected value with this list's
    // kind by index.
    static const QList<WorkingColumn> columns = {
        r.description, r.number,       r.movementKind,   r.performance,  r.subPerformance,      r.manipulation,
        r.means,       r.compartment,  r.subCompartment, r.storey,       r.expeditionWarehouse, r.locality,
        r.targetLocality, r.species,   r.executionText,  r.area,         r.m3,                  r.prm,
        r.assortment,  r.execution,    r.subPerformanceCode, r.localityId, r.standId,           r.targetLocalityId,
        r.targetStandId, r.stand,
    };
    return columns;
}

void createProductionWorkingTables(Database& codeLists)
{
    createWorkingTable(codeLists, kProductionHeader, productionHeaderColumns());
    createWorkingTable(codeLists, kProductionRecords, productionRecordColumns());
}

ProductionRecordContext productionRecordContext(Database& stock, const QVariantList& section, qint64 oprava)
{
    // The expedition warehouse starts at 0, meaning none; it is looked up from the enterprise,
    // plant and centre only when all four section values are given.
    ProductionRecordContext context{section, 0, oprava != 0};
    if (section.size() == 4)
        context.expeditionWarehouse = centreExpeditionWarehouse(stock, section.mid(0, 3));
    return context;
}

QString productionRecordProblem(Database& codeLists, Database& stock, const ProductionRecordContext& context,
                                const QVariantMap& record, const QString& where)
{
    // Prefixes where when one is given.
    const auto said = [&where](const QString& text) { return where.isEmpty() ? text : where + QStringLiteral(": ") + text; };
    const ProductionRecordColumns& r = productionRecord();
    const auto value = [&record](const WorkingColumn& column) { return record.value(column.name); };
    const auto number = [&](const WorkingColumn& column) { return value(column).toLongLong(); };
    const QList<WorkingColumn>& columns = productionRecordColumns();
    for (const WorkingColumn& c : columns)
        if (!fitsKind(record.value(c.name), c.kind))
            return wrongKindMessage(where.isEmpty() ? QStringLiteral("Záznam") : where, c, record.value(c.name));

    struct Bound {
        const WorkingColumn& column;
        double minimum, maximum;
        const char* negative;
    };
    // m3 may be negative only on a correction; area and prm never may.
    const Bound bounds[] = {
        {r.area, 0, kMaxArea, "Plocha nesmí být záporná."},
        {r.m3, context.correction ? -kMaxQuantity : 0, kMaxQuantity, "Množství nesmí být záporné."},
        {r.prm, 0, kMaxQuantity, "Množství nesmí být záporné."},
    };
    for (const Bound& b : bounds) {
        const QVariant v = value(b.column);
        if (withinColumnBounds(v, b.minimum, b.maximum))
            continue;
        // A negative value down to -kMaxQuantity on a column with a zero minimum gets that
        // column's plain message; every other failure gets outOfBoundsMessage.
        if (v.toDouble() < 0 && v.toDouble() >= -kMaxQuantity && b.minimum == 0)
            return said(QString::fromUtf8(b.negative));
        return outOfBoundsMessage(where, b.column, v, b.minimum, b.maximum);
    }

    const qint64 sortiment = number(r.assortment);
    // Empty or 0 counts as a missing assortment.
    if (sortiment <= 0)
        return said(QStringLiteral("chybí sortiment (sloupec 71)."));
    const qint64 pohyb = number(r.movementKind);
    const qint64 vykon = number(r.performance);
    const qint64 podvykon = number(r.subPerformance);
    // The ranges keep the int casts below from truncating before the combination is composed and
    // looked up; a code out of range is reported as an unknown combination.
    const bool codes = pohyb >= 0 && pohyb < 100 && vykon >= 0 && vykon < 100000 && podvykon >= 0 && podvykon < 100;
    if (!codes
        || !listed(codeLists, QStringLiteral("select 1 from C_Podvykon where ID_Podvykon=?"),
                   {composeSubPerformance({int(vykon), int(podvykon), int(pohyb)})}))
        return said(QStringLiteral("Kombinace druhu pohybu %1, výkonu %2 a podvýkonu %3 není v číselníku.")
                        .arg(pohyb)
                        .arg(vykon)
                        .arg(podvykon));
    const qint64 drevina = number(r.species);
    // Species 0 means none and is not looked up.
    if (drevina != 0 && !listed(codeLists, QStringLiteral("select 1 from C_Drevina where NKOD=?"), {drevina}))
        return said(QStringLiteral("Dřevina %1 není v číselníku.").arg(drevina));
    const qint64 zpusob = number(r.execution);
    // Execution 0 means none and is not looked up.
    if (zpusob != 0 && !listed(codeLists, QStringLiteral("select 1 from C_ZpusobProvedeni where ID_ZP=?"), {zpusob}))
        return said(QStringLiteral("Způsob provedení %1 není v číselníku.").arg(zpusob));
    // The assortment is checked in stock's price list only after the code-list checks pass.
    if (!listed(stock, QStringLiteral("select 1 from CenikSortimentu where Kod=?"), {sortiment}))
        return said(QStringLiteral("Sortiment %1 není v ceníku.").arg(sortiment));

    const qint64 sklad = number(r.expeditionWarehouse);
    // A nonzero warehouse must be the centre's own; when the centre has none (0), any nonzero
    // value is refused with its own message.
    if (sklad != 0 && sklad != context.expeditionWarehouse)
        return said(context.expeditionWarehouse == 0
                        ? QStringLiteral("Expediční sklad %1 (sloupec 26): středisko nemá expediční sklad.").arg(sklad)
                        : QStringLiteral("Expediční sklad %1 (sloupec 26) není expediční sklad střediska (%2).")
                              .arg(sklad)
                              .arg(context.expeditionWarehouse));
    // A place: its locality in the section, of the type the record needs
    // (any type in an expedition-warehouse centre), and its stand.
    const auto placeProblem = [&](const WorkingColumn& locality, const WorkingColumn& stand, int wanted, const QString& what) -> QString {
        const qint64 id = number(locality);
        // Locality 0 means none; only the stand is then checked.
        if (id != 0) {
            const QVariant type =
                stock.scalar(QStringLiteral("select Lokalita from Lokalita where ID_Podnik=? and ID_Zavod=? and "
                                            "ID_Stredisko=? and ID_Usek=? and ID_Lokalita=?"),
                             context.section + QVariantList{id});
            if (type.isNull())
                return said(QStringLiteral("%1 %2 v úseku není.").arg(what).arg(id));
            // The type is enforced only without an expedition warehouse and when a type is wanted;
            // the locality-type helpers return 0 when any type will do.
            if (context.expeditionWarehouse == 0 && wanted != 0 && type.toLongLong() != wanted)
                return said(QStringLiteral("%1 %2 je typu %3, tento záznam potřebuje typ %4.")
                                .arg(what)
                                .arg(id)
                                .arg(type.toLongLong())
                                .arg(wanted));
        }
        const qint64 etaz = number(stand);
        // Stand 0 means none; the message names the stand column by its working name.
        if (etaz != 0 && !listed(stock, QStringLiteral("select 1 from LhpEtaz where IdEtaz=?"), {etaz}))
            return said(QStringLiteral("Porost %1 (sloupec %2) není v datech LHP.").arg(etaz).arg(stand.name));
        return {};
    };
    QString wrong = placeProblem(r.localityId, r.standId,
                                 sourceLocalityType(value(r.movementKind), value(r.subPerformance)),
                                 QStringLiteral("Lokalita"));
    // The target place is checked only for skidding, and only once the source place passes.
    if (wrong.isEmpty() && pohyb == int(MovementKind::Skidding))
        wrong = placeProblem(r.targetLocalityId, r.targetStandId, targetLocalityType(value(r.subPerformance)),
                             QStringLiteral("Cílová lokalita"));
    return wrong;
}

QString productionDocumentProblem(Database& codeLists, Database& stock, const QVariantList& storedKey)
{
    const ProductionHeaderColumns& h = productionHeader();
    QStringList headerNames;
    for (const WorkingColumn& c : productionHeaderColumns())
        headerNames.append(c.name);
    // If the header table has no row, the header checks are skipped and the context stays
    // default-constructed.
    Statement header = codeLists.prepare(selectColumns(kProductionHeader, headerNames));
    ProductionRecordContext context;
    if (header.step()) {
        const QString where = QStringLiteral("Hlavička dokladu");
        for (int i = 0; i < headerNames.size(); ++i)
            if (!fitsKind(header.value(i), productionHeaderColumns()[i].kind))
                return wrongKindMessage(where, productionHeaderColumns()[i], header.value(i));
        // A value is found by its column's position in headerNames.
        const auto at = [&](const WorkingColumn& column) { return header.value(int(headerNames.indexOf(column.name))); };
        const qint64 rok = at(h.year).toLongLong();
        if (rok != 0 && (rok < 1900 || rok > 2100))
            return QStringLiteral("Rok %1 není platný rok (1900 až 2100).").arg(rok);
        const qint64 mesic = at(h.month).toLongLong();
        if (mesic < 0 || mesic > 12)
            return QStringLiteral("Měsíc %1 není platný měsíc (1 až 12).").arg(mesic);
        if (at(h.batch).toLongLong() < 0)
            return QStringLiteral("Dávka nesmí být záporná.");
        // Null means missing; 0 passes here, but the document number must then be at least 1.
        for (const WorkingColumn* key : {&h.plant, &h.centre, &h.section, &h.document, &h.enterpriseId})
            if (at(*key).isNull())
                return QStringLiteral("Hlavička dokladu: chybí %1.").arg(key->caption);
        if (at(h.document).toLongLong() < 1)
            return QStringLiteral("Číslo dokladu musí být kladné.");
        // The section goes in as enterprise ID, plant, centre and section, the key order the
        // Lokalita lookup binds before the locality.
        context = productionRecordContext(stock, {at(h.enterpriseId), at(h.plant), at(h.centre), at(h.section)},
                                          at(h.correction).toLongLong());
    }

    // Between a correction and the document it was made from (in either
    // direction: the replacement is written over the correction) the m3
    // differ by their sign.
    const bool signless =
        context.correction
        || (!storedKey.isEmpty()
            && stock.scalar(QStringLiteral("select Oprava from VyrobniList where ID_Podnik=? and ID_Zavod=? and "
                                           "ID_Stredisko=? and ID_Usek=? and ID_Doklad=?"),
                            storedKey)
                       .toLongLong()
                   != 0);
    // Stays empty for a new document, so no record is kept.
    QSet<QString> stored;
    if (!storedKey.isEmpty()) {
        Statement st = stock.prepare(QString::fromLatin1(kStoredImprint));
        st.bindAll(storedKey);
        while (st.step()) {
            QVariantList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values.append(st.value(i));
            // Stored imprints use the same signless flag as the working ones, so a correction
            // matches across signs.
            stored.insert(imprint(values, signless));
        }
    }

    QStringList recordNames;
    for (const WorkingColumn& c : productionRecordColumns())
        recordNames.append(c.name);
    Statement records =
        codeLists.prepare(selectColumns(kProductionRecords, recordNames, QStringLiteral(" order by rowid")));
    const ProductionRecordColumns& r = productionRecord();
    // Position of the record-number column in the select, used to name each record.
    const int zaznam = int(recordNames.indexOf(r.number.name));
    // The texts a record keeps as given (the description, the stand's
    // designation); the names of places and ways are the code lists'.
    const QSet<QString> ownTexts = {r.description.name, r.subCompartment.name, r.storey.name, r.stand.name};
    const QList<const WorkingColumn*> imprinted = imprintColumns();
    // Record numbers seen so far; a repeat stops the save.
    QSet<qint64> numbers;
    int row = 0;
    while (records.step()) {
        ++row;
        const QVariant number = records.value(zaznam);
        // A record is named by its number when that is a usable integer, else by its ordinal among
        // the rows.
        const QString where = fitsKind(number, K::Integer) && !number.isNull()
                                  ? QStringLiteral("Záznam %1").arg(number.toLongLong())
                                  : QStringLiteral("Řádek %1 záznamů").arg(row);
        QVariantMap record;
        for (int i = 0; i < recordNames.size(); ++i) {
            if (!fitsKind(records.value(i), productionRecordColumns()[i].kind))
                return wrongKindMessage(where, productionRecordColumns()[i], records.value(i));
            // Only the free texts are checked for control characters.
            if (ownTexts.contains(recordNames[i]) && hasControlCharacter(records.value(i).toString()))
                return controlCharacterMessage(where, productionRecordColumns()[i]);
            record.insert(recordNames[i], records.value(i));
        }
        // Checked after the kinds, so a number of the wrong kind is reported as a wrong kind
        // first.
        if (number.isNull())
            return QStringLiteral("%1: chybí číslo záznamu (sloupec 34).").arg(where);
        if (numbers.contains(number.toLongLong()))
            return QStringLiteral("Číslo záznamu %1 je v dokladu dvakrát; doklad se nezapsal.").arg(number.toLongLong());
        numbers.insert(number.toLongLong());
        QVariantList values;
        for (const WorkingColumn* column : imprinted)
            values.append(record.value(column->name));
        // A stored record keeps its codes, not the want of an assortment,
        // which its replacement must mend.
        if (stored.contains(imprint(values, signless)) && record.value(r.assortment.name).toLongLong() > 0)
            continue;
        // Reached by every record with no stored match, and by a matched one whose assortment is 0
        // or empty, which the check then refuses.
        const QString problem = productionRecordProblem(codeLists, stock, context, record, where);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString productionDocumentText(Database& codeLists, const QStringList& headerColumns, const QStringList& recordColumns)
{
    // A shown name that is not in all gives no caption.
    const auto captions = [](const QList<WorkingColumn>& all, const QStringList& shown) {
        QStringList texts;
        for (const QString& name : shown)
            if (const WorkingColumn* c = workingColumn(all, name))
                texts.append(c->caption);
        return texts;
    };
    // Records are listed by record number, then by rowid for equal numbers, unlike the plain rowid
    // order the checks read them in.
    return documentText(QStringLiteral("511\tVýrobní doklad"), captions(productionHeaderColumns(), headerColumns),
                        workingRowTexts(codeLists, kProductionHeader, headerColumns),
                        captions(productionRecordColumns(), recordColumns), recordColumns,
                        workingRowTexts(codeLists, kProductionRecords, recordColumns,
                                        QStringLiteral(" order by \"%1\", rowid").arg(productionRecord().number.name)));
}

} // namespace kmenak
