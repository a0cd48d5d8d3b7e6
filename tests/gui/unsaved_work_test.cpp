/*
 * Tests that every way out of the production and delivery screens, their record and line editors,
 * and the invoice screen asks "Uložit změny?" only when work is unsaved, and that the answer
 * decides what stays open and what reaches the stock file. App loads one open document of each
 * kind through plain SQL and makes section 1 current. Its helpers pick the screen, editor,
 * register and buttons for a Kind, and leave() drives a Way out. The scripted dialogs take answers
 * queued before the action, and record the questions and messages asked, which are checked
 * afterwards. stored() reads the file through its own read-only connection, so it sees only what
 * the program has written there.
 */
#include "app/application.h"
#include "app/deliverynote.h"
#include "app/productiondocument.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "documents/tfdodacilist.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditvykon.h"
#include "documents/tfsklady.h"
#include "documents/tfvyrobnilist.h"
#include "gui_support.h"
#include "invoicing/tffakturaodvoz.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/qtdialogs.h"

#include <QDate>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// Section 1/1/1/1 with the locality 1 and the landing 2; production
// document 1 with one felling record and delivery note 1 with one line,
// both open.
const char* const kFixture = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values
  (1,1,1,1,1,1,'P'),(1,1,1,1,2,2,'OM');
delete from CenikSortimentu;
insert into CenikSortimentu (Kod, Popis, RFP, CenaF, DPH, Jehl_druh) values (101,'Kulatina',1.6,1200,21,1);
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Davka) values
  (1,1,1,1,1,2024,5,1);
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, PopisCinnosti, DruhPohybu, Vykon,
  Podvykon, ID_Lokalita, Drevina, Sortiment, Mnozstvi, MnozstviPrm) values
  (1,1,1,1,1,1,'těžba',1,111,1110101,1,5,101,12.35,18.5);
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, DruhPohybu, Vykon, Rok, Mesic,
  Dodavatel_ID_Sklad, Odberatel_ID_Sklad, Oprava, DPH) values (1,1,1,1,1,1,3,131,2024,6,2,45678901,0,1);
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Vlhkost, Sortiment, Mnozstvi,
  MnozstviPrm, CenaF) values (1,1,1,1,1,1,2,101,12.35,19.76,1200);
)";

// Selects which document screen, editor, register and "+" navigator every App helper works on.
enum class Kind { Production, Delivery };
// The six ways out that leave() drives: the screen's own close, Esc in the record grid, the back
// button, the main-window button, the main window's "Konec" and the main window's close.
enum class Way { X, Esc, Zpet, HlavniOkno, Konec, MainClose };

// A started program with every screen, plus the fixture and helpers that map a Kind onto that
// kind's widgets and data.
struct App : test::StartedScreens {
    App()
    {
        // The fixture goes in by plain SQL, so the company dataset is refreshed and section 1 made
        // current before any screen opens. Without section 1 nothing can run, hence the qFatal.
        db().exec(QString::fromUtf8(kFixture));
        global().FDTPodnik.refresh();
        if (!global().FDTUsek.locate(QStringLiteral("ID_Usek"), {1}))
            qFatal("no section 1");
        // Start-up messages are dropped so that each test's emptiness checks see only its own
        // messages.
        dialogs.messages.clear();
    }
    TFVyrobniList& vyroba() const { return screens->screen<TFVyrobniList>(); }
    TFDodaciList& dodaci() const { return screens->screen<TFDodaciList>(); }
    // Both screens as plain QWidget, so show, close and isVisible work the same for either kind.
    QWidget& screen(Kind kind) const
    {
        return kind == Kind::Production ? static_cast<QWidget&>(vyroba()) : static_cast<QWidget&>(dodaci());
    }
    // The editor holding the open document, whose unsaved() the tests check: the production
    // screen's document() or the delivery screen's note().
    DocumentEditor& document(Kind kind) const
    {
        return kind == Kind::Production ? static_cast<DocumentEditor&>(vyroba().document())
                                        : static_cast<DocumentEditor&>(dodaci().note());
    }
    // The global dataset listing documents of that kind. Locating ID_Doklad in it chooses the
    // document the screen opens on.
    TableDataSet& register_(Kind kind) const
    {
        return kind == Kind::Production ? global().FDTVyrobniList : global().FDTDodaciList;
    }
    // The "+" navigator on the stores screen for that kind; its Insert starts a new document.
    DBNavigator& plus(Kind kind) const
    {
        TFSklady& sklady = screens->screen<TFSklady>();
        return kind == Kind::Production ? *sklady.DBNavigatorVyroba() : *sklady.DBNavigatorOdvoz();
    }
    // main picks the button back to the main window (BBMain), otherwise the back button (BBZpet).
    QPushButton& button(Kind kind, bool main) const
    {
        if (kind == Kind::Production)
            return main ? *vyroba().BBMain() : *vyroba().BBZpet();
        return main ? *dodaci().BBMain() : *dodaci().BBZpet();
    }
    // The document's one record or line, with m3 as given, typed in.
    void change(Kind kind, double m3) const
    {
        // Each row repeats the fixture's record or line with only Mnozstvi changed. change(kind,
        // 7.5) against the stored 12.35 is therefore an unsaved change, and the stored value later
        // shows which answer won.
        if (kind == Kind::Production)
            vyroba().document().fillWorking(
                {}, {{{"Zaznam", 1}, {"PopisCinnosti", "těžba"}, {"DruhPohybu", 1}, {"Vykon", 111},
                      {"Podvykon", 1110101}, {"ID_Lokalita", 1}, {"Drevina", 5}, {"Sortiment", 101},
                      {"Mnozstvi", m3}, {"MnozstviPrm", 18.5}}});
        else
            dodaci().note().fillWorking({}, {{{"ID_Dodavka", 1}, {"Vlhkost", 2}, {"Sortiment", 101},
                                              {"Mnozstvi", m3}, {"MnozstviPrm", 19.76}, {"CenaF", 1200}}});
    }
    // What the stock file holds, read past the program (which may have
    // closed it).
    QStringList stored(const QString& sql) const
    {
        // A separate read-only connection to the stock file, so the check works even after Konec
        // or the main window's X has shut the program's own connection.
        Database file;
        file.open(folders.paths().stockDatabase(), Database::Mode::ReadOnly);
        return test::rowTexts(file, sql);
    }
    // One text per record or line of document doklad. The fixture has one, so the expected result
    // is {"12.35"} unless a save got through.
    QStringList storedM3(Kind kind, int doklad = 1) const
    {
        return stored(QStringLiteral("select Mnozstvi from %1 where ID_Doklad=%2")
                          .arg(kind == Kind::Production ? QStringLiteral("Vykon") : QStringLiteral("Dodavka"))
                          .arg(doklad));
    }
    // The document IDs in the file, in ascending order: {"1"} for the fixture alone, {"1", "2"}
    // after a new document is stored.
    QStringList storedDocuments(Kind kind) const
    {
        return stored(QStringLiteral("select ID_Doklad from %1 order by 1")
                          .arg(kind == Kind::Production ? QStringLiteral("VyrobniList")
                                                        : QStringLiteral("DodaciList")));
    }
    // Leaves the screen that way, as the user does.
    void leave(Kind kind, Way way) const
    {
        TForm1& form1 = screens->form1();
        switch (way) {
        case Way::X:
            screen(kind).close();
            break;
        case Way::Esc:
            // Esc goes to the record grid (DBGrid2) or line grid (DBGridDod), not to the screen,
            // as a key press while working in the grid.
            QTest::keyClick(kind == Kind::Production ? static_cast<QWidget*>(vyroba().DBGrid2())
                                                     : static_cast<QWidget*>(dodaci().DBGridDod()),
                            Qt::Key_Escape);
            break;
        case Way::Zpet:
            button(kind, false).click();
            break;
        case Way::HlavniOkno:
            // The main window is hidden first so that BBMain showing it again is observable;
            // stayedAt relies on it staying hidden after "Storno".
            form1.hide();
            button(kind, true).click();
            break;
        case Way::Konec:
            // The main window's "Konec" button, which ends the program from behind the open
            // document screen.
            form1.button(QStringLiteral("Konec"))->click();
            break;
        case Way::MainClose:
            // Closing the main window itself while a document screen is open.
            form1.close();
            break;
        }
    }
};

// Where the user is after leaving that way: whether the document screen
// and the main window are up.
struct Place {
    // Whether the document screen is visible.
    bool screen;
    // Whether the main window is visible.
    bool main;
};

// The place after "Ano" or "Ne". "Hlavní okno" leaves the screen up and brings the main window
// back; Konec and the main window's X close both. X, Esc and "Zpět" close only the screen.
Place leftTo(Way way)
{
    switch (way) {
    case Way::HlavniOkno:
        return {true, true};
    case Way::Konec:
    case Way::MainClose:
        return {false, false};
    default:
        return {false, true};
    }
}

// The place after "Storno": the screen stays. The main window stays as it was, which is hidden
// only for "Hlavní okno" because leave() hid it before the click.
Place stayedAt(Way way) { return {true, way != Way::HlavniOkno}; }

} // namespace

// Registered so that addColumn and QFETCH can carry the two enums and SaveChoice as test data.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Way)
Q_DECLARE_METATYPE(kmenak::SaveChoice)

class UnsavedWorkTest : public QObject {
    Q_OBJECT
private slots:
    // The desktop program's box: "Ano", "Ne" and "Storno", the default, so
    // that Enter and Esc lose nothing.
    void saveQuestionBox_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<SaveChoice>("answer");
        // Enter presses the default button; the test expects it to be "Storno", hence Stay.
        QTest::newRow("Enter") << "Enter" << SaveChoice::Stay;
        // Esc on the box must give Stay as "Storno" does.
        QTest::newRow("Esc") << "Esc" << SaveChoice::Stay;
        QTest::newRow("Ano") << "Ano" << SaveChoice::Save;
        QTest::newRow("Ne") << "Ne" << SaveChoice::Drop;
        QTest::newRow("Storno") << "Storno" << SaveChoice::Stay;
    }
    void saveQuestionBox()
    {
        QFETCH(QString, press);
        QFETCH(SaveChoice, answer);
        QStringList buttons;
        QString defaultButton;
        // Set up before saveChanges so that it runs once the modal box is up: it records the
        // buttons and the default, then presses as the row says.
        whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            for (QAbstractButton* b : box->buttons())
                buttons.append(b->text());
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (press == QLatin1String("Enter"))
                QTest::keyClick(box, Qt::Key_Return);
            else if (press == QLatin1String("Esc"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                for (QAbstractButton* b : box->buttons())
                    if (b->text() == press)
                        b->click();
        });
        QtDialogs dialogs;
        // The real Qt dialogs, not the scripted ones, so this checks the box the user sees.
        QCOMPARE(dialogs.saveChanges(QStringLiteral("Uložit změny?")), answer);
        // Sorted because the order QMessageBox lays its buttons out in depends on the platform
        // style.
        buttons.sort();
        QCOMPARE(buttons, (QStringList{"Ano", "Ne", "Storno"}));
        QCOMPARE(defaultButton, QStringLiteral("Storno"));
    }

    // Every way out of both document screens asks about a changed record:
    // "Storno" stays with the change, "Ne" drops it, "Ano" stores it open.
    void everyWayOutAsks_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Way>("way");
        QTest::addColumn<SaveChoice>("answer");
        // Two kinds, six ways and three answers give 36 rows.
        const std::pair<Kind, const char*> kinds[] = {{Kind::Production, "production"}, {Kind::Delivery, "note"}};
        const std::pair<Way, const char*> ways[] = {{Way::X, "X"},           {Way::Esc, "Esc"},
                                                    {Way::Zpet, "Zpět"},     {Way::HlavniOkno, "Hlavní okno"},
                                                    {Way::Konec, "Konec"},   {Way::MainClose, "main window X"}};
        const std::pair<SaveChoice, const char*> answers[] = {
            {SaveChoice::Stay, "Storno"}, {SaveChoice::Drop, "Ne"}, {SaveChoice::Save, "Ano"}};
        for (const auto& [kind, kindName] : kinds)
            for (const auto& [way, wayName] : ways)
                for (const auto& [answer, answerName] : answers)
                    QTest::addRow("%s, %s, %s", kindName, wayName, answerName) << kind << way << answer;
    }
    void everyWayOutAsks()
    {
        QFETCH(Kind, kind);
        QFETCH(Way, way);
        QFETCH(SaveChoice, answer);
        App app;
        // Document 1 of the fixture becomes current, so the screen opens on the row whose m3 is
        // 12.35.
        QVERIFY(app.register_(kind).locate(QStringLiteral("ID_Doklad"), {1}));
        QWidget& screen = app.screen(kind);
        screen.show();
        app.change(kind, 7.5);
        // Checked before leaving, so that the question below is owed to a real change.
        QVERIFY(app.document(kind).unsaved());
        // Exactly one answer is queued; the comparison of questions below requires exactly one
        // question for every way, the main-window ones included.
        app.dialogs.saveAnswers = {answer};

        app.leave(kind, way);

        QCOMPARE(app.dialogs.questions, QStringList{QStringLiteral("Uložit změny?")});
        // Any message means the exit path failed somewhere, so its text is printed with the
        // failure.
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
        const Place where = answer == SaveChoice::Stay ? stayedAt(way) : leftTo(way);
        QCOMPARE(screen.isVisible(), where.screen);
        QCOMPARE(app.screens->form1().isVisible(), where.main);
        // "Ano" stores 7.5; "Ne" and "Storno" leave the stored 12.35.
        QCOMPARE(app.storedM3(kind), QStringList{answer == SaveChoice::Save ? "7.5" : "12.35"});
        // Both counts must be 0: saving on the way out stores the document open and never stamps
        // either kind.
        QCOMPARE(app.stored(QStringLiteral("select count(*) from VyrobniList where Razitko is not null")
                            + QStringLiteral(" union all select count(*) from DodaciList where Razitko is not null")),
                 (QStringList{"0", "0"}));
        // "Storno" must keep the change pending.
        if (answer == SaveChoice::Stay)
            QVERIFY(app.document(kind).unsaved());
        else if (app.global().FDConnectionKmenak.isOpen())
            QVERIFY(!app.document(kind).unsaved());
    }

    // A month still being typed in the header's cell when the title bar's X
    // is clicked counts as typed: "Ano" stores it; a text the month cannot
    // hold keeps the screen open with the editor and its message.
    void typedCellIsNotLostOnX_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("month");
        // "7" is a month the cell takes: the question comes and "Ano" stores month 7.
        QTest::newRow("month") << "7" << true << "7";
        // "7x" is refused: no question, the screen stays with a message, and the stored month
        // stays the fixture's 5.
        QTest::newRow("refused") << "7x" << false << "5";
    }
    void typedCellIsNotLostOnX()
    {
        QFETCH(QString, typed);
        QFETCH(bool, asked);
        QFETCH(QString, month);
        App app;
        QVERIFY(app.register_(Kind::Production).locate(QStringLiteral("ID_Doklad"), {1}));
        TFVyrobniList& screen = app.vyroba();
        screen.show();
        DBGrid& grid = *screen.DBGrid1();
        // The header grid's "13" column, the month, in its only row.
        const QModelIndex cell = grid.model()->index(0, grid.columnOf(QStringLiteral("13")));
        grid.setCurrentIndex(cell);
        // Opens the in-place editor; the text set below is still uncommitted when close() comes.
        static_cast<QAbstractItemView&>(grid).edit(cell);
        // The line editor the delegate created inside the viewport; the test needs it to set and
        // later read the uncommitted text.
        auto* box = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(box);
        box->setText(typed);
        app.dialogs.saveAnswers = {SaveChoice::Save};

        screen.close();

        // For the refused text the close must stop before asking anything.
        QCOMPARE(!app.dialogs.questions.isEmpty(), asked);
        QCOMPARE(screen.isVisible(), !asked);
        QCOMPARE(app.dialogs.messages.isEmpty(), asked);
        QCOMPARE(app.stored(QStringLiteral("select Mesic from VyrobniList where ID_Doklad=1")), QStringList{month});
        // The editor keeps the refused text, so the user can correct it.
        if (!asked)
            QCOMPARE(box->text(), typed);
    }

    // Nothing changed: every way out goes without a question.
    void unchangedLeavesWithoutQuestion_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Way>("way");
        // Two kinds and three ways give six rows; Esc and the main-window button are not among
        // them.
        for (const auto& [kind, kindName] : {std::pair{Kind::Production, "production"}, {Kind::Delivery, "note"}})
            for (const auto& [way, wayName] : {std::pair{Way::X, "X"}, {Way::Zpet, "Zpět"}, {Way::MainClose, "main"}})
                QTest::addRow("%s, %s", kindName, wayName) << kind << way;
    }
    void unchangedLeavesWithoutQuestion()
    {
        QFETCH(Kind, kind);
        QFETCH(Way, way);
        App app;
        QVERIFY(app.register_(kind).locate(QStringLiteral("ID_Doklad"), {1}));
        app.screen(kind).show();
        app.leave(kind, way);
        // With nothing changed no way out may ask.
        QVERIFY(app.dialogs.questions.isEmpty());
        QVERIFY(!app.screen(kind).isVisible());
    }

    // A new document from the register's "+": left untouched it goes
    // without a question, with a record "Ne" drops it, "Ano" stores it;
    // either way the register's next move stores nothing more.
    void newDocumentNeverOutlivesADrop_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<SaveChoice>("answer");
        QTest::addColumn<QStringList>("documents");
        for (const auto& [kind, kindName] : {std::pair{Kind::Production, "production"}, {Kind::Delivery, "note"}}) {
            QTest::addRow("%s untouched", kindName) << kind << false << SaveChoice::Stay << QStringList{"1"};
            QTest::addRow("%s, Ne", kindName) << kind << true << SaveChoice::Drop << QStringList{"1"};
            QTest::addRow("%s, Ano", kindName) << kind << true << SaveChoice::Save << QStringList{"1", "2"};
        }
    }
    void newDocumentNeverOutlivesADrop()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, typed);
        QFETCH(SaveChoice, answer);
        QFETCH(QStringList, documents);
        App app;
        // The stores screen must be up, as the "+" navigators are on it.
        app.screens->screen<TFSklady>().show();
        TableDataSet& docs = app.register_(kind);
        app.plus(kind).click(Button::Insert);
        // Insert on "+" puts the register into Insert and opens the document screen on the new
        // document.
        QCOMPARE(docs.state(), DataSet::State::Insert);
        QVERIFY(app.screen(kind).isVisible());
        if (typed)
            app.change(kind, 3);
        app.dialogs.saveAnswers = {answer};

        app.screen(kind).close();

        // Only a typed record earns a question; an untouched new document goes quietly.
        QCOMPARE(app.dialogs.questions.size(), typed ? 1 : 0);
        QVERIFY(!app.screen(kind).isVisible());
        // In each case the register ends in Browse: a dropped or untouched document is cancelled,
        // a saved one posted.
        QCOMPARE(docs.state(), DataSet::State::Browse);
        // The register moves on and back.
        QVERIFY(docs.locate(QStringLiteral("ID_Doklad"), {1}));
        docs.last();
        QCOMPARE(app.storedDocuments(kind), documents);
        if (answer == SaveChoice::Save)
            QCOMPARE(app.storedM3(kind, 2), QStringList{"3"});
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
    }

    // "Storno" on a new document keeps it being inserted, with its record.
    void stornoKeepsTheNewDocument()
    {
        // No answer is queued. The test expects the screen to stay open, the register still
        // inserting, the record unsaved and nothing new stored.
        for (Kind kind : {Kind::Production, Kind::Delivery}) {
            App app;
            app.plus(kind).click(Button::Insert);
            app.change(kind, 3);
            app.screen(kind).close();
            QVERIFY(app.screen(kind).isVisible());
            QCOMPARE(app.register_(kind).state(), DataSet::State::Insert);
            QVERIFY(app.document(kind).unsaved());
            QCOMPARE(app.storedDocuments(kind), QStringList{"1"});
        }
    }

    // A double click on "+" makes one new document, not a stored empty one
    // and another.
    void doubleClickOnPlusMakesOneDocument()
    {
        // Each kind gets its own fresh App so that the second pass starts clean.
        for (Kind kind : {Kind::Production, Kind::Delivery}) {
            App app;
            TableDataSet& docs = app.register_(kind);
            app.plus(kind).click(Button::Insert);
            // A second Insert while the first new document is pending.
            app.plus(kind).click(Button::Insert);
            QCOMPARE(docs.state(), DataSet::State::Insert);
            // One fixture document plus one new one: the first new document was neither stored
            // empty nor joined by a third row.
            QCOMPARE(docs.recordCount(), 2);
            // The pending document is numbered 2, right after the fixture's 1.
            QCOMPARE(docs.value(QStringLiteral("ID_Doklad")).toInt(), 2);
            QCOMPARE(app.storedDocuments(kind), QStringList{"1"});
            QVERIFY(app.dialogs.messages.isEmpty());
        }
    }

    // The record and line editors: closing without OK asks about a changed
    // m3; "Storno" keeps the editor up, "Ne" drops the change, "Ano" takes
    // it into the document as OK does (nothing stored yet).
    void editorsAsk_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Way>("way");
        QTest::addColumn<SaveChoice>("answer");
        QTest::addColumn<double>("kept");
        // Each kind with three ways and three answers gives 18 rows; "kept" is the m3 the working
        // row holds afterwards.
        for (const auto& [kind, kindName] :
             {std::pair{Kind::Production, "Výkony"}, std::pair{Kind::Delivery, "Dodávka"}})
            for (const auto& [way, wayName] : {std::pair{Way::X, "X"}, {Way::Esc, "Esc"}, {Way::Zpet, "Zpět"}}) {
                QTest::addRow("%s, %s, Storno", kindName, wayName) << kind << way << SaveChoice::Stay << 12.35;
                QTest::addRow("%s, %s, Ne", kindName, wayName) << kind << way << SaveChoice::Drop << 12.35;
                QTest::addRow("%s, %s, Ano", kindName, wayName) << kind << way << SaveChoice::Save << 7.5;
            }
    }
    void editorsAsk()
    {
        QFETCH(Kind, kind);
        QFETCH(Way, way);
        QFETCH(SaveChoice, answer);
        QFETCH(double, kept);
        App app;
        QVERIFY(app.register_(kind).locate(QStringLiteral("ID_Doklad"), {1}));
        app.screen(kind).show();
        // The working records or lines of the open document, which the editor changes in place.
        DataSet& rows = kind == Kind::Production ? static_cast<DataSet&>(app.vyroba().document().records)
                                                 : static_cast<DataSet&>(app.dodaci().note().lines);
        // The m3 field of each: "62" in the records, "56" in the lines.
        const QString m3 = kind == Kind::Production ? QStringLiteral("62") : QStringLiteral("56");
        bool stayed = false;
        // Runs inside the modal editor: it changes m3 to 7.5, queues the answer, then leaves by
        // the row's way.
        whenModal([&](QWidget* editor) {
            rows.setValue(m3, 7.5);
            app.dialogs.saveAnswers = {answer};
            if (way == Way::X)
                editor->close();
            else if (way == Way::Esc)
                QTest::keyClick(editor, Qt::Key_Escape);
            else
                (kind == Kind::Production ? app.screens->screen<TFEditVykon>().BBZpet()
                                          : app.screens->screen<TFEditDodavka>().BitBtn2())
                    ->click();
            // Whether the editor survived the attempt to leave, which only "Storno" should allow.
            stayed = editor->isVisible();
            // Out without a change, for the test to go on.
            if (stayed) {
                rows.setValue(m3, 12.35);
                static_cast<QDialog*>(editor)->reject();
            }
        });
        // Opens the editor modally on the current record or line; it returns once the handler
        // above has closed it.
        if (kind == Kind::Production)
            app.vyroba().editDetail();
        else
            app.dodaci().editDetail();
        QCOMPARE(stayed, answer == SaveChoice::Stay);
        QCOMPARE(app.dialogs.questions, QStringList{QStringLiteral("Uložit změny?")});
        // Every answer ends with the working row no longer being edited.
        QCOMPARE(rows.state(), DataSet::State::Browse);
        QCOMPARE(rows.value(m3).toDouble(), kept);
        // Nothing reaches the file: even "Ano" only takes the value into the working document.
        QCOMPARE(app.storedM3(kind), QStringList{"12.35"});
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
    }

    // The invoice screen: leaving with a typed date of issue asks; "Ano"
    // links the invoice as OK does, "Ne" drops it, "Storno" stays.
    void invoiceAsks_data()
    {
        QTest::addColumn<SaveChoice>("answer");
        QTest::addColumn<int>("invoices");
        QTest::newRow("Storno") << SaveChoice::Stay << 0;
        QTest::newRow("Ne") << SaveChoice::Drop << 0;
        // "Ano" links one invoice; "Storno" and "Ne" store none.
        QTest::newRow("Ano") << SaveChoice::Save << 1;
    }
    void invoiceAsks()
    {
        QFETCH(SaveChoice, answer);
        QFETCH(int, invoices);
        App app;
        QVERIFY(app.register_(Kind::Delivery).locate(QStringLiteral("ID_Doklad"), {1}));
        app.dodaci().show();
        TFFakturaOdvoz& screen = app.screens->screen<TFFakturaOdvoz>();
        // Opens the invoice screen for the delivery note shown; it must report success.
        QVERIFY(screen.openFor(app.dodaci().note()));
        TableDataSet& faktura = app.global().FDTFaktura;
        // Only the order typed: "Ano" stores the dates the pickers show, as OK.
        faktura.setValue(QStringLiteral("Objednavka"), QStringLiteral("OBJ-7"));
        app.dialogs.saveAnswers = {answer};
        // Any yes/no question gets "no", so that no clean-up step deletes rows behind the checks.
        app.dialogs.answers = {false}; // no clean-up deletes anything

        screen.BBZpet()->click();

        // value(0) is empty when nothing was asked, so a missing question also fails here.
        QCOMPARE(app.dialogs.questions.value(0), QStringLiteral("Uložit změny?"));
        // Only "Storno" leaves the invoice row being edited.
        QCOMPARE(faktura.isEditing(), answer == SaveChoice::Stay);
        QCOMPARE(app.stored(QStringLiteral("select count(*) from Faktura")), QStringList{QString::number(invoices)});
        // 1 when the note has a positive invoice ID, i.e. is linked; 0 when ID_Faktura is null or
        // 0.
        QCOMPARE(app.stored(QStringLiteral("select ifnull(ID_Faktura, 0) > 0 from DodaciList")),
                 QStringList{answer == SaveChoice::Save ? "1" : "0"});
        if (answer == SaveChoice::Save)
            QCOMPARE(app.stored(QStringLiteral("select Vystaveno is not null from Faktura")), QStringList{"1"});
    }
};

QTEST_MAIN(UnsavedWorkTest)
#include "unsaved_work_test.moc"
