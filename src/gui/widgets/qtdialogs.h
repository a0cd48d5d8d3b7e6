#pragma once

#include "base/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace kmenak {

// Message and question boxes over the window that asked (the active modal
// dialog, else the window of the user's last click or key, else the active
// window, else the fixed parent), titled with the
// program's name: notices with the information icon, warnings the warning
// icon, errors the error icon, questions the question icon. Questions offer
// "Ne" (the default) and "Ano", the question whether to save "Ano", "Ne" and
// "Storno" (the default). What an operation did goes to the status line of
// the window that asked, or of the window the user last worked in when that
// one has none (a modal editor).
// A long operation's progress shows once it has taken kShowProgressAfterMs,
// in an application-modal dialog with "Zrušit" where it may stop.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr);
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text) override;
    void warning(const QString& text) override;
    void error(const QString& text) override;
    void status(const QString& text) override;
    bool question(const QString& text) override;
    SaveChoice saveChanges(const QString& text) override;
    QString saveFileName(const FileDialog& dialog) override;
    QString openFileName(const FileDialog& dialog) override;
    Progress progress(const QString& title, bool cancellable) override;

    static constexpr int kShowProgressAfterMs = 300;

    // The window a box, a file dialog or a progress dialog is shown over.
    QWidget* owner() const;

private:
    // Guarded: a failed start reports over a main window already gone.
    QPointer<QWidget> parent_;
};

} // namespace kmenak
