#pragma once

// What the full stock rebuild and the upkeep of a document write share: the
// rows of Stav as the rebuild makes them, the three keys a contribution
// merges by, and the passes over the sources.

#include "data/database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kmenak::stockrows {

// An empty cell. Sources count an empty key value as 0; rows keep empty the
// columns their contribution does not set, and those never match a key.
constexpr qint64 kEmpty = std::numeric_limits<qint64>::min();

template <std::size_t N>
struct Key {
    std::array<qint64, N> v;
    bool operator==(const Key&) const = default;
    bool hasEmpty() const
    {
        for (qint64 x : v)
            if (x == kEmpty)
                return true;
        return false;
    }
};

template <std::size_t N>
struct KeyHash {
    std::size_t operator()(const Key<N>& k) const
    {
        std::uint64_t h = 0x9e3779b97f4a7c15ULL;
        for (qint64 x : k.v) {
            h ^= std::uint64_t(x) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
            h *= 0xff51afd7ed558ccdULL;
        }
        return std::size_t(h ^ (h >> 33));
    }
};

struct StavRow {
    qint64 podnik = 0, zavod = 0, stredisko = 0, usek = 0;
    qint64 sklad = kEmpty, lokalita = kEmpty, lokalitaExt = kEmpty;
    qint64 rok = 0, sortiment = 0, vykon = 0, druh = 0;
    double mnozstvi = 0;
    qint64 potvrzeno = kEmpty;
};

// The three merge keys. A contribution merges into the first row of Stav,
// whatever made it, whose columns of the contribution's key are equal.
inline Key<10> placeKey(const StavRow& r)
{
    return {{r.podnik, r.zavod, r.stredisko, r.usek, r.sklad, r.lokalita, r.rok, r.vykon, r.druh, r.sortiment}};
}

inline Key<6> warehouseKey(const StavRow& r) { return {{r.podnik, r.sklad, r.rok, r.vykon, r.druh, r.sortiment}}; }

inline Key<9> externalKey(const StavRow& r)
{
    return {{r.podnik, r.zavod, r.stredisko, r.usek, r.lokalitaExt, r.rok, r.vykon, r.druh, r.sortiment}};
}

// Open addressing over row numbers: a key finds the first row whose
// projection equals it. Far smaller than a map holding copies of the keys.
template <std::size_t N, Key<N> (*Project)(const StavRow&)>
class RowIndex {
public:
    static constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

    std::uint32_t find(const Key<N>& key, const std::vector<StavRow>& rows) const
    {
        if (slots_.empty())
            return kNone;
        for (std::size_t i = KeyHash<N>()(key) & mask();; i = (i + 1) & mask()) {
            const std::uint32_t row = slots_[i];
            if (row == kNone || Project(rows[row]) == key)
                return row;
        }
    }

    // Adds a row unless its key is incomplete or already taken (the first
    // row keeps the key).
    void add(std::uint32_t row, const std::vector<StavRow>& rows)
    {
        const Key<N> key = Project(rows[row]);
        if (key.hasEmpty() || find(key, rows) != kNone)
            return;
        if ((count_ + 1) * 2 > slots_.size())
            grow(rows);
        place(row, key);
        ++count_;
    }

private:
    std::size_t mask() const { return slots_.size() - 1; }

    void place(std::uint32_t row, const Key<N>& key)
    {
        std::size_t i = KeyHash<N>()(key) & mask();
        while (slots_[i] != kNone)
            i = (i + 1) & mask();
        slots_[i] = row;
    }

    void grow(const std::vector<StavRow>& rows)
    {
        std::vector<std::uint32_t> old(std::max<std::size_t>(slots_.size() * 2, 1024), kNone);
        old.swap(slots_);
        for (const std::uint32_t row : old)
            if (row != kNone)
                place(row, Project(rows[row]));
    }

    std::vector<std::uint32_t> slots_;
    std::size_t count_ = 0;
};

// Where a production group stands among the groups read: its key in the
// order of the grouping, an empty value before any number. A place row that
// several groups reach keeps the confirmed flag of the first group in this
// order, in whatever order the engine hands the groups over. Contributions
// of the other sources carry no flag and come last.
using GroupOrder = Key<12>;
inline const GroupOrder kUnorderedGroup{[] {
    std::array<qint64, 12> last;
    last.fill(std::numeric_limits<qint64>::max());
    return last;
}()};

inline bool operator<(const GroupOrder& a, const GroupOrder& b) { return a.v < b.v; }

// Where the passes over the sources put what each source row contributes:
// an amount at a place (merged by placeKey), in a warehouse (warehouseKey) or
// at an external locality (externalKey). group is told each source row
// before its contributions.
class ContributionSink {
public:
    virtual ~ContributionSink() = default;
    virtual void group(const Statement&) {}
    virtual void atPlace(const StavRow& r, double amount, const GroupOrder& order) = 0;
    virtual void inWarehouse(const StavRow& r, double amount) = 0;
    virtual void atExternal(const StavRow& r, double amount) = 0;
};

class StockBuilder : public ContributionSink {
public:
    void atPlace(const StavRow& r, double amount, const GroupOrder& order) override
    {
        add(byPlace_, placeKey(r), r, amount, order);
    }
    void inWarehouse(const StavRow& r, double amount) override
    {
        add(byWarehouse_, warehouseKey(r), r, amount, kUnorderedGroup);
    }
    void atExternal(const StavRow& r, double amount) override
    {
        add(byExternal_, externalKey(r), r, amount, kUnorderedGroup);
    }
    const std::vector<StavRow>& rows() const { return rows_; }

private:
    template <class Index, class K>
    void add(Index& index, const K& key, const StavRow& r, double amount, const GroupOrder& order)
    {
        if (const std::uint32_t found = index.find(key, rows_); found != Index::kNone) {
            rows_[found].mnozstvi += amount;
            if (order < orders_[found]) {
                rows_[found].potvrzeno = r.potvrzeno;
                orders_[found] = order;
            }
            return;
        }
        const auto row = std::uint32_t(rows_.size());
        rows_.push_back(r);
        rows_.back().mnozstvi = amount;
        orders_.push_back(order);
        byPlace_.add(row, rows_);
        byWarehouse_.add(row, rows_);
        byExternal_.add(row, rows_);
    }

    std::vector<StavRow> rows_;
    std::vector<GroupOrder> orders_; // of the group that gave each row its confirmed flag
    RowIndex<10, placeKey> byPlace_;
    RowIndex<6, warehouseKey> byWarehouse_;
    RowIndex<9, externalKey> byExternal_;
};


inline qint64 orZero(const Statement& st, int column) { return st.isNull(column) ? 0 : st.int64(column); }

inline qint64 orEmpty(const Statement& st, int column) { return st.isNull(column) ? kEmpty : st.int64(column); }

inline void bindOrNull(Statement& st, int position, qint64 value)
{
    if (value == kEmpty)
        st.bindNull(position);
    else
        st.bindInt64(position, value);
}

// The condition on a section (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek).
inline const QString kSectionWhere =
    QStringLiteral(" where ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=?");

// The opening state gets an empty row (amount 0, the current year) for every
// section, warehouse and assortment of stamped production that has none yet,
// with the locality of the first production row met for them. The rows are
// met in the production pass, which reads the same records.
class OpeningSeeds {
public:
    // The rows of the opening state already there: all, or one section's.
    explicit OpeningSeeds(Database& db, const QVariantList& section = {})
    {
        Statement st = db.prepare(
            QStringLiteral("select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, Sortiment from Stav0")
            + (section.isEmpty() ? QString() : kSectionWhere));
        st.bindAll(section);
        while (st.step())
            present_.insert({{orEmpty(st, 0), orEmpty(st, 1), orEmpty(st, 2), orEmpty(st, 3), orEmpty(st, 4),
                              orEmpty(st, 5)}});
    }

    // A group of stamped production; an empty assortment is matched as
    // empty, so that it is seeded once and not again at every rebuild.
    void meet(const Key<6>& key, qint64 lokalita)
    {
        if (present_.insert(key).second)
            seeds_.push_back({key, lokalita});
    }

    bool empty() const { return seeds_.empty(); }

    int write(Database& db, int currentYear) const
    {
        Statement insert = db.prepare(QStringLiteral(
            "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, "
            "Mnozstvi) values (?,?,?,?,?,?,?,?,0)"));
        for (const auto& [key, lokalita] : seeds_) {
            for (int i = 0; i < 5; ++i)
                insert.bindInt64(i + 1, key.v[i]);
            insert.bindInt64(6, lokalita).bindInt64(7, currentYear);
            bindOrNull(insert, 8, key.v[5]);
            insert.execute();
            insert.reset();
        }
        return int(seeds_.size());
    }

private:
    std::unordered_set<Key<6>, KeyHash<6>> present_;
    std::vector<std::pair<Key<6>, qint64>> seeds_;
};

// The passes over the production groups and the delivery groups (the
// rebuild's source texts, prepared and bound), and over the opening state
// (all, or one section's), in the order the rebuild reads them. The
// production pass meets the opening seeds.
void addProduction(Statement& groups, ContributionSink& stock, OpeningSeeds* seeds);
void addDeliveries(Statement& groups, ContributionSink& stock);
void addOpening(Database& db, ContributionSink& stock, const QVariantList& section = {});

// The names of the places of stock rows: a locality's name and stand, an
// external locality's name.
class LocalityNames {
public:
    struct Names {
        QVariant lokalita;
        QVariant idEtaz;
        QVariant etaz;
    };

    explicit LocalityNames(Database& db)
    {
        Statement l = db.prepare(QStringLiteral(
            "select Lokalita.ID_Podnik, Lokalita.ID_Zavod, Lokalita.ID_Stredisko, Lokalita.ID_Usek, "
            "Lokalita.ID_Lokalita, Lokalita.Nazev, Lokalita.IdEtaz, LhpEtaz.ODD, LhpEtaz.DIL, LhpEtaz.POR, "
            "LhpEtaz.ETAZ from Lokalita left join LhpEtaz on Lokalita.IdEtaz=LhpEtaz.IdEtaz"));
        while (l.step()) {
            // The stand: compartment in decimal, part, stand and storey, an
            // empty part giving nothing.
            QString stand = l.isNull(7) ? QString() : QString::number(l.int64(7));
            for (int part = 8; part <= 10; ++part)
                stand += l.value(part).toString();
            localities_.emplace(Key<5>{{l.int64(0), l.int64(1), l.int64(2), l.int64(3), l.int64(4)}},
                                Names{l.value(5), l.value(6), stand.isEmpty() ? QVariant() : QVariant(stand)});
        }
        Statement e = db.prepare(QStringLiteral("select ID_Lokalita, Nazev from Lokalita_Ext"));
        while (e.step())
            external_.emplace(e.int64(0), e.value(1));
    }

    // Fills the names of a row at locality `lokalita` of its section, or at
    // the external locality `lokalitaExt`; false when nothing was found.
    bool name(const Key<4>& unit, qint64 lokalita, qint64 lokalitaExt, Names& names) const
    {
        bool found = false;
        if (lokalita > 0 && lokalita != kEmpty) {
            const auto it = localities_.find({{unit.v[0], unit.v[1], unit.v[2], unit.v[3], lokalita}});
            if (it != localities_.end()) {
                names = it->second;
                found = true;
            }
        }
        if (lokalitaExt > 0 && lokalitaExt != kEmpty) {
            const auto it = external_.find(lokalitaExt);
            if (it != external_.end()) {
                names.lokalita = it->second;
                found = true;
            }
        }
        return found;
    }

private:
    std::unordered_map<Key<5>, Names, KeyHash<5>> localities_;
    std::unordered_map<qint64, QVariant> external_;
};


// Inserts these rows into Stav with the names of their places.
void writeStock(Database& db, const std::vector<StavRow>& rows);

} // namespace kmenak::stockrows
