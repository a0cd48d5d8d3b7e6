/*
 * Gives the console's scripted answers to the Dialogs interface, and the helpers every Dialogs
 * implementation shares. The helpers decide leaving, overwriting and how paths are shown, using
 * only question, saveChanges and saveFileName.
 */
#include "base/dialogs.h"

#include "base/safefile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <memory>

namespace kmenak {

namespace {

// Messages carry Windows line ends in their fixed texts.
QByteArray printable(const QString& text)
{
    // Turns "\r\n" into "\n" so the console gets single line ends; the text goes out as UTF-8.
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return t.toUtf8();
}

} // namespace

void ConsoleDialogs::message(const QString& text)
{
    std::fprintf(out_, "%s\n", printable(text).constData());
}

bool ConsoleDialogs::question(const QString& text)
{
    // The answer is printed beside the question, so a log shows what was decided.
    std::fprintf(out_, "%s\n-> %s\n", printable(text).constData(), answerYes_ ? "Ano" : "Ne");
    return answerYes_;
}

SaveChoice ConsoleDialogs::saveChanges(const QString& text)
{
    std::fprintf(out_, "%s\n-> %s\n", printable(text).constData(), answerYes_ ? "Ano" : "Storno");
    // The console never picks Drop: "Ano" saves, anything else stays.
    return answerYes_ ? SaveChoice::Save : SaveChoice::Stay;
}

bool mayLeave(Dialogs& dialogs, bool changed, const std::function<bool()>& save, const std::function<void()>& drop)
{
    // drop runs even with nothing changed, so the caller's cleanup always happens.
    if (!changed) {
        drop();
        return true;
    }
    switch (dialogs.saveChanges(QStringLiteral("Uložit změny?"))) {
    case SaveChoice::Save:
        return save();
    case SaveChoice::Drop:
        drop();
        return true;
    case SaveChoice::Stay:
        break;
    }
    return false;
}

bool mayReplaceFile(Dialogs& dialogs, const QString& file)
{
    // Short-circuits, so the question is asked only for an existing regular file that SafeFile
    // does not refuse.
    return !QFileInfo(file).isFile() || SafeFile::refuses(file)
           || dialogs.question(QStringLiteral("Soubor již existuje. Má se přepsat?"));
}

QString saveFileAsking(Dialogs& dialogs, const FileDialog& dialog)
{
    const QString file = dialogs.saveFileName(dialog);
    return file.isEmpty() || !mayReplaceFile(dialogs, file) ? QString() : file;
}

QString shownPath(const QString& path, const QStringList& folders)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const QString& folder : folders) {
        // An empty entry is skipped rather than resolved as a folder.
        if (folder.isEmpty())
            continue;
        const QString relative = QDir(QFileInfo(folder).absoluteFilePath()).relativeFilePath(absolute);
        // A result starting with "..", or an absolute one (another drive on Windows), lies outside
        // the folder. For example, folder /data with /data/x/a.sl3 gives x/a.sl3, while
        // /other/a.sl3 gives ../other/a.sl3, which is rejected.
        if (relative != QLatin1String("..") && !relative.startsWith(QLatin1String("../"))
            && !QDir::isAbsolutePath(relative))
            return QDir::toNativeSeparators(relative);
    }
    return QDir::toNativeSeparators(absolute);
}

QString ConsoleDialogs::saveFileName(const FileDialog&) { return fileName_; }

QString ConsoleDialogs::openFileName(const FileDialog&) { return fileName_; }

Progress ConsoleDialogs::progress(const QString& title, bool)
{
    if (!showProgress_)
        return {};
    // A line for each whole percent reached, never the same one twice.
    auto last = std::make_shared<int>(-1);
    return Progress([out = out_, name = title.toUtf8(), last](qint64 done, qint64 total) {
        // 250 of 400 gives 62; done beyond total is clamped to 100; a total of zero gives 0.
        const int percent = total > 0 ? int(std::clamp<qint64>(done * 100 / total, 0, 100)) : 0;
        if (percent != *last) {
            *last = percent;
            std::fprintf(out, "%s: %d %%\n", name.constData(), percent);
            std::fflush(out);
        }
        // Never asks the operation to stop.
        return true;
    });
}

} // namespace kmenak
