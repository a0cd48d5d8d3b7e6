#include "info.h"

#include "app/tfglobal.h"
#include "app/version.h"

#include <QDir>

namespace kmenak {

namespace {

void printCounts(Database& db, const QString& file, QTextStream& out)
{
    for (const QString& table : tableNames(db))
        out << file << '\t' << table << '\t'
            << db.scalar(QStringLiteral("select count(*) from ") + quoteIdentifier(table)).toLongLong() << '\n';
}

} // namespace

void printInfo(TFGlobal& global, QTextStream& out)
{
    const AppPaths& p = global.paths();
    out << "Verze\t" << kVersion << '\n'
        << "Složka databází\t" << QDir::toNativeSeparators(p.dataDir) << '\n'
        << "Pracovní složka\t" << QDir::toNativeSeparators(p.workDir) << '\n'
        << "DBVerze\t" << global.DatabaseVersion() << '\n'
        << '\n'
        << "Soubor\tTabulka\tŘádků\n";
    printCounts(global.FDConnectionKmenak, QStringLiteral("Kmenak.sl3"), out);
    printCounts(global.FDConnectionCiselnik, QStringLiteral("KmenakCis.sl3"), out);
}

} // namespace kmenak
