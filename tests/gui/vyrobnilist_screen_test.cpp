/*
 * Tests the production document screen: its columns and edit flags, the header pick lists, the
 * button and colour states for open, stamped, superseded, correction and replacement documents,
 * and confirm and correction by subtraction. It also covers the text copy, the record navigator
 * and editor, the assortment chooser, cell hints, opening from the register, an emptied database
 * and the saved grid layout. App loads five documents by SQL, and shownOn opens the screen on one
 * by moving the register's cursor, which the screen follows. Results are checked against the
 * scripted dialogs, the working datasets and SQL through the program's own connection.
 */
#include "app/application.h"
#include "app/tfglobal.h"
#include "app/performancerecord.h"
#include "app/tform1.h"
#include "documents/tfeditvykon.h"
#include "documents/tfsklady.h"
#include "documents/tfvyrobnilist.h"
#include "gui_support.h"
#include "master/tfcissortiment.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/picklistdelegate.h"
#include "widgets/zoombar.h"

#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// Section 1/1/1/1 with the documents 1 (open), 2 (stamped), 3 (superseded),
// 4 (its correction) and 5 (a replacement, open). Document 1 has a felling
// and two manipulations, each of an issue and a receipt; the manipulation
// 2 is of broadleaves.
const char* const kFixture = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values (1,1,1,1,1,1,'P');
insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic, Davka, Oprava, Razitko) values
  (1,1,1,1,1,2024,5,1,NULL,NULL), (1,1,1,1,2,2024,5,2,0,'2024-05-31 10:00:00'),
  (1,1,1,1,3,2024,5,3,-1,'2024-05-31 10:00:00'), (1,1,1,1,4,2024,5,4,1,'2024-06-01 10:00:00'),
  (1,1,1,1,5,2024,6,5,0,NULL);
insert into Vykon (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Zaznam, PopisCinnosti, DruhPohybu, Vykon,
  Podvykon, ID_Manipulace, ID_Lokalita, Drevina, Sortiment, Mnozstvi, MnozstviPrm) values
  (1,1,1,1,1,1,'těžba',1,111,1110101,NULL,1,5,101,12.35,18.5),
  (1,1,1,1,1,2,'výdej',4,126,1260104,1,1,5,101,12.35,0),
  (1,1,1,1,1,3,'příjem',5,126,1260105,1,1,5,111,12.35,0),
  (1,1,1,1,1,4,'výdej',4,126,1260104,2,1,45,200,3,0),
  (1,1,1,1,1,5,'příjem',5,126,1260105,2,1,45,201,3,0),
  (1,1,1,1,2,1,'těžba',1,111,1110101,NULL,1,5,101,12.35,18.5),
  (1,1,1,1,3,1,'těžba',1,111,1110101,NULL,1,5,101,12.35,18.5),
  (1,1,1,1,4,1,'těžba',1,111,1110101,NULL,1,5,101,-12.35,18.5);
)";

struct App : test::StartedScreens {
    App()
    {
        db().exec(QString::fromUtf8(kFixture));
        global().FDTPodnik.refresh();
        if (!global().FDTUsek.locate(QStringLiteral("ID_Usek"), {1}))
            qFatal("no section 1");
        dialogs.messages.clear();
    }
    // The one production screen the program keeps; shownOn and the tests reach it here.
    TFVyrobniList& screen() const { return screens->screen<TFVyrobniList>(); }
    // The screen as the user opens it on document n.
    TFVyrobniList& shownOn(int n) const
    {
        // The screen opens on whatever the register's cursor points at, so the document is located
        // first; a missing one stops the run.
        if (!global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {n}))
            qFatal("no document %d", n);
        TFVyrobniList& s = screen();
        s.show();
        return s;
    }
    // One text per row, read through the program's own connection.
    QStringList query(const QString& sql) const { return test::rowTexts(db(), sql); }
};

// One column of every row of a dataset, as text.
QStringList column(const DataSet& ds, const QString& field)
{
    // Reads every row by index without moving the dataset's cursor, so locate() results elsewhere
    // still hold.
    QStringList out;
    const int f = ds.fieldIndex(field);
    for (int r = 0; r < ds.recordCount(); ++r)
        out.append(ds.rowValue(r, f).toString());
    return out;
}

QModelIndex cell(const DBGrid* grid, int row, const QString& field)
{
    // The model index of the named field's column in the given row.
    return grid->dataSetModel()->index(row, grid->columnOf(field));
}

QStringList visibleTitles(const DBGrid* grid)
{
    QStringList out;
    const DataSetModel* model = grid->dataSetModel();
    // Model column order, skipping hidden columns; a column the user moved does not change this
    // order.
    for (int c = 0; c < model->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            out.append(model->headerData(c, Qt::Horizontal).toString());
    return out;
}

// What the buttons of the screen allow: save, confirm, correct, records.
QList<bool> buttonStates(const TFVyrobniList& s)
{
    // The order matches the "buttons" column of documentStates_data: save, confirm, correct,
    // record navigator.
    return {s.BBUlozit()->isEnabled(), s.BBPotvrdit()->isEnabled(), s.BBMinus()->isEnabled(),
            s.DBNavigator2()->isEnabled()};
}

QColor textColour(const QModelIndex& index)
{
    const QVariant v = index.data(Qt::ForegroundRole);
    // An invalid colour means the model sets no foreground, so the grid's own colour applies.
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

// Records whether a dialog was shown and closes it at once, so that one
// that should not have opened never waits.
class ShowSpy : public QObject {
public:
    // Filters the watched widget's events for as long as the spy lives; the destructor removes the
    // filter.
    explicit ShowSpy(QWidget* watched) : watched_(watched) { watched->installEventFilter(this); }
    ~ShowSpy() override { watched_->removeEventFilter(this); }
    bool shown = false;

protected:
    // Returns false, so the watched widget still gets every event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            shown = true;
            // The reject is posted for after the dialog's exec loop starts, so a wrongly opened
            // chooser closes instead of blocking the test.
            if (auto* dialog = qobject_cast<QDialog*>(watched))
                QTimer::singleShot(0, dialog, &QDialog::reject);
        }
        return false;
    }

private:
    QWidget* watched_;
};

// The first line of the copied text.
const char* const kTitle = "511\tVýrobní doklad";

} // namespace

class VyrobniListScreenTest : public QObject {
    Q_OBJECT
private slots:
    void screenLayout()
    {
        App app;
        TFVyrobniList& s = app.shownOn(1);
        QCOMPARE(s.windowTitle(), QStringLiteral("Výrobní doklad"));
        // Titled by the column names, captioned above them.
        QCOMPARE(visibleTitles(s.DBGrid1()),
                 (QStringList{"12", "13", "00", "14", "15", "17", "18", "10", "22", "23"}));
        QCOMPARE(visibleTitles(s.DBGrid2()), (QStringList{"98", "34", "33", "51", "52", "72", "53", "40", "41", "43",
                                                          "26", "54", "55", "57", "59", "61", "62", "63", "71"}));
        QCOMPARE(s.headerCaptions()->label(QStringLiteral("22"))->text(), QStringLiteral("Druh správy"));
        QCOMPARE(s.recordCaptions()->label(QStringLiteral("62"))->text(), QStringLiteral("Množství m3"));
        // The sub-performance column has no caption, as it is not shown.
        QVERIFY(!s.recordCaptions()->label(QStringLiteral("Podvykon")));
        QCOMPARE(s.DBGrid2()->fieldWidth(QStringLiteral("98")), 80);

        // Only the date, the batch and the kind of administration are typed.
        const DataSetModel* header = s.DBGrid1()->dataSetModel();
        for (const char* field : {"00", "14", "15", "17", "18", "23"})
            QVERIFY2(!(header->flags(cell(s.DBGrid1(), 0, QLatin1String(field))) & Qt::ItemIsEditable), field);
        for (const char* field : {"12", "13", "10", "22"})
            QVERIFY2(header->flags(cell(s.DBGrid1(), 0, QLatin1String(field))) & Qt::ItemIsEditable, field);
        // The header is edited in the grid itself; records only through the editor.
        QVERIFY(!s.DBGrid1()->isReadOnly());
        QVERIFY(s.DBGrid2()->isReadOnly());

        QCOMPARE(s.DBNavigator2()->hint(Button::Insert), QStringLiteral("Vložit záznam"));
        QCOMPARE(s.DBNavigator2()->hint(Button::Delete), QStringLiteral("Odstranit záznam"));
        QVERIFY(s.BBVykon()->isEnabled());
        QCOMPARE(s.BBVykon()->toolTip(), QStringLiteral("Upravit záznam"));
        // This screen opens at zoom position 5.
        QCOMPARE(s.zoomBar()->position(), 5);

        // The main window's button opens it; it brings the others back.
        s.BBZpet()->click();
        QVERIFY(!s.isVisible());
        TForm1& form1 = app.screens->form1();
        form1.button(QStringLiteral("Výrobní lístek"))->click();
        QVERIFY(s.isVisible());
        TFSklady& sklady = app.screens->screen<TFSklady>();
        s.BBSklady()->click();
        QVERIFY(sklady.isVisible());
        // Hidden so that "Hlavní okno" showing it again is observable.
        form1.hide();
        s.BBMain()->click();
        QVERIFY(form1.isVisible());
    }

    // The year and month are picked from lists; the value picked is saved.
    void pickListsOfTheHeader()
    {
        App app;
        TFVyrobniList& s = app.shownOn(1);
        const int year = QDate::currentDate().year();
        const QModelIndex rok = cell(s.DBGrid1(), 0, QStringLiteral("12"));
        PickListDelegate* delegate = s.headerPickLists();
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(delegate->createEditor(s.DBGrid1()->viewport(), option, rok));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        QVERIFY(combo);
        // Five years back to ten ahead: 16 entries, from year−5 to year+10.
        QCOMPARE(combo->count(), 16);
        QCOMPARE(combo->itemText(0), QString::number(year - 5));
        QCOMPARE(combo->itemText(15), QString::number(year + 10));
        delegate->setEditorData(combo, rok);
        // The editor starts on the stored year, 2024 from the fixture.
        QCOMPARE(combo->currentText(), QStringLiteral("2024"));
        // The month column "13" offers twelve entries.
        QCOMPARE(delegate->pickList(QStringLiteral("13")).size(), 12);
        std::unique_ptr<QWidget> batch(
            delegate->createEditor(s.DBGrid1()->viewport(), option, cell(s.DBGrid1(), 0, QStringLiteral("10"))));
        // The batch "10" gets a plain editor, not a list.
        QVERIFY(!qobject_cast<QComboBox*>(batch.get()));

        // Entry 4 is year−5+4 = year−1, which must be what gets saved.
        combo->setCurrentIndex(4);
        delegate->setModelData(combo, s.DBGrid1()->model(), rok);
        s.BBUlozit()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        QCOMPARE(app.query(QStringLiteral("select Rok from VyrobniList where ID_Doklad=1")),
                 QStringList{QString::number(year - 1)});
    }

    // The buttons and the records' colour follow the document's state.
    void documentStates_data()
    {
        QTest::addColumn<int>("doklad");
        QTest::addColumn<QList<bool>>("buttons"); // save, confirm, correct, records
        QTest::addColumn<QColor>("colour");       // invalid: the grid's own
        // Open: save, confirm and records allowed, correct not.
        QTest::newRow("open") << 1 << QList<bool>{true, true, false, true} << QColor();
        // Stamped: only correction by subtraction is allowed.
        QTest::newRow("stamped") << 2 << QList<bool>{false, false, true, false} << QColor();
        // Superseded (Oprava −1): nothing allowed, records in blue.
        QTest::newRow("superseded") << 3 << QList<bool>{false, false, false, false} << QColor(Qt::blue);
        // The correction itself (Oprava 1): nothing allowed, records in red.
        QTest::newRow("correction") << 4 << QList<bool>{false, false, false, false} << QColor(Qt::red);
        // An open replacement behaves as an open document.
        QTest::newRow("replacement") << 5 << QList<bool>{true, true, false, true} << QColor();
    }
    void documentStates()
    {
        QFETCH(int, doklad);
        QFETCH(QList<bool>, buttons);
        QFETCH(QColor, colour);
        App app;
        TFVyrobniList& s = app.shownOn(1);
        // The screen follows the register's cursor.
        QVERIFY(app.global().FDTVyrobniList.locate(QStringLiteral("ID_Doklad"), {doklad}));
        // "18" shows the document number.
        QCOMPARE(s.document().header.value(QStringLiteral("18")).toInt(), doklad);
        QCOMPARE(buttonStates(s), buttons);
        // A button that cannot act says why; one that can has no such hint.
        for (const QPushButton* b : {s.BBUlozit(), s.BBPotvrdit(), s.BBMinus()})
            QVERIFY2(b->isEnabled() == b->toolTip().isEmpty(),
                     qPrintable(b->text() + QLatin1Char(' ') + b->toolTip()));
        // Document 5 has no records, so the colour is checked only where a row exists.
        if (s.document().records.recordCount() > 0)
            QCOMPARE(textColour(cell(s.DBGrid2(), 0, QStringLiteral("62"))), colour);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    void confirmStampsAndLocks()
    {
        App app;
        TFVyrobniList& s = app.shownOn(1);
        // Record 4 issues 3 m3 of assortment 200 to manipulation 2. The stand held none of 200, so
        // it ends at 0 − 3 = −3: warned about, but not blocking.
        s.BBPotvrdit()->click();
        // The stand had none of the 200 issued to manipulation: the document
        // stands, and says what it left short.
        QCOMPARE(app.dialogs.messages,
                 QStringList{"V porostu P 1 je po uložení záporný stav sortimentu 200: −3,00 m3."});
        QCOMPARE(app.query(QStringLiteral("select Razitko is not null, UserName is not null from VyrobniList "
                                          "where ID_Doklad=1")),
                 QStringList{"1|1"});
        // The status line says what was written.
        QCOMPARE(app.dialogs.statuses, QStringList{QStringLiteral("Výrobní doklad 1/1/1/1 zapsán a potvrzen")});
        // Once stamped only the correction stays possible, and the others say why.
        QCOMPARE(buttonStates(s), (QList<bool>{false, false, true, false}));
        QCOMPARE(s.BBUlozit()->toolTip(),
                 QStringLiteral("Doklad je potvrzený a uzamčený, zapsat ho nelze; chybu opravte odpočtem."));
        QCOMPARE(s.BBPotvrdit()->toolTip(), QStringLiteral("Doklad je už potvrzený."));
    }

    // A failure after the commit does not undo the save: the screen warns
    // and shows the document stamped.
    void confirmWhoseStockRebuildFailsStandsWithAWarning()
    {
        App app;
        TFVyrobniList& s = app.shownOn(1);
        // A temporary trigger aborts every insert into Stav, so the stock rebuild fails after the
        // document's commit.
        app.db().exec(QStringLiteral("create temp trigger full before insert on main.Stav "
                                     "begin select raise(abort, 'plný disk'); end"));
        s.BBPotvrdit()->click();
        // One message, saying the document is stored and must not be stored again.
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY2(app.dialogs.messages.first().startsWith(
                     QStringLiteral("Výrobní doklad 1/1/1/1 je zapsán a potvrzen; znovu ho nezapisujte.\nPotom se "
                                    "nepodařilo přepočítat stav zásob: ")),
                 qPrintable(app.dialogs.messages.first()));
        QCOMPARE(app.query(QStringLiteral("select Razitko is not null from VyrobniList where ID_Doklad=1")),
                 QStringList{"1"});
        // The screen shows the stamped state despite the failure.
        QCOMPARE(buttonStates(s), (QList<bool>{false, false, true, false}));
    }

    // "Ano" to the question: the document superseded, its correction and
    // the open replacement, which the screen then shows.
    void correctionBySubtraction()
    {
        App app;
        TFVyrobniList& s = app.shownOn(2);
        // "Ano" to the yes/no question about generating corrections.
        app.dialogs.answers = {true};
        s.BBMinus()->click();
        QCOMPARE(app.dialogs.questions, QStringList{"Mají se vygenerovat opravné záznamy s odečtem?"});
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        // Document 2 becomes superseded (−1), the correction 6 (Oprava 1, stamped) holds −12.35,
        // and the replacement 7 (Oprava 0, open) holds 12.35 again. The new numbers follow the
        // fixture's last, 5.
        QCOMPARE(app.query(QStringLiteral("select d.ID_Doklad, d.Oprava, d.Razitko is not null, sum(v.Mnozstvi) from "
                                          "VyrobniList d join Vykon v using (ID_Podnik, ID_Zavod, ID_Stredisko, "
                                          "ID_Usek, ID_Doklad) where d.ID_Doklad in (2,6,7) group by d.ID_Doklad")),
                 (QStringList{"2|-1|1|12.35", "6|1|1|-12.35", "7|0|0|12.35"}));
        // Both the register and the screen now sit on the replacement 7.
        QCOMPARE(app.global().FDTVyrobniList.value(QStringLiteral("ID_Doklad")).toInt(), 7);
        QCOMPARE(s.document().header.value(QStringLiteral("18")).toInt(), 7);
        QCOMPARE(column(s.document().records, QStringLiteral("62")), QStringList{"12.35"});
        QCOMPARE(buttonStates(s), (QList<bool>{true, true, false, true}));
    }

    // The copy goes to the clipboard and the file, columns in the order
    // shown; a document without records copies nothing.
    void copyText_data()
    {
        QTest::addColumn<int>("doklad");
        QTest::addColumn<bool>("written");
        // Document 1 has records and is written.
        QTest::newRow("records") << 1 << true;
        // Document 5 has none: the clipboard ends empty and no file appears.
        QTest::newRow("no records") << 5 << false;
    }
    void copyText()
    {
        QFETCH(int, doklad);
        QFETCH(bool, written);
        App app;
        TFVyrobniList& s = app.shownOn(doklad);
        QHeaderView* header = s.DBGrid2()->horizontalHeader();
        // Moves m3 to the front, so the copy is seen to follow display order, not model order.
        header->moveSection(header->visualIndex(s.DBGrid2()->columnOf(QStringLiteral("62"))), 0);
        // Preset so that a clipboard emptied by the copy is seen.
        QApplication::clipboard()->setText(QStringLiteral("před"));
        s.BBCopyVyrList()->click();
        QVERIFY(app.dialogs.messages.isEmpty());

        const QString text = QApplication::clipboard()->text();
        // The file the copy writes in the data folder.
        QFile file(QDir(app.folders.paths().dataDir).filePath(QStringLiteral("VyrobniList.txt")));
        QCOMPARE(file.exists(), written);
        if (!written) {
            QCOMPARE(text, QString());
            return;
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), text);
        // The copy uses CRLF line ends.
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        QCOMPARE(lines[0], QString::fromUtf8(kTitle));
        QVERIFY2(lines[5].startsWith(QStringLiteral("Množství m3\tPopis")), qPrintable(lines[5]));
        QVERIFY2(lines[6].startsWith(QStringLiteral("62\t98\t34")), qPrintable(lines[6]));
    }

    // A file that cannot be written is reported; the clipboard has the
    // text all the same.
    void copyWhenTheFileFails()
    {
        App app;
        TFVyrobniList& s = app.shownOn(1);
        // A folder where the file should go.
        QVERIFY(QDir(app.folders.paths().dataDir).mkdir(QStringLiteral("VyrobniList.txt")));
        QApplication::clipboard()->setText(QStringLiteral("před"));
        s.BBCopyVyrList()->click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        // The clipboard gets the document's text despite the failure.
        QCOMPARE(QApplication::clipboard()->text(), s.document().text());
        QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("těžba")));
    }

    // The record navigator: a new record numbered after the last; deleting
    // a manipulation's row takes the whole manipulation after "Ano".
    void recordNavigator_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("left");
        // "Ano" deletes both records of manipulation 1 (2 and 3); "Ne" keeps all five.
        QTest::newRow("Ano") << true << QStringList{"1", "4", "5"};
        QTest::newRow("Ne") << false << QStringList{"1", "2", "3", "4", "5"};
    }
    void recordNavigator()
    {
        QFETCH(bool, answer);
        QFETCH(QStringList, left);
        App app;
        TFVyrobniList& s = app.shownOn(1);
        DataSet& records = s.document().records;
        // Record 3 is manipulation 1's receipt, so deleting it concerns the whole manipulation.
        QVERIFY(records.locate(QStringLiteral("34"), {3}));
        app.dialogs.answers = {answer};
        s.DBNavigator2()->click(Button::Delete);
        QCOMPARE(app.dialogs.questions, QStringList{"Vymazat záznamy manipulace ?"});
        QCOMPARE(column(records, QStringLiteral("34")), left);

        // Insert opens the editor on a new record numbered after the last;
        // "Zpět" drops it.
        bool opened = false;
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditVykon*>(w);
            QVERIFY(editor);
            opened = true;
            QCOMPARE(records.state(), DataSet::State::Insert);
            // The new record is numbered after the last, which is 5 either way.
            QCOMPARE(editor->DBE34Zaznam()->text(), QStringLiteral("6"));
            // "Zpět" on an untouched new record drops it without a further question.
            editor->BBZpet()->click();
        });
        s.DBNavigator2()->click(Button::Insert);
        QVERIFY(opened);
        QCOMPARE(records.state(), DataSet::State::Browse);
        QCOMPARE(column(records, QStringLiteral("34")), left);
        QCOMPARE(app.dialogs.questions.size(), 1);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // "Výkon" opens the editor on the current record and Insert on a new
    // one; OK lands the record in the working table, nothing in the store
    // before the document is saved.
    void recordEditor()
    {
        App app;
        TFVyrobniList& s = app.shownOn(1);
        DataSet& records = s.document().records;
        QVERIFY(records.locate(QStringLiteral("34"), {1}));
        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditVykon*>(w);
            QVERIFY(editor);
            // Opened from "Výkon" the editor edits, not inserts.
            QVERIFY(!editor->VykonInsert);
            QCOMPARE(editor->DBE34Zaznam()->text(), QStringLiteral("1"));
            // The whole description is selected, so the typing replaces it.
            editor->DBE98PopisCinnost()->selectAll();
            QTest::keyClicks(editor->DBE98PopisCinnost(), QStringLiteral("probirka"));
            editor->BBOK()->click();
        });
        s.BBVykon()->click();
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        QCOMPARE(records.state(), DataSet::State::Browse);
        QCOMPARE(records.value(QStringLiteral("98")).toString(), QStringLiteral("probirka"));

        whenModal([&](QWidget* w) {
            auto* editor = qobject_cast<TFEditVykon*>(w);
            QVERIFY(editor);
            QVERIFY(editor->VykonInsert);
            // Movement 1, performance 111 and sub-performance 1110101, as the fixture's felling
            // has.
            editor->record()->setCodes(QStringLiteral("1"), QStringLiteral("111"), QStringLiteral("1110101"));
            editor->record()->setSortiment(101);
            // Typed with a decimal comma; the value stored must come out as 7.5.
            QTest::keyClicks(editor->DBEMnozstvi(), QStringLiteral("7,5"));
            editor->BBOK()->click();
        });
        s.DBNavigator2()->click(Button::Insert);
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join('\n')));
        QCOMPARE(records.state(), DataSet::State::Browse);
        QCOMPARE(column(records, QStringLiteral("34")), (QStringList{"1", "2", "3", "4", "5", "6"}));
        QVERIFY(records.locate(QStringLiteral("34"), {6}));
        QCOMPARE(records.value(QStringLiteral("33")).toInt(), 1);
        QCOMPARE(records.value(QStringLiteral("71")).toInt(), 101);
        QCOMPARE(records.value(QStringLiteral("62")).toDouble(), 7.5);
        // Still the five fixture records in the store: OK only changes the working table.
        QCOMPARE(app.query(QStringLiteral("select count(*) from Vykon where ID_Doklad=1")), QStringList{"5"});
    }

    // A double click on "71" opens the chooser on the record's kind of wood
    // and assortment; OK puts the chosen assortment into the record.
    void assortmentChoice_data()
    {
        QTest::addColumn<int>("zaznam");
        QTest::addColumn<bool>("conifers");
        QTest::addColumn<int>("preselected");
        QTest::addColumn<int>("chosen");
        // Record 1 is species 5: conifers, preset on 101, choosing 102.
        QTest::newRow("species 5") << 1 << true << 101 << 102;
        // Record 4 is species 45: broadleaves, preset on 200, choosing 203.
        QTest::newRow("species 45") << 4 << false << 200 << 203;
    }
    void assortmentChoice()
    {
        QFETCH(int, zaznam);
        QFETCH(bool, conifers);
        QFETCH(int, preselected);
        QFETCH(int, chosen);
        App app;
        TFVyrobniList& s = app.shownOn(1);
        DataSet& records = s.document().records;
        QVERIFY(records.locate(QStringLiteral("34"), {zaznam}));
        TFCisSortiment& chooser = app.screens->screen<TFCisSortiment>();
        // The other kind first, so the preset is seen to happen.
        chooser.RBJehlicnate()->setChecked(!conifers);
        chooser.RBListnate()->setChecked(conifers);
        bool jehlicnate = !conifers;
        qint64 shownCode = 0;
        whenModal([&](QWidget* modal) {
            // Other modal windows are left alone.
            if (modal != &chooser)
                return;
            jehlicnate = chooser.RBJehlicnate()->isChecked();
            // The code the chooser preselected, or 0 if none.
            shownCode = chooser.vybrany() ? chooser.vybrany()->Kod : 0;
            chooser.FDQSortiment().locate(QStringLiteral("Kod"), {chosen});
            chooser.BBOK()->click();
        });
        // Emitted directly, as a double click on the record's "71" cell.
        emit s.DBGrid2()->doubleClicked(cell(s.DBGrid2(), records.currentRow(), QStringLiteral("71")));
        QCOMPARE(jehlicnate, conifers);
        QCOMPARE(shownCode, qint64(preselected));
        QCOMPARE(records.value(QStringLiteral("71")).toInt(), chosen);
        // The assortment is put in and posted; nothing stays being edited.
        QVERIFY(!records.isEditing());

        // Elsewhere a double click chooses nothing.
        ShowSpy spy(&chooser);
        emit s.DBGrid2()->doubleClicked(cell(s.DBGrid2(), records.currentRow(), QStringLiteral("62")));
        QVERIFY(!spy.shown);
    }

    void recordHints_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("hint");
        QTest::newRow("assortment") << "71" << "SUR.KM.J.SM,JD,DG V KŮŘE";
        QTest::newRow("movement") << "33" << "Těžba";
        QTest::newRow("performance") << "51" << "Těžba vlastními";
        QTest::newRow("sub-performance") << "52" << "těžba nehroubí";
        // The quantity column has no hint.
        QTest::newRow("quantity") << "62" << "";
    }
    void recordHints()
    {
        QFETCH(QString, field);
        QFETCH(QString, hint);
        App app;
        TFVyrobniList& s = app.shownOn(1);
        QCOMPARE(s.DBGrid2()->cellHint(cell(s.DBGrid2(), 0, field)), hint);
    }

    // The register: a new document opens the screen, "Zpět" drops it
    // unsaved; "Doklad" opens the current one; a list edit posted there is
    // what the screen shows.
    void openedFromTheRegister()
    {
        App app;
        TFSklady& sklady = app.screens->screen<TFSklady>();
        sklady.show();
        TFVyrobniList& s = app.screen();
        TableDataSet& docs = app.global().FDTVyrobniList;
        QVERIFY(sklady.BBVyrDokl()->isEnabled());

        // The register's "+" opens the screen on a new document, numbered 6, in the current year,
        // with no records.
        sklady.DBNavigatorVyroba()->click(Button::Insert);
        QVERIFY(s.isVisible());
        QCOMPARE(docs.state(), DataSet::State::Insert);
        QCOMPARE(s.document().header.value(QStringLiteral("18")).toInt(), 6);
        QCOMPARE(s.document().header.value(QStringLiteral("12")).toInt(), QDate::currentDate().year());
        QCOMPARE(s.document().records.recordCount(), 0);
        // "Zpět" on the untouched new document cancels it: still five documents, in the register
        // and in the store.
        s.BBZpet()->click();
        QVERIFY(!s.isVisible());
        QCOMPARE(docs.state(), DataSet::State::Browse);
        QCOMPARE(column(docs, QStringLiteral("ID_Doklad")), (QStringList{"1", "2", "3", "4", "5"}));
        QCOMPARE(app.query(QStringLiteral("select count(*) from VyrobniList")), QStringList{"5"});

        QVERIFY(docs.locate(QStringLiteral("ID_Doklad"), {2}));
        // "Doklad" opens the register's current document, 2, with its one record.
        sklady.BBVyrDokl()->click();
        QVERIFY(s.isVisible());
        QCOMPARE(s.document().header.value(QStringLiteral("18")).toInt(), 2);
        QCOMPARE(s.document().records.recordCount(), 1);

        QVERIFY(docs.locate(QStringLiteral("ID_Doklad"), {5}));
        // The batch of document 5 edited in the register's grid.
        QVERIFY(sklady.DBGVyroba()->dataSetModel()->setData(cell(sklady.DBGVyroba(), docs.currentRow(),
                                                                 QStringLiteral("Davka")),
                                                            QStringLiteral("9")));
        sklady.DBNavigatorVyroba()->click(Button::Post);
        // After the post the screen's batch "10" shows 9.
        QCOMPARE(s.document().header.value(QStringLiteral("10")).toInt(), 9);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    // After the database has been emptied the screen shows what is left;
    // the main window tells only when the data were replaced.
    void emptiedDatabaseIsShown()
    {
        App app;
        TFVyrobniList& s = app.shownOn(1);
        QCOMPARE(s.document().records.recordCount(), 5);
        int told = 0;
        app.screens->form1().afterDataReplaced([&told] { ++told; });
        // With no answer queued this first click empties nothing and the main window tells no one.
        app.screens->form1().button(QStringLiteral("Prázdná databáze"))->click();
        QCOMPARE(told, 0);
        QCOMPARE(s.document().records.recordCount(), 5);
        app.dialogs.answers = {true};
        // With "Ano" the data go: the listener is told once and the screen shows no header or
        // records.
        app.screens->form1().button(QStringLiteral("Prázdná databáze"))->click();
        QCOMPARE(told, 1);
        QCOMPARE(app.query(QStringLiteral("select count(*) from Vykon")), QStringList{"0"});
        QCOMPARE(s.document().records.recordCount(), 0);
        QCOMPARE(s.document().header.recordCount(), 0);
    }

    // The grids' columns: written on exit under "DBGrid1" and "DBGrid2",
    // restored when the screen is created.
    void gridLayout()
    {
        App app;
        TFVyrobniList& s = app.screen();
        QHeaderView* header = s.DBGrid2()->horizontalHeader();
        // Moves m3 to the front and widens the description, so both show up in the layout file.
        header->moveSection(header->visualIndex(s.DBGrid2()->columnOf(QStringLiteral("62"))), 0);
        s.DBGrid2()->setFieldWidth(QStringLiteral("98"), 150);
        // Closing the main window writes the layout.
        app.screens->form1().close();

        GridLayoutFile file(app.folders.paths().layoutFile());
        file.load();
        const GridLayoutFile::Columns records = file.columns(QStringLiteral("DBGrid2"));
        QCOMPARE(records.size(), 19); // the hidden columns are not written
        QCOMPARE(records[0].first, QStringLiteral("62"));
        QCOMPARE(records[1], (QPair<QString, int>{QStringLiteral("98"), 150}));
        QCOMPARE(file.columns(QStringLiteral("DBGrid1")).size(), 10);

        // An unknown column "Nic" is written, to be passed over on restore.
        file.setColumns(QStringLiteral("DBGrid1"), {{QStringLiteral("22"), 70}, {QStringLiteral("Nic"), 30}});
        file.save();
        // A new screen reads the layout when constructed.
        TFVyrobniList again(app.global());
        QCOMPARE(again.DBGrid2()->visibleColumnsInDisplayOrder(), records);
        const DBGrid::Columns headerColumns = again.DBGrid1()->visibleColumnsInDisplayOrder();
        QCOMPARE(headerColumns[0], (QPair<QString, int>{QStringLiteral("22"), 70}));
        // "22" comes first as the file put it, and the unknown "Nic" does not appear; "12"
        // follows.
        QCOMPARE(headerColumns[1].first, QStringLiteral("12"));
    }
};

QTEST_MAIN(VyrobniListScreenTest)
#include "vyrobnilist_screen_test.moc"
