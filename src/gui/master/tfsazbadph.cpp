/*
 * Shows the VAT rates of the data module's rate table in a grid inside a modal dialog, with a
 * navigator limited to editing. Each showing re-reads the table, and closing by any route passes
 * through done, which first saves a pending edit.
 */
#include "master/tfsazbadph.h"

#include "app/tfglobal.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace kmenak {

using Button = DBNavigator::Button;

TFSazbaDph::TFSazbaDph(TFGlobal& global, QWidget* parent) : QDialog(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Sazby DPH"));
    setModal(true);

    // The model, grid and navigator all work on the same global rate table, so an edit in the grid
    // is what the navigator posts or cancels.
    model_ = new DataSetModel(&global.FDTDataSazbaDPH, this);
    model_->setDialogs(&dialogs());
    grid_ = new DBGrid(this);
    grid_->setDialogs(&dialogs());
    grid_->setModel(model_);
    grid_->horizontalHeader()->setStretchLastSection(true);

    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(&dialogs());
    navigator_->setDataSet(&global.FDTDataSazbaDPH);
    // The two rates are fixed rows: they are edited, never added or deleted.
    navigator_->setVisibleButtons({Button::Edit, Button::Post, Button::Cancel});

    // The button accepts; accept ends in the overridden done, which saves before closing.
    zavrit_ = new QPushButton(QStringLiteral("Zavřít"), this);
    connect(zavrit_, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navigator_);
    bottom->addStretch();
    bottom->addWidget(zavrit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(bottom);

    // The two fixed rows need little room, so the dialog is capped near its starting size.
    setMaximumSize(450, 220);
    resize(420, 200);
}

void TFSazbaDph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // An already open table is refreshed rather than reopened, which keeps its current row; a
    // closed one is opened. A failure is handled by guard and does not stop the dialog from
    // showing.
    guard([this] {
        DataSet& rates = global().FDTDataSazbaDPH;
        if (rates.isActive())
            rates.refresh();
        else
            rates.open();
    });
}

void TFSazbaDph::done(int result)
{
    // When postPending fails, done returns early, so the dialog stays open whether it was accepted
    // or rejected.
    if (!postPending(global().FDTDataSazbaDPH))
        return;
    QDialog::done(result);
}

} // namespace kmenak
