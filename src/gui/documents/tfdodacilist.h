#pragma once

#include "app/deliverynote.h"
#include "widgets/screen.h"

#include <QModelIndex>
#include <QString>
#include <QWidget>

class QCloseEvent;
class QLabel;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace kmenak {

class ColumnCaptions;
class DBCheckBox;
class DBGrid;
class DBNavigator;
class PickListDelegate;
class TFGlobal;
class ZoomBar;

// "Dodací a výkupní lístek": the delivery or purchase note under the
// register's cursor, its header in three grids over its lines. The screen
// shows and edits the working tables of DeliveryNote; saving, confirming,
// the choices of supplier and customer and the correction by subtraction
// are the note's own.
class TFDodaciList : public QWidget, public ScreenBase {
    Q_OBJECT
public:
    explicit TFDodaciList(TFGlobal& global, QWidget* parent = nullptr);
    ~TFDodaciList() override;

    std::optional<MainWindowButton> mainWindowButton() const override;
    QList<SavedGrid> savedGrids() const override;
    // A shown note is read anew.
    void dataReplaced() override;
    // The current section's note with the most lines, an invoiced one first.
    void prepareForPicture() override;

    DeliveryNote& note() { return note_; }

    // Loads the current note into the working tables.
    void NaplnDodList();
    // Shows the screen on the current note, loaded afresh also when the
    // screen is up already.
    void showNote();

    // The controls' actions, as using them does.
    void BBOdberatelClick();
    void BBDodavatelClick();
    void BBMinusClick();
    void BBCopyDodListClick();
    void BBUlozitClick();
    void BBPotvrditClick();
    void BBZpetClick();
    void BBMainClick();
    // A kind radio clicked.
    void setKind(NoteKind kind);
    // The line editor on the current line, or on a new one.
    void BBDodavkaClick();
    void insertLine();
    void BBElPrejClick();
    void BBFakturaOdvozClick();
    // The due-diligence export of the stored note.
    void BBEudrClick();

    // The hint over a cell of the lines grid: the assortment over "54", the
    // movement kind over "Pohyb", none elsewhere.
    QString lineHint(const QModelIndex& index) const;

    DBGrid* DBGridHlav1() const { return headerGrids_[0]; }
    DBGrid* DBGridHlav2() const { return headerGrids_[1]; }
    DBGrid* DBGridHlav3() const { return headerGrids_[2]; }
    DBGrid* DBGridDod() const { return lineGrid_; }
    ColumnCaptions* headerCaptions(int grid) const { return headerCaptions_[grid]; }
    ColumnCaptions* lineCaptions() const { return lineCaptions_; }
    PickListDelegate* headerPickLists() const { return pickLists_; }
    DBNavigator* DBNavigatorDodavka() const { return navigator_; }
    // The supplier's and the customer's names beside the header.
    QLabel* placeNames() const { return placeNames_; }
    QPushButton* BBOdberatel() const { return odberatel_; }
    QPushButton* BBDodavatel() const { return dodavatel_; }
    QPushButton* BBDodavka() const { return dodavka_; }
    QPushButton* BBMinus() const { return minus_; }
    QPushButton* BBElPrej() const { return elPrej_; }
    QPushButton* BBCopyDodList() const { return copy_; }
    DBCheckBox* DBCBoxDPH() const { return dph_; }
    QPushButton* BBFakturaOdvoz() const { return faktura_; }
    QPushButton* BBEudr() const { return eudr_; }
    QPushButton* BBUlozit() const { return ulozit_; }
    QPushButton* BBPotvrdit() const { return potvrdit_; }
    QPushButton* BBZpet() const { return zpet_; }
    QPushButton* BBMain() const { return hlavniOkno_; }
    QPushButton* BBPodnik() const { return bPodnik_; }
    QPushButton* BBSklady() const { return bSklady_; }
    QWidget* kindPanel() const { return kindPanel_; }
    QRadioButton* RBOdvoz() const { return rbOdvoz_; }
    QRadioButton* RBProdej() const { return rbProdej_; }
    QRadioButton* RBNakup() const { return rbNakup_; }
    ZoomBar* zoomBar() const { return zoomBar_; }

protected:
    void showEvent(QShowEvent* event) override;
    // Every way out asks about unsaved work first.
    void closeEvent(QCloseEvent* event) override;

private:
    // The controls as the current note allows.
    void applyControls();
    // The supplier's and the customer's names for the header's numbers.
    void showPlaceNames();
    // The grids' columns as the grid-layout file left them.
    void restoreLayout();
    // The header grids as wide as their columns, one row high.
    void fitHeaderGrids();
    // Settles typing still pending in either working table; false (the user
    // told) when it cannot be saved.
    bool postWorking();
    bool inHeader(const QWidget* widget) const;

    DeliveryNote note_;
    DBGrid* headerGrids_[3] = {};
    ColumnCaptions* headerCaptions_[3] = {};
    DBGrid* lineGrid_;
    ColumnCaptions* lineCaptions_;
    PickListDelegate* pickLists_;
    DBNavigator* navigator_;
    QLabel* placeNames_;
    QPushButton* odberatel_;
    QPushButton* dodavatel_;
    QPushButton* dodavka_;
    QPushButton* minus_;
    QPushButton* elPrej_;
    QPushButton* copy_;
    DBCheckBox* dph_;
    QPushButton* faktura_;
    QPushButton* eudr_;
    QPushButton* ulozit_;
    QPushButton* potvrdit_;
    QPushButton* zpet_;
    QPushButton* hlavniOkno_;
    QPushButton* bPodnik_;
    QPushButton* bSklady_;
    QWidget* kindPanel_;
    QRadioButton* rbOdvoz_;
    QRadioButton* rbProdej_;
    QRadioButton* rbNakup_;
    ZoomBar* zoomBar_;
};

} // namespace kmenak
