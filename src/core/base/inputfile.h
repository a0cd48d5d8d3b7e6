#pragma once

#include <QByteArray>
#include <QString>

namespace kmenak {

// Refuses, with a FileError, a path that is no existing regular file (a
// folder, a device that never ends, a pipe nobody writes) or, when maxBytes
// is given, a file larger than that: "Soubor … neexistuje.", "… není
// soubor.", "Soubor … je větší než N MiB."
void checkInputFile(const QString& path, qint64 maxBytes = 0);

// The whole file after checkInputFile, never more than maxBytes even when
// it grows meanwhile; a FileError when it cannot be read or is larger.
QByteArray readInputFile(const QString& path, qint64 maxBytes);

} // namespace kmenak
