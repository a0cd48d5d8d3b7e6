#pragma once

#include "app/paths.h"
#include "app/startup.h"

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
// data module second, then every screen, registered in the constructor.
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
        for (const auto& s : screens_)
            if (auto* found = qobject_cast<T*>(s.get()))
                return *found;
        qFatal("Screens: no screen of class %s", T::staticMetaObject.className());
    }
    // Every form that is a window, in creation order.
    QList<QWidget*> forms() const;

    // Shows the main window and starts the work with the data.
    StartResult start();

private:
    // Creates the next screen; a caption puts it behind the main window's
    // button of that caption.
    template <class T>
    T& add(const QString& button = {});

    AppPaths paths_;
    std::unique_ptr<TForm1> form1_;
    std::unique_ptr<TFGlobal> global_;
    std::vector<std::unique_ptr<QWidget>> screens_;
};

} // namespace kmenak
