#include "stock/stockupkeep.h"

#include "data/database.h"
#include "domain/codes.h"
#include "stock/obnovstav.h"
#include "stock/stockbuilder.h"
#include "stock/stockqueries.h"

#include <QDate>

#include <cmath>
#include <map>
#include <set>
#include <span>

namespace kmenak {

using namespace stockrows;

namespace {

// A row other sections' documents can reach too: haulage out of and into a
// warehouse. Every other row is reached by its own section's documents and
// opening state alone, and no contribution reaches both kinds.
bool shared(const StavRow& r)
{
    return r.druh == qint64(MovementKind::Haulage) && r.sklad != kEmpty && r.sklad != 0;
}

// Sums of reals carry noise in their last bits that depends on the order the
// engine adds the records in: amounts equal to a billionth of a m3 are one.
bool sameAmount(double a, double b) { return std::round(a * 1e9) == std::round(b * 1e9); }

enum class Kind { Place, Warehouse };

struct Contribution {
    Kind kind;
    StavRow row; // the row it makes when it is first, its amount in mnozstvi
};

// Every column of a row but its amount.
using Identity = Key<12>;

Identity identity(const StavRow& r)
{
    return {{r.podnik, r.zavod, r.stredisko, r.usek, r.sklad, r.lokalita, r.lokalitaExt, r.rok, r.sortiment,
             r.vykon, r.druh, r.potvrzeno}};
}

// One section's documents and opening state as the rebuild reads them: its
// own rows folded whole, in the rebuild's order, and the contributions to
// shared rows by the source group that made them.
class SectionPass : public ContributionSink {
public:
    StockBuilder own;
    std::map<QString, std::vector<Contribution>> sharedGroups;

    void group(const Statement& st) override
    {
        // Every column but the sums and the stamp shown names the group.
        QStringList values{QString::number(st.columnCount())};
        for (int c = 0; c < st.columnCount(); ++c) {
            const QString name = st.columnName(c).toLower();
            if (name != QLatin1String("mnozstvi") && name != QLatin1String("zaznamu")
                && name != QLatin1String("razitko"))
                values.append(st.isNull(c) ? QStringLiteral("-") : st.value(c).toString());
        }
        group_ = values.join(QLatin1Char('|'));
    }
    void atPlace(const StavRow& r, double amount, const GroupOrder& order) override
    {
        if (shared(r))
            keep(Kind::Place, r, amount);
        else
            own.atPlace(r, amount, order);
    }
    void inWarehouse(const StavRow& r, double amount) override
    {
        if (shared(r))
            keep(Kind::Warehouse, r, amount);
        else
            own.inWarehouse(r, amount);
    }
    void atExternal(const StavRow& r, double amount) override { own.atExternal(r, amount); }

private:
    void keep(Kind kind, StavRow r, double amount)
    {
        r.mnozstvi = amount;
        sharedGroups[group_].push_back({kind, r});
    }
    QString group_;
};

// Reads the documents of one source in a section whose headers meet the
// condition; production with the section's opening state, which stamped
// production seeds (seeds given: written as the rebuild writes them, their
// number added to seeded). Rows of the two sources and of the opening state
// differ in their movement kind, so that none reaches another's.
std::unique_ptr<SectionPass> readSection(Database& db, bool confirmedOnly, StockUpkeep::Source source,
                                         const QVariantList& section, const QString& headers, bool opening,
                                         OpeningSeeds* seeds, int* seeded)
{
    auto pass = std::make_unique<SectionPass>();
    if (source == StockUpkeep::Source::Production) {
        Statement production = db.prepare(productionGroupsOfSection(headers, confirmedOnly));
        production.bindAll(section);
        addProduction(production, *pass, seeds);
        if (seeds && !seeds->empty()) {
            *seeded += seeds->write(db, QDate::currentDate().year());
            StavyLokality(db, QStringLiteral("Stav0"));
        }
        if (opening)
            addOpening(db, *pass, section);
    } else {
        Statement deliveries = db.prepare(deliveryGroupsOfSection(headers, confirmedOnly));
        deliveries.bindAll(section);
        addDeliveries(deliveries, *pass);
    }
    return pass;
}

// The columns of a header that choose the documents read, and the condition
// on the headers of a section with these values.
const char* const kProductionChoice[] = {"Rok"};
const char* const kDeliveryChoice[] = {"Rok", "Vykon", "DruhPohybu", "Dodavatel_ID_Sklad", "ID_ExterniSklad"};

QString choiceCondition(StockUpkeep::Source source, const QList<QVariantMap>& headers)
{
    const bool production = source == StockUpkeep::Source::Production;
    const auto in = [&](const char* column) {
        std::set<qint64> values;
        for (const QVariantMap& h : headers)
            values.insert(h.value(QLatin1String(column)).toLongLong());
        QStringList texts;
        for (const qint64 v : values)
            texts.append(QString::number(v));
        return QStringLiteral("coalesce(%1.%2, 0) in (%3)")
            .arg(production ? QStringLiteral("VyrobniList") : QStringLiteral("DodaciList"), QLatin1String(column),
                 texts.join(QLatin1Char(',')));
    };
    if (production)
        return in("Rok");
    // A note reaches the rows of its year, performance code, movement kind
    // and supplier's place or external locality.
    return QStringLiteral("%1 and %2 and %3 and (%4 or %5)")
        .arg(in("Rok"), in("Vykon"), in("DruhPohybu"), in("Dodavatel_ID_Sklad"), in("ID_ExterniSklad"));
}

// A row of Stav as read, or new, and what the change did to it.
struct StockRow {
    qint64 rowid = 0; // 0: not in Stav yet
    StavRow row;
    bool changed = false;
    bool kept = false; // a contribution stays or came
    bool lost = false; // a contribution went
};

QVariantList sectionOf(const StavRow& r) { return {r.podnik, r.zavod, r.stredisko, r.usek}; }

// A row's columns but its amount and its confirmed flag: what a contribution
// merging into it matches.
Key<11> place(const StavRow& r)
{
    return {{r.podnik, r.zavod, r.stredisko, r.usek, r.sklad, r.lokalita, r.lokalitaExt, r.rok, r.sortiment, r.vykon,
             r.druh}};
}

// The rows of these sections and the shared rows of these warehouses.
std::vector<StockRow> readStock(Database& db, const QList<QVariantList>& sections, const std::set<qint64>& warehouses)
{
    // Files made before the indexes get them here.
    db.exec(QStringLiteral("create index if not exists StavUtvar on Stav (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek);"
                           "create index if not exists StavSklad on Stav (ID_Sklad)"));
    QStringList terms, skladList;
    QVariantList params;
    for (const QVariantList& s : sections) {
        terms.append(QStringLiteral("(ID_Podnik=? and ID_Zavod=? and ID_Stredisko=? and ID_Usek=?)"));
        params += s;
    }
    for (const qint64 w : warehouses)
        skladList.append(QString::number(w));
    if (!skladList.isEmpty())
        terms.append(QStringLiteral("(ID_Sklad in (%1) and DruhPohybu=%2)")
                         .arg(skladList.join(QLatin1Char(',')))
                         .arg(int(MovementKind::Haulage)));
    if (terms.isEmpty())
        return {};
    Statement st = db.prepare(
        QStringLiteral("select rowid, ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, "
                       "ID_Lokalita_Ext, Rok, Sortiment, Vykon, DruhPohybu, Mnozstvi, Potvrzeno from Stav where ")
        + terms.join(QStringLiteral(" or ")) + QStringLiteral(" order by rowid"));
    st.bindAll(params);
    std::vector<StockRow> rows;
    while (st.step()) {
        StockRow s;
        s.rowid = st.int64(0);
        StavRow& r = s.row;
        r.podnik = orZero(st, 1);
        r.zavod = orZero(st, 2);
        r.stredisko = orZero(st, 3);
        r.usek = orZero(st, 4);
        r.sklad = orEmpty(st, 5);
        r.lokalita = orEmpty(st, 6);
        r.lokalitaExt = orEmpty(st, 7);
        r.rok = orZero(st, 8);
        r.sortiment = orZero(st, 9);
        r.vykon = orZero(st, 10);
        r.druh = orZero(st, 11);
        r.mnozstvi = st.isNull(12) ? 0.0 : st.real(12);
        r.potvrzeno = orEmpty(st, 13);
        rows.push_back(s);
    }
    return rows;
}

// The difference of the shared groups applied to the shared rows.
class SharedChange {
public:
    SharedChange(Database& db, std::vector<StockRow>& rows) : db_(db), rows_(rows)
    {
        for (std::size_t i = 0; i < rows_.size(); ++i)
            if (shared(rows_[i].row))
                index(i);
    }

    bool changed(const Contribution& before, const Contribution& after)
    {
        const std::size_t found = target(after);
        if (found == kNone)
            return false;
        StockRow& r = rows_[found];
        r.row.mnozstvi += after.row.mnozstvi - before.row.mnozstvi;
        r.changed = r.kept = true;
        return true;
    }

    bool removed(const Contribution& c)
    {
        const std::size_t found = target(c);
        if (found == kNone)
            return false;
        StockRow& r = rows_[found];
        // It may have made the row; then only if whatever else reaches the
        // row makes the same one does the row stay as it is.
        if (identity(r.row) == identity(c.row) && !makersAgree(c))
            return false;
        r.row.mnozstvi -= c.row.mnozstvi;
        r.changed = r.lost = true;
        return true;
    }

    bool added(const Contribution& c)
    {
        const std::size_t found = target(c);
        if (found != kNone) {
            StockRow& r = rows_[found];
            // Whether it comes before the row's maker or after, the row is the same.
            if (identity(r.row) != identity(c.row))
                return false;
            r.row.mnozstvi += c.row.mnozstvi;
            r.changed = r.kept = true;
            return true;
        }
        // A new row that haulage into its warehouse could reach may catch
        // what another row caught before.
        if (c.kind == Kind::Place && byWarehouse_.contains(warehouseKey(c.row)))
            return false;
        rows_.push_back({0, c.row, true, true, false});
        index(rows_.size() - 1);
        return true;
    }

    // A row that lost a contribution and has nothing left may have lost its
    // last one; the rebuild would not make it at all.
    bool rowsStand() const
    {
        for (const StockRow& r : rows_)
            if (r.lost && !r.kept && std::abs(r.row.mnozstvi) < 1e-9)
                return false;
        return true;
    }

private:
    void index(std::size_t i)
    {
        const StavRow& r = rows_[i].row;
        if (!placeKey(r).hasEmpty())
            byPlace_[placeKey(r)].push_back(i);
        byWarehouse_[warehouseKey(r)].push_back(i);
    }

    // The row a contribution merges into: the first made of those with its
    // key. Stav's rows are in the order the rebuild made them; a row added
    // since shares no key anything looks up with another row.
    std::size_t target(const Contribution& c) const
    {
        if (c.kind == Kind::Place) {
            const auto it = byPlace_.find(placeKey(c.row));
            return it == byPlace_.end() ? kNone : it->second.front();
        }
        const auto it = byWarehouse_.find(warehouseKey(c.row));
        return it == byWarehouse_.end() ? kNone : it->second.front();
    }

    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Whether every note that can reach the row of c makes that same row:
    // into a warehouse, all haulage into it from the same receiving unit and
    // none out of it; out of a warehouse, no haulage into it.
    bool makersAgree(const Contribution& c)
    {
        const StavRow& r = c.row;
        const qint64 haulage = qint64(MovementKind::Haulage);
        if (c.kind == Kind::Warehouse)
            return db_.scalar(QStringLiteral("select 1 from DodaciList where ID_Podnik=? and DruhPohybu=? and "
                                             "((Odberatel_ID_Sklad=? and (coalesce(Odberatel_ID_Zavod, 0), "
                                             "coalesce(Odberatel_ID_Stredisko, 0), coalesce(Odberatel_ID_Usek, 0)) "
                                             "<> (?,?,?)) or (Dodavatel_ID_Sklad=? and ID_Usek=0)) limit 1"),
                              {r.podnik, haulage, r.sklad, r.zavod, r.stredisko, r.usek, r.sklad})
                .isNull();
        return db_
            .scalar(QStringLiteral("select 1 from DodaciList where ID_Podnik=? and DruhPohybu=? and "
                                   "Odberatel_ID_Sklad=? limit 1"),
                    {r.podnik, haulage, r.sklad})
            .isNull();
    }

    Database& db_;
    std::vector<StockRow>& rows_;
    std::unordered_map<Key<10>, std::vector<std::size_t>, KeyHash<10>> byPlace_;
    std::unordered_map<Key<6>, std::vector<std::size_t>, KeyHash<6>> byWarehouse_;
};

// Brings the section's own rows of Stav that the documents read make, before
// or after, from what they made before to what they make now; false when
// Stav did not hold what they made before.
bool replaceOwnRows(std::vector<StockRow>& rows, const QVariantList& section, const SectionPass& before,
                    const SectionPass& after, std::vector<qint64>& deleted)
{
    std::unordered_set<Key<11>, KeyHash<11>> made;
    for (const SectionPass* pass : {&before, &after})
        for (const StavRow& r : pass->own.rows())
            made.insert(place(r));
    std::unordered_map<Identity, std::size_t, KeyHash<12>> stored;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].rowid != 0 && !shared(rows[i].row) && sectionOf(rows[i].row) == section
            && made.contains(place(rows[i].row)) && !stored.emplace(identity(rows[i].row), i).second)
            return false;
    if (stored.size() != before.own.rows().size())
        return false;
    for (const StavRow& r : before.own.rows()) {
        const auto it = stored.find(identity(r));
        if (it == stored.end() || !sameAmount(rows[it->second].row.mnozstvi, r.mnozstvi))
            return false;
    }
    for (const StavRow& r : after.own.rows()) {
        const auto it = stored.find(identity(r));
        if (it == stored.end()) {
            rows.push_back({0, r, true, true, false});
            continue;
        }
        StockRow& s = rows[it->second];
        if (!sameAmount(s.row.mnozstvi, r.mnozstvi)) {
            s.row.mnozstvi = r.mnozstvi;
            s.changed = true;
        }
        stored.erase(it);
    }
    for (const auto& [id, i] : stored)
        deleted.push_back(rows[i].rowid);
    return true;
}

} // namespace

struct StockUpkeep::Passes {
    std::vector<std::unique_ptr<SectionPass>> sections;
};

StockUpkeep::StockUpkeep(Database& db, bool confirmedOnly, Source source, const QVariantList& storedKey,
                         const QVariantMap& written)
    : db_(db), confirmedOnly_(confirmedOnly), source_(source), before_(std::make_unique<Passes>())
{
    const bool production = source == Source::Production;
    QList<QVariantMap> headers{written};
    if (storedKey.size() == 5) {
        QStringList columns{QStringLiteral("ID_Podnik"), QStringLiteral("ID_Zavod"), QStringLiteral("ID_Stredisko"),
                            QStringLiteral("ID_Usek")};
        for (const char* c : production ? std::span<const char* const>(kProductionChoice)
                                        : std::span<const char* const>(kDeliveryChoice))
            columns.append(QLatin1String(c));
        Statement st = db_.prepare(QStringLiteral("select %1 from %2 where ID_Podnik=? and ID_Zavod=? and "
                                                  "ID_Stredisko=? and ID_Usek=? and ID_Doklad=?")
                                       .arg(columns.join(QStringLiteral(", ")),
                                            production ? QStringLiteral("VyrobniList") : QStringLiteral("DodaciList")));
        st.bindAll(storedKey);
        if (st.step()) {
            QVariantMap stored;
            for (int c = 0; c < columns.size(); ++c)
                stored.insert(columns[c], st.value(c));
            headers.append(stored);
        }
    }
    QList<QVariantList> sections;
    for (const QVariantMap& h : std::as_const(headers)) {
        const QVariantList section{h.value(QStringLiteral("ID_Podnik")).toLongLong(),
                                   h.value(QStringLiteral("ID_Zavod")).toLongLong(),
                                   h.value(QStringLiteral("ID_Stredisko")).toLongLong(),
                                   h.value(QStringLiteral("ID_Usek")).toLongLong()};
        if (!sections.contains(section))
            sections.append(section);
    }
    for (const QVariantList& section : std::as_const(sections)) {
        QList<QVariantMap> ofSection;
        for (const QVariantMap& h : std::as_const(headers))
            if (h.value(QStringLiteral("ID_Zavod")).toLongLong() == section[1].toLongLong()
                && h.value(QStringLiteral("ID_Stredisko")).toLongLong() == section[2].toLongLong()
                && h.value(QStringLiteral("ID_Usek")).toLongLong() == section[3].toLongLong()
                && h.value(QStringLiteral("ID_Podnik")).toLongLong() == section[0].toLongLong())
                ofSection.append(h);
        reads_.append({section, choiceCondition(source, ofSection)});
    }
    const bool opening = TableExists(db_, QStringLiteral("Stav0"));
    for (const auto& [section, headersCondition] : std::as_const(reads_))
        before_->sections.push_back(
            readSection(db_, confirmedOnly_, source_, section, headersCondition, opening, nullptr, nullptr));
}

StockUpkeep::~StockUpkeep() = default;

bool StockUpkeep::apply()
{
    const bool opening = TableExists(db_, QStringLiteral("Stav0"));
    Passes after;
    for (const auto& [section, headersCondition] : std::as_const(reads_)) {
        std::optional<OpeningSeeds> seeds;
        if (opening && source_ == Source::Production)
            seeds.emplace(db_, section);
        after.sections.push_back(readSection(db_, confirmedOnly_, source_, section, headersCondition, opening,
                                             seeds ? &*seeds : nullptr, &seeded_));
    }

    // The groups of shared rows that changed, and their warehouses.
    std::map<QString, std::pair<std::vector<Contribution>, std::vector<Contribution>>> changes;
    for (const auto& pass : before_->sections)
        for (const auto& [group, contributions] : pass->sharedGroups)
            changes[group].first = contributions;
    for (const auto& pass : after.sections)
        for (const auto& [group, contributions] : pass->sharedGroups)
            changes[group].second = contributions;
    std::set<qint64> warehouses;
    for (auto it = changes.begin(); it != changes.end();) {
        const auto& [old, now] = it->second;
        const bool same = old.size() == now.size()
                          && std::equal(old.begin(), old.end(), now.begin(), [](const auto& a, const auto& b) {
                                 return sameAmount(a.row.mnozstvi, b.row.mnozstvi);
                             });
        if (same) {
            it = changes.erase(it);
            continue;
        }
        for (const auto* list : {&old, &now})
            for (const Contribution& c : *list)
                warehouses.insert(c.row.sklad);
        ++it;
    }

    QList<QVariantList> sections;
    for (const auto& read : std::as_const(reads_))
        sections.append(read.first);
    std::vector<StockRow> rows = readStock(db_, sections, warehouses);
    std::vector<qint64> deleted;
    for (qsizetype i = 0; i < reads_.size(); ++i)
        if (!replaceOwnRows(rows, reads_[i].first, *before_->sections[size_t(i)], *after.sections[size_t(i)], deleted))
            return false;

    SharedChange change(db_, rows);
    for (const auto& [group, lists] : changes) {
        const auto& [old, now] = lists;
        if (!old.empty() && old.size() == now.size()) {
            for (std::size_t k = 0; k < old.size(); ++k)
                if (!change.changed(old[k], now[k]))
                    return false;
            continue;
        }
        for (const Contribution& c : old)
            if (!change.removed(c))
                return false;
        for (const Contribution& c : now)
            if (!change.added(c))
                return false;
    }
    if (!change.rowsStand())
        return false;

    Statement update = db_.prepare(QStringLiteral("update Stav set Mnozstvi=? where rowid=?"));
    Statement remove = db_.prepare(QStringLiteral("delete from Stav where rowid=?"));
    std::vector<StavRow> inserted;
    for (const StockRow& r : rows) {
        if (r.rowid == 0) {
            inserted.push_back(r.row);
        } else if (r.changed) {
            update.bindDouble(1, r.row.mnozstvi).bindInt64(2, r.rowid);
            update.execute();
            update.reset();
        }
    }
    for (const qint64 rowid : deleted) {
        remove.bindInt64(1, rowid);
        remove.execute();
        remove.reset();
    }
    if (!inserted.empty())
        writeStock(db_, inserted);
    return true;
}

} // namespace kmenak
