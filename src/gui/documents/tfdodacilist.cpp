#include "documents/tfdodacilist.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "documents/delivery.h"
#include "documents/documentgrids.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditelprejimka.h"
#include "invoicing/tffakturaodvoz.h"
#include "master/tfvyberextlokalita.h"
#include "master/tfvyberlokalita.h"
#include "master/tfvyberodberatel.h"
#include "reports/tfmapa.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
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
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <optional>

namespace kmenak {

namespace {

using Button = DBNavigator::Button;

const QString kHeaderSections[3] = {QStringLiteral("DBGridHlav1"), QStringLiteral("DBGridHlav2"),
                                    QStringLiteral("DBGridHlav3")};
const QString kLineSection = QStringLiteral("DBGridDod");

// Only the year and the month are typed; the rest comes from the register,
// the choosers and the correction.
const QStringList kHeaderTyped = {QStringLiteral("7"), QStringLiteral("8")};

// About as wide as the figures the columns hold; their captions stand
// upright above them.
int columnWidth(const WorkingColumn& c)
{
    static const QHash<QString, int> widths = {
        {QStringLiteral("7"), 52},  {QStringLiteral("10"), 52}, {QStringLiteral("18"), 52},
        {QStringLiteral("19"), 52}, {QStringLiteral("29"), 76}, {QStringLiteral("15"), 76},
        {QStringLiteral("53"), 90}, {QStringLiteral("59"), 100},
    };
    return widths.value(c.name, c.kind == WorkingColumn::Float ? 76 : 44);
}

// The header's columns that one grid shows, in their order.
QList<WorkingColumn> headerColumnsOf(const QStringList& names)
{
    QList<WorkingColumn> columns;
    for (const QString& name : names)
        if (const WorkingColumn* c = workingColumn(deliveryHeaderColumns(), name))
            columns.append(*c);
    return columns;
}

// The header row's value; none while no note is loaded.
QVariant headerValue(const DataSet& header, const QString& field)
{
    const int f = header.isActive() ? header.fieldIndex(field) : -1;
    return f >= 0 && header.recordCount() > 0 ? header.rowValue(0, f) : QVariant();
}

bool hasHeader(const DataSet& header) { return header.isActive() && header.recordCount() > 0; }

bool is(const QString& field, const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

} // namespace

TFDodaciList::TFDodaciList(TFGlobal& global, QWidget* parent)
    : QWidget(parent), ScreenBase(global), note_(global)
{
    setWindowTitle(QStringLiteral("Dodací a výkupní lístek"));

    // Three grids over the one header row, each with its own columns.
    const QList<QStringList>& grids = deliveryHeaderGrids();
    for (int i = 0; i < 3; ++i) {
        const QList<WorkingColumn> columns = headerColumnsOf(grids.value(i));
        DBGrid* grid = workingGrid(this, note_.header, &dialogs(), workingFields(columns, kHeaderTyped, columnWidth));
        grid->setReadOnly(i > 0);
        grid->verticalHeader()->hide();
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        headerGrids_[i] = grid;
        headerCaptions_[i] = new ColumnCaptions(grid, this);
        headerCaptions_[i]->setCaptions(workingCaptions(columns));
        // The grid follows its columns' widths.
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitHeaderGrids(); });
    }
    pickLists_ = new PickListDelegate(headerGrids_[0]);
    headerGrids_[0]->setItemDelegate(pickLists_);
    setYearMonthPickLists(*pickLists_, QStringLiteral("7"), QStringLiteral("8"));

    // Lines change only through the line editor and the navigator.
    lineGrid_ = workingGrid(this, note_.lines, &dialogs(), workingFields(deliveryLineColumns(), {}, columnWidth));
    lineGrid_->setReadOnly(true);
    lineGrid_->dataSetModel()->setColourRule([this](const DataSet&, int) {
        return DataSetModel::RowColours{opravaColour(headerValue(note_.header, QStringLiteral("Oprava"))), {}};
    });
    lineGrid_->setCellHint([this](const QModelIndex& index) { return lineHint(index); });
    lineCaptions_ = new ColumnCaptions(lineGrid_, this);
    lineCaptions_->setCaptions(workingCaptions(deliveryLineColumns()));

    odberatel_ = new QPushButton(QStringLiteral("Přejímající"), this);
    odberatel_->setToolTip(QStringLiteral("Sklad, Odběratel"));
    connect(odberatel_, &QPushButton::clicked, this, &TFDodaciList::BBOdberatelClick);
    dodavatel_ = new QPushButton(QStringLiteral("Dodávající"), this);
    dodavatel_->setToolTip(QStringLiteral("Lokalita"));
    connect(dodavatel_, &QPushButton::clicked, this, &TFDodaciList::BBDodavatelClick);

    // The places behind the header's numbers, as the header changes.
    placeNames_ = new QLabel(this);
    placeNames_->setTextFormat(Qt::PlainText);
    connect(&note_.header, &DataSet::dataReset, this, [this] { showPlaceNames(); });
    connect(&note_.header, &DataSet::rowChanged, this, [this] { showPlaceNames(); });
    connect(&note_.header, &DataSet::stateChanged, this, [this] { showPlaceNames(); });

    dph_ = new DBCheckBox(QStringLiteral("Fakturovat s DPH"), this);
    dph_->setDialogs(&dialogs());
    dph_->setField(&note_.header, QStringLiteral("DPH"));
    // A value typed in the header, or the flag, is kept once the user moves on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (inHeader(old) && !inHeader(now))
            postPending(note_.header);
    });

    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(&dialogs());
    navigator_->setDataSet(&note_.lines);
    navigator_->setVisibleButtons({Button::Insert, Button::Delete});
    navigator_->setHint(Button::Insert, QStringLiteral("Vložit záznam"));
    navigator_->setHint(Button::Delete, QStringLiteral("Odstranit záznam"));
    // The note numbers a new line; a deleted line is gone only once the
    // note is saved, so nothing is asked.
    navigator_->setConfirmDelete(false);
    navigator_->beforeAction = [this](Button b) {
        if (b == Button::Insert)
            insertLine();
        else if (b == Button::Delete)
            guard([this] { note_.deleteLine(); });
        else
            return true;
        return false;
    };

    dodavka_ = new QPushButton(QStringLiteral("Dodávka"), this);
    connect(dodavka_, &QPushButton::clicked, this, &TFDodaciList::BBDodavkaClick);
    elPrej_ = new QPushButton(QStringLiteral("Elektronická přejímka"), this);
    connect(elPrej_, &QPushButton::clicked, this, &TFDodaciList::BBElPrejClick);
    // The invoice comes later.
    faktura_ = new QPushButton(QStringLiteral("Faktura"), this);
    connect(faktura_, &QPushButton::clicked, this, &TFDodaciList::BBFakturaOdvozClick);
    eudr_ = new QPushButton(QStringLiteral("EUDR"), this);
    eudr_->setToolTip(QStringLiteral("Plochy, odkud pochází dříví dokladu, pro prohlášení EUDR (GeoJSON)"));
    connect(eudr_, &QPushButton::clicked, this, &TFDodaciList::BBEudrClick);

    minus_ = new QPushButton(QStringLiteral("Oprava odpočtem"), this);
    connect(minus_, &QPushButton::clicked, this, &TFDodaciList::BBMinusClick);
    copy_ = new QPushButton(QStringLiteral("Kopírovat"), this);
    connect(copy_, &QPushButton::clicked, this, &TFDodaciList::BBCopyDodListClick);
    ulozit_ = new QPushButton(QStringLiteral("Zapsat bez potvrzení"), this);
    connect(ulozit_, &QPushButton::clicked, this, &TFDodaciList::BBUlozitClick);
    potvrdit_ = new QPushButton(QStringLiteral("Zapsat a potvrdit"), this);
    connect(potvrdit_, &QPushButton::clicked, this, &TFDodaciList::BBPotvrditClick);

    bSklady_ = new QPushButton(QStringLiteral("Doklady - sklady"), this);
    connect(bSklady_, &QPushButton::clicked, this, [this] { bringToFront(sklady_); });
    bPodnik_ = new QPushButton(QStringLiteral("Podnik"), this);
    connect(bPodnik_, &QPushButton::clicked, this, [this] { bringToFront(podnik_); });
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, &TFDodaciList::BBMainClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(zpet_, &QPushButton::clicked, this, &TFDodaciList::BBZpetClick);
    zoomBar_ = new ZoomBar(this);

    // The kind of an open note is chosen here; a stamped note keeps its own.
    kindPanel_ = new QWidget(this);
    rbOdvoz_ = new QRadioButton(QStringLiteral("Odvoz"), kindPanel_);
    rbProdej_ = new QRadioButton(QStringLiteral("Prodej"), kindPanel_);
    rbNakup_ = new QRadioButton(QStringLiteral("Nákup"), kindPanel_);
    auto* kinds = new QHBoxLayout(kindPanel_);
    kinds->setContentsMargins(0, 0, 0, 0);
    for (const auto& [rb, kind] : {std::pair{rbOdvoz_, NoteKind::Haulage}, std::pair{rbProdej_, NoteKind::Sale},
                                   std::pair{rbNakup_, NoteKind::Purchase}}) {
        kinds->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this, kind] { setKind(kind); });
    }
    kinds->addStretch();

    auto* headerPart = new QGridLayout;
    headerPart->setVerticalSpacing(0);
    for (int i = 0; i < 3; ++i) {
        headerPart->addWidget(headerCaptions_[i], 0, i, Qt::AlignBottom);
        headerPart->addWidget(headerGrids_[i], 1, i);
    }
    auto* choosers = new QVBoxLayout;
    choosers->addStretch();
    choosers->addWidget(odberatel_);
    choosers->addWidget(dodavatel_);
    headerPart->addLayout(choosers, 0, 3, 2, 1);
    headerPart->setColumnStretch(4, 1);
    // One line under the header, clipped rather than widening the window.
    placeNames_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerPart->addWidget(placeNames_, 2, 0, 1, 5);
    headerPart->addWidget(kindPanel_, 1, 4);
    auto* linePart = new QVBoxLayout;
    linePart->setSpacing(0);
    linePart->addWidget(lineCaptions_);
    linePart->addWidget(lineGrid_, 1);
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{navigator_, dodavka_, minus_, elPrej_, copy_, dph_, faktura_, eudr_})
        actions->addWidget(w);
    actions->addStretch();
    actions->addWidget(ulozit_);
    actions->addWidget(potvrdit_);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(zoomBar_);
    bottom->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{bSklady_, bPodnik_, hlavniOkno_, zpet_})
        bottom->addWidget(w);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headerPart);
    layout->addLayout(linePart, 1);
    layout->addLayout(actions);
    layout->addLayout(bottom);
    addStatusLine(this);
    resize(1100, 640);
    // Tab as the screen reads: the header and its choosers, the lines, the
    // actions, the bottom row.
    setTabChain({headerGrids_[0], headerGrids_[1], headerGrids_[2], odberatel_, dodavatel_, rbOdvoz_, rbProdej_, rbNakup_, lineGrid_,
                 navigator_, dodavka_, minus_, elPrej_, copy_, dph_, faktura_, eudr_, ulozit_, potvrdit_, zoomBar_,
                 bSklady_, bPodnik_, hlavniOkno_, zpet_});

    listen(note_.controlsChanged, [this] { applyControls(); });
    applyControls();
    restoreLayout();
    new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1(), 5);
    fitHeaderGrids();
    // The header's one row, whatever size the zoom gives the font.
    connect(zoomBar_, &ZoomBar::positionChanged, this, [this] { fitHeaderGrids(); });
}

TFDodaciList::~TFDodaciList() = default;

void TFDodaciList::setVyberOdberatel(TFVyberOdberatel* chooser) { vyberOdberatel_ = chooser; }
void TFDodaciList::setVyberlokalita(TFVyberlokalita* chooser) { vyberLokalita_ = chooser; }
void TFDodaciList::setVyberExtLokalita(TFVyberExtLokalita* chooser) { vyberExtLokalita_ = chooser; }

void TFDodaciList::restoreLayout()
{
    GridLayoutFile file(global().paths().layoutFile());
    file.load();
    for (int i = 0; i < 3; ++i)
        restoreGridLayout(file, kHeaderSections[i], *headerGrids_[i]);
    restoreGridLayout(file, kLineSection, *lineGrid_);
}

void TFDodaciList::fitHeaderGrids()
{
    for (int i = 0; i < 3; ++i) {
        DBGrid* grid = headerGrids_[i];
        if (!grid || !headerCaptions_[i])
            continue;
        const int width = grid->horizontalHeader()->length() + 2 * grid->frameWidth();
        grid->setFixedWidth(width);
        // The captions' strip no wider, so the grids stand side by side.
        headerCaptions_[i]->setFixedWidth(width);
        fitToOneRow(*grid);
    }
}

bool TFDodaciList::inHeader(const QWidget* widget) const
{
    if (!widget)
        return false;
    if (widget == dph_)
        return true;
    for (const DBGrid* grid : headerGrids_)
        if (grid && (widget == grid || grid->isAncestorOf(widget)))
            return true;
    return false;
}

void TFDodaciList::applyControls()
{
    const DeliveryNote::Controls c = note_.NastavOvladani();
    ulozit_->setEnabled(c.save);
    ulozit_->setToolTip(c.saveHint);
    potvrdit_->setEnabled(c.confirm);
    potvrdit_->setToolTip(c.confirmHint);
    minus_->setEnabled(c.correct);
    minus_->setToolTip(c.correctHint);
    elPrej_->setEnabled(c.acceptance);
    elPrej_->setToolTip(c.acceptanceHint);
    navigator_->setEnabled(c.lineNavigator);
    faktura_->setVisible(c.invoiceVisible);
    faktura_->setEnabled(c.invoiceEnabled);
    faktura_->setToolTip(c.invoiceHint);
    dph_->setVisible(c.vatVisible);
    dph_->setEnabled(c.vatEnabled);
    dph_->setToolTip(c.vatHint);
    dodavatel_->setVisible(c.supplierVisible);
    odberatel_->setVisible(c.customerVisible);
    const NoteKind kind = note_.kind();
    rbOdvoz_->setChecked(kind == NoteKind::Haulage);
    rbProdej_->setChecked(kind == NoteKind::Sale);
    rbNakup_->setChecked(kind == NoteKind::Purchase);
    const std::pair<QRadioButton*, QString> radios[] = {
        {rbOdvoz_, QStringLiteral("Odvoz z lokality úseku do skladu nebo k odběrateli")},
        {rbProdej_, QStringLiteral("Prodej z lokality úseku odběrateli")},
        {rbNakup_, QStringLiteral("Nákup dříví z lokality externího dodavatele")},
    };
    for (const auto& [rb, hint] : radios) {
        rb->setEnabled(c.radios);
        rb->setToolTip(c.radios ? hint : c.radiosHint);
    }
    // The year may have turned since the last load.
    setYearMonthPickLists(*pickLists_, QStringLiteral("7"), QStringLiteral("8"));
}

void TFDodaciList::showPlaceNames()
{
    QString supplier;
    QString customer;
    guard([&] {
        supplier = note_.supplierName();
        customer = note_.customerName();
    });
    placeNames_->setText(QStringLiteral("Dodávající: %1      Přejímající: %2").arg(supplier, customer));
    placeNames_->setToolTip(QStringLiteral("Dodávající: %1\nPřejímající: %2").arg(supplier, customer));
}

void TFDodaciList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        NaplnDodList();
}

void TFDodaciList::NaplnDodList()
{
    guard([this] { note_.NaplnDodList(); });
    applyControls();
}

void TFDodaciList::showNote()
{
    if (isVisible())
        NaplnDodList();
    bringToFront(this);
}

bool TFDodaciList::postWorking() { return postPending(note_.header) && postPending(note_.lines); }

void TFDodaciList::BBOdberatelClick()
{
    // A stamped note keeps its customer: the chooser's OK is off.
    if (!vyberOdberatel_ || !hasHeader(note_.header) || !postWorking())
        return;
    TFVyberOdberatel& chooser = *vyberOdberatel_;
    chooser.bprodej = note_.sale();
    const DeliveryNote::Controls c = note_.NastavOvladani();
    chooser.BBOK()->setEnabled(c.choosersOk);
    chooser.BBOK()->setToolTip(c.choosersOkHint);
    const std::optional<qint64> chosen = chooser.choose(headerValue(note_.header, QStringLiteral("15")).toLongLong());
    chooser.BBOK()->setEnabled(true);
    chooser.BBOK()->setToolTip({});
    if (chosen)
        guard([&] { note_.chooseCustomer(*chosen); });
}

void TFDodaciList::BBDodavatelClick()
{
    if (!hasHeader(note_.header) || !postWorking())
        return;
    const DeliveryNote::Controls c = note_.NastavOvladani();
    const bool okAllowed = c.choosersOk;
    const QVariant current = headerValue(note_.header, QStringLiteral("29"));
    std::optional<qint64> chosen;
    if (note_.kind() == NoteKind::Purchase) {
        if (!vyberExtLokalita_)
            return;
        TFVyberExtLokalita& chooser = *vyberExtLokalita_;
        chooser.BBOK()->setEnabled(okAllowed);
        chooser.BBOK()->setToolTip(c.choosersOkHint);
        chosen = chooser.choose(current.toLongLong() > 0 ? current.toLongLong() : 1);
        chooser.BBOK()->setEnabled(true);
        chooser.BBOK()->setToolTip({});
    } else {
        // An expedition centre supplies from its own warehouse.
        if (!vyberLokalita_ || global().services().hierarchy.StrediskoJeES())
            return;
        TFVyberlokalita& chooser = *vyberLokalita_;
        chooser.setTypeFilter(note_.supplierType());
        chooser.BBOK()->setEnabled(okAllowed);
        chooser.BBOK()->setToolTip(c.choosersOkHint);
        chosen = chooser.choose(current.toLongLong());
        chooser.BBOK()->setEnabled(true);
        chooser.BBOK()->setToolTip({});
        chooser.setTypeFilter(std::nullopt);
    }
    if (chosen)
        guard([&] { note_.chooseSupplier(*chosen); });
}

void TFDodaciList::setKind(NoteKind kind)
{
    if (postWorking())
        guard([&] { note_.setKind(kind); });
    // A refused choice shows the note's kind again.
    applyControls();
}

void TFDodaciList::BBUlozitClick()
{
    if (postWorking())
        guard([this] { note_.ZapisDodList(false); });
}

void TFDodaciList::BBPotvrditClick()
{
    if (postWorking())
        guard([this] { note_.ZapisDodList(true); });
}

void TFDodaciList::BBMinusClick()
{
    if (postWorking())
        guard([this] { note_.OpravaOdpoctem(); });
}

void TFDodaciList::BBCopyDodListClick()
{
    if (!postWorking())
        return;
    QStringList headerOrder;
    for (const DBGrid* grid : headerGrids_)
        headerOrder += fieldNames(grid->visibleColumnsInDisplayOrder());
    const QStringList lineOrder = fieldNames(lineGrid_->visibleColumnsInDisplayOrder());
    // The clipboard gets the text even when the file cannot be written.
    QString text;
    if (!guard([&] { text = note_.text(headerOrder, lineOrder); }))
        return;
    QApplication::clipboard()->setText(text);
    guard([&] { note_.exportText(headerOrder, lineOrder); });
}

void TFDodaciList::setEditDodavka(TFEditDodavka* editor) { editDodavka_ = editor; }
void TFDodaciList::setEditElPrejimka(TFEditElPrejimka* dialog) { editElPrejimka_ = dialog; }

void TFDodaciList::setFakturaOdvoz(TFFakturaOdvoz* dialog) { fakturaOdvoz_ = dialog; }

void TFDodaciList::BBFakturaOdvozClick()
{
    if (!fakturaOdvoz_ || !hasHeader(note_.header) || !postWorking())
        return;
    guard([&] {
        fakturaOdvoz_->editInvoice(note_);
        // The working header's link may have changed.
        applyControls();
    });
}

void TFDodaciList::setMapa(TFMapa* mapa) { mapa_ = mapa; }

void TFDodaciList::BBEudrClick()
{
    // The stored note's key: the working header's columns are the screen's.
    const QVariantList k = note_.currentKey();
    if (k.size() < 5)
        return;
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(k[1].toLongLong()).arg(k[2].toLongLong()).arg(k[3].toLongLong()).arg(k[4].toLongLong());
    guard([&] {
        if (!global().services().dueDiligence.EudrSave(key, 0).isEmpty())
            showEudrMap(mapa_, global().services().dueDiligence.EudrTrace(key, 0));
    });
}

void TFDodaciList::BBDodavkaClick()
{
    const DataSet& lines = note_.lines;
    if (!editDodavka_ || !lines.isActive() || lines.currentRow() < 0 || !postPending(note_.header))
        return;
    editDodavka_->editLine(false);
}

void TFDodaciList::insertLine()
{
    if (!postPending(note_.header))
        return;
    // The editor numbers and appends the new line itself.
    if (editDodavka_)
        editDodavka_->editLine(true);
    else
        guard([this] { note_.appendLine(); });
}

void TFDodaciList::BBElPrejClick()
{
    if (!editElPrejimka_ || !hasHeader(note_.header) || !postWorking())
        return;
    editElPrejimka_->editAcceptance();
    applyControls();
}

void TFDodaciList::BBZpetClick() { close(); }

void TFDodaciList::BBMainClick()
{
    if (guardLeave(*this, [this] { return note_.leave(); }))
        bringToFront(mainWindow_);
}

void TFDodaciList::closeEvent(QCloseEvent* event)
{
    if (guardLeave(*this, [this] { return note_.leave(); }))
        QWidget::closeEvent(event);
    else
        event->ignore();
}

QString TFDodaciList::lineHint(const QModelIndex& index) const
{
    const DataSet& lines = note_.lines;
    if (!index.isValid() || !lines.isActive() || index.row() >= lines.recordCount())
        return {};
    const QString field = lineGrid_->dataSetModel()->fieldName(index.column());
    const QVariant value = lines.rowValue(index.row(), lines.fieldIndex(field));
    if (is(field, "54"))
        return note_.assortmentText(value);
    if (is(field, "Pohyb"))
        return note_.movementText(value);
    return {};
}

} // namespace kmenak
