#include "documents/tfvyrobnilist.h"

#include "app/tfglobal.h"
#include "documents/documentgrids.h"
#include "documents/production.h"
#include "documents/tfeditvykon.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/zoombar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kmenak {

namespace {

const ProductionHeaderColumns& headerField = productionHeader();
const ProductionRecordColumns& field = productionRecord();

// Only the date, the batch and the kind of administration are typed in the
// header; the rest comes from the section and the records.
const QStringList kHeaderTyped = {headerField.year.name, headerField.month.name, headerField.batch.name,
                                  headerField.management.name};

// The narrow numbered columns are about as wide as their figures; their
// captions stand upright above them.
int columnWidth(const WorkingColumn& c)
{
    if (c.name == field.description.name)
        return 80;
    if (c.name == field.executionText.name)
        return 90;
    if (c.name == headerField.lhc.name)
        return 60;
    return c.kind == WorkingColumn::Float ? 56 : 44;
}

} // namespace

TFVyrobniList::TFVyrobniList(TFGlobal& global, QWidget* parent)
    : DocumentScreen(global, document_, document_.header, document_.records, QStringLiteral("Výrobní doklad"), parent),
      document_(global)
{
    DBGrid* headerGrid = addHeaderGrid(QStringLiteral("DBGrid1"), productionHeaderColumns(), kHeaderTyped, columnWidth);
    addYearMonthPickLists(headerField.year.name, headerField.month.name);

    // Records change only through the editor and the assortment chooser.
    DBGrid* recordGrid = makeDetailGrid(QStringLiteral("DBGrid2"), productionRecordColumns(), columnWidth);
    connect(recordGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && isField(detailGrid_->dataSetModel()->fieldName(index.column()), field.assortment.name))
            chooseAssortment();
    });

    vykon_ = new QPushButton(QStringLiteral("Výkon"), this);
    vykon_->setToolTip(QStringLiteral("Upravit záznam"));
    connect(vykon_, &QPushButton::clicked, this, &TFVyrobniList::editDetail);

    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ulozit_, potvrdit_, minus_, copy_, vykon_, navigator_})
        actions->addWidget(w);
    actions->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(captioned(headerCaptions_.first(), headerGrid));
    layout->addLayout(captioned(detailCaptions_, recordGrid, 1), 1);
    layout->addLayout(actions);
    layout->addLayout(bottomRow());
    finishScreen(document_.lockChanged, {headerGrid, recordGrid, ulozit_, potvrdit_, minus_, copy_, vykon_, navigator_,
                                         zoomBar_, bSklady_, bPodnik_, hlavniOkno_, zpet_});
}

TFVyrobniList::~TFVyrobniList() = default;

void TFVyrobniList::applyState()
{
    const ProductionDocument::Lock lock = document_.NastavZamceni();
    showLock(lock, lock.records);
}

void TFVyrobniList::loadWorking() { document_.NaplnDataSet(); }

void TFVyrobniList::saveDocument(bool confirm) { document_.ZapisDoklad(confirm); }

void TFVyrobniList::correctDocument() { document_.OpravaOdpoctem(); }

QString TFVyrobniList::documentText(const QStringList& headerOrder, const QStringList& recordOrder)
{
    return document_.text(headerOrder, recordOrder);
}

void TFVyrobniList::exportDocumentText(const QStringList& headerOrder, const QStringList& recordOrder)
{
    document_.exportText(headerOrder, recordOrder);
}

void TFVyrobniList::setEditVykon(TFEditVykon* editor) { editVykon_ = editor; }

bool TFVyrobniList::openDetailEditor(bool insert)
{
    if (!editVykon_)
        return false;
    editVykon_->editRecord(insert);
    return true;
}

void TFVyrobniList::appendDetail() { document_.appendRecord(); }

void TFVyrobniList::deleteDetail()
{
    guard([this] { document_.deleteRecord(); });
}

void TFVyrobniList::chooseAssortment()
{
    DataSet& records = document_.records;
    // The records of a stamped document are not changed.
    if (!cisSortiment_ || !records.isActive() || records.currentRow() < 0 || !document_.NastavZamceni().records)
        return;
    TFCisSortiment& chooser = *cisSortiment_;
    const qint64 druh = records.value(field.species.name).toLongLong();
    const bool listnate = druh > 39;
    chooser.RBJehlicnate()->setChecked(!listnate);
    chooser.RBListnate()->setChecked(listnate);
    chooser.VybrSort = records.value(field.assortment.name).toLongLong();
    if (chooser.exec() != QDialog::Accepted)
        return;
    const auto chosen = chooser.vybrany();
    if (!chosen)
        return;
    guard([&] {
        if (!records.isEditing() && !records.edit())
            return;
        records.setValue(field.assortment.name, chosen->Kod);
        records.post();
    });
}

QString TFVyrobniList::recordHint(const QModelIndex& index) const
{
    const DataSet& records = document_.records;
    if (!index.isValid() || !records.isActive() || index.row() >= records.recordCount())
        return {};
    const QString name = detailGrid_->dataSetModel()->fieldName(index.column());
    const auto value = [&](const QString& column) { return records.rowValue(index.row(), records.fieldIndex(column)); };
    if (isField(name, field.assortment.name))
        return document_.assortmentText(value(name));
    if (isField(name, field.movementKind.name))
        return document_.movementText(value(name));
    if (isField(name, field.performance.name))
        return document_.performanceText(value(name));
    if (isField(name, field.subPerformance.name))
        return document_.subPerformanceText(value(field.subPerformanceCode.name));
    if (isField(name, field.species.name))
        return document_.speciesText(value(name));
    if (isField(name, field.locality.name))
        return document_.localityText(value(field.localityId.name));
    if (isField(name, field.targetLocality.name))
        return document_.localityText(value(field.targetLocalityId.name));
    if (isField(name, field.expeditionWarehouse.name))
        return document_.warehouseText(value(name));
    return {};
}

} // namespace kmenak
