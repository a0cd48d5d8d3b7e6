#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The tables of both database files as the program must carry them, written
// out by hand so that the files built from the SQL sources can be checked
// against an independent copy.
namespace kmenak::test {

struct DeclaredColumn {
    QString name;
    QString type; // the declared type text exactly, spaces included
    bool notNull = false;
    bool primaryKey = false;
};

struct DeclaredForeignKey {
    QStringList columns;
    QString parentTable;
    QStringList parentColumns;
    QString onDelete; // "CASCADE" or "NO ACTION"
    QString onUpdate;
};

struct DeclaredTable {
    QString name;
    std::vector<DeclaredColumn> columns;
    // UNIQUE constraints; a column-level UNIQUE is a group of one.
    std::vector<QStringList> uniques;
    std::vector<DeclaredForeignKey> foreignKeys;
};

// In the order the tables are created.
std::vector<DeclaredTable> stockSchema();
std::vector<DeclaredTable> codeListSchema();

} // namespace kmenak::test
