#include "eudr/tracing.h"

#include "base/error.h"
#include "domain/codes.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <set>
#include <tuple>
#include <unordered_map>

namespace kmenak {

namespace {

// Amounts below this are rounding left over by corrections that cancel.
constexpr double kNothing = 0.005;

constexpr int code(MovementKind k) { return int(k); }

struct Unit {
    qint64 podnik = 0, zavod = 0, stredisko = 0, usek = 0;
};

QString unitText(const Unit& u) { return QStringLiteral("%1/%2/%3").arg(u.zavod).arg(u.stredisko).arg(u.usek); }

QString m3Text(double m3) { return QString::number(m3, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// An amount of one assortment moved in a month (yyyymm).
struct Movement {
    int month = 0;
    double m3 = 0;
    qint64 other = 0; // the locality the wood was skidded from
};

double upTo(const std::vector<Movement>& moves, int limit)
{
    double sum = 0;
    for (const Movement& m : moves)
        if (m.month <= limit)
            sum += m.m3;
    return sum;
}

struct Felling {
    qint64 doklad = 0;
    qint64 stand = 0; // the record's own stand, 0: the locality's
    int drevina = 0;
    int month = 0;
    double m3 = 0;
};

// A haulage note into a warehouse: the unit and place it left.
struct Haul {
    Unit unit;
    qint64 supplier = 0; // kNoSupplier when the note has none
    int month = 0;
    double m3 = 0;
};

// What a place gained and lost of one assortment in the year. Superseded
// documents and their corrections are all here: their amounts cancel.
struct Flows {
    std::vector<Felling> fellings;
    std::vector<Movement> skidded;     // into the place, `other` the source locality
    std::vector<Haul> hauled;          // into a warehouse
    std::vector<Movement> manipulated; // received from manipulation at the place
    std::vector<Movement> issued;      // issued to manipulation at the place
    std::vector<Movement> left;        // everything that left the place

    double inflow(int limit) const
    {
        double sum = upTo(skidded, limit) + upTo(manipulated, limit);
        for (const Felling& f : fellings)
            if (f.month <= limit)
                sum += f.m3;
        for (const Haul& h : hauled)
            if (h.month <= limit)
                sum += h.m3;
        return sum;
    }
};

constexpr qint64 kNoSupplier = std::numeric_limits<qint64>::min();

// A place of one year: a locality of a section, or a warehouse (section
// 0 0 0, `id` the warehouse).
using PlaceKey = std::tuple<int, bool, qint64, qint64, qint64, qint64>; // year, warehouse, Z, S, U, id
using PlaceFlows = std::map<qint64, Flows>;                              // assortment → flows

// The months (yyyymm) in which the wood being traced left a place: a note's
// own month, or the months of the skidding, haulage or manipulation that
// carried it on. Only what came before `to` can have fed it.
struct Window {
    int from = 0;
    int to = 0;
    int year() const { return to / 100; }
    auto operator<=>(const Window&) const = default;
};

// A document's month; one without a valid month only by its year.
Window noteWindow(qint64 year, qint64 month)
{
    const int y = int(year) * 100;
    return month >= 1 && month <= 12 ? Window{y + int(month), y + int(month)} : Window{y, y + 12};
}

// The months of the movements of one source, and their net amount.
struct Feed {
    double m3 = 0;
    Window months{std::numeric_limits<int>::max(), 0};
    void add(int month, double amount)
    {
        m3 += amount;
        // A document without a valid month may be from any month of its year.
        const Window when = noteWindow(month / 100, month % 100);
        months.from = std::min(months.from, when.from);
        months.to = std::max(months.to, when.to);
    }
};

class Tracer {
public:
    Tracer(Database& db, Traced& out) : db_(db), out_(out) {}

    // The assortments a note took from its supplier place, each traced
    // back through the movements of the note's year up to its month.
    void fromSupplier(const Unit& unit, const QVariant& supplier, int kind, const QVariant& external,
                      const Window& note, const std::map<qint64, double>& assortments)
    {
        if (kind == code(MovementKind::PurchaseAtExternal)) {
            out_.untraceable.append(QStringLiteral("nákup od cizího dodavatele (externí lokalita %1)")
                                        .arg(external.isNull() ? QStringLiteral("neuvedena") : external.toString()));
            return;
        }
        if (supplier.isNull() || supplier.toLongLong() == 0) {
            out_.untraceable.append(QStringLiteral("dodací list úseku %1 bez dodavatele").arg(unitText(unit)));
            return;
        }
        // A note of a centre's warehouse unit (section 0) issues from its
        // expedition warehouse; otherwise from a locality of the section.
        for (const auto& [sortiment, m3] : assortments) {
            if (unit.usek == 0)
                warehouse(unit.podnik, supplier.toLongLong(), sortiment, note, {});
            else
                locality(unit, supplier.toLongLong(), sortiment, note, {});
        }
    }

private:
    // Refuses wood of the assortment that left the place beyond what the
    // year brought there by the end of the window: the rest is the opening
    // stock or a purchase, whose harvest the ledger does not know. The rule
    // is by quantity: the opening state keeps rows of 0 m3 for every place.
    // Once as much as the opening stock has left beyond the year's inflow by
    // the end of a month before the window, the opening stock is gone, and
    // what leaves after it is this year's wood again.
    void covered(const QString& place, qint64 sortiment, const Flows& flows, const Window& w,
                 const QString& openingWhere, QVariantList openingKey)
    {
        const auto uncoveredBy = [&](int month) { return upTo(flows.left, month) - flows.inflow(month); };
        const double in = flows.inflow(w.to), left = upTo(flows.left, w.to);
        if (left - in <= kNothing)
            return;
        openingKey << w.year() << sortiment;
        const double opening =
            db_.scalar(QStringLiteral("select coalesce(sum(Mnozstvi), 0) from Stav0 where ") + openingWhere
                           + QStringLiteral(" and Rok=? and coalesce(Sortiment, 0)=?"),
                       openingKey)
                .toDouble();
        double gone = 0, peak = 0;
        for (int month = w.year() * 100; month <= w.to; ++month) {
            peak = std::max(peak, uncoveredBy(month));
            if (month < w.from)
                gone = std::max(gone, uncoveredBy(month));
        }
        if (opening > kNothing && peak <= opening + kNothing && gone >= opening - kNothing)
            return;
        // Reached again for other months, the place is named once.
        if (!refused_.insert({place, sortiment}).second)
            return;
        out_.untraceable.append(
            QStringLiteral("%1, sortiment %2: do %3/%4 odtud odešlo %5 m3, ale v roce %4 sem přibylo %6 m3; "
                           "zbytek (%7 m3) je z počátečního stavu nebo z nákupu a jeho těžbu kniha nezná")
                .arg(place)
                .arg(sortiment)
                .arg(w.to % 100)
                .arg(w.year())
                .arg(m3Text(left), m3Text(std::max(in, 0.0)), m3Text(left - std::max(in, 0.0))));
    }

    void locality(const Unit& unit, qint64 id, qint64 sortiment, const Window& w, QStringList via)
    {
        if (!visited_.insert({PlaceKey{w.year(), false, unit.zavod, unit.stredisko, unit.usek, id}, sortiment, w})
                 .second)
            return;
        Statement l = db_.prepare(QStringLiteral(
            "select Lokalita, IdEtaz, Nazev from Lokalita where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? "
            "and ID_Usek=? and ID_Lokalita=?"));
        l.bindAll({unit.podnik, unit.zavod, unit.stredisko, unit.usek, id});
        if (!l.step()) {
            out_.untraceable.append(
                QStringLiteral("lokalita %1 úseku %2 v evidenci není").arg(id).arg(unitText(unit)));
            return;
        }
        const qint64 type = l.int64(0);
        const QVariant idEtaz = l.value(1);
        const QString name = l.value(2).toString();
        via.prepend(QStringLiteral("lokalita %1/%2%3").arg(unitText(unit)).arg(id).arg(
            name.isEmpty() ? QString() : QStringLiteral(" ") + name));

        const PlaceFlows& place = flowsOf(unit, w.year(), false, id);
        static const Flows none;
        const auto found = place.find(sortiment);
        const Flows& flows = found == place.end() ? none : found->second;

        // Timber sold standing was never felled into the ledger: what the
        // year's fellings do not cover is the stand's own, harvested now.
        const bool standing = type == int(LocalityType::Standing) && !idEtaz.isNull();
        if (standing) {
            if (upTo(flows.left, w.to) > flows.inflow(w.to) + kNothing)
                plotOf(idEtaz.toLongLong(), via);
        } else {
            covered(via.front(), sortiment, flows, w,
                    QStringLiteral("ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=? "
                                   "and coalesce(ID_Sklad, 0)=0 and ID_Lokalita=?"),
                    {unit.podnik, unit.zavod, unit.stredisko, unit.usek, id});
        }

        // Fellings at the place by the end of the window, by stand, species
        // and document month, net of corrections. The record's own stand
        // wins; the locality's stand stands in for it.
        std::map<qint64, std::map<std::pair<int, int>, double>> byStand;
        std::map<qint64, double> undated;
        for (const Felling& f : flows.fellings) {
            if (f.month > w.to)
                continue;
            const QVariant stand = f.stand != 0 ? QVariant(f.stand) : idEtaz;
            byStand[stand.isNull() ? 0 : stand.toLongLong()][{f.drevina, f.month}] += f.m3;
            if (f.month % 100 < 1 || f.month % 100 > 12)
                undated[f.doklad] += f.m3;
        }
        // The harvest date is the document's month: a felling without one
        // cannot be declared.
        for (const auto& [doklad, m3] : undated)
            if (m3 > kNothing)
                out_.undated.append(QStringLiteral("výrobní doklad %1/%2 nemá vyplněný měsíc, těžba v něm (%3) "
                                                   "nemá datum; doplňte měsíc")
                                        .arg(unitText(unit))
                                        .arg(doklad)
                                        .arg(via.front()));
        for (const auto& [stand, rows] : byStand) {
            double felled = 0;
            for (const auto& [what, m3] : rows)
                felled += m3 > kNothing ? m3 : 0;
            if (felled <= kNothing)
                continue;
            if (stand == 0) { // felled where the plan has no stand: no plot to give
                out_.untraceable.append(QStringLiteral("%1: těžba bez porostu").arg(via.front()));
                continue;
            }
            TracedPlot* plot = plotOf(stand, via);
            if (!plot)
                continue;
            for (const auto& [what, m3] : rows) {
                const auto [drevina, month] = what;
                // Traced again for another note or assortment, a felling
                // counts once.
                if (m3 <= kNothing || !counted_.insert({w.year(), unit.zavod, unit.stredisko, unit.usek, id, sortiment,
                                                         stand, drevina, month})
                                          .second)
                    continue;
                plot->speciesM3[drevina] += m3;
                plot->fellingM3 += m3;
                plot->firstMonth = plot->firstMonth == 0 ? month : std::min(plot->firstMonth, month);
                plot->lastMonth = std::max(plot->lastMonth, month);
            }
        }

        // Skidding into the place: every source locality with a net amount,
        // traced for the months its wood left.
        std::map<qint64, Feed> sources;
        for (const Movement& m : flows.skidded)
            if (m.month <= w.to)
                sources[m.other].add(m.month, m.m3);
        for (const auto& [source, feed] : sources)
            if (feed.m3 > kNothing && source != id)
                locality(unit, source, sortiment, feed.months, via);
        manipulation(place, sortiment, flows, w, [&](qint64 issued, const Window& months) {
            locality(unit, id, issued, months, via.mid(1));
        });
    }

    void warehouse(qint64 podnik, qint64 sklad, qint64 sortiment, const Window& w, QStringList via)
    {
        if (!visited_.insert({PlaceKey{w.year(), true, 0, 0, 0, sklad}, sortiment, w}).second)
            return;
        via.prepend(QStringLiteral("expediční sklad %1").arg(sklad));
        const PlaceFlows& place = flowsOf(Unit{podnik, 0, 0, 0}, w.year(), true, sklad);
        static const Flows none;
        const auto found = place.find(sortiment);
        const Flows& flows = found == place.end() ? none : found->second;
        covered(via.front(), sortiment, flows, w, QStringLiteral("ID_Podnik=? and ID_Sklad=?"), {podnik, sklad});

        std::map<std::tuple<qint64, qint64, qint64, qint64>, Feed> sources;
        for (const Haul& h : flows.hauled)
            if (h.month <= w.to)
                sources[{h.unit.zavod, h.unit.stredisko, h.unit.usek, h.supplier}].add(h.month, h.m3);
        for (const auto& [from, feed] : sources) {
            if (feed.m3 <= kNothing)
                continue;
            const auto& [zavod, stredisko, usek, supplier] = from;
            const Unit unit{podnik, zavod, stredisko, usek};
            if (supplier == kNoSupplier)
                out_.untraceable.append(QStringLiteral("odvoz úseku %1 bez dodavatele").arg(unitText(unit)));
            else if (usek == 0)
                warehouse(podnik, supplier, sortiment, feed.months, via);
            else
                locality(unit, supplier, sortiment, feed.months, via);
        }
        manipulation(place, sortiment, flows, w, [&](qint64 issued, const Window& months) {
            warehouse(podnik, sklad, issued, months, via.mid(1));
        });
    }

    // An assortment received from manipulation at a place was made of the
    // assortments issued to manipulation there, up to the last receipt.
    template <class Trace>
    void manipulation(const PlaceFlows& place, qint64 sortiment, const Flows& flows, const Window& w, Trace trace)
    {
        Feed received;
        for (const Movement& m : flows.manipulated)
            if (m.month <= w.to)
                received.add(m.month, m.m3);
        if (received.m3 <= kNothing)
            return;
        for (const auto& [issued, other] : place) {
            Feed feed;
            for (const Movement& m : other.issued)
                if (m.month <= received.months.to)
                    feed.add(m.month, m.m3);
            if (issued != sortiment && feed.m3 > kNothing)
                trace(issued, feed.months);
        }
    }

    // The movements of a place in a year. A section's production records
    // are read once, and the year's notes once: a yard fed by many stands
    // asks for many places of the same section.
    const PlaceFlows& flowsOf(const Unit& unit, int year, bool isWarehouse, qint64 id)
    {
        readNotes(unit.podnik, year);
        if (isWarehouse)
            readWarehouseRecords(unit.podnik, year, id);
        else
            readSection(unit, year);
        return places_[PlaceKey{year, isWarehouse, isWarehouse ? 0 : unit.zavod, isWarehouse ? 0 : unit.stredisko,
                                isWarehouse ? 0 : unit.usek, id}];
    }

    void readSection(const Unit& unit, int year)
    {
        if (!sectionsRead_.insert({year, unit.zavod, unit.stredisko, unit.usek}).second)
            return;
        // The year's documents first; the records are then read in one pass
        // without a join or a sort, which is what the time goes to.
        std::unordered_map<qint64, int> months;
        Statement docs = db_.prepare(QStringLiteral(
            "select ID_Doklad, Rok * 100 + Mesic from VyrobniList where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? "
            "and ID_Usek=? and Rok=?"));
        docs.bindAll({unit.podnik, unit.zavod, unit.stredisko, unit.usek, year});
        while (docs.step())
            months.emplace(docs.int64(0), int(docs.int64(1)));
        Statement st = db_.prepare(QStringLiteral(
            "select DruhPohybu, ID_Doklad, ID_Lokalita, ID_Lokalita_Cil, ID_Etaz, Drevina, Mnozstvi, Sortiment, "
            "IdSklad from Vykon where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=? "
            "order by ID_Doklad, Zaznam"));
        st.bindAll({unit.podnik, unit.zavod, unit.stredisko, unit.usek});
        while (st.step()) {
            const auto month = months.find(st.int64(1));
            // A warehouse's records are read with the warehouse.
            if (month == months.end() || st.isNull(2) || (!st.isNull(8) && st.int64(8) != 0))
                continue;
            const auto place = [&](qint64 locality) -> Flows& {
                return places_[PlaceKey{year, false, unit.zavod, unit.stredisko, unit.usek, locality}]
                              [st.isNull(7) ? 0 : st.int64(7)];
            };
            addRecord(st, month->second, place(st.int64(2)),
                      st.isNull(3) ? nullptr : &place(st.int64(3)));
        }
    }

    void readWarehouseRecords(qint64 podnik, int year, qint64 sklad)
    {
        if (!warehousesRead_.insert({year, sklad}).second)
            return;
        Statement st = db_.prepare(QStringLiteral(
            "select v.DruhPohybu, v.ID_Doklad, v.ID_Lokalita, v.ID_Lokalita_Cil, v.ID_Etaz, v.Drevina, v.Mnozstvi, "
            "v.Sortiment, l.Rok * 100 + l.Mesic from VyrobniList l join Vykon v on v.ID_Podnik=l.ID_Podnik "
            "and v.ID_Zavod=l.ID_Zavod and v.ID_Stredisko=l.ID_Stredisko and v.ID_Usek=l.ID_Usek "
            "and v.ID_Doklad=l.ID_Doklad where l.ID_Podnik=? and l.Rok=? and v.IdSklad=? "
            "order by l.ID_Zavod, l.ID_Stredisko, l.ID_Usek, l.ID_Doklad, v.Zaznam"));
        st.bindAll({podnik, year, sklad});
        while (st.step())
            addRecord(st, int(st.int64(8)), places_[PlaceKey{year, true, 0, 0, 0, sklad}][st.isNull(7) ? 0 : st.int64(7)],
                      nullptr);
    }

    // A production record (columns: kind, document, locality, target,
    // stand, species, m3) at its place; skidding also into its target.
    static void addRecord(const Statement& st, int month, Flows& at, Flows* target)
    {
        const double m3 = st.real(6);
        switch (MovementKind(st.int64(0))) {
        case MovementKind::Felling:
            at.fellings.push_back({st.int64(1), st.isNull(4) ? 0 : st.int64(4), int(st.int64(5)), month, m3});
            break;
        case MovementKind::Skidding:
            at.left.push_back({month, m3});
            if (target)
                target->skidded.push_back({month, m3, st.int64(2)});
            break;
        case MovementKind::IssueToManipulation:
            at.issued.push_back({month, m3});
            at.left.push_back({month, m3});
            break;
        case MovementKind::ReceiptFromManipulation:
            at.manipulated.push_back({month, m3});
            break;
        case MovementKind::OwnConsumption:
        case MovementKind::Theft:
            at.left.push_back({month, m3});
            break;
        default:
            break;
        }
    }

    // The enterprise's notes of the year: what left each supplier place
    // and the haulage into the warehouses.
    void readNotes(qint64 podnik, int year)
    {
        if (!notesRead_.insert(year).second)
            return;
        Statement h = db_.prepare(QStringLiteral(
            "select dl.ID_Zavod, dl.ID_Stredisko, dl.ID_Usek, dl.Dodavatel_ID_Sklad, dl.DruhPohybu, "
            "dl.Odberatel_ID_Sklad, dl.Rok * 100 + dl.Mesic, d.Sortiment, sum(d.Mnozstvi) from DodaciList dl "
            "join Dodavka d on d.ID_Podnik=dl.ID_Podnik and d.ID_Zavod=dl.ID_Zavod "
            "and d.ID_Stredisko=dl.ID_Stredisko and d.ID_Usek=dl.ID_Usek and d.ID_Doklad=dl.ID_Doklad "
            "where dl.ID_Podnik=? and dl.Rok=? group by 1, 2, 3, 4, 5, 6, 7, 8 "
            "order by 1, 2, 3, 4 nulls first, 5 nulls first, 6 nulls first, 7 nulls first, 8 nulls first"));
        h.bindAll({podnik, year});
        while (h.step()) {
            const Unit unit{podnik, h.int64(0), h.int64(1), h.int64(2)};
            const bool hasSupplier = !h.isNull(3) && h.int64(3) != 0;
            const int kind = int(h.int64(4));
            const int month = int(h.int64(6));
            const qint64 sortiment = h.isNull(7) ? 0 : h.int64(7);
            const double m3 = h.real(8);
            if (hasSupplier && kind != code(MovementKind::PurchaseAtExternal)) {
                const bool fromWarehouse = unit.usek == 0;
                places_[PlaceKey{year, fromWarehouse, fromWarehouse ? 0 : unit.zavod,
                                 fromWarehouse ? 0 : unit.stredisko, fromWarehouse ? 0 : unit.usek, h.int64(3)}]
                       [sortiment]
                           .left.push_back({month, m3});
            }
            if (kind == code(MovementKind::Haulage) && !h.isNull(5) && h.int64(5) >= kExpeditionWarehouseBase)
                places_[PlaceKey{year, true, 0, 0, 0, h.int64(5)}][sortiment].hauled.push_back(
                    {unit, hasSupplier ? h.int64(3) : kNoSupplier, month, m3});
        }
    }

    // The plot of a stand storey (LhpEtaz), merged by stand group; null when
    // the plan does not know the storey (reported as untraceable).
    TracedPlot* plotOf(qint64 idEtaz, const QStringList& via)
    {
        Statement e = db_.prepare(QStringLiteral(
            "select LHC_KOD, LHC_NAZ, ODD, coalesce(DIL, ''), coalesce(POR, ''), coalesce(PSK, '') from LhpEtaz "
            "where IdEtaz=?"));
        e.bindAll({idEtaz});
        if (!e.step()) {
            out_.untraceable.append(QStringLiteral("%1: etáž %2 není v plánu").arg(via.front()).arg(idEtaz));
            return nullptr;
        }
        PlotKey key{e.int64(0), e.int64(2), e.value(3).toString(), e.value(4).toString(), e.value(5).toString()};
        auto it = std::find_if(out_.plots.begin(), out_.plots.end(), [&](const TracedPlot& p) { return p.key == key; });
        if (it == out_.plots.end()) {
            TracedPlot p;
            p.key = key;
            p.unitName = e.value(1).toString();
            p.standText = key.psk.isEmpty() ? QString::number(key.odd) + key.dil + key.por : key.psk;
            p.via = via;
            out_.plots.push_back(p);
            return &out_.plots.back();
        }
        for (const QString& place : via)
            if (!it->via.contains(place))
                it->via.append(place);
        return &*it;
    }

    Database& db_;
    Traced& out_;
    std::set<std::tuple<PlaceKey, qint64, Window>> visited_; // place, assortment, months
    std::set<std::pair<QString, qint64>> refused_; // place, assortment
    std::map<PlaceKey, PlaceFlows> places_;
    std::set<std::tuple<int, qint64, qint64, qint64>> sectionsRead_;
    std::set<std::pair<int, qint64>> warehousesRead_;
    std::set<int> notesRead_;
    // Fellings already added to a plot: year, locality, assortment, stand,
    // species, month.
    std::set<std::tuple<int, qint64, qint64, qint64, qint64, qint64, qint64, int, int>> counted_;
};

const QString kOneNote = QStringLiteral(
    "dl.ID_Podnik=? and dl.ID_Zavod=? and dl.ID_Stredisko=? and dl.ID_Usek=? and dl.ID_Doklad=?");

// The net m3 by assortment of the notes chosen by `where`.
std::map<qint64, double> assortmentsOf(Database& db, const QString& where, const QVariantList& params)
{
    std::map<qint64, double> m3;
    Statement st = db.prepare(QStringLiteral(
        "select d.Sortiment, sum(d.Mnozstvi) from DodaciList dl join Dodavka d on d.ID_Podnik=dl.ID_Podnik "
        "and d.ID_Zavod=dl.ID_Zavod and d.ID_Stredisko=dl.ID_Stredisko and d.ID_Usek=dl.ID_Usek "
        "and d.ID_Doklad=dl.ID_Doklad where ") + where + QStringLiteral(" group by 1 order by 1"));
    st.bindAll(params);
    while (st.step())
        if (st.real(1) > kNothing)
            m3[st.isNull(0) ? 0 : st.int64(0)] = st.real(1);
    return m3;
}

void sortPlots(Traced& out)
{
    std::sort(out.plots.begin(), out.plots.end(), [](const TracedPlot& a, const TracedPlot& b) {
        return std::tie(a.key.lhcKod, a.key.odd, a.key.dil, a.key.por, a.key.psk)
            < std::tie(b.key.lhcKod, b.key.odd, b.key.dil, b.key.por, b.key.psk);
    });
}

} // namespace

bool parseNoteKey(const QString& text, NoteKey& key)
{
    static const QRegularExpression form(QStringLiteral("^(\\d+)/(\\d+)/(\\d+)/(\\d+)$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    key = {m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong(),
           m.captured(4).toLongLong()};
    return true;
}

Traced traceNote(Database& stock, const NoteKey& note)
{
    Traced out;
    out.title = QStringLiteral("dodací list %1/%2/%3/%4").arg(note.zavod).arg(note.stredisko).arg(note.usek).arg(
        note.doklad);
    Statement st = stock.prepare(QStringLiteral(
        "select ID_Podnik, Dodavatel_ID_Sklad, DruhPohybu, ID_ExterniSklad, Rok, Mesic, coalesce(Oprava, 0) "
        "from DodaciList where ID_Zavod=? and ID_Stredisko=? and ID_Usek=? and ID_Doklad=?"));
    st.bindAll({note.zavod, note.stredisko, note.usek, note.doklad});
    if (!st.step())
        throw AppError(QStringLiteral("Dodací list %1/%2/%3/%4 neexistuje.")
                           .arg(note.zavod).arg(note.stredisko).arg(note.usek).arg(note.doklad));
    if (st.int64(6) != 0)
        throw AppError(QStringLiteral("Dodací list %1/%2/%3/%4 je %5; exportujte doklad, který platí.")
                           .arg(note.zavod).arg(note.stredisko).arg(note.usek).arg(note.doklad)
                           .arg(st.int64(6) < 0 ? QStringLiteral("nahrazen opravou") : QStringLiteral("opravný doklad")));
    out.podnik = st.int64(0);
    out.year = int(st.int64(4));
    out.saleMonth = out.year * 100 + int(st.int64(5));
    const Unit unit{out.podnik, note.zavod, note.stredisko, note.usek};
    const QVariant supplier = st.value(1), external = st.value(3);
    const int kind = int(st.int64(2));
    out.assortmentM3 = assortmentsOf(stock, kOneNote, {out.podnik, note.zavod, note.stredisko, note.usek, note.doklad});
    if (out.assortmentM3.empty())
        throw AppError(QStringLiteral("Dodací list %1/%2/%3/%4 nemá žádné dodané množství.")
                           .arg(note.zavod).arg(note.stredisko).arg(note.usek).arg(note.doklad));
    Tracer(stock, out).fromSupplier(unit, supplier, kind, external, noteWindow(st.int64(4), st.int64(5)),
                                    out.assortmentM3);
    sortPlots(out);
    return out;
}

Traced traceInvoice(Database& stock, qint64 idFaktura)
{
    Traced out;
    out.title = QStringLiteral("faktura %1").arg(idFaktura);
    const QVariant podnik =
        stock.scalar(QStringLiteral("select ID_Podnik from Faktura where ID_Faktura=? limit 1"), {idFaktura});
    if (podnik.isNull())
        throw AppError(QStringLiteral("Faktura %1 neexistuje.").arg(idFaktura));
    out.podnik = podnik.toLongLong();
    // Superseded notes and their corrections cancel in the amounts; their
    // supplier is the same place as the note that stands.
    Statement st = stock.prepare(QStringLiteral(
        "select ID_Zavod, ID_Stredisko, ID_Usek, Dodavatel_ID_Sklad, DruhPohybu, ID_ExterniSklad, Rok, Mesic, "
        "ID_Doklad from DodaciList where ID_Podnik=? and ID_Faktura=? and coalesce(Oprava, 0)=0 "
        "order by ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad"));
    st.bindAll({out.podnik, idFaktura});
    struct Row {
        Unit unit;
        QVariant supplier;
        int kind;
        QVariant external;
        Window months;
        std::map<qint64, double> assortments;
    };
    std::vector<Row> notes;
    while (st.step()) {
        // Each note by its own lines and month: an accepted note's lines
        // are what the acceptance received.
        notes.push_back({Unit{out.podnik, st.int64(0), st.int64(1), st.int64(2)}, st.value(3), int(st.int64(4)),
                         st.value(5), noteWindow(st.int64(6), st.int64(7)),
                         assortmentsOf(stock, kOneNote, {out.podnik, st.int64(0), st.int64(1), st.int64(2), st.int64(8)})});
        out.year = std::max(out.year, int(st.int64(6)));
        out.saleMonth = std::max(out.saleMonth, int(st.int64(6) * 100 + st.int64(7)));
    }
    out.assortmentM3 = assortmentsOf(stock, QStringLiteral("dl.ID_Podnik=? and dl.ID_Faktura=?"), {out.podnik, idFaktura});
    if (notes.empty() || out.assortmentM3.empty())
        throw AppError(QStringLiteral("Faktura %1 nemá žádný platný dodací list s dodaným množstvím.").arg(idFaktura));
    Tracer tracer(stock, out);
    for (const Row& n : notes)
        tracer.fromSupplier(n.unit, n.supplier, n.kind, n.external, n.months, n.assortments);
    sortPlots(out);
    out.untraceable.removeDuplicates();
    return out;
}

} // namespace kmenak
