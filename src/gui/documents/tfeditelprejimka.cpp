/*
 * The electronic-acceptance dialog. FormShow copies the note's acceptance rows, the header's
 * document number and a proposed identifier; fillGrid then puts one row per line into the table,
 * where only the received m3 cell is editable. Typing received m3 in that cell or in the box below
 * goes through setReceived, which stores the text as typed, asks the note for the matching prm and
 * writes both cells back, while filling_ keeps itemChanged from reacting to those writes. The
 * boxes under the grid follow the current row through showRow. OK turns every row's received m3
 * into a number and hands the list with the identifier to ZapisElPrejimku; only a returned
 * correction closes the dialog.
 */
#include "documents/tfeditelprejimka.h"

#include "app/tfglobal.h"
#include "base/error.h"
#include "data/fieldvalue.h"
#include "documents/delivery.h"
#include "documents/tfdodacilist.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kmenak {

namespace {

// Column order of the grid; the header labels and the texts array in fillGrid follow it, and
// kColumns is the count.
enum Column { kRadek, kSortiment, kKod, kVydejM3, kVydejPrm, kPrijemM3, kPrijemPrm, kColumns };

constexpr int kNumberWidth = 80;

// Null gives an empty text, anything else its toString.
QString str(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A quantity as the grid shows it: two decimals; a typed text as typed.
QString quantityText(const QVariant& v)
{
    // A string variant is text the user typed and is shown unchanged, so "12," stays "12,"; a
    // number shows with two decimals.
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? displayLocale().toString(d, 'f', 2) : v.toString();
}

// A typed quantity as a number (decimal comma or point); none for a text
// that is no number.
std::optional<QVariant> parseQuantity(const QVariant& v)
{
    // A value that is no string (a number or null) passes through; only text goes through the
    // conversion a REAL column uses.
    if (v.typeId() != QMetaType::QString)
        return v;
    static const FieldDef def{QStringLiteral("m3"), QStringLiteral("REAL"), ColumnType{ColumnKind::Float}};
    try {
        return convertFieldValue(def, v.toString().trimmed());
    } catch (const Error&) {
        // An Error from the conversion means the text is no number.
        return std::nullopt;
    }
}

QLineEdit* box(QWidget* parent, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setReadOnly(readOnly);
    e->setFixedWidth(kNumberWidth);
    return e;
}

} // namespace

TFEditElPrejimka::TFEditElPrejimka(TFGlobal& global, QWidget* parent) : QDialog(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Elektronická přejímka"));
    setModal(true);

    doklad_ = box(this, true);
    // The columns are sized first so that the minimum width below fits them all with frames and a
    // vertical scroll bar.
    grid_ = new QTableWidget(0, kColumns, this);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Řádek"), QStringLiteral("Sortiment"), QStringLiteral("Kód"),
                                      QStringLiteral("Výdej m3"), QStringLiteral("Výdej prm"), QStringLiteral("Příjem m3"),
                                      QStringLiteral("Příjem prm")});
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setColumnWidth(kRadek, 50);
    grid_->setColumnWidth(kSortiment, 170);
    grid_->setColumnWidth(kKod, 60);
    for (int c = kVydejM3; c < kColumns; ++c)
        grid_->setColumnWidth(c, 75);
    grid_->setMinimumWidth(grid_->horizontalHeader()->length() + 2 * grid_->frameWidth()
                           + grid_->verticalScrollBar()->sizeHint().width());

    sortiment_ = new QLineEdit(this);
    sortiment_->setReadOnly(true);
    sortiment_->setMinimumWidth(260);
    kod_ = box(this, true);
    vydejM3_ = box(this, true);
    vydejPrm_ = box(this, true);
    prijemM3_ = box(this, false);
    // Not stored: it always follows the received m3.
    prijemPrm_ = box(this, true);
    identifier_ = new QLineEdit(this);
    identifier_->setFixedWidth(kNumberWidth);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);

    // Each label gets its box as buddy, so its mnemonic moves focus there.
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("Doklad"), doklad_));
    top->addWidget(doklad_);
    top->addStretch();

    auto* form = new QGridLayout;
    form->addWidget(label(QStringLiteral("Sortiment"), sortiment_), 0, 0);
    auto* sortLine = new QHBoxLayout;
    sortLine->addWidget(sortiment_, 1);
    sortLine->addWidget(kod_);
    // The assortment and its code span three columns; column 3 takes the spare width.
    form->addLayout(sortLine, 0, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("m3"), this), 1, 1);
    form->addWidget(new QLabel(QStringLiteral("prm"), this), 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Výdej do elektronické přejímky"), this), 2, 0);
    form->addWidget(vydejM3_, 2, 1);
    form->addWidget(vydejPrm_, 2, 2);
    form->addWidget(label(QStringLiteral("Příjem z elektronické přejímky"), prijemM3_), 3, 0);
    form->addWidget(prijemM3_, 3, 1);
    form->addWidget(prijemPrm_, 3, 2);
    form->addWidget(label(QStringLiteral("Identifikátor elektronické přejímky"), identifier_), 4, 0);
    form->addWidget(identifier_, 4, 1);
    form->setColumnStretch(3, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The width stays at the layout's hint; the height can grow from 380 and starts at 420.
    setMinimumHeight(380);
    setFixedWidth(sizeHint().width());
    resize(width(), 420);

    // Moving in the grid refreshes the boxes below.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { DBESortimentChange(); });
    connect(grid_, &QTableWidget::itemChanged, this, &TFEditElPrejimka::itemChanged);
    // With no current row the typed text goes nowhere; showRow also makes the box read-only then.
    connect(prijemM3_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const int row = currentRow();
        if (row >= 0)
            setReceived(row, text);
    });
    connect(ok_, &QPushButton::clicked, this, &TFEditElPrejimka::BBOKClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);
}

TFEditElPrejimka::~TFEditElPrejimka() = default;

void TFEditElPrejimka::bindToScreens()
{
    if (TFDodaciList* notes = findScreen<TFDodaciList>())
        setNote(&notes->note());
}

int TFEditElPrejimka::editAcceptance()
{
    // Without a note nothing is shown and Rejected is returned.
    if (!note_)
        return QDialog::Rejected;
    FormShow();
    return exec();
}

void TFEditElPrejimka::FormShow()
{
    // Cleared first, so a failure inside the guard leaves an empty dialog rather than the last
    // note's rows.
    written_.reset();
    rows_.clear();
    doklad_->clear();
    identifier_->clear();
    if (note_) {
        guard([this] {
            const DataSet& header = note_->header;
            // The document number comes from the header's first row, only when the header is
            // active, has the field and has a row.
            const int f = header.isActive() ? header.fieldIndex(deliveryHeader().document.name) : -1;
            if (f >= 0 && header.recordCount() > 0)
                doklad_->setText(str(header.rowValue(0, f)));
            rows_ = note_->acceptanceRows();
            identifier_->setText(QString::number(note_->NoveIdPrejimka()));
        });
    }
    fillGrid();
    // With no note the default Controls apply and OK stays disabled.
    const DeliveryNote::Controls c = note_ ? note_->NastavOvladani() : DeliveryNote::Controls{};
    ok_->setEnabled(note_ && c.acceptanceOk);
    // A disabled OK shows the note's reason as its tooltip.
    ok_->setToolTip(ok_->isEnabled() ? QStringLiteral("Zapsat změny") : c.acceptanceOkHint);
}

void TFEditElPrejimka::fillGrid()
{
    // filling_ stays true for the whole fill, so the setItem calls do not reach setReceived.
    QScopedValueRollback guardFill(filling_, true);
    grid_->setRowCount(int(rows_.size()));
    for (int r = 0; r < rows_.size(); ++r) {
        const DeliveryNote::AcceptanceRow& row = rows_[r];
        const QString texts[kColumns] = {str(row.idDodavka),       row.sortiment,
                                         str(row.kodSort),         quantityText(row.vydejM3),
                                         quantityText(row.vydejPrm), quantityText(row.prijemM3),
                                         quantityText(row.prijemPrm)};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c != kPrijemM3)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c != kSortiment)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid_->setItem(r, c, item);
        }
    }
    // The explicit refresh also covers an empty grid, where no current cell changes.
    if (!rows_.isEmpty())
        grid_->setCurrentCell(0, kPrijemM3);
    DBESortimentChange();
}

int TFEditElPrejimka::currentRow() const
{
    const int r = grid_->currentRow();
    // -1 when the table has no current row or one beyond rows_.
    return r >= 0 && r < rows_.size() ? r : -1;
}

void TFEditElPrejimka::DBESortimentChange() { showRow(currentRow()); }

void TFEditElPrejimka::showRow(int r)
{
    const bool has = r >= 0;
    // With no row a default row clears every box.
    const DeliveryNote::AcceptanceRow row = has ? rows_[r] : DeliveryNote::AcceptanceRow{};
    sortiment_->setText(row.sortiment);
    sortiment_->setToolTip(row.sortiment);
    sortiment_->setCursorPosition(0);
    kod_->setText(str(row.kodSort));
    vydejM3_->setText(quantityText(row.vydejM3));
    vydejPrm_->setText(quantityText(row.vydejPrm));
    // The box being typed in keeps its text.
    if (!prijemM3_->hasFocus() || !has)
        prijemM3_->setText(quantityText(row.prijemM3));
    prijemPrm_->setText(quantityText(row.prijemPrm));
    prijemM3_->setReadOnly(!has);
}

QVariant TFEditElPrejimka::receivedNumber(int row) const
{
    const std::optional<QVariant> n = parseQuantity(rows_[row].prijemM3);
    // A text that is no number, or an empty value, counts as 0.0 for the prm conversion, so "abc"
    // asks for the prm of 0 m3.
    return n && !n->isNull() ? *n : QVariant(0.0);
}

double TFEditElPrejimka::receivedM3(int row) const
{
    const QVariant& typed = rows_[row].prijemM3;
    const std::optional<QVariant> n = parseQuantity(typed);
    // row + 1 gives the core the row's 1-based number alongside the typed text.
    return n && !n->isNull() ? n->toDouble() : DeliveryNote::receivedQuantity(row + 1, str(typed));
}

void TFEditElPrejimka::setReceived(int row, const QString& text)
{
    if (row < 0 || row >= rows_.size())
        return;
    DeliveryNote::AcceptanceRow& r = rows_[row];
    // The text is kept as typed; it becomes a number only in receivedM3 at OK.
    r.prijemM3 = text;
    // If receivedPrm fails, the row keeps its earlier prm.
    guard([&] { r.prijemPrm = note_ ? note_->receivedPrm(r.kodSort, receivedNumber(row)) : QVariant(); });
    {
        // The cells are written under filling_, so itemChanged does not call setReceived again.
        QScopedValueRollback guardFill(filling_, true);
        // The cell is rewritten only when its text differs, so the cell just typed into is left
        // alone.
        if (QTableWidgetItem* item = grid_->item(row, kPrijemM3); item && item->text() != text)
            item->setText(text);
        if (QTableWidgetItem* item = grid_->item(row, kPrijemPrm))
            item->setText(quantityText(r.prijemPrm));
    }
    // Only the current row's boxes are redrawn, and showRow leaves a focused received box as
    // typed.
    if (row == currentRow())
        showRow(row);
}

void TFEditElPrejimka::itemChanged(QTableWidgetItem* item)
{
    // Writes from filling and edits in other columns are ignored.
    if (filling_ || !item || item->column() != kPrijemM3)
        return;
    setReceived(item->row(), item->text());
}

void TFEditElPrejimka::BBOKClick()
{
    if (!note_ || !ok_->isEnabled())
        return;
    // A value still being typed into the grid is taken first.
    const QModelIndex current = grid_->currentIndex();
    // Moving the current index away and back commits an open cell editor; its itemChanged then
    // stores the value through setReceived.
    grid_->setCurrentIndex(QModelIndex());
    grid_->setCurrentIndex(current);
    std::optional<DeliveryNote::Correction> made;
    guard([&] {
        QList<double> received;
        // A row whose text is refused throws inside the guard, so made stays empty and nothing is
        // written.
        for (int r = 0; r < rows_.size(); ++r)
            received.append(receivedM3(r));
        made = note_->ZapisElPrejimku(identifier_->text().trimmed(), received);
    });
    // An empty result keeps the dialog open and written_ as it was.
    if (!made)
        return;
    written_ = made;
    accept();
}

} // namespace kmenak
