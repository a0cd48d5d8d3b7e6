#pragma once

#include "app/application.h"
#include "app/tfglobal.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace kmenak::test {

// The steps of whenModal still waiting for their window. A test's screens
// cancel them when they go, so that steps never run on a later test's
// window over this test's locals, which are gone.
inline std::vector<QPointer<QTimer>>& pendingModalSteps()
{
    static std::vector<QPointer<QTimer>> timers;
    return timers;
}

// The application as it starts, with scripted dialogs.
struct StartedScreens {
    Folders folders;
    ScriptedDialogs dialogs;
    std::unique_ptr<Screens> screens;

    StartedScreens()
    {
        screens = std::make_unique<Screens>(folders.paths(), dialogs);
        if (screens->start() != StartResult::Working)
            qFatal("the application did not start: %s", qPrintable(dialogs.messages.join(QLatin1Char('\n'))));
    }
    ~StartedScreens()
    {
        for (const QPointer<QTimer>& timer : pendingModalSteps())
            delete timer.data();
        pendingModalSteps().clear();
    }
    StartedScreens(const StartedScreens&) = delete;
    StartedScreens& operator=(const StartedScreens&) = delete;
    TFGlobal& global() const { return screens->global(); }
    Database& db() const { return global().FDConnectionKmenak; }
};

// Runs steps on the modal window once it is up, then closes it if the steps
// did not, so that a failing test never waits for a click.
inline void whenModal(std::function<void(QWidget*)> steps)
{
    auto* timer = new QTimer(qApp);
    pendingModalSteps().emplace_back(timer);
    timer->setInterval(10);
    auto attempts = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, steps, attempts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && ++*attempts < 500)
            return;
        timer->stop();
        timer->deleteLater();
        if (!modal)
            return;
        steps(modal);
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
            dialog->reject();
            // A dialog that stays for unsaved work ("Storno") is closed
            // past its question.
            if (dialog->isVisible())
                dialog->QDialog::done(QDialog::Rejected);
        }
    });
    timer->start();
}

} // namespace kmenak::test
