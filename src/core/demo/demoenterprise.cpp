/*
 * Fills an empty database with a generated forest enterprise covering one year. generateDemo
 * checks the year, refuses a database that already holds data, and runs a Generator inside one
 * transaction. The Generator writes master data first: the enterprise, price list, plants with
 * centres, sections and localities, plan stands, customers, suppliers and carried-over stock. It
 * then spreads production documents and delivery notes over units and months, and writes the
 * invoices collected along the way last. Each Place keeps an in-memory stock that documents take
 * from and add to, and one seeded splitmix64 generator makes the output repeat for the same size
 * and year.
 */
#include "demo/demoenterprise.h"

#include "base/error.h"
#include "data/database.h"
#include "domain/codes.h"
#include "master/pricelist.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kmenak {

namespace {

// ---------------------------------------------------------------- code values

constexpr int kPodnik = 1;

// The codes in the short names the generator's tables use.
constexpr int code(MovementKind k) { return int(k); }
constexpr int code(Performance p) { return int(p); }
constexpr int code(LocalityType t) { return int(t); }

// Movement kinds under the short names; each constant is simply the enum's integer value.
constexpr int kTezba = code(MovementKind::Felling);
constexpr int kSoustredovani = code(MovementKind::Skidding);
constexpr int kOdvoz = code(MovementKind::Haulage);
constexpr int kVydejDoManipulace = code(MovementKind::IssueToManipulation);
constexpr int kPrijemZManipulace = code(MovementKind::ReceiptFromManipulation);
constexpr int kVydejDoPrejimky = code(MovementKind::IssueToAcceptance);
constexpr int kPrijemZPrejimky = code(MovementKind::ReceiptFromAcceptance);
constexpr int kNakup = code(MovementKind::PurchaseAtExternal);
constexpr int kProdej = code(MovementKind::SaleAtLocality);
constexpr int kVlastniSpotreba = code(MovementKind::OwnConsumption);
constexpr int kKradez = code(MovementKind::Theft);

// Performance codes written as Vykon in records and notes, and packed into sub-performance codes
// by podvykon.
constexpr int kTezbaVlastnimi = code(Performance::FellingOwn);
constexpr int kTezbaCizimi = code(Performance::FellingContracted);
constexpr int kHarvestory = code(Performance::HarvesterProduction);
constexpr int kSoustredovaniVlastnimi = code(Performance::SkiddingOwn);
constexpr int kSoustredovaniCizimi = code(Performance::SkiddingContracted);
constexpr int kManipulacePOM = code(Performance::ManipulationAtLanding);
constexpr int kOdvozVlastnimi = code(Performance::HaulageOwn);
constexpr int kOdvozCizimi = code(Performance::HaulageContracted);
constexpr int kManipulaceES = code(Performance::ManipulationAtExpedition);
constexpr int kRealizace = code(Performance::Sale);
constexpr int kRealizaceOdCizich = code(Performance::SaleOfPurchased);
constexpr int kRezie = code(Performance::ProductionOverhead);

// Sub-performance numbers: skidding routes, the place of own consumption and
// theft, and the supplier of a note.
constexpr int kPVM = 1, kVMOM = 2, kPOM = 3;
constexpr int kNaP = 1, kNaOM = 2, kNaES = 3;
constexpr int kZLokality = 1, kZES = 2;

// Locality types (3 "ES" exists only for external localities).
constexpr int kTypP = code(LocalityType::Stand), kTypOM = code(LocalityType::Landing),
              kTypES = code(LocalityType::Expedition), kTypVM = code(LocalityType::Yard),
              kTypNaPni = code(LocalityType::Standing);

// Manner of execution (C_ZpusobProvedeni) and moisture (C_Vlhkost).
constexpr int kRucne = 1, kMechanizovane = 3;
constexpr int kProschle = 1, kSyrove = 2;

// Means of work as the foresters type them.
constexpr int kMotorovaPila = 11, kTraktor = 21, kHarvestor = 31, kVyvazeciSouprava = 32, kManipulacniLinka = 41;

// VAT percentages written to SazbaDPH, and to each price-list row according to its reduced flag.
constexpr double kVatBasic = 21.0, kVatReduced = 12.0;

constexpr int kMonths = 12;
// Written into the DruhSpravy column of every production document.
constexpr int kDruhSpravy = 1;
// Stamps carry four-digit years, and December invoices fall due next year.
constexpr int kFirstYear = 1000, kLastYear = 9998;

// Shares of documents in a special state. Recent documents are often still
// open; a few are corrected by subtraction or go through acceptance. From this
// month on, the first eligible document and note are made special for sure,
// so that even the small enterprise shows every case.
constexpr double kOpenShare = 0.02;
// In December a quarter of documents and notes stay open, against 2% in other months.
constexpr double kOpenShareLastMonth = 0.25;
constexpr double kCorrectionShare = 0.004;
constexpr double kAcceptanceShare = 0.01;
// Share of (customer, month) pairs that get an invoice; invoiceFor halves it for December.
constexpr double kInvoicedShare = 0.6;
constexpr int kSpecialFromMonth = 3;

// Quantities are kept in hundredths of m3, so sums stay exact.
using Cents = qint64;
// Felling lots range from 0.50 to 40.00 m3 in these units.
constexpr Cents kMaxFelling = 4000, kMinFelling = 50;

// Packs a performance, a sub-performance number and a movement kind into one code through
// composeSubPerformance.
int podvykon(int vykon, int sub, int kind) { return composeSubPerformance({vykon, sub, kind}); }

// Converts hundredths to m3 for writing; for example, 1234 becomes 12.34.
double m3(Cents c) { return double(c) / 100.0; }

// ------------------------------------------------------------------ reference

struct Weighted {
    int value;
    // Relative weight: an item's chance is its weight over the list's total. Stands reuse this
    // field for growing stock in hundredths of m3.
    int weight;
};

// Tree species of the demo stands with the assortments their wood gives.
struct SpeciesInfo {
    // Numeric species code, written as Drevina and used to look up the entry.
    int nkod;
    // Short code written to LhpDrv.DR_ZKR.
    const char* ckod;
    // Relative chance of the species being drawn for a new stand.
    int standWeight;
    // Assortment codes with relative weights for wood of this species. Every list has at least
    // four entries, which lets addManipulation always find up to three distinct outputs.
    std::vector<Weighted> assortments;
};

// Built once on first call. The order matters, because speciesByCode and speciesOfAssortment
// search in this order and fall back to the first entry.
const std::vector<SpeciesInfo>& species()
{
    static const std::vector<SpeciesInfo> list = {
        {1, "SM", 50, {{111, 30}, {121, 10}, {161, 15}, {181, 8}, {101, 6}, {191, 6}, {192, 5}, {193, 4}, {134, 4}, {152, 4}, {132, 4}, {110, 4}}},
        {10, "JD", 5, {{111, 35}, {121, 10}, {161, 20}, {181, 10}, {101, 10}, {132, 5}, {152, 5}}},
        {18, "DG", 1, {{117, 40}, {121, 20}, {101, 15}, {181, 15}, {127, 10}}},
        {20, "BO", 12, {{112, 30}, {122, 10}, {171, 15}, {135, 8}, {153, 6}, {195, 8}, {196, 5}, {197, 4}, {102, 6}, {181, 8}}},
        {30, "MD", 6, {{113, 35}, {123, 15}, {172, 20}, {136, 10}, {103, 10}, {128, 10}}},
        {40, "DB", 7, {{211, 30}, {221, 15}, {231, 20}, {201, 10}, {282, 20}, {206, 5}}},
        {50, "BK", 10, {{212, 30}, {222, 10}, {232, 25}, {202, 10}, {282, 25}}},
        {51, "HB", 2, {{215, 20}, {225, 5}, {205, 10}, {234, 30}, {282, 35}}},
        {53, "KL", 1, {{214, 30}, {224, 15}, {234, 25}, {282, 30}}},
        {57, "JS", 1, {{214, 30}, {218, 20}, {228, 10}, {234, 20}, {286, 20}}},
        {64, "BR", 3, {{213, 30}, {223, 5}, {233, 30}, {203, 10}, {281, 25}}},
        {80, "LP", 1, {{216, 35}, {209, 15}, {219, 15}, {235, 20}, {281, 15}}},
        {83, "OL", 1, {{216, 35}, {209, 15}, {235, 25}, {285, 25}}},
        {86, "OS", 1, {{217, 30}, {219, 20}, {235, 30}, {281, 20}}},
    };
    return list;
}

const SpeciesInfo& speciesByCode(int nkod)
{
    for (const SpeciesInfo& s : species())
        if (s.nkod == nkod)
            return s;
    // An unknown code falls back to the first species rather than failing.
    return species().front();
}

// The species a piece of wood of this assortment is recorded with: the first
// that gives it, so conifer assortments always go with a conifer.
int speciesOfAssortment(int kod)
{
    // An assortment that several species give goes to the earliest one listed.
    for (const SpeciesInfo& s : species())
        for (const Weighted& a : s.assortments)
            if (a.value == kod)
                return s.nkod;
    return species().front().nkod;
}

// The start set of the price list the program carries.
struct PriceRow {
    int kod;
    QString popis;
    int cena; // 0: no price
    // Divisor that prmOf applies to a quantity; zero or less means no prm value.
    double rfp;
    bool conifer;
    bool reduced; // taxed at the reduced VAT rate
};

// Parsed once from the tab-separated start set. The first line names the columns and each field is
// found by that name, so the column order of the set does not matter.
const std::vector<PriceRow>& startPriceList()
{
    static const std::vector<PriceRow> rows = [] {
        const QStringList lines = startovaciSada();
        const QStringList names = lines.first().split(QLatin1Char('\t'));
        const auto at = [&](const char* name) { return names.indexOf(QLatin1String(name)); };
        std::vector<PriceRow> list;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QStringList v = lines[i].split(QLatin1Char('\t'));
            // RFP is written with a decimal comma, which is turned into a point before parsing.
            // Jehl_druh '1' marks a conifer, and SnizenaDPH 'True' marks the reduced rate.
            list.push_back({v[at("Kod")].toInt(), v[at("Popis")], v[at("CenaF")].toInt(),
                            QString(v[at("RFP")]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(),
                            v[at("Jehl_druh")] == QLatin1String("1"), v[at("SnizenaDPH")] == QLatin1String("True")});
        }
        return list;
    }();
    return rows;
}

// Looks a row up by code through a map built once over the rows. An unknown code throws
// std::out_of_range from at().
const PriceRow& priceRow(int kod)
{
    // The pointers stay valid because rows is a static vector that is never changed after it is
    // built.
    static const std::map<int, const PriceRow*> byCode = [] {
        std::map<int, const PriceRow*> m;
        for (const PriceRow& r : startPriceList())
            m[r.kod] = &r;
        return m;
    }();
    return *byCode.at(kod);
}

// Stacked cubic metres of a quantity, as the editors convert them.
std::optional<double> prmOf(int kod, Cents amount)
{
    const double rfp = priceRow(kod).rfp;
    if (rfp <= 0)
        return std::nullopt;
    // amount is in hundredths of m3, so dividing by rfp and rounding gives hundredths of prm.
    // Example: 1000 with rfp 0.5 gives 2000, so 20.00.
    return std::round(double(amount) / rfp) / 100.0;
}

// ---------------------------------------------------------------------- names

struct Town {
    const char* name;
    int psc;
};

// Towns for company addresses and names; writeCompany picks them by position.
const std::vector<Town>& towns()
{
    static const std::vector<Town> list = {
        {"Jihlava", 58601}, {"Třebíč", 67401}, {"Pelhřimov", 39301}, {"Humpolec", 39601},
        {"Telč", 58856}, {"Dačice", 38001}, {"Polná", 58813}, {"Brtnice", 58832},
        {"Třešť", 58901}, {"Pacov", 39501}, {"Kamenice nad Lipou", 39470}, {"Ledeč nad Sázavou", 58401},
        {"Chotěboř", 58301}, {"Přibyslav", 58222}, {"Světlá nad Sázavou", 58291}, {"Velké Meziříčí", 59401},
        {"Bystřice nad Pernštejnem", 59301}, {"Nové Město na Moravě", 59231}, {"Náměšť nad Oslavou", 67571},
        {"Moravské Budějovice", 67602}, {"Jemnice", 67531}, {"Hrotovice", 67555}, {"Tábor", 39002},
        {"Jindřichův Hradec", 37701}, {"Počátky", 39464}, {"Žirovnice", 39468}, {"Čáslav", 28601},
        {"Kutná Hora", 28401}, {"Havlíčkův Brod", 58001}, {"Žďár nad Sázavou", 59101},
    };
    return list;
}

// Towns naming the plants in turn. Past the end of the list the names repeat with a number.
const std::vector<const char*>& plantTowns()
{
    static const std::vector<const char*> list = {"Jihlava", "Třebíč", "Žďár nad Sázavou", "Pelhřimov",
                                                  "Havlíčkův Brod", "Telč", "Velké Meziříčí", "Humpolec"};
    return list;
}

// Forest management unit codes, one per plant.
const std::vector<int>& lhcCodes()
{
    static const std::vector<int> list = {611203, 611305, 612401, 612507, 613102, 613604, 614208, 614701};
    return list;
}

// What a plant's code adds per round through the list: the listed codes lie
// at least 100 apart, so up to ten rounds stay distinct.
constexpr int kLhcCodeStep = 10;

// Centre names taken by running district number across all plants, repeating after the list ends.
const std::vector<const char*>& districtNames()
{
    static const std::vector<const char*> list = {
        "Brtnice", "Luka nad Jihlavou", "Kněžice", "Stonařov", "Budišov", "Hrotovice", "Jaroměřice", "Okříšky",
        "Sázava", "Radostín", "Bobrová", "Křižanov", "Kamenice nad Lipou", "Horní Cerekev", "Počátky", "Žirovnice",
        "Světlá", "Přibyslav", "Ledeč", "Lipnice", "Třešť", "Staré Město", "Mrákotín", "Dačice",
        "Měřín", "Tasov", "Velká Bíteš", "Netín", "Nové Město", "Jimramov", "Fryšava", "Sněžné",
    };
    return list;
}

// Section names taken by a running ordinal across all plants.
const std::vector<const char*>& sectionNames()
{
    static const std::vector<const char*> list = {
        "Hájky", "Na Skalce", "Borovina", "Doubrava", "Bučina", "Jedlina", "Smrčiny", "Mlýnský vrch",
        "Hadí rokle", "Kamenný vrch", "Liščí díra", "Na Pasekách", "Velký les", "Malý les", "Zadní hora",
        "Přední hora", "Pod Oborou", "Vlčí jáma", "Jelení skok", "Rybníčky", "Studánky", "Spálenisko", "Horka",
        "Křemenec",
    };
    return list;
}

const std::vector<const char*>& streets()
{
    static const std::vector<const char*> list = {"Nádražní", "Průmyslová", "Lesní", "Pilařská", "Hlavní", "Polní",
                                                  "Za Tratí", "Na Pile", "U Lesa", "Dlouhá", "Družstevní", "Okružní"};
    return list;
}

// Trades of the customers and of the wood suppliers, with the legal form that
// follows the town in the name (empty when the trade names it already).
struct Trade {
    const char* name;
    const char* form;
};

// Customer trades; combined with the towns, they give the customer names.
const std::vector<Trade>& customerTrades()
{
    static const std::vector<Trade> list = {
        {"Pila", "s.r.o."}, {"Dřevozpracující družstvo", ""}, {"Pilařská výroba", "a.s."},
        {"Dřevařské závody", "a.s."}, {"Lesní a dřevařská společnost", "s.r.o."}, {"Palivové dřevo", "v.o.s."},
        {"Truhlářství a pila", "spol. s r.o."}, {"Biomasa", "s.r.o."}, {"Dřevoobchod", "s.r.o."},
        {"Papírny", "a.s."}, {"Tesařství", "v.o.s."}, {"Dřevostavby", "s.r.o."},
    };
    return list;
}

const std::vector<Trade>& supplierTrades()
{
    static const std::vector<Trade> list = {
        {"Městské lesy", "s.r.o."}, {"Obecní lesy", ""}, {"Lesní družstvo obcí", ""}, {"Lesy", "s.r.o."},
        {"Církevní lesy", ""}, {"Lesní majetek", "a.s."},
    };
    return list;
}

// User names for documents, one per centre, taken by its running district number.
const std::vector<const char*>& surnames()
{
    static const std::vector<const char*> list = {"novak", "svoboda", "dvorak", "cerny", "prochazka", "kucera",
                                                  "vesely", "horak", "nemec", "pokorny", "marek", "pospisil",
                                                  "hajek", "jelinek", "kral", "ruzicka", "benes", "fiala",
                                                  "sedlacek", "dolezal", "zeman", "kolar", "navratil", "cermak"};
    return list;
}

// Felling sub-performances with their weights and descriptions.
struct FellingKind {
    int sub;
    // Relative weight for drawing the felling kind.
    int weight;
    const char* popis;
};

const std::vector<FellingKind>& fellingKinds()
{
    static const std::vector<FellingKind> list = {
        {1, 2, "Těžba nehroubí"},
        {2, 6, "Probírka do 40 let"},
        {3, 14, "Probírka nad 40 let"},
        {4, 3, "Živelní těžba předmýtní"},
        {5, 12, "Živelní těžba mýtní"},
        {6, 1, "Exhalační těžba předmýtní"},
        {7, 1, "Exhalační těžba mýtní"},
        {8, 4, "Kůrovcová těžba předmýtní"},
        {9, 16, "Kůrovcová těžba mýtní"},
        {10, 2, "Ostatní nahodilá těžba předmýtní"},
        {11, 3, "Ostatní nahodilá těžba mýtní"},
        {12, 33, "Mýtní úmyslná těžba"},
        {13, 3, "Mimořádná těžba"},
    };
    return list;
}

// Planned final felling: the only kind recorded with an area.
constexpr int kMytniUmyslna = 12;

// Only called with a sub drawn from fellingKinds(), so the search always finds it.
const FellingKind& fellingKind(int sub)
{
    return *std::find_if(fellingKinds().begin(), fellingKinds().end(), [&](const FellingKind& k) { return k.sub == sub; });
}

// Lower-case ASCII with dashes between words, for e-mail domains.
QString slug(const QString& text)
{
    QString out;
    // Decomposition splits a letter with a diacritic into a base letter and a mark. The mark is
    // neither a letter nor ASCII, so only the base letter stays. Example: 'Pila Třebíč' gives
    // 'pila-trebic'.
    for (const QChar c : text.normalized(QString::NormalizationForm_D).toLower()) {
        // Any other character is dropped, and a run of spaces yields a single dash.
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out.append(c);
        else if (c.isSpace() && !out.endsWith(QLatin1Char('-')))
            out.append(QLatin1Char('-'));
    }
    return out;
}

QString stampText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// ---------------------------------------------------------------- randomness

// splitmix64: tiny, and the same on every platform and standard library.
class Random {
public:
    explicit Random(quint64 seed) : state_(seed) {}

    // Each call advances the state by a fixed constant and mixes it, so the sequence depends only
    // on the seed.
    quint64 next()
    {
        quint64 z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    qint64 between(qint64 lo, qint64 hi) { return lo + qint64(next() % quint64(hi - lo + 1)); }
    // The top 53 bits scaled by 2^-53 give a double in [0, 1), never 1.
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    // A p of 0 never succeeds and a p of 1 always does, because unit() stays below 1.
    bool chance(double p) { return unit() < p; }
    // Picks by cumulative weight. Example: weights A 3 and B 1 total 4; a draw of 0 to 2 gives A,
    // and 3 gives B. The list must be non-empty with a positive total.
    int weighted(const std::vector<Weighted>& items)
    {
        int total = 0;
        for (const Weighted& w : items)
            total += w.weight;
        int r = int(between(0, total - 1));
        for (const Weighted& w : items) {
            if (r < w.weight)
                return w.value;
            r -= w.weight;
        }
        // Not reached while all weights are non-negative, since the draw is always used up inside
        // the loop.
        return items.back().value;
    }
    // Uniform choice; the list must not be empty.
    template <class T>
    const T& pick(const std::vector<T>& items)
    {
        return items[size_t(between(0, qint64(items.size()) - 1))];
    }

private:
    quint64 state_;
};

// Identifiers that pass the usual checks: IČO with its modulo-11 check digit,
// Czech account numbers with their weighted checksum, IBAN with mod 97.
qint64 randomIco(Random& rnd, std::set<qint64>& used)
{
    // Draws again until the number is new to used, so every company gets a distinct IČO.
    for (;;) {
        const qint64 base = rnd.between(1000000, 8999999);
        int sum = 0;
        qint64 rest = base;
        // Weights 2 to 8 go to the base's digits, starting from the last. Example: base 1234567
        // sums 7*2+6*3+5*4+4*5+3*6+2*7+1*8 = 112; 112 mod 11 is 2, so the check digit is 9 and the
        // IČO is 12345679.
        for (int weight = 2; weight <= 8; ++weight, rest /= 10)
            sum += int(rest % 10) * weight;
        // Through the final mod 10, a remainder of 0 gives check digit 1 and a remainder of 1
        // gives 0.
        const qint64 ico = base * 10 + (11 - sum % 11) % 10;
        if (ico > 10000000 && used.insert(ico).second)
            return ico;
    }
}

qint64 randomAccountNumber(Random& rnd)
{
    // Weights of the ten digits from the first. Shorter numbers count as if padded with leading
    // zeros, which add nothing.
    static const int weights[10] = {6, 3, 7, 9, 10, 5, 8, 4, 2, 1};
    for (;;) {
        const qint64 number = rnd.between(100000000, 9999999999LL);
        qint64 rest = number;
        int sum = 0;
        // i counts down while rest loses its last digit, so the last digit gets weight 1 and the
        // first gets weight 6.
        for (int i = 9; i >= 0; --i, rest /= 10)
            sum += int(rest % 10) * weights[i];
        // Loops until the weighted sum is divisible by 11.
        if (sum % 11 == 0)
            return number;
    }
}

QString ibanOf(qint64 account, const QString& bank)
{
    // The BBAN is the four-digit bank code, six zeros and the account number padded to ten digits.
    const QString bban = bank + QStringLiteral("000000") + QStringLiteral("%1").arg(account, 10, 10, QLatin1Char('0'));
    const QString digits = bban + QStringLiteral("123500"); // "CZ00" moved to the end, C=12, Z=35
    // The remainder is built digit by digit, so the long number never overflows an int. The check
    // digits are 98 minus the remainder, padded to two digits.
    int mod = 0;
    for (const QChar c : digits)
        mod = (mod * 10 + c.digitValue()) % 97;
    return QStringLiteral("CZ%1").arg(98 - mod, 2, 10, QLatin1Char('0')) + bban;
}

struct BankAccount {
    QString ucet;
    QString iban;
};

BankAccount randomBankAccount(Random& rnd, const QString& bank)
{
    const qint64 number = randomAccountNumber(rnd);
    // The account is written as number/bank, and the IBAN is built from the same number and bank.
    return {QStringLiteral("%1/%2").arg(number).arg(bank), ibanOf(number, bank)};
}

// --------------------------------------------------------------------- sizes

struct Profile {
    // Each plant gets districtsPerPlant centres of sections plus one expedition centre.
    int plants;
    int districtsPerPlant;
    int sectionsPerDistrict;
    int standsPerSection;    // localities "P"
    int yardsPerSection;     // localities "OM"
    int skiddingYardEvery;   // every n-th section has a "VM"
    int standingEvery;       // every n-th section sells standing timber ("na pni")
    int planOnlyStands;      // stands of the plan without a locality, per section
    // Number of companies written as customers.
    int customers;
    int suppliers;
    // Production documents that allocateDocuments spreads over all units and months.
    int productionDocs;
    // Range of records wanted per production document. A warehouse document can stop short when
    // its wood runs out.
    int minRecords;
    int maxRecords;
    // Delivery notes, spread over units and months like the documents.
    int notes;
    // Upper bound on lines per note; addLines asks for at least two.
    int maxLines;
    double carriedYardShare; // roadside yards with stock carried from last year
};

// Fields follow Profile's order. The small profile has 2 plants, each with one centre of two
// sections, so 4 section units and 2 expedition units.
const Profile& profileOf(DemoSize size)
{
    static const Profile small{2, 1, 2, 1, 1, 2, 2, 1, 8, 2, 36, 4, 12, 48, 6, 1.0};
    static const Profile year{3, 4, 4, 5, 2, 1, 1, 2, 40, 8, 2000, 10, 40, 5000, 8, 0.6};
    static const Profile large{6, 4, 4, 5, 2, 1, 1, 2, 80, 16, 8000, 10, 40, 20000, 8, 0.6};
    static const Profile xlarge{60, 4, 4, 5, 2, 1, 1, 2, 800, 160, 80000, 10, 40, 200000, 8, 0.6};
    switch (size) {
    case DemoSize::Small:
        return small;
    case DemoSize::Year:
        return year;
    case DemoSize::Large:
        return large;
    case DemoSize::XLarge:
        break;
    }
    // XLarge, and any value outside the listed cases, gets the largest profile.
    return xlarge;
}

// --------------------------------------------------------------- the model

struct Stand {
    // Stand id, 1-based and unique across the enterprise. LhpEtaz, LhpDrv, Lokalita and Vykon rows
    // refer to it.
    int idEtaz;
    // Compartment number, counted up per plant.
    int odd;
    QString dil, por, etaz;
    std::vector<Weighted> species; // species code, growing stock
};

// A place where wood lies: a locality of a section, or the expedition
// warehouse of its centre. Stock counts only what confirmed documents brought
// in, and everything any document took away, so the derived stock stays
// positive whether open documents count or not.
struct Place {
    // Locality number within its section, counted from 1. The expedition warehouse keeps 0.
    int id = 0;
    int type = 0;
    // Index into the generator's stands, or -1 for yards and warehouses.
    int stand = -1;
    // Assortment code to quantity. Entries are erased when they reach zero, so an empty map means
    // no wood.
    std::map<int, Cents> stock;

    Cents total() const
    {
        Cents t = 0;
        for (const auto& [kod, amount] : stock)
            t += amount;
        return t;
    }
};

struct Unit {
    int zavod = 0, stredisko = 0, usek = 0;
    qint64 expedition = 0; // the warehouse of an expedition-warehouse centre
    int plantExpedition = -1; // index of the plant's expedition unit
    // Management unit code of the section; it stays 0 for an expedition unit, whose records write
    // no LHC.
    int lhc = 0;
    QString user, computer;
    std::vector<Place> places;
    // Next document and note numbers, counted per unit. Corrections and acceptances use up extra
    // numbers.
    int nextDoc = 1, nextNote = 1;
    // Documents and notes that allocateDocuments allots to each month.
    std::array<int, kMonths> docs{}, notes{};

    bool isExpedition() const { return expedition > 0; }
    // Returns indices into places, not locality ids.
    std::vector<int> placesOfType(int type) const
    {
        std::vector<int> found;
        for (size_t i = 0; i < places.size(); ++i)
            if (places[i].type == type)
                found.push_back(int(i));
        return found;
    }
};

// A record's place or target when it has none.
constexpr int kNoPlace = -1;

struct Record {
    QString popis;
    int kind = 0;
    int vykon = 0;
    // Code from podvykon, combining the performance, a sub-number and the movement kind.
    int podvykon = 0;
    // Number tying a manipulation's issue and receipts together within one document; 0 for other
    // records.
    int manipulace = 0;
    std::optional<int> prostredek;
    // Indices into the unit's places.
    int place = kNoPlace;
    int target = kNoPlace;
    int drevina = 0;
    std::optional<int> zpusob;
    Cents plocha = 0; // hundredths of a hectare
    Cents amount = 0;
    int sortiment = 0;
};

struct Line {
    int sortiment;
    Cents amount;
    Cents received; // what an electronic acceptance measured
};

struct Note {
    int kind = 0;
    int vykon = 0;
    int podvykon = 0;
    // Supplying locality id or expedition warehouse id; empty for purchases.
    std::optional<qint64> supplier;
    // The supplier's external locality; set only for purchases.
    std::optional<int> externalLocality;
    int odberatelZavod = 0, odberatelStredisko = 0, odberatelUsek = 0;
    // Customer id or expedition warehouse id; 0 for purchases.
    qint64 odberatelSklad = 0;
    bool dph = true;
    int vlhkost = kSyrove;
    std::vector<Line> lines;
};

// Open documents carry no stamp; a Corrected one is written as three documents.
enum class State { Open, Confirmed, Corrected };

struct Stamp {
    QDateTime when;
    QString user;
    QString computer;
};

struct Invoice {
    int id;
    qint64 customer;
    int month;
    // Number of the first note invoiced, written as the invoice's ID_Doklad.
    int firstNote;
    // Latest confirmation date among its notes, kept current by invoiceFor.
    QDate lastDelivery;
};

// Runs an insert with the row's values bound in order.
void insertRow(Statement& st, std::initializer_list<QVariant> values)
{
    // Positions start at 1 in list order, so the values must follow the statement's column list.
    int position = 0;
    for (const QVariant& v : values)
        st.bind(++position, v);
    // Resetting after each row lets the same prepared statement insert the next row.
    st.execute();
    st.reset();
}

// The same, for rows whose values are put together piece by piece.
class Row {
public:
    explicit Row(Statement& st) : st_(st) {}
    // Each value goes to the next position, as in insertRow.
    Row& operator<<(const QVariant& v)
    {
        st_.bind(++position_, v);
        return *this;
    }
    void run()
    {
        st_.execute();
        st_.reset();
    }

private:
    Statement& st_;
    int position_ = 0;
};

template <class T>
QVariant orNull(const std::optional<T>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// Builds an insert with count placeholders. Example: ("SazbaDPH", "ID, Sazba, ProcDPH", 3) gives
// insert into SazbaDPH (ID, Sazba, ProcDPH) values (?,?,?). count must equal the number of listed
// columns.
QString insertSql(const char* table, const char* columns, int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(QLatin1String(table), QLatin1String(columns), marks.join(QLatin1Char(',')));
}

// Tables that must be empty for the demo to go in.
const std::vector<const char*>& guardedTables()
{
    // Podnik is checked separately, because a row for this enterprise may already be there.
    static const std::vector<const char*> list = {"Zavod", "Stredisko", "Usek", "Sklady", "Lokalita",
                                                  "Lokalita_Ext", "LhpEtaz", "LhpDrv", "VyrobniList", "Vykon",
                                                  "DodaciList", "Dodavka", "Faktura", "Stav0"};
    return list;
}

// ------------------------------------------------------------------ generator

class Generator {
public:
    // Keeps references to the database, profile and progress, so these must outlive the generator.
    Generator(Database& db, const Profile& profile, int year, quint64 seed, const Progress& progress)
        : db_(db), p_(profile), year_(year), rnd_(seed), progress_(progress)
    {
    }

    // The order is required. Documents use the units, stands and places from writeHierarchy, the
    // stock from writeOpeningState, the customers and external localities, the monthly allotment
    // and the prepared statements. Invoices come last because notes fill them in.
    void run()
    {
        writeEnterprise();
        writePriceList();
        writeHierarchy();
        writeCustomers();
        writeSuppliers();
        writeOpeningState();
        allocateDocuments();
        prepareDocumentStatements();
        // The months take most of the time; the invoices are the last one.
        for (int month = 1; month <= kMonths; ++month) {
            // Progress advances in thirteen steps: one per month and one for the invoices.
            progress_.step(month - 1, kMonths + 1);
            for (size_t u = 0; u < units_.size(); ++u) {
                const int docs = units_[u].docs[size_t(month - 1)];
                for (int k = 0; k < docs; ++k)
                    makeProductionDocument(int(u), month, (k + rnd_.unit()) / docs);
                const int notes = units_[u].notes[size_t(month - 1)];
                for (int k = 0; k < notes; ++k)
                    makeNote(int(u), month, (k + rnd_.unit()) / notes);
            }
        }
        progress_.step(kMonths, kMonths + 1);
        writeInvoices();
        progress_.step(kMonths + 1, kMonths + 1);
    }

private:
    // ---------------------------------------------------------- master data

    void writeEnterprise()
    {
        // Drawn before any company and recorded, so no customer or supplier gets the same IČO.
        const qint64 ico = randomIco(rnd_, icos_);
        const BankAccount account = randomBankAccount(rnd_, QStringLiteral("0100"));
        const QVariantList values = {7,
                                     QStringLiteral("Lesy Horácka a.s."),
                                     QStringLiteral("Lesnická 1520/4"),
                                     QStringLiteral("Jihlava"),
                                     58601,
                                     QStringLiteral("Česká republika"),
                                     QStringLiteral("+420 567 310 111"),
                                     QStringLiteral("podatelna@lesy-horacka.cz"),
                                     QStringLiteral("www.lesy-horacka.cz"),
                                     ico,
                                     QStringLiteral("CZ%1").arg(ico),
                                     account.ucet,
                                     account.iban,
                                     QStringLiteral("Hospodaří v lesích Českomoravské vrchoviny.")};
        QVariantList update = values;
        update.append(kPodnik);
        // Updates the enterprise row if it exists; refuseFilledDatabase lets no other id stand in
        // Podnik.
        db_.execute(QStringLiteral("update Podnik set Cislo=?, Nazev=?, UliceCP=?, Obec=?, PSC=?, Stat=?, Telefon=?, "
                                   "mail=?, web=?, ICO=?, DIC=?, Ucet=?, IBAN=?, Popis=? where ID_podnik=?"),
                    update);
        // changes() counts the rows changed by the update. Zero means there was no row, so one is
        // inserted with the id first.
        if (db_.changes() > 0)
            return;
        QVariantList insert = {kPodnik};
        insert.append(values);
        db_.execute(insertSql("Podnik", "ID_podnik, Cislo, Nazev, UliceCP, Obec, PSC, Stat, Telefon, mail, web, ICO, "
                                        "DIC, Ucet, IBAN, Popis", 15),
                    insert);
    }

    // The start set of the price list, with the VAT rates it is taxed at.
    void writePriceList()
    {
        // Both tables are emptied first, so the price list holds only the start set.
        db_.exec(QStringLiteral("delete from SazbaDPH; delete from CenikSortimentu"));
        Statement rate = db_.prepare(insertSql("SazbaDPH", "ID, Sazba, ProcDPH", 3));
        insertRow(rate, {1, QStringLiteral("Základní"), kVatBasic});
        insertRow(rate, {2, QStringLiteral("Snížená"), kVatReduced});
        Statement st = db_.prepare(insertSql("CenikSortimentu", "Kod, Popis, RF, RFP, CenaF, Jehl_druh, SnizenaDPH, DPH", 8));
        for (const PriceRow& r : startPriceList()) {
            // RF is written as 1.0 for every row, and a zero price becomes NULL.
            insertRow(st, {r.kod, r.popis, 1.0, r.rfp,
                           r.cena > 0 ? QVariant(double(r.cena)) : QVariant(), r.conifer ? 1 : 0,
                           r.reduced ? 1 : 0, r.reduced ? kVatReduced : kVatBasic});
        }
    }

    // ------------------------------------------------------------ hierarchy

    void writeHierarchy()
    {
        Statement zavod = db_.prepare(insertSql("Zavod", "ID_Podnik, ID_Zavod, Nazev", 3));
        Statement stredisko = db_.prepare(insertSql("Stredisko", "ID_Podnik, ID_Zavod, ID_Stredisko, ES, Nazev, Popis", 6));
        Statement usek = db_.prepare(insertSql("Usek", "ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Nazev, Popis", 6));
        Statement sklad = db_.prepare(insertSql("Sklady", "ID_Sklad, Nazev, Stat", 3));
        Statement lokalita = db_.prepare(insertSql(
            "Lokalita", "ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev, Popis", 9));
        Statement etaz = db_.prepare(insertSql("LhpEtaz", "IdEtaz, LHC_KOD, LHC_NAZ, ODD, DIL, POR, PSK, ETAZ", 8));
        Statement drv = db_.prepare(insertSql("LhpDrv", "IdEtaz, DR_ZKR, DR_ZAS_CEL", 3));
        // lhc, compartment and lhcName are set for each plant below.
        PlanWriter plan{etaz, drv, 0, 0, {}};

        // Counts across all plants, so section names continue through the list instead of
        // restarting for each plant.
        int sectionOrdinal = 0;
        for (int z = 1; z <= p_.plants; ++z) {
            // Past the listed towns the plants take them again with a number,
            // and their management units get codes of their own.
            const int round = (z - 1) / int(plantTowns().size());
            // Example: with eight towns listed, plant 9 is named 'Jihlava 2', and its code is the
            // first listed code plus 10.
            const QString town = QString::fromUtf8(plantTowns()[size_t(z - 1) % plantTowns().size()])
                + (round > 0 ? QStringLiteral(" %1").arg(round + 1) : QString());
            plan.lhc = lhcCodes()[size_t(z - 1) % lhcCodes().size()] + round * kLhcCodeStep;
            plan.lhcName = QStringLiteral("LHC ") + town;
            // Compartment numbers restart at 1 in each plant's management unit.
            plan.compartment = 0;
            insertRow(zavod, {kPodnik, z, QStringLiteral("Závod ") + town});
            const size_t firstUnit = units_.size();
            for (int s = 1; s <= p_.districtsPerPlant; ++s) {
                // Running district number across plants; it picks the centre name and the user of
                // its sections.
                const int district = (z - 1) * p_.districtsPerPlant + (s - 1);
                const QString name = QString::fromUtf8(districtNames()[size_t(district) % districtNames().size()]);
                insertRow(stredisko, {kPodnik, z, s, QVariant(), QStringLiteral("Polesí ") + name, QVariant()});
                for (int u = 1; u <= p_.sectionsPerDistrict; ++u, ++sectionOrdinal) {
                    const QString sectionName =
                        QString::fromUtf8(sectionNames()[size_t(sectionOrdinal) % sectionNames().size()]);
                    insertRow(usek, {kPodnik, z, s, u, sectionName, QVariant()});
                    Unit unit;
                    unit.zavod = z;
                    unit.stredisko = s;
                    unit.usek = u;
                    unit.lhc = plan.lhc;
                    // All sections of a centre share one user and one computer name.
                    unit.user = QString::fromUtf8(surnames()[size_t(district) % surnames().size()]);
                    unit.computer = QStringLiteral("LZ%1-POLESI%2").arg(z).arg(s);
                    // Localities are written before the unit is moved into units_, because
                    // addLocalities fills unit.places.
                    addLocalities(unit, sectionOrdinal, sectionName, plan, lokalita);
                    units_.push_back(std::move(unit));
                }
            }
            // The plant's expedition warehouse: a centre of its own with its
            // warehouse row and its single section 0, named like the centre.
            const int s = p_.districtsPerPlant + 1;
            // The id that expeditionWarehouse gives for this plant and centre serves as the Sklady
            // key, the centre's ES column and the unit's expedition.
            const qint64 es = expeditionWarehouse(z, s);
            const QString esName = QStringLiteral("Expediční sklad ") + town;
            const QString esPopis = QStringLiteral("Expediční sklad závodu ") + town;
            insertRow(sklad, {es, QStringLiteral("ES"), QStringLiteral("Česká republika")});
            insertRow(stredisko, {kPodnik, z, s, es, esName, esPopis});
            insertRow(usek, {kPodnik, z, s, 0, esName, esPopis});
            Unit unit;
            unit.zavod = z;
            unit.stredisko = s;
            unit.expedition = es;
            unit.user = QStringLiteral("expedice");
            unit.computer = QStringLiteral("LZ%1-EXPEDICE").arg(z);
            // The warehouse is the unit's only place: index 0, locality id 0 and no stand. Other
            // code reaches it as places.front().
            Place warehouse;
            warehouse.type = kTypES;
            unit.places.push_back(warehouse);
            const int esIndex = int(units_.size());
            units_.push_back(std::move(unit));
            // Every unit of this plant, the expedition unit included, stores the expedition unit's
            // index.
            for (size_t i = firstUnit; i < units_.size(); ++i)
                units_[i].plantExpedition = esIndex;
        }
    }

    // Writes the stands of one forest management unit.
    struct PlanWriter {
        // Statements and running values shared by all stands of one plant; compartment counts up
        // with each stand.
        Statement& etaz;
        Statement& drv;
        int lhc;
        int compartment;
        QString lhcName;
    };

    // Writes a section's localities in a fixed order: stands, an optional standing-timber
    // locality, roadside yards, an optional skidding yard, and then plan stands that get no
    // locality. Locality ids follow this order from 1.
    void addLocalities(Unit& unit, int ordinal, const QString& sectionName, PlanWriter& plan, Statement& lokalita)
    {
        auto add = [&](int type, int stand, const QString& nazev, const QString& popis) {
            Place place;
            place.id = int(unit.places.size()) + 1;
            place.type = type;
            place.stand = stand;
            insertRow(lokalita, {kPodnik, unit.zavod, unit.stredisko, unit.usek, place.id, type,
                                 stand >= 0 ? QVariant(stands_[size_t(stand)].idEtaz) : QVariant(), nazev, popis});
            unit.places.push_back(place);
        };
        for (int i = 0; i < p_.standsPerSection; ++i) {
            const int stand = newStand(plan);
            add(kTypP, stand, QStringLiteral("P"), QStringLiteral("Porost ") + standText(stand));
        }
        // Example: with standingEvery 2, sections with ordinals 1, 3 and 5 get one; with 1, every
        // section does.
        if (ordinal % p_.standingEvery == p_.standingEvery - 1) {
            const int stand = newStand(plan);
            add(kTypNaPni, stand, QStringLiteral("na pni"), QStringLiteral("Dříví nastojato, porost ") + standText(stand));
        }
        for (int i = 0; i < p_.yardsPerSection; ++i)
            add(kTypOM, -1, QStringLiteral("OM"),
                QStringLiteral("Odvozní místo %1, %2").arg(sectionName, i % 2 ? QStringLiteral("u mostu")
                                                                                : QStringLiteral("u silnice")));
        // With skiddingYardEvery 2, ordinals 0, 2 and 4 get a skidding yard; with 1, every section
        // does.
        if (ordinal % p_.skiddingYardEvery == 0)
            add(kTypVM, -1, QStringLiteral("VM"), QStringLiteral("Vývozní místo ") + sectionName);
        // These stands exist only in the plan tables and add compartments without localities.
        for (int i = 0; i < p_.planOnlyStands; ++i)
            newStand(plan);
    }

    // A stand of the plan with one to three species, the first dominant.
    int newStand(PlanWriter& plan)
    {
        Stand stand;
        // Ids are global and 1-based: one past the number of stands already made.
        stand.idEtaz = int(stands_.size()) + 1;
        stand.odd = ++plan.compartment;
        // Subdivision letter a to f and part 1 to 4; the storey is 1 four times in five, otherwise
        // 2.
        stand.dil = QString(QLatin1Char(char('a' + rnd_.between(0, 5))));
        stand.por = QString::number(rnd_.between(1, 4));
        stand.etaz = rnd_.chance(0.8) ? QStringLiteral("1") : QStringLiteral("2");
        std::vector<Weighted> choices;
        for (const SpeciesInfo& s : species())
            choices.push_back({s.nkod, s.standWeight});
        const int count = int(rnd_.between(1, 3));
        for (int i = 0; i < count; ++i) {
            const int nkod = rnd_.weighted(choices);
            // Growing stock is kept in the weight field in hundredths of m3: 120 to 650 m3 for the
            // first species and 10 to 150 for the others. Felling therefore picks species in
            // proportion to it.
            const Cents growingStock = i == 0 ? rnd_.between(12000, 65000) : rnd_.between(1000, 15000);
            stand.species.push_back({nkod, int(growingStock)});
            // Removing the drawn species keeps a stand's species distinct; the list has fourteen,
            // so three draws never empty it.
            choices.erase(std::find_if(choices.begin(), choices.end(), [&](const Weighted& w) { return w.value == nkod; }));
        }
        insertRow(plan.etaz, {stand.idEtaz, plan.lhc, plan.lhcName, stand.odd, stand.dil, stand.por,
                              QStringLiteral("1"), stand.etaz});
        for (const Weighted& s : stand.species)
            insertRow(plan.drv, {stand.idEtaz, QString::fromLatin1(speciesByCode(s.value).ckod), m3(s.weight)});
        stands_.push_back(std::move(stand));
        return int(stands_.size()) - 1;
    }

    QString standText(int stand) const
    {
        const Stand& s = stands_[size_t(stand)];
        // Compact label of compartment, subdivision, part and storey; for example, 12, 'b', '3'
        // and '1' give 12b31.
        return QString::number(s.odd) + s.dil + s.por + s.etaz;
    }

    // -------------------------------------------------- customers, suppliers

    Statement companyStatement()
    {
        return db_.prepare(insertSql("Sklady", "ID_Sklad, ICO, Nazev, UliceCP, Obec, PSC, Stat, Telefon, mail, DIC, "
                                               "Ucet, IBAN, Popis", 13));
    }

    // A company of a trade in a town. Trades take the towns in turn, so that
    // no two companies share a name.
    QString writeCompany(Statement& st, qint64 ico, const std::vector<Trade>& trades, int index, int townOffset,
                         const QString& mailbox, const QString& popis)
    {
        static const std::vector<const char*> banks = {"0100", "0300", "0800", "2010", "0600", "5500"};
        const int tradeCount = int(trades.size());
        const int townCount = int(towns().size());
        const Trade& trade = trades[size_t(index % tradeCount)];
        // The town advances with the index, and once more each time the trades wrap around.
        // Example with 12 trades and 30 towns: index 0 is trade 0 in town 0, and index 12 is trade
        // 0 in town 13.
        const Town& town = towns()[size_t((townOffset + index / tradeCount + index) % townCount)];
        // Once every trade has been in every town, the firms are numbered.
        const int round = index / (tradeCount * townCount);
        const QString firm = QString::fromUtf8(trade.name) + QLatin1Char(' ') + QString::fromUtf8(town.name)
            + (round > 0 ? QStringLiteral(" %1").arg(round + 1) : QString());
        // An empty form leaves the firm name as it is.
        const QString name = *trade.form ? firm + QLatin1Char(' ') + QString::fromUtf8(trade.form) : firm;
        const QString street =
            QStringLiteral("%1 %2").arg(QString::fromUtf8(rnd_.pick(streets()))).arg(rnd_.between(1, 2400));
        const BankAccount account = randomBankAccount(rnd_, QString::fromLatin1(rnd_.pick(banks)));
        const QString phone = QStringLiteral("+420 %1 %2 %3")
                                  .arg(rnd_.between(500, 599))
                                  .arg(rnd_.between(100, 999))
                                  .arg(rnd_.between(100, 999));
        // The IČO serves as both the Sklady key and the ICO column. The mail domain is the slug of
        // the firm name without its legal form.
        insertRow(st, {ico, ico, name, street, QString::fromUtf8(town.name), town.psc, QStringLiteral("Česká republika"),
                       phone, mailbox + QLatin1Char('@') + slug(firm) + QStringLiteral(".cz"),
                       QStringLiteral("CZ%1").arg(ico), account.ucet, account.iban, popis});
        return name;
    }

    void writeCustomers()
    {
        Statement st = companyStatement();
        for (int i = 0; i < p_.customers; ++i) {
            // Each customer's IČO becomes its Sklady id and is kept for picking note recipients.
            const qint64 ico = randomIco(rnd_, icos_);
            writeCompany(st, ico, customerTrades(), i, 0, QStringLiteral("obchod"), QStringLiteral("Odběratel dříví"));
            customers_.push_back(ico);
        }
    }

    // Other forest owners who sell wood at their own localities.
    void writeSuppliers()
    {
        // Types of external localities with relative weights; roadside yards come most often.
        static const std::vector<Weighted> types = {{kTypOM, 5}, {kTypP, 2}, {kTypES, 1}, {kTypNaPni, 1}};
        static const std::map<int, QString> typeNames = {{kTypP, QStringLiteral("P")},
                                                         {kTypOM, QStringLiteral("OM")},
                                                         {kTypES, QStringLiteral("ES")},
                                                         {kTypNaPni, QStringLiteral("na pni")}};
        Statement st = companyStatement();
        Statement ext = db_.prepare(insertSql("Lokalita_Ext", "ID_Lokalita, ID_Dodavatel, ICO, Lokalita, Nazev, Popis", 6));
        // External locality ids run from 1 across all suppliers.
        int nextLocality = 1;
        for (int i = 0; i < p_.suppliers; ++i) {
            const qint64 ico = randomIco(rnd_, icos_);
            // Town offset 11 makes the suppliers start at a different town from the customers.
            const QString name =
                writeCompany(st, ico, supplierTrades(), i, 11, QStringLiteral("lesy"), QStringLiteral("Dodavatel dříví"));
            const int count = int(rnd_.between(1, 3));
            for (int k = 1; k <= count; ++k) {
                const int type = rnd_.weighted(types);
                insertRow(ext, {nextLocality, ico, ico, type, typeNames.at(type),
                                QStringLiteral("%1, místo %2").arg(name).arg(k)});
                externalLocalities_.push_back(nextLocality++);
            }
        }
    }

    // ---------------------------------------------------------- opening state

    // Wood carried over from last year: on some roadside yards and in every
    // expedition warehouse.
    void writeOpeningState()
    {
        Statement st = db_.prepare(insertSql("Stav0", "ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, "
                                                      "Lokalita, Rok, Sortiment, Mnozstvi", 10));
        for (Unit& unit : units_) {
            const std::vector<Weighted> grown = speciesGrownIn(unit);
            for (Place& place : unit.places) {
                const bool warehouse = place.type == kTypES;
                // Only warehouses get carried stock, plus roadside yards at the profile's share;
                // stands and other localities start empty.
                if (!warehouse && (place.type != kTypOM || !rnd_.chance(p_.carriedYardShare)))
                    continue;
                const int count = int(warehouse ? rnd_.between(4, 8) : rnd_.between(2, 5));
                for (int i = 0; i < count; ++i) {
                    // A warehouse takes any species with equal chance. A yard takes species grown
                    // in its section's stands, in proportion to their growing stock.
                    const int drevina = warehouse ? rnd_.pick(species()).nkod : rnd_.weighted(grown);
                    const int kod = rnd_.weighted(speciesByCode(drevina).assortments);
                    // A repeated assortment is skipped rather than added to, so a place gets at
                    // most count entries.
                    if (place.stock.count(kod))
                        continue;
                    const Cents amount = warehouse ? rnd_.between(2000, 15000) : rnd_.between(500, 8000);
                    place.stock[kod] = amount;
                    // Warehouse rows carry the warehouse id and no locality type; yard rows carry
                    // 0 and 'OM'.
                    insertRow(st, {kPodnik, unit.zavod, unit.stredisko, unit.usek, warehouse ? unit.expedition : 0,
                                   place.id, warehouse ? QVariant() : QVariant(QStringLiteral("OM")), year_, kod,
                                   m3(amount)});
                }
            }
        }
    }

    // The species of a section's stands, by growing stock.
    std::vector<Weighted> speciesGrownIn(const Unit& unit) const
    {
        // A species found in several stands appears several times, so its chances add up.
        std::vector<Weighted> grown;
        for (const Place& place : unit.places)
            if (place.stand >= 0)
                grown.insert(grown.end(), stands_[size_t(place.stand)].species.begin(),
                             stands_[size_t(place.stand)].species.end());
        return grown;
    }

    // ------------------------------------------------------------ allocation

    // Spreads the documents over sections and months: more felling in winter,
    // and the expedition warehouses with fewer production documents.
    void allocateDocuments()
    {
        static const std::array<double, kMonths> season = {1.3, 1.3, 1.2, 1.0, 0.9, 0.8, 0.8, 0.8, 0.9, 1.0, 1.1, 1.1};
        // perMonth points to the member that counts, docs or notes, so one routine fills both.
        auto spread = [&](int total, double expeditionWeight, std::array<int, kMonths> Unit::*perMonth) {
            std::vector<double> cumulative;
            double sum = 0;
            // Running total over every unit and month, unit by unit and month by month. An
            // expedition unit's weights are scaled by expeditionWeight.
            for (const Unit& unit : units_)
                for (int m = 0; m < kMonths; ++m)
                    cumulative.push_back(sum += season[size_t(m)] * (unit.isExpedition() ? expeditionWeight : 1.0));
            for (int i = 0; i < total; ++i) {
                // upper_bound finds the first slot whose running total exceeds the draw, so each
                // slot is hit in proportion to its own weight. Example: weights 1.3 and 1.3 give
                // totals 1.3 and 2.6, and a draw of 1.5 lands in the second slot.
                const auto at = std::upper_bound(cumulative.begin(), cumulative.end(), rnd_.unit() * sum);
                const size_t slot = std::min(size_t(at - cumulative.begin()), cumulative.size() - 1);
                (units_[slot / kMonths].*perMonth)[slot % kMonths]++;
            }
        };
        // Expedition units get half the weight for production documents, and full weight for
        // notes.
        spread(p_.productionDocs, 0.5, &Unit::docs);
        spread(p_.notes, 1.0, &Unit::notes);
    }

    // ------------------------------------------------- shared document parts

    void prepareDocumentStatements()
    {
        // Prepared once and reused for every document, note and line. The value order in
        // writeProductionDocument and writeNote must match these column lists.
        vyrobniList_ = db_.prepare(insertSql("VyrobniList", "ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, "
                                                            "Mesic, Davka, DruhSpravy, Oprava, UserName, ComputerName, "
                                                            "Razitko", 13));
        vykon_ = db_.prepare(insertSql("Vykon", "ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                                                "PopisCinnosti, DruhPohybu, Vykon, Podvykon, ID_Manipulace, Prostredek, "
                                                "LHC, Oddeleni, Dilec, Porost, Etaz, ID_Etaz, ID_Lokalita, Lokalita, "
                                                "Oddeleni_Cil, Dilec_Cil, Porost_Cil, Etaz_Cil, ID_Etaz_Cil, "
                                                "ID_Lokalita_Cil, Lokalita_Cil, IdSklad, Drevina, ZpusobProvedeni, "
                                                "Plocha, Mnozstvi, MnozstviPrm, Sortiment", 34));
        dodaciList_ = db_.prepare(insertSql("DodaciList", "ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, "
                                                          "Dodavatel_ID_Sklad, Odberatel_ID_Zavod, Odberatel_ID_Stredisko, "
                                                          "Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad, Rok, "
                                                          "Mesic, DruhPohybu, Vykon, Podvykon, DPH, ID_Faktura, Oprava, "
                                                          "UserName, ComputerName, Razitko", 23));
        dodavka_ = db_.prepare(insertSql("Dodavka", "ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                                                    "ElPrejimka, Pohyb, Vlhkost, Sortiment, Mnozstvi, MnozstviPrm, "
                                                    "CenaF", 13));
    }

    // The confirmation of a document written when the given share of the
    // month had passed, during working hours; later numbers get later stamps.
    Stamp stampIn(const Unit& unit, int month, double share) const
    {
        // Confirmations fall within a ten-hour working day that starts at 6:30.
        constexpr int kWorkingDay = 10 * 3600;
        const QDate first(year_, month, 1);
        // Whole days pick the date and the fraction picks the time. Example: share 0.51 of a
        // 30-day month gives 15.3 days, so day 16 at 6:30 plus 0.3 of ten hours, which is 9:30.
        const double days = share * first.daysInMonth();
        const int day = int(days);
        const QTime time = QTime(6, 30).addSecs(int((days - day) * kWorkingDay));
        return {QDateTime(first.addDays(day), time, Qt::UTC), unit.user, unit.computer};
    }

    // A correction comes some days after the confirmation, within the year.
    Stamp restamp(const Stamp& confirmed)
    {
        // Capped at the last minute of the year, so a correction stays within the document's year.
        const QDateTime yearEnd(QDate(year_, 12, 31), QTime(23, 59), Qt::UTC);
        return {std::min(confirmed.when.addDays(rnd_.between(1, 10)).addSecs(rnd_.between(60, 3600)), yearEnd),
                confirmed.user, confirmed.computer};
    }

    // Two seconds later, for the document that follows within a correction or an acceptance.
    static Stamp shortlyAfter(const Stamp& s) { return {s.when.addSecs(2), s.user, s.computer}; }

    // correctionMade is one flag shared by all production documents, and another by all notes. The
    // first correctable one from month 3 on is corrected for sure; later ones only by chance. Open
    // is decided first, so an open document is never corrected.
    State decideState(int month, bool& correctionMade, bool correctable)
    {
        if (rnd_.chance(month == kMonths ? kOpenShareLastMonth : kOpenShare))
            return State::Open;
        if (correctable && ((!correctionMade && month >= kSpecialFromMonth) || rnd_.chance(kCorrectionShare))) {
            correctionMade = true;
            return State::Corrected;
        }
        return State::Confirmed;
    }

    // Takes wood away from a place; returns how much there was to take.
    static Cents take(Place& place, int kod, Cents wanted)
    {
        // Example: with 300 in stock and 500 wanted, 300 is taken and the entry is removed. With
        // nothing in stock, 0 is taken.
        const auto it = place.stock.find(kod);
        if (it == place.stock.end())
            return 0;
        const Cents taken = std::min(wanted, it->second);
        if ((it->second -= taken) == 0)
            place.stock.erase(it);
        return taken;
    }

    static void bring(Place& place, int kod, Cents amount, bool counts)
    {
        // Called for every document, but only confirmed ones add wood.
        if (counts)
            place.stock[kod] += amount;
    }

    // Assortments holding at least minimum, in code order.
    static std::vector<int> assortmentsAt(const Place& place, Cents minimum)
    {
        std::vector<int> kods;
        for (const auto& [kod, amount] : place.stock)
            if (amount >= minimum)
                kods.push_back(kod);
        return kods;
    }

    // A random place of the given types holding at least `minimum` of one
    // assortment, or -1.
    int placeWithStock(const Unit& unit, std::initializer_list<int> types, Cents minimum)
    {
        // Collects the places of the listed types that hold at least minimum of some assortment;
        // one is then picked with equal chance.
        std::vector<int> found;
        for (size_t i = 0; i < unit.places.size(); ++i) {
            const Place& place = unit.places[i];
            if (std::find(types.begin(), types.end(), place.type) != types.end()
                && !assortmentsAt(place, minimum).empty())
                found.push_back(int(i));
        }
        return found.empty() ? -1 : rnd_.pick(found);
    }

    // ------------------------------------------------- production documents

    void makeProductionDocument(int unitIndex, int month, double share)
    {
        // A pointer, because the document may move to another unit below.
        Unit* unit = &units_[size_t(unitIndex)];
        // An expedition warehouse without wood has nothing to record; the
        // document goes to a section of its plant.
        if (unit->isExpedition() && unit->places.front().total() < kMinWarehouseStock) {
            // The plant's sections, found through plantExpedition. Every profile gives each plant
            // at least one section.
            std::vector<int> sections;
            for (size_t i = 0; i < units_.size(); ++i)
                if (units_[i].plantExpedition == unitIndex && !units_[i].isExpedition())
                    sections.push_back(int(i));
            unit = &units_[size_t(rnd_.pick(sections))];
        }
        // Documents of expedition units are never corrected.
        const State state = decideState(month, productionCorrected_, !unit->isExpedition());
        // Only a confirmed document brings wood that later documents may use.
        const bool counts = state == State::Confirmed;
        const int wanted = int(rnd_.between(p_.minRecords, p_.maxRecords));
        std::vector<Record> records;
        int manipulations = 0;
        // A forest activity always adds a record, so a section's document reaches its wanted
        // count. A warehouse's document stops early when the wood runs out.
        while (int(records.size()) < wanted
               && (unit->isExpedition() ? addWarehouseActivity(*unit, records, manipulations, counts)
                                        : addForestActivity(*unit, records, manipulations, counts))) {
        }

        // The number is taken after the records are built, and a correction takes two more.
        const int number = unit->nextDoc++;
        const Stamp confirmed = stampIn(*unit, month, share);
        switch (state) {
        case State::Open:
            writeProductionDocument(*unit, number, month, 0, records, false, std::nullopt);
            break;
        case State::Confirmed:
            writeProductionDocument(*unit, number, month, 0, records, false, confirmed);
            break;
        case State::Corrected: {
            // Superseded and stamped again, the correction with the m3
            // negated, and an open replacement with the records as they were.
            const Stamp again = restamp(confirmed);
            // The original is written with Oprava -1, the correction with 1 and the replacement
            // with 0; all three hold the same records.
            writeProductionDocument(*unit, number, month, -1, records, false, again);
            writeProductionDocument(*unit, unit->nextDoc++, month, 1, records, true, shortlyAfter(again));
            writeProductionDocument(*unit, unit->nextDoc++, month, 0, records, false, std::nullopt);
            break;
        }
        }
    }

    bool addForestActivity(Unit& unit, std::vector<Record>& records, int& manipulations, bool counts)
    {
        enum Activity { Felling, Skidding, Manipulation, Loss };
        // Relative weights of the activity drawn for each record.
        static const std::vector<Weighted> activities = {{Felling, 40}, {Skidding, 44}, {Manipulation, 9}, {Loss, 7}};
        bool added = false;
        // Felling comes either from the draw or as the fallback when another activity fails; both
        // paths end in addFelling.
        switch (rnd_.weighted(activities)) {
        case Skidding:
            added = addSkidding(unit, records, counts);
            break;
        case Manipulation:
            added = addManipulation(unit, records, manipulations, counts);
            break;
        case Loss:
            added = addLoss(unit, records, rnd_.chance(0.4) ? kKradez : kVlastniSpotreba);
            break;
        default:
            break;
        }
        // Felling is always possible, so a section's document never runs dry.
        if (!added)
            addFelling(unit, records, counts);
        return true;
    }

    bool addWarehouseActivity(Unit& unit, std::vector<Record>& records, int& manipulations, bool counts)
    {
        // The warehouse is place index 0; too little wood there ends the document.
        if (unit.places.front().total() < kMinWarehouseStock)
            return false;
        // Three records in four try a manipulation; the rest, and any failed attempt, record a
        // loss.
        if (rnd_.chance(0.75) && addManipulation(unit, records, manipulations, counts))
            return true;
        return addLoss(unit, records, rnd_.chance(0.3) ? kKradez : kVlastniSpotreba);
    }

    void addFelling(Unit& unit, std::vector<Record>& records, bool counts)
    {
        static const std::vector<Weighted> performers = {{kTezbaVlastnimi, 50}, {kTezbaCizimi, 35}, {kHarvestory, 15}};
        static const std::vector<Weighted> kinds = [] {
            std::vector<Weighted> w;
            for (const FellingKind& k : fellingKinds())
                w.push_back({k.sub, k.weight});
            return w;
        }();
        // Every profile gives each section at least one stand locality, so this list is never
        // empty.
        const int at = rnd_.pick(unit.placesOfType(kTypP));
        Place& place = unit.places[size_t(at)];
        // The species is drawn in proportion to the stand's growing stock, then an assortment of
        // that species.
        const int drevina = rnd_.weighted(stands_[size_t(place.stand)].species);
        const int kod = rnd_.weighted(speciesByCode(drevina).assortments);
        // Mostly small lots, now and then a big one.
        const double u = rnd_.unit();
        // Cubing the draw favours small lots. Example: u = 0.5 gives 50 + 3950 * 0.125, so 543,
        // which is 5.43 m3.
        const Cents amount = kMinFelling + Cents(double(kMaxFelling - kMinFelling) * u * u * u);
        const int vykon = rnd_.weighted(performers);
        const int sub = rnd_.weighted(kinds);
        const bool harvester = vykon == kHarvestory;
        Record r;
        r.popis = QString::fromUtf8(fellingKind(sub).popis);
        r.kind = kTezba;
        r.vykon = vykon;
        r.podvykon = podvykon(vykon, sub, kTezba);
        r.prostredek = harvester ? kHarvestor : kMotorovaPila;
        r.place = at;
        r.drevina = drevina;
        r.zpusob = harvester ? kMechanizovane : kRucne;
        // Area in hundredths of a hectare, 0.05 to 0.80 ha, recorded only for planned final
        // felling.
        r.plocha = sub == kMytniUmyslna ? rnd_.between(5, 80) : 0;
        r.amount = amount;
        r.sortiment = kod;
        records.push_back(r);
        // The felled wood enters the stand's stock only when the document is confirmed.
        bring(place, kod, amount, counts);
    }

    // Skidding from a stand to a roadside yard, sometimes through a skidding
    // yard.
    bool addSkidding(Unit& unit, std::vector<Record>& records, bool counts)
    {
        // Any assortment in stock at a stand or a skidding yard will do.
        const int source = placeWithStock(unit, {kTypP, kTypVM}, 1);
        if (source < 0)
            return false;
        Place& from = unit.places[size_t(source)];
        const std::vector<int> skiddingYards = unit.placesOfType(kTypVM);
        int sub = kPOM;
        // Default route: to a random roadside yard, of which every section has at least one.
        int target = rnd_.pick(unit.placesOfType(kTypOM));
        if (from.type == kTypVM) {
            sub = kVMOM;
        } else if (!skiddingYards.empty() && rnd_.chance(0.2)) {
            sub = kPVM;
            // The target is the section's skidding yard; addLocalities gives a section at most
            // one.
            target = skiddingYards.front();
        }
        int vykon = rnd_.chance(0.6) ? kSoustredovaniVlastnimi : kSoustredovaniCizimi;
        if (sub == kVMOM && rnd_.chance(0.3))
            vykon = kHarvestory; // forwarders bring the wood out of the skidding yard
        const int kod = rnd_.pick(assortmentsAt(from, 1));
        // Moves 5 to 40 m3, limited by what lies at the source. The target gets the wood only if
        // the document is confirmed.
        const Cents amount = take(from, kod, rnd_.between(500, kMaxFelling));
        bring(unit.places[size_t(target)], kod, amount, counts);
        Record r;
        r.popis = sub == kPVM ? QStringLiteral("Vyklizování P-VM")
            : sub == kVMOM    ? QStringLiteral("Přibližování VM-OM")
                              : QStringLiteral("Soustřeďování P-OM");
        r.kind = kSoustredovani;
        r.vykon = vykon;
        r.podvykon = podvykon(vykon, sub, kSoustredovani);
        r.prostredek = vykon == kHarvestory ? kVyvazeciSouprava : kTraktor;
        r.place = source;
        r.target = target;
        // The species is derived from the assortment, because a place's stock does not record it.
        r.drevina = speciesOfAssortment(kod);
        r.zpusob = kMechanizovane;
        r.amount = amount;
        r.sortiment = kod;
        records.push_back(r);
        return true;
    }

    // One issue to manipulation and its receipts, bound by their number; a
    // little less comes out than went in.
    bool addManipulation(Unit& unit, std::vector<Record>& records, int& manipulations, bool counts)
    {
        // An issue takes at least 2 m3, and only from an assortment holding that much.
        constexpr Cents kMinIssue = 200;
        // An expedition unit uses its warehouse; a section uses a roadside yard or stand with
        // enough of one assortment.
        const int at = unit.isExpedition() ? 0 : placeWithStock(unit, {kTypOM, kTypP}, kMinIssue);
        if (at < 0)
            return false;
        Place& place = unit.places[size_t(at)];
        const std::vector<int> candidates = assortmentsAt(place, kMinIssue);
        if (candidates.empty())
            return false;
        const int issued = rnd_.pick(candidates);
        const int drevina = speciesOfAssortment(issued);
        std::vector<Weighted> outputs;
        // The outputs are the issued species' other assortments, with their weights.
        for (const Weighted& a : speciesByCode(drevina).assortments)
            if (a.value != issued)
                outputs.push_back(a);
        const Cents amount = take(place, issued, rnd_.between(kMinIssue, 3000));
        const int vykon = unit.isExpedition() ? kManipulaceES : kManipulacePOM;
        Record issue;
        issue.popis = QStringLiteral("Manipulace - výdej");
        issue.kind = kVydejDoManipulace;
        issue.vykon = vykon;
        issue.podvykon = podvykon(vykon, 0, kVydejDoManipulace);
        // Manipulation numbers count up within one document.
        issue.manipulace = ++manipulations;
        issue.prostredek = kManipulacniLinka;
        issue.place = at;
        issue.drevina = drevina;
        issue.zpusob = kMechanizovane;
        issue.amount = amount;
        issue.sortiment = issued;
        records.push_back(issue);

        // Loses 0 to 8 percent between issue and receipt.
        Cents left = amount * Cents(rnd_.between(92, 100)) / 100;
        const int receipts = int(rnd_.between(1, 3));
        for (int i = 0; i < receipts; ++i) {
            const int kod = rnd_.weighted(outputs);
            outputs.erase(std::find_if(outputs.begin(), outputs.end(), [&](const Weighted& w) { return w.value == kod; }));
            // Each receipt but the last takes 30 to 70 percent of what remains, and the last takes
            // the rest. Example: 1000 issued at 95 percent leaves 950; with two receipts and 50
            // percent, the first gets 475 and the second 475.
            const Cents part = i == receipts - 1 ? left : left * Cents(rnd_.between(30, 70)) / 100;
            left -= part;
            // A receipt copies the issue, so it shares the place, performance, manipulation number
            // and species.
            Record receipt = issue;
            receipt.popis = QStringLiteral("Manipulace - příjem");
            receipt.kind = kPrijemZManipulace;
            receipt.podvykon = podvykon(vykon, 0, kPrijemZManipulace);
            receipt.amount = part;
            receipt.sortiment = kod;
            records.push_back(receipt);
            bring(place, kod, part, counts);
        }
        return true;
    }

    // Theft or own consumption: a little wood gone from a stand, a roadside
    // yard or the warehouse.
    bool addLoss(Unit& unit, std::vector<Record>& records, int kind)
    {
        const int at = unit.isExpedition() ? 0 : placeWithStock(unit, {kTypP, kTypOM}, 1);
        if (at < 0)
            return false;
        Place& place = unit.places[size_t(at)];
        // The sub-number records where the wood was: a stand, a roadside yard, or the warehouse.
        const int where = place.type == kTypP ? kNaP : place.type == kTypOM ? kNaOM : kNaES;
        const int kod = rnd_.pick(assortmentsAt(place, 1));
        // Up to 8 m3 for theft and up to 10 m3 for own consumption, limited by the stock.
        const Cents amount = take(place, kod, rnd_.between(50, kind == kKradez ? 800 : 1000));
        const int vykon = kind == kKradez ? kRezie : kRealizace;
        Record r;
        r.popis = kind == kKradez ? QStringLiteral("Krádež dříví") : QStringLiteral("Vlastní spotřeba");
        r.kind = kind;
        r.vykon = vykon;
        r.podvykon = podvykon(vykon, where, kind);
        r.place = at;
        r.drevina = speciesOfAssortment(kod);
        r.amount = amount;
        r.sortiment = kod;
        records.push_back(r);
        return true;
    }

    void writeProductionDocument(const Unit& unit, int number, int month, int oprava, const std::vector<Record>& records,
                                 bool negate, const std::optional<Stamp>& stamp)
    {
        // Davka takes the month. An unstamped document leaves user, computer and stamp NULL.
        insertRow(vyrobniList_, {kPodnik, unit.zavod, unit.stredisko, unit.usek, number, year_, month, month,
                                 kDruhSpravy, oprava, stamp ? QVariant(stamp->user) : QVariant(),
                                 stamp ? QVariant(stamp->computer) : QVariant(),
                                 stamp ? QVariant(stampText(stamp->when)) : QVariant()});
        int zaznam = 0;
        for (const Record& r : records) {
            Row row(vykon_);
            // Values follow the column list in prepareDocumentStatements: thirteen here, seven for
            // the place, seven for the target and seven at the end, 34 in all.
            row << kPodnik << unit.zavod << unit.stredisko << unit.usek << number << ++zaznam << r.popis << r.kind
                << r.vykon << r.podvykon << r.manipulace << orNull(r.prostredek)
                << (unit.isExpedition() ? QVariant() : QVariant(unit.lhc));
            bindPlace(row, unit, r.place);
            bindPlace(row, unit, r.target);
            // A correction negates m3 only; prm stays as the editors leave it.
            row << (unit.isExpedition() ? QVariant(unit.expedition) : QVariant()) << r.drevina << orNull(r.zpusob)
                << m3(r.plocha) << m3(negate ? -r.amount : r.amount) << orNull(prmOf(r.sortiment, r.amount))
                << r.sortiment;
            row.run();
        }
    }

    // Oddeleni, Dilec, Porost, Etaz, ID_Etaz, ID_Lokalita, Lokalita of a
    // record, or the same columns of its target. Records of an expedition
    // warehouse have no locality and stand 0, as the record editor writes.
    void bindPlace(Row& row, const Unit& unit, int at)
    {
        // A missing place or target leaves all seven columns NULL.
        if (at == kNoPlace) {
            row << QVariant() << QVariant() << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
            return;
        }
        if (unit.isExpedition()) {
            row << 0 << QVariant() << QVariant() << QVariant() << 0 << QVariant() << QVariant();
            return;
        }
        const Place& place = unit.places[size_t(at)];
        if (place.stand >= 0) {
            const Stand& s = stands_[size_t(place.stand)];
            row << s.odd << s.dil << s.por << s.etaz << s.idEtaz;
        } else {
            // Yards have no stand, so the plan columns stay NULL.
            row << QVariant() << QVariant() << QVariant() << QVariant() << QVariant();
        }
        // Lokalita receives the numeric locality type.
        row << place.id << place.type;
    }

    // ------------------------------------------------------------------ notes

    void makeNote(int unitIndex, int month, double share)
    {
        enum Kind { Haulage, Sale, Purchase };
        // Relative weights of the note kinds; a kind that cannot be filled falls back to another.
        static const std::vector<Weighted> kinds = {{Haulage, 75}, {Sale, 15}, {Purchase, 10}};
        Unit& unit = units_[size_t(unitIndex)];
        Note note;
        // The sub-number records whether the wood leaves a locality or the expedition warehouse.
        note.podvykon = unit.isExpedition() ? kZES : kZLokality;
        note.dph = rnd_.chance(0.9);
        note.vlhkost = rnd_.chance(0.85) ? kSyrove : kProschle;
        const int kind = rnd_.weighted(kinds);
        // Haulage falls back to a sale, and any kind to a purchase. fillSale fails only at an
        // expedition warehouse without wood.
        const bool filled = (kind == Haulage && fillHaulage(unit, note)) || (kind != Purchase && fillSale(unit, note));
        if (!filled)
            fillPurchase(note);

        // A recipient id at or above kExpeditionWarehouseBase is treated as an expedition
        // warehouse. Such hauls and purchases do not go to a customer.
        const bool toCustomer = note.kind != kNakup && note.odberatelSklad < kExpeditionWarehouseBase;
        const State state = decideState(month, noteCorrected_, toCustomer);
        // Only confirmed haulage to a customer goes through acceptance, and the first such note
        // from month 3 on surely does.
        const bool accepted = state == State::Confirmed && note.kind == kOdvoz && toCustomer
            && ((!noteAccepted_ && month >= kSpecialFromMonth) || rnd_.chance(kAcceptanceShare));
        // Wood hauled into an expedition warehouse is there once the note is
        // confirmed.
        if (note.odberatelSklad >= kExpeditionWarehouseBase && state == State::Confirmed)
            for (const Line& line : note.lines)
                bring(units_[size_t(unit.plantExpedition)].places.front(), line.sortiment, line.amount, true);

        // The number is taken after the stock has changed; an acceptance or a correction uses up
        // two more.
        const int number = unit.nextNote++;
        const Stamp confirmed = stampIn(unit, month, share);
        // Open notes are never invoiced; the others may be, as invoiceFor decides.
        const std::optional<int> invoice =
            state == State::Open ? std::nullopt : invoiceFor(note, month, number, confirmed.when.date());
        if (accepted) {
            // The delivered note, the note issuing it to the acceptance and
            // the open note receiving what was measured; all keep the invoice.
            noteAccepted_ = true;
            const int acceptance = ++acceptances_;
            for (Line& line : note.lines)
                line.received = line.amount * Cents(rnd_.between(94, 100)) / 100;
            const Stamp again = restamp(confirmed);
            // First the delivered note, superseded with Oprava -1; then the issue note (1) with
            // negated lines; then the open receipt note (0) with the measured lines. The
            // acceptance number links their lines, and davka carries the original number.
            writeNote(unit, number, number, month, note, -1, invoice, LineMode::Delivered, acceptance, again);
            writeNote(unit, unit.nextNote++, number, month, note, 1, invoice, LineMode::Issued, acceptance,
                      shortlyAfter(again));
            writeNote(unit, unit.nextNote++, number, month, note, 0, invoice, LineMode::Received, acceptance,
                      std::nullopt);
            return;
        }
        switch (state) {
        case State::Open:
            writeNote(unit, number, number, month, note, 0, invoice, LineMode::Delivered, 0, std::nullopt);
            break;
        case State::Confirmed:
            writeNote(unit, number, number, month, note, 0, invoice, LineMode::Delivered, 0, confirmed);
            break;
        case State::Corrected: {
            // The superseded note and the correction lose the invoice; the
            // open replacement keeps it.
            const Stamp again = restamp(confirmed);
            writeNote(unit, number, number, month, note, -1, std::nullopt, LineMode::Delivered, 0, again);
            writeNote(unit, unit.nextNote++, number, month, note, 1, std::nullopt, LineMode::Negated, 0,
                      shortlyAfter(again));
            writeNote(unit, unit.nextNote++, number, month, note, 0, invoice, LineMode::Delivered, 0, std::nullopt);
            break;
        }
        }
    }

    // Lines of distinct assortments, each a share of a truck; taken from the
    // place's stock when there is one.
    void addLines(Note& note, std::vector<int> offered, Place* from)
    {
        // Asks for 2 to maxLines lines but stops when the offered assortments run out. Each
        // assortment is removed once used, so the lines are distinct.
        const int count = int(rnd_.between(2, p_.maxLines));
        for (int i = 0; i < count && !offered.empty(); ++i) {
            const auto it = offered.begin() + rnd_.between(0, qint64(offered.size()) - 1);
            const int kod = *it;
            offered.erase(it);
            const Cents wanted = rnd_.between(300, 4000);
            // Taken from the place's stock and capped by what lies there; without a place, the
            // wanted amount is used as is.
            const Cents amount = from ? take(*from, kod, wanted) : wanted;
            // received starts equal to amount and changes only for an acceptance.
            note.lines.push_back({kod, amount, amount});
        }
    }

    static std::vector<int> assortmentsOf(int drevina)
    {
        std::vector<int> kods;
        for (const Weighted& a : speciesByCode(drevina).assortments)
            kods.push_back(a.value);
        return kods;
    }

    // Haulage from a roadside yard (or the expedition warehouse) to a
    // customer, or from a yard into the plant's expedition warehouse.
    bool fillHaulage(Unit& unit, Note& note)
    {
        // A section hauls from a roadside yard with stock; an expedition unit hauls from its
        // warehouse.
        const int at = unit.isExpedition() ? 0 : placeWithStock(unit, {kTypOM}, 1);
        if (at < 0 || unit.places[size_t(at)].stock.empty())
            return false;
        Place& place = unit.places[size_t(at)];
        note.kind = kOdvoz;
        note.vykon = rnd_.chance(0.7) ? kOdvozVlastnimi : kOdvozCizimi;
        note.supplier = unit.isExpedition() ? unit.expedition : place.id;
        // One section haul in five goes to the plant's expedition warehouse; the rest go to a
        // random customer.
        if (!unit.isExpedition() && rnd_.chance(0.2)) {
            const Unit& es = units_[size_t(unit.plantExpedition)];
            note.odberatelZavod = es.zavod;
            note.odberatelStredisko = es.stredisko;
            note.odberatelSklad = es.expedition;
        } else {
            note.odberatelSklad = rnd_.pick(customers_);
        }
        addLines(note, assortmentsAt(place, 1), &place);
        return true;
    }

    // A sale of wood lying at a place, or of standing timber of a stand.
    bool fillSale(Unit& unit, Note& note)
    {
        // A section sells standing timber three times in ten; otherwise it sells wood lying at a
        // yard or stand.
        const bool standing = !unit.isExpedition() && rnd_.chance(0.3);
        const int at = unit.isExpedition() ? 0 : standing ? -1 : placeWithStock(unit, {kTypOM, kTypP}, 1);
        note.kind = kProdej;
        note.vykon = kRealizace;
        note.odberatelSklad = rnd_.pick(customers_);
        // When the place has wood, the lines are taken from its stock.
        if (at >= 0 && !unit.places[size_t(at)].stock.empty()) {
            Place& place = unit.places[size_t(at)];
            note.supplier = unit.isExpedition() ? unit.expedition : place.id;
            addLines(note, assortmentsAt(place, 1), &place);
            return true;
        }
        // A warehouse has no stands to sell from.
        if (unit.isExpedition())
            return false;
        // Standing timber is sold from the standing-timber localities, or from stands when the
        // section has none. The lines come from the assortments of one of that stand's species,
        // and the stock is not touched.
        std::vector<int> stands = unit.placesOfType(kTypNaPni);
        if (stands.empty())
            stands = unit.placesOfType(kTypP);
        const Place& place = unit.places[size_t(rnd_.pick(stands))];
        note.supplier = place.id;
        addLines(note, assortmentsOf(rnd_.weighted(stands_[size_t(place.stand)].species)), nullptr);
        return true;
    }

    void fillPurchase(Note& note)
    {
        // A purchase has an external locality instead of a supplying one, no recipient, and lines
        // from the assortments of a random species.
        note.kind = kNakup;
        note.vykon = kRealizaceOdCizich;
        note.supplier.reset();
        note.externalLocality = rnd_.pick(externalLocalities_);
        note.odberatelSklad = 0;
        addLines(note, assortmentsOf(rnd_.pick(species()).nkod), nullptr);
    }

    // Confirmed notes to a customer are invoiced together per customer and
    // month, for most of the pairs.
    std::optional<int> invoiceFor(const Note& note, int month, int number, const QDate& delivered)
    {
        // Purchases and hauls to expedition warehouses are not invoiced.
        if (note.kind == kNakup || note.odberatelSklad >= kExpeditionWarehouseBase)
            return std::nullopt;
        const auto key = std::make_pair(note.odberatelSklad, month);
        auto it = invoiceOfPair_.find(key);
        if (it == invoiceOfPair_.end()) {
            // The first note for each customer and month decides, once, whether the pair is
            // invoiced. The result, an index or -1, is kept for the pair's later notes.
            const bool invoiced = rnd_.chance(month == kMonths ? kInvoicedShare / 2 : kInvoicedShare);
            it = invoiceOfPair_.emplace(key, invoiced ? int(invoices_.size()) : -1).first;
            if (invoiced)
                invoices_.push_back({int(invoices_.size()) + 1, note.odberatelSklad, month, number, delivered});
        }
        if (it->second < 0)
            return std::nullopt;
        Invoice& invoice = invoices_[size_t(it->second)];
        // The invoice's delivery date moves forward to the latest confirmed note.
        invoice.lastDelivery = std::max(invoice.lastDelivery, delivered);
        return invoice.id;
    }

    // How a note's lines are written: as delivered; negated for a correction; negated with the
    // issue movement for an acceptance; or as measured with the receipt movement.
    enum class LineMode { Delivered, Negated, Issued, Received };

    void writeNote(const Unit& unit, int number, int davka, int month, const Note& note, int oprava,
                   const std::optional<int>& invoice, LineMode mode, int acceptance, const std::optional<Stamp>& stamp)
    {
        insertRow(dodaciList_, {kPodnik, unit.zavod, unit.stredisko, unit.usek, number, davka, orNull(note.supplier),
                                note.odberatelZavod, note.odberatelStredisko, note.odberatelUsek, note.odberatelSklad,
                                orNull(note.externalLocality), year_, month, note.kind, note.vykon, note.podvykon,
                                note.dph ? 1 : 0, orNull(invoice), oprava,
                                stamp ? QVariant(stamp->user) : QVariant(),
                                stamp ? QVariant(stamp->computer) : QVariant(),
                                stamp ? QVariant(stampText(stamp->when)) : QVariant()});
        int id = 0;
        for (const Line& line : note.lines) {
            Cents amount = line.amount;
            std::optional<int> pohyb;
            switch (mode) {
            case LineMode::Delivered:
                break;
            case LineMode::Negated:
                amount = -amount;
                break;
            case LineMode::Issued:
                amount = -amount;
                pohyb = kVydejDoPrejimky;
                break;
            case LineMode::Received:
                amount = line.received;
                pohyb = kPrijemZPrejimky;
                break;
            }
            // Price from the start price list; a price of 0 writes NULL.
            const int cena = priceRow(line.sortiment).cena;
            // Every note keeps the prm of the delivered line.
            insertRow(dodavka_, {kPodnik, unit.zavod, unit.stredisko, unit.usek, number, ++id,
                                 acceptance > 0 ? QVariant(acceptance) : QVariant(), orNull(pohyb), note.vlhkost,
                                 line.sortiment, m3(amount), orNull(prmOf(line.sortiment, line.amount)),
                                 cena > 0 ? QVariant(double(cena)) : QVariant()});
        }
    }

    void writeInvoices()
    {
        Statement st = db_.prepare(insertSql("Faktura", "ID_Podnik, ID_Faktura, ID_Doklad, Cislo, Rok, Mesic, Odberatel, "
                                                        "Splatnost, Vystaveno, ZdanitelnePlneni, Dodano, Objednavka, "
                                                        "ObjDatum, Vystavil", 14));
        for (const Invoice& f : invoices_) {
            const QDate first(year_, f.month, 1);
            // Issued on the last day of the month, and due 14 or 30 days later.
            const QDate issued(year_, f.month, first.daysInMonth());
            // Cislo is the year times 10000 plus the invoice id. The order is dated the first of
            // the month.
            insertRow(st, {kPodnik, f.id, f.firstNote, year_ * 10000 + f.id, year_, f.month, f.customer,
                           issued.addDays(rnd_.chance(0.5) ? 14 : 30), issued, issued, f.lastDelivery,
                           QStringLiteral("OBJ/%1/%2").arg(year_).arg(f.id, 4, 10, QLatin1Char('0')), first,
                           QStringLiteral("Ing. Marie Horáková")});
        }
    }

    // Below 1.00 m3, a warehouse counts as having nothing to record.
    static constexpr Cents kMinWarehouseStock = 100;

    Database& db_;
    const Profile& p_;
    int year_;
    Random rnd_;
    const Progress& progress_;

    // All units in plant order: the plant's sections, then its expedition unit.
    std::vector<Unit> units_;
    // Stands in id order; Place::stand indexes into it.
    std::vector<Stand> stands_;
    // Customer IČOs, which are also their Sklady ids.
    std::vector<qint64> customers_;
    std::vector<int> externalLocalities_;
    // IČOs already given out.
    std::set<qint64> icos_;
    // Invoices in id order; each id is its index plus 1.
    std::vector<Invoice> invoices_;
    // For each (customer, month), the index of its invoice, or -1 when the pair is not invoiced.
    std::map<std::pair<qint64, int>, int> invoiceOfPair_;
    // These flags are set once the first forced case has happened.
    bool productionCorrected_ = false;
    bool noteCorrected_ = false;
    bool noteAccepted_ = false;
    // Last acceptance number used.
    int acceptances_ = 0;

    // Prepared by prepareDocumentStatements before any document is made.
    Statement vyrobniList_, vykon_, dodaciList_, dodavka_;
};

// Throws AppError naming the first guarded table that has any row, or when Podnik holds a
// different enterprise.
void refuseFilledDatabase(Database& db)
{
    for (const char* table : guardedTables())
        if (db.scalar(QStringLiteral("select exists (select 1 from %1)").arg(QLatin1String(table))).toInt() != 0)
            throw AppError(QStringLiteral("Demonstrační podnik lze vytvořit jen v prázdné databázi; "
                                          "tabulka %1 už obsahuje data.")
                               .arg(QLatin1String(table)));
    if (db.scalar(QStringLiteral("select exists (select 1 from Podnik where ID_podnik<>?)"), {kPodnik}).toInt() != 0)
        throw AppError(QStringLiteral("Demonstrační podnik lze vytvořit jen v prázdné databázi; "
                                      "tabulka Podnik už obsahuje jiný podnik."));
}

// Depends only on size and year, so a repeated run yields the same data.
quint64 seedOf(DemoSize size, int year)
{
    return 0x6B6D656E616BULL ^ (quint64(year) << 20) ^ ((quint64(size) + 1) * 0x9E3779B97F4A7C15ULL);
}

} // namespace

// Case-insensitive; an unknown name gives no size.
std::optional<DemoSize> demoSizeFromName(const QString& name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("small"))
        return DemoSize::Small;
    if (n == QLatin1String("year"))
        return DemoSize::Year;
    if (n == QLatin1String("large"))
        return DemoSize::Large;
    if (n == QLatin1String("xlarge"))
        return DemoSize::XLarge;
    return std::nullopt;
}

void generateDemo(Database& stock, DemoSize size, int year, const Progress& progress)
{
    // The year is checked first, so nothing is written for a year out of range.
    if (year < kFirstYear || year > kLastYear)
        throw AppError(QStringLiteral("Rok demonstračních dat musí být mezi %1 a %2.").arg(kFirstYear).arg(kLastYear));
    // Everything, the emptiness check included, happens in one transaction. The commit is reached
    // only if generation returns without throwing.
    Transaction transaction(stock);
    refuseFilledDatabase(stock);
    Generator(stock, profileOf(size), year, seedOf(size, year), progress).run();
    transaction.commit();
}

} // namespace kmenak
