#pragma once

#include "base/dialogs.h"

class QWidget;

namespace kmenak {

// Message and question boxes; questions offer "Ne" (the default) and "Ano".
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const QString& text) override;
    bool question(const QString& text) override;
    QString saveFileName(const FileDialog& dialog) override;
    QString openFileName(const FileDialog& dialog) override;

private:
    QWidget* parent_;
};

} // namespace kmenak
