#include "eudr/tracing.h"

#include "base/error.h"
#include "domain/codes.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <optional>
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

class Tracer {
public:
    Tracer(Database& db, Traced& out) : db_(db), out_(out) {}

    // The wood a note took from its supplier place.
    void fromSupplier(const Unit& unit, const QVariant& supplier, int kind, const QVariant& external)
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
        if (unit.usek == 0)
            warehouse(unit.podnik, supplier.toLongLong(), {});
        else
            locality(unit, supplier.toLongLong(), {});
    }

private:
    void locality(const Unit& unit, qint64 id, QStringList via)
    {
        if (!visited_.insert(std::make_tuple(unit.zavod, unit.stredisko, unit.usek, id)).second)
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

        bool fed = false;
        // Fellings at the place, by stand, species and document month, net
        // of corrections. The record's own stand wins; the locality's stand
        // stands in for it.
        const Records& records = recordsOf(unit);
        std::map<qint64, std::map<std::pair<int, int>, double>> byStand;
        if (auto it = records.fellings.find(id); it != records.fellings.end())
            for (const auto& [f, m3] : it->second) {
                const auto [ownStand, drevina, month] = f;
                const QVariant stand = ownStand != 0 ? QVariant(ownStand) : idEtaz;
                if (!stand.isNull())
                    byStand[stand.toLongLong()][{drevina, month}] += m3;
                else if (m3 > kNothing) // felled where the plan has no stand: no plot to give
                    out_.untraceable.append(QStringLiteral("%1: těžba bez porostu").arg(via.front()));
            }
        // The harvest date is the document's month: a felling without one
        // cannot be declared.
        if (auto it = records.undated.find(id); it != records.undated.end())
            for (const auto& [doklad, m3] : it->second)
                if (m3 > kNothing)
                    out_.undated.append(QStringLiteral("výrobní doklad %1/%2 nemá vyplněný měsíc, těžba v něm (%3) "
                                                       "nemá datum; doplňte měsíc")
                                            .arg(unitText(unit))
                                            .arg(doklad)
                                            .arg(via.front()));
        for (const auto& [stand, rows] : byStand) {
            bool any = false;
            for (const auto& [what, m3] : rows)
                any = any || m3 > kNothing;
            if (!any)
                continue;
            TracedPlot* plot = plotOf(stand, via);
            if (!plot)
                continue;
            fed = true;
            for (const auto& [what, m3] : rows) {
                if (m3 <= kNothing)
                    continue;
                const auto [drevina, month] = what;
                plot->speciesM3[drevina] += m3;
                plot->fellingM3 += m3;
                plot->firstMonth = plot->firstMonth == 0 ? month : std::min(plot->firstMonth, month);
                plot->lastMonth = std::max(plot->lastMonth, month);
            }
        }

        // Skidding into the place: every source locality with a net amount.
        std::vector<qint64> sources;
        if (auto it = records.skiddingInto.find(id); it != records.skiddingInto.end())
            for (const auto& [source, m3] : it->second)
                if (m3 > kNothing && source != id)
                    sources.push_back(source);
        for (qint64 source : sources) {
            const auto before = out_.plots.size() + out_.untraceable.size();
            locality(unit, source, via);
            fed = fed || out_.plots.size() + out_.untraceable.size() != before
                || visited_.count(std::make_tuple(unit.zavod, unit.stredisko, unit.usek, source));
        }

        // A stand sold standing or without a felling of this year is its own
        // plot.
        const bool stand = type == int(LocalityType::Stand) || type == int(LocalityType::Standing);
        if (!fed && stand && !idEtaz.isNull()) {
            if (TracedPlot* plot = plotOf(idEtaz.toLongLong(), via)) {
                Q_UNUSED(plot);
                fed = true;
            }
        }
        if (!fed)
            out_.untraceable.append(QStringLiteral("%1: v roce %2 na ni nebylo nic vytěženo ani přiblíženo")
                                        .arg(via.front())
                                        .arg(out_.year));
    }

    void warehouse(qint64 podnik, qint64 sklad, QStringList via)
    {
        if (!visited_.insert(std::make_tuple(0, 0, 0, sklad)).second)
            return;
        via.prepend(QStringLiteral("expediční sklad %1").arg(sklad));
        std::vector<std::pair<Unit, QVariant>> sources;
        for (const auto& [from, m3] : haulageInto(podnik)[sklad])
            if (m3 > kNothing) {
                const auto& [zavod, stredisko, usek, supplier] = from;
                sources.push_back({Unit{podnik, zavod, stredisko, usek},
                                   supplier == kNoSupplier ? QVariant() : QVariant(supplier)});
            }
        if (sources.empty()) {
            out_.untraceable.append(
                QStringLiteral("%1: v roce %2 do něj nebylo nic odvezeno").arg(via.front()).arg(out_.year));
            return;
        }
        for (const auto& [unit, supplier] : sources) {
            if (supplier.isNull())
                out_.untraceable.append(QStringLiteral("odvoz úseku %1 bez dodavatele").arg(unitText(unit)));
            else if (unit.usek == 0)
                warehouse(podnik, supplier.toLongLong(), via);
            else
                locality(unit, supplier.toLongLong(), via);
        }
    }

    // A felling's stand (0: the locality's), species and month (yyyymm).
    using Felling = std::tuple<qint64, int, int>;
    struct Records {
        std::map<qint64, std::map<Felling, double>> fellings;         // by locality
        std::map<qint64, std::map<qint64, double>> skiddingInto;      // target → source → m3
        std::map<qint64, std::map<qint64, double>> undated; // locality → document without a month → felled m3
    };
    static constexpr qint64 kNoSupplier = std::numeric_limits<qint64>::min();
    using HaulageSource = std::tuple<qint64, qint64, qint64, qint64>; // Z, S, U, supplier

    // The section's fellings and skidding of the year, read once: a yard fed
    // by many stands asks for many places of the same section.
    const Records& recordsOf(const Unit& unit)
    {
        const auto key = std::make_tuple(unit.zavod, unit.stredisko, unit.usek);
        if (auto it = records_.find(key); it != records_.end())
            return it->second;
        Records& r = records_[key];
        // The year's documents first; the records are then read in one pass
        // without a join or a sort, which is what the time goes to.
        std::unordered_map<qint64, int> months;
        Statement docs = db_.prepare(QStringLiteral(
            "select ID_Doklad, Rok * 100 + Mesic from VyrobniList where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? "
            "and ID_Usek=? and Rok=?"));
        docs.bindAll({unit.podnik, unit.zavod, unit.stredisko, unit.usek, out_.year});
        while (docs.step())
            months.emplace(docs.int64(0), int(docs.int64(1)));
        Statement st = db_.prepare(QStringLiteral(
            "select DruhPohybu, ID_Doklad, ID_Lokalita, ID_Lokalita_Cil, ID_Etaz, Drevina, Mnozstvi from Vykon "
            "where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=? and DruhPohybu in (?, ?)"));
        st.bindAll({unit.podnik, unit.zavod, unit.stredisko, unit.usek, code(MovementKind::Felling),
                    code(MovementKind::Skidding)});
        while (st.step()) {
            const auto month = months.find(st.int64(1));
            if (month == months.end() || st.isNull(2))
                continue;
            if (st.int64(0) == code(MovementKind::Felling)) {
                r.fellings[st.int64(2)][{st.int64(4), int(st.int64(5)), month->second}] += st.real(6);
                if (month->second % 100 < 1 || month->second % 100 > 12)
                    r.undated[st.int64(2)][st.int64(1)] += st.real(6);
            }
            else if (!st.isNull(3))
                r.skiddingInto[st.int64(3)][st.int64(2)] += st.real(6);
        }
        return r;
    }

    // The year's haulage into the enterprise's warehouses, read once.
    std::map<qint64, std::map<HaulageSource, double>>& haulageInto(qint64 podnik)
    {
        if (!haulage_) {
            haulage_.emplace();
            // The cross join keeps SQLite from starting at every line of
            // Dodavka: the notes narrow the search first.
            Statement h = db_.prepare(QStringLiteral(
                "select dl.Odberatel_ID_Sklad, dl.ID_Zavod, dl.ID_Stredisko, dl.ID_Usek, dl.Dodavatel_ID_Sklad, "
                "sum(d.Mnozstvi) from DodaciList dl cross join Dodavka d on d.ID_Podnik=dl.ID_Podnik "
                "and d.ID_Zavod=dl.ID_Zavod and d.ID_Stredisko=dl.ID_Stredisko and d.ID_Usek=dl.ID_Usek "
                "and d.ID_Doklad=dl.ID_Doklad where dl.ID_Podnik=? and dl.Odberatel_ID_Sklad>=? "
                "and dl.DruhPohybu=? and dl.Rok=? group by 1, 2, 3, 4, 5"));
            h.bindAll({podnik, kExpeditionWarehouseBase, code(MovementKind::Haulage), out_.year});
            while (h.step())
                (*haulage_)[h.int64(0)][{h.int64(1), h.int64(2), h.int64(3), h.isNull(4) ? kNoSupplier : h.int64(4)}] +=
                    h.real(5);
        }
        return *haulage_;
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
    std::set<std::tuple<qint64, qint64, qint64, qint64>> visited_;
    std::map<std::tuple<qint64, qint64, qint64>, Records> records_;
    std::optional<std::map<qint64, std::map<HaulageSource, double>>> haulage_;
};

void addAssortments(Database& db, Traced& out, const QString& where, const QVariantList& params)
{
    Statement st = db.prepare(QStringLiteral(
        "select d.Sortiment, sum(d.Mnozstvi) from DodaciList dl cross join Dodavka d on d.ID_Podnik=dl.ID_Podnik "
        "and d.ID_Zavod=dl.ID_Zavod and d.ID_Stredisko=dl.ID_Stredisko and d.ID_Usek=dl.ID_Usek "
        "and d.ID_Doklad=dl.ID_Doklad where ") + where + QStringLiteral(" group by 1 order by 1"));
    st.bindAll(params);
    while (st.step())
        if (st.real(1) > kNothing)
            out.assortmentM3[st.isNull(0) ? 0 : st.int64(0)] = st.real(1);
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
    addAssortments(stock, out,
                   QStringLiteral("dl.ID_Podnik=? and dl.ID_Zavod=? and dl.ID_Stredisko=? and dl.ID_Usek=? "
                                  "and dl.ID_Doklad=?"),
                   {out.podnik, note.zavod, note.stredisko, note.usek, note.doklad});
    if (out.assortmentM3.empty())
        throw AppError(QStringLiteral("Dodací list %1/%2/%3/%4 nemá žádné dodané množství.")
                           .arg(note.zavod).arg(note.stredisko).arg(note.usek).arg(note.doklad));
    Tracer(stock, out).fromSupplier(unit, supplier, kind, external);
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
        "select ID_Zavod, ID_Stredisko, ID_Usek, Dodavatel_ID_Sklad, DruhPohybu, ID_ExterniSklad, Rok, Mesic "
        "from DodaciList where ID_Podnik=? and ID_Faktura=? and coalesce(Oprava, 0)=0 "
        "order by ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad"));
    st.bindAll({out.podnik, idFaktura});
    struct Row {
        Unit unit;
        QVariant supplier;
        int kind;
        QVariant external;
    };
    std::vector<Row> notes;
    while (st.step()) {
        notes.push_back({Unit{out.podnik, st.int64(0), st.int64(1), st.int64(2)}, st.value(3), int(st.int64(4)),
                         st.value(5)});
        out.year = std::max(out.year, int(st.int64(6)));
        out.saleMonth = std::max(out.saleMonth, int(st.int64(6) * 100 + st.int64(7)));
    }
    addAssortments(stock, out, QStringLiteral("dl.ID_Podnik=? and dl.ID_Faktura=?"), {out.podnik, idFaktura});
    if (notes.empty() || out.assortmentM3.empty())
        throw AppError(QStringLiteral("Faktura %1 nemá žádný platný dodací list s dodaným množstvím.").arg(idFaktura));
    Tracer tracer(stock, out);
    for (const Row& n : notes)
        tracer.fromSupplier(n.unit, n.supplier, n.kind, n.external);
    sortPlots(out);
    out.untraceable.removeDuplicates();
    return out;
}

} // namespace kmenak
