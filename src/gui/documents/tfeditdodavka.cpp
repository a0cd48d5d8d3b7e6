/*
 * The modal editor of one working line of a delivery note. setNote creates the DeliveryLine that
 * holds the line's rules and binds the form's boxes to the note's lines. openLine begins the line
 * and fills the boxes before exec shows them. Typing into m3 or prm runs the DeliveryLine step
 * that computes the other quantity, and lastM3_ and lastPrm_ keep a keystroke that leaves the
 * value unchanged from recomputing. OK writes through DeliveryLine::write; any other close goes
 * through done, which asks about the changes and may write them, drop them or keep the dialog
 * open.
 */
#include "documents/tfeditdodavka.h"

#include "app/deliveryline.h"
#include "app/deliverynote.h"
#include "app/tfglobal.h"
#include "data/displaylocale.h"
#include "data/fieldvalue.h"
#include "documents/delivery.h"
#include "documents/tfdodacilist.h"
#include "master/tfcissortiment.h"
#include "widgets/dbedit.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kmenak {

namespace {

// Column names of the working lines, used by the field list and by every rowValue lookup.
const DeliveryLineColumns& lineField = deliveryLine();

constexpr int kNumberWidth = 90;

// The line's fields as the editor shows them; only the quantities are
// typed, the rest comes from the choosers and the price list.
QList<FieldSpec> fields()
{
    // Each entry pairs with the box that addEdit or addLookup creates for the same column name in
    // the constructor.
    return {
        editorField(lineField.lineId.name, "Číslo dodávky", kNumberWidth, true),
        editorField(lineField.moistureId.name, "53 - Vlhkost", 40, true),
        editorField(lineField.assortment.name, "54 - Sortiment", kNumberWidth, true),
        editorField(lineField.m3.name, "56 - m3", kNumberWidth, false),
        editorField(lineField.prm.name, "57 - prm", kNumberWidth, false),
        editorField(lineField.pricePerM3.name, "58- cena za m3", kNumberWidth, true),
    };
}

// A computed quantity as the conversion gives it: two decimals.
QString twoDecimals(const QVariant& v)
{
    // A null shows empty and a text that is no number shows as it is; only a number is formatted,
    // so 1.5 becomes "1.50" or "1,50" as the display locale writes decimals.
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (v.isNull() || !ok)
        return v.isNull() ? QString() : v.toString();
    return displayLocale().toString(d, 'f', 2);
}

} // namespace

TFEditDodavka::TFEditDodavka(TFGlobal& global, QWidget* parent)
    : QDialog(parent), ScreenBase(global), form_(this, &global.dialogs(), fields())
{
    setWindowTitle(QStringLiteral("Dodávka"));
    setModal(true);

    sortiment_ = new QLineEdit(this);
    sortiment_->setReadOnly(true);
    sortiment_->setMinimumWidth(220);
    sortiment_->setPlaceholderText(QStringLiteral("Klepnutím vyberte sortiment"));
    idDodavka_ = form_.addEdit(lineField.lineId.name);
    // The moisture lookup lists FDQCVlhkost by ID_Vlhkost and shows Popis; the form stores the
    // key's box in idVlhkost_.
    vlhkost_ = form_.addLookup(lineField.moistureId.name, &global.FDQCVlhkost, QStringLiteral("ID_Vlhkost"),
                               QStringLiteral("Popis"), &idVlhkost_);
    vlhkost_->setMinimumWidth(150);
    // The code box shares its row with the read-only description sortiment_.
    sortimentKod_ = form_.addEdit(lineField.assortment.name, {{sortiment_, 0}});
    // A caption row with no boxes, heading the two quantity rows.
    form_.addRow(QStringLiteral("Množství"), {});
    mnozstvi_ = form_.addEdit(lineField.m3.name);
    prm_ = form_.addEdit(lineField.prm.name);
    cena_ = form_.addEdit(lineField.pricePerM3.name);

    odvoz_ = new QGroupBox(QStringLiteral("Odvoz"), this);
    vlastnimi_ = new QRadioButton(QStringLiteral("Vlastními"), odvoz_);
    cizimi_ = new QRadioButton(QStringLiteral("Cizími"), odvoz_);
    // Only a default before any line is open; FormShow sets the radio from the line.
    vlastnimi_->setChecked(true);
    auto* means = new QHBoxLayout(odvoz_);
    means->addWidget(vlastnimi_);
    means->addWidget(cizimi_);
    means->addStretch();

    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(zpet_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form_.layout());
    layout->addWidget(odvoz_);
    layout->addStretch();
    layout->addLayout(buttons);
    // A fixed size, following the radio group being shown or not.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // After the boxes' own writing of the typed value.
    connect(mnozstvi_, &QLineEdit::textEdited, this, &TFEditDodavka::m3Edited);
    connect(prm_, &QLineEdit::textEdited, this, &TFEditDodavka::prmEdited);
    // Only vlastnimi_ is connected: checking cizimi_ unchecks it and sends false, so both radios
    // reach the line through this one signal.
    connect(vlastnimi_, &QRadioButton::toggled, this, [this](bool own) {
        if (line_)
            line_->ownMeans = own;
    });
    connect(ok_, &QPushButton::clicked, this, &TFEditDodavka::BBOKClick);
    connect(zpet_, &QPushButton::clicked, this, &QDialog::reject);
    // A mouse release on the read-only description opens the assortment chooser, as eventFilter
    // shows.
    sortiment_->installEventFilter(this);
}

TFEditDodavka::~TFEditDodavka() = default;

void TFEditDodavka::bindToScreens()
{
    // Without a delivery-note screen no note is set, line_ stays null and openLine returns false.
    if (TFDodaciList* notes = findScreen<TFDodaciList>())
        setNote(&notes->note());
}

void TFEditDodavka::prepareForPicture()
{
    // With no note or no lines nothing opens; otherwise the first row is made current and opened
    // without exec.
    if (!note_)
        return;
    DataSet& lines = note_->lines;
    if (!lines.isActive() || lines.recordCount() == 0)
        return;
    lines.moveTo(0);
    openLine(false);
}

// Rejecting goes through done, so open changes are asked about as on any other close.
void TFEditDodavka::endPicture() { reject(); }

void TFEditDodavka::setNote(DeliveryNote* note)
{
    note_ = note;
    // A null note clears line_ and unbinds the form, which turns off every action that checks
    // line_.
    line_ = note ? std::make_unique<DeliveryLine>(global(), *note) : nullptr;
    form_.bind(note ? &note->lines : nullptr);
}

QVariant TFEditDodavka::rowValue(const WorkingColumn& column) const
{
    // An empty QVariant with no note, inactive lines or no current row, so callers can compare it
    // without checks of their own.
    if (!note_)
        return {};
    const DataSet& lines = note_->lines;
    if (!lines.isActive() || lines.currentRow() < 0)
        return {};
    return lines.value(column.name);
}

int TFEditDodavka::editLine(bool insert)
{
    // A line that could not begin has been cancelled in openLine, so the dialog is never shown and
    // Rejected is returned.
    if (!openLine(insert))
        return QDialog::Rejected;
    return exec();
}

bool TFEditDodavka::openLine(bool insert)
{
    if (!line_)
        return false;
    bool begun = false;
    // begin may throw (guard then returns false) or return false; either way cancel runs, itself
    // guarded, so a half-begun new line is dropped.
    if (!guard([&] { begun = line_->begin(insert); }) || !begun) {
        guard([this] { line_->cancel(); });
        return false;
    }
    FormShow();
    return true;
}

void TFEditDodavka::FormShow()
{
    // The means group shows only for a haulage; with the fixed-size constraint the dialog resizes
    // to match.
    odvoz_->setVisible(line_->haulage());
    // Set before the radio's signal could reach the line.
    const bool own = line_->ownMeans;
    (own ? vlastnimi_ : cizimi_)->setChecked(true);
    line_->ownMeans = own;
    showSortiment();
    // Starting values, so a first keystroke that leaves the quantity unchanged does not recompute.
    lastM3_ = rowValue(lineField.m3);
    lastPrm_ = rowValue(lineField.prm);
    // OK follows mayWrite, and its tooltip gives mayWriteHint.
    ok_->setEnabled(line_->mayWrite());
    ok_->setToolTip(line_->mayWriteHint());
    mnozstvi_->setFocus();
}

void TFEditDodavka::showSortiment()
{
    sortiment_->setText(line_->sortimentPopis);
    sortiment_->setToolTip(line_->sortimentPopis);
    sortiment_->setCursorPosition(0);
    bool enabled = false;
    QString hint;
    // If either call fails, prm stays disabled with an empty hint.
    guard([&] {
        enabled = line_->prmEnabled();
        hint = line_->prmHint();
    });
    prm_->setEnabled(enabled);
    prm_->setToolTip(hint);
}

void TFEditDodavka::m3Edited() { convert(mnozstvi_, prm_, lineField.prm, lastM3_, lineField.m3, &DeliveryLine::m3Changed); }

void TFEditDodavka::prmEdited() { convert(prm_, mnozstvi_, lineField.m3, lastPrm_, lineField.prm, &DeliveryLine::prmChanged); }

void TFEditDodavka::convert(DBEdit* typed, DBEdit* computed, const WorkingColumn& computedColumn, QVariant& last,
                            const WorkingColumn& typedColumn, void (DeliveryLine::*step)())
{
    // Outside the row's editing state typing computes nothing.
    if (!line_ || !note_->lines.isEditing())
        return;
    // A text on its way to a number ("12,") left the value as it was.
    const QVariant value = rowValue(typedColumn);
    // sameValue against the last value stops recomputing when the parsed value did not move, e.g.
    // "12" to "12,".
    if (sameValue(value, last))
        return;
    last = value;
    // The computed value redraws every box of the row, the typed one too;
    // the typist keeps the text and the place. Redrawing is no typing, so
    // the computed box does not compute back.
    const QString text = typed->text();
    const int cursor = typed->cursorPosition();
    // The step is called on the open line through the member pointer, m3Changed or prmChanged.
    guard([&] { (line_.get()->*step)(); });
    if (typed->text() != text) {
        typed->setText(text);
        typed->setCursorPosition(cursor);
    }
    const QVariant result = rowValue(computedColumn);
    computed->setText(twoDecimals(result));
    (computed == prm_ ? lastPrm_ : lastM3_) = result;
}

void TFEditDodavka::ESortimentClick()
{
    if (!findScreen<TFCisSortiment>() || !line_ || !note_->lines.isEditing())
        return;
    TFCisSortiment& chooser = *findScreen<TFCisSortiment>();
    bool number = false;
    // The chooser starts on the current code when it reads as a whole number, " 123 " giving 123;
    // otherwise it gets -1.
    const qint64 kod = rowValue(lineField.assortment).toString().trimmed().toLongLong(&number);
    chooser.VybrSort = number ? kod : -1;
    if (chooser.exec() != QDialog::Accepted)
        return;
    const auto chosen = chooser.vybrany();
    if (!chosen)
        return;
    guard([&] {
        // A chosen assortment with no CenaF passes a null price.
        line_->chooseSortiment(chosen->Kod, chosen->Popis, chosen->CenaF ? QVariant(*chosen->CenaF) : QVariant());
    });
    showSortiment();
    // Choosing may change both quantities, so both last values are refreshed; the prm box is
    // rewritten with two decimals only while enabled.
    lastM3_ = rowValue(lineField.m3);
    lastPrm_ = rowValue(lineField.prm);
    if (prm_->isEnabled())
        prm_->setText(twoDecimals(lastPrm_));
}

void TFEditDodavka::BBOKClick()
{
    if (writeLine())
        accept();
}

bool TFEditDodavka::writeLine()
{
    // A disabled OK also blocks the write asked for from done.
    if (!line_ || !ok_->isEnabled())
        return false;
    // A typed text the field refused is reported before anything is written.
    for (DBEdit* box : {mnozstvi_, prm_})
        if (!box->settle())
            return false;
    bool written = false;
    // A failed or thrown write gives false and the dialog stays open.
    guard([&] { written = line_->write(); });
    return written;
}

void TFEditDodavka::done(int result)
{
    // Only closes other than OK ask; OK's Accepted comes after its own write.
    if (result != QDialog::Accepted && line_) {
        bool written = false;
        // mayLeave gets whether the line changed, a writer and a canceller; a false result keeps
        // the dialog open.
        const bool leaving = guardLeave(*this, [&] {
            return mayLeave(
                dialogs(), line_->changed(), [&] { return written = writeLine(); }, [this] { line_->cancel(); });
        });
        if (!leaving)
            return;
        // A close that wrote the line reports Accepted, as OK would.
        if (written)
            result = QDialog::Accepted;
    }
    QDialog::done(result);
}

bool TFEditDodavka::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sortiment_ && event->type() == QEvent::MouseButtonRelease)
        ESortimentClick();
    // The release still goes on to QDialog's filter, so it is not swallowed.
    return QDialog::eventFilter(watched, event);
}

} // namespace kmenak
