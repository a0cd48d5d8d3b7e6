/*
 * Builds the delivery note screen on top of DocumentScreen; note_ holds the working header and
 * line tables and does the document work. Three header grids show different columns of the one
 * header row. Only the typed year and month columns can be edited, and only the first grid is
 * editable at all; the line grid below is read-only. applyState() drives the buttons, the kind
 * radios and the choosers from the note's Controls. The chooser, kind, invoice and acceptance
 * actions post pending typing first and then hand the result to note_ inside guard().
 */
#include "documents/tfdodacilist.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "base/error.h"
#include "documents/delivery.h"
#include "documents/documentgrids.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditelprejimka.h"
#include "documents/tfsklady.h"
#include "invoicing/tffakturaodvoz.h"
#include "master/tfvyberextlokalita.h"
#include "master/tfvyberlokalita.h"
#include "master/tfpodnik.h"
#include "master/tfvyberodberatel.h"
#include "reports/tfmapa.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbedit.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/zoombar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <optional>

namespace kmenak {

namespace {

const DeliveryHeaderColumns& headerField = deliveryHeader();
const DeliveryLineColumns& lineField = deliveryLine();

// Only the year and the month are typed; the rest comes from the register,
// the choosers and the correction.
const QStringList kHeaderTyped = {headerField.year.name, headerField.month.name};

// About as wide as the figures the columns hold; their captions stand
// upright above them.
int columnWidth(const WorkingColumn& c)
{
    // Listed columns get fixed widths. Any other column gets 76 if it is Float and 44 otherwise,
    // so an unlisted Float column is 76 and the moisture column is 90.
    static const QHash<QString, int> widths = {
        {headerField.year.name, 52},     {headerField.enterprise.name, 52}, {headerField.document.name, 52},
        {headerField.batch.name, 52},    {headerField.supplier.name, 76},   {headerField.customer.name, 76},
        {lineField.moisture.name, 90},   {lineField.price.name, 100},
    };
    return widths.value(c.name, c.kind == WorkingColumn::Float ? 76 : 44);
}

// The header's columns that one grid shows, in their order.
QList<WorkingColumn> headerColumnsOf(const QStringList& names)
{
    QList<WorkingColumn> columns;
    // A name missing from the header's columns is skipped, so the grid just shows fewer columns.
    for (const QString& name : names)
        if (const WorkingColumn* c = workingColumn(deliveryHeaderColumns(), name))
            columns.append(*c);
    return columns;
}

} // namespace

// The base is built before note_, so it receives references to note_ and its tables that it only
// stores until note_ exists.
TFDodaciList::TFDodaciList(TFGlobal& global, QWidget* parent)
    : DocumentScreen(global, note_, note_.header, note_.lines, QStringLiteral("Dodací a výkupní lístek"), parent),
      note_(global)
{
    // Three grids over the one header row, each with its own columns.
    const QList<QStringList>& grids = deliveryHeaderGrids();
    // The layout file's section names for the three header grids, by grid index.
    const QString sections[3] = {QStringLiteral("DBGridHlav1"), QStringLiteral("DBGridHlav2"),
                                 QStringLiteral("DBGridHlav3")};
    for (int i = 0; i < 3; ++i) {
        // If fewer than three column lists are defined, grids.value(i) gives an empty list and
        // that grid has no columns.
        DBGrid* grid = addHeaderGrid(sections[i], headerColumnsOf(grids.value(i)), kHeaderTyped, columnWidth);
        // Grids after the first are read-only, whatever the typed list allows.
        grid->setReadOnly(i > 0);
        grid->verticalHeader()->hide();
        // The grid follows its columns' widths.
        connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { fitHeader(); });
    }
    // addYearMonthPickLists() puts the pick lists on the first header grid, the only editable one.
    addYearMonthPickLists(headerField.year.name, headerField.month.name);

    // Lines change only through the line editor and the navigator.
    DBGrid* lineGrid = makeDetailGrid(QStringLiteral("DBGridDod"), deliveryLineColumns(), columnWidth);

    odberatel_ = new QPushButton(QStringLiteral("Přejímající"), this);
    odberatel_->setToolTip(QStringLiteral("Sklad, Odběratel"));
    connect(odberatel_, &QPushButton::clicked, this, &TFDodaciList::BBOdberatelClick);
    dodavatel_ = new QPushButton(QStringLiteral("Dodávající"), this);
    dodavatel_->setToolTip(QStringLiteral("Lokalita"));
    connect(dodavatel_, &QPushButton::clicked, this, &TFDodaciList::BBDodavatelClick);

    // The places behind the header's numbers, as the header changes.
    placeNames_ = new QLabel(this);
    placeNames_->setTextFormat(Qt::PlainText);
    // The text is refreshed on a reset, a row change and a state change of the header.
    connect(&note_.header, &DataSet::dataReset, this, [this] { showPlaceNames(); });
    connect(&note_.header, &DataSet::rowChanged, this, [this] { showPlaceNames(); });
    connect(&note_.header, &DataSet::stateChanged, this, [this] { showPlaceNames(); });

    dph_ = new DBCheckBox(QStringLiteral("Fakturovat s DPH"), this);
    dph_->setDialogs(&dialogs());
    dph_->setField(&note_.header, QStringLiteral("DPH"));
    // The flag is kept once the user moves on, as a value typed in the header.
    addHeaderControl(dph_);

    dodavka_ = new QPushButton(QStringLiteral("Dodávka"), this);
    connect(dodavka_, &QPushButton::clicked, this, &TFDodaciList::editDetail);
    elPrej_ = new QPushButton(QStringLiteral("Elektronická přejímka"), this);
    connect(elPrej_, &QPushButton::clicked, this, &TFDodaciList::BBElPrejClick);
    // The invoice comes later.
    faktura_ = new QPushButton(QStringLiteral("Faktura"), this);
    connect(faktura_, &QPushButton::clicked, this, &TFDodaciList::BBFakturaOdvozClick);
    eudr_ = new QPushButton(QStringLiteral("EUDR"), this);
    eudr_->setToolTip(QStringLiteral("Plochy, odkud pochází dříví dokladu, pro prohlášení EUDR (GeoJSON)"));
    connect(eudr_, &QPushButton::clicked, this, &TFDodaciList::BBEudrClick);

    // The kind of an open note is chosen here; a stamped note keeps its own.
    kindPanel_ = new QWidget(this);
    rbOdvoz_ = new QRadioButton(QStringLiteral("Odvoz"), kindPanel_);
    rbProdej_ = new QRadioButton(QStringLiteral("Prodej"), kindPanel_);
    rbNakup_ = new QRadioButton(QStringLiteral("Nákup"), kindPanel_);
    auto* kinds = new QHBoxLayout(kindPanel_);
    kinds->setContentsMargins(0, 0, 0, 0);
    // Each radio captures its own kind by value for its click handler.
    for (const auto& [rb, kind] : {std::pair{rbOdvoz_, NoteKind::Haulage}, std::pair{rbProdej_, NoteKind::Sale},
                                   std::pair{rbNakup_, NoteKind::Purchase}}) {
        kinds->addWidget(rb);
        connect(rb, &QRadioButton::clicked, this, [this, kind] { setKind(kind); });
    }
    kinds->addStretch();

    // Row 0 holds the captions aligned to the bottom and row 1 the grids. Column 3 holds the
    // choosers across both rows, and column 4 stretches and holds the kind panel. Row 2 holds the
    // place names across all five columns.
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
    auto* actions = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{navigator_, dodavka_, minus_, elPrej_, copy_, dph_, faktura_, eudr_})
        actions->addWidget(w);
    actions->addStretch();
    actions->addWidget(ulozit_);
    actions->addWidget(potvrdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(headerPart);
    layout->addLayout(captioned(detailCaptions_, lineGrid, 1), 1);
    layout->addLayout(actions);
    layout->addLayout(bottomRow());
    // Tab as the screen reads: the header and its choosers, the lines, the
    // actions, the bottom row.
    finishScreen(note_.controlsChanged,
                 {headerGrids_[0], headerGrids_[1], headerGrids_[2], odberatel_, dodavatel_, rbOdvoz_, rbProdej_,
                  rbNakup_, lineGrid, navigator_, dodavka_, minus_, elPrej_, copy_, dph_, faktura_, eudr_, ulozit_,
                  potvrdit_, zoomBar_, bSklady_, bPodnik_, hlavniOkno_, zpet_});
}

TFDodaciList::~TFDodaciList() = default;


void TFDodaciList::fitHeader()
{
    for (int i = 0; i < headerGrids_.size(); ++i) {
        DBGrid* grid = headerGrids_[i];
        // The grid is made exactly as wide as its columns plus both frames. For example, columns
        // totalling 300 with a frame of 1 give 302.
        const int width = grid->horizontalHeader()->length() + 2 * grid->frameWidth();
        grid->setFixedWidth(width);
        // The captions' strip no wider, so the grids stand side by side.
        headerCaptions_[i]->setFixedWidth(width);
        fitToOneRow(*grid);
    }
}

void TFDodaciList::applyState()
{
    // The Controls are read once, and every control below is set from that one value.
    const DeliveryNote::Controls c = note_.NastavOvladani();
    showLock(c, c.lineNavigator);
    elPrej_->setEnabled(c.acceptance);
    elPrej_->setToolTip(c.acceptanceHint);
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
    // When the radios are disabled, every radio shows the common reason in radiosHint instead of
    // its own hint.
    for (const auto& [rb, hint] : radios) {
        rb->setEnabled(c.radios);
        rb->setToolTip(c.radios ? hint : c.radiosHint);
    }
}

void TFDodaciList::showPlaceNames()
{
    QString supplier;
    QString customer;
    // If a lookup throws, the names it had not reached stay empty, and the label is still set with
    // whatever was found.
    guard([&] {
        supplier = note_.supplierName();
        customer = note_.customerName();
    });
    placeNames_->setText(QStringLiteral("Dodávající: %1      Přejímající: %2").arg(supplier, customer));
    placeNames_->setToolTip(QStringLiteral("Dodávající: %1\nPřejímající: %2").arg(supplier, customer));
}

void TFDodaciList::loadWorking() { note_.NaplnDodList(); }

void TFDodaciList::saveDocument(bool confirm) { note_.ZapisDodList(confirm); }

void TFDodaciList::correctDocument() { note_.OpravaOdpoctem(); }

QString TFDodaciList::documentText(const QStringList& headerOrder, const QStringList& lineOrder)
{
    return note_.text(headerOrder, lineOrder);
}

void TFDodaciList::exportDocumentText(const QStringList& headerOrder, const QStringList& lineOrder)
{
    note_.exportText(headerOrder, lineOrder);
}

void TFDodaciList::BBOdberatelClick()
{
    // A stamped note keeps its customer: the chooser's OK is off.
    TFVyberOdberatel* vyberOdberatel = findScreen<TFVyberOdberatel>();
    // Needs the chooser screen, a loaded header and a successful post.
    if (!vyberOdberatel || !hasHeader() || !postWorking())
        return;
    TFVyberOdberatel& chooser = *vyberOdberatel;
    chooser.bprodej = note_.sale();
    const DeliveryNote::Controls c = note_.NastavOvladani();
    chooser.BBOK()->setEnabled(c.choosersOk);
    chooser.BBOK()->setToolTip(c.choosersOkHint);
    // The current customer is the starting choice; an empty value gives 0. The OK button is set
    // back to enabled with no hint afterwards, so the chooser's other uses see it unchanged.
    const std::optional<qint64> chosen = chooser.choose(headerValue(headerField.customer.name).toLongLong());
    chooser.BBOK()->setEnabled(true);
    chooser.BBOK()->setToolTip({});
    if (chosen)
        guard([&] { note_.chooseCustomer(*chosen); });
}

void TFDodaciList::BBDodavatelClick()
{
    if (!hasHeader() || !postWorking())
        return;
    const DeliveryNote::Controls c = note_.NastavOvladani();
    const bool okAllowed = c.choosersOk;
    const QVariant current = headerValue(headerField.supplier.name);
    std::optional<qint64> chosen;
    // A purchase takes its supplier from the external-place chooser; any other kind uses the place
    // chooser.
    if (note_.kind() == NoteKind::Purchase) {
        TFVyberExtLokalita* vyberExtLokalita = findScreen<TFVyberExtLokalita>();
        if (!vyberExtLokalita)
            return;
        TFVyberExtLokalita& chooser = *vyberExtLokalita;
        chooser.BBOK()->setEnabled(okAllowed);
        chooser.BBOK()->setToolTip(c.choosersOkHint);
        // A supplier that is not positive, empty included, starts the chooser at 1.
        chosen = chooser.choose(current.toLongLong() > 0 ? current.toLongLong() : 1);
        chooser.BBOK()->setEnabled(true);
        chooser.BBOK()->setToolTip({});
    } else {
        // An expedition centre supplies from its own warehouse.
        TFVyberlokalita* vyberLokalita = findScreen<TFVyberlokalita>();
        if (!vyberLokalita || global().services().hierarchy.StrediskoJeES())
            return;
        TFVyberlokalita& chooser = *vyberLokalita;
        // The type filter is set only for this choice and cleared once choose() returns.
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
    // The note's kind changes only if the pending typing posted.
    if (postWorking())
        guard([&] { note_.setKind(kind); });
    // A refused choice shows the note's kind again.
    applyState();
}

void TFDodaciList::BBFakturaOdvozClick()
{
    TFFakturaOdvoz* fakturaOdvoz = findScreen<TFFakturaOdvoz>();
    if (!fakturaOdvoz || !hasHeader() || !postWorking())
        return;
    // applyState() runs only if editInvoice() did not throw.
    guard([&] {
        fakturaOdvoz->editInvoice(note_);
        // The working header's link may have changed.
        applyState();
    });
}

void TFDodaciList::BBEudrClick()
{
    // The stored note's key: the working header's columns are the screen's.
    const QVariantList k = note_.currentKey();
    // Needs at least five key values. The key joins values 1 to 4 with slashes, so {x, 1, 2, 3, 4}
    // gives "1/2/3/4".
    if (k.size() < 5)
        return;
    const QString key =
        QStringLiteral("%1/%2/%3/%4").arg(k[1].toLongLong()).arg(k[2].toLongLong()).arg(k[3].toLongLong()).arg(k[4].toLongLong());
    guard([&] {
        // The map opens only when EudrSave() returns a non-empty result.
        if (!global().services().dueDiligence.EudrSave(key, 0).isEmpty())
            showEudrMap(findScreen<TFMapa>(), global().services().dueDiligence.EudrTrace(key, 0));
    });
}

bool TFDodaciList::openDetailEditor(bool insert)
{
    TFEditDodavka* editor = findScreen<TFEditDodavka>();
    // Returning false makes insertDetail() append the line without an editor.
    if (!editor)
        return false;
    editor->editLine(insert);
    return true;
}

void TFDodaciList::appendDetail() { note_.appendLine(); }

void TFDodaciList::deleteDetail()
{
    guard([this] { note_.deleteLine(); });
}

void TFDodaciList::BBElPrejClick()
{
    TFEditElPrejimka* acceptance = findScreen<TFEditElPrejimka>();
    if (!acceptance || !hasHeader() || !postWorking())
        return;
    // Refreshes the controls after the acceptance editor returns, since the acceptance may change
    // what the note allows.
    acceptance->editAcceptance();
    applyState();
}

QString TFDodaciList::lineHint(const QModelIndex& index) const
{
    const DataSet& lines = note_.lines;
    // An invalid index, an inactive table or a row past the end gives no hint.
    if (!index.isValid() || !lines.isActive() || index.row() >= lines.recordCount())
        return {};
    const QString field = detailGrid_->dataSetModel()->fieldName(index.column());
    const QVariant value = lines.rowValue(index.row(), lines.fieldIndex(field));
    // Only the assortment and acceptance movement columns have hints; every other column gives
    // none.
    if (isField(field, lineField.assortment.name))
        return note_.assortmentText(value);
    if (isField(field, lineField.acceptanceMovement.name))
        return note_.movementText(value);
    return {};
}

std::optional<ScreenBase::MainWindowButton> TFDodaciList::mainWindowButton() const
{
    return MainWindowButton{QStringLiteral("Dodací a výkupní lístek"),
                            QStringLiteral("Dodací lístek (odvoz, prodej) a výkupní lístek (nákup), elektronická "
                                           "přejímka a faktura.")};
}

void TFDodaciList::prepareForPicture()
{
    // The section stays the production document's.
    TFGlobal& g = global();
    // Among the current section's notes with lines, the query prefers one with an invoice, then
    // the one with the most lines, and makes it current in FDTDodaciList so that loadDocument()
    // loads it.
    try {
        const TableDataSet& usek = g.FDTUsek;
        if (usek.isActive() && usek.currentRow() >= 0) {
            Statement st = g.FDConnectionKmenak.prepare(QStringLiteral(
                "select l.ID_Doklad from Dodavka l join DodaciList d using (ID_Podnik, ID_Zavod, ID_Stredisko, "
                "ID_Usek, ID_Doklad) where l.ID_Podnik=? and l.ID_Zavod=? and l.ID_Stredisko=? and l.ID_Usek=? "
                "group by l.ID_Doklad order by max(d.ID_Faktura is not null) desc, count(*) desc limit 1"));
            st.bindAll({usek.value(QStringLiteral("ID_Podnik")), usek.value(QStringLiteral("ID_Zavod")),
                        usek.value(QStringLiteral("ID_Stredisko")), usek.value(QStringLiteral("ID_Usek"))});
            if (st.step())
                g.FDTDodaciList.locate(QStringLiteral("ID_Doklad"), {st.value(0)});
        }
    } catch (const Error&) {
        // The picture then shows the note the start left current.
    }
    // Runs whether or not a note was located or the query threw.
    loadDocument();
}

} // namespace kmenak
