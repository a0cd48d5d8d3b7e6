#include "app/application.h"

#include "app/tfglobal.h"
#include "app/tform1.h"

namespace kmenak {

Screens::Screens(const AppPaths& paths, Dialogs& dialogs) : paths_(paths)
{
    form1_ = std::make_unique<TForm1>(paths_);
    global_ = std::make_unique<TFGlobal>(paths_, dialogs);
    form1_->setDataModule(global_.get(), &dialogs);
}

Screens::~Screens() = default;

QList<QWidget*> Screens::forms() const { return {form1_.get()}; }

StartResult Screens::start()
{
    form1_->show();
    return startWork(*global_);
}

} // namespace kmenak
