#include "documents/production.h"

#include "data/sqlite.h"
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
const char* const kImprintColumns[] = {"33", "51", "52", "57", "ZpusobProvedeni", "71", "ID_Lokalita", "ID_Etaz",
                                       "ID_Lokalita_Cil", "ID_Etaz_Cil", "26", "61", "62", "63"};
const char* const kStoredImprint =
    "select DruhPohybu, Vykon, (Podvykon % 10000) / 100, Drevina, ZpusobProvedeni, Sortiment, ID_Lokalita, ID_Etaz, "
    "ID_Lokalita_Cil, ID_Etaz_Cil, IdSklad, Plocha, Mnozstvi, MnozstviPrm from Vykon where ID_Podnik=? and ID_Zavod=? "
    "and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?";

constexpr int kImprintM3 = 12;

QString imprint(const QVariantList& values, bool signless)
{
    QStringList texts;
    for (int i = 0; i < values.size(); ++i) {
        const double v = values[i].toDouble();
        texts.append(QString::number(i == kImprintM3 && signless ? std::abs(v) : v, 'g', 17));
    }
    return texts.join(QLatin1Char('|'));
}

} // namespace

const QList<WorkingColumn>& productionHeaderColumns()
{
    static const QList<WorkingColumn> columns = {
        {QStringLiteral("12"), QStringLiteral("Rok")},
        {QStringLiteral("13"), QStringLiteral("Měsíc")},
        {QStringLiteral("00"), QStringLiteral("Podnik")},
        {QStringLiteral("14"), QStringLiteral("Závod")},
        {QStringLiteral("15"), QStringLiteral("Středisko")},
        {QStringLiteral("17"), QStringLiteral("Úsek")},
        {QStringLiteral("18"), QStringLiteral("Doklad")},
        {QStringLiteral("10"), QStringLiteral("Dávka")},
        {QStringLiteral("22"), QStringLiteral("Druh správy")},
        {QStringLiteral("23"), QStringLiteral("LHC")},
        {QStringLiteral("Oprava"), QStringLiteral("Oprava"), K::Integer, 0, true},
        {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Podnik"), K::Integer, 0, true},
    };
    return columns;
}

const QList<WorkingColumn>& productionRecordColumns()
{
    static const QList<WorkingColumn> columns = {
        {QStringLiteral("98"), QStringLiteral("Popis  "), K::Text, 80},
        {QStringLiteral("34"), QStringLiteral("Záznam ")},
        {QStringLiteral("33"), QStringLiteral("Druh pohybu ")},
        {QStringLiteral("51"), QStringLiteral("Výkon ")},
        {QStringLiteral("52"), QStringLiteral("Podvýkon ")},
        {QStringLiteral("72"), QStringLiteral("Manipulace")},
        {QStringLiteral("53"), QStringLiteral("Prostředek ")},
        {QStringLiteral("40"), QStringLiteral("Oddělení ")},
        {QStringLiteral("41"), QStringLiteral("Dílec "), K::Text, 3},
        {QStringLiteral("43"), QStringLiteral("Etáž "), K::Text, 3},
        {QStringLiteral("26"), QStringLiteral("Exp. sklad")},
        {QStringLiteral("54"), QStringLiteral("Lokalita"), K::Text, 3},
        {QStringLiteral("55"), QStringLiteral("Cílová lok."), K::Text, 3},
        {QStringLiteral("57"), QStringLiteral("Dřevina ")},
        {QStringLiteral("59"), QStringLiteral("Způsob provedení "), K::Text, 14},
        {QStringLiteral("61"), QStringLiteral("Plocha"), K::Float},
        {QStringLiteral("62"), QStringLiteral("Množství m3"), K::Float},
        {QStringLiteral("63"), QStringLiteral("Množství prm"), K::Float},
        {QStringLiteral("71"), QStringLiteral("Sortiment ")},
        {QStringLiteral("ZpusobProvedeni"), QStringLiteral("ZpusobProvedeni"), K::Integer, 0, true},
        {QStringLiteral("Podvykon"), QStringLiteral("Podvykon"), K::Integer, 0, true},
        {QStringLiteral("ID_Lokalita"), QStringLiteral("ID_Lokalita"), K::Integer, 0, true},
        {QStringLiteral("ID_Etaz"), QStringLiteral("ID_Etaz"), K::Integer, 0, true},
        {QStringLiteral("ID_Lokalita_Cil"), QStringLiteral("ID_Lokalita_Cil"), K::Integer, 0, true},
        {QStringLiteral("ID_Etaz_Cil"), QStringLiteral("ID_Etaz_Cil"), K::Integer, 0, true},
        {QStringLiteral("Porost"), QStringLiteral("Porost"), K::Text, 3, true},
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
    ProductionRecordContext context{section, 0, oprava != 0};
    if (section.size() == 4)
        context.expeditionWarehouse = centreExpeditionWarehouse(stock, section.mid(0, 3));
    return context;
}

QString productionRecordProblem(Database& codeLists, Database& stock, const ProductionRecordContext& context,
                                const QVariantMap& record, const QString& where)
{
    const auto said = [&where](const QString& text) { return where.isEmpty() ? text : where + QStringLiteral(": ") + text; };
    const auto value = [&record](const char* column) { return record.value(QLatin1String(column)); };
    const auto number = [&](const char* column) { return value(column).toLongLong(); };
    const QList<WorkingColumn>& columns = productionRecordColumns();
    for (const WorkingColumn& c : columns)
        if (!fitsKind(record.value(c.name), c.kind))
            return wrongKindMessage(where.isEmpty() ? QStringLiteral("Záznam") : where, c, record.value(c.name));

    struct Bound {
        const char* column;
        double minimum, maximum;
        const char* negative;
    };
    const Bound bounds[] = {
        {"61", 0, kMaxArea, "Plocha nesmí být záporná."},
        {"62", context.correction ? -kMaxQuantity : 0, kMaxQuantity, "Množství nesmí být záporné."},
        {"63", 0, kMaxQuantity, "Množství nesmí být záporné."},
    };
    for (const Bound& b : bounds) {
        const QVariant v = value(b.column);
        if (withinColumnBounds(v, b.minimum, b.maximum))
            continue;
        if (v.toDouble() < 0 && v.toDouble() >= -kMaxQuantity && b.minimum == 0)
            return said(QString::fromUtf8(b.negative));
        return outOfBoundsMessage(where,
                                  *workingColumn(columns, QLatin1String(b.column)), v, b.minimum, b.maximum);
    }

    const qint64 sortiment = number("71");
    if (sortiment <= 0)
        return said(QStringLiteral("chybí sortiment (sloupec 71)."));
    const qint64 pohyb = number("33");
    const qint64 vykon = number("51");
    const qint64 podvykon = number("52");
    const bool codes = pohyb >= 0 && pohyb < 100 && vykon >= 0 && vykon < 100000 && podvykon >= 0 && podvykon < 100;
    if (!codes
        || !listed(codeLists, QStringLiteral("select 1 from C_Podvykon where ID_Podvykon=?"),
                   {composeSubPerformance({int(vykon), int(podvykon), int(pohyb)})}))
        return said(QStringLiteral("Kombinace druhu pohybu %1, výkonu %2 a podvýkonu %3 není v číselníku.")
                        .arg(pohyb)
                        .arg(vykon)
                        .arg(podvykon));
    const qint64 drevina = number("57");
    if (drevina != 0 && !listed(codeLists, QStringLiteral("select 1 from C_Drevina where NKOD=?"), {drevina}))
        return said(QStringLiteral("Dřevina %1 není v číselníku.").arg(drevina));
    const qint64 zpusob = number("ZpusobProvedeni");
    if (zpusob != 0 && !listed(codeLists, QStringLiteral("select 1 from C_ZpusobProvedeni where ID_ZP=?"), {zpusob}))
        return said(QStringLiteral("Způsob provedení %1 není v číselníku.").arg(zpusob));
    if (!listed(stock, QStringLiteral("select 1 from CenikSortimentu where Kod=?"), {sortiment}))
        return said(QStringLiteral("Sortiment %1 není v ceníku.").arg(sortiment));

    const qint64 sklad = number("26");
    if (sklad != 0 && sklad != context.expeditionWarehouse)
        return said(context.expeditionWarehouse == 0
                        ? QStringLiteral("Expediční sklad %1 (sloupec 26): středisko nemá expediční sklad.").arg(sklad)
                        : QStringLiteral("Expediční sklad %1 (sloupec 26) není expediční sklad střediska (%2).")
                              .arg(sklad)
                              .arg(context.expeditionWarehouse));
    // A place: its locality in the section, of the type the record needs
    // (any type in an expedition-warehouse centre), and its stand.
    const auto placeProblem = [&](const char* locality, const char* stand, int wanted, const QString& what) -> QString {
        const qint64 id = number(locality);
        if (id != 0) {
            const QVariant type =
                stock.scalar(QStringLiteral("select Lokalita from Lokalita where ID_Podnik=? and ID_Zavod=? and "
                                            "ID_Stredisko=? and ID_Usek=? and ID_Lokalita=?"),
                             context.section + QVariantList{id});
            if (type.isNull())
                return said(QStringLiteral("%1 %2 v úseku není.").arg(what).arg(id));
            if (context.expeditionWarehouse == 0 && wanted != 0 && type.toLongLong() != wanted)
                return said(QStringLiteral("%1 %2 je typu %3, tento záznam potřebuje typ %4.")
                                .arg(what)
                                .arg(id)
                                .arg(type.toLongLong())
                                .arg(wanted));
        }
        const qint64 etaz = number(stand);
        if (etaz != 0 && !listed(stock, QStringLiteral("select 1 from LhpEtaz where IdEtaz=?"), {etaz}))
            return said(QStringLiteral("Porost %1 (sloupec %2) není v datech LHP.").arg(etaz).arg(QLatin1String(stand)));
        return {};
    };
    QString wrong = placeProblem("ID_Lokalita", "ID_Etaz", sourceLocalityType(value("33"), value("52")),
                                 QStringLiteral("Lokalita"));
    if (wrong.isEmpty() && pohyb == int(MovementKind::Skidding))
        wrong = placeProblem("ID_Lokalita_Cil", "ID_Etaz_Cil", targetLocalityType(value("52")),
                             QStringLiteral("Cílová lokalita"));
    return wrong;
}

QString productionDocumentProblem(Database& codeLists, Database& stock, const QVariantList& storedKey)
{
    QStringList headerNames;
    for (const WorkingColumn& c : productionHeaderColumns())
        headerNames.append(c.name);
    Statement header = codeLists.prepare(selectColumns(kProductionHeader, headerNames));
    ProductionRecordContext context;
    if (header.step()) {
        const QString where = QStringLiteral("Hlavička dokladu");
        for (int i = 0; i < headerNames.size(); ++i)
            if (!fitsKind(header.value(i), productionHeaderColumns()[i].kind))
                return wrongKindMessage(where, productionHeaderColumns()[i], header.value(i));
        const qint64 rok = header.value(0).toLongLong();
        if (rok != 0 && (rok < 1900 || rok > 2100))
            return QStringLiteral("Rok %1 není platný rok (1900 až 2100).").arg(rok);
        const qint64 mesic = header.value(1).toLongLong();
        if (mesic < 0 || mesic > 12)
            return QStringLiteral("Měsíc %1 není platný měsíc (1 až 12).").arg(mesic);
        if (header.value(7).toLongLong() < 0)
            return QStringLiteral("Dávka nesmí být záporná.");
        for (const char* key : {"14", "15", "17", "18", "ID_Podnik"}) {
            const int i = int(headerNames.indexOf(QLatin1String(key)));
            if (header.value(i).isNull())
                return QStringLiteral("Hlavička dokladu: chybí %1.")
                    .arg(productionHeaderColumns()[i].caption);
        }
        if (header.value(6).toLongLong() < 1)
            return QStringLiteral("Číslo dokladu musí být kladné.");
        const auto at = [&](const char* name) { return header.value(int(headerNames.indexOf(QLatin1String(name)))); };
        context = productionRecordContext(stock, {at("ID_Podnik"), at("14"), at("15"), at("17")},
                                          at("Oprava").toLongLong());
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
    QSet<QString> stored;
    if (!storedKey.isEmpty()) {
        Statement st = stock.prepare(QString::fromLatin1(kStoredImprint));
        st.bindAll(storedKey);
        while (st.step()) {
            QVariantList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values.append(st.value(i));
            stored.insert(imprint(values, signless));
        }
    }

    QStringList recordNames;
    for (const WorkingColumn& c : productionRecordColumns())
        recordNames.append(c.name);
    Statement records = codeLists.prepare(selectColumns(kProductionRecords, recordNames));
    const int zaznam = int(recordNames.indexOf(QStringLiteral("34")));
    // The texts a record keeps as given (the description, the stand's
    // designation); the names of places and ways are the code lists'.
    static const QSet<QString> ownTexts = {QStringLiteral("98"), QStringLiteral("41"), QStringLiteral("43"),
                                           QStringLiteral("Porost")};
    QSet<qint64> numbers;
    int row = 0;
    while (records.step()) {
        ++row;
        const QVariant number = records.value(zaznam);
        const QString where = fitsKind(number, K::Integer) && !number.isNull()
                                  ? QStringLiteral("Záznam %1").arg(number.toLongLong())
                                  : QStringLiteral("Řádek %1 záznamů").arg(row);
        QVariantMap record;
        for (int i = 0; i < recordNames.size(); ++i) {
            if (!fitsKind(records.value(i), productionRecordColumns()[i].kind))
                return wrongKindMessage(where, productionRecordColumns()[i], records.value(i));
            if (ownTexts.contains(recordNames[i]) && hasControlCharacter(records.value(i).toString()))
                return controlCharacterMessage(where, productionRecordColumns()[i]);
            record.insert(recordNames[i], records.value(i));
        }
        if (number.isNull())
            return QStringLiteral("%1: chybí číslo záznamu (sloupec 34).").arg(where);
        if (numbers.contains(number.toLongLong()))
            return QStringLiteral("Číslo záznamu %1 je v dokladu dvakrát; doklad se nezapsal.").arg(number.toLongLong());
        numbers.insert(number.toLongLong());
        QVariantList values;
        for (const char* column : kImprintColumns)
            values.append(record.value(QLatin1String(column)));
        // A stored record keeps its codes, not the want of an assortment,
        // which its replacement must mend.
        if (stored.contains(imprint(values, signless)) && record.value(QStringLiteral("71")).toLongLong() > 0)
            continue;
        const QString problem = productionRecordProblem(codeLists, stock, context, record, where);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

QString productionDocumentText(Database& codeLists, const QStringList& headerColumns, const QStringList& recordColumns)
{
    const auto captions = [](const QList<WorkingColumn>& all, const QStringList& shown) {
        QStringList texts;
        for (const QString& name : shown)
            if (const WorkingColumn* c = workingColumn(all, name))
                texts.append(c->caption);
        return texts;
    };
    return documentText(QStringLiteral("511\tVýrobní doklad"), captions(productionHeaderColumns(), headerColumns),
                        workingRowTexts(codeLists, kProductionHeader, headerColumns),
                        captions(productionRecordColumns(), recordColumns), recordColumns,
                        workingRowTexts(codeLists, kProductionRecords, recordColumns,
                                        QStringLiteral(" order by \"34\", rowid")));
}

} // namespace kmenak
