#pragma once

#include "data/dataset.h"
#include "widgets/screen.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QCheckBox;
class QPushButton;
class QShowEvent;

namespace kmenak {

class DataSetModel;
class DBGrid;
class TFGlobal;

// A modal chooser of a place: the places on the left, the stock of the
// selected one on the right, the switch of confirmed documents shared with
// the stock screen, a button that adds a place, OK and "Zpět".
class PlaceChooser : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    // What showing the chooser does: the switch copied in, the stock rebuilt
    // when anything changed, the lists read again on the caller's place.
    void fill();
    // Filled as showing it does.
    void prepareForPicture() override { fill(); }

    // The controls' actions, as using them does.
    void CBPotvrzeneClick();
    void BBOKClick();
    virtual void BPridatClick() = 0;

    QCheckBox* CBPotvrzene() const { return potvrzene_; }
    QPushButton* BBOK() const { return ok_; }
    QPushButton* BBZpet() const { return zpet_; }
    QPushButton* BPridat() const { return pridat_; }
    DBGrid* DBGridList() const { return listGrid_; }
    DBGrid* DBGridStav() const { return stockGrid_; }
    DataSet& list() { return list_; }
    DataSet& stock() { return stock_; }

protected:
    PlaceChooser(TFGlobal& global, const QString& caption, const QString& addCaption, const QString& listSql,
                 const QString& stockSql, QWidget* parent);

    // The list's column names and hidden columns; the stock's shown columns.
    void setListColumns(const QStringList& hidden);
    // The list's columns in this order, with their widths (0 leaves the
    // grid's); the names follow their places' numbers.
    void orderListColumns(const QList<QPair<QString, int>>& columns);
    // The list's column of locality types, whose cells hint their meaning.
    void setTypeColumn(const QString& field);
    void setStockColumns(const QStringList& shown);

    // Sets the list's query parameters and filter before it is read.
    virtual void prepareList() {}
    // Moves the list to the caller's place.
    virtual void positionList() = 0;
    // Binds the selected place into the stock query.
    virtual void bindStock() = 0;
    // Takes the selected place as the result.
    virtual void takeResult() = 0;

    // Reads the list again and shows the stock of its current row.
    void reloadList();
    // Reads the list again and moves to the row whose field has the value.
    void reloadListOn(const QString& field, const QVariant& value);
    // A new row of table through its editor; after OK the list is re-read
    // on it (listField = its key), after anything else nothing is added.
    void addThrough(DataSet& table, QDialog* editor, const QString& key, const QString& listField);
    void reloadStock();

    void showEvent(QShowEvent* event) override;

    QueryDataSet list_;
    QueryDataSet stock_;

private:
    QString typeField_;
    QList<QPair<qint64, QString>> types_;
    DataSetModel* listModel_;
    DataSetModel* stockModel_;
    DBGrid* listGrid_;
    DBGrid* stockGrid_;
    QCheckBox* potvrzene_;
    QPushButton* pridat_;
    QPushButton* ok_;
    QPushButton* zpet_;
};

} // namespace kmenak
