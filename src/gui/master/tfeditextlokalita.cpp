/*
 * Edits one row of the external-locality table through RowEditor. A lookup combo offers the
 * locality types from the code list, plus one fixed row with type 3. Choosing a type writes its
 * description into "Nazev". The description field is a plain-text box tied to "Popis" through
 * popisLink_. The showingPopis_ flag stops text shown from the field from being written back to
 * it. prepare opens the tables, and for a new row it proposes the next locality number.
 */
#include "master/tfeditextlokalita.h"

#include "app/tfglobal.h"
#include "master/places.h"
#include "widgets/fieldform.h"
#include "widgets/keyboard.h"

#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>

namespace kmenak {

const QList<FieldSpec>& TFEditExtLokalita::fields()
{
    using Flag = DataSetModel::FlagStyle;
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Lokalita"), QStringLiteral("Kód"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Dodavatel"), QStringLiteral("Dodavatel (IČO)")},
        {QStringLiteral("ICO"), QStringLiteral("IČO")},
        {QStringLiteral("Nazev"), QStringLiteral("Název")},
    };
    return list;
}

TFEditExtLokalita::TFEditExtLokalita(TFGlobal& global, QWidget* parent)
    : RowEditor(global, global.FDTLokalitaExt, QStringLiteral("Lokalita externího dodavatele"), parent),
      types_(global.FDConnectionCiselnik,
             QStringLiteral("select Lokalita, Popis from c_lokalita union select 3 Lokalita, 'ES' Popis")),
      popisLink_(this, [this] { showPopis(); })
{
    // The list rows are kept in "Lokalita" order.
    types_.setIndexFieldNames(QStringLiteral("Lokalita"));
    // Only OK saves; closing the window otherwise cancels.
    BBZpet()->hide();

    typ_ = new DBLookupCombo(this);
    typ_->setObjectName(QStringLiteral("DBLCBLokalita"));
    typ_->setDialogs(&global.dialogs());
    typ_->setListSource(&types_, QStringLiteral("Lokalita"), QStringLiteral("Popis"));
    typ_->setField(&table(), QStringLiteral("Lokalita"));
    // activated fires only when the user picks an item.
    connect(typ_, &QComboBox::activated, this, &TFEditExtLokalita::typeChosen);

    FieldForm form(this, table(), &global.dialogs(), fields());
    idLokalita_ = form.addEdit(QStringLiteral("ID_Lokalita"));
    idDodavatel_ = form.addEdit(QStringLiteral("ID_Dodavatel"));
    ico_ = form.addEdit(QStringLiteral("ICO"));
    QGridLayout* grid = form.layout();
    // rowCount() is the next free row, so the type row goes below the IČO edit.
    int row = grid->rowCount();
    auto* typLabel = new QLabel(QStringLiteral("Lokalita"), this);
    typLabel->setBuddy(typ_);
    grid->addWidget(typLabel, row, 0);
    grid->addWidget(typ_, row, 1);
    // The type list is made first but read after the IČO.
    setTabChain({ico_, typ_});
    // The type is the list alone; the number above is the locality's code.
    FieldForm rest(this, table(), &global.dialogs(), fields());
    nazev_ = rest.addEdit(QStringLiteral("Nazev"));
    popis_ = new QPlainTextEdit(this);
    popis_->setTabChangesFocus(true);
    // The box is fixed at five text lines high.
    popis_->setFixedHeight(popis_->fontMetrics().lineSpacing() * 5);
    auto* popisLabel = new QLabel(QStringLiteral("Popis"), this);
    popisLabel->setBuddy(popis_);
    row = rest.layout()->rowCount();
    rest.layout()->addWidget(popisLabel, row, 0, Qt::AlignTop);
    rest.layout()->addWidget(popis_, row, 1);
    rest.finish();
    popisLink_.setDialogs(&global.dialogs());
    // From here on, each change of the "Popis" field calls showPopis through the lambda given in
    // the initializer.
    popisLink_.setField(&table(), QStringLiteral("Popis"));
    connect(popis_, &QPlainTextEdit::textChanged, this, &TFEditExtLokalita::popisTyped);
    finishLayout({form.layout(), rest.layout()});
}

void TFEditExtLokalita::openTable()
{
    guard([this] {
        if (!table().isActive())
            table().open();
        // An open list is refreshed, so a type added since the last open shows up.
        if (types_.isActive())
            types_.refresh();
        else
            types_.open();
    });
}

void TFEditExtLokalita::prepare(bool inserting)
{
    openTable();
    if (inserting)
        table().setValue(QStringLiteral("ID_Lokalita"), proposedExternalLocalityNumber(global().FDConnectionKmenak));
}

void TFEditExtLokalita::typeChosen(int index)
{
    DataSet& t = table();
    // The index is the combo's row in types_. An out-of-range index, or a row that is not being
    // edited, writes nothing.
    if (index < 0 || index >= types_.recordCount() || !t.isEditing())
        return;
    const int popis = types_.fieldIndex(QStringLiteral("Popis"));
    guard([&] { t.setValue(QStringLiteral("Nazev"), types_.rowValue(index, popis)); });
}

void TFEditExtLokalita::showPopis()
{
    // The flag stays set until this method returns, so the textChanged that setPlainText emits
    // does not write back to the field.
    QScopedValueRollback showing(showingPopis_, true);
    const QVariant v = popisLink_.value();
    // The text is replaced only when it differs, so the cursor in an unchanged box stays where it
    // is.
    if (popis_->toPlainText() != v.toString())
        popis_->setPlainText(v.toString());
    popis_->setReadOnly(!popisLink_.canWrite());
}

void TFEditExtLokalita::popisTyped()
{
    // The box's text is written only when it differs from the field, so typing that leaves the
    // text as it was changes nothing.
    if (showingPopis_ || popisLink_.value().toString() == popis_->toPlainText())
        return;
    popisLink_.write(popis_->toPlainText());
}

} // namespace kmenak
