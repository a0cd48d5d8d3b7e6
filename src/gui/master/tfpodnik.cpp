/*
 * Shows the enterprise hierarchy as four stacked grids, for the enterprise, its plants, centres
 * and sections, each on its dataset from TFGlobal. addPanel builds each grid with its edit button.
 * For the three lower levels it also adds an Insert/Delete navigator, kept in navigators_ in panel
 * order. A navigator's Insert passes only when the level above has a current row, and it then
 * opens that level's editor. The level buttons open the same editors on the current row, and the
 * bottom buttons bring other screens forward.
 */
#include "master/tfpodnik.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "documents/tfsklady.h"
#include "master/tfeditpodnik.h"
#include "master/tfeditstredisko.h"
#include "master/tfeditusek.h"
#include "master/tfeditzavod.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/fieldform.h"
#include "widgets/keyboard.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace kmenak {

namespace {

using Button = DBNavigator::Button;

// One hint per navigator button, in Button order: addPanel gives button b the text of entry b.
const char* const kNavigatorHints[DBNavigator::kButtonCount] = {
    "První záznam",   "Předcházející záznam", "Následující záznam", "Poslední záznam", "Vložit záznam",
    "Odstranit záznam", "Povolit editaci",    "Potvrdit změny",     "Zrušit změny",    "Obnovit data",
};

const QString kUpravit = QStringLiteral("Upravit záznam");

// Long texts get room to be read.
constexpr int kTextWidth = 220;

// A null window does nothing. show makes a hidden screen visible before raise and activateWindow
// bring it forward.
void bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

const QList<FieldSpec>& TFPodnik::podnikFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("Cislo"), QStringLiteral("Číslo podniku")},
        {QStringLiteral("Nazev"), QStringLiteral("Název"), {}, false, kTextWidth},
        {QStringLiteral("UliceCP"), QStringLiteral("Ulice a č.p.")},
        {QStringLiteral("Obec"), {}},
        {QStringLiteral("PSC"), QStringLiteral("PSČ")},
        {QStringLiteral("Stat"), QStringLiteral("Stát")},
        {QStringLiteral("ICO"), QStringLiteral("IČO")},
        {QStringLiteral("DIC"), QStringLiteral("DIČ")},
        {QStringLiteral("Ucet"), QStringLiteral("Číslo účtu")},
        {QStringLiteral("ID_podnik"), QStringLiteral("Interní číslo podniku")},
    };
    return list;
}

const QList<FieldSpec>& TFPodnik::zavodFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Zavod"), {}},
        {QStringLiteral("Nazev"), QStringLiteral("Název"), {}, false, kTextWidth},
    };
    return list;
}

const QList<FieldSpec>& TFPodnik::strediskoFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Zavod"), {}},
        {QStringLiteral("ID_Stredisko"), {}},
        {QStringLiteral("ES"), {}},
        {QStringLiteral("Nazev"), {}, {}, false, kTextWidth},
        {QStringLiteral("Popis"), {}, {}, false, kTextWidth},
    };
    return list;
}

const QList<FieldSpec>& TFPodnik::usekFields()
{
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Zavod"), {}},
        {QStringLiteral("ID_Stredisko"), {}},
        {QStringLiteral("ID_Usek"), {}},
        {QStringLiteral("Nazev"), {}, {}, false, kTextWidth},
        {QStringLiteral("Popis"), {}, {}, false, kTextWidth},
    };
    return list;
}

TFPodnik::TFPodnik(TFGlobal& global, QWidget* parent) : QWidget(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Podnik"));

    podnik_ = new QPushButton(QStringLiteral("Podnik"), this);
    // The enterprise button alone is drawn in red.
    podnik_->setToolTip(QStringLiteral("Upravit Záznam"));
    QPalette red = podnik_->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    podnik_->setPalette(red);
    zavod_ = new QPushButton(QStringLiteral("Závod"), this);
    stredisko_ = new QPushButton(QStringLiteral("Středisko"), this);
    usek_ = new QPushButton(QStringLiteral("Úsek"), this);
    for (QPushButton* b : {zavod_, stredisko_, usek_})
        b->setToolTip(kUpravit);
    connect(podnik_, &QPushButton::clicked, this, &TFPodnik::BBPodnikClick);
    connect(zavod_, &QPushButton::clicked, this, &TFPodnik::BBZavodClick);
    connect(stredisko_, &QPushButton::clicked, this, &TFPodnik::BBStrediskoClick);
    connect(usek_, &QPushButton::clicked, this, &TFPodnik::BBUsekClick);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    // The arguments after the fields are: read-only grid, edit button, navigator. The enterprise
    // panel has no navigator, so navigators_ holds plant, centre and section at indices 0 to 2.
    splitter_->addWidget(addPanel(global.FDTPodnik, podnikFields(), true, podnik_, false));
    splitter_->addWidget(addPanel(global.FDTZavod, zavodFields(), true, zavod_, true));
    // Centres and sections are typed in place too.
    splitter_->addWidget(addPanel(global.FDTStredisko, strediskoFields(), false, stredisko_, true));
    splitter_->addWidget(addPanel(global.FDTUsek, usekFields(), false, usek_, true));
    // Starting heights; the enterprise grid gets the least room.
    splitter_->setSizes({90, 150, 150, 150});

    // Each level's Insert needs the row above it, and opens the level's editor.
    const auto hasRow = [](const DataSet& ds) { return ds.isActive() && ds.currentRow() >= 0; };
    DBNavigator* zavodNav = navigators_[0];
    zavodNav->beforeAction = [this, hasRow](Button b) {
        // A false return stops the action: Insert needs a current enterprise row, and every other
        // button passes.
        return b != Button::Insert || hasRow(this->global().FDTPodnik);
    };
    zavodNav->clicked = [this](Button b) {
        if (b == Button::Insert)
            openEditor(findScreen<TFEditZavod>(), this->global().FDTZavod);
    };
    DBNavigator* strediskoNav = navigators_[1];
    strediskoNav->beforeAction = [this, hasRow](Button b) {
        return b != Button::Insert || hasRow(this->global().FDTZavod);
    };
    strediskoNav->clicked = [this](Button b) {
        if (b == Button::Insert)
            openEditor(findScreen<TFEditStredisko>(), this->global().FDTStredisko);
    };
    DBNavigator* usekNav = navigators_[2];
    // An expedition warehouse has its one section; no row is even appended.
    usekNav->beforeAction = [this, hasRow](Button b) {
        // Refused also when the current centre is an expedition warehouse.
        return b != Button::Insert || (hasRow(this->global().FDTStredisko) && !this->global().services().hierarchy.StrediskoJeES());
    };
    usekNav->clicked = [this](Button b) {
        if (b == Button::Insert)
            openEditor(findScreen<TFEditUsek>(), this->global().FDTUsek);
    };

    doklady_ = new QPushButton(QStringLiteral("Doklady - sklady"), this);
    connect(doklady_, &QPushButton::clicked, this, &TFPodnik::BBDokladyClick);
    zoomBar_ = new ZoomBar(this);
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, &TFPodnik::BBHlavniOknoClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    // Zpět only closes this screen.
    connect(zpet_, &QPushButton::clicked, this, &QWidget::close);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(doklady_);
    bottom->addSpacing(12);
    bottom->addWidget(zoomBar_);
    bottom->addStretch();
    bottom->addWidget(hlavniOkno_);
    bottom->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter_, 1);
    layout->addLayout(bottom);
    addStatusLine(this);
    resize(900, 640);
    new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1(), 5);
}

TFPodnik::~TFPodnik() = default;

std::optional<ScreenBase::MainWindowButton> TFPodnik::mainWindowButton() const
{
    return MainWindowButton{QStringLiteral("Podnik"), QStringLiteral("Podnik, jeho závody, střediska a úseky.")};
}

// Each panel owns its model, grid and navigator, and all of them report through this screen's
// dialogs.
QWidget* TFPodnik::addPanel(DataSet& table, const QList<FieldSpec>& fields, bool readOnly, QPushButton* button,
                            bool withNavigator)
{
    auto* panel = new QWidget(this);
    auto* model = new DataSetModel(&table, panel);
    model->setDialogs(&dialogs());
    auto* grid = new DBGrid(panel);
    grid->setDialogs(&dialogs());
    grid->setModel(model);
    grid->setReadOnly(readOnly);
    // The columns, labels and widths come from the given field list; kTextWidth widens Nazev and
    // Popis.
    applyColumns(*model, *grid, fields);

    auto* controls = new QHBoxLayout;
    controls->addWidget(button);
    if (withNavigator) {
        auto* navigator = new DBNavigator(panel);
        navigator->setDialogs(&dialogs());
        navigator->setDataSet(&table);
        navigator->setVisibleButtons({Button::Insert, Button::Delete});
        for (int b = 0; b < DBNavigator::kButtonCount; ++b)
            navigator->setHint(Button(b), QString::fromUtf8(kNavigatorHints[b]));
        // The tables' deletion guards ask.
        navigator->setConfirmDelete(false);
        controls->addWidget(navigator);
        navigators_.append(navigator);
    }
    controls->addStretch();
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grid, 1);
    layout->addLayout(controls);
    // The button was made before the panel took it: Tab reads the grid first.
    setTabChain({grid, button, withNavigator ? navigators_.last() : nullptr});
    grids_.append(grid);
    return panel;
}

void TFPodnik::openEditor(QDialog* editor, const DataSet& table)
{
    // Nothing happens when the editor screen is not found or the table has no current row. exec
    // blocks until the editor closes.
    if (editor && table.isActive() && table.currentRow() >= 0)
        editor->exec();
}

void TFPodnik::BBPodnikClick() { openEditor(findScreen<TFEditPodnik>(), global().FDTPodnik); }

void TFPodnik::BBZavodClick() { openEditor(findScreen<TFEditZavod>(), global().FDTZavod); }

void TFPodnik::BBStrediskoClick() { openEditor(findScreen<TFEditStredisko>(), global().FDTStredisko); }

void TFPodnik::BBUsekClick()
{
    // The section of an expedition warehouse follows its centre.
    if (global().services().hierarchy.StrediskoJeES())
        return;
    openEditor(findScreen<TFEditUsek>(), global().FDTUsek);
}

// Both buttons only bring an existing window forward; a null one is ignored.
void TFPodnik::BBHlavniOknoClick() { bringToFront(mainWindow()); }

void TFPodnik::BBDokladyClick() { bringToFront(findScreen<TFSklady>()); }

} // namespace kmenak
