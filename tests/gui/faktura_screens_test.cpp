/*
 * Tests the invoice screen opened from a delivery note and the invoice browser, each against a
 * freshly started application. App starts the program in its own folders, runs the enterprise rows
 * plus the test's own SQL, then opens the data. NoteScreen also makes one note current, builds the
 * DeliveryNote and the screen; tests call openFor before touching widgets. Each test drives
 * widgets and scripted dialogs, then checks the stored rows, the amounts shown and the exported
 * workbook or file.
 */
#include "app/deliverynote.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "data/displaylocale.h"
#include "invoicing/tffakturaodvoz.h"
#include "invoicing/tffaktury.h"
#include "test_support.h"
#include "widgets/datasetmodel.h"
#include "widgets/datepicker.h"
#include "widgets/dbedit.h"
#include "widgets/dbnavigator.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace kmenak;

namespace {

// Section 1/1/1 with its landing 2; a customer; assortments 101 at 1000 Kč
// and 102 at 1 Kč, both at the basic rate of 21 %.
const char* const kEnterprise = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values (1,1,1,1,2,2,'OM');
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, CenaF, DPH) values (101,'Kulatina',1000,21),(102,'Štěpka',1,21);
)";

// Builds one DodaciList insert; number serves as both ID_Doklad and Davka. dph, faktura and
// razitko go into the SQL text verbatim, so callers pass "NULL", a digit, or a quoted literal such
// as "'2024-06-30 10:00:00'". The defaults give a note that is on no invoice and not stamped.
QString note(int number, const char* dph, const char* faktura = "NULL", const char* razitko = "NULL")
{
    return QStringLiteral("insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, "
                          "DruhPohybu, Vykon, Rok, Mesic, Dodavatel_ID_Sklad, Odberatel_ID_Sklad, DPH, ID_Faktura, "
                          "Razitko) values (1,1,1,1,%1,%1,3,131,2024,6,2,45678901,%2,%3,%4);")
        .arg(number)
        .arg(QLatin1String(dph), QLatin1String(faktura), QLatin1String(razitko));
}

// Builds one Dodavka insert on note number. QString::arg without %L writes the doubles with a dot
// decimal separator, as the SQL needs; 1.005 stays "1.005".
QString line(int number, int id, int sortiment, double m3, double price)
{
    return QStringLiteral("insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, "
                          "Sortiment, Mnozstvi, CenaF) values (1,1,1,1,%1,%2,%3,%4,%5);")
        .arg(number)
        .arg(id)
        .arg(sortiment)
        .arg(m3)
        .arg(price);
}

// Note 1 with VAT: 10 m3 at 1000 and twice 1.005 m3 at 1 Kč, which rounds
// to 1.01 per line (2.02; rounding the sum would give 2.01).
QString noteWithVat(int number, const char* faktura = "NULL")
{
    return note(number, "1", faktura) + line(number, 1, 101, 10, 1000) + line(number, 2, 102, 1.005, 1)
           + line(number, 3, 102, 1.005, 1);
}

// Formats as the screens do, in the display locale with two decimals, so expected texts match
// whatever separator that locale uses.
QString amount(double value) { return displayLocale().toString(value, 'f', 2); }

// folders is declared before app, so the folders exist before start-up and outlive the
// application, which is destroyed first.
struct App {
    test::Folders folders;
    std::unique_ptr<test::Started> app;

    explicit App(const QString& data)
    {
        // Any start-up or open failure aborts the whole run with qFatal rather than failing one
        // test.
        app = std::make_unique<test::Started>(folders.paths());
        if (!app->working())
            qFatal("the start-up failed");
        // The fixture rows are written before OpenData, so the datasets opened there already see
        // them.
        db().exec(QString::fromUtf8(kEnterprise) + data);
        if (!global().services().maintenance.OpenData())
            qFatal("the data did not open");
        // Drops messages raised during start-up, so tests that expect no messages see only their
        // own.
        dialogs().messages.clear();
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    test::ScriptedDialogs& dialogs() const { return app->dialogs; }
    QString exportFile(const QString& name) const { return QDir(folders.work.path()).filePath(name); }
};

// The invoice screen on one delivery note, as the note screen opens it.
struct NoteScreen : App {
    // note is declared before screen, so the screen is destroyed first.
    std::unique_ptr<DeliveryNote> note;
    std::unique_ptr<TFFakturaOdvoz> screen;

    NoteScreen(const QString& data, int onNote) : App(data)
    {
        // Makes the requested note the dataset's current row before the note object is built and
        // filled.
        if (!global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {onNote}))
            qFatal("no note %d", onNote);
        note = std::make_unique<DeliveryNote>(global());
        note->NaplnDodList();
        screen = std::make_unique<TFFakturaOdvoz>(global());
    }
};

QString text(const Workbook& wb, int row, int column) { return wb.cellValue(1, row, column).toString(); }
double number(const Workbook& wb, int row, int column) { return wb.cellValue(1, row, column).toDouble(); }

// Columns of the invoice template.
enum { C = 3, F = 6, M = 13, S = 19 };

// Invoice 5 (number 17) of note 3 exists already.
const QString kInvoice5 = QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,5,17);");

} // namespace

// QTEST_MAIN runs each private slot as one test; each builds its own application, so no state
// passes between tests.
class FakturaScreensTest : public QObject {
    Q_OBJECT
private slots:
    void newInvoiceIsNumberedOnAndOkLinksTheNote()
    {
        // Note 1 is unlinked; invoice 5 with number 17 already holds note 3. The new invoice takes
        // the next ID and number: 5 becomes 6 and 17 becomes 18.
        NoteScreen s(noteWithVat(1) + kInvoice5 + note(3, "1", "5") + line(3, 1, 101, 1, 1000), 1);
        TFFakturaOdvoz& screen = *s.screen;
        QVERIFY(screen.openFor(*s.note));
        QCOMPARE(screen.edits().idFaktura->text(), QStringLiteral("6"));
        QCOMPARE(screen.edits().cislo->text(), QStringLiteral("18"));
        // Customer and month come from note 1: store 45678901 and month 6.
        QCOMPARE(screen.edits().odberatel->text(), QStringLiteral("45678901"));
        QCOMPARE(screen.edits().mesic->text(), QStringLiteral("6"));
        QVERIFY(screen.edits().cislo->isReadOnly() == false);
        QVERIFY(screen.edits().rok->isReadOnly());
        QVERIFY(screen.BBOk()->isEnabled());

        // The lines, each rounded on its own, and their totals.
        QTableWidget* grid = screen.DBGrid2();
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->horizontalHeaderItem(4)->text(), QStringLiteral("Cena Kč/MJ"));
        // Row 0 is 10 m3 at 1000: 10000 without VAT and 2100 of VAT at 21 %. Row 1 is 1.01, and
        // 1.01 × 1.21 = 1.2221 shows as 1.22. The totals are 10000 + 2 × 1.01 = 10002.02, and 2100
        // + 2 × 0.21 = 2100.42 of VAT, giving 12102.44.
        QCOMPARE(grid->item(0, 6)->text(), amount(10000));
        QCOMPARE(grid->item(0, 7)->text(), amount(2100));
        QCOMPARE(grid->item(1, 6)->text(), amount(1.01));
        QCOMPARE(grid->item(1, 8)->text(), amount(1.22));
        QCOMPARE(screen.EBezDph()->text(), amount(10002.02));
        QCOMPARE(screen.EDph()->text(), amount(2100.42));
        QCOMPARE(screen.ESDph()->text(), amount(12102.44));
        // An assortment's code hints its name.
        for (int r = 0; r < grid->rowCount(); ++r)
            QCOMPARE(grid->item(r, 1)->toolTip(),
                     grid->item(r, 1)->text() == QStringLiteral("101") ? QStringLiteral("Kulatina")
                                                                       : QStringLiteral("Štěpka"));

        // The date of issue fills the empty taxable supply, later only itself.
        screen.DateTimePickerVystaveno()->setDate(QDate(2024, 6, 30));
        // The first close-up sets the issue date to 30 June and, since taxable supply is empty,
        // fills it too. The second changes only the issue date to 1 July.
        emit screen.DateTimePickerVystaveno()->closeUp();
        screen.DateTimePickerVystaveno()->setDate(QDate(2024, 7, 1));
        emit screen.DateTimePickerVystaveno()->closeUp();
        screen.DateTimePickerSplatnost()->setDate(QDate(2024, 7, 14));
        emit screen.DateTimePickerSplatnost()->clicked();
        QCOMPARE(screen.edits().zdanitelnePlneni->text(), QStringLiteral("30.6.2024"));

        screen.BBOk()->click();
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        QVERIFY(s.dialogs().messages.isEmpty());
        // Invoice 5 stays untouched; invoice 6 gets issue 1 July, taxable supply 30 June and due
        // 14 July.
        QCOMPARE(test::rowTexts(s.db(), QStringLiteral("select ID_Faktura, Cislo, Vystaveno, ZdanitelnePlneni, "
                                                       "Splatnost from Faktura order by ID_Faktura")),
                 (QStringList{QStringLiteral("5|17|NULL|NULL|NULL"),
                              QStringLiteral("6|18|2024-07-01|2024-06-30|2024-07-14")}));
        QCOMPARE(test::rowTexts(s.db(), QStringLiteral("select ID_Doklad, ID_Faktura from DodaciList order by 1")),
                 (QStringList{QStringLiteral("1|6"), QStringLiteral("3|5")}));
        // The note object in memory also sees the link, not only the database row.
        QCOMPARE(s.note->header.value(QStringLiteral("ID_Faktura")).toInt(), 6);
    }

    void zpetLeavesNoInvoice()
    {
        NoteScreen s(noteWithVat(1), 1);
        QVERIFY(s.screen->openFor(*s.note));
        // Before OK the invoice exists only as a dataset in edit state. Zpět cancels that edit, so
        // no row is written and note 1 keeps a NULL ID_Faktura.
        QCOMPARE(test::count(s.db(), QStringLiteral("Faktura")), 0); // not written before OK
        QVERIFY(s.global().FDTFaktura.isEditing());
        s.screen->BBZpet()->click();
        QCOMPARE(s.screen->result(), int(QDialog::Rejected));
        QVERIFY(!s.global().FDTFaktura.isEditing());
        QCOMPARE(s.global().FDTFaktura.recordCount(), 0);
        QCOMPARE(test::count(s.db(), QStringLiteral("Faktura")), 0);
        QVERIFY(s.db().scalar(QStringLiteral("select ID_Faktura from DodaciList")).isNull());
    }

    // The usual order: the delivery confirmed, then invoiced. OK is on; the
    // empty date of issue takes the day its picker shows.
    void confirmedNoteShowsItsInvoiceAndExports()
    {
        // Note 3 is stamped and already on invoice 5 (number 17), so the screen shows that invoice
        // instead of numbering a new one.
        NoteScreen s(kInvoice5 + note(3, "1", "5", "'2024-06-30 10:00:00'") + line(3, 1, 101, 2.5, 1000), 3);
        TFFakturaOdvoz& screen = *s.screen;
        QVERIFY(screen.openFor(*s.note));
        QCOMPARE(screen.edits().idFaktura->text(), QStringLiteral("5"));
        QVERIFY(screen.BBOk()->isEnabled());

        const QString file = s.exportFile(QStringLiteral("faktura.xls"));
        // Queues the path the scripted file dialog will return. The suggested name is built from
        // the invoice number 17, not from ID 5.
        s.dialogs().files = {file};
        screen.BBExcelFakt()->click();
        QVERIFY2(s.dialogs().messages.isEmpty(), qPrintable(s.dialogs().messages.join(QLatin1Char('\n'))));
        QCOMPARE(s.dialogs().fileDialogs.size(), 1);
        QCOMPARE(s.dialogs().fileDialogs[0].fileName, QStringLiteral("Faktura17.xls"));
        QCOMPARE(s.dialogs().fileDialogs[0].folder, s.global().paths().faktury());
        const Workbook wb = Workbook::open(file);
        // Row 1 column S holds the title; row 27 is the first line, with the assortment code in C
        // and the quantity in F.
        QCOMPARE(text(wb, 1, S), QStringLiteral("FAKTURA - DAŇOVÝ DOKLAD č. 17"));
        QCOMPARE(number(wb, 27, C), 101.0);
        QCOMPARE(number(wb, 27, F), 2.5);

        const QDate shown(2024, 7, 3);
        // showDate changes only what the picker shows, with no close-up signal. OK still stores 3
        // July as the empty issue date and asks nothing.
        screen.DateTimePickerVystaveno()->showDate(shown);
        screen.BBOk()->click();
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        QVERIFY2(s.dialogs().questions.isEmpty(), qPrintable(s.dialogs().questions.join(QLatin1Char('\n'))));
        QCOMPARE(test::rowTexts(s.db(), QStringLiteral("select ID_Doklad, ID_Faktura from DodaciList")),
                 QStringList{QStringLiteral("3|5")});
        QCOMPARE(test::rowTexts(s.db(), QStringLiteral("select ID_Faktura, Vystaveno from Faktura")),
                 QStringList{QStringLiteral("5|2024-07-03")});
    }

    // The pickers show the stored dates, today where there is none; OK
    // stores what they show. Without a date of issue nothing is stored.
    void pickersShowWhatOkStores()
    {
        NoteScreen s(noteWithVat(1), 1);
        TFFakturaOdvoz& screen = *s.screen;
        QVERIFY(screen.openFor(*s.note));
        // With no stored dates, both pickers start on today.
        QCOMPARE(screen.DateTimePickerVystaveno()->date(), QDate::currentDate());
        QCOMPARE(screen.DateTimePickerSplatnost()->date(), QDate::currentDate());
        screen.DateTimePickerSplatnost()->showDate(QDate(2030, 1, 31));
        screen.BBOk()->click();
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // Issue, taxable supply and delivery all take today, due takes the date shown, and
        // ObjDatum stays NULL.
        QCOMPARE(test::rowTexts(s.db(), QStringLiteral("select Vystaveno, ZdanitelnePlneni, Splatnost, Dodano, "
                                                       "ObjDatum from Faktura")),
                 QStringList{QStringLiteral("%1|%1|2030-01-31|%1|NULL").arg(today)});

        // Opened again, each picker shows its stored date.
        QVERIFY(screen.openFor(*s.note));
        // Reopened, the picker shows the stored due date instead of today.
        QCOMPARE(screen.DateTimePickerSplatnost()->date(), QDate(2030, 1, 31));
        screen.reject();
        QVERIFY(s.dialogs().messages.isEmpty());
        QVERIFY(s.dialogs().questions.isEmpty());
    }

    // A new invoice is exported only once OK has stored it: the number
    // would otherwise go out twice.
    void newInvoiceIsExportedOnlyOnceStored()
    {
        NoteScreen s(noteWithVat(1), 1);
        TFFakturaOdvoz& screen = *s.screen;
        QVERIFY(screen.openFor(*s.note));
        const QString file = s.exportFile(QStringLiteral("nova.xls"));
        s.dialogs().files = {file};
        screen.BBExcelFakt()->click();
        // Before OK the export is refused: no file dialog, one message, no file.
        QCOMPARE(s.dialogs().fileDialogs.size(), 0);
        QCOMPARE(s.dialogs().messages.size(), 1);
        QVERIFY(s.dialogs().messages[0].startsWith(QStringLiteral("Exportovat lze jen zapsanou fakturu")));
        QVERIFY(!QFile::exists(file));

        screen.BBOk()->click();
        QCOMPARE(screen.result(), int(QDialog::Accepted));
        QVERIFY(screen.openFor(*s.note));
        screen.BBExcelFakt()->click();
        QCOMPARE(s.dialogs().fileDialogs.size(), 1);
        // The new invoice is the only one, so it takes number 1 and the name Faktura1.xls.
        QCOMPARE(s.dialogs().fileDialogs[0].fileName, QStringLiteral("Faktura1.xls"));
        QVERIFY(QFile::exists(file));
        screen.reject();
        // Rejecting after the reopen leaves the one stored invoice in place.
        QCOMPARE(test::count(s.db(), QStringLiteral("Faktura")), 1);
        QVERIFY(s.dialogs().questions.isEmpty());
    }

    // Invoice 1 has note 1's three lines plus note 2's 2 m3 of 101 at the list price of 1000. That
    // is 10002.02 + 2000 = 12002.02 without VAT, and VAT of 2100.42 from note 1 only, giving
    // 14102.44. Invoice 2 has 3 m3 at 1 Kč: 3 + 0.63 = 3.63.
    void browserShowsLinesOfAllNotesWithTheirOwnVat()
    {
        // Invoice 1 holds note 1 (VAT) and note 2 (VAT empty, as none);
        // invoice 2 holds note 3.
        App a(QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,1,1),(1,2,2);")
              + noteWithVat(1, "1") + note(2, "NULL", "1") + line(2, 1, 101, 2, 1) + note(3, "1", "2")
              + line(3, 1, 102, 3, 1));
        TFFaktury browser(a.global());
        browser.show();
        QVERIFY(a.global().FDTFaktura.locate(QStringLiteral("ID_Faktura"), {1}));
        // The price comes from the price list, not from the line.
        QCOMPARE(browser.FDQFaktDodavky().recordCount(), 4);
        QCOMPARE(browser.EBezDph()->text(), amount(12002.02));
        QCOMPARE(browser.EDph()->text(), amount(2100.42));
        QCOMPARE(browser.ESDph()->text(), amount(14102.44));
        // The lines model renames columns and hides sDPH and ID_Doklad. In the browser the number
        // is read-only while the issuer stays editable.
        QCOMPARE(browser.linesModel()->title(QStringLiteral("Mnozstvi")), QStringLiteral("m3"));
        QCOMPARE(browser.linesModel()->title(QStringLiteral("CenaSDph")), QStringLiteral("Kč s DPH"));
        QVERIFY(browser.linesModel()->isHidden(QStringLiteral("sDPH")));
        QVERIFY(browser.linesModel()->isHidden(QStringLiteral("ID_Doklad")));
        QVERIFY(browser.edits().cislo->isReadOnly());
        QVERIFY(!browser.edits().vystavil->isReadOnly());

        // Moving the invoice dataset to the next record reloads the lines and totals for invoice
        // 2.
        browser.DBNavigator1()->click(DBNavigator::Button::Next);
        QCOMPARE(a.global().FDTFaktura.value(QStringLiteral("ID_Faktura")).toInt(), 2);
        QCOMPARE(browser.FDQFaktDodavky().recordCount(), 1);
        QCOMPARE(browser.ESDph()->text(), amount(3.63));
    }

    void browserDeletionAsksAndUnlinksTheNotes()
    {
        App a(QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo) values (1,1,1),(1,2,2);")
              + noteWithVat(1, "1") + note(2, "0", "1") + line(2, 1, 101, 2, 1000) + note(3, "1", "2")
              + line(3, 1, 101, 1, 1000));
        TFFaktury browser(a.global());
        browser.show();
        QVERIFY(a.global().FDTFaktura.locate(QStringLiteral("ID_Faktura"), {1}));

        // The first answer is No, so both invoices remain. The second answer is Yes: invoice 1 is
        // deleted and notes 1 and 2 lose their link, while note 3 stays on invoice 2.
        a.dialogs().answers = {false};
        browser.DBNavigator1()->click(DBNavigator::Button::Delete);
        QCOMPARE(a.dialogs().questions, QStringList{QStringLiteral("Vymazat záznam ?")});
        QCOMPARE(test::count(a.db(), QStringLiteral("Faktura")), 2);

        a.dialogs().answers = {true};
        browser.DBNavigator1()->click(DBNavigator::Button::Delete);
        QCOMPARE(a.dialogs().questions.size(), 2);
        QCOMPARE(test::rowTexts(a.db(), QStringLiteral("select ID_Faktura from Faktura")), QStringList{QStringLiteral("2")});
        QCOMPARE(test::rowTexts(a.db(), QStringLiteral("select ID_Doklad, ID_Faktura from DodaciList order by 1")),
                 (QStringList{QStringLiteral("1|NULL"), QStringLiteral("2|NULL"), QStringLiteral("3|2")}));
        // The lines follow the invoice now current.
        QCOMPARE(browser.FDQFaktDodavky().recordCount(), 1);
        // Invoice 2 is now current: 1 m3 of 101 at the list price gives 1000.
        QCOMPARE(browser.EBezDph()->text(), amount(1000));
        QVERIFY(a.dialogs().messages.isEmpty());
    }

    void browserExportsTheCurrentInvoice()
    {
        // The line prices of 1 Kč are ignored in favour of the list price of 1000. Note 2 has DPH
        // 0.
        App a(QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Vystavil) values (1,1,7,'Nováková');")
              + note(1, "1", "1") + line(1, 1, 101, 10, 1) + note(2, "0", "1") + line(2, 1, 101, 2, 1));
        TFFaktury browser(a.global());
        browser.show();
        const QString file = a.exportFile(QStringLiteral("f.xls"));
        a.dialogs().files = {file};
        browser.BBExcelFakt()->click();
        QVERIFY2(a.dialogs().messages.isEmpty(), qPrintable(a.dialogs().messages.join(QLatin1Char('\n'))));
        QCOMPARE(a.dialogs().fileDialogs.at(0).fileName, QStringLiteral("Faktura7.xls"));
        const Workbook wb = Workbook::open(file);
        QCOMPARE(text(wb, 1, S), QStringLiteral("FAKTURA - DAŇOVÝ DOKLAD č. 7"));
        // Row 27 holds note 1's 10 m3 and row 28 holds note 2's 2 m3.
        QCOMPARE(number(wb, 27, F), 10.0);
        QCOMPARE(number(wb, 28, F), 2.0);
        // Each line takes the VAT of its own note: note 2's goes untaxed.
        QCOMPARE(number(wb, 45, M), 2000.0);
    }

    void browserEudrAsksForTheFileAndTellsWhatIsMissing()
    {
        App a(QStringLiteral("insert into Faktura (ID_Podnik, ID_Faktura, Cislo, Vystavil) values (1,1,7,'Nováková');")
              + note(1, "1", "1") + line(1, 1, 101, 10, 1));
        TFFaktury browser(a.global());
        browser.show();
        const QString file = a.exportFile(QStringLiteral("f.geojson"));
        a.dialogs().files = {file};
        browser.BBEudr()->click();
        // The suggested name uses the invoice ID 1, not its number 7.
        QCOMPARE(a.dialogs().fileDialogs.at(0).fileName, QStringLiteral("eudr-faktura-1.geojson"));
        // No map of the stands: said in Czech, nothing written.
        QCOMPARE(a.dialogs().messages.size(), 1);
        QVERIFY2(a.dialogs().messages.at(0).contains(QStringLiteral("Naimportujte")), qPrintable(a.dialogs().messages.at(0)));
        QVERIFY(!QFile::exists(file));

        // An existing file is replaced only after "Ano".
        {
            // The block closes the QFile, so "keep" is on disk before the export runs.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        // Clears the first run's message, so the check below sees only the second run's.
        a.dialogs().messages.clear();
        a.dialogs().files = {file};
        browser.BBEudr()->click();
        QCOMPARE(a.dialogs().questions.last(), QStringLiteral("Soubor již existuje. Má se přepsat?"));
        QVERIFY(a.dialogs().messages.isEmpty());
        // No Yes answer is queued, and the test expects the file's hash to still match "keep".
        QCOMPARE(kmenak::test::fileHash(file), QCryptographicHash::hash("keep", QCryptographicHash::Sha256));
    }
};

// Q_OBJECT in a .cpp file needs the moc output included at the end.
QTEST_MAIN(FakturaScreensTest)
#include "faktura_screens_test.moc"
