#include "widgets/dbedit.h"

#include "data/dataset.h"
#include "widgets/datasetmodel.h"
#include "widgets/widgetdialogs.h"

#include <QScopedValueRollback>

namespace kmenak {

namespace {

// A list key and a field value name the same row: numbers of any width and
// texts compare by their text.
bool sameKey(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull())
        return false;
    return a == b || a.toString() == b.toString();
}

} // namespace

// --------------------------------------------------------------- FieldLink

FieldLink::FieldLink(QWidget* control, std::function<void()> show)
    : control_(control), show_(std::move(show))
{
}

void FieldLink::setField(DataSet* dataSet, const QString& field)
{
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    field_ = field;
    if (dataSet_) {
        const auto showUnlessWriting = [this] {
            if (!writing_)
                show_();
        };
        connections_ = {
            connect(dataSet_, &DataSet::dataReset, this, showUnlessWriting),
            connect(dataSet_, &DataSet::currentRowChanged, this, showUnlessWriting),
            connect(dataSet_, &DataSet::stateChanged, this, showUnlessWriting),
            connect(dataSet_, &DataSet::rowChanged, this,
                    [this, showUnlessWriting](int row) {
                        if (dataSet_ && row == dataSet_->currentRow())
                            showUnlessWriting();
                    }),
        };
    }
    show_();
}

int FieldLink::field() const
{
    return dataSet_ && dataSet_->isActive() ? dataSet_->fieldIndex(field_) : -1;
}

QVariant FieldLink::value() const
{
    const int f = field();
    return f >= 0 && dataSet_->currentRow() >= 0 ? dataSet_->value(f) : QVariant();
}

bool FieldLink::canWrite() const
{
    return !readOnly_ && field() >= 0 && !dataSet_->isReadOnly() && dataSet_->currentRow() >= 0;
}

void FieldLink::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    show_();
}

bool FieldLink::tryWrite(const QVariant& value, QString* error)
{
    if (!canWrite())
        return false;
    QScopedValueRollback guard(writing_, true);
    try {
        if (!dataSet_->isEditing() && !dataSet_->edit())
            return false;
        dataSet_->setValue(field(), value);
    } catch (const Error& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}

bool FieldLink::write(const QVariant& value)
{
    QString error;
    if (tryWrite(value, &error))
        return true;
    if (!error.isEmpty())
        report(error);
    show_();
    return false;
}

void FieldLink::report(const QString& text) const { showMessage(dialogs_, control_, text); }

// ------------------------------------------------------------------ DBEdit

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_(this, [this] { showField(); })
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::typed);
    connect(this, &QLineEdit::editingFinished, this, &DBEdit::settle);
    showField();
}

void DBEdit::setField(DataSet* dataSet, const QString& field) { link_.setField(dataSet, field); }

void DBEdit::setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }

void DBEdit::showField()
{
    pendingError_.clear();
    const int f = link_.field();
    const DataSet* ds = link_.dataSet();
    const bool hasRow = f >= 0 && ds->currentRow() >= 0;
    int maxLength = 32767; // QLineEdit's own limit
    if (f >= 0 && ds->field(f).type.kind == ColumnKind::Text && ds->field(f).type.length > 0)
        maxLength = ds->field(f).type.length;
    setMaxLength(maxLength);
    setText(hasRow ? fieldEditText(*ds, ds->currentRow(), f) : QString());
    setReadOnly(!link_.canWrite());
}

void DBEdit::typed(const QString& text)
{
    // Texts that are not yet a value ("12," on the way to "12,5") are not
    // reported while typing; leaving the edit reports them.
    pendingError_.clear();
    link_.tryWrite(text, &pendingError_);
}

bool DBEdit::settle()
{
    if (pendingError_.isEmpty())
        return true;
    const QString error = pendingError_;
    pendingError_.clear();
    link_.report(error);
    showField();
    return false;
}

// -------------------------------------------------------------- DBCheckBox

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link_(this, [this] { showField(); })
{
    showField();
}

void DBCheckBox::setField(DataSet* dataSet, const QString& field) { link_.setField(dataSet, field); }

void DBCheckBox::showField()
{
    const QVariant v = link_.value();
    setChecked(!v.isNull() && v.toBool());
}

void DBCheckBox::nextCheckState()
{
    if (!link_.canWrite())
        return;
    // 1 suits flag and integer fields alike.
    link_.write(qlonglong(isChecked() ? 0 : 1));
    showField();
}

// ----------------------------------------------------------- DBLookupCombo

DBLookupCombo::DBLookupCombo(QWidget* parent) : QComboBox(parent), link_(this, [this] { showField(); })
{
    connect(this, &QComboBox::activated, this, &DBLookupCombo::chosen);
}

void DBLookupCombo::setListSource(DataSet* list, const QString& keyField, const QString& textField)
{
    for (const auto& c : std::as_const(listConnections_))
        disconnect(c);
    listConnections_.clear();
    list_ = list;
    keyField_ = keyField;
    textField_ = textField;
    if (list_) {
        const auto refill = [this] { fillList(); };
        listConnections_ = {
            connect(list_, &DataSet::dataReset, this, refill),
            connect(list_, &DataSet::rowInserted, this, refill),
            connect(list_, &DataSet::rowRemoved, this, refill),
            connect(list_, &DataSet::rowChanged, this, refill),
        };
    }
    fillList();
}

void DBLookupCombo::setField(DataSet* dataSet, const QString& field) { link_.setField(dataSet, field); }

void DBLookupCombo::fillList()
{
    clear();
    if (list_ && list_->isActive()) {
        const int key = list_->fieldIndex(keyField_);
        const int text = list_->fieldIndex(textField_);
        if (key >= 0 && text >= 0)
            for (int r = 0; r < list_->recordCount(); ++r)
                addItem(fieldGridText(*list_, r, text), list_->rowValue(r, key));
    }
    showField();
}

void DBLookupCombo::showField()
{
    const QVariant v = link_.value();
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (sameKey(itemData(i), v))
            found = i;
    setCurrentIndex(found);
}

void DBLookupCombo::showPopup()
{
    if (link_.canWrite())
        QComboBox::showPopup();
}

void DBLookupCombo::chosen(int index)
{
    // Keys and the wheel choose without the list; a read-only combo goes back.
    if (index < 0 || !link_.canWrite()) {
        showField();
        return;
    }
    link_.write(itemData(index));
    showField();
}

} // namespace kmenak
