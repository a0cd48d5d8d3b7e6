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
class SafeFile {
public:
    // The temporary file gets a unique name beside the target, or the one
    // given.
    explicit SafeFile(const QString& target, const QString& temporaryPath = {});
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    ~SafeFile();

    const QString& target() const { return target_; }
    // For writers that write a path themselves (SQLite, the workbook layer).
    const QString& temporaryPath() const { return temporary_; }

    // Runs a writer that writes the temporary file through its path; a
    // FileError it throws is told as this file's, with its reason.
    void writeThrough(const std::function<void(const QString& path)>& writer);

    // Appends to the temporary file. Writes go straight to the disk, so a
    // full disk is seen at once.
    void write(const QByteArray& bytes);

    // Puts the temporary file on the disk, checks its size (when written
    // through write()) and, when given, its content (check throws an Error
    // or returns false), then moves it over the target.
    void commit(const std::function<bool(const QString& path)>& check = {});

private:
    [[noreturn]] void fail(const QString& reason) const;

    QString target_;
    QString temporary_;
    std::unique_ptr<QFile> file_;
    qint64 written_ = -1; // -1: the temporary file was written by someone else
    bool committed_ = false;
};

} // namespace kmenak
