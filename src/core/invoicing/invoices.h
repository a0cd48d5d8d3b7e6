#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace kmenak {

class Database;

// An amount in crowns rounded to hellers: two decimals of the amount as it
// reads, half away from zero (1.005 is 1.01).
double hellers(double amount);

// The amounts of one delivery line: without VAT, the VAT, with VAT; each
// rounded to hellers, the VAT charged only when the line's note says so.
struct LineAmounts {
    double base = 0;
    double vat = 0;
    double total = 0;
};
LineAmounts lineAmounts(double m3, double price, double ratePercent, bool vatCharged);

// Sums of rounded line amounts, so the printed lines add up to the totals.
struct InvoiceTotals {
    double base = 0;
    double vat = 0;
    double total = 0;
    void add(const LineAmounts& line);
};

// A new invoice's identifier and number: one above the largest of the
// whole table, 1 for the first.
qint64 nextInvoiceId(Database& db);
qint64 nextInvoiceNumber(Database& db);

// The lines of all notes of an invoice as the browser lists them, with the
// price from the price list: ID_Doklad, ID_Dodavka, Sortiment,
// SortimentPopis (the assortment's name), Mnozstvi,
// MnozstviPrm, CenaF, sDPH, DPH, CenaBezDph, CenaDph, CenaSDph (named
// parameters :IdFaktura and :IdPodnik; amounts rounded per line).
const QString& invoiceLinesQuery();

// An invoice as the command line lists it.
struct InvoiceSummary {
    qint64 idFaktura = 0;
    QVariant cislo;
    QVariant odberatel;
    QDate vystaveno;
    QDate splatnost;
    InvoiceTotals totals;
};
QList<InvoiceSummary> invoiceSummaries(Database& db, qint64 podnik);

} // namespace kmenak
