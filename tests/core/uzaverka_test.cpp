#include "app/services.h"
#include "stock/uzaverka.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QRegularExpression>

using namespace kmenak;
using namespace kmenak::test;

namespace {

// Section 1 with locality 1 (on stand 12a1), locality 2 and warehouse 45678901;
// an external locality 5 of a supplier.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(23456789,'Dřevo Kolář');
insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2');
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) values
  (1,1,1,1,1,1,10,'P'),(1,1,1,1,2,2,NULL,'OM');
insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (5, 23456789, 3, 'EX');
)";

// A year of documents (year Y, the current one, as the opening rows the
// rebuild seeds): felling of 10 at locality 1 (stamped) and of 4 at locality 2
// (open), a skidding of all 10 from locality 1 to 2, a purchase of 3 at the
// external locality, an invoice; opening stock of the year before that did
// not move (7 of 113 at locality 2) and some that goes negative (2 of 111 at
// locality 1 less a theft of 5).
QString year()
{
    return QString::fromUtf8(R"(
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Razitko) values
  (1,1,1,1,1,Y,'2024-05-02 08:00:00'), (1,1,1,1,2,Y,NULL), (1,1,1,1,3,Y,'2025-01-10 08:00:00');
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, ID_Lokalita,
  ID_Lokalita_Cil, IdSklad, Sortiment, Mnozstvi) values
  (1,1,1,1,1,1,1,1,1,NULL,0,112,10), (1,1,1,1,1,2,14,1,1,NULL,0,111,5),
  (1,1,1,1,2,1,1,1,2,NULL,0,112,4),
  (1,1,1,1,3,1,2,2,1,2,0,112,10);
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, DruhPohybu, Vykon, ID_ExterniSklad,
  Rok, Razitko, ID_Faktura) values (1,1,1,1,1,10,1,5,Y,'2024-06-01 08:00:00',1);
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi)
  values (1,1,1,1,1,1,121,3);
insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,1,1);
insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, Mnozstvi) values
  (1,1,1,1,0,2,Y-1,113,7), (1,1,1,1,0,1,Y,111,2);
)").replace(QLatin1String("Y"), QString::number(QDate::currentDate().year()));
}

const QString kOpeningRows = QStringLiteral(
    "select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, ID_Lokalita_Ext, Lokalita, Rok, "
    "Sortiment, Mnozstvi, Etaz, IdEtaz, Potvrzeno from Stav0 order by ID_Lokalita, Lokalita, Sortiment, Mnozstvi");

struct Closing {
    Folders folders;
    std::unique_ptr<Started> app;
    QString copy;

    explicit Closing(const QString& documents = year())
    {
        app = std::make_unique<Started>(folders.paths());
        db().exec(QString::fromUtf8(kEnterprise) + documents);
        copy = QDir(folders.work.path()).filePath(QStringLiteral("uzaverka.sl3"));
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    ScriptedDialogs& dialogs() const { return app->dialogs; }

    // The user's way: the stock screen's rebuild, then the closing with the
    // answers and the year given.
    bool run(bool confirmedOnly, std::deque<bool> answers = {true, true}, int year = 2031)
    {
        global().services().stock.setConfirmedOnly(confirmedOnly);
        global().services().stock.ObnovStav();
        dialogs().answers = std::move(answers);
        dialogs().files = {copy};
        return global().services().stock.RocniUzaverka(true, [year](const QList<int>&, int) { return year; });
    }
    qlonglong documents() const
    {
        qlonglong n = 0;
        for (const char* t : {"VyrobniList", "Vykon", "DodaciList", "Dodavka", "Faktura"})
            n += count(db(), QLatin1String(t));
        return n;
    }
};

} // namespace

TEST(Closing, FinalStateBecomesTheOpeningStateOfTheNewYear)
{
    // Place, warehouse, locality, external, name, year, assortment, amount,
    // stand, stand id, confirmed.
    const QStringList stampedOnly = {
        // The external locality's stock: warehouse and locality 0, its name.
        "1|1|1|1|0|0|0|EX|2031|121|3|NULL|0|0",
        // Opening 2 less the theft of 5: carried negative.
        "1|1|1|1|0|1|0|P|2031|111|-3|12a12|10|0",
        // Felled 10 and skidded away: a zero sum is carried.
        "1|1|1|1|0|1|0|P|2031|112|0|12a12|10|0",
        // Locality 2 has no stand: its stand number is 0, not empty.
        "1|1|1|1|0|2|0|OM|2031|112|10|NULL|0|0",
        // Opening stock that did not move.
        "1|1|1|1|0|2|0|OM|2031|113|7|NULL|0|0",
    };
    QStringList all = stampedOnly;
    // Unconfirmed felling at locality 2 adds to the skidded wood.
    all[3] = QStringLiteral("1|1|1|1|0|2|0|OM|2031|112|14|NULL|0|0");

    for (const auto& [confirmedOnly, expected] : {std::pair{true, stampedOnly}, std::pair{false, all}}) {
        Closing c;
        const qlonglong documents = c.documents();
        ASSERT_TRUE(c.run(confirmedOnly)) << c.dialogs().messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(rowTexts(c.db(), kOpeningRows), expected) << confirmedOnly;
        // A later rebuild names the places again and keeps the stand numbers.
        c.global().services().stock.forceObnovStav();
        EXPECT_EQ(rowTexts(c.db(), kOpeningRows), expected) << confirmedOnly;
        EXPECT_EQ(c.documents(), 0);
        // Stav follows the new opening state alone.
        EXPECT_EQ(c.db().scalar(QStringLiteral("select count(*) from Stav where Vykon<>0 or Rok<>2031")).toInt(), 0);
        EXPECT_DOUBLE_EQ(c.db().scalar(QStringLiteral("select sum(Mnozstvi) from Stav")).toDouble(),
                         c.db().scalar(QStringLiteral("select sum(Mnozstvi) from Stav0")).toDouble());
        EXPECT_EQ(c.dialogs().messages.last(), QStringLiteral("Roční uzávěrka proběhla"));
        // The copy holds the database as it was.
        Database copy;
        copy.open(c.copy, Database::Mode::ReadOnly);
        qlonglong copied = 0;
        for (const char* t : {"VyrobniList", "Vykon", "DodaciList", "Dodavka", "Faktura"})
            copied += count(copy, QLatin1String(t));
        EXPECT_EQ(copied, documents);
        // With the row the rebuild seeded for the felled assortment.
        EXPECT_EQ(count(copy, QStringLiteral("Stav0")), 3);
    }
}

TEST(Closing, SuggestsTheCopyNameAndYears)
{
    Closing c;
    ASSERT_TRUE(c.run(true));
    ASSERT_EQ(c.dialogs().fileDialogs.size(), 1);
    const FileDialog& d = c.dialogs().fileDialogs.first();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Uzaverka_\\d{8}_\\d{6}\\.sl3$")).match(d.fileName).hasMatch())
        << d.fileName.toStdString();
    EXPECT_EQ(d.folder, c.folders.paths().zalohy());
    EXPECT_EQ(d.filter, QStringLiteral("SQLite|*.sl3|All|*.*"));
    EXPECT_EQ(proposedClosingName(QDateTime(QDate(2024, 1, 15), QTime(9, 30, 5))),
              QStringLiteral("Uzaverka_20240115_093005.sl3"));

    const QList<int> years = closingYears(2026);
    EXPECT_EQ(years.size(), 16);
    EXPECT_EQ(years.first(), 2021);
    EXPECT_EQ(years.last(), 2036);
    EXPECT_EQ(proposedClosingYear(2026), 2027);
    for (const auto& [text, year] : {std::pair{"1990", 1990}, {" 2031 ", 2031}, {"příští", 2027}, {"", 2027},
                                      {"0", 2027}, {"-5", 2027}, {"99999", 2027}})
        EXPECT_EQ(closingYearFromText(QString::fromUtf8(text), 2027), year) << text;
}

TEST(Closing, DeclinedStepsChangeNothing)
{
    struct Case {
        const char* name;
        std::deque<bool> answers;
        bool fileExists;
        bool cancelDialog;
    };
    const Case cases[] = {
        {"first question", {false}, false, false},
        {"open documents kept", {true, false}, false, true},
        {"save dialog cancelled", {true, true}, false, true},
        {"existing file kept", {true, true, false}, true, false},
    };
    for (const Case& k : cases) {
        Closing c;
        if (k.fileExists) {
            QFile f(c.copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("do not touch");
        }
        const QByteArray before = fileHash(c.copy);
        c.global().services().stock.ObnovStav();
        const qlonglong opening = count(c.db(), QStringLiteral("Stav0"));
        c.dialogs().answers = k.answers;
        if (!k.cancelDialog)
            c.dialogs().files = {c.copy};
        EXPECT_FALSE(c.global().services().stock.RocniUzaverka(true, [](const QList<int>&, int) {
            ADD_FAILURE() << "the year is not asked";
            return 0;
        })) << k.name;
        EXPECT_EQ(fileHash(c.copy), before) << k.name;
        EXPECT_EQ(c.documents(), 10) << k.name;
        EXPECT_EQ(count(c.db(), QStringLiteral("Stav0")), opening) << k.name;
        EXPECT_TRUE(c.dialogs().messages.isEmpty()) << k.name;
    }
}

TEST(Closing, AsksBeforeOpenDocumentsGoAndNamesTheirSections)
{
    Closing c;
    // A second open document, a delivery note of another section.
    c.db().exec(QStringLiteral(
        "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,2);"
        "insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, DruhPohybu, Vykon, Rok) "
        "values (1,1,1,2,1,3,131,2026);"));
    ASSERT_TRUE(c.run(true));
    ASSERT_EQ(c.dialogs().questions.size(), 2);
    const QString asked = c.dialogs().questions[1];
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Uzávěrka odstraní i nepotvrzené doklady: 2 (výrobní lístky 1, "
                                                "dodací a výkupní lístky 1) v úsecích 1/1/1, 1/1/2.")))
        << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("nezapočítá"))) << asked.toStdString();
    // Not a word of the English buttons in the first question.
    EXPECT_FALSE(c.dialogs().questions[0].contains(QStringLiteral(" No,")));

    // Nothing open: only the first question.
    Closing stamped;
    stamped.db().exec(QStringLiteral("update VyrobniList set Razitko='2024-05-02 08:00:00'"));
    ASSERT_TRUE(stamped.run(true, {true}));
    EXPECT_EQ(stamped.dialogs().questions.size(), 1);
}

TEST(Closing, NewYearMustFollowTheYearClosed)
{
    const int closed = QDate::currentDate().year();
    for (const int year : {closed, closed - 6, 1, 2101}) {
        Closing c;
        c.global().services().stock.ObnovStav();
        const QStringList opening = rowTexts(c.db(), kOpeningRows);
        EXPECT_FALSE(c.run(true, {true, true}, year)) << year;
        EXPECT_EQ(c.documents(), 10) << year;
        EXPECT_EQ(rowTexts(c.db(), kOpeningRows), opening) << year;
        ASSERT_EQ(c.dialogs().messages.size(), 1) << year;
        EXPECT_TRUE(c.dialogs().messages.first().startsWith(QStringLiteral("Roční uzávěrka neproběhla")))
            << c.dialogs().messages.first().toStdString();
    }
    Closing c;
    EXPECT_EQ(closingYearRefusal(c.db(), closed + 1), QString());
    // The year proposed follows the ledger's when that is ahead of the calendar.
    EXPECT_EQ(proposedClosingYear(2026, 2030), 2031);
    EXPECT_EQ(proposedClosingYear(2026, 2024), 2027);
}

TEST(Closing, ExistingFileIsReplacedAfterYes)
{
    Closing c;
    QFile f(c.copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    ASSERT_TRUE(c.run(true, {true, true, true}));
    EXPECT_EQ(c.dialogs().questions.last(), QStringLiteral("Soubor již existuje. Má se přepsat?"));
    Database copy;
    copy.open(c.copy, Database::Mode::ReadOnly);
    EXPECT_EQ(count(copy, QStringLiteral("Vykon")), 4);
}

TEST(Closing, CopyThatCannotBeWrittenStopsBeforeAnythingIsChanged)
{
    // A missing folder; the live database's journal, which the closing's own
    // transaction would write over and remove.
    for (const QString& target : {QStringLiteral("chybi/uzaverka.sl3"), QStringLiteral("Kmenak.sl3-journal")}) {
        Closing c;
        c.copy = QDir(target.startsWith(QLatin1String("chybi")) ? c.folders.work.path() : c.folders.data.path())
                     .filePath(target);
        c.global().services().stock.ObnovStav();
        // A document changed since the last rebuild: not even the stock is
        // rebuilt when the closing cannot go on.
        c.db().exec(QStringLiteral("update Vykon set Mnozstvi=12 where ID_Doklad=1 and Zaznam=1"));
        const QString stockRows = QStringLiteral("select * from Stav order by ID_Lokalita, Sortiment, Mnozstvi");
        const QStringList stock = rowTexts(c.db(), stockRows);
        const QStringList opening = rowTexts(c.db(), kOpeningRows);
        c.dialogs().answers = {true, true, true};
        c.dialogs().files = {c.copy};
        EXPECT_FALSE(c.global().services().stock.RocniUzaverka(true, [](const QList<int>&, int year) { return year; }))
            << target.toStdString();
        ASSERT_EQ(c.dialogs().messages.size(), 1) << target.toStdString();
        EXPECT_TRUE(c.dialogs().messages.first().contains(QStringLiteral("uzávěrka neproběhla"))
                    || c.dialogs().messages.first().contains(QStringLiteral("Kopii databáze nelze uložit")))
            << c.dialogs().messages.first().toStdString();
        EXPECT_EQ(c.documents(), 10);
        EXPECT_EQ(rowTexts(c.db(), kOpeningRows), opening);
        EXPECT_EQ(rowTexts(c.db(), stockRows), stock);
        EXPECT_FALSE(QFile::exists(c.copy));
    }
}

TEST(Closing, AmountsAreCarriedToHundredths)
{
    // 0.1 + 0.2 less 0.3 is not 0 in binary; the new opening state holds 0.
    Closing c{QStringLiteral(
        "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Razitko) values "
        "(1,1,1,1,1,2024,'2024-05-02 08:00:00');"
        "insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, DruhPohybu, Vykon, "
        "ID_Lokalita, IdSklad, Sortiment, Mnozstvi) values (1,1,1,1,1,1,14,1,1,0,131,0.3);"
        "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Sklad, ID_Lokalita, Rok, Sortiment, "
        "Mnozstvi) values (1,1,1,1,0,1,2024,131,0.1), (1,1,1,1,0,1,2024,131,0.2);")};
    ASSERT_TRUE(c.run(true));
    EXPECT_EQ(rowTexts(c.db(), QStringLiteral("select Sortiment, Mnozstvi from Stav0")), QStringList{"131|0"});
}

TEST(Closing, FailureWhileTheNewYearIsWrittenLeavesEverything)
{
    Closing c;
    c.global().services().stock.ObnovStav();
    const QString stockRows = QStringLiteral("select * from Stav order by ID_Lokalita, Sortiment, Mnozstvi");
    const QStringList stock = rowTexts(c.db(), stockRows);
    const QStringList opening = rowTexts(c.db(), kOpeningRows);
    // The last row of the new opening state is refused.
    c.db().exec(QStringLiteral("alter table Stav0 add column Zamek integer constraint refused "
                               "check (Sortiment <> 121 or coalesce(Zamek, 0) = 1)"));
    c.dialogs().answers = {true, true};
    c.dialogs().files = {c.copy};
    EXPECT_THROW(c.global().services().stock.RocniUzaverka(true, [](const QList<int>&, int year) { return year; }), DbError);
    EXPECT_EQ(c.documents(), 10);
    EXPECT_EQ(rowTexts(c.db(), kOpeningRows), opening);
    EXPECT_EQ(rowTexts(c.db(), stockRows), stock);
    // Nothing is left open: the next write goes through.
    c.db().exec(QStringLiteral("alter table Stav0 drop column Zamek"));
    EXPECT_FALSE(c.db().inTransaction());
}

TEST(Closing, DocumentWrittenAfterTheLastRebuildIsCarried)
{
    Closing c;
    c.global().services().stock.ObnovStav();
    c.db().exec(QStringLiteral("update Vykon set Mnozstvi=12 where ID_Doklad=1 and Zaznam=1"));
    c.dialogs().answers = {true, true};
    c.dialogs().files = {c.copy};
    ASSERT_TRUE(c.global().services().stock.RocniUzaverka(true, [](const QList<int>&, int year) { return year; }));
    // Felled 12, skidded 10: 2 stay at locality 1.
    EXPECT_EQ(c.db().scalar(QStringLiteral("select Mnozstvi from Stav0 where ID_Lokalita=1 and Sortiment=112")).toDouble(),
              2.0);
}

TEST(Closing, EmptyClosingStateLeavesAnEmptyOpeningState)
{
    Closing c{QString()};
    ASSERT_TRUE(c.run(true));
    EXPECT_EQ(count(c.db(), QStringLiteral("Stav0")), 0);
    EXPECT_EQ(count(c.db(), QStringLiteral("Stav")), 0);
}

TEST(StockRebuild, RunsOnlyWhenSomethingItReadsChanged)
{
    Closing c;
    TFGlobal& g = c.global();
    ASSERT_TRUE(g.services().stock.ObnovStav());
    EXPECT_FALSE(g.services().stock.ObnovStav());
    const quint64 generation = g.services().stock.stockGeneration();

    struct Case {
        const char* name;
        std::function<void()> change;
    };
    Database other; // a second program on the same ledger
    if (onServer())
        other.connect(c.folders.paths().server, ServerPart::Ledger);
    else
        other.open(c.folders.paths().stockDatabase());
    const Case cases[] = {
        {"production record", [&] { c.db().exec(QStringLiteral("update Vykon set Mnozstvi=11 where Zaznam=1")); }},
        {"delivery note", [&] { c.db().exec(QStringLiteral("update DodaciList set Razitko=NULL")); }},
        {"opening state", [&] { c.db().exec(QStringLiteral("update Stav0 set Mnozstvi=8 where Sortiment=113")); }},
        {"locality name", [&] { c.db().exec(QStringLiteral("update Lokalita set Nazev='PP' where ID_Lokalita=1")); }},
        {"switch", [&] { g.services().stock.setConfirmedOnly(false); }},
        {"another program", [&] { other.exec(QStringLiteral("delete from Vykon where Zaznam=2")); }},
        {"reopened database", [&] { ASSERT_TRUE(g.services().maintenance.OpenData()); }},
    };
    for (const Case& k : cases) {
        k.change();
        EXPECT_TRUE(g.services().stock.ObnovStav()) << k.name;
        EXPECT_FALSE(g.services().stock.ObnovStav()) << k.name;
    }
    EXPECT_EQ(g.services().stock.stockGeneration(), generation + std::size(cases));

    // A rebuild inside a transaction that is rolled back is not taken for
    // the current one.
    {
        Transaction tx(c.db());
        c.db().exec(QStringLiteral("delete from Stav0"));
        EXPECT_TRUE(g.services().stock.ObnovStav());
    }
    EXPECT_TRUE(g.services().stock.ObnovStav());
    EXPECT_GT(count(c.db(), QStringLiteral("Stav0")), 0);
}

TEST(OpeningState, RowIsSavedOnlyForAnExistingSectionAndRebuildsTheStock)
{
    struct Case {
        const char* name;
        QVariantList unit; // ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek
        bool saved;
    };
    const Case cases[] = {
        {"existing section", {1, 1, 1, 1}, true},
        // Stock delivered to customers is kept under the enterprise.
        {"the enterprise", {1, 0, 0, 0}, true},
        {"an existing centre", {1, 1, 1, 0}, true},
        {"no enterprise", {QVariant(), 1, 1, 1}, false},
        {"no section", {1, 1, 1, QVariant()}, false},
        {"section that does not exist", {1, 1, 1, 7}, false},
        {"plant that does not exist", {1, 2, 0, 0}, false},
        {"nothing named", {0, 0, 0, 0}, false},
    };
    for (const Case& k : cases) {
        Closing c{QString()};
        TableDataSet& stav0 = c.global().FDTStav0;
        stav0.open();
        c.global().services().stock.ObnovStav();
        const quint64 generation = c.global().services().stock.stockGeneration();
        ASSERT_TRUE(stav0.append());
        const char* fields[] = {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"};
        for (int i = 0; i < 4; ++i)
            stav0.setValue(QLatin1String(fields[i]), k.unit[i]);
        stav0.setValue(QStringLiteral("Sortiment"), 111);
        stav0.setValue(QStringLiteral("Mnozstvi"), 5);
        EXPECT_EQ(stav0.post(), k.saved) << k.name;
        if (k.saved) {
            // One saved row, one rebuild; the stock shows it at once.
            EXPECT_EQ(c.global().services().stock.stockGeneration(), generation + 1) << k.name;
            EXPECT_DOUBLE_EQ(c.db().scalar(QStringLiteral("select sum(Mnozstvi) from Stav")).toDouble(), 5.0);
            EXPECT_TRUE(c.dialogs().messages.isEmpty()) << k.name;
        } else {
            EXPECT_EQ(stav0.state(), DataSet::State::Insert) << k.name;
            EXPECT_EQ(c.global().services().stock.stockGeneration(), generation) << k.name;
            EXPECT_EQ(count(c.db(), QStringLiteral("Stav0")), 0) << k.name;
            ASSERT_EQ(c.dialogs().messages.size(), 1) << k.name;
            EXPECT_TRUE(c.dialogs().messages.first().contains(QStringLiteral("počátečního stavu"))) << k.name;
        }
    }
}

// A stop while the copy is written or while the new year is, up to the
// commit, leaves the documents, the opening state and the stock as they were.
// (Not the file's bytes: a closing after a stopped one rebuilds the stock
// first, to the same rows.)
TEST(Closing, StoppedClosingChangesNothing)
{
    Closing c;
    c.global().services().stock.ObnovStav();
    const QString stock = QStringLiteral("select * from Stav order by ID_Lokalita, Sortiment, Mnozstvi");
    const QStringList opening = rowTexts(c.db(), kOpeningRows);
    const QStringList stockRows = rowTexts(c.db(), stock);
    int stops = 0;
    for (int stopAt = 1;; ++stopAt) {
        ASSERT_LT(stopAt, 100) << "the closing never ends";
        c.dialogs().reports = 0;
        c.dialogs().stopAt = stopAt;
        c.dialogs().messages.clear();
        if (c.run(true, {true, true, true}))
            break;
        ++stops;
        EXPECT_EQ(rowTexts(c.db(), kOpeningRows), opening) << stopAt;
        EXPECT_EQ(rowTexts(c.db(), stock), stockRows) << stopAt;
        EXPECT_EQ(c.documents(), 10);
        ASSERT_EQ(c.dialogs().messages.size(), 1);
        EXPECT_TRUE(c.dialogs().messages.first().startsWith(QStringLiteral("Roční uzávěrka byla přerušena")))
            << c.dialogs().messages.first().toStdString();
    }
    EXPECT_GE(stops, 3);
    EXPECT_EQ(c.documents(), 0);
}
