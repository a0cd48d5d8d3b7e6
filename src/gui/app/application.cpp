#include "app/application.h"

#include "app/tfglobal.h"
#include "app/tform1.h"
#include "master/tfceniksort.h"
#include "master/tfcissortiment.h"
#include "master/tfsazbadph.h"
#include "reports/tfporostyxml.h"

namespace kmenak {

Screens::Screens(const AppPaths& paths, Dialogs& dialogs) : paths_(paths)
{
    form1_ = std::make_unique<TForm1>(paths_);
    global_ = std::make_unique<TFGlobal>(paths_, dialogs);
    form1_->setDataModule(global_.get(), &dialogs);
    porostyXml_ = std::make_unique<TFPorostyXml>(*global_);
    form1_->registerScreen(QStringLiteral("Data LHP/LHO"), porostyXml_.get());
    cisSortiment_ = std::make_unique<TFCisSortiment>(*global_);
    cenikSort_ = std::make_unique<TFCenikSort>(*global_);
    sazbaDph_ = std::make_unique<TFSazbaDph>(*global_);
    cenikSort_->setSazbaDph(sazbaDph_.get());
    form1_->registerScreen(QStringLiteral("Ceník sortimentů"), cenikSort_.get());
}

Screens::~Screens() = default;

QList<QWidget*> Screens::forms() const
{
    return {form1_.get(), porostyXml_.get(), cisSortiment_.get(), cenikSort_.get(), sazbaDph_.get()};
}

StartResult Screens::start()
{
    form1_->show();
    return startWork(*global_);
}

} // namespace kmenak
