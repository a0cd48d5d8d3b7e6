#include "master/tfceniksort.h"

#include "base/error.h"
#include "app/tfglobal.h"
#include "master/pricelist.h"
#include "master/tfsazbadph.h"
#include "widgets/datasetmodel.h"
#include "widgets/datepicker.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kmenak {

namespace {

using Button = DBNavigator::Button;

const QString kPlatiOd = QStringLiteral("Plati_Od");
const QString kPlatiDo = QStringLiteral("Plati_Do");

// The day a validity field holds; invalid when it is empty.
QDate dayOf(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    return {};
}

} // namespace

TFCenikSort::TFCenikSort(TFGlobal& global, QWidget* parent) : QWidget(parent), global_(global)
{
    setWindowTitle(QStringLiteral("Ceník sortimentů"));
    TableDataSet& table = global_.FDTCenikSort;
    Dialogs* dialogs = &global_.dialogs();

    const auto edit = [&](const QString& field) {
        auto* e = new DBEdit(this);
        e->setDialogs(dialogs);
        e->setField(&table, field);
        return e;
    };
    kod_ = edit(QStringLiteral("Kod"));
    popis_ = edit(QStringLiteral("Popis"));
    rf_ = edit(QStringLiteral("RF"));
    rfp_ = edit(QStringLiteral("RFP"));
    cenaF_ = edit(QStringLiteral("CenaF"));
    platiOd_ = edit(kPlatiOd);
    platiDo_ = edit(kPlatiDo);
    dph_ = edit(QStringLiteral("DPH"));
    // The rate follows from the VAT rates and the reduced flag.
    dph_->setFieldReadOnly(true);
    jehl_ = new DBCheckBox(QStringLiteral("Jehličnaté"), this);
    jehl_->setDialogs(dialogs);
    jehl_->setField(&table, QStringLiteral("Jehl_druh"));
    snizena_ = new DBCheckBox(QStringLiteral("Snížená"), this);
    snizena_->setDialogs(dialogs);
    snizena_->setField(&table, QStringLiteral("SnizenaDPH"));
    connect(snizena_, &QCheckBox::clicked, this, &TFCenikSort::DBCBSnizenaClick);

    pickerOd_ = new DatePicker(this);
    pickerDo_ = new DatePicker(this);
    connect(pickerOd_, &DatePicker::closeUp, this, &TFCenikSort::DTPPlatiOdCloseUp);
    connect(pickerDo_, &DatePicker::closeUp, this, &TFCenikSort::DTPPlatiDoCloseUp);
    connect(pickerDo_, &DatePicker::clicked, this, &TFCenikSort::DTPPlatiDoCloseUp);
    // A date typed into a picker is the user's choice as much as a picked one.
    connect(pickerOd_, &DatePicker::edited, this, &TFCenikSort::DTPPlatiOdCloseUp);
    connect(pickerDo_, &DatePicker::edited, this, &TFCenikSort::DTPPlatiDoCloseUp);

    nastaveniDph_ = new QPushButton(QStringLiteral("Nastavení sazby DPH"), this);
    connect(nastaveniDph_, &QPushButton::clicked, this, &TFCenikSort::BBNastaveniDphClick);

    auto* fields = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& caption, QWidget* control, QWidget* extra = nullptr) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(control);
        fields->addWidget(label, row, 0);
        fields->addWidget(control, row, 1);
        if (extra)
            fields->addWidget(extra, row, 2);
        ++row;
        return label;
    };
    addRow(QStringLiteral("Kód"), kod_);
    addRow(QStringLiteral("Popis"), popis_);
    QLabel* rfLabel = addRow(QStringLiteral("RF"), rf_);
    rfLabel->hide();
    rf_->hide();
    addRow(QStringLiteral("RFP"), rfp_);
    addRow(QStringLiteral("Cena fakturační"), cenaF_);
    fields->addWidget(jehl_, row++, 1);
    addRow(QStringLiteral("Platí od"), platiOd_, pickerOd_);
    addRow(QStringLiteral("Platí do"), platiDo_, pickerDo_);
    addRow(QStringLiteral("Sazba DPH %"), dph_, snizena_);
    fields->addWidget(nastaveniDph_, row++, 1, 1, 2);
    fields->setRowStretch(row, 1);
    popis_->setMinimumWidth(220);

    model_ = new DataSetModel(&table, this);
    model_->setDialogs(dialogs);
    model_->setFieldNames({QStringLiteral("Kod"), QStringLiteral("Popis"), QStringLiteral("RFP"),
                           QStringLiteral("CenaF"), kPlatiOd, kPlatiDo, QStringLiteral("SnizenaDPH"),
                           QStringLiteral("DPH"), QStringLiteral("RF"), QStringLiteral("Jehl_druh"),
                           QStringLiteral("DatumZmeny")});
    model_->setTitle(QStringLiteral("Kod"), QStringLiteral("Kód"));
    model_->setTitle(QStringLiteral("CenaF"), QStringLiteral("Cena"));
    model_->setTitle(kPlatiOd, QStringLiteral("Platí od"));
    model_->setTitle(kPlatiDo, QStringLiteral("Platí do"));
    model_->setTitle(QStringLiteral("SnizenaDPH"), QStringLiteral("Snížená DPH"));
    model_->setFlagStyle(QStringLiteral("SnizenaDPH"), DataSetModel::FlagStyle::YesNo);
    model_->setTitle(QStringLiteral("Jehl_druh"), QStringLiteral("Jehličnatý"));
    model_->setTitle(QStringLiteral("DatumZmeny"), QStringLiteral("Datum změny"));
    for (const char* hidden : {"RF", "Jehl_druh", "DatumZmeny"})
        model_->setHidden(QString::fromLatin1(hidden));
    grid_ = new DBGrid(this);
    grid_->setDialogs(dialogs);
    grid_->setModel(model_);
    grid_->setReadOnly(true);
    grid_->setFieldWidth(QStringLiteral("Popis"), 220);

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
    top->addLayout(fields);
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
    resize(1000, 520);

    table.events.afterScroll = [this](DataSet&) { FDTCenikSortAfterScroll(); };
    // A cancelled edit must not leave a picker on a date the row no longer has.
    table.events.afterCancel = [this](DataSet&) { FDTCenikSortAfterScroll(); };
    // A code that is in the list already: said in the screen's words, and the
    // row stays in editing so the user can mend it.
    table.events.onPostError = [dialogs](DataSet& ds, const DbError& e) {
        if (!e.isUniqueViolation())
            return DataSet::PostErrorAction::Fail;
        dialogs->message(QStringLiteral("Sortiment s kódem %1 už v ceníku je, řádek se neuložil.")
                             .arg(ds.value(QStringLiteral("Kod")).toString()));
        return DataSet::PostErrorAction::Abort;
    };
    FDTCenikSortAfterScroll();
}

TFCenikSort::~TFCenikSort()
{
    // The table outlives this screen.
    global_.FDTCenikSort.events.afterScroll = nullptr;
    global_.FDTCenikSort.events.onPostError = nullptr;
    global_.FDTCenikSort.events.afterCancel = nullptr;
}

void TFCenikSort::FDTCenikSortAfterScroll()
{
    const DataSet& table = global_.FDTCenikSort;
    const bool hasRow = table.isActive() && table.currentRow() >= 0;
    const QDate od = hasRow ? dayOf(table.value(kPlatiOd)) : QDate();
    const QDate dO = hasRow ? dayOf(table.value(kPlatiDo)) : QDate();
    pickerOd_->showDate(od.isValid() ? od : QDate::currentDate());
    pickerDo_->showDate(dO.isValid() ? dO : QDate::currentDate());
}

void TFCenikSort::writeDate(const QString& field, const QDate& date)
{
    DataSet& table = global_.FDTCenikSort;
    if (!table.isActive() || table.currentRow() < 0)
        return;
    try {
        if (!table.isEditing() && !table.edit())
            return;
        table.setValue(field, date);
    } catch (const DbError& e) {
        global_.dialogs().message(e.message());
    }
}

void TFCenikSort::DTPPlatiOdCloseUp() { writeDate(kPlatiOd, pickerOd_->date()); }

void TFCenikSort::DTPPlatiDoCloseUp() { writeDate(kPlatiDo, pickerDo_->date()); }

void TFCenikSort::DBCBSnizenaClick()
{
    DataSet& table = global_.FDTCenikSort;
    // The box changed the flag only when the row went into editing.
    if (!table.isActive() || !table.isEditing())
        return;
    run([&] {
        const QVariant reduced = table.value(QStringLiteral("SnizenaDPH"));
        if (const auto rate = vatRate(global_.FDConnectionKmenak, !reduced.isNull() && reduced.toBool()))
            table.setValue(QStringLiteral("DPH"), *rate);
    });
}

bool TFCenikSort::postPending()
{
    DataSet& table = global_.FDTCenikSort;
    if (!table.isActive() || !table.isEditing())
        return true;
    try {
        return table.post();
    } catch (const DbError& e) {
        global_.dialogs().message(e.message());
        return false;
    }
}

void TFCenikSort::run(const std::function<void()>& action)
{
    try {
        action();
    } catch (const AppError& e) {
        global_.dialogs().message(e.message());
    } catch (const DbError& e) {
        global_.dialogs().message(e.message());
    }
}

void TFCenikSort::BBImportClick()
{
    run([&] { importPriceList(global_); });
}

void TFCenikSort::BBExportClick()
{
    // The file holds what the screen shows, a row being edited included.
    if (!postPending())
        return;
    run([&] { exportPriceList(global_); });
}

void TFCenikSort::BBStartovaciSadaClick()
{
    run([&] { replaceByStartSet(global_); });
}

void TFCenikSort::BBNastaveniDphClick()
{
    // The row being edited is saved first, so that the recomputation below
    // does not write its old rate back over the new one.
    if (!postPending())
        return;
    if (sazbaDph_)
        sazbaDph_->exec();
    grid_->setUpdatesEnabled(false);
    run([&] { global_.SortimDph(); });
    grid_->setUpdatesEnabled(true);
}

} // namespace kmenak
