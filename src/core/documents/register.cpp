/*
 * Finds the number a section's next document gets, checks a document header's year, month and
 * batch, and reads the locality types of the code list into (code, description) pairs. The first
 * two functions each stand alone. localityTypeHint works only on the list that localityTypes
 * returns, so a caller reads the types once and passes that list to every hint it builds.
 */
#include "documents/register.h"

#include "data/dataset.h"
#include "data/database.h"
#include "domain/codes.h"

#include <QHash>

namespace kmenak {

qint64 freeDocumentNumber(Database& db, DocumentKind kind, const QVariantList& section)
{
    const QString table = kind == DocumentKind::Production ? QStringLiteral("VyrobniList") : QStringLiteral("DodaciList");
    const QString inSection = QStringLiteral("ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=?");
    // 1 when free, else the first used number whose successor is free; the
    // key index answers both without reading the section's rows twice.
    const QString sql = QStringLiteral(
                            "select case when not exists (select 1 from %1 where %2 and ID_Doklad=1) then 1 "
                            "else (select min(d.ID_Doklad)+1 from %1 d where %2 and d.ID_Doklad>0 and not exists "
                            "(select 1 from %1 n where %2 and n.ID_Doklad=d.ID_Doklad+1)) end")
                            .arg(table, inSection);
    // The section condition appears three times in the query, each with four placeholders, so the
    // four section values are bound three times over. Example: with documents 1, 2, 3 and 5,
    // number 1 exists; 3 and 5 are the used numbers without a successor, so the result is min(3,
    // 5) + 1 = 4.
    return db.scalar(sql, section + section + section).toLongLong();
}

QString documentHeaderProblem(const DataSet& ds)
{
    const QVariant rok = ds.value(QStringLiteral("Rok"));
    if (!rok.isNull() && (rok.toLongLong() < 1900 || rok.toLongLong() > 2100))
        return QStringLiteral("Rok %1 není platný rok (1900 až 2100).").arg(rok.toLongLong());
    const QVariant mesic = ds.value(QStringLiteral("Mesic"));
    if (!mesic.isNull() && (mesic.toLongLong() < 1 || mesic.toLongLong() > 12))
        return QStringLiteral("Měsíc %1 není platný měsíc (1 až 12).").arg(mesic.toLongLong());
    const QVariant davka = ds.value(QStringLiteral("Davka"));
    if (!davka.isNull() && davka.toLongLong() < 0)
        return QStringLiteral("Dávka nesmí být záporná.");
    return {};
}

QList<QPair<qint64, QString>> localityTypes(Database& codeLists)
{
    QList<QPair<qint64, QString>> types;
    Statement st = codeLists.prepare(QStringLiteral("select Lokalita, Popis from c_lokalita order by Lokalita"));
    while (st.step())
        types.append({st.value(0).toLongLong(), st.value(1).toString()});
    return types;
}

QString localityTypeHint(const QList<QPair<qint64, QString>>& types, const QVariant& code)
{
    bool ok = false;
    // The code is read as trimmed text, so " 3 " parses as 3, while an empty or non-numeric cell
    // gives no hint.
    const qint64 n = code.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return {};
    // The code list names the types by their abbreviations only.
    static const QHash<qint64, QString> meanings = {
        {qint64(LocalityType::Stand), QStringLiteral("porost")},
        {qint64(LocalityType::Landing), QStringLiteral("odvozní místo")},
        {qint64(LocalityType::Expedition), QStringLiteral("expediční sklad")},
        {qint64(LocalityType::Yard), QStringLiteral("vývozní místo")},
    };
    QString name;
    // Every entry is compared, so if a code appears twice the later description wins.
    for (const auto& type : types)
        if (type.first == n)
            name = type.second;
    // External localities may be expedition warehouses, which no code list
    // names.
    if (name.isEmpty() && n == qint64(LocalityType::Expedition))
        name = QStringLiteral("ES");
    if (name.isEmpty())
        return {};
    const QString meaning = meanings.value(n);
    // A code with a listed description and a known meaning gets both, for example "OM — odvozní
    // místo"; any other listed code gets only its description.
    return meaning.isEmpty() ? name : name + QStringLiteral(" — ") + meaning;
}

} // namespace kmenak
