/*
 * Offers a modal chooser of price-list rows, reading them through its own query on the connection.
 * The rows are filtered by kind, picked with two radio buttons, and by the day they must be valid
 * on. Each time the chooser is shown, that day is reset to today, the filter is applied again and
 * the cursor moves to VybrSort. A radio click applies the filter again while keeping the current
 * code. OK is enabled only while there is a current row, and vybrany reads that row into a Vyber.
 */
#include "master/tfcissortiment.h"

#include "app/tfglobal.h"
#include "master/pricelist.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/fieldform.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kmenak {

TFCisSortiment::TFCisSortiment(TFGlobal& global, QWidget* parent)
    : QDialog(parent),
      ScreenBase(global),
      // The validity filter needs the date columns, so the query reads whole
      // rows and the grid shows four of them.
      query_(global.FDConnectionKmenak, QStringLiteral("select * from CenikSortimentu"))
{
    setWindowTitle(QStringLiteral("Sortiment"));
    setModal(true);
    // The rows are kept in "Kod" order.
    query_.setIndexFieldNames(QStringLiteral("Kod"));

    model_ = new DataSetModel(&query_, this);
    model_->setDialogs(&dialogs());
    grid_ = new DBGrid(this);
    grid_->setDialogs(&dialogs());
    grid_->setModel(model_);
    grid_->setReadOnly(true);
    applyColumns(*model_, *grid_,
                 {{QStringLiteral("Kod"), {}}, {QStringLiteral("Popis"), {}}, {QStringLiteral("CenaF"), {}},
                  {QStringLiteral("Jehl_druh"), {}}});
    grid_->horizontalHeader()->setStretchLastSection(true);

    rbJehl_ = new QRadioButton(QStringLiteral("Jehličnaté"), this);
    rbList_ = new QRadioButton(QStringLiteral("Listnaté"), this);
    // The needle-leaf kind is the default; a caller can check the other kind before exec, and
    // showEvent applies whichever is checked.
    rbJehl_->setChecked(true);
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(rbJehl_);
    kinds->addButton(rbList_);
    // clicked fires only on a user click, so a caller's setChecked before exec does not reopen the
    // query; the first show does.
    connect(rbJehl_, &QRadioButton::clicked, this, &TFCisSortiment::applyFilter);
    connect(rbList_, &QRadioButton::clicked, this, &TFCisSortiment::applyFilter);

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);
    // OK on an empty list would hand the caller no assortment.
    connect(&query_, &DataSet::currentRowChanged, this, &TFCisSortiment::updateOk);
    // Reopening the query resets its data, so OK is checked again then, not only when the row
    // moves.
    connect(&query_, &DataSet::dataReset, this, &TFCisSortiment::updateOk);

    auto* top = new QHBoxLayout;
    top->addWidget(rbJehl_);
    top->addWidget(rbList_);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok_);
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_);
    layout->addLayout(bottom);
    resize(520, 420);
    // The query is not open yet, so OK starts disabled.
    updateOk();
}

void TFCisSortiment::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Today is the day the chooser opens.
    day_ = QDate::currentDate();
    // DateFilter is public and is refreshed here, so callers read the condition of the day the
    // chooser was shown.
    DateFilter = dateFilter(day_);
    applyFilter();
    if (query_.isActive())
        query_.locate(QStringLiteral("Kod"), {VybrSort});
    // The result is reset to 0 (Rejected) on each show, so an Accepted left over from an earlier
    // exec does not carry over.
    setResult(0);
}

void TFCisSortiment::applyFilter()
{
    // day_ is still invalid only when applyFilter runs before the first show.
    if (!day_.isValid()) {
        day_ = QDate::currentDate();
        DateFilter = dateFilter(day_);
    }
    // The values are 1 for needle-leaf, 0 for broad-leaf and -1 when neither button is checked.
    const int kind = rbJehl_->isChecked() ? 1 : rbList_->isChecked() ? 0 : -1;
    // The code is taken before close(), which loses the current row; if the new filter drops that
    // row, locate finds nothing.
    const QVariant kod = query_.isActive() && query_.currentRow() >= 0 ? query_.value(QStringLiteral("Kod")) : QVariant();
    guard([&] {
        // Re-read every time: the price list may have changed since.
        query_.close();
        query_.setFilter(assortmentChooserFilter(kind, day_));
        query_.setFiltered(true);
        query_.open();
        if (!kod.isNull())
            query_.locate(QStringLiteral("Kod"), {kod});
    });
}

std::optional<TFCisSortiment::Vyber> TFCisSortiment::vybrany() const
{
    if (!query_.isActive() || query_.currentRow() < 0)
        return std::nullopt;
    Vyber v;
    v.Kod = query_.value(QStringLiteral("Kod")).toLongLong();
    v.Popis = query_.value(QStringLiteral("Popis")).toString();
    const QVariant cena = query_.value(QStringLiteral("CenaF"));
    // A null price stays an empty optional, not 0.
    if (!cena.isNull())
        v.CenaF = cena.toDouble();
    return v;
}

void TFCisSortiment::updateOk() { ok_->setEnabled(query_.isActive() && query_.currentRow() >= 0); }

} // namespace kmenak
