#pragma once

// The OLE2 compound file around a workbook, read and written with libgsf.

#include <QByteArray>
#include <QString>

#include <vector>

namespace kmenak::ole {

// A stream, or a storage with its children.
struct Entry {
    QByteArray name; // UTF-8, as libgsf gives it
    bool storage = false;
    QByteArray classId; // storages: 16 bytes, or empty
    QByteArray data;    // streams
    std::vector<Entry> children;

    Entry* child(const QByteArray& name);
};

// The whole file, every stream read into memory. Throws AppError with a
// Czech message naming the file.
Entry read(const QString& path);
// Replaces the file (libgsf writes a temporary file and renames it). Throws
// AppError.
void write(const QString& path, const Entry& root);

} // namespace kmenak::ole
