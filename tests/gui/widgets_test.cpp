/*
 * Tests the data-aware widgets against a small database built afresh in a temporary directory for
 * each test: the item model over a dataset, the grid, the navigator, bound edit boxes, the check
 * box, the lookup combo and the column captions. Most tests drive the dataset and a widget from
 * both sides and check that they stay in step. Refused input is checked to be reported and never
 * written. ScriptedDialogs records what the user would be told and answers questions from a queue.
 * Apart from the default locale, which init resets before every slot, no state carries from one
 * test to the next.
 */
#include "base/dialogs.h"
#include "data/dataset.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <deque>
#include <functional>

using namespace kmenak;
using Button = DBNavigator::Button;

namespace {

// Records messages and questions; questions take scripted answers, then "Ne".
class ScriptedDialogs : public Dialogs {
public:
    // Every text passed to message, in call order; tests compare both how many there are and what
    // they say.
    QStringList messages;
    QStringList questions;
    // Answers are consumed front first, one per question, so a test that scripts one answer and
    // gets two questions sees false for the second.
    std::deque<bool> answers;

    void message(const QString& text) override { messages.append(text); }
    bool question(const QString& text) override
    {
        questions.append(text);
        if (answers.empty())
            return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    QString saveFileName(const FileDialog&) override { return {}; }
    QString openFileName(const FileDialog&) override { return {}; }
};

// Rows are chosen to cover each display and colour case: Oprava is -1, 1 and 0 across the three
// rows, the third row holds nulls in Mnozstvi and Jehl, and Druh 1 to 3 match the three codes
// inserted into Druh.
const char* const kThreeRows = "insert into Doklad (ID, Nazev, Mnozstvi, Jehl, Oprava, Druh) values"
                               " (1, 'A', 1.5, 1, -1, 1), (2, 'B', 2, 0, 1, 2), (3, 'C', null, null, 0, 3);";

// A small table of documents and a code list, in a temporary file.
struct Fixture {
    // Declared before db so it is built first and destroyed last; members are destroyed in reverse
    // order, so the database closes before the directory is removed.
    QTemporaryDir dir;
    Database db;
    // Initialised from db, so it must stay declared after db; members are constructed in
    // declaration order.
    TableDataSet doklad{db, QStringLiteral("Doklad")};

    // Creates the schema, inserts the given rows and opens the dataset last so that it reads them;
    // tests needing other content pass their own insert statement.
    explicit Fixture(const char* rows = kThreeRows)
    {
        db.open(QDir(dir.path()).filePath(QStringLiteral("t.sl3")), Database::Mode::ReadWriteCreate);
        // ID is UNIQUE so that posting a duplicate ID fails, which the post-error tests rely on;
        // Nazev's length of 10 is what the edit box later reports as its maximum length.
        db.exec(QStringLiteral(
            "create table Doklad (ID INTEGER NOT NULL UNIQUE, Nazev STRING (10), Mnozstvi REAL, Datum DATE,"
            " Jehl BOOLEAN, Popis TEXT, Oprava INTEGER, Druh INTEGER);"
            "create table Druh (Kod INTEGER, Popis STRING (20));"
            "insert into Druh values (1, 'Smrk'), (2, 'Buk'), (3, 'Dub');"));
        db.exec(QString::fromUtf8(rows));
        // Tests address rows by position and expect them in ID order, e.g. row 2 shows Nazev "C".
        doklad.setIndexFieldNames(QStringLiteral("ID"));
        doklad.open();
    }
};

// Uses the Q_ENUM metadata of Button to turn a value into its declared name, so Button::Insert
// gives "Insert" as used in the expected call logs.
QString buttonName(Button b) { return QString::fromLatin1(QMetaEnum::fromType<Button>().valueToKey(int(b))); }

// Walks the buttons from 0 to kButtonCount - 1, so the result comes out in enum order; expected
// lists are written in that same order.
QList<Button> enabledButtons(const DBNavigator& nav)
{
    QList<Button> on;
    for (int i = 0; i < DBNavigator::kButtonCount; ++i)
        if (nav.button(Button(i))->isEnabled())
            on.append(Button(i));
    return on;
}

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function; displayRules changes the default locale, and later tests
    // expect Czech formatting such as "2,75".
    void init() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }

    // Each row names a locale, a field, an SQL literal written into that field, whether the YesNo
    // flag style is used, the expected display text and the expected check state.
    void displayRules_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("yesNo");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("check"); // -1: no check box

        const QString longText = QString(300, QLatin1Char('x'));
        // With the C locale a float still shows with a decimal comma and two decimals: 1234.5
        // becomes "1234,50", with no grouping.
        QTest::newRow("float, Czech comma where the system has no locale")
            << "C" << "Mnozstvi" << "1234.5" << false << "1234,50" << -1;
        QTest::newRow("float rounded to two decimals") << "cs_CZ" << "Mnozstvi" << "12.456" << false << "12,46" << -1;
        QTest::newRow("negative float") << "cs_CZ" << "Mnozstvi" << "-3.1" << false << "-3,10" << -1;
        // Under en_US the same value follows that locale and shows "1234.50".
        QTest::newRow("float in the user's own locale") << "en_US" << "Mnozstvi" << "1234.5" << false << "1234.50"
                                                        << -1;
        // Integers get no group separators: 12345678 stays "12345678".
        QTest::newRow("integer without grouping") << "cs_CZ" << "Oprava" << "12345678" << false << "12345678" << -1;
        // Dates show as day.month.year without leading zeros on day and month.
        QTest::newRow("date d.M.yyyy") << "C" << "Datum" << "'2024-03-05'" << false << "5.3.2024" << -1;
        // The YesNo style gives a flag text and no check state; without it a flag has empty text
        // and a check state.
        QTest::newRow("flag set as Ano") << "cs_CZ" << "Jehl" << "1" << true << "Ano" << -1;
        QTest::newRow("flag clear as Ne") << "cs_CZ" << "Jehl" << "0" << true << "Ne" << -1;
        QTest::newRow("flag as a check box") << "cs_CZ" << "Jehl" << "1" << false << "" << int(Qt::Checked);
        QTest::newRow("clear flag as a check box") << "cs_CZ" << "Jehl" << "0" << false << "" << int(Qt::Unchecked);
        // A 300-character text is shown as its first 256 characters.
        QTest::newRow("long text cut at 256") << "cs_CZ" << "Popis" << "'" + longText + "'" << false
                                              << longText.left(256) << -1;
        QTest::newRow("text as stored") << "cs_CZ" << "Nazev" << "'Dub 1,5'" << false << "Dub 1,5" << -1;
        // Null values show empty text, and a null flag has no check state in either style.
        QTest::newRow("null float empty") << "cs_CZ" << "Mnozstvi" << "null" << false << "" << -1;
        QTest::newRow("null date empty") << "cs_CZ" << "Datum" << "null" << false << "" << -1;
        QTest::newRow("null flag: neither text nor check") << "cs_CZ" << "Jehl" << "null" << true << "" << -1;
        QTest::newRow("null flag check box: no check") << "cs_CZ" << "Jehl" << "null" << false << "" << -1;
    }

    void displayRules()
    {
        QFETCH(QString, locale);
        QFETCH(QString, field);
        QFETCH(QString, sql);
        QFETCH(bool, yesNo);
        QFETCH(QString, shown);
        QFETCH(int, check);

        // "C" is mapped to QLocale::c() explicitly, since the other rows name real locales by
        // their codes.
        QLocale::setDefault(locale == QLatin1String("C") ? QLocale::c() : QLocale(locale));
        // A single row with ID 7 and all other columns null, so only the column under test holds a
        // value.
        Fixture f("insert into Doklad (ID) values (7);");
        // The literal is spliced in unquoted, which is why text rows carry their own quotes and
        // null is the bare word.
        f.db.exec(QStringLiteral("update Doklad set %1 = %2").arg(field, sql));
        // The update went straight to the database, bypassing the dataset, so it must be re-read
        // before the model shows it.
        f.doklad.refresh();
        DataSetModel model(&f.doklad);
        if (yesNo)
            model.setFlagStyle(field, DataSetModel::FlagStyle::YesNo);
        const QModelIndex cell = model.index(0, model.columnOf(field));
        QCOMPARE(model.data(cell).toString(), shown);
        const QVariant state = model.data(cell, Qt::CheckStateRole);
        // An invalid CheckStateRole variant maps to -1, so "no check box" compares as a number
        // like the other rows.
        QCOMPARE(state.isValid() ? state.toInt() : -1, check);
    }

    void titlesAndColumnsByName()
    {
        Fixture f;
        DataSetModel model(&f.doklad);
        // Columns follow this list, not table order: Nazev becomes column 0 and ID column 1.
        model.setFieldNames({QStringLiteral("Nazev"), QStringLiteral("ID"), QStringLiteral("Mnozstvi"),
                             QStringLiteral("Jehl")});
        // Title lookup ignores case here: "nazev" sets the title of Nazev.
        model.setTitle(QStringLiteral("nazev"), QStringLiteral("Jméno"));
        QCOMPARE(model.columnCount(), 4);
        QCOMPARE(model.fieldName(1), QStringLiteral("ID"));
        // A screen's own title, else the column's Czech title, else the name.
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Jméno"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Číslo"));
        QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Množství m3"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Jehl"));
        // Row 2, column 0 is the third row's Nazev.
        QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("C"));
    }

    void colourRule()
    {
        Fixture f;
        DataSetModel model(&f.doklad);
        // The field index is looked up once and captured by value; the rule then reads the raw
        // value of each row it is asked about.
        const int oprava = f.doklad.fieldIndex(QStringLiteral("Oprava"));
        // The rule returns a foreground and a background colour; an invalid QColor means no colour
        // for that role, which the helper below reads back as QColor().
        model.setColourRule([oprava](const DataSet& ds, int row) {
            return DataSetModel::RowColours{opravaColour(ds.rowValue(row, oprava)),
                                            row == 0 ? QColor(Qt::yellow) : QColor()};
        });
        // Reads column 1; the rule receives only a row, so every column of that row gets the same
        // colours.
        const auto colour = [&](int row, int role) {
            const QVariant v = model.data(model.index(row, 1), role);
            return v.isValid() ? v.value<QBrush>().color() : QColor();
        };
        // Oprava values -1, 1 and 0 in the three rows give blue, red and no colour.
        QCOMPARE(colour(0, Qt::ForegroundRole), QColor(Qt::blue)); // superseded
        QCOMPARE(colour(1, Qt::ForegroundRole), QColor(Qt::red));  // correction
        QCOMPARE(colour(2, Qt::ForegroundRole), QColor());         // ordinary
        QCOMPARE(colour(0, Qt::BackgroundRole), QColor(Qt::yellow));
        QCOMPARE(colour(1, Qt::BackgroundRole), QColor());

        // A changed row is drawn anew with its new colour.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The third row's Oprava goes from 0 to -1; after the post the model's last dataChanged
        // starts at row 2 and the row turns blue.
        f.doklad.moveTo(2);
        f.doklad.edit();
        f.doklad.setValue(QStringLiteral("Oprava"), -1);
        f.doklad.post();
        QVERIFY(!changed.isEmpty());
        QCOMPARE(changed.last().at(0).value<QModelIndex>().row(), 2);
        QCOMPARE(colour(2, Qt::ForegroundRole), QColor(Qt::blue));
    }

    void gridAndDataSetFollowEachOther()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        DataSetModel model(&f.doklad);
        DBGrid grid;
        grid.setDialogs(&dialogs);
        grid.setModel(&model);
        QSignalSpy moves(&f.doklad, &DataSet::currentRowChanged);
        // Once the model is set, the grid sits on row 0, matching the dataset, and the spy has
        // recorded nothing yet.
        QCOMPARE(grid.currentIndex().row(), 0);

        // Grid to dataset, once, without an echo back.
        grid.setCurrentIndex(model.index(2, 1));
        QCOMPARE(f.doklad.currentRow(), 2);
        // Exactly one move: the grid moves the dataset, and the dataset's signal returning to the
        // grid does not cause a second move.
        QCOMPARE(moves.count(), 1);

        // Dataset to grid, keeping the grid's column.
        f.doklad.moveTo(1);
        QCOMPARE(grid.currentIndex().row(), 1);
        // A move made by the dataset keeps the column the grid had.
        QCOMPARE(grid.currentIndex().column(), 1);
        QCOMPARE(moves.count(), 2);

        // Rows that come and go.
        f.doklad.append();
        QCOMPARE(model.rowCount(), 4);
        QCOMPARE(grid.currentIndex().row(), 3);
        f.doklad.cancel();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(f.doklad.currentRow(), 1);
        QCOMPARE(grid.currentIndex().row(), 1);
        // Deleting row 1 ("B") shifts "C" up into row 1.
        f.doklad.remove();
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(grid.currentIndex().row(), f.doklad.currentRow());
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("C"));
        // Re-reading rebuilds the rows; the grid returns to the dataset's row and keeps column 1.
        f.doklad.refresh();
        QCOMPARE(grid.currentIndex().row(), f.doklad.currentRow());
        QCOMPARE(grid.currentIndex().column(), 1);

        // A pending edit that cannot be saved keeps dataset and grid on its row.
        f.doklad.last();
        f.doklad.edit();
        f.doklad.setValue(QStringLiteral("ID"), 1);
        grid.setCurrentIndex(model.index(0, 1));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].contains(QLatin1String("unique constraint failed"), Qt::CaseInsensitive));
        QCOMPARE(f.doklad.state(), DataSet::State::Edit);
        QCOMPARE(f.doklad.currentRow(), 1);
        QCOMPARE(grid.currentIndex().row(), 1);
    }

    void editingThroughTheModel()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        DataSetModel model(&f.doklad);
        model.setDialogs(&dialogs);
        model.setFieldReadOnly(QStringLiteral("Oprava"));
        const auto cell = [&](int row, const char* field) {
            return model.index(row, model.columnOf(QString::fromLatin1(field)));
        };

        // The dataset is on row 0; setting a cell in row 1 moves it there and starts editing, and
        // the Czech text "2,75" is parsed as 2.75.
        QVERIFY(model.setData(cell(1, "Mnozstvi"), QStringLiteral("2,75")));
        QCOMPARE(f.doklad.currentRow(), 1);
        QCOMPARE(f.doklad.state(), DataSet::State::Edit);
        QCOMPARE(f.doklad.value(QStringLiteral("Mnozstvi")).toDouble(), 2.75);
        QCOMPARE(model.data(cell(1, "Mnozstvi")).toString(), QStringLiteral("2,75"));
        // The edit role gives the same Czech text as the display role, so an editor opens with the
        // shown text.
        QCOMPARE(model.data(cell(1, "Mnozstvi"), Qt::EditRole).toString(), QStringLiteral("2,75"));

        // Setting the check state to Checked writes true into the flag field.
        QVERIFY(model.setData(cell(1, "Jehl"), int(Qt::Checked), Qt::CheckStateRole));
        QCOMPARE(f.doklad.value(QStringLiteral("Jehl")), QVariant(true));

        // A refused value is reported naming the column by its title.
        model.setTitle(QStringLiteral("ID"), QStringLiteral("Číslo"));
        // "12A1" is refused: setData returns false, one message names the column by its title just
        // set, and ID keeps its value of 2.
        QVERIFY(!model.setData(cell(1, "ID"), QStringLiteral("12A1")));
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].startsWith(QStringLiteral("Pole „Číslo“: „12A1“ není celé číslo")));
        QCOMPARE(f.doklad.value(QStringLiteral("ID")).toLongLong(), 2);

        // A read-only field is not editable through flags, and setData is refused, leaving row 1's
        // Oprava at 1.
        QVERIFY(!(model.flags(cell(1, "Oprava")) & Qt::ItemIsEditable));
        QVERIFY(!model.setData(cell(1, "Oprava"), 5));
        QCOMPARE(f.doklad.value(QStringLiteral("Oprava")).toLongLong(), 1);
    }

    void readOnlyGridOpensNoEditor()
    {
        // The same steps run both ways, so each expectation is written in terms of readOnly.
        for (const bool readOnly : {false, true}) {
            Fixture f;
            DataSetModel model(&f.doklad);
            DBGrid grid;
            grid.setModel(&model);
            grid.setReadOnly(readOnly);
            grid.setCurrentIndex(model.index(0, model.columnOf(QStringLiteral("Nazev"))));
            // F2 opens an editor only on an editable grid; a non-null index widget means an editor
            // is open.
            QTest::keyClick(&grid, Qt::Key_F2);
            QCOMPARE(grid.indexWidget(grid.currentIndex()) != nullptr, !readOnly);
            // Leaving the editor unchanged starts no edit.
            grid.setCurrentIndex(model.index(0, model.columnOf(QStringLiteral("Jehl"))));
            QVERIFY(!f.doklad.isEditing());
            // Row 0's Jehl is true: Space clears it on an editable grid and starts an edit, while
            // a read-only grid leaves it true, which is why the expected value equals readOnly.
            QTest::keyClick(&grid, Qt::Key_Space);
            QCOMPARE(f.doklad.value(QStringLiteral("Jehl")), QVariant(readOnly));
            QCOMPARE(f.doklad.isEditing(), !readOnly);
        }
    }

    void navigatorInsert_data()
    {
        // Columns: the starting rows, whether the dataset is open, what beforeAction answers, the
        // expected record count and the expected log of callback calls.
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("log");
        // Insert adds the new row at the end, row 3 of 4 with three rows, and clicked already sees
        // the dataset in Insert.
        QTest::newRow("empty list: first row, then the editor")
            << "" << true << true << 1 << QStringList{"before Insert", "clicked Insert, row 0 of 1 inserting"};
        QTest::newRow("rows: appended at the end")
            << kThreeRows << true << true << 4 << QStringList{"before Insert", "clicked Insert, row 3 of 4 inserting"};
        // When beforeAction answers false, only that call is logged, clicked is not called and the
        // count stays 3.
        QTest::newRow("before-action refuses") << kThreeRows << true << false << 3 << QStringList{"before Insert"};
        // On a closed dataset neither callback runs and the count reads 0.
        QTest::newRow("closed dataset: nothing") << kThreeRows << false << true << 0 << QStringList{};
    }

    void navigatorInsert()
    {
        QFETCH(QString, rows);
        QFETCH(bool, open);
        QFETCH(bool, allow);
        QFETCH(int, records);
        QFETCH(QStringList, log);

        // The rows text goes back to UTF-8 for Fixture, which takes a C string.
        Fixture f(rows.toUtf8().constData());
        if (!open)
            f.doklad.close();
        DBNavigator nav;
        nav.setDataSet(&f.doklad);
        QStringList calls;
        // Logs each call and answers with allow; a false answer is expected to stop the action.
        nav.beforeAction = [&](Button b) {
            calls.append(QStringLiteral("before ") + buttonName(b));
            return allow;
        };
        // Logs the dataset's row, record count and state as they stand when clicked is called.
        nav.clicked = [&](Button b) {
            calls.append(QStringLiteral("clicked %1, row %2 of %3 %4")
                             .arg(buttonName(b))
                             .arg(f.doklad.currentRow())
                             .arg(f.doklad.recordCount())
                             .arg(f.doklad.state() == DataSet::State::Insert ? "inserting" : "not inserting"));
        };
        nav.click(Button::Insert);
        QCOMPARE(calls, log);
        QCOMPARE(f.doklad.recordCount(), records);
    }

    void navigatorWithoutDataSetDoesNothing()
    {
        DBNavigator nav;
        bool called = false;
        // The assignment yields true, so this both records the call and lets the action go ahead
        // had it been reached.
        nav.beforeAction = [&](Button) { return called = true; };
        nav.click(Button::Insert);
        QVERIFY(!called);
        QVERIFY(enabledButtons(nav).isEmpty());
    }

    void navigatorDelete_data()
    {
        // Columns: whether the navigator confirms deletes, the scripted answer, the expected
        // questions, the remaining record count, whether clicked reports Delete and whether the
        // table's guard asks.
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<int>("records");
        QTest::addColumn<bool>("clicked");
        QTest::addColumn<bool>("tableAsks");
        const QStringList asked{QStringLiteral("Vymazat záznam ?")};
        // Confirmation on and answered false: the row is kept and Delete is not reported.
        QTest::newRow("Ne keeps the row") << true << false << asked << 3 << false << false;
        QTest::newRow("Ano deletes it") << true << true << asked << 2 << true << false;
        // Without confirmation no question is asked and the row is deleted.
        QTest::newRow("without confirmation") << false << false << QStringList{} << 2 << true << false;
        // A table whose own guard asks is asked about once, by its guard.
        QTest::newRow("table asks, Ano") << true << true << asked << 2 << true << true;
        QTest::newRow("table asks, Ne") << true << false << asked << 3 << false << true;
    }

    void navigatorDelete()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, answer);
        QFETCH(QStringList, questions);
        QFETCH(int, records);
        QFETCH(bool, clicked);
        QFETCH(bool, tableAsks);

        Fixture f;
        ScriptedDialogs dialogs;
        // Exactly one answer is scripted, so a second question would get false and show up as a
        // second entry in questions.
        dialogs.answers.push_back(answer);
        if (tableAsks) {
            // The guard returns the user's answer; with beforeDeleteAsks set, the test expects the
            // navigator to skip its own question.
            f.doklad.guards.beforeDelete = [&](DataSet&) { return dialogs.question(QStringLiteral("Vymazat záznam ?")); };
            f.doklad.guards.beforeDeleteAsks = true;
        }
        DBNavigator nav;
        nav.setDialogs(&dialogs);
        nav.setDataSet(&f.doklad);
        nav.setConfirmDelete(confirm);
        bool reported = false;
        nav.clicked = [&](Button b) { reported = b == Button::Delete; };
        // Row 1 is the row deleted or kept.
        f.doklad.moveTo(1);
        nav.button(Button::Delete)->click();
        QCOMPARE(dialogs.questions, questions);
        QCOMPARE(f.doklad.recordCount(), records);
        QCOMPARE(reported, clicked);
        // The database count is checked too, so a delete must reach the table and not only the
        // dataset.
        QCOMPARE(int(f.db.scalar(QStringLiteral("select count(*) from Doklad")).toLongLong()), records);
    }

    void navigatorButtonStates()
    {
        using B = Button;
        // setUp runs after setDataSet, so the navigator must follow later changes of the dataset,
        // not only its state when attached.
        struct Case {
            const char* name;
            const char* rows;
            std::function<void(Fixture&)> setUp;
            QList<Button> enabled;
        };
        const QList<Case> cases = {
            {"closed", kThreeRows, [](Fixture& f) { f.doklad.close(); }, {}},
            {"empty", "", [](Fixture&) {}, {B::Insert, B::Refresh}},
            {"first row", kThreeRows, [](Fixture&) {}, {B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Refresh}},
            {"middle row",
             kThreeRows,
             [](Fixture& f) { f.doklad.moveTo(1); },
             {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Refresh}},
            {"last row",
             kThreeRows,
             [](Fixture& f) { f.doklad.last(); },
             {B::First, B::Prior, B::Insert, B::Delete, B::Edit, B::Refresh}},
            {"editing",
             kThreeRows,
             [](Fixture& f) {
                 f.doklad.moveTo(1);
                 f.doklad.edit();
             },
             {B::First, B::Prior, B::Next, B::Last, B::Insert, B::Delete, B::Post, B::Cancel, B::Refresh}},
            {"inserting",
             kThreeRows,
             [](Fixture& f) { f.doklad.append(); },
             {B::First, B::Prior, B::Insert, B::Delete, B::Post, B::Cancel, B::Refresh}},
            {"posted again",
             kThreeRows,
             [](Fixture& f) {
                 // Editing and posting on the first row returns to browsing, so the buttons match
                 // the "first row" case.
                 f.doklad.edit();
                 f.doklad.post();
             },
             {B::Next, B::Last, B::Insert, B::Delete, B::Edit, B::Refresh}},
        };
        for (const Case& c : cases) {
            Fixture f(c.rows);
            DBNavigator nav;
            nav.setDataSet(&f.doklad);
            c.setUp(f);
            QVERIFY2(enabledButtons(nav) == c.enabled, c.name);
        }

        // A query cannot be changed: only moving and re-reading.
        Fixture f;
        // A query over Druh on its first row allows only Next, Last and Refresh.
        QueryDataSet query(f.db, QStringLiteral("select * from Druh"));
        query.open();
        DBNavigator nav;
        nav.setDataSet(&query);
        QCOMPARE(enabledButtons(nav), (QList<Button>{B::Next, B::Last, B::Refresh}));
    }

    void postErrorKeepsTheRowInEditing()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        DBNavigator nav;
        nav.setDialogs(&dialogs);
        nav.setDataSet(&f.doklad);
        bool reported = false;
        // Accumulated with OR, since the Edit click above also calls clicked.
        nav.clicked = [&](Button b) { reported = reported || b == Button::Post; };
        f.doklad.moveTo(1);
        nav.click(Button::Edit);
        // Row 1 gets ID 1, duplicating the first row, so the post hits the unique constraint.
        f.doklad.setValue(QStringLiteral("ID"), 1);
        nav.button(Button::Post)->click();

        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].contains(QLatin1String("unique constraint failed"), Qt::CaseInsensitive));
        QCOMPARE(f.doklad.state(), DataSet::State::Edit);
        // The typed value is kept and Post stays enabled, so the user can mend and post again;
        // clicked is not called for the failed Post.
        QCOMPARE(f.doklad.value(QStringLiteral("ID")).toLongLong(), 1);
        QVERIFY(nav.button(Button::Post)->isEnabled());
        QVERIFY(!reported);
    }

    void gridLayout()
    {
        Fixture f;
        DataSetModel model(&f.doklad);
        model.setFieldNames({"ID", "Nazev", "Mnozstvi", "Datum", "Oprava"});
        model.setHidden(QStringLiteral("Datum"));
        DBGrid grid;
        grid.setModel(&model);
        // Widths are set for every field, the hidden Datum included.
        const QList<QPair<QString, int>> widths = {{"ID", 30}, {"Nazev", 80}, {"Mnozstvi", 60}, {"Datum", 50},
                                                   {"Oprava", 40}};
        for (const auto& [field, width] : widths)
            grid.setFieldWidth(field, width);

        // Logical column 4 is moved to visual position 0.
        grid.horizontalHeader()->moveSection(4, 0); // the user drags "Oprava" first
        // Pairs of field name and width in display order; hidden Datum is left out.
        const DBGrid::Columns moved = {{"Oprava", 40}, {"ID", 30}, {"Nazev", 80}, {"Mnozstvi", 60}};
        QCOMPARE(grid.visibleColumnsInDisplayOrder(), moved);

        // What one grid writes, another restores; re-reading keeps it.
        DataSetModel model2(&f.doklad);
        model2.setFieldNames({"ID", "Nazev", "Mnozstvi", "Datum", "Oprava"});
        model2.setHidden(QStringLiteral("Datum"));
        DBGrid restored;
        restored.setModel(&model2);
        // A second grid over its own model takes the saved layout.
        restored.applyLayout(moved);
        QCOMPARE(restored.visibleColumnsInDisplayOrder(), moved);
        // Re-reading, closing and reopening rebuild the model; the order and widths must survive
        // each.
        f.doklad.refresh();
        f.doklad.close();
        f.doklad.open();
        QCOMPARE(restored.visibleColumnsInDisplayOrder(), moved);

        // Unknown names are skipped; columns not listed follow the listed ones.
        restored.applyLayout({{"Mnozstvi", 70}, {"Zruseny", 50}, {"Nazev", 90}});
        const DBGrid::Columns expected = {{"Mnozstvi", 70}, {"Nazev", 90}, {"Oprava", 40}, {"ID", 30}};
        QCOMPARE(restored.visibleColumnsInDisplayOrder(), expected);
    }

    void hiddenColumnsOfAllFieldsSurviveReopening()
    {
        Fixture f;
        DataSetModel model(&f.doklad);
        model.setHidden(QStringLiteral("Popis"));
        DBGrid grid;
        grid.setModel(&model);
        f.doklad.close();
        // A closed dataset gives the model no columns; the hidden setting is kept by name for the
        // reopen.
        QCOMPARE(model.columnCount(), 0);
        f.doklad.open();
        QVERIFY(grid.isColumnHidden(model.columnOf(QStringLiteral("Popis"))));
        QVERIFY(!grid.isColumnHidden(model.columnOf(QStringLiteral("Nazev"))));
        QCOMPARE(grid.currentIndex().row(), 0);
    }

    void captionsFollowTheirColumns()
    {
        Fixture f;
        DataSetModel model(&f.doklad);
        model.setFieldNames({"ID", "Nazev", "Mnozstvi"});
        QWidget window;
        // Grid and captions are reparented to the window by the layout, which then owns and
        // deletes them.
        auto* grid = new DBGrid;
        grid->setModel(&model);
        // Built from the grid; setCaptions gives one VerticalLabel per field name.
        auto* captions = new ColumnCaptions(grid);
        captions->setCaptions({{"ID", "Číslo"}, {"Nazev", "Název"}, {"Mnozstvi", "Množství m3"}});
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(captions);
        layout->addWidget(grid);
        window.resize(500, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QHeaderView* header = grid->horizontalHeader();
        // True when the label is shown, its horizontal centre is within one pixel of the column's
        // centre in the viewport, and its bottom edge is the captions' bottom row; the centre is
        // mapped through global coordinates because label and viewport have different parents.
        const auto centred = [&](const char* field) {
            const int column = grid->columnOf(QString::fromLatin1(field));
            VerticalLabel* label = captions->label(QString::fromLatin1(field));
            const int labelCentre =
                grid->viewport()->mapFromGlobal(label->mapToGlobal(QPoint(label->width() / 2, 0))).x();
            // sectionViewportPosition takes moved sections and scrolling into account.
            const int columnCentre = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            return label->isVisibleTo(captions) && qAbs(labelCentre - columnCentre) <= 1
                && label->geometry().bottom() == captions->height() - 1;
        };
        QVERIFY(centred("ID") && centred("Nazev") && centred("Mnozstvi"));

        // Mnozstvi is moved first; its label must move left of ID's.
        header->moveSection(2, 0);
        QVERIFY(centred("ID") && centred("Nazev") && centred("Mnozstvi"));
        QVERIFY(captions->label("Mnozstvi")->x() < captions->label("ID")->x());

        // Widening ID shifts Nazev to the right; both labels stay centred.
        grid->setFieldWidth("ID", 150);
        QVERIFY(centred("ID") && centred("Nazev"));

        // Hiding a column hides its label, and showing it again brings the label back centred.
        model.setHidden("Nazev");
        QVERIFY(!captions->label("Nazev")->isVisibleTo(captions));
        model.setHidden("Nazev", false);
        QVERIFY(centred("Nazev"));

        // Scrolled out of view: hidden while its column is.
        for (const char* field : {"ID", "Nazev", "Mnozstvi"})
            grid->setFieldWidth(field, 400);
        QTRY_VERIFY(grid->horizontalScrollBar()->maximum() > 0);
        // Scrolled fully right, Mnozstvi, now the leftmost column, is out of view and its label
        // hidden, while Nazev, the last, is still centred.
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        QVERIFY(!captions->label("Mnozstvi")->isVisibleTo(captions));
        QVERIFY(centred("Nazev"));
    }

    // A mistyped number is never cut and written: the box keeps the text,
    // is marked, keeps the focus and is named by its label.
    void refusedTextStaysInItsBox()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        QWidget window;
        auto* layout = new QGridLayout(&window);
        // Makes a bound edit with a buddy label in the next grid row; the message below names
        // "&Množství m3:" as "Množství m3", without the ampersand or the colon.
        const auto box = [&](const char* field, const char* caption) {
            auto* edit = new DBEdit;
            edit->setDialogs(&dialogs);
            edit->setField(&f.doklad, QLatin1String(field));
            auto* label = new QLabel(QString::fromUtf8(caption));
            label->setBuddy(edit);
            // rowCount grows as the label is added, so the edit goes into rowCount - 1, the
            // label's row.
            layout->addWidget(label, layout->rowCount(), 0);
            layout->addWidget(edit, layout->rowCount() - 1, 1);
            return edit;
        };
        DBEdit* amount = box("Mnozstvi", "&Množství m3:");
        DBEdit* code = box("Druh", "PSČ");
        DBEdit* name = box("Nazev", "Název");
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The plain Base colour is kept to tell whether a box is marked.
        const QColor plain = amount->palette().color(QPalette::Base);

        amount->setFocus();
        amount->selectAll();
        // The first key starts an edit; the text as a whole is no number, so 1.5 is kept and the
        // box is marked.
        QTest::keyClicks(amount, QStringLiteral("12,3o"));
        QCOMPARE(f.doklad.state(), DataSet::State::Edit);
        QCOMPARE(f.doklad.value(QStringLiteral("Mnozstvi")).toDouble(), 1.5);
        QVERIFY(amount->palette().color(QPalette::Base) != plain);

        // Another box's write redraws the row; the typed text stays.
        f.doklad.setValue(QStringLiteral("Nazev"), QStringLiteral("Z"));
        QCOMPARE(amount->text(), QStringLiteral("12,3o"));
        QCOMPARE(name->text(), QStringLiteral("Z"));

        // Leaving the box reports it by its caption and comes back to it.
        QTest::keyClick(amount, Qt::Key_Tab);
        QCOMPARE(dialogs.messages,
                 QStringList{QStringLiteral("Pole „Množství m3“: „12,3o“ není číslo. Opravte hodnotu, nic se neuložilo.")});
        QTRY_COMPARE(QApplication::focusWidget(), amount);
        QCOMPARE(amount->text(), QStringLiteral("12,3o"));
        // settle reports again and fails; the pending Nazev value of the same row is not lost.
        QVERIFY(!amount->settle());
        QCOMPARE(dialogs.messages.size(), 2);
        QCOMPARE(f.doklad.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Z"));

        // Mended, it is written and no longer marked.
        QTest::keyClick(amount, Qt::Key_Backspace);
        QCOMPARE(f.doklad.value(QStringLiteral("Mnozstvi")).toDouble(), 12.3);
        QCOMPARE(amount->palette().color(QPalette::Base), plain);
        QVERIFY(amount->settle());

        // A code cut after its digits is refused too; a postal code takes
        // its groups.
        code->setFocus();
        code->selectAll();
        // Leading digits are not taken from "12A1"; Druh stays 1.
        QTest::keyClicks(code, QStringLiteral("12A1"));
        QCOMPARE(f.doklad.value(QStringLiteral("Druh")).toLongLong(), 1);
        QVERIFY(!code->settle());
        QVERIFY(dialogs.messages.last().startsWith(QStringLiteral("Pole „PSČ“: „12A1“ není celé číslo")));
        code->selectAll();
        // Digit groups separated by a space are accepted: "756 57" is written as 75657.
        QTest::keyClicks(code, QStringLiteral("756 57"));
        QCOMPARE(f.doklad.value(QStringLiteral("Druh")).toLongLong(), 75657);
        QVERIFY(code->settle());
        // Posting stores all three changes in row ID 1; the database shows the number with a
        // decimal point.
        QVERIFY(f.doklad.post());
        QCOMPARE(f.db.scalar(QStringLiteral("select Mnozstvi || '/' || Druh || '/' || Nazev from Doklad where ID=1"))
                     .toString(),
                 QStringLiteral("12.3/75657/Z"));
    }

    // A grid cell refuses the same texts: its editor stays open with the
    // text, and the message names the caption above the column.
    void refusedTextStaysInItsCell()
    {
        Fixture f;
        ScriptedDialogs dialogs;
        DataSetModel model(&f.doklad);
        model.setFieldNames({"ID", "Nazev", "Mnozstvi"});
        QWidget window;
        auto* grid = new DBGrid;
        grid->setDialogs(&dialogs);
        grid->setModel(&model);
        auto* captions = new ColumnCaptions(grid);
        // Only Mnozstvi gets a caption, and that caption is what the message names.
        captions->setCaptions({{"Mnozstvi", "Množství m3"}});
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(captions);
        layout->addWidget(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const QModelIndex cell = model.index(0, 2);
        grid->setCurrentIndex(cell);
        // Calls QAbstractItemView's edit(index) to open the editor on the cell directly.
        static_cast<QAbstractItemView*>(grid)->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(cell));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("12,3o"));
        // The delegate commits Enter once the editor has had the key.
        QTest::keyClick(editor, Qt::Key_Return);
        // Return on refused text gives one message, while editor, text, focus and current cell
        // stay and the value stays 1.5.
        QTRY_COMPARE(dialogs.messages,
                     QStringList{QStringLiteral("Pole „Množství m3“: „12,3o“ není číslo. Opravte hodnotu, nic se neuložilo.")});
        QCOMPARE(grid->indexWidget(cell), editor);
        QCOMPARE(editor->text(), QStringLiteral("12,3o"));
        QTRY_COMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(grid->currentIndex(), cell);
        QCOMPARE(f.doklad.value(QStringLiteral("Mnozstvi")).toDouble(), 1.5);

        // Removing the "o" makes "12,3" valid; Return commits it, the editor closes and no new
        // message appears.
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!grid->indexWidget(cell));
        QCOMPARE(dialogs.messages.size(), 1);
        QCOMPARE(f.doklad.value(QStringLiteral("Mnozstvi")).toDouble(), 12.3);
    }

    void boundControls()
    {
        Fixture f;
        ScriptedDialogs dialogs;

        DBEdit name;
        name.setField(&f.doklad, QStringLiteral("Nazev"));
        QCOMPARE(name.text(), QStringLiteral("A"));
        // The limit comes from Nazev's declared length of 10.
        QCOMPARE(name.maxLength(), 10);
        f.doklad.next();
        QCOMPARE(name.text(), QStringLiteral("B"));
        // The key lands after the shown "B", giving "Bx", and starts an edit; cancel restores "B".
        QTest::keyClicks(&name, QStringLiteral("x"));
        QCOMPARE(f.doklad.state(), DataSet::State::Edit);
        QCOMPARE(f.doklad.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Bx"));
        f.doklad.cancel();
        QCOMPARE(name.text(), QStringLiteral("B"));

        // Typing is not interrupted; leaving a text that is no number reports
        // it, and the number it starts with is not written.
        DBEdit amount;
        amount.setDialogs(&dialogs);
        amount.setField(&f.doklad, QStringLiteral("Mnozstvi"));
        f.doklad.first();
        QCOMPARE(amount.text(), QStringLiteral("1,5"));
        // "2a" follows the shown "1,5"; nothing is checked or written while typing.
        QTest::keyClicks(&amount, QStringLiteral("2a"));
        QCOMPARE(f.doklad.value(QStringLiteral("Mnozstvi")).toDouble(), 1.5);
        QVERIFY(dialogs.messages.isEmpty());
        // Return checks "1,52a", reports it and keeps the text; cancel restores the shown value.
        QTest::keyClick(&amount, Qt::Key_Return);
        QCOMPARE(dialogs.messages.size(), 1);
        QVERIFY(dialogs.messages[0].contains(QStringLiteral("„1,52a“ není číslo")));
        QCOMPARE(amount.text(), QStringLiteral("1,52a"));
        f.doklad.cancel();
        QCOMPARE(amount.text(), QStringLiteral("1,5"));

        // Read-only: typed keys are ignored and the dataset stays in Browse.
        amount.setFieldReadOnly(true);
        QVERIFY(amount.isReadOnly());
        QTest::keyClicks(&amount, QStringLiteral("9"));
        QCOMPARE(f.doklad.state(), DataSet::State::Browse);

        DBCheckBox conifer;
        conifer.setField(&f.doklad, QStringLiteral("Jehl"));
        QVERIFY(conifer.isChecked());
        // Row 0's Jehl is true; a click clears it and starts an edit, which cancel reverts.
        conifer.click();
        QVERIFY(!conifer.isChecked());
        QCOMPARE(f.doklad.value(QStringLiteral("Jehl")), QVariant(false));
        f.doklad.cancel();
        QVERIFY(conifer.isChecked());
        conifer.setFieldReadOnly(true);
        conifer.click();
        QVERIFY(conifer.isChecked());
        QCOMPARE(f.doklad.state(), DataSet::State::Browse);

        // Three entries from Druh, ordered by Kod.
        QueryDataSet kinds(f.db, QStringLiteral("select Kod, Popis from Druh order by Kod"));
        kinds.open();
        DBLookupCombo kind;
        kind.setListSource(&kinds, QStringLiteral("Kod"), QStringLiteral("Popis"));
        // Shows the Popis for the code held in Druh: row 0 holds 1, shown as "Smrk".
        kind.setField(&f.doklad, QStringLiteral("Druh"));
        QCOMPARE(kind.count(), 3);
        QCOMPARE(kind.currentText(), QStringLiteral("Smrk"));
        f.doklad.next();
        QCOMPARE(kind.currentText(), QStringLiteral("Buk"));
        // Down selects the next entry, writing its code 3 into Druh.
        QTest::keyClick(&kind, Qt::Key_Down);
        QCOMPARE(kind.currentText(), QStringLiteral("Dub"));
        QCOMPARE(f.doklad.value(QStringLiteral("Druh")).toLongLong(), 3);
        f.doklad.cancel();
        QCOMPARE(kind.currentText(), QStringLiteral("Buk"));
        // Read-only: Down leaves the selection and the dataset unchanged.
        kind.setFieldReadOnly(true);
        QTest::keyClick(&kind, Qt::Key_Down);
        QCOMPARE(kind.currentText(), QStringLiteral("Buk"));
        QCOMPARE(f.doklad.state(), DataSet::State::Browse);
    }
};

// Creates the application object and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
