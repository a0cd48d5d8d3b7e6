// kmenak-cli: the application's core for scripts, batch work and checks.
// Every verb runs the start-up first, exactly as the desktop program does.
#include "info.h"
#include "tables.h"

#include "app/apperror.h"
#include "app/dialogs.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "app/version.h"
#include "demo/demoenterprise.h"
#include "invoicing/fakturaexcel.h"
#include "master/pricelist.h"
#include "stock/obnovstav.h"
#include "stock/stockqueries.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTextStream>

#include <cstdio>

using namespace kmenak;

namespace {

const char* const kUsage =
    "Použití: kmenak-cli [--data-dir SLOŽKA] [--work-dir SLOŽKA] [--yes] PŘÍKAZ\n"
    "Příkazy:\n"
    "  init                    spuštění programu (vytvoří soubory a složky) a konec\n"
    "  info                    verze, cesty, verze databáze a počty řádků všech tabulek\n"
    "  backup SOUBOR [--force] záloha databáze do souboru (existující jen s --force)\n"
    "  restore SOUBOR          obnova databáze ze zálohy\n"
    "  empty                   nahrazení databáze novou prázdnou databází\n"
    "  upgrade --copy SOUBOR   převod databáze jiné verze; kopie se nejprve uloží do souboru\n"
    "  stock [--all]           přepočet stavu (jen potvrzené doklady, s --all všechny) a konečný stav\n"
    "  invoice-xls ID SOUBOR   sešit faktury ID se všemi řádky všech jejích dodacích listů\n"
    "  plan-import SOUBOR      načtení dat LHP/LHO (etáže porostů a jejich dřeviny) z XML souboru ISLH\n"
    "  price-list export SOUBOR\n"
    "                          uložení ceníku sortimentů do textového souboru\n"
    "  price-list import SOUBOR\n"
    "                          nahrazení ceníku souborem (neprázdný ceník jen s --yes)\n"
    "  price-list start-set    nahrazení ceníku startovací sadou (neprázdný ceník jen s --yes)\n"
    "  demo [--size small|year|large]\n"
    "                          naplnění prázdné databáze ukázkovým podnikem\n";

struct Verb {
    const char* name;
    int arguments;
};
const Verb kVerbs[] = {{"init", 0}, {"info", 0}, {"backup", 1}, {"restore", 1}, {"empty", 0}, {"upgrade", 0}, {"stock", 0}, {"demo", 0}, {"invoice-xls", 2}, {"plan-import", 1}, {"price-list", -1}};

int usage(const QString& problem)
{
    std::fprintf(stderr, "%s\n%s", problem.toUtf8().constData(), kUsage);
    return 2;
}

int run(const QString& verb, const QStringList& args, const QCommandLineParser& parser, ConsoleDialogs& dialogs,
        const AppPaths& paths)
{
    if (verb == QLatin1String("upgrade"))
        dialogs.setFileName(QDir::current().absoluteFilePath(parser.value(QStringLiteral("copy"))));

    prepareDatabaseFiles(paths);
    TFGlobal global(paths, dialogs);
    switch (startWork(global)) {
    case StartResult::Working:
        break;
    case StartResult::Failed:
        return 1;
    case StartResult::Ended:
        if (verb != QLatin1String("upgrade"))
            dialogs.message(QStringLiteral("Databázi je nutné převést na novou verzi: kmenak-cli upgrade --copy SOUBOR"));
        return 1;
    }

    int rc = 0;
    if (verb == QLatin1String("info")) {
        QTextStream out(stdout);
        printInfo(global, out);
    } else if (verb == QLatin1String("backup")) {
        dialogs.setFileName(QDir::current().absoluteFilePath(args[1]));
        dialogs.setAnswerYes(parser.isSet(QStringLiteral("force")));
        if (global.Zaloha().isEmpty()) {
            dialogs.message(QStringLiteral("Záloha databáze nebyla uložena."));
            rc = 1;
        }
    } else if (verb == QLatin1String("restore")) {
        rc = global.Obnova(QDir::current().absoluteFilePath(args[1])) ? 0 : 1;
    } else if (verb == QLatin1String("stock")) {
        ObnovStav(global.FDConnectionKmenak, !parser.isSet(QStringLiteral("all")));
        Statement st = global.FDConnectionKmenak.prepare(FDQKonStav());
        QTextStream out(stdout);
        printRows(st, out);
    } else if (verb == QLatin1String("invoice-xls")) {
        const InvoiceHeader header = invoiceHeader(global.FDConnectionKmenak, args[1].toLongLong());
        FakturaExcel(global.FDConnectionKmenak, header,
                     invoiceLines(global.FDConnectionKmenak, header.podnik, args[1].toLongLong()),
                     QDir::current().absoluteFilePath(args[2]));
    } else if (verb == QLatin1String("price-list")) {
        if (args.size() == 3)
            dialogs.setFileName(QDir::current().absoluteFilePath(args[2]));
        const bool done = args[1] == QLatin1String("export")   ? exportPriceList(global)
                          : args[1] == QLatin1String("import") ? importPriceList(global)
                                                               : replaceByStartSet(global);
        if (!done) {
            if (global.FDConnectionKmenak.scalar(QStringLiteral("select count(*) from CenikSortimentu")).toInt() > 0
                && args[1] != QLatin1String("export") && !parser.isSet(QStringLiteral("yes")))
                dialogs.message(QStringLiteral("Ceník sortimentů není prázdný; nahradí se jen s volbou --yes."));
            rc = 1;
        }
    } else if (verb == QLatin1String("plan-import")) {
        const PlanImportCounts counts = global.Lhp.XmlToDb(QDir::current().absoluteFilePath(args[1]));
        QTextStream out(stdout);
        out << "Etáže\t" << counts.storeys << "\nDřeviny\t" << counts.species << '\n';
    } else if (verb == QLatin1String("demo")) {
        const auto size = demoSizeFromName(parser.value(QStringLiteral("size")));
        generateDemo(global.FDConnectionKmenak, *size, QDate::currentDate().year());
    } else if (verb == QLatin1String("empty")) {
        global.CistaDB();
        rc = global.OpenData() ? 0 : 1;
    }
    global.CloseData();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kmenak"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));

    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QString(), QStringLiteral("dir"));
    const QCommandLineOption workDir(QStringLiteral("work-dir"), QString(), QStringLiteral("dir"));
    const QCommandLineOption yes(QStringLiteral("yes"));
    const QCommandLineOption force(QStringLiteral("force"));
    const QCommandLineOption copy(QStringLiteral("copy"), QString(), QStringLiteral("file"));
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption size(QStringLiteral("size"), QString(), QStringLiteral("size"), QStringLiteral("small"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({dataDir, workDir, yes, force, copy, all, size, help});
    if (!parser.parse(app.arguments()))
        return usage(parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(QStringLiteral("Chybí příkaz."));
    const QString verb = args.first();
    const Verb* known = nullptr;
    for (const Verb& v : kVerbs)
        if (verb == QLatin1String(v.name))
            known = &v;
    if (!known)
        return usage(QStringLiteral("Neznámý příkaz: %1").arg(verb));
    if (verb == QLatin1String("price-list")) {
        const QString action = args.value(1);
        const bool withFile = action == QLatin1String("export") || action == QLatin1String("import");
        if (!(withFile && args.size() == 3) && !(action == QLatin1String("start-set") && args.size() == 2))
            return usage(QStringLiteral("Příkaz price-list je export SOUBOR, import SOUBOR nebo start-set."));
    } else if (args.size() != known->arguments + 1)
        return usage(QStringLiteral("Příkaz %1 má %2 argumentů.").arg(verb).arg(known->arguments));
    bool numeric = false;
    if (verb == QLatin1String("invoice-xls") && (args[1].toLongLong(&numeric), !numeric))
        return usage(QStringLiteral("Číslo faktury musí být celé číslo."));
    if (parser.isSet(force) && verb != QLatin1String("backup"))
        return usage(QStringLiteral("Volbu --force má jen příkaz backup."));
    if (parser.isSet(all) && verb != QLatin1String("stock"))
        return usage(QStringLiteral("Volbu --all má jen příkaz stock."));
    if (parser.isSet(size) && (verb != QLatin1String("demo") || !demoSizeFromName(parser.value(size))))
        return usage(QStringLiteral("Volba --size (small, year nebo large) patří k příkazu demo."));
    if (parser.isSet(copy) != (verb == QLatin1String("upgrade")))
        return usage(QStringLiteral("Příkaz upgrade potřebuje volbu --copy SOUBOR a jiný příkaz ji nemá."));

    ConsoleDialogs dialogs(parser.isSet(yes));
    try {
        return run(verb, args, parser, dialogs, AppPaths::resolve(parser.value(dataDir), parser.value(workDir)));
    } catch (const AppError& e) {
        dialogs.message(e.message());
    } catch (const DbError& e) {
        dialogs.message(e.message());
    }
    return 1;
}
