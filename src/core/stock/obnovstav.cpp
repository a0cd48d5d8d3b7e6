#include "stock/obnovstav.h"

#include "data/sqlite.h"
#include "stock/stockqueries.h"

#include <QDate>

#include <array>
#include <limits>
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

template <std::size_t N>
using KeyMap = std::unordered_map<Key<N>, std::size_t, KeyHash<N>>;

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

class StockBuilder {
public:
    void atPlace(const StavRow& r, double amount) { add(byPlace_, placeKey(r), r, amount); }
    void inWarehouse(const StavRow& r, double amount) { add(byWarehouse_, warehouseKey(r), r, amount); }
    void atExternal(const StavRow& r, double amount) { add(byExternal_, externalKey(r), r, amount); }
    const std::vector<StavRow>& rows() const { return rows_; }

private:
    template <std::size_t N>
    void add(KeyMap<N>& map, const Key<N>& key, const StavRow& r, double amount)
    {
        if (const auto it = map.find(key); it != map.end()) {
            rows_[it->second].mnozstvi += amount;
            return;
        }
        const std::size_t i = rows_.size();
        rows_.push_back(r);
        rows_.back().mnozstvi = amount;
        index(byPlace_, placeKey(r), i);
        index(byWarehouse_, warehouseKey(r), i);
        index(byExternal_, externalKey(r), i);
    }

    template <std::size_t N>
    static void index(KeyMap<N>& map, const Key<N>& key, std::size_t row)
    {
        if (!key.hasEmpty())
            map.emplace(key, row); // the first row keeps the key
    }

    std::vector<StavRow> rows_;
    KeyMap<10> byPlace_;
    KeyMap<6> byWarehouse_;
    KeyMap<9> byExternal_;
};

// Result columns of a source, looked up once by name.
class Columns {
public:
    Columns(const Statement& st, std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            const int i = st.columnIndex(QLatin1String(name));
            if (i < 0)
                throw DbError(QStringLiteral("no such column: %1").arg(QLatin1String(name)));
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

void addProduction(Database& db, bool confirmedOnly, StockBuilder& stock)
{
    Statement st = db.prepare(withConfirmedFilter(FDQVyrobaPVS(), confirmedOnly));
    enum { Podnik, Zavod, Stredisko, Usek, Lokalita, LokalitaCil, Sklad, Rok, Potvrzeno, Vykon, Druh, Sortiment, Mn };
    const Columns c(st, {"ID_Podnik", "ID_Zavod", "ID_stredisko", "ID_usek", "ID_Lokalita", "ID_Lokalita_Cil",
                         "IdSklad", "Rok", "potvrzeno", "Vykon", "DruhPohybu", "Sortiment", "mnozstvi"});
    while (st.step()) {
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
        switch (r.druh) {
        case 1: // felling
        case 5: // receipt from manipulation
            stock.atPlace(r, amount);
            break;
        case 2: { // skidding: from the place to the target locality
            stock.atPlace(r, -amount);
            StavRow target = r;
            target.sklad = 0;
            target.lokalita = orZero(st, c[LokalitaCil]);
            stock.atPlace(target, amount);
            break;
        }
        case 4:  // issue to manipulation
        case 14: // theft
            stock.atPlace(r, -amount);
            break;
        default:
            break;
        }
    }
}

void addDeliveries(Database& db, bool confirmedOnly, StockBuilder& stock)
{
    Statement st = db.prepare(withConfirmedFilter(FDQOdvozPVS(), confirmedOnly));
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

        if (r.druh == 3) { // haulage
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
        } else if (r.druh == 10) { // purchase at an external locality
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

void bindOrNull(Statement& st, int position, qint64 value)
{
    if (value == kEmpty)
        st.bindNull(position);
    else
        st.bindInt64(position, value);
}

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
                       orEmpty(read, 5), orEmpty(read, 6), n))
            changes.emplace_back(read.int64(0), n);
    }
    for (const auto& [rowid, n] : changes) {
        write.bind(1, n.lokalita).bind(2, n.idEtaz).bind(3, n.etaz).bindInt64(4, rowid);
        write.execute();
        write.reset();
    }
}

void StavySkladu(Database& db, int currentYear)
{
    // Opening rows already there, by section, warehouse and assortment; the
    // locality is not part of the test.
    std::unordered_set<Key<6>, KeyHash<6>> present;
    {
        Statement st = db.prepare(
            QStringLiteral("select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, Sortiment from Stav0"));
        while (st.step())
            present.insert({{orEmpty(st, 0), orEmpty(st, 1), orEmpty(st, 2), orEmpty(st, 3), orEmpty(st, 4),
                             orEmpty(st, 5)}});
    }
    // Stamped production only, whatever the confirmed-only switch says.
    Statement production = db.prepare(QStringLiteral(
        "select Vykon.ID_Podnik, Vykon.ID_Zavod, Vykon.ID_Stredisko, Vykon.ID_Usek, Vykon.ID_Lokalita, "
        "Vykon.IDSklad, Vykon.Sortiment, sum(mnozstvi) mnozstvi "
        "from Vykon left join VyrobniList on VyrobniList.ID_Podnik=Vykon.ID_Podnik "
        "and VyrobniList.ID_Zavod=Vykon.ID_Zavod and VyrobniList.ID_Stredisko=Vykon.ID_Stredisko "
        "and VyrobniList.ID_Usek=Vykon.ID_Usek and VyrobniList.ID_Doklad=Vykon.ID_Doklad "
        "where VyrobniList.Razitko is not null "
        "group by Vykon.ID_Podnik, Vykon.ID_Zavod, Vykon.ID_Stredisko, Vykon.ID_Usek, Vykon.ID_Lokalita, "
        "Vykon.IDSklad, Vykon.DruhPohybu, Vykon.Vykon, Vykon.Sortiment, VyrobniList.Razitko "
        "order by Vykon.ID_Podnik, Vykon.ID_Zavod, Vykon.ID_Stredisko, Vykon.ID_Usek, Vykon.ID_Lokalita, "
        "Vykon.IDSklad, Vykon.DruhPohybu, Vykon.Vykon, Vykon.Sortiment, VyrobniList.Razitko"));
    Statement insert = db.prepare(QStringLiteral(
        "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, "
        "Mnozstvi) values (?,?,?,?,?,?,?,?,0)"));
    while (production.step()) {
        // An empty assortment is matched as empty, so that it is seeded
        // once and not again at every rebuild.
        const Key<6> key{{production.int64(0), production.int64(1), production.int64(2), production.int64(3),
                          orZero(production, 5), orEmpty(production, 6)}};
        if (!present.insert(key).second)
            continue;
        insert.bindInt64(1, key.v[0]).bindInt64(2, key.v[1]).bindInt64(3, key.v[2]).bindInt64(4, key.v[3]);
        insert.bindInt64(5, key.v[4]).bindInt64(6, orZero(production, 4)).bindInt64(7, currentYear);
        bindOrNull(insert, 8, key.v[5]);
        insert.execute();
        insert.reset();
    }
    StavyLokality(db, QStringLiteral("Stav0"));
}

void ObnovStav(Database& db, bool confirmedOnly)
{
    Transaction tx(db);
    const bool opening = TableExists(db, QStringLiteral("Stav0"));
    if (opening)
        StavySkladu(db, QDate::currentDate().year());
    db.exec(QStringLiteral("delete from Stav"));
    StockBuilder stock;
    addProduction(db, confirmedOnly, stock);
    addDeliveries(db, confirmedOnly, stock);
    if (opening)
        addOpening(db, stock);
    writeStock(db, stock.rows());
    tx.commit();
}

} // namespace kmenak
