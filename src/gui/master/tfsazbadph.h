#pragma once

#include "widgets/screen.h"

#include <QDialog>

class QPushButton;

namespace kmenak {

class DataSetModel;
class DBGrid;
class DBNavigator;
class TFGlobal;

// "Sazby DPH": the VAT rates, edited in a grid. Shown modally; the caller
// recomputes the price list's VAT after it closes.
class TFSazbaDph : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFSazbaDph(TFGlobal& global, QWidget* parent = nullptr);

    DBGrid* DBGrid1() const { return grid_; }
    DataSetModel* model() const { return model_; }
    DBNavigator* DBNavigator1() const { return navigator_; }
    QPushButton* BBZavrit() const { return zavrit_; }

    // Closing saves a rate still being edited first: the recomputation that
    // follows must see it. A rate that cannot be saved keeps the screen open.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    DataSetModel* model_;
    DBGrid* grid_;
    DBNavigator* navigator_;
    QPushButton* zavrit_;
};

} // namespace kmenak
