/*
 * Runs the price-list screen, where a form and a read-only grid both work on the global price-list
 * table, with a navigator to insert, delete, edit, post and cancel rows. Two date pickers mirror
 * the current row's validity dates. FDTCenikSortAfterScroll pushes the row's dates into the
 * pickers after each scroll or cancel, and the pickers' signals go back through writeDate, which
 * puts the row into editing before setting the field. The rate field is disabled, and ticking the
 * reduced flag fills it from vatRate. Export and the VAT-rate button both post a pending edit
 * before they do anything else.
 */
#include "master/tfceniksort.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "master/pricelist.h"
#include "master/tfsazbadph.h"
#include "widgets/datasetmodel.h"
#include "widgets/datepicker.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/fieldform.h"
#include "widgets/statusline.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kmenak {

namespace {

using Button = DBNavigator::Button;

// These names are shared by the field specs, the form edits and the picker handlers, so they must
// match the table's column names exactly.
const QString kPlatiOd = QStringLiteral("Plati_Od");
const QString kPlatiDo = QStringLiteral("Plati_Do");

// The day a validity field holds; invalid when it is empty.
QDate dayOf(const QVariant& value)
{
    // A datetime gives its date part; a value of any other type, such as a string, also yields an
    // invalid date.
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return {};
}

} // namespace

// The price list's fields, for the grid and the form alike.
const QList<FieldSpec>& TFCenikSort::fields()
{
    using Flag = DataSetModel::FlagStyle;
    // The list is built once, on the first call, and the same list feeds both the form and
    // applyColumns, so the grid and the form label and format each field alike.
    static const QList<FieldSpec> specs = {
        {QStringLiteral("Kod"), QStringLiteral("Kód")},
        {QStringLiteral("Popis"), QStringLiteral("Popis"), {}, false, 220},
        {QStringLiteral("RFP"), QStringLiteral("RFP")},
        {QStringLiteral("CenaF"), QStringLiteral("Cena"), QStringLiteral("Cena fakturační")},
        {kPlatiOd, QStringLiteral("Platí od")},
        {kPlatiDo, QStringLiteral("Platí do")},
        {QStringLiteral("SnizenaDPH"), QStringLiteral("Snížená DPH"), QStringLiteral("Snížená"), false, 0, Flag::YesNo},
        // The rate follows from the VAT rates and the reduced flag.
        {QStringLiteral("DPH"), QStringLiteral("DPH"), QStringLiteral("Sazba DPH %"), false, 0, Flag::Check, true},
        {QStringLiteral("RF"), QStringLiteral("RF"), {}, true},
        {QStringLiteral("Jehl_druh"), QStringLiteral("Jehličnatý"), QStringLiteral("Jehličnaté"), true},
        {QStringLiteral("DatumZmeny"), QStringLiteral("Datum změny"), {}, true},
    };
    // The reference points to the function-local static, so it stays valid for as long as the
    // program runs.
    return specs;
}

TFCenikSort::TFCenikSort(TFGlobal& global, QWidget* parent) : QWidget(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Ceník sortimentů"));
    TableDataSet& table = global.FDTCenikSort;
    Dialogs* dialogs = &global.dialogs();

    // The pickers are made before the form because addEdit takes them as companions of the two
    // validity edits.
    pickerOd_ = new DatePicker(this);
    pickerDo_ = new DatePicker(this);
    connect(pickerOd_, &DatePicker::closeUp, this, &TFCenikSort::DTPPlatiOdCloseUp);
    connect(pickerDo_, &DatePicker::closeUp, this, &TFCenikSort::DTPPlatiDoCloseUp);
    // The "to" picker also writes on a plain click, not only when its calendar closes.
    connect(pickerDo_, &DatePicker::clicked, this, &TFCenikSort::DTPPlatiDoCloseUp);
    // A date typed into a picker is the user's choice as much as a picked one.
    connect(pickerOd_, &DatePicker::edited, this, &TFCenikSort::DTPPlatiOdCloseUp);
    connect(pickerDo_, &DatePicker::edited, this, &TFCenikSort::DTPPlatiDoCloseUp);

    nastaveniDph_ = new QPushButton(QStringLiteral("Nastavení sazby DPH"), this);
    connect(nastaveniDph_, &QPushButton::clicked, this, &TFCenikSort::BBNastaveniDphClick);

    // The form's rows follow the order of the addEdit calls below, not the order of the specs.
    FieldForm form(this, table, dialogs, fields());
    kod_ = form.addEdit(QStringLiteral("Kod"));
    popis_ = form.addEdit(QStringLiteral("Popis"));
    rf_ = form.addEdit(QStringLiteral("RF"), nullptr, true);
    rfp_ = form.addEdit(QStringLiteral("RFP"));
    cenaF_ = form.addEdit(QStringLiteral("CenaF"));
    jehl_ = form.addCheckBox(QStringLiteral("Jehl_druh"));
    platiOd_ = form.addEdit(kPlatiOd, pickerOd_);
    platiDo_ = form.addEdit(kPlatiDo, pickerDo_);
    dph_ = form.addEdit(QStringLiteral("DPH"));
    // The rate is never typed: it is the rate set in the VAT-rate screen,
    // the reduced one when "Snížená" is checked. Greyed, it does not look
    // like a box that takes typing.
    dph_->setEnabled(false);
    dph_->setToolTip(QStringLiteral("Sazba se nepíše: je to základní sazba z „Nastavení sazby DPH“, "
                                    "nebo snížená, když je zaškrtnuto „Snížená“."));
    snizena_ = form.addCheckBoxBeside(QStringLiteral("SnizenaDPH"));
    // The handler is tied to clicked, which Qt emits only when the user clicks the box, not when a
    // row change sets it. Scrolling therefore never recomputes the rate.
    connect(snizena_, &QCheckBox::clicked, this, &TFCenikSort::DBCBSnizenaClick);
    form.addWide(nastaveniDph_);
    form.finish();
    popis_->setMinimumWidth(220);

    model_ = new DataSetModel(&table, this);
    model_->setDialogs(dialogs);
    grid_ = new DBGrid(this);
    grid_->setDialogs(dialogs);
    grid_->setModel(model_);
    // Edits go through the form and the navigator; the grid only shows the rows and moves between
    // them.
    grid_->setReadOnly(true);
    applyColumns(*model_, *grid_, fields());

    import_ = new QPushButton(QStringLiteral("Import"), this);
    import_->setToolTip(QStringLiteral("Načtení ceníku z textového souboru"));
    export_ = new QPushButton(QStringLiteral("Export"), this);
    export_->setToolTip(QStringLiteral("Uložení ceníku do textového souboru"));
    connect(import_, &QPushButton::clicked, this, &TFCenikSort::BBImportClick);
    connect(export_, &QPushButton::clicked, this, &TFCenikSort::BBExportClick);

    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(dialogs);
    navigator_->setDataSet(&table);
    navigator_->setVisibleButtons({Button::Insert, Button::Delete, Button::Edit, Button::Post, Button::Cancel});
    navigator_->setHint(Button::Insert, QStringLiteral("Vložit lístek"));
    navigator_->setHint(Button::Delete, QStringLiteral("Odstranit lístek"));
    navigator_->setHint(Button::Edit, QStringLiteral("Povolit editaci"));
    navigator_->setHint(Button::Post, QStringLiteral("Potvrdit změny"));
    navigator_->setHint(Button::Cancel, QStringLiteral("Zrušit změny"));

    startSet_ = new QPushButton(QStringLiteral("Startovací sada"), this);
    connect(startSet_, &QPushButton::clicked, this, &TFCenikSort::BBStartovaciSadaClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(zpet_, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QHBoxLayout;
    top->addLayout(form.layout());
    top->addWidget(grid_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(import_);
    bottom->addWidget(export_);
    bottom->addSpacing(12);
    bottom->addWidget(navigator_);
    bottom->addSpacing(12);
    bottom->addWidget(startSet_);
    bottom->addStretch();
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    addStatusLine(this);
    resize(1000, 520);

    // The listener keeps the pickers in step with the row the table stands on.
    listen(table.afterScroll, [this] { FDTCenikSortAfterScroll(); });
    // A cancelled edit must not leave a picker on a date the row no longer has.
    listen(table.afterCancel, [this] { FDTCenikSortAfterScroll(); });
    // This first call fills the pickers before any scroll has happened, so they show the opening
    // row's dates or today.
    FDTCenikSortAfterScroll();
}

TFCenikSort::~TFCenikSort() = default;

std::optional<ScreenBase::MainWindowButton> TFCenikSort::mainWindowButton() const
{
    return MainWindowButton{QStringLiteral("Ceník sortimentů"),
                            QStringLiteral("Ceník sortimentů s cenami a sazbami DPH.")};
}

void TFCenikSort::FDTCenikSortAfterScroll()
{
    const DataSet& table = global().FDTCenikSort;
    // With a closed table or no current row, both dates stay invalid, and both pickers fall back
    // to today.
    const bool hasRow = table.isActive() && table.currentRow() >= 0;
    const QDate od = hasRow ? dayOf(table.value(kPlatiOd)) : QDate();
    const QDate dO = hasRow ? dayOf(table.value(kPlatiDo)) : QDate();
    // An empty date shows as today in its own picker only. For example, a row with "Plati_Od" set
    // and "Plati_Do" empty shows its own "from" day and today as the "to" day.
    pickerOd_->showDate(od.isValid() ? od : QDate::currentDate());
    pickerDo_->showDate(dO.isValid() ? dO : QDate::currentDate());
}

void TFCenikSort::writeDate(const QString& field, const QDate& date)
{
    DataSet& table = global().FDTCenikSort;
    // With no row to write into, the picked date is dropped.
    if (!table.isActive() || table.currentRow() < 0)
        return;
    guard([&] {
        // A row not yet in editing is first put into editing; if edit() fails, the field is left
        // unchanged.
        if (table.isEditing() || table.edit())
            table.setValue(field, date);
    });
}

// Closing the calendar and typing a date both end here, with the picker's current date.
void TFCenikSort::DTPPlatiOdCloseUp() { writeDate(kPlatiOd, pickerOd_->date()); }

void TFCenikSort::DTPPlatiDoCloseUp() { writeDate(kPlatiDo, pickerDo_->date()); }

void TFCenikSort::DBCBSnizenaClick()
{
    DataSet& table = global().FDTCenikSort;
    // The box changed the flag only when the row went into editing.
    if (!table.isActive() || !table.isEditing())
        return;
    guard([&] {
        // The flag is read after the click has already changed it. A null flag counts as not
        // reduced, so the base rate is looked up.
        const QVariant reduced = table.value(QStringLiteral("SnizenaDPH"));
        // When vatRate gives no rate, the rate field keeps its old value.
        if (const auto rate = vatRate(global().FDConnectionKmenak, !reduced.isNull() && reduced.toBool()))
            table.setValue(QStringLiteral("DPH"), *rate);
    });
}

void TFCenikSort::BBImportClick()
{
    // The import writes straight into the table and takes the folder from paths().zalohy().
    guard([&] { importPriceList(global().FDTCenikSort, dialogs(), global().paths().zalohy()); });
}

void TFCenikSort::BBExportClick()
{
    // The file holds what the screen shows, a row being edited included.
    if (!postPending(global().FDTCenikSort))
        return;
    // The export reads through the connection rather than the table, so only posted rows reach the
    // file.
    guard([&] { exportPriceList(global().FDConnectionKmenak, dialogs(), global().paths().zalohy()); });
}

void TFCenikSort::BBStartovaciSadaClick()
{
    // The start set replaces the table's rows.
    guard([&] { replaceByStartSet(global().FDTCenikSort, dialogs()); });
}

void TFCenikSort::BBNastaveniDphClick()
{
    // The row being edited is saved first, so that the recomputation below
    // does not write its old rate back over the new one.
    if (!postPending(global().FDTCenikSort))
        return;
    // If no rate screen is found, the recomputation below still runs with the rates already
    // stored.
    if (TFSazbaDph* rates = findScreen<TFSazbaDph>())
        rates->exec();
    // Repainting is held off while SortimDph rewrites the rates, so the grid is not redrawn row by
    // row. It is turned back on after guard returns.
    grid_->setUpdatesEnabled(false);
    guard([&] { global().services().invoices.SortimDph(); });
    grid_->setUpdatesEnabled(true);
}

} // namespace kmenak
