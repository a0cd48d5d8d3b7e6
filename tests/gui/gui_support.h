#pragma once

#include "app/application.h"
#include "app/tfglobal.h"
#include "test_support.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>

namespace kmenak::test {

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
    TFGlobal& global() const { return screens->global(); }
    Database& db() const { return global().FDConnectionKmenak; }
};

// Runs steps on the modal window once it is up, then closes it if the steps
// did not, so that a failing test never waits for a click.
inline void whenModal(std::function<void(QWidget*)> steps)
{
    auto* timer = new QTimer(qApp);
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
