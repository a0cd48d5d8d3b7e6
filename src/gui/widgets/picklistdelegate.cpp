/*
 * Lets a grid over a DataSetModel edit a column in an editable combo box of stated values.
 * setPickList stores each list under the field name in lower case. For each edit, listOf asks the
 * model for the column's field name, and createEditor makes a combo box when that field has a
 * list, or the default editor otherwise. setEditorData and setModelData handle combo boxes
 * themselves and pass any other editor to the base class.
 */
#include "widgets/picklistdelegate.h"

#include "widgets/datasetmodel.h"

#include <QComboBox>

namespace kmenak {

PickListDelegate::PickListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void PickListDelegate::setPickList(const QString& field, const QStringList& values)
{
    // Lower-casing the key makes "Stav" and "STAV" the same column.
    if (values.isEmpty())
        lists_.remove(field.toLower());
    else
        lists_.insert(field.toLower(), values);
}

QStringList PickListDelegate::pickList(const QString& field) const { return lists_.value(field.toLower()); }

QStringList PickListDelegate::listOf(const QModelIndex& index) const
{
    const auto* model = qobject_cast<const DataSetModel*>(index.model());
    // An index from any other model has no list and gets the default editor.
    return model ? pickList(model->fieldName(index.column())) : QStringList();
}

QWidget* PickListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    const QStringList values = listOf(index);
    if (values.isEmpty())
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Typed text is not added to the items, but it stays the current text that setModelData
    // stores.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(values);
    // A value picked from the list is taken at once, as typing and leaving
    // the cell would take it.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // commitData must be emitted from a non-const object, while createEditor is const.
        emit const_cast<PickListDelegate*>(this)->commitData(combo);
    });
    return combo;
}

void PickListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString text = index.data(Qt::EditRole).toString();
    // A matching item is selected. The edit text is then set anyway, so a value that is not in the
    // list still shows.
    const int at = combo->findText(text);
    if (at >= 0)
        combo->setCurrentIndex(at);
    combo->setEditText(text);
}

void PickListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // currentText is the editable text, so a typed value is stored as typed.
    model->setData(index, combo->currentText(), Qt::EditRole);
}

} // namespace kmenak
