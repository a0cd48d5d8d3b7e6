/*
 * Holds the shared frame of a document screen: the save, confirm, correction and copy buttons, the
 * detail navigator, the window buttons and the zoom. It also holds the header and detail grids
 * that a derived screen builds with addHeaderGrid() and makeDetailGrid(). Each action first
 * settles pending typing with postWorking(), and only then runs the derived screen's virtual
 * inside guard(), so a refused post stops the action. finishScreen() must come after the grids
 * exist, because it restores their layout from layoutSections_, ties stateChanged to applyState()
 * and fits the header rows. A non-spontaneous show, a data replacement while visible and
 * showDocument() all reload through loadDocument().
 */
#include "documents/documentscreen.h"

#include "app/documenteditor.h"
#include "app/tfglobal.h"
#include "documents/documentgrids.h"
#include "documents/tfsklady.h"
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
#include <QShowEvent>
#include <QVBoxLayout>

namespace kmenak {

using Button = DBNavigator::Button;

DocumentScreen::DocumentScreen(TFGlobal& global, DocumentEditor& editor, DataSet& header, DataSet& detail,
                               const QString& title, QWidget* parent)
    : QWidget(parent), ScreenBase(global), editor_(editor), header_(header), detail_(detail)
{
    setWindowTitle(title);

    // A value typed in the header is kept once the user moves on.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Either widget may be null. inHeader() answers false for null, so focus leaving the
        // application from a header control still posts the header.
        if (inHeader(old) && !inHeader(now))
            postPending(header_);
    });

    ulozit_ = new QPushButton(QStringLiteral("Zapsat bez potvrzení"), this);
    connect(ulozit_, &QPushButton::clicked, this, &DocumentScreen::BBUlozitClick);
    potvrdit_ = new QPushButton(QStringLiteral("Zapsat a potvrdit"), this);
    connect(potvrdit_, &QPushButton::clicked, this, &DocumentScreen::BBPotvrditClick);
    minus_ = new QPushButton(QStringLiteral("Oprava odpočtem"), this);
    connect(minus_, &QPushButton::clicked, this, &DocumentScreen::BBMinusClick);
    copy_ = new QPushButton(QStringLiteral("Kopírovat"), this);
    connect(copy_, &QPushButton::clicked, this, &DocumentScreen::BBCopyClick);

    navigator_ = new DBNavigator(this);
    navigator_->setDialogs(&dialogs());
    // The detail grid is made read-only, so these two buttons and the detail editor are the only
    // ways detail rows change.
    navigator_->setVisibleButtons({Button::Insert, Button::Delete});
    navigator_->setHint(Button::Insert, QStringLiteral("Vložit záznam"));
    navigator_->setHint(Button::Delete, QStringLiteral("Odstranit záznam"));
    // The document numbers a new row and asks about a deletion itself where
    // it needs asking.
    navigator_->setConfirmDelete(false);
    // Insert and Delete are handled here and report false. Every other button reports true.
    navigator_->beforeAction = [this](Button b) {
        if (b == Button::Insert)
            insertDetail();
        else if (b == Button::Delete)
            deleteDetail();
        else
            return true;
        return false;
    };

    bSklady_ = new QPushButton(QStringLiteral("Doklady - sklady"), this);
    connect(bSklady_, &QPushButton::clicked, this, [this] { bringToFront(findScreen<TFSklady>()); });
    bPodnik_ = new QPushButton(QStringLiteral("Podnik"), this);
    connect(bPodnik_, &QPushButton::clicked, this, [this] { bringToFront(findScreen<TFPodnik>()); });
    hlavniOkno_ = new QPushButton(QStringLiteral("Hlavní okno"), this);
    connect(hlavniOkno_, &QPushButton::clicked, this, &DocumentScreen::BBMainClick);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    connect(zpet_, &QPushButton::clicked, this, &DocumentScreen::BBZpetClick);
    zoomBar_ = new ZoomBar(this);
}

DocumentScreen::~DocumentScreen() = default;

// Registers the grid in four lists at once. headerGrids_ is used for fitting and the copy order.
// headerCaptions_ keeps the same index, so headerCaptions(i) belongs to grid i. headerControls_ is
// used for the focus check, and layoutSections_ for the layout file.
DBGrid* DocumentScreen::addHeaderGrid(const QString& section, const QList<WorkingColumn>& columns,
                                      const QStringList& typed, const ColumnWidth& width)
{
    DBGrid* grid = workingGrid(this, header_, &dialogs(), workingFields(columns, typed, width));
    // A header shows its one row without scrolling; fitHeader() sizes the grid's height instead.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* captions = new ColumnCaptions(grid, this);
    captions->setCaptions(workingCaptions(columns));
    headerGrids_.append(grid);
    headerCaptions_.append(captions);
    headerControls_.append(grid);
    layoutSections_.append({section, grid});
    return grid;
}

DBGrid* DocumentScreen::makeDetailGrid(const QString& section, const QList<WorkingColumn>& columns,
                                       const ColumnWidth& width)
{
    // An empty typed list leaves every field editable, so the setReadOnly() call that follows is
    // what stops editing in the detail grid.
    detailGrid_ = workingGrid(this, detail_, &dialogs(), workingFields(columns, {}, width));
    detailGrid_->setReadOnly(true);
    // Every row gets the same colour, taken from the header's Oprava value. Before a document is
    // loaded, headerValue() gives an empty QVariant.
    detailGrid_->dataSetModel()->setColourRule([this](const DataSet&, int) {
        return DataSetModel::RowColours{opravaColour(headerValue(QStringLiteral("Oprava"))), {}};
    });
    detailGrid_->setCellHint([this](const QModelIndex& index) { return detailHint(index); });
    detailCaptions_ = new ColumnCaptions(detailGrid_, this);
    detailCaptions_->setCaptions(workingCaptions(columns));
    layoutSections_.append({section, detailGrid_});
    // The navigator acts on the detail table only from here on, so this must run before Insert or
    // Delete can work.
    navigator_->setDataSet(&detail_);
    return detailGrid_;
}

// Must follow at least one addHeaderGrid(), since the pick lists go on the first header grid,
// which also parents the delegate.
void DocumentScreen::addYearMonthPickLists(const QString& yearField, const QString& monthField)
{
    yearField_ = yearField;
    monthField_ = monthField;
    pickLists_ = new PickListDelegate(headerGrids_.first());
    headerGrids_.first()->setItemDelegate(pickLists_);
    setYearMonthPickLists(*pickLists_, yearField_, monthField_);
}

QLayout* DocumentScreen::captioned(ColumnCaptions* captions, DBGrid* grid, int stretch)
{
    auto* part = new QVBoxLayout;
    part->setSpacing(0);
    part->addWidget(captions);
    part->addWidget(grid, stretch);
    return part;
}

QHBoxLayout* DocumentScreen::bottomRow() const
{
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(zoomBar_);
    bottom->addStretch();
    for (QWidget* w : {bSklady_, bPodnik_, hlavniOkno_, zpet_})
        bottom->addWidget(w);
    return bottom;
}

// The lock state is applied before the saved layout is restored. fitHeader() runs last so the
// heights match the restored widths, and it runs again on every zoom change.
void DocumentScreen::finishScreen(Event& stateChanged, std::initializer_list<QWidget*> tabChain)
{
    addStatusLine(this);
    resize(1100, 640);
    setTabChain(tabChain);
    listen(stateChanged, [this] { applyState(); });
    applyState();
    restoreLayout();
    new ScreenZoom(this, zoomBar_, zoomBar_->TrackBar1(), 5);
    fitHeader();
    connect(zoomBar_, &ZoomBar::positionChanged, this, [this] { fitHeader(); });
}

void DocumentScreen::fitHeader()
{
    for (DBGrid* grid : std::as_const(headerGrids_))
        fitToOneRow(*grid);
}

void DocumentScreen::restoreLayout()
{
    // The file is loaded once and then serves every section.
    GridLayoutFile file(global().paths().layoutFile());
    file.load();
    for (const auto& [section, grid] : std::as_const(layoutSections_))
        restoreGridLayout(file, section, *grid);
}

void DocumentScreen::showLock(bool save, const QString& saveHint, bool confirm, const QString& confirmHint,
                              bool correct, const QString& correctHint, bool detailEditable)
{
    ulozit_->setEnabled(save);
    ulozit_->setToolTip(saveHint);
    potvrdit_->setEnabled(confirm);
    potvrdit_->setToolTip(confirmHint);
    minus_->setEnabled(correct);
    minus_->setToolTip(correctHint);
    navigator_->setEnabled(detailEditable);
    // The year may have turned since the last load.
    if (pickLists_)
        setYearMonthPickLists(*pickLists_, yearField_, monthField_);
}

bool DocumentScreen::inHeader(const QWidget* widget) const
{
    if (!widget)
        return false;
    for (const QWidget* control : headerControls_)
        if (widget == control || control->isAncestorOf(widget))
            return true;
    return false;
}

bool DocumentScreen::hasHeader() const { return header_.isActive() && header_.recordCount() > 0; }

// The field index is -1 when the table is inactive or the field is unknown. Only row 0 is read.
QVariant DocumentScreen::headerValue(const QString& field) const
{
    const int f = header_.isActive() ? header_.fieldIndex(field) : -1;
    return f >= 0 && header_.recordCount() > 0 ? header_.rowValue(0, f) : QVariant();
}

void DocumentScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a show the program asks for loads the document; a spontaneous one from the window
    // system does not.
    if (!event->spontaneous())
        loadDocument();
}

QList<ScreenBase::SavedGrid> DocumentScreen::savedGrids() const
{
    QList<SavedGrid> grids;
    for (const auto& [section, grid] : layoutSections_)
        grids.append({section, grid});
    return grids;
}

void DocumentScreen::dataReplaced()
{
    if (isVisible())
        loadDocument();
}

// applyState() runs even when loading fails inside guard(), so the controls match whatever the
// tables now hold.
void DocumentScreen::loadDocument()
{
    guard([this] { loadWorking(); });
    applyState();
}

void DocumentScreen::showDocument()
{
    // A visible screen gets no new show event, so it loads here. A hidden one loads in showEvent()
    // when it is shown.
    if (isVisible())
        loadDocument();
    bringToFront(this);
}

// If the header post fails, the detail table is not posted at all.
bool DocumentScreen::postWorking() { return postPending(header_) && postPending(detail_); }

void DocumentScreen::BBUlozitClick()
{
    if (postWorking())
        guard([this] { saveDocument(false); });
}

void DocumentScreen::BBPotvrditClick()
{
    if (postWorking())
        guard([this] { saveDocument(true); });
}

void DocumentScreen::BBMinusClick()
{
    if (postWorking())
        guard([this] { correctDocument(); });
}

void DocumentScreen::BBCopyClick()
{
    if (!postWorking())
        return;
    // The header fields follow the header grids in order, each grid's visible columns as
    // displayed.
    QStringList headerOrder;
    for (const DBGrid* grid : std::as_const(headerGrids_))
        headerOrder += fieldNames(grid->visibleColumnsInDisplayOrder());
    const QStringList detailOrder = fieldNames(detailGrid_->visibleColumnsInDisplayOrder());
    // The clipboard gets the text even when the file cannot be written.
    QString text;
    // The clipboard is filled only when the text could be built. The export runs afterwards, and
    // its failure leaves the clipboard as it is.
    if (!guard([&] { text = documentText(headerOrder, detailOrder); }))
        return;
    QApplication::clipboard()->setText(text);
    guard([&] { exportDocumentText(headerOrder, detailOrder); });
}

void DocumentScreen::editDetail()
{
    // Needs a loaded detail table with a current row, and a header that posted.
    if (!detail_.isActive() || detail_.currentRow() < 0 || !postPending(header_))
        return;
    openDetailEditor(false);
}

void DocumentScreen::insertDetail()
{
    // appendDetail() runs only when the header posted and there is no detail editor to open.
    if (postPending(header_) && !openDetailEditor(true))
        guard([this] { appendDetail(); });
}

void DocumentScreen::BBZpetClick() { close(); }

void DocumentScreen::BBMainClick()
{
    // The main window comes forward only when the editor agrees to leave.
    if (guardLeave(*this, [this] { return editor_.leave(); }))
        bringToFront(mainWindow());
}

void DocumentScreen::closeEvent(QCloseEvent* event)
{
    if (guardLeave(*this, [this] { return editor_.leave(); }))
        QWidget::closeEvent(event);
    else
        event->ignore();
}

} // namespace kmenak
