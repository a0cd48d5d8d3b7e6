#pragma once

#include "app/paths.h"
#include "app/startup.h"

#include <QList>

#include <memory>

class QWidget;

namespace kmenak {

class Dialogs;
class TFCenikSort;
class TFCisSortiment;
class TFGlobal;
class TFPorostyXml;
class TForm1;
class TFSazbaDph;

// The application's forms, created once in their fixed order and living
// until the end: the main window first (it places the database files), the
// data module second, then every screen.
class Screens {
public:
    Screens(const AppPaths& paths, Dialogs& dialogs);
    ~Screens();

    TForm1& form1() const { return *form1_; }
    TFGlobal& global() const { return *global_; }
    TFPorostyXml& porostyXml() const { return *porostyXml_; }
    TFCisSortiment& cisSortiment() const { return *cisSortiment_; }
    TFCenikSort& cenikSort() const { return *cenikSort_; }
    TFSazbaDph& sazbaDph() const { return *sazbaDph_; }
    // Every form that is a window, in creation order.
    QList<QWidget*> forms() const;

    // Shows the main window and starts the work with the data.
    StartResult start();

private:
    AppPaths paths_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TFGlobal> global_;
    std::unique_ptr<TFPorostyXml> porostyXml_;
    std::unique_ptr<TFCisSortiment> cisSortiment_;
    std::unique_ptr<TFCenikSort> cenikSort_;
    std::unique_ptr<TFSazbaDph> sazbaDph_;
};

} // namespace kmenak
