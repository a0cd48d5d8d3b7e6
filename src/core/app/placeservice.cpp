/*
 * Keeps a warehouse, locality or external locality that other rows refer to from being deleted or
 * renumbered. The constructor puts before-post, before-delete and post-error guards on each of the
 * three tables. Each guard calls the table's link check. A link check runs its queries against the
 * stock database in a fixed order, reports the first reference it finds through the dialogs and
 * returns true, and a true result makes the guard refuse the operation. The link checks are public
 * and behave the same when called directly.
 */
#include "app/placeservice.h"

#include "base/dialogs.h"
#include "data/dataset.h"
#include "data/database.h"
#include "domain/codes.h"
#include "master/places.h"

namespace kmenak {

namespace {

// Ends every warehouse reference message; the locality checks end theirs with the next constant.
const QString kSkladTail = QStringLiteral(".\r\nNelze jej z databáze odebrat ani změnit jeho identifikátor.");
const QString kLokalitaTail = QStringLiteral(".\r\nNelze ji z databáze odebrat ani změnit její identifikátor.");

// The first row of a query, or none.
QVariantMap firstRow(Database& db, const QString& sql, const QVariantList& params)
{
    // The keys of the returned map are the column names the statement reports. An empty map means
    // the query found no row, and every check reads emptiness as "no reference".
    Statement st = db.prepare(sql);
    st.bindAll(params);
    QVariantMap row;
    if (st.step())
        for (int c = 0; c < st.columnCount(); ++c)
            row.insert(st.columnName(c), st.value(c));
    return row;
}

} // namespace

PlaceService::PlaceService(Database& stock, Dialogs& dialogs, TableDataSet& warehouses, TableDataSet& localities,
                           TableDataSet& externalLocalities)
    : stock_(stock), dialogs_(dialogs), FDTSklady(warehouses), FDTLokalita(localities), FDTLokalitaExt(externalLocalities)
{
    // The guards capture this, so the service has to stay alive for as long as the three tables
    // can run them.
    guardPlaces();
}

bool PlaceService::IdSkladVazba(qint64 idSklad, const QVariantList& exceptCentre)
{
    // One reference query and the message built from its first row. takesCentre selects the
    // four-parameter binding instead of the warehouse number alone.
    struct Check {
        const char* sql;
        std::function<QString(const QVariantMap&)> message;
        bool takesCentre = false; // also binds the centre to pass over
    };
    // A column missing from the row reads as an empty string.
    const auto v = [](const QVariantMap& r, const char* column) { return r.value(QLatin1String(column)).toString(); };
    const Check checks[] = {
        {"select Zaznam, ID_Doklad from Vykon where IdSklad=? order by rowid",
         [&](const QVariantMap& r) {
             return QStringLiteral("Sklad odběratele je v záznamu %1 výrobního dokladu %2").arg(v(r, "Zaznam"), v(r, "ID_Doklad"));
         }},
        {"select ID_Doklad from DodaciList where Dodavatel_ID_Sklad=? order by rowid",
         [&](const QVariantMap& r) { return QStringLiteral("Sklad je dodavatelem v dodacím listu %1").arg(v(r, "ID_Doklad")); }},
        {"select ID_Doklad from DodaciList where Odberatel_ID_Sklad=? order by rowid",
         [&](const QVariantMap& r) { return QStringLiteral("Sklad je odběratelem v dodacím listu %1").arg(v(r, "ID_Doklad")); }},
        {"select ID_Dodavka, ID_Doklad from Dodavka where Dodavatel=? order by rowid",
         [&](const QVariantMap& r) {
             return QStringLiteral("Sklad je dodavatelem v dodávce %1 dodacího listu %2").arg(v(r, "ID_Dodavka"), v(r, "ID_Doklad"));
         }},
        {"select ID_Stredisko, ID_Zavod from Stredisko where ES=? and not (ID_Podnik is not distinct from ? and "
         "ID_Zavod is not distinct from ? and ID_Stredisko is not distinct from ?) order by rowid",
         [&](const QVariantMap& r) {
             return QStringLiteral("Sklad je expedičním skladem střediska %1, závodu %2").arg(v(r, "ID_Stredisko"), v(r, "ID_Zavod"));
         },
         true},
    };
    // The centre query takes the warehouse number and then exactly three exception values.
    // exceptCentre.value(i) yields a null QVariant for a missing entry, so the default empty list
    // binds three nulls. With three nulls, "is not distinct from" leaves out only a centre whose
    // three key columns are all null.
    QVariantList centreParams{idSklad};
    for (int i = 0; i < 3; ++i)
        centreParams.append(exceptCentre.value(i));
    // The checks run in the order listed, so a warehouse used in several places is reported by its
    // production record before its delivery notes.
    for (const Check& check : checks) {
        const QVariantMap row = firstRow(stock_, QLatin1String(check.sql),
                                         check.takesCentre ? centreParams : QVariantList{idSklad});
        if (!row.isEmpty()) {
            // Only the first reference found is reported; the remaining queries are not run.
            dialogs_.error(check.message(row) + kSkladTail);
            return true;
        }
    }
    return false;
}

bool PlaceService::IdLokalitaVazba(qint64 idLokalita)
{
    // The section is taken from the current locality row. When that table is not active, four
    // nulls are bound, and "=?" against null matches nothing, so no reference is found.
    QVariantList key;
    for (const char* field : {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"})
        key.append(FDTLokalita.isActive() ? FDTLokalita.value(QLatin1String(field)) : QVariant());
    // The locality number goes last because it is the fifth placeholder of each of the three
    // queries below.
    key.append(idLokalita);
    struct Check {
        QString sql;
        std::function<QString(const QVariantMap&)> message;
    };
    const auto v = [](const QVariantMap& r, const char* column) { return r.value(QLatin1String(column)).toString(); };
    // Records and notes of the locality's own section only: locality numbers
    // repeat from section to section. A purchase's supplier is an external
    // locality, never one of these.
    const Check checks[] = {
        {QStringLiteral("select Zaznam, ID_Doklad from Vykon where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? "
                        "and ID_Usek=? and ID_Lokalita=? order by ID_Doklad, Zaznam"),
         [&](const QVariantMap& r) {
             return QStringLiteral("Lokalita je v záznamu %1 výrobního dokladu %2").arg(v(r, "Zaznam"), v(r, "ID_Doklad"));
         }},
        {QStringLiteral("select Zaznam, ID_Doklad from Vykon where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? "
                        "and ID_Usek=? and ID_Lokalita_Cil=? order by ID_Doklad, Zaznam"),
         [&](const QVariantMap& r) {
             return QStringLiteral("Lokalita je cílem soustřeďování v záznamu %1 výrobního dokladu %2")
                 .arg(v(r, "Zaznam"), v(r, "ID_Doklad"));
         }},
        {QStringLiteral("select ID_Doklad from DodaciList where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? "
                        "and ID_Usek=? and Dodavatel_ID_Sklad=? and coalesce(DruhPohybu, 0)<>%1 order by ID_Doklad")
             .arg(int(MovementKind::PurchaseAtExternal)),
         [&](const QVariantMap& r) { return QStringLiteral("Lokalita je dodavatelem v dodacím listu %1").arg(v(r, "ID_Doklad")); }},
    };
    // All three queries share the same five parameters. The third compares the locality number
    // with Dodavatel_ID_Sklad and leaves out notes whose movement kind is PurchaseAtExternal, with
    // a null kind counting as 0.
    for (const Check& check : checks) {
        const QVariantMap row = firstRow(stock_, check.sql, key);
        if (!row.isEmpty()) {
            dialogs_.error(check.message(row) + kLokalitaTail);
            return true;
        }
    }
    return false;
}

bool PlaceService::IdLokalitaExtVazba(qint64 idLokalitaExt)
{
    // The external locality has only one kind of reference: the ID_ExterniSklad of a delivery
    // note.
    const QVariantMap row = firstRow(stock_,
                                     QStringLiteral("select ID_Doklad from DodaciList where ID_ExterniSklad=? order by rowid"),
                                     {idLokalitaExt});
    if (row.isEmpty())
        return false;
    dialogs_.error(QStringLiteral("Lokalita externího dodavatele je v dodacím listu %1")
                         .arg(row.value(QStringLiteral("ID_Doklad")).toString())
                     + kLokalitaTail);
    return true;
}

void PlaceService::guardPlaces()
{
    // The table, its key column, its link check and its text for a unique-key violation.
    struct Place {
        TableDataSet& table;
        QString key;
        std::function<bool(qint64)> referenced;
        QString duplicate;
    };
    const Place places[] = {
        {FDTSklady, QStringLiteral("ID_Sklad"), [this](qint64 id) { return IdSkladVazba(id); },
         QStringLiteral("Duplicitní klíč ID_Sklad.\r\nToto IČO již existuje v seznamu odběratelů.")},
        {FDTLokalita, QStringLiteral("ID_Lokalita"), [this](qint64 id) { return IdLokalitaVazba(id); },
         QStringLiteral("Duplicitní klíč ID_Lokalita")},
        {FDTLokalitaExt, QStringLiteral("ID_Lokalita"), [this](qint64 id) { return IdLokalitaExtVazba(id); },
         QStringLiteral("Duplicitní klíč ID_Lokalita")},
    };
    // The table pointer, key and check are copied into locals so the guards capture them by value.
    // The places array ends when this method returns.
    for (const Place& place : places) {
        TableDataSet* table = &place.table;
        const QString key = place.key;
        const auto referenced = place.referenced;
        // A place others refer to keeps its number.
        table->guards.beforePost = [this, table, key, referenced](DataSet& ds) {
            // Only warehouses get a default country, and only when Stat is null or blank after
            // trimming.
            if (table == &FDTSklady) {
                const QVariant stat = ds.value(QStringLiteral("Stat"));
                if (stat.isNull() || stat.toString().trimmed().isEmpty())
                    ds.setValue(QStringLiteral("Stat"), QStringLiteral("Česká republika"));
            }
            // Warehouses and external localities must pass the IČO check; localities skip it.
            if (table != &FDTLokalita) {
                const QString icoProblem = enteredIcoProblem(ds);
                if (!icoProblem.isEmpty()) {
                    dialogs_.error(icoProblem);
                    return false;
                }
            }
            // The stored value is the number before this edit. Renumbering a warehouse from 12 to
            // 15 therefore checks references to 12. An insert, or a row with no stored number, is
            // never checked.
            const QVariant stored = ds.storedValue(key);
            const QVariant now = ds.value(key);
            if (ds.state() == DataSet::State::Edit && !stored.isNull() && stored != now
                && referenced(stored.toLongLong()))
                return false;
            return true;
        };
        // A null key skips the reference check. The confirmation question is asked only after the
        // check finds nothing.
        table->guards.beforeDelete = [this, key, referenced](DataSet& ds) {
            const QVariant id = ds.value(key);
            if (!id.isNull() && referenced(id.toLongLong()))
                return false;
            return dialogs_.question(QStringLiteral("Vymazat záznam ?"));
        };
        // Set together with a delete guard that asks its own question.
        table->guards.beforeDeleteAsks = true;
        const QString duplicate = place.duplicate;
        // Only refused data is handled here; any other error returns Fail. A unique violation
        // shows the table's duplicate text, any other refusal shows the database message after a
        // generic line, and both return Abort.
        table->guards.onPostError = [this, duplicate](DataSet&, const DbError& e) {
            if (!e.isRefusedData())
                return DataSet::PostErrorAction::Fail;
            dialogs_.error(e.isUniqueViolation() ? duplicate : QStringLiteral("Záznam se neuložil.\n") + e.message());
            return DataSet::PostErrorAction::Abort;
        };
    }
}

} // namespace kmenak
