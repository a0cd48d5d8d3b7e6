/*
 * Money rounding, invoice numbering and invoice listing. hellers rounds to two decimals.
 * lineAmounts builds one line's base, VAT and total from it, and InvoiceTotals adds lines
 * re-rounding each sum. invoiceSummaries totals each invoice of a company this way, and
 * invoiceLinesQuery states the same rounding in SQL.
 */
#include "invoicing/invoices.h"

#include "data/database.h"

#include <cmath>
#include <cstdlib>

namespace kmenak {

double hellers(double amount)
{
    // Outside ±1e9 or when not finite, scaling by 1e9 could exceed the llround range, so plain
    // rounding is used instead.
    if (!std::isfinite(amount) || std::abs(amount) > 1e9)
        return std::round(amount * 100.0) / 100.0;
    // Nanocrowns first, so 1.005 (stored a hair below) counts as 1.005.
    const qint64 n = qint64(std::llround(amount * 1e9));
    // Adding half of 10^7 before dividing rounds half away from zero: 1.005 read as 1.00499999…
    // becomes 1005000000 nanocrowns, then 101, so 1.01; -1.005 gives -1.01.
    const qint64 h = (std::llabs(n) + 5000000) / 10000000;
    return double(n < 0 ? -h : h) / 100.0;
}

// VAT is taken from the rounded base and the total from the rounded parts, so base plus VAT equals
// the total exactly: 2.5 × 1234.57 = 3086.425 gives 3086.43, 21 % of it 648.15, total 3734.58.
LineAmounts lineAmounts(double m3, double price, double ratePercent, bool vatCharged)
{
    LineAmounts a;
    a.base = hellers(m3 * price);
    a.vat = vatCharged ? hellers(a.base * ratePercent / 100.0) : 0.0;
    a.total = hellers(a.base + a.vat);
    return a;
}

// Re-rounding after each addition keeps a sum equal to the sum of its rounded lines.
void InvoiceTotals::add(const LineAmounts& line)
{
    base = hellers(base + line.base);
    vat = hellers(vat + line.vat);
    total = hellers(total + line.total);
}

// One past the highest stored value, or 1 on an empty table.
qint64 nextInvoiceId(Database& db)
{
    return db.scalar(QStringLiteral("select coalesce(max(ID_Faktura),0)+1 from Faktura")).toLongLong();
}

qint64 nextInvoiceNumber(Database& db)
{
    return db.scalar(QStringLiteral("select coalesce(max(Cislo),0)+1 from Faktura")).toLongLong();
}

const QString& invoiceLinesQuery()
{
    // The same rounding as lineAmounts: SQLite rounds the value as it reads.
    // A real is rounded as a decimal, which both engines round alike.
    static const QString text = QStringLiteral(R"(select l.ID_Doklad, l.ID_Dodavka, l.Sortiment, c.Popis SortimentPopis, l.Mnozstvi, l.MnozstviPrm,
  c.CenaF CenaF, coalesce(d.DPH,0) sDPH, c.DPH DPH,
  round(cast(coalesce(l.Mnozstvi,0)*coalesce(c.CenaF,0) as numeric), 2) CenaBezDph,
  round(cast(round(cast(coalesce(l.Mnozstvi,0)*coalesce(c.CenaF,0) as numeric), 2)*coalesce(c.DPH,0)/100.0
    *case when coalesce(d.DPH,0)<>0 then 1 else 0 end as numeric), 2) CenaDph,
  round(round(cast(coalesce(l.Mnozstvi,0)*coalesce(c.CenaF,0) as numeric), 2)
    + round(cast(round(cast(coalesce(l.Mnozstvi,0)*coalesce(c.CenaF,0) as numeric), 2)*coalesce(c.DPH,0)/100.0
      *case when coalesce(d.DPH,0)<>0 then 1 else 0 end as numeric), 2), 2) CenaSDph
from Dodavka l
left join DodaciList d on d.ID_Podnik=l.ID_Podnik and d.ID_Zavod=l.ID_Zavod and d.ID_Stredisko=l.ID_Stredisko
  and d.ID_Usek=l.ID_Usek and d.ID_Doklad=l.ID_Doklad
left join CenikSortimentu c on l.Sortiment=c.Kod
where d.ID_Faktura=:IdFaktura and d.ID_Podnik=:IdPodnik
order by l.ID_Zavod, l.ID_Stredisko, l.ID_Usek, l.ID_Doklad, l.ID_Dodavka)");
    return text;
}

// The line statement is prepared once, then reset and rebound for each invoice.
QList<InvoiceSummary> invoiceSummaries(Database& db, qint64 podnik)
{
    QList<InvoiceSummary> list;
    Statement st = db.prepare(QStringLiteral("select ID_Faktura, Cislo, Odberatel, Vystaveno, Splatnost from Faktura "
                                             "where ID_Podnik=? order by Cislo, ID_Faktura"));
    st.bindAll({podnik});
    Statement lines = db.prepare(QStringLiteral(
        "select l.Mnozstvi, c.CenaF, c.DPH, coalesce(d.DPH,0) from Dodavka l join DodaciList d on "
        "d.ID_Podnik=l.ID_Podnik and d.ID_Zavod=l.ID_Zavod and d.ID_Stredisko=l.ID_Stredisko and d.ID_Usek=l.ID_Usek "
        "and d.ID_Doklad=l.ID_Doklad left join CenikSortimentu c on l.Sortiment=c.Kod where d.ID_Podnik=? and "
        "d.ID_Faktura=?"));
    while (st.step()) {
        InvoiceSummary s;
        s.idFaktura = st.value(0).toLongLong();
        s.cislo = st.value(1);
        s.odberatel = st.value(2);
        // The first ten characters are read as an ISO date; anything else gives an invalid QDate.
        s.vystaveno = QDate::fromString(st.value(3).toString().left(10), Qt::ISODate);
        s.splatnost = QDate::fromString(st.value(4).toString().left(10), Qt::ISODate);
        lines.reset();
        lines.bindAll({podnik, s.idFaktura});
        while (lines.step())
            s.totals.add(lineAmounts(lines.real(0), lines.real(1), lines.real(2), lines.int64(3) != 0));
        list.append(s);
    }
    return list;
}

} // namespace kmenak
