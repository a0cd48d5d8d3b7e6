/*
 * Checks the enterprise screen TFPodnik, with its grids for enterprise, plant, centre and section,
 * and the row editors it opens, against a fixture of plants, centres and sections. App loads
 * kFixture unless told to start empty and refreshes the enterprise dataset, and goCentre and go
 * make rows current so the screen's buttons and navigators act on them. Editors open modally:
 * whenModal callbacks fill them and press OK or Zpět, while a ShowSpy records an editor that must
 * not appear. Outcomes are read from the database with rows and query and from the datasets' state
 * and record count, with dialogs collecting messages, questions and canned answers.
 */
#include "app/application.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "gui_support.h"
#include "master/tfeditpodnik.h"
#include "master/tfeditstredisko.h"
#include "master/tfeditusek.h"
#include "master/tfeditzavod.h"
#include "master/tfpodnik.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/zoombar.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// Plants 1, 2 and 5. Plant 1 has two expedition-warehouse centres: 1 with
// its warehouse and section 0, 2 whose warehouse is missing. Plant 2 has the
// forest districts 1 (sections 1 and 4) and 2.
const char* const kFixture = R"(
update Podnik set Cislo=7, Nazev='Lesy Vsetín', Stat='Slovensko' where ID_podnik=1;
insert into Zavod values (1,1,'Závod Rožnov',NULL), (1,2,'Závod Vsetín',NULL), (1,5,'Závod Zlín',NULL);
insert into Stredisko values (1,1,1,91100000,'Expedice Rožnov','u dráhy'), (1,1,2,91200000,'Expedice Hutisko',NULL),
  (1,2,1,NULL,'Polesí Jablůnka',NULL), (1,2,2,0,'Polesí Bystřička',NULL);
insert into Sklady (ID_Sklad, Nazev) values (91100000,'ES');
insert into Usek values (1,1,1,0,'Expedice Rožnov','u dráhy'), (1,2,1,1,'Úsek Kněhyně',NULL),
  (1,2,1,4,'Úsek Ondřejník',NULL);
)";

// Per-test fixture; with filled false the fixture is skipped, so plantEditor can check the
// numbering of a first plant.
struct App : test::StartedScreens {
    explicit App(bool filled = true)
    {
        if (filled)
            db().exec(QString::fromUtf8(kFixture));
        global().FDTPodnik.refresh();
    }
    TFPodnik& podnik() const { return screens->screen<TFPodnik>(); }
    // The number of rows of "table [where ...]".
    qlonglong rows(const QString& from) const
    {
        // The argument is appended after "from", so it may carry a where clause, as in rows("Zavod
        // where ID_Zavod=5").
        return db().scalar(QStringLiteral("select count(*) from ") + from).toLongLong();
    }
    QStringList query(const char* sql) const { return test::rowTexts(db(), QString::fromUtf8(sql)); }
    // Makes the row with these values the current one of the table.
    static void go(DataSet& table, const QString& fields, const QVariantList& values)
    {
        // A missing row aborts the whole run, since later steps would act on the wrong row.
        if (!table.locate(fields, values))
            qFatal("no row %s", qPrintable(fields));
    }
    // Locates the plant first and then the centre, so the centre number is looked up only after
    // its plant is current.
    void goCentre(int zavod, int stredisko) const
    {
        go(global().FDTZavod, QStringLiteral("ID_Zavod"), {zavod});
        go(global().FDTStredisko, QStringLiteral("ID_Stredisko"), {stredisko});
    }
};

// Replaces what an edit holds as typing does (the test keyboard types only
// ASCII).
void typeInto(QLineEdit* edit, const QString& text)
{
    // setText does not emit textEdited, so it is emitted by hand for the handlers that react only
    // to user edits.
    edit->setText(text);
    emit edit->textEdited(text);
}

// Records whether the widget was shown, and closes a dialog at once so that
// an editor that should not have opened never waits.
class ShowSpy : public QObject {
public:
    // The spy filters the watched widget's events as long as it exists; it takes no ownership of
    // the widget.
    explicit ShowSpy(QWidget* watched) { watched->installEventFilter(this); }
    bool shown = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            shown = true;
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                QTimer::singleShot(0, dialog, &QDialog::reject);
        }
        // Returning false lets the Show event still reach the widget.
        return false;
    }
};

// Header texts of the grid's model, in column order.
QStringList titles(const DBGrid* grid)
{
    QStringList out;
    const DataSetModel* model = grid->dataSetModel();
    for (int c = 0; c < model->columnCount(); ++c)
        out.append(model->headerData(c, Qt::Horizontal).toString());
    return out;
}

} // namespace

class PodnikScreensTest : public QObject {
    Q_OBJECT
private slots:
    void screenLayout()
    {
        App app;
        TFPodnik& s = app.podnik();
        QCOMPARE(s.windowTitle(), QStringLiteral("Podnik"));
        // Four panes are stacked top to bottom, one per grid level.
        QCOMPARE(s.splitter()->count(), 4);
        QCOMPARE(s.splitter()->orientation(), Qt::Vertical);
        QCOMPARE(titles(s.DBGPodnik()),
                 (QStringList{"Číslo podniku", "Název", "Ulice a č.p.", "Obec", "PSČ", "Stát", "IČO", "DIČ",
                              "Číslo účtu", "Interní číslo podniku"}));
        QCOMPARE(titles(s.DBGZavod()), (QStringList{"Závod", "Název"}));
        QCOMPARE(titles(s.DBGStredisko()), (QStringList{"Závod", "Středisko", "Expediční sklad", "Název", "Popis"}));
        QCOMPARE(titles(s.DBGUsek()), (QStringList{"Závod", "Středisko", "Úsek", "Název", "Popis"}));
        // The enterprise and plant grids are read-only; centres and sections can be edited in the
        // grid itself.
        QVERIFY(s.DBGPodnik()->isReadOnly());
        QVERIFY(s.DBGZavod()->isReadOnly());
        QVERIFY(!s.DBGStredisko()->isReadOnly());
        QVERIFY(!s.DBGUsek()->isReadOnly());

        QCOMPARE(s.BBPodnik()->toolTip(), QStringLiteral("Upravit Záznam"));
        QCOMPARE(s.BBPodnik()->palette().color(QPalette::ButtonText), QColor(Qt::red));
        for (QPushButton* b : {s.BBZavod(), s.BBStredisko(), s.BBUsek()})
            QCOMPARE(b->toolTip(), QStringLiteral("Upravit záznam"));
        // Hints are expected for all ten buttons in Button order, although only Insert and Delete
        // are visible.
        const QStringList hints = {"První záznam",     "Předcházející záznam", "Následující záznam",
                                   "Poslední záznam",  "Vložit záznam",        "Odstranit záznam",
                                   "Povolit editaci",  "Potvrdit změny",       "Zrušit změny",
                                   "Obnovit data"};
        for (DBNavigator* n : {s.DBNZavod(), s.DBNStredisko(), s.DBNUsek()}) {
            QStringList shownHints;
            QList<Button> visible;
            for (int b = 0; b < DBNavigator::kButtonCount; ++b) {
                shownHints.append(n->hint(Button(b)));
                if (n->isButtonVisible(Button(b)))
                    visible.append(Button(b));
            }
            QCOMPARE(shownHints, hints);
            QCOMPARE(visible, (QList<Button>{Button::Insert, Button::Delete}));
            // The navigators ask nothing before deleting; deleteAsksOnce checks that the tables'
            // guards ask instead.
            QVERIFY(!n->confirmDelete());
        }
        QVERIFY(s.BBDoklady()->isEnabled());
        QCOMPARE(s.BBDoklady()->text(), QStringLiteral("Doklady - sklady"));
        QCOMPARE(s.zoomBar()->position(), 5);

        // The main window's button shows it; "Hlavní okno" brings that back.
        QPushButton* open = app.screens->form1().button(QStringLiteral("Podnik"));
        QVERIFY(open->isEnabled());
        open->click();
        QVERIFY(s.isVisible());
        // The main window is hidden first, so the next check shows that Hlavní okno brings it
        // back.
        app.screens->form1().hide();
        s.BBHlavniOkno()->click();
        QVERIFY(app.screens->form1().isVisible());
        s.BBZpet()->click();
        QVERIFY(!s.isVisible());
    }

    // OK saves what was typed (a blank country becomes the Czech Republic);
    // Zpět leaves the enterprise as it was.
    void enterpriseEditor_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Zpět") << false;
    }
    void enterpriseEditor()
    {
        QFETCH(bool, ok);
        App app;
        TFEditPodnik& editor = app.screens->screen<TFEditPodnik>();
        QCOMPARE(editor.windowTitle(), QStringLiteral("Podnik"));
        // Equal minimum and maximum sizes mean the editor cannot be resized.
        QCOMPARE(editor.minimumSize(), editor.maximumSize());
        // Inactive is the starting value, so the check proves the callback ran and saw the row in
        // editing.
        DataSet::State stateShown = DataSet::State::Inactive;
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<TFEditPodnik*>(modal);
            if (!e)
                return;
            stateShown = e->table().state();
            typeInto(e->DBENazev(), QStringLiteral("Lesy Horní Bečva"));
            // Two spaces count as a blank country and are expected to become Česká republika on
            // OK.
            typeInto(e->DBEStat(), QStringLiteral("  "));
            (ok ? e->BBOK() : e->BBZpet())->click();
        });
        app.podnik().BBPodnik()->click();
        QCOMPARE(stateShown, DataSet::State::Edit);
        QVERIFY(!editor.isVisible());
        QVERIFY(!app.global().FDTPodnik.isEditing());
        QCOMPARE(app.query("select Nazev, Stat from Podnik"),
                 QStringList{ok ? "Lesy Horní Bečva|Česká republika" : "Lesy Vsetín|Slovensko"});
        QVERIFY(editor.DBEIDPodnik()->isReadOnly());
    }

    // A new plant is numbered after the highest one; OK saves it, Zpět drops
    // it. The enterprise number is shown beside.
    void plantEditor_data()
    {
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("proposed");
        // Without the fixture there is no plant, so the first is 1; after plants 1, 2 and 5 the
        // next is 6, not the gap 3.
        QTest::newRow("first plant") << false << true << "1";
        QTest::newRow("after 1, 2, 5") << true << true << "6";
        QTest::newRow("Zpět") << true << false << "6";
    }
    void plantEditor()
    {
        QFETCH(bool, filled);
        QFETCH(bool, ok);
        QFETCH(QString, proposed);
        App app(filled);
        const qlonglong before = app.rows(QStringLiteral("Zavod"));
        QString shownNumber, shownCislo;
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<TFEditZavod*>(modal);
            if (!e)
                return;
            shownNumber = e->DBEIDZavod()->text();
            // The enterprise number shown is the Cislo 7 set by the fixture; without the fixture
            // it is empty.
            shownCislo = e->DBECislo()->text();
            typeInto(e->DBENazev(), QStringLiteral("Závod Valmez"));
            (ok ? e->BBOK() : e->BBZpet())->click();
        });
        app.podnik().DBNZavod()->click(Button::Insert);
        QCOMPARE(shownNumber, proposed);
        QCOMPARE(shownCislo, filled ? QStringLiteral("7") : QString());
        QCOMPARE(app.rows(QStringLiteral("Zavod")), before + (ok ? 1 : 0));
        // The dataset must grow along with the table, and it returns to browse whichever button
        // was pressed.
        QCOMPARE(app.global().FDTZavod.recordCount(), int(before + (ok ? 1 : 0)));
        QCOMPARE(app.global().FDTZavod.state(), DataSet::State::Browse);
        QCOMPARE(app.rows(QStringLiteral("Zavod where Nazev='Závod Valmez' and ID_Zavod=") + proposed), ok ? 1 : 0);
    }

    // An existing section is edited in place; Zpět leaves it, OK saves it.
    void sectionEditor()
    {
        App app;
        app.goCentre(2, 1);
        App::go(app.global().FDTUsek, QStringLiteral("ID_Usek"), {4});
        // Zpět runs first, then OK, on the same section, so the OK round also shows that Zpět left
        // the name untouched.
        for (bool ok : {false, true}) {
            QStringList keys;
            whenModal([&](QWidget* modal) {
                auto* e = qobject_cast<TFEditUsek*>(modal);
                if (!e)
                    return;
                keys = {e->DBECislo()->text(), e->DBEIDUsek()->text()};
                typeInto(e->DBENazev(), QStringLiteral("Úsek Radhošť"));
                (ok ? e->BBOK() : e->BBZpet())->click();
            });
            app.podnik().BBUsek()->click();
            // The editor shows enterprise number 7 beside section number 4.
            QCOMPARE(keys, (QStringList{"7", "4"}));
            QCOMPARE(app.query("select Nazev from Usek where ID_Zavod=2 and ID_Stredisko=1 and ID_Usek=4"),
                     QStringList{ok ? "Úsek Radhošť" : "Úsek Ondřejník"});
            QVERIFY(!app.global().FDTUsek.isEditing());
        }
    }

    // What the database or the guards refuse keeps the editor open with the
    // row in editing and says why; Zpět then drops the new row.
    void refusedSaveStaysOpen_data()
    {
        QTest::addColumn<int>("level"); // 0 plant, 1 centre, 2 section
        QTest::addColumn<QString>("text");
        // Plant 2, centre 1 of plant 2 and section 1 of that centre already exist, so each of
        // these numbers is taken.
        QTest::newRow("plant number twice") << 0 << "2";
        // A negative plant number and one that is no number are refused like a taken one.
        QTest::newRow("plant number negative") << 0 << "-3";
        QTest::newRow("plant number no number") << 0 << "x1";
        QTest::newRow("centre number twice") << 1 << "1";
        QTest::newRow("section number twice") << 2 << "1";
    }
    void refusedSaveStaysOpen()
    {
        QFETCH(int, level);
        QFETCH(QString, text);
        App app;
        app.goCentre(2, 1);
        const char* const tables[] = {"Zavod", "Stredisko", "Usek"};
        TableDataSet* datasets[] = {&app.global().FDTZavod, &app.global().FDTStredisko, &app.global().FDTUsek};
        DBNavigator* navigators[] = {app.podnik().DBNZavod(), app.podnik().DBNStredisko(), app.podnik().DBNUsek()};
        const QString table = QString::fromLatin1(tables[level]);
        const qlonglong before = app.rows(table);
        const int shownBefore = datasets[level]->recordCount();
        bool openAfterOk = false;
        DataSet::State stateAfterOk = DataSet::State::Inactive;
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<RowEditor*>(modal);
            if (!e)
                return;
            // The number box differs per editor, so the RowEditor is cast to the concrete editor
            // of its level.
            DBEdit* number = level == 0   ? static_cast<TFEditZavod*>(e)->DBEIDZavod()
                             : level == 1 ? static_cast<TFEditStredisko*>(e)->DBEIDStredisko()
                                          : static_cast<TFEditUsek*>(e)->DBEIDUsek();
            typeInto(number, text);
            e->BBOK()->click();
            // Visibility and state are read right after OK, before Zpět drops the new row.
            openAfterOk = e->isVisible();
            stateAfterOk = e->table().state();
            e->BBZpet()->click();
        });
        navigators[level]->click(Button::Insert);
        QVERIFY(openAfterOk);
        QCOMPARE(stateAfterOk, DataSet::State::Insert);
        // Exactly one message explains the refusal, and the table and dataset end as they began.
        QCOMPARE(app.dialogs.messages.size(), 1);
        QCOMPARE(app.rows(table), before);
        QCOMPARE(datasets[level]->state(), DataSet::State::Browse);
        QCOMPARE(datasets[level]->recordCount(), shownBefore);
    }

    // A new expedition-warehouse centre 3 of plant 2 gets warehouse 92300000,
    // created on OK, and its section 0 named and described like it.
    void newExpeditionWarehouseCentre()
    {
        App app;
        app.goCentre(2, 1);
        QString number, es, esAfterPolesi;
        bool blue = false;
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<TFEditStredisko*>(modal);
            if (!e)
                return;
            number = e->DBEIDStredisko()->text();
            // Choosing expedition warehouse fills ES with a proposed code, Polesí clears it and
            // choosing again restores it, before the names are typed.
            e->RBExpedicniSklad()->click();
            es = e->DBEES()->text();
            // The missing-warehouse sign is expected because warehouse 92300000 is not in Sklady
            // yet; it is created only on OK.
            blue = e->warehouseMissingShown();
            e->RBPolesi()->click();
            esAfterPolesi = e->DBEES()->text();
            e->RBExpedicniSklad()->click();
            typeInto(e->DBENazev(), QStringLiteral("Expedice Vsetín"));
            typeInto(e->DBEPopis(), QStringLiteral("u nádraží"));
            e->BBOK()->click();
        });
        app.podnik().DBNStredisko()->click(Button::Insert);
        QCOMPARE(number, QStringLiteral("3"));
        // The expected code for centre 3 of plant 2, in line with the fixture's 91100000 and
        // 91200000 for centres 1 and 2 of plant 1.
        QCOMPARE(es, QStringLiteral("92300000"));
        QVERIFY(blue);
        QCOMPARE(esAfterPolesi, QString());
        QVERIFY(!app.screens->screen<TFEditStredisko>().isVisible());
        QCOMPARE(app.query("select ES, Nazev from Stredisko where ID_Zavod=2 and ID_Stredisko=3"),
                 QStringList{"92300000|Expedice Vsetín"});
        // The new warehouse row gets the name ES and the default country.
        QCOMPARE(app.query("select Nazev, Stat from Sklady where ID_Sklad=92300000"),
                 QStringList{"ES|Česká republika"});
        QCOMPARE(app.query("select ID_Usek, Nazev, Popis from Usek where ID_Zavod=2 and ID_Stredisko=3"),
                 QStringList{"0|Expedice Vsetín|u nádraží"});
        // After saving, the current centre is reported as an expedition warehouse.
        QVERIFY(app.global().services().hierarchy.StrediskoJeES());
    }

    // Editing a centre shows its kind: an expedition warehouse only when its
    // warehouse exists, and a word when it does not.
    void centreKindOnShow_data()
    {
        QTest::addColumn<int>("zavod");
        QTest::addColumn<int>("stredisko");
        QTest::addColumn<bool>("expedition");
        QTest::addColumn<QStringList>("messages");
        // In the fixture, centre 1 of plant 1 has ES 91100000, which is in Sklady; centre 2 has
        // 91200000, which is not; centre 2 of plant 2 has ES 0.
        QTest::newRow("warehouse exists") << 1 << 1 << true << QStringList{};
        QTest::newRow("warehouse missing") << 1 << 2 << false << QStringList{"Expediční sklad není v seznamu"};
        QTest::newRow("forest district") << 2 << 2 << false << QStringList{};
    }
    void centreKindOnShow()
    {
        QFETCH(int, zavod);
        QFETCH(int, stredisko);
        QFETCH(bool, expedition);
        QFETCH(QStringList, messages);
        App app;
        app.goCentre(zavod, stredisko);
        // Starts opposite to the expectation, so an editor that never opens fails the check.
        bool expeditionShown = !expedition;
        whenModal([&](QWidget* modal) {
            if (auto* e = qobject_cast<TFEditStredisko*>(modal)) {
                expeditionShown = e->RBExpedicniSklad()->isChecked() && !e->RBPolesi()->isChecked();
                e->BBZpet()->click();
            }
        });
        app.podnik().BBStredisko()->click();
        QCOMPARE(expeditionShown, expedition);
        QCOMPARE(app.dialogs.messages, messages);
    }

    // A warehouse number that cannot be one refuses the centre: nothing saved,
    // the editor closed.
    void wrongWarehouseCode()
    {
        App app;
        app.goCentre(2, 1);
        // Centres and warehouse identifiers together, so neither a centre nor a new warehouse may
        // appear.
        const auto snapshot = [&] {
            return app.query("select * from Stredisko") + app.query("select ID_Sklad from Sklady");
        };
        const QStringList before = snapshot();
        whenModal([&](QWidget* modal) {
            if (auto* e = qobject_cast<TFEditStredisko*>(modal)) {
                // The plant number -100 leads to a warehouse code that cannot be one, so OK is
                // expected to report Chybný kód Skladu.
                typeInto(e->DBEIDZavod(), QStringLiteral("-100"));
                e->RBExpedicniSklad()->click();
                e->BBOK()->click();
            }
        });
        app.podnik().DBNStredisko()->click(Button::Insert);
        QCOMPARE(app.dialogs.messages, QStringList{"Chybný kód Skladu."});
        // Unlike the refusals of refusedSaveStaysOpen, this one closes the editor and leaves
        // Stredisko in browse.
        QVERIFY(!app.screens->screen<TFEditStredisko>().isVisible());
        QCOMPARE(snapshot(), before);
        QCOMPARE(app.global().FDTStredisko.state(), DataSet::State::Browse);
    }

    // An expedition warehouse keeps its one section: Insert adds nothing and
    // "Úsek" opens nothing. A forest district's Insert opens the editor.
    void sectionsOfExpeditionWarehouse_data()
    {
        QTest::addColumn<int>("zavod");
        QTest::addColumn<bool>("opens");
        // Centre 1 of plant 1 is an expedition warehouse with section 0; centre 1 of plant 2 is a
        // forest district with sections 1 and 4.
        QTest::newRow("expedition warehouse") << 1 << false;
        QTest::newRow("forest district") << 2 << true;
    }
    void sectionsOfExpeditionWarehouse()
    {
        QFETCH(int, zavod);
        QFETCH(bool, opens);
        App app;
        app.goCentre(zavod, 1);
        DataSet& usek = app.global().FDTUsek;
        const int sections = usek.recordCount();
        // The spy rejects the section editor as soon as it shows, so the forest-district case
        // neither waits nor saves.
        ShowSpy spy(&app.screens->screen<TFEditUsek>());
        app.podnik().DBNUsek()->click(Button::Insert);
        QCOMPARE(spy.shown, opens);
        QCOMPARE(usek.recordCount(), sections);
        QCOMPARE(usek.state(), DataSet::State::Browse);
        // Reset so that the second check counts only the Úsek button's opening.
        spy.shown = false;
        app.podnik().BBUsek()->click();
        QCOMPARE(spy.shown, opens);
        // Usek keeps its three fixture rows in both cases.
        QCOMPARE(app.rows(QStringLiteral("Usek")), 3);
    }

    // The navigators leave the question to the tables' guards: asked once,
    // or refused without a question while something depends on the row.
    void deleteAsksOnce_data()
    {
        QTest::addColumn<int>("zavod");
        QTest::addColumn<bool>("deleted");
        // Plant 5 has no centres; plant 2 has two, so deleting it is refused.
        QTest::newRow("plant without centres") << 5 << true;
        QTest::newRow("plant with centres") << 2 << false;
    }
    void deleteAsksOnce()
    {
        QFETCH(int, zavod);
        QFETCH(bool, deleted);
        App app;
        App::go(app.global().FDTZavod, QStringLiteral("ID_Zavod"), {zavod});
        // Two yes answers are queued; one question is expected when the delete goes ahead, and
        // none when a dependent centre blocks it.
        app.dialogs.answers = {true, true};
        app.podnik().DBNZavod()->click(Button::Delete);
        QCOMPARE(app.dialogs.questions, deleted ? QStringList{"Vymazat záznam ?"} : QStringList{});
        // A refusal tells the user why with a single message.
        QCOMPARE(app.dialogs.messages.size(), deleted ? 0 : 1);
        QCOMPARE(app.rows(QStringLiteral("Zavod where ID_Zavod=") + QString::number(zavod)), deleted ? 0 : 1);
    }
};

QTEST_MAIN(PodnikScreensTest)
#include "podnik_screens_test.moc"
