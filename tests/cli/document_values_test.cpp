// What the document verbs take from a file or the command line: numbers
// within their bounds, codes that exist, no column the program fills itself.
#include "data/database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace kmenak;

namespace {

struct Outcome {
    int exitCode = -1;
    QString err;
};

// Section 2/3/4 with a stand locality 1 on stand 10, a landing 2, a yard 3;
// assortments 101 and 102; the customer 45678901; the external locality 2
// of the supplier 23456789, numbered like the landing.
class DocumentValues : public ::testing::Test {
protected:
    // Each test starts from a freshly initialised database in its own temporary directory, then
    // adds the fixture rows through Database. If init fails, the ASSERT stops the test before any
    // row is written.
    void SetUp() override
    {
        ASSERT_EQ(cli({QStringLiteral("init")}).exitCode, 0);
        Database db;
        db.open(path("Kmenak.sl3"));
        // The delete leaves only assortments 101 and 102 in the price list, so 99999 and any other
        // code are unknown. Stand 10 carries 12, 'a', '1', '2' in the columns a production record
        // gets filled from.
        db.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,2);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,2,3);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,2,3,4);"
            "insert into LhpEtaz values (10, 411203, 'Rožnov', 12, 'a', '1', '12a1', '2');"
            "insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, IdEtaz, Nazev) "
            "values (1,2,3,4,1,1,10,'P'),(1,2,3,4,2,2,NULL,'OM'),(1,2,3,4,3,5,NULL,'VM');"
            "delete from CenikSortimentu;"
            "insert into CenikSortimentu (Kod, Popis, RFP, CenaF) values (101,'Kulatina',0.62,1500),(102,'Vláknina',0,800);"
            "insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila'),(23456789,'Kolář');"
            "insert into Lokalita_Ext (ID_Lokalita, ID_Dodavatel, Lokalita, Nazev) values (2,23456789,1,'P');"));
    }

    // Resolves a name inside the temporary directory, which serves as both data and work
    // directory, so each test touches only its own database.
    QString path(const char* name) const { return QDir(dir_.path()).filePath(QLatin1String(name)); }

    // Runs the binary named by the KMENAK_CLI macro with both directories pointed at the temporary
    // one.
    Outcome cli(const QStringList& args) const
    {
        QProcess p;
        p.start(QStringLiteral(KMENAK_CLI),
                QStringList{QStringLiteral("--data-dir"), dir_.path(), QStringLiteral("--work-dir"), dir_.path()} + args);
        p.waitForFinished(60000);
        // A process that does not exit normally is reported as -1, never as a real exit code.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardError())};
    }

    // verb save of the JSON text.
    Outcome save(const char* verb, const QString& json, bool confirm = false) const
    {
        // The document file is truncated on every call, so one save never sees leftovers of an
        // earlier, longer document.
        QFile f(path("doc.json"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(json.toUtf8());
        f.close();
        QStringList args{QLatin1String(verb), QStringLiteral("save"), path("doc.json")};
        if (confirm)
            args.append(QStringLiteral("--confirm"));
        return cli(args);
    }

    // Every document, line and stock row.
    QStringList ledger() const
    {
        // Each row becomes one string, "table|cell|cell…", in select order over the five tables
        // the document verbs write. Two snapshots compare equal only if no row was added, removed
        // or changed.
        Database db;
        db.open(path("Kmenak.sl3"));
        QStringList out;
        for (const char* table : {"VyrobniList", "Vykon", "DodaciList", "Dodavka", "Stav"}) {
            Statement st = db.prepare(QStringLiteral("select * from ") + QLatin1String(table));
            while (st.step()) {
                QStringList cells{QLatin1String(table)};
                for (int i = 0; i < st.columnCount(); ++i)
                    cells.append(st.value(i).toString());
                out.append(cells.join(QLatin1Char('|')));
            }
        }
        return out;
    }

    // Each case refused with its message, the ledger as it was.
    struct Refused {
        QString json;
        QString message;
    };
    // The snapshot is taken once before the loop. A case that wrote rows would therefore fail
    // itself and also every later case, which narrows down the culprit through the trace.
    void expectRefused(const char* verb, const QList<Refused>& cases) const
    {
        const QStringList before = ledger();
        for (const Refused& c : cases) {
            SCOPED_TRACE(c.json.toStdString());
            // Every refused case is saved with --confirm, so a case that passed validation would
            // be written and show up in the ledger comparison.
            const Outcome r = save(verb, c.json, true);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
            EXPECT_EQ(ledger(), before);
        }
    }

private:
    // The directory and the database inside it are removed when the fixture is destroyed after
    // each test.
    QTemporaryDir dir_;
};

// A felling of 12 m3 with one value replaced.
QString felling(const QString& column, const QString& value)
{
    QString record = QStringLiteral(R"("Zaznam": 1, "DruhPohybu": 1, "Vykon": 111, "Podvykon": 1110101, "ID_Lokalita": 1,
        "ID_Etaz": 10, "Drevina": 1, "Sortiment": 101, "Mnozstvi": 12, "MnozstviPrm": 19.35, "Plocha": 0.5)");
    // The pattern matches the quoted column name, colon, space and everything up to the next
    // comma. For example, felling("Plocha", "-3") turns "Plocha": 0.5 into "Plocha": -3, since the
    // last entry has no comma after it. "Mnozstvi" cannot hit "MnozstviPrm", because the closing
    // quote must follow the name. A replacement value must not itself contain a comma. A column
    // the record lacks is appended instead.
    const QRegularExpression given(QStringLiteral("\"%1\": [^,]+").arg(column));
    if (record.contains(given))
        record.replace(given, QStringLiteral("\"%1\": %2").arg(column, value));
    else
        record += QStringLiteral(", \"%1\": %2").arg(column, value);
    // Wraps the single record into a production document for unit 2/3/4, April 2026.
    return QStringLiteral(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 4}, "records": [{%1}]})").arg(record);
}

// A sale of 10 m3 at 1500 from the landing with one value replaced.
QString sale(const QString& column, const QString& value)
{
    QString line = QStringLiteral(R"("ID_Dodavka": 1, "Vlhkost": 2, "Sortiment": 101, "Mnozstvi": 10, "MnozstviPrm": 16.13,
        "CenaF": 1500)");
    // Same replace-or-append rule as felling. The header names locality 2 as the supplying side
    // and the Sklady row 45678901 as the customer.
    const QRegularExpression given(QStringLiteral("\"%1\": [^,]+").arg(column));
    if (line.contains(given))
        line.replace(given, QStringLiteral("\"%1\": %2").arg(column, value));
    else
        line += QStringLiteral(", \"%1\": %2").arg(column, value);
    return QStringLiteral(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5, "Dodavatel_ID_Sklad": 2,
        "Odberatel_ID_Sklad": 45678901}, "lines": [{%1}]})")
        .arg(line);
}

// Values that are no quantity or price: too large, not finite once SQLite
// reads the text, negative, a boolean, a text.
const QStringList kNotAQuantity = {QStringLiteral("1e308"), QStringLiteral("\"1e999\""), QStringLiteral("-3"),
                                   QStringLiteral("true"), QStringLiteral("\"12\""), QStringLiteral("\"nan\"")};

} // namespace

TEST_F(DocumentValues, TheValidDocumentsAreWritten)
{
    // Both base documents must be accepted; otherwise every refusal below would prove nothing.
    Outcome r = save("production", felling(QStringLiteral("Mnozstvi"), QStringLiteral("12")), true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = save("note", sale(QStringLiteral("Mnozstvi"), QStringLiteral("10")), true);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    Database db;
    db.open(path("Kmenak.sl3"));
    // One felling gives one Vykon row. The program fills Oddeleni, Dilec, Porost and Etaz from
    // stand 10, giving "12" + "a" + "1" + "2" = "12a12". The quantity 12 reads back as 12.0.
    EXPECT_EQ(db.scalar(QStringLiteral("select group_concat(Oddeleni || Dilec || Porost || Etaz || '/' || Mnozstvi) "
                                       "from Vykon")).toString(),
              QStringLiteral("12a12/12.0"));
}

TEST_F(DocumentValues, EveryQuantityOfARecordIsAFiniteNumberWithinItsBounds)
{
    QList<Refused> cases;
    // Three columns times six values give 18 cases. Each must name record 1 and leave the ledger
    // untouched.
    for (const char* column : {"Mnozstvi", "MnozstviPrm", "Plocha"})
        for (const QString& value : kNotAQuantity)
            cases.append({felling(QLatin1String(column), value), QStringLiteral("Záznam 1")});
    expectRefused("production", cases);
}

TEST_F(DocumentValues, EveryQuantityAndPriceOfALineIsAFiniteNumberWithinItsBounds)
{
    QList<Refused> cases;
    // The same 18-case grid runs on the line's quantities and price.
    for (const char* column : {"Mnozstvi", "MnozstviPrm", "CenaF"})
        for (const QString& value : kNotAQuantity)
            cases.append({sale(QLatin1String(column), value), QStringLiteral("Řádek 1")});
    // These two cases sit one unit above the upper bounds: price 10000001 against 10000000, and
    // quantity 100001 against 100000.
    cases.append({sale(QStringLiteral("CenaF"), QStringLiteral("10000001")), QStringLiteral("do 10000000")});
    cases.append({sale(QStringLiteral("Mnozstvi"), QStringLiteral("100001")), QStringLiteral("do 100000")});
    expectRefused("note", cases);
}

TEST_F(DocumentValues, TheAcceptedQuantitiesAreFiniteNumbersWithinTheirBound)
{
    // The note is saved first, so a line with ID 1 exists for accept to address.
    ASSERT_EQ(save("note", sale(QStringLiteral("Mnozstvi"), QStringLiteral("10")), true).exitCode, 0);
    const QStringList before = ledger();
    // The values cover non-finite numbers, an out-of-range magnitude, a value just past the bound,
    // a negative number and text. Each must exit 1 with the line-1 message and leave the ledger as
    // it was.
    for (const char* accepted : {"nan", "inf", "-inf", "1e308", "100001", "-1", "x"}) {
        SCOPED_TRACE(accepted);
        const Outcome r = cli({QStringLiteral("note"), QStringLiteral("accept"), QStringLiteral("2/3/4/1"), QStringLiteral("--id"),
                           QStringLiteral("1"), QStringLiteral("--accepted"), QLatin1String(accepted)});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.err.contains(QStringLiteral("Přijaté množství na řádku 1"))) << r.err.toStdString();
        EXPECT_EQ(ledger(), before);
    }
    // The plain value 9.8 is accepted on the same line, which shows the refusals above came from
    // the value and not from the address.
    const Outcome r = cli({QStringLiteral("note"), QStringLiteral("accept"), QStringLiteral("2/3/4/1"), QStringLiteral("--id"),
                       QStringLiteral("1"), QStringLiteral("--accepted"), QStringLiteral("9.8")});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

TEST_F(DocumentValues, EveryCodeOfARecordExists)
{
    // The extra column is always appended, never replaced. Passing ID_Lokalita therefore gives the
    // record two such keys. The expected message for -5 shows that the later key is the one
    // checked.
    const auto skidding = [](const QString& column, const QString& value) {
        return QStringLiteral(R"({"unit": "2/3/4", "records": [{"Zaznam": 1, "DruhPohybu": 2, "Vykon": 121,
            "Podvykon": 1210302, "ID_Lokalita": 1, "ID_Lokalita_Cil": 2, "Sortiment": 101, "Mnozstvi": 3, "%1": %2}]})")
            .arg(column, value);
    };
    // The cases cover unknown codes, a missing assortment, the landing locality 2 used for a
    // felling, an unknown target stand, and columns the program fills itself when they are given a
    // different value.
    expectRefused("production", {
        {felling(QStringLiteral("Sortiment"), QStringLiteral("99999")), QStringLiteral("Sortiment 99999 není v ceníku.")},
        {felling(QStringLiteral("Sortiment"), QStringLiteral("null")), QStringLiteral("chybí sortiment")},
        {felling(QStringLiteral("ID_Lokalita"), QStringLiteral("999")), QStringLiteral("Lokalita 999 v úseku není.")},
        {felling(QStringLiteral("ID_Lokalita"), QStringLiteral("2")), QStringLiteral("Lokalita 2 je typu 2")},
        {felling(QStringLiteral("ID_Etaz"), QStringLiteral("999999")), QStringLiteral("Porost 999999 (sloupec ID_Etaz)")},
        {felling(QStringLiteral("DruhPohybu"), QStringLiteral("99")), QStringLiteral("Kombinace druhu pohybu 99")},
        {felling(QStringLiteral("Vykon"), QStringLiteral("999")), QStringLiteral("výkonu 999")},
        {felling(QStringLiteral("Podvykon"), QStringLiteral("1119901")), QStringLiteral("podvýkonu 99")},
        {felling(QStringLiteral("Drevina"), QStringLiteral("999")), QStringLiteral("Dřevina 999 není v číselníku.")},
        {felling(QStringLiteral("ZpusobProvedeni"), QStringLiteral("2")), QStringLiteral("Způsob provedení 2")},
        {felling(QStringLiteral("IdSklad"), QStringLiteral("12345")), QStringLiteral("„IdSklad“ doplňuje program sám")},
        {felling(QStringLiteral("Oddeleni"), QStringLiteral("5")), QStringLiteral("„Oddeleni“ doplňuje program sám")},
        {felling(QStringLiteral("Porost"), QStringLiteral("\"b\"")), QStringLiteral("„Porost“ doplňuje program sám")},
        {skidding(QStringLiteral("ID_Etaz_Cil"), QStringLiteral("999999")), QStringLiteral("Porost 999999 (sloupec ID_Etaz_Cil)")},
        {skidding(QStringLiteral("ID_Lokalita"), QStringLiteral("-5")), QStringLiteral("Lokalita -5 v úseku není.")},
    });
    // The skidding itself, and the file repeating what the program fills, are
    // written.
    EXPECT_EQ(save("production", skidding(QStringLiteral("PopisCinnosti"), QStringLiteral("\"P-OM\""))).exitCode, 0);
    // Oddeleni 12 equals what stand 10 supplies, so repeating it is accepted, while 5 above is
    // refused. Both of these saves run without --confirm and still exit 0.
    EXPECT_EQ(save("production", felling(QStringLiteral("Oddeleni"), QStringLiteral("12"))).exitCode, 0);
}

TEST_F(DocumentValues, EveryCodeOfANoteExists)
{
    // A minimal note with just year, month and one line. Everything else in the header comes from
    // the values passed in.
    const auto header = [](const QString& values) {
        return QStringLiteral(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5, %1},
            "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 2}]})")
            .arg(values);
    };
    // The cases cover line codes, columns that only an electronic receipt may carry, and header
    // codes whose messages cite the column. They include kind 11 with performance 131, which do
    // not belong together, and ID_ExterniSklad on a note that is not a purchase.
    expectRefused("note", {
        {sale(QStringLiteral("Sortiment"), QStringLiteral("99999")), QStringLiteral("Sortiment 99999 není v ceníku.")},
        {sale(QStringLiteral("Sortiment"), QStringLiteral("null")), QStringLiteral("Řádek 1: chybí sortiment")},
        {sale(QStringLiteral("Vlhkost"), QStringLiteral("9")), QStringLiteral("Vlhkost 9 není v číselníku.")},
        {sale(QStringLiteral("Pohyb"), QStringLiteral("6")), QStringLiteral("„Pohyb“ vyplňuje jen elektronická přejímka")},
        {sale(QStringLiteral("ElPrejimka"), QStringLiteral("3")),
         QStringLiteral("„ElPrejimka“ vyplňuje jen elektronická přejímka")},
        {header(QStringLiteral(R"("Odberatel_ID_Sklad": -5)")), QStringLiteral("Odběratel -5 (sloupec 15) v databázi není.")},
        {header(QStringLiteral(R"("DruhPohybu": 99)")), QStringLiteral("Druh pohybu 99 (sloupec 20)")},
        {header(QStringLiteral(R"("Vykon": 999)")), QStringLiteral("Výkon 999 (sloupec 36)")},
        {header(QStringLiteral(R"("DruhPohybu": 11, "Vykon": 131)")),
         QStringLiteral("Výkon 131 (sloupec 36) nepatří k druhu pohybu 11")},
        {header(QStringLiteral(R"("Dodavatel_ID_Sklad": 999)")), QStringLiteral("Dodávající lokalita 999 (sloupec 29)")},
        {header(QStringLiteral(R"("DruhPohybu": 10, "Vykon": 142, "ID_ExterniSklad": 99)")),
         QStringLiteral("Lokalita externího dodavatele 99 (sloupec 29) v databázi není.")},
        {header(QStringLiteral(R"("ID_ExterniSklad": 2)")), QStringLiteral("ID_ExterniSklad má jen nákup")},
        {header(QStringLiteral(R"("DPH": 5)")), QStringLiteral("sloupec DPH")},
    });
}

// The new note starts as a haulage from the section's locality 2, and an
// external locality 2 exists: a purchase that names none must not take it.
TEST_F(DocumentValues, APurchaseNamesItsSupplier)
{
    // %1 is either empty or a field with its leading comma, so the JSON stays valid in all three
    // uses.
    const char* const purchase = R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5, "DruhPohybu": 10,
        "Vykon": 142%1}, "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 2}]})";
    // Refused both without a supplier and with the Sklady row 23456789 given as
    // Dodavatel_ID_Sklad. Only ID_ExterniSklad counts as a purchase's supplier here.
    expectRefused("note", {{QString::fromUtf8(purchase).arg(QString()), QStringLiteral("Nákup nemá dodavatele")},
                           {QString::fromUtf8(purchase).arg(QStringLiteral(R"(, "Dodavatel_ID_Sklad": 23456789)")),
                            QStringLiteral("Nákup nemá dodavatele")}});
    const Outcome r = save("note", QString::fromUtf8(purchase).arg(QStringLiteral(R"(, "ID_ExterniSklad": 2)")));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    Database db;
    db.open(path("Kmenak.sl3"));
    // ifnull turns the empty Dodavatel_ID_Sklad into '-', so "2/-" means external locality 2 was
    // stored and no supplying locality came along.
    EXPECT_EQ(db.scalar(QStringLiteral("select ID_ExterniSklad || '/' || ifnull(Dodavatel_ID_Sklad, '-') from DodaciList"))
                  .toString(),
              QStringLiteral("2/-"));
}

// A file that names only the kind gets the kind's performance, as the kind's
// radio gives it; a haulage keeps the one it has.
TEST_F(DocumentValues, ASaleOrPurchaseWithoutPerformanceTakesTheKinds)
{
    const char* const note = R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5, %1},
        "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 2}]})";
    struct Case {
        const char* header;
        const char* stored;
    };
    // Kind 11 alone becomes 141, kind 10 alone becomes 142, and kind 3 alone becomes 131. An
    // explicit 132 on kind 3 is kept.
    const Case cases[] = {
        {R"("DruhPohybu": 11, "Odberatel_ID_Sklad": 45678901)", "11|141"},
        {R"("DruhPohybu": 10, "ID_ExterniSklad": 2)", "10|142"},
        {R"("DruhPohybu": 3, "Odberatel_ID_Sklad": 45678901)", "3|131"},
        {R"("DruhPohybu": 3, "Vykon": 132, "Odberatel_ID_Sklad": 45678901)", "3|132"},
    };
    // Notes are numbered in save order starting at 1, so the pre-incremented counter is the ID of
    // the note just saved.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const Outcome r = save("note", QString::fromUtf8(note).arg(QLatin1String(c.header)));
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        Database db;
        db.open(path("Kmenak.sl3"));
        EXPECT_EQ(db.scalar(QStringLiteral("select DruhPohybu || '|' || Vykon from DodaciList where ID_Doklad=?"),
                            {++number})
                      .toString(),
                  QLatin1String(c.stored));
    }
    // The open sale turned back into a haulage drops the sale's performance.
    const Outcome r = save("note", QStringLiteral(R"({"unit": "2/3/4", "number": 1, "header": {"DruhPohybu": 3},
        "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 2}]})"));
    // This save edits document 1, the kind-11 sale stored as 11|141. Switching it to kind 3 must
    // replace 141 with the haulage default 131, not keep it.
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    Database db;
    db.open(path("Kmenak.sl3"));
    EXPECT_EQ(db.scalar(QStringLiteral("select DruhPohybu || '|' || Vykon from DodaciList where ID_Doklad=1")).toString(),
              QStringLiteral("3|131"));
}

// The customer chooser books an own centre's expedition warehouse under its
// centre; the command line does the same.
TEST_F(DocumentValues, AnExpeditionWarehouseCustomerBringsItsCentre)
{
    {
        // Adds warehouse 91200000 and centre 5 of plant 2, whose ES column points to it. The
        // braces destroy this connection before the command-line program opens the file.
        Database db;
        db.open(path("Kmenak.sl3"));
        db.exec(QStringLiteral("insert into Sklady (ID_Sklad, Nazev) values (91200000,'ES');"
                               "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,2,5,91200000);"));
    }
    const Outcome r = save("note", QStringLiteral(R"({"unit": "2/3/4", "header": {"Rok": 2026, "Mesic": 5,
        "Dodavatel_ID_Sklad": 2, "Odberatel_ID_Sklad": 91200000},
        "lines": [{"ID_Dodavka": 1, "Sortiment": 101, "Mnozstvi": 2}]})"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    Database db;
    db.open(path("Kmenak.sl3"));
    // "2/5/0" shows that plant 2 and centre 5 were taken from the Stredisko row whose ES is the
    // customer, with section 0.
    EXPECT_EQ(db.scalar(QStringLiteral("select Odberatel_ID_Zavod || '/' || Odberatel_ID_Stredisko || '/' || "
                                       "Odberatel_ID_Usek from DodaciList"))
                  .toString(),
              QStringLiteral("2/5/0"));
}
