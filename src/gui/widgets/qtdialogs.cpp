#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace kmenak {

namespace {

QString shown(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t;
}

// "SQLite|*.sl3|All|*.*" as Qt writes it: "SQLite (*.sl3);;All (*.*)".
QString qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '))));
    return filters.join(QLatin1String(";;"));
}

// A progress bar's resolution.
constexpr int kSteps = 1000;

// Work that must not stop keeps its dialog up: closed or hidden by Esc, it
// would no longer hold the user's clicks away from the rest of the program
// while the work still runs.
class UnstoppableProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

QString runDialog(QWidget* parent, const FileDialog& d, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, QString(), d.folder, qtFilter(d.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The operations ask about overwriting themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(d.defaultSuffix);
    if (!d.fileName.isEmpty())
        dialog.selectFile(d.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace

QString QtDialogs::saveFileName(const FileDialog& dialog)
{
    return runDialog(parent_, dialog, QFileDialog::AcceptSave);
}

QString QtDialogs::openFileName(const FileDialog& dialog)
{
    return runDialog(parent_, dialog, QFileDialog::AcceptOpen);
}

void QtDialogs::message(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), shown(text),
                    QMessageBox::Ok, parent_);
    box.exec();
}

void QtDialogs::warning(const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), shown(text), QMessageBox::Ok,
                    parent_);
    box.exec();
}

bool QtDialogs::question(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), shown(text),
                    QMessageBox::NoButton, parent_);
    QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

SaveChoice QtDialogs::saveChanges(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), shown(text),
                    QMessageBox::NoButton, parent_);
    QPushButton* yes = box.addButton(QStringLiteral("Ano"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Ne"), QMessageBox::NoRole);
    QPushButton* stay = box.addButton(QStringLiteral("Storno"), QMessageBox::RejectRole);
    box.setDefaultButton(stay);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == yes)
        return SaveChoice::Save;
    return box.clickedButton() == no ? SaveChoice::Drop : SaveChoice::Stay;
}

Progress QtDialogs::progress(const QString& title, bool cancellable)
{
    // Most runs end before anyone would read a dialog, so it is made only
    // once the work has taken long enough.
    struct Shown {
        QElapsedTimer clock;
        std::unique_ptr<QProgressDialog> dialog;
    };
    auto shown = std::make_shared<Shown>();
    shown->clock.start();
    return Progress([shown, title, cancellable, parent = parent_](qint64 done, qint64 total) {
        if (!shown->dialog) {
            if (shown->clock.elapsed() < kShowProgressAfterMs)
                return true;
            auto dialog = cancellable
                              ? std::make_unique<QProgressDialog>(title, QString(), 0, kSteps, parent)
                              : std::make_unique<UnstoppableProgressDialog>(title, QString(), 0, kSteps, parent);
            dialog->setWindowTitle(QApplication::applicationDisplayName());
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setMinimumDuration(0);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
            if (cancellable)
                dialog->setCancelButtonText(QStringLiteral("Zrušit"));
            else
                dialog->setCancelButton(nullptr);
            dialog->show();
            shown->dialog = std::move(dialog);
        }
        // A modal dialog's setValue lets the "Zrušit" click in.
        shown->dialog->setValue(total > 0 ? int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)) : 0);
        QCoreApplication::processEvents();
        return !shown->dialog->wasCanceled();
    });
}

} // namespace kmenak
