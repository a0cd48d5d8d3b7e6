#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace kmenak {

// The grid-layout ini file: sections in square brackets, then "key=value"
// lines. Sections and entries keep their order (the entries of a grid are
// its columns in display order), which QSettings would not.
class GridLayoutFile {
public:
    using Columns = QList<QPair<QString, int>>; // field name, width in pixels

    explicit GridLayoutFile(const QString& path);

    // Reads the file; a missing file is an empty layout.
    void load();
    // Writes the whole file, or leaves it as it was and throws FileError.
    void save() const;

    // The columns of a grid's section; a width that is no number reads as 10.
    Columns columns(const QString& section) const;
    // Erases the section and writes the columns in their order.
    void setColumns(const QString& section, const Columns& columns);

private:
    struct Section {
        QString name;
        QList<QPair<QString, QString>> entries;
    };
    QString path_;
    QList<Section> sections_;
};

} // namespace kmenak
