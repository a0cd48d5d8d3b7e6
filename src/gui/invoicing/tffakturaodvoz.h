#pragma once

#include "app/noteinvoice.h"
#include "base/dialogs.h"
#include "widgets/screen.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kmenak {

struct AppPaths;
class DatePicker;
class DBEdit;
class DeliveryNote;
class TFGlobal;
struct FieldSpec;

// The labelled edits of an invoice, for the invoice screen and the browser.
struct InvoiceEdits {
    DBEdit* cisloPodniku = nullptr;
    DBEdit* odberatel = nullptr;
    QLabel* odberatelNazev = nullptr;
    DBEdit* idFaktura = nullptr;
    DBEdit* objednavka = nullptr;
    DBEdit* objDatum = nullptr;
    DBEdit* rok = nullptr;
    DBEdit* vystaveno = nullptr;
    DBEdit* mesic = nullptr;
    DBEdit* splatnost = nullptr;
    DBEdit* cislo = nullptr;
    DBEdit* zdanitelnePlneni = nullptr;
    DBEdit* idDoklad = nullptr;
    DBEdit* dodano = nullptr;
    DBEdit* idPodnik = nullptr;
    DBEdit* vystavil = nullptr;
};

// "Faktura": the invoice of the delivery note being edited, opened from the
// note screen. It shows the note's lines with their amounts, takes the
// invoice's dates, order and issuer, links the note on OK and exports the
// invoice workbook.
class TFFakturaOdvoz : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFFakturaOdvoz(TFGlobal& global, QWidget* parent = nullptr);
    ~TFFakturaOdvoz() override;

    // The invoice fields; in the browser all but the order, its date and
    // the issuer are read-only, here "Faktura číslo" and the dates are
    // editable too.
    static QList<FieldSpec> fields(bool browser = false);

    // Opens the note's invoice (or a new one) and shows the screen modally;
    // the dialog's result. Rejected without showing when the note is not
    // invoiced (the user has been told).
    int editInvoice(DeliveryNote& note);
    // The opening alone, as showing does: false when the note is not
    // invoiced.
    bool openFor(DeliveryNote& note);
    // Opened for the note the delivery-note screen shows; left after the
    // picture.
    void prepareForPicture() override;
    void endPicture() override;

    // The controls' actions, as using them does.
    void BBOkClick();
    void BBZpetClick();
    void BBExcelFaktClick();
    void DTPCloseUp(NoteInvoice::Date which);

    // Closing without OK asks about changes ("Ano" links as OK does, "Ne"
    // drops them, "Storno" stays); a new invoice not linked goes.
    void done(int result) override;

    const InvoiceEdits& edits() const { return edits_; }
    DatePicker* DateTimePickerObjednano() const { return pickers_[int(NoteInvoice::Date::ObjDatum)]; }
    DatePicker* DateTimePickerVystaveno() const { return pickers_[int(NoteInvoice::Date::Vystaveno)]; }
    DatePicker* DateTimePickerSplatnost() const { return pickers_[int(NoteInvoice::Date::Splatnost)]; }
    DatePicker* DateTimePickerPlneni() const { return pickers_[int(NoteInvoice::Date::ZdanitelnePlneni)]; }
    DatePicker* DateTimePickerDodano() const { return pickers_[int(NoteInvoice::Date::Dodano)]; }
    QTableWidget* DBGrid2() const { return grid_; }
    QLineEdit* EBezDph() const { return bezDph_; }
    QLineEdit* EDph() const { return dph_; }
    QLineEdit* ESDph() const { return sDph_; }
    QPushButton* BBOk() const { return ok_; }
    QPushButton* BBZpet() const { return zpet_; }
    QPushButton* BBExcelFakt() const { return excel_; }

private:
    void showLines();
    // The day each picker shows, which OK stores where a date is empty.
    QHash<NoteInvoice::Date, QDate> shownDates() const;

    std::unique_ptr<NoteInvoice> invoice_;
    bool open_ = false;
    InvoiceEdits edits_;
    QList<DatePicker*> pickers_;
    QTableWidget* grid_;
    QLineEdit* bezDph_;
    QLineEdit* dph_;
    QLineEdit* sDph_;
    QPushButton* ok_;
    QPushButton* zpet_;
    QPushButton* excel_;
};

// Builds the invoice edits on the data module's invoice table, with the
// enterprise number above them, into a layout the caller places; pickers
// (by NoteInvoice::Date, may be empty) go beside the date edits.
QLayout* buildInvoiceForm(QWidget* owner, TFGlobal& global, Dialogs* dialogs, bool browser,
                              const QList<DatePicker*>& pickers, InvoiceEdits& edits);

} // namespace kmenak
