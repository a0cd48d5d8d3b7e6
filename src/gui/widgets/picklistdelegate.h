#pragma once

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

namespace kmenak {

// Cell editor of a grid over a DataSetModel: a column with a pick list is
// edited in a combo box offering its values (a value may still be typed),
// any other column in the usual line edit. Pick lists go by field name, so
// they stay with their columns when the user moves them.
class PickListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PickListDelegate(QObject* parent = nullptr);

    // An empty list removes the column's pick list.
    void setPickList(const QString& field, const QStringList& values);
    QStringList pickList(const QString& field) const;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    QStringList listOf(const QModelIndex& index) const;

    QHash<QString, QStringList> lists_; // by field name in lower case
};

} // namespace kmenak
