/*
 * Loads a stored invoice and fills a carried spreadsheet template with it. invoiceHeader and
 * invoiceLines read the invoice and its delivery lines; FakturaExcel takes their results and works
 * in a fixed order. It copies the template beside the target and checks every required name, then
 * makes room for the lines. It writes the supplier, the customer, the lines and the VAT summary,
 * and finally saves and commits. Writer resolves a name each time it writes, so the positions it
 * finds after rows are inserted are the current ones. Amounts come from lineAmounts and hellers,
 * the same rounding that the invoice lists use.
 */
#include "invoicing/fakturaexcel.h"

#include "base/error.h"
#include "base/safefile.h"
#include "data/database.h"
#include "invoicing/invoices.h"
#include "workbook/uexceltaba.h"

#include <QDate>

#include <array>

namespace kmenak {

namespace {

// Every write and the row insertion target this one sheet; name positions are read as rows and
// columns on it.
constexpr int kSheet = 1;

// Every name the writer fills; a template without one of them is refused
// before anything is written into it.
const char* const kNames[] = {
    "DanovyDoklad", "VarSymbol", "Objednavka", "ObjZeDne", "Logo", "Dodavatel", "DodICO", "DodDIC",
    "DodMobil", "DodMail", "Dodwww", "Ucet", "Banka", "IBAN", "VystaveniDen", "SplatnostDen", "PlneniDen",
    "Vystavil", "DatumVystaveni", "OdbICO", "OdbDIC", "Odberatel", "Sortiment", "Mnozstvi", "MJ", "Kc_Tj",
    "SazbaDPH", "CenaBezDPH", "DPH", "Celkem", "SouhrnBezDPH", "SouhrnMnozstvi",
};

// Reads only the first ten characters as yyyy-MM-dd, so a stored value with a time after it still
// parses; the result is d.M.yyyy without leading zeros, and anything unparsable comes back as its
// own text.
QString shownDate(const QVariant& stored)
{
    const QDate d = QDate::fromString(stored.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("d.M.yyyy")) : stored.toString();
}

// "123 45 Brno": the postcode without spaces cut after three characters,
// then the town; empty parts are left out.
QString postcodeAndTown(const QVariant& psc, const QVariant& obec)
{
    QString code = psc.toString();
    code.remove(QLatin1Char(' '));
    // Only five characters survive: "12345" and "123 45" both give "123 45", and characters past
    // the fifth are dropped.
    if (!code.isEmpty())
        code = code.left(3) + QLatin1Char(' ') + code.mid(3, 2);
    QStringList parts;
    for (const QString& part : {code, obec.toString()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QLatin1Char(' '));
}

// Wraps the workbook so a value is written at a named cell or a given number of rows below it,
// letting a multi-line block such as an address hang off one name.
class Writer {
public:
    Writer(Workbook& wb) : wb_(wb) {}

    NamePosition at(const char* name) const { return ExcelPoziceJmena(wb_, QLatin1String(name)); }

    void text(const char* name, const QString& value, int rowsBelow = 0)
    {
        const NamePosition p = at(name);
        ExcelZapisText(wb_, kSheet, p.row + rowsBelow, p.column, value);
    }

private:
    Workbook& wb_;
};

// Running sums of one VAT class, each re-rounded to hellers after every addition; rate is only
// shown in the summary, never used to compute.
struct VatClass {
    double rate = 0;
    double base = 0;
    double vat = 0;
    double total = 0;
};

} // namespace

QString proposedInvoiceFileName(const QString& cislo) { return QStringLiteral("Faktura") + cislo + QStringLiteral(".xls"); }

// Dates are turned into display text here, so InvoiceHeader carries shown strings; odberatel keeps
// its raw value for the Sklady lookup in FakturaExcel.
InvoiceHeader invoiceHeader(Database& db, qint64 idFaktura)
{
    Statement st = db.prepare(QStringLiteral("select ID_Podnik, Cislo, Objednavka, ObjDatum, Vystaveno, Splatnost, "
                                             "ZdanitelnePlneni, Vystavil, Odberatel from Faktura where ID_Faktura=?"));
    st.bind(1, idFaktura);
    if (!st.step())
        throw AppError(QStringLiteral("Faktura %1 neexistuje.").arg(idFaktura));
    InvoiceHeader h;
    h.podnik = st.int64(0);
    h.cislo = st.value(1).toString();
    h.objednavka = st.value(2).toString();
    h.objDatum = shownDate(st.value(3));
    h.vystaveno = shownDate(st.value(4));
    h.splatnost = shownDate(st.value(5));
    h.zdanitelnePlneni = shownDate(st.value(6));
    h.vystavil = st.value(7).toString();
    h.odberatel = st.value(8);
    return h;
}

// Rows come in note order, then delivery order, which fixes the row order in the workbook; each
// line takes its own note's DPH flag, so one invoice may mix taxed and untaxed lines.
QList<InvoiceLine> invoiceLines(Database& db, qint64 podnik, qint64 idFaktura)
{
    Statement st = db.prepare(QStringLiteral(
        "select Dodavka.Sortiment, Dodavka.Mnozstvi, Dodavka.MnozstviPrm, DodaciList.DPH from DodaciList "
        "join Dodavka on Dodavka.ID_Podnik=DodaciList.ID_Podnik and Dodavka.ID_Zavod=DodaciList.ID_Zavod "
        "and Dodavka.ID_Stredisko=DodaciList.ID_Stredisko and Dodavka.ID_Usek=DodaciList.ID_Usek "
        "and Dodavka.ID_Doklad=DodaciList.ID_Doklad "
        "where DodaciList.ID_Podnik=? and DodaciList.ID_Faktura=? "
        "order by DodaciList.ID_Zavod, DodaciList.ID_Stredisko, DodaciList.ID_Usek, DodaciList.ID_Doklad, "
        "Dodavka.ID_Dodavka"));
    st.bind(1, podnik).bind(2, idFaktura);
    QList<InvoiceLine> lines;
    while (st.step())
        lines.append({st.value(0), st.real(1), st.real(2), st.int64(3) != 0});
    return lines;
}

void FakturaExcel(Database& db, const InvoiceHeader& header, const QList<InvoiceLine>& lines, const QString& file)
{
    // The rates of the summary: the price list's, of each kind the rate
    // first met last in the order of the codes.
    double reduced = 15;
    double basic = 21;
    {
        Statement rates = db.prepare(QStringLiteral(
            "select SnizenaDph, DPH from CenikSortimentu group by SnizenaDph, DPH order by min(Kod)"));
        // Defaults 15 and 21 stand when the price list is empty. Groups are ordered by their
        // smallest code: reduced rates 12 (lowest code 2) and 10 (lowest code 5) arrive as 12 then
        // 10, so reduced ends as 10.
        while (rates.step())
            (rates.int64(0) != 0 ? reduced : basic) = rates.real(1);
    }

    // Filled beside the target, which it replaces only once it reads back
    // whole.
    SafeFile out(file);
    out.writeThrough([](const QString& path) { writeTemplate(QStringLiteral("SablonaFakturaTavor"), path); });
    // When Excel cannot be started this returns without an error and without the commit below.
    if (!ExcelSpust())
        return;
    Workbook wb = ExcelOtevri(out.temporaryPath());
    // All names are checked before any value is written, so a template missing one fails before it
    // is partly filled.
    for (const char* name : kNames)
        if (!ExcelPoziceJmena(wb, QLatin1String(name)).exists())
            throw AppError(QStringLiteral("Šablona faktury neobsahuje název %1.").arg(QLatin1String(name)));
    Writer w(wb);

    // Lines that do not fit between the line header and the summary header
    // push the summary down.
    int needed = 0;
    // A line takes one row, or two when it has stacked cubic metres.
    for (const InvoiceLine& line : lines)
        needed += line.mnozstviPrm > 0 ? 2 : 1;
    // Example: Sortiment at row 20 and SouhrnBezDPH at row 30 leave 8 rows; five lines with PRM
    // need 10, so 2 rows go in at row 28. Every position used below is looked up again after this.
    const int summaryHeader = w.at("SouhrnBezDPH").row - 2;
    const int available = summaryHeader - w.at("Sortiment").row;
    if (needed > available)
        wb.insertRows(kSheet, summaryHeader, needed - available);

    // Header.
    Statement podnik = db.prepare(QStringLiteral("select Nazev, UliceCP, PSC, Obec, Stat, ICO, DIC, Telefon, mail, web, "
                                                 "Ucet, IBAN from Podnik where ID_podnik=?"));
    podnik.bind(1, header.podnik);
    const bool hasPodnik = podnik.step();
    // Without a Podnik row, each supplier value is empty, but labels such as "IČ: " are still
    // written.
    const auto p = [&](int column) { return hasPodnik ? podnik.value(column).toString() : QString(); };
    w.text("DanovyDoklad", QStringLiteral("FAKTURA - DAŇOVÝ DOKLAD č. ") + header.cislo);
    w.text("VarSymbol", header.cislo);
    w.text("Objednavka", header.objednavka);
    w.text("ObjZeDne", header.objDatum);
    w.text("Logo", p(0));
    w.text("Dodavatel", p(0));
    w.text("Dodavatel", p(1), 1);
    w.text("Dodavatel", postcodeAndTown(hasPodnik ? podnik.value(2) : QVariant(), hasPodnik ? podnik.value(3) : QVariant()), 2);
    w.text("Dodavatel", p(4), 3);
    w.text("DodICO", QStringLiteral("IČ: ") + p(5));
    w.text("DodDIC", QStringLiteral("DIČ: ") + p(6));
    w.text("DodMobil", QStringLiteral("Telefon: ") + p(7));
    w.text("DodMail", QStringLiteral("E-Mail: ") + p(8));
    w.text("Dodwww", p(9));
    const QString ucet = p(10);
    // An account "number/bank" splits at the first slash, the bank code being at most ten
    // characters; without a slash neither cell is written.
    if (const qsizetype slash = ucet.indexOf(QLatin1Char('/')); slash >= 0) {
        w.text("Ucet", ucet.left(slash));
        w.text("Banka", ucet.mid(slash + 1, 10));
    }
    w.text("IBAN", p(11));
    w.text("VystaveniDen", header.vystaveno);
    w.text("SplatnostDen", header.splatnost);
    w.text("PlneniDen", header.zdanitelnePlneni);
    w.text("Vystavil", QStringLiteral("Vystavil: ") + header.vystavil);
    w.text("DatumVystaveni", header.vystaveno);

    // Customer: each value only when it is there.
    Statement sklad = db.prepare(QStringLiteral("select ICO, DIC, Nazev, UliceCP, PSC, Obec, Stat from Sklady where ID_Sklad=?"));
    sklad.bind(1, header.odberatel);
    // Without a customer row the block is untouched; empty values are skipped so the template's
    // own cells stay as they are.
    if (sklad.step()) {
        const auto write = [&](const char* name, const QString& value, int below = 0) {
            if (!value.isEmpty())
                w.text(name, value, below);
        };
        write("OdbICO", sklad.value(0).toString());
        write("OdbDIC", sklad.value(1).toString());
        write("Odberatel", sklad.value(2).toString());
        write("Odberatel", sklad.value(3).toString(), 1);
        write("Odberatel", postcodeAndTown(sklad.value(4), sklad.value(5)), 2);
        write("Odberatel", sklad.value(6).toString(), 3);
    }

    // Lines.
    const NamePosition sortimentAt = w.at("Sortiment");
    const int mnozstvi = w.at("Mnozstvi").column;
    const int mj = w.at("MJ").column;
    const int cena = w.at("Kc_Tj").column;
    const int sazba = w.at("SazbaDPH").column;
    const int bezDph = w.at("CenaBezDPH").column;
    const int dph = w.at("DPH").column;
    const int celkem = w.at("Celkem").column;
    const NamePosition unitAt = w.at("SouhrnMnozstvi");
    // Index 0 holds lines of notes without VAT at rate 0, index 1 the reduced rate, index 2 the
    // basic rate.
    std::array<VatClass, 3> classes{VatClass{0}, VatClass{reduced}, VatClass{basic}};
    double totalQuantity = 0;
    Statement price = db.prepare(QStringLiteral("select Popis, CenaF, DPH, SnizenaDph from CenikSortimentu where kod=?"));
    int r = sortimentAt.row;
    for (const InvoiceLine& line : lines) {
        price.bind(1, line.sortiment);
        // An unknown assortment writes an empty description with zero price and rate; a taxed line
        // of it still lands in the basic class.
        const bool known = price.step();
        const QString popis = known ? price.value(0).toString() : QString();
        const double cenaF = known ? price.real(1) : 0;
        const double rate = known && line.dph ? price.real(2) : 0;
        const bool snizena = known && price.int64(3) != 0;
        // Reset so the statement can be bound and stepped again for the next line.
        price.reset();

        ExcelZapisCeleCislo(wb, kSheet, r, sortimentAt.column, line.sortiment.toLongLong());
        ExcelZapisText(wb, kSheet, r, sortimentAt.column + 1, popis);
        // Only the main quantity counts toward the total; stacked cubic metres are left out.
        totalQuantity += line.mnozstvi;
        ExcelZapisCisloFormat(wb, kSheet, r, mnozstvi, line.mnozstvi, QStringLiteral("0,00"));
        // Copies the unit shown beside the summary quantity into the line's unit column, so every
        // line shows the summary's unit.
        ExcelKopirujOblast(wb, kSheet, unitAt.row, unitAt.column + 1, unitAt.row, unitAt.column + 1, kSheet, r, mj);
        ExcelZapisCisloFormat(wb, kSheet, r, cena, cenaF, QStringLiteral("0,00"));
        ExcelZapisCisloFormat(wb, kSheet, r, sazba, rate, QStringLiteral("0"));
        // Rounded line by line, so the lines add up to the summary.
        const LineAmounts amounts = lineAmounts(line.mnozstvi, cenaF, rate, line.dph);
        const double base = amounts.base;
        const double vat = amounts.vat;
        ExcelZapisCisloFormat(wb, kSheet, r, bezDph, base, QStringLiteral("0,00"));
        ExcelZapisCisloFormat(wb, kSheet, r, dph, vat, QStringLiteral("0,00"));
        ExcelZapisText(wb, kSheet, r, dph + 1, QStringLiteral("%"));
        ExcelZapisCisloFormat(wb, kSheet, r, celkem, amounts.total, QStringLiteral("0,00"));
        ExcelZapisText(wb, kSheet, r, celkem + 1, QStringLiteral("Kč"));

        // Untaxed notes go to class 0 whatever the price list's flag says.
        VatClass& c = classes[!line.dph ? 0 : snizena ? 1 : 2];
        c.base = hellers(c.base + base);
        c.vat = hellers(c.vat + vat);
        c.total = hellers(c.total + amounts.total);

        // The extra row carries only the stacked quantity and the unit "PRM".
        if (line.mnozstviPrm > 0) {
            ++r;
            ExcelZapisCisloFormat(wb, kSheet, r, mnozstvi, line.mnozstviPrm, QStringLiteral("0,00"));
            ExcelZapisText(wb, kSheet, r, mj, QStringLiteral("PRM"));
        }
        ++r;
    }

    // Summary by VAT class, their totals and the amount to pay.
    const NamePosition s = w.at("SouhrnBezDPH");
    VatClass all;
    for (int k = 0; k < 3; ++k) {
        const VatClass& c = classes[k];
        ExcelZapisCislo(wb, kSheet, s.row + k, s.column - 2, c.rate);
        ExcelZapisCisloFormat(wb, kSheet, s.row + k, s.column, c.base, QStringLiteral("0,00"));
        ExcelZapisCisloFormat(wb, kSheet, s.row + k, s.column + 2, c.vat, QStringLiteral("0,00"));
        ExcelZapisCisloFormat(wb, kSheet, s.row + k, s.column + 4, c.total, QStringLiteral("0,00"));
        ExcelZapisText(wb, kSheet, s.row + k, s.column + 5, QStringLiteral("Kč"));
        all.base = hellers(all.base + c.base);
        all.vat = hellers(all.vat + c.vat);
        all.total = hellers(all.total + c.total);
    }
    ExcelZapisCisloFormat(wb, kSheet, s.row + 3, s.column, all.base, QStringLiteral("0,00"));
    ExcelZapisCisloFormat(wb, kSheet, s.row + 3, s.column + 2, all.vat, QStringLiteral("0,00"));
    ExcelZapisCisloFormat(wb, kSheet, s.row + 3, s.column + 4, all.total, QStringLiteral("0,00"));
    ExcelZapisText(wb, kSheet, s.row + 3, s.column + 5, QStringLiteral("Kč"));
    ExcelZapisCisloFormat(wb, kSheet, s.row + 4, s.column + 4, all.total, QStringLiteral("0,00"));
    ExcelZapisText(wb, kSheet, s.row + 4, s.column + 5, QStringLiteral("Kč"));

    // Written after the loop, since the total is known only once every line has been read.
    ExcelZapisCisloFormat(wb, kSheet, unitAt.row, unitAt.column, totalQuantity, QStringLiteral("0,00"));
    out.writeThrough([&](const QString&) { ExcelUloz(wb); });
    // opensAsWorkbook is the check the file must pass before it replaces the target.
    out.commit(opensAsWorkbook);
}

} // namespace kmenak
