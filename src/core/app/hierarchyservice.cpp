/*
 * Guards the enterprise, plant, centre and section tables that TFGlobal holds. The constructor
 * calls guardHierarchy, which installs the checks run before insert, post and delete, plus the
 * refreshes after posts and deletes; the refresh subscriptions are kept in subscriptions_. A unit
 * may be deleted only when none of its detail tables holds a row and the opening state names none
 * of its rows, checked in that order before the user is asked. UlozStredisko saves a plain centre
 * with one post, and an expedition warehouse's centre together with its Sklady row and section 0
 * in one transaction. ledgerDescription builds the main window's line of enterprise, ledger year
 * and data location.
 */
#include "app/hierarchyservice.h"

#include "app/placeservice.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "data/database.h"
#include "master/hierarchy.h"
#include "master/places.h"
#include "stock/uzaverka.h"

#include <QDir>

namespace kmenak {

namespace {

// The last question of every level's delete guard, reached only when nothing depends on the row.
const QString kVymazat = QStringLiteral("Vymazat záznam ?");

// The text of a field longer than its column allows, or empty.
QString overlongField(const DataSet& ds)
{
    // Only text columns with a positive declared length are checked; null values pass. The first
    // field in column order that is too long is reported. For example, a 30-character name in a
    // column of length 25 yields the message with that field's name and 25. Length is
    // QString::size, counted in UTF-16 units.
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
    // An empty result means all fields fit.
    return {};
}

} // namespace

// dialogs_ comes from global, so every refusal here uses the same Dialogs. The guards are in place
// as soon as the constructor returns.
HierarchyService::HierarchyService(TFGlobal& global, PlaceService& places)
    : global_(global), places_(places), dialogs_(global.dialogs())
{
    guardHierarchy();
}

// A closed table, a missing current row, a null ES or an ES of 0 or below all give false. A
// non-numeric ES converts to 0 and so also gives false.
bool HierarchyService::StrediskoJeES() const
{
    if (!global_.FDTStredisko.isActive() || global_.FDTStredisko.currentRow() < 0)
        return false;
    const QVariant es = global_.FDTStredisko.value(QStringLiteral("ES"));
    return !es.isNull() && es.toLongLong() > 0;
}

// hasDetailRows runs first; the opening-state query runs only when it finds nothing.
bool HierarchyService::PotvrdVymaz(DataSet& ds)
{
    return !hasDetailRows(ds) && !openingStateHolds(ds);
}

// Nothing depends on a missing current row. A closed detail table is opened and left open, and the
// loop returns at the first one holding a row, so the rest are not opened.
bool HierarchyService::hasDetailRows(DataSet& ds)
{
    if (!ds.isActive() || ds.currentRow() < 0)
        return false;
    for (DataSet* detail : global_.DetailTables(ds)) {
        if (!detail->isActive())
            detail->open();
        if (!detail->isEmpty())
            return true;
    }
    return false;
}

bool HierarchyService::openingStateHolds(DataSet& ds)
{
    if (!ds.isActive() || ds.currentRow() < 0)
        return false;
    // The opening state names units too, down to the one its keys end at.
    static const char* const keys[] = {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"};
    // The number of leading keys that identify the unit: plant 2, centre 3, section 4. Any other
    // data set, including the enterprise, yields 0 and is reported as having no opening state.
    const int depth = &ds == &global_.FDTZavod ? 2 : &ds == &global_.FDTStredisko ? 3 : &ds == &global_.FDTUsek ? 4 : 0;
    if (depth == 0)
        return false;
    // For a section this gives "select 1 from Stav0 where ID_Podnik=? and ID_Zavod=? and
    // ID_Stredisko=? and ID_Usek=?", with the row's four key values bound in that order. A null
    // key matches no row in SQL.
    QStringList conditions;
    QVariantList unit;
    for (int i = 0; i < depth; ++i) {
        conditions.append(QLatin1String(keys[i]) + QStringLiteral("=?"));
        unit.append(ds.value(QLatin1String(keys[i])));
    }
    // A matching row yields 1; no match is taken as a null value, so the result is false.
    return !global_.FDConnectionKmenak
                .scalar(QStringLiteral("select 1 from Stav0 where ") + conditions.join(QStringLiteral(" and ")), unit)
                .isNull();
}

void HierarchyService::guardHierarchy()
{
    // One enterprise: a second row is never inserted, by any screen.
    global_.FDTPodnik.guards.beforeInsert = [](DataSet& ds) { return ds.isEmpty(); };

    // A save the database refuses is told, and the row stays in editing so
    // that the user can mend it or cancel.
    const auto refusedSave = [this](DataSet&, const DbError& e) {
        // Errors other than refused data return Fail, leaving them to the data set's own handling.
        if (!e.isRefusedData())
            return DataSet::PostErrorAction::Fail;
        // The unique-violation text tells the user the number is used at the same level. Either
        // message carries the database's own text after a line break.
        dialogs_.error(e.isUniqueViolation()
                             ? QStringLiteral("Toto číslo už má jiný záznam téže úrovně, záznam se neuložil. Zvolte "
                                              "jiné číslo.\n")
                                   + e.message()
                             : QStringLiteral("Záznam se neuložil.\n") + e.message());
        return DataSet::PostErrorAction::Abort;
    };
    global_.FDTPodnik.guards.onPostError = refusedSave;

    // One entry per level, holding its number column, its lowest accepted number and its refusal
    // texts; the loop below builds that table's guards from it.
    struct Level {
        TableDataSet& table;
        const char* number;
        qint64 lowest;
        QString refused; // deletion refused while something depends on it
        QString numberText;
        QString unit; // "Závod" ... as the refusals name it
    };
    const Level levels[] = {
        {global_.FDTZavod, "ID_Zavod", 1,
         QStringLiteral("Závod nelze z databáze odebrat,\r\npokud nebyla odebrána data navazných středisek. "),
         QStringLiteral("Číslo závodu"), QStringLiteral("Závod")},
        {global_.FDTStredisko, "ID_Stredisko", 1,
         QStringLiteral("Středisko nelze z databáze odebrat,\r\npokud existují data návazných úseků."),
         QStringLiteral("Číslo střediska"), QStringLiteral("Středisko")},
        // Section 0 is the one of an expedition warehouse.
        {global_.FDTUsek, "ID_Usek", 0,
         QStringLiteral("Úsek nelze z databáze odebrat,\r\npokud nebyla odebrána data navazných lokalit nebo výrobních "
                        "dokladů. "),
         QStringLiteral("Číslo úseku"), QStringLiteral("Úsek")},
    };
    // Values are copied out of level for the lambdas because levels is a local array that is gone
    // once guardHierarchy returns. The table itself is captured by pointer because it is a member
    // of global_ and outlives this call.
    for (const Level& level : levels) {
        const QString number = QLatin1String(level.number);
        const qint64 lowest = level.lowest;
        const QString numberText = level.numberText;
        level.table.guards.beforePost = [this, number, lowest, numberText](DataSet& ds) {
            const QVariant n = ds.value(number);
            QString problem;
            // The number is checked before the lengths. A plant or centre numbered 0 is refused,
            // while a section numbered 0 passes. A text that does not convert counts as 0.
            if (n.isNull() || n.toLongLong() < lowest)
                problem = QStringLiteral("%1 musí být celé číslo od %2 výše, záznam se neuložil.").arg(numberText).arg(lowest);
            else
                problem = overlongField(ds);
            if (problem.isEmpty())
                return true;
            // Only the first problem is shown, and false keeps the row from being saved.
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
        // The argument is ignored in favour of the captured table. The checks run in order: detail
        // rows, opening-state rows, the warehouse link, and then the user's confirmation.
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
            if (table == &global_.FDTStredisko && StrediskoJeES()
                && places_.IdSkladVazba(global_.FDTStredisko.value(QStringLiteral("ES")).toLongLong(),
                                {global_.FDTStredisko.value(QStringLiteral("ID_Podnik")), global_.FDTStredisko.value(QStringLiteral("ID_Zavod")),
                                 global_.FDTStredisko.value(QStringLiteral("ID_Stredisko"))}))
                return false;
            // Reached only when nothing refused the deletion; the answer decides it.
            return dialogs_.question(kVymazat);
        };
        // Set because the guard asks the user itself, in its last step.
        level.table.guards.beforeDeleteAsks = true;
    }
    // When the centre is an expedition warehouse, its Sklady row, keyed by the centre's ES, is
    // deleted along with it; other centres delete nothing more.
    global_.FDTStredisko.guards.deleteAlso = [this](DataSet&) {
        if (StrediskoJeES())
            global_.FDConnectionKmenak.execute(QStringLiteral("delete from Sklady where ID_Sklad=?"),
                                       {global_.FDTStredisko.value(QStringLiteral("ES"))});
    };
    // An open warehouse list is reloaded so that a warehouse deleted with its centre disappears
    // from it.
    subscriptions_.push_back(global_.FDTStredisko.afterDelete.subscribe([this] {
        if (global_.FDTSklady.isActive())
            global_.FDTSklady.refresh();
    }));
    // The enterprise gets no number check: overlong fields are checked first, then
    // enteredIcoProblem. The first problem found is shown and refuses the save.
    global_.FDTPodnik.guards.beforePost = [this](DataSet& ds) {
        QString problem = overlongField(ds);
        if (problem.isEmpty())
            problem = enteredIcoProblem(ds);
        if (!problem.isEmpty())
            dialogs_.error(problem);
        return problem.isEmpty();
    };

    // A changed key shows in the tables below at once.
    subscriptions_.push_back(global_.FDTPodnik.afterPost.subscribe([this] {
        // Tables in editing are not refreshed, so a row the user is still changing there is not
        // disturbed.
        for (DataSet* ds : {static_cast<DataSet*>(&global_.FDTZavod), static_cast<DataSet*>(&global_.FDTDodaciList)})
            if (ds->isActive() && !ds->isEditing())
                ds->refresh();
    }));
    subscriptions_.push_back(global_.FDTZavod.afterPost.subscribe([this] {
        if (global_.FDTStredisko.isActive() && !global_.FDTStredisko.isEditing())
            global_.FDTStredisko.refresh();
    }));
    subscriptions_.push_back(global_.FDTStredisko.afterPost.subscribe([this] {
        if (global_.FDTUsek.isActive() && !global_.FDTUsek.isEditing())
            global_.FDTUsek.refresh();
    }));
}

// Refused comes only from a missing ES; Failed means a post or the section did not save. An
// exception after the centre was written is rethrown once the user's input is back in the editor.
HierarchyService::CentreSave HierarchyService::UlozStredisko(bool asExpeditionWarehouse)
{
    TableDataSet& centre = global_.FDTStredisko;
    // Name, description and ES come from the edited values before any post; the section later
    // takes the name and description.
    const QString nazev = centre.value(QStringLiteral("Nazev")).toString();
    const QString popis = centre.value(QStringLiteral("Popis")).toString();
    const QVariant es = centre.value(QStringLiteral("ES"));
    // A missing or non-positive ES stops the save before anything is written, and the edits are
    // cancelled.
    if (asExpeditionWarehouse && (es.isNull() || es.toLongLong() <= 0)) {
        centre.cancel();
        dialogs_.error(QStringLiteral("Chybný kód Skladu."));
        return CentreSave::Refused;
    }
    // Without an expedition warehouse, saving is just the centre's post.
    if (!asExpeditionWarehouse)
        return centre.post() ? CentreSave::Saved : CentreSave::Failed;

    // The centre, its warehouse and its section 0 are saved together or
    // not at all; a failure after the centre's row was written puts the
    // centre back in editing with what the user gave.
    const bool inserting = centre.state() == DataSet::State::Insert;
    // Each field's value is kept by index so that showStored can refill the centre after a
    // rollback.
    QVariantList given;
    for (int i = 0; i < centre.fieldCount(); ++i)
        given.append(centre.value(i));
    // centrePosted lets the catch know whether the centre's row had been written; saved records
    // the section's post.
    bool centrePosted = false;
    bool saved = false;
    // Undoes the visible effects of a rolled-back save. Any section edit is cancelled and the
    // centre is reloaded. The centre then goes back into append or edit, as before, and gets the
    // snapshot back. An open warehouse list is reloaded.
    const auto showStored = [&] {
        if (global_.FDTUsek.isEditing())
            global_.FDTUsek.cancel();
        centre.refresh();
        if (inserting ? centre.append() : centre.edit())
            for (int i = 0; i < given.size(); ++i)
                centre.setValue(i, given[i]);
        if (global_.FDTSklady.isActive())
            global_.FDTSklady.refresh();
    };
    try {
        // Returning or throwing out of this block before commit() leaves the transaction
        // uncommitted.
        Transaction transaction(global_.FDConnectionKmenak);
        // The centre first: a number refused by the database leaves no
        // warehouse or section behind.
        centrePosted = centre.post();
        // No restoring is needed: the centre row is still as the failed post left it.
        if (!centrePosted)
            return CentreSave::Failed;
        // A warehouse already stored under this ES is kept; only a missing one is inserted.
        if (global_.FDConnectionKmenak.scalar(QStringLiteral("select 1 from Sklady where ID_Sklad=?"), {es}).isNull())
            global_.FDConnectionKmenak.execute(
                QStringLiteral("insert into Sklady (ID_Sklad, Nazev, Stat) values (?, 'ES', 'Česká republika')"), {es});
        TableDataSet& section = global_.FDTUsek;
        // With no sections, a new section 0 is appended; otherwise the current section is edited.
        // If neither can start, saved stays false.
        if (section.isEmpty() ? section.append() : section.edit()) {
            if (section.state() == DataSet::State::Insert)
                section.setValue(QStringLiteral("ID_Usek"), 0);
            section.setValue(QStringLiteral("Nazev"), nazev);
            section.setValue(QStringLiteral("Popis"), popis);
            saved = section.post();
        }
        // The section's save is the last step, so only then is everything committed.
        if (saved)
            transaction.commit();
    } catch (...) {
        // Without a written centre, the editor still holds the user's input, so nothing is
        // restored before rethrowing.
        if (centrePosted)
            showStored();
        throw;
    }
    // The transaction was not committed, so the centre goes back to editing with the user's input.
    if (!saved) {
        showStored();
        return CentreSave::Failed;
    }
    // An open warehouse list now shows the new or reused warehouse.
    if (global_.FDTSklady.isActive())
        global_.FDTSklady.refresh();
    return CentreSave::Saved;
}

QString HierarchyService::ledgerDescription()
{
    // The location part is the data folder, in the platform's separators, when no server is set;
    // otherwise it is the server's description.
    const QString folder = global_.paths().server.isEmpty()
        ? QStringLiteral("data: %1").arg(QDir::toNativeSeparators(global_.paths().dataDir))
        : QStringLiteral("server: %1").arg(serverDescription(global_.paths().server));
    // A closed database or an inactive enterprise table reports only the location.
    if (!global_.FDConnectionKmenak.isOpen() || !global_.FDTPodnik.isActive())
        return QStringLiteral("Databáze není otevřena · ") + folder;
    QString name = global_.FDTPodnik.currentRow() >= 0 ? global_.FDTPodnik.value(QStringLiteral("Nazev")).toString().trimmed() : QString();
    // No current enterprise row reads as none. A blank or whitespace-only name falls back to the
    // enterprise number, e.g. number 5 gives "č. 5".
    if (global_.FDTPodnik.currentRow() < 0)
        name = QStringLiteral("žádný");
    else if (name.isEmpty())
        name = QStringLiteral("č. %1").arg(global_.FDTPodnik.value(QStringLiteral("ID_podnik")).toString());
    // Shown from the enterprise table's and the rebuild's events: a ledger
    // whose year cannot be read must not turn a done save into a failure.
    QString year;
    try {
        // A latest year of 0 or less means there are no documents to read a year from.
        const int latest = ledgerYear(global_.FDConnectionKmenak);
        year = latest > 0 ? QString::number(latest) : QStringLiteral("bez dokladů");
    } catch (const Error&) {
        year = QStringLiteral("nezjištěn");
    }
    // For example "Podnik: č. 5 · rok: bez dokladů · data: <folder>", with the folder in native
    // separators.
    return QStringLiteral("Podnik: %1 · rok: %2 · %3").arg(name, year, folder);
}

} // namespace kmenak
