/*
 * Builds the production document screen on the DocumentScreen base: a header grid where only the
 * date, batch and administration kind are typed, a record grid changed through the TFEditVykon
 * editor and the TFCisSortiment chooser, and a row of actions. The overridden hooks pass loading,
 * saving, confirming, correction, text export, appending and deleting straight to the
 * ProductionDocument member, so the screen keeps no document state of its own. The lock read
 * through NastavZamceni decides what applyState shows and whether the assortment chooser may
 * change a record.
 */
#include "documents/tfvyrobnilist.h"

#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/documentgrids.h"
#include "documents/production.h"
#include "documents/tfeditvykon.h"
#include "master/tfcissortiment.h"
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
    // The three text-like columns get fixed wider widths; every other column is sized by kind,
    // e.g. a Float column 56 and any other kind 44.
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
    // The header grid edits only the kHeaderTyped columns and is sized by columnWidth; the year
    // and month columns then get pick lists.
    DBGrid* headerGrid = addHeaderGrid(QStringLiteral("DBGrid1"), productionHeaderColumns(), kHeaderTyped, columnWidth);
    addYearMonthPickLists(headerField.year.name, headerField.month.name);

    // Records change only through the editor and the assortment chooser.
    DBGrid* recordGrid = makeDetailGrid(QStringLiteral("DBGrid2"), productionRecordColumns(), columnWidth);
    // A double-click opens the assortment chooser only on a valid cell of the assortment column;
    // double-clicks elsewhere do nothing here.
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
    // The record grid takes the layout's stretch, so extra height goes to the records rather than
    // the header.
    layout->addLayout(captioned(detailCaptions_, recordGrid, 1), 1);
    layout->addLayout(actions);
    layout->addLayout(bottomRow());
    // The document's lockChanged signal and the controls are handed over together, once the whole
    // layout exists.
    finishScreen(document_.lockChanged, {headerGrid, recordGrid, ulozit_, potvrdit_, minus_, copy_, vykon_, navigator_,
                                         zoomBar_, bSklady_, bPodnik_, hlavniOkno_, zpet_});
}

TFVyrobniList::~TFVyrobniList() = default;

void TFVyrobniList::applyState()
{
    // The lock is computed afresh on each call; its records flag goes to showLock as a separate
    // argument.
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

bool TFVyrobniList::openDetailEditor(bool insert)
{
    // Returns false when no TFEditVykon screen is found, so the caller can tell the editor did not
    // run.
    TFEditVykon* editor = findScreen<TFEditVykon>();
    if (!editor)
        return false;
    editor->editRecord(insert);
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
    TFCisSortiment* cisSortiment = findScreen<TFCisSortiment>();
    // Nothing happens without a chooser, an open record table and a current row, or when the
    // lock's records flag is false.
    if (!cisSortiment || !records.isActive() || records.currentRow() < 0 || !document_.NastavZamceni().records)
        return;
    TFCisSortiment& chooser = *cisSortiment;
    const qint64 druh = records.value(field.species.name).toLongLong();
    // The species code picks the chooser's group: species 40 and above checks RBListnate, species
    // 39 and below RBJehlicnate.
    const bool listnate = druh > 39;
    chooser.RBJehlicnate()->setChecked(!listnate);
    chooser.RBListnate()->setChecked(listnate);
    chooser.VybrSort = records.value(field.assortment.name).toLongLong();
    if (chooser.exec() != QDialog::Accepted)
        return;
    const auto chosen = chooser.vybrany();
    if (!chosen)
        return;
    // The record enters edit mode only when it is not already editing; if edit() fails nothing is
    // written, otherwise the chosen Kod is set and posted at once.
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
    // The hint reads the hovered row by its index through rowValue, not the current row, so it
    // follows the mouse rather than the table's cursor.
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
    // Sub-performance and the two locality columns take their text from a companion column, e.g. a
    // locality cell's hint comes from the same row's localityId value.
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

std::optional<ScreenBase::MainWindowButton> TFVyrobniList::mainWindowButton() const
{
    return MainWindowButton{QStringLiteral("Výrobní lístek"), QStringLiteral("Výrobní lístek")};
}

void TFVyrobniList::prepareForPicture()
{
    // Without records anywhere nothing is loaded.
    TFGlobal& g = global();
    try {
        // Groups Vykon by the full chain of ids and keeps the single group with the most rows,
        // that is, the document with the most records.
        Statement st = g.FDConnectionKmenak.prepare(QStringLiteral(
            "select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad from Vykon "
            "group by ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad order by count(*) desc limit 1"));
        if (!st.step())
            return;
        const auto at = [&st](DataSet& table, const char* field, int column) {
            return table.locate(QString::fromLatin1(field), {st.value(column)});
        };
        // The levels are located from the enterprise downward and && stops at the first one not
        // found, so a lower table is moved only after its parent became current.
        if (at(g.FDTPodnik, "ID_Podnik", 0) && at(g.FDTZavod, "ID_Zavod", 1) && at(g.FDTStredisko, "ID_Stredisko", 2)
            && at(g.FDTUsek, "ID_Usek", 3))
            at(g.FDTVyrobniList, "ID_Doklad", 4);
    } catch (const Error&) {
        // The picture then shows the document the start left current.
    }
    // Also reached after a failed lookup, loading whichever document is then current.
    loadDocument();
}

} // namespace kmenak
