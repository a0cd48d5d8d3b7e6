#pragma once

#include "data/dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <functional>

namespace kmenak {

class Dialogs;

// The link of a control to one field of a dataset: it tells the control to
// show the field again whenever the current row, its values or the dataset's
// state change, and writes values by putting the row into editing.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget* control, std::function<void()> show);

    void setField(DataSet* dataSet, const QString& field);
    DataSet* dataSet() const { return dataSet_; }
    const QString& fieldName() const { return field_; }
    // The field's number, -1 without an open dataset or such a field.
    int field() const;
    // The value of the current row, null without one.
    QVariant value() const;
    // True when the control may change the field (the dataset is open, can
    // be changed, has a current row and the control is not read-only).
    bool canWrite() const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

    // Puts the row into editing and sets the value. A refused value is
    // reported with the dataset's error text and gives false.
    bool write(const QVariant& value);
    // Like write, but a refused value is only given back as the error text.
    bool tryWrite(const QVariant& value, QString* error);
    void report(const QString& text) const;
    bool isWriting() const { return writing_; }

private:
    QWidget* control_;
    std::function<void()> show_;
    QPointer<DataSet> dataSet_;
    QString field_;
    Dialogs* dialogs_ = nullptr;
    bool readOnly_ = false;
    bool writing_ = false;
    QList<QMetaObject::Connection> connections_;
};

// A line edit showing a field of the current row. Typing puts the row into
// editing and writes the value. A text that is not wholly a value of the
// field's kind is never written, not even the number it starts with: the row
// keeps the value it had when the box was entered, the box keeps the text,
// is marked and, when left, reports it by its label's caption and takes the
// focus back.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void setField(DataSet* dataSet, const QString& field);
    DataSet* dataSet() const { return link_.dataSet(); }
    void setFieldReadOnly(bool readOnly);
    void setDialogs(Dialogs* dialogs) { link_.setDialogs(dialogs); }
    // Reports a typed text the field refused, as leaving the edit does;
    // false when there was one.
    bool settle();
    // The caption of the box's label, the field's name without one.
    QString caption() const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void showField();
    void typed(const QString& text);
    void markRefused(bool refused);

    FieldLink link_;
    QString pendingError_;
    // A refused text, kept while its row is edited.
    bool refused_ = false;
    // Typing since the box was entered or its row changed: the row typed in
    // and the field's value before the first key.
    bool typing_ = false;
    int typedRow_ = -1;
    QVariant valueBeforeTyping_;
};

// A check box showing a flag of the current row: checked for 1 or true.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& text = {}, QWidget* parent = nullptr);
    void setField(DataSet* dataSet, const QString& field);
    DataSet* dataSet() const { return link_.dataSet(); }
    void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }
    void setDialogs(Dialogs* dialogs) { link_.setDialogs(dialogs); }

protected:
    void nextCheckState() override;

private:
    void showField();

    FieldLink link_;
};

// A combo box offering the rows of a list dataset (a key field and a text
// field) and writing the chosen key into a field of another dataset.
class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget* parent = nullptr);
    void setListSource(DataSet* list, const QString& keyField, const QString& textField);
    void setField(DataSet* dataSet, const QString& field);
    DataSet* dataSet() const { return link_.dataSet(); }
    void setFieldReadOnly(bool readOnly) { link_.setReadOnly(readOnly); }
    void setDialogs(Dialogs* dialogs) { link_.setDialogs(dialogs); }

    void showPopup() override;

private:
    void fillList();
    void showField();
    void chosen(int index);

    FieldLink link_;
    QPointer<DataSet> list_;
    QString keyField_;
    QString textField_;
    QList<QMetaObject::Connection> listConnections_;
};

} // namespace kmenak
