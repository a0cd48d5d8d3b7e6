#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QtTest>

using namespace kmenak;

namespace {

QProgressDialog* shownProgress()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QProgressDialog*>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void waitPastTheThreshold() { QThread::msleep(QtDialogs::kShowProgressAfterMs + 30); }

} // namespace

class ProgressDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Nothing shows for work that ends early; once it has taken long enough
    // the dialog shows, and "Zrušit" stops the work at its next step.
    void showsLateAndCancels()
    {
        QtDialogs dialogs;
        {
            const Progress progress = dialogs.progress(QStringLiteral("Obnova databáze"), true);
            progress.step(0, 10);
            progress.step(5, 10);
            QVERIFY(!shownProgress());

            waitPastTheThreshold();
            progress.step(6, 10);
            QProgressDialog* dialog = shownProgress();
            QVERIFY(dialog);
            QCOMPARE(dialog->labelText(), QStringLiteral("Obnova databáze"));
            QCOMPARE(dialog->value() * 10, dialog->maximum() * 6);
            QPushButton* cancel = dialog->findChild<QPushButton*>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("Zrušit"));

            cancel->click();
            QVERIFY_THROWS_EXCEPTION(Cancelled, progress.step(7, 10));
        }
        // Gone with the operation.
        QVERIFY(!shownProgress());
    }

    // Work that must not stop shows no "Zrušit", and neither a close nor Esc
    // takes the dialog away while the work runs.
    void withoutCancelWhereStoppingIsUnsafe()
    {
        QtDialogs dialogs;
        const Progress progress = dialogs.progress(QStringLiteral("Přepočet stavu"), false);
        progress.report(0, 4);
        waitPastTheThreshold();
        progress.report(1, 4);
        QProgressDialog* dialog = shownProgress();
        QVERIFY(dialog);
        QVERIFY(!dialog->findChild<QPushButton*>());
        dialog->close();
        QTest::keyClick(dialog, Qt::Key_Escape);
        progress.report(2, 4);
        QCOMPARE(shownProgress(), dialog);
        progress.report(4, 4);
    }
};

QTEST_MAIN(ProgressDialogTest)
#include "progress_dialog_test.moc"
