#pragma once

#include "app/productiondocument.h"
#include "widgets/screen.h"

#include <QModelIndex>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QPushButton;
class QShowEvent;

namespace kmenak {

class ColumnCaptions;
class DBGrid;
class DBNavigator;
class PickListDelegate;
class TFGlobal;
class ZoomBar;

// "Výrobní doklad": the production document under the register's cursor,
// its header over its records. The screen shows and edits the working
// tables of ProductionDocument; saving, confirming and the correction by
// subtraction are the document's own.
class TFVyrobniList : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFVyrobniList(TFGlobal& global, QWidget* parent = nullptr);
    ~TFVyrobniList() override;

    std::optional<MainWindowButton> mainWindowButton() const override;
    QList<SavedGrid> savedGrids() const override;
    // A shown document is read anew.
    void dataReplaced() override;
    // The document with the most records, its chain made current.
    void prepareForPicture() override;

    ProductionDocument& document() { return document_; }

    // Loads the current document into the working tables.
    void NaplnDataSet();
    // Shows the screen on the current document, loaded afresh also when the
    // screen is up already.
    void showDocument();

    // The controls' actions, as using them does.
    void BBUlozitClick();
    void BBPotvrditClick();
    void BBMinusClick();
    void BBCopyVyrListClick();
    void BBZpetClick();
    void BBMainClick();
    // The record editor on the current record, or on a new one.
    void BBVykonClick();
    void insertRecord();
    // The assortment chooser on the current record.
    void chooseAssortment();

    // The hint over a cell of the record grid: the description of the code
    // over "71", "33", "51" and "52", none elsewhere.
    QString recordHint(const QModelIndex& index) const;

    DBGrid* DBGrid1() const { return headerGrid_; }
    DBGrid* DBGrid2() const { return recordGrid_; }
    ColumnCaptions* headerCaptions() const { return headerCaptions_; }
    ColumnCaptions* recordCaptions() const { return recordCaptions_; }
    PickListDelegate* headerPickLists() const { return pickLists_; }
    DBNavigator* DBNavigator2() const { return navigator_; }
    QPushButton* BBUlozit() const { return ulozit_; }
    QPushButton* BBPotvrdit() const { return potvrdit_; }
    QPushButton* BBMinus() const { return minus_; }
    QPushButton* BBCopyVyrList() const { return copy_; }
    QPushButton* BBVykon() const { return vykon_; }
    QPushButton* BBSklady() const { return bSklady_; }
    QPushButton* BBPodnik() const { return bPodnik_; }
    QPushButton* BBMain() const { return hlavniOkno_; }
    QPushButton* BBZpet() const { return zpet_; }
    ZoomBar* zoomBar() const { return zoomBar_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Every way out asks about unsaved work first.
    void closeEvent(QCloseEvent* event) override;

private:
    // The buttons as the current document allows.
    void applyLock();
    void fillPickLists();
    // The grids' columns as the grid-layout file left them.
    void restoreLayout();
    // Settles typing still pending in either working table; false (the user
    // told) when it cannot be saved.
    bool postWorking();

    ProductionDocument document_;
    DBGrid* headerGrid_;
    DBGrid* recordGrid_;
    ColumnCaptions* headerCaptions_;
    ColumnCaptions* recordCaptions_;
    PickListDelegate* pickLists_;
    DBNavigator* navigator_;
    QPushButton* ulozit_;
    QPushButton* potvrdit_;
    QPushButton* minus_;
    QPushButton* copy_;
    QPushButton* vykon_;
    QPushButton* bSklady_;
    QPushButton* bPodnik_;
    QPushButton* hlavniOkno_;
    QPushButton* zpet_;
    ZoomBar* zoomBar_;
};

} // namespace kmenak
