/*
 * Binds editing widgets to one field of a dataset's current row. FieldLink, held by each widget,
 * calls the widget's show function on the dataset's reset, current-row, state and
 * current-row-change signals, except while it is writing itself. It writes through the dataset,
 * starting an edit when needed, and reports errors through showError. DBEdit writes each
 * acceptable keystroke into the row at once; for text the field cannot take it restores the value
 * from before the typing and marks the box red until the edit is left. DBCheckBox writes 0 or 1,
 * and DBLookupCombo lists a dataset's key and text fields and writes the chosen key.
 */
#include "widgets/dbedit.h"

#include "data/dataset.h"
#include "widgets/datasetmodel.h"
#include "widgets/widgetdialogs.h"

#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>

namespace kmenak {

namespace {

// A list key and a field value name the same row: numbers of any width and
// texts compare by their text.
bool sameKey(const QVariant& a, const QVariant& b)
{
    // A null on either side never matches, so a null field selects no item.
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
    // The previous dataset's signals stop redrawing the control.
    for (const auto& c : std::as_const(connections_))
        disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    field_ = field;
    if (dataSet_) {
        // writing_ is true only inside tryWrite, so the signals raised by the control's own write
        // do not overwrite what is being typed.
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
                        // Changes to other rows are ignored.
                        if (dataSet_ && row == dataSet_->currentRow())
                            showUnlessWriting();
                    }),
        };
    }
    // Shown at once, empty when there is no dataset or field.
    show_();
}

int FieldLink::field() const
{
    // Looked up by name on each call; -1 for no dataset, an inactive one, or a name not among its
    // fields.
    return dataSet_ && dataSet_->isActive() ? dataSet_->fieldIndex(field_) : -1;
}

QVariant FieldLink::value() const
{
    const int f = field();
    // Null when the dataset has no current row.
    return f >= 0 && dataSet_->currentRow() >= 0 ? dataSet_->value(f) : QVariant();
}

bool FieldLink::canWrite() const
{
    // Writing needs a link not set read-only, an existing field, a writable dataset and a current
    // row.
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
    // The guard is restored on every return and when an Error is thrown.
    QScopedValueRollback guard(writing_, true);
    try {
        // A refused edit() leaves no error text, so write() only redisplays the field.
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
    // Showing the field again undoes the control's own change after a failed write.
    show_();
    return false;
}

void FieldLink::report(const QString& text) const { showError(dialogs_, control_, text); }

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
    const int f = link_.field();
    const DataSet* ds = link_.dataSet();
    // Another box's write redraws every box of the row; a refused text
    // stays until the row is left, posted or cancelled.
    const bool sameEdit = f >= 0 && ds->isEditing() && ds->currentRow() == typedRow_;
    // The refused text stays; only the box's read-only state follows the row.
    if (refused_ && sameEdit) {
        setReadOnly(!link_.canWrite());
        return;
    }
    // Once the row is left or the edit ends, the next keystroke starts a new typing and captures a
    // new valueBeforeTyping_.
    if (!sameEdit)
        typing_ = false;
    pendingError_.clear();
    markRefused(false);
    const bool hasRow = f >= 0 && ds->currentRow() >= 0;
    int maxLength = 32767; // QLineEdit's own limit
    // A text field with a declared length caps the input: length 10 allows 10 characters.
    if (f >= 0 && ds->field(f).type.kind == ColumnKind::Text && ds->field(f).type.length > 0)
        maxLength = ds->field(f).type.length;
    setMaxLength(maxLength);
    setText(hasRow ? fieldEditText(*ds, ds->currentRow(), f) : QString());
    setReadOnly(!link_.canWrite());
}

void DBEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Focus coming back to a refused text keeps the current typing, so valueBeforeTyping_ still
    // holds the value from before it.
    if (!refused_)
        typing_ = false;
}

void DBEdit::typed(const QString& text)
{
    // The first keystroke of a typing captures the row and the value it had before.
    if (!typing_ && link_.dataSet()) {
        valueBeforeTyping_ = link_.value();
        typedRow_ = link_.dataSet()->currentRow();
        typing_ = true;
    }
    // Each keystroke drops the error of the one before.
    pendingError_.clear();
    const int f = link_.field();
    const QString problem = f >= 0 ? typedValueProblem(link_.dataSet()->field(f), text, caption()) : QString();
    if (problem.isEmpty()) {
        markRefused(false);
        // Errors of the row (not editable) are reported when the edit is left.
        link_.tryWrite(f >= 0 ? typedFieldValue(link_.dataSet()->field(f), text) : QVariant(text), &pendingError_);
        return;
    }
    // Never the number the text starts with ("12" of "12A1"): the row, in
    // editing, keeps what it had before this typing.
    if (link_.canWrite())
        link_.tryWrite(valueBeforeTyping_, nullptr);
    // Kept until the edit is left, when settle reports it.
    pendingError_ = problem;
    markRefused(true);
}

bool DBEdit::settle()
{
    // True only when nothing is pending, so callers can tell whether leaving the edit went
    // through.
    if (pendingError_.isEmpty())
        return true;
    // A refused text is reported and the focus taken back; the text stays marked until it is
    // corrected or the row changes.
    if (refused_) {
        link_.report(pendingError_);
        // Later, so a focus change under way (the box being left) is over.
        QTimer::singleShot(0, this, [this] {
            if (refused_)
                setFocus(Qt::OtherFocusReason);
        });
        return false;
    }
    // An acceptable text the row would not take is reported once, and the box then shows the row's
    // value again.
    const QString error = pendingError_;
    pendingError_.clear();
    link_.report(error);
    showField();
    return false;
}

QString DBEdit::caption() const
{
    // The caption is the text of the label whose buddy is this box: "&Cena:" gives "Cena"; without
    // such a label, the field name.
    for (const QLabel* label : window()->findChildren<QLabel*>())
        if (label->buddy() == this) {
            QString text = label->text();
            text.remove(QLatin1Char('&'));
            text = text.trimmed();
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            return text;
        }
    return link_.fieldName();
}

void DBEdit::markRefused(bool refused)
{
    if (refused == refused_)
        return;
    refused_ = refused;
    if (refused) {
        QPalette marked = palette();
        // A light red base marks the refused text.
        marked.setColor(QPalette::Base, QColor(255, 205, 205));
        setPalette(marked);
    } else {
        // The parent's palette again.
        setPalette(QPalette());
    }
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
    // A null value shows unchecked.
    setChecked(!v.isNull() && v.toBool());
}

void DBCheckBox::nextCheckState()
{
    // On a read-only link a click leaves the box as it is.
    if (!link_.canWrite())
        return;
    // 1 suits flag and integer fields alike.
    link_.write(qlonglong(isChecked() ? 0 : 1));
    // Shown from the row again whatever the write did.
    showField();
}

// ----------------------------------------------------------- DBLookupCombo

DBLookupCombo::DBLookupCombo(QWidget* parent) : QComboBox(parent), link_(this, [this] { showField(); })
{
    // activated comes only from the user, never from setCurrentIndex in showField.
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
        // Any change of the list rebuilds the items.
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
    // Each item keeps its key as item data, which showField matches against the field value.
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
    // With no matching key the index is -1 and no item is shown.
    setCurrentIndex(found);
}

void DBLookupCombo::showPopup()
{
    // A read-only combo does not open its list.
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
    // The key of the chosen item is written to the field.
    link_.write(itemData(index));
    showField();
}

} // namespace kmenak
