#pragma once

#include "base/progress.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace kmenak {

// The answers to "Uložit změny?": "Ano" saves, "Ne" drops the changes,
// "Storno" stays where the user was.
enum class SaveChoice { Save, Drop, Stay };

// What a file dialog offers: its folder, a proposed file name, a filter in
// the form "SQLite|*.sl3|All|*.*" (name and pattern pairs) and the extension
// added to a name typed without one.
struct FileDialog {
    QString folder;
    QString fileName;
    QString filter;
    QString defaultSuffix;
};

// Every message, question and file dialog of the core goes through this
// interface; the desktop program shows boxes, the command line and tests
// answer by script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A plain notice.
    virtual void message(const QString& text) = 0;
    // An operation failed or was refused (bad input, a save the rules
    // refuse); a plain message unless shown otherwise.
    virtual void error(const QString& text) { message(text); }
    // Something went wrong beside an operation that itself succeeded; a
    // plain message unless shown otherwise.
    virtual void warning(const QString& text) { message(text); }
    // Buttons "Ne" (the default) and "Ano"; true only for "Ano".
    virtual bool question(const QString& text) = 0;
    // Buttons "Ano", "Ne" and "Storno" (the default, so that Enter or
    // closing the box loses nothing). Stays unless answered otherwise.
    virtual SaveChoice saveChanges(const QString& text)
    {
        Q_UNUSED(text);
        return SaveChoice::Stay;
    }
    // What an operation has just done and where it wrote, for the status
    // line of the window that asked; shown nowhere unless overridden (the
    // command line prints its own results).
    virtual void status(const QString& text) { Q_UNUSED(text); }
    // The chosen file, or empty when the dialog was cancelled. The save
    // dialog never asks about overwriting: the operations ask themselves
    // (saveFileAsking).
    virtual QString saveFileName(const FileDialog& dialog) = 0;
    virtual QString openFileName(const FileDialog& dialog) = 0;
    // The report of a long operation named by title; with cancellable the
    // user may ask it to stop. Reports nowhere unless overridden.
    virtual Progress progress(const QString& title, bool cancellable)
    {
        Q_UNUSED(title);
        Q_UNUSED(cancellable);
        return {};
    }
};

// Leaving work that may be unsaved: without changes the window may go at
// once; otherwise "Uložit změny?" decides: "Ano" runs save (the window goes
// only when it succeeded), "Ne" runs drop, "Storno" stays. Whether the
// window may go.
bool mayLeave(Dialogs& dialogs, bool changed, const std::function<bool()>& save, const std::function<void()>& drop);

// Whether file may be written: it does not exist, or the user answered
// "Ano" to "Soubor již existuje. Má se přepsat?". A file the writers refuse
// anyway (a program file, no regular file) is not asked about: the writer
// tells why.
bool mayReplaceFile(Dialogs& dialogs, const QString& file);
// The save dialog, then mayReplaceFile: the file to write, or empty when the
// dialog was cancelled or the user kept the existing file.
QString saveFileAsking(Dialogs& dialogs, const FileDialog& dialog);
// path as a message shows it: relative to the first of folders that holds
// it, otherwise whole; in the system's separators.
QString shownPath(const QString& path, const QStringList& folders);

// Never waits for input: messages and questions go to a stream, every
// question takes the default answer "Ne", or "Ano" when told so ("Uložit
// změny?" then "Storno", or "Ano"), and a file
// dialog gives the file named beforehand (cancelled when there is none).
// Progress goes to the stream only when asked for, as whole percents.
class ConsoleDialogs : public Dialogs {
public:
    explicit ConsoleDialogs(bool answerYes = false, std::FILE* out = stderr)
        : answerYes_(answerYes), out_(out)
    {
    }
    void setAnswerYes(bool yes) { answerYes_ = yes; }
    void setFileName(const QString& path) { fileName_ = path; }
    void setShowProgress(bool show) { showProgress_ = show; }

    void message(const QString& text) override;
    bool question(const QString& text) override;
    SaveChoice saveChanges(const QString& text) override;
    QString saveFileName(const FileDialog& dialog) override;
    QString openFileName(const FileDialog& dialog) override;
    Progress progress(const QString& title, bool cancellable) override;

private:
    bool answerYes_;
    bool showProgress_ = false;
    std::FILE* out_;
    QString fileName_;
};

} // namespace kmenak
