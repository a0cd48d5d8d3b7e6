/*
 * Edits one row of a production document's records in a modal dialog. The row's fields sit in a
 * fixed head and four panels, each built from an EditorForm that is bound to the document's
 * DataSet. A PerformanceRecord owned by the dialog holds the editing rules. openRecord begins it,
 * and FormShow copies its derived values (LHC, target, issue, receipts, prm note) into unbound
 * boxes. The click handlers pass chosen codes back through the record and then redraw the boxes
 * those codes affect. OK goes through writeRecord, while done() asks about unsaved changes on any
 * other exit.
 */
#include "documents/tfeditvykon.h"

#include "app/performancerecord.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "data/fieldvalue.h"
#include "data/database.h"
#include "documents/performance.h"
#include "documents/production.h"
#include "documents/tfpovypo.h"
#include "documents/tfvyrobnilist.h"
#include "master/tfcissortiment.h"
#include "master/tfvyberlokalita.h"
#include "reports/tfporostyxml.h"
#include "widgets/dbedit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kmenak {

namespace {

// Bound once when the namespace is initialized; every field name used below is read through this
// reference.
const ProductionRecordColumns& field = productionRecord();

// The dialog's fixed width without the manipulation panel; kWideWidth is the width with it, and
// NastavPanely switches between the two.
constexpr int kNarrowWidth = 440;
constexpr int kWideWidth = 900;
constexpr int kLabelWidth = 150;
constexpr int kCodeWidth = 70;

// Column order of the receipt table; kReceiptColumns counts the columns and sizes the per-row text
// array in showReceipts, so a new column must go before it.
enum ReceiptColumn { kSortiment, kKod, kM3, kPrm, kReceiptColumns };

// A null value shows as an empty box; codes and ids in the unbound boxes go through this.
QString str(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A quantity as the boxes show it: prm with two decimals, m3 as typed.
QString quantityText(const QVariant& v, bool twoDecimals)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A value that is not a number is shown as its own text rather than blanked.
    if (!ok)
        return v.toString();
    // m3 prints the fewest digits that round-trip and prm always print two decimals: 12.5 shows as
    // 12.5 for m3 but 12.50 for prm, with the display locale's decimal separator.
    return displayLocale().toString(d, 'f', twoDecimals ? 2 : QLocale::FloatingPointShortest);
}

// A field definition not tied to a record column, used to parse and check the issue and receipt m3
// texts, so that parseM3 and settleIssueM3 apply the same rules.
const FieldDef kM3Field{QStringLiteral("m3"), QStringLiteral("REAL"), ColumnType{ColumnKind::Float}};

// A typed m3 as a value: empty for a blank box, a decimal comma or point,
// digits grouped by blanks.
std::optional<QVariant> parseM3(const QString& text, QString* error)
{
    // typedFieldValue reports bad text by throwing Error; this turns it into nullopt and copies
    // the message out only when the caller passed somewhere to put it.
    try {
        return typedFieldValue(kM3Field, text.trimmed());
    } catch (const Error& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

// The whole number in the value's trimmed text, or -1 when there is none: null gives -1, " 2 "
// gives 2, "2.0" gives -1.
qint64 whole(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Boxes not bound to a record column; read-only by default because the editor fills them from the
// record.
QLineEdit* plainBox(QWidget* parent, bool readOnly = true)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(readOnly);
    return box;
}

// The record's fields as the editor shows them: typed, or filled by the
// choosers and the record's rules.
QList<FieldSpec> fields()
{
    // Each spec gives a field name, a label and a box width, where 0 leaves the size to the
    // layout; every form receives this whole list in addForm and adds boxes only for the names it
    // asks for.
    return {
        editorField(field.number.name, "Záznam", kCodeWidth, false),
        editorField(field.description.name, "98 - Popis činnosti", 0, false),
        editorField(field.movementKind.name, "33 - Druh pohybu", kCodeWidth, true),
        editorField(field.performance.name, "51 -Výkon", kCodeWidth, true),
        editorField(field.subPerformance.name, "52 - Podvýkon", kCodeWidth, true),
        editorField(field.means.name, "53 - Prostředek", 0, false),
        editorField(field.expeditionWarehouse.name, "26 - Expediční sklad", 0, true),
        editorField(field.locality.name, "54 - Lokalita", 0, true),
        editorField(field.localityId.name, "", kCodeWidth, true),
        editorField(field.compartment.name, "40 - Oddělení", kCodeWidth, true),
        editorField(field.subCompartment.name, "41 - Dílec", kCodeWidth, true),
        editorField(field.stand.name, "Porost", kCodeWidth, true),
        editorField(field.storey.name, "43 - Etáž", kCodeWidth, true),
        editorField(field.species.name, "57 - Dřevina", kCodeWidth, false),
        editorField(field.execution.name, "59 - Způsob provedení", 40, true),
        editorField(field.m3.name, "62 - m3", 90, false),
        editorField(field.prm.name, "63 - prm", 90, true),
        editorField(field.area.name, "61 - Plocha", 90, false),
        editorField(field.assortment.name, "71 - Sortiment", kCodeWidth, true),
        editorField(field.manipulation.name, "Manipulace", kCodeWidth, true),
    };
}

// A bare group box; its layout is the one addForm sets from the form.
QGroupBox* panel(QWidget* parent) { return new QGroupBox(parent); }

} // namespace

TFEditVykon::TFEditVykon(TFGlobal& global, QWidget* parent) : QDialog(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Výkony"));
    setModal(true);
    // The left column stacks the head and three panels; the manipulation panel sits beside it as a
    // second column that takes the spare width.
    auto* left = new QWidget(this);
    // The record: always shown.
    auto* head = new QWidget(left);
    buildRecord(head);
    // The place of the record.
    panelLokalita_ = panel(left);
    buildPlace();
    // The target of a skidding: shown from the record, chosen by its button.
    panelCil_ = panel(left);
    buildTarget();
    // The quantity of an ordinary record.
    panelMnozstvi_ = panel(left);
    buildQuantity();
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(head);
    leftLayout->addWidget(panelLokalita_);
    leftLayout->addWidget(panelCil_);
    leftLayout->addWidget(panelMnozstvi_);
    // Keeps the visible panels at the top when others are hidden inside the fixed height.
    leftLayout->addStretch();

    // The manipulation: its issue and its receipts.
    panelManipulace_ = panel(this);
    buildManipulation();

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);

    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    columns->addWidget(left);
    columns->addWidget(panelManipulace_, 1);
    layout->addLayout(columns, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(zpet_);
    layout->addLayout(buttons);
    const QMargins margins = layout->contentsMargins();
    // The left column is the narrow width minus the dialog's margins, so the narrow fixed size
    // holds it exactly, and the wide size leaves the rest to the manipulation panel.
    left->setFixedWidth(kNarrowWidth - margins.left() - margins.right());

    // The buttons and boxes connected here exist only after the build calls above, so these
    // connections must stay after them.
    connect(pvp_, &QPushButton::clicked, this, &TFEditVykon::BBPvpClick);
    connect(etaz_, &QPushButton::clicked, this, &TFEditVykon::BBEtazClick);
    connect(cilButton_, &QPushButton::clicked, this, &TFEditVykon::BBLokOMVMClick);
    // After the box's own writing of the value.
    connect(mnozstvi_, &QLineEdit::textEdited, this, &TFEditVykon::m3Edited);
    // Each keystroke that parses updates the issue prm; editingFinished then reports a text that
    // never parsed.
    connect(vydejM3_, &QLineEdit::textEdited, this, &TFEditVykon::issueM3Edited);
    connect(vydejM3_, &QLineEdit::editingFinished, this, &TFEditVykon::settleIssueM3);
    // itemChanged also fires when showReceipts writes item texts; receiptChanged ignores those
    // calls through showingReceipts_.
    connect(prijem_, &QTableWidget::itemChanged, this, &TFEditVykon::receiptChanged);
    connect(prijemInsert_, &QPushButton::clicked, this, &TFEditVykon::BBManipInsertClick);
    connect(prijemDelete_, &QPushButton::clicked, this, &TFEditVykon::BBManipDeleteClick);
    connect(ok_, &QPushButton::clicked, this, &TFEditVykon::BBOKClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);
    // The event filter turns mouse releases on the assortment, issue and species boxes, and double
    // clicks in the receipt table, into the chooser actions.
    for (QWidget* w : {static_cast<QWidget*>(sortiment_), static_cast<QWidget*>(vydejSort_),
                       static_cast<QWidget*>(drevina_), static_cast<QWidget*>(drevinaManip_), prijem_->viewport()})
        w->installEventFilter(this);

    // The height that holds every panel; the width follows the panels.
    fixedHeight_ = sizeHint().height();
    // The height was measured with every panel visible; only afterwards are the target and
    // manipulation panels hidden, so that there is room for them when NastavPanely shows them
    // later.
    panelCil_->hide();
    panelManipulace_->hide();
    setFixedSize(kNarrowWidth, fixedHeight_);
}

EditorForm& TFEditVykon::addForm(QWidget* owner)
{
    // The forms are kept so that setDocument can rebind each one; unique_ptr keeps a form's
    // address fixed while the vector grows, and the returned reference depends on that.
    forms_.push_back(std::make_unique<EditorForm>(owner, &dialogs(), fields()));
    EditorForm& form = *forms_.back();
    owner->setLayout(form.layout());
    // The label column as wide on every part.
    form.layout()->setColumnMinimumWidth(0, kLabelWidth);
    return form;
}

DBLookupCombo* TFEditVykon::addZpusob(EditorForm& form, DBEdit** code)
{
    // The execution lookup lists the global query's rows keyed by ID_ZP with Popis as the text;
    // the matching code box is handed back through code.
    return form.addLookup(field.execution.name, &global().FDQCZpusobProvedeni, QStringLiteral("ID_ZP"),
                          QStringLiteral("Popis"), code);
}

void TFEditVykon::buildRecord(QWidget* head)
{
    EditorForm& h = addForm(head);
    h.layout()->setContentsMargins(0, 0, 0, 0);
    // The description boxes are created before their rows so that addEdit can place each one
    // beside its code box; PopisyKodu fills them.
    pohybPopis_ = plainBox(head);
    vykonPopis_ = plainBox(head);
    podvykonPopis_ = plainBox(head);
    pvp_ = new QPushButton(QStringLiteral("Druh pohybu, výkon, podvýkon"), head);
    pvp_->setToolTip(QStringLiteral("Vyplnění druhu pohybu, výkonu a podvýkonu."));
    lhc_ = plainBox(head);
    // The rows appear on the form in the order of these add calls.
    zaznam_ = h.addEdit(field.number.name);
    popis_ = h.addEdit(field.description.name);
    pohyb_ = h.addEdit(field.movementKind.name, {{pohybPopis_, 1}});
    vykon_ = h.addEdit(field.performance.name, {{vykonPopis_, 1}});
    podvykon_ = h.addEdit(field.subPerformance.name, {{podvykonPopis_, 1}});
    h.addRow({}, {{pvp_, 1}});
    prostredek_ = h.addEdit(field.means.name);
    // LHC is not a bound column: the box shows record_->lhc and is refreshed after each locality
    // or target choice.
    h.addRow(QStringLiteral("23 - LHC"), {{lhc_, 1}});
    sklad_ = h.addEdit(field.expeditionWarehouse.name);
}

void TFEditVykon::buildPlace()
{
    EditorForm& l = addForm(panelLokalita_);
    etaz_ = new QPushButton(QStringLiteral("Vyhledat lokalitu"), panelLokalita_);
    etaz_->setToolTip(QStringLiteral("Výběr skladu z aktuálního seznamu "));
    // makeEdit creates the id box without a row of its own, so that addEdit can put it beside the
    // locality name.
    idLokalita_ = l.makeEdit(field.localityId.name);
    lokalita_ = l.addEdit(field.locality.name, {{idLokalita_, 0}});
    l.addRow({}, {{etaz_, 1}});
    odd_ = l.addEdit(field.compartment.name);
    dil_ = l.addEdit(field.subCompartment.name);
    porost_ = l.addEdit(field.stand.name);
    etazKod_ = l.addEdit(field.storey.name);
}

void TFEditVykon::buildTarget()
{
    EditorForm& c = addForm(panelCil_);
    // Every target box is read-only and unbound: showTarget fills them from record_->target, which
    // takeTarget sets.
    cilNazev_ = plainBox(panelCil_);
    cilId_ = plainBox(panelCil_);
    cilId_->setFixedWidth(kCodeWidth);
    cilButton_ = new QPushButton(QStringLiteral("Vyhledat lokalitu OM/VM"), panelCil_);
    cilButton_->setToolTip(QStringLiteral("Výběr skladu z aktuálního seznamu "));
    cilOdd_ = plainBox(panelCil_);
    cilDil_ = plainBox(panelCil_);
    cilPor_ = plainBox(panelCil_);
    cilEtaz_ = plainBox(panelCil_);
    for (QLineEdit* box : {cilOdd_, cilDil_, cilPor_, cilEtaz_})
        box->setFixedWidth(kCodeWidth);
    c.addRow(QStringLiteral("Cílová lokalita OM/VM"), {{cilNazev_, 1}, {cilId_, 0}});
    c.addRow({}, {{cilButton_, 1}});
    // Captions placed inside a row; setBuddy links each caption to its box so that its mnemonic
    // moves focus there.
    const auto besideLabel = [this](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, panelCil_);
        label->setBuddy(box);
        return label;
    };
    c.addRow(QStringLiteral("Oddělení"),
             {{cilOdd_, 0}, {besideLabel(QStringLiteral("Dílec"), cilDil_), 0}, {cilDil_, 0}});
    c.addRow(QStringLiteral("Porost"),
             {{cilPor_, 0}, {besideLabel(QStringLiteral("Etáž"), cilEtaz_), 0}, {cilEtaz_, 0}});
}

void TFEditVykon::buildQuantity()
{
    EditorForm& q = addForm(panelMnozstvi_);
    prmNote_ = new QLabel(panelMnozstvi_);
    prmNote_->setWordWrap(true);
    QFont small = prmNote_->font();
    // The note is drawn at 85% of the label font's size, so 10 pt becomes 8.5 pt.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    prmNote_->setFont(small);
    // Room for the note from the start: the editor's height is fixed.
    prmNote_->setMinimumHeight(3 * QFontMetrics(small).lineSpacing());
    sortiment_ = plainBox(panelMnozstvi_);
    drevina_ = q.addEdit(field.species.name);
    zpusob_ = addZpusob(q, &zpusobKod_);
    // A caption row with no boxes heads the quantity fields.
    q.addRow(QStringLiteral("Množství"), {});
    mnozstvi_ = q.addEdit(field.m3.name);
    prm_ = q.addEdit(field.prm.name, {{prmNote_, 1}});
    // prm follow m3 and are never typed; the hint says why.
    prm_->setEnabled(false);
    plocha_ = q.addEdit(field.area.name);
    // Made without a row so that it can sit beside the assortment description on the row added
    // next.
    sortimentKod_ = q.makeEdit(field.assortment.name);
    q.addRow(QStringLiteral("71 - Sortiment"), {{sortiment_, 1}, {sortimentKod_, 0}});
}

void TFEditVykon::buildManipulation()
{
    EditorForm& m = addForm(panelManipulace_);
    vydejSort_ = plainBox(panelManipulace_);
    vydejKod_ = plainBox(panelManipulace_);
    vydejKod_->setFixedWidth(kCodeWidth);
    // The only typed issue box; it is not bound to the row and reaches the record through
    // issueM3Edited and settleIssueM3.
    vydejM3_ = plainBox(panelManipulace_, false);
    vydejM3_->setFixedWidth(90);
    vydejPrm_ = plainBox(panelManipulace_);
    vydejPrm_->setEnabled(false);
    vydejPrm_->setFixedWidth(90);
    idManip_ = m.addEdit(field.manipulation.name);
    drevinaManip_ = m.addEdit(field.species.name);
    zpusobManip_ = addZpusob(m, &zpusobKodManip_);
    m.addRow(QStringLiteral("Výdej do manipulace"), {{vydejSort_, 1}});
    m.addRow(QStringLiteral("71 - Sortiment"), {{vydejKod_, 0}});
    m.addRow(QStringLiteral("62 - m3"), {{vydejM3_, 0}});
    m.addRow(QStringLiteral("63 - prm"), {{vydejPrm_, 0}});
    // The receipt caption, table and buttons are appended to the form's own grid at the next free
    // rows, each spanning both columns.
    QGridLayout* receipts = m.layout();
    receipts->addWidget(new QLabel(QStringLiteral("Příjem z manipulace"), panelManipulace_), receipts->rowCount(), 0, 1,
                        2);
    prijem_ = new QTableWidget(0, kReceiptColumns, panelManipulace_);
    prijem_->setHorizontalHeaderLabels(
        {QStringLiteral("Sortiment"), QStringLiteral("Kód"), QStringLiteral("m3"), QStringLiteral("prm")});
    prijem_->verticalHeader()->hide();
    prijem_->setSelectionBehavior(QAbstractItemView::SelectRows);
    prijem_->setSelectionMode(QAbstractItemView::SingleSelection);
    prijem_->setColumnWidth(kSortiment, 170);
    prijem_->setColumnWidth(kKod, 60);
    prijem_->setColumnWidth(kM3, 80);
    prijem_->horizontalHeader()->setStretchLastSection(true);
    receipts->addWidget(prijem_, receipts->rowCount(), 0, 1, 2);
    // The table's row takes the panel's spare height.
    receipts->setRowStretch(receipts->rowCount() - 1, 1);
    prijemInsert_ = new QPushButton(QStringLiteral("Vložit"), panelManipulace_);
    prijemInsert_->setToolTip(QStringLiteral("Vložit příjem z manipulace"));
    prijemDelete_ = new QPushButton(QStringLiteral("Vymazat"), panelManipulace_);
    prijemDelete_->setToolTip(QStringLiteral("Vymazat příjem z manipulace"));
    auto* receiptButtons = new QHBoxLayout;
    receiptButtons->addWidget(prijemInsert_);
    receiptButtons->addWidget(prijemDelete_);
    receiptButtons->addStretch();
    receipts->addLayout(receiptButtons, receipts->rowCount(), 0, 1, 2);
}

// Defined here, where PerformanceRecord is complete, because the unique_ptr member needs the full
// type to delete it.
TFEditVykon::~TFEditVykon() = default;

void TFEditVykon::bindToScreens()
{
    // Without a production list screen the editor stays unbound, and openRecord then returns
    // false.
    if (TFVyrobniList* documents = findScreen<TFVyrobniList>())
        setDocument(&documents->document());
}

void TFEditVykon::prepareForPicture()
{
    // The first record, with the movement chooser on its codes.
    if (!document_)
        return;
    DataSet& records = document_->records;
    if (!records.isActive() || records.recordCount() == 0)
        return;
    // Moves to the first row before reading, so that the chooser's codes and the opened record
    // both come from that row.
    records.moveTo(0);
    if (TFPoVyPo* chooser = findScreen<TFPoVyPo>()) {
        chooser->sPohyb = records.value(field.movementKind.name).toString();
        chooser->sVykon = records.value(field.performance.name).toString();
        chooser->sPodvykon = records.value(field.subPerformanceCode.name).toString();
        chooser->Pohyby();
    }
    // Opens the existing first row; if it cannot begin, the record is cancelled and the editor is
    // left unfilled.
    openRecord(false);
}

// reject goes through done(), so changes are asked about just as on Zpět.
void TFEditVykon::endPicture() { reject(); }

void TFEditVykon::setDocument(ProductionDocument* document)
{
    document_ = document;
    // record_ is non-null exactly when document_ is, and the handlers rely on this when they test
    // only record_ before using document_; a new document replaces the previous record.
    record_ = document ? std::make_unique<PerformanceRecord>(global(), *document) : nullptr;
    for (const auto& form : forms_)
        form->bind(document ? &document->records : nullptr);
}

QVariant TFEditVykon::rowValue(const WorkingColumn& column) const
{
    // Returns null when there is no document, the records are closed or no row is current, so
    // callers read a blank instead of failing.
    if (!document_)
        return {};
    const DataSet& records = document_->records;
    if (!records.isActive() || records.currentRow() < 0)
        return {};
    return records.value(column.name);
}

int TFEditVykon::editRecord(bool insert)
{
    if (!openRecord(insert))
        return QDialog::Rejected;
    return exec();
}

bool TFEditVykon::openRecord(bool insert)
{
    // Set even when there is no record to open.
    VykonInsert = insert;
    if (!record_)
        return false;
    bool begun = false;
    // If guard reports a failure or begin() returns false, the record is cancelled, so a
    // half-begun new row is not left behind.
    if (!guard([&] { begun = record_->begin(insert); }) || !begun) {
        guard([this] { record_->cancel(); });
        return false;
    }
    FormShow();
    return true;
}

void TFEditVykon::FormShow()
{
    // The unbound boxes are filled only after begin(), which has computed the record's derived
    // values.
    lhc_->setText(str(record_->lhc));
    showSortiment();
    showTarget();
    const bool es = global().services().hierarchy.StrediskoJeES();
    // An expedition warehouse has no area of its own.
    plocha_->setFieldReadOnly(es);
    // Starts the comparison at the row's current m3, so the first keystroke that leaves m3
    // unchanged does not recompute prm.
    lastM3_ = rowValue(field.m3);
    PopisyKodu();
    NastavPanely(false);
    showPrmNote();
    // When the record may not be written, OK is disabled and its tooltip gives the record's
    // reason; writeRecord checks mayWrite again.
    ok_->setEnabled(record_->mayWrite());
    ok_->setToolTip(record_->mayWriteHint());
}

void TFEditVykon::PopisyKodu()
{
    pohybPopis_->setText(record_->movementText());
    vykonPopis_->setText(record_->performanceText());
    podvykonPopis_->setText(record_->subPerformanceText());
}

void TFEditVykon::NastavPanely(bool reload)
{
    // begin() has laid out the panels and loaded the manipulation already.
    PerformanceRecord::Panels panels = record_->panels();
    if (reload)
        guard([&] { panels = record_->NastavPanely(); });
    panelLokalita_->setHidden(!panels.locality);
    panelCil_->setHidden(!panels.target);
    panelMnozstvi_->setHidden(!panels.quantity);
    panelManipulace_->setHidden(!panels.manipulation);
    // The height stays fixedHeight_ and only the width switches, e.g. 900 with the manipulation
    // panel and 440 without it.
    setFixedSize(panels.manipulation ? kWideWidth : kNarrowWidth, fixedHeight_);
    // The issue and receipts are redrawn even when their panel is hidden, so they are current
    // whenever the panel is shown.
    showIssue();
    showReceipts();
}

void TFEditVykon::showSortiment()
{
    const QVariant kod = rowValue(field.assortment);
    QString popis;
    // A null code skips the lookup; if the lookup fails, popis stays empty and the box is blanked.
    if (!kod.isNull())
        guard([&] { popis = sortimentPopis(global().FDConnectionKmenak, kod); });
    sortiment_->setText(popis);
    sortiment_->setToolTip(popis);
}

void TFEditVykon::showTarget()
{
    const PerformanceRecord::Place& t = record_->target;
    cilNazev_->setText(t.nazev);
    cilId_->setText(str(t.id));
    cilOdd_->setText(str(t.odd));
    cilDil_->setText(t.dil);
    cilPor_->setText(t.por);
    cilEtaz_->setText(t.etaz);
}

void TFEditVykon::showIssue()
{
    const PerformanceRecord::Part& issue = record_->issue;
    vydejSort_->setText(issue.popis);
    vydejSort_->setToolTip(issue.popis);
    vydejKod_->setText(str(issue.kod));
    vydejM3_->setText(quantityText(issue.m3, false));
    vydejPrm_->setText(quantityText(issue.prm, true));
    QString hint;
    // If issuePrmHint fails, the hint stays empty and so does the tooltip.
    guard([&] { hint = record_->issuePrmHint(); });
    vydejPrm_->setToolTip(hint);
}

void TFEditVykon::showReceipts()
{
    // Stays true while item texts are written, so the itemChanged signals they raise do not reach
    // receiptChanged; the rollback restores the old value on every return.
    QScopedValueRollback showing(showingReceipts_, true);
    const QList<PerformanceRecord::Part>& receipts = record_->receipts;
    // Surplus rows go with their items; new rows start without items, which are created below and
    // reused on later redraws.
    prijem_->setRowCount(int(receipts.size()));
    for (int r = 0; r < receipts.size(); ++r) {
        const PerformanceRecord::Part& p = receipts[r];
        const QString texts[kReceiptColumns] = {p.popis, str(p.kod), quantityText(p.m3, false),
                                                quantityText(p.prm, true)};
        for (int col = 0; col < kReceiptColumns; ++col) {
            QTableWidgetItem* item = prijem_->item(r, col);
            if (!item) {
                item = new QTableWidgetItem;
                // Only m3 is typed; the assortment is chosen, prm computed.
                if (col != kM3)
                    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                prijem_->setItem(r, col, item);
            }
            item->setText(texts[col]);
        }
        // The description can be wider than its 170-pixel column; the tooltip shows it in full.
        prijem_->item(r, kSortiment)->setToolTip(p.popis);
    }
}

void TFEditVykon::showPrmNote()
{
    QString note;
    QString hint;
    // Without a record, the note and the hint are cleared.
    if (record_)
        guard([&] {
            note = record_->prmNote();
            hint = record_->prmHint();
        });
    prmNote_->setText(note);
    prmNote_->setToolTip(note);
    prm_->setToolTip(hint);
}

void TFEditVykon::m3Edited()
{
    // Keystrokes made while the row is not being edited are ignored.
    if (!record_ || !document_->records.isEditing())
        return;
    const QVariant m3 = rowValue(field.m3);
    // A keystroke that leaves the row's stored m3 as it was stops here, so prm is not recomputed
    // and the box is not redrawn under the cursor.
    if (sameValue(m3, lastM3_))
        return;
    lastM3_ = m3;
    // The new prm redraws the row's boxes, this one too; the typist keeps
    // the place.
    const QString text = mnozstvi_->text();
    const int cursor = mnozstvi_->cursorPosition();
    guard([this] { record_->m3Changed(); });
    // The cursor is put back only when the text came back unchanged; a reformatted text keeps the
    // cursor position the redraw gave it.
    if (mnozstvi_->text() == text)
        mnozstvi_->setCursorPosition(cursor);
}

void TFEditVykon::issueM3Edited()
{
    if (!record_)
        return;
    // A text on its way to a number ("12,") waits for the box to be left.
    const std::optional<QVariant> m3 = parseM3(vydejM3_->text(), nullptr);
    // The box's text stays as typed; settleIssueM3 reports it if it is still not a number when the
    // box is left.
    if (!m3)
        return;
    guard([&] { record_->setIssueM3(*m3); });
    // Redrawn even when setIssueM3 failed, so the box shows the prm the record actually holds.
    vydejPrm_->setText(quantityText(record_->issue.prm, true));
}

bool TFEditVykon::settleIssueM3()
{
    // A hidden panel's issue box is not checked, so OK is never refused for it.
    if (!record_ || panelManipulace_->isHidden())
        return true;
    const QString problem = typedValueProblem(kM3Field, vydejM3_->text(), QStringLiteral("62 - m3"));
    if (problem.isEmpty())
        return true;
    // The typist mends the text where it is; OK stays refused meanwhile.
    dialogs().error(problem);
    // Focus returns to the box on the next event-loop turn, after the focus change that raised
    // editingFinished is done.
    QTimer::singleShot(0, vydejM3_, [box = vydejM3_] { box->setFocus(Qt::OtherFocusReason); });
    return false;
}

void TFEditVykon::receiptChanged(QTableWidgetItem* item)
{
    // Only m3 cells are editable; changes to the other columns come from showReceipts itself.
    if (showingReceipts_ || !record_ || item->column() != kM3)
        return;
    const int row = item->row();
    QString error;
    const std::optional<QVariant> m3 = parseM3(item->text(), &error);
    if (!m3)
        dialogs().error(error);
    else
        guard([&] { record_->setReceiptM3(row, *m3); });
    // Redrawn after either outcome: a refused text is replaced by the kept value, and an accepted
    // one shows its recomputed prm.
    showReceipts();
}

std::optional<qint64> TFEditVykon::chooseSortiment(const QVariant& current, const QVariant& drevina)
{
    if (!findScreen<TFCisSortiment>())
        return std::nullopt;
    TFCisSortiment& chooser = *findScreen<TFCisSortiment>();
    // current is an assortment code; callers pass -1 or 0 when the row has none.
    chooser.VybrSort = current.toLongLong();
    bool jehlicnan = false;
    // A null species is asked about as species 1; if the call fails, jehlicnan stays false and the
    // deciduous choice is checked.
    guard([&] { jehlicnan = global().services().documents.Jehlicnan(drevina.isNull() ? 1 : drevina.toInt()); });
    (jehlicnan ? chooser.RBJehlicnate() : chooser.RBListnate())->setChecked(true);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    // An accepted chooser with nothing selected also yields nothing.
    const std::optional<TFCisSortiment::Vyber> chosen = chooser.vybrany();
    if (!chosen)
        return std::nullopt;
    return chosen->Kod;
}

void TFEditVykon::BBPvpClick()
{
    if (!findScreen<TFPoVyPo>() || !record_ || !document_->records.isEditing())
        return;
    TFPoVyPo& chooser = *findScreen<TFPoVyPo>();
    chooser.sPohyb = str(rowValue(field.movementKind));
    chooser.sVykon = str(rowValue(field.performance));
    // The chooser receives the sub-performance code column, not the sub-performance column bound
    // on the form.
    chooser.sPodvykon = str(rowValue(field.subPerformanceCode));
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QVariant before = rowValue(field.movementKind);
    guard([&] { record_->setCodes(chooser.sPohyb, chooser.sVykon, chooser.sPodvykon); });
    PopisyKodu();
    // The panels are laid out again, reloading the manipulation, only when the movement kind
    // changed; a new performance or sub-performance only redraws the descriptions.
    if (!sameValue(before, rowValue(field.movementKind)))
        NastavPanely(true);
}

void TFEditVykon::BBEtazClick()
{
    // Refused while StrediskoJeES holds, the same condition under which FormShow makes the area
    // read-only.
    if (!findScreen<TFVyberlokalita>() || !record_ || global().services().hierarchy.StrediskoJeES() || !document_->records.isEditing())
        return;
    TFVyberlokalita& chooser = *findScreen<TFVyberlokalita>();
    const int type = record_->localityType();
    // A type of 0 or less means the chooser shows every locality.
    chooser.setTypeFilter(type > 0 ? std::optional<int>(type) : std::nullopt);
    if (chooser.choose(rowValue(field.localityId).toLongLong()))
        guard([&] { record_->takeLocality(chooser.list()); });
    // Refreshed even after a cancelled choice, since takeLocality may have changed the record's
    // LHC.
    lhc_->setText(str(record_->lhc));
    // The filter is cleared and both lists closed after every use, so the next user of this shared
    // chooser finds it unfiltered and closed.
    chooser.setTypeFilter(std::nullopt);
    guard([&] {
        chooser.list().close();
        chooser.stock().close();
    });
}

void TFEditVykon::BBLokOMVMClick()
{
    // Allowed only when the movement kind's code reads as the whole number 2; whole() gives -1 for
    // a null or non-integer code, so those are refused too.
    if (!findScreen<TFVyberlokalita>() || !record_ || whole(rowValue(field.movementKind)) != 2 || !document_->records.isEditing())
        return;
    TFVyberlokalita& chooser = *findScreen<TFVyberlokalita>();
    const int type = record_->targetType();
    chooser.setTypeFilter(type > 0 ? std::optional<int>(type) : std::nullopt);
    if (chooser.choose(record_->target.id.toLongLong()))
        guard([&] { record_->takeTarget(chooser.list()); });
    showTarget();
    lhc_->setText(str(record_->lhc));
    chooser.setTypeFilter(std::nullopt);
    guard([&] {
        chooser.list().close();
        chooser.stock().close();
    });
}

void TFEditVykon::DrevinaClick()
{
    if (!findScreen<TFPorostyXml>() || !record_ || !document_->records.isEditing())
        return;
    // A null stand id is passed as 1 and a null species as 0.
    const QVariant etaz = rowValue(field.standId);
    const QVariant drevina = rowValue(field.species);
    const std::optional<int> chosen =
        findScreen<TFPorostyXml>()->chooseSpecies(etaz.isNull() ? 1 : etaz.toLongLong(), drevina.isNull() ? 0 : drevina.toInt());
    if (chosen)
        guard([&] { document_->records.setValue(field.species.name, *chosen); });
}

void TFEditVykon::SortimentClick()
{
    if (!record_ || !document_->records.isEditing())
        return;
    const QVariant kod = rowValue(field.assortment);
    const std::optional<qint64> chosen = chooseSortiment(kod.isNull() ? QVariant(-1) : kod, rowValue(field.species));
    if (!chosen)
        return;
    guard([&] { record_->setSortiment(*chosen); });
    // Read again after setSortiment, so any m3 it changed does not count as a change at the next
    // keystroke.
    lastM3_ = rowValue(field.m3);
    showSortiment();
    showPrmNote();
}

void TFEditVykon::VydejSortClick()
{
    if (!record_ || panelManipulace_->isHidden())
        return;
    const QVariant kod = record_->issue.kod;
    // A missing issue code is passed as 0 here, where SortimentClick passes -1.
    const std::optional<qint64> chosen = chooseSortiment(kod.isNull() ? QVariant(0) : kod, rowValue(field.species));
    if (!chosen)
        return;
    guard([&] { record_->setIssueSortiment(*chosen); });
    showIssue();
}

void TFEditVykon::PrijemSortClick(int row)
{
    if (!record_ || panelManipulace_->isHidden())
        return;
    const QList<PerformanceRecord::Part>& receipts = record_->receipts;
    // With an empty list, row 0 goes to setReceiptSortiment with no existing code; in a non-empty
    // list, a row out of range is ignored.
    if (receipts.isEmpty())
        row = 0;
    else if (row < 0 || row >= receipts.size())
        return;
    const QVariant kod = row < receipts.size() ? receipts[row].kod : QVariant();
    const std::optional<qint64> chosen = chooseSortiment(kod.isNull() ? QVariant(0) : kod, rowValue(field.species));
    if (!chosen)
        return;
    guard([&] { record_->setReceiptSortiment(row, *chosen); });
    showReceipts();
    // The chosen row is selected again, since the redraw may have moved the selection.
    prijem_->selectRow(row);
}

void TFEditVykon::BBManipInsertClick()
{
    if (!record_)
        return;
    record_->addReceipt();
    showReceipts();
    // The added receipt is the last row, so it is selected for the next action.
    prijem_->selectRow(prijem_->rowCount() - 1);
}

void TFEditVykon::BBManipDeleteClick()
{
    if (!record_)
        return;
    // currentRow is -1 when no row is current, and it is passed to removeReceipt as it stands.
    const int row = prijem_->currentRow();
    guard([&] { record_->removeReceipt(row); });
    showReceipts();
}

void TFEditVykon::BBOKClick()
{
    if (writeRecord())
        accept();
}

bool TFEditVykon::writeRecord()
{
    if (!record_ || !record_->mayWrite())
        return false;
    // A typed text a box refused is reported, not written with the old value.
    bool settled = true;
    // settle() is called before the && so that every bound box settles and reports its own
    // problem, not just the boxes before the first failure.
    for (DBEdit* box : findChildren<DBEdit*>())
        settled = box->settle() && settled;
    // Typed texts are checked before write(), so the record is never written with the value a box
    // refused.
    if (!settled || !settleIssueM3())
        return false;
    bool written = false;
    try {
        // Any error is shown as a message and leaves written false; write() can also return false
        // without throwing.
        written = record_->write();
    } catch (const DbError& e) {
        // A unique-key violation is reported as a duplicate record number.
        dialogs().error(e.isUniqueViolation() ? QStringLiteral("Duplicitní číslo záznamu") : e.message());
    } catch (const Error& e) {
        dialogs().error(e.message());
    }
    return written;
}

void TFEditVykon::done(int result)
{
    // OK has already written before it accepts, so only other exits (Zpět, Esc, closing,
    // endPicture) ask about changes.
    if (result != QDialog::Accepted && record_) {
        bool written = false;
        // mayLeave receives whether there are changes, a write action and a discard action; a
        // false result keeps the dialog open.
        const bool leaving = guardLeave(*this, [&] {
            return mayLeave(
                dialogs(), record_->changed(), [&] { return written = writeRecord(); },
                [this] { record_->cancel(); });
        });
        if (!leaving)
            return;
        // Writing on the way out turns the exit into Accepted, so the caller of editRecord sees
        // the record as written.
        if (written)
            result = QDialog::Accepted;
    }
    QDialog::done(result);
}

bool TFEditVykon::eventFilter(QObject* watched, QEvent* event)
{
    // The mouse release is not consumed here, so the box also receives its click.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == sortiment_)
            SortimentClick();
        else if (watched == vydejSort_)
            VydejSortClick();
        else if (watched == drevina_ || watched == drevinaManip_)
            DrevinaClick();
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == prijem_->viewport()) {
        // The assortment columns choose; an empty list gets its first row.
        const QModelIndex index = prijem_->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // A double click on the m3 or prm column of a non-empty table is passed on, so the m3
        // cell's editor can open.
        if (prijem_->rowCount() == 0 || (index.isValid() && index.column() <= kKod)) {
            PrijemSortClick(index.isValid() ? index.row() : 0);
            // Consuming the double click keeps a cell editor from opening under the chooser.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kmenak
