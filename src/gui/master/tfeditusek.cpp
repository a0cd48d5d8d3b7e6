/*
 * Edits a section of a centre. The plant, centre and enterprise numbers come from the row and get
 * the flag arguments the other editors use for numbers not typed. On insert, prepare proposes
 * ID_Usek from those three numbers. The enterprise number form above supplies cislo_.
 */
#include "master/tfeditusek.h"

#include "app/tfglobal.h"
#include "master/hierarchy.h"
#include "widgets/dbedit.h"
#include "widgets/fieldform.h"

#include <QGridLayout>

namespace kmenak {

const QList<FieldSpec>& TFEditUsek::fields()
{
    using Flag = DataSetModel::FlagStyle;
    static const QList<FieldSpec> list = {
        // The section belongs to the centre it was created in.
        {QStringLiteral("ID_Zavod"), QStringLiteral("Číslo závodu"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Stredisko"), QStringLiteral("Číslo střediska"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Podnik"), QStringLiteral("Interní číslo podniku"), {}, false, 0, Flag::Check, true},
        {QStringLiteral("ID_Usek"), QStringLiteral("Číslo úseku")},
        {QStringLiteral("Nazev"), QStringLiteral("Název")},
        {QStringLiteral("Popis"), QStringLiteral("Popis")},
    };
    return list;
}

TFEditUsek::TFEditUsek(TFGlobal& global, QWidget* parent)
    : RowEditor(global, global.FDTUsek, QStringLiteral("Úsek"), parent)
{
    QGridLayout* enterprise = enterpriseNumberForm(this, global);
    cislo_ = qobject_cast<DBEdit*>(enterprise->itemAtPosition(0, 1)->widget());
    FieldForm form(this, table(), &global.dialogs(), fields());
    // These three edits are shown but not kept, since no accessor returns them.
    for (const char* field : {"ID_Zavod", "ID_Stredisko", "ID_Podnik"})
        form.addEdit(QString::fromLatin1(field));
    idUsek_ = form.addEdit(QStringLiteral("ID_Usek"));
    nazev_ = form.addEdit(QStringLiteral("Nazev"));
    popis_ = form.addEdit(QStringLiteral("Popis"));
    form.finish();
    finishLayout({enterprise, form.layout()});
}

void TFEditUsek::prepare(bool inserting)
{
    // An existing section keeps its stored number.
    if (!inserting)
        return;
    DataSet& usek = table();
    // The key is ordered enterprise, plant, centre: one level longer than the plant and centre
    // editors pass for their own levels.
    const QVariantList centre = {usek.value(QStringLiteral("ID_Podnik")), usek.value(QStringLiteral("ID_Zavod")),
                                 usek.value(QStringLiteral("ID_Stredisko"))};
    usek.setValue(QStringLiteral("ID_Usek"),
                  proposedNumber(global().FDConnectionKmenak, HierarchyLevel::Usek, centre));
}

} // namespace kmenak
