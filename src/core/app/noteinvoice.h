#pragma once

#include "base/dialogs.h"
#include "invoicing/invoices.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kmenak {

struct AppPaths;
class DeliveryNote;
class TFGlobal;

// The invoice "Faktura" of the delivery note being edited: the invoice the
// note refers to, or a new one, being edited in the data module's invoice
// table until it is linked (OK) or dropped.
class NoteInvoice {
public:
    NoteInvoice(TFGlobal& global, DeliveryNote& note);
    NoteInvoice(const NoteInvoice&) = delete;
    NoteInvoice& operator=(const NoteInvoice&) = delete;

    // Opening: the clean-ups, then the note's invoice put into editing, or
    // a new one numbered on, filled from the note. False without a header;
    // AppError when the note is not invoiced: a purchase, a note to an
    // expedition warehouse, a note not stored yet.
    bool open();
    bool isNew() const { return isNew_; }
    // Whether OK may link: a stored note with lines that no correction
    // replaced, confirmed or not.
    bool mayLink() const;
    // Why not, empty when it may.
    QString mayLinkHint() const;

    // A date picked: stored in its column; the date of issue also becomes
    // the taxable supply's date while that is empty.
    enum class Date { Splatnost, Vystaveno, ZdanitelnePlneni, Dodano, ObjDatum };
    // The invoice's column of the date.
    static QString columnOf(Date which);
    void pickDate(Date which, const QDate& day);

    // The note's working lines with their amounts, and their totals.
    struct Line {
        QVariant idDodavka, sortiment, m3, prm, cenaF;
        double ratePercent = 0;
        LineAmounts amounts;
        QString sortimentPopis; // the assortment's name
    };
    QList<Line> lines() const;
    InvoiceTotals totals() const;

    // OK: every empty date takes the day its picker shows (shown; the order
    // date only with an order number); an invoice without a date of issue
    // is refused, a due date before the issue asks first ("Ne" keeps the
    // screen open); then in one transaction the invoice is written and the
    // note (stored and working) linked to it. AppError when the note may not
    // be linked or the invoice has no date of issue; false when declined.
    bool link(const QHash<Date, QDate>& shown = {});
    // Closing without OK: a new invoice dropped, changes cancelled; the
    // clean-ups run.
    void cancel();
    // Whether the invoice changed since it was opened, where OK may link it.
    bool changed() const;
    // Whether the export may be written: only an invoice stored as shown,
    // so that no workbook carries a number or a value the store does not;
    // not when it is new or changed.
    bool mayExport() const;
    // The workbook of the stored invoice with the note's lines. Throws
    // AppError when mayExport would refuse.
    void exportWorkbook(const QString& file);
    // The screen's export: refused with AppError as exportWorkbook refuses,
    // then the save dialog (asking before an existing file is replaced), the
    // workbook, told on the status line. False when cancelled.
    bool saveWorkbook();

private:
    // Why the export is refused; empty when it may be written.
    QString exportProblem() const;

    TFGlobal& global_;
    DeliveryNote& note_;
    bool isNew_ = false;
    // The invoice's values as opened.
    QVariantList opened_;
};

// The save dialog of an invoice workbook: "Faktura<number>.xls" in the
// folder "Faktury".
FileDialog invoiceFileDialog(const AppPaths& paths, const QString& cislo);

// The invoice browser's export of stored invoice id with all lines of all
// its notes, as saveWorkbook asks and tells. False when cancelled.
bool saveInvoiceWorkbook(TFGlobal& global, qint64 id);

} // namespace kmenak
