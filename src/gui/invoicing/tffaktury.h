#pragma once

#include "data/dataset.h"
#include "invoicing/invoices.h"
#include "invoicing/tffakturaodvoz.h"
#include "widgets/screen.h"

#include <QModelIndex>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kmenak {

class DataSetModel;
class DBGrid;
class DBNavigator;
class TFGlobal;

// "Faktury": the enterprise's invoices with the lines of all their notes
// and their totals; deletes invoices and exports the current one's
// workbook.
class TFFaktury : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFFaktury(TFGlobal& global, QWidget* parent = nullptr);
    ~TFFaktury() override;

    std::optional<MainWindowButton> mainWindowButton() const override;
    // The current invoice's lines and totals.
    void prepareForPicture() override;

    // Re-reads the current invoice's lines and shows their totals, as every
    // move of the invoice table does.
    void FakturaDodavky();
    // The totals of the lines on show, summed from their rounded amounts.
    const InvoiceTotals& totals() const { return totals_; }

    // The controls' actions, as using them does.
    void BBExcelFaktClick();
    // The due-diligence export of the invoice's notes.
    void BBEudrClick();

    const InvoiceEdits& edits() const { return edits_; }
    DBGrid* DBGrid1() const { return grid1_; }
    DBGrid* DBGrid2() const { return grid2_; }
    DataSetModel* linesModel() const { return linesModel_; }
    DataSet& FDQFaktDodavky() { return lines_; }
    DBNavigator* DBNavigator1() const { return navigator_; }
    QLineEdit* EBezDph() const { return bezDph_; }
    QLineEdit* EDph() const { return dph_; }
    QLineEdit* ESDph() const { return sDph_; }
    QPushButton* BBExcelFakt() const { return excel_; }
    QPushButton* BBEudr() const { return eudr_; }
    QPushButton* BitBtn2() const { return zpet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The customer's name over its number in the invoice list.
    QString customerHint(const QModelIndex& index) const;

    QueryDataSet lines_;
    InvoiceTotals totals_;
    InvoiceEdits edits_;
    DataSetModel* invoicesModel_;
    DataSetModel* linesModel_;
    DBGrid* grid1_;
    DBGrid* grid2_;
    DBNavigator* navigator_;
    QLineEdit* bezDph_;
    QLineEdit* dph_;
    QLineEdit* sDph_;
    QPushButton* excel_;
    QPushButton* eudr_;
    QPushButton* zpet_;
};

} // namespace kmenak
