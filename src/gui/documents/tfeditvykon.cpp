#include "documents/tfeditvykon.h"

#include "app/performancerecord.h"
#include "app/productiondocument.h"
#include "app/services.h"
#include "app/tfglobal.h"
#include "data/fieldvalue.h"
#include "data/sqlite.h"
#include "documents/performance.h"
#include "documents/tfpovypo.h"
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

constexpr int kNarrowWidth = 440;
constexpr int kWideWidth = 900;
constexpr int kLabelWidth = 150;
constexpr int kCodeWidth = 70;

enum ReceiptColumn { kSortiment, kKod, kM3, kPrm, kReceiptColumns };

QString str(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// A quantity as the boxes show it: prm with two decimals, m3 as typed.
QString quantityText(const QVariant& v, bool twoDecimals)
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        return v.toString();
    return displayLocale().toString(d, 'f', twoDecimals ? 2 : QLocale::FloatingPointShortest);
}

const FieldDef kM3Field{QStringLiteral("m3"), QStringLiteral("REAL"), ColumnType{ColumnKind::Float}};

// A typed m3 as a value: empty for a blank box, a decimal comma or point,
// digits grouped by blanks.
std::optional<QVariant> parseM3(const QString& text, QString* error)
{
    try {
        return typedFieldValue(kM3Field, text.trimmed());
    } catch (const Error& e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

qint64 whole(const QVariant& v)
{
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

QLineEdit* plainBox(QWidget* parent, bool readOnly = true)
{
    auto* box = new QLineEdit(parent);
    box->setReadOnly(readOnly);
    return box;
}

// A labelled row of a panel's form: the label, then the controls side by
// side; a control given a stretch of 0 keeps its width.
void addRow(QGridLayout* grid, const QString& caption, std::initializer_list<std::pair<QWidget*, int>> controls)
{
    const int row = grid->rowCount();
    if (!caption.isEmpty()) {
        auto* label = new QLabel(caption);
        if (controls.size() > 0)
            label->setBuddy(controls.begin()->first);
        grid->addWidget(label, row, 0);
    }
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    bool stretched = false;
    for (const auto& [control, stretch] : controls) {
        line->addWidget(control, stretch);
        stretched = stretched || stretch > 0;
    }
    // Boxes of a fixed width stay at the left.
    if (!stretched)
        line->addStretch();
    grid->addLayout(line, row, 1);
}

QGridLayout* formGrid(QWidget* owner)
{
    auto* grid = new QGridLayout(owner);
    grid->setColumnMinimumWidth(0, kLabelWidth);
    grid->setColumnStretch(1, 1);
    return grid;
}

QGroupBox* panel(QWidget* parent) { return new QGroupBox(parent); }

} // namespace

TFEditVykon::TFEditVykon(TFGlobal& global, QWidget* parent) : QDialog(parent), ScreenBase(global)
{
    setWindowTitle(QStringLiteral("Výkony"));
    setModal(true);
    Dialogs* dlg = &global.dialogs();
    const auto edit = [dlg](QWidget* parent, bool readOnly, int width = 0) {
        auto* e = new DBEdit(parent);
        e->setDialogs(dlg);
        e->setFieldReadOnly(readOnly);
        if (width > 0)
            e->setFixedWidth(width);
        return e;
    };
    const auto combo = [dlg, &global](QWidget* parent) {
        auto* c = new DBLookupCombo(parent);
        c->setDialogs(dlg);
        c->setListSource(&global.FDQCZpusobProvedeni, QStringLiteral("ID_ZP"), QStringLiteral("Popis"));
        return c;
    };

    // The record: always shown.
    auto* left = new QWidget(this);
    auto* head = new QWidget(left);
    QGridLayout* h = formGrid(head);
    h->setContentsMargins(0, 0, 0, 0);
    zaznam_ = edit(head, false, kCodeWidth);
    popis_ = edit(head, false);
    pohyb_ = edit(head, true, kCodeWidth);
    pohybPopis_ = plainBox(head);
    vykon_ = edit(head, true, kCodeWidth);
    vykonPopis_ = plainBox(head);
    podvykon_ = edit(head, true, kCodeWidth);
    podvykonPopis_ = plainBox(head);
    pvp_ = new QPushButton(QStringLiteral("Druh pohybu, výkon, podvýkon"), head);
    pvp_->setToolTip(QStringLiteral("Vyplnění druhu pohybu, výkonu a podvýkonu."));
    prostredek_ = edit(head, false);
    lhc_ = plainBox(head);
    sklad_ = edit(head, true);
    addRow(h, QStringLiteral("Záznam"), {{zaznam_, 0}});
    addRow(h, QStringLiteral("98 - Popis činnosti"), {{popis_, 1}});
    addRow(h, QStringLiteral("33 - Druh pohybu"), {{pohyb_, 0}, {pohybPopis_, 1}});
    addRow(h, QStringLiteral("51 -Výkon"), {{vykon_, 0}, {vykonPopis_, 1}});
    addRow(h, QStringLiteral("52 - Podvýkon"), {{podvykon_, 0}, {podvykonPopis_, 1}});
    addRow(h, {}, {{pvp_, 1}});
    addRow(h, QStringLiteral("53 - Prostředek"), {{prostredek_, 1}});
    addRow(h, QStringLiteral("23 - LHC"), {{lhc_, 1}});
    addRow(h, QStringLiteral("26 - Expediční sklad"), {{sklad_, 1}});

    // The place of the record.
    panelLokalita_ = panel(left);
    QGridLayout* l = formGrid(panelLokalita_);
    lokalita_ = edit(panelLokalita_, true);
    idLokalita_ = edit(panelLokalita_, true, kCodeWidth);
    etaz_ = new QPushButton(QStringLiteral("Vyhledat lokalitu"), panelLokalita_);
    etaz_->setToolTip(QStringLiteral("Výběr skladu z aktuálního seznamu "));
    odd_ = edit(panelLokalita_, true, kCodeWidth);
    dil_ = edit(panelLokalita_, true, kCodeWidth);
    porost_ = edit(panelLokalita_, true, kCodeWidth);
    etazKod_ = edit(panelLokalita_, true, kCodeWidth);
    addRow(l, QStringLiteral("54 - Lokalita"), {{lokalita_, 1}, {idLokalita_, 0}});
    addRow(l, {}, {{etaz_, 1}});
    addRow(l, QStringLiteral("40 - Oddělení"), {{odd_, 0}});
    addRow(l, QStringLiteral("41 - Dílec"), {{dil_, 0}});
    addRow(l, QStringLiteral("Porost"), {{porost_, 0}});
    addRow(l, QStringLiteral("43 - Etáž"), {{etazKod_, 0}});

    // The target of a skidding.
    panelCil_ = panel(left);
    QGridLayout* c = formGrid(panelCil_);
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
    addRow(c, QStringLiteral("Cílová lokalita OM/VM"), {{cilNazev_, 1}, {cilId_, 0}});
    addRow(c, {}, {{cilButton_, 1}});
    const auto besideLabel = [this](const QString& caption, QWidget* box) {
        auto* label = new QLabel(caption, panelCil_);
        label->setBuddy(box);
        return label;
    };
    addRow(c, QStringLiteral("Oddělení"),
           {{cilOdd_, 0}, {besideLabel(QStringLiteral("Dílec"), cilDil_), 0}, {cilDil_, 0}});
    addRow(c, QStringLiteral("Porost"),
           {{cilPor_, 0}, {besideLabel(QStringLiteral("Etáž"), cilEtaz_), 0}, {cilEtaz_, 0}});

    // The quantity of an ordinary record.
    panelMnozstvi_ = panel(left);
    QGridLayout* q = formGrid(panelMnozstvi_);
    drevina_ = edit(panelMnozstvi_, false, kCodeWidth);
    zpusob_ = combo(panelMnozstvi_);
    zpusobKod_ = edit(panelMnozstvi_, true, 40);
    mnozstvi_ = edit(panelMnozstvi_, false, 90);
    prm_ = edit(panelMnozstvi_, true, 90);
    // prm follow m3 and are never typed; the hint says why.
    prm_->setEnabled(false);
    prmNote_ = new QLabel(panelMnozstvi_);
    prmNote_->setWordWrap(true);
    QFont small = prmNote_->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    prmNote_->setFont(small);
    // Room for the note from the start: the editor's height is fixed.
    prmNote_->setMinimumHeight(3 * QFontMetrics(small).lineSpacing());
    plocha_ = edit(panelMnozstvi_, false, 90);
    sortiment_ = plainBox(panelMnozstvi_);
    sortimentKod_ = edit(panelMnozstvi_, true, kCodeWidth);
    addRow(q, QStringLiteral("57 - Dřevina"), {{drevina_, 0}});
    addRow(q, QStringLiteral("59 - Způsob provedení"), {{zpusob_, 1}, {zpusobKod_, 0}});
    addRow(q, QStringLiteral("Množství"), {});
    addRow(q, QStringLiteral("62 - m3"), {{mnozstvi_, 0}});
    addRow(q, QStringLiteral("63 - prm"), {{prm_, 0}, {prmNote_, 1}});
    addRow(q, QStringLiteral("61 - Plocha"), {{plocha_, 0}});
    addRow(q, QStringLiteral("71 - Sortiment"), {{sortiment_, 1}, {sortimentKod_, 0}});

    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(head);
    leftLayout->addWidget(panelLokalita_);
    leftLayout->addWidget(panelCil_);
    leftLayout->addWidget(panelMnozstvi_);
    leftLayout->addStretch();

    // The manipulation: its issue and its receipts.
    panelManipulace_ = panel(this);
    QGridLayout* m = formGrid(panelManipulace_);
    idManip_ = edit(panelManipulace_, true, kCodeWidth);
    drevinaManip_ = edit(panelManipulace_, false, kCodeWidth);
    zpusobManip_ = combo(panelManipulace_);
    zpusobKodManip_ = edit(panelManipulace_, true, 40);
    vydejSort_ = plainBox(panelManipulace_);
    vydejKod_ = plainBox(panelManipulace_);
    vydejKod_->setFixedWidth(kCodeWidth);
    vydejM3_ = plainBox(panelManipulace_, false);
    vydejM3_->setFixedWidth(90);
    vydejPrm_ = plainBox(panelManipulace_);
    vydejPrm_->setEnabled(false);
    vydejPrm_->setFixedWidth(90);
    addRow(m, QStringLiteral("Manipulace"), {{idManip_, 0}});
    addRow(m, QStringLiteral("57 - Dřevina"), {{drevinaManip_, 0}});
    addRow(m, QStringLiteral("59 - Způsob provedení"), {{zpusobManip_, 1}, {zpusobKodManip_, 0}});
    addRow(m, QStringLiteral("Výdej do manipulace"), {{vydejSort_, 1}});
    addRow(m, QStringLiteral("71 - Sortiment"), {{vydejKod_, 0}});
    addRow(m, QStringLiteral("62 - m3"), {{vydejM3_, 0}});
    addRow(m, QStringLiteral("63 - prm"), {{vydejPrm_, 0}});
    m->addWidget(new QLabel(QStringLiteral("Příjem z manipulace"), panelManipulace_), m->rowCount(), 0, 1, 2);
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
    m->addWidget(prijem_, m->rowCount(), 0, 1, 2);
    m->setRowStretch(m->rowCount() - 1, 1);
    prijemInsert_ = new QPushButton(QStringLiteral("Vložit"), panelManipulace_);
    prijemInsert_->setToolTip(QStringLiteral("Vložit příjem z manipulace"));
    prijemDelete_ = new QPushButton(QStringLiteral("Vymazat"), panelManipulace_);
    prijemDelete_->setToolTip(QStringLiteral("Vymazat příjem z manipulace"));
    auto* receiptButtons = new QHBoxLayout;
    receiptButtons->addWidget(prijemInsert_);
    receiptButtons->addWidget(prijemDelete_);
    receiptButtons->addStretch();
    m->addLayout(receiptButtons, m->rowCount(), 0, 1, 2);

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
    left->setFixedWidth(kNarrowWidth - margins.left() - margins.right());

    connect(pvp_, &QPushButton::clicked, this, &TFEditVykon::BBPvpClick);
    connect(etaz_, &QPushButton::clicked, this, &TFEditVykon::BBEtazClick);
    connect(cilButton_, &QPushButton::clicked, this, &TFEditVykon::BBLokOMVMClick);
    // After the box's own writing of the value.
    connect(mnozstvi_, &QLineEdit::textEdited, this, &TFEditVykon::m3Edited);
    connect(vydejM3_, &QLineEdit::textEdited, this, &TFEditVykon::issueM3Edited);
    connect(vydejM3_, &QLineEdit::editingFinished, this, &TFEditVykon::settleIssueM3);
    connect(prijem_, &QTableWidget::itemChanged, this, &TFEditVykon::receiptChanged);
    connect(prijemInsert_, &QPushButton::clicked, this, &TFEditVykon::BBManipInsertClick);
    connect(prijemDelete_, &QPushButton::clicked, this, &TFEditVykon::BBManipDeleteClick);
    connect(ok_, &QPushButton::clicked, this, &TFEditVykon::BBOKClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : {static_cast<QWidget*>(sortiment_), static_cast<QWidget*>(vydejSort_),
                       static_cast<QWidget*>(drevina_), static_cast<QWidget*>(drevinaManip_), prijem_->viewport()})
        w->installEventFilter(this);

    // The height that holds every panel; the width follows the panels.
    fixedHeight_ = sizeHint().height();
    panelCil_->hide();
    panelManipulace_->hide();
    setFixedSize(kNarrowWidth, fixedHeight_);
}

TFEditVykon::~TFEditVykon() = default;

void TFEditVykon::setPoVyPo(TFPoVyPo* chooser) { poVyPo_ = chooser; }
void TFEditVykon::setVyberLokalita(TFVyberlokalita* chooser) { vyberLokalita_ = chooser; }
void TFEditVykon::setCisSortiment(TFCisSortiment* chooser) { cisSortiment_ = chooser; }
void TFEditVykon::setPorostyXml(TFPorostyXml* chooser) { porostyXml_ = chooser; }

void TFEditVykon::setDocument(ProductionDocument* document)
{
    document_ = document;
    record_ = document ? std::make_unique<PerformanceRecord>(global(), *document) : nullptr;
    DataSet* records = document ? &document->records : nullptr;
    const std::pair<DBEdit*, const char*> bound[] = {
        {zaznam_, "34"},        {popis_, "98"},           {pohyb_, "33"},           {vykon_, "51"},
        {podvykon_, "52"},      {prostredek_, "53"},      {sklad_, "26"},           {lokalita_, "54"},
        {idLokalita_, "ID_Lokalita"}, {odd_, "40"},       {dil_, "41"},             {porost_, "Porost"},
        {etazKod_, "43"},       {drevina_, "57"},         {zpusobKod_, "ZpusobProvedeni"}, {mnozstvi_, "62"},
        {prm_, "63"},           {plocha_, "61"},          {sortimentKod_, "71"},    {idManip_, "72"},
        {drevinaManip_, "57"},  {zpusobKodManip_, "ZpusobProvedeni"},
    };
    for (const auto& [box, column] : bound)
        box->setField(records, QLatin1String(column));
    zpusob_->setField(records, QStringLiteral("ZpusobProvedeni"));
    zpusobManip_->setField(records, QStringLiteral("ZpusobProvedeni"));
}

QVariant TFEditVykon::rowValue(const char* column) const
{
    if (!document_)
        return {};
    const DataSet& records = document_->records;
    if (!records.isActive() || records.currentRow() < 0)
        return {};
    return records.value(QLatin1String(column));
}

int TFEditVykon::editRecord(bool insert)
{
    if (!openRecord(insert))
        return QDialog::Rejected;
    return exec();
}

bool TFEditVykon::openRecord(bool insert)
{
    VykonInsert = insert;
    if (!record_)
        return false;
    bool begun = false;
    if (!guard([&] { begun = record_->begin(insert); }) || !begun) {
        guard([this] { record_->cancel(); });
        return false;
    }
    FormShow();
    return true;
}

void TFEditVykon::FormShow()
{
    lhc_->setText(str(record_->lhc));
    showSortiment();
    showTarget();
    const bool es = global().services().hierarchy.StrediskoJeES();
    // An expedition warehouse has no area of its own.
    plocha_->setFieldReadOnly(es);
    lastM3_ = rowValue("62");
    PopisyKodu();
    NastavPanely(false);
    showPrmNote();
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
    setFixedSize(panels.manipulation ? kWideWidth : kNarrowWidth, fixedHeight_);
    showIssue();
    showReceipts();
}

void TFEditVykon::showSortiment()
{
    const QVariant kod = rowValue("71");
    QString popis;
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
    guard([&] { hint = record_->issuePrmHint(); });
    vydejPrm_->setToolTip(hint);
}

void TFEditVykon::showReceipts()
{
    QScopedValueRollback showing(showingReceipts_, true);
    const QList<PerformanceRecord::Part>& receipts = record_->receipts;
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
        prijem_->item(r, kSortiment)->setToolTip(p.popis);
    }
}

void TFEditVykon::showPrmNote()
{
    QString note;
    QString hint;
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
    if (!record_ || !document_->records.isEditing())
        return;
    const QVariant m3 = rowValue("62");
    if (sameValue(m3, lastM3_))
        return;
    lastM3_ = m3;
    // The new prm redraws the row's boxes, this one too; the typist keeps
    // the place.
    const QString text = mnozstvi_->text();
    const int cursor = mnozstvi_->cursorPosition();
    guard([this] { record_->m3Changed(); });
    if (mnozstvi_->text() == text)
        mnozstvi_->setCursorPosition(cursor);
}

void TFEditVykon::issueM3Edited()
{
    if (!record_)
        return;
    // A text on its way to a number ("12,") waits for the box to be left.
    const std::optional<QVariant> m3 = parseM3(vydejM3_->text(), nullptr);
    if (!m3)
        return;
    guard([&] { record_->setIssueM3(*m3); });
    vydejPrm_->setText(quantityText(record_->issue.prm, true));
}

bool TFEditVykon::settleIssueM3()
{
    if (!record_ || panelManipulace_->isHidden())
        return true;
    const QString problem = typedValueProblem(kM3Field, vydejM3_->text(), QStringLiteral("62 - m3"));
    if (problem.isEmpty())
        return true;
    // The typist mends the text where it is; OK stays refused meanwhile.
    dialogs().error(problem);
    QTimer::singleShot(0, vydejM3_, [box = vydejM3_] { box->setFocus(Qt::OtherFocusReason); });
    return false;
}

void TFEditVykon::receiptChanged(QTableWidgetItem* item)
{
    if (showingReceipts_ || !record_ || item->column() != kM3)
        return;
    const int row = item->row();
    QString error;
    const std::optional<QVariant> m3 = parseM3(item->text(), &error);
    if (!m3)
        dialogs().error(error);
    else
        guard([&] { record_->setReceiptM3(row, *m3); });
    showReceipts();
}

std::optional<qint64> TFEditVykon::chooseSortiment(const QVariant& current, const QVariant& drevina)
{
    if (!cisSortiment_)
        return std::nullopt;
    TFCisSortiment& chooser = *cisSortiment_;
    chooser.VybrSort = current.toLongLong();
    bool jehlicnan = false;
    guard([&] { jehlicnan = global().services().documents.Jehlicnan(drevina.isNull() ? 1 : drevina.toInt()); });
    (jehlicnan ? chooser.RBJehlicnate() : chooser.RBListnate())->setChecked(true);
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::optional<TFCisSortiment::Vyber> chosen = chooser.vybrany();
    if (!chosen)
        return std::nullopt;
    return chosen->Kod;
}

void TFEditVykon::BBPvpClick()
{
    if (!poVyPo_ || !record_ || !document_->records.isEditing())
        return;
    TFPoVyPo& chooser = *poVyPo_;
    chooser.sPohyb = str(rowValue("33"));
    chooser.sVykon = str(rowValue("51"));
    chooser.sPodvykon = str(rowValue("Podvykon"));
    if (chooser.exec() != QDialog::Accepted)
        return;
    const QVariant before = rowValue("33");
    guard([&] { record_->setCodes(chooser.sPohyb, chooser.sVykon, chooser.sPodvykon); });
    PopisyKodu();
    if (!sameValue(before, rowValue("33")))
        NastavPanely(true);
}

void TFEditVykon::BBEtazClick()
{
    if (!vyberLokalita_ || !record_ || global().services().hierarchy.StrediskoJeES() || !document_->records.isEditing())
        return;
    TFVyberlokalita& chooser = *vyberLokalita_;
    const int type = record_->localityType();
    chooser.setTypeFilter(type > 0 ? std::optional<int>(type) : std::nullopt);
    if (chooser.choose(rowValue("ID_Lokalita").toLongLong()))
        guard([&] { record_->takeLocality(chooser.list()); });
    lhc_->setText(str(record_->lhc));
    chooser.setTypeFilter(std::nullopt);
    guard([&] {
        chooser.list().close();
        chooser.stock().close();
    });
}

void TFEditVykon::BBLokOMVMClick()
{
    if (!vyberLokalita_ || !record_ || whole(rowValue("33")) != 2 || !document_->records.isEditing())
        return;
    TFVyberlokalita& chooser = *vyberLokalita_;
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
    if (!porostyXml_ || !record_ || !document_->records.isEditing())
        return;
    const QVariant etaz = rowValue("ID_Etaz");
    const QVariant drevina = rowValue("57");
    const std::optional<int> chosen =
        porostyXml_->chooseSpecies(etaz.isNull() ? 1 : etaz.toLongLong(), drevina.isNull() ? 0 : drevina.toInt());
    if (chosen)
        guard([&] { document_->records.setValue(QStringLiteral("57"), *chosen); });
}

void TFEditVykon::SortimentClick()
{
    if (!record_ || !document_->records.isEditing())
        return;
    const QVariant kod = rowValue("71");
    const std::optional<qint64> chosen = chooseSortiment(kod.isNull() ? QVariant(-1) : kod, rowValue("57"));
    if (!chosen)
        return;
    guard([&] { record_->setSortiment(*chosen); });
    lastM3_ = rowValue("62");
    showSortiment();
    showPrmNote();
}

void TFEditVykon::VydejSortClick()
{
    if (!record_ || panelManipulace_->isHidden())
        return;
    const QVariant kod = record_->issue.kod;
    const std::optional<qint64> chosen = chooseSortiment(kod.isNull() ? QVariant(0) : kod, rowValue("57"));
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
    if (receipts.isEmpty())
        row = 0;
    else if (row < 0 || row >= receipts.size())
        return;
    const QVariant kod = row < receipts.size() ? receipts[row].kod : QVariant();
    const std::optional<qint64> chosen = chooseSortiment(kod.isNull() ? QVariant(0) : kod, rowValue("57"));
    if (!chosen)
        return;
    guard([&] { record_->setReceiptSortiment(row, *chosen); });
    showReceipts();
    prijem_->selectRow(row);
}

void TFEditVykon::BBManipInsertClick()
{
    if (!record_)
        return;
    record_->addReceipt();
    showReceipts();
    prijem_->selectRow(prijem_->rowCount() - 1);
}

void TFEditVykon::BBManipDeleteClick()
{
    if (!record_)
        return;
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
    for (DBEdit* box : findChildren<DBEdit*>())
        settled = box->settle() && settled;
    if (!settled || !settleIssueM3())
        return false;
    bool written = false;
    try {
        written = record_->write();
    } catch (const DbError& e) {
        dialogs().error(e.isUniqueViolation() ? QStringLiteral("Duplicitní číslo záznamu") : e.message());
    } catch (const Error& e) {
        dialogs().error(e.message());
    }
    return written;
}

void TFEditVykon::done(int result)
{
    if (result != QDialog::Accepted && record_) {
        bool written = false;
        const bool leaving = guardLeave(*this, [&] {
            return mayLeave(
                dialogs(), record_->changed(), [&] { return written = writeRecord(); },
                [this] { record_->cancel(); });
        });
        if (!leaving)
            return;
        if (written)
            result = QDialog::Accepted;
    }
    QDialog::done(result);
}

bool TFEditVykon::eventFilter(QObject* watched, QEvent* event)
{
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
        if (prijem_->rowCount() == 0 || (index.isValid() && index.column() <= kKod)) {
            PrijemSortClick(index.isValid() ? index.row() : 0);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kmenak
