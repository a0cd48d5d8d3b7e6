#pragma once

#include "data/dataset.h"
#include "data/displaylocale.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace kmenak {

class Dialogs;

// Cells show fieldGridText and are typed over from fieldEditText
// (data/fieldvalue.h).

// Text colour of a document by its Oprava: blue when superseded by a
// correction (-1), red for the correction itself (1), otherwise invalid (the
// normal colour).
QColor opravaColour(const QVariant& oprava);

// A table model over a dataset: one column per field (or per chosen field
// name), one row per dataset row. Edits go through the dataset, which is put
// into editing; posting is left to the dataset's navigation or a navigator.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Colours of a row; an invalid colour keeps the grid's own.
    struct RowColours {
        QColor text;
        QColor background;
    };
    using ColourRule = std::function<RowColours(const DataSet& dataSet, int row)>;
    enum class FlagStyle { Check, YesNo };

    explicit DataSetModel(QObject* parent = nullptr);
    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const { return dataSet_; }
    // Where edit errors are reported; message boxes when none is set.
    void setDialogs(Dialogs* dialogs) { dialogs_ = dialogs; }
    Dialogs* dialogs() const { return dialogs_; }

    // The columns: these fields in this order, or every field of the dataset
    // in table order when the list is empty.
    void setFieldNames(const QStringList& names);
    QString fieldName(int column) const;
    int columnOf(const QString& fieldName) const; // -1 when not a column

    // Per-field settings, by field name (letter case ignored).
    void setTitle(const QString& field, const QString& title);
    QString title(const QString& field) const; // fieldTitle() by default
    void setHidden(const QString& field, bool hidden = true);
    bool isHidden(const QString& field) const;
    void setFieldReadOnly(const QString& field, bool readOnly = true);
    bool isFieldReadOnly(const QString& field) const;
    // A flag is a check box by default, or the text "Ano"/"Ne".
    void setFlagStyle(const QString& field, FlagStyle style);
    FlagStyle flagStyle(const QString& field) const;

    void setColourRule(ColourRule rule);

    // True while the model follows a change of the dataset's rows; a view
    // must not take the current-index changes Qt makes meanwhile for the user's.
    bool isUpdating() const { return updating_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    void hiddenChanged();
    // The dataset's current row, forwarded after the model has followed it.
    void currentRowChanged(int row);

private:
    void followDataSet();
    void dataSetReset();
    void dataSetRowChanged(int row);
    void dataSetRowInserted(int row);
    void dataSetRowRemoved(int row);
    QStringList currentColumns() const;
    void resolveFields();
    int fieldAt(int column) const;
    bool isFlag(int field) const;
    bool isEditable(int column) const;

    QPointer<DataSet> dataSet_;
    Dialogs* dialogs_ = nullptr;
    QStringList chosen_;
    QStringList columns_;   // field names of the columns
    QVector<int> fieldIdx_; // dataset field of each column, -1 when missing
    int rows_ = 0;
    QHash<QString, QString> titles_;
    QHash<QString, bool> hidden_;
    QHash<QString, bool> readOnly_;
    QHash<QString, FlagStyle> flagStyles_;
    ColourRule colourRule_;
    bool updating_ = false;
    QList<QMetaObject::Connection> connections_;
};

} // namespace kmenak
