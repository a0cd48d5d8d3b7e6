#pragma once

#include "base/dialogs.h"

class QWidget;

namespace kmenak {

// Message and question boxes; questions offer "Ne" (the default) and "Ano",
// the question whether to save "Ano", "Ne" and "Storno" (the default).
// A long operation's progress shows once it has taken kShowProgressAfterMs,
// in an application-modal dialog with "Zrušit" where it may stop.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text) override;
    void warning(const QString& text) override;
    bool question(const QString& text) override;
    SaveChoice saveChanges(const QString& text) override;
    QString saveFileName(const FileDialog& dialog) override;
    QString openFileName(const FileDialog& dialog) override;
    Progress progress(const QString& title, bool cancellable) override;

    static constexpr int kShowProgressAfterMs = 300;

private:
    QWidget* parent_;
};

} // namespace kmenak
