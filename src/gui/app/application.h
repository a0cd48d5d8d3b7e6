#pragma once

#include "app/paths.h"
#include "app/startup.h"
#include "widgets/screen.h"

#include <QList>
#include <QWidget>

#include <memory>
#include <vector>

class QApplication;

namespace kmenak {

// Installs Qt's own Czech texts (standard buttons, file dialogs) when Qt's
// translations are installed; false when they are not, and Qt stays in
// English.
bool loadQtTranslations(QApplication& app);

class Dialogs;
class TFGlobal;
class TForm1;

// The application's forms, created once in their fixed order and living
// until the end: the main window first (it places the database files), the
// data module second, then every screen, added to the registry in the
// constructor's one list.
class Screens {
public:
    Screens(const AppPaths& paths, Dialogs& dialogs);
    ~Screens();

    TForm1& form1() const { return *form1_; }
    TFGlobal& global() const { return *global_; }
    // The screen of that class.
    template <class T>
    T& screen() const
    {
        if (T* found = registry_->find<T>())
            return *found;
        qFatal("Screens: no screen of class %s", T::staticMetaObject.className());
    }
    // Every form that is a window, in creation order.
    QList<QWidget*> forms() const;

    // Shows the main window and starts the work with the data.
    StartResult start();

    // Every screen filled as showing it would, without showing any, in the
    // registry's order: used to take the screens' pictures and by the tests
    // that look at every screen.
    void prepareForPictures() const;
    // Drops the editing that the prepared screens hold.
    void endPictures() const;

private:
    template <class T>
    void add();

    AppPaths paths_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TFGlobal> global_;
    std::unique_ptr<ScreenRegistry> registry_;
    std::vector<std::unique_ptr<QWidget>> screens_;
};

} // namespace kmenak
