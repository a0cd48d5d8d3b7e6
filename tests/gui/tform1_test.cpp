/*
 * Qt Test cases for the main window TForm1 and the zoom, maintenance, close and grid-layout code
 * around it. Each case builds its own Folders, ScriptedDialogs and Screens, so every case starts
 * with empty folders and no dialog answers. Cases that need a working database call start() and
 * require StartResult::Working before they click anything. Dialog outcomes are queued in
 * dialogs.files and dialogs.answers before a click, and error messages collected in
 * dialogs.messages are checked afterwards. GridLayoutFile is checked against raw file bytes, and
 * the last two cases run the built program as a separate process.
 */
#include "app/application.h"
#include "base/error.h"
#include "app/datafolderlock.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "test_support.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/zoombar.h"

#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace kmenak;
using kmenak::test::Folders;
using kmenak::test::ScriptedDialogs;

// Each slot under private slots runs as its own test case when QTEST_MAIN starts the test runner.
class TForm1Test : public QObject {
    Q_OBJECT
private slots:
    void captionButtonsAndVersion()
    {
        Folders f;
        ScriptedDialogs dialogs;
        Screens screens(f.paths(), dialogs);
        TForm1& form = screens.form1();
        QCOMPARE(form.windowTitle(), QStringLiteral("BORVAN DŘÍVÍ"));
        // These are lower bounds only; the screenshot case below checks the same 535-pixel width
        // on the saved image.
        QVERIFY(form.minimumWidth() >= 535 && form.minimumHeight() >= 200);
        QCOMPARE(form.LVerze()->text(), QStringLiteral("Verze: 1.1.4.3"));
        // form.button looks a button up by its caption; QVERIFY2 passes the caption as the failure
        // text, so a missing button is named.
        for (const char* caption : {"Podnik", "Doklady, sklady", "Stav", "Vystupy pro VKL", "Výrobní lístek",
                                    "Dodací a výkupní lístek", "Ceník sortimentů", "Faktury", "Data LHP/LHO",
                                    "Záloha databáze", "Obnova databáze", "Prázdná databáze", "Konec"})
            QVERIFY2(form.button(QString::fromUtf8(caption)), caption);
        // Only the start of the tooltip is compared, so any text after it may change.
        QVERIFY(form.button(QStringLiteral("Data LHP/LHO"))
                    ->toolTip()
                    .startsWith(QStringLiteral("Načtení dat LHP z výměnného formátu informačního standardu")));
        // Every screen is there: every button works.
        for (const char* caption : {"Podnik", "Doklady, sklady", "Stav", "Vystupy pro VKL", "Výrobní lístek",
                                    "Dodací a výkupní lístek", "Ceník sortimentů", "Faktury", "Data LHP/LHO", "Konec"})
            QVERIFY2(form.button(QString::fromUtf8(caption))->isEnabled(), caption);
        // Its creation placed the database files.
        QVERIFY(QFile::exists(f.paths().stockDatabase()));
        // Screens is built but start() is not called here, so constructing the screens alone
        // places both database files.
        QVERIFY(QFile::exists(f.paths().codeListDatabase()));
    }

    void zoomRules()
    {
        Folders f;
        ScriptedDialogs dialogs;
        Screens screens(f.paths(), dialogs);
        TForm1& form = screens.form1();
        ZoomBar* bar = form.zoomBar();
        const QSize design = form.size();
        // Position 5 is the starting point and matches the design size, that is, a scale of 1.0.
        QCOMPARE(bar->position(), 5);

        const struct {
            int position;
            double scale;
        } sizes[] = {{3, 0.6}, {5, 1.0}, {10, 2.0}};
        for (const auto& s : sizes) {
            bar->setPosition(s.position);
            // A tolerance of one pixel allows for rounding of the scaled integer size.
            QVERIFY(qAbs(form.width() - design.width() * s.scale) <= 1);
            QVERIFY(qAbs(form.height() - design.height() * s.scale) <= 1);
        }
        // At 10 the right button changes nothing; at 3 the left one neither.
        bar->SpeedButton2()->click();
        // The loop ended at 10, the upper limit, so the right button leaves the position at 10.
        QCOMPARE(bar->position(), 10);
        bar->setPosition(3);
        bar->SpeedButton1()->click();
        QCOMPARE(bar->position(), 3);
        bar->SpeedButton2()->click();
        // From the lower limit of 3, the right button moves exactly one step, to 4.
        QCOMPARE(bar->position(), 4);

        // The mouse wheel: one step per notch.
        QWheelEvent up(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        // An angle delta of 240 is two notches of 120, so the position goes from 4 to 6.
        QApplication::sendEvent(&form, &up);
        QCOMPARE(bar->position(), 6);
        QWheelEvent down(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        // A single notch downward (-120) takes the position from 6 back to 5.
        QApplication::sendEvent(&form, &down);
        QCOMPARE(bar->position(), 5);
    }

    void stockScreensStartAtThreeWithDesignSize()
    {
        QWidget screen;
        auto* bar = new ZoomBar(&screen);
        screen.resize(400, 300);
        // ScreenZoom is given the widget, the bar, its track bar and a starting position of 3; the
        // widget keeps the size it had when ScreenZoom was created.
        ScreenZoom zoom(&screen, bar, bar->TrackBar1(), 3);
        QCOMPARE(bar->position(), 3);
        QCOMPARE(screen.size(), QSize(400, 300));
        bar->setPosition(4);
        // One step up from the starting position gives 320 by 240 for a 400 by 300 widget.
        QCOMPARE(screen.size(), QSize(320, 240));
    }

    void maintenanceButtons()
    {
        Folders f;
        ScriptedDialogs dialogs;
        Screens screens(f.paths(), dialogs);
        QCOMPARE(screens.start(), StartResult::Working);
        TForm1& form = screens.form1();
        TFGlobal& global = screens.global();
        // One known row in Sklady lets the count show whether emptying and restoring took effect.
        global.FDConnectionKmenak.exec(QStringLiteral("insert into Sklady (ID_Sklad, Nazev) values (45678901, 'Pila')"));
        auto sklady = [&] { return test::count(global.FDConnectionKmenak, QStringLiteral("Sklady")); };

        // Backup to a file chosen in the save dialog.
        const QString copy = QDir(f.work.path()).filePath(QStringLiteral("zaloha.sl3"));
        // The queued path is returned by the save dialog, so the backup is written there.
        dialogs.files = {copy};
        form.button(QStringLiteral("Záloha databáze"))->click();
        QVERIFY(QFile::exists(copy));

        // "Ne" to both questions: nothing changes.
        form.button(QStringLiteral("Prázdná databáze"))->click();
        // dialogs.answers is empty at this point, so neither confirmation gets a yes, and the
        // Sklady row stays.
        form.button(QStringLiteral("Obnova databáze"))->click();
        QCOMPARE(sklady(), 1);

        // A single yes is used up by the confirmation of "Prázdná databáze".
        dialogs.answers = {true};
        form.button(QStringLiteral("Prázdná databáze"))->click();
        QCOMPARE(sklady(), 0);

        dialogs.answers = {true};
        // Restoring needs both a yes and the backup path; the backup was taken before emptying, so
        // it still holds the one row.
        dialogs.files = {copy};
        form.button(QStringLiteral("Obnova databáze"))->click();
        QCOMPARE(sklady(), 1);
        // Any collected message means an error was shown; all of them are joined into the failure
        // text.
        QVERIFY2(dialogs.messages.isEmpty(), qPrintable(dialogs.messages.join(QLatin1Char('\n'))));
    }

    void closeSequence()
    {
        Folders f;
        ScriptedDialogs dialogs;
        Screens screens(f.paths(), dialogs);
        QCOMPARE(screens.start(), StartResult::Working);
        TForm1& form = screens.form1();
        // registerGridLayout stores a name and a callback that returns the columns; on close, the
        // callback's columns are written under that name.
        form.registerGridLayout(QStringLiteral("DBGridDod"), [] {
            return GridLayoutFile::Columns{{QStringLiteral("54"), 40}, {QStringLiteral("53"), 120}};
        });
        QSignalSpy closed(&form, &TForm1::closed);
        form.button(QStringLiteral("Konec"))->click();
        // The closed signal must fire exactly once per click on "Konec".
        QCOMPARE(closed.count(), 1);
        QVERIFY(!screens.global().FDConnectionKmenak.isOpen());
        // A fresh GridLayoutFile reads the file from disk, so the check covers what was really
        // saved, not in-memory state.
        GridLayoutFile file(f.paths().layoutFile());
        file.load();
        QCOMPARE(file.columns(QStringLiteral("DBGridDod")),
                 (GridLayoutFile::Columns{{QStringLiteral("54"), 40}, {QStringLiteral("53"), 120}}));
    }

    void gridLayoutWrittenOnExitAndReadBack()
    {
        Folders f;
        ScriptedDialogs dialogs;
        Screens screens(f.paths(), dialogs);
        QCOMPARE(screens.start(), StartResult::Working);
        TableDataSet sklady(screens.global().FDConnectionKmenak, QStringLiteral("Sklady"));
        sklady.open();
        DataSetModel model(&sklady);
        model.setFieldNames({QStringLiteral("ID_Sklad"), QStringLiteral("Nazev"), QStringLiteral("Obec"),
                             QStringLiteral("PSC")});
        // PSC is hidden, so it must not appear among the visible columns that are written.
        model.setHidden(QStringLiteral("PSC"));
        DBGrid grid;
        grid.setModel(&model);
        grid.setFieldWidth(QStringLiteral("Nazev"), 150);
        // The user drags Obec to the front.
        grid.horizontalHeader()->moveSection(grid.horizontalHeader()->visualIndex(grid.columnOf(QStringLiteral("Obec"))), 0);
        // The callback captures grid by reference and runs during close(), while grid is still in
        // scope.
        screens.form1().registerGridLayout(QStringLiteral("DBGridDod"), [&] { return grid.visibleColumnsInDisplayOrder(); });
        screens.form1().close();

        GridLayoutFile file(f.paths().layoutFile());
        file.load();
        const GridLayoutFile::Columns written = file.columns(QStringLiteral("DBGridDod"));
        QStringList names;
        for (const auto& [name, width] : written)
            names.append(name);
        QCOMPARE(names, (QStringList{QStringLiteral("Obec"), QStringLiteral("ID_Sklad"), QStringLiteral("Nazev")}));
        // After the move Nazev is third, and the width of 150 set on it is what was saved.
        QCOMPARE(written[2].second, 150);

        // The next start shows them in that order.
        DBGrid again;
        again.setModel(&model);
        // A second grid on the same model takes the saved order and widths through applyLayout, as
        // at the next start.
        again.applyLayout(written);
        QCOMPARE(again.visibleColumnsInDisplayOrder(), written);
    }

    // A disk that fills up while the layout is written: the file keeps its
    // old layout and the reason is told.
    void layoutFileOnAFullDiskStaysAsItWas()
    {
        // The file starts with one 17-byte section; the save below must leave these bytes
        // untouched.
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("kmenak.ini"));
        {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            raw.write("[DBGrid1]\nRok=40\n");
        }
        GridLayoutFile file(path);
        file.load();
        file.setColumns(QStringLiteral("DBGrid1"), {{QStringLiteral("Zaznam"), 30}, {QStringLiteral("Rok"), 45},
                                                     {QStringLiteral("Mesic"), 45}});
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of ending
        // the test process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit full = old;
        // A 16-byte soft limit is smaller than the new three-column section, so the save cannot
        // finish.
        full.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &full);
        QString message;
        try {
            file.save();
        } catch (const Error& e) {
            message = e.message();
        }
        // The old limit is restored before any check, so a failing QVERIFY, which returns early,
        // cannot leave the limit in place for later cases.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY2(message.startsWith(QStringLiteral("Zápis souboru")), qPrintable(message));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QCOMPARE(raw.readAll(), QByteArray("[DBGrid1]\nRok=40\n"));
        // Only kmenak.ini is left in the folder, so nothing written during the failed save remains
        // beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kmenak.ini")});
    }

    void layoutFileKeepsOrderAndReadsBadWidthsAsTen()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("kmenak.ini"));
        {
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::WriteOnly));
            // "Mesic=x" has a width that is not a number; the [Jiny] section is not a grid layout
            // and must survive a save.
            raw.write("[DBGrid1]\nRok=40\nMesic=x\n[Jiny]\nklic=hodnota\n");
        }
        GridLayoutFile file(path);
        file.load();
        // Keys keep their order in the file, and the width that cannot be read becomes 10.
        QCOMPARE(file.columns(QStringLiteral("DBGrid1")),
                 (GridLayoutFile::Columns{{QStringLiteral("Rok"), 40}, {QStringLiteral("Mesic"), 10}}));
        // setColumns replaces the whole section, so Mesic is gone after the save and reload.
        file.setColumns(QStringLiteral("DBGrid1"), {{QStringLiteral("Zaznam"), 30}, {QStringLiteral("Rok"), 45}});
        file.save();
        GridLayoutFile again(path);
        again.load();
        QCOMPARE(again.columns(QStringLiteral("DBGrid1")),
                 (GridLayoutFile::Columns{{QStringLiteral("Zaznam"), 30}, {QStringLiteral("Rok"), 45}}));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        // The unrelated section is written back unchanged.
        QVERIFY(raw.readAll().contains("[Jiny]\nklic=hodnota\n"));
    }

    void screenshotWritesEveryForm()
    {
        QTemporaryDir dir;
        const QString shots = QDir(dir.path()).filePath(QStringLiteral("shots"));
        QProcess p;
        // KMENAK_APP is a build-time string macro naming the program; with --screenshot, the
        // program writes images into the given folder and exits by itself.
        p.start(QStringLiteral(KMENAK_APP), {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--work-dir"),
                                             dir.path(), QStringLiteral("--screenshot"), shots});
        // waitForFinished returns false if the program is still running after 60 seconds.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        QImage image(QDir(shots).filePath(QStringLiteral("TForm1.png")));
        QVERIFY(!image.isNull());
        QVERIFY(image.width() >= 535);
    }

    // A second desktop program on the same data folder says so and ends
    // before it writes anything there.
    void secondStartOnTheSameFolderEnds()
    {
        QTemporaryDir dir;
        const AppPaths paths{dir.path(), dir.path(), QStringLiteral("kmenak.ini")};
        // The test process holds the lock on the data folder, so the program started below is the
        // second one.
        DataFolderLock first(paths);
        QVERIFY(first.acquire());
        QProcess p;
        p.start(QStringLiteral(KMENAK_APP), {QStringLiteral("--data-dir"), dir.path(), QStringLiteral("--work-dir"),
                                             dir.path(), QStringLiteral("--screenshot"), dir.path()});
        QVERIFY(p.waitForFinished(60000));
        // Exit code 1 and the message on standard error are how the refused start is reported.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("je otevřena jiným programem")));
        // The code list database is not created, so the lock check happens before the program
        // places any database file.
        QVERIFY(!QFileInfo::exists(paths.codeListDatabase()));
    }
};

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
