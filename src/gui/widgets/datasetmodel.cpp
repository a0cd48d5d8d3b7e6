/*
 * Exposes a DataSet as a Qt table model and keeps per-field display settings. setDataSet and
 * setFieldNames reset the model and resolve each column's field name to a dataset field index. The
 * dataset's reset, row-change, insert and remove signals are then followed with the matching model
 * notifications, keeping rows_ in step with the record count. data() turns cell values into grid
 * text, edit text, check states, right alignment for numbers and colours from the caller's rule.
 * setData checks typed text, moves the dataset to the edited row, puts it into editing and sets
 * the value.
 */
#include "widgets/datasetmodel.h"

#include "data/dataset.h"
#include "widgets/fieldtitles.h"
#include "widgets/widgetdialogs.h"

#include <QBrush>
#include <QScopedValueRollback>

namespace kmenak {

namespace {

// Keys of the per-field hashes; lower case makes "Cena" and "cena" one entry.
QString key(const QString& field) { return field.toLower(); }

bool isNumber(const QVariant& v)
{
    // Only these three value types count as numbers; a null or text value in a numeric column gets
    // no alignment.
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return true;
    default:
        return false;
    }
}

} // namespace

QColor opravaColour(const QVariant& oprava)
{
    // A null value, one that does not convert to an integer, and every number other than -1 and 1
    // give an invalid colour.
    if (oprava.isNull())
        return {};
    bool ok = false;
    const qlonglong n = oprava.toLongLong(&ok);
    if (!ok)
        return {};
    if (n == -1)
        return QColor(Qt::blue);
    if (n == 1)
        return QColor(Qt::red);
    return {};
}

// ------------------------------------------------------------- DataSetModel

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

void DataSetModel::setDataSet(DataSet* dataSet)
{
    // Setting the same dataset again does nothing, so there is neither a reset nor a second set of
    // connections.
    if (dataSet == dataSet_)
        return;
    // The previous dataset's signals must stop reaching the model before it switches.
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    beginResetModel();
    dataSet_ = dataSet;
    resolveFields();
    // A missing or inactive dataset shows zero rows.
    rows_ = dataSet_ && dataSet_->isActive() ? dataSet_->recordCount() : 0;
    endResetModel();
    if (!dataSet_)
        return;
    // Kept so the next setDataSet disconnects exactly these; currentRowChanged goes signal to
    // signal and is forwarded unchanged.
    connections_ = {
        connect(dataSet_, &DataSet::dataReset, this, &DataSetModel::dataSetReset),
        connect(dataSet_, &DataSet::rowChanged, this, &DataSetModel::dataSetRowChanged),
        connect(dataSet_, &DataSet::rowInserted, this, &DataSetModel::dataSetRowInserted),
        connect(dataSet_, &DataSet::rowRemoved, this, &DataSetModel::dataSetRowRemoved),
        connect(dataSet_, &DataSet::currentRowChanged, this, &DataSetModel::currentRowChanged),
    };
}

void DataSetModel::setFieldNames(const QStringList& names)
{
    beginResetModel();
    chosen_ = names;
    resolveFields();
    endResetModel();
}

QStringList DataSetModel::currentColumns() const
{
    // Named columns win even when a name is not a field of the dataset; such a column maps to -1
    // and shows empty cells.
    if (!chosen_.isEmpty())
        return chosen_;
    QStringList names;
    if (dataSet_)
        for (int i = 0; i < dataSet_->fieldCount(); ++i)
            names.append(dataSet_->field(i).name);
    return names;
}

void DataSetModel::resolveFields()
{
    columns_ = currentColumns();
    fieldIdx_.clear();
    for (const QString& name : std::as_const(columns_))
        fieldIdx_.append(dataSet_ ? dataSet_->fieldIndex(name) : -1);
}

// A column out of range gives an empty name.
QString DataSetModel::fieldName(int column) const { return columns_.value(column); }

int DataSetModel::columnOf(const QString& fieldName) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_[c].compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DataSetModel::setTitle(const QString& field, const QString& title)
{
    titles_.insert(key(field), title);
    // The title is stored even for a field that is not a column; the header is told only when it
    // is one.
    const int c = columnOf(field);
    if (c >= 0)
        emit headerDataChanged(Qt::Horizontal, c, c);
}

// A field without its own title falls back to fieldTitle().
QString DataSetModel::title(const QString& field) const { return titles_.value(key(field), fieldTitle(field)); }

void DataSetModel::setHidden(const QString& field, bool hidden)
{
    hidden_.insert(key(field), hidden);
    // The signal names no field, so a receiver learns only that some hidden setting changed.
    emit hiddenChanged();
}

bool DataSetModel::isHidden(const QString& field) const { return hidden_.value(key(field), false); }

// No signal: flags() and setData read the setting at their next call.
void DataSetModel::setFieldReadOnly(const QString& field, bool readOnly) { readOnly_.insert(key(field), readOnly); }

bool DataSetModel::isFieldReadOnly(const QString& field) const { return readOnly_.value(key(field), false); }

void DataSetModel::setFlagStyle(const QString& field, FlagStyle style)
{
    flagStyles_.insert(key(field), style);
    const int c = columnOf(field);
    // Only the cells of that column are announced, for all rows.
    if (c >= 0 && rows_ > 0)
        emit dataChanged(index(0, c), index(rows_ - 1, c));
}

DataSetModel::FlagStyle DataSetModel::flagStyle(const QString& field) const
{
    return flagStyles_.value(key(field), FlagStyle::Check);
}

void DataSetModel::setColourRule(ColourRule rule)
{
    colourRule_ = std::move(rule);
    // Only the two colour roles are announced, so views redraw without re-reading text.
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1),
                         {Qt::ForegroundRole, Qt::BackgroundRole});
}

// ------------------------------------------------------ following the dataset

void DataSetModel::dataSetReset()
{
    // updating_ stays true for the whole method and is restored on every return, so isUpdating()
    // covers the row notifications below.
    QScopedValueRollback guard(updating_, true);
    const int rows = dataSet_ && dataSet_->isActive() ? dataSet_->recordCount() : 0;
    // The column list changed, as when no names were chosen and the dataset now has other fields:
    // only a full reset fits.
    if (currentColumns() != columns_) {
        beginResetModel();
        resolveFields();
        rows_ = rows;
        endResetModel();
        return;
    }
    // Same columns: a re-read changes only rows and values, so views keep
    // their current cell and selection, which a reset would drop.
    resolveFields();
    // With 10 rows before and 7 now, rows 7 to 9 are removed; with 12 now, rows 10 and 11 are
    // inserted.
    if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    } else if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    }
    // Every remaining cell is announced, as any value may have changed in the re-read.
    if (rows_ > 0 && !columns_.isEmpty())
        emit dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
}

void DataSetModel::dataSetRowChanged(int row)
{
    // A row the model does not show is ignored.
    if (row >= 0 && row < rows_ && !columns_.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

void DataSetModel::dataSetRowInserted(int row)
{
    QScopedValueRollback guard(updating_, true);
    // Clamped to 0..rows_: with 5 rows, an insert reported at row 9 is appended at row 5.
    row = qBound(0, row, rows_);
    beginInsertRows({}, row, row);
    ++rows_;
    endInsertRows();
}

void DataSetModel::dataSetRowRemoved(int row)
{
    // Removing a row the model does not show is ignored, so rows_ never drops below zero.
    if (row < 0 || row >= rows_)
        return;
    QScopedValueRollback guard(updating_, true);
    beginRemoveRows({}, row, row);
    --rows_;
    endRemoveRows();
}

// ------------------------------------------------------------------- model

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

int DataSetModel::fieldAt(int column) const
{
    // -1 for a missing or inactive dataset and for a column out of range.
    if (!dataSet_ || !dataSet_->isActive() || column < 0 || column >= fieldIdx_.size())
        return -1;
    const int f = fieldIdx_[column];
    // A stored index past the dataset's current fields counts as missing.
    return f < dataSet_->fieldCount() ? f : -1;
}

// The caller must pass a valid field index of an existing dataset.
bool DataSetModel::isFlag(int field) const { return dataSet_->field(field).type.kind == ColumnKind::Flag; }

bool DataSetModel::isEditable(int column) const
{
    // Editable needs a resolved field, a dataset that is not read-only, and a column not marked
    // read-only.
    return fieldAt(column) >= 0 && !dataSet_->isReadOnly() && !isFieldReadOnly(columns_[column]);
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    const int f = index.isValid() ? fieldAt(index.column()) : -1;
    if (f < 0 || index.row() >= rows_)
        return {};
    const int row = index.row();
    // A check box only for a Check-style flag whose stored value is really a Bool; a null flag is
    // shown as text.
    const bool checkBox = isFlag(f) && flagStyle(columns_[index.column()]) == FlagStyle::Check
        && dataSet_->rowValue(row, f).typeId() == QMetaType::Bool;

    switch (role) {
    case Qt::DisplayRole:
        // A check-box cell shows no text, only its check state.
        return checkBox ? QString() : fieldGridText(*dataSet_, row, f);
    case Qt::EditRole:
        return fieldEditText(*dataSet_, row, f);
    case Qt::CheckStateRole:
        if (!checkBox)
            return {};
        return int(dataSet_->rowValue(row, f).toBool() ? Qt::Checked : Qt::Unchecked);
    case Qt::TextAlignmentRole: {
        const ColumnKind kind = dataSet_->field(f).type.kind;
        // Right-aligned only when both the column kind and the value itself are numeric.
        if ((kind == ColumnKind::Integer || kind == ColumnKind::Float) && isNumber(dataSet_->rowValue(row, f)))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    case Qt::ForegroundRole:
    case Qt::BackgroundRole: {
        if (!colourRule_)
            return {};
        // The rule is called for each cell and each colour role; an invalid colour yields no
        // brush, so the grid's own colour stays.
        const RowColours colours = colourRule_(*dataSet_, row);
        const QColor& c = role == Qt::ForegroundRole ? colours.text : colours.background;
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    default:
        return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display titles; rows have no header text.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size())
        return {};
    return title(columns_[section]);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A cell that is not editable can still be selected but gets neither an editor nor a check
    // box.
    if (!isEditable(index.column()))
        return flags;
    const int f = fieldAt(index.column());
    // Check-style flags toggle through the check state; every other field, YesNo flags included,
    // gets a text editor.
    if (isFlag(f) && flagStyle(columns_[index.column()]) == FlagStyle::Check)
        return flags | Qt::ItemIsUserCheckable;
    return flags | Qt::ItemIsEditable;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows_ || !isEditable(index.column()))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    const int f = fieldAt(index.column());
    // An editor left without a change does not start an edit.
    if (role == Qt::EditRole && value.typeId() == QMetaType::QString
        && value.toString() == fieldEditText(*dataSet_, index.row(), f))
        return true;
    // Typed text is checked against the field and turned into its type; values of other kinds pass
    // on unchanged.
    QVariant typed = value;
    if (role == Qt::EditRole && value.typeId() == QMetaType::QString) {
        const QString problem = typedValueProblem(dataSet_->field(f), value.toString(), title(columns_[index.column()]));
        if (!problem.isEmpty()) {
            // The problem goes through dialogs_, or a message box when none is set, and the
            // dataset is left untouched.
            showError(dialogs_, nullptr, problem);
            return false;
        }
        typed = typedFieldValue(dataSet_->field(f), value.toString());
    }
    try {
        // The row edited becomes current first; moving posts a pending edit.
        if (dataSet_->currentRow() != index.row())
            dataSet_->moveTo(index.row());
        // When the move did not land on the row, nothing is written.
        if (dataSet_->currentRow() != index.row())
            return false;
        // A dataset that refuses to start editing gets no value.
        if (!dataSet_->isEditing() && !dataSet_->edit())
            return false;
        // The check state becomes a bool: Checked is true, anything else false.
        if (role == Qt::CheckStateRole)
            dataSet_->setValue(f, value.toInt() == Qt::Checked);
        else
            dataSet_->setValue(f, typed);
    } catch (const Error& e) {
        // A dataset Error is shown and the edit refused; the row stays in whatever state the
        // dataset left it.
        showError(dialogs_, nullptr, e.message());
        return false;
    }
    return true;
}

} // namespace kmenak
