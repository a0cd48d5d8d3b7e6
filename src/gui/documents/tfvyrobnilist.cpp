#include "documents/tfvyrobnilist.h"

#include "app/tfglobal.h"
#include "documents/production.h"
#include "widgets/columncaptions.h"
#include "widgets/datasetmodel.h"
#include "widgets/dbgrid.h"
#include "widgets/dbnavigator.h"
#include "widgets/fieldform.h"
#include "widgets/gridlayoutfile.h"
#include "widgets/notyet.h"
#include "widgets/picklistdelegate.h"
#include "widgets/zoombar.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <utility>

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

// The grid's columns: titled by their names, the captions go above them.
QList<FieldSpec> gridFields(const QList<WorkingColumn>& columns, const QStringList& typed)
{
    QList<FieldSpec> fields;
    for (const WorkingColumn& c : columns) {
        FieldSpec f{c.name, c.name, {}, c.hidden, columnWidth(c)};
        f.readOnly = !typed.isEmpty() && !typed.contains(c.name);
        fields.append(f);
    }
    return fields;
}

QList<QPair<QString, QString>> captionsOf(const QList<WorkingColumn>& columns)
{
    QList<QPair<QString, QString>> captions;
    for (const WorkingColumn& c : columns)
        if (!c.hidden)
            captions.append({c.name, c.caption});
    return captions;
}

QStringList namesOf(const DBGrid::Columns& columns)
{
    QStringList names;
    for (const auto& c : columns)
        names.append(c.first);
    return names;
}

void bringToFront(QWidget* window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    window->activateWindow();
}

bool is(const QString& field, const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

} // namespace

TFVyrobniList::TFVyrobniList(TFGlobal& global, QWidget* parent)
    : QWidget(parent), ScreenBase(global), document_(global)
{
    setWindowTitle(QStringLiteral("Výrobní doklad"));

    const auto addGrid = [this](DataSet& ds, const QList<WorkingColumn>& columns, const QStringList& typed) {
        auto* model = new DataSetModel(&ds, this);
        model->setDialogs(&dialogs());
        auto* grid = new DBGrid(this);
        grid->setDialogs(&dialogs());
        grid->setModel(model);
        grid->setWordWrap(false);
        // The columns exist before the tables are first loaded, so the
        // layout file can place them at once.
        applyColumns(*model, *grid, gridFields(columns, typed));
        return grid;
    };

    headerGrid_ = addGrid(document_.header, productionHeaderColumns(), kHeaderTyped);
    headerGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pickLists_ = new PickListDelegate(headerGrid_);
    headerGrid_->setItemDelegate(pickLists_);
    fillPickLists();
    headerCaptions_ = new ColumnCaptions(headerGrid_, this);
    headerCaptions_->setCaptions(captionsOf(productionHeaderColumns()));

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
    recordCaptions_->setCaptions(captionsOf(productionRecordColumns()));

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
    // The record editor comes later.
    vykon_ = new QPushButton(QStringLiteral("Výkon"), this);
    vykon_->setEnabled(false);
    vykon_->setToolTip(QStringLiteral("Upravit záznam\n") + notYetAvailable());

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
            guard([this] { document_.appendRecord(); });
        else if (b == Button::Delete)
            guard([this] { document_.deleteRecord(); });
        else
            return true;
        return false;
    };

    bSklady_ = new QPushButton(QStringLiteral("Doklady - sklady"), this);
    connect(bSklady_, &QPushButton::clicked, this, [this] { bringToFront(sklady_); });
    bPodnik_ = new QPushButton(QStringLiteral("Podnik"), this);
    connect(bPodnik_, &QPushButton::clicked, this, [this] { bringToFront(podnik_); });
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, [this] { bringToFront(mainWindow_); });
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
    resize(1100, 640);

    listen(document_.lockChanged, [this] { applyLock(); });
    applyLock();
    restoreLayout();
    new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1(), 5);
    // The header's one row, whatever size the zoom gives the font.
    const auto fitHeader = [this] {
        headerGrid_->setFixedHeight(headerGrid_->horizontalHeader()->sizeHint().height()
                                    + headerGrid_->verticalHeader()->defaultSectionSize() + 2 * headerGrid_->frameWidth()
                                    + headerGrid_->horizontalScrollBar()->sizeHint().height());
    };
    fitHeader();
    connect(zoomBar_, &ZoomBar::positionChanged, this, fitHeader);
}

TFVyrobniList::~TFVyrobniList() = default;

void TFVyrobniList::fillPickLists()
{
    const int year = QDate::currentDate().year();
    QStringList years;
    for (int y = year - 5; y <= year + 10; ++y)
        years.append(QString::number(y));
    QStringList months;
    for (int m = 1; m <= 12; ++m)
        months.append(QString::number(m));
    pickLists_->setPickList(QStringLiteral("12"), years);
    pickLists_->setPickList(QStringLiteral("13"), months);
}

void TFVyrobniList::restoreLayout()
{
    GridLayoutFile file(global().paths().layoutFile());
    file.load();
    for (const auto& [section, grid] : {std::pair{kHeaderSection, headerGrid_}, std::pair{kRecordSection, recordGrid_}}) {
        DBGrid::Columns columns;
        // A width below one pixel would hide the column for good.
        for (const auto& column : file.columns(section))
            if (column.second > 0)
                columns.append(column);
        grid->applyLayout(columns);
    }
}

void TFVyrobniList::applyLock()
{
    const ProductionDocument::Lock lock = document_.NastavZamceni();
    ulozit_->setEnabled(lock.save);
    potvrdit_->setEnabled(lock.confirm);
    minus_->setEnabled(lock.correct);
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
    guard([this] {
        const QString text = document_.exportText(namesOf(headerGrid_->visibleColumnsInDisplayOrder()),
                                                  namesOf(recordGrid_->visibleColumnsInDisplayOrder()));
        QApplication::clipboard()->setText(text);
    });
}

void TFVyrobniList::BBZpetClick()
{
    guard([this] { document_.dropPendingDocument(); });
    close();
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
    return {};
}

} // namespace kmenak
