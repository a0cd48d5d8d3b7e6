#pragma once

#include "app/deliverynote.h"
#include "documents/documentscreen.h"

#include <QModelIndex>
#include <QString>

class QLabel;
class QPushButton;
class QRadioButton;

namespace kmenak {

class ColumnCaptions;
class DBCheckBox;
class DBGrid;
class DBNavigator;
class TFGlobal;

// "Dodací a výkupní lístek": the delivery or purchase note under the
// register's cursor, its header in three grids over its lines. The screen
// shows and edits the working tables of DeliveryNote; saving, confirming,
// the choices of supplier and customer and the correction by subtraction
// are the note's own.
class TFDodaciList : public DocumentScreen {
    Q_OBJECT
public:
    explicit TFDodaciList(TFGlobal& global, QWidget* parent = nullptr);
    ~TFDodaciList() override;

    std::optional<MainWindowButton> mainWindowButton() const override;
    // The current section's note with the most lines, an invoiced one first.
    void prepareForPicture() override;

    DeliveryNote& note() { return note_; }

    // The controls' actions, as using them does.
    void BBOdberatelClick();
    void BBDodavatelClick();
    // A kind radio clicked.
    void setKind(NoteKind kind);
    void BBElPrejClick();
    void BBFakturaOdvozClick();
    // The due-diligence export of the stored note.
    void BBEudrClick();

    // The hint over a cell of the lines grid: the assortment over its code,
    // the movement kind over the acceptance's mark, none elsewhere.
    QString lineHint(const QModelIndex& index) const;

    DBGrid* DBGridHlav1() const { return headerGrids_[0]; }
    DBGrid* DBGridHlav2() const { return headerGrids_[1]; }
    DBGrid* DBGridHlav3() const { return headerGrids_[2]; }
    DBGrid* DBGridDod() const { return detailGrid_; }
    ColumnCaptions* lineCaptions() const { return detailCaptions_; }
    DBNavigator* DBNavigatorDodavka() const { return navigator_; }
    // The supplier's and the customer's names beside the header.
    QLabel* placeNames() const { return placeNames_; }
    QPushButton* BBOdberatel() const { return odberatel_; }
    QPushButton* BBDodavatel() const { return dodavatel_; }
    QPushButton* BBDodavka() const { return dodavka_; }
    QPushButton* BBElPrej() const { return elPrej_; }
    QPushButton* BBCopyDodList() const { return copy_; }
    DBCheckBox* DBCBoxDPH() const { return dph_; }
    QPushButton* BBFakturaOdvoz() const { return faktura_; }
    QPushButton* BBEudr() const { return eudr_; }
    QWidget* kindPanel() const { return kindPanel_; }
    QRadioButton* RBOdvoz() const { return rbOdvoz_; }
    QRadioButton* RBProdej() const { return rbProdej_; }
    QRadioButton* RBNakup() const { return rbNakup_; }

private:
    void loadWorking() override;
    void saveDocument(bool confirm) override;
    void correctDocument() override;
    QString documentText(const QStringList& headerOrder, const QStringList& lineOrder) override;
    void exportDocumentText(const QStringList& headerOrder, const QStringList& lineOrder) override;
    bool openDetailEditor(bool insert) override;
    void appendDetail() override;
    // A deleted line is gone only once the note is saved, so nothing is
    // asked.
    void deleteDetail() override;
    QString detailHint(const QModelIndex& index) const override { return lineHint(index); }
    void applyState() override;
    // The header grids as wide as their columns, side by side, one row high.
    void fitHeader() override;
    // The supplier's and the customer's names for the header's numbers.
    void showPlaceNames();

    DeliveryNote note_;
    QLabel* placeNames_;
    QPushButton* odberatel_;
    QPushButton* dodavatel_;
    QPushButton* dodavka_;
    QPushButton* elPrej_;
    DBCheckBox* dph_;
    QPushButton* faktura_;
    QPushButton* eudr_;
    QWidget* kindPanel_;
    QRadioButton* rbOdvoz_;
    QRadioButton* rbProdej_;
    QRadioButton* rbNakup_;
};

} // namespace kmenak
