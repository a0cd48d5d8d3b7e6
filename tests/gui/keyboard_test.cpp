/*
 * Tests the keyboard behaviour of the application's screens: Enter moving on like Tab, Esc running
 * Zpět, Insert and Delete on grids driving the navigator, Tab order against reading order, and
 * Qt's Czech translations. Each test builds its own App over a freshly started set of screens
 * seeded with two plants and one centre, so data-driven rows never see each other's changes. A row
 * editor opens modally, so its keystrokes are scripted with whenModal before the click that opens
 * it, and they run while the editor is up. Form is a small dialog of its own that tests Enter and
 * Esc apart from any real screen. Tab order is checked by walking the focus chain and comparing
 * every pair of stops with an order derived from widget geometry.
 */
#include "app/application.h"
#include "app/tfglobal.h"
#include "documents/tfdodacilist.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditelprejimka.h"
#include "documents/tfeditvykon.h"
#include "documents/tfvyrobnilist.h"
#include "gui_support.h"
#include "master/tfeditextlokalita.h"
#include "master/tfeditlokalita.h"
#include "master/tfeditodberatel.h"
#include "master/tfeditpodnik.h"
#include "master/tfeditstredisko.h"
#include "master/tfeditusek.h"
#include "master/tfeditzavod.h"
#include "master/tfpodnik.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/screen.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace kmenak;
using kmenak::test::whenModal;
using Button = DBNavigator::Button;

namespace {

// Plants 1 and 5; plant 1 has a forest district.
const char* const kFixture = R"(
insert into Zavod values (1,1,'Závod Rožnov',NULL), (1,5,'Závod Zlín',NULL);
insert into Stredisko values (1,1,2,NULL,'Polesí Jablůnka',NULL);
)";

// A started application seeded for the keyboard tests; the tests then expect FDTZavod to hold
// plants 1 and 5 and only plant 1 to own a centre.
struct App : test::StartedScreens {
    App()
    {
        // The fixture goes in as plain SQL, past the datasets, and FDTPodnik is refreshed
        // afterwards so that the datasets read the inserted rows.
        db().exec(QString::fromUtf8(kFixture));
        global().FDTPodnik.refresh();
    }
    template <class T>
    T& screen() const
    {
        return screens->screen<T>();
    }
    // Makes the plant the dataset's current record; a missing fixture row stops the whole test
    // binary with qFatal, not only the current test.
    static void go(DataSet& plants, int zavod)
    {
        if (!plants.locate(QStringLiteral("ID_Zavod"), {zavod}))
            qFatal("no plant %d", zavod);
    }
    // The argument is pasted after "from", so it may carry a where clause, e.g. "Zavod where Nazev
    // like '%X'".
    qlonglong rows(const QString& from) const
    {
        return db().scalar(QStringLiteral("select count(*) from ") + from).toLongLong();
    }
};

// A small screen: two boxes around a button, a text of several lines, a
// last box, OK as the default button and Zpět.
class Form : public QDialog, private ScreenBase {
public:
    // The widgets are created and laid out top to bottom in one order, so their focus chain and
    // their reading order agree. A plain QDialog presses its default button on Enter and rejects
    // on Esc without clicking any button, so the behaviour the tests expect here has to come from
    // the ScreenBase part.
    explicit Form(TFGlobal& global) : QDialog(nullptr), ScreenBase(global)
    {
        first = new QLineEdit(this);
        combo = new QComboBox(this);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        search = new QPushButton(QStringLiteral("Vyhledat"), this);
        second = new QLineEdit(this);
        note = new QPlainTextEdit(this);
        last = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        // With OK as the default button, Enter in the last box accepts the dialog.
        ok->setDefault(true);
        zpet = new QPushButton(QStringLiteral("Zpět"), this);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(zpet, &QPushButton::clicked, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{first, combo, search, second, note, last, ok, zpet})
            layout->addWidget(w);
    }
    QLineEdit* first;
    QComboBox* combo;
    QPushButton* search;
    QLineEdit* second;
    QPlainTextEdit* note;
    QLineEdit* last;
    QPushButton* ok;
    QPushButton* zpet;
};

// Focus checks need a window that is really active; the result is false when the window does not
// become active in time, and the callers verify it.
bool activate(QWidget* window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// --- Tab order -------------------------------------------------------------

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// The line edit inside a spin box or combo box is that box.
bool isInner(const QWidget* w)
{
    // The box and its inner line edit are one stop for the user, so the inner edit is dropped and
    // nothing is counted twice.
    const QWidget* p = w->parentWidget();
    return qobject_cast<const QLineEdit*>(w) && p
           && (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p));
}

// A disabled widget takes no focus, so a hidden or disabled control is neither expected in the
// walk nor asked to be reachable.
bool shown(const QWidget* w, const QWidget* window) { return w->isVisibleTo(window) && w->isEnabled(); }

// A grid's corner button and headers are the grid's own.
bool insideView(const QWidget* w)
{
    // The climb stops at the window, so a dialog's own widgets are not taken for parts of a view
    // in its parent window.
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    return false;
}

// What Tab reaches, starting at the top of the window.
QList<QWidget*> tabWalk(QWidget* window)
{
    // Follows nextInFocusChain once round the ring, back to the window itself, which is the order
    // Tab visits.
    QList<QWidget*> walk;
    // Widgets of other windows are skipped, and so is any widget whose focus proxy lies outside
    // it, since Tab lands on the proxy; a spin box whose proxy is its own inner edit stays in the
    // walk.
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain())
        if (w->window() == window && takesTab(w) && shown(w, window) && !isInner(w)
            && (!w->focusProxy() || w->isAncestorOf(w->focusProxy())))
            walk.append(w);
    return walk;
}

// The controls a user works with; each must be reached by Tab.
QList<QWidget*> controls(QWidget* window)
{
    // findChildren searches the whole tree, so the same filters as tabWalk are needed, plus
    // insideView so that a grid's headers and scroll bars are not taken for controls.
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !shown(w, window) || isInner(w) || insideView(w))
            continue;
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QAbstractButton*>(w) || qobject_cast<QAbstractItemView*>(w)
            || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QAbstractSlider*>(w))
            found.append(w);
    }
    return found;
}

// The child of ancestor that holds w (w itself when it is one).
QWidget* blockOf(QWidget* w, const QWidget* ancestor)
{
    // The ancestor must lie above w in its parent chain; readsBefore passes the common parent,
    // which does.
    while (w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}

// Reading order of two controls, decided by the blocks that hold them under
// their nearest common parent: blocks side by side (their heights overlap)
// read left to right, otherwise top to bottom. So a panel beside another is
// read whole before it.
bool readsBefore(QWidget* a, QWidget* b)
{
    // Climbs from a's parent until it reaches the nearest widget that also holds b.
    const QWidget* common = a->parentWidget();
    while (!common->isAncestorOf(b))
        common = common->parentWidget();
    const QRect ra = blockOf(a, common)->geometry();
    const QRect rb = blockOf(b, common)->geometry();
    // Heights overlap when each block starts above the other's bottom. E.g. a block at y 10 with
    // height 20 (bottom 29) and one at y 25: 10 < bottom of b and 25 < 29, so they sit side by
    // side and the smaller left edge reads first.
    if (ra.top() < rb.bottom() && rb.top() < ra.bottom())
        return ra.left() < rb.left();
    // Otherwise the higher block reads first, and every control inside a tall left panel counts as
    // that panel against a box beside it.
    return ra.top() < rb.top();
}

QString describe(const QWidget* w)
{
    QString text;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text();
    else if (const auto* l = qobject_cast<const QLineEdit*>(w))
        text = l->text();
    // The position is given in window coordinates so that a failing control can be found on the
    // screen.
    return QStringLiteral("%1 %2 '%3' at %4,%5")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text)
        .arg(w->mapTo(w->window(), QPoint()).x())
        .arg(w->mapTo(w->window(), QPoint()).y());
}

// The first pair that Tab reaches against the reading order, or an
// unreachable control; empty when the order is right.
QString tabOrderFault(QWidget* window)
{
    // Every pair is compared, not only neighbours, so one control placed far out of order is still
    // caught, and the first inversion found is the one reported.
    const QList<QWidget*> walk = tabWalk(window);
    for (int i = 0; i < walk.size(); ++i)
        for (int j = i + 1; j < walk.size(); ++j)
            if (readsBefore(walk[j], walk[i]))
                return QStringLiteral("Tab reaches %1 before %2").arg(describe(walk[i]), describe(walk[j]));
    // Reachability is checked only after the order is found right; a control that is shown but
    // skipped by Tab fails here.
    for (QWidget* c : controls(window))
        if (!walk.contains(c))
            return QStringLiteral("Tab never reaches %1").arg(describe(c));
    return {};
}

QWidget* formNamed(const App& app, const QString& name)
{
    // The class name carries its namespace, e.g. "kmenak::TFEditZavod", and only the part after
    // the last "::" is matched against the row name; the result is null when no started form has
    // that name.
    for (QWidget* form : app.screens->forms())
        if (QString::fromLatin1(form->metaObject()->className()).section(QLatin1String("::"), -1) == name)
            return form;
    return nullptr;
}

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    // Enter moves on as Tab does, past buttons; where Enter means something
    // (a text of several lines, the last box before the default button) it
    // keeps that meaning.
    void enterMovesToNextBox_data()
    {
        // "from" and "to" name boxes of Form; "to" stays empty on the row where Enter accepts the
        // dialog.
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("box to list") << "first" << "combo" << false;
        QTest::newRow("list to box") << "combo" << "second" << false;
        QTest::newRow("past the button") << "second" << "note" << false;
        // QPlainTextEdit takes Return as a line break, so the focus stays and the text becomes one
        // newline, which is checked below.
        QTest::newRow("text keeps its lines") << "note" << "note" << false;
        QTest::newRow("last box: OK") << "last" << "" << true;
    }
    void enterMovesToNextBox()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, accepted);
        App app;
        Form form(app.global());
        QVERIFY(activate(&form));
        const QHash<QString, QWidget*> boxes = {{"first", form.first},   {"combo", form.combo},
                                                {"second", form.second}, {"note", form.note},
                                                {"last", form.last}};
        // setFocus takes effect only because activate made the window active.
        boxes[from]->setFocus();
        QCOMPARE(QApplication::focusWidget(), boxes[from]);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // An accepted dialog must both report Accepted and have closed.
        QCOMPARE(form.result() == QDialog::Accepted && !form.isVisible(), accepted);
        if (!accepted)
            QCOMPARE(QApplication::focusWidget(), boxes[to]);
        if (from == QLatin1String("note"))
            QCOMPARE(form.note->toPlainText(), QStringLiteral("\n"));
    }

    // In a row editor Enter goes down the form; from the last box it saves
    // the row as OK does.
    void enterInRowEditor()
    {
        // afterName is captured inside the modal callback, because after the editor closes the
        // focus is no longer in it.
        App app;
        QWidget* afterName = nullptr;
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<TFEditPodnik*>(modal);
            // whenModal may report other windows; only the enterprise editor is scripted.
            if (!e)
                return;
            e->DBENazev()->setFocus();
            // keyClicks appends without clearing, which is why only the end of the saved name is
            // compared below.
            QTest::keyClicks(e->DBENazev(), QStringLiteral("Lesy"));
            QTest::keyClick(e->DBENazev(), Qt::Key_Return);
            afterName = QApplication::focusWidget();
            e->DBEIDPodnik()->setFocus();
            // The keypad Enter, which carries KeypadModifier, is tested beside Return.
            QTest::keyClick(e->DBEIDPodnik(), Qt::Key_Enter, Qt::KeypadModifier);
        });
        app.screen<TFPodnik>().BBPodnik()->click();
        TFEditPodnik& editor = app.screen<TFEditPodnik>();
        QCOMPARE(afterName, editor.DBECislo());
        QVERIFY(!editor.isVisible());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QVERIFY(app.db().scalar(QStringLiteral("select Nazev from Podnik")).toString().endsWith(QLatin1String("Lesy")));
    }

    // Enter in a grid's cell keeps the value and moves to the next column.
    void enterInGridCell()
    {
        App app;
        TFPodnik& podnik = app.screen<TFPodnik>();
        QVERIFY(activate(&podnik));
        DBGrid* grid = podnik.DBGStredisko();
        const QModelIndex name = grid->dataSetModel()->index(0, grid->columnOf(QStringLiteral("Nazev")));
        grid->setFocus();
        grid->setCurrentIndex(name);
        // Called through the base class so that QAbstractItemView's public edit(index) is used
        // whatever DBGrid declares under that name.
        static_cast<QAbstractItemView*>(grid)->edit(name);
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("Bystricka"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets events queued by the cell commit run before the dataset is read.
        QCoreApplication::processEvents();
        QCOMPARE(app.global().FDTStredisko.value(QStringLiteral("Nazev")).toString(), QStringLiteral("Bystricka"));
        QCOMPARE(grid->currentIndex().row(), 0);
        // Popis is the column after Nazev in this grid, so the cursor moved one column right and
        // stayed on the row.
        QCOMPARE(grid->dataSetModel()->fieldName(grid->currentIndex().column()), QStringLiteral("Popis"));
        QVERIFY(podnik.isVisible());
    }

    // Esc is the screen's Zpět, with Zpět's own checks; a cell being edited
    // takes it back first, and the screen stays.
    void escapeRunsZpet()
    {
        App app;
        Form form(app.global());
        QVERIFY(activate(&form));
        // The spy counts clicks on Zpět: a dialog's built-in Esc would reject without clicking it,
        // and the count would stay 0.
        QSignalSpy formZpet(form.zpet, &QPushButton::clicked);
        form.second->setFocus();
        QTest::keyClick(form.second, Qt::Key_Escape);
        QCOMPARE(formZpet.count(), 1);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));

        TFPodnik& podnik = app.screen<TFPodnik>();
        QVERIFY(activate(&podnik));
        QSignalSpy podnikZpet(podnik.BBZpet(), &QPushButton::clicked);
        DBGrid* grid = podnik.DBGStredisko();
        const QModelIndex name = grid->dataSetModel()->index(0, grid->columnOf(QStringLiteral("Nazev")));
        grid->setFocus();
        grid->setCurrentIndex(name);
        static_cast<QAbstractItemView*>(grid)->edit(name);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        // The first Esc only closes the cell editor; Zpět must not run and no editor widget may
        // remain on the cell.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(podnikZpet.count(), 0);
        QVERIFY(podnik.isVisible());
        QVERIFY(!grid->indexWidget(name));

        // A second Esc, now on the grid itself, is the screen's Zpět and closes it.
        QTest::keyClick(grid, Qt::Key_Escape);
        QCOMPARE(podnikZpet.count(), 1);
        QVERIFY(!podnik.isVisible());
    }

    // A row editor left with Esc saves nothing.
    void escapeLeavesRowEditor()
    {
        App app;
        // Plant 1 is made current before its editor is opened with BBZavod.
        App::go(app.global().FDTZavod, 1);
        int zpetClicks = 0;
        whenModal([&](QWidget* modal) {
            auto* e = qobject_cast<TFEditZavod*>(modal);
            if (!e)
                return;
            // Counting Zpět clicks shows that Esc went through the button, with its own checks,
            // and not around it.
            connect(e->BBZpet(), &QPushButton::clicked, [&] { ++zpetClicks; });
            e->DBENazev()->setFocus();
            QTest::keyClicks(e->DBENazev(), QStringLiteral("X"));
            QTest::keyClick(e->DBENazev(), Qt::Key_Escape);
        });
        app.screen<TFPodnik>().BBZavod()->click();
        QCOMPARE(zpetClicks, 1);
        QVERIFY(!app.global().FDTZavod.isEditing());
        // The typed "X" must not reach the table.
        QCOMPARE(app.rows(QStringLiteral("Zavod where Nazev like '%X'")), 0);
    }

    // Insert and Delete on a grid press its navigator's buttons, as
    // enabled and shown, asking what the buttons ask; a cell being edited
    // keeps both keys.
    void gridInsertDelete_data()
    {
        // "questions" is how many confirmations were asked, "plantsLeft" what remains of the two
        // seeded plants, "editorShown" whether the plant editor opened.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<int>("plantsLeft");
        QTest::addColumn<bool>("editorShown");
        QTest::newRow("Delete, yes") << int(Qt::Key_Delete) << "" << true << 1 << 1 << false;
        QTest::newRow("Delete, no") << int(Qt::Key_Delete) << "" << false << 1 << 2 << false;
        QTest::newRow("Insert opens the editor") << int(Qt::Key_Insert) << "" << true << 0 << 2 << true;
        QTest::newRow("navigator disabled") << int(Qt::Key_Delete) << "disabled" << true << 0 << 2 << false;
        QTest::newRow("Delete button hidden") << int(Qt::Key_Delete) << "hidden" << true << 0 << 2 << false;
        QTest::newRow("Insert in a cell editor") << int(Qt::Key_Insert) << "editing" << true << 0 << 2 << false;
    }
    void gridInsertDelete()
    {
        QFETCH(int, key);
        QFETCH(QString, setup);
        QFETCH(bool, answer);
        QFETCH(int, questions);
        QFETCH(int, plantsLeft);
        QFETCH(bool, editorShown);
        App app;
        TFPodnik& podnik = app.screen<TFPodnik>();
        QVERIFY(activate(&podnik));
        // Plant 5 owns no centre, so deleting it leaves the centres' count at 1, as checked at the
        // end.
        App::go(app.global().FDTZavod, 5);
        DBGrid* grid = podnik.DBGZavod();
        QWidget* target = grid;
        if (setup == QLatin1String("disabled"))
            podnik.DBNZavod()->setEnabled(false);
        if (setup == QLatin1String("hidden"))
            podnik.DBNZavod()->setButtonVisible(Button::Delete, false);
        if (setup == QLatin1String("editing")) {
            // The plants' grid is read-only; the centres' is typed in.
            App::go(app.global().FDTZavod, 1);
            grid = podnik.DBGStredisko();
            const QModelIndex name = grid->dataSetModel()->index(0, grid->columnOf(QStringLiteral("Nazev")));
            grid->setFocus();
            grid->setCurrentIndex(name);
            static_cast<QAbstractItemView*>(grid)->edit(name);
            target = QApplication::focusWidget();
            QVERIFY(qobject_cast<QLineEdit*>(target));
        }
        // The queued answer is only read when a confirmation is asked.
        app.dialogs.answers = {answer};
        QString shownEditor;
        // Records the class of any modal window that opens, so an editor that should not open
        // shows up in the check below.
        whenModal([&](QWidget* modal) { shownEditor = QString::fromLatin1(modal->metaObject()->className()); });
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(app.dialogs.questions.size(), questions);
        QCOMPARE(app.rows(QStringLiteral("Zavod")), qlonglong(plantsLeft));
        if (editorShown) {
            // The editor may come up only after pending events run, so the comparison is retried.
            QTRY_COMPARE(shownEditor, QStringLiteral("kmenak::TFEditZavod"));
        } else {
            // Gives an editor opened by mistake time to appear before checking that none did.
            QTest::qWait(50);
            QCOMPARE(shownEditor, QString());
        }
        QCOMPARE(app.rows(QStringLiteral("Stredisko")), 1);
        // The cell editor still in place shows that Insert went to the editor and not to the grid.
        if (setup == QLatin1String("editing"))
            QCOMPARE(grid->indexWidget(grid->currentIndex()), target);
    }

    // Tab reaches every control of the editors and document screens in the
    // order they are read: top to bottom, left to right, a panel beside
    // another read whole first.
    void tabOrder_data()
    {
        QTest::addColumn<QString>("screen");
        // Row names are bare class names, as formNamed matches them.
        for (const char* name : {"TFEditPodnik", "TFEditZavod", "TFEditStredisko", "TFEditUsek", "TFEditOdberatel",
                                 "TFEditLokalita", "TFEditExtLokalita", "TFEditVykon", "TFEditDodavka",
                                 "TFEditElPrejimka", "TFVyrobniList", "TFDodaciList", "TFPodnik"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void tabOrder()
    {
        QFETCH(QString, screen);
        App app;
        QWidget* form = formNamed(app, screen);
        QVERIFY(form);
        // Every panel the editors can show.
        if (auto* vykon = qobject_cast<TFEditVykon*>(form)) {
            // Panels appear only for some records, so all of them are shown to have all their
            // controls checked.
            for (QWidget* panel : std::initializer_list<QWidget*>{vykon->PanelLokalita(), vykon->PanelCil(),
                                                                  vykon->PanelMnozstvi(), vykon->PanelManipulace()})
                panel->show();
            vykon->setFixedSize(900, vykon->height());
        }
        if (auto* dodavka = qobject_cast<TFEditDodavka*>(form))
            dodavka->RGOdvozVlCi()->show();
        // Shown and with events processed, the layout has set the geometry that readsBefore
        // compares.
        form->show();
        QCoreApplication::processEvents();
        const QList<QWidget*> walk = tabWalk(form);
        QVERIFY(walk.size() >= 2);
        const QString fault = tabOrderFault(form);
        // The form is closed before the verdict, so a failing row does not leave it open for the
        // next one.
        if (auto* dialog = qobject_cast<QDialog*>(form))
            dialog->reject();
        form->hide();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Qt's own buttons and dialogs speak Czech when Qt's translations are
    // installed.
    void qtTranslations()
    {
        const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        // Without the Czech catalogue the test is skipped rather than failed.
        if (!QFile::exists(dir + QStringLiteral("/qtbase_cs.qm")))
            QSKIP("Qt's Czech translations are not installed");
        QVERIFY(loadQtTranslations(*qApp));
        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
        const auto text = [&box](QDialogButtonBox::StandardButton b) {
            // The '&' marking the mnemonic is removed before comparing.
            return box.button(b)->text().remove(QLatin1Char('&'));
        };
        QCOMPARE(text(QDialogButtonBox::Cancel), QStringLiteral("Zrušit"));
        QCOMPARE(text(QDialogButtonBox::Yes), QStringLiteral("Ano"));
        QCOMPARE(text(QDialogButtonBox::No), QStringLiteral("Ne"));
    }
};

// The Q_OBJECT class lives in this source file, so its moc output is included here.
QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
