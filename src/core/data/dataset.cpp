/*
 * Keeps a navigable copy of a table's or query's rows in memory, with at most one row being edited
 * or inserted, and links detail sets to a master set's current row. open reads the field
 * definitions and then every row into rows_. Navigation moves current_ and tells each detail,
 * which re-reads when the master's key has changed. edit and append copy a row into pending_; post
 * writes it through the subclass's insertRow or updateRow and reads back the stored form. Before
 * moving, re-reading or changing a read setting, checkBrowseMode posts the details' edits and then
 * the set's own, and the step is skipped when a post is refused. TableDataSet reads and writes one
 * table by rowid, while QueryDataSet only reads and takes the kind of an untyped column from its
 * first non-null value.
 */
#include "data/dataset.h"

#include "data/fieldvalue.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace kmenak {

namespace {

// Splits a ";"-separated field list and trims each name; "A; ;B;" gives A and B, with empty and
// blank parts dropped.
QStringList splitFields(const QString& list)
{
    QStringList names;
    for (const QString& part : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// The named parameter for the i-th link field, e.g. ":kmenak_link0"; whereClause writes it and
// bindWhereParams binds it under the same name.
QString linkParameter(int i) { return QStringLiteral(":kmenak_link%1").arg(i); }

} // namespace

// ------------------------------------------------------------------ DataSet

DataSet::DataSet(Database& db, QObject* parent) : QObject(parent), db_(&db) {}

// Unlinks this set on both sides, so neither the master nor any detail keeps a pointer to it.
DataSet::~DataSet()
{
    if (master_)
        master_->details_.removeAll(this);
    for (DataSet* d : std::as_const(details_))
        d->master_ = nullptr;
}

void DataSet::checkActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("Data nejsou otevřena."));
}

void DataSet::checkWritable() const
{
    if (isReadOnly())
        throw DbError(QStringLiteral("Tato data jsou jen pro čtení, řádky nelze přidávat, měnit ani mazat."));
}

// stateChanged is emitted only when the state actually changes.
void DataSet::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

// ------------------------------------------------------------------ opening

void DataSet::open()
{
    // Opening an open set does nothing; refresh is what re-reads.
    if (isActive())
        return;
    // The field definitions must come first, because load converts each value according to its
    // field's kind. If loading fails they are cleared again and the state stays as it was.
    fields_ = readFieldDefs();
    try {
        load();
    } catch (...) {
        fields_.clear();
        throw;
    }
    current_ = rows_.isEmpty() ? -1 : 0;
    eof_ = bof_ = rows_.isEmpty();
    setState(State::Browse);
    emit dataReset();
    emit currentRowChanged(current_);
    // Details opened before this set now have a master row and re-read.
    notifyDetails(MasterChange::Reread);
    // The hooks run last, once the rows, the state and the details are settled.
    afterOpen();
    afterScroll();
}

void DataSet::close()
{
    if (!isActive())
        return;
    // Closing abandons a pending edit, as closing a screen's data does.
    pending_ = {};
    rows_.clear();
    fields_.clear();
    loadedMasterKey_.clear();
    current_ = -1;
    eof_ = bof_ = true;
    setState(State::Inactive);
    emit dataReset();
    emit currentRowChanged(-1);
    // Each detail drops its edit and re-reads; with no master row its key is empty, so it ends up
    // with no rows.
    notifyDetails(MasterChange::Closed);
}

// Collects the rows in a local vector and swaps them in only on success, so a failed read leaves
// rows_ as it was. loadedMasterKey_ is set before the statement is built because whereParams binds
// it, and it is restored if the read throws.
void DataSet::load()
{
    const QVariantList previousKey = loadedMasterKey_;
    loadedMasterKey_ = master_ ? masterKey() : QVariantList();
    try {
        QVector<Row> rows;
        // A detail without a master row has no rows; there is nothing to ask.
        if (!master_ || !loadedMasterKey_.isEmpty()) {
            Statement st = selectStatement();
            // TableDataSet selects rowid as column 0, so field i sits at statement column i+1.
            const int offset = hasRowIds() ? 1 : 0;
            // When the statement has fewer columns than there are fields, the remaining fields
            // stay null in each row; extra columns are ignored.
            const int count = std::min(fieldCount(), st.columnCount() - offset);
            // Values of a known kind are converted as they are read; the
            // others once their kind is known.
            QVector<bool> known(count);
            QVector<int> later;
            for (int i = 0; i < count; ++i)
                if (!(known[i] = isKindKnown(i)))
                    later.append(i);
            while (st.step()) {
                Row row;
                row.rowid = offset ? st.int64(0) : 0;
                row.values.resize(fieldCount());
                for (int i = 0; i < count; ++i)
                    row.values[i] = known[i] ? fromStored(i, st.value(i + offset)) : st.value(i + offset);
                rows.append(std::move(row));
            }
            // Columns whose kind was unknown get it here from the raw values. Only then are they
            // converted, in a second pass over all rows.
            completeFieldDefs(rows);
            for (const int i : std::as_const(later))
                for (Row& row : rows)
                    row.values[i] = fromStored(i, row.values[i]);
        }
        rows_.swap(rows);
    } catch (...) {
        loadedMasterKey_ = previousKey;
        throw;
    }
}

// Re-reads and chooses the current row. With keepRow, the row with the same rowid wins, otherwise
// the old index clamped to the new size. Without keepRow, or when there was no current row, the
// first row is chosen. Example: current index 7 of 10, 5 rows after the re-read, rowid gone:
// qBound(0, 7, 4) gives row 4. The state is not changed.
void DataSet::reload(bool keepRow)
{
    const bool hadRow = current_ >= 0 && current_ < rows_.size();
    const qint64 rowid = hadRow ? rows_[current_].rowid : 0;
    const int index = current_;
    load();
    int row = -1;
    if (!rows_.isEmpty()) {
        row = 0;
        if (keepRow && hadRow) {
            row = qBound(0, index, int(rows_.size()) - 1);
            // Without row ids there is nothing to match by, so only the clamped index applies.
            if (hasRowIds()) {
                for (int i = 0; i < rows_.size(); ++i) {
                    if (rows_[i].rowid == rowid) {
                        row = i;
                        break;
                    }
                }
            }
        }
    }
    current_ = row;
    eof_ = bof_ = rows_.isEmpty();
    emit dataReset();
    emit currentRowChanged(current_);
    notifyDetails(MasterChange::Reread);
    afterScroll();
}

void DataSet::refresh()
{
    checkActive();
    // Pending edits of the details and of this set are posted first; if either is refused, nothing
    // is re-read.
    if (!checkBrowseMode())
        return;
    reload(true);
}

// A setting that decides which rows are read: an open dataset re-reads, and
// keeps the old setting when that fails.
template <class T>
void DataSet::changeReadSetting(T& setting, const T& value, bool reread)
{
    // When no re-read is needed (e.g. new filter text while filtering is off) or the set is
    // closed, the setting simply changes.
    if (!reread || !isActive()) {
        setting = value;
        return;
    }
    if (!checkBrowseMode())
        return;
    // The old value is kept so that a failed re-read leaves both the setting and the rows as they
    // were before.
    const T old = std::exchange(setting, value);
    try {
        reload(true);
    } catch (...) {
        setting = old;
        throw;
    }
}

void DataSet::setFilter(const QString& condition)
{
    // Filter text changes the rows only while filtering is on.
    if (condition != filter_)
        changeReadSetting(filter_, condition, filtered_);
}

void DataSet::setFiltered(bool on)
{
    // Toggling filtering re-reads only when there is filter text to apply.
    if (on != filtered_)
        changeReadSetting(filtered_, on, !filter_.trimmed().isEmpty());
}

void DataSet::setIndexFieldNames(const QString& fields)
{
    if (fields != indexFields_)
        changeReadSetting(indexFields_, fields, true);
}

void DataSet::setMaster(DataSet* master, const QString& masterFields, const QString& detailFields)
{
    // Both lists must pair one to one: "IdFaktura;Rada" with "IdFaktura" throws. The names
    // themselves are checked only when the key is read (masterKey) or the where clause is built.
    const QStringList mf = splitFields(masterFields);
    const QStringList df = splitFields(detailFields);
    if (master == this)
        throw DbError(QStringLiteral("Tabulka nemůže být nadřízená sama sobě."));
    if (master && (mf.isEmpty() || mf.size() != df.size()))
        throw DbError(QStringLiteral("Pole nadřízené tabulky „%1“ a podřízené tabulky „%2“ si neodpovídají.")
                          .arg(masterFields, detailFields));
    // If the pending edits cannot be posted, the old link stays.
    if (isActive() && !checkBrowseMode())
        return;
    if (master_)
        master_->details_.removeAll(this);
    master_ = master;
    masterFields_ = master ? mf : QStringList();
    detailFields_ = master ? df : QStringList();
    if (master_)
        master_->details_.append(this);
    // The set re-reads under the new link and starts at its first row.
    if (isActive())
        reload(false);
}

// ------------------------------------------------------------ master-detail

QVariantList DataSet::masterKey() const
{
    // An empty key means there is no master row; load then returns no rows without querying.
    if (!master_ || !master_->isActive() || master_->current_ < 0)
        return {};
    // The stored row, not the pending edit: the detail rows in the database
    // carry the stored key until the master's change is posted.
    const Row& row = master_->rows_[master_->current_];
    QVariantList key;
    for (const QString& name : masterFields_)
        key.append(row.values.value(master_->checkedField(name)));
    return key;
}

// Precondition: the set is editing and has a current row. Returns true when the pending edit
// changes any field that some detail links by.
bool DataSet::changesDetailKey() const
{
    for (const DataSet* d : details_)
        for (const QString& name : d->masterFields_) {
            const int f = checkedField(name);
            if (!sameValue(rows_[current_].values.value(f), pending_.values.value(f)))
                return true;
        }
    return false;
}

// Stops at the first detail that refuses; the details before it remain posted.
bool DataSet::postDetails()
{
    for (DataSet* d : std::as_const(details_))
        if (!d->checkBrowseMode())
            return false;
    return true;
}

// Returns true when neither the details nor this set have anything pending.
bool DataSet::checkBrowseMode()
{
    if (!postDetails())
        return false;
    return isEditing() ? post() : true;
}

void DataSet::notifyDetails(MasterChange change)
{
    // Iterates over a copy, so a detail that links or unlinks details during its handler does not
    // disturb the loop.
    const QList<DataSet*> details = details_;
    for (DataSet* d : details)
        d->masterChanged(change);
}

void DataSet::masterChanged(MasterChange change)
{
    if (!isActive())
        return;
    const QVariantList key = masterKey();
    // A move to a master row with the same key leaves the detail untouched, as after posting a
    // master row whose link fields kept their values.
    if (change == MasterChange::Moved && key == loadedMasterKey_)
        return;
    if (change == MasterChange::Closed && isEditing()) {
        // The master is gone, and with it the rows this edit belongs to.
        if (state_ == State::Insert)
            rows_.removeAt(current_);
        pending_ = {};
        current_ = -1;
        setState(State::Browse);
    } else if (isEditing() && !checkBrowseMode()) {
        return; // the edit is kept; the next change of the master tries again
    }
    // With the same key (the master re-read) the detail keeps its current row; a new key starts at
    // the first row.
    const bool sameKey = key == loadedMasterKey_;
    try {
        reload(sameKey);
    } catch (...) {
        // Rows of another master row must not stay on show.
        rows_.clear();
        loadedMasterKey_.clear();
        current_ = -1;
        eof_ = bof_ = true;
        emit dataReset();
        emit currentRowChanged(-1);
        throw;
    }
}

// ------------------------------------------------------------------- fields

int DataSet::fieldIndex(const QString& name) const
{
    // Case-insensitive linear search over the field definitions; returns -1 when the name is
    // absent.
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DataSet::checkedField(const QString& name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("Pole %1 neexistuje.").arg(name));
    return f;
}

QVariant DataSet::value(const QString& name) const { return value(checkedField(name)); }

QVariant DataSet::value(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("Pole číslo %1 neexistuje.").arg(field));
    // During an edit the pending values are read, otherwise the stored row; with no current row
    // the value is null.
    if (isEditing())
        return pending_.values.value(field);
    if (current_ < 0)
        return {};
    return rows_[current_].values.value(field);
}

QVariant DataSet::storedValue(const QString& name) const
{
    const int field = checkedField(name);
    // Returns the value as stored, ignoring the pending edit; a row being inserted has none yet,
    // so it reads as null.
    if (state_ == State::Insert || current_ < 0)
        return {};
    return rows_[current_].values.value(field);
}

void DataSet::setValue(const QString& name, const QVariant& value) { setValue(checkedField(name), value); }

void DataSet::setValue(int field, const QVariant& value)
{
    if (field < 0 || field >= fieldCount())
        throw DbError(QStringLiteral("Pole číslo %1 neexistuje.").arg(field));
    if (!isEditing())
        throw DbError(QStringLiteral("Pole %1: záznam není v úpravách.").arg(fields_[field].name));
    // The value is converted by convertFieldValue for the field's definition before comparing, so
    // an equal value in another form emits nothing.
    const QVariant converted = convert(field, value);
    if (sameValue(pending_.values[field], converted))
        return;
    pending_.values[field] = converted;
    emit rowChanged(current_);
}

QVariant DataSet::convert(int field, const QVariant& value) const { return convertFieldValue(fields_[field], value); }

// Free helpers that pass the row's value, including the pending edit, to the field-level text
// functions.
QString fieldEditText(const DataSet& dataSet, int row, int field, const QLocale& locale)
{
    return fieldEditText(dataSet.field(field), dataSet.rowValue(row, field), locale);
}

QString fieldGridText(const DataSet& dataSet, int row, int field)
{
    return fieldGridText(dataSet.field(field), dataSet.rowValue(row, field));
}

QVariant DataSet::fromStored(int field, const QVariant& value) const
{
    return storedFieldValue(fields_[field], value);
}

QVariant DataSet::rowValue(int row, int field) const
{
    // An out-of-range row or field gives null instead of throwing. The current row shows its
    // pending values during an edit.
    if (row < 0 || row >= rows_.size() || field < 0 || field >= fieldCount())
        return {};
    if (isEditing() && row == current_)
        return pending_.values.value(field);
    return rows_[row].values.value(field);
}

QString DataSet::displayText(int row, int field) const
{
    // The field index must be valid: unlike rowValue's check, fields_ is indexed directly here.
    return fieldDisplayText(fields_[field], rowValue(row, field));
}

// --------------------------------------------------------------- navigation

void DataSet::setCurrent(int row, bool notify)
{
    // Staying on the same row emits nothing and does not notify the details.
    if (row == current_)
        return;
    current_ = row;
    emit currentRowChanged(row);
    notifyDetails(MasterChange::Moved);
    if (notify)
        afterScroll();
}

void DataSet::first()
{
    checkActive();
    if (!checkBrowseMode())
        return;
    // On a non-empty set both flags clear; only an empty set sets both.
    eof_ = bof_ = rows_.isEmpty();
    if (!rows_.isEmpty())
        setCurrent(0);
}

void DataSet::last()
{
    checkActive();
    if (!checkBrowseMode())
        return;
    eof_ = bof_ = rows_.isEmpty();
    if (!rows_.isEmpty())
        setCurrent(int(rows_.size()) - 1);
}

void DataSet::next()
{
    checkActive();
    if (!checkBrowseMode())
        return;
    if (rows_.isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    bof_ = false;
    // At the last row next stays put and sets eof: with 3 rows and current 2, current stays 2 and
    // eof is true.
    if (current_ >= rows_.size() - 1) {
        eof_ = true;
        return;
    }
    eof_ = false;
    setCurrent(current_ + 1);
}

void DataSet::prior()
{
    checkActive();
    if (!checkBrowseMode())
        return;
    if (rows_.isEmpty()) {
        eof_ = bof_ = true;
        return;
    }
    eof_ = false;
    // At the first row prior stays put and sets bof.
    if (current_ <= 0) {
        bof_ = true;
        return;
    }
    bof_ = false;
    setCurrent(current_ - 1);
}

void DataSet::moveTo(int row)
{
    checkActive();
    if (!checkBrowseMode())
        return;
    if (rows_.isEmpty())
        return;
    eof_ = bof_ = false;
    // The target is clamped: moveTo(99) on 5 rows lands on row 4, and an empty set does nothing.
    setCurrent(qBound(0, row, int(rows_.size()) - 1));
}

bool DataSet::locate(const QString& fields, const QVariantList& values)
{
    checkActive();
    const QStringList names = splitFields(fields);
    if (names.size() != values.size())
        throw DbError(QStringLiteral("Hledání: %1 polí, ale %2 hodnot.").arg(names.size()).arg(values.size()));
    QList<int> indexes;
    QVariantList wanted;
    for (int i = 0; i < names.size(); ++i) {
        // Each wanted value is converted to its field's kind, so it compares in the same form as
        // the cached rows.
        const int f = checkedField(names[i]);
        indexes.append(f);
        try {
            wanted.append(convert(f, values[i]));
        } catch (const DbError&) {
            // A value the field cannot take matches no row, so this returns false without posting
            // or moving.
            return false; // no row of this field can hold such a value
        }
    }
    // Pending edits are posted before moving; a refusal counts as not found.
    if (!checkBrowseMode())
        return false;
    // The first matching row in cache order wins.
    for (int r = 0; r < rows_.size(); ++r) {
        bool match = true;
        for (int i = 0; i < indexes.size() && match; ++i)
            match = sameValue(rows_[r].values[indexes[i]], wanted[i]);
        if (!match)
            continue;
        eof_ = bof_ = false;
        // afterScroll is called here even when the found row is already current, where setCurrent
        // alone would not call it.
        setCurrent(r, false);
        afterScroll();
        return true;
    }
    return false;
}

// ------------------------------------------------------------------ editing

bool DataSet::append()
{
    checkActive();
    checkWritable();
    if (!checkBrowseMode())
        return false;
    if (guards.beforeInsert && !guards.beforeInsert(*this))
        return false;

    // The new row starts with the master's key in the detail link fields, converted as stored
    // values; every other field is null.
    Row row;
    row.values.resize(fieldCount());
    if (master_) {
        const QVariantList key = masterKey();
        for (int i = 0; i < key.size() && i < detailFields_.size(); ++i) {
            const int f = checkedField(detailFields_[i]);
            row.values[f] = fromStored(f, key[i]);
        }
    }
    // Remembered so that cancel can return to the row that was current before the insert.
    rowBeforeInsert_ = current_;
    // The new row goes at the end of the cache whatever the order, and stays there until the next
    // read.
    rows_.append(row);
    current_ = int(rows_.size()) - 1;
    pending_ = row;
    eof_ = bof_ = false;
    setState(State::Insert);
    emit rowInserted(current_);
    emit currentRowChanged(current_);
    // Details read their key from the stored copy in rows_, which is this blank row, not from
    // pending_.
    notifyDetails(MasterChange::Moved);

    try {
        // If onNewRecord throws, the insert is cancelled while the set is still inserting, and the
        // exception passes on.
        onNewRecord();
    } catch (...) {
        if (state_ == State::Insert)
            cancel();
        throw;
    }
    if (state_ != State::Insert)
        return false; // a listener cancelled the new row
    emit rowChanged(current_);
    afterInsert();
    afterScroll();
    return true;
}

bool DataSet::edit()
{
    checkActive();
    checkWritable();
    // Calling edit while already editing returns true without asking the beforeEdit guard again.
    if (isEditing())
        return true;
    if (current_ < 0)
        throw DbError(QStringLiteral("Není žádný záznam k úpravě."));
    if (guards.beforeEdit && !guards.beforeEdit(*this))
        return false;
    // The edit works on a copy; rows_ keeps the stored values until post.
    pending_ = rows_[current_];
    setState(State::Edit);
    return true;
}

bool DataSet::post()
{
    checkActive();
    if (!isEditing())
        return true;
    if (guards.beforePost && !guards.beforePost(*this))
        return false;
    if (!isEditing())
        return false; // beforePost cancelled the edit itself
    // Details' pending rows carry the old key; they are saved before the key
    // moves, and the cascade takes them along.
    if (state_ == State::Edit && changesDetailKey() && !postDetails())
        return false;

    qint64 rowid = 0;
    try {
        // insertRow returns the new rowid; updateRow returns the rowid after the write, which may
        // differ from before.
        rowid = state_ == State::Insert ? insertRow(pending_) : updateRow(rows_[current_], pending_);
    } catch (const DbError& e) {
        // The row keeps its state and pending values, so the user can mend them.
        if (guards.onPostError && guards.onPostError(*this, e) == PostErrorAction::Abort)
            return false;
        // Without a handler, or when it does not answer Abort, the error passes on with the row
        // still in edit.
        throw;
    }

    // If the read-back finds nothing (the base readRow always answers false) or fails, the pending
    // values with the new rowid stand in the cache.
    Row written = pending_;
    written.rowid = rowid;
    try {
        // Keep the values in the form the database stored (defaults, affinity).
        Row stored;
        if (readRow(rowid, stored))
            written = stored;
    } catch (const DbError&) {
        // Saved already; the values as written are shown until the next read.
    }
    rows_[current_] = written;
    pending_ = {};
    setState(State::Browse);
    emit rowChanged(current_);
    // Details re-read only if the stored key now differs from the one they loaded.
    notifyDetails(MasterChange::Moved);
    afterPost();
    return true;
}

void DataSet::cancel()
{
    if (!isActive() || !isEditing())
        return;
    // Cancelling an insert drops the row from the cache and returns to the earlier row, clamped.
    // An earlier index of -1 with rows left gives row 0.
    if (state_ == State::Insert) {
        const int removed = current_;
        rows_.removeAt(removed);
        pending_ = {};
        current_ = rows_.isEmpty() ? -1 : qBound(0, rowBeforeInsert_, int(rows_.size()) - 1);
        eof_ = bof_ = rows_.isEmpty();
        setState(State::Browse);
        emit rowRemoved(removed);
        emit currentRowChanged(current_);
        notifyDetails(MasterChange::Moved);
        afterCancel();
        afterScroll();
        return;
    }
    // Cancelling an edit discards the pending values; the stored row was never changed.
    pending_ = {};
    setState(State::Browse);
    emit rowChanged(current_);
    notifyDetails(MasterChange::Moved);
    afterCancel();
}

bool DataSet::remove()
{
    checkActive();
    checkWritable();
    // A row being inserted is only dropped from the cache; nothing is deleted in the database.
    if (state_ == State::Insert) {
        cancel();
        return true;
    }
    if (current_ < 0)
        throw DbError(QStringLiteral("Není žádný záznam ke smazání."));
    // Only the details' edits are posted; this set's own pending edit is discarded once the delete
    // succeeds.
    if (!postDetails())
        return false;
    if (guards.beforeDelete && !guards.beforeDelete(*this))
        return false;

    {
        // deleteAlso and the delete share one transaction. If either throws, the transaction is
        // not committed, and the cache and state are left unchanged.
        Transaction transaction(*db_);
        if (guards.deleteAlso)
            guards.deleteAlso(*this);
        deleteRow(rows_[current_]);
        transaction.commit();
    }

    const int removed = current_;
    pending_ = {};
    setState(State::Browse);
    rows_.removeAt(removed);
    // The row that moves into the deleted row's place becomes current, or else the new last row:
    // deleting row 4 of 5 leaves row 3 current.
    current_ = rows_.isEmpty() ? -1 : qMin(removed, int(rows_.size()) - 1);
    eof_ = bof_ = rows_.isEmpty();
    emit rowRemoved(removed);
    emit currentRowChanged(current_);
    notifyDetails(MasterChange::Moved);
    afterDelete();
    afterScroll();
    return true;
}

// ------------------------------------------------------- statement fragments

QString DataSet::whereClause() const
{
    QStringList parts;
    // Each link field is compared with its parameter, giving e.g. " where IdFaktura=:kmenak_link0
    // and (Castka>0)" with the name quoted. The filter text goes in parentheses so that an "or"
    // inside it stays within its own term.
    for (int i = 0; i < detailFields_.size(); ++i)
        parts.append(quoteIdentifier(fields_[checkedField(detailFields_[i])].name) + QLatin1Char('=')
                     + linkParameter(i));
    if (filtered_ && !filter_.trimmed().isEmpty())
        parts.append(QLatin1Char('(') + filter_ + QLatin1Char(')'));
    return parts.isEmpty() ? QString() : QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

// Uses the key that load recorded, not the master's current key, so the parameters match the rows
// the set believes it holds.
QVariantList DataSet::whereParams() const { return master_ ? loadedMasterKey_ : QVariantList(); }

void DataSet::bindWhereParams(Statement& statement) const
{
    const QVariantList params = whereParams();
    for (int i = 0; i < params.size(); ++i)
        statement.bind(linkParameter(i), params[i]);
}

QString DataSet::orderClause() const
{
    QStringList parts;
    // "Nazev:N;Kod:D" gives order by Nazev collate nocase, Kod desc. Unknown names go in as
    // written, and colon > 0 keeps a leading colon from being read as options.
    for (const QString& item : splitFields(indexFields_)) {
        // "Name:D" orders descending, "Name:N" without regard to letter case.
        QString name = item;
        QString options;
        const qsizetype colon = item.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            name = item.left(colon).trimmed();
            options = item.mid(colon + 1).trimmed().toUpper();
        }
        const int f = fieldIndex(name);
        QString term = f >= 0 ? quoteIdentifier(fields_[f].name) : name;
        if (options.contains(QLatin1Char('N')))
            term += QStringLiteral(" collate nocase");
        if (options.contains(QLatin1Char('D')))
            term += QStringLiteral(" desc");
        parts.append(term);
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" order by ") + parts.join(QStringLiteral(", "));
}

// Defaults: readRow finding nothing makes post keep the written values, and a known kind makes
// load convert values as it reads them.
bool DataSet::readRow(qint64, Row&) { return false; }

void DataSet::completeFieldDefs(const QVector<Row>&) {}

bool DataSet::isKindKnown(int) const { return true; }

// ------------------------------------------------------------- TableDataSet

TableDataSet::TableDataSet(Database& db, const QString& table, QObject* parent) : DataSet(db, parent), table_(table)
{
}

void TableDataSet::setTableName(const QString& table)
{
    // The table can change only while the set is closed, since the fields were read from it.
    if (isActive())
        throw DbError(QStringLiteral("Otevřená data nemohou změnit tabulku (%1).").arg(table_));
    table_ = table;
}

QList<DataSet::FieldDef> TableDataSet::readFieldDefs()
{
    QList<FieldDef> defs;
    // Each field's kind comes from the column's declared type. A missing table or an empty name
    // gives no columns and throws.
    if (!table_.isEmpty())
        for (const ColumnInfo& c : tableColumns(database(), table_))
            defs.append({c.name, c.declaredType, columnTypeFromDeclared(c.declaredType)});
    if (defs.isEmpty())
        throw DbError(QStringLiteral("Tabulka %1 neexistuje.").arg(table_));
    return defs;
}

QString TableDataSet::columnList() const
{
    QStringList columns;
    // The columns follow field order, so statement column i+1 matches field i in readRow and load.
    for (const FieldDef& f : fields_)
        columns.append(quoteIdentifier(f.name));
    return columns.join(QStringLiteral(", "));
}

Statement TableDataSet::selectStatement()
{
    const QString order = orderClause();
    // rowid last keeps rows with equal index values in a stable order.
    const QString sql = QStringLiteral("select rowid, ") + columnList() + QStringLiteral(" from ")
        + quoteIdentifier(table_) + whereClause()
        + (order.isEmpty() ? QStringLiteral(" order by rowid") : order + QStringLiteral(", rowid"));
    Statement st = database().prepare(sql);
    bindWhereParams(st);
    return st;
}

bool TableDataSet::readRow(qint64 rowid, Row& row)
{
    Statement st = database().prepare(QStringLiteral("select rowid, ") + columnList() + QStringLiteral(" from ")
                                      + quoteIdentifier(table_) + QStringLiteral(" where rowid=?"));
    // A missing row is not an error here: the answer is false and post keeps its own values.
    st.bind(1, rowid);
    if (!st.step())
        return false;
    row.rowid = st.value(0).toLongLong();
    row.values.resize(fieldCount());
    for (int i = 0; i < fieldCount(); ++i)
        row.values[i] = fromStored(i, st.value(i + 1));
    return true;
}

qint64 TableDataSet::insertRow(const Row& row)
{
    // Empty cells are left out, so the columns' defaults apply.
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        if (row.values.value(i).isNull())
            continue;
        columns.append(quoteIdentifier(fields_[i].name));
        values.append(row.values[i]);
    }
    QString sql = QStringLiteral("insert into ") + quoteIdentifier(table_);
    if (columns.isEmpty()) {
        // When every cell is empty the row is inserted with all defaults.
        sql += QStringLiteral(" default values");
    } else {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks.append(QStringLiteral("?"));
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (")
            + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    Statement st = database().prepare(sql + QStringLiteral(" returning rowid"));
    st.bindAll(values);
    // One step reads the returned rowid; execute then runs the statement to its end. With no row
    // returned the rowid is 0.
    const qint64 rowid = st.step() ? st.int64(0) : 0;
    st.execute();
    return rowid;
}

qint64 TableDataSet::updateRow(const Row& before, const Row& after)
{
    QStringList assignments;
    QVariantList values;
    for (int i = 0; i < fieldCount(); ++i) {
        // Only changed columns are written. With nothing changed no statement runs and the rowid
        // stays the same.
        if (sameValue(before.values.value(i), after.values.value(i)))
            continue;
        assignments.append(quoteIdentifier(fields_[i].name) + QStringLiteral("=?"));
        values.append(after.values.value(i));
    }
    if (assignments.isEmpty())
        return before.rowid;
    values.append(before.rowid);
    // The row id comes back because changing an INTEGER PRIMARY KEY changes it.
    Statement st = database().prepare(QStringLiteral("update ") + quoteIdentifier(table_) + QStringLiteral(" set ")
                                      + assignments.join(QStringLiteral(", "))
                                      + QStringLiteral(" where rowid=? returning rowid"));
    st.bindAll(values);
    // No returned row means the stored rowid no longer exists, e.g. another connection deleted it.
    if (!st.step())
        throw DbError(QStringLiteral("Ukládaný záznam už v tabulce %1 není.").arg(table_));
    const qint64 rowid = st.value(0).toLongLong();
    st.execute();
    return rowid;
}

void TableDataSet::deleteRow(const Row& row)
{
    // A rowid that matches no row deletes nothing, and that is not reported.
    database().execute(QStringLiteral("delete from ") + quoteIdentifier(table_) + QStringLiteral(" where rowid=?"),
                       {row.rowid});
}

// ------------------------------------------------------------- QueryDataSet

namespace {

QString queryText(const QString& sql)
{
    QString text = sql.trimmed();
    // Trailing semicolons are removed so the text can be wrapped as a subquery: "select 1;; "
    // becomes "select 1".
    while (text.endsWith(QLatin1Char(';')))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

QueryDataSet::QueryDataSet(Database& db, const QString& sql, QObject* parent) : DataSet(db, parent), sql_(sql) {}

void QueryDataSet::setSql(const QString& sql)
{
    // The set is closed, so the next open reads the field definitions of the new text; parameters
    // set earlier stay.
    close();
    sql_ = sql;
}

void QueryDataSet::setParam(const QString& name, const QVariant& value)
{
    // ":Id" and "Id" share one entry; selectStatement binds it as ":Id".
    params_[name.startsWith(QLatin1Char(':')) ? name.mid(1) : name] = value;
}

QList<DataSet::FieldDef> QueryDataSet::readFieldDefs()
{
    const QString text = queryText(sql_);
    if (text.isEmpty())
        throw DbError(QStringLiteral("Dotaz nemá text."));
    // The statement is only prepared to read its columns, never stepped.
    Statement st = database().prepare(text);
    QList<FieldDef> defs;
    guessed_.clear();
    for (int i = 0; i < st.columnCount(); ++i) {
        const QString declared = st.declaredType(i);
        // A column without a declared type (e.g. an expression) starts as unbounded text and is
        // marked as guessed.
        const bool guess = declared.trimmed().isEmpty();
        defs.append({st.columnName(i), declared,
                     guess ? ColumnType{ColumnKind::Text, kUnboundedStringLength} : columnTypeFromDeclared(declared)});
        guessed_.append(guess);
    }
    return defs;
}

bool QueryDataSet::isKindKnown(int field) const { return !guessed_.value(field); }

void QueryDataSet::completeFieldDefs(const QVector<Row>& rows)
{
    for (int i = 0; i < guessed_.size() && i < fields_.size(); ++i) {
        if (!guessed_[i])
            continue;
        // The first non-null value decides the kind: LongLong becomes Integer, Double becomes
        // Float, anything else Text. A column with only nulls stays guessed as unbounded text.
        for (const Row& row : rows) {
            const QVariant& v = row.values.value(i);
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::LongLong)
                fields_[i].type = {ColumnKind::Integer};
            else if (v.typeId() == QMetaType::Double)
                fields_[i].type = {ColumnKind::Float};
            else
                fields_[i].type = {ColumnKind::Text, kUnboundedStringLength};
            // Once settled, the kind counts as known, and later re-reads of the open set convert
            // the column as they read it.
            guessed_[i] = false;
            break;
        }
    }
}

Statement QueryDataSet::selectStatement()
{
    QString text = queryText(sql_);
    const QString where = whereClause();
    const QString order = orderClause();
    // The query stays as written (PRAGMAs included) unless rows are to be
    // picked or ordered; the line breaks keep a closing comment line closed.
    if (!where.isEmpty() || !order.isEmpty())
        text = QStringLiteral("select * from (\n") + text + QStringLiteral("\n) as q") + where + order;
    Statement st = database().prepare(text);
    // Query parameters are bound first, then the link parameters of the where clause.
    for (auto it = params_.cbegin(); it != params_.cend(); ++it)
        st.bind(QLatin1Char(':') + it.key(), it.value());
    bindWhereParams(st);
    return st;
}

// The three writers refuse whatever they are given, so posting or deleting rows of a query result
// fails with a DbError.
qint64 QueryDataSet::insertRow(const Row&)
{
    throw DbError(QStringLiteral("Výsledek dotazu je jen pro čtení, řádky nelze přidávat."));
}

qint64 QueryDataSet::updateRow(const Row&, const Row&)
{
    throw DbError(QStringLiteral("Výsledek dotazu je jen pro čtení, řádky nelze měnit."));
}

void QueryDataSet::deleteRow(const Row&)
{
    throw DbError(QStringLiteral("Výsledek dotazu je jen pro čtení, řádky nelze mazat."));
}

} // namespace kmenak
