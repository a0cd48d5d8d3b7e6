/*
 * Qt Test suite that drives the price-list screen, the VAT-rate screen and the assortment chooser
 * of a started application, and checks both what the widgets show and what the database stores.
 * Each test builds a fresh App, changes rows directly with SQL, refreshes the shared FDTCenikSort
 * dataset and then acts through buttons, pickers and navigators. File and yes/no dialogs are
 * scripted through app.dialogs: tests load files and answers before a click, then read the
 * recorded questions, messages and file dialogs. Modal screens are driven by callbacks passed to
 * whenModal, which receive the modal widget and act on it while it is open.
 */
#include "app/application.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "master/tfceniksort.h"
#include "master/tfcissortiment.h"
#include "master/tfsazbadph.h"
#include "gui_support.h"
#include "widgets/datasetmodel.h"
#include "widgets/datepicker.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// The application as it starts: the start set is in the price list.
struct App : test::StartedScreens {
    TFCenikSort& cenik() const { return screens->screen<TFCenikSort>(); }
    // Counts rows in the database itself, not in the screen's model, so tests can compare stored
    // rows with shown rows.
    qlonglong rows() const { return test::count(db(), QStringLiteral("CenikSortimentu")); }
    QVariant stored(int kod, const QString& column) const
    {
        // The column name is pasted into the SQL text while the code is bound as a parameter, so
        // callers pass only fixed column names. A null column comes back as a null QVariant, which
        // the tests use to check empty dates and an empty RF.
        return db().scalar(QStringLiteral("select ") + column + QStringLiteral(" from CenikSortimentu where Kod=?"),
                           {kod});
    }
    // Builds paths inside the work folder, so exported and hand-written files stay in this test's
    // own folder.
    QString file(const QString& name) const { return QDir(folders.work.path()).filePath(name); }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The file is closed when f goes out of scope, so the bytes are on disk before the calling
    // test starts an import.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QList<Button> visibleButtons(const DBNavigator& nav)
{
    QList<Button> shown;
    // Walks every button index from 0 to kButtonCount-1, so the list comes out in enum order, and
    // the expected lists in the tests must use that order too.
    for (int i = 0; i < DBNavigator::kButtonCount; ++i)
        if (nav.isButtonVisible(Button(i)))
            shown.append(Button(i));
    return shown;
}

// The codes the chooser lists, in order.
QList<int> listedCodes(TFCisSortiment& chooser)
{
    QList<int> codes;
    DataSet& q = chooser.FDQSortiment();
    // Reads each row by index with rowValue rather than by stepping through the dataset's current
    // row.
    for (int r = 0; r < q.recordCount(); ++r)
        codes.append(q.rowValue(r, q.fieldIndex(QStringLiteral("Kod"))).toInt());
    return codes;
}

// Gives the stored text form of a day, e.g. QDate(2024, 3, 5) becomes "2024-03-05 00:00:00", which
// is what app.stored(...).toString() returns for a date written through the screens.
QString sqlDay(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }

} // namespace

class PriceListScreensTest : public QObject {
    Q_OBJECT
private slots:
    void priceListScreenControls()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        QCOMPARE(screen.windowTitle(), QStringLiteral("Ceník sortimentů"));
        QVERIFY(!screen.isModal());

        // The main window's button shows it without blocking.
        QPushButton* open = app.screens->form1().button(QStringLiteral("Ceník sortimentů"));
        QVERIFY(open->isEnabled());
        // The screen was already built by the started screens; the button only shows it, and it is
        // not modal, so click returns at once.
        open->click();
        QVERIFY(screen.isVisible());
        screen.BBZpet()->click();
        QVERIFY(!screen.isVisible());

        // Only the five editing buttons are shown; navigation is done through the grid instead.
        QCOMPARE(visibleButtons(*screen.DBNavigator1()),
                 (QList<Button>{Button::Insert, Button::Delete, Button::Edit, Button::Post, Button::Cancel}));
        const QList<QPair<Button, QString>> hints = {
            {Button::Insert, QStringLiteral("Vložit lístek")},   {Button::Delete, QStringLiteral("Odstranit lístek")},
            {Button::Edit, QStringLiteral("Povolit editaci")},   {Button::Post, QStringLiteral("Potvrdit změny")},
            {Button::Cancel, QStringLiteral("Zrušit změny")},
        };
        for (const auto& [button, hint] : hints)
            QCOMPARE(screen.DBNavigator1()->hint(button), hint);
        QCOMPARE(screen.BBImport()->toolTip(), QStringLiteral("Načtení ceníku z textového souboru"));
        QCOMPARE(screen.BBExport()->toolTip(), QStringLiteral("Uložení ceníku do textového souboru"));
        // The grid is read-only, so rows change only through the edit boxes, pickers and navigator
        // below it.
        QVERIFY(screen.DBGrid1()->isReadOnly());
        QVERIFY(screen.DBERF()->isHidden());

        // Grid columns: title and whether shown.
        DataSetModel& model = *screen.model();
        // Each listed field must exist as a model column, even the three hidden ones, RF,
        // Jehl_druh and DatumZmeny.
        const struct {
            const char* field;
            const char* title;
            bool hidden;
        } columns[] = {
            {"Kod", "Kód", false},         {"Popis", "Popis", false},          {"RFP", "RFP", false},
            {"CenaF", "Cena", false},      {"Plati_Od", "Platí od", false},    {"Plati_Do", "Platí do", false},
            {"SnizenaDPH", "Snížená DPH", false}, {"DPH", "DPH", false},       {"RF", "RF", true},
            {"Jehl_druh", "Jehličnatý", true},    {"DatumZmeny", "Datum změny", true},
        };
        for (const auto& c : columns) {
            const QString field = QString::fromUtf8(c.field);
            const int column = model.columnOf(field);
            QVERIFY2(column >= 0, c.field);
            QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), QString::fromUtf8(c.title));
            QCOMPARE(screen.DBGrid1()->isColumnHidden(column), c.hidden);
        }

        // The reduced flag reads "Ano"/"Ne"; a validity day shows no time.
        app.db().execute(QStringLiteral("update CenikSortimentu set Plati_Od=? where Kod=101"),
                         {sqlDay(QDate(2024, 3, 5))});
        app.global().FDTCenikSort.refresh();
        DataSet& table = app.global().FDTCenikSort;
        // Reads the displayed text of the table's current row, so each use must come after a
        // locate that moves to the wanted row.
        const auto cell = [&](const char* field) {
            return model.data(model.index(table.currentRow(), model.columnOf(QString::fromUtf8(field)))).toString();
        };
        QVERIFY(table.locate(QStringLiteral("Kod"), {181}));
        QCOMPARE(cell("SnizenaDPH"), QStringLiteral("Ano"));
        QVERIFY(table.locate(QStringLiteral("Kod"), {101}));
        QCOMPARE(cell("SnizenaDPH"), QStringLiteral("Ne"));
        // The stored "2024-03-05 00:00:00" is shown as day.month.year without leading zeros and
        // without the time part.
        QCOMPARE(cell("Plati_Od"), QStringLiteral("5.3.2024"));
    }

    void pickersFollowTheRowAndWriteItsDates()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        DataSet& table = app.global().FDTCenikSort;
        // Taken before any row change, because rows with an empty date show the current day in the
        // pickers.
        const QDate today = QDate::currentDate();
        app.db().execute(QStringLiteral("update CenikSortimentu set Plati_Od=?, Plati_Do=? where Kod=102"),
                         {sqlDay(QDate(2023, 1, 1)), sqlDay(QDate(2030, 6, 30))});
        table.refresh();

        QVERIFY(table.locate(QStringLiteral("Kod"), {102}));
        QCOMPARE(screen.DTPPlatiOd()->date(), QDate(2023, 1, 1));
        QCOMPARE(screen.DTPPlatiDo()->date(), QDate(2030, 6, 30));
        // Empty dates show today.
        QVERIFY(table.locate(QStringLiteral("Kod"), {101}));
        QCOMPARE(screen.DTPPlatiOd()->date(), today);
        QCOMPARE(screen.DTPPlatiDo()->date(), today);
        // Moving between rows only updates the pickers; it must not start editing the row.
        QCOMPARE(table.state(), DataSet::State::Browse);

        // Picking a day in the calendar: the row goes into editing with it.
        screen.show();
        DatePicker* od = screen.DTPPlatiOd();
        // The arrow at the picker's right end drops the calendar down.
        QTest::mousePress(od, Qt::LeftButton, {}, QPoint(od->width() - 4, od->height() / 2));
        QCalendarWidget* calendar = od->calendarWidget();
        QTRY_VERIFY(calendar->window()->isVisible());
        calendar->setSelectedDate(QDate(2025, 2, 14));
        // Return goes to whichever widget inside the calendar has focus, or to the calendar itself
        // if none has.
        QTest::keyClick(calendar->focusWidget() ? calendar->focusWidget() : calendar, Qt::Key_Return);
        QTRY_VERIFY(!calendar->window()->isVisible());
        QCOMPARE(table.state(), DataSet::State::Edit);
        QCOMPARE(table.value(QStringLiteral("Plati_Od")).toDateTime().date(), QDate(2025, 2, 14));
        QVERIFY(table.post());
        // Posting writes the picked day in the stored form, "2025-02-14 00:00:00".
        QCOMPARE(app.stored(101, QStringLiteral("Plati_Od")).toString(), sqlDay(QDate(2025, 2, 14)));

        // A plain click on the second picker puts its day into Plati_Do.
        QVERIFY(app.stored(101, QStringLiteral("Plati_Do")).isNull());
        // Row 101 has no Plati_Do, so the picker shows today; clicking its line edit writes that
        // shown day into the row and puts the row into editing.
        QTest::mouseClick(screen.DTPPlatiDo()->findChild<QLineEdit*>(), Qt::LeftButton);
        QCOMPARE(table.state(), DataSet::State::Edit);
        QCOMPARE(table.value(QStringLiteral("Plati_Do")).toDateTime().date(), today);
        table.cancel();

        // A day typed into a picker counts once the picker is left.
        screen.DTPPlatiDo()->setDate(QDate(2031, 12, 31));
        // setDate alone is followed by editingFinished, the signal that leaving the picker sends,
        // and it is that signal which copies the day into Plati_Do.
        emit screen.DTPPlatiDo()->editingFinished();
        QCOMPARE(table.value(QStringLiteral("Plati_Do")).toDateTime().date(), QDate(2031, 12, 31));
        // Cancelling shows the row's own dates again.
        screen.DBNavigator1()->click(Button::Cancel);
        // After cancelling, row 101 again has no Plati_Do, so the picker goes back to today rather
        // than keeping 2031-12-31.
        QCOMPARE(screen.DTPPlatiDo()->date(), today);
    }

    // Another screen over the same table comes and goes; this one still
    // follows the table's rows.
    void secondScreenLeavesTheFirstOneFollowing()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        DataSet& table = app.global().FDTCenikSort;
        app.db().execute(QStringLiteral("update CenikSortimentu set Plati_Od=? where Kod=102"),
                         {sqlDay(QDate(2023, 1, 1))});
        table.refresh();
        {
            // Built over the same global datasets and destroyed at the end of this block; after
            // that the first screen must still react to row changes.
            TFCenikSort second(app.global());
            QVERIFY(table.locate(QStringLiteral("Kod"), {102}));
            QCOMPARE(second.DTPPlatiOd()->date(), QDate(2023, 1, 1));
        }
        QVERIFY(table.locate(QStringLiteral("Kod"), {101}));
        QCOMPARE(screen.DTPPlatiOd()->date(), QDate::currentDate());
        QVERIFY(table.locate(QStringLiteral("Kod"), {102}));
        QCOMPARE(screen.DTPPlatiOd()->date(), QDate(2023, 1, 1));
    }

    // The VAT rate is never typed: its box is plainly out of reach and says
    // where the rate comes from.
    void vatRateBoxIsPlainlyReadOnly()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        QVERIFY(app.global().FDTCenikSort.locate(QStringLiteral("Kod"), {101}));
        QVERIFY(!screen.DBEDPH()->isEnabled());
        QVERIFY(screen.DBEDPH()->toolTip().contains(QStringLiteral("Nastavení sazby DPH")));
        QVERIFY(screen.DBEDPH()->toolTip().contains(QStringLiteral("Snížená")));
        screen.show();
        screen.DBEDPH()->setFocus();
        QVERIFY(!screen.DBEDPH()->hasFocus());
        QTest::keyClicks(screen.DBEDPH(), QStringLiteral("15"));
        // 21 is row 101's rate; the typed "15" leaves both the text and the dataset state
        // unchanged.
        QCOMPARE(screen.DBEDPH()->text(), QStringLiteral("21"));
        QCOMPARE(app.global().FDTCenikSort.state(), DataSet::State::Browse);
    }

    void reducedFlagTakesItsRate()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        DataSet& table = app.global().FDTCenikSort;
        // Rate ID 2 is set to 10 so the reduced rate can be told apart from the 21 on row 101.
        app.db().exec(QStringLiteral("update SazbaDPH set ProcDPH=10 where ID=2"));
        QVERIFY(table.locate(QStringLiteral("Kod"), {101}));
        QCOMPARE(screen.DBEDPH()->text(), QStringLiteral("21"));
        QVERIFY(screen.DBEDPH()->isReadOnly());

        // Ticking the reduced flag puts the row into editing and copies rate ID 2 into DPH;
        // unticking copies rate ID 1 back, which gives 21 here.
        screen.DBCBSnizena()->click();
        QCOMPARE(table.state(), DataSet::State::Edit);
        QCOMPARE(table.value(QStringLiteral("SnizenaDPH")).toBool(), true);
        QCOMPARE(table.value(QStringLiteral("DPH")).toDouble(), 10.0);
        QCOMPARE(screen.DBEDPH()->text(), QStringLiteral("10"));
        screen.DBCBSnizena()->click();
        QCOMPARE(table.value(QStringLiteral("DPH")).toDouble(), 21.0);
        // Ticked for the third time, so the posted row has the flag set and DPH 10.
        screen.DBCBSnizena()->click();
        screen.DBNavigator1()->click(Button::Post);
        QCOMPARE(app.stored(101, QStringLiteral("DPH")).toDouble(), 10.0);
        QCOMPARE(app.stored(101, QStringLiteral("SnizenaDPH")).toInt(), 1);

        // Without the rate in the table the row keeps its DPH.
        app.db().exec(QStringLiteral("delete from SazbaDPH where ID=1"));
        screen.DBCBSnizena()->click();
        QCOMPARE(table.value(QStringLiteral("SnizenaDPH")).toBool(), false);
        QCOMPARE(table.value(QStringLiteral("DPH")).toDouble(), 10.0);
        QVERIFY(app.dialogs.messages.isEmpty());
    }

    void exportThenImportWithScriptedFiles()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        const QString exported = app.file(QStringLiteral("cenik.txt"));

        // A row being edited goes into the file.
        DataSet& table = app.global().FDTCenikSort;
        QVERIFY(table.locate(QStringLiteral("Kod"), {110}));
        QVERIFY(table.edit());
        table.setValue(QStringLiteral("CenaF"), 1850);
        app.dialogs.files = {exported};
        screen.BBExport()->click();
        QCOMPARE(app.dialogs.fileDialogs.size(), 1);
        // The file dialog opens in the backup folder (zalohy) and has no filter.
        QCOMPARE(app.dialogs.fileDialogs[0].folder, app.global().paths().zalohy());
        QVERIFY(app.dialogs.fileDialogs[0].filter.isEmpty());
        QFile file(exported);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Three leading bytes, then a header of eleven tab-separated column names ending in CRLF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF" "Kod\tPopis\tRF\tRFP\tCenaF\tJehl_druh\tDatumZmeny\tPlati_Od\tPlati_Do"
                                 "\tSnizenaDPH\tDPH\r\n"));
        // 93 line ends are the header plus the 92 rows of the start set.
        QCOMPARE(bytes.count("\r\n"), 93);
        // Empty DatumZmeny, Plati_Od and Plati_Do give empty fields, the flag is written as
        // "False", and the unposted price 1850 has no decimals.
        QVERIFY(bytes.contains("\r\n110\tagregátní kulatina SM\t1\t0\t1850\t1\t\t\t\tFalse\t21\r\n"));

        // The list changes; "Ne" to the question stops before the file dialog.
        app.db().exec(QStringLiteral("delete from CenikSortimentu where Kod>200"));
        table.refresh();
        const qlonglong fewer = app.rows();
        app.dialogs.fileDialogs.clear();
        // No answers are scripted, so the data-loss question gets "Ne" and the import stops before
        // any file dialog.
        screen.BBImport()->click();
        QCOMPARE(app.dialogs.questions.size(), 1);
        QVERIFY(app.dialogs.questions[0].startsWith(QStringLiteral("Pozor na ztrátu dat!\r\nStávající ceník")));
        QVERIFY(app.dialogs.fileDialogs.isEmpty());
        QCOMPARE(app.rows(), fewer);

        // "Ano" and the exported file: the whole list is back, shown at once.
        app.dialogs.answers = {true};
        app.dialogs.files = {exported};
        screen.BBImport()->click();
        QCOMPARE(app.dialogs.fileDialogs.size(), 1);
        QCOMPARE(app.dialogs.fileDialogs[0].folder, app.global().paths().zalohy());
        QCOMPARE(app.rows(), 92);
        // The model already has 92 rows without a refresh by the test.
        QCOMPARE(screen.model()->rowCount(), 92);
        QCOMPARE(app.stored(110, QStringLiteral("CenaF")).toDouble(), 1850.0);
        QVERIFY2(app.dialogs.messages.isEmpty(), qPrintable(app.dialogs.messages.join(QLatin1Char('\n'))));
    }

    void importThatIsRefusedKeepsTheList_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QByteArray badLine40 = "Kod\tPopis\tCenaF\r\n";
        for (int line = 2; line <= 45; ++line)
            badLine40 += QByteArray::number(500 + line) + "\tSortiment\t" + (line == 40 ? "dvanáct" : "12") + "\r\n";
        QTest::newRow("bad value on line 40") << badLine40 << QStringLiteral("řádek 40");
        // A header with no data lines and a file with no bytes both count as empty.
        QTest::newRow("header only") << QByteArray("Kod\tPopis\r\n")
                                     << QStringLiteral("Datový soubor je prázdný, ceník se neuložil.");
        QTest::newRow("empty file") << QByteArray()
                                    << QStringLiteral("Datový soubor je prázdný, ceník se neuložil.");
    }

    void importThatIsRefusedKeepsTheList()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        App app;
        const QString path = app.file(QStringLiteral("vstup.txt"));
        writeFile(path, content);
        DataSet& table = app.global().FDTCenikSort;
        // The current row is noted so the test can check that a refused import leaves it at 152.
        QVERIFY(table.locate(QStringLiteral("Kod"), {152}));

        // The question is answered "Ano" and a file is given, so the refusal comes from reading
        // the file, not from the dialogs.
        app.dialogs.answers = {true};
        app.dialogs.files = {path};
        app.cenik().BBImport()->click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY2(app.dialogs.messages[0].contains(message), qPrintable(app.dialogs.messages[0]));
        QVERIFY(app.dialogs.messages[0].contains(QStringLiteral("Je ponechán původní ceník.")));
        // Each refused import keeps all 92 stored rows, the model still shows 92 rows, and the
        // current row stays on 152.
        QCOMPARE(app.rows(), 92);
        QCOMPARE(app.cenik().model()->rowCount(), 92);
        QCOMPARE(table.value(QStringLiteral("Kod")).toInt(), 152);
    }

    void importIntoAnEmptyListAsksNothing()
    {
        App app;
        const QString path = app.file(QStringLiteral("dva.txt"));
        // The file's second data line has no RF field, so row 106 is stored with RF null while row
        // 105 gets 1.
        writeFile(path, "\xEF\xBB\xBFKod\tPopis\tRF\r\n105\tTest\t1\r\n106\tDruhý\r\n");
        app.db().exec(QStringLiteral("delete from CenikSortimentu"));
        app.global().FDTCenikSort.refresh();
        app.dialogs.files = {path};
        app.cenik().BBImport()->click();
        // An empty list has nothing to lose, so no question is asked before the file dialog.
        QVERIFY(app.dialogs.questions.isEmpty());
        QCOMPARE(app.rows(), 2);
        QCOMPARE(app.stored(105, QStringLiteral("RF")).toDouble(), 1.0);
        QVERIFY(app.stored(106, QStringLiteral("RF")).isNull());
        // After the import the edit boxes show the first imported row, 105.
        QCOMPARE(app.cenik().DBEPopis()->text(), QStringLiteral("Test"));
    }

    void startSetAsksBeforeReplacing()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        // Only row 101 is left, with price 1, so a replacement by the start set shows as a row
        // count of 92 and 101's price of 1300.
        app.db().exec(QStringLiteral("delete from CenikSortimentu where Kod<>101;"
                                     "update CenikSortimentu set CenaF=1 where Kod=101"));
        app.global().FDTCenikSort.refresh();

        // No answer is scripted, so the question is answered "Ne" and the single row stays.
        screen.BBStartovaciSada()->click();
        QCOMPARE(app.dialogs.questions.size(), 1);
        QVERIFY(app.dialogs.questions[0].contains(QStringLiteral("bude nahrazen startovací sadou")));
        QCOMPARE(app.rows(), 1);

        app.dialogs.answers = {true};
        screen.BBStartovaciSada()->click();
        QCOMPARE(app.rows(), 92);
        QCOMPARE(app.stored(101, QStringLiteral("CenaF")).toDouble(), 1300.0);
        QCOMPARE(screen.model()->rowCount(), 92);

        // An empty list takes the start set without a question.
        app.db().exec(QStringLiteral("delete from CenikSortimentu"));
        app.global().FDTCenikSort.refresh();
        screen.BBStartovaciSada()->click();
        QCOMPARE(app.dialogs.questions.size(), 2);
        QCOMPARE(app.rows(), 92);
    }

    void duplicateCodeIsRefusedInCzech()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        DataSet& table = app.global().FDTCenikSort;
        screen.DBNavigator1()->click(Button::Insert);
        QCOMPARE(table.state(), DataSet::State::Insert);
        screen.DBEKod()->setText(QStringLiteral("101"));
        // setText does not emit textEdited, so the test emits it by hand to make the box write the
        // code into the row.
        emit screen.DBEKod()->textEdited(QStringLiteral("101"));
        screen.DBNavigator1()->click(Button::Post);
        QCOMPARE(app.dialogs.messages,
                 QStringList{QStringLiteral("Sortiment s kódem 101 už v ceníku je, řádek se neuložil.")});
        // The row stays for mending.
        QCOMPARE(table.state(), DataSet::State::Insert);
        screen.DBEKod()->setText(QStringLiteral("104"));
        emit screen.DBEKod()->textEdited(QStringLiteral("104"));
        screen.DBNavigator1()->click(Button::Post);
        // 92 start rows plus the new row 104.
        QCOMPARE(app.rows(), 93);
    }

    void vatRateScreenLayout()
    {
        App app;
        TFSazbaDph& rates = app.screens->screen<TFSazbaDph>();
        QCOMPARE(rates.windowTitle(), QStringLiteral("Sazby DPH"));
        QVERIFY(rates.isModal());
        // The window may be at most 450 by 220 pixels.
        QVERIFY(rates.maximumWidth() <= 450 && rates.maximumHeight() <= 220);
        // Rates can only be edited, not inserted or deleted, through the navigator.
        QCOMPARE(visibleButtons(*rates.DBNavigator1()), (QList<Button>{Button::Edit, Button::Post, Button::Cancel}));
        QCOMPARE(rates.BBZavrit()->text(), QStringLiteral("Zavřít"));

        // Showing it opens the table with all three columns.
        app.global().FDTDataSazbaDPH.close();
        rates.show();
        QVERIFY(app.global().FDTDataSazbaDPH.isActive());
        QCOMPARE(rates.model()->columnCount(), 3);
        QCOMPARE(rates.model()->rowCount(), 2);
        rates.BBZavrit()->click();
        QVERIFY(!rates.isVisible());
    }

    void reducedRateTwelveReachesEveryReducedRow()
    {
        App app;
        TFCenikSort& screen = app.cenik();
        screen.show();
        QVERIFY(app.global().FDTCenikSort.locate(QStringLiteral("Kod"), {152}));
        bool wasModal = false;
        // Called with each modal widget; other dialogs are ignored, so only the rate screen is
        // edited.
        whenModal([&](QWidget* modal) {
            auto* rates = qobject_cast<TFSazbaDph*>(modal);
            if (!rates)
                return;
            wasModal = true;
            DataSetModel& m = *rates->model();
            DataSet& t = app.global().FDTDataSazbaDPH;
            QVERIFY(t.locate(QStringLiteral("ID"), {2}));
            // Typed into the grid and closed without posting.
            QVERIFY(m.setData(m.index(t.currentRow(), m.columnOf(QStringLiteral("ProcDPH"))), QStringLiteral("12")));
            rates->BBZavrit()->click();
        });
        screen.BBNastaveniDph()->click();
        QVERIFY(wasModal);
        QVERIFY(!app.screens->screen<TFSazbaDph>().isVisible());
        QCOMPARE(app.db().scalar(QStringLiteral("select ProcDPH from SazbaDPH where ID=2")).toDouble(), 12.0);

        const struct {
            const char* condition;
            double dph;
        } groups[] = {{"SnizenaDPH<>0", 12.0}, {"coalesce(SnizenaDPH,0)=0", 21.0}};
        for (const auto& g : groups) {
            const QString where = QString::fromLatin1(g.condition);
            QVERIFY(app.db().scalar(QStringLiteral("select count(*) from CenikSortimentu where ") + where).toInt() > 0);
            QCOMPARE(app.db()
                         .scalar(QStringLiteral("select count(*) from CenikSortimentu where DPH<>? and ") + where,
                                 {g.dph})
                         .toInt(),
                     0);
        }
        // The screen shows the new rates, still on its row, and repaints again.
        QCOMPARE(app.global().FDTCenikSort.value(QStringLiteral("Kod")).toInt(), 152);
        QVERIFY(app.global().FDTCenikSort.locate(QStringLiteral("Kod"), {181}));
        QCOMPARE(screen.DBEDPH()->text(), QStringLiteral("12"));
        // The grid has updates enabled after the rate screen closes.
        QVERIFY(screen.DBGrid1()->updatesEnabled());
    }

    void vatRateThatCannotBeSavedKeepsTheScreenOpen()
    {
        App app;
        TFSazbaDph& rates = app.screens->screen<TFSazbaDph>();
        rates.show();
        DataSet& t = app.global().FDTDataSazbaDPH;
        QVERIFY(t.locate(QStringLiteral("ID"), {2}));
        QVERIFY(t.edit());
        // Another row's key: the database refuses it.
        t.setValue(QStringLiteral("ID"), 1);
        // The failed save shows one message and keeps the screen open and the row in Edit; only
        // after Cancel does Zavřít close it, with both rates still stored.
        rates.BBZavrit()->click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY(rates.isVisible());
        QCOMPARE(t.state(), DataSet::State::Edit);
        rates.DBNavigator1()->click(Button::Cancel);
        rates.BBZavrit()->click();
        QVERIFY(!rates.isVisible());
        QCOMPARE(test::count(app.db(), QStringLiteral("SazbaDPH")), 2);
    }

    void chooserListsValidRowsOfTheKind()
    {
        App app;
        const QDate today = QDate::currentDate();
        // 900 ended yesterday, 901 starts today, 902 starts tomorrow, 903 ends
        // today; 950 and 951 are broadleaved, 951 ended yesterday.
        const struct {
            int kod;
            int jehl;
            QVariant od;
            QVariant doDne;
        } rows[] = {
            {900, 1, QVariant(), sqlDay(today.addDays(-1))}, {901, 1, sqlDay(today), QVariant()},
            {902, 1, sqlDay(today.addDays(1)), QVariant()},  {903, 1, QVariant(), sqlDay(today)},
            {950, 0, sqlDay(today.addYears(-1)), sqlDay(today.addYears(1))},
            {951, 0, QVariant(), sqlDay(today.addDays(-1))},
        };
        // Dates are bound as QVariant, so a default QVariant stores NULL for an open start or end.
        for (const auto& r : rows)
            app.db().execute(QStringLiteral("insert into CenikSortimentu (Kod, Popis, CenaF, Jehl_druh, Plati_Od, "
                                            "Plati_Do) values (?, 'Zkouška', 777.5, ?, ?, ?)"),
                             {r.kod, r.jehl, r.od, r.doDne});

        TFCisSortiment& chooser = app.screens->screen<TFCisSortiment>();
        QCOMPARE(chooser.windowTitle(), QStringLiteral("Sortiment"));
        QVERIFY(chooser.isModal());
        QVERIFY(chooser.RBJehlicnate()->isChecked());
        QVERIFY(chooser.DBGrid1()->isReadOnly());
        // Set before show so the chooser starts on row 901.
        chooser.VybrSort = 901;
        chooser.show();
        // The chooser's date filter carries today's date in yyyy-MM-dd form.
        QVERIFY(chooser.DateFilter.contains(today.toString(QStringLiteral("yyyy-MM-dd"))));

        const QList<int> conifers = listedCodes(chooser);
        // 900 ended yesterday and 902 starts tomorrow, so neither is listed; 951 and 200 are
        // broadleaved. 901, which starts today, and 903, which ends today, are listed, so both
        // validity bounds count today as valid.
        for (int kod : {900, 902, 951, 200})
            QVERIFY2(!conifers.contains(kod), qPrintable(QString::number(kod)));
        for (int kod : {100, 181, 381, 901, 903})
            QVERIFY2(conifers.contains(kod), qPrintable(QString::number(kod)));
        QCOMPARE(chooser.vybrany()->Kod, 901);

        // "Listnaté": only broadleaved rows, valid today.
        chooser.RBListnate()->click();
        const QList<int> broadleaved = listedCodes(chooser);
        QVERIFY(broadleaved.contains(950) && broadleaved.contains(200) && !broadleaved.contains(951));
        // The list size must match a direct SQL count of broadleaved rows that have no end or end
        // today or later, using SQLite's local date.
        QCOMPARE(app.db()
                     .scalar(QStringLiteral("select count(*) from CenikSortimentu where Jehl_druh=0 and "
                                            "(Plati_Do is null or date(Plati_Do)>=date('now','localtime'))"))
                     .toInt(),
                 broadleaved.size());
        for (int r = 0; r < broadleaved.size(); ++r)
            QCOMPARE(chooser.FDQSortiment().rowValue(r, chooser.FDQSortiment().fieldIndex(QStringLiteral("Jehl_druh")))
                         .toInt(),
                     0);
        // The chooser's model has 4 columns.
        QCOMPARE(chooser.model()->columnCount(), 4);

        // OK hands over the current row.
        QVERIFY(chooser.FDQSortiment().locate(QStringLiteral("Kod"), {950}));
        chooser.BBOK()->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        const auto chosen = chooser.vybrany();
        QVERIFY(chosen);
        QCOMPARE(chosen->Kod, 950);
        QCOMPARE(chosen->Popis, QStringLiteral("Zkouška"));
        // CenaF is optional in the result; value_or(0) gives 0 when the row has no price.
        QCOMPARE(chosen->CenaF.value_or(0), 777.5);
    }

    void chooserAsTheEditorsUseIt()
    {
        App app;
        TFCisSortiment& chooser = app.screens->screen<TFCisSortiment>();

        // A code of the other kind is not there: the chooser stays where it
        // was, and keeps its kind between uses.
        const auto choose = [&](qint64 vybrSort, bool jehlicnate, const std::function<void(TFCisSortiment&)>& steps) {
            chooser.VybrSort = vybrSort;
            (jehlicnate ? chooser.RBJehlicnate() : chooser.RBListnate())->setChecked(true);
            whenModal([&](QWidget* modal) {
                if (modal == &chooser)
                    steps(chooser);
            });
            return chooser.exec();
        };
        QCOMPARE(choose(200, false, [](TFCisSortiment& c) { c.BBOK()->click(); }), int(QDialog::Accepted));
        QCOMPARE(chooser.vybrany()->Kod, 200);
        // Row 200 has no price, so CenaF comes back empty.
        QVERIFY(!chooser.vybrany()->CenaF.has_value());

        qint64 shownOn = 0;
        // Code 101 is not broadleaved, so it is not in the list; the chooser stays on 200, the row
        // chosen before, and Zpět rejects.
        QCOMPARE(choose(101, false,
                        [&](TFCisSortiment& c) {
                            shownOn = c.vybrany()->Kod;
                            c.BBZpet()->click();
                        }),
                 int(QDialog::Rejected));
        QCOMPARE(shownOn, 200);
        QVERIFY(chooser.RBListnate()->isChecked());

        QCOMPARE(choose(181, true, [](TFCisSortiment& c) { c.BBOK()->click(); }), int(QDialog::Accepted));
        QCOMPARE(chooser.vybrany()->Kod, 181);
        QCOMPARE(chooser.vybrany()->Popis, QStringLiteral("PALIVO JEHLIČNATÉ V KŮŘE"));
        QCOMPARE(chooser.vybrany()->CenaF.value_or(0), 850.0);

        // A code beyond 32 bits comes back as it was imported.
        app.db().exec(QStringLiteral("insert into CenikSortimentu (Kod, Popis, Jehl_druh) values (3000000000, 'Velký kód', 1)"));
        QCOMPARE(choose(3000000000LL, true, [](TFCisSortiment& c) { c.BBOK()->click(); }), int(QDialog::Accepted));
        QCOMPARE(chooser.vybrany()->Kod, 3000000000LL);

        // Nothing of the kind: OK cannot be pressed.
        app.db().exec(QStringLiteral("delete from CenikSortimentu where Jehl_druh=0"));
        QCOMPARE(choose(200, false, [](TFCisSortiment& c) { QVERIFY(!c.BBOK()->isEnabled()); }),
                 int(QDialog::Rejected));
        QVERIFY(!chooser.vybrany());
    }
};

// Builds the application object and runs every private slot in turn; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(PriceListScreensTest)
#include "pricelist_screens_test.moc"
