/*
 * Base of the modal editors of one row in a table the editor holds by reference, so the table must
 * outlive it. The constructor makes OK and Zpět; a subclass builds its grid forms and hands them
 * to finishLayout, which lays them out and fixes the size. A non-spontaneous show puts an existing
 * current row into editing and then calls prepare. OK first settles every DBEdit and then calls
 * save; done cancels the change on any close that is not accepted.
 */
#include "master/roweditor.h"

#include "app/tfglobal.h"
#include "widgets/dbedit.h"
#include "widgets/fieldform.h"
#include "widgets/keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kmenak {

RowEditor::RowEditor(TFGlobal& global, TableDataSet& table, const QString& caption, QWidget* parent)
    : QDialog(parent), ScreenBase(global), table_(table)
{
    setWindowTitle(caption);
    setModal(true);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(ok_, &QPushButton::clicked, this, &RowEditor::BBOKClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);
}

void RowEditor::finishLayout(const QList<QGridLayout*>& forms)
{
    auto* layout = new QVBoxLayout(this);
    // The widest label in column 0 of any form sets column 0 of all of them; labels of 90 and 140
    // px give every form 140, so the edits line up.
    int labelWidth = 0;
    for (QGridLayout* form : forms)
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem* item = form->itemAtPosition(row, 0); item && item->widget())
                labelWidth = qMax(labelWidth, item->widget()->sizeHint().width());
    for (QGridLayout* form : forms) {
        form->setColumnMinimumWidth(0, labelWidth);
        form->setColumnMinimumWidth(1, 220);
        layout->addLayout(form);
    }
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(zpet_);
    layout->addLayout(buttons);
    // The buttons were made first but are reached last, under the forms.
    QWidget* last = nullptr;
    // Walks the focus chain from the dialog round to itself and keeps the last tab-reachable
    // widget other than the buttons; the chain then runs from it to OK and Zpět.
    for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (w != ok_ && w != zpet_ && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
            last = w;
    setTabChain({last, ok_, zpet_});
    // Editors keep the size they were designed with.
    adjustSize();
    // The size after adjustSize is fixed, so the dialog cannot be resized.
    setFixedSize(size());
}

void RowEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    guard([this] {
        // The state is read before edit(), because edit() would change it.
        const bool inserting = table_.state() == DataSet::State::Insert;
        // A table without a current row is not put into editing, yet prepare still runs.
        if (!inserting && table_.isActive() && table_.currentRow() >= 0)
            table_.edit();
        prepare(inserting);
    });
}

bool RowEditor::editsSettled()
{
    bool settled = true;
    // settle runs on every edit even after a failure, so each refused text is reported, and one
    // failure makes the result false.
    for (DBEdit* edit : findChildren<DBEdit*>())
        settled = edit->settle() && settled;
    return settled;
}

bool RowEditor::save()
{
    bool posted = false;
    // True only when the guarded call completed and post itself returned true.
    return guard([&] { posted = table_.post(); }) && posted;
}

void RowEditor::BBOKClick()
{
    if (!editsSettled())
        return;
    if (save())
        accept();
}

void RowEditor::done(int result)
{
    // Zpět, Escape and the window's close button all arrive here with a result other than
    // Accepted; only a table still in editing is cancelled.
    if (result != QDialog::Accepted && table_.isActive() && table_.isEditing())
        guard([this] { table_.cancel(); });
    QDialog::done(result);
}

QGridLayout* enterpriseNumberForm(QWidget* owner, TFGlobal& global)
{
    using Flag = DataSetModel::FlagStyle;
    static const QList<FieldSpec> fields = {
        {QStringLiteral("Cislo"), QStringLiteral("Číslo podniku"), {}, false, 0, Flag::Check, true},
    };
    // The form is built on the enterprise table FDTPodnik with the single Cislo field.
    FieldForm form(owner, global.FDTPodnik, &global.dialogs(), fields);
    form.addEdit(QStringLiteral("Cislo"));
    return form.layout();
}

} // namespace kmenak
