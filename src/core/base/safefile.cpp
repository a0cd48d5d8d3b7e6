/*
 * Writes a file all or nothing. Data goes to a temporary file beside the target; prepare() syncs,
 * closes and verifies it, and commit() renames it over the target. Until committed_ is set, the
 * destructor deletes the temporary file, so an exception anywhere before the rename leaves the
 * target as it was. Targets are refused first, by a process-wide predicate set through
 * setProgramFiles and by checks on what the name points to.
 */
#include "base/safefile.h"

#include "base/error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace kmenak {

namespace {

bool syncToDisk(QFile& file)
{
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

std::function<bool(const QString&)>& programFiles()
{
    // Empty until setProgramFiles is called; while it is empty, refusal skips the program-file
    // check.
    static std::function<bool(const QString&)> isProgramFile;
    return isProgramFile;
}

// Why target may not be written, or empty.
QString refusal(const QString& target, SafeFile::Owner owner)
{
    // Checked only for User writers. A Program writer may replace the program's files, but still
    // not a folder, device or pipe.
    if (owner == SafeFile::Owner::User && programFiles() && programFiles()(target))
        return QStringLiteral("je to soubor, se kterým program pracuje (databáze, zámek…)");
    // Followed through links: a rename would replace the link, but a folder,
    // device or pipe at the name is never what the user meant to lose.
    const QFileInfo info(target);
    if (info.exists() && info.isDir())
        return QStringLiteral("je to složka");
    if (info.exists() && !info.isFile())
        return QStringLiteral("není to obyčejný soubor, ale zařízení nebo roura");
    return {};
}

} // namespace

void SafeFile::setProgramFiles(std::function<bool(const QString&)> isProgramFile)
{
    programFiles() = std::move(isProgramFile);
}

bool SafeFile::refuses(const QString& target) { return !refusal(target, Owner::User).isEmpty(); }

bool SafeFile::isTemporaryName(const QString& fileName)
{
    // Requires at least one character, then a dot, six letters or digits and .tmp at the end, in
    // any case.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.[A-Za-z0-9]{6}\\.tmp$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern.match(fileName).hasMatch();
}

SafeFile::SafeFile(const QString& target, Owner owner, const QString& temporaryPath) : target_(target)
{
    const QString refused = refusal(target, owner);
    if (!refused.isEmpty())
        throw FileError(QStringLiteral("Do souboru %1 nelze zapisovat: %2. Zvolte jiný název.")
                            .arg(QDir::toNativeSeparators(target), refused),
                        refused);
    if (!temporaryPath.isEmpty()) {
        temporary_ = temporaryPath;
        // Anything left at the given path is removed so the writer starts from nothing; no
        // permissions are set for this path here.
        QFile::remove(temporary_);
        return;
    }
    QTemporaryFile unique(target + QStringLiteral(".XXXXXX.tmp"));
    // The QTemporaryFile object is gone when the constructor returns and would otherwise delete
    // the file; the destructor and commit handle it instead.
    unique.setAutoRemove(false);
    errno = 0;
    if (!unique.open())
        fail(systemErrorText(errno, unique.errorString()));
    temporary_ = unique.fileName();
    // A temporary file is private; the file it becomes is the target's.
    unique.setPermissions(QFileInfo::exists(target)
                              ? QFile::permissions(target)
                              : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}

SafeFile::~SafeFile()
{
    // Closed first, so the handle is released before the file is removed.
    file_.reset();
    if (!committed_)
        QFile::remove(temporary_);
}

void SafeFile::fail(const QString& reason) const
{
    throw FileError(QStringLiteral("Zápis souboru %1 se nezdařil: %2").arg(QDir::toNativeSeparators(target_), reason),
                    reason);
}

void SafeFile::writeThrough(const std::function<void(const QString& path)>& writer)
{
    try {
        // Only a FileError gets this file's wording; any other exception passes through unchanged.
        // written_ stays -1 unless write() was also used, so prepare skips the size check.
        writer(temporary_);
    } catch (const FileError& e) {
        fail(e.reason());
    }
}

void SafeFile::write(const QByteArray& bytes)
{
    if (!file_) {
        file_ = std::make_unique<QFile>(temporary_);
        // Opened once, on the first write, truncating anything already there. written_ then starts
        // counting, which turns on the size check in prepare.
        if (!file_->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            fail(file_->errorString());
        written_ = 0;
    }
    errno = 0;
    if (file_->write(bytes) != bytes.size())
        fail(systemErrorText(errno, file_->errorString()));
    written_ += bytes.size();
}

void SafeFile::prepare(const std::function<bool(const QString& path)>& check)
{
    if (!file_) {
        // Written through its path by someone else: opened again to reach
        // the disk.
        file_ = std::make_unique<QFile>(temporary_);
        if (!file_->open(QIODevice::ReadWrite))
            fail(file_->errorString());
    }
    errno = 0;
    if (!syncToDisk(*file_))
        fail(systemErrorText(errno));
    file_->close();
    if (file_->error() != QFileDevice::NoError)
        fail(file_->errorString());
    file_.reset();
    // For example, three writes of 100 bytes leave written_ at 300, and any other size on disk
    // fails.
    if (written_ >= 0 && QFileInfo(temporary_).size() != written_)
        fail(QStringLiteral("na disk se zapsalo %1 bajtů z %2").arg(QFileInfo(temporary_).size()).arg(written_));
    if (check) {
        bool sound = false;
        try {
            sound = check(temporary_);
        } catch (const Error& e) {
            fail(e.message());
        }
        if (!sound)
            fail(QStringLiteral("zapsaný soubor je poškozený"));
    }
    // Set only after every step has passed, so a failed prepare runs again when commit is called.
    prepared_ = true;
}

void SafeFile::commit(const std::function<bool(const QString& path)>& check)
{
    // A check passed to commit is ignored when prepare has already run.
    if (!prepared_)
        prepare(check);
    std::error_code ec;
    // The paths go through UTF-16, so std::filesystem gets the full Unicode names.
    std::filesystem::rename(temporary_.toStdU16String(), target_.toStdU16String(), ec);
    if (ec)
        fail(systemErrorText(ec.default_error_condition().value()));
    // From here the temporary file is the target, so the destructor must not remove it.
    committed_ = true;
}

} // namespace kmenak
