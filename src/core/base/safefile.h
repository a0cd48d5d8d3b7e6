#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>

namespace kmenak {

// A file written whole or not at all. Everything goes to a temporary file
// beside the target; commit() flushes it to the disk, checks it and only
// then renames it over the target. Until then, and after any failure, the
// target is as it was and the temporary file is gone. Failures are
// FileErrors reading "Zápis souboru … se nezdařil: …".
//
// The target is checked first: a file the program works with (its
// databases, their journals, its lock…) is written only by the program's own
// writers, which say so; anything at the target that is not a regular file
// (a folder, a device, a pipe, also behind a link) is never replaced.
class SafeFile {
public:
    // Whose file the target is. Only Program may write the program's files.
    enum class Owner { User, Program };

    // The temporary file gets a unique name beside the target, or the one
    // given. Throws FileError when the target is refused.
    explicit SafeFile(const QString& target, Owner owner = Owner::User, const QString& temporaryPath = {});
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    ~SafeFile();

    // Set once by the start-up, which knows the program's files: whether a
    // path is, or would replace, one of them under any name or link.
    static void setProgramFiles(std::function<bool(const QString& path)> isProgramFile);

    // Whether a writer of the user's files refuses the target (a file of
    // the program's, or no regular file): asking whether to replace it
    // would be a question without a choice.
    static bool refuses(const QString& target);

    // Whether a file name is of the pattern of SafeFile's temporary files,
    // "<target>.XXXXXX.tmp".
    static bool isTemporaryName(const QString& fileName);

    const QString& target() const { return target_; }
    // For writers that write a path themselves (SQLite, the workbook layer).
    const QString& temporaryPath() const { return temporary_; }

    // Runs a writer that writes the temporary file through its path; a
    // FileError it throws is told as this file's, with its reason.
    void writeThrough(const std::function<void(const QString& path)>& writer);

    // Appends to the temporary file. Writes go straight to the disk, so a
    // full disk is seen at once.
    void write(const QByteArray& bytes);

    // Puts the temporary file on the disk and checks its size (when written
    // through write()) and, when given, its content (check throws an Error
    // or returns false). For files written as one: every file is prepared
    // before the first is committed.
    void prepare(const std::function<bool(const QString& path)>& check = {});

    // Prepares the temporary file when not yet done, then moves it over the
    // target.
    void commit(const std::function<bool(const QString& path)>& check = {});

private:
    [[noreturn]] void fail(const QString& reason) const;

    QString target_;
    QString temporary_;
    std::unique_ptr<QFile> file_;
    qint64 written_ = -1; // -1: the temporary file was written by someone else
    bool prepared_ = false;
    bool committed_ = false;
};

} // namespace kmenak
