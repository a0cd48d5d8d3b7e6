/*
 * Shows the enterprise's invoices from the shared invoice table in a read-only grid beside an
 * invoice form, and under them a second grid with the lines of the current invoice and three boxes
 * with their sums. FakturaDodavky ties the two together: it binds the line query to the current
 * invoice's ID_Faktura and ID_Podnik, reads it again, and sums its three amount columns into
 * totals_ and the boxes. It runs after every scroll and delete of the invoice table, on each
 * non-spontaneous show, and before a picture is taken. The navigator's Delete is handed to the
 * invoices service. The Excel and EUDR buttons, and closing, first post any pending change to the
 * invoice table and stop when that fails.
 */
#include "invoicing/tffaktury.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "master/places.h"
#include "data/displaylocale.h"
#include "reports/tfmapa.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/fieldform.h"
#include "widgets/statusline.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kmenak {

namespace {

using Button = DBNavigator::Button;

// Fixed notation with two decimals in the display locale, so 12.5 always shows as 12.50, written
// with that locale's separators.
QString amountText(double value) { return displayLocale().toString(value, 'f', 2); }

// Parented to owner, so Qt deletes it with the screen; the caller only keeps the pointer.
QLineEdit* totalEdit(QWidget* owner)
{
    auto* edit = new QLineEdit(owner);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(130);
    return edit;
}

// Built on the first call as a function-local static and then shared by every call; applyColumns
// below applies it to the lines model and grid.
const QList<FieldSpec>& lineFields()
{
    static const QList<FieldSpec> specs = {
        {QStringLiteral("ID_Doklad"), {}, {}, true},
        {QStringLiteral("ID_Dodavka"), QStringLiteral("Dodávka")},
        {QStringLiteral("Sortiment"), {}},
        {QStringLiteral("SortimentPopis"), QStringLiteral("Název sortimentu"), {}, false, 200},
        {QStringLiteral("Mnozstvi"), QStringLiteral("m3")},
        {QStringLiteral("MnozstviPrm"), QStringLiteral("Prm")},
        {QStringLiteral("CenaF"), QStringLiteral("Cena Kč/MJ")},
        {QStringLiteral("sDPH"), {}, {}, true},
        {QStringLiteral("DPH"), {}},
        {QStringLiteral("CenaBezDph"), QStringLiteral("Kč bez DPH")},
        {QStringLiteral("CenaDph"), {}},
        {QStringLiteral("CenaSDph"), QStringLiteral("Kč s DPH")},
    };
    return specs;
}

// Dialogs are set before the model; the grid only displays rows and never edits them.
DBGrid* readOnlyGrid(QWidget* owner, DataSetModel* model, Dialogs* dialogs)
{
    auto* grid = new DBGrid(owner);
    grid->setDialogs(dialogs);
    grid->setModel(model);
    grid->setReadOnly(true);
    return grid;
}

} // namespace

// lines_ is only constructed here on the Kmenak connection; it stays closed until FakturaDodavky
// first binds and opens it.
TFFaktury::TFFaktury(TFGlobal& global, QWidget* parent)
    : QWidget(parent), ScreenBase(global), lines_(global.FDConnectionKmenak, invoiceLinesQuery())
{
    setWindowTitle(QStringLiteral("Faktury"));
    TableDataSet& faktura = global.FDTFaktura;
    Dialogs* dialogs = &global.dialogs();

    // The form's edits are collected into edits_, which edits() hands out.
    QLayout* form = buildInvoiceForm(this, global, dialogs, true, {}, edits_);

    invoicesModel_ = new DataSetModel(&faktura, this);
    invoicesModel_->setDialogs(dialogs);
    grid1_ = readOnlyGrid(this, invoicesModel_, dialogs);
    grid1_->setToolTip(QStringLiteral("Faktury"));
    // The enterprise is the current one; the numbers say what they count.
    invoicesModel_->setHidden(QStringLiteral("ID_Podnik"));
    invoicesModel_->setTitle(QStringLiteral("ID_Faktura"), QStringLiteral("Interní číslo"));
    invoicesModel_->setTitle(QStringLiteral("ID_Doklad"), QStringLiteral("Dodací list"));
    invoicesModel_->setTitle(QStringLiteral("Cislo"), QStringLiteral("Faktura číslo"));
    // Only cells of the customer column get text, see customerHint.
    grid1_->setCellHint([this](const QModelIndex& index) { return customerHint(index); });

    linesModel_ = new DataSetModel(&lines_, this);
    linesModel_->setDialogs(dialogs);
    grid2_ = readOnlyGrid(this, linesModel_, dialogs);
    grid2_->setToolTip(QStringLiteral("Dodávky"));
    applyColumns(*linesModel_, *grid2_, lineFields());

    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(dialogs);
    navigator_->setDataSet(&faktura);
    // Insert, edit and post are not offered here; invoices are only browsed and deleted.
    navigator_->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last, Button::Delete});
    // The deletion asks itself and unlinks the invoice's notes with it.
    navigator_->beforeAction = [this](Button button) {
        // Any button other than Delete goes ahead as the navigator normally does it.
        if (button != Button::Delete)
            return true;
        guard([this] { this->global().services().invoices.deleteCurrentInvoice(); });
        // False stops the navigator from deleting the row itself, whether or not the service call
        // succeeded, so the row is never deleted twice.
        return false;
    };

    bezDph_ = totalEdit(this);
    dph_ = totalEdit(this);
    sDph_ = totalEdit(this);
    auto* totals = new QGridLayout;
    totals->addWidget(new QLabel(QStringLiteral("Celkem Kč  bez DPH"), this), 0, 0);
    totals->addWidget(bezDph_, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("Celkem Kč DPH"), this), 1, 0);
    totals->addWidget(dph_, 1, 1);
    totals->addWidget(new QLabel(QStringLiteral("CelkemKč s DPH"), this), 2, 0);
    totals->addWidget(sDph_, 2, 1);
    // The empty third column takes all the spare width, keeping the labels and boxes packed to the
    // left.
    totals->setColumnStretch(2, 1);

    excel_ = new QPushButton(QStringLiteral("Export do excelu"), this);
    connect(excel_, &QPushButton::clicked, this, &TFFaktury::BBExcelFaktClick);
    eudr_ = new QPushButton(QStringLiteral("EUDR"), this);
    eudr_->setToolTip(QStringLiteral("Plochy, odkud pochází dříví faktury, pro prohlášení EUDR (GeoJSON)"));
    connect(eudr_, &QPushButton::clicked, this, &TFFaktury::BBEudrClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    // close() passes through closeEvent, so Zpět is refused too when the pending change cannot be
    // posted.
    connect(zpet_, &QPushButton::clicked, this, &QWidget::close);

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Faktury"), this));
    right->addWidget(grid1_, 1);
    right->addWidget(new QLabel(QStringLiteral("Dodávky"), this));
    right->addWidget(grid2_, 1);
    right->addLayout(totals);
    auto* top = new QHBoxLayout;
    top->addLayout(form);
    top->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(navigator_);
    bottom->addSpacing(12);
    bottom->addWidget(excel_);
    bottom->addWidget(eudr_);
    bottom->addStretch();
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    addStatusLine(this);
    resize(1150, 620);

    // Each move of the invoice table rebinds the line query to the new current invoice.
    listen(faktura.afterScroll, [this] { guard([this] { FakturaDodavky(); }); });
    // After a delete another row, or none, is current, so the lines and sums are rebuilt for it or
    // cleared.
    listen(faktura.afterDelete, [this] { guard([this] { FakturaDodavky(); }); });
}

TFFaktury::~TFFaktury() = default;

std::optional<ScreenBase::MainWindowButton> TFFaktury::mainWindowButton() const
{
    return MainWindowButton{QStringLiteral("Faktury"), QStringLiteral("Faktury podniku, jejich sešity a export EUDR.")};
}

// A picture needs the lines and sums without waiting for showEvent.
void TFFaktury::prepareForPicture() { FakturaDodavky(); }

void TFFaktury::FakturaDodavky()
{
    const TableDataSet& faktura = global().FDTFaktura;
    // Everything is reset first, so with no current invoice the sums stay empty and the line query
    // is closed.
    totals_ = {};
    bezDph_->clear();
    dph_->clear();
    sDph_->clear();
    // A negative current row means an empty or unpositioned table.
    if (!faktura.isActive() || faktura.currentRow() < 0) {
        lines_.close();
        return;
    }
    // Both parameters come from the same current invoice row, so the lines can never belong to
    // another enterprise's invoice.
    lines_.setParam(QStringLiteral(":IdFaktura"), faktura.value(QStringLiteral("ID_Faktura")));
    lines_.setParam(QStringLiteral(":IdPodnik"), faktura.value(QStringLiteral("ID_Podnik")));
    // An open query is refreshed with the new parameters; the first call opens it instead.
    if (lines_.isActive())
        lines_.refresh();
    else
        lines_.open();
    // The three column indexes are looked up once and then used for every row read by number.
    const int base = lines_.fieldIndex(QStringLiteral("CenaBezDph"));
    const int vat = lines_.fieldIndex(QStringLiteral("CenaDph"));
    const int total = lines_.fieldIndex(QStringLiteral("CenaSDph"));
    // The query rounds each line, so the sums agree with the lines shown.
    for (int r = 0; r < lines_.recordCount(); ++r)
        totals_.add({lines_.rowValue(r, base).toDouble(), lines_.rowValue(r, vat).toDouble(),
                     lines_.rowValue(r, total).toDouble()});
    // The line cursor goes back to the first line, so the grid starts at the top; an empty result
    // has no row to move to.
    if (!lines_.isEmpty())
        lines_.first();
    bezDph_->setText(amountText(totals_.base));
    dph_->setText(amountText(totals_.vat));
    sDph_->setText(amountText(totals_.total));
}

void TFFaktury::BBExcelFaktClick()
{
    TableDataSet& faktura = global().FDTFaktura;
    // The workbook is written from the stored invoice.
    if (!postPending(faktura) || !faktura.isActive() || faktura.currentRow() < 0)
        return;
    // The workbook is keyed by the invoice's internal number, read as a 64-bit integer.
    guard([&] { saveInvoiceWorkbook(global(), faktura.value(QStringLiteral("ID_Faktura")).toLongLong()); });
}


// Exports the current invoice's due-diligence data and, when the export produced anything, draws
// its trace on the map screen.
void TFFaktury::BBEudrClick()
{
    TableDataSet& faktura = global().FDTFaktura;
    if (!postPending(faktura) || !faktura.isActive() || faktura.currentRow() < 0)
        return;
    // Read before the lambda, so both service calls use the same invoice.
    const qint64 id = faktura.value(QStringLiteral("ID_Faktura")).toLongLong();
    guard([&] {
        // An empty result from EudrSave skips the map; otherwise EudrTrace for the same invoice is
        // handed to the TFMapa screen found through findScreen.
        if (!global().services().dueDiligence.EudrSave({}, id).isEmpty())
            showEudrMap(findScreen<TFMapa>(), global().services().dueDiligence.EudrTrace({}, id));
    });
}

void TFFaktury::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows come from the window system, for example when the window is restored; they
    // keep the current filter and lines.
    if (event->spontaneous())
        return;
    // The browser lists every invoice of the enterprise.
    guard([this] { global().FDTFaktura.setFiltered(false); });
    // Dropping the filter may change the current invoice, so the lines are read after it.
    guard([this] { FakturaDodavky(); });
}

void TFFaktury::closeEvent(QCloseEvent* event)
{
    // An order or issuer typed here is kept, not left pending in the shared
    // table for the invoice screen to drop.
    if (!postPending(global().FDTFaktura)) {
        // An ignored close event keeps the window open, with the unposted change still in the
        // table.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// Row numbers of the model are used directly as rows of the invoice table, so this relies on the
// grid showing the table's rows in their own order.
QString TFFaktury::customerHint(const QModelIndex& index) const
{
    const DataSet& faktura = global().FDTFaktura;
    const int f = faktura.fieldIndex(QStringLiteral("Odberatel"));
    // Any other column, a row past the end, or a table without Odberatel gets an empty hint; the
    // column name is matched case-insensitively.
    if (!index.isValid() || f < 0 || index.row() >= faktura.recordCount()
        || invoicesModel_->fieldName(index.column()).compare(QStringLiteral("Odberatel"), Qt::CaseInsensitive) != 0)
        return {};
    // The stored customer number is turned into a name through warehouseName on the Kmenak
    // connection.
    return warehouseName(global().FDConnectionKmenak, faktura.rowValue(index.row(), f));
}

} // namespace kmenak
