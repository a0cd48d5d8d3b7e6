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

// Only the date, the batch and the kind of administration are typed in the
// header; the rest comes from the section and the records.
const QStringList kHeaderTyped = {QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("10"),
                                  QStringLiteral("22")};

// The narrow numbered columns are about as wide as their figures; their
// captions stand upright above them.
int columnWidth(const WorkingColumn& c)
{
    if (c.name == QLatin1String("98"))
        return 80;
    if (c.name == QLatin1String("59"))
        return 90;
    if (c.name == QLatin1String("23"))
        return 60;
    return c.kind == WorkingColumn::Float ? 56 : 44;
}

} // namespace

TFVyrobniList::TFVyrobniList(TFGlobal& global, QWidget* parent)
    : DocumentScreen(global, document_, document_.header, document_.records, QStringLiteral("Výrobní doklad"), parent),
      document_(global)
{
    DBGrid* headerGrid = addHeaderGrid(QStringLiteral("DBGrid1"), productionHeaderColumns(), kHeaderTyped, columnWidth);
    addYearMonthPickLists(QStringLiteral("12"), QStringLiteral("13"));

    // Records change only through the editor and the assortment chooser.
    DBGrid* recordGrid = makeDetailGrid(QStringLiteral("DBGrid2"), productionRecordColumns(), columnWidth);
    connect(recordGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && isField(detailGrid_->dataSetModel()->fieldName(index.column()), "71"))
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
    const qint64 druh = records.value(QStringLiteral("57")).toLongLong();
    const bool listnate = druh > 39;
    chooser.RBJehlicnate()->setChecked(!listnate);
    chooser.RBListnate()->setChecked(listnate);
    chooser.VybrSort = records.value(QStringLiteral("71")).toLongLong();
    if (chooser.exec() != QDialog::Accepted)
        return;
    const auto chosen = chooser.vybrany();
    if (!chosen)
        return;
    guard([&] {
        if (!records.isEditing() && !records.edit())
            return;
        records.setValue(QStringLiteral("71"), chosen->Kod);
        records.post();
    });
}

QString TFVyrobniList::recordHint(const QModelIndex& index) const
{
    const DataSet& records = document_.records;
    if (!index.isValid() || !records.isActive() || index.row() >= records.recordCount())
        return {};
    const QString field = detailGrid_->dataSetModel()->fieldName(index.column());
    const auto value = [&](const QString& name) { return records.rowValue(index.row(), records.fieldIndex(name)); };
    if (isField(field, "71"))
        return document_.assortmentText(value(field));
    if (isField(field, "33"))
        return document_.movementText(value(field));
    if (isField(field, "51"))
        return document_.performanceText(value(field));
    if (isField(field, "52"))
        return document_.subPerformanceText(value(QStringLiteral("Podvykon")));
    if (isField(field, "57"))
        return document_.speciesText(value(field));
    if (isField(field, "54"))
        return document_.localityText(value(QStringLiteral("ID_Lokalita")));
    if (isField(field, "55"))
        return document_.localityText(value(QStringLiteral("ID_Lokalita_Cil")));
    if (isField(field, "26"))
        return document_.warehouseText(value(field));
    return {};
}

} // namespace kmenak
