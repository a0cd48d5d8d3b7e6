/*
 * Shows the Les 1-01 indicators in a two-column, read-only table on a single tab. ObnovVKl
 * recomputes rows_ through les101 with the screen's own confirmed-only switch, and showRows
 * rebuilds the grid from rows_. Copying, the Excel export and the grid all read the same rows_, so
 * all three carry the figures of the last computation. The figures are recomputed on a show the
 * program asks for, on a click of the switch, and on a stock rebuild while the screen is visible.
 */
#include "reports/tfvkl.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "data/displaylocale.h"
#include "data/fieldvalue.h"
#include "reports/les101excel.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kmenak {

TFvkl::TFvkl(TFGlobal& global, QWidget* parent) : QWidget(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("VKL"));

    tabs_ = new QTabWidget(this);
    auto* page = new QWidget(tabs_);
    grid_ = new QTableWidget(0, 2, page);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Ukazatel"), QStringLiteral("Množství")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 380);
    grid_->setColumnWidth(1, 120);
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(grid_);
    tabs_->addTab(page, QStringLiteral("Les 1-01"));

    potvrzene_ = new QCheckBox(QStringLiteral("Zahrnout jen potvrzené záznamy"), this);
    // The screen's own switch, independent of the stock screen's.
    potvrzene_->setChecked(true);
    connect(potvrzene_, &QCheckBox::clicked, this, &TFvkl::CBPotvrzeneClick);
    copy_ = new QPushButton(QStringLiteral("Kopírovat"), this);
    copy_->setToolTip(QStringLiteral("Kopírovat do schránky"));
    connect(copy_, &QPushButton::clicked, this, &TFvkl::BBCopyClick);
    excel_ = new QPushButton(QStringLiteral("Export do excelu"), this);
    connect(excel_, &QPushButton::clicked, this, &TFvkl::BBExcelClick);
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, &TFvkl::BBHlavniOknoClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(zpet_, &QPushButton::clicked, this, &QWidget::close);
    zoomBar_ = new ZoomBar(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(copy_);
    bottom->addWidget(excel_);
    bottom->addWidget(hlavniOkno_);
    bottom->addWidget(zpet_);
    bottom->addSpacing(12);
    bottom->addWidget(zoomBar_);
    bottom->addSpacing(12);
    bottom->addWidget(potvrzene_);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    addStatusLine(this);
    resize(640, 520);
    new ScreenZoom(this, zoomBar_, zpet_, 3);

    // A saved document changes the figures; a hidden screen catches up when
    // it is shown.
    listen(global.services().stock.stockRebuilt, [this] {
        if (isVisible())
            ObnovVKl();
    });
}

TFvkl::~TFvkl() = default;

std::optional<ScreenBase::MainWindowButton> TFvkl::mainWindowButton() const
{
    return MainWindowButton{QStringLiteral("Vystupy pro VKL"), QStringLiteral("Statistický výkaz Les 1-01 a jeho sešit.")};
}

void TFvkl::prepareForPicture() { ObnovVKl(); }

void TFvkl::ObnovVKl()
{
    // Cleared first: if les101 does not return, rows_ stays empty and the grid is emptied instead
    // of keeping the previous figures.
    rows_.clear();
    guard([this] { rows_ = les101(global().FDConnectionKmenak, potvrzene_->isChecked()); });
    showRows();
}

void TFvkl::showRows()
{
    // The row count is set from the list before filling, so rows left over from a longer earlier
    // result are dropped; each setItem replaces the cell's previous item.
    grid_->setRowCount(int(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        grid_->setItem(r, 0, new QTableWidgetItem(rows_[r].ukazatel));
        auto* amount = new QTableWidgetItem(hundredthsText(rows_[r].mnozstvi));
        // Amounts are right-aligned so that their digits line up.
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid_->setItem(r, 1, amount);
    }
    // An empty result leaves the grid with no current cell.
    if (!rows_.isEmpty())
        grid_->setCurrentCell(0, 0);
}

void TFvkl::DBGridToSl(QStringList& lines) const
{
    if (rows_.isEmpty())
        return;
    // The header line carries the grid's two titles, tab-separated like the data lines.
    lines.append(QStringLiteral("Ukazatel\tMnožství"));
    // The amounts as stored, not cut to the grid's two decimals.
    for (const Les101Row& row : rows_)
        lines.append(row.ukazatel + QLatin1Char('\t')
                     + displayLocale().toString(row.mnozstvi, 'f', QLocale::FloatingPointShortest));
}

void TFvkl::CBPotvrzeneClick() { ObnovVKl(); }

void TFvkl::BBCopyClick()
{
    QStringList lines;
    DBGridToSl(lines);
    // Lines are joined by newlines with none at the end; an empty table puts an empty string on
    // the clipboard.
    QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    if (!rows_.isEmpty())
        grid_->setCurrentCell(0, 0);
}

void TFvkl::BBExcelClick()
{
    // The workbook gets the rows of the last computation, not a fresh one, so it matches what the
    // grid shows.
    guard([&] { saveLes101Workbook(dialogs(), rows_, global().paths().workDir); });
}

void TFvkl::BBHlavniOknoClick()
{
    // Without a main window nothing happens; otherwise it is shown, raised above other windows and
    // given the focus.
    QWidget* window = mainWindow();
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void TFvkl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window; only
    // a show the program asks for recomputes the figures.
    if (event->spontaneous())
        return;
    ObnovVKl();
}

} // namespace kmenak
