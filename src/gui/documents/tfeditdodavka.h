#pragma once

#include "widgets/fieldform.h"
#include "widgets/screen.h"

#include <QDialog>
#include <QVariant>

#include <memory>

class QEvent;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kmenak {

class DBEdit;
struct WorkingColumn;
class DBLookupCombo;
class DeliveryLine;
class DeliveryNote;
class TFGlobal;

// "Dodávka": the modal editor of one line of the delivery note, the current
// row of its working lines. The line's rules are DeliveryLine's; this shows
// the row, the assortment chooser and, for a haulage, the means.
//
// Use: setNote() once (the application binds the delivery-note screen's),
// then editLine(true) for a new line or
// editLine(false) for the current one.
class TFEditDodavka : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFEditDodavka(TFGlobal& global, QWidget* parent = nullptr);
    ~TFEditDodavka() override;

    // The note whose lines are edited; the boxes bind to its rows.
    void setNote(DeliveryNote* note);
    // Bound to the delivery-note screen's note.
    void bindToScreens() override;
    // On the note's first line, put into editing; dropped after.
    void prepareForPicture() override;
    void endPicture() override;

    // Opens the line (a new one or the current one), shows the editor
    // modally and gives its result; anything but OK drops the changes.
    int editLine(bool insert);
    // The first half of editLine: opens the line and fills the editor
    // without showing it. False (a new line dropped) when there is none.
    bool openLine(bool insert);
    // The open line, null before setNote.
    DeliveryLine* line() const { return line_.get(); }

    // The controls' actions, as using them does.
    void ESortimentClick();
    void BBOKClick();

    DBEdit* DBEdit1() const { return idDodavka_; }
    DBLookupCombo* DBLookupComboBoxVlhkost() const { return vlhkost_; }
    DBEdit* DBEIdVlhkost() const { return idVlhkost_; }
    DBEdit* DBESortiment() const { return sortimentKod_; }
    QLineEdit* ESortiment() const { return sortiment_; }
    DBEdit* DBEMnozstvi() const { return mnozstvi_; }
    DBEdit* DBEPrm() const { return prm_; }
    DBEdit* DBECenaMJ() const { return cena_; }
    QGroupBox* RGOdvozVlCi() const { return odvoz_; }
    QRadioButton* RBVlastnimi() const { return vlastnimi_; }
    QRadioButton* RBCizimi() const { return cizimi_; }
    QPushButton* BBOK() const { return ok_; }
    QPushButton* BitBtn2() const { return zpet_; }

    // Closing without OK asks about the line's changes: "Ano" writes them
    // as OK does, "Ne" drops them (a new line goes), "Storno" stays.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // OK's work without closing: whether the line was written.
    bool writeLine();
    void FormShow();
    void showSortiment();
    // After the user typed into m3 or prm: the other box follows.
    void m3Edited();
    void prmEdited();
    // Runs the conversion the core does on a typed box, keeping the typist's
    // text and place, and shows the computed box with two decimals.
    void convert(DBEdit* typed, DBEdit* computed, const WorkingColumn& computedColumn, QVariant& last,
                 const WorkingColumn& typedColumn,
                 void (DeliveryLine::*step)());
    QVariant rowValue(const WorkingColumn& column) const;

    EditorForm form_;
    DeliveryNote* note_ = nullptr;
    std::unique_ptr<DeliveryLine> line_;
    // The quantities the other one was last computed from, so that a
    // keystroke that did not change the value does not recompute.
    QVariant lastM3_;
    QVariant lastPrm_;

    DBEdit* idDodavka_;
    DBLookupCombo* vlhkost_;
    DBEdit* idVlhkost_;
    DBEdit* sortimentKod_;
    QLineEdit* sortiment_;
    DBEdit* mnozstvi_;
    DBEdit* prm_;
    DBEdit* cena_;
    QGroupBox* odvoz_;
    QRadioButton* vlastnimi_;
    QRadioButton* cizimi_;
    QPushButton* ok_;
    QPushButton* zpet_;
};

} // namespace kmenak
