#include "app/services.h"
#include "test_support.h"

#include "base/error.h"
#include "eudr/eudrexport.h"
#include "eudr/plotmap.h"
#include "eudr/tracing.h"
#include "reports/lhpimport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Section 1/1/1 with stands 12a1 (two storeys), 12b1, 13a1 and 14a2 and two
// yards; centre 1/1/2 is the expedition warehouse 91200000.
//   stand 12a1 (loc 1) ─┐
//   stand 12b1 (loc 2) ─┴ skidding → landing 3 → note 1/1/1/1 to the sawmill
//   stand 13a1 (loc 5) ── skidding → roadside yard 4 → haulage 1/1/1/2 → ES
//       → note 1/1/2/0/1 to the sawmill (fuelwood)
//   stand 14a2 (loc 6): a felling and skidding to yard 4 superseded and
//       cancelled by its correction; sold standing by note 1/1/1/4
//   note 1/1/1/3: a purchase from an external supplier
//   note 1/1/1/5: a superseded note
// Invoice 1 holds notes 1/1/1/1 and 1/1/2/0/1.
const char* const kLedger = R"(
delete from Podnik;
insert into Podnik (ID_podnik, Cislo, Nazev) values (1, 7, 'Lesy Horní Bečva');
insert into Zavod values (1, 1, 'Závod Rožnov', NULL);
insert into Stredisko values (1, 1, 1, NULL, 'Polesí Bečva', NULL), (1, 1, 2, 91200000, 'Expedice', NULL);
insert into Usek values (1, 1, 1, 1, 'Úsek Kněhyně', NULL), (1, 1, 2, 0, 'Sklad', NULL);
insert into Sklady (ID_Sklad, ICO, Nazev) values (45678901, 45678901, 'Pila Hrádek'), (91200000, NULL, 'ES');
insert into Lokalita_Ext values (1, 45678901, 45678901, 3, 'ES cizí', NULL);
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '1'), (14, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2'),
  (11, 411203, 'Rožnov', 12, 'b', '1', '12b1', '1'), (12, 411203, 'Rožnov', 13, 'a', '1', '13a1', '1'),
  (13, 411203, 'Rožnov', 14, 'a', '2', '14a2', '1');
insert into Lokalita values (1, 1, 1, 1, 1, 1, 10, 'P 12a1', NULL, NULL), (1, 1, 1, 1, 2, 1, 11, 'P 12b1', NULL, NULL),
  (1, 1, 1, 1, 3, 2, NULL, 'OM Kněhyně', NULL, NULL), (1, 1, 1, 1, 4, 5, NULL, 'VM u silnice', NULL, NULL),
  (1, 1, 1, 1, 5, 1, 12, 'P 13a1', NULL, NULL), (1, 1, 1, 1, 6, 6, 13, 'na pni 14a2', NULL, NULL);
delete from CenikSortimentu where Kod in (101, 181);
insert into CenikSortimentu (Kod, Popis) values (101, 'SUR.KM.J.SM,JD,DG V KŮŘE'), (181, 'PALIVO JEHLIČNATÉ V KŮŘE');
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Oprava) values
  (1, 1, 1, 1, 1, 2024, 3, 0), (1, 1, 1, 1, 2, 2024, 5, 0),
  (1, 1, 1, 1, 3, 2024, 4, -1), (1, 1, 1, 1, 4, 2024, 4, 1);
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, ID_Etaz,
  ID_Lokalita, ID_Lokalita_Cil, Drevina, Mnozstvi, Sortiment) values
  (1, 1, 1, 1, 1, 1, 1, 111, 10, 1, NULL, 1, 15, 101),
  (1, 1, 1, 1, 1, 2, 1, 111, 14, 1, NULL, 30, 5, 101),
  (1, 1, 1, 1, 1, 3, 1, 111, NULL, 2, NULL, 1, 10, 101),
  (1, 1, 1, 1, 1, 4, 2, 121, NULL, 1, 3, 1, 20, 101),
  (1, 1, 1, 1, 1, 5, 2, 121, NULL, 2, 3, 1, 10, 101),
  (1, 1, 1, 1, 2, 1, 1, 111, 12, 5, NULL, 1, 15, 181),
  (1, 1, 1, 1, 2, 2, 2, 121, 12, 5, 4, 1, 15, 181),
  (1, 1, 1, 1, 3, 1, 1, 111, 13, 6, NULL, 1, 8, 181),
  (1, 1, 1, 1, 3, 2, 2, 121, 13, 6, 4, 1, 8, 181),
  (1, 1, 1, 1, 4, 1, 1, 111, 13, 6, NULL, 1, -8, 181),
  (1, 1, 1, 1, 4, 2, 2, 121, 13, 6, 4, 1, -8, 181);
insert into Faktura (ID_Podnik, ID_Faktura, ID_Doklad, Cislo, Rok, Mesic, Odberatel) values (1, 1, 1, 1, 2024, 6, 45678901);
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, Odberatel_ID_Zavod,
  Odberatel_ID_Stredisko, Odberatel_ID_Usek, Odberatel_ID_Sklad, ID_ExterniSklad, Rok, Mesic, DruhPohybu, ID_Faktura,
  Oprava) values
  (1, 1, 1, 1, 1, 3, NULL, NULL, NULL, 45678901, NULL, 2024, 6, 3, 1, 0),
  (1, 1, 1, 1, 2, 4, 1, 2, 0, 91200000, NULL, 2024, 6, 3, NULL, 0),
  (1, 1, 2, 0, 1, 91200000, NULL, NULL, NULL, 45678901, NULL, 2024, 6, 3, 1, 0),
  (1, 1, 1, 1, 3, NULL, NULL, NULL, NULL, 0, 1, 2024, 6, 10, NULL, 0),
  (1, 1, 1, 1, 4, 6, NULL, NULL, NULL, 45678901, NULL, 2024, 7, 11, NULL, 0),
  (1, 1, 1, 1, 5, 3, NULL, NULL, NULL, 45678901, NULL, 2024, 6, 3, NULL, -1);
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) values
  (1, 1, 1, 1, 1, 1, 101, 20), (1, 1, 1, 1, 1, 2, 101, 5),
  (1, 1, 1, 1, 2, 1, 181, 15),
  (1, 1, 2, 0, 1, 1, 181, 10),
  (1, 1, 1, 1, 3, 1, 101, 7),
  (1, 1, 1, 1, 4, 1, 101, 30),
  (1, 1, 1, 1, 5, 1, 101, 4);
)";

QString square(double lon, double lat)
{
    const double d = 0.003;
    return QStringLiteral("{\"type\":\"Polygon\",\"coordinates\":[[[%1,%2],[%3,%2],[%3,%4],[%1,%4],[%1,%2]]]}")
        .arg(lon, 0, 'f', 6).arg(lat, 0, 'f', 6).arg(lon + d, 0, 'f', 6).arg(lat + d, 0, 'f', 6);
}

struct Ledger {
    Folders folders;
    AppPaths paths = folders.paths();
    Started started{paths};
    TFGlobal& g = *started.global;
    Database& db = g.FDConnectionKmenak;
    Ledger() { db.exec(QString::fromUtf8(kLedger)); }
    QString out(const char* name) const { return QDir(folders.work.path()).filePath(QLatin1String(name)); }
};

// The map the program reads: its file (made when missing) opened into own,
// or on the server the ledger's own tables.
Database& mapOf(Ledger& l, Database& own)
{
    if (onServer())
        return l.db;
    own.open(l.paths.mapDatabase(), Database::Mode::ReadWriteCreate);
    createPlotTables(own);
    return own;
}

// No map: the file removed, or on the server no stored shape.
void removeMap(Ledger& l)
{
    if (onServer())
        l.db.exec(QStringLiteral("delete from PlochaPSK; delete from OdmitnutaPSK"));
    else
        QFile::remove(l.paths.mapDatabase());
}

// The map has 12a1, 12b1 and 13a1; the shape of 14a2 was refused.
void writeMap(Ledger& l)
{
    Database own;
    Database& map = mapOf(l, own);
    const auto add = [&](const QString& dil, const QString& psk, qint64 odd, double lon) {
        map.execute(QStringLiteral("insert into PlochaPSK values (411203, ?, ?, '1', ?, ?, 7.0, 7.1)"),
                    {odd, dil, psk, square(lon, 49.45)});
    };
    add(QStringLiteral("a"), QStringLiteral("12a1"), 12, 18.30);
    add(QStringLiteral("b"), QStringLiteral("12b1"), 12, 18.31);
    add(QStringLiteral("a"), QStringLiteral("13a1"), 13, 18.32);
    map.execute(QStringLiteral("insert into OdmitnutaPSK values (411203, 14, 'a', '2', '14a2', "
                               "'hranice porostní skupiny se sama protíná')"));
}

QStringList standsOf(const Traced& t)
{
    QStringList s;
    for (const TracedPlot& p : t.plots)
        s.append(p.standText);
    return s;
}

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

TEST(Eudr, TracesNotesBackToTheirStands)
{
    Ledger l;
    ASSERT_TRUE(l.started.working());
    struct Case {
        const char* name;
        NoteKey note;
        QStringList stands;
    };
    const Case cases[] = {
        {"a landing fed by two stands lists both", {1, 1, 1, 1}, {"12a1", "12b1"}},
        // The superseded felling at 14a2 and its correction cancel out.
        {"a roadside yard fed through skidding", {1, 1, 1, 2}, {"13a1"}},
        {"the expedition warehouse through the haulage into it", {1, 2, 0, 1}, {"13a1"}},
        {"a stand sold standing is its own plot", {1, 1, 1, 4}, {"14a2"}},
    };
    for (const Case& c : cases) {
        const Traced t = traceNote(l.db, c.note);
        EXPECT_EQ(standsOf(t), c.stands) << c.name;
        EXPECT_TRUE(t.untraceable.isEmpty()) << c.name << ": " << t.untraceable.join(u';').toStdString();
    }

    // Both storeys of 12a1 make one stand group with both species and the
    // document's month.
    const Traced landing = traceNote(l.db, {1, 1, 1, 1});
    const TracedPlot& p = landing.plots.front();
    EXPECT_EQ(p.speciesM3, (std::map<int, double>{{1, 15.0}, {30, 5.0}}));
    EXPECT_EQ(p.firstMonth, 202403);
    EXPECT_EQ(p.via, (QStringList{QStringLiteral("lokalita 1/1/1/1 P 12a1"), QStringLiteral("lokalita 1/1/1/3 OM Kněhyně")}));
    const Traced es = traceNote(l.db, {1, 2, 0, 1});
    EXPECT_EQ(es.plots.front().via.last(), QStringLiteral("expediční sklad 91200000"));
}

TEST(Eudr, InvoiceSumsItsNotesAndRefusals)
{
    Ledger l;
    const Traced t = traceInvoice(l.db, 1);
    EXPECT_EQ(standsOf(t), (QStringList{"12a1", "12b1", "13a1"}));
    EXPECT_EQ(t.assortmentM3, (std::map<qint64, double>{{101, 25.0}, {181, 10.0}}));

    const Traced purchase = traceNote(l.db, {1, 1, 1, 3});
    ASSERT_EQ(purchase.untraceable.size(), 1);
    EXPECT_TRUE(purchase.untraceable.front().contains(QStringLiteral("nákup od cizího dodavatele")));

    struct Refused {
        std::function<void()> trace;
        const char* message;
    };
    const Refused refused[] = {
        {[&] { traceNote(l.db, {1, 1, 1, 5}); }, "nahrazen opravou"},
        {[&] { traceNote(l.db, {1, 1, 1, 99}); }, "neexistuje"},
        {[&] { traceInvoice(l.db, 42); }, "Faktura 42 neexistuje"},
    };
    for (const Refused& r : refused) {
        try {
            r.trace();
            ADD_FAILURE() << r.message;
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(r.message))) << e.message().toStdString();
        }
    }
}

// Wood is traced by place and assortment, and only as far as the year's
// inflow of the assortment into the place covers what left it: the rest is
// opening stock or a purchase, whose harvest the ledger does not know.
TEST(Eudr, TracesByAssortmentAndRefusesWhatTheYearDidNotBring)
{
    // Stav0 rows as the opening state keeps them: some real, some the empty
    // rows every place gets.
    const char* const opening =
        "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, "
        "Mnozstvi) values (1, 1, 2, 0, 91200000, 0, 2024, 102, 12), (1, 1, 1, 1, 0, 4, 2024, 181, 5), "
        "(1, 1, 1, 1, 0, 3, 2024, 101, 0), (1, 1, 1, 1, 0, 3, 2024, 181, 10);";
    struct Case {
        const char* name;
        const char* change;
        NoteKey note;
        QStringList stands;
        QString refusal; // empty: traced completely
    };
    const char* const kMarchFromTheYard =
        "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, "
        "Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, Oprava) values (1, 1, 1, 1, 8, 4, 45678901, 2024, 3, 3, 0);"
        "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) "
        "values (1, 1, 1, 1, 8, 1, 181, 5);";
    const Case cases[] = {
        {"an assortment the warehouse has only from its opening stock",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, "
         "Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, Oprava) values (1, 1, 2, 0, 2, 91200000, 45678901, 2024, 6, 3, 0);"
         "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) "
         "values (1, 1, 2, 0, 2, 1, 102, 5), (1, 1, 2, 0, 2, 2, 181, 4);",
         {1, 2, 0, 2}, {"13a1"},
         QStringLiteral("expediční sklad 91200000, sortiment 102: do 6/2024 odtud odešlo 5,00 m3, ale v roce 2024 "
                        "sem přibylo 0,00 m3")},
        {"more left the yard than the year brought there",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, "
         "Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, Oprava) values (1, 1, 1, 1, 6, 4, 45678901, 2024, 6, 3, 0);"
         "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) "
         "values (1, 1, 1, 1, 6, 1, 181, 5);",
         {1, 1, 1, 6}, {"13a1"},
         QStringLiteral("lokalita 1/1/1/4 VM u silnice, sortiment 181: do 6/2024 odtud odešlo 20,00 m3, ale v roce "
                        "2024 sem přibylo 15,00 m3; zbytek (5,00 m3)")},
        // The yard's opening stock of 181 (5 m3) left in March, before any
        // of the year's wood came: the June note is this year's wood.
        {"the note that took the opening stock", kMarchFromTheYard, {1, 1, 1, 8}, {},
         QStringLiteral("lokalita 1/1/1/4 VM u silnice, sortiment 181: do 3/2024 odtud odešlo 5,00 m3, ale v roce "
                        "2024 sem přibylo 0,00 m3")},
        {"a later note once the opening stock is gone", kMarchFromTheYard, {1, 1, 1, 2}, {"13a1"}, {}},
        // The yard's opening stock went to the warehouse in March; the
        // warehouse's June sale may hold it, though by June the yard's
        // opening stock is gone.
        {"opening stock carried on before it was gone",
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, "
         "Odberatel_ID_Zavod, Odberatel_ID_Stredisko, Odberatel_ID_Usek, Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, "
         "Oprava) values (1, 1, 1, 1, 8, 4, 1, 2, 0, 91200000, 2024, 3, 3, 0);"
         "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) "
         "values (1, 1, 1, 1, 8, 1, 181, 5);",
         {1, 2, 0, 1}, {"13a1"},
         QStringLiteral("lokalita 1/1/1/4 VM u silnice, sortiment 181: do 6/2024 odtud odešlo 20,00 m3, ale v roce "
                        "2024 sem přibylo 15,00 m3")},
        {"an assortment of a landing fed by two stands comes from the stand that gave it",
         "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, "
         "ID_Lokalita, ID_Lokalita_Cil, Drevina, Mnozstvi, Sortiment) values (1, 1, 1, 1, 1, 6, 1, 111, 2, NULL, 1, 6, "
         "181), (1, 1, 1, 1, 1, 7, 2, 121, 2, 3, 1, 6, 181);"
         "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Dodavatel_ID_Sklad, "
         "Odberatel_ID_Sklad, Rok, Mesic, DruhPohybu, Oprava) values (1, 1, 1, 1, 7, 3, 45678901, 2024, 6, 3, 0);"
         "insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) "
         "values (1, 1, 1, 1, 7, 1, 181, 6);",
         {1, 1, 1, 7}, {"12b1"}, {}},
        // The landing holds opening stock of 101, but this year's skidding
        // covers all that left it.
        {"opening stock beside enough of the year's own wood", "", {1, 1, 1, 1}, {"12a1", "12b1"}, {}},
        {"a warehouse fed by this year's haulage only", "", {1, 2, 0, 1}, {"13a1"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger l;
        l.db.exec(QString::fromUtf8(opening));
        l.db.exec(QString::fromUtf8(c.change));
        const Traced t = traceNote(l.db, c.note);
        EXPECT_EQ(standsOf(t), c.stands);
        if (c.refusal.isEmpty()) {
            EXPECT_TRUE(t.untraceable.isEmpty()) << t.untraceable.join(u';').toStdString();
            continue;
        }
        ASSERT_EQ(t.untraceable.size(), 1) << t.untraceable.join(u';').toStdString();
        EXPECT_TRUE(t.untraceable.front().startsWith(c.refusal)) << t.untraceable.front().toStdString();

        // The export is refused with the place and assortment named.
        writeMap(l);
        const QString file = l.out("x.geojson");
        try {
            l.g.services().dueDiligence.ExportEudr(QStringLiteral("%1/%2/%3/%4").arg(c.note.zavod).arg(c.note.stredisko).arg(c.note.usek).arg(
                               c.note.doklad),
                           0, file);
            ADD_FAILURE() << "exported";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("původ nelze dohledat: ") + c.refusal))
                << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(file));
    }

    // A plot's fellings are those of the traced assortment only.
    Ledger l;
    l.db.exec(QString::fromUtf8(cases[5].change));
    const Traced landing = traceNote(l.db, {1, 1, 1, 1});
    ASSERT_EQ(standsOf(landing), (QStringList{"12a1", "12b1"}));
    EXPECT_DOUBLE_EQ(landing.plots[1].fellingM3, 10.0);
}

// Only what was felled and moved up to the note's month can have fed it.
TEST(Eudr, HarvestEndsNoLaterThanTheNote)
{
    Ledger l;
    // An August felling at 12b1 skidded to the landing the June note sells
    // from.
    l.db.exec(QStringLiteral(
        "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Oprava) values "
        "(1, 1, 1, 1, 5, 2024, 8, 0);"
        "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, "
        "ID_Lokalita, ID_Lokalita_Cil, Drevina, Mnozstvi, Sortiment) values (1, 1, 1, 1, 5, 1, 1, 111, 2, NULL, 30, 7, "
        "101), (1, 1, 1, 1, 5, 2, 2, 121, 2, 3, 30, 7, 101);"));
    const Traced june = traceNote(l.db, {1, 1, 1, 1});
    EXPECT_TRUE(june.untraceable.isEmpty()) << june.untraceable.join(u';').toStdString();
    ASSERT_EQ(standsOf(june), (QStringList{"12a1", "12b1"}));
    for (const TracedPlot& p : june.plots)
        EXPECT_LE(p.lastMonth, 202406) << p.standText.toStdString();
    EXPECT_EQ(june.plots[1].speciesM3, (std::map<int, double>{{1, 10.0}}));

    // The same sale in September takes the August wood too.
    l.db.exec(QStringLiteral("update DodaciList set Mesic=9 where ID_Zavod=1 and ID_Stredisko=1 and ID_Usek=1 "
                             "and ID_Doklad=1"));
    const Traced september = traceNote(l.db, {1, 1, 1, 1});
    EXPECT_EQ(september.plots[1].lastMonth, 202408);

    // A June note of a yard whose wood was felled and skidded only in July
    // has nothing to come from.
    l.db.exec(QStringLiteral("update VyrobniList set Mesic=7 where ID_Doklad=2"));
    const Traced yard = traceNote(l.db, {1, 1, 1, 2});
    ASSERT_EQ(yard.untraceable.size(), 1) << yard.untraceable.join(u';').toStdString();
    EXPECT_TRUE(yard.untraceable.front().startsWith(QStringLiteral("lokalita 1/1/1/4 VM u silnice, sortiment 181")))
        << yard.untraceable.front().toStdString();

    // The exported period of the June sale ends in June at the latest.
    writeMap(l);
    l.db.exec(QStringLiteral("update DodaciList set Mesic=6 where ID_Doklad=1"));
    const QString file = l.out("june.geojson");
    l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/1"), 0, file);
    EXPECT_EQ(readJson(summaryPathFor(file))[u"harvestTo"].toString(), QStringLiteral("2024-03-31"));
}

// A stand group's own designation repeats in every compartment; the
// production place names the whole key.
TEST(Eudr, EveryProductionPlaceIsUniqueAndNamesTheStandGroup)
{
    Ledger l;
    l.db.exec(QStringLiteral("update LhpEtaz set PSK='1'"));
    {
        Database own;
        Database& map = mapOf(l, own);
        int i = 0;
        for (const auto& [odd, dil] : {std::pair{12, "a"}, {12, "b"}, {13, "a"}})
            map.execute(QStringLiteral("insert into PlochaPSK values (411203, ?, ?, '1', '1', ?, 7.0, 7.1)"),
                        {odd, QString::fromLatin1(dil), square(18.30 + 0.01 * i++, 49.45)});
    }
    const QString file = l.out("faktura1.geojson");
    l.g.services().dueDiligence.ExportEudr({}, 1, file);
    QStringList places;
    for (const QJsonValue& f : readJson(file)[u"features"].toArray())
        places.append(f.toObject()[u"properties"].toObject()[u"ProductionPlace"].toString());
    EXPECT_EQ(places, (QStringList{QStringLiteral("LHC 411203 Rožnov, oddělení 12, dílec a, porost 1, PSK 1"),
                                   QStringLiteral("LHC 411203 Rožnov, oddělení 12, dílec b, porost 1, PSK 1"),
                                   QStringLiteral("LHC 411203 Rožnov, oddělení 13, dílec a, porost 1, PSK 1")}));
    QStringList summaryPlaces;
    for (const QJsonValue& p : readJson(summaryPathFor(file))[u"plots"].toArray())
        summaryPlaces.append(p.toObject()[u"productionPlace"].toString());
    EXPECT_EQ(summaryPlaces, places);
}

TEST(Eudr, HsHeadingFromThePriceListName)
{
    EXPECT_EQ(hsHeading(QStringLiteral("PALIVO LISTNATÉ VK-měkké")), 4401);
    EXPECT_EQ(hsHeading(QStringLiteral("Palivo jehličnaté - sklad")), 4401);
    EXPECT_EQ(hsHeading(QStringLiteral("Odpadové dříví-listnaté-M")), 4401);
    EXPECT_EQ(hsHeading(QStringLiteral("VLÁKNINA SM v celých délk")), 4403);
    EXPECT_EQ(hsHeading(QStringLiteral("SUR.KM. BOR v kůře")), 4403);
    EXPECT_EQ(summaryPathFor(QStringLiteral("/x/f.geojson")), QStringLiteral("/x/f.souhrn.json"));
}

TEST(Eudr, ExportWritesTheCollectionAndTheSummary)
{
    Ledger l;
    writeMap(l);
    const QString file = l.out("faktura1.geojson");
    const QString summaryPath = l.g.services().dueDiligence.ExportEudr({}, 1, file);

    const QJsonObject geo = readJson(file);
    EXPECT_EQ(geo[u"type"].toString(), QStringLiteral("FeatureCollection"));
    const QJsonArray features = geo[u"features"].toArray();
    ASSERT_EQ(features.size(), 3);
    const QJsonObject first = features[0].toObject();
    EXPECT_EQ(first[u"geometry"].toObject()[u"type"].toString(), QStringLiteral("Polygon"));
    const QJsonObject props = first[u"properties"].toObject();
    EXPECT_EQ(props[u"ProducerName"].toString(), QStringLiteral("Lesy Horní Bečva"));
    EXPECT_EQ(props[u"ProducerCountry"].toString(), QStringLiteral("CZ"));
    EXPECT_EQ(props[u"ProductionPlace"].toString(),
              QStringLiteral("LHC 411203 Rožnov, oddělení 12, dílec a, porost 1, PSK 12a1"));
    EXPECT_DOUBLE_EQ(props[u"Area"].toDouble(), 7.0);

    const QJsonObject s = readJson(summaryPath);
    EXPECT_DOUBLE_EQ(s[u"quantityM3"].toDouble(), 35.0);
    const QJsonArray hs = s[u"commodities"].toArray();
    ASSERT_EQ(hs.size(), 2);
    EXPECT_EQ(hs[0].toObject()[u"hsHeading"].toString(), QStringLiteral("4401"));
    EXPECT_DOUBLE_EQ(hs[0].toObject()[u"quantityM3"].toDouble(), 10.0);
    EXPECT_EQ(hs[1].toObject()[u"hsHeading"].toString(), QStringLiteral("4403"));
    EXPECT_DOUBLE_EQ(hs[1].toObject()[u"quantityM3"].toDouble(), 25.0);
    const QJsonArray species = s[u"species"].toArray();
    ASSERT_EQ(species.size(), 2);
    EXPECT_EQ(species[0].toObject()[u"commonName"].toString(), QStringLiteral("Smrk ztepilý"));
    EXPECT_EQ(species[1].toObject()[u"scientificName"].toString(), QStringLiteral("Larix decidua"));
    EXPECT_EQ(s[u"harvestFrom"].toString(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(s[u"harvestTo"].toString(), QStringLiteral("2024-05-31"));
}

TEST(Eudr, ExportRefusesWhatItCannotMakeComplete)
{
    Ledger l;
    const QString file = l.out("x.geojson");
    struct Case {
        const char* name;
        QString note;
        bool map;
        QStringList named;
    };
    const Case cases[] = {
        {"no map file", QStringLiteral("1/1/1/1"), false, {QStringLiteral("Naimportujte lesní hospodářský plán")}},
        {"a stand without a shape, with the reason", QStringLiteral("1/1/1/4"), true,
         {QStringLiteral("PSK 14a2 nemá v mapě tvar"), QStringLiteral("se sama protíná")}},
        {"a purchase", QStringLiteral("1/1/1/3"), true, {QStringLiteral("nákup od cizího dodavatele")}},
        {"a malformed note", QStringLiteral("1/1/x"), true, {QStringLiteral("závod/středisko/úsek/číslo")}},
    };
    for (const Case& c : cases) {
        removeMap(l);
        if (c.map)
            writeMap(l);
        try {
            l.g.services().dueDiligence.ExportEudr(c.note, 0, file);
            ADD_FAILURE() << c.name;
        } catch (const AppError& e) {
            for (const QString& part : c.named)
                EXPECT_TRUE(e.message().contains(part)) << c.name << ": " << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(file)) << c.name;
        EXPECT_FALSE(QFile::exists(summaryPathFor(file))) << c.name;
    }

    // Never over a file the program works with.
    removeMap(l);
    writeMap(l);
    for (const QString& target : {l.paths.stockDatabase(), l.paths.mapDatabase()}) {
        const QByteArray before = fileHash(target);
        try {
            l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/1"), 0, target);
            ADD_FAILURE() << "written over " << target.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("se kterým program pracuje"))) << e.message().toStdString();
        }
        EXPECT_EQ(fileHash(target), before);
    }

    // Wood felled at a place the plan has no stand for has no plot to give.
    l.db.exec(QStringLiteral("insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, "
                             "DruhPohybu, Vykon, ID_Lokalita, Drevina, Mnozstvi, Sortiment) "
                             "values (1, 1, 1, 1, 1, 6, 1, 111, 3, 1, 2, 101)"));
    try {
        l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/1"), 0, file);
        ADD_FAILURE() << "a felling without a stand passed";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("těžba bez porostu"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST(Eudr, HarvestWithoutAMonthIsRefusedNamingTheDocument)
{
    // The harvest dates are the months of the felling documents, or of
    // the note for a stand sold standing.
    struct Case {
        const char* name;
        const char* change;
        QString note;
        QString named;
    };
    const Case cases[] = {
        {"felling document of month 0", "update VyrobniList set Mesic=0 where ID_Doklad=2", QStringLiteral("1/1/1/2"),
         QStringLiteral("výrobní doklad 1/1/1/2 nemá vyplněný měsíc")},
        {"stand sold standing by a note of month 0", "update DodaciList set Mesic=0 where ID_Doklad=4",
         QStringLiteral("1/1/1/4"), QStringLiteral("dodací list 1/1/1/4 nemá vyplněný měsíc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ledger l;
        writeMap(l);
        {
            // 14a2 gets a shape, and its felling and correction go, so the
            // note sells it standing.
            Database own;
            Database& map = mapOf(l, own);
            map.exec(QStringLiteral("delete from OdmitnutaPSK"));
            map.execute(QStringLiteral("insert into PlochaPSK values (411203, 14, 'a', '2', '14a2', ?, 7.0, 7.1)"),
                        {square(18.33, 49.45)});
        }
        l.db.exec(QStringLiteral("delete from Vykon where ID_Doklad in (3, 4)"));
        l.db.exec(QString::fromUtf8(c.change));
        const QString file = l.out("x.geojson");
        try {
            l.g.services().dueDiligence.ExportEudr(c.note, 0, file);
            ADD_FAILURE() << "exported: " << readJson(summaryPathFor(file))[u"harvestFrom"].toString().toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(c.named)) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(file));
    }
}

// Writes the invoice's GeoJSON where KMENAK_EUDR_SAMPLE says, for the
// schema check (eudr.geojson_schema); without it only checks the export ran.
TEST(Eudr, WritesTheSample)
{
    Ledger l;
    writeMap(l);
    const QString target = qEnvironmentVariableIsSet("KMENAK_EUDR_SAMPLE")
        ? qEnvironmentVariable("KMENAK_EUDR_SAMPLE")
        : l.out("sample.geojson");
    l.g.services().dueDiligence.ExportEudr({}, 1, target);
    EXPECT_TRUE(QFile::exists(target));
}

namespace {

// A stand group of the ledger's plan with a square shape of its own, 100 m
// a side at X x (S-JTSK), and its storeys.
struct PlanGroup {
    int odd;
    const char* dil;
    const char* psk;
    QStringList storeys;
    double x;
};

// The ledger's stands (its localities and records name 10 to 14) and 15a1,
// which nothing names.
const QList<PlanGroup> kLedgerGroups = {
    {12, "a", "12a1", {"1", "2"}, 1100000},
    {12, "b", "12b1", {"1"}, 1101000},
    {13, "a", "13a1", {"1"}, 1102000},
    {14, "a", "14a2", {"1"}, 1103000},
    {15, "a", "15a1", {"1"}, 1104000},
};

QString writeLedgerPlan(const Ledger& l, const QList<PlanGroup>& groups)
{
    QByteArray xml = "<DATAISLH><LHC LHC_KOD=\"411203\" LHC_NAZ=\"Rožnov\">";
    for (const PlanGroup& g : groups) {
        const QString por = QString::fromLatin1(g.psk).right(1);
        xml += QStringLiteral("<ODD ODD=\"%1\"><DIL DIL=\"%2\"><POR POR=\"%3\"><PSK PSK=\"%4\"><PSK_OBRAZ><P><L>")
                   .arg(g.odd)
                   .arg(QLatin1String(g.dil), por, QLatin1String(g.psk))
                   .toUtf8();
        for (const auto& [x, y] : {std::pair{g.x, 600000.0}, {g.x, 599900.0}, {g.x - 100, 599900.0},
                                   {g.x - 100, 600000.0}, {g.x, 600000.0}})
            xml += QStringLiteral("<B S=\"%1$%2\"/>").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2).toUtf8();
        xml += "</L></P></PSK_OBRAZ>";
        for (const QString& etaz : g.storeys)
            xml += QStringLiteral("<ETZ ETAZ=\"%1\"><DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"10\"/></ETZ>").arg(etaz).toUtf8();
        xml += "</PSK></POR></DIL></ODD>";
    }
    xml += "</LHC></DATAISLH>";
    const QString path = l.out("plan.xml");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    return path;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

QString storeyIds(Database& db)
{
    QStringList ids;
    Statement st = db.prepare(QStringLiteral("select PSK, ETAZ, IdEtaz from LhpEtaz order by IdEtaz"));
    while (st.step())
        ids.append(QStringLiteral("%1/%2=%3").arg(st.value(0).toString(), st.value(1).toString()).arg(st.int64(2)));
    return ids.join(QLatin1Char(' '));
}

} // namespace

// The plan imported again with a new stand group first: every stand keeps
// its number, so the ledger's localities and records still name the same
// stands and the export declares the same polygons.
TEST(Eudr, ReimportedPlanKeepsTheStandsTheLedgerNames)
{
    Ledger l;
    ASSERT_TRUE(l.started.working());
    l.g.Lhp().XmlToDb(writeLedgerPlan(l, kLedgerGroups));
    const QString numbered = QStringLiteral("12a1/1=10 12b1/1=11 13a1/1=12 14a2/1=13 12a1/2=14 15a1/1=15");
    EXPECT_EQ(storeyIds(l.db), numbered);
    const QString first = l.out("first.geojson"), again = l.out("again.geojson");
    l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/1"), 0, first);

    QList<PlanGroup> withNewFirst = kLedgerGroups;
    withNewFirst.prepend({11, "a", "11a1", {"1"}, 1090000});
    const PlanImportCounts counts = l.g.Lhp().XmlToDb(writeLedgerPlan(l, withNewFirst));
    EXPECT_TRUE(counts.storeysOutOfPlan.isEmpty());
    EXPECT_EQ(storeyIds(l.db), numbered + QStringLiteral(" 11a1/1=16"));
    EXPECT_EQ(l.db.scalar(QStringLiteral("select count(*) from LhpDrv")).toInt(), 7);
    l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/1"), 0, again);
    EXPECT_EQ(fileBytes(again), fileBytes(first));
    EXPECT_TRUE(l.started.dialogs.messages.isEmpty()) << l.started.dialogs.messages.join(u'\n').toStdString();
}

// A stand the new plan no longer has stays while the ledger names it, with
// its species and its shape, marked in the map and named by the import and
// the export; a stand nothing names goes. Back in a plan, it is plain again.
TEST(Eudr, StandMissingFromTheNewPlanIsKeptWhileTheLedgerNamesIt)
{
    Ledger l;
    ASSERT_TRUE(l.started.working());
    l.g.Lhp().XmlToDb(writeLedgerPlan(l, kLedgerGroups));
    const QString first = l.out("first.geojson"), again = l.out("again.geojson");
    l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/2"), 0, first);

    QList<PlanGroup> without = kLedgerGroups;
    without.removeAt(4); // 15a1, named by nothing
    without.removeAt(2); // 13a1, named by locality 5 and the records of 1/1/1/2
    const PlanImportCounts counts = l.g.Lhp().XmlToDb(writeLedgerPlan(l, without));
    ASSERT_EQ(counts.storeysOutOfPlan.size(), 1);
    EXPECT_TRUE(counts.storeysOutOfPlan[0].contains(QStringLiteral("etáž 12 ")));
    EXPECT_TRUE(counts.storeysOutOfPlan[0].contains(QStringLiteral("13a1")));
    EXPECT_EQ(storeyIds(l.db), QStringLiteral("12a1/1=10 12b1/1=11 13a1/1=12 14a2/1=13 12a1/2=14"));
    EXPECT_EQ(l.db.scalar(QStringLiteral("select count(*) from LhpDrv where IdEtaz=12")).toInt(), 1);
    {
        Database own;
        Database& map = mapOf(l, own);
        const PlotKey kept{411203, 13, QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("13a1")};
        EXPECT_TRUE(findPlot(map, kept));
        EXPECT_FALSE(findPlot(map, {411203, 15, QStringLiteral("a"), QStringLiteral("1"), QStringLiteral("15a1")}));
        EXPECT_TRUE(outOfPlanNote(map, kept).contains(QStringLiteral("z dřívějšího plánu")));
        EXPECT_EQ(outOfPlanNote(map, {411203, 12, QStringLiteral("b"), QStringLiteral("1"), QStringLiteral("12b1")}),
                  QString());
        EXPECT_EQ(map.scalar(QStringLiteral("select ETAZ from EtazMimoPlan where PSK='13a1'")).toString(),
                  QStringLiteral("1"));
    }

    // The export uses the stand's own kept shape and says so.
    l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/2"), 0, again);
    EXPECT_EQ(fileBytes(again), fileBytes(first));
    ASSERT_EQ(l.started.dialogs.messages.size(), 1);
    EXPECT_TRUE(l.started.dialogs.messages[0].contains(QStringLiteral("PSK 13a1: porostní skupina už v platném LHP")))
        << l.started.dialogs.messages[0].toStdString();
    const QJsonObject plot = readJson(summaryPathFor(again))[u"plots"].toArray()[0].toObject();
    EXPECT_TRUE(plot[u"planNote"].toString().contains(QStringLiteral("z dřívějšího plánu")));

    // Back in the plan: the same number, no mark.
    const PlanImportCounts back = l.g.Lhp().XmlToDb(writeLedgerPlan(l, kLedgerGroups));
    EXPECT_TRUE(back.storeysOutOfPlan.isEmpty());
    EXPECT_EQ(storeyIds(l.db), QStringLiteral("12a1/1=10 12b1/1=11 13a1/1=12 14a2/1=13 12a1/2=14 15a1/1=15"));
    Database own;
    Database& map = mapOf(l, own);
    EXPECT_EQ(map.scalar(QStringLiteral("select count(*) from EtazMimoPlan")).toInt(), 0);
    EXPECT_EQ(map.scalar(QStringLiteral("select count(*) from PlochaMimoPlan")).toInt(), 0);
}

// A map file that is not a database is named as the map, never as the
// ledger; the plan's import sets it aside and makes it again (a stop puts
// it back).
TEST(Eudr, DamagedMapIsNamedAndImportedAgain)
{
    SKIP_ON_SERVER("a damaged map is the SQLite map file's own");
    Ledger l;
    ASSERT_TRUE(l.started.working());
    const QString map = l.paths.mapDatabase();
    const QString file = l.out("x.geojson");
    // Garbage, and a sound map cut in half.
    writeMap(l);
    const QByteArray whole = fileBytes(map);
    for (const QByteArray& damaged : {QByteArray("not a map at all, ").repeated(300), whole.left(whole.size() / 2)}) {
        QFile f(map);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        try {
            l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/1"), 0, file);
            ADD_FAILURE() << "exported from a damaged map";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Mapa porostních skupin %1 je poškozená").arg(map)))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("Naimportujte znovu lesní hospodářský plán")));
            EXPECT_FALSE(e.message().contains(QStringLiteral("obnovte ji ze zálohy"))) << e.message().toStdString();
        }
        EXPECT_FALSE(QFile::exists(file));
    }
    const QByteArray garbage = fileBytes(map);

    const QString plan = writeLedgerPlan(l, kLedgerGroups);
    // The first report is the reading's, the last one the writing's.
    l.started.dialogs.reports = 0;
    l.started.dialogs.stopAt = 2;
    EXPECT_THROW(l.g.Lhp().XmlToDb(plan, l.started.dialogs.progress(QStringLiteral("Import porostů"), true)),
                 Cancelled);
    EXPECT_EQ(fileBytes(map), garbage);
    EXPECT_FALSE(QFile::exists(map + QStringLiteral(".poskozena")));

    l.started.dialogs.stopAt = 0;
    const PlanImportCounts counts = l.g.Lhp().XmlToDb(plan);
    EXPECT_EQ(counts.damagedMapSetAside, map + QStringLiteral(".poskozena"));
    EXPECT_EQ(fileBytes(counts.damagedMapSetAside), garbage);
    EXPECT_EQ(counts.shapes, 5);
    l.g.services().dueDiligence.ExportEudr(QStringLiteral("1/1/1/1"), 0, file);
    EXPECT_TRUE(QFile::exists(file));
}
