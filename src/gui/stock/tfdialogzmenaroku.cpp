/*
 * Modal year prompt for the year-end closing: fill loads the offered years into an editable combo
 * box, and askYear shows the dialog and turns the chosen or typed text into a year through
 * closingYearFromText.
 */
#include "stock/tfdialogzmenaroku.h"

#include "stock/uzaverka.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kmenak {

TFDialogZmenaRoku::TFDialogZmenaRoku(TFGlobal&, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Změnit rok"));
    setModal(true);

    rok_ = new QComboBox(this);
    rok_->setEditable(true);
    // A year typed in is not added to the list the closing offers.
    rok_->setInsertPolicy(QComboBox::NoInsert);
    ok_ = new QPushButton(QStringLiteral("Ano"), this);
    ok_->setDefault(true);
    cancel_ = new QPushButton(QStringLiteral("Ne"), this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rok_);
    layout->addLayout(buttons);
    resize(260, 100);
}

void TFDialogZmenaRoku::fill(const QList<int>& years, int proposed)
{
    rok_->clear();
    for (int year : years)
        rok_->addItem(QString::number(year));
    // The list opens on the proposed year when it offers it.
    const QString text = QString::number(proposed);
    // findText gives -1 when the proposed year is not offered, which leaves no item selected; the
    // edit text still shows it. For example, years 2023 and 2024 with 2025 proposed show 2025 with
    // no item chosen.
    rok_->setCurrentIndex(rok_->findText(text));
    rok_->setEditText(text);
}

int TFDialogZmenaRoku::askYear(const QList<int>& years, int proposed)
{
    fill(years, proposed);
    rok_->setFocus();
    // Any result other than acceptance returns the proposed year unchanged.
    if (exec() != QDialog::Accepted)
        return proposed;
    return closingYearFromText(rok_->currentText(), proposed);
}

} // namespace kmenak
