#pragma once

#include "stock/stockviews.h"
#include "widgets/screen.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kmenak {

class DataSetModel;
class DBGrid;
class DBNavigator;
class TFGlobal;
class ZoomBar;

// The index text after a click on the title of the column field: descending
// when the current order is ascending anywhere, ascending otherwise.
QString titleClickOrder(const QString& currentOrder, const QString& field);

// "Stav": the opening state of the year, every source of the stock
// computation, the final state and the stock by place and assortment with a
// total per place, each on its tab with its row count; the switch of
// confirmed documents and the year-end closing. Columns carry Czech titles;
// stock below zero is shown in red.
class TFStav : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFStav(TFGlobal& global, QWidget* parent = nullptr);
    ~TFStav() override;

    std::optional<MainWindowButton> mainWindowButton() const override;
    // The stock as showing the screen reads it, and the closing's year
    // dialog with the years it offers.
    void prepareForPicture() override;

    // Rebuilds the stock when anything it reads has changed and brings the
    // views up to date, as showing the screen does.
    void refreshStock();

    // The controls' actions, as using them does.
    void CBPotvrzeneClick();
    void BBKopirovatClick();
    void BBHlavniOknoClick();
    void BBUzaverkaRokuClick();

    // The grid of the shown tab as "Kopírovat" puts it on the clipboard.
    QString copyText() const;
    // The code-list text of a code shown in the column field; empty for a
    // code not in the list or a column without a code list.
    QString codeHint(const QString& field, const QString& code) const;

    StockViews& views() { return views_; }

    QTabWidget* PageControl() const { return tabs_; }
    DBGrid* DBGPocStav() const { return grids_[0]; }
    DBGrid* DBGVyroba() const { return grids_[1]; }
    DBGrid* DBGOdvoz() const { return grids_[2]; }
    DBGrid* DBGPohyby() const { return grids_[3]; }
    DBGrid* DBGKonStav() const { return grids_[4]; }
    DBGrid* DBGridVykony() const { return grids_[5]; }
    DBGrid* DBGridDodavky() const { return grids_[6]; }
    DBGrid* DBGManipuilace() const { return grids_[7]; }
    DBGrid* DBGStavMist() const { return grids_[8]; }
    QLineEdit* EnPocStav() const { return counts_[0]; }
    QLineEdit* EnVyroba() const { return counts_[1]; }
    QLineEdit* EnOdvoz() const { return counts_[2]; }
    QLineEdit* EnPohyby() const { return counts_[3]; }
    QLineEdit* EnKonStav() const { return counts_[4]; }
    QLineEdit* EnVykony() const { return counts_[5]; }
    QLineEdit* EnDodavky() const { return counts_[6]; }
    QLineEdit* EnManipulace() const { return counts_[7]; }
    QLineEdit* EnStavMist() const { return counts_[8]; }
    DBNavigator* DBNavigator1() const { return navigator_; }
    QPushButton* BBUzaverkaRoku() const { return uzaverka_; }
    QPushButton* BBKopirovat() const { return kopirovat_; }
    QPushButton* BBHlavniOkno() const { return hlavniOkno_; }
    QPushButton* BBZpet() const { return zpet_; }
    QCheckBox* CBPotvrzene() const { return potvrzene_; }
    ZoomBar* zoomBar() const { return zoomBar_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static constexpr int kTabs = 9;
    // The grids whose titles sort and whose code cells have hints.
    static constexpr int kSortedTabs = 5;

    // The next tab: its grid over data with these columns (every column of
    // data when none are named) and its count box.
    void addTab(const QString& caption, DataSet& data, const QStringList& fields);
    void sortByTitle(int tab, int column);
    void showHint(int tab, const QPoint& pos, const QPoint& globalPos);
    void loadCodeTexts();
    // Reopens the views when a rebuild ran since they were last read.
    void refreshViews();
    void updateCounts();

    StockViews views_;
    QTabWidget* tabs_;
    QList<DataSetModel*> models_;
    QList<DBGrid*> grids_;
    QList<QLineEdit*> counts_;
    QList<QHBoxLayout*> tabBottoms_; // the row under each grid
    QList<QString> hints_; // the hint each grid shows
    DBNavigator* navigator_;
    QPushButton* uzaverka_;
    QPushButton* kopirovat_;
    QPushButton* hlavniOkno_;
    QPushButton* zpet_;
    QCheckBox* potvrzene_;
    ZoomBar* zoomBar_;
    QHash<QString, QString> sortimenty_;
    QHash<QString, QString> pohyby_;
    QHash<QString, QString> vykony_;
    // The rebuild and the switch the views were last read at.
    bool viewsRead_ = false;
    quint64 viewsGeneration_ = 0;
    bool viewsConfirmedOnly_ = true;
};

} // namespace kmenak
