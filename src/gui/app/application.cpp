/*
 * Builds the application's forms once and drives them as a group. The constructor makes the main
 * window, then the data module, then the registry; each screen comes through add, which gives it
 * the data module, registers it and keeps ownership in screens_. Only after the whole list is
 * added are the screens bound and given buttons on the main window. start shows the main window
 * before starting the work with the data. The picture preparation and its ending walk the registry
 * in its order.
 */
#include "app/application.h"

#include "app/tfglobal.h"
#include "app/tform1.h"
#include "documents/tfdodacilist.h"
#include "documents/tfeditdodavka.h"
#include "documents/tfeditelprejimka.h"
#include "documents/tfeditvykon.h"
#include "documents/tfpovypo.h"
#include "documents/tfsklady.h"
#include "documents/tfvyrobnilist.h"
#include "invoicing/tffakturaodvoz.h"
#include "invoicing/tffaktury.h"
#include "master/tfceniksort.h"
#include "master/tfcissortiment.h"
#include "master/tfeditextlokalita.h"
#include "master/tfeditlokalita.h"
#include "master/tfeditodberatel.h"
#include "master/tfeditpodnik.h"
#include "master/tfeditstredisko.h"
#include "master/tfeditusek.h"
#include "master/tfeditzavod.h"
#include "master/tfpodnik.h"
#include "master/tfsazbadph.h"
#include "master/tfvyberextlokalita.h"
#include "master/tfvyberlokalita.h"
#include "master/tfvyberodberatel.h"
#include "reports/tfmapa.h"
#include "reports/tfporostyxml.h"
#include "reports/tfvkl.h"
#include "stock/tfdialogzmenaroku.h"
#include "stock/tfstav.h"
#include "widgets/screen.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kmenak {

bool loadQtTranslations(QApplication& app)
{
    // The translator is parented to the application, so an installed one lives as long as the
    // application; a failed load deletes it at once instead of keeping an unused object until
    // exit.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

template <class T>
void Screens::add()
{
    // Each screen is built with the data module, so global_ must exist before the first add; the
    // registry takes a reference while screens_ holds the ownership.
    auto created = std::make_unique<T>(*global_);
    registry_->add(*created);
    screens_.push_back(std::move(created));
}

Screens::Screens(const AppPaths& paths, Dialogs& dialogs) : paths_(paths)
{
    // The main window comes first because its constructor prepares the database files; it learns
    // the data module and dialogs only once the data module exists.
    form1_ = std::make_unique<TForm1>(paths_);
    global_ = std::make_unique<TFGlobal>(paths_, dialogs);
    form1_->setDataModule(global_.get(), &dialogs);
    registry_ = std::make_unique<ScreenRegistry>(form1_.get());

    // Every screen, in the order of creation: the main window's buttons
    // follow it, and so do the preparation for pictures and the closing
    // (in reverse).
    add<TFPodnik>();
    add<TFEditPodnik>();
    add<TFEditZavod>();
    add<TFEditStredisko>();
    add<TFEditUsek>();
    add<TFCisSortiment>();
    add<TFSazbaDph>();
    add<TFEditOdberatel>();
    add<TFEditLokalita>();
    add<TFEditExtLokalita>();
    add<TFVyberlokalita>();
    add<TFVyberOdberatel>();
    add<TFVyberExtLokalita>();
    add<TFSklady>();
    add<TFStav>();
    add<TFDialogZmenaRoku>();
    add<TFvkl>();
    add<TFVyrobniList>();
    add<TFPoVyPo>();
    add<TFEditVykon>();
    add<TFDodaciList>();
    add<TFEditDodavka>();
    add<TFEditElPrejimka>();
    add<TFMapa>();
    add<TFFakturaOdvoz>();
    add<TFCenikSort>();
    add<TFFaktury>();
    add<TFPorostyXml>();

    // Binding waits until every screen is in the registry, so no screen binds while the list is
    // still partial; the main window then gets the buttons of the registered screens.
    for (ScreenBase* screen : registry_->screens())
        screen->bindToScreens();
    form1_->addScreens(*registry_);
}

Screens::~Screens() = default;

QList<QWidget*> Screens::forms() const
{
    // The main window first, then the screens in creation order; the data module is not in the
    // list.
    QList<QWidget*> forms{form1_.get()};
    for (const auto& s : screens_)
        forms.append(s.get());
    return forms;
}

StartResult Screens::start()
{
    form1_->show();
    return startWork(*global_);
}

void Screens::prepareForPictures() const
{
    for (ScreenBase* screen : registry_->screens())
        screen->prepareForPicture();
}

void Screens::endPictures() const
{
    for (ScreenBase* screen : registry_->screens())
        screen->endPicture();
}

} // namespace kmenak
