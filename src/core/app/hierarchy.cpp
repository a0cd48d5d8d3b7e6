// The data module's enterprise hierarchy: the kind of the current centre,
// the detail tables of a row and whether anything depends on it, the guards
// of the four tables and the centre editor's save.
#include "app/tfglobal.h"

#include "base/error.h"
#include "data/sqlite.h"
#include "master/hierarchy.h"
#include "master/places.h"

namespace kmenak {

namespace {

// The confirmation each hierarchy level's delete guard asks last, once no dependency has refused
// the deletion.
const QString kVymazat = QStringLiteral("Vymazat záznam ?");

// The text of a field longer than its column allows, or empty.
QString overlongField(const DataSet& ds)
{
    // Only text columns with a positive length are checked, and a null value always passes. The
    // first field in column order that is too long wins. For example, 12 characters in a column of
    // length 10 return the message naming that field and 10. QString::size counts UTF-16 units, so
    // a character outside the Basic Multilingual Plane counts as two.
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const FieldDef& f = ds.field(i);
        if (f.type.kind != ColumnKind::Text || f.type.length <= 0)
            continue;
        const QVariant v = ds.value(i);
        if (!v.isNull() && v.toString().size() > f.type.length)
            return QStringLiteral("Pole %1 smí mít nejvýš %2 znaků, záznam se neuložil.")
                .arg(f.name)
                .arg(f.type.length);
    }
    // An empty string tells the caller that every field fits.
    return {};
}

} // namespace

// False when the table is closed or has no current row, and also for a null, zero or negative ES.
// A text that does not convert to a number reads as 0, so it gives false too.
bool TFGlobal::StrediskoJeES() const
{
    if (!FDTStredisko.isActive() || FDTStredisko.currentRow() < 0)
        return false;
    const QVariant es = FDTStredisko.value(QStringLiteral("ES"));
    return !es.isNull() && es.toLongLong() > 0;
}

// Only direct details are found. A data set counts when its master is this very object, compared
// by address, so details of those details are left out. The list keeps the order of
// stockDataSets().
QList<DataSet*> TFGlobal::DetailTables(const DataSet& master)
{
    QList<DataSet*> details;
    for (DataSet* ds : stockDataSets())
        if (ds->master() == &master)
            details.append(ds);
    return details;
}

// The check short-circuits: the opening state is queried only when no detail table holds a row.
bool TFGlobal::PotvrdVymaz(DataSet& ds)
{
    return !hasDetailRows(ds) && !openingStateHolds(ds);
}

// Without a current row nothing can depend on the row. A closed detail is opened and stays open.
// The scan stops at the first detail that is not empty, so later details may stay closed.
bool TFGlobal::hasDetailRows(DataSet& ds)
{
    if (!ds.isActive() || ds.currentRow() < 0)
        return false;
    for (DataSet* detail : DetailTables(ds)) {
        if (!detail->isActive())
            detail->open();
        if (!detail->isEmpty())
            return true;
    }
    return false;
}

bool TFGlobal::openingStateHolds(DataSet& ds)
{
    if (!ds.isActive() || ds.currentRow() < 0)
        return false;
    // The opening state names units too, down to the one its keys end at.
    static const char* const keys[] = {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"};
    // The depth is how many leading keys name the unit: 2 for a plant, 3 for a centre, 4 for a
    // section. Any other data set, the enterprise included, gives 0 and so false.
    const int depth = &ds == &FDTZavod ? 2 : &ds == &FDTStredisko ? 3 : &ds == &FDTUsek ? 4 : 0;
    if (depth == 0)
        return false;
    // For a centre this builds "select 1 from Stav0 where ID_Podnik=? and ID_Zavod=? and
    // ID_Stredisko=?", bound to the row's three key values. A null key never matches "=?" in SQL,
    // so it finds no row.
    QStringList conditions;
    QVariantList unit;
    for (int i = 0; i < depth; ++i) {
        conditions.append(QLatin1String(keys[i]) + QStringLiteral("=?"));
        unit.append(ds.value(QLatin1String(keys[i])));
    }
    // A found row yields 1. No row is expected to come back as a null value, which gives false.
    return !FDConnectionKmenak
                .scalar(QStringLiteral("select 1 from Stav0 where ") + conditions.join(QStringLiteral(" and ")), unit)
                .isNull();
}

void TFGlobal::guardHierarchy()
{
    // One enterprise: a second row is never inserted, by any screen.
    FDTPodnik.guards.beforeInsert = [](DataSet& ds) { return ds.isEmpty(); };

    // A save the database refuses is told, and the row stays in editing so
    // that the user can mend it or cancel.
    const auto refusedSave = [this](DataSet&, const DbError& e) {
        // Only data the database refused is handled here. Any other database error returns Fail
        // and is left to the data set's own failure handling.
        if (!e.isRefusedData())
            return DataSet::PostErrorAction::Fail;
        // A unique violation means the number is already taken at that level. In both cases the
        // database's own message is appended.
        dialogs_.error(e.isUniqueViolation()
                             ? QStringLiteral("Toto číslo už má jiný záznam téže úrovně, záznam se neuložil. Zvolte "
                                              "jiné číslo.\n")
                                   + e.message()
                             : QStringLiteral("Záznam se neuložil.\n") + e.message());
        return DataSet::PostErrorAction::Abort;
    };
    FDTPodnik.guards.onPostError = refusedSave;

    // One level's number column, its lowest accepted number and the texts of its refusals; the
    // loop below turns each entry into that table's guards.
    struct Level {
        TableDataSet& table;
        const char* number;
        qint64 lowest;
        QString refused; // deletion refused while something depends on it
        QString numberText;
        QString unit; // "Závod" ... as the refusals name it
    };
    const Level levels[] = {
        {FDTZavod, "ID_Zavod", 1,
         QStringLiteral("Závod nelze z databáze odebrat,\r\npokud nebyla odebrána data navazných středisek. "),
         QStringLiteral("Číslo závodu"), QStringLiteral("Závod")},
        {FDTStredisko, "ID_Stredisko", 1,
         QStringLiteral("Středisko nelze z databáze odebrat,\r\npokud existují data návazných úseků."),
         QStringLiteral("Číslo střediska"), QStringLiteral("Středisko")},
        // Section 0 is the one of an expedition warehouse.
        {FDTUsek, "ID_Usek", 0,
         QStringLiteral("Úsek nelze z databáze odebrat,\r\npokud nebyla odebrána data navazných lokalit nebo výrobních "
                        "dokladů. "),
         QStringLiteral("Číslo úseku"), QStringLiteral("Úsek")},
    };
    // Every value the guards need is copied into the lambdas. levels is a local array, so
    // capturing level by reference would dangle once guardHierarchy returns. The table is kept by
    // pointer because it is a member that outlives this call.
    for (const Level& level : levels) {
        const QString number = QLatin1String(level.number);
        const qint64 lowest = level.lowest;
        const QString numberText = level.numberText;
        level.table.guards.beforePost = [this, number, lowest, numberText](DataSet& ds) {
            const QVariant n = ds.value(number);
            QString problem;
            // A null number or one below lowest is refused before the length check. For example,
            // ID_Zavod 0 is refused while ID_Usek 0 is accepted. A non-numeric text converts to 0.
            if (n.isNull() || n.toLongLong() < lowest)
                problem = QStringLiteral("%1 musí být celé číslo od %2 výše, záznam se neuložil.").arg(numberText).arg(lowest);
            else
                problem = overlongField(ds);
            if (problem.isEmpty())
                return true;
            // Only the first problem found is shown, and returning false leaves the row unsaved.
            dialogs_.error(problem);
            return false;
        };
        level.table.guards.onPostError = refusedSave;
        const QString refused = level.refused;
        const QString openingStateRefused =
            QStringLiteral("%1 nelze z databáze odebrat,\r\npokud počáteční stav obsahuje jeho řádky.\r\nNejprve je "
                           "odeberte z počátečního stavu („Počáteční stav“ na obrazovce Stav).")
                .arg(level.unit);
        TableDataSet* table = &level.table;
        // The data set passed in is ignored; the checks use the captured table. They run in order:
        // detail rows, then opening-state rows, then the warehouse link, and the user is asked
        // only when all of them pass.
        level.table.guards.beforeDelete = [this, refused, openingStateRefused, table](DataSet&) {
            if (hasDetailRows(*table)) {
                dialogs_.error(refused);
                return false;
            }
            if (openingStateHolds(*table)) {
                dialogs_.error(openingStateRefused);
                return false;
            }
            // An expedition warehouse's centre takes its warehouse along,
            // so nothing else may refer to the warehouse.
            if (table == &FDTStredisko && StrediskoJeES()
                && IdSkladVazba(FDTStredisko.value(QStringLiteral("ES")).toLongLong(),
                                {FDTStredisko.value(QStringLiteral("ID_Podnik")), FDTStredisko.value(QStringLiteral("ID_Zavod")),
                                 FDTStredisko.value(QStringLiteral("ID_Stredisko"))}))
                return false;
            // The user's answer decides the deletion.
            return dialogs_.question(kVymazat);
        };
        // Set because the guard above ends with its own question to the user.
        level.table.guards.beforeDeleteAsks = true;
    }
    // Runs along with a centre's deletion. An expedition warehouse's Sklady row, found by the
    // centre's ES, is deleted too; a plain centre deletes nothing more.
    FDTStredisko.guards.deleteAlso = [this](DataSet&) {
        if (StrediskoJeES())
            FDConnectionKmenak.execute(QStringLiteral("delete from Sklady where ID_Sklad=?"),
                                       {FDTStredisko.value(QStringLiteral("ES"))});
    };
    // After a centre is deleted, an open warehouse list is refreshed so that a warehouse removed
    // with it stops showing.
    subscriptions_.push_back(FDTStredisko.afterDelete.subscribe([this] {
        if (FDTSklady.isActive())
            FDTSklady.refresh();
    }));
    // The enterprise has no number range to check. Field lengths are checked first and
    // enteredIcoProblem only after them; the first problem found is shown and refuses the save.
    FDTPodnik.guards.beforePost = [this](DataSet& ds) {
        QString problem = overlongField(ds);
        if (problem.isEmpty())
            problem = enteredIcoProblem(ds);
        if (!problem.isEmpty())
            dialogs_.error(problem);
        return problem.isEmpty();
    };

    // A changed key shows in the tables below at once.
    subscriptions_.push_back(FDTPodnik.afterPost.subscribe([this] {
        // Tables still in editing are skipped so that a refresh does not disturb a row the user
        // has not saved.
        for (DataSet* ds : {static_cast<DataSet*>(&FDTZavod), static_cast<DataSet*>(&FDTDodaciList)})
            if (ds->isActive() && !ds->isEditing())
                ds->refresh();
    }));
    subscriptions_.push_back(FDTZavod.afterPost.subscribe([this] {
        if (FDTStredisko.isActive() && !FDTStredisko.isEditing())
            FDTStredisko.refresh();
    }));
    subscriptions_.push_back(FDTStredisko.afterPost.subscribe([this] {
        if (FDTUsek.isActive() && !FDTUsek.isEditing())
            FDTUsek.refresh();
    }));
}

// Returns Refused only for a missing ES and Failed when a save did not go through. Exceptions from
// the transactional path are rethrown after the user's input is restored.
TFGlobal::CentreSave TFGlobal::UlozStredisko(bool asExpeditionWarehouse)
{
    TableDataSet& centre = FDTStredisko;
    // Name, description and ES are read from the values being edited before any post, because the
    // section takes the name and description.
    const QString nazev = centre.value(QStringLiteral("Nazev")).toString();
    const QString popis = centre.value(QStringLiteral("Popis")).toString();
    const QVariant es = centre.value(QStringLiteral("ES"));
    // A bad ES is refused before anything is written, and the edits are cancelled.
    if (asExpeditionWarehouse && (es.isNull() || es.toLongLong() <= 0)) {
        centre.cancel();
        dialogs_.error(QStringLiteral("Chybný kód Skladu."));
        return CentreSave::Refused;
    }
    // A plain centre is a single post with no transaction of its own.
    if (!asExpeditionWarehouse)
        return centre.post() ? CentreSave::Saved : CentreSave::Failed;

    // The centre, its warehouse and its section 0 are saved together or
    // not at all; a failure after the centre's row was written puts the
    // centre back in editing with what the user gave.
    const bool inserting = centre.state() == DataSet::State::Insert;
    // A snapshot of every field by index, so that showStored can put the user's input back after a
    // rollback.
    QVariantList given;
    for (int i = 0; i < centre.fieldCount(); ++i)
        given.append(centre.value(i));
    // centrePosted tells the catch whether the centre's row had been written; saved tells whether
    // the section's post went through.
    bool centrePosted = false;
    bool saved = false;
    // Brings back the state from before the save. A pending section edit is dropped, and the
    // centre is reloaded from the database. The centre then goes back into insert or edit, as
    // before, and is filled from the snapshot. An open warehouse list is reloaded.
    const auto showStored = [&] {
        if (FDTUsek.isEditing())
            FDTUsek.cancel();
        centre.refresh();
        if (inserting ? centre.append() : centre.edit())
            for (int i = 0; i < given.size(); ++i)
                centre.setValue(i, given[i]);
        if (FDTSklady.isActive())
            FDTSklady.refresh();
    };
    try {
        // Leaving this block before commit(), by return or by exception, leaves the transaction
        // uncommitted.
        Transaction transaction(FDConnectionKmenak);
        // The centre first: a number refused by the database leaves no
        // warehouse or section behind.
        centrePosted = centre.post();
        // showStored is not needed here, because the centre row is still as the failed post left
        // it.
        if (!centrePosted)
            return CentreSave::Failed;
        // An existing warehouse with this number is reused; only a missing one is inserted.
        if (FDConnectionKmenak.scalar(QStringLiteral("select 1 from Sklady where ID_Sklad=?"), {es}).isNull())
            FDConnectionKmenak.execute(
                QStringLiteral("insert into Sklady (ID_Sklad, Nazev, Stat) values (?, 'ES', 'Česká republika')"), {es});
        TableDataSet& section = FDTUsek;
        // An empty section table gets a new section numbered 0; otherwise the current section is
        // edited. If neither can start, saved stays false.
        if (section.isEmpty() ? section.append() : section.edit()) {
            if (section.state() == DataSet::State::Insert)
                section.setValue(QStringLiteral("ID_Usek"), 0);
            section.setValue(QStringLiteral("Nazev"), nazev);
            section.setValue(QStringLiteral("Popis"), popis);
            saved = section.post();
        }
        // Only a saved section commits the centre and warehouse with it.
        if (saved)
            transaction.commit();
    } catch (...) {
        // The snapshot is restored only when the centre was written, because only then does the
        // rollback undo what the user entered.
        if (centrePosted)
            showStored();
        throw;
    }
    // The transaction was not committed, so the centre is shown again with the user's input for
    // another try.
    if (!saved) {
        showStored();
        return CentreSave::Failed;
    }
    // An open warehouse list then shows the new or reused warehouse.
    if (FDTSklady.isActive())
        FDTSklady.refresh();
    return CentreSave::Saved;
}

} // namespace kmenak
