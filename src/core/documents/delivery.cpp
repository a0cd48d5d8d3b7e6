/*
 * Validates the delivery note held in the working tables before it is saved, defines its header
 * and line column sets, and renders its text copy. deliveryNoteProblem reads the header row and
 * the lines and compares each with an imprint of the stored note named by storedKey. A header
 * whose kind, performance, supplier and customer equal the stored ones skips the parties checks. A
 * line equal to a stored line skips lineProblem, with m3 compared up to its sign on corrections.
 * Every other line goes through lineProblem, which deliveryLineProblem also offers for one line,
 * and checking stops at the first problem.
 */
#include "documents/delivery.h"

#include "data/database.h"
#include "domain/codes.h"
#include "domain/quantities.h"
#include "master/hierarchy.h"

#include <QSet>

#include <cmath>

namespace kmenak {

namespace {

using K = WorkingColumn::Kind;

// Keeps the list's order, so index i of the result pairs with columns[i] in the line loop of
// deliveryNoteProblem.
QStringList names(const QList<WorkingColumn>& columns)
{
    QStringList list;
    for (const WorkingColumn& c : columns)
        list.append(c.name);
    return list;
}

// Appended to both stored-note queries, so storedKey must bind its five values in this order:
// enterprise, plant, centre, section, document.
const QString kKeyWhere =
    QStringLiteral(" where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?");

// Values as one text, an empty value as 0.
QString imprint(const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values)
        texts.append(QString::number(v.toDouble(), 'g', 17));
    return texts.join(QLatin1Char('|'));
}

// The acceptance marks its lines: an issue of wood 6, a receipt 7, both with the
// acceptance's identifier. Checked on every line, kept or not.
QString acceptanceMarkProblem(const QVariantMap& line, const QString& where)
{
    // Without a where the message carries no prefix.
    const QString prefix = where.isEmpty() ? QString() : where + QStringLiteral(": ");
    const QVariant pohyb = line.value(deliveryLine().acceptanceMovement.name);
    // A null or 0 mark means the line has no acceptance mark; any other value must be 6 or 7.
    if (!pohyb.isNull() && pohyb.toLongLong() != 0 && pohyb.toLongLong() != 6 && pohyb.toLongLong() != 7)
        return prefix + QStringLiteral("elektronická přejímka (sloupec Pohyb) může být jen 6 nebo 7, ne %1.")
                            .arg(pohyb.toLongLong());
    // A missing or zero identifier passes; only a negative one is refused.
    if (line.value(deliveryLine().acceptanceId.name).toLongLong() < 0)
        return prefix + QStringLiteral("identifikátor elektronické přejímky musí být kladný.");
    return {};
}

QStringList captions(const QList<WorkingColumn>& all, const QStringList& shown)
{
    // A shown name that is not in all gives no caption, so the result can be shorter than shown.
    QStringList texts;
    for (const QString& name : shown)
        if (const WorkingColumn* c = workingColumn(all, name))
            texts.append(c->caption);
    return texts;
}

} // namespace

// The kind's own performance comes first: haulage allows two performances, sale and purchase one
// each, and any other kind gets an empty list, which deliveryNoteProblem reports as a kind that
// belongs to no note.
QList<qint64> notePerformances(qint64 kind)
{
    switch (kind) {
    case qint64(NoteKind::Haulage):
        return {qint64(Performance::HaulageOwn), qint64(Performance::HaulageContracted)};
    case qint64(NoteKind::Sale):
        return {qint64(Performance::Sale)};
    case qint64(NoteKind::Purchase):
        return {qint64(Performance::SaleOfPurchased)};
    default:
        return {};
    }
}

const DeliveryHeaderColumns& deliveryHeader()
{
    // Built once on the first call and shared by every caller; its column names are the keys of
    // the working tables and of the value maps the checks read.
    static const DeliveryHeaderColumns columns;
    return columns;
}

const DeliveryLineColumns& deliveryLine()
{
    static const DeliveryLineColumns columns;
    return columns;
}

const QList<WorkingColumn>& deliveryHeaderColumns()
{
    const DeliveryHeaderColumns& h = deliveryHeader();
    // This order fixes the header working table's columns and the order in which the kind checks
    // report them; correction, invoiceId, withVat and enterpriseId appear in no grid of
    // deliveryHeaderGrids.
    static const QList<WorkingColumn> columns = {
        h.year,     h.month,       h.enterprise,    h.plant,          h.centre,          h.section,
        h.supplier, h.document,    h.batch,         h.movementKind,   h.performance,     h.customerPlant,
        h.customerCentre, h.customerSection, h.customer, h.correction, h.invoiceId,      h.withVat,
        h.enterpriseId,
    };
    return columns;
}

const QList<WorkingColumn>& deliveryLineColumns()
{
    const DeliveryLineColumns& l = deliveryLine();
    // The line table's column order; the validation loop pairs lineNames[i] with this list's kind
    // at i, so both must come from this one list.
    static const QList<WorkingColumn> columns = {l.moisture,   l.assortment,         l.m3,     l.prm,
                                                 l.pricePerM3, l.price,              l.acceptanceMovement,
                                                 l.lineId,     l.moistureId,         l.acceptanceId};
    return columns;
}

const QList<QStringList>& deliveryHeaderGrids()
{
    const DeliveryHeaderColumns& h = deliveryHeader();
    // The period and enterprise, then the supplying side with document, batch, kind and
    // performance, then the customer side.
    static const QList<QStringList> grids = {
        {h.year.name, h.month.name, h.enterprise.name},
        {h.plant.name, h.centre.name, h.section.name, h.supplier.name, h.document.name, h.batch.name,
         h.movementKind.name, h.performance.name},
        {h.customerPlant.name, h.customerCentre.name, h.customerSection.name, h.customer.name},
    };
    return grids;
}

void createDeliveryWorkingTables(Database& codeLists)
{
    // Both tables live in codeLists, the database that the checks and deliveryNoteText read the
    // working note from.
    createWorkingTable(codeLists, kDeliveryHeader, deliveryHeaderColumns());
    createWorkingTable(codeLists, kDeliveryLines, deliveryLineColumns());
}

namespace {

// The assortments of the price list and the moisture classes lines name,
// each looked up once however many lines of a note name it.
class LineCodes {
public:
    // Assortments are looked up in stock and moistures in codeLists; the referenced databases must
    // outlive the object.
    LineCodes(Database& codeLists, Database& stock) : codeLists_(codeLists), stock_(stock) {}

    bool assortment(qint64 kod)
    {
        return known(assortments_, stock_, QStringLiteral("select 1 from CenikSortimentu where Kod=?"), kod);
    }
    bool moisture(qint64 id)
    {
        return known(moistures_, codeLists_, QStringLiteral("select 1 from C_Vlhkost where ID_Vlhkost=?"), id);
    }

private:
    // Both found and missing codes are cached, so a note with many lines naming one unknown
    // assortment queries only once.
    static bool known(QHash<qint64, bool>& seen, Database& db, const QString& sql, qint64 code)
    {
        const auto it = seen.constFind(code);
        if (it != seen.constEnd())
            return *it;
        return seen[code] = listed(db, sql, {code});
    }
    Database& codeLists_;
    Database& stock_;
    QHash<qint64, bool> assortments_, moistures_;
};

QString lineProblem(LineCodes& codes, const QVariantMap& line, bool correction, const QString& where);

} // namespace

QString deliveryNoteProblem(Database& codeLists, Database& stock, const QVariantList& storedKey)
{
    QList<QVariantMap> lines;
    // Lines are read in rowid order, which gives the ordinal used in messages such as "Řádek 3
    // (pořadí)".
    Statement st = codeLists.prepare(QStringLiteral("select * from ") + kDeliveryLines + QStringLiteral(" order by rowid"));
    while (st.step()) {
        QVariantMap line;
        for (int c = 0; c < st.columnCount(); ++c)
            line.insert(st.columnName(c), st.value(c));
        lines.append(line);
    }
    // The overload below expects the header's keys in capitals.
    return deliveryNoteProblem(codeLists, stock, storedKey, workingRow(codeLists, kDeliveryHeader), lines);
}

QString deliveryNoteProblem(Database& codeLists, Database& stock, const QVariantList& storedKey,
                            const QVariantMap& header, const QList<QVariantMap>& lines)
{
    // What the stored note holds: its kind, performance, supplier and
    // customer, and its lines' assortment, moisture, quantities and price.
    QString storedHeader;
    // Set when the stored note is itself a correction, which widens the sign-insensitive line
    // match.
    bool storedCorrection = false;
    QSet<QString> storedLines;
    // For a new note storedKey is empty: storedHeader stays empty, which no four-value imprint
    // equals, so the parties checks always run and no line is kept.
    if (!storedKey.isEmpty()) {
        // For a purchase (movement kind 10) the stored supplier is ID_ExterniSklad, otherwise
        // Dodavatel_ID_Sklad, matching what the working supplier column holds for each kind.
        Statement st = stock.prepare(QStringLiteral(
            "select DruhPohybu, Vykon, case when DruhPohybu=10 then ID_ExterniSklad else Dodavatel_ID_Sklad end, "
            "Odberatel_ID_Sklad, Oprava from DodaciList") + kKeyWhere);
        st.bindAll(storedKey);
        if (st.step()) {
            // Same order as the working imprint at the parties check: kind, performance, supplier,
            // customer.
            storedHeader = imprint({st.value(0), st.value(1), st.value(2), st.value(3)});
            storedCorrection = st.value(4).toLongLong() != 0;
        }
        Statement ls = stock.prepare(
            QStringLiteral("select Sortiment, Vlhkost, Mnozstvi, MnozstviPrm, CenaF from Dodavka") + kKeyWhere);
        ls.bindAll(storedKey);
        while (ls.step())
            storedLines.insert(imprint({ls.value(0), ls.value(1), ls.value(2), ls.value(3), ls.value(4)}));
    }
    const QList<WorkingColumn>& hc = deliveryHeaderColumns();
    bool correction = false;
    // An empty header skips every header check and leaves correction false, so only the lines are
    // checked.
    if (!header.isEmpty()) {
        const DeliveryHeaderColumns& h = deliveryHeader();
        // The header map is keyed by names in capitals, so each column name is upper-cased before
        // the lookup.
        const auto v = [&](const WorkingColumn& column) { return header.value(column.name.toUpper()); };
        const QString where = QStringLiteral("Hlavička dodacího listu");
        // Kinds are checked first so that the toLongLong calls below never read text.
        for (const WorkingColumn& column : hc)
            if (!fitsKind(v(column), column.kind))
                return wrongKindMessage(where, column, v(column));
        const qint64 rok = v(h.year).toLongLong();
        // 0 (an empty value also converts to 0) passes as an unset year; any other year must lie
        // in 1900..2100.
        if (rok != 0 && (rok < 1900 || rok > 2100))
            return QStringLiteral("Rok %1 není platný rok (1900 až 2100).").arg(rok);
        const qint64 mesic = v(h.month).toLongLong();
        // Month 0 passes as unset; any other month must lie in 1..12.
        if (mesic < 0 || mesic > 12)
            return QStringLiteral("Měsíc %1 není platný měsíc (1 až 12).").arg(mesic);
        if (v(h.batch).toLongLong() < 0)
            return QStringLiteral("Dávka nesmí být záporná.");
        // Null means missing; 0 passes this loop, but the document number is then required to be
        // at least 1.
        for (const WorkingColumn* key : {&h.plant, &h.centre, &h.section, &h.document, &h.enterpriseId})
            if (v(*key).isNull())
                return QStringLiteral("%1: chybí %2.").arg(where, key->caption);
        if (v(h.document).toLongLong() < 1)
            return QStringLiteral("Číslo dodacího listu musí být kladné.");
        correction = v(h.correction).toLongLong() != 0;
        // The parties and the kind, unless the stored note has them so.
        const auto partiesProblem = [&]() -> QString {
            // Runs only when the four parties values differ from the stored note's, so an
            // unchanged kind, performance, supplier and customer are kept even if they would now
            // fail.
            const qint64 kind = v(h.movementKind).toLongLong();
            const QList<qint64> performances = notePerformances(kind);
            if (performances.isEmpty())
                return QStringLiteral("Druh pohybu %1 (sloupec 20) nepatří žádnému dodacímu listu; odvoz je 3, prodej 11, nákup 10.")
                    .arg(kind);
            // For kind 3 any performance other than the two haulage ones is refused, and the
            // message lists both as "A nebo B".
            if (!performances.contains(v(h.performance).toLongLong()))
                return QStringLiteral("Výkon %1 (sloupec 36) nepatří k druhu pohybu %2; patří k němu výkon %3.")
                    .arg(v(h.performance).toLongLong())
                    .arg(kind)
                    .arg(performances.size() == 1 ? QString::number(performances[0])
                                                  : QStringLiteral("%1 nebo %2").arg(performances[0]).arg(performances[1]));
            const qint64 dodavatel = v(h.supplier).toLongLong();
            // Supplier 0 is accepted for haulage and sale; a purchase's supplier is checked
            // separately below.
            if (kind != qint64(NoteKind::Purchase) && dodavatel != 0) {
                const qint64 es = centreExpeditionWarehouse(stock, {v(h.enterpriseId), v(h.plant), v(h.centre)});
                // With an expedition warehouse (es > 0) the supplier must be that warehouse; with
                // none (es == 0) it must be a locality of the header's section. A negative es gets
                // neither check.
                if (es > 0 && dodavatel != es)
                    return QStringLiteral("Dodávající %1 (sloupec 29) není expediční sklad střediska (%2).")
                        .arg(dodavatel)
                        .arg(es);
                if (es == 0
                    && !listed(stock,
                               QStringLiteral("select 1 from Lokalita where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and "
                                              "ID_Usek=? and ID_Lokalita=?"),
                               {v(h.enterpriseId), v(h.plant), v(h.centre), v(h.section), dodavatel}))
                    return QStringLiteral("Dodávající lokalita %1 (sloupec 29) v úseku není.").arg(dodavatel);
            }
            if (kind == qint64(NoteKind::Purchase)) {
                // A purchase needs a positive supplier that exists among the external localities.
                if (v(h.supplier).toLongLong() <= 0)
                    return QStringLiteral("Nákup nemá dodavatele: sloupec 29 (Sklad (lok.)) musí být lokalita externího "
                                          "dodavatele.");
                if (stock.scalar(QStringLiteral("select 1 from Lokalita_Ext where ID_Lokalita=?"), {v(h.supplier)}).isNull())
                    return QStringLiteral("Lokalita externího dodavatele %1 (sloupec 29) v databázi není.")
                        .arg(v(h.supplier).toLongLong());
            }
            const qint64 odberatel = v(h.customer).toLongLong();
            // Customer 0 means none and is not looked up.
            if (odberatel != 0
                && stock.scalar(QStringLiteral("select 1 from Sklady where ID_Sklad=?"), {odberatel}).isNull())
                return QStringLiteral("Odběratel %1 (sloupec 15) v databázi není.").arg(odberatel);
            return {};
        };
        // Example: kind 3, performance 5, supplier 12 and a null customer give "3|5|12|0"; if the
        // stored note gives the same text, the parties are not checked again.
        if (imprint({v(h.movementKind), v(h.performance), v(h.supplier), v(h.customer)}) != storedHeader) {
            const QString problem = partiesProblem();
            if (!problem.isEmpty())
                return problem;
        }
    }

    const QList<WorkingColumn>& lc = deliveryLineColumns();
    const QStringList lineNames = names(lc);
    const DeliveryLineColumns& l = deliveryLine();
    LineCodes codes(codeLists, stock);
    // Line numbers seen so far; a repeated number stops the save.
    QSet<qint64> numbers;
    int row = 0;
    for (const QVariantMap& given : lines) {
        ++row;
        const QVariant id = given.value(l.lineId.name);
        // The line is named by its own number when that is a usable integer, else by its ordinal,
        // e.g. "Řádek 2 (pořadí)" for the second line.
        const QString where = fitsKind(id, K::Integer) && !id.isNull() ? QStringLiteral("Řádek %1").arg(id.toLongLong())
                                                                       : QStringLiteral("Řádek %1 (pořadí)").arg(row);
        QVariantMap line;
        // Only the line columns are copied, each checked for kind; any other key in given is
        // dropped, so the imprint and lineProblem see just these.
        for (int i = 0; i < lineNames.size(); ++i) {
            if (!fitsKind(given.value(lineNames[i]), lc[i].kind))
                return wrongKindMessage(where, lc[i], given.value(lineNames[i]));
            line.insert(lineNames[i], given.value(lineNames[i]));
        }
        // Checked after the kinds, so a number of the wrong kind is reported as a wrong kind
        // first.
        if (id.isNull())
            return QStringLiteral("%1: chybí číslo řádku.").arg(where);
        if (numbers.contains(id.toLongLong()))
            return QStringLiteral("Číslo řádku %1 je v dodacím listu dvakrát; list se nezapsal.").arg(id.toLongLong());
        numbers.insert(id.toLongLong());
        // Checked here for every line because a kept line skips lineProblem, which would otherwise
        // check the mark.
        if (const QString wrong = acceptanceMarkProblem(line, where); !wrong.isEmpty())
            return wrong;
        // Between a correction and the note it was made from (in either
        // direction: the replacement is written over the correction) the m3
        // differ by their sign.
        const auto kept = [&](double m3) {
            // Uses moistureId (the Vlhkost ID column), not the moisture text, to line up with
            // Dodavka.Vlhkost; the order matches the stored query's select list.
            return storedLines.contains(imprint({line.value(l.assortment.name), line.value(l.moistureId.name), m3,
                                                 line.value(l.prm.name), line.value(l.pricePerM3.name)}));
        };
        const double m3 = line.value(l.m3.name).toDouble();
        // Example: stored m3 4.5 and a correction line with -4.5: kept(-4.5) misses and kept(4.5)
        // matches, so the line counts as unchanged and skips lineProblem.
        if (kept(m3) || ((correction || storedCorrection) && kept(-m3)))
            continue;
        const QString problem = lineProblem(codes, line, correction, where);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString deliveryLineProblem(Database& codeLists, Database& stock, const QVariantMap& line, bool correction,
                            const QString& where)
{
    // Each call gets a fresh cache, so a single line costs at most one lookup per code.
    LineCodes codes(codeLists, stock);
    return lineProblem(codes, line, correction, where);
}

namespace {

QString lineProblem(LineCodes& codes, const QVariantMap& line, bool correction, const QString& where)
{
    // Prefixes where when one is given, as "Řádek 2: ...".
    const auto said = [&where](const QString& text) { return where.isEmpty() ? text : where + QStringLiteral(": ") + text; };
    const DeliveryLineColumns& l = deliveryLine();
    const auto value = [&line](const WorkingColumn& column) { return line.value(column.name); };
    const QList<WorkingColumn>& columns = deliveryLineColumns();
    // Repeated here because deliveryLineProblem reaches this without the note loop's kind checks.
    for (const WorkingColumn& c : columns)
        if (!fitsKind(line.value(c.name), c.kind))
            return wrongKindMessage(where.isEmpty() ? QStringLiteral("Řádek") : where, c, line.value(c.name));

    const qint64 sortiment = value(l.assortment).toLongLong();
    // 0, a negative value or an empty value counts as no assortment.
    if (sortiment <= 0)
        return said(QStringLiteral("chybí sortiment (sloupec 54)."));
    if (!codes.assortment(sortiment))
        return said(QStringLiteral("Sortiment %1 není v ceníku.").arg(sortiment));
    const qint64 vlhkost = value(l.moistureId).toLongLong();
    // Moisture 0 or empty means none and is not looked up.
    if (vlhkost != 0 && !codes.moisture(vlhkost))
        return said(QStringLiteral("Vlhkost %1 není v číselníku.").arg(vlhkost));

    struct Bound {
        const WorkingColumn& column;
        double minimum, maximum;
    };
    // m3 may go down to -kMaxQuantity only on a correction; prm and price per m3 are never
    // negative. The total price column gets no bound here.
    const Bound bounds[] = {
        {l.m3, correction ? -kMaxQuantity : 0, kMaxQuantity},
        {l.prm, 0, kMaxQuantity},
        {l.pricePerM3, 0, kMaxPrice},
    };
    for (const Bound& b : bounds) {
        const QVariant v = value(b.column);
        if (withinColumnBounds(v, b.minimum, b.maximum))
            continue;
        // A negative value whose magnitude is within the maximum, on a column with a zero minimum,
        // gets the plain "not negative" message; every other failure gets outOfBoundsMessage.
        if (v.toDouble() < 0 && v.toDouble() >= -b.maximum && b.minimum == 0)
            return said(QStringLiteral("Množství ani cena nesmí být záporné."));
        return outOfBoundsMessage(where, b.column, v, b.minimum, b.maximum);
    }

    // The mark is checked last, so code and quantity problems are reported before it.
    return acceptanceMarkProblem(line, where);
}

} // namespace

QString deliveryNoteText(Database& codeLists, const QStringList& headerColumns, const QStringList& lineColumns)
{
    // Unknown column names get no caption, and lines come in rowid order, the same order the
    // checks read them in.
    return documentText(QStringLiteral("44\tDODACÍ A VÝKUPNÍ LÍSTEK"), captions(deliveryHeaderColumns(), headerColumns),
                        workingRowTexts(codeLists, kDeliveryHeader, headerColumns),
                        captions(deliveryLineColumns(), lineColumns), lineColumns,
                        workingRowTexts(codeLists, kDeliveryLines, lineColumns, QStringLiteral(" order by rowid")));
}

} // namespace kmenak
