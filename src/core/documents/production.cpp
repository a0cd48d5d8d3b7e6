#include "documents/production.h"

#include "data/sqlite.h"

#include <QSet>

namespace kmenak {

namespace {

using K = WorkingColumn::Kind;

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

QString productionDocumentProblem(Database& codeLists)
{
    QStringList headerNames;
    for (const WorkingColumn& c : productionHeaderColumns())
        headerNames.append(c.name);
    Statement header = codeLists.prepare(selectColumns(kProductionHeader, headerNames));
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
    }

    QStringList recordNames;
    for (const WorkingColumn& c : productionRecordColumns())
        recordNames.append(c.name);
    Statement records = codeLists.prepare(selectColumns(kProductionRecords, recordNames));
    const int zaznam = int(recordNames.indexOf(QStringLiteral("34")));
    const int sortiment = int(recordNames.indexOf(QStringLiteral("71")));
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
        for (int i = 0; i < recordNames.size(); ++i) {
            if (!fitsKind(records.value(i), productionRecordColumns()[i].kind))
                return wrongKindMessage(where, productionRecordColumns()[i], records.value(i));
            if (ownTexts.contains(recordNames[i]) && hasControlCharacter(records.value(i).toString()))
                return controlCharacterMessage(where, productionRecordColumns()[i]);
        }
        if (number.isNull())
            return QStringLiteral("%1: chybí číslo záznamu (sloupec 34).").arg(where);
        if (numbers.contains(number.toLongLong()))
            return QStringLiteral("Číslo záznamu %1 je v dokladu dvakrát; doklad se nezapsal.").arg(number.toLongLong());
        numbers.insert(number.toLongLong());
        if (records.value(sortiment).toLongLong() <= 0)
            return QStringLiteral("%1: chybí sortiment (sloupec 71).").arg(where);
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
