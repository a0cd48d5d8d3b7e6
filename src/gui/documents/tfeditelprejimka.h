#pragma once

#include "app/deliverynote.h"
#include "widgets/screen.h"

#include <QDialog>
#include <QList>

#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace kmenak {

class TFGlobal;

// "Elektronická přejímka": the quantities the customer's electronic
// acceptance received, one row per line of the delivered note, and the
// acceptance's identifier. OK hands them to DeliveryNote::ZapisElPrejimku,
// which asks, checks and writes the three notes.
//
// Use: setNote() once, then editAcceptance().
class TFEditElPrejimka : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFEditElPrejimka(TFGlobal& global, QWidget* parent = nullptr);
    ~TFEditElPrejimka() override;

    void setNote(DeliveryNote* note) { note_ = note; }
    // Bound to the delivery-note screen's note.
    void bindToScreens() override;
    void prepareForPicture() override { FormShow(); }

    // Fills the rows and proposes an identifier, then shows the dialog
    // modally; Accepted once the acceptance has been written.
    int editAcceptance();
    // What showing the dialog does: the rows from the note's lines, a new
    // identifier and the OK as the note allows.
    void FormShow();

    // The rows as they stand, the received m3 as typed.
    const QList<DeliveryNote::AcceptanceRow>& rows() const { return rows_; }
    // The received m3 of a row, as typing it into the grid or the box does.
    void setReceived(int row, const QString& text);
    // OK: the acceptance written, or the dialog kept open with the reason
    // shown.
    void BBOKClick();
    // The notes the last OK made.
    const std::optional<DeliveryNote::Correction>& written() const { return written_; }

    QLineEdit* DBEdit1() const { return doklad_; }
    QTableWidget* DBGridElp() const { return grid_; }
    QLineEdit* ESortiment() const { return sortiment_; }
    QLineEdit* DBESortiment() const { return kod_; }
    QLineEdit* DBEm3Vydej() const { return vydejM3_; }
    QLineEdit* DBEPrm() const { return vydejPrm_; }
    QLineEdit* DBEm3Prijem() const { return prijemM3_; }
    QLineEdit* DBEdit2() const { return prijemPrm_; }
    QLineEdit* EElPrejimka() const { return identifier_; }
    QPushButton* BBOK() const { return ok_; }
    QPushButton* BitBtn2() const { return zpet_; }

private:
    void fillGrid();
    void showRow(int row);
    // The current row's boxes.
    void DBESortimentChange();
    void itemChanged(QTableWidgetItem* item);
    // The received m3 as a number for the core; a text that is none is
    // refused with the core's message.
    double receivedM3(int row) const;
    // A number for the conversion; a text that is none counts as 0.
    QVariant receivedNumber(int row) const;
    int currentRow() const;

    DeliveryNote* note_ = nullptr;
    QList<DeliveryNote::AcceptanceRow> rows_;
    std::optional<DeliveryNote::Correction> written_;
    bool filling_ = false;

    QLineEdit* doklad_;
    QTableWidget* grid_;
    QLineEdit* sortiment_;
    QLineEdit* kod_;
    QLineEdit* vydejM3_;
    QLineEdit* vydejPrm_;
    QLineEdit* prijemM3_;
    QLineEdit* prijemPrm_;
    QLineEdit* identifier_;
    QPushButton* ok_;
    QPushButton* zpet_;
};

} // namespace kmenak
