/*
 * Keeps one document of a register open for editing as a copy in working tables of the code-list
 * database, loaded from the register data set's current row and written back through the
 * subclass's hooks inside a transaction on the stock database. Unsaved work is found by comparing
 * the working tables with a snapshot taken after loading. Once a commit has happened, `committed_`
 * records it, so that a later failure in showing, finishing or checking stock becomes a warning
 * and the save still stands. `writtenKeys_` collects every document key written, so that stock can
 * be checked afterwards. `loading_` stops the cursor's scroll events from reloading while the
 * editor itself moves the cursor.
 */
#include "app/documenteditor.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "base/dialogs.h"
#include "base/error.h"
#include "base/safefile.h"

#include <QDateTime>
#include <QDir>

namespace kmenak {

namespace {

// The order matters: it is the order of `currentKey` and `rowsKey`, so index 4 is ID_Doklad, which
// the number-taken message shows.
const QString kDokladKey = QStringLiteral("ID_Podnik;ID_Zavod;ID_Stredisko;ID_Usek;ID_Doklad");

// What may fail after a commit, and what the user does about it.
struct AfterCommit {
    QString step;
    QString remedy;
};
const AfterCommit kShowing{QStringLiteral("načíst zapsaný doklad do formuláře"),
                           QStringLiteral("Otevřete ho znovu ze seznamu dokladů.")};
const AfterCommit kCheckingStock{QStringLiteral("zjistit, zda nezůstal záporný stav zásob"),
                                 QStringLiteral("Stav zásob po místech ukáže okno „Stav“.")};
const AfterCommit kFinishing{QStringLiteral("přepočítat stav zásob"),
                             QStringLiteral("Stav se přepočítá při dalším zápisu dokladu nebo v okně „Stav“.")};

// Yields three lines: what was written, the failed step with the error text, and the remedy.
QString afterCommitWarning(const QString& written, const AfterCommit& failed, const Error& error)
{
    return QStringLiteral("%1\nPotom se nepodařilo %2: %3\n%4").arg(written, failed.step, error.message(), failed.remedy);
}

} // namespace

// Leaves out ID_Podnik at index 0; for example, the key {1, 2, 3, 4, 57} gives "2/3/4/57".
QString DocumentEditor::keyText(const QVariantList& key)
{
    QStringList parts;
    for (int i = 1; i < key.size(); ++i)
        parts.append(key[i].toString());
    return parts.join(QLatin1Char('/'));
}

DocumentEditor::DocumentEditor(TFGlobal& global, TableDataSet& documents, const QString& kind)
    : global_(global), documents_(documents), kind_(kind)
{
    // No reload happens while `showKey` moves the cursor, or before the working tables exist.
    subscriptions_.push_back(documents.afterScroll.subscribe([this] {
        if (!loading_ && tablesReady_)
            reload();
    }));
}

QVariantList DocumentEditor::currentKey() const
{
    // Empty when there is no stored current row; a row being inserted has no stored key yet, so
    // callers then treat the document as not stored and `stamped` is false.
    if (!documents_.isActive() || documents_.currentRow() < 0 || documents_.state() == DataSet::State::Insert)
        return {};
    QVariantList key;
    for (const QString& f : kDokladKey.split(QLatin1Char(';')))
        key.append(documents_.storedValue(f));
    return key;
}

QList<QVariantList> DocumentEditor::workingContent()
{
    QList<QVariantList> rows;
    Database& cis = global_.FDConnectionCiselnik;
    for (const TableDataSet* ds : workingSets()) {
        // Each table's rows follow its name, so that no row counts for another table's.
        rows.append({ds->tableName()});
        // Ordering by rowid keeps the comparison with the snapshot independent of how the engine
        // returns rows.
        Statement st = cis.prepare(QStringLiteral("select * from %1 order by rowid").arg(quoteIdentifier(ds->tableName())));
        while (st.step()) {
            QVariantList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row.append(st.value(c));
            rows.append(row);
        }
    }
    return rows;
}

DocumentEditor::DocumentRows DocumentEditor::workingRowsOrdered(const QString& order)
{
    Database& cis = global_.FDConnectionCiselnik;
    // The first working set is taken as the header and the last as the lines; `order` is appended
    // to the query as raw SQL.
    DocumentRows rows{workingRow(cis, workingSets().first()->tableName()), {}};
    Statement st = cis.prepare(QStringLiteral("select * from %1 %2").arg(workingSets().last()->tableName(), order));
    while (st.step()) {
        QVariantMap line;
        for (int c = 0; c < st.columnCount(); ++c)
            line.insert(st.columnName(c), st.value(c));
        rows.lines.append(line);
    }
    return rows;
}

void DocumentEditor::rememberLoaded() { loaded_ = workingContent(); }

bool DocumentEditor::unsaved()
{
    if (!tablesReady_)
        return false;
    for (const TableDataSet* ds : workingSets()) {
        // A pending insert counts as unsaved; an edit counts only when some field differs from its
        // stored value, so retyping the old value is not a change.
        if (ds->state() == DataSet::State::Insert)
            return true;
        if (ds->state() == DataSet::State::Edit)
            for (int f = 0; f < ds->fieldCount(); ++f)
                if (ds->value(f) != ds->storedValue(ds->field(f).name))
                    return true;
    }
    // Posted changes show up only as a difference from the snapshot taken by `rememberLoaded`.
    return workingContent() != loaded_;
}

void DocumentEditor::dropChanges()
{
    // The grids are cancelled first and then the register's own edit; reload then rebuilds the
    // working tables from the register's current row.
    for (TableDataSet* ds : workingSets())
        if (ds->isEditing())
            ds->cancel();
    if (documents_.isActive() && documents_.isEditing())
        documents_.cancel();
    if (tablesReady_)
        reload();
}

bool DocumentEditor::leave()
{
    // The save callback posts pending grid edits, then saves without confirming; only a plain
    // Saved counts as success for leaving.
    return mayLeave(
        global_.dialogs(), unsaved(),
        [this] {
            for (TableDataSet* ds : workingSets())
                if (ds->isEditing() && !ds->post())
                    return false;
            return saveAndFinish(false) == SaveResult::Saved;
        },
        [this] { dropChanges(); });
}

void DocumentEditor::showKey(const QVariantList& key)
{
    loading_ = true;
    // The guard clears `loading_` even when `refresh` or `locate` throws, so later scrolls reload
    // again.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loading_};
    documents_.refresh();
    if (!key.isEmpty())
        documents_.locate(kDokladKey, key);
}

void DocumentEditor::showSaved(bool inserting, const QVariantList& key)
{
    // The register row being inserted is cancelled under `loading_`, so its scroll does not reload
    // the stale working tables before `refresh`.
    if (inserting) {
        loading_ = true;
        documents_.cancel();
        loading_ = false;
    }
    showKey(key);
    reload();
}

void DocumentEditor::ensureTables()
{
    if (tablesReady_)
        return;
    // Runs only once; the flag is set after the tables are opened, so a throw here leaves it false
    // and the next call tries again.
    createWorkingTables();
    for (TableDataSet* ds : workingSets())
        ds->open();
    tablesReady_ = true;
}

bool DocumentEditor::hasYearAndMonth(const WorkingColumn& year, const WorkingColumn& month)
{
    ensureTables();
    const QVariantMap h = workingRow(global_.FDConnectionCiselnik, workingSets().first()->tableName());
    // Both values must be at least 1, so a null, 0 or negative year or month fails; the header
    // map's keys are the upper-cased column names.
    return h.value(year.name.toUpper()).toLongLong() >= 1 && h.value(month.name.toUpper()).toLongLong() >= 1;
}

bool DocumentEditor::stamped() const
{
    // A non-null stored Razitko marks the document as stamped; a document that is not stored is
    // never stamped.
    return !currentKey().isEmpty() && !documents_.storedValue(QStringLiteral("Razitko")).isNull();
}

std::optional<DocumentEditor::SaveStart> DocumentEditor::beginSave()
{
    // Edits still typed in the grids belong to the document saved.
    for (TableDataSet* ds : workingSets())
        if (ds->isEditing() && !ds->post())
            return {};
    // The header is read after the posts, so it includes the values just typed.
    SaveStart start{workingRow(global_.FDConnectionCiselnik, workingSets().first()->tableName())};
    if (!documents_.isActive() || start.header.isEmpty())
        return {};
    // An edit typed in the register's list is settled first.
    if (documents_.state() == DataSet::State::Edit && !documents_.post())
        return {};
    // Recorded before anything is written, so that `showSaved` knows whether to cancel the
    // register's insert.
    start.inserting = documents_.state() == DataSet::State::Insert;
    if (stamped())
        throw AppError(QStringLiteral("Formulář je pro úpravy uzamčen, záznamy nelze měnit.\r\nOprava je možná "
                                      "odpočtem chybného a novým záznamem správného množství."));
    return start;
}

QVariantList DocumentEditor::writeDocument(const DocumentRows& rows, const QVariantList& oldKey, bool appendNew,
                                          bool stamp)
{
    Database& stock = global_.FDConnectionKmenak;
    const QVariantList key = rowsKey(rows);
    try {
        const std::unique_ptr<StockUpkeep> upkeep = writeRows(rows, oldKey, appendNew);
        // Stamps within the same transaction as the rows, with user, computer and local time; the
        // document key fills the five key placeholders.
        if (stamp)
            stock.execute(QStringLiteral("update %1 set UserName=?, ComputerName=?, Razitko=? where ID_Podnik=? and "
                                         "ID_Zavod=? and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?")
                              .arg(documents_.tableName()),
                          QVariantList{global_.UserName, global_.ComputerName,
                                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}
                              + key);
        // The upkeep returned by `writeRows` is applied before the key is recorded, so a failure
        // here counts as nothing written.
        global_.services().stock.keepStock(upkeep);
    } catch (const DbError& e) {
        // A unique violation means the document number (key[4]) is already taken; any other
        // database error is reported with its text.
        throw AppError(e.isUniqueViolation() ? numberTakenMessage().arg(key[4].toLongLong())
                                             : notWrittenMessage() + QLatin1Char('\n') + e.message());
    }
    // Only a key whose write fully succeeded is recorded for the stock check.
    writtenKeys_.append(key);
    return key;
}

SaveResult DocumentEditor::commitSave(const DocumentRows& rows, const QVariantList& oldKey, bool appendNew,
                                      bool inserting, bool potvrdit, bool confirmable)
{
    QVariantList key;
    try {
        Transaction t(global_.FDConnectionKmenak);
        // Stamping needs both the request and the year and month; `commit` is reached only when
        // writing succeeded.
        key = writeDocument(rows, oldKey, appendNew, potvrdit && confirmable);
        t.commit();
    } catch (const DbError& e) {
        throw AppError(notWrittenMessage() + QLatin1Char('\n') + e.message());
    }
    // Set right after the commit and before showing, so that `saveAndFinish` treats any later
    // failure as a warning about data already written.
    committed_.emplace(key, potvrdit && confirmable ? SaveResult::Confirmed : SaveResult::Saved);
    // The data module's list shows what was written; the working tables
    // are loaded from it.
    showSaved(inserting, key);
    // The document was written open; the caller gets Saved, and the user is told why it was not
    // confirmed.
    if (potvrdit && !confirmable) {
        global_.dialogs().error(QStringLiteral("Záznam nelze potvrdit, chybí rok a měsíc."));
        return SaveResult::Saved;
    }
    return potvrdit ? SaveResult::Confirmed : SaveResult::Saved;
}

QString DocumentEditor::writeTextFile(const QString& text, const QString& fileName)
{
    // Empty text writes no file and returns empty.
    if (text.isEmpty())
        return {};
    SafeFile file(QDir(global_.paths().dataDir).filePath(fileName));
    file.write(text.toUtf8());
    file.commit();
    return text;
}

void DocumentEditor::tellNegativeStock(PlaceAssortments places, const QString& written)
{
    try {
        // Places the document used before the save are merged with the places of every key
        // written.
        for (const QVariantList& key : std::as_const(writtenKeys_))
            places.merge(stockPlaces(key));
        const QStringList lines = negativeStockLines(global_.FDConnectionKmenak, places);
        if (!lines.isEmpty())
            global_.dialogs().warning(lines.join(QLatin1Char('\n')));
    } catch (const Error& e) {
        global_.dialogs().warning(afterCommitWarning(written, kCheckingStock, e));
    }
}

SaveResult DocumentEditor::saveAndFinish(bool potvrdit)
{
    // Cleared for each save, so the result of an earlier save never counts here.
    committed_.reset();
    writtenKeys_.clear();
    // What the document moved before this save counts too: a place it no
    // longer names may be left short.
    PlaceAssortments before = stockPlaces(currentKey());
    const auto written = [this] {
        return QStringLiteral("%1 %2 je zapsán%3; znovu ho nezapisujte.")
            .arg(kind_, keyText(committed_->first),
                 committed_->second == SaveResult::Confirmed ? QStringLiteral(" a potvrzen") : QString());
    };
    SaveResult result = SaveResult::Refused;
    try {
        result = save(potvrdit);
    } catch (const Error& e) {
        // When nothing was committed, `finishSave` still runs and the original error is rethrown.
        if (!committed_) {
            // Nothing was written; what follows every save runs all the same.
            finishSave();
            throw;
        }
        // After a commit, the result stands as committed, and the error from loading it back is
        // only a warning.
        result = committed_->second;
        global_.dialogs().warning(afterCommitWarning(written(), kShowing, e));
    }
    try {
        finishSave();
    } catch (const Error& e) {
        // A failure in finishing after a commit ends the save with a warning; the status and the
        // stock check are skipped.
        if (!committed_)
            throw;
        global_.dialogs().warning(afterCommitWarning(written(), kFinishing, e));
        return result;
    }
    if (committed_)
        global_.dialogs().status(QStringLiteral("%1 %2 zapsán %3")
                                     .arg(kind_, keyText(committed_->first),
                                          committed_->second == SaveResult::Confirmed
                                              ? QStringLiteral("a potvrzen")
                                              : QStringLiteral("bez potvrzení")));
    // A document that does not count under the switch changed no stock.
    if (committed_ && (committed_->second == SaveResult::Confirmed || !global_.services().stock.confirmedOnly()))
        tellNegativeStock(std::move(before), written());
    return result;
}

bool DocumentEditor::runSequence(const QString& what, const std::function<bool(QVariantList& end)>& steps)
{
    // The key to return to when the steps are declined or fail.
    const QVariantList original = currentKey();
    PlaceAssortments before = stockPlaces(original);
    writtenKeys_.clear();
    QVariantList end;
    bool done = false;
    try {
        Transaction t(global_.FDConnectionKmenak);
        // The steps set `end` to the key shown afterwards; the transaction commits only when they
        // return true.
        done = steps(end);
        if (done)
            t.commit();
    } catch (...) {
        showKey(original);
        reload();
        finishSave();
        throw;
    }
    if (!done) {
        showKey(original);
        reload();
        finishSave();
        return false;
    }
    // The message names the open document `end`, which the user continues with.
    const QString written =
        QStringLiteral("%1 je zapsána (otevřený doklad %2); znovu ji nespouštějte.").arg(what, keyText(end));
    try {
        // After the commit, a failure in showing or finishing is only a warning, and the sequence
        // still returns true.
        showKey(end);
        reload();
    } catch (const Error& e) {
        global_.dialogs().warning(afterCommitWarning(written, kShowing, e));
    }
    try {
        finishSave();
    } catch (const Error& e) {
        global_.dialogs().warning(afterCommitWarning(written, kFinishing, e));
        return true;
    }
    tellNegativeStock(std::move(before), written);
    return true;
}

std::optional<DocumentEditor::DocumentRows> DocumentEditor::correctionStart(const WorkingColumn& year,
                                                                          const WorkingColumn& month)
{
    ensureTables();
    for (TableDataSet* ds : workingSets())
        if (ds->isEditing() && !ds->post())
            return {};
    DocumentRows rows = workingRows();
    if (rows.header.isEmpty())
        return {};
    if (!hasYearAndMonth(year, month)) {
        global_.dialogs().error(QStringLiteral("Záznam nelze potvrdit, chybí rok a měsíc."));
        return {};
    }
    return rows;
}

QVariantList DocumentEditor::writeCorrection(const DocumentRows& rows, const QVariantList& storedKey, bool stamp)
{
    if (const QString problem = correctionProblem(rows, storedKey); !problem.isEmpty())
        throw AppError(problem);
    // Only the superseded document keeps its place; the others are new.
    const bool appendNew = rows.header.value(QStringLiteral("OPRAVA")).toLongLong() >= 0;
    return writeDocument(rows, storedKey, appendNew, stamp);
}

std::optional<DocumentEditor::Correction> DocumentEditor::subtract(bool ask, const WorkingColumn& year,
                                                                  const WorkingColumn& month,
                                                                  const QString& numberColumn, const QString& m3Column,
                                                                  const std::function<void(const Correction&)>& alsoWrite)
{
    // A declined question returns none before anything is read or written.
    if (ask && !global_.dialogs().question(QStringLiteral("Mají se vygenerovat opravné záznamy s odečtem?")))
        return {};
    const QString number = numberColumn.toUpper();
    const QString oprava = QStringLiteral("OPRAVA");
    Correction made;
    const bool done = runSequence(QStringLiteral("Oprava odpočtem"), [&](QVariantList& end) {
        // Runs inside the transaction; when it fails, `runSequence` restores the original document
        // and the result is none.
        const std::optional<DocumentRows> stored = correctionStart(year, month);
        if (!stored)
            return false;
        // The superseded document, stamped again.
        DocumentRows superseded = *stored;
        // Written first, under the current key, and stamped again.
        superseded.header[oprava] = qlonglong(-1);
        made.superseded = writeCorrection(superseded, currentKey(), true);
        // The correction: the m3 negated under the next free number.
        DocumentRows correction = *stored;
        // `freeNumber` is asked again for each new document; each write passes the previous
        // document's key as its old key.
        correction.header[number] = freeNumber();
        correction.header[oprava] = qlonglong(1);
        for (QVariantMap& line : correction.lines)
            line[m3Column] = negatedQuantity(line.value(m3Column));
        made.correction = writeCorrection(correction, made.superseded, true);
        // The replacement, open, with the quantities as they were.
        DocumentRows replacement = *stored;
        replacement.header[number] = freeNumber();
        replacement.header[oprava] = qlonglong(0);
        // `end` becomes the replacement's key, so `runSequence` shows the open replacement after
        // the commit.
        made.replacement = end = writeCorrection(replacement, made.correction, false);
        // Extra writes run inside the same transaction, so a throw there rolls back all three
        // documents.
        if (alsoWrite)
            alsoWrite(made);
        return true;
    });
    if (!done)
        return {};
    global_.dialogs().status(QStringLiteral("Oprava odpočtem provedena: %1 %2 je opraven dokladem %3, správné "
                                            "hodnoty zapište do otevřeného dokladu %4")
                                 .arg(kind_.toLower(), keyText(made.superseded), keyText(made.correction),
                                      keyText(made.replacement)));
    return made;
}

} // namespace kmenak
