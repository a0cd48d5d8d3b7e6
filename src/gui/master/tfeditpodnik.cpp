/*
 * Builds the editor of the single enterprise row. The static field list gives labels, and only
 * ID_podnik gets the extra flag arguments, the same ones the other editors give to numbers the
 * user does not type. The constructor lays out one data-bound edit per field through FieldForm and
 * keeps four of them for the accessors. save fills a blank country before handing over to
 * RowEditor::save.
 */
#include "master/tfeditpodnik.h"

#include "app/tfglobal.h"
#include "widgets/dbedit.h"
#include "widgets/fieldform.h"

namespace kmenak {

const QList<FieldSpec>& TFEditPodnik::fields()
{
    using Flag = DataSetModel::FlagStyle;
    // Built once, on the first call; every caller gets a reference to the same list.
    static const QList<FieldSpec> list = {
        {QStringLiteral("Nazev"), QStringLiteral("Název podniku")},
        {QStringLiteral("Cislo"), QStringLiteral("Čislo podniku")},
        {QStringLiteral("UliceCP"), QStringLiteral("Ulice a č. popisné")},
        {QStringLiteral("Obec"), QStringLiteral("Obec")},
        {QStringLiteral("PSC"), QStringLiteral("PSČ")},
        {QStringLiteral("Stat"), QStringLiteral("Stát")},
        {QStringLiteral("ICO"), QStringLiteral("IČO")},
        {QStringLiteral("DIC"), QStringLiteral("DIČ")},
        {QStringLiteral("Ucet"), QStringLiteral("Číslo účtu")},
        {QStringLiteral("IBAN"), QStringLiteral("IBAN")},
        {QStringLiteral("Telefon"), QStringLiteral("Telefon")},
        {QStringLiteral("mail"), QStringLiteral("E-mail")},
        {QStringLiteral("web"), QStringLiteral("Web")},
        // The single enterprise keeps its number 1: everything hangs on it.
        {QStringLiteral("ID_podnik"), QStringLiteral("Interní číslo podniku"), {}, false, 0, Flag::Check, true},
    };
    return list;
}

TFEditPodnik::TFEditPodnik(TFGlobal& global, QWidget* parent)
    : RowEditor(global, global.FDTPodnik, QStringLiteral("Podnik"), parent)
{
    // Edits are added in the same order as fields(); only the ones with accessors are kept, the
    // rest belong to the form alone.
    FieldForm form(this, table(), &global.dialogs(), fields());
    nazev_ = form.addEdit(QStringLiteral("Nazev"));
    cislo_ = form.addEdit(QStringLiteral("Cislo"));
    for (const char* field : {"UliceCP", "Obec", "PSC"})
        form.addEdit(QString::fromLatin1(field));
    stat_ = form.addEdit(QStringLiteral("Stat"));
    for (const char* field : {"ICO", "DIC", "Ucet", "IBAN", "Telefon", "mail", "web"})
        form.addEdit(QString::fromLatin1(field));
    idPodnik_ = form.addEdit(QStringLiteral("ID_podnik"));
    form.finish();
    finishLayout({form.layout()});
}

bool TFEditPodnik::save()
{
    TableDataSet& podnik = table();
    // guard tells whether the step ran without failure; if not, RowEditor::save is never reached.
    // The default is written only into a row already being edited, so a browsed row is not put
    // into editing. Example: Stat "  " trims to empty and becomes "Česká republika".
    const bool ready = guard([&] {
        if (podnik.isEditing() && podnik.value(QStringLiteral("Stat")).toString().trimmed().isEmpty())
            podnik.setValue(QStringLiteral("Stat"), QStringLiteral("Česká republika"));
    });
    return ready && RowEditor::save();
}

} // namespace kmenak
