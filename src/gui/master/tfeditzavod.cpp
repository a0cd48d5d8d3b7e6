/*
 * Edits a plant row: its number, its name and its enterprise number. On insert, prepare proposes
 * the plant number from the enterprise number through proposedNumber.
 */
#include "master/tfeditzavod.h"

#include "app/tfglobal.h"
#include "master/hierarchy.h"
#include "widgets/dbedit.h"
#include "widgets/fieldform.h"

#include <QGridLayout>

namespace kmenak {

const QList<FieldSpec>& TFEditZavod::fields()
{
    using Flag = DataSetModel::FlagStyle;
    static const QList<FieldSpec> list = {
        {QStringLiteral("ID_Zavod"), QStringLiteral("Číslo závodu")},
        {QStringLiteral("Nazev"), QStringLiteral("Název")},
        {QStringLiteral("ID_Podnik"), QStringLiteral("Interní číslo podniku"), {}, false, 0, Flag::Check, true},
    };
    return list;
}

TFEditZavod::TFEditZavod(TFGlobal& global, QWidget* parent)
    : RowEditor(global, global.FDTZavod, QStringLiteral("Závod"), parent)
{
    QGridLayout* enterprise = enterpriseNumberForm(this, global);
    // The enterprise form's edit at row 0, column 1; it is null if that widget is not a DBEdit.
    cislo_ = qobject_cast<DBEdit*>(enterprise->itemAtPosition(0, 1)->widget());
    FieldForm form(this, table(), &global.dialogs(), fields());
    idZavod_ = form.addEdit(QStringLiteral("ID_Zavod"));
    nazev_ = form.addEdit(QStringLiteral("Nazev"));
    idPodnik_ = form.addEdit(QStringLiteral("ID_Podnik"));
    form.finish();
    finishLayout({enterprise, form.layout()});
}

void TFEditZavod::prepare(bool inserting)
{
    // Only a new row gets a proposed number; an existing plant keeps ID_Zavod as stored.
    if (!inserting)
        return;
    DataSet& zavod = table();
    zavod.setValue(QStringLiteral("ID_Zavod"),
                   proposedNumber(global().FDConnectionKmenak, HierarchyLevel::Zavod,
                                  {zavod.value(QStringLiteral("ID_Podnik"))}));
}

} // namespace kmenak
