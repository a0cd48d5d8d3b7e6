#pragma once

#include "widgets/screen.h"

#include <QDate>
#include <QString>
#include <QWidget>

class QPushButton;

namespace kmenak {

class DataSetModel;
class DatePicker;
class DBCheckBox;
class DBEdit;
class DBGrid;
class DBNavigator;
class TFGlobal;
struct FieldSpec;

// "Ceník sortimentů": the price list of assortments, edited row by row on
// the data module's price-list table, with its import, export, start set and
// the VAT rates.
class TFCenikSort : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFCenikSort(TFGlobal& global, QWidget* parent = nullptr);
    ~TFCenikSort() override;

    // The fields of the grid and the form.
    static const QList<FieldSpec>& fields();

    std::optional<MainWindowButton> mainWindowButton() const override;

    // The price-list table moved to another row: the pickers show its dates,
    // or today where a date is empty.
    void FDTCenikSortAfterScroll();

    // The controls' actions, as using them does.
    void DTPPlatiOdCloseUp();
    void DTPPlatiDoCloseUp();
    void DBCBSnizenaClick();
    void BBImportClick();
    void BBExportClick();
    void BBStartovaciSadaClick();
    void BBNastaveniDphClick();

    DBEdit* DBEKod() const { return kod_; }
    DBEdit* DBEPopis() const { return popis_; }
    DBEdit* DBERF() const { return rf_; }
    DBEdit* DBERFP() const { return rfp_; }
    DBEdit* DBECenaF() const { return cenaF_; }
    DBCheckBox* DBCBJehl() const { return jehl_; }
    DBEdit* DBEPlatiOd() const { return platiOd_; }
    DBEdit* DBEPlatiDo() const { return platiDo_; }
    DatePicker* DTPPlatiOd() const { return pickerOd_; }
    DatePicker* DTPPlatiDo() const { return pickerDo_; }
    DBEdit* DBEDPH() const { return dph_; }
    DBCheckBox* DBCBSnizena() const { return snizena_; }
    DBGrid* DBGrid1() const { return grid_; }
    DataSetModel* model() const { return model_; }
    DBNavigator* DBNavigator1() const { return navigator_; }
    QPushButton* BBImport() const { return import_; }
    QPushButton* BBExport() const { return export_; }
    QPushButton* BBStartovaciSada() const { return startSet_; }
    QPushButton* BBNastaveniDph() const { return nastaveniDph_; }
    QPushButton* BBZpet() const { return zpet_; }

private:
    // Puts the current row into editing and sets a validity date.
    void writeDate(const QString& field, const QDate& date);
    DBEdit* kod_;
    DBEdit* popis_;
    DBEdit* rf_;
    DBEdit* rfp_;
    DBEdit* cenaF_;
    DBCheckBox* jehl_;
    DBEdit* platiOd_;
    DBEdit* platiDo_;
    DatePicker* pickerOd_;
    DatePicker* pickerDo_;
    DBEdit* dph_;
    DBCheckBox* snizena_;
    DataSetModel* model_;
    DBGrid* grid_;
    DBNavigator* navigator_;
    QPushButton* import_;
    QPushButton* export_;
    QPushButton* startSet_;
    QPushButton* nastaveniDph_;
    QPushButton* zpet_;
};

} // namespace kmenak
