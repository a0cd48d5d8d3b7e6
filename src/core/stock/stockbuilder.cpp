/*
 * Turns grouped source rows of production records, delivery notes and the opening state into
 * signed amounts for a ContributionSink, and writes finished stock rows into Stav. addProduction
 * and addDeliveries look up their statement's columns by name through Columns. They drop rows
 * without a year or a positive amount and map each movement kind to an addition or subtraction at
 * a place. addOpening reads Stav0 itself. Every production and delivery row is first handed to the
 * sink's group, and each contribution carries a GroupOrder or kUnorderedGroup. writeStock then
 * names each row's locality and inserts it.
 */
#include "stock/stockbuilder.h"

#include "domain/codes.h"

#include <cmath>

namespace kmenak::stockrows {

namespace {

// Result columns of a source, looked up once by name.
class Columns {
public:
    // The first missing column throws DbError naming it, so a statement of the wrong shape fails
    // before any row is read. Indexes follow the order of names, which each caller's enum mirrors.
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

// Source rows without a year or without a positive amount add nothing. A
// group's sum carries noise in its last bits that depends on the order the
// engine adds the records in: what rounds to 0 at a billionth of a m3 is none.
bool skipped(const Statement& st, int rok, int mnozstvi)
{
    // Written as !(… > 0), so a NaN amount is skipped too. Example: 2e-10 m3 rounds to 0 and is
    // skipped, while 3e-9 rounds to 3 and counts. A negative amount is always skipped.
    return st.isNull(rok) || st.int64(rok) < 1 || st.isNull(mnozstvi) || !(std::round(st.real(mnozstvi) * 1e9) > 0);
}

} // namespace

void addProduction(Statement& st, ContributionSink& stock, OpeningSeeds* seeds)
{
    // The enum positions match the names below one to one, and Columns is indexed by them. A new
    // column must go into both lists at the same place.
    enum { Podnik, Zavod, Stredisko, Usek, Lokalita, LokalitaCil, Sklad, Rok, Potvrzeno, Vykon, Druh, Sortiment, Mn,
           Zaznamu };
    const Columns c(st, {"ID_Podnik", "ID_Zavod", "ID_stredisko", "ID_usek", "ID_Lokalita", "ID_Lokalita_Cil",
                         "IdSklad", "Rok", "potvrzeno", "Vykon", "DruhPohybu", "Sortiment", "mnozstvi", "zaznamu"});
    while (st.step()) {
        // The sink sees every row, including those skipped below.
        stock.group(st);
        // A stamped document without records seeds nothing.
        if (seeds && orZero(st, c[Potvrzeno]) == 1 && orZero(st, c[Zaznamu]) > 0)
            seeds->meet({{orZero(st, c[Podnik]), orZero(st, c[Zavod]), orZero(st, c[Stredisko]), orZero(st, c[Usek]),
                          orZero(st, c[Sklad]), orEmpty(st, c[Sortiment])}},
                        orZero(st, c[Lokalita]));
        // Seeding comes before this check, so a stamped group whose amount sums to nothing still
        // seeds Stav0.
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
        // The group's own column values, empty ones included, go with each contribution of this
        // row.
        const GroupOrder order{{orEmpty(st, c[Podnik]), orEmpty(st, c[Zavod]), orEmpty(st, c[Stredisko]),
                                orEmpty(st, c[Usek]), orEmpty(st, c[Lokalita]), orEmpty(st, c[LokalitaCil]),
                                orEmpty(st, c[Sklad]), orEmpty(st, c[Vykon]), orEmpty(st, c[Druh]),
                                orEmpty(st, c[Sortiment]), orEmpty(st, c[Rok]), orEmpty(st, c[Potvrzeno])}};
        const double amount = st.real(c[Mn]);
        switch (MovementKind(r.druh)) {
        case MovementKind::Felling:
        case MovementKind::ReceiptFromManipulation:
            stock.atPlace(r, amount, order);
            break;
        case MovementKind::Skidding: { // from the place to the target locality
            // Example: 5 m3 skidded from locality 7 to 9 gives −5 at the row's place and +5 at
            // locality 9. The target's warehouse is cleared so the gain is counted at the
            // locality.
            stock.atPlace(r, -amount, order);
            StavRow target = r;
            target.sklad = 0;
            target.lokalita = orZero(st, c[LokalitaCil]);
            stock.atPlace(target, amount, order);
            break;
        }
        case MovementKind::IssueToManipulation:
        case MovementKind::Theft:
            stock.atPlace(r, -amount, order);
            break;
        // Other movement kinds change no stock.
        default:
            break;
        }
    }
}

void addDeliveries(Statement& st, ContributionSink& stock)
{
    enum { Podnik, Zavod, Stredisko, Usek, Dodavatel, OdbZavod, OdbStredisko, OdbUsek, OdbSklad, Externi, Druh, Vykon,
           Rok, Sortiment, Mn };
    const Columns c(st, {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "Dodavatel_ID_Sklad",
                         "Odberatel_ID_Zavod", "Odberatel_ID_Stredisko", "Odberatel_ID_Usek", "Odberatel_ID_Sklad",
                         "ID_ExterniSklad", "DruhPohybu", "Vykon", "Rok", "Sortiment", "mnozstvi"});
    while (st.step()) {
        stock.group(st);
        if (skipped(st, c[Rok], c[Mn]))
            continue;
        // Only the enterprise, year, record, kind and assortment are shared by both branches; each
        // branch sets the unit it means.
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
            // Example: a note of section 0 with supplier 4 subtracts from warehouse 4. The same
            // note in section 2 subtracts from locality 4 of that unit.
            from.sklad = from.usek == 0 ? supplier : 0;
            from.lokalita = from.usek == 0 ? 0 : supplier;
            stock.atPlace(from, -amount, kUnorderedGroup);

            // An empty customer is stored as 0 by the note screens: no warehouse.
            const qint64 receiver = orZero(st, c[OdbSklad]);
            // The receiving warehouse is counted under the customer's unit, not the note's.
            if (receiver != 0) {
                StavRow to = r;
                to.zavod = orZero(st, c[OdbZavod]);
                to.stredisko = orZero(st, c[OdbStredisko]);
                to.usek = orZero(st, c[OdbUsek]);
                to.sklad = receiver;
                stock.inWarehouse(to, amount);
            }
        } else if (MovementKind(r.druh) == MovementKind::PurchaseAtExternal) {
            // A purchase adds at the external locality under the note's unit. Other delivery kinds
            // add nothing.
            r.zavod = orZero(st, c[Zavod]);
            r.stredisko = orZero(st, c[Stredisko]);
            r.usek = orZero(st, c[Usek]);
            r.lokalitaExt = orZero(st, c[Externi]);
            stock.atExternal(r, amount);
        }
    }
}

void addOpening(Database& db, ContributionSink& stock, const QVariantList& section)
{
    Statement st = db.prepare(QStringLiteral("select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, "
                                             "ID_Lokalita, Rok, Sortiment, Mnozstvi from Stav0")
                              + (section.isEmpty() ? QString() : kSectionWhere) + QStringLiteral(" order by rowid"));
    st.bindAll(section);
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
        // Opening rows bypass skipped: a row with a zero or negative amount or no year still
        // contributes, and an empty amount counts as 0.
        stock.atPlace(r, st.isNull(8) ? 0.0 : st.real(8), kUnorderedGroup);
    }
}

void writeStock(Database& db, const std::vector<StavRow>& rows)
{
    const LocalityNames names(db);
    RowWriter insert(db, QStringLiteral("Stav"),
                     {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Zavod"), QStringLiteral("ID_Stredisko"),
                      QStringLiteral("ID_Usek"), QStringLiteral("ID_Sklad"), QStringLiteral("ID_Lokalita"),
                      QStringLiteral("ID_Lokalita_Ext"), QStringLiteral("Lokalita"), QStringLiteral("Rok"),
                      QStringLiteral("Sortiment"), QStringLiteral("Vykon"), QStringLiteral("DruhPohybu"),
                      QStringLiteral("Mnozstvi"), QStringLiteral("Etaz"), QStringLiteral("IdEtaz"),
                      QStringLiteral("Potvrzeno")});
    // In the warehouse, locality, external locality and stamp columns, kEmpty becomes NULL. The
    // unit, year, assortment, record, kind and amount are written as they are.
    const auto orNull = [](qint64 v) { return v == kEmpty ? QVariant() : QVariant(v); };
    for (const StavRow& r : rows) {
        LocalityNames::Names n;
        // Each row's locality name and stand are looked up from its unit and its locality or
        // external locality.
        names.name({{r.podnik, r.zavod, r.stredisko, r.usek}}, r.lokalita, r.lokalitaExt, n);
        insert.write({r.podnik, r.zavod, r.stredisko, r.usek, orNull(r.sklad), orNull(r.lokalita),
                      orNull(r.lokalitaExt), n.lokalita, r.rok, r.sortiment, r.vykon, r.druh, r.mnozstvi, n.etaz,
                      n.idEtaz, orNull(r.potvrzeno)});
    }
    insert.finish();
}

} // namespace kmenak::stockrows
