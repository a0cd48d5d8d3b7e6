#include "app/services.h"
#include "base/error.h"
#include "data/databasefiles.h"
#include "app/tfglobal.h"
#include "reports/lhpimport.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace kmenak;
using kmenak::test::Folders;
using kmenak::test::Started;

namespace {

const QString kCp1250Plan = QStringLiteral(KMENAK_FIXTURES "/plan/plan-cp1250.xml");

QStringList storeys(Database& db)
{
    return test::rowTexts(
        db, QStringLiteral("select IdEtaz, LHC_KOD, LHC_NAZ, ODD, DIL, POR, PSK, ETAZ from LhpEtaz order by rowid"));
}
QStringList species(Database& db)
{
    return test::rowTexts(db, QStringLiteral("select IdEtaz, DR_ZKR, DR_ZAS_CEL from LhpDrv order by rowid"));
}

// The same with each storey's number replaced by its place in number order:
// the numbers themselves depend on the imports before.
QStringList storeysInOrder(Database& db)
{
    return test::rowTexts(db, QStringLiteral("select (select count(*) from LhpEtaz o where o.IdEtaz <= e.IdEtaz), "
                                             "LHC_KOD, LHC_NAZ, ODD, DIL, POR, PSK, ETAZ from LhpEtaz e order by IdEtaz"));
}
QStringList speciesInOrder(Database& db)
{
    return test::rowTexts(db, QStringLiteral("select (select count(*) from LhpEtaz o where o.IdEtaz <= d.IdEtaz), "
                                             "DR_ZKR, DR_ZAS_CEL from LhpDrv d order by rowid"));
}

QString writeFile(const Folders& f, const QString& name, const QByteArray& content)
{
    const QString path = QDir(f.work.path()).filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    return path;
}

const QStringList kCp1250Storeys = {
    QStringLiteral("1|411203|Horní Bečva – Kněhyně, Žďár|12|a|1|12a1|1"),
    QStringLiteral("2|411203|Horní Bečva – Kněhyně, Žďár|12|a|1|12a1|2"),
    QStringLiteral("3|411203|Horní Bečva – Kněhyně, Žďár|12|a|1|12a1|3"),
    QStringLiteral("4|411203|Horní Bečva – Kněhyně, Žďár|12|b|2||0"),
    QStringLiteral("5|411203|Horní Bečva – Kněhyně, Žďár|7|c|B|7/4|1"),
};

} // namespace

// The fixture carries, in Windows-1250, map geometry and unknown elements at
// every level, a DRV without DR_ZKR, a DRV without DR_ZAS_CEL, an ETZ without
// species, a PSK without its attribute, an ETZ at the wrong level and a
// lower-case lhc after the real one.
TEST(LhpImport, Windows1250PlanKeepsOnlyTheLevelsItReads)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;

    const PlanImportCounts counts = s.global->Lhp().XmlToDb(kCp1250Plan);
    EXPECT_EQ(counts.storeys, 5);
    EXPECT_EQ(counts.species, 5);
    EXPECT_EQ(storeys(db), kCp1250Storeys);
    EXPECT_EQ(species(db), (QStringList{QStringLiteral("1|SM|120.5"), QStringLiteral("1|BK|33.25"),
                                        QStringLiteral("3|JD|NULL"), QStringLiteral("4|DB|7"),
                                        QStringLiteral("5|MD|0.75")}));
    // Numbers are stored as numbers, a missing text as empty text (a
    // server's columns hold only values of their type).
    if (!test::onServer())
        EXPECT_EQ(db.scalar(QStringLiteral("select count(*) from LhpEtaz where typeof(LHC_KOD)='integer' and "
                                           "typeof(ODD)='integer' and typeof(PSK)='text'"))
                      .toInt(),
                  5);

    // The stand list follows the import.
    EXPECT_EQ(s.global->Lhp().SeznJprl(),
              (QStringList{QStringLiteral("1=12a11"), QStringLiteral("2=12a12"), QStringLiteral("3=12a13"),
                           QStringLiteral("4=12b20"), QStringLiteral("5=7cB1")}));
    EXPECT_EQ(s.global->Lhp().fjprl(5), QStringLiteral("7cB1"));
    EXPECT_EQ(s.global->Lhp().fjprl(6), QString());
}

// Small documents for the rules of recognising elements.
TEST(LhpImport, RecognisedElements)
{
    const struct {
        const char* name;
        const char* xml;
        QStringList storeys;
        QStringList species;
    } cases[] = {
        {"lower-case root with a prefix is accepted",
         R"(<p:dataislh xmlns:p="urn:islh"><LHC LHC_KOD="1" LHC_NAZ="A"><ODD ODD="3"><DIL DIL="a"><POR POR="1">
            <PSK PSK="3a1"><ETZ ETAZ="1"><DRV DR_ZKR="SM" DR_ZAS_CEL="1.5"/></ETZ></PSK></POR></DIL></ODD></LHC>
            </p:dataislh>)",
         {QStringLiteral("1|1|A|3|a|1|3a1|1")},
         {QStringLiteral("1|SM|1.5")}},
        {"two LHC elements leave the second one's storeys",
         R"(<?xml version="1.0" encoding="UTF-8"?><DATAISLH>
            <LHC LHC_KOD="1" LHC_NAZ="První"><ODD ODD="1"><DIL DIL="a"><POR POR="1"><PSK PSK="1a1">
              <ETZ ETAZ="1"><DRV DR_ZKR="SM" DR_ZAS_CEL="2"/></ETZ><ETZ ETAZ="2"/></PSK></POR></DIL></ODD></LHC>
            <LHC LHC_KOD="2" LHC_NAZ="Druhý"><ODD ODD="5"><DIL DIL="b"><POR POR="2"><PSK PSK="5b2">
              <ETZ ETAZ="3"><DRV DR_ZKR="BK" DR_ZAS_CEL="4.25"/></ETZ></PSK></POR></DIL></ODD></LHC></DATAISLH>)",
         {QStringLiteral("1|2|Druhý|5|b|2|5b2|3")},
         {QStringLiteral("1|BK|4.25")}},
        {"a prefixed or lower-case child is another element",
         R"(<DATAISLH xmlns:x="urn:x"><LHC LHC_KOD="1" LHC_NAZ="A"><ODD ODD="3"><DIL DIL="a"><POR POR="1">
            <PSK PSK="3a1"><ETZ ETAZ="1"><x:DRV DR_ZKR="JD"/><drv DR_ZKR="BK"/></ETZ><etz ETAZ="2"/></PSK>
            </POR></DIL></ODD></LHC><x:LHC LHC_KOD="2"/></DATAISLH>)",
         {QStringLiteral("1|1|A|3|a|1|3a1|1")},
         {}},
        {"missing attributes are empty values",
         R"(<DATAISLH><LHC><ODD><DIL><POR><PSK><ETZ><DRV DR_ZKR=""/></ETZ></PSK></POR></DIL></ODD></LHC></DATAISLH>)",
         {QStringLiteral("1|NULL||NULL||||")},
         {QStringLiteral("1||NULL")}},
        {"numbers may be signed and surrounded by spaces; DR_ZAS_CEL may have an exponent",
         R"(<DATAISLH><LHC LHC_KOD=" -4 "><ODD ODD="+7"><DIL DIL="a"><POR POR="1"><PSK PSK="p"><ETZ ETAZ="1">
            <DRV DR_ZKR="SM" DR_ZAS_CEL=" 1.25e2 "/></ETZ></PSK></POR></DIL></ODD></LHC></DATAISLH>)",
         {QStringLiteral("1|-4||7|a|1|p|1")},
         {QStringLiteral("1|SM|125")}},
        {"an LHC without storeys empties the tables",
         R"(<DATAISLH><LHC LHC_KOD="1"><KAT/></LHC></DATAISLH>)",
         {},
         {}},
    };
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.global->Lhp().XmlToDb(kCp1250Plan); // something to replace
        const QString path = writeFile(f, QStringLiteral("plan.xml"), QByteArray(c.xml));
        const PlanImportCounts counts = s.global->Lhp().XmlToDb(path);
        EXPECT_EQ(storeysInOrder(db), c.storeys);
        EXPECT_EQ(speciesInOrder(db), c.species);
        EXPECT_EQ(counts.storeys, c.storeys.size());
        EXPECT_EQ(counts.species, c.species.size());
        EXPECT_EQ(s.global->Lhp().standCount(), c.storeys.size());
    }
}

// Whatever is wrong with a file, the message says what and where, and the
// tables and the stand list stay as they were.
TEST(LhpImport, RefusedFilesChangeNothing)
{
    const QByteArray truncated = [] {
        QFile f(kCp1250Plan);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        return all.left(all.indexOf("<B S=\"-543215.50") + 10);
    }();
    const struct {
        const char* name;
        QByteArray content;
        QStringList expected; // parts of the message
    } cases[] = {
        {"truncated inside the map geometry", truncated, {"neúplný", "<L>", "řádek 15"}},
        {"ODD not a whole number",
         "<DATAISLH><LHC LHC_KOD=\"1\">\n<ODD ODD=\"12a\"><DIL DIL=\"a\"/></ODD></LHC></DATAISLH>",
         {"<ODD>", "řádek 2", "ODD=\"12a\"", "není celé číslo"}},
        {"LHC_KOD with decimals", "<DATAISLH>\n\n<LHC LHC_KOD=\"4112.5\"/></DATAISLH>",
         {"<LHC>", "řádek 3", "LHC_KOD=\"4112.5\"", "není celé číslo"}},
        {"DR_ZAS_CEL with a decimal comma",
         "<DATAISLH><LHC><ODD><DIL><POR><PSK><ETZ>\n<DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"1,5\"/>"
         "</ETZ></PSK></POR></DIL></ODD></LHC></DATAISLH>",
         {"<DRV>", "řádek 2", "DR_ZAS_CEL=\"1,5\"", "není číslo"}},
        {"DR_ZAS_CEL with thousands grouping",
         "<DATAISLH><LHC><ODD><DIL><POR><PSK><ETZ><DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"1,500.5\"/>"
         "</ETZ></PSK></POR></DIL></ODD></LHC></DATAISLH>",
         {"<DRV>", "DR_ZAS_CEL=\"1,500.5\""}},
        {"DR_ZAS_CEL not finite",
         "<DATAISLH><LHC><ODD><DIL><POR><PSK><ETZ><DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"inf\"/>"
         "</ETZ></PSK></POR></DIL></ODD></LHC></DATAISLH>",
         {"<DRV>", "DR_ZAS_CEL=\"inf\""}},
        {"a bad number in an LHC that a later one would replace",
         "<DATAISLH><LHC LHC_KOD=\"x\"/><LHC LHC_KOD=\"1\"/></DATAISLH>", {"<LHC>", "LHC_KOD=\"x\""}},
        {"tags that do not match", "<DATAISLH><LHC>\n<ODD></LHC></DATAISLH>",
         {"počáteční a koncová značka elementu si neodpovídají", "<ODD>", "řádek 2"}},
        {"content after the root", "<DATAISLH><LHC/></DATAISLH><DATAISLH/>",
         {"za koncem dokumentu následuje další obsah"}},
        {"an encoding that is not known",
         "<?xml version=\"1.0\" encoding=\"x-unknown\"?><DATAISLH><LHC/></DATAISLH>", {"x-unknown"}},
        {"an empty file", "", {"neúplný"}},
        {"another root", "<?xml version=\"1.0\"?><LHC><ODD/></LHC>", {"<LHC>", "<DATAISLH>"}},
        {"no LHC but a lower-case lhc", "<DATAISLH><lhc LHC_KOD=\"1\"/></DATAISLH>", {"žádný element LHC"}},
    };

    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    s.global->Lhp().XmlToDb(kCp1250Plan);
    const QStringList drv = species(db);
    const QStringList list = s.global->Lhp().SeznJprl();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(f, QStringLiteral("plan.xml"), c.content);
        try {
            s.global->Lhp().XmlToDb(path);
            ADD_FAILURE() << "imported";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("zůstala beze změny"))) << e.message().toStdString();
            for (const QString& part : c.expected)
                EXPECT_TRUE(e.message().contains(part)) << e.message().toStdString() << "\nwants: " << part.toStdString();
        }
        EXPECT_EQ(storeys(db), kCp1250Storeys);
        EXPECT_EQ(species(db), drv);
        EXPECT_EQ(s.global->Lhp().SeznJprl(), list);
    }

    // A file that is not there, or a folder.
    const QList<QPair<QString, QString>> paths = {
        {QDir(f.work.path()).filePath(QStringLiteral("chybi.xml")), QStringLiteral("neexistuje")},
        {f.work.path(), QStringLiteral("není soubor")}};
    for (const auto& [path, expected] : paths) {
        try {
            s.global->Lhp().XmlToDb(path);
            ADD_FAILURE() << "imported " << path.toStdString();
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
        EXPECT_EQ(storeys(db), kCp1250Storeys);
    }
}

// The tables are replaced in one transaction: a database error while the
// rows are written leaves the old ones.
TEST(LhpImport, DatabaseErrorWhileWritingLeavesTheOldRows)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    s.global->Lhp().XmlToDb(kCp1250Plan);
    // A stand may not hold both SM and MD: the plan below has them in one.
    db.exec(QStringLiteral("create unique index SmOrMd on LhpDrv (IdEtaz) where DR_ZKR in ('SM', 'MD')"));
    const QString other = writeFile(
        f, QStringLiteral("other.xml"),
        "<DATAISLH><LHC LHC_KOD=\"9\"><ODD ODD=\"1\"><DIL DIL=\"a\"><POR POR=\"1\"><PSK PSK=\"1a1\"><ETZ ETAZ=\"1\">"
        "<DRV DR_ZKR=\"SM\"/><DRV DR_ZKR=\"MD\"/></ETZ></PSK></POR></DIL></ODD></LHC></DATAISLH>");
    EXPECT_THROW(s.global->Lhp().XmlToDb(other), DbError);
    EXPECT_EQ(storeys(db), kCp1250Storeys);
    EXPECT_EQ(species(db).size(), 5);
    EXPECT_EQ(s.global->Lhp().standCount(), 5);
}

// A stand the database already holds keeps its number, whatever else its
// row says (the unit's name here); new stands are numbered after it.
TEST(LhpImport, ImportingAgainKeepsTheStandsNumbers)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    test::seed(f.paths().stockDatabase(), QString::fromUtf8(test::kEveryTableFilled));
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    s.global->Lhp().XmlToDb(kCp1250Plan);
    EXPECT_EQ(db.scalar(QStringLiteral("select IdEtaz from Lokalita where ID_Lokalita=1")).toInt(), 10);
    QStringList renumbered = kCp1250Storeys;
    for (int i = 0; i < renumbered.size(); ++i)
        renumbered[i].replace(0, 1, QString::number(i + 10));
    EXPECT_EQ(test::rowTexts(db, QStringLiteral("select * from LhpEtaz order by IdEtaz")), renumbered);
}

// The stand list is loaded at the start of work, from the table as it is.
TEST(LhpImport, StandListFollowsTheOpenDatabase)
{
    Folders f;
    writeStockTemplate(f.paths().stockDatabase());
    test::seed(f.paths().stockDatabase(),
               QStringLiteral("insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2'),"
                              " (11, 411203, 'Rožnov', NULL, 'b', NULL, '', '1'), (12, 1, 'X', 7, 'c', '3', '', NULL)"));
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    EXPECT_EQ(s.global->Lhp().SeznJprl(),
              (QStringList{QStringLiteral("10=12a12"), QStringLiteral("11=b1"), QStringLiteral("12=7c3")}));
    EXPECT_EQ(s.global->Lhp().fjprl(10), QStringLiteral("12a12"));
    EXPECT_EQ(s.global->Lhp().fjprl(0), QString());

    // An emptied database has no stands left to name.
    s.global->services().maintenance.CistaDB();
    ASSERT_TRUE(s.global->services().maintenance.OpenData());
    EXPECT_EQ(s.global->Lhp().fjprl(10), QString());
}

// A stop at any report of the import, while reading or while writing,
// leaves the database file byte for byte as it was, and the stand list too.
TEST(LhpImport, StoppedImportChangesNothing)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    s.global->Lhp().XmlToDb(kCp1250Plan);
    const QStringList list = s.global->Lhp().SeznJprl();

    // Enough storeys and species for reports while reading and writing.
    QByteArray big = "<DATAISLH><LHC LHC_KOD=\"9\" LHC_NAZ=\"Velký\"><ODD ODD=\"1\"><DIL DIL=\"a\"><POR POR=\"1\">";
    for (int i = 0; i < 1500; ++i)
        big += QStringLiteral("<PSK PSK=\"%1\"><ETZ ETAZ=\"1\"><DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"12.5\"/></ETZ></PSK>")
                   .arg(i)
                   .toUtf8();
    big += "</POR></DIL></ODD></LHC></DATAISLH>";
    const QString path = writeFile(f, QStringLiteral("big.xml"), big);
    const QByteArray before = test::fileHash(s.global->paths().stockDatabase());

    int stops = 0;
    for (int stopAt = 1;; ++stopAt) {
        ASSERT_LT(stopAt, 100) << "the import never ends";
        s.dialogs.reports = 0;
        s.dialogs.stopAt = stopAt;
        try {
            s.global->Lhp().XmlToDb(path, s.dialogs.progress(QStringLiteral("Import porostů"), true));
            break;
        } catch (const Cancelled&) {
            ++stops;
        }
        EXPECT_EQ(test::fileHash(s.global->paths().stockDatabase()), before) << stopAt;
        EXPECT_EQ(storeys(db), kCp1250Storeys);
        EXPECT_EQ(s.global->Lhp().SeznJprl(), list);
    }
    // Reading (a few reports) and writing (three, the last before the commit).
    EXPECT_GT(stops, 3);
    EXPECT_EQ(s.global->Lhp().standCount(), 1500);
}

namespace {

// A plan of many stand groups, each with its shape.
QByteArray planWithShapes(int groups)
{
    QByteArray plan = "<DATAISLH><LHC LHC_KOD=\"9\" LHC_NAZ=\"Mapa\"><ODD ODD=\"1\"><DIL DIL=\"a\"><POR POR=\"1\">";
    for (int i = 0; i < groups; ++i) {
        const double x = 1000000 + i * 200, y = 600000;
        plan += QStringLiteral("<PSK PSK=\"%1\" PSK_PLOCHA=\"1\"><PSK_OBRAZ><MP><P><L>"
                               "<B S=\"%2$%3\"/><B S=\"%2$%4\"/><B S=\"%5$%4\"/><B S=\"%5$%3\"/><B S=\"%2$%3\"/>"
                               "</L></P></MP></PSK_OBRAZ><ETZ ETAZ=\"1\"><DRV DR_ZKR=\"SM\" DR_ZAS_CEL=\"1\"/></ETZ></PSK>")
                    .arg(i)
                    .arg(x, 0, 'f', 2)
                    .arg(y, 0, 'f', 2)
                    .arg(y - 100, 0, 'f', 2)
                    .arg(x - 100, 0, 'f', 2)
                    .toUtf8();
    }
    return plan + "</POR></DIL></ODD></LHC></DATAISLH>";
}

} // namespace

// The shapes go to their own file in the same transaction as the stands: a
// refused file, a database error in the map or a stop leaves both files byte
// for byte as they were, and a map file that was not there is not created.
// The stock database keeps its version and its tables.
TEST(LhpImport, MapFileChangesOnlyWithTheStock)
{
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    Database& db = s.global->FDConnectionKmenak;
    const QString map = s.global->paths().mapDatabase();
    const auto stockState = [&] { return test::stockState(*s.global); };
    const auto mapState = [&] { return test::mapState(*s.global); };
    const QStringList tables = tableNames(db);
    const QString big = writeFile(f, QStringLiteral("big.xml"), planWithShapes(1500));
    const QString bad = writeFile(f, QStringLiteral("bad.xml"), planWithShapes(3) + "<x/>");

    const auto stopEverywhere = [&](const QByteArray& stockBefore, const QByteArray& mapBefore) {
        int stops = 0;
        for (int stopAt = 1;; ++stopAt) {
            ASSERT_LT(stopAt, 100) << "the import never ends";
            s.dialogs.reports = 0;
            s.dialogs.stopAt = stopAt;
            try {
                s.global->Lhp().XmlToDb(big, s.dialogs.progress(QStringLiteral("Import porostů"), true));
                break;
            } catch (const Cancelled&) {
                ++stops;
            }
            EXPECT_EQ(stockState(), stockBefore) << stopAt;
            EXPECT_EQ(mapState(), mapBefore) << stopAt;
            if (!test::onServer())
                EXPECT_EQ(QFileInfo::exists(map), !mapBefore.isEmpty()) << stopAt;
        }
        EXPECT_GT(stops, 3);
    };

    // No map file yet: neither a refused file nor a stop leaves one.
    EXPECT_THROW(s.global->Lhp().XmlToDb(bad), AppError);
    EXPECT_TRUE(mapState().isEmpty());
    stopEverywhere(stockState(), {});
    s.dialogs.stopAt = 0;

    {
        Database own;
        EXPECT_EQ(test::plotMapOf(*s.global, own).scalar(QStringLiteral("select count(*) from PlochaPSK")).toInt(), 1500);
    }
    EXPECT_EQ(databaseVersion(db), 16);
    EXPECT_EQ(tableNames(db), tables);

    // With both files there.
    s.global->Lhp().XmlToDb(kCp1250Plan);
    const QByteArray stockBefore = stockState();
    const QByteArray mapBefore = mapState();
    EXPECT_THROW(s.global->Lhp().XmlToDb(bad), AppError);
    EXPECT_EQ(stockState(), stockBefore);
    EXPECT_EQ(mapState(), mapBefore);
    stopEverywhere(stockBefore, mapBefore);

    // A failure while the map's rows are written, after the stands'.
    s.global->Lhp().XmlToDb(kCp1250Plan);
    {
        // Every stand group of the big plan has the plan's area 1.
        Database own;
        test::plotMapOf(*s.global, own)
            .exec(QStringLiteral("create unique index PlochaLhpJednou on PlochaPSK (PlochaLhp)"));
    }
    const QByteArray stockBeforeError = stockState();
    const QByteArray mapBeforeError = mapState();
    const QStringList storeysBeforeError = storeys(db);
    EXPECT_THROW(s.global->Lhp().XmlToDb(big), DbError);
    EXPECT_EQ(stockState(), stockBeforeError);
    EXPECT_EQ(mapState(), mapBeforeError);
    EXPECT_EQ(storeys(db), storeysBeforeError);
    EXPECT_EQ(storeysInOrder(db).size(), kCp1250Storeys.size());
    EXPECT_EQ(databaseVersion(db), 16);
    EXPECT_EQ(tableNames(db), tables);
}

// What the XML reader finds wrong is said in Czech with the file, the
// element and the line; the reader's own words only follow the sentence.
TEST(LhpImport, XmlErrorsAreToldInCzech)
{
    const struct {
        const char* name;
        QByteArray content;
        QStringList expected;
    } cases[] = {
        {"not XML at all", "Porosty LHC 411203\n", {"nezačíná elementem", "mimo kořenový element", "řádek 1"}},
        {"an attribute twice", "<DATAISLH>\n<LHC LHC_KOD=\"1\" LHC_KOD=\"2\"/></DATAISLH>",
         {"má některý atribut dvakrát", "v elementu <DATAISLH>", "řádek 2"}},
        {"an undeclared prefix", "<DATAISLH><LHC>\n\n<x:ODD/></LHC></DATAISLH>",
         {"není deklarovaná", "v elementu <LHC>", "řádek 3"}},
        {"an undeclared entity", "<DATAISLH><LHC>&nbsp;</LHC></DATAISLH>", {"není deklarovaná", "<LHC>"}},
        {"the declaration not first", " <?xml version=\"1.0\"?><DATAISLH/>", {"není na začátku souboru"}},
    };
    Folders f;
    Started s(f.paths());
    ASSERT_TRUE(s.working());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(f, QStringLiteral("plan.xml"), c.content);
        try {
            s.global->Lhp().XmlToDb(path);
            ADD_FAILURE() << "imported";
        } catch (const AppError& e) {
            const QString m = e.message();
            const qsizetype detail = m.indexOf(QStringLiteral(" (XML: "));
            ASSERT_GT(detail, 0) << m.toStdString();
            EXPECT_TRUE(m.endsWith(QLatin1Char(')'))) << m.toStdString();
            const QString sentence = m.left(detail);
            EXPECT_TRUE(sentence.startsWith(QStringLiteral("Soubor %1 nelze načíst: ").arg(path))) << m.toStdString();
            EXPECT_TRUE(sentence.endsWith(QStringLiteral("zůstala beze změny."))) << m.toStdString();
            for (const QString& part : c.expected)
                EXPECT_TRUE(sentence.contains(part)) << m.toStdString() << "\nwants: " << part.toStdString();
        }
    }
}
