/*
 * Builds data-bound forms and grid columns from one list of field specs per screen. applyColumns
 * gives a model its field order, titles, visibility, flag style and read-only state, and gives the
 * grid its widths. FieldForm binds each control to its dataset as soon as it is made, and places
 * it in the next row of a grid layout; the form counts those rows itself. EditorForm appends each
 * row below the layout's existing rows and remembers its edits and look-up lists by field name;
 * bind() later binds them all at once. Both look specs up by name regardless of letter case, abort
 * on a name that is not stated, and append placed controls to the tab chain in the order of the
 * calls.
 */
#include "widgets/fieldform.h"

#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/fieldtitles.h"
#include "widgets/keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace kmenak {

void applyColumns(DataSetModel& model, DBGrid& grid, const QList<FieldSpec>& fields)
{
    // The model gets all field names first, in the specs' order; the loop below then addresses
    // each field by name.
    QStringList names;
    for (const FieldSpec& f : fields)
        names.append(f.name);
    model.setFieldNames(names);
    for (const FieldSpec& f : fields) {
        // An empty title leaves the model's title as it is. A width of 0 or less leaves the grid's
        // width as it is.
        if (!f.title.isEmpty())
            model.setTitle(f.name, f.title);
        model.setHidden(f.name, f.hidden);
        model.setFlagStyle(f.name, f.flagStyle);
        model.setFieldReadOnly(f.name, f.readOnly);
        if (f.width > 0)
            grid.setFieldWidth(f.name, f.width);
    }
}

FieldForm::FieldForm(QWidget* owner, DataSet& dataSet, Dialogs* dialogs, const QList<FieldSpec>& fields)
    : owner_(owner), dataSet_(dataSet), dialogs_(dialogs), fields_(fields), layout_(new QGridLayout)
{
}

const FieldSpec& FieldForm::spec(const QString& field) const
{
    // The first spec whose name matches wins; "NAME" and "Name" both find a spec named "name".
    // qFatal does not return.
    for (const FieldSpec& f : fields_)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    // A form names only the fields its screen states; anything else is a
    // mistake in the screen.
    qFatal("FieldForm: the field %s is not stated", qPrintable(field));
}

static QString captionOf(const FieldSpec& f)
{
    // Caption first, then title, then fieldTitle of the name: a spec with name "cena" and no title
    // or caption shows fieldTitle("cena").
    if (!f.caption.isEmpty())
        return f.caption;
    return f.title.isEmpty() ? fieldTitle(f.name) : f.title;
}

DBEdit* FieldForm::addEdit(const QString& field, QWidget* extra, bool hidden)
{
    const FieldSpec& f = spec(field);
    auto* edit = new DBEdit(owner_);
    edit->setDialogs(dialogs_);
    // Binds to the spec's spelling of the name, not the caller's.
    edit->setField(&dataSet_, f.name);
    edit->setFieldReadOnly(f.readOnly);
    auto* label = new QLabel(captionOf(f), owner_);
    // The label's mnemonic moves focus to the edit.
    label->setBuddy(edit);
    layout_->addWidget(label, row_, 0);
    layout_->addWidget(edit, row_, 1);
    // The edit joins the tab chain before the extra widget, so Tab reaches them left to right.
    chain(edit);
    if (extra) {
        layout_->addWidget(extra, row_, 2);
        chain(extra);
    }
    // A hidden row still uses its row number and its tab-chain place. Only the label and edit are
    // hidden; the extra widget is not.
    if (hidden) {
        label->hide();
        edit->hide();
    }
    ++row_;
    return edit;
}

DBCheckBox* FieldForm::makeCheckBox(const QString& field)
{
    const FieldSpec& f = spec(field);
    auto* box = new DBCheckBox(captionOf(f), owner_);
    box->setDialogs(dialogs_);
    box->setField(&dataSet_, f.name);
    box->setFieldReadOnly(f.readOnly);
    return box;
}

DBCheckBox* FieldForm::addCheckBox(const QString& field)
{
    DBCheckBox* box = makeCheckBox(field);
    layout_->addWidget(box, row_++, 1);
    chain(box);
    return box;
}

DBCheckBox* FieldForm::addCheckBoxBeside(const QString& field)
{
    DBCheckBox* box = makeCheckBox(field);
    // Column 2 of the last row added, where addEdit puts its extra widget; row_ is not advanced.
    layout_->addWidget(box, row_ - 1, 2);
    chain(box);
    return box;
}

void FieldForm::addWide(QWidget* widget)
{
    // Spans one row and columns 1 and 2.
    layout_->addWidget(widget, row_++, 1, 1, 2);
    chain(widget);
}

// A control made before the form (a panel of radio buttons) would otherwise
// be reached before the rows above it.
void FieldForm::chain(QWidget* control) { lastControl_ = appendToTabChain(lastControl_, control); }

// Stretching the empty row after the last one pushes the extra height below the rows.
void FieldForm::finish() { layout_->setRowStretch(row_, 1); }

FieldSpec editorField(const QString& name, const char* caption, int width, bool readOnly)
{
    // The title is left empty, so captionOf shows the caption, or fieldTitle when the caption is
    // empty too.
    FieldSpec f{name, {}, QString::fromUtf8(caption)};
    f.width = width;
    f.readOnly = readOnly;
    return f;
}

EditorForm::EditorForm(QWidget* owner, Dialogs* dialogs, const QList<FieldSpec>& fields)
    : owner_(owner), dialogs_(dialogs), fields_(fields), layout_(new QGridLayout)
{
    // Column 1, which holds the control lines, takes all extra width; the labels keep their size.
    layout_->setColumnStretch(1, 1);
}

const FieldSpec& EditorForm::spec(const QString& field) const
{
    for (const FieldSpec& f : fields_)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return f;
    // A form names only the fields its editor states.
    qFatal("EditorForm: the field %s is not stated", qPrintable(field));
}

DBEdit* EditorForm::newEdit(const FieldSpec& f)
{
    auto* edit = new DBEdit(owner_);
    edit->setDialogs(dialogs_);
    edit->setFieldReadOnly(f.readOnly);
    if (f.width > 0)
        edit->setFixedWidth(f.width);
    // Recorded under the spec's name so bind() can set the field later. Until then the edit is
    // unbound.
    edits_.append({edit, f.name});
    return edit;
}

DBEdit* EditorForm::addEdit(const QString& field, std::initializer_list<RowControl> beside)
{
    const FieldSpec& f = spec(field);
    DBEdit* edit = newEdit(f);
    // A fixed-width edit gets stretch 0 and keeps its width; otherwise it gets stretch 1 and fills
    // the line.
    QList<RowControl> controls{{edit, f.width > 0 ? 0 : 1}};
    controls.append(QList<RowControl>(beside));
    addLine(captionOf(f), controls);
    return edit;
}

DBLookupCombo* EditorForm::addLookup(const QString& field, DataSet* list, const QString& keyField,
                                     const QString& textField, DBEdit** code)
{
    const FieldSpec& f = spec(field);
    auto* combo = new DBLookupCombo(owner_);
    combo->setDialogs(dialogs_);
    combo->setListSource(list, keyField, textField);
    lookups_.append({combo, f.name});
    // The code edit binds to the same field as the list, but uses a read-only copy of the spec, so
    // the code changes only through the list.
    FieldSpec codeSpec = f;
    codeSpec.readOnly = true;
    *code = newEdit(codeSpec);
    addLine(captionOf(f), {{combo, 1}, {*code, 0}});
    return combo;
}

void EditorForm::addRow(const QString& caption, std::initializer_list<RowControl> controls)
{
    addLine(caption, QList<RowControl>(controls));
}

void EditorForm::addLine(const QString& caption, const QList<RowControl>& controls)
{
    // The new line goes below every row already in the layout, including rows the caller added
    // through layout().
    const int row = layout_->rowCount();
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption, owner_);
        // The label's buddy is the first control; with no controls the label has no buddy.
        if (!controls.isEmpty())
            label->setBuddy(controls.first().first);
        layout_->addWidget(label, row, 0);
    }
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    bool stretched = false;
    for (const auto& [control, stretch] : controls) {
        line->addWidget(control, stretch);
        stretched = stretched || stretch > 0;
        lastControl_ = appendToTabChain(lastControl_, control);
    }
    // Boxes of a fixed width stay at the left.
    if (!stretched)
        line->addStretch();
    layout_->addLayout(line, row, 1);
}

void EditorForm::bind(DataSet* dataSet)
{
    // Edits made by makeEdit are in edits_ too, so they are bound along with the rest.
    for (const auto& [edit, field] : std::as_const(edits_))
        edit->setField(dataSet, field);
    for (const auto& [combo, field] : std::as_const(lookups_))
        combo->setField(dataSet, field);
}

} // namespace kmenak
