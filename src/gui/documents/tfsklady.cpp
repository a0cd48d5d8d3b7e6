/*
 * A working screen for one centre's warehouses. On the left are its sections and their production
 * and delivery documents; on the right are three kinds of place (localities, customer warehouses,
 * external suppliers' localities), each beside a grid of its stock by assortment. Grids show
 * shared TFGlobal tables and this screen's own data_ queries. Each navigator acts on the same
 * table as its grid. beforeAction hooks route or refuse Insert, and clicked hooks open the editor
 * screen that findScreen returns. A non-spontaneous show opens data_ and syncs the confirmed-only
 * box. The two document grids take their column widths from the layout file under the same section
 * names that savedGrids reports.
 */
#include "documents/tfsklady.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "documents/tfdodacilist.h"
#include "documents/tfvyrobnilist.h"
#include "master/tfeditextlokalita.h"
#include "master/tfeditlokalita.h"
#include "master/tfeditodberatel.h"
#include "master/tfpodnik.h"
#include "master/places.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/fieldform.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

#include <utility>

namespace kmenak {

namespace {

using Button = DBNavigator::Button;
using Flag = DataSetModel::FlagStyle;

// Entry b is the hint for Button(b), as addNavigator reads it, so the order must follow
// DBNavigator::Button.
const char* const kNavigatorHints[DBNavigator::kButtonCount] = {
    "První záznam",   "Předcházející záznam", "Následující záznam", "Poslední záznam", "Vložit záznam",
    "Odstranit záznam", "Povolit editaci",    "Potvrdit změny",     "Zrušit změny",    "Obnovit data",
};

// Tooltip of the buttons that open a place's editor.
const QString kUpravit = QStringLiteral("Upravit záznam");

// The sections the layout file keeps the document grids under.
const QString kVyrobaSection = QStringLiteral("DBGVyroba");
const QString kDodaciSection = QStringLiteral("DBGDodaci");

// Shared width of the Popis column in both locality lists.
constexpr int kTextWidth = 110;

// The stock of a place by assortment.
const QList<FieldSpec>& stockFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("Sortiment"), QStringLiteral("Sortiment"), {}, false, 72},
        {QStringLiteral("Množství"), QStringLiteral("Množství"), {}, false, 70},
        {QStringLiteral("Popis"), QStringLiteral("Popis"), {}, false, 100},
    };
    return list;
}

// The columns shared by both document lists; the identifiers are never
// typed in place.
QList<FieldSpec> documentFields(bool withDruhSpravy)
{
    // The order of this list is the column order. Druh správy goes between Dávka and Potvrzeno
    // only for production, so the production list has 10 columns and the delivery list 9.
    QList<FieldSpec> list = {
        {QStringLiteral("Rok"), QStringLiteral("Rok"), {}, false, 42},
        {QStringLiteral("Mesic"), QStringLiteral("Měsíc"), {}, false, 46},
        {QStringLiteral("ID_Zavod"), QStringLiteral("Závod"), {}, false, 46, Flag::Check, true},
        {QStringLiteral("ID_Stredisko"), QStringLiteral("Středisko"), {}, false, 66, Flag::Check, true},
        {QStringLiteral("ID_Usek"), QStringLiteral("Úsek"), {}, false, 40, Flag::Check, true},
        {QStringLiteral("ID_Doklad"), QStringLiteral("Doklad"), {}, false, 52, Flag::Check, true},
        {QStringLiteral("Davka"), QStringLiteral("Dávka"), {}, false, 46},
    };
    if (withDruhSpravy)
        list.append({QStringLiteral("DruhSpravy"), QStringLiteral("Druh správy"), {}, false, 84});
    list.append({QStringLiteral("Razitko"), QStringLiteral("Potvrzeno"), {}, false, 128});
    list.append({QStringLiteral("ID_Podnik"), QStringLiteral("ID_Podnik"), {}, true, 0, Flag::Check, true});
    return list;
}

// A titled box around a grid and the row of controls under it.
QGroupBox* box(const QString& title, QWidget* grid, QLayout* controls = nullptr)
{
    // The group has no parent yet; the splitter it is added to takes it over.
    auto* group = new QGroupBox(title);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(grid, 1);
    if (controls)
        layout->addLayout(controls);
    return group;
}

QHBoxLayout* buttonRow(const QList<QWidget*>& widgets)
{
    auto* layout = new QHBoxLayout;
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The trailing stretch keeps the buttons packed to the left.
    layout->addStretch();
    return layout;
}

// Document and place buttons, the editors and the locality insert all require this: an open table
// with a current row.
bool hasRow(const DataSet& ds) { return ds.isActive() && ds.currentRow() >= 0; }

} // namespace

const QList<FieldSpec>& TFSklady::vyrobaFields()
{
    // Built once on the first call; every later call returns the same list.
    static const QList<FieldSpec> list = documentFields(true);
    return list;
}

const QList<FieldSpec>& TFSklady::dodaciFields()
{
    static const QList<FieldSpec> list = documentFields(false);
    return list;
}

const QList<FieldSpec>& TFSklady::usekFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Zavod"), QStringLiteral("Závod"), {}, false, 60},
        {QStringLiteral("ID_Stredisko"), QStringLiteral("Středisko"), {}, false, 70},
        {QStringLiteral("ID_Usek"), QStringLiteral("Úsek"), {}, false, 60},
        {QStringLiteral("Nazev"), QStringLiteral("Název"), {}, false, 180},
        {QStringLiteral("ID_Podnik"), QStringLiteral("ID_Podnik"), {}, true},
    };
    return list;
}

const QList<FieldSpec>& TFSklady::lokalitaExtFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Lokalita"), QStringLiteral("Lokalita"), {}, false, 55},
        {QStringLiteral("ID_Dodavatel"), QStringLiteral("Dodavatel"), {}, false, 75},
        {QStringLiteral("ICO"), QStringLiteral("IČO"), {}, false, 75},
        {QStringLiteral("Lokalita"), QStringLiteral("Kód"), {}, false, 38},
        {QStringLiteral("Nazev"), QStringLiteral("Název"), {}, false, 55},
        {QStringLiteral("Popis"), QStringLiteral("Popis"), {}, false, kTextWidth},
    };
    return list;
}

const QList<FieldSpec>& TFSklady::lokalitaFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Lokalita"), QStringLiteral("Lokalita"), {}, false, 55},
        {QStringLiteral("Lokalita"), QStringLiteral("Kód"), {}, false, 38},
        {QStringLiteral("Nazev"), QStringLiteral("Název"), {}, false, 55},
        {QStringLiteral("IdEtaz"), QStringLiteral("Etáž"), {}, false, 50},
        {QStringLiteral("Popis"), QStringLiteral("Popis"), {}, false, kTextWidth},
    };
    return list;
}

// data_ is built from the same global, and its stock queries feed the three stock grids.
TFSklady::TFSklady(TFGlobal& global, QWidget* parent) : QWidget(parent), ScreenBase(global), data_(global)
{
    setWindowTitle(QStringLiteral("Doklady - sklady"));

    // Documents: typed in place, coloured by their corrections.
    vyroba_ = addGrid(global.FDTVyrobniList, vyrobaFields(), false);
    dodaci_ = addGrid(global.FDTDodaciList, dodaciFields(), false);
    for (DBGrid* grid : {vyroba_, dodaci_}) {
        // The first of the row's colours comes from its Oprava value through opravaColour; the
        // second is left empty.
        grid->dataSetModel()->setColourRule([](const DataSet& ds, int row) {
            return DataSetModel::RowColours{opravaColour(ds.rowValue(row, ds.fieldIndex(QStringLiteral("Oprava")))),
                                            {}};
        });
    }
    navVyroba_ = addNavigator(global.FDTVyrobniList, true);
    navOdvoz_ = addNavigator(global.FDTDodaciList, false);
    // The data module appends the new document with its number and date;
    // the navigator's own append would give a bare row.
    navVyroba_->beforeAction = [this](Button b) {
        if (b != Button::Insert)
            return true;
        bool added = false;
        guard([&] { added = this->global().services().documents.NovyVyrobniList(); });
        // The new document is filled in, and saved or dropped, there.
        if (TFVyrobniList* document = findScreen<TFVyrobniList>(); added && document)
            document->showDocument();
        return false;
    };
    // A date or batch typed in the list is what the open document shows.
    navVyroba_->clicked = [this](Button b) {
        // Only production documents have Post, so this reload hook exists only for them.
        if (TFVyrobniList* document = findScreen<TFVyrobniList>(); b == Button::Post && document)
            document->loadDocument();
    };
    navOdvoz_->beforeAction = [this](Button b) {
        if (b != Button::Insert)
            return true;
        bool added = false;
        guard([&] { added = this->global().services().documents.NovyDodaciList(); });
        // The delivery-note insert follows the same route as production: the service adds the
        // note, the navigator's append is cancelled, and the note screen opens on success.
        if (TFDodaciList* note = findScreen<TFDodaciList>(); added && note)
            note->showDocument();
        return false;
    };
    vyrDokl_ = new QPushButton(QStringLiteral("Doklad"), this);
    vyrDokl_->setToolTip(QStringLiteral("Upravit Záznam"));
    connect(vyrDokl_, &QPushButton::clicked, this, &TFSklady::BBVyrDoklClick);
    dodaciDokl_ = new QPushButton(QStringLiteral("Doklad"), this);
    dodaciDokl_->setToolTip(QStringLiteral("Upravit Záznam"));
    connect(dodaciDokl_, &QPushButton::clicked, this, &TFSklady::BBDodaciDoklClick);

    usek_ = addGrid(global.FDTUsek, usekFields(), true);

    lokalita_ = addGrid(global.FDTLokalita, lokalitaFields(), true);
    // The hint reads the hovered cell; see localityHint.
    lokalita_->setCellHint([this](const QModelIndex& index) { return localityHint(index); });
    lokalitaStav_ = addGrid(data_.FDQLokalitaStav, stockFields(), true);
    navLokalita_ = addNavigator(global.FDTLokalita, false);
    // An expedition warehouse has no localities of its own: nothing is
    // appended. A section is needed for the new row's key.
    navLokalita_->beforeAction = [this](Button b) {
        return b != Button::Insert || (hasRow(this->global().FDTUsek) && !this->global().services().hierarchy.StrediskoJeES());
    };
    // This runs after an allowed insert: the editor fills the new row in, or the row is cancelled
    // when there is no editor.
    navLokalita_->clicked = [this](Button b) {
        if (b == Button::Insert)
            runEditor(findScreen<TFEditLokalita>(), this->global().FDTLokalita);
    };
    bLokalita_ = new QPushButton(QStringLiteral("Lokalita"), this);
    bLokalita_->setToolTip(kUpravit);
    connect(bLokalita_, &QPushButton::clicked, this, &TFSklady::BBLokalitaClick);

    // The empty field list makes addGrid skip applyColumns, so all the table's columns stay.
    // Titles then come from the editor's fields, and the settings after this override ICO's title
    // and three widths.
    sklady_ = addGrid(global.FDTSklady, {}, true);
    // Every column of the warehouses, titled as their editor titles them.
    for (const FieldSpec& f : TFEditOdberatel::fields())
        sklady_->dataSetModel()->setTitle(f.name, f.title);
    sklady_->dataSetModel()->setTitle(QStringLiteral("ICO"), QStringLiteral("IČO"));
    sklady_->setFieldWidth(QStringLiteral("ID_Sklad"), 75);
    sklady_->setFieldWidth(QStringLiteral("ICO"), 75);
    sklady_->setFieldWidth(QStringLiteral("Nazev"), 180);
    skladyStav_ = addGrid(data_.FDQSkladyStav, stockFields(), true);
    navOdberatel_ = addNavigator(global.FDTSklady, false);
    navOdberatel_->clicked = [this](Button b) {
        if (b != Button::Insert)
            return;
        // The editor is opened writable for the new warehouse.
        TFEditOdberatel* editor = findScreen<TFEditOdberatel>();
        if (editor)
            editor->NastavRO(false);
        runEditor(editor, this->global().FDTSklady);
    };
    bOdberatel_ = new QPushButton(QStringLiteral("Odběratel"), this);
    bOdberatel_->setToolTip(kUpravit);
    connect(bOdberatel_, &QPushButton::clicked, this, &TFSklady::BBOdberatelClick);

    lokalitaExt_ = addGrid(global.FDTLokalitaExt, lokalitaExtFields(), true);
    lokalitaExt_->setCellHint([this](const QModelIndex& index) { return externalLocalityHint(index); });
    lokalitaExtStav_ = addGrid(data_.FDQLokalitaExtStav, stockFields(), true);
    navLokExt_ = addNavigator(global.FDTLokalitaExt, false);
    navLokExt_->clicked = [this](Button b) {
        if (b == Button::Insert)
            runEditor(findScreen<TFEditExtLokalita>(), this->global().FDTLokalitaExt);
    };
    bExtDodavatel_ = new QPushButton(QStringLiteral("Lokalita dodavatele"), this);
    bExtDodavatel_->setToolTip(kUpravit);
    connect(bExtDodavatel_, &QPushButton::clicked, this, &TFSklady::BBExtDodavatelClick);
    potvrzene_ = new QCheckBox(QStringLiteral("Zahrnout jen potvrzené záznamy"), this);
    // The box starts from the stock service's setting; FormShow syncs it again on each show.
    potvrzene_->setChecked(global.services().stock.confirmedOnly());
    // Only the user's click: showing the screen sets it without a rebuild.
    connect(potvrzene_, &QCheckBox::clicked, this, &TFSklady::CBPotvrzeneClick);

    // The descriptions last in a list take what room is left.
    for (DBGrid* grid : {usek_, lokalita_, lokalitaExt_, lokalitaStav_, skladyStav_, lokalitaExtStav_})
        grid->horizontalHeader()->setStretchLastSection(true);

    // Left: the sections and their documents; right: the places with their
    // stock beside them.
    auto* left = new QSplitter(Qt::Vertical, this);
    left->setChildrenCollapsible(false);
    left->addWidget(box(QStringLiteral("Úseky střediska"), usek_));
    left->addWidget(box(QStringLiteral("Výroba - doklady"), vyroba_, buttonRow({vyrDokl_, navVyroba_})));
    left->addWidget(box(QStringLiteral("Dodávka - Odvoz"), dodaci_, buttonRow({dodaciDokl_, navOdvoz_})));
    // Starting heights in pixels of sections, production and delivery.
    left->setSizes({135, 305, 305});

    // A place grid sits beside its stock grid, starting at 345 and 255 px and sharing any resize 4
    // to 3.
    const auto pair = [this](QWidget* place, QWidget* stock) {
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->setChildrenCollapsible(false);
        split->addWidget(place);
        split->addWidget(stock);
        split->setStretchFactor(0, 4);
        split->setStretchFactor(1, 3);
        split->setSizes({345, 255});
        return split;
    };
    auto* right = new QSplitter(Qt::Vertical, this);
    right->setChildrenCollapsible(false);
    right->addWidget(pair(box(QStringLiteral("Sklad - lokalita"), lokalita_, buttonRow({bLokalita_, navLokalita_})),
                          box(QStringLiteral("Stav na lokalitě"), lokalitaStav_)));
    right->addWidget(pair(box(QStringLiteral("Sklad - odběratel"), sklady_, buttonRow({bOdberatel_, navOdberatel_})),
                          box(QStringLiteral("Stav na skladě"), skladyStav_)));
    // The external block stacks its button row above the confirmed-only box.
    auto* extControls = new QVBoxLayout;
    extControls->addLayout(buttonRow({bExtDodavatel_, navLokExt_}));
    extControls->addWidget(potvrzene_);
    right->addWidget(pair(box(QStringLiteral("Sklad - lokality externích dodavatelů"), lokalitaExt_, extControls),
                          box(QStringLiteral("Stav na lokalitě dodavatele"), lokalitaExtStav_)));

    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(left);
    splitter_->addWidget(right);
    splitter_->setSizes({595, 605});

    zoomBar_ = new ZoomBar(this);
    bPodnik_ = new QPushButton(QStringLiteral("Podnik"), this);
    connect(bPodnik_, &QPushButton::clicked, this, &TFSklady::BBPodnikClick);
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, &TFSklady::BBHlavniOknoClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(zpet_, &QPushButton::clicked, this, &QWidget::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(zoomBar_);
    bottom->addStretch();
    bottom->addWidget(bPodnik_);
    bottom->addWidget(hlavniOkno_);
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_, 1);
    layout->addLayout(bottom);
    addStatusLine(this);
    resize(1200, 800);

    // Restored after the grids have their default columns, so the saved widths are applied over
    // them.
    restoreLayout();
    new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1(), 5);
}

TFSklady::~TFSklady() = default;

std::optional<ScreenBase::MainWindowButton> TFSklady::mainWindowButton() const
{
    return MainWindowButton{
        QStringLiteral("Doklady, sklady"),
        QStringLiteral("Lokality, odběratelé, výrobní a dodací lístky úseku a stav na jeho místech.")};
}

QList<ScreenBase::SavedGrid> TFSklady::savedGrids() const
{
    // restoreLayout reads these same section names, so the widths read back belong to the grid
    // they were saved from.
    return {{kVyrobaSection, vyroba_}, {kDodaciSection, dodaci_}};
}

// Opens the data even when the screen was never shown.
void TFSklady::prepareForPicture() { FormShow(); }

DBGrid* TFSklady::addGrid(DataSet& ds, const QList<FieldSpec>& fields, bool readOnly)
{
    // The model and grid share the screen's dialogs; the model is owned by this screen.
    auto* model = new DataSetModel(&ds, this);
    model->setDialogs(&dialogs());
    auto* grid = new DBGrid(this);
    grid->setDialogs(&dialogs());
    grid->setModel(model);
    grid->setReadOnly(readOnly);
    // One line a row: a long name is cut short rather than broken.
    grid->setWordWrap(false);
    // An empty field list keeps every column the model gives.
    if (!fields.isEmpty())
        applyColumns(*model, *grid, fields);
    return grid;
}

DBNavigator* TFSklady::addNavigator(DataSet& ds, bool withPost)
{
    auto* navigator = new DBNavigator(this);
    navigator->setDialogs(&dialogs());
    navigator->setDataSet(&ds);
    // Insert and Delete are always visible; the other buttons stay hidden.
    QList<Button> shown{Button::Insert, Button::Delete};
    // An in-place edit of a production document is committed here too.
    if (withPost)
        shown.append(Button::Post);
    navigator->setVisibleButtons(shown);
    // Hints are set for all buttons, hidden ones included.
    for (int b = 0; b < DBNavigator::kButtonCount; ++b)
        navigator->setHint(Button(b), QString::fromUtf8(kNavigatorHints[b]));
    // The tables' deletion guards ask.
    navigator->setConfirmDelete(false);
    return navigator;
}

void TFSklady::restoreLayout()
{
    // Both document grids read from one file loaded once.
    GridLayoutFile file(global().paths().layoutFile());
    file.load();
    for (const auto& [section, grid] : {std::pair{kVyrobaSection, vyroba_}, std::pair{kDodaciSection, dodaci_}}) {
        DBGrid::Columns columns;
        // A width below one pixel would hide the column for good.
        for (const auto& column : file.columns(section))
            if (column.second > 0)
                columns.append(column);
        grid->applyLayout(columns);
    }
}

void TFSklady::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFSklady::FormShow()
{
    // The box is synced even if opening failed. setChecked emits no clicked signal, so no rebuild
    // runs here.
    guard([this] { data_.open(); });
    potvrzene_->setChecked(global().services().stock.confirmedOnly());
}

void TFSklady::CBPotvrzeneClick()
{
    // Passes the box's new state after the user's click.
    guard([this] { data_.setConfirmedOnly(potvrzene_->isChecked()); });
}

void TFSklady::runEditor(QDialog* editor, DataSet& table)
{
    // With an editor and a current row, the editor runs modally and owns the new row's fate.
    if (editor && hasRow(table)) {
        editor->exec();
        return;
    }
    // No editor to fill the new row in: it is not kept.
    if (table.state() == DataSet::State::Insert)
        guard([&table] { table.cancel(); });
}

void TFSklady::BBLokalitaClick()
{
    // The locality of an expedition warehouse follows its centre.
    if (global().services().hierarchy.StrediskoJeES())
        return;
    // Needs both a current locality and the editor.
    if (TFEditLokalita* editor = findScreen<TFEditLokalita>(); hasRow(global().FDTLokalita) && editor)
        editor->exec();
}

void TFSklady::BBOdberatelClick()
{
    TFEditOdberatel* editor = findScreen<TFEditOdberatel>();
    if (!hasRow(global().FDTSklady) || !editor)
        return;
    bool may = false;
    // may stays false if the check fails, so a failed check also blocks editing.
    guard([&] { may = data_.mayEditWarehouse(); });
    if (!may)
        return;
    editor->NastavRO(false);
    editor->exec();
}

void TFSklady::BBExtDodavatelClick()
{
    if (TFEditExtLokalita* editor = findScreen<TFEditExtLokalita>(); hasRow(global().FDTLokalitaExt) && editor)
        editor->exec();
}

void TFSklady::BBHlavniOknoClick()
{
    // With no main window found, the click does nothing.
    QWidget* window = mainWindow();
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void TFSklady::BBPodnikClick()
{
    TFPodnik* podnik = findScreen<TFPodnik>();
    if (!podnik)
        return;
    podnik->show();
    podnik->raise();
    podnik->activateWindow();
}

void TFSklady::BBVyrDoklClick()
{
    // The document screen opens only on a current production row; the delivery button below does
    // the same for notes.
    if (TFVyrobniList* document = findScreen<TFVyrobniList>(); document && hasRow(global().FDTVyrobniList))
        document->showDocument();
}

void TFSklady::BBDodaciDoklClick()
{
    if (TFDodaciList* note = findScreen<TFDodaciList>(); note && hasRow(global().FDTDodaciList))
        note->showDocument();
}

QString TFSklady::localityHint(const QModelIndex& index) const
{
    // The dataset is taken from this grid's own model. Invalid cells, a closed set, rows past the
    // record count and unknown fields all give no hint.
    const DataSetModel* model = lokalita_->dataSetModel();
    const DataSet* ds = model ? model->dataSet() : nullptr;
    if (!index.isValid() || !ds || !ds->isActive() || index.row() >= ds->recordCount())
        return {};
    const QString field = model->fieldName(index.column());
    const int f = ds->fieldIndex(field);
    if (f < 0)
        return {};
    const QVariant value = ds->rowValue(index.row(), f);
    // Field names match without regard to case: Lokalita gives the locality type, IdEtaz the stand
    // text, and other columns nothing.
    if (field.compare(QStringLiteral("Lokalita"), Qt::CaseInsensitive) == 0)
        return data_.localityTypeText(value);
    if (field.compare(QStringLiteral("IdEtaz"), Qt::CaseInsensitive) == 0)
        return data_.standText(value);
    return {};
}

QString TFSklady::externalLocalityHint(const QModelIndex& index) const
{
    // This hint reads FDTLokalitaExt directly rather than through the grid's model.
    const DataSet& ds = global().FDTLokalitaExt;
    if (!index.isValid() || !ds.isActive() || index.row() >= ds.recordCount())
        return {};
    const QString field = lokalitaExt_->dataSetModel()->fieldName(index.column());
    const QVariant value = ds.rowValue(index.row(), ds.fieldIndex(field));
    if (field.compare(QStringLiteral("Lokalita"), Qt::CaseInsensitive) == 0)
        return data_.localityTypeText(value);
    // The supplier's name is looked up through the Kmenak connection from the row's ID_Dodavatel
    // value.
    if (field.compare(QStringLiteral("ID_Dodavatel"), Qt::CaseInsensitive) == 0)
        return warehouseName(global().FDConnectionKmenak, value);
    return {};
}

} // namespace kmenak
