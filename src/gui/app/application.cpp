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
#include "widgets/dbgrid.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kmenak {

bool loadQtTranslations(QApplication& app)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QApplication::installTranslator(translator);
}

template <class T>
T& Screens::add(const QString& button)
{
    auto created = std::make_unique<T>(*global_);
    T& screen = *created;
    screens_.push_back(std::move(created));
    if (!button.isEmpty())
        form1_->registerScreen(button, &screen);
    return screen;
}

Screens::Screens(const AppPaths& paths, Dialogs& dialogs) : paths_(paths)
{
    form1_ = std::make_unique<TForm1>(paths_);
    global_ = std::make_unique<TFGlobal>(paths_, dialogs);
    form1_->setDataModule(global_.get(), &dialogs);

    // Every screen, in the order of creation.
    TFPorostyXml& porosty = add<TFPorostyXml>(QStringLiteral("Data LHP/LHO"));
    TFPodnik& podnik = add<TFPodnik>(QStringLiteral("Podnik"));
    podnik.setMainWindow(&form1());
    podnik.setEditPodnik(&add<TFEditPodnik>());
    podnik.setEditZavod(&add<TFEditZavod>());
    podnik.setEditStredisko(&add<TFEditStredisko>());
    podnik.setEditUsek(&add<TFEditUsek>());
    TFCisSortiment& cisSortiment = add<TFCisSortiment>();
    TFCenikSort& cenikSort = add<TFCenikSort>(QStringLiteral("Ceník sortimentů"));
    cenikSort.setSazbaDph(&add<TFSazbaDph>());
    TFStav& stav = add<TFStav>(QStringLiteral("Stav"));
    stav.setMainWindow(&form1());
    stav.setDialogZmenaRoku(&add<TFDialogZmenaRoku>());
    TFEditOdberatel& editOdberatel = add<TFEditOdberatel>();
    TFEditLokalita& editLokalita = add<TFEditLokalita>();
    editLokalita.setStandChooser(&porosty);
    TFEditExtLokalita& editExtLokalita = add<TFEditExtLokalita>();
    TFVyberlokalita& vyberLokalita = add<TFVyberlokalita>();
    vyberLokalita.setEditLokalita(&editLokalita);
    TFVyberOdberatel& vyberOdberatel = add<TFVyberOdberatel>();
    vyberOdberatel.setEditOdberatel(&editOdberatel);
    TFVyberExtLokalita& vyberExtLokalita = add<TFVyberExtLokalita>();
    vyberExtLokalita.setEditExtLokalita(&editExtLokalita);
    TFSklady& sklady = add<TFSklady>(QStringLiteral("Doklady, sklady"));
    sklady.setMainWindow(&form1());
    sklady.setPodnik(&podnik);
    sklady.setEditLokalita(&editLokalita);
    sklady.setEditOdberatel(&editOdberatel);
    sklady.setEditExtLokalita(&editExtLokalita);
    podnik.setDocumentRegister(&sklady);
    TFVyrobniList& vyrobniList = add<TFVyrobniList>(QStringLiteral("Výrobní lístek"));
    vyrobniList.setMainWindow(&form1());
    vyrobniList.setSklady(&sklady);
    vyrobniList.setPodnik(&podnik);
    vyrobniList.setCisSortiment(&cisSortiment);
    sklady.setVyrobniList(&vyrobniList);
    TFPoVyPo& poVyPo = add<TFPoVyPo>();
    TFEditVykon& editVykon = add<TFEditVykon>();
    editVykon.setDocument(&vyrobniList.document());
    editVykon.setPoVyPo(&poVyPo);
    editVykon.setVyberLokalita(&vyberLokalita);
    editVykon.setCisSortiment(&cisSortiment);
    editVykon.setPorostyXml(&porosty);
    vyrobniList.setEditVykon(&editVykon);
    TFDodaciList& dodaciList = add<TFDodaciList>(QStringLiteral("Dodací a výkupní lístek"));
    dodaciList.setMainWindow(&form1());
    dodaciList.setSklady(&sklady);
    dodaciList.setPodnik(&podnik);
    dodaciList.setVyberOdberatel(&vyberOdberatel);
    dodaciList.setVyberlokalita(&vyberLokalita);
    dodaciList.setVyberExtLokalita(&vyberExtLokalita);
    TFEditDodavka& editDodavka = add<TFEditDodavka>();
    editDodavka.setNote(&dodaciList.note());
    editDodavka.setCisSortiment(&cisSortiment);
    dodaciList.setEditDodavka(&editDodavka);
    TFEditElPrejimka& editElPrejimka = add<TFEditElPrejimka>();
    editElPrejimka.setNote(&dodaciList.note());
    dodaciList.setEditElPrejimka(&editElPrejimka);
    dodaciList.setFakturaOdvoz(&add<TFFakturaOdvoz>());
    TFMapa& mapa = add<TFMapa>();
    dodaciList.setMapa(&mapa);
    add<TFFaktury>(QStringLiteral("Faktury")).setMapa(&mapa);
    add<TFvkl>(QStringLiteral("Vystupy pro VKL")).setMainWindow(&form1());
    sklady.setDodaciList(&dodaciList);
    // A restored or emptied database: the documents shown are read anew.
    form1().afterDataReplaced([&vyrobniList, &dodaciList] {
        if (vyrobniList.isVisible())
            vyrobniList.loadDocument();
        if (dodaciList.isVisible())
            dodaciList.loadDocument();
    });
    form1().registerGridLayout(QStringLiteral("DBGVyroba"),
                               [&sklady] { return sklady.DBGVyroba()->visibleColumnsInDisplayOrder(); });
    form1().registerGridLayout(QStringLiteral("DBGDodaci"),
                               [&sklady] { return sklady.DBGDodaci()->visibleColumnsInDisplayOrder(); });
    form1().registerGridLayout(QStringLiteral("DBGrid1"),
                               [&vyrobniList] { return vyrobniList.DBGrid1()->visibleColumnsInDisplayOrder(); });
    form1().registerGridLayout(QStringLiteral("DBGrid2"),
                               [&vyrobniList] { return vyrobniList.DBGrid2()->visibleColumnsInDisplayOrder(); });
    form1().registerGridLayout(QStringLiteral("DBGridHlav1"),
                               [&dodaciList] { return dodaciList.DBGridHlav1()->visibleColumnsInDisplayOrder(); });
    form1().registerGridLayout(QStringLiteral("DBGridHlav2"),
                               [&dodaciList] { return dodaciList.DBGridHlav2()->visibleColumnsInDisplayOrder(); });
    form1().registerGridLayout(QStringLiteral("DBGridHlav3"),
                               [&dodaciList] { return dodaciList.DBGridHlav3()->visibleColumnsInDisplayOrder(); });
    form1().registerGridLayout(QStringLiteral("DBGridDod"),
                               [&dodaciList] { return dodaciList.DBGridDod()->visibleColumnsInDisplayOrder(); });
}

Screens::~Screens() = default;

QList<QWidget*> Screens::forms() const
{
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

} // namespace kmenak
