// The stock a save keeps current without a full rebuild, against the full
// rebuild of the same data, row for row, after every step of random
// sequences of saves, confirmations, corrections, acceptances and lines
// taken away.
#include "app/deliverynote.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "stock/obnovstav.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Plant 1: centre 1 a forest district with section 1 (a stand and two
// landings), centre 2 an expedition warehouse (section 0) whose wood is
// hauled in from section 1 and out to a customer; an external supplier's
// locality.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES'),(23456789,'Dřevo Kolář');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL),(1,1,2,91200000);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1),(1,1,2,0);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM'),(1,1,1,1,3,2,'OM');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5,23456789,1,'P');
)";

// A table's rows in a fixed order, the amounts to a millionth (a kept row
// adds its differences in another order than the rebuild).
QStringList rowsOf(Database& db, const QString& table)
{
    const QString columns = QStringLiteral("ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, %1Lokalita, "
                                           "Rok, Sortiment, %2Etaz, IdEtaz")
                                .arg(table == QLatin1String("Stav") ? QStringLiteral("ID_Lokalita_Ext, ") : QString(),
                                     table == QLatin1String("Stav") ? QStringLiteral("Vykon, DruhPohybu, Potvrzeno, ")
                                                                    : QString());
    return rowTexts(db, QStringLiteral("select %1, round(cast(Mnozstvi as numeric), 6) + 0.0 from %2 order by %1, 12")
                            .arg(columns, table));
}

class Ledger {
public:
    Folders folders;
    std::unique_ptr<Started> app;
    std::unique_ptr<DeliveryNote> note;
    std::unique_ptr<ProductionDocument> document;
    Database reference;

    explicit Ledger(bool confirmedOnly)
    {
        app = std::make_unique<Started>(folders.paths());
        global().FDConnectionKmenak.exec(QString::fromUtf8(kEnterprise));
        EXPECT_TRUE(global().services().maintenance.OpenData());
        global().services().stock.setConfirmedOnly(confirmedOnly);
        global().services().stock.forceObnovStav();
        note = std::make_unique<DeliveryNote>(global());
        document = std::make_unique<ProductionDocument>(global());
        // The rebuild to compare with runs on a connection of its own and is
        // rolled back, so that the program's connection sees no change.
        if (folders.paths().server.isEmpty())
            reference.open(folders.paths().stockDatabase());
        else
            reference.connect(folders.paths().server, ServerPart::Ledger);
    }
    TFGlobal& global() const { return *app->global; }

    void toCentre(int centre)
    {
        EXPECT_TRUE(global().FDTStredisko.locate(QStringLiteral("ID_Stredisko"), {centre}));
    }

    // Whether the stock and the opening state are what a full rebuild makes.
    void expectRebuilt(const std::string& step)
    {
        Database& db = global().FDConnectionKmenak;
        const QStringList kept = rowsOf(db, QStringLiteral("Stav"));
        const QStringList opening = rowsOf(db, QStringLiteral("Stav0"));
        Transaction t(reference);
        ObnovStav(reference, global().services().stock.confirmedOnly());
        EXPECT_EQ(kept, rowsOf(reference, QStringLiteral("Stav"))) << step;
        EXPECT_EQ(opening, rowsOf(reference, QStringLiteral("Stav0"))) << step;
    }
};

struct Random {
    std::mt19937 rnd;
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rnd); }
    template <class T>
    T of(std::initializer_list<T> items)
    {
        return items.begin()[below(int(items.size()))];
    }
};

QList<QVariantMap> noteLines(Random& r)
{
    QList<QVariantMap> lines;
    const int count = 1 + r.below(4);
    for (int i = 1; i <= count; ++i)
        lines.append({{QStringLiteral("ID_Dodavka"), i},
                      {QStringLiteral("Vlhkost"), 2},
                      {QStringLiteral("Sortiment"), r.of({101, 102, 110})},
                      {QStringLiteral("Mnozstvi"), r.of({1.5, 2.25, 7.0, 12.5})},
                      {QStringLiteral("MnozstviPrm"), 1.0},
                      {QStringLiteral("CenaF"), 1200.0}});
    return lines;
}

QList<QVariantMap> records(Random& r)
{
    QList<QVariantMap> records;
    const int count = 1 + r.below(4);
    for (int i = 1; i <= count; ++i)
        records.append({{QStringLiteral("Zaznam"), i},
                        {QStringLiteral("PopisCinnosti"), QStringLiteral("Těžba")},
                        {QStringLiteral("DruhPohybu"), 1},
                        {QStringLiteral("Vykon"), 111},
                        {QStringLiteral("Podvykon"), 1110101},
                        {QStringLiteral("ID_Lokalita"), r.of({1, 2, 3})},
                        {QStringLiteral("Sortiment"), r.of({101, 102, 110})},
                        {QStringLiteral("Mnozstvi"), r.of({3.0, 8.5, 20.0})},
                        {QStringLiteral("MnozstviPrm"), 1.0}});
    return records;
}

// Moves the headers to a random stored document of the centre that is open
// (or stamped) and no correction; false when there is none.
bool toStored(TableDataSet& headers, Random& r, bool stamped)
{
    QList<int> rows;
    for (int i = 0; i < headers.recordCount(); ++i)
        if (headers.rowValue(i, headers.fieldIndex(QStringLiteral("Razitko"))).isNull() != stamped
            && headers.rowValue(i, headers.fieldIndex(QStringLiteral("Oprava"))).toLongLong() == 0)
            rows.append(i);
    if (rows.isEmpty())
        return false;
    headers.moveTo(rows[r.below(int(rows.size()))]);
    return true;
}

bool toStoredNote(Ledger& l, Random& r, bool stamped)
{
    if (!toStored(l.global().FDTDodaciList, r, stamped))
        return false;
    l.note->NaplnDodList();
    return true;
}

bool toStoredDocument(Ledger& l, Random& r, bool stamped)
{
    if (!toStored(l.global().FDTVyrobniList, r, stamped))
        return false;
    l.document->NaplnDataSet();
    return true;
}

// One random step; what it did.
std::string step(Ledger& l, Random& r)
{
    TFGlobal& g = l.global();
    switch (r.below(9)) {
    case 0:
    case 1: { // a new note: haulage out of section 1 or the warehouse, or a purchase
        const bool fromWarehouse = r.below(3) == 0;
        const bool purchase = !fromWarehouse && r.below(4) == 0;
        l.toCentre(fromWarehouse ? 2 : 1);
        g.services().documents.NovyDodaciList();
        l.note->NaplnDodList();
        QVariantMap header;
        if (purchase) {
            l.note->setKind(NoteKind::Purchase);
            header.insert(QStringLiteral("ID_ExterniSklad"), 5);
            header.insert(QStringLiteral("Dodavatel_ID_Sklad"), 23456789);
        } else {
            if (!fromWarehouse)
                header.insert(QStringLiteral("Dodavatel_ID_Sklad"), r.of({2, 3}));
            header.insert(QStringLiteral("Odberatel_ID_Sklad"),
                          fromWarehouse ? 45678901 : r.of({45678901, 91200000, 91200000}));
        }
        l.note->fillWorking(header, noteLines(r));
        l.note->ZapisDodList(r.below(2) == 0);
        return purchase ? "new purchase" : fromWarehouse ? "new note out of the warehouse" : "new note";
    }
    case 2: { // an open note's lines changed, fewer or more, then saved or confirmed
        l.toCentre(r.of({1, 2}));
        if (!toStoredNote(l, r, false))
            return "no open note";
        QList<QVariantMap> lines = noteLines(r);
        if (r.below(3) == 0)
            lines = lines.mid(0, 1);
        l.note->fillWorking({}, lines);
        l.note->ZapisDodList(r.below(2) == 0);
        return "open note changed";
    }
    case 3: { // an open note confirmed as it is
        l.toCentre(r.of({1, 2}));
        if (!toStoredNote(l, r, false))
            return "no open note";
        l.note->ZapisDodList(true);
        return "open note confirmed";
    }
    case 4: { // a stamped note corrected by subtraction
        l.toCentre(r.of({1, 2}));
        if (!toStoredNote(l, r, true))
            return "no stamped note";
        l.note->OpravaOdpoctem(false);
        return "note corrected";
    }
    case 5: { // a stamped note accepted with other quantities
        l.toCentre(r.of({1, 2}));
        if (!toStoredNote(l, r, true))
            return "no stamped note";
        const qint64 id = l.note->NoveIdPrejimka();
        QList<double> received;
        for (const DeliveryNote::AcceptanceRow& row : l.note->acceptanceRows())
            received.append(row.prijemM3.toDouble() * r.of({0.5, 1.0, 1.25}));
        l.note->ZapisElPrejimku(id, received, false);
        return "note accepted";
    }
    case 6: { // a new production document
        l.toCentre(1);
        g.services().documents.NovyVyrobniList();
        g.FDTVyrobniList.setValue(QStringLiteral("Rok"), 2024);
        l.document->NaplnDataSet();
        l.document->fillWorking({}, records(r));
        l.document->ZapisDoklad(r.below(2) == 0);
        return "new production";
    }
    case 7: { // an open production document changed or confirmed
        l.toCentre(1);
        if (!toStoredDocument(l, r, false))
            return "no open production";
        if (r.below(2) == 0)
            l.document->fillWorking({}, records(r));
        l.document->ZapisDoklad(r.below(2) == 0);
        return "open production changed";
    }
    default: { // a stamped production document corrected
        l.toCentre(1);
        if (!toStoredDocument(l, r, true))
            return "no stamped production";
        l.document->OpravaOdpoctem(false);
        return "production corrected";
    }
    }
}

} // namespace

TEST(StockUpkeep, SavesKeepTheStockAFullRebuildMakes)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        // The second seed counts every document, the others stamped ones.
        Ledger l(seed != 2);
        Random r{std::mt19937(seed)};
        l.app->dialogs.answers = std::deque<bool>(2000, true);
        int steps = 0;
        int rebuilt = 0;
        for (int i = 0; i < 60; ++i) {
            const qsizetype rebuildsBefore = l.app->dialogs.progressTitles.count(QStringLiteral("Přepočet stavu"));
            std::string did;
            // A refused write leaves the stock as it was, which is checked too.
            try {
                did = step(l, r);
            } catch (const Error& e) {
                did = "refused: " + e.message().toStdString();
            }
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", step " << i << ": " << did);
            if (did.rfind("no ", 0) == 0)
                continue;
            ++steps;
            if (l.app->dialogs.progressTitles.count(QStringLiteral("Přepočet stavu")) > rebuildsBefore)
                ++rebuilt;
            l.expectRebuilt(did);
        }
        // The steps the save kept itself are most of them. On the server the
        // comparison rebuild above writes to the same ledger from a
        // connection of its own, which the program rightly takes for another
        // program's change and rebuilds after (the stock is the same, as
        // checked above).
        EXPECT_GT(steps, 40);
        if (!onServer())
            EXPECT_LT(rebuilt * 4, steps) << rebuilt << " of " << steps << " steps rebuilt the whole stock";
    }
}

// A stored amount that differs from the save's own sums only in the noise of
// their last bits, as another order of adding the records leaves it, is kept
// current without a full rebuild.
TEST(StockUpkeep, NoiseInAStoredAmountNeedsNoFullRebuild)
{
    Ledger l(false);
    const QList<QVariantMap> felling{{{QStringLiteral("Zaznam"), 1},
                                      {QStringLiteral("PopisCinnosti"), QStringLiteral("Těžba")},
                                      {QStringLiteral("DruhPohybu"), 1},
                                      {QStringLiteral("Vykon"), 111},
                                      {QStringLiteral("Podvykon"), 1110101},
                                      {QStringLiteral("ID_Lokalita"), 1},
                                      {QStringLiteral("Sortiment"), 101},
                                      {QStringLiteral("Mnozstvi"), 8.5},
                                      {QStringLiteral("MnozstviPrm"), 1.0}}};
    const auto saveFelling = [&] {
        l.toCentre(1);
        l.global().services().documents.NovyVyrobniList();
        l.global().FDTVyrobniList.setValue(QStringLiteral("Rok"), 2024);
        l.document->NaplnDataSet();
        l.document->fillWorking({}, felling);
        l.document->ZapisDoklad(false);
    };
    const auto rebuilds = [&] { return l.app->dialogs.progressTitles.count(QStringLiteral("Přepočet stavu")); };
    saveFelling();
    l.global().FDConnectionKmenak.exec(QStringLiteral("update Stav set Mnozstvi=Mnozstvi+1e-13"));
    l.global().services().stock.markCurrent();
    const qsizetype before = rebuilds();
    saveFelling();
    EXPECT_EQ(rebuilds(), before);
    l.expectRebuilt("the second felling");
}
