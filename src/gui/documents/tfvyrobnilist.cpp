#include "documents/tfvyrobnilist.h"

#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/documentgrids.h"
#include "documents/production.h"
#include "documents/tfeditvykon.h"
#include "documents/tfsklady.h"
#include "master/tfcissortiment.h"
#include "master/tfpodnik.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/keyboard.h"
#include "widgets/picklistdelegate.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kmenak {

namespace {

using Button = DBNavigator::Button;

const QString kHeaderSection = QStringLiteral("DBGrid1");
const QString kRecordSection = QStringLiteral("DBGrid2");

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

bool is(const QString& field, const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

} // namespace

TFVyrobniList::TFVyrobniList(TFGlobal& global, QWidget* parent)
    : QWidget(parent), ScreenBase(global), document_(global)
{
    setWindowTitle(QStringLiteral("Výrobní doklad"));

    const auto addGrid = [this](DataSet& ds, const QList<WorkingColumn>& columns, const QStringList& typed) {
        return workingGrid(this, ds, &dialogs(), workingFields(columns, typed, columnWidth));
    };

    headerGrid_ = addGrid(document_.header, productionHeaderColumns(), kHeaderTyped);
    headerGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pickLists_ = new PickListDelegate(headerGrid_);
    headerGrid_->setItemDelegate(pickLists_);
    fillPickLists();
    headerCaptions_ = new ColumnCaptions(headerGrid_, this);
    headerCaptions_->setCaptions(workingCaptions(productionHeaderColumns()));

    // Records change only through the editor and the assortment chooser.
    recordGrid_ = addGrid(document_.records, productionRecordColumns(), {});
    recordGrid_->setReadOnly(true);
    recordGrid_->dataSetModel()->setColourRule([this](const DataSet&, int) {
        const DataSet& h = document_.header;
        const int f = h.fieldIndex(QStringLiteral("Oprava"));
        const QVariant oprava = h.isActive() && f >= 0 && h.recordCount() > 0 ? h.rowValue(0, f) : QVariant();
        return DataSetModel::RowColours{opravaColour(oprava), {}};
    });
    recordGrid_->setCellHint([this](const QModelIndex& index) { return recordHint(index); });
    connect(recordGrid_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && is(recordGrid_->dataSetModel()->fieldName(index.column()), "71"))
            chooseAssortment();
    });
    recordCaptions_ = new ColumnCaptions(recordGrid_, this);
    recordCaptions_->setCaptions(workingCaptions(productionRecordColumns()));

    // A value typed in the header is kept once the user moves on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        const auto inHeader = [this](QWidget* w) { return w && (w == headerGrid_ || headerGrid_->isAncestorOf(w)); };
        if (inHeader(old) && !inHeader(now))
            postPending(document_.header);
    });

    ulozit_ = new QPushButton(QStringLiteral("Zapsat bez potvrzení"), this);
    connect(ulozit_, &QPushButton::clicked, this, &TFVyrobniList::BBUlozitClick);
    potvrdit_ = new QPushButton(QStringLiteral("Zapsat a potvrdit"), this);
    connect(potvrdit_, &QPushButton::clicked, this, &TFVyrobniList::BBPotvrditClick);
    minus_ = new QPushButton(QStringLiteral("Oprava odpočtem"), this);
    connect(minus_, &QPushButton::clicked, this, &TFVyrobniList::BBMinusClick);
    copy_ = new QPushButton(QStringLiteral("Kopírovat"), this);
    connect(copy_, &QPushButton::clicked, this, &TFVyrobniList::BBCopyVyrListClick);
    vykon_ = new QPushButton(QStringLiteral("Výkon"), this);
    vykon_->setToolTip(QStringLiteral("Upravit záznam"));
    connect(vykon_, &QPushButton::clicked, this, &TFVyrobniList::BBVykonClick);

    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(&dialogs());
    navigator_->setDataSet(&document_.records);
    navigator_->setVisibleButtons({Button::Insert, Button::Delete});
    navigator_->setHint(Button::Insert, QStringLiteral("Vložit záznam"));
    navigator_->setHint(Button::Delete, QStringLiteral("Odstranit záznam"));
    // The document numbers a new record and deletes a manipulation whole,
    // asking first.
    navigator_->setConfirmDelete(false);
    navigator_->beforeAction = [this](Button b) {
        if (b == Button::Insert)
            insertRecord();
        else if (b == Button::Delete)
            guard([this] { document_.deleteRecord(); });
        else
            return true;
        return false;
    };

    bSklady_ = new QPushButton(QStringLiteral("Doklady - sklady"), this);
    connect(bSklady_, &QPushButton::clicked, this, [this] { bringToFront(findScreen<TFSklady>()); });
    bPodnik_ = new QPushButton(QStringLiteral("Podnik"), this);
    connect(bPodnik_, &QPushButton::clicked, this, [this] { bringToFront(findScreen<TFPodnik>()); });
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, &TFVyrobniList::BBMainClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(zpet_, &QPushButton::clicked, this, &TFVyrobniList::BBZpetClick);
    zoomBar_ = new ZoomBar(this);

    auto* headerPart = new QVBoxLayout;
    headerPart->setSpacing(0);
    headerPart->addWidget(headerCaptions_);
    headerPart->addWidget(headerGrid_);
    auto* recordPart = new QVBoxLayout;
    recordPart->setSpacing(0);
    recordPart->addWidget(recordCaptions_);
    recordPart->addWidget(recordGrid_, 1);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{ulozit_, potvrdit_, minus_, copy_, vykon_, navigator_})
        actions->addWidget(w);
    actions->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(zoomBar_);
    bottom->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{bSklady_, bPodnik_, hlavniOkno_, zpet_})
        bottom->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headerPart);
    layout->addLayout(recordPart, 1);
    layout->addLayout(actions);
    layout->addLayout(bottom);
    addStatusLine(this);
    resize(1100, 640);
    // The zoom bar, made last, is the bottom row's first.
    setTabChain({navigator_, zoomBar_, bSklady_, bPodnik_, hlavniOkno_, zpet_});

    listen(document_.lockChanged, [this] { applyLock(); });
    applyLock();
    restoreLayout();
    new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1(), 5);
    // The header's one row, whatever size the zoom gives the font.
    fitToOneRow(*headerGrid_);
    connect(zoomBar_, &ZoomBar::positionChanged, this, [this] { fitToOneRow(*headerGrid_); });
}

TFVyrobniList::~TFVyrobniList() = default;

void TFVyrobniList::fillPickLists() { setYearMonthPickLists(*pickLists_, QStringLiteral("12"), QStringLiteral("13")); }

void TFVyrobniList::restoreLayout()
{
    GridLayoutFile file(global().paths().layoutFile());
    file.load();
    restoreGridLayout(file, kHeaderSection, *headerGrid_);
    restoreGridLayout(file, kRecordSection, *recordGrid_);
}

void TFVyrobniList::applyLock()
{
    const ProductionDocument::Lock lock = document_.NastavZamceni();
    ulozit_->setEnabled(lock.save);
    ulozit_->setToolTip(lock.saveHint);
    potvrdit_->setEnabled(lock.confirm);
    potvrdit_->setToolTip(lock.confirmHint);
    minus_->setEnabled(lock.correct);
    minus_->setToolTip(lock.correctHint);
    navigator_->setEnabled(lock.records);
    // The year may have turned since the last load.
    fillPickLists();
}

void TFVyrobniList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        NaplnDataSet();
}

void TFVyrobniList::NaplnDataSet()
{
    guard([this] { document_.NaplnDataSet(); });
    applyLock();
}

void TFVyrobniList::showDocument()
{
    if (isVisible())
        NaplnDataSet();
    bringToFront(this);
}

bool TFVyrobniList::postWorking() { return postPending(document_.header) && postPending(document_.records); }

void TFVyrobniList::BBUlozitClick()
{
    if (postWorking())
        guard([this] { document_.ZapisDoklad(false); });
}

void TFVyrobniList::BBPotvrditClick()
{
    if (postWorking())
        guard([this] { document_.ZapisDoklad(true); });
}

void TFVyrobniList::BBMinusClick()
{
    if (postWorking())
        guard([this] { document_.OpravaOdpoctem(); });
}

void TFVyrobniList::BBCopyVyrListClick()
{
    if (!postWorking())
        return;
    const QStringList headerOrder = fieldNames(headerGrid_->visibleColumnsInDisplayOrder());
    const QStringList recordOrder = fieldNames(recordGrid_->visibleColumnsInDisplayOrder());
    // The clipboard gets the text even when the file cannot be written.
    QString text;
    if (!guard([&] { text = document_.text(headerOrder, recordOrder); }))
        return;
    QApplication::clipboard()->setText(text);
    guard([&] { document_.exportText(headerOrder, recordOrder); });
}

void TFVyrobniList::BBVykonClick()
{
    const DataSet& records = document_.records;
    TFEditVykon* editor = findScreen<TFEditVykon>();
    if (!editor || !records.isActive() || records.currentRow() < 0 || !postPending(document_.header))
        return;
    editor->editRecord(false);
}

void TFVyrobniList::insertRecord()
{
    if (!postPending(document_.header))
        return;
    // The editor numbers and appends the new record itself.
    if (TFEditVykon* editor = findScreen<TFEditVykon>())
        editor->editRecord(true);
    else
        guard([this] { document_.appendRecord(); });
}

void TFVyrobniList::BBZpetClick() { close(); }

void TFVyrobniList::BBMainClick()
{
    if (guardLeave(*this, [this] { return document_.leave(); }))
        bringToFront(mainWindow());
}

void TFVyrobniList::closeEvent(QCloseEvent* event)
{
    if (guardLeave(*this, [this] { return document_.leave(); }))
        QWidget::closeEvent(event);
    else
        event->ignore();
}

void TFVyrobniList::chooseAssortment()
{
    DataSet& records = document_.records;
    // The records of a stamped document are not changed.
    TFCisSortiment* cisSortiment = findScreen<TFCisSortiment>();
    if (!cisSortiment || !records.isActive() || records.currentRow() < 0 || !document_.NastavZamceni().records)
        return;
    TFCisSortiment& chooser = *cisSortiment;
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
    const QString field = recordGrid_->dataSetModel()->fieldName(index.column());
    const auto value = [&](const QString& name) { return records.rowValue(index.row(), records.fieldIndex(name)); };
    if (is(field, "71"))
        return document_.assortmentText(value(field));
    if (is(field, "33"))
        return document_.movementText(value(field));
    if (is(field, "51"))
        return document_.performanceText(value(field));
    if (is(field, "52"))
        return document_.subPerformanceText(value(QStringLiteral("Podvykon")));
    if (is(field, "57"))
        return document_.speciesText(value(field));
    if (is(field, "54"))
        return document_.localityText(value(QStringLiteral("ID_Lokalita")));
    if (is(field, "55"))
        return document_.localityText(value(QStringLiteral("ID_Lokalita_Cil")));
    if (is(field, "26"))
        return document_.warehouseText(value(field));
    return {};
}

std::optional<ScreenBase::MainWindowButton> TFVyrobniList::mainWindowButton() const
{
    return MainWindowButton{QStringLiteral("Výrobní lístek"), QStringLiteral("Výrobní lístek")};
}

QList<ScreenBase::SavedGrid> TFVyrobniList::savedGrids() const
{
    return {{QStringLiteral("DBGrid1"), DBGrid1()}, {QStringLiteral("DBGrid2"), DBGrid2()}};
}

void TFVyrobniList::dataReplaced()
{
    if (isVisible())
        NaplnDataSet();
}

void TFVyrobniList::prepareForPicture()
{
    // Without records anywhere nothing is loaded.
    TFGlobal& g = global();
    try {
        Statement st = g.FDConnectionKmenak.prepare(QStringLiteral(
            "select ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad from Vykon "
            "group by ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad order by count(*) desc limit 1"));
        if (!st.step())
            return;
        const auto at = [&st](DataSet& table, const char* field, int column) {
            return table.locate(QString::fromLatin1(field), {st.value(column)});
        };
        if (at(g.FDTPodnik, "ID_Podnik", 0) && at(g.FDTZavod, "ID_Zavod", 1) && at(g.FDTStredisko, "ID_Stredisko", 2)
            && at(g.FDTUsek, "ID_Usek", 3))
            at(g.FDTVyrobniList, "ID_Doklad", 4);
    } catch (const Error&) {
        // The picture then shows the document the start left current.
    }
    NaplnDataSet();
}

} // namespace kmenak
