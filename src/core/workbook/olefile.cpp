// libgsf's headers come first: they are C and use names Qt defines as macros.
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include "workbook/olefile.h"

#include "base/error.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <mutex>
#include <utility>

namespace kmenak::ole {

namespace {

// A compound file nests storages only a few levels deep; a deeper one is
// damaged.
constexpr int MaxDepth = 16;
// Streams are copied out of libgsf in pieces of this many bytes, so each read asks for at most 64
// KiB whatever the stream's size.
constexpr gsize ReadChunk = 64 * 1024;

void initGsf()
{
    // Every entry point calls this first; std::call_once sets up the library and silences its log
    // once per process, even when several threads get here at the same time.
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // libgsf also prints its failures as English warnings; the errors it
        // returns are told to the user in Czech instead.
        g_log_set_handler("libgsf", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE),
                          [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    });
}

// libgsf's stdio input and output take a byte file name: GLib on Windows expects UTF-8, while
// elsewhere QFile::encodeName gives the encoding the system calls use.
QByteArray fileName(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8(); // GLib's file names on Windows
#else
    return QFile::encodeName(path);
#endif
}

// The reason given to libgsf when our own writing of a stream fails.
constexpr const char* kWriteFailed = "zápis se nezdařil";

// The Czech reason of a libgsf error: opening a file reports a GFileError,
// a failed write the system's error number.
QString errorText(const GError* err)
{
    // With no GError to report, a generic reason is returned.
    if (!err)
        return QStringLiteral("neznámá chyba");
    const QString original = QString::fromUtf8(err->message);
    // A failure that write() set itself carries kWriteFailed, which is already in Czech, so it is
    // shown unchanged.
    if (original == QString::fromUtf8(kWriteFailed))
        return original;
    // A gsf output error carries an errno value as its code; any other domain starts at 0, meaning
    // no system text is known.
    int error = err->domain == gsf_output_error_id() ? err->code : 0;
    if (err->domain == G_FILE_ERROR) {
        static const std::pair<int, int> fileErrors[] = {
            {G_FILE_ERROR_NOSPC, ENOSPC}, {G_FILE_ERROR_ACCES, EACCES}, {G_FILE_ERROR_PERM, EPERM},
            {G_FILE_ERROR_NOENT, ENOENT}, {G_FILE_ERROR_NOTDIR, ENOTDIR}, {G_FILE_ERROR_ISDIR, EISDIR},
            {G_FILE_ERROR_ROFS, EROFS},   {G_FILE_ERROR_IO, EIO},         {G_FILE_ERROR_NAMETOOLONG, ENAMETOOLONG},
            {G_FILE_ERROR_EXIST, EEXIST}, {G_FILE_ERROR_FAILED, 0}};
        // A GFileError code is turned into the matching errno, while an unlisted code and
        // G_FILE_ERROR_FAILED stay 0. Example: G_FILE_ERROR_NOSPC becomes ENOSPC and is worded by
        // systemErrorText.
        error = 0;
        for (const auto& [fileError, number] : fileErrors)
            if (err->code == fileError)
                error = number;
    }
    // When no errno is known, libgsf's own message is quoted inside the Czech sentence.
    return error != 0 ? systemErrorText(error)
                      : QStringLiteral("knihovna pro sešity ohlásila chybu (%1)").arg(original);
}

// Owns one reference to a GObject.
template <typename T> struct Ref {
    T* p = nullptr;
    // Takes over a reference the caller already owns and drops it in the destructor, so it is
    // released on every return and exception path. Copying is deleted so that the one reference
    // cannot be released twice.
    explicit Ref(T* object) : p(object) {}
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
};

// Frees a GError that libgsf set through &err, on every way out of read() and write().
struct ErrorHolder {
    GError* err = nullptr;
    ~ErrorHolder()
    {
        if (err)
            g_error_free(err);
    }
};

// Reads the children of a storage; false when the file is damaged.
bool readChildren(GsfInfile* storage, Entry& into, int depth)
{
    // A storage nested deeper than MaxDepth is reported as damage instead of being recursed into,
    // which bounds the recursion.
    if (depth > MaxDepth)
        return false;
    const int n = gsf_infile_num_children(storage);
    for (int i = 0; i < n; ++i) {
        // gsf_infile_child_by_index returns a new reference, which Ref releases once the child has
        // been copied into e.
        Ref<GsfInput> child(gsf_infile_child_by_index(storage, i));
        const char* name = gsf_infile_name_by_index(storage, i);
        if (!child.p || !name)
            return false;
        Entry e;
        e.name = QByteArray(name);
        // An MSOLE child answers -1 when it is a stream and 0 or more when it is a storage, which
        // tells the two kinds apart.
        if (gsf_infile_num_children(GSF_INFILE(child.p)) >= 0) {
            e.storage = true;
            guint8 id[16];
            // The class id is kept only when libgsf reports one; otherwise classId stays empty and
            // writeChildren sets none.
            if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.p), id))
                e.classId = QByteArray(reinterpret_cast<const char*>(id), sizeof id);
            if (!readChildren(GSF_INFILE(child.p), e, depth + 1))
                return false;
        } else {
            // The stream is copied chunk by chunk until nothing remains; a failed read means the
            // file is truncated or damaged.
            for (gsf_off_t left = gsf_input_remaining(child.p); left > 0;) {
                const gsize n = gsize(std::min<gsf_off_t>(left, ReadChunk));
                // With a null buffer, libgsf returns its own buffer, which is valid only until the
                // next read, so the bytes are appended at once.
                const guint8* bytes = gsf_input_read(child.p, n, nullptr);
                if (!bytes)
                    return false;
                e.data.append(reinterpret_cast<const char*>(bytes), qsizetype(n));
                left -= gsf_off_t(n);
            }
        }
        into.children.push_back(std::move(e));
    }
    return true;
}

// Writes the tree back with the children in the order they were read, recursing into storages.
bool writeChildren(GsfOutfile* storage, const Entry& from)
{
    for (const Entry& e : from.children) {
        Ref<GsfOutput> child(gsf_outfile_new_child(storage, e.name.constData(), e.storage));
        if (!child.p)
            return false;
        bool ok = true;
        if (e.storage) {
            // Only a 16-byte class id is set; an empty one leaves the storage without a class id.
            if (e.classId.size() == 16)
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child.p),
                                               reinterpret_cast<const guint8*>(e.classId.constData()));
            ok = writeChildren(GSF_OUTFILE(child.p), e);
        } else if (!e.data.isEmpty()) {
            ok = gsf_output_write(child.p, gsize(e.data.size()), reinterpret_cast<const guint8*>(e.data.constData()));
        }
        // The close comes first in the && so that it runs whatever ok is.
        ok = gsf_output_close(child.p) && ok;
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

// Names are compared case-insensitively, so "workbook" finds "Workbook"; the first match in child
// order wins.
Entry* Entry::child(const QByteArray& wanted)
{
    for (Entry& e : children)
        if (QString::fromUtf8(e.name).compare(QString::fromUtf8(wanted), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

Entry read(const QString& path)
{
    initGsf();
    // Checked first so that a missing file gets its own message instead of libgsf's open error.
    if (!QFileInfo::exists(path))
        throw AppError(QStringLiteral("Sešit %1 neexistuje.").arg(path));
    ErrorHolder e;
    Ref<GsfInput> input(gsf_input_stdio_new(fileName(path).constData(), &e.err));
    if (!input.p)
        throw FileError(QStringLiteral("Sešit %1 nelze přečíst: %2").arg(path, errorText(e.err)));
    // A file that opens but is not a compound file is reported as not being an Excel 97-2003
    // workbook, without libgsf's reason.
    Ref<GsfInfile> file(gsf_infile_msole_new(input.p, &e.err));
    if (!file.p)
        throw AppError(QStringLiteral("Soubor %1 není sešit aplikace Excel 97-2003.").arg(path));
    Entry root;
    root.storage = true;
    guint8 id[16];
    if (gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(file.p), id))
        root.classId = QByteArray(reinterpret_cast<const char*>(id), sizeof id);
    if (!readChildren(file.p, root, 0))
        throw AppError(QStringLiteral("Sešit %1 nelze přečíst: soubor je poškozený.").arg(path));
    return root;
}

void write(const QString& path, const Entry& root)
{
    initGsf();
    ErrorHolder e;
    // The stdio sink writes to a temporary file and puts it in place of path only when it closes
    // without an error.
    Ref<GsfOutput> sink(gsf_output_stdio_new(fileName(path).constData(), &e.err));
    if (!sink.p)
        throw FileError(QStringLiteral("Sešit %1 nelze zapsat: %2").arg(path, errorText(e.err)), errorText(e.err));
    bool ok;
    {
        // The scope releases the outfile before the sink is looked at, so whatever the outfile's
        // close writes has reached the sink first.
        Ref<GsfOutfile> file(gsf_outfile_msole_new(sink.p));
        if (root.classId.size() == 16)
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(file.p),
                                           reinterpret_cast<const guint8*>(root.classId.constData()));
        ok = writeChildren(file.p, root);
        // Closing a sink that has an error drops its temporary file.
        if (!ok && !gsf_output_error(sink.p))
            gsf_output_set_error(sink.p, 0, "%s", kWriteFailed);
        // Closing the outfile finishes the compound file structure in the sink; a close that fails
        // also turns ok false.
        ok = gsf_output_close(GSF_OUTPUT(file.p)) && ok;
    }
    // The sink may already be closed by the outfile's close; it is closed here only if it is still
    // open.
    if (!gsf_output_is_closed(sink.p))
        ok = gsf_output_close(sink.p) && ok;
    // The reason is read from the sink, where a failure anywhere in the tree ends up:
    // kWriteFailed, unless libgsf set something more specific.
    if (!ok)
        throw FileError(QStringLiteral("Sešit %1 nelze zapsat: %2").arg(path, errorText(gsf_output_error(sink.p))),
                        errorText(gsf_output_error(sink.p)));
}

} // namespace kmenak::ole
