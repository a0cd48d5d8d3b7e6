/*
 * Edits a centre and decides its kind: a forest district, or an expedition warehouse whose number
 * is kept in ES. The two radio buttons mirror the row. prepare and showCentreKind set them from
 * ES, checking in Sklady that the warehouse exists. The user's clicks write ES: proposeWarehouse
 * computes it from the plant and centre numbers, and RBPolesiClick clears it. The ES edit turns
 * blue while the computed warehouse does not yet exist. save hands the chosen kind to the
 * hierarchy service.
 */
#include "master/tfeditstredisko.h"

#include "app/services.h"
#include "app/tfglobal.h"
#include "master/hierarchy.h"
#include "widgets/dbedit.h"
#include "widgets/fieldform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>

#include <limits>
#include <optional>

namespace kmenak {

namespace {

const QString kES = QStringLiteral("ES");

// The whole number an edit holds; 1 when it holds none.
qint64 numberIn(const DBEdit* edit)
{
    // Example: " 12 " gives 12, while an empty edit or "x" gives 1.
    bool ok = false;
    const qint64 n = edit->text().trimmed().toLongLong(&ok);
    return ok ? n : 1;
}

// The expedition-warehouse number, none when the numbers are too large for
// it to be computed at all.
std::optional<qint64> warehouseNumber(qint64 zavod, qint64 stredisko)
{
    // limit is qint64 max / 4 / 1000000, which is 2305843009213. Either number outside ±limit
    // gives no warehouse number at all.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 4 / 1000000;
    if (zavod > limit || zavod < -limit || stredisko > limit || stredisko < -limit)
        return std::nullopt;
    return expeditionWarehouseNumber(zavod, stredisko);
}

} // namespace

const QList<FieldSpec>& TFEditStredisko::fields()
{
    using Flag = DataSetModel::FlagStyle;
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Zavod"), QStringLiteral("Číslo závodu")},
        // There is only the one enterprise.
        {QStringLiteral("ID_Podnik"), QStringLiteral("Interní číslo podniku"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Stredisko"), QStringLiteral("Číslo střediska")},
        // Set by the kind only.
        {kES, QStringLiteral("Expediční sklad"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("Nazev"), QStringLiteral("Název")},
        {QStringLiteral("Popis"), QStringLiteral("Popis")},
    };
    return list;
}

TFEditStredisko::TFEditStredisko(TFGlobal& global, QWidget* parent)
    : RowEditor(global, global.FDTStredisko, QStringLiteral("Středisko"), parent)
{
    QGridLayout* enterprise = enterpriseNumberForm(this, global);
    // The edit is taken from row 0, column 1 of the enterprise form. qobject_cast yields null if
    // that widget is not a DBEdit.
    cislo_ = qobject_cast<DBEdit*>(enterprise->itemAtPosition(0, 1)->widget());

    auto* kind = new QWidget(this);
    polesi_ = new QRadioButton(QStringLiteral("Polesí"), kind);
    polesi_->setObjectName(QStringLiteral("RBPolesi"));
    expedicniSklad_ = new QRadioButton(QStringLiteral("Expediční sklad"), kind);
    expedicniSklad_->setObjectName(QStringLiteral("RBExpedicniSklad"));
    // Until a row says otherwise, the kind is forest district.
    polesi_->setChecked(true);
    auto* kindLayout = new QHBoxLayout(kind);
    kindLayout->setContentsMargins(0, 0, 0, 0);
    kindLayout->addWidget(polesi_);
    kindLayout->addWidget(expedicniSklad_);
    kindLayout->addStretch();
    // Only the user's choice changes the warehouse; setting the kind to show
    // a centre does not.
    connect(polesi_, &QRadioButton::clicked, this, &TFEditStredisko::RBPolesiClick);
    connect(expedicniSklad_, &QRadioButton::clicked, this, &TFEditStredisko::RBExpedicniSkladClick);

    FieldForm form(this, table(), &global.dialogs(), fields());
    idZavod_ = form.addEdit(QStringLiteral("ID_Zavod"));
    idPodnik_ = form.addEdit(QStringLiteral("ID_Podnik"));
    idStredisko_ = form.addEdit(QStringLiteral("ID_Stredisko"));
    form.addWide(kind);
    es_ = form.addEdit(kES);
    nazev_ = form.addEdit(QStringLiteral("Nazev"));
    popis_ = form.addEdit(QStringLiteral("Popis"));
    form.finish();
    finishLayout({enterprise, form.layout()});
}

bool TFEditStredisko::warehouseExists(const QVariant& number) const
{
    // scalar is null when the select finds no row, so a non-null result means the warehouse
    // exists.
    return !global()
                .FDConnectionKmenak.scalar(QStringLiteral("select 1 from Sklady where ID_Sklad=?"), {number})
                .isNull();
}

void TFEditStredisko::showWarehouseMissing(bool missing)
{
    QPalette look = es_->palette();
    // Leaving blue uses the editor's own text colour, which returns the edit to its usual look.
    look.setColor(QPalette::Text, missing ? QColor(Qt::blue) : palette().color(QPalette::Text));
    es_->setPalette(look);
}

bool TFEditStredisko::warehouseMissingShown() const
{
    // The state lives only in the palette; no separate flag is kept.
    return es_->palette().color(QPalette::Text) == QColor(Qt::blue);
}

void TFEditStredisko::showCentreKind()
{
    showWarehouseMissing(false);
    const DataSet& centre = table();
    bool expedition = false;
    if (centre.isActive() && centre.currentRow() >= 0) {
        const QVariant es = centre.value(kES);
        // All three must hold. An ES of null, 0 or a negative number, or one missing from Sklady,
        // shows forest district.
        expedition = !es.isNull() && es.toLongLong() > 0 && warehouseExists(es);
    }
    (expedition ? expedicniSklad_ : polesi_)->setChecked(true);
}

void TFEditStredisko::prepare(bool inserting)
{
    showWarehouseMissing(false);
    // A new centre gets the proposed next number in its enterprise and plant.
    if (inserting) {
        DataSet& centre = table();
        centre.setValue(QStringLiteral("ID_Stredisko"),
                        proposedNumber(global().FDConnectionKmenak, HierarchyLevel::Stredisko,
                                       {centre.value(QStringLiteral("ID_Podnik")),
                                        centre.value(QStringLiteral("ID_Zavod"))}));
        // The kind stays as the editor was last left.
        if (expedicniSklad_->isChecked())
            proposeWarehouse();
        return;
    }
    // An existing row starts as forest district and switches only for a positive ES that exists.
    // Unlike showCentreKind, a missing warehouse is reported to the user.
    polesi_->setChecked(true);
    const QVariant es = table().value(kES);
    if (es.isNull() || es.toLongLong() <= 0)
        return;
    if (warehouseExists(es))
        expedicniSklad_->setChecked(true);
    else
        dialogs().message(QStringLiteral("Expediční sklad není v seznamu"));
}

void TFEditStredisko::proposeWarehouse()
{
    DataSet& centre = table();
    if (!centre.isActive() || centre.currentRow() < 0)
        return;
    // Empty or non-numeric plant and centre edits count as 1 here.
    const std::optional<qint64> number = warehouseNumber(numberIn(idZavod_), numberIn(idStredisko_));
    // Numbers beyond any warehouse leave the field empty; OK then refuses.
    const QVariant value = number ? QVariant(*number) : QVariant();
    // Blue only when a number was computed and no warehouse has it; no number leaves the normal
    // colour.
    showWarehouseMissing(number && !warehouseExists(value));
    // edit() is tried only when the row is not yet being edited; if it fails, ES is not written,
    // even though the colour has already been set.
    if (centre.isEditing() || centre.edit())
        centre.setValue(kES, value);
}

void TFEditStredisko::RBExpedicniSkladClick()
{
    guard([this] { proposeWarehouse(); });
}

void TFEditStredisko::RBPolesiClick()
{
    DataSet& centre = table();
    if (!centre.isActive() || centre.currentRow() < 0)
        return;
    showWarehouseMissing(false);
    // Clearing ES (null) is what marks the centre as a forest district.
    guard([&] {
        if (centre.isEditing() || centre.edit())
            centre.setValue(kES, QVariant());
    });
}

bool TFEditStredisko::save()
{
    HierarchyService::CentreSave saved = HierarchyService::CentreSave::Failed;
    // The kind goes to the service as the state of the expedition button. A failure inside guard
    // ends the save with false.
    if (!guard([&] { saved = global().services().hierarchy.UlozStredisko(expedicniSklad_->isChecked()); }))
        return false;
    switch (saved) {
    case HierarchyService::CentreSave::Saved:
        return true;
    case HierarchyService::CentreSave::Refused:
        // The changes are cancelled and the user told; nothing is left to edit.
        reject();
        return false;
    case HierarchyService::CentreSave::Failed:
        break;
    }
    return false;
}

} // namespace kmenak
