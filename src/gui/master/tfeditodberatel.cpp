#include "master/tfeditodberatel.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "master/places.h"
#include "widgets/fieldform.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kmenak {

namespace {

const QString kIco = QStringLiteral("ICO");
const QString kIdSklad = QStringLiteral("ID_Sklad");

} // namespace

const QList<FieldSpec>& TFEditOdberatel::fields()
{
    using Flag = DataSetModel::FlagStyle;
    static const QList<FieldSpec> list = {
        {kIdSklad, QStringLiteral("Číslo skladu"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("Nazev"), QStringLiteral("Název")},
        {QStringLiteral("UliceCP"), QStringLiteral("Ulice a č. popisné")},
        {QStringLiteral("Obec"), QStringLiteral("Obec")},
        {QStringLiteral("PSC"), QStringLiteral("PSČ")},
        {QStringLiteral("Stat"), QStringLiteral("Stát")},
        {QStringLiteral("DIC"), QStringLiteral("DIČ")},
        {QStringLiteral("Ucet"), QStringLiteral("Číslo účtu")},
        {QStringLiteral("IBAN"), QStringLiteral("IBAN")},
        {QStringLiteral("Telefon"), QStringLiteral("Telefon")},
        {QStringLiteral("mail"), QStringLiteral("E-mail")},
    };
    return list;
}

TFEditOdberatel::TFEditOdberatel(TFGlobal& global, QWidget* parent)
    : RowEditor(global, global.FDTSklady, QStringLiteral("Odběratel"), parent),
      ico_(new QLineEdit(this)),
      icoLink_(ico_, [this] { showIco(); })
{
    // The IČO is written only once it is valid, so a half-typed one is never
    // reported as a value the field refused.
    icoLink_.setDialogs(&global.dialogs());
    auto* icoForm = new QGridLayout;
    auto* icoLabel = new QLabel(QStringLiteral("IČO"), this);
    icoLabel->setBuddy(ico_);
    icoForm->addWidget(icoLabel, 0, 0);
    icoForm->addWidget(ico_, 0, 1);
    connect(ico_, &QLineEdit::textEdited, this, &TFEditOdberatel::icoEdited);
    connect(ico_, &QLineEdit::editingFinished, this, &TFEditOdberatel::icoLeft);
    icoLink_.setField(&table(), kIco);

    FieldForm form(this, table(), &global.dialogs(), fields());
    idSklad_ = form.addEdit(kIdSklad);
    for (const FieldSpec& f : fields()) {
        if (f.name == kIdSklad)
            continue;
        DBEdit* edit = form.addEdit(f.name);
        edits_.append(edit);
        if (f.name == QStringLiteral("Stat"))
            stat_ = edit;
    }
    form.finish();
    finishLayout({icoForm, form.layout()});
}

void TFEditOdberatel::showIco()
{
    const int f = icoLink_.field();
    const DataSet& ds = table();
    ico_->setText(f >= 0 && ds.currentRow() >= 0 ? fieldEditText(ds, ds.currentRow(), f) : QString());
    ico_->setReadOnly(!icoLink_.canWrite());
}

void TFEditOdberatel::NastavRO(bool ro)
{
    icoLink_.setReadOnly(ro);
    for (DBEdit* edit : std::as_const(edits_))
        edit->setFieldReadOnly(ro);
}

void TFEditOdberatel::openTable()
{
    guard([this] {
        if (!table().isActive())
            table().open();
    });
}

TFEditOdberatel::IcoCheck TFEditOdberatel::checkIco()
{
    DataSet& t = table();
    icoProblem_ = QStringLiteral("Chybné IČO.");
    if (!t.isActive() || t.currentRow() < 0)
        return IcoCheck::Invalid;
    const bool saved = t.state() != DataSet::State::Insert;
    const QVariant storedId = saved ? t.storedValue(kIdSklad) : QVariant();
    const QVariant storedIco = saved ? t.storedValue(kIco) : QVariant();
    icoProblem_ = customerIcoProblem(ico_->text(), storedIco);
    const std::optional<qint64> ico = icoProblem_.isEmpty() ? validIco(ico_->text()) : std::nullopt;
    // A warehouse others refer to keeps its identifier; its IČO goes back
    // too, so that the two never differ.
    const auto keepsNumbers = [&](bool changed) {
        return saved && changed && !storedId.isNull() && global().services().places.IdSkladVazba(storedId.toLongLong());
    };
    IcoCheck result = IcoCheck::Invalid;
    guard([&] {
        if (ico) {
            if (keepsNumbers(storedId.toLongLong() != *ico)) {
                icoLink_.write(storedIco);
                t.setValue(kIdSklad, storedId);
                showIco();
                result = IcoCheck::Reverted;
                return;
            }
            if (!icoLink_.write(*ico))
                return;
            t.setValue(kIdSklad, *ico);
            result = IcoCheck::Valid;
            return;
        }
        bool isNumber = false;
        const qint64 typed = ico_->text().trimmed().toLongLong(&isNumber);
        if (keepsNumbers((isNumber ? typed : 0) != storedIco.toLongLong())) {
            icoLink_.write(storedIco);
            showIco();
        }
    });
    return result;
}

// A check that failed for another reason (a link that could not be written)
// has told its own error already.
void TFEditOdberatel::showIcoProblem()
{
    if (!icoProblem_.isEmpty())
        dialogs().error(icoProblem_);
}

void TFEditOdberatel::icoEdited(const QString& text)
{
    if (text.trimmed().size() > 7 && checkIco() == IcoCheck::Invalid)
        showIcoProblem();
}

void TFEditOdberatel::icoLeft()
{
    // Leaving for OK or Zpět is checked (or not needed) there. The window
    // losing focus (closing, another window) is no leaving of the box: a
    // closed editor must not put the row back into editing.
    const QWidget* next = focusWidget();
    if (!isVisible() || !isActiveWindow() || ico_->isReadOnly() || next == BBOK() || next == BBZpet())
        return;
    if (checkIco() == IcoCheck::Invalid)
        showIcoProblem();
}

bool TFEditOdberatel::save()
{
    if (ico_->isReadOnly())
        return RowEditor::save();
    switch (checkIco()) {
    case IcoCheck::Invalid:
        showIcoProblem();
        return false;
    case IcoCheck::Reverted:
        // The user was told why; the numbers shown are the stored ones.
        return false;
    case IcoCheck::Valid:
        break;
    }
    if (table().value(kIdSklad).toString().trimmed().isEmpty())
        return false;
    return RowEditor::save();
}

} // namespace kmenak
