#pragma once

#include <QList>
#include <QPair>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace kmenak {

class DataSetModel;
class DBNavigator;
class Dialogs;

// A grid over a DataSetModel whose current row is the dataset's current row:
// moving in the grid moves the dataset and the other way round. Columns are
// addressed by field name; the model's hidden fields are hidden columns.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    using Columns = QList<QPair<QString, int>>; // field name, width in pixels

    explicit DBGrid(QWidget* parent = nullptr);

    // Takes a DataSetModel; any other model is shown without the binding.
    void setModel(QAbstractItemModel* model) override;
    DataSetModel* dataSetModel() const { return model_; }
    // Where a refused move (a pending edit that cannot be saved) is reported.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }

    int columnOf(const QString& field) const; // -1 when no such column
    void setFieldWidth(const QString& field, int width);
    int fieldWidth(const QString& field) const; // -1 when no such column

    // The shown columns in the order the user sees them.
    Columns visibleColumnsInDisplayOrder() const;
    // Gives the named columns their widths and puts them first, in the order
    // listed; names that are no column are skipped.
    void applyLayout(const Columns& columns);

    // The hint shown when the mouse rests on a cell; an empty text shows none.
    using CellHint = std::function<QString(const QModelIndex& index)>;
    void setCellHint(CellHint hint) { cellHint_ = std::move(hint); }
    QString cellHint(const QModelIndex& index) const;

    // A read-only grid opens no editor and toggles no check box.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // Hands a cell's text still being typed to the dataset, as leaving the
    // cell would; false when the field refused it (the editor stays open
    // with its message).
    bool settle();

    // The shown navigator of the window over the grid's dataset; Insert and
    // Delete on the grid press its buttons.
    DBNavigator* navigator() const;

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void followDataSet();
    void applyHidden();
    int firstVisibleColumn() const;
    // The next shown column of the current row, as the user sees them.
    void moveToNextCell();
    // The column's caption above the grid, or its title.
    QString columnCaption(int column) const;

    DataSetModel* model_ = nullptr;
    Dialogs* dialogs_ = nullptr;
    bool readOnly_ = false;
    bool syncing_ = false;
    CellHint cellHint_;
    // The cell being edited, and its editor while it holds a refused text.
    QPersistentModelIndex editing_;
    QPointer<QWidget> refusedEditor_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace kmenak
