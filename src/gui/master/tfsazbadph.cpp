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

TFSazbaDph::TFSazbaDph(TFGlobal& global, QWidget* parent) : QDialog(parent), global_(global)
{
    setWindowTitle(QStringLiteral("Sazby DPH"));
    setModal(true);

    model_ = new DataSetModel(&global_.FDTDataSazbaDPH, this);
    model_->setDialogs(&global_.dialogs());
    grid_ = new DBGrid(this);
    grid_->setDialogs(&global_.dialogs());
    grid_->setModel(model_);
    grid_->horizontalHeader()->setStretchLastSection(true);

    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(&global_.dialogs());
    navigator_->setDataSet(&global_.FDTDataSazbaDPH);
    // The two rates are fixed rows: they are edited, never added or deleted.
    navigator_->setVisibleButtons({Button::Edit, Button::Post, Button::Cancel});

    zavrit_ = new QPushButton(QStringLiteral("Zavřít"), this);
    connect(zavrit_, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navigator_);
    bottom->addStretch();
    bottom->addWidget(zavrit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(bottom);

    setMaximumSize(450, 220);
    resize(420, 200);
}

void TFSazbaDph::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    try {
        DataSet& rates = global_.FDTDataSazbaDPH;
        if (rates.isActive())
            rates.refresh();
        else
            rates.open();
    } catch (const DbError& e) {
        global_.dialogs().message(e.message());
    }
}

void TFSazbaDph::done(int result)
{
    DataSet& rates = global_.FDTDataSazbaDPH;
    if (rates.isActive() && rates.isEditing()) {
        try {
            if (!rates.post())
                return;
        } catch (const DbError& e) {
            global_.dialogs().message(e.message());
            return;
        }
    }
    QDialog::done(result);
}

} // namespace kmenak
