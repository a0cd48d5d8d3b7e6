/*
 * Prints a tab-separated report: the version, both folders, the stock database's DBVerze, then one
 * row for each table of the stock and code-list files with its row count. printInfo uses the
 * connections the start-up already opened. printInfoReadOnly opens both files itself in read-only
 * mode and hands them to the same printer, so both produce the same layout.
 */
#include "info.h"

#include "app/tfglobal.h"
#include "app/version.h"
#include "data/databasefiles.h"

#include <QDir>

namespace kmenak {

namespace {

void printCounts(Database& db, const QString& file, QTextStream& out)
{
    // Each table name goes through quoteIdentifier before it joins the query text, because the
    // name is pasted into the SQL rather than bound as a parameter.
    for (const QString& table : tableNames(db))
        out << file << '\t' << table << '\t'
            << db.scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(table)).toLongLong() << '\n';
}

void print(const AppPaths& p, Database& stock, Database& codes, QTextStream& out)
{
    out << "Verze\t" << kVersion << '\n'
        << "Složka databází\t" << QDir::toNativeSeparators(p.dataDir) << '\n'
        << "Pracovní složka\t" << QDir::toNativeSeparators(p.workDir) << '\n'
        << "DBVerze\t" << databaseVersion(stock) << '\n'
        << '\n'
        << "Soubor\tTabulka\tŘádků\n";
    printCounts(stock, QStringLiteral("Kmenak.sl3"), out);
    printCounts(codes, QStringLiteral("KmenakCis.sl3"), out);
}

} // namespace

void printInfo(TFGlobal& global, QTextStream& out)
{
    print(global.paths(), global.FDConnectionKmenak, global.FDConnectionCiselnik, out);
}

void printInfoReadOnly(const AppPaths& paths, QTextStream& out)
{
    Database stock;
    stock.open(paths.stockDatabase(), Database::Mode::ReadOnly);
    Database codes;
    codes.open(paths.codeListDatabase(), Database::Mode::ReadOnly);
    print(paths, stock, codes, out);
}

} // namespace kmenak
