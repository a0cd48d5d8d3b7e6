/*
 * Edits one locality row of the current section through RowEditor. The locality type comes from a
 * lookup combo, and choosing a type copies its "Popis" into "Nazev". The forest-plan stand is kept
 * in "IdEtaz" and linked through standLink_, which shows it as text from Lhp().fjprl. The stand is
 * changed by clicking its edits, which opens the stand chooser, and the Odebrat button clears it.
 * A number edited in an existing row goes back to the stored one when services report that the
 * locality is referred to.
 */
#include "master/tfeditlokalita.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "master/places.h"
#include "reports/lhpimport.h"
#include "reports/tfporostyxml.h"
#include "widgets/fieldform.h"
#include "widgets/keyboard.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kmenak {

namespace {

const QString kIdLokalita = QStringLiteral("ID_Lokalita");
const QString kIdEtaz = QStringLiteral("IdEtaz");

} // namespace

const QList<FieldSpec>& TFEditLokalita::fields()
{
    using Flag = DataSetModel::FlagStyle;
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Podnik"), QStringLiteral("Interní číslo podniku"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Zavod"), QStringLiteral("Číslo závodu"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Stredisko"), QStringLiteral("Číslo střediska"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Usek"), QStringLiteral("Číslo úseku"), {}, false, 0, Flag::Check, true},
        {kIdLokalita, QStringLiteral("Kód")},
        {QStringLiteral("Nazev"), QStringLiteral("Název")},
        {kIdEtaz, QStringLiteral("Etáž"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("Popis"), QStringLiteral("Popis")},
    };
    return list;
}

TFEditLokalita::TFEditLokalita(TFGlobal& global, QWidget* parent)
    : RowEditor(global, global.FDTLokalita, QStringLiteral("Sklad - lokalita"), parent),
      types_(global.FDConnectionCiselnik, QStringLiteral("select * from C_lokalita")),
      standLink_(this, [this] { showStand(); })
{
    types_.setIndexFieldNames(QStringLiteral("Lokalita"));
    // The section-number rows are laid out first, above the locality's own fields.
    QGridLayout* enterprise = enterpriseNumberForm(this, global);

    typ_ = new DBLookupCombo(this);
    typ_->setObjectName(QStringLiteral("DBLCBLokalita"));
    typ_->setDialogs(&global.dialogs());
    typ_->setListSource(&types_, QStringLiteral("Lokalita"), QStringLiteral("Popis"));
    typ_->setField(&table(), QStringLiteral("Lokalita"));
    // Connected after the combo's own writing of the type.
    connect(typ_, &QComboBox::activated, this, &TFEditLokalita::typeChosen);

    // The stand's text box and the Odebrat button share one widget, which sits beside the "IdEtaz"
    // edit as its companion.
    auto* stand = new QWidget(this);
    etaz_ = new QLineEdit(stand);
    etaz_->setReadOnly(true);
    odebrat_ = new QPushButton(QStringLiteral("Odebrat"), stand);
    odebrat_->setToolTip(QStringLiteral("Odebrat záznam etáže"));
    connect(odebrat_, &QPushButton::clicked, this, &TFEditLokalita::BOdebratClick);
    auto* standLayout = new QHBoxLayout(stand);
    standLayout->setContentsMargins(0, 0, 0, 0);
    standLayout->addWidget(etaz_);
    standLayout->addWidget(odebrat_);

    FieldForm form(this, table(), &global.dialogs(), fields());
    // The four section numbers are shown, but no pointers to their edits are kept.
    for (const char* f : {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"})
        form.addEdit(QLatin1String(f));
    // The locality's number is its code; its type is the list alone.
    idLokalita_ = form.addEdit(kIdLokalita);
    auto* typLabel = new QLabel(QStringLiteral("Lokalita"), this);
    typLabel->setBuddy(typ_);
    form.layout()->addWidget(typLabel, form.layout()->rowCount(), 0);
    // The label's addWidget has already raised rowCount(), so rowCount() - 1 puts the combo on the
    // label's row.
    form.layout()->addWidget(typ_, form.layout()->rowCount() - 1, 1);
    // The type list is made first but read after the number.
    setTabChain({idLokalita_, typ_});
    FieldForm rest(this, table(), &global.dialogs(), fields());
    nazev_ = rest.addEdit(QStringLiteral("Nazev"));
    idEtaz_ = rest.addEdit(kIdEtaz, stand);
    popis_ = rest.addEdit(QStringLiteral("Popis"));
    rest.finish();
    // textEdited fires only on typing, not when the field is shown from the row.
    connect(idLokalita_, &QLineEdit::textEdited, this, &TFEditLokalita::numberEdited);
    // Both stand boxes are watched, so clicking either one opens the stand chooser.
    idEtaz_->installEventFilter(this);
    etaz_->installEventFilter(this);
    standLink_.setField(&table(), kIdEtaz);
    finishLayout({enterprise, form.layout(), rest.layout()});
}


void TFEditLokalita::openTypes()
{
    guard([this] {
        if (types_.isActive())
            types_.refresh();
        else
            types_.open();
    });
}

void TFEditLokalita::prepare(bool inserting)
{
    openTypes();
    if (!inserting)
        return;
    DataSet& t = table();
    QVariantList section;
    for (const char* f : {"ID_Podnik", "ID_Zavod", "ID_Stredisko", "ID_Usek"})
        section.append(t.value(QLatin1String(f)));
    t.setValue(kIdLokalita, proposedLocalityNumber(global().FDConnectionKmenak, section));
}

void TFEditLokalita::numberEdited()
{
    DataSet& t = table();
    // Only an existing row is checked; a row being inserted has no stored number to protect.
    if (t.state() != DataSet::State::Edit)
        return;
    bool ok = false;
    const qint64 typed = idLokalita_->text().trimmed().toLongLong(&ok);
    const QVariant stored = t.storedValue(kIdLokalita);
    // Text that is not a number, zero or below, an empty stored number or an unchanged number all
    // skip the check.
    if (!ok || typed <= 0 || stored.isNull() || typed == stored.toLongLong())
        return;
    // A locality others refer to keeps its number.
    guard([&] {
        // For example, with stored 12 and typed 15, IdLokalitaVazba(12) returning true writes 12
        // back over 15.
        if (global().services().places.IdLokalitaVazba(stored.toLongLong()))
            t.setValue(kIdLokalita, stored);
    });
}

void TFEditLokalita::typeChosen(int index)
{
    DataSet& t = table();
    if (index < 0 || index >= types_.recordCount() || !t.isEditing())
        return;
    const int popis = types_.fieldIndex(QStringLiteral("Popis"));
    guard([&] { t.setValue(QStringLiteral("Nazev"), types_.rowValue(index, popis)); });
}

void TFEditLokalita::showStand()
{
    const QVariant id = standLink_.value();
    // An empty stand shows as empty text, and any other value is shown as text from Lhp().fjprl.
    etaz_->setText(id.isNull() ? QString() : global().Lhp().fjprl(id.toLongLong()));
    // Odebrat can be pressed only while the stand field can be written.
    odebrat_->setEnabled(standLink_.canWrite());
}

void TFEditLokalita::EtazClick()
{
    TFPorostyXml* standChooser = findScreen<TFPorostyXml>();
    if (!standChooser || !standLink_.canWrite())
        return;
    // An empty stand is passed to the chooser as 0. When the chooser gives no stand, the field
    // stays as it was.
    const std::optional<qint64> chosen = standChooser->chooseStand(standLink_.value().toLongLong());
    if (chosen)
        standLink_.write(*chosen);
    showStand();
}

void TFEditLokalita::BOdebratClick()
{
    // Writing a null clears the stand.
    standLink_.write(QVariant());
    showStand();
}

bool TFEditLokalita::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == idEtaz_ || watched == etaz_) && event->type() == QEvent::MouseButtonRelease)
        EtazClick();
    // The event is always passed on to RowEditor, so the click still reaches the box.
    return RowEditor::eventFilter(watched, event);
}

} // namespace kmenak
