#include "documents/delivery.h"

#include "data/sqlite.h"

#include <QSet>

namespace kmenak {

namespace {

using K = WorkingColumn::Kind;

QStringList names(const QList<WorkingColumn>& columns)
{
    QStringList list;
    for (const WorkingColumn& c : columns)
        list.append(c.name);
    return list;
}

QStringList captions(const QList<WorkingColumn>& all, const QStringList& shown)
{
    QStringList texts;
    for (const QString& name : shown)
        if (const WorkingColumn* c = workingColumn(all, name))
            texts.append(c->caption);
    return texts;
}

} // namespace

const QList<WorkingColumn>& deliveryHeaderColumns()
{
    static const QList<WorkingColumn> columns = {
        {QStringLiteral("7"), QStringLiteral("Rok")},
        {QStringLiteral("8"), QStringLiteral("Měsíc")},
        {QStringLiteral("10"), QStringLiteral("Podnik")},
        {QStringLiteral("11"), QStringLiteral("Závod")},
        {QStringLiteral("26"), QStringLiteral("Středisko")},
        {QStringLiteral("27"), QStringLiteral("Úsek")},
        {QStringLiteral("29"), QStringLiteral("Sklad (lok.)")},
        {QStringLiteral("18"), QStringLiteral("Doklad")},
        {QStringLiteral("19"), QStringLiteral("Dávka")},
        {QStringLiteral("20"), QStringLiteral("Druh pohybu")},
        {QStringLiteral("36"), QStringLiteral("Výkon")},
        {QStringLiteral("12"), QStringLiteral("Závod")},
        {QStringLiteral("13"), QStringLiteral("Středisko")},
        {QStringLiteral("14"), QStringLiteral("Úsek")},
        {QStringLiteral("15"), QStringLiteral("Sklad")},
        {QStringLiteral("Oprava"), QStringLiteral("Oprava"), K::Integer, 0, true},
        {QStringLiteral("ID_Faktura"), QStringLiteral("ID_Faktura"), K::Integer, 0, true},
        {QStringLiteral("DPH"), QStringLiteral("Fakturovat s DPH"), K::Flag, 0, true},
        {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Podnik"), K::Integer, 0, true},
    };
    return columns;
}

const QList<WorkingColumn>& deliveryLineColumns()
{
    static const QList<WorkingColumn> columns = {
        {QStringLiteral("53"), QStringLiteral("Vlhkost"), K::Text, 20},
        {QStringLiteral("54"), QStringLiteral("Sortiment")},
        {QStringLiteral("56"), QStringLiteral("Množství m3"), K::Float},
        {QStringLiteral("57"), QStringLiteral("Množství prm"), K::Float},
        {QStringLiteral("58"), QStringLiteral("Cena za m3"), K::Float},
        {QStringLiteral("59"), QStringLiteral("Cena celkem (bez DPH)"), K::Float},
        {QStringLiteral("Pohyb"), QStringLiteral("Elektronická přejímka")},
        {QStringLiteral("Id_Dodavka"), QStringLiteral("Id_Dodavka"), K::Integer, 0, true},
        {QStringLiteral("Vlhkost"), QStringLiteral("Vlhkost"), K::Integer, 0, true},
        {QStringLiteral("ElPrejimka"), QStringLiteral("ElPrejimka"), K::Integer, 0, true},
    };
    return columns;
}

const QList<QStringList>& deliveryHeaderGrids()
{
    static const QList<QStringList> grids = {
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("10")},
        {QStringLiteral("11"), QStringLiteral("26"), QStringLiteral("27"), QStringLiteral("29"), QStringLiteral("18"),
         QStringLiteral("19"), QStringLiteral("20"), QStringLiteral("36")},
        {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15")},
    };
    return grids;
}

void createDeliveryWorkingTables(Database& codeLists)
{
    createWorkingTable(codeLists, kDeliveryHeader, deliveryHeaderColumns());
    createWorkingTable(codeLists, kDeliveryLines, deliveryLineColumns());
}

QString deliveryNoteProblem(Database& codeLists, Database& stock)
{
    const QList<WorkingColumn>& hc = deliveryHeaderColumns();
    const QStringList headerNames = names(hc);
    Statement header = codeLists.prepare(selectColumns(kDeliveryHeader, headerNames));
    if (header.step()) {
        const auto v = [&](const char* name) { return header.value(int(headerNames.indexOf(QLatin1String(name)))); };
        const QString where = QStringLiteral("Hlavička dodacího listu");
        for (int i = 0; i < headerNames.size(); ++i)
            if (!fitsKind(header.value(i), hc[i].kind))
                return wrongKindMessage(where, hc[i], header.value(i));
        const qint64 rok = v("7").toLongLong();
        if (rok != 0 && (rok < 1900 || rok > 2100))
            return QStringLiteral("Rok %1 není platný rok (1900 až 2100).").arg(rok);
        const qint64 mesic = v("8").toLongLong();
        if (mesic < 0 || mesic > 12)
            return QStringLiteral("Měsíc %1 není platný měsíc (1 až 12).").arg(mesic);
        if (v("19").toLongLong() < 0)
            return QStringLiteral("Dávka nesmí být záporná.");
        for (const char* key : {"11", "26", "27", "18", "ID_Podnik"})
            if (v(key).isNull())
                return QStringLiteral("%1: chybí %2.").arg(where, workingColumn(hc, QLatin1String(key))->caption);
        if (v("18").toLongLong() < 1)
            return QStringLiteral("Číslo dodacího listu musí být kladné.");
        if (v("20").toLongLong() == qint64(NoteKind::Purchase)) {
            if (v("29").toLongLong() <= 0)
                return QStringLiteral("Nákup nemá dodavatele: sloupec 29 (Sklad (lok.)) musí být lokalita externího "
                                      "dodavatele.");
            if (stock.scalar(QStringLiteral("select 1 from Lokalita_Ext where ID_Lokalita=?"), {v("29")}).isNull())
                return QStringLiteral("Lokalita externího dodavatele %1 (sloupec 29) v databázi není.")
                    .arg(v("29").toLongLong());
        }
        const qint64 odberatel = v("15").toLongLong();
        if (odberatel > 0
            && stock.scalar(QStringLiteral("select 1 from Sklady where ID_Sklad=?"), {odberatel}).isNull())
            return QStringLiteral("Odběratel %1 (sloupec 15) v databázi není.").arg(odberatel);
    }

    const QList<WorkingColumn>& lc = deliveryLineColumns();
    const QStringList lineNames = names(lc);
    const int number = int(lineNames.indexOf(QStringLiteral("Id_Dodavka")));
    Statement lines = codeLists.prepare(selectColumns(kDeliveryLines, lineNames));
    QSet<qint64> numbers;
    int row = 0;
    while (lines.step()) {
        ++row;
        const QVariant id = lines.value(number);
        const QString where = fitsKind(id, K::Integer) && !id.isNull() ? QStringLiteral("Řádek %1").arg(id.toLongLong())
                                                                       : QStringLiteral("Řádek %1 (pořadí)").arg(row);
        for (int i = 0; i < lineNames.size(); ++i)
            if (!fitsKind(lines.value(i), lc[i].kind))
                return wrongKindMessage(where, lc[i], lines.value(i));
        if (id.isNull())
            return QStringLiteral("%1: chybí číslo řádku.").arg(where);
        if (numbers.contains(id.toLongLong()))
            return QStringLiteral("Číslo řádku %1 je v dodacím listu dvakrát; list se nezapsal.").arg(id.toLongLong());
        numbers.insert(id.toLongLong());
    }
    return {};
}

QString deliveryNoteText(Database& codeLists, const QStringList& headerColumns, const QStringList& lineColumns)
{
    return documentText(QStringLiteral("44\tDODACÍ A VÝKUPNÍ LÍSTEK"), captions(deliveryHeaderColumns(), headerColumns),
                        workingRowTexts(codeLists, kDeliveryHeader, headerColumns),
                        captions(deliveryLineColumns(), lineColumns), lineColumns,
                        workingRowTexts(codeLists, kDeliveryLines, lineColumns, QStringLiteral(" order by rowid")));
}

} // namespace kmenak
