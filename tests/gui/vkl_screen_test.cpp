/*
 * Tests the VKL report screen: its grid's confirmed-only checkbox, its refresh after a stock
 * rebuild, the copy to the clipboard, and the workbook export. App starts the program in temporary
 * folders, inserts two sales through SQL, opens the data and only then builds the screen. One sale
 * is stamped (4 m3) and one is not (10 m3), so the checkbox state shows as 4 or 14.
 */
#include "app/services.h"
#include "app/tfglobal.h"
#include "data/displaylocale.h"
#include "reports/tfvkl.h"
#include "test_support.h"
#include "widgets/zoombar.h"
#include "workbook/workbook.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using namespace kmenak;

namespace {

// A stamped sale of 4 m3 and an unstamped one of 10 m3 from landing 2.
const char* const kSales = R"(
insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);
insert into Sklady (ID_Sklad, Nazev) values (45678901,'Pila Hrádek');
insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);
insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);
insert into Lokalita (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Lokalita, Lokalita, Nazev) values (1,1,1,1,2,2,'OM');
insert into DodaciList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Davka, DruhPohybu, Vykon, Rok, Mesic,
  Dodavatel_ID_Sklad, Odberatel_ID_Sklad, DPH, Razitko) values
  (1,1,1,1,1,1,3,131,2024,6,2,45678901,1,'2024-06-30 10:00:00'),
  (1,1,1,1,2,2,3,131,2024,6,2,45678901,1,NULL);
insert into Dodavka (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, ID_Dodavka, Sortiment, Mnozstvi) values
  (1,1,1,1,1,1,101,4),(1,1,1,1,2,1,101,10);
)";

// The quantity as the grid writes it: display locale, fixed point, two decimals.
QString amount(double value) { return displayLocale().toString(value, 'f', 2); }

// Members are destroyed in reverse order, so the screen goes before the program and the program
// before the folders it runs in.
struct App {
    test::Folders folders;
    std::unique_ptr<test::Started> app;
    std::unique_ptr<TFvkl> screen;

    App()
    {
        app = std::make_unique<test::Started>(folders.paths());
        if (!app->working())
            qFatal("the start-up failed");
        db().exec(QString::fromUtf8(kSales));
        // The data are opened after the sales are inserted, and the screen is built only after
        // that.
        if (!global().services().maintenance.OpenData())
            qFatal("the data did not open");
        screen = std::make_unique<TFvkl>(global());
    }
    TFGlobal& global() const { return *app->global; }
    Database& db() const { return global().FDConnectionKmenak; }
    test::ScriptedDialogs& dialogs() const { return app->dialogs; }
};

} // namespace

class VklScreenTest : public QObject {
    Q_OBJECT
private slots:
    void gridFollowsItsOwnSwitch()
    {
        App a;
        TFvkl& screen = *a.screen;
        QCOMPARE(screen.windowTitle(), QStringLiteral("VKL"));
        // The VKL screen opens at zoom position 3.
        QCOMPARE(screen.zoomBar()->position(), 3);
        QVERIFY(screen.CBPotvrzene()->isChecked());
        // The stock screen's switch is not this one.
        a.global().services().stock.setConfirmedOnly(false);
        screen.show();
        QTableWidget* grid = screen.DBG101();
        QCOMPARE(grid->rowCount(), 15);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("Prodej dřeva celkem"));
        // Only the stamped sale counts while the box is checked: 4.
        QCOMPARE(grid->item(0, 1)->text(), amount(4));
        QCOMPARE(grid->currentRow(), 0);

        screen.CBPotvrzene()->click();
        QVERIFY(!screen.CBPotvrzene()->isChecked());
        QCOMPARE(grid->rowCount(), 15);
        // Unchecked counts both sales: 4 + 10 = 14.
        QCOMPARE(grid->item(0, 1)->text(), amount(14));

        // A saved document rebuilds the stock; the shown screen follows.
        a.db().exec(QStringLiteral("update Dodavka set Mnozstvi=20.5 where ID_Doklad=2"));
        // The stock rebuild makes the visible screen recompute: 4 + 20.5 = 24.5.
        a.global().services().stock.forceObnovStav();
        QCOMPARE(grid->item(0, 1)->text(), amount(24.5));
        QVERIFY(a.dialogs().messages.isEmpty());
    }

    void copyPutsTheTableOnTheClipboard()
    {
        App a;
        TFvkl& screen = *a.screen;
        QCOMPARE(screen.BBCopy()->toolTip(), QStringLiteral("Kopírovat do schránky"));
        // Not computed yet: an empty table gives an empty clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("staré"));
        screen.BBCopy()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());

        screen.CBPotvrzene()->setChecked(false);
        // Computes the table without showing the screen, with both sales counted.
        screen.ObnovVKl();
        screen.BBCopy()->click();
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        // A header line and the 15 rows.
        QCOMPARE(lines.size(), 16);
        QCOMPARE(lines[0], QStringLiteral("Ukazatel\tMnožství"));
        // The copy holds the plain number, 14, not the grid's locale text.
        QCOMPARE(lines[1], QStringLiteral("Prodej dřeva celkem\t14"));
        QCOMPARE(lines[15].section(QLatin1Char('\t'), 0, 0), QStringLiteral("Realizace dříví"));
    }

    void exportWritesTheWorkbook()
    {
        App a;
        TFvkl& screen = *a.screen;
        screen.show();
        const QString file = QDir(a.folders.work.path()).filePath(QStringLiteral("vkl.xls"));
        // The scripted save dialog returns this path once.
        a.dialogs().files = {file};
        screen.BBExcel()->click();
        QVERIFY2(a.dialogs().messages.isEmpty(), qPrintable(a.dialogs().messages.join(QLatin1Char('\n'))));
        // The name the save dialog proposed.
        QCOMPARE(a.dialogs().fileDialogs.at(0).fileName, QStringLiteral("Les1-01.xls"));
        const Workbook wb = Workbook::open(file);
        // The exported workbook holds the 4 m3 stamped sale, as the box starts checked.
        QCOMPARE(wb.cellValue(1, 4, 6).toDouble(), 4.0);

        // A cancelled dialog writes nothing.
        QVERIFY(QFile::remove(file));
        // With the one scripted path used up, this second dialog returns none, as a cancel does,
        // and nothing is written.
        screen.BBExcel()->click();
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_MAIN(VklScreenTest)
#include "vkl_screen_test.moc"
