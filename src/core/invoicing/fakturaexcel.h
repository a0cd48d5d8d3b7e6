#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace kmenak {

class Database;

// The header of an invoice as its screen shows it.
struct InvoiceHeader {
    QString cislo;            // invoice number
    QString objednavka;       // order reference
    QString objDatum;         // order date, "d.M.yyyy"
    QString vystaveno;        // date of issue
    QString splatnost;        // due date
    QString zdanitelnePlneni; // date of the taxable supply
    QString vystavil;         // issued by
    qint64 podnik = 1;
    QVariant odberatel;       // the customer's Sklady.ID_Sklad
};

// One delivery line of the invoice, with the VAT flag of its own note.
struct InvoiceLine {
    QVariant sortiment;
    double mnozstvi = 0;
    double mnozstviPrm = 0;
    bool dph = false;
};

// "Faktura" + the invoice number + ".xls".
QString proposedInvoiceFileName(const QString& cislo);

// The stored invoice ID_Faktura: its header and the lines of all its notes.
// Throws AppError when there is no such invoice.
InvoiceHeader invoiceHeader(Database& db, qint64 idFaktura);
QList<InvoiceLine> invoiceLines(Database& db, qint64 podnik, qint64 idFaktura);

// Writes the invoice workbook to file from the carried template: supplier,
// customer, dates, one row per line (two with stacked cubic metres), the VAT
// summary by rate and the total quantity. Lines beyond the template's rows
// move the summary down. Throws AppError (a template without one of its
// names included); the file may then hold the template.
void FakturaExcel(Database& db, const InvoiceHeader& header, const QList<InvoiceLine>& lines, const QString& file);

} // namespace kmenak
