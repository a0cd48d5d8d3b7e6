#include "widgets/qtdialogs.h"

#include "widgets/statusline.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPointer>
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

// A box of the program's name with the text as written (no markup read
// into it). The window manager cuts a title wider than its box and a short
// text makes a narrow one, so the box is kept wide enough for its title; a
// long text wraps, as the box does by itself.
void fitTitle(QMessageBox& box)
{
    box.setTextFormat(Qt::PlainText);
    // Room for the title bar's icon and buttons beside the title.
    constexpr int kTitleBarExtra = 160;
    const int width = std::max(box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtra, 320);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

void showBox(QMessageBox::Icon icon, const QString& text, QWidget* parent)
{
    QMessageBox box(icon, QApplication::applicationDisplayName(), shown(text), QMessageBox::Ok, parent);
    fitTitle(box);
    box.exec();
}

// The window (not a modal dialog: that one asks by being up) of the user's
// last click or key press. Activation follows clicks only where a window
// manager makes it so; the input itself says which window the user works in.
class InputWindow : public QObject {
public:
    static void track()
    {
        if (!instance_ && qApp) {
            instance_ = new InputWindow(qApp);
            qApp->installEventFilter(instance_);
        }
    }
    static QWidget* window()
    {
        return instance_ && instance_->last_ && instance_->last_->isVisible() ? instance_->last_.data() : nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress) && watched->isWidgetType())
            if (QWidget* window = static_cast<QWidget*>(watched)->window(); !window->isModal())
                last_ = window;
        return false;
    }

private:
    using QObject::QObject;
    QPointer<QWidget> last_;
    static inline InputWindow* instance_ = nullptr;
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

QtDialogs::QtDialogs(QWidget* parent) : parent_(parent) { InputWindow::track(); }

QWidget* QtDialogs::owner() const
{
    // A modal window is the one that asked, since nothing else takes input
    // while it is up; otherwise the window the user works in. Parenting to
    // a fixed window would raise that one over the form being edited.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* used = InputWindow::window())
        return used;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return parent_;
}

QString QtDialogs::saveFileName(const FileDialog& dialog)
{
    return runDialog(owner(), dialog, QFileDialog::AcceptSave);
}

QString QtDialogs::openFileName(const FileDialog& dialog)
{
    return runDialog(owner(), dialog, QFileDialog::AcceptOpen);
}

void QtDialogs::message(const QString& text) { showBox(QMessageBox::Information, text, owner()); }

void QtDialogs::warning(const QString& text) { showBox(QMessageBox::Warning, text, owner()); }

void QtDialogs::error(const QString& text) { showBox(QMessageBox::Critical, text, owner()); }

void QtDialogs::status(const QString& text)
{
    // A modal editor has no status line: what it did is told on the window
    // it was opened from.
    StatusLine* line = StatusLine::of(QApplication::activeModalWidget());
    if (!line)
        line = StatusLine::of(InputWindow::window());
    if (!line)
        line = StatusLine::lastActive();
    if (!line)
        line = StatusLine::of(QApplication::activeWindow());
    if (!line)
        line = StatusLine::of(parent_);
    if (line)
        line->say(text);
}

bool QtDialogs::question(const QString& text)
{
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), shown(text),
                    QMessageBox::NoButton, owner());
    fitTitle(box);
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
                    QMessageBox::NoButton, owner());
    fitTitle(box);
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
    return Progress([shown, title, cancellable, parent = QPointer<QWidget>(owner())](qint64 done, qint64 total) {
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
