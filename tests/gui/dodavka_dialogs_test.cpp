/*
 * Drives the delivery note screen's line editor and its electronic acceptance dialog through their
 * buttons against a small fixture, then checks the boxes, the stored lines and the database rows.
 * The test functions build an App, which loads kFixture, makes section 1 current and clears
 * recorded messages; shownOn then positions and shows a note. A whenModal handler is armed before
 * each click that opens a modal window, because that click returns only once the window has
 * closed. Nested choosers are armed the same way from inside the editor's handler. Results are
 * read back through lines(), header() and query(), and through the scripted dialogs' messages and
 * questions.
 */
#include "app/application.h"
#include "app/deliveryline.h"
#include "app/tfglobal.h"
#include "documents/tfdodacilist.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditelprejimka.h"
#include "gui_support.h"
#include "master/tfcissortiment.h"
#include "widgets/dbedit.h"
#include "widgets/dbnavigator.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// Section 1/1/1/1. Prices: 801 with RFP 0.8, 802 without. Notes: 1 an open
// haulage by own means with one line of 3 m3, 2 a stamped haulage with 10
// and 5 m3, 3 an open sale, 4 an open haulage by others; 5 a stamped
// issue to acceptance 1 and a receipt of acceptance 2, and a line of
// another movement carrying 3.
const char* const kFixture = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek'),(91200000,'ES');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko, ES) values (1,1,1,NULL);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM');
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, RFP, CenaF, Jehl_druh) values
  (801,'Kulatina SM',0.8,1000,1),(802,'Štěpka',0,500,1);
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, DruhPohybu, Vykon, Rok, Mesic,
  Dodavatel_ID_Sklad, Odberatel_ID_Sklad, Oprava, DPH, Razitko) values
  (1,1,1,1,1,1,3,131,2024,6,2,45678901,0,1,NULL),
  (1,1,1,1,2,2,3,131,2024,6,2,45678901,0,1,'2024-06-30 10:00:00'),
  (1,1,1,1,3,3,11,141,2024,6,1,45678901,0,1,NULL),
  (1,1,1,1,4,4,3,132,2024,6,2,45678901,0,1,NULL),
  (1,1,1,1,5,5,3,131,2024,6,2,45678901,1,1,'2024-06-30 10:00:00');
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Vlhkost, Sortiment, Mnozstvi,
  MnozstviPrm, CenaF, Pohyb, ElPrejimka) values
  (1,1,1,1,1,1,2,801,3,3.75,1000,NULL,NULL),
  (1,1,1,1,2,1,2,801,10,12.5,1000,NULL,NULL),(1,1,1,1,2,2,2,801,5,6.25,1000,NULL,NULL),
  (1,1,1,1,3,1,2,801,2,2.5,1000,NULL,NULL),
  (1,1,1,1,4,1,2,801,2,2.5,1000,NULL,NULL),
  (1,1,1,1,5,1,2,801,-1,1.25,1000,6,1),(1,1,1,1,5,2,2,801,1,1.25,1000,7,2),(1,1,1,1,5,3,2,801,1,1.25,1000,1,3);
)";

// Started screens plus this file's fixture. The helpers read the delivery note screen's current
// note, so they see whatever note shownOn last positioned.
struct App : test::StartedScreens {
    App()
    {
        // The fixture is loaded after start-up, and FDTPodnik is refreshed so that it sees the
        // inserted rows.
        db().exec(QString::fromUtf8(kFixture));
        global().FDTPodnik.refresh();
        // Section 1 has to be current before a note is located, because the fixture puts every
        // note under 1/1/1/1.
        if (!global().FDTUsek.locate(QStringLiteral("ID_Usek"), {1}))
            qFatal("no section 1");
        // Drops messages from start-up and loading, so each test sees only the messages its own
        // actions raise.
        dialogs.messages.clear();
    }
    // Locates note n in the note table before showing the screen, so the screen opens on that
    // note. A missing note aborts the whole run with qFatal instead of failing one check.
    TFDodaciList& shownOn(int n) const
    {
        if (!global().FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {n}))
            qFatal("no note %d", n);
        TFDodaciList& s = screens->screen<TFDodaciList>();
        s.show();
        return s;
    }
    // Columns use their numeric names. "56" holds m3 (the editor's own message calls it "56 -
    // m3"), "57" prm, "58" the unit price, "59" the total and "53" the moisture text.
    DataSet& lines() const { return screens->screen<TFDodaciList>().note().lines; }
    QVariant line(const char* column) const { return lines().value(QLatin1String(column)); }
    QVariant header(const char* column) const
    {
        return screens->screen<TFDodaciList>().note().header.value(QLatin1String(column));
    }
    // Each result row comes back as one string with its fields separated by "|", as the expected
    // values in acceptance show.
    QStringList query(const QString& sql) const { return test::rowTexts(db(), sql); }
    QString messages() const { return dialogs.messages.join(QLatin1Char('\n')); }
};

// The next modal window is the assortment chooser: it takes the code.
void chooseAssortment(qint64 kod, qint64* preselected = nullptr)
{
    // Captures VybrSort as the chooser opened, before locate moves the cursor. That is how
    // assortmentChoice checks that the chooser starts on the line's own code.
    whenModal([kod, preselected](QWidget* w) {
        auto* chooser = qobject_cast<TFCisSortiment*>(w);
        QVERIFY(chooser);
        if (preselected)
            *preselected = chooser->VybrSort;
        QVERIFY(chooser->FDQSortiment().locate(QStringLiteral("Kod"), {kod}));
        chooser->BBOK()->click();
    });
}

// Selects all and deletes, then types the text key by key, so the box changes through key events
// as it would for a user.
void retype(QLineEdit* box, const QString& text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
}

} // namespace

class DodavkaDialogsTest : public QObject {
    Q_OBJECT
private slots:
    // Czech formatting uses a decimal comma, as in "12,50", and every expected text below depends
    // on it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    // With an RFP of 0.8, m3 gives prm and prm gives m3, two decimals; the
    // box typed in keeps its text, and OK writes both and the total price.
    void conversion_data()
    {
        // typeM3 picks the box that is typed into; the other box must show the computed value.
        QTest::addColumn<bool>("typeM3");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("computed");
        QTest::addColumn<double>("m3");
        QTest::addColumn<double>("prm");
        // Assortment 801 has an RFP of 0.8. Typing 10 m3 gives 10 / 0.8 = 12,50 prm, and typing 5
        // prm gives 5 × 0.8 = 4,00 m3.
        QTest::newRow("m3 to prm") << true << "10" << "12,50" << 10.0 << 12.5;
        QTest::newRow("prm to m3") << false << "5" << "4,00" << 4.0 << 5.0;
    }
    void conversion()
    {
        QFETCH(bool, typeM3);
        QFETCH(QString, typed);
        QFETCH(QString, computed);
        QFETCH(double, m3);
        QFETCH(double, prm);
        App app;
        TFDodaciList& s = app.shownOn(1);
        bool opened = false;
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            opened = true;
            // Note 1 has a single line, numbered 1, with assortment 801.
            QCOMPARE(editor->DBEdit1()->text(), QStringLiteral("1"));
            QCOMPARE(editor->ESortiment()->text(), QStringLiteral("Kulatina SM"));
            QVERIFY(editor->DBEPrm()->isEnabled());
            QLineEdit* in = typeM3 ? editor->DBEMnozstvi() : editor->DBEPrm();
            QLineEdit* out = typeM3 ? editor->DBEPrm() : editor->DBEMnozstvi();
            retype(in, typed);
            QCOMPARE(in->text(), typed);
            QCOMPARE(out->text(), computed);
            editor->BBOK()->click();
        });
        // BBDodavka opens the editor on the current line, which is note 1's only line.
        s.BBDodavka()->click();
        QVERIFY(opened);
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.messages()));
        // After OK the lines data set is back in Browse, so the edit was posted rather than left
        // open.
        QCOMPARE(app.lines().state(), DataSet::State::Browse);
        QCOMPARE(app.line("56").toDouble(), m3);
        QCOMPARE(app.line("57").toDouble(), prm);
        // The total is m3 times the 801 price of 1000; the first row stores 10 × 1000 = 10000.
        QCOMPARE(app.line("59").toDouble(), m3 * 1000);
        // The fixture's moisture id 2 appears as the text "Syrové".
        QCOMPARE(app.line("53").toString(), QStringLiteral("Syrové"));
    }

    // A mistyped m3 is not cut to the number it starts with: OK names the
    // box by its caption and the editor stays with the text.
    void mistypedQuantityStaysInItsBox()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        bool checked = false;
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            // The last character is the letter o, so the text starts with a valid 12,3 but is not
            // a number.
            retype(editor->DBEMnozstvi(), QStringLiteral("12,3o"));
            editor->BBOK()->click();
            // The refused OK leaves the editor open.
            QVERIFY(editor->isVisible());
            QCOMPARE(app.dialogs.messages.value(0),
                     QStringLiteral("Pole „56 - m3“: „12,3o“ není číslo. Opravte hodnotu, nic se neuložilo."));
            QCOMPARE(editor->DBEMnozstvi()->text(), QStringLiteral("12,3o"));
            // The valid prefix 12,3 was not stored.
            QVERIFY(app.line("56").toDouble() != 12.3);
            retype(editor->DBEMnozstvi(), QStringLiteral("12,3"));
            editor->BBOK()->click();
            checked = true;
        });
        s.BBDodavka()->click();
        QVERIFY(checked);
        // Only the first refusal produced a message; the corrected OK added none.
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.line("56").toDouble(), 12.3);
    }

    // The chooser opens on the line's code; an assortment without an RFP
    // clears and disables prm, its hint saying why, one with an RFP computes
    // it again; the price and description come from the price list.
    void assortmentChoice()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        qint64 preselected = 0;
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            // The chooser is armed before ESortimentClick opens it; it must open on 801, the
            // line's current code.
            chooseAssortment(802, &preselected);
            editor->ESortimentClick();
            QCOMPARE(editor->DBESortiment()->text(), QStringLiteral("802"));
            QCOMPARE(editor->ESortiment()->text(), QStringLiteral("Štěpka"));
            QCOMPARE(editor->DBECenaMJ()->text(), QStringLiteral("500"));
            // Assortment 802 has an RFP of 0, so prm cannot be derived from m3.
            QVERIFY(!editor->DBEPrm()->isEnabled());
            QCOMPARE(editor->DBEPrm()->toolTip(),
                     QStringLiteral("Sortiment 802 nemá v ceníku přepočet na prm (RFP), prm se nepočítají."));
            QCOMPARE(editor->DBEPrm()->text(), QString());
            // No RFP: typing m3 converts nothing.
            retype(editor->DBEMnozstvi(), QStringLiteral("8"));
            QCOMPARE(editor->DBEPrm()->text(), QString());

            // Back to 801: m3 still reads 8, so prm is computed as 8 / 0.8 = 10,00.
            chooseAssortment(801);
            editor->ESortimentClick();
            QVERIFY(editor->DBEPrm()->isEnabled());
            QCOMPARE(editor->DBEPrm()->toolTip(), QString());
            QCOMPARE(editor->DBEPrm()->text(), QStringLiteral("10,00"));
            editor->BBOK()->click();
        });
        s.BBDodavka()->click();
        QCOMPARE(preselected, 801);
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.messages()));
        // The stored line takes 801, its price-list price of 1000, and the recomputed prm of 10.
        QCOMPARE(app.line("54").toInt(), 801);
        QCOMPARE(app.line("58").toDouble(), 1000.0);
        QCOMPARE(app.line("57").toDouble(), 10.0);
    }

    // A haulage opens on its means and OK writes "36"; a sale hides them
    // and keeps "36".
    void haulageMeans_data()
    {
        QTest::addColumn<int>("doklad");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("openedOwn");
        QTest::addColumn<bool>("chooseOwn");
        QTest::addColumn<int>("vykon");
        // Note 1 is own means (131) and switching it to others gives 132. Note 4 is others (132)
        // and switching it gives 131. Sale note 3 keeps 141 even though a hidden radio button is
        // clicked.
        QTest::newRow("own to others") << 1 << true << true << false << 132;
        QTest::newRow("others to own") << 4 << true << false << true << 131;
        QTest::newRow("sale") << 3 << false << true << false << 141;
    }
    void haulageMeans()
    {
        QFETCH(int, doklad);
        QFETCH(bool, shown);
        QFETCH(bool, openedOwn);
        QFETCH(bool, chooseOwn);
        QFETCH(int, vykon);
        App app;
        TFDodaciList& s = app.shownOn(doklad);
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            QCOMPARE(editor->RGOdvozVlCi()->isVisible(), shown);
            QCOMPARE(editor->RBVlastnimi()->isChecked(), openedOwn);
            QCOMPARE(editor->RBCizimi()->isChecked(), !openedOwn);
            (chooseOwn ? editor->RBVlastnimi() : editor->RBCizimi())->click();
            editor->BBOK()->click();
        });
        s.BBDodavka()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.messages()));
        // Header column "36" is the note's Vykon. The editor changes it in memory, and only
        // BBUlozit writes it to DodaciList.
        QCOMPARE(app.header("36").toInt(), vykon);
        s.BBUlozit()->click();
        QCOMPARE(app.query(QStringLiteral("select Vykon from DodaciList where ID_Doklad=%1").arg(doklad)),
                 QStringList{QString::number(vykon)});
    }

    // "Zpět", the change dropped ("Ne"), leaves the line as it was; Insert
    // and OK add a numbered line with the chosen moisture; a stamped note's
    // editor has no OK.
    void newLineAndZpet()
    {
        App app;
        TFDodaciList& s = app.shownOn(1);
        // The "save changes?" question after "Zpět" is answered with Drop.
        app.dialogs.saveAnswers = {SaveChoice::Drop};
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            retype(editor->DBEMnozstvi(), QStringLiteral("99"));
            // BitBtn2 is the "Zpět" button.
            editor->BitBtn2()->click();
        });
        s.BBDodavka()->click();
        // Exactly one question was asked.
        QCOMPARE(app.dialogs.questions, QStringList{QStringLiteral("Uložit změny?")});
        QCOMPARE(app.lines().recordCount(), 1);
        // The line keeps the fixture's 3 m3 and 3.75 prm, not the typed 99.
        QCOMPARE(app.line("56").toDouble(), 3.0);
        QCOMPARE(app.line("57").toDouble(), 3.75);

        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            // The new line is numbered 2, one above the existing line, and starts without an
            // assortment.
            QCOMPARE(editor->DBEdit1()->text(), QStringLiteral("2"));
            QCOMPARE(editor->ESortiment()->text(), QString());
            chooseAssortment(801);
            editor->ESortimentClick();
            DBLookupCombo* vlhkost = editor->DBLookupComboBoxVlhkost();
            const int proschle = vlhkost->findText(QStringLiteral("Proschlé"));
            QVERIFY(proschle >= 0);
            vlhkost->setCurrentIndex(proschle);
            // setCurrentIndex alone does not emit activated, so the signal is emitted by hand as a
            // user's pick would emit it. The editor then copies id 1 into DBEIdVlhkost.
            emit vlhkost->activated(proschle);
            QCOMPARE(editor->DBEIdVlhkost()->text(), QStringLiteral("1"));
            retype(editor->DBEMnozstvi(), QStringLiteral("2,4"));
            editor->BBOK()->click();
        });
        // Insert on the lines navigator opens the editor on a new line instead of the current one.
        s.DBNavigatorDodavka()->click(Button::Insert);
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.messages()));
        QCOMPARE(app.lines().recordCount(), 2);
        QVERIFY(app.lines().locate(QStringLiteral("Id_Dodavka"), {2}));
        QCOMPARE(app.line("53").toString(), QStringLiteral("Proschlé"));
        QCOMPARE(app.line("56").toDouble(), 2.4);
        // 2.4 m3 gives 2.4 / 0.8 = 3.0 prm and 2.4 × 1000 = 2400 total.
        QCOMPARE(app.line("57").toDouble(), 3.0);
        QCOMPARE(app.line("59").toDouble(), 2400.0);

        // Note 2 is stamped, so its editor must open with OK disabled.
        app.shownOn(2);
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditDodavka*>(w);
            QVERIFY(editor);
            QVERIFY(!editor->BBOK()->isEnabled());
        });
        s.BBDodavka()->click();
        // No edit was left open on the stamped note's lines.
        QCOMPARE(app.lines().state(), DataSet::State::Browse);
    }

    // Accepting 9.8 of 10 and all 5: the delivered note superseded, a
    // stamped issue and an open receipt, all with the proposed identifier
    // (the first one no issue or receipt carries) and the delivered prm.
    void acceptance()
    {
        App app;
        TFDodaciList& s = app.shownOn(2);
        // Acceptance is offered on stamped note 2.
        QVERIFY(s.BBElPrej()->isEnabled());
        // Answers yes to the "save the changes?" question that follows OK.
        app.dialogs.answers = {true};
        bool accepted = false;
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TFEditElPrejimka*>(w);
            QVERIFY(dialog);
            QVERIFY(dialog->BBOK()->isEnabled());
            QCOMPARE(dialog->BBOK()->toolTip(), QStringLiteral("Zapsat změny"));
            QCOMPARE(dialog->DBEdit1()->text(), QStringLiteral("2"));
            // The proposed identifier is 3. Note 5's issue (Pohyb 6) carries 1 and its receipt
            // (Pohyb 7) carries 2. The line of movement 1 that carries 3 does not count.
            QCOMPARE(dialog->EElPrejimka()->text(), QStringLiteral("3"));
            QTableWidget* grid = dialog->DBGridElp();
            // One grid row for each of note 2's two lines.
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Řádek"));
            QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("Kulatina SM"));
            QCOMPARE(dialog->ESortiment()->text(), QStringLiteral("Kulatina SM"));
            QCOMPARE(dialog->DBESortiment()->text(), QStringLiteral("801"));
            QCOMPARE(dialog->DBEm3Vydej()->text(), QStringLiteral("10,00"));
            QCOMPARE(dialog->DBEPrm()->text(), QStringLiteral("12,50"));
            // The received m3 typed into the grid; its prm follows.
            grid->item(0, 5)->setText(QStringLiteral("9,8"));
            QCOMPARE(grid->item(0, 6)->text(), QStringLiteral("12,25"));
            QCOMPARE(dialog->DBEdit2()->text(), QStringLiteral("12,25"));
            dialog->BBOK()->click();
            accepted = dialog->result() == QDialog::Accepted;
        });
        s.BBElPrej()->click();
        QVERIFY(accepted);
        // The landing never held the 801 that note 5 still takes from it.
        QCOMPARE(app.dialogs.messages,
                 QStringList{"Na odvozním místě OM 2 je po uložení záporný stav sortimentu 801: −1,00 m3."});
        QCOMPARE(app.dialogs.questions, QStringList{"Elektronická přejímka.\r\nMají se změny uložit?"});
        // Each note becomes "ID|Oprava|stamped|lines", and each line is m3/prm/Pohyb/ElPrejimka.
        // Note 2 becomes Oprava -1. New note 6 is a stamped issue with negated quantities. New
        // note 7 is an open receipt with 9.8 and 5. All lines carry 3 and the delivered prm of
        // 12.5, not 12.25.
        QCOMPARE(app.query(QStringLiteral(
                     "select d.ID_Doklad, d.Oprava, d.Razitko is not null, group_concat(l.Mnozstvi || '/' || "
                     "l.MnozstviPrm || '/' || coalesce(l.Pohyb, '-') || '/' || l.ElPrejimka, ' ') from DodaciList d "
                     "join Dodavka l using (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) where d.ID_Doklad "
                     "in (2,6,7) group by d.ID_Doklad order by d.ID_Doklad")),
                 (QStringList{"2|-1|1|10.0/12.5/-/3 5.0/6.25/-/3", "6|1|1|-10.0/12.5/6/3 -5.0/6.25/6/3",
                              "7|0|0|9.8/12.5/7/3 5.0/6.25/7/3"}));
    }

    // An identifier in use or no number is refused with the reason and the
    // dialog stays open; nothing is asked or written.
    void refusedIdentifier_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("message");
        // Identifier 2 is already taken by note 5's receipt line.
        QTest::newRow("in use") << "2" << "Identifikátor 2 už má jiná elektronická přejímka.";
        QTest::newRow("no number") << "x" << "Identifikátor elektronické přejímky musí být kladné celé číslo.";
    }
    void refusedIdentifier()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, message);
        App app;
        TFDodaciList& s = app.shownOn(2);
        bool stayed = false;
        whenModal([&](QWidget* w) {
            auto* dialog = qobject_cast<TFEditElPrejimka*>(w);
            QVERIFY(dialog);
            dialog->EElPrejimka()->setText(identifier);
            dialog->BBOK()->click();
            // Read before "Zpět" closes the dialog.
            stayed = dialog->isVisible();
            // BitBtn2 closes the dialog so that BBElPrej's click can return.
            dialog->BitBtn2()->click();
        });
        s.BBElPrej()->click();
        QVERIFY(stayed);
        QCOMPARE(app.dialogs.messages, QStringList{message});
        QVERIFY(app.dialogs.questions.isEmpty());
        // There are still five notes and only note 5 has Oprava 1, so no note was added or
        // superseded.
        QCOMPARE(app.query(QStringLiteral("select count(*), sum(Oprava) from DodaciList")), QStringList{"5|1"});
    }
};

QTEST_MAIN(DodavkaDialogsTest)
#include "dodavka_dialogs_test.moc"
