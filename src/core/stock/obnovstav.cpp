#include "stock/obnovstav.h"

#include "data/sqlite.h"
#include "domain/codes.h"
#include "stock/stockqueries.h"

#include <QDate>

#include <array>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kmenak {

namespace {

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
Key<10> placeKey(const StavRow& r)
{
    return {{r.podnik, r.zavod, r.stredisko, r.usek, r.sklad, r.lokalita, r.rok, r.vykon, r.druh, r.sortiment}};
}

Key<6> warehouseKey(const StavRow& r) { return {{r.podnik, r.sklad, r.rok, r.vykon, r.druh, r.sortiment}}; }

Key<9> externalKey(const StavRow& r)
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

class StockBuilder {
public:
    void atPlace(const StavRow& r, double amount) { add(byPlace_, placeKey(r), r, amount); }
    void inWarehouse(const StavRow& r, double amount) { add(byWarehouse_, warehouseKey(r), r, amount); }
    void atExternal(const StavRow& r, double amount) { add(byExternal_, externalKey(r), r, amount); }
    const std::vector<StavRow>& rows() const { return rows_; }

private:
    template <class Index, class K>
    void add(Index& index, const K& key, const StavRow& r, double amount)
    {
        if (const std::uint32_t found = index.find(key, rows_); found != Index::kNone) {
            rows_[found].mnozstvi += amount;
            return;
        }
        const auto row = std::uint32_t(rows_.size());
        rows_.push_back(r);
        rows_.back().mnozstvi = amount;
        byPlace_.add(row, rows_);
        byWarehouse_.add(row, rows_);
        byExternal_.add(row, rows_);
    }

    std::vector<StavRow> rows_;
    RowIndex<10, placeKey> byPlace_;
    RowIndex<6, warehouseKey> byWarehouse_;
    RowIndex<9, externalKey> byExternal_;
};

// Result columns of a source, looked up once by name.
class Columns {
public:
    Columns(const Statement& st, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const int i = st.columnIndex(QLatin1String(name));
            if (i < 0)
                throw DbError(QStringLiteral("Výsledek dotazu nemá sloupec %1.").arg(QLatin1String(name)));
            index_.push_back(i);
        }
    }
    int operator[](std::size_t i) const { return index_[i]; }

private:
    std::vector<int> index_;
};

qint64 orZero(const Statement& st, int column) { return st.isNull(column) ? 0 : st.int64(column); }

qint64 orEmpty(const Statement& st, int column) { return st.isNull(column) ? kEmpty : st.int64(column); }

// Source rows without a year or without a positive amount add nothing.
bool skipped(const Statement& st, int rok, int mnozstvi)
{
    return st.isNull(rok) || st.int64(rok) < 1 || st.isNull(mnozstvi) || !(st.real(mnozstvi) > 0);
}

void bindOrNull(Statement& st, int position, qint64 value)
{
    if (value == kEmpty)
        st.bindNull(position);
    else
        st.bindInt64(position, value);
}

// The opening state gets an empty row (amount 0, the current year) for every
// section, warehouse and assortment of stamped production that has none yet,
// with the locality of the first production row met for them. The rows are
// met in the production pass, which reads the same records.
class OpeningSeeds {
public:
    explicit OpeningSeeds(Database& db)
    {
        Statement st = db.prepare(
            QStringLiteral("select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, Sortiment from Stav0"));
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

void addProduction(Database& db, bool confirmedOnly, StockBuilder& stock, OpeningSeeds* seeds)
{
    Statement st = db.prepare(withConfirmedFilter(productionGroups(), confirmedOnly));
    enum { Podnik, Zavod, Stredisko, Usek, Lokalita, LokalitaCil, Sklad, Rok, Potvrzeno, Vykon, Druh, Sortiment, Mn,
           Zaznamu };
    const Columns c(st, {"ID_Podnik", "ID_Zavod", "ID_stredisko", "ID_usek", "ID_Lokalita", "ID_Lokalita_Cil",
                         "IdSklad", "Rok", "potvrzeno", "Vykon", "DruhPohybu", "Sortiment", "mnozstvi", "zaznamu"});
    while (st.step()) {
        // A stamped document without records seeds nothing.
        if (seeds && orZero(st, c[Potvrzeno]) == 1 && orZero(st, c[Zaznamu]) > 0)
            seeds->meet({{orZero(st, c[Podnik]), orZero(st, c[Zavod]), orZero(st, c[Stredisko]), orZero(st, c[Usek]),
                          orZero(st, c[Sklad]), orEmpty(st, c[Sortiment])}},
                        orZero(st, c[Lokalita]));
        if (skipped(st, c[Rok], c[Mn]))
            continue;
        StavRow r;
        r.podnik = orZero(st, c[Podnik]);
        r.zavod = orZero(st, c[Zavod]);
        r.stredisko = orZero(st, c[Stredisko]);
        r.usek = orZero(st, c[Usek]);
        r.sklad = orZero(st, c[Sklad]);
        r.lokalita = orZero(st, c[Lokalita]);
        r.rok = st.int64(c[Rok]);
        r.vykon = orZero(st, c[Vykon]);
        r.druh = orZero(st, c[Druh]);
        r.sortiment = orZero(st, c[Sortiment]);
        r.potvrzeno = orZero(st, c[Potvrzeno]);
        const double amount = st.real(c[Mn]);
        switch (MovementKind(r.druh)) {
        case MovementKind::Felling:
        case MovementKind::ReceiptFromManipulation:
            stock.atPlace(r, amount);
            break;
        case MovementKind::Skidding: { // from the place to the target locality
            stock.atPlace(r, -amount);
            StavRow target = r;
            target.sklad = 0;
            target.lokalita = orZero(st, c[LokalitaCil]);
            stock.atPlace(target, amount);
            break;
        }
        case MovementKind::IssueToManipulation:
        case MovementKind::Theft:
            stock.atPlace(r, -amount);
            break;
        default:
            break;
        }
    }
}

void addDeliveries(Database& db, bool confirmedOnly, StockBuilder& stock)
{
    Statement st = db.prepare(withConfirmedFilter(deliveryGroups(), confirmedOnly));
    enum { Podnik, Zavod, Stredisko, Usek, Dodavatel, OdbZavod, OdbStredisko, OdbUsek, OdbSklad, Externi, Druh, Vykon,
           Rok, Sortiment, Mn };
    const Columns c(st, {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "Dodavatel_ID_Sklad",
                         "Odberatel_ID_Zavod", "Odberatel_ID_Stredisko", "Odberatel_ID_Usek", "Odberatel_ID_Sklad",
                         "ID_ExterniSklad", "DruhPohybu", "Vykon", "Rok", "Sortiment", "mnozstvi"});
    while (st.step()) {
        if (skipped(st, c[Rok], c[Mn]))
            continue;
        StavRow r;
        r.podnik = orZero(st, c[Podnik]);
        r.rok = st.int64(c[Rok]);
        r.vykon = orZero(st, c[Vykon]);
        r.druh = orZero(st, c[Druh]);
        r.sortiment = orZero(st, c[Sortiment]);
        const double amount = st.real(c[Mn]);

        if (MovementKind(r.druh) == MovementKind::Haulage) {
            StavRow from = r;
            from.zavod = orZero(st, c[Zavod]);
            from.stredisko = orZero(st, c[Stredisko]);
            from.usek = orZero(st, c[Usek]);
            // A centre's section 0 hauls from its expedition warehouse, a
            // section from one of its localities.
            const qint64 supplier = orZero(st, c[Dodavatel]);
            from.sklad = from.usek == 0 ? supplier : 0;
            from.lokalita = from.usek == 0 ? 0 : supplier;
            stock.atPlace(from, -amount);

            // An empty customer is stored as 0 by the note screens: no warehouse.
            const qint64 receiver = orZero(st, c[OdbSklad]);
            if (receiver != 0) {
                StavRow to = r;
                to.zavod = orZero(st, c[OdbZavod]);
                to.stredisko = orZero(st, c[OdbStredisko]);
                to.usek = orZero(st, c[OdbUsek]);
                to.sklad = receiver;
                stock.inWarehouse(to, amount);
            }
        } else if (MovementKind(r.druh) == MovementKind::PurchaseAtExternal) {
            r.zavod = orZero(st, c[Zavod]);
            r.stredisko = orZero(st, c[Stredisko]);
            r.usek = orZero(st, c[Usek]);
            r.lokalitaExt = orZero(st, c[Externi]);
            stock.atExternal(r, amount);
        }
    }
}

void addOpening(Database& db, StockBuilder& stock)
{
    Statement st = db.prepare(QStringLiteral("select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, "
                                             "ID_Lokalita, Rok, Sortiment, Mnozstvi from Stav0 order by rowid"));
    while (st.step()) {
        StavRow r;
        r.podnik = orZero(st, 0);
        r.zavod = orZero(st, 1);
        r.stredisko = orZero(st, 2);
        r.usek = orZero(st, 3);
        r.sklad = orZero(st, 4);
        r.lokalita = orZero(st, 5);
        r.rok = orZero(st, 6);
        r.sortiment = orZero(st, 7);
        stock.atPlace(r, st.isNull(8) ? 0.0 : st.real(8));
    }
}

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


void writeStock(Database& db, const std::vector<StavRow>& rows)
{
    const LocalityNames names(db);
    Statement insert = db.prepare(QStringLiteral(
        "insert into Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, ID_Lokalita_Ext, "
        "Lokalita, Rok, Sortiment, Vykon, DruhPohybu, Mnozstvi, Etaz, IdEtaz, Potvrzeno) "
        "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (const StavRow& r : rows) {
        LocalityNames::Names n;
        names.name({{r.podnik, r.zavod, r.stredisko, r.usek}}, r.lokalita, r.lokalitaExt, n);
        insert.bindInt64(1, r.podnik).bindInt64(2, r.zavod).bindInt64(3, r.stredisko).bindInt64(4, r.usek);
        bindOrNull(insert, 5, r.sklad);
        bindOrNull(insert, 6, r.lokalita);
        bindOrNull(insert, 7, r.lokalitaExt);
        insert.bind(8, n.lokalita);
        insert.bindInt64(9, r.rok).bindInt64(10, r.sortiment).bindInt64(11, r.vykon).bindInt64(12, r.druh);
        insert.bindDouble(13, r.mnozstvi);
        insert.bind(14, n.etaz).bind(15, n.idEtaz);
        bindOrNull(insert, 16, r.potvrzeno);
        insert.execute();
        insert.reset();
    }
}

} // namespace

void StavyLokality(Database& db, const QString& table)
{
    const LocalityNames names(db);
    const QString t = quoteIdentifier(table);
    Statement read = db.prepare(QStringLiteral("select rowid, ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, "
                                               "ID_Lokalita, ID_Lokalita_Ext, Lokalita, IdEtaz, Etaz from ")
                                + t);
    Statement write =
        db.prepare(QStringLiteral("update ") + t + QStringLiteral(" set Lokalita=?, IdEtaz=?, Etaz=? where rowid=?"));
    std::vector<std::pair<qint64, LocalityNames::Names>> changes;
    while (read.step()) {
        LocalityNames::Names n{read.value(7), read.value(8), read.value(9)};
        if (names.name({{orZero(read, 1), orZero(read, 2), orZero(read, 3), orZero(read, 4)}},
                       orEmpty(read, 5), orEmpty(read, 6), n)) {
            // The opening state keeps no integer column empty (the closing
            // writes 0 there): a locality without a stand gives 0.
            if (n.idEtaz.isNull())
                n.idEtaz = 0;
            changes.emplace_back(read.int64(0), n);
        }
    }
    for (const auto& [rowid, n] : changes) {
        write.bind(1, n.lokalita).bind(2, n.idEtaz).bind(3, n.etaz).bindInt64(4, rowid);
        write.execute();
        write.reset();
    }
}

int ObnovStav(Database& db, bool confirmedOnly, const Progress& progress)
{
    // Its phases, roughly even in time on a year of documents.
    constexpr int kPhases = 4;
    progress.report(0, kPhases);
    Transaction tx(db);
    const bool opening = TableExists(db, QStringLiteral("Stav0"));
    std::optional<OpeningSeeds> seeds;
    if (opening)
        seeds.emplace(db);
    db.exec(QStringLiteral("delete from Stav"));
    StockBuilder stock;
    addProduction(db, confirmedOnly, stock, seeds ? &*seeds : nullptr);
    progress.report(1, kPhases);
    int seeded = 0;
    if (opening) {
        seeded = seeds->write(db, QDate::currentDate().year());
        StavyLokality(db, QStringLiteral("Stav0"));
    }
    progress.report(2, kPhases);
    addDeliveries(db, confirmedOnly, stock);
    if (opening)
        addOpening(db, stock);
    progress.report(3, kPhases);
    writeStock(db, stock.rows());
    tx.commit();
    progress.report(kPhases, kPhases);
    return seeded;
}

} // namespace kmenak
