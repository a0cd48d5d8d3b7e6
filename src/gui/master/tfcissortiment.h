#pragma once

#include "data/dataset.h"
#include "widgets/screen.h"

#include <QDate>
#include <QDialog>

#include <optional>

class QPushButton;
class QRadioButton;

namespace kmenak {

class DataSetModel;
class DBGrid;
class TFGlobal;

// "Sortiment": the assortment chooser of the record and line editors. It
// lists the price-list rows of the chosen kind that are valid today.
//
// Use: set VybrSort, check RBJehlicnate() or RBListnate(), exec(); after
// QDialog::Accepted, vybrany() gives the chosen row.
class TFCisSortiment : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFCisSortiment(TFGlobal& global, QWidget* parent = nullptr);

    // The code to stand on when the chooser opens (nothing happens when the
    // list does not hold it).
    qint64 VybrSort = 0;
    // The validity condition of the day the chooser was last shown.
    QString DateFilter;

    struct Vyber {
        qint64 Kod = 0; // codes are whole numbers of any size, as stored
        QString Popis;
        std::optional<double> CenaF; // none when the assortment has no price
    };
    // The current row of the list; none when the list is empty.
    std::optional<Vyber> vybrany() const;

    QRadioButton* RBJehlicnate() const { return rbJehl_; }
    QRadioButton* RBListnate() const { return rbList_; }
    QPushButton* BBOK() const { return ok_; }
    QPushButton* BBZpet() const { return zpet_; }
    DBGrid* DBGrid1() const { return grid_; }
    DataSetModel* model() const { return model_; }
    DataSet& FDQSortiment() { return query_; }

    // Shows the rows of the checked kind valid on the day of the last show,
    // keeping the current assortment when it is among them.
    void applyFilter();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void updateOk();

    QueryDataSet query_;
    QDate day_;
    DataSetModel* model_;
    DBGrid* grid_;
    QRadioButton* rbJehl_;
    QRadioButton* rbList_;
    QPushButton* ok_;
    QPushButton* zpet_;
};

} // namespace kmenak
