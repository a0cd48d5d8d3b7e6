/*
 * A modal dialog for choosing three linked codes: movement kind, performance and sub-performance.
 * The choosing itself is done by a CodeChoice held in choice_. Each non-spontaneous show builds a
 * new CodeChoice from the three public strings. showChoice then redraws every list and description
 * box from it and copies its codes back into the strings. A row picked in any list goes through
 * rowSelected to the matching select call, and everything is redrawn. OK asks the choice for
 * Vybrane and closes only if that call did not fail.
 */
#include "documents/tfpovypo.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "documents/codechoice.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kmenak {

namespace {

// Builds a two-column table of code and title. Rows are picked whole, one at a time, and are never
// edited; the code column is 60 px wide and the title column takes the rest.
QTableWidget* codeList(QWidget* owner, const QString& title)
{
    auto* list = new QTableWidget(0, 2, owner);
    list->setHorizontalHeaderLabels({QStringLiteral("Kód"), title});
    list->verticalHeader()->hide();
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setColumnWidth(0, 60);
    return list;
}

QLineEdit* descriptionBox(QWidget* owner)
{
    auto* box = new QLineEdit(owner);
    box->setReadOnly(true);
    return box;
}

// Refills a list with its rows and selects the chosen one, its signals held
// back so that filling is not taken for the user's selection.
void fill(QTableWidget* list, const QList<CodeChoice::Row>& rows, int selected)
{
    const QSignalBlocker block(list);
    list->clearContents();
    list->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        list->setItem(r, 0, new QTableWidgetItem(QString::number(rows[r].code)));
        list->setItem(r, 1, new QTableWidgetItem(rows[r].popis));
    }
    // The selection is cleared first, so a selected index of -1 or one past the rows leaves no row
    // chosen.
    list->clearSelection();
    if (selected >= 0 && selected < rows.size()) {
        list->setCurrentCell(selected, 0);
        list->selectRow(selected);
        list->scrollToItem(list->item(selected, 0));
    }
}

} // namespace

TFPoVyPo::TFPoVyPo(TFGlobal& global, QWidget* parent) : QDialog(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Pohyb, výkon, podvýkon"));
    setModal(true);
    pohyb_ = codeList(this, QStringLiteral("Druh pohybu"));
    vykon_ = codeList(this, QStringLiteral("Výkon"));
    podvykon_ = codeList(this, QStringLiteral("Podvýkon"));
    pohybPopis_ = descriptionBox(this);
    vykonPopis_ = descriptionBox(this);
    podvykonPopis_ = descriptionBox(this);
    // Each lambda captures its own list, so the one handler knows which of the three fired.
    for (QTableWidget* list : {pohyb_, vykon_, podvykon_})
        connect(list, &QTableWidget::itemSelectionChanged, this, [this, list] { rowSelected(list); });

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(ok_, &QPushButton::clicked, this, &TFPoVyPo::BBOKClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);

    auto* lists = new QGridLayout;
    int column = 0;
    for (const auto& [list, box] :
         {std::pair{pohyb_, pohybPopis_}, {vykon_, vykonPopis_}, {podvykon_, podvykonPopis_}}) {
        lists->addWidget(list, 0, column);
        lists->addWidget(box, 1, column);
        ++column;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(780, 360);
}

TFPoVyPo::~TFPoVyPo() = default;

void TFPoVyPo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restore after
    // minimising. Only a programmatic show such as exec refills the lists, so the user's current
    // picks are not reset.
    if (!event->spontaneous())
        Pohyby();
}

void TFPoVyPo::Pohyby()
{
    // The result of guard is ignored here, so showChoice runs even if building the choice failed.
    guard([this] {
        // The centre may have changed since the chooser was last shown.
        choice_ = std::make_unique<CodeChoice>(global().FDConnectionCiselnik, global().services().hierarchy.StrediskoJeES());
        // The caller's codes are seeded before CodeChoice::Pohyby so that the lists open on them.
        choice_->sPohyb = sPohyb;
        choice_->sVykon = sVykon;
        choice_->sPodvykon = sPodvykon;
        choice_->Pohyby();
    });
    showChoice();
}

void TFPoVyPo::showChoice()
{
    // With no choice, the three lists are emptied with nothing selected; the description boxes and
    // strings keep what they had.
    if (!choice_) {
        for (QTableWidget* list : {pohyb_, vykon_, podvykon_})
            fill(list, {}, -1);
        return;
    }
    const CodeChoice& c = *choice_;
    fill(pohyb_, c.pohyby(), c.pohybRow());
    fill(vykon_, c.vykony(), c.vykonRow());
    fill(podvykon_, c.podvykony(), c.podvykonRow());
    pohybPopis_->setText(c.pohybPopis);
    vykonPopis_->setText(c.vykonPopis);
    podvykonPopis_->setText(c.podvykonPopis);
    // After every redraw with a choice, the public strings hold the choice's codes, so the caller
    // reads them directly after Accepted.
    sPohyb = c.sPohyb;
    sVykon = c.sVykon;
    sPodvykon = c.sPodvykon;
}

void TFPoVyPo::rowSelected(QTableWidget* list)
{
    if (!choice_)
        return;
    // An empty selection, for example after the user deselects, changes nothing.
    const QList<QTableWidgetSelectionRange> ranges = list->selectedRanges();
    if (ranges.isEmpty())
        return;
    // Selection is single-row, so the first range's top row is the picked row.
    const int row = ranges.first().topRow();
    guard([&] {
        // Any list other than pohyb_ and vykon_ is taken as podvykon_.
        if (list == pohyb_)
            choice_->selectPohyb(row);
        else if (list == vykon_)
            choice_->selectVykon(row);
        else
            choice_->selectPodvykon(row);
    });
    // fill blocks the lists' signals, so this redraw does not call rowSelected again.
    showChoice();
}

void TFPoVyPo::BBOKClick()
{
    // With no choice the dialog still accepts with the strings unchanged. A failing Vybrane keeps
    // the dialog open.
    if (choice_ && !guard([this] { choice_->Vybrane(); }))
        return;
    showChoice();
    accept();
}

} // namespace kmenak
