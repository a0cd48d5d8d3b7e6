#pragma once

#include "widgets/datasetmodel.h"

#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

class QGridLayout;
class QLabel;
class QWidget;

namespace kmenak {

class DataSet;
class DBCheckBox;
class DBEdit;
class DBGrid;
class DBLookupCombo;
class Dialogs;

// One field of a screen, stated once for its grid column and its form row.
struct FieldSpec {
    QString name;
    QString title;         // the column title, and the form's label unless caption is given;
                           // fieldTitle() when empty
    QString caption = {};  // the form's label where it differs from the title
    bool hidden = false;   // no column shown (the layout file may still name it)
    int width = 0;         // the column's width in pixels; 0 leaves the grid's
    DataSetModel::FlagStyle flagStyle = DataSetModel::FlagStyle::Check;
    bool readOnly = false; // neither the column nor the form's edit changes it
};

// The grid's columns from the fields, in their order.
void applyColumns(DataSetModel& model, DBGrid& grid, const QList<FieldSpec>& fields);

// A form of labelled, data-bound controls over a dataset, built row by row
// from the fields stated in the specs: an edit under its label, a check box
// with the label as its text, or either beside the row before. Tab goes
// through the form's controls in the order they are added.
class FieldForm {
public:
    FieldForm(QWidget* owner, DataSet& dataSet, Dialogs* dialogs, const QList<FieldSpec>& fields);

    QGridLayout* layout() const { return layout_; }
    // A row of label and edit, with a further widget beside it; a hidden row
    // is created but not shown.
    DBEdit* addEdit(const QString& field, QWidget* extra = nullptr, bool hidden = false);
    // A row with a check box.
    DBCheckBox* addCheckBox(const QString& field);
    // A check box beside the last row's control.
    DBCheckBox* addCheckBoxBeside(const QString& field);
    // A widget spanning the control and the column beside it.
    void addWide(QWidget* widget);
    // Ends the form: the rows stay at the top.
    void finish();

private:
    const FieldSpec& spec(const QString& field) const;
    DBCheckBox* makeCheckBox(const QString& field);
    // Puts the control next in the tab order.
    void chain(QWidget* control);

    QWidget* owner_;
    DataSet& dataSet_;
    Dialogs* dialogs_;
    QList<FieldSpec> fields_;
    QGridLayout* layout_;
    int row_ = 0;
    QWidget* lastControl_ = nullptr;
};

// A field of an editor's form: its label, its box's fixed width (0
// stretches the box) and whether it is typed.
FieldSpec editorField(const QString& name, const char* caption, int width, bool readOnly);

// A control of an editor's row and its stretch; 0 keeps the control's width.
using RowControl = std::pair<QWidget*, int>;

// A record editor's form: rows of a label and one line of controls on
// owner, over a dataset the editor gets only later. A row's edit is made from its
// field's spec: the caption as its label, the width as the box's fixed
// width (0 stretches it), read-only as stated. bind() puts every edit and
// list on its field. Tab goes through the controls in the order they are
// added.
class EditorForm {
public:
    EditorForm(QWidget* owner, Dialogs* dialogs, const QList<FieldSpec>& fields);

    QGridLayout* layout() const { return layout_; }
    // A row of the field's edit with the controls beside it.
    DBEdit* addEdit(const QString& field, std::initializer_list<RowControl> beside = {});
    // A row of a look-up list over the field (its choices from list) with
    // the field's code beside it, read-only, as wide as the field's spec.
    DBLookupCombo* addLookup(const QString& field, DataSet* list, const QString& keyField, const QString& textField,
                             DBEdit** code);
    // The field's edit for a row still to come, beside another control.
    DBEdit* makeEdit(const QString& field) { return newEdit(spec(field)); }
    // A row of controls stated by the caller; no label when caption is empty.
    void addRow(const QString& caption, std::initializer_list<RowControl> controls);
    // Every edit and list on its field of dataSet; unbound when null.
    void bind(DataSet* dataSet);

private:
    const FieldSpec& spec(const QString& field) const;
    DBEdit* newEdit(const FieldSpec& f);
    void addLine(const QString& caption, const QList<RowControl>& controls);

    QWidget* owner_;
    Dialogs* dialogs_;
    QList<FieldSpec> fields_;
    QGridLayout* layout_;
    QList<std::pair<DBEdit*, QString>> edits_;
    QList<std::pair<DBLookupCombo*, QString>> lookups_;
    QWidget* lastControl_ = nullptr;
};

} // namespace kmenak
