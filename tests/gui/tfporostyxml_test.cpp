/*
 * Qt Test cases for the TFPorostyXml screen, which imports an LHP/LHO plan from XML and lets the
 * user choose a storey or species from it. The App fixture starts the screens, writes files into
 * the work folder and imports kPlan by queueing its path in dialogs.files and clicking BNacist.
 * clickRow, rowOf and current move grids and read dataset values the way the user would see them.
 * The cases check counts, messages and statuses after an import, the signal counts between the
 * linked species grid and code list, and the modal chooseStand and chooseSpecies calls. Those
 * calls are answered from whenModal callbacks, which act on the screen while it is open.
 */
#include "app/application.h"
#include "app/tfglobal.h"
#include "reports/lhpimport.h"
#include "app/tform1.h"
#include "reports/tfporostyxml.h"
#include "gui_support.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace kmenak;
using kmenak::test::whenModal;

namespace {

// Storeys 1=12a11 (SM, BK and SM again), 2=12a12 (JD), 3=12a13 (none),
// 4=7cB1 (MD, BK).
const char* const kPlan = R"(<?xml version="1.0" encoding="UTF-8"?>
<DATAISLH><LHC LHC_KOD="411203" LHC_NAZ="Bečva">
  <ODD ODD="12"><DIL DIL="a"><POR POR="1"><PSK PSK="12a1">
    <ETZ ETAZ="1"><DRV DR_ZKR="SM" DR_ZAS_CEL="120.5"/><DRV DR_ZKR="BK" DR_ZAS_CEL="33.25"/><DRV DR_ZKR="SM" DR_ZAS_CEL="4"/></ETZ>
    <ETZ ETAZ="2"><DRV DR_ZKR="JD" DR_ZAS_CEL="10"/></ETZ>
    <ETZ ETAZ="3"/>
  </PSK></POR></DIL></ODD>
  <ODD ODD="7"><DIL DIL="c"><POR POR="B"><PSK PSK="7/4">
    <ETZ ETAZ="1"><DRV DR_ZKR="MD" DR_ZAS_CEL="0.75"/><DRV DR_ZKR="BK" DR_ZAS_CEL="2"/></ETZ>
  </PSK></POR></DIL></ODD>
</LHC></DATAISLH>
)";

// These are compared with NKOD in the code list; kDB does not occur in kPlan and is only picked
// from the code list.
constexpr int kSM = 1, kJD = 10, kMD = 30, kDB = 40, kBK = 50; // C_Drevina.NKOD

struct App : test::StartedScreens {
    // Returns a reference to the TFPorostyXml screen held by the started screens.
    TFPorostyXml& form() const { return screens->screen<TFPorostyXml>(); }
    QString file(const char* name, const QByteArray& content) const
    {
        // Files go into the work folder, so each App writes into its own temporary folders.
        const QString path = QDir(folders.work.path()).filePath(QLatin1String(name));
        QFile f(path);
        // qFatal ends the whole test run, because no case can go on without its input file.
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(content);
        return path;
    }
    // Imports the plan through the screen's button, as the user does.
    void importPlan()
    {
        dialogs.files = {file("plan.xml", kPlan)};
        form().BNacist()->click();
    }
};

// Moves a grid to a row as a click does.
void clickRow(DBGrid* grid, int row)
{
    // Setting the current index on the first field's column moves the grid's dataset to that row,
    // as a mouse click does.
    grid->setCurrentIndex(grid->model()->index(row, grid->columnOf(grid->dataSetModel()->fieldName(0))));
}

int rowOf(DBGrid* grid, const QString& field, const QVariant& value)
{
    DataSet* ds = grid->dataSetModel()->dataSet();
    // A linear search over the dataset's records compares QVariant values and returns the first
    // match, or -1 when none matches.
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ds->rowValue(r, ds->fieldIndex(field)) == value)
            return r;
    return -1;
}

// Reads the field from the dataset's current record.
QVariant current(DataSet& ds, const char* field) { return ds.value(QLatin1String(field)); }

} // namespace

class TFPorostyXmlTest : public QObject {
    Q_OBJECT
private slots:
    // A storey the next plan no longer has, which the opening state names:
    // kept, and the screen says which.
    void storeyKeptOutOfThePlanIsNamed()
    {
        App app;
        app.form();
        app.importPlan();
        app.screens->global().FDConnectionKmenak.exec(QStringLiteral(
            "insert into Stav0 (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, Mnozstvi, IdEtaz) values (1, 1, 1, 1, 5, 2)"));
        QByteArray without = kPlan;
        // The replaced text must match kPlan exactly; only storey 2 (12a12, with JD) is removed.
        without.replace("<ETZ ETAZ=\"2\"><DRV DR_ZKR=\"JD\" DR_ZAS_CEL=\"10\"/></ETZ>", "");
        app.dialogs.files = {app.file("bez.xml", without)};
        app.form().BNacist()->click();
        // Exactly one message is expected, naming the single kept storey.
        QCOMPARE(app.dialogs.messages.size(), 1);
        const QString text = app.dialogs.messages.first();
        QVERIFY2(text.contains(QStringLiteral("Tyto etáže (1) už v plánu nejsou")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("etáž 2 (LHC 411203, 12a12, porostní skupina 12a1)")), qPrintable(text));
        // The kept storey still counts, so the total stays at 4 although the plan now has 3.
        QCOMPARE(app.form().EPocetEtazi()->text(), QStringLiteral("4"));
    }

    void mainWindowOpensTheScreenWhichImports()
    {
        App app;
        TFPorostyXml& form = app.form();
        QPushButton* button = app.screens->form1().button(QStringLiteral("Data LHP/LHO"));
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(form.isVisible());
        QVERIFY(form.isModal());
        QCOMPARE(form.windowTitle(), QStringLiteral("Data LHP/LHO"));
        // Before any import the storey count shows 0.
        QCOMPARE(form.EPocetEtazi()->text(), QStringLiteral("0"));

        // A cancelled open dialog does nothing.
        form.BNacist()->click();
        // No file was queued, so the open dialog counts as cancelled; its folder, filter and
        // default suffix are recorded in fileDialogs.
        QCOMPARE(app.dialogs.fileDialogs.size(), 1);
        const FileDialog asked = app.dialogs.fileDialogs.first();
        QCOMPARE(asked.folder, app.folders.paths().zalohy());
        QCOMPARE(asked.filter, QStringLiteral("xml|*.xml|all|*.*"));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("xml"));
        QCOMPARE(form.EPocetEtazi()->text(), QStringLiteral("0"));

        app.importPlan();
        QVERIFY(app.dialogs.messages.isEmpty());
        QCOMPARE(form.EPocetEtazi()->text(), QStringLiteral("4"));
        // A successful import leaves exactly one status line that starts with the file name and
        // storey count.
        QCOMPARE(app.dialogs.statuses.size(), 1);
        QVERIFY2(app.dialogs.statuses.first().startsWith(
                     QStringLiteral("Data LHP/LHO načtena ze souboru plan.xml: etáží 4, dřevin ")),
                 qPrintable(app.dialogs.statuses.first()));
        QCOMPARE(form.ELhcKod()->text(), QStringLiteral("411203"));
        QCOMPARE(form.ELhcNaz()->text(), QStringLiteral("Bečva"));
        QVERIFY(form.ELhcKod()->isReadOnly() && form.EPocetEtazi()->isReadOnly() && form.EDrZkr()->isReadOnly());
        QCOMPARE(form.DBGridEtaz()->model()->columnCount(), 8);
        // The species grid shows the first storey, 12a11, with its three entries SM, BK and SM.
        QCOMPARE(form.DBGridDrv()->model()->rowCount(), 3);
        // Storey 4 is built from ODD 7, DIL c, POR B and storey 1.
        QCOMPARE(app.screens->global().Lhp().fjprl(4), QStringLiteral("7cB1"));

        QAbstractItemModel* codes = form.DBGridDrevina()->model();
        QCOMPARE(codes->columnCount(), 3);
        QCOMPARE(codes->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Kód"));
        QCOMPARE(codes->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Zkratka"));
        QCOMPARE(codes->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Název"));
        QCOMPARE(form.DBGridDrevina()->fieldWidth(QStringLiteral("NKOD")), 30);
        // The code list starts on SM, the first species of the first storey.
        QCOMPARE(current(form.FDQDrevina(), "NKOD").toInt(), kSM);
        for (DBGrid* grid : {form.DBGridEtaz(), form.DBGridDrv(), form.DBGridDrevina()})
            QVERIFY(grid->isReadOnly());

        // A refused file: the message, and the old data are on show again.
        app.dialogs.files = {app.file("bad.xml", "<DATAISLH><LHC><ODD ODD=\"x\"/></LHC></DATAISLH>")};
        form.BNacist()->click();
        QCOMPARE(app.dialogs.messages.size(), 1);
        QVERIFY(app.dialogs.messages.first().contains(QStringLiteral("není celé číslo")));
        QCOMPARE(form.EPocetEtazi()->text(), QStringLiteral("4"));
        QCOMPARE(form.DBGridEtaz()->model()->rowCount(), 4);

        // "Zpět" closes the screen and its views.
        form.BZpet()->click();
        QVERIFY(!form.isVisible());
        // "Zpět" leaves all three datasets inactive.
        QVERIFY(!form.FDQEtaz().isActive() && !form.FDQDrv().isActive() && !form.FDQDrevina().isActive());
    }

    // Storey 1 lists SM, BK and SM again: choosing the second SM moves the
    // code list to SM, which must not move the species grid back to the first.
    void speciesGridsFollowEachOtherWithoutEcho()
    {
        App app;
        TFPorostyXml& form = app.form();
        form.show();
        app.importPlan();
        DataSet& drv = form.FDQDrv();
        DataSet& drevina = form.FDQDrevina();
        QCOMPARE(form.EDrZkr()->text(), QStringLiteral("SM"));

        // The spies count each move of the two datasets, so a grid that echoes a move back would
        // show as an extra change.
        QSignalSpy drvMoves(&drv, &DataSet::currentRowChanged);
        QSignalSpy codeMoves(&drevina, &DataSet::currentRowChanged);
        const struct {
            const char* step;
            DBGrid* grid;
            int row;
            int drvRow;      // where the species grid ends
            int nkod;        // where the code list ends
            int drvChanges;  // moves of the species grid
            int codeChanges; // moves of the code list
        } steps[] = {
            {"species grid to BK", form.DBGridDrv(), 1, 1, kBK, 1, 1},
            {"species grid to the second SM", form.DBGridDrv(), 2, 2, kSM, 1, 1},
            {"code list to JD, which the storey lacks", form.DBGridDrevina(),
             rowOf(form.DBGridDrevina(), QStringLiteral("NKOD"), kJD), 2, kJD, 0, 1},
            {"code list to BK", form.DBGridDrevina(), rowOf(form.DBGridDrevina(), QStringLiteral("NKOD"), kBK), 1,
             kBK, 1, 1},
        };
        for (const auto& s : steps) {
            drvMoves.clear();
            codeMoves.clear();
            clickRow(s.grid, s.row);
            QVERIFY2(drv.currentRow() == s.drvRow, s.step);
            QVERIFY2(current(drevina, "NKOD").toInt() == s.nkod, s.step);
            // The abbreviation field always shows CKOD of the code list's current record.
            QVERIFY2(form.EDrZkr()->text() == current(drevina, "CKOD").toString(), s.step);
            QVERIFY2(drvMoves.size() == s.drvChanges, s.step);
            QVERIFY2(codeMoves.size() == s.codeChanges, s.step);
            // The grid's own current index must follow the dataset, not only the dataset row.
            QVERIFY2(form.DBGridDrv()->currentIndex().row() == s.drvRow, s.step);
        }

        // Another storey: its species and the code list on the first of them.
        clickRow(form.DBGridEtaz(), 3);
        QCOMPARE(drv.recordCount(), 2);
        QCOMPARE(current(drevina, "NKOD").toInt(), kMD);
        QCOMPARE(form.EDrZkr()->text(), QStringLiteral("MD"));
    }

    void standChooserGivesTheChosenStorey()
    {
        App app;
        TFPorostyXml& form = app.form();
        app.importPlan();

        // whenModal registers a callback that runs once the next modal window is open, while
        // chooseStand is still waiting for it.
        whenModal([&](QWidget*) {
            // It opens on the storey the caller gave.
            QCOMPARE(current(form.FDQEtaz(), "IdEtaz").toInt(), 3);
            QVERIFY(form.BVybrat()->isEnabled());
            QCOMPARE(form.BVybrat()->toolTip(), QString());
            // Picking row 3 selects storey 4, so chooseStand returns 4 and fills LHC, Odd, Dil,
            // Por and Etaz from 7cB1 in LHC 411203.
            clickRow(form.DBGridEtaz(), 3);
            form.BVybrat()->click();
        });
        QCOMPARE(form.chooseStand(3), std::optional<qint64>(4));
        QCOMPARE(form.LHC, 411203);
        QCOMPARE(form.Odd, 7);
        QCOMPARE(form.Dil, QStringLiteral("c"));
        QCOMPARE(form.Por, QStringLiteral("B"));
        QCOMPARE(form.Etaz, QStringLiteral("1"));

        // "Zpět" gives nothing and leaves the fields.
        whenModal([&](QWidget*) {
            clickRow(form.DBGridEtaz(), 0);
            form.BZpet()->click();
        });
        // Leaving with "Zpět" returns nullopt and keeps the fields from the earlier choice.
        QCOMPARE(form.chooseStand(2), std::nullopt);
        QCOMPARE(form.Odd, 7);
        QCOMPARE(form.Dil, QStringLiteral("c"));
    }

    void speciesChooserGivesTheChosenSpecies()
    {
        App app;
        TFPorostyXml& form = app.form();
        app.importPlan();
        const struct {
            const char* name;
            qint64 idEtaz;
            int drKod;
            int shown;  // the code list's species when it opens
            int chosen; // what the user picks in the code list, 0 for none
            int given;
        } cases[] = {
            {"species 0: the storey's first species", 2, 0, kJD, 0, kJD},
            {"a species code: that species", 1, kBK, kBK, 0, kBK},
            {"the user picks another species", 4, kMD, kMD, kDB, kDB},
        };
        for (const auto& c : cases) {
            int shown = -1;
            // The starting values -1 and -2 can never be read from the screen, so a callback that
            // did not run shows up as a mismatch.
            int drvRow = -2;
            whenModal([&](QWidget*) {
                shown = current(form.FDQDrevina(), "NKOD").toInt();
                drvRow = form.FDQDrv().currentRow();
                if (c.chosen)
                    clickRow(form.DBGridDrevina(), rowOf(form.DBGridDrevina(), QStringLiteral("NKOD"), c.chosen));
                form.BVybrat()->click();
            });
            const std::optional<int> given = form.chooseSpecies(c.idEtaz, c.drKod);
            QVERIFY2(shown == c.shown, c.name);
            QVERIFY2(given == c.given, c.name);
            // IdEtaz is left set to the storey that was passed in.
            QVERIFY2(form.IdEtaz == c.idEtaz, c.name);
            // Only the BK case checks the species grid, because BK is row 1 of storey 1.
            if (c.drKod == kBK)
                QVERIFY2(drvRow == 1, c.name); // the species grid on the storey's BK
        }
    }

    // Without a plan "Vybrat" is off and says why; the screen stays open.
    void emptyPlanShowsZeroAndVybratStaysOpen()
    {
        App app;
        TFPorostyXml& form = app.form();
        bool stayedOpen = false;
        bool enabled = true;
        QString count;
        QString hint;
        whenModal([&](QWidget*) {
            // No plan is imported in this case, so the screen opens with an empty plan.
            count = form.EPocetEtazi()->text();
            enabled = form.BVybrat()->isEnabled();
            hint = form.BVybrat()->toolTip();
            // The button is disabled, so the click does nothing and the screen must still be
            // visible afterwards.
            form.BVybrat()->click();
            stayedOpen = form.isVisible();
        });
        // With no storey to pick, chooseStand returns nullopt.
        QCOMPARE(form.chooseStand(1), std::nullopt);
        QCOMPARE(count, QStringLiteral("0"));
        QVERIFY(stayedOpen);
        QVERIFY(!enabled);
        QCOMPARE(hint, QStringLiteral("Žádná etáž k výběru: plán není načten, nejdřív načtěte data LHP/LHO."));
    }
};

QTEST_MAIN(TFPorostyXmlTest)
#include "tfporostyxml_test.moc"
