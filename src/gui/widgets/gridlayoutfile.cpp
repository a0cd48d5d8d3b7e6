/*
 * Keeps a grid-layout ini file in memory as ordered sections of ordered key/value pairs. load()
 * replaces the sections with the file's contents. columns() reads one section's entries as
 * field/width pairs and setColumns() replaces them. save() writes all sections back through
 * SafeFile. Section names match regardless of letter case.
 */
#include "widgets/gridlayoutfile.h"

#include "base/safefile.h"

#include <QFile>
#include <QTextStream>

namespace kmenak {

GridLayoutFile::GridLayoutFile(const QString& path) : path_(path) {}

void GridLayoutFile::load()
{
    // Cleared first, so a file that cannot be opened leaves an empty layout rather than the
    // previous one.
    sections_.clear();
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // "[ Grid ]" gives the section name "Grid".
            sections_.append({line.mid(1, line.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Needs a non-empty key and a section before it. Lines without '=' are dropped. The value
        // keeps any later '=': "a=b=c" gives key "a" and value "b=c".
        if (eq > 0 && !sections_.isEmpty())
            sections_.last().entries.append({line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

void GridLayoutFile::save() const
{
    QString text;
    QTextStream out(&text);
    for (const Section& s : sections_) {
        out << '[' << s.name << "]\n";
        for (const auto& [key, value] : s.entries)
            out << key << '=' << value << '\n';
        out << '\n';
    }
    out.flush();
    SafeFile file(path_, SafeFile::Owner::Program);
    file.write(text.toUtf8());
    file.commit();
}

GridLayoutFile::Columns GridLayoutFile::columns(const QString& section) const
{
    Columns result;
    for (const Section& s : sections_) {
        // When several sections share the name, their entries are all appended in file order.
        if (s.name.compare(section, Qt::CaseInsensitive) != 0)
            continue;
        for (const auto& [key, value] : s.entries) {
            bool ok = false;
            const int width = value.toInt(&ok);
            result.append({key, ok ? width : 10});
        }
    }
    return result;
}

void GridLayoutFile::setColumns(const QString& section, const Columns& columns)
{
    Section fresh{section, {}};
    for (const auto& [field, width] : columns)
        fresh.entries.append({field, QString::number(width)});
    // Only the first matching section is replaced. It keeps its place in the file but takes the
    // caller's spelling of the name.
    for (Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0) {
            s = fresh;
            return;
        }
    }
    sections_.append(fresh);
}

} // namespace kmenak
