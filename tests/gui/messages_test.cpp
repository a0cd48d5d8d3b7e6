#include "app/application.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "gui_support.h"
#include "reports/tfvkl.h"
#include "widgets/qtdialogs.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

using namespace kmenak;
using kmenak::test::whenModal;

namespace {

// The box the steps show, as it was up: its parent, icon, title, default
// button and width; closed then.
struct SeenBox {
    QWidget* parent = nullptr;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString defaultButton;
    int width = 0;
};

SeenBox seeBox(const std::function<void()>& ask)
{
    SeenBox seen;
    whenModal([&seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return;
        seen.parent = box->parentWidget();
        seen.icon = box->icon();
        seen.title = box->windowTitle();
        seen.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        seen.width = box->width();
    });
    ask();
    return seen;
}

// Scripted answers whose status lines are shown as the program shows them.
class ShownStatus : public test::ScriptedDialogs {
public:
    void status(const QString& text) override
    {
        ScriptedDialogs::status(text);
        QtDialogs().status(text);
    }
};

} // namespace

class MessagesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setApplicationDisplayName(QStringLiteral("BORVAN DŘÍVÍ")); }

    // A box asked while an editor is open stands over that editor, never
    // over the main window the dialogs were made with.
    void boxIsOverTheWindowThatAsked()
    {
        QWidget main;
        QtDialogs dialogs(&main);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        QWidget screen;
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QCOMPARE(seeBox([&] { dialogs.error(QStringLiteral("Doklad se nezapsal.")); }).parent, &screen);

        // Where clicks do not activate a window (no window manager), the
        // window clicked last is still the one that asked.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTest::mouseClick(&other, Qt::LeftButton);
        QCOMPARE(seeBox([&] { dialogs.message(QStringLiteral("Porosty jsou načteny.")); }).parent, &other);
        QTest::mouseClick(&screen, Qt::LeftButton);

        QDialog editor(&screen);
        QWidget* seenParent = nullptr;
        whenModal([&](QWidget*) {
            seenParent = seeBox([&] { dialogs.question(QStringLiteral("Má se záznam vymazat?")); }).parent;
            editor.reject();
        });
        editor.exec();
        QCOMPARE(seenParent, &editor);
    }

    // Each kind of box has its icon and the program's name as its title,
    // and is wide enough for the title; questions default to "Ne", the
    // question about unsaved work to "Storno".
    void iconTitleAndDefaultPerKind()
    {
        QtDialogs dialogs;
        const QString text = QStringLiteral("Text");
        const struct {
            const char* kind;
            std::function<void()> ask;
            QMessageBox::Icon icon;
            const char* defaultButton;
        } kinds[] = {
            {"message", [&] { dialogs.message(text); }, QMessageBox::Information, ""},
            {"warning", [&] { dialogs.warning(text); }, QMessageBox::Warning, ""},
            {"error", [&] { dialogs.error(text); }, QMessageBox::Critical, ""},
            {"question", [&] { dialogs.question(text); }, QMessageBox::Question, "Ne"},
            {"save changes", [&] { dialogs.saveChanges(text); }, QMessageBox::Question, "Storno"},
        };
        for (const auto& k : kinds) {
            const SeenBox seen = seeBox(k.ask);
            QCOMPARE(seen.icon, k.icon);
            QCOMPARE(seen.title, QStringLiteral("BORVAN DŘÍVÍ"));
            if (*k.defaultButton)
                QCOMPARE(seen.defaultButton, QString::fromUtf8(k.defaultButton));
            QVERIFY2(seen.width > QFontMetrics(QApplication::font()).horizontalAdvance(seen.title), k.kind);
        }
    }

    // What was done goes to the status line of the window that asked, or,
    // from a modal editor without one, to the window it was opened from.
    void statusGoesToTheWindowThatAsked()
    {
        QtDialogs dialogs;
        QWidget a;
        new QVBoxLayout(&a);
        StatusLine* lineA = addStatusLine(&a);
        QWidget b;
        new QVBoxLayout(&b);
        StatusLine* lineB = addStatusLine(&b);
        b.show();
        a.show();
        a.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&a));
        dialogs.status(QStringLiteral("Faktura 7 uložena do Faktury/Faktura7.xls"));
        QCOMPARE(lineA->said(), QStringLiteral("Faktura 7 uložena do Faktury/Faktura7.xls"));
        QVERIFY(lineB->said().isEmpty());

        QDialog editor;
        whenModal([&](QWidget*) {
            dialogs.status(QStringLiteral("Elektronická přejímka 3 provedena"));
            editor.accept();
        });
        editor.exec();
        QCOMPARE(lineA->said(), QStringLiteral("Elektronická přejímka 3 provedena"));
        QVERIFY(lineB->said().isEmpty());
    }

    // After the workbook of "Vystupy pro VKL" the screen's status line names
    // the file written, by its place in the working folder.
    void statusLineAfterAnExport()
    {
        test::Folders f;
        ShownStatus dialogs;
        Screens screens(f.paths(), dialogs);
        QCOMPARE(screens.start(), StartResult::Working);
        TFvkl& vkl = screens.screen<TFvkl>();
        vkl.show();
        vkl.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&vkl));
        dialogs.files = {QDir(f.work.path()).filePath(QStringLiteral("vkl.xls"))};
        vkl.BBExcelClick();
        QCOMPARE(StatusLine::of(&vkl)->said(), QStringLiteral("Výkaz Les 1-01 uložen do vkl.xls"));
        QVERIFY(StatusLine::of(&screens.form1())->said().isEmpty());
    }

    // The main window names the enterprise, the year of the ledger and the
    // data folder, and follows a rename, a new year's document and an
    // emptied database.
    void mainWindowSaysWhereTheUserWorks()
    {
        test::Folders f;
        ShownStatus dialogs;
        Screens screens(f.paths(), dialogs);
        QCOMPARE(screens.start(), StartResult::Working);
        TForm1& form = screens.form1();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        TFGlobal& g = screens.global();
        const QString folder = QDir::toNativeSeparators(f.paths().dataDir);
        const QString noName = form.LEvidence()->text();
        QVERIFY2(noName.contains(QStringLiteral("rok: bez dokladů")) && noName.endsWith(QStringLiteral("data: ") + folder),
                 qPrintable(noName));

        QVERIFY(g.FDTPodnik.edit());
        g.FDTPodnik.setValue(QStringLiteral("Nazev"), QStringLiteral("Lesy Hrádek"));
        QVERIFY(g.FDTPodnik.post());
        QCOMPARE(form.LEvidence()->text(),
                 QStringLiteral("Podnik: Lesy Hrádek · rok: bez dokladů · data: ") + folder);

        g.FDConnectionKmenak.exec(QStringLiteral(
            "insert into Zavod (ID_Podnik, ID_Zavod) values (1,1);"
            "insert into Stredisko (ID_Podnik, ID_Zavod, ID_Stredisko) values (1,1,1);"
            "insert into Usek (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) values (1,1,1,1);"
            "insert into VyrobniList (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad, Rok, Mesic) "
            "values (1,1,1,1,1,2031,3);"));
        g.services().stock.forceObnovStav();
        QVERIFY2(form.LEvidence()->text().contains(QStringLiteral("rok: 2031")), qPrintable(form.LEvidence()->text()));

        // A year that cannot be read leaves the enterprise's edit done.
        g.FDConnectionKmenak.exec(QStringLiteral("alter table Stav0 rename to Stav0_stranou"));
        QVERIFY(g.FDTPodnik.edit());
        g.FDTPodnik.setValue(QStringLiteral("Nazev"), QStringLiteral("Lesy Hrádek a.s."));
        QVERIFY(g.FDTPodnik.post());
        QCOMPARE(form.LEvidence()->text(),
                 QStringLiteral("Podnik: Lesy Hrádek a.s. · rok: nezjištěn · data: ") + folder);
        g.FDConnectionKmenak.exec(QStringLiteral("alter table Stav0_stranou rename to Stav0"));

        dialogs.answers = {true};
        form.PrazdnaClick();
        QVERIFY2(!form.LEvidence()->text().contains(QStringLiteral("Lesy Hrádek")), qPrintable(form.LEvidence()->text()));
        QCOMPARE(StatusLine::of(&form)->said(), QStringLiteral("Databáze nahrazena prázdnou databází"));
    }

    // Every button of the main window says what it opens or does; the zoom
    // bar has its label and both buttons their hints.
    void hintsAndZoomLabel()
    {
        test::Folders f;
        test::ScriptedDialogs dialogs;
        Screens screens(f.paths(), dialogs);
        TForm1& form = screens.form1();
        for (QPushButton* b : form.findChildren<QPushButton*>())
            QVERIFY2(!b->toolTip().trimmed().isEmpty(), qPrintable(b->text()));
        QCOMPARE(form.button(QStringLiteral("Výrobní lístek"))->toolTip(), QStringLiteral("Výrobní lístek"));
        ZoomBar* bar = form.zoomBar();
        QCOMPARE(bar->label()->text(), QStringLiteral("Zvětšení:"));
        QCOMPARE(bar->SpeedButton1()->toolTip(), QStringLiteral("Zmenšit"));
        QCOMPARE(bar->SpeedButton2()->toolTip(), QStringLiteral("Zvětšit"));
    }
};

QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
