/*
 * Shows the stock as nine tabbed grid views, from the editable opening state through production,
 * removals, movements and the closing state to the stock by place. addTab fills the parallel lists
 * models_, grids_, counts_, tabBottoms_ and hints_ in tab order, so the fixed indices 4, 7 and 8
 * used later depend on the order of the addTab calls. A show the program asks for reloads the code
 * descriptions and rebuilds the stock. refreshViews then re-reads the views only when the stock
 * generation or the confirmed-only switch has changed. Tabs below kSortedTabs also sort on a title
 * click and give code descriptions on hover.
 */
#include "stock/tfstav.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "stock/tfdialogzmenaroku.h"
#include "stock/uzaverka.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/fieldform.h"
#include "widgets/statusline.h"
#include "widgets/zoombar.h"

#include <QCheckBox>
#include <QClipboard>
#include <QColor>
#include <QDate>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>

namespace kmenak {

namespace {

// The fields whose codes codeHint explains; column names are matched against them without regard
// to letter case.
const QString kSortiment = QStringLiteral("Sortiment");
const QString kDruhPohybu = QStringLiteral("DruhPohybu");
const QString kVykon = QStringLiteral("Vykon");

// Stand designations are short; their columns stay narrow. Names beside
// codes elide rather than push the quantities out of view.
constexpr int kStandWidth = 45;
constexpr int kNameWidth = 160;

// A case-sensitive prefix test: NazevSortimentu and NazevMista match, nazevMista does not.
bool isNameColumn(const QString& field)
{
    return field.startsWith(QLatin1String("Nazev"));
}

// An exact match that ignores case, so Etaz, etaz and ETAZ_CIL all count, while IdEtaz does not.
bool isStandColumn(const QString& field)
{
    return field.compare(QStringLiteral("Etaz"), Qt::CaseInsensitive) == 0
        || field.compare(QStringLiteral("Etaz_Cil"), Qt::CaseInsensitive) == 0;
}

// Where the stock views' columns differ from the common titles: here
// "Lokalita" and its kin are the places' names, not their types; the stand
// columns are narrow; a second "Potvrzeno" and "Dodávka" would mislead
// (letter case ignored by the model).
const QList<QPair<const char*, const char*>>& columnTitles()
{
    static const QList<QPair<const char*, const char*>> titles = {
        {"Lokalita", "Název lok."},
        {"Lokalita_Cil", "Název cíl. lok."},
        {"Lokalita_Ext", "Název ext. lokality"},
        {"Etaz", "Porost"},
        // The target's stand follows its locality.
        {"Etaz_Cil", "Porost"},
        {"Razitko", "Potvrzeno dne"},
        {"ID_Dodavka", "Řádek"},
    };
    return titles;
}

// The stock by place: narrow code columns and names that elide, so that the
// quantity stays in view on a 1366 pixels wide screen.
const QList<QPair<const char*, int>>& placeColumns()
{
    static const QList<QPair<const char*, int>> columns = {
        {"ID_Zavod", 45},  {"ID_Stredisko", 62}, {"ID_Usek", 40},         {"Misto", 100},
        {"NazevMista", 250}, {"Sortiment", 65},  {"NazevSortimentu", 240}, {"Mnozstvi", 95},
    };
    return columns;
}

// Colours for the stock-by-place rule set in the constructor: red text for a negative row, light
// grey behind a place's total row.
const QColor kNegativeText(Qt::red);
const QColor kTotalBackground(0xee, 0xee, 0xee);

// Turns Latin-1 field-name literals into the QStringList that addTab takes.
QStringList names(std::initializer_list<const char*> list)
{
    QStringList out;
    for (const char* name : list)
        out.append(QString::fromLatin1(name));
    return out;
}

} // namespace

// The new order is the clicked field alone. It is descending when the current order contains an
// ascending part anywhere, and ascending otherwise. For example, "Sortiment:A" clicked on Mnozstvi
// gives "Mnozstvi:D", and an empty order gives "Mnozstvi:A".
QString titleClickOrder(const QString& currentOrder, const QString& field)
{
    return field + (currentOrder.contains(QStringLiteral(":A")) ? QStringLiteral(":D") : QStringLiteral(":A"));
}

TFStav::TFStav(TFGlobal& global, QWidget* parent)
    : QWidget(parent), ScreenBase(global), views_(global.FDConnectionKmenak)
{
    setWindowTitle(QStringLiteral("Stav"));
    tabs_ = new QTabWidget(this);

    // The opening state shows every column of its table, as the table has them.
    addTab(QStringLiteral("Počáteční stav"), global.FDTStav0, {});
    // The order of these calls fixes each tab's index in models_, grids_ and the tab widget.
    addTab(QStringLiteral("Výroba"), views_.FDQVyrobaPVS,
           names({"ID_Podnik", "ID_Zavod", "ID_stredisko", "ID_usek", "ID_Lokalita", "Lokalita", "Etaz",
                  "ID_Lokalita_Cil", "Lokalita_Cil", "Etaz_Cil", "IdSklad", "Rok", "Razitko", "Vykon", "DruhPohybu",
                  "Sortiment", "NazevSortimentu", "mnozstvi"}));
    addTab(QStringLiteral("Odvoz"), views_.FDQOdvozPVS,
           names({"ID_podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "Dodavatel_ID_Sklad", "Lokalita", "Etaz",
                  "Odberatel_ID_Zavod", "Odberatel_ID_Stredisko", "Odberatel_ID_Usek", "Odberatel_ID_Sklad",
                  "NazevOdberatele", "DruhPohybu", "Vykon", "Podvykon", "Rok", "Sortiment", "NazevSortimentu",
                  "Razitko", "mnozstvi"}));
    addTab(QStringLiteral("Pohyby"), global.FDTStav,
           names({"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "ID_Sklad", "ID_Lokalita", "Lokalita",
                  "ID_Lokalita_Ext", "Rok", "Sortiment", "Vykon", "DruhPohybu", "Mnozstvi", "Etaz", "IdEtaz",
                  "Potvrzeno"}));
    addTab(QStringLiteral("Konečný stav"), views_.FDQKonStav,
           names({"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "ID_Sklad", "NazevSkladu", "ID_Lokalita",
                  "ID_Lokalita_Ext", "Lokalita_Ext", "Lokalita", "Etaz", "Rok", "Sortiment", "NazevSortimentu",
                  "mnozstvi", "Potvrzeno"}));
    addTab(QStringLiteral("Vykony"), views_.FDQueryVykony,
           names({"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "ID_Lokalita", "IdSklad", "Lokalita", "Etaz",
                  "ID_Lokalita_Cil", "Lokalita_cil", "Etaz_Cil", "ID_Doklad", "Davka", "Rok", "Mesic", "Zaznam",
                  "Vykon", "DruhPohybu", "Sortiment", "NazevSortimentu", "Mnozstvi", "Razitko"}));
    addTab(QStringLiteral("Dodavky"), views_.FDQueryDodavky,
           names({"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek", "ID_Doklad", "ID_Dodavka", "Sortiment",
                  "NazevSortimentu", "Mnozstvi", "DruhPohybu", "Vykon", "Podvykon", "Dodavatel_ID_Sklad", "Lokalita",
                  "Etaz", "Odberatel_ID_Zavod", "Odberatel_ID_Stredisko", "Odberatel_ID_Usek", "Odberatel_ID_Sklad",
                  "NazevOdberatele", "Faktura", "Rok", "Mesic", "Razitko"}));
    addTab(QStringLiteral("Rozdíly z manipulace"), views_.FDQManipulace,
           names({"ID_Podnik", "ID_Zavod", "ID_stredisko", "ID_usek", "ID_Lokalita", "Lokalita", "IdSklad", "Vykon",
                  "Rok", "Mesic", "rozdilZfManipulace"}));

    QStringList placeFields;
    // The stock-by-place field names and their widths come from one list, so names and widths stay
    // paired.
    for (const auto& [field, width] : placeColumns())
        placeFields.append(QString::fromLatin1(field));
    addTab(QStringLiteral("Stav podle míst"), views_.FDQStavMist, placeFields);

    // The common replacement titles go to every model, the opening state's included.
    for (DataSetModel* model : std::as_const(models_))
        for (const auto& [field, title] : columnTitles())
            model->setTitle(QString::fromLatin1(field), QString::fromUtf8(title));
    // Index 4 is the closing state; its external locality name column is kept out of view.
    models_[4]->setHidden(QStringLiteral("Lokalita_Ext"));
    // These widths for the stock-by-place grid override the stand and name widths addTab gave its
    // columns; for example, NazevMista gets 250 instead of 160.
    for (const auto& [field, width] : placeColumns())
        grids_[8]->setFieldWidth(QString::fromLatin1(field), width);
    tabs_->setTabToolTip(8, QStringLiteral("Konečný stav po místech a sortimentech, za každým místem jeho celkem; "
                                         "záporný stav je červeně"));
    // Below zero in hundredths, as the figure shows it; the place's total
    // row stands apart.
    models_[8]->setColourRule([](const DataSet& data, int row) {
        DataSetModel::RowColours colours;
        // A row is painted red when its Zaporny field is 1 and on grey when its Celkem field is 1;
        // both can apply at once.
        if (data.rowValue(row, data.fieldIndex(QStringLiteral("Zaporny"))).toInt() == 1)
            colours.text = kNegativeText;
        if (data.rowValue(row, data.fieldIndex(QStringLiteral("Celkem"))).toInt() == 1)
            colours.background = kTotalBackground;
        return colours;
    });
    // Titles used only by the handling-differences view at index 7.
    const QList<QPair<const char*, const char*>> manipulationTitles = {
        {"ID_Podnik", "Podnik"}, {"ID_Zavod", "Závod"},   {"ID_stredisko", "Středisko"},
        {"ID_usek", "Úsek"},     {"IdSklad", "Id_Sklad"}, {"Vykon", "Výkon"},
        {"Mesic", "Měsíc"},      {"rozdilZfManipulace", "Rozdíl z manipulace"},
    };
    for (const auto& [field, title] : manipulationTitles)
        models_[7]->setTitle(QString::fromLatin1(field), QString::fromUtf8(title));

    // Only the opening state is edited here; the movements are the
    // rebuild's output, overwritten by every rebuild.
    for (int tab = 1; tab < kTabs; ++tab)
        grids_[tab]->setReadOnly(true);

    // The navigator works on the opening-state table and sits first in tab 0's bottom row, left of
    // the row count.
    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(&dialogs());
    navigator_->setDataSet(&global.FDTStav0);
    tabBottoms_[0]->insertWidget(0, navigator_);
    // The closing button sits on the closing-state tab, index 4.
    uzaverka_ = new QPushButton(QStringLiteral("Roční uzávěrka"), this);
    connect(uzaverka_, &QPushButton::clicked, this, &TFStav::BBUzaverkaRokuClick);
    tabBottoms_[4]->insertWidget(0, uzaverka_);

    kopirovat_ = new QPushButton(QStringLiteral("Kopírovat"), this);
    kopirovat_->setToolTip(QStringLiteral("Kopírovat do schránky"));
    connect(kopirovat_, &QPushButton::clicked, this, &TFStav::BBKopirovatClick);
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, &TFStav::BBHlavniOknoClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(zpet_, &QPushButton::clicked, this, &QWidget::close);
    zoomBar_ = new ZoomBar(this);
    potvrzene_ = new QCheckBox(QStringLiteral("Zahrnout jen potvrzené záznamy"), this);
    // The switch mirrors the stock service's shared setting rather than holding its own; showEvent
    // reads it again at every show.
    potvrzene_->setChecked(global.services().stock.confirmedOnly());
    connect(potvrzene_, &QCheckBox::clicked, this, &TFStav::CBPotvrzeneClick);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(kopirovat_);
    bottom->addWidget(hlavniOkno_);
    bottom->addWidget(zpet_);
    bottom->addSpacing(12);
    bottom->addWidget(zoomBar_);
    bottom->addSpacing(12);
    bottom->addWidget(potvrzene_);
    bottom->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(bottom);
    addStatusLine(this);

    // The screen opens on the production tab.
    tabs_->setCurrentIndex(1);
    resize(1100, 600);
    new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1(), 3);

    // Rebuilds run elsewhere too (a saved opening row, the closing); a hidden
    // screen catches up when it is shown.
    listen(global.services().stock.stockRebuilt, [this] {
        if (isVisible())
            guard([this] { refreshViews(); });
    });
}

TFStav::~TFStav() = default;

std::optional<ScreenBase::MainWindowButton> TFStav::mainWindowButton() const
{
    return MainWindowButton{
        QStringLiteral("Stav"),
        QStringLiteral("Stav zásob: počáteční stav, výroba, odvoz, pohyby, konečný stav a roční uzávěrka.")};
}

void TFStav::prepareForPicture()
{
    refreshStock();
    if (TFDialogZmenaRoku* dialog = findScreen<TFDialogZmenaRoku>()) {
        const int year = QDate::currentDate().year();
        // When the year dialog exists, it is filled for the current year without being shown.
        dialog->fill(closingYears(year), proposedClosingYear(year));
    }
}

void TFStav::addTab(const QString& caption, DataSet& data, const QStringList& fields)
{
    // Taken before the appends at the end, so it equals this tab's index in every parallel list
    // and in the tab widget.
    const int tab = int(grids_.size());
    auto* page = new QWidget(tabs_);
    auto* model = new DataSetModel(&data, this);
    model->setDialogs(&dialogs());
    auto* grid = new DBGrid(page);
    grid->setDialogs(&dialogs());
    grid->setModel(model);
    // Long names elide on one line, so that every row keeps its height.
    grid->setWordWrap(false);
    QList<FieldSpec> columns;
    for (const QString& field : fields)
        columns.append({field, {}, {}, false, isStandColumn(field) ? kStandWidth : isNameColumn(field) ? kNameWidth : 0});
    applyColumns(*model, *grid, columns);
    // The opening state's columns arrive with its table, and a new set of
    // columns starts at the default widths.
    const auto standWidths = [model, grid] {
        for (int c = 0; c < model->columnCount(); ++c)
            if (isStandColumn(model->fieldName(c)))
                grid->setColumnWidth(c, kStandWidth);
    };
    // The grid is the connection's context, so the width rule stops when the grid is destroyed;
    // the direct call covers the columns present now.
    connect(model, &QAbstractItemModel::modelReset, grid, standWidths);
    standWidths();

    // A read-only box with the tab's record count, filled by updateCounts.
    auto* count = new QLineEdit(page);
    count->setReadOnly(true);
    count->setMaximumWidth(90);
    count->setAlignment(Qt::AlignRight);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(count);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grid, 1);
    layout->addLayout(bottom);
    tabs_->addTab(page, caption);

    // Only tabs below kSortedTabs sort on a title click and give hover hints; the viewport needs
    // mouse tracking to report moves with no button pressed.
    if (tab < kSortedTabs) {
        grid->horizontalHeader()->setSectionsClickable(true);
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, tab](int column) { sortByTitle(tab, column); });
        grid->viewport()->setMouseTracking(true);
        grid->viewport()->installEventFilter(this);
    }
    models_.append(model);
    grids_.append(grid);
    counts_.append(count);
    tabBottoms_.append(bottom);
    // Each tab starts with an empty hint, so hovering over a code with no description changes
    // nothing.
    hints_.append(QString());
}

void TFStav::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the program asks for reloads; restoring a minimised window does not.
    if (event->spontaneous())
        return;
    potvrzene_->setChecked(global().services().stock.confirmedOnly());
    guard([this] { loadCodeTexts(); });
    refreshStock();
}

void TFStav::refreshStock()
{
    guard([this] {
        // The stock is rebuilt first and the views then read the result, both inside one guard
        // call.
        global().services().stock.ObnovStav();
        refreshViews();
    });
}

void TFStav::refreshViews()
{
    // The data module leaves its stock tables to this screen; a restore or
    // an emptied database closes them again.
    for (DataSet* table : {static_cast<DataSet*>(&global().FDTStav0), static_cast<DataSet*>(&global().FDTStav)})
        if (!table->isActive())
            table->open();
    const bool confirmedOnly = global().services().stock.confirmedOnly();
    const quint64 generation = global().services().stock.stockGeneration();
    // The views are re-read on first use and whenever the stock generation or the confirmed-only
    // switch differs from what was last read; otherwise only the counts are refreshed.
    if (!viewsRead_ || viewsGeneration_ != generation || viewsConfirmedOnly_ != confirmedOnly) {
        views_.refresh(confirmedOnly);
        viewsRead_ = true;
        viewsGeneration_ = generation;
        viewsConfirmedOnly_ = confirmedOnly;
        // After a re-read, the movements table is put on its first record.
        DataSet& stav = global().FDTStav;
        if (stav.isActive())
            stav.first();
    }
    updateCounts();
}

void TFStav::updateCounts()
{
    for (int tab = 0; tab < kTabs; ++tab) {
        const DataSet* data = models_[tab]->dataSet();
        // A tab with no data set, or with a closed one, counts 0.
        const int rows = data && data->isActive() ? data->recordCount() : 0;
        counts_[tab]->setText(QString::number(rows));
    }
}

void TFStav::loadCodeTexts()
{
    // Read at every show: the price list is filled at the first start and
    // may be edited, replaced or restored while the program runs.
    Database& kmenak = global().FDConnectionKmenak;
    Database& ciselnik = global().FDConnectionCiselnik;
    // Closed data have been reported by the start; the rebuild says so again.
    if (!kmenak.isOpen() || !ciselnik.isOpen())
        return;
    // All three lists are read into locals and assigned only after the last read returns, so a
    // failed read leaves the previous three lists in place together.
    auto sortimenty = codeTexts(kmenak, QStringLiteral("CenikSortimentu"), QStringLiteral("Kod"),
                                QStringLiteral("Popis"));
    auto pohyby = codeTexts(ciselnik, QStringLiteral("C_Pohyb"), QStringLiteral("Druh_pohybu"),
                            QStringLiteral("Popis"));
    auto vykony = codeTexts(ciselnik, QStringLiteral("C_Vykon"), kVykon, QStringLiteral("Popis"));
    sortimenty_ = std::move(sortimenty);
    pohyby_ = std::move(pohyby);
    vykony_ = std::move(vykony);
}

QString TFStav::codeHint(const QString& field, const QString& code) const
{
    // The cell text is trimmed before lookup; a field without a code list, or a code missing from
    // its list, gives an empty hint.
    const QString key = code.trimmed();
    if (field.compare(kSortiment, Qt::CaseInsensitive) == 0)
        return sortimenty_.value(key);
    if (field.compare(kDruhPohybu, Qt::CaseInsensitive) == 0)
        return pohyby_.value(key);
    if (field.compare(kVykon, Qt::CaseInsensitive) == 0)
        return vykony_.value(key);
    return {};
}

bool TFStav::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        for (int tab = 0; tab < kSortedTabs; ++tab) {
            // Only mouse moves over a sorted tab's cell area are handled; the event is always
            // passed on, never consumed.
            if (watched == grids_[tab]->viewport()) {
                const auto* move = static_cast<QMouseEvent*>(event);
                showHint(tab, move->position().toPoint(), move->globalPosition().toPoint());
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TFStav::showHint(int tab, const QPoint& pos, const QPoint& globalPos)
{
    DBGrid* grid = grids_[tab];
    // The viewport holds the cells only: the title row is the header's.
    const QModelIndex index = grid->indexAt(pos);
    QString hint;
    // Outside any cell the hint is empty, which hides the tooltip.
    if (index.isValid())
        hint = codeHint(models_[tab]->fieldName(index.column()), models_[tab]->data(index).toString());
    // The last hint per tab is kept, so moving across cells with the same text does not show the
    // tooltip again at every pixel.
    if (hint == hints_[tab])
        return;
    hints_[tab] = hint;
    // The grid's own tooltip follows the hint as well.
    grid->setToolTip(hint);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(globalPos, hint, grid);
}

void TFStav::sortByTitle(int tab, int column)
{
    DataSet* data = models_[tab]->dataSet();
    const QString field = models_[tab]->fieldName(column);
    // With no data set or no column name, the order is left as it is.
    if (!data || field.isEmpty())
        return;
    guard([&] { data->setIndexFieldNames(titleClickOrder(data->indexFieldNames(), field)); });
}

void TFStav::CBPotvrzeneClick()
{
    // The setting is stored in the stock service, where other screens read it, and the stock is
    // then rebuilt with it.
    global().services().stock.setConfirmedOnly(potvrzene_->isChecked());
    refreshStock();
}

QString TFStav::copyText() const
{
    const int tab = tabs_->currentIndex();
    // The first line is the tab caption; with no rows it is the whole text.
    QStringList lines{tabs_->tabText(tab)};
    const DataSetModel* model = models_[tab];
    const DataSet* data = model->dataSet();
    if (!data || !data->isActive() || data->isEmpty())
        return lines.first();
    QStringList titles;
    QList<int> fields;
    // Only the columns the grid shows are copied, in their on-screen order and under the grid's
    // titles.
    for (const auto& column : grids_[tab]->visibleColumnsInDisplayOrder()) {
        titles.append(model->title(column.first));
        fields.append(data->fieldIndex(column.first));
    }
    lines.append(titles.join(QLatin1Char('\t')));
    for (int row = 0; row < data->recordCount(); ++row) {
        QStringList cells;
        for (int field : std::as_const(fields))
            cells.append(field >= 0 ? fieldGridText(*data, row, field) : QString());
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n'));
}

void TFStav::BBKopirovatClick()
{
    DataSet* data = models_[tabs_->currentIndex()]->dataSet();
    // The opening row being typed is copied as it will be saved.
    if (data && !postPending(*data))
        return;
    guard([&] {
        QGuiApplication::clipboard()->setText(copyText());
        // After copying, the data set is put back on its first record.
        if (data && data->isActive() && !data->isEmpty())
            data->first();
    });
}

void TFStav::BBHlavniOknoClick()
{
    QWidget* window = mainWindow();
    // Without a main window nothing happens; otherwise it is shown, raised and given the focus.
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

void TFStav::BBUzaverkaRokuClick()
{
    // The closing replaces the opening state: a row still being typed is
    // saved first, so that it counts in the state being closed.
    if (!postPending(global().FDTStav0))
        return;
    const auto askYear = [this](const QList<int>& years, int proposed) {
        // Without the year dialog, the proposed year is taken without asking.
        TFDialogZmenaRoku* dialog = findScreen<TFDialogZmenaRoku>();
        return dialog ? dialog->askYear(years, proposed) : proposed;
    };
    guard([&] { global().services().stock.RocniUzaverka(true, askYear); });
}

} // namespace kmenak
