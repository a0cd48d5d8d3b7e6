// kmenak-cli: the application's core for scripts, batch work and checks.
// Every verb runs the start-up first, exactly as the desktop program does.
#include "app/services.h"
#include "info.h"
#include "documents.h"
#include "tables.h"

#include "base/error.h"
#include "base/dialogs.h"
#include "base/safefile.h"
#include "data/fieldvalue.h"
#include "app/datafolderlock.h"
#include "app/paths.h"
#include "app/serverledger.h"
#include "data/database.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "app/version.h"
#include "demo/demoenterprise.h"
#include "eudr/tracing.h"
#include "invoicing/fakturaexcel.h"
#include "invoicing/invoices.h"
#include "master/pricelist.h"
#include "reports/les101.h"
#include "reports/lhpimport.h"
#include "stock/stockqueries.h"
#include "stock/uzaverka.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <functional>

using namespace kmenak;

namespace {

// What a verb gets to work with once the start-up has run.
struct VerbContext {
    TFGlobal& global;
    ConsoleDialogs& dialogs;
    const QStringList& args; // the verb and its arguments
    const QCommandLineParser& parser;
    // True only when the option was given on the command line; a value option's default does not
    // count as set.
    bool option(const char* name) const { return parser.isSet(QLatin1String(name)); }
    // Resolves argument i against the process's current directory, so a relative path names a file
    // where the command was run; i must exist, which the verb's check has ensured.
    QString file(int i) const { return QDir::current().absoluteFilePath(args[i]); }
};

// An option of the command line: its name, the name of its value (none for
// a switch) and the value it has when not given; an option only some verbs
// take names them and what is said when another verb gets it.
struct Option {
    const char* name;
    const char* valueName = nullptr;
    const char* defaultValue = nullptr;
    QStringList verbs = {}; // empty: every verb takes it
    // Printed as the usage problem when the option reaches a verb outside verbs; null for an
    // option every verb takes.
    const char* misuse = nullptr;
};

// Every option but the help; a misused one is told by the first in this
// order.
const QList<Option>& options()
{
    // Built once on the first call; main registers every entry with the parser from this same
    // table.
    static const QList<Option> table = {
        {"data-dir", "dir"},
        {"work-dir", "dir"},
        {"server", "conninfo"},
        {"yes"},
        {"progress"},
        {"force", nullptr, nullptr, {"backup"}, "Volbu --force má jen příkaz backup."},
        {"all", nullptr, nullptr, {"stock", "les101", "close-year"},
         "Volbu --all mají jen příkazy stock, les101 a close-year."},
        {"xls", "file", nullptr, {"les101"}, "Volbu --xls SOUBOR má jen příkaz les101."},
        {"size", "size", "small", {"demo"}, "Volba --size (small, year, large nebo xlarge) patří k příkazu demo."},
        {"copy", "file", nullptr, {"upgrade", "close-year"}, "Volbu --copy SOUBOR mají jen příkazy upgrade a close-year."},
        {"year", "year", nullptr, {"close-year"}, "Volbu --year ROK má jen příkaz close-year."},
        {"confirm", nullptr, nullptr, {"production", "note"},
         "Volbu --confirm mají jen příkazy production save a note save."},
        {"empty", nullptr, nullptr, {"production", "note"}, "Volbu --empty mají jen příkazy production save a note save."},
        {"id", "id", nullptr, {"note"}, "Volby --id a --accepted má jen příkaz note accept."},
        {"accepted", "m3", nullptr, {"note"}, "Volby --id a --accepted má jen příkaz note accept."},
        {"note", "note", nullptr, {"eudr"}, "Volby --note a --invoice má jen příkaz eudr."},
        {"invoice", "id", nullptr, {"eudr"}, "Volby --note a --invoice má jen příkaz eudr."},
    };
    return table;
}

// What is said when the option reaches a verb, or a form of a verb, that
// does not take it.
QString misuse(const char* name)
{
    // Compares the C strings' contents with qstrcmp, so any pointer to the same text matches.
    for (const Option& o : options())
        if (qstrcmp(o.name, name) == 0)
            return QString::fromUtf8(o.misuse);
    // Reached only for a name missing from options(); qFatal ends the program, so a misspelt name
    // in a check shows up the first time that path runs.
    qFatal("kmenak-cli: no option %s", name);
}

// One verb of the command line: its usage line, how its arguments are
// checked and what it does (the exit code).
struct Verb {
    // Matched exactly against the first positional argument by findVerb; the verbs lists of the
    // options refer to these names.
    const char* name;
    // Lines of the usage text: the form of a call and what it does.
    QList<std::pair<const char*, const char*>> usage;
    // The usage problem of the arguments (the verb included), empty when
    // they are right.
    std::function<QString(const QStringList& args, const QCommandLineParser& parser)> check;
    // Runs after the start-up and after check has passed; its return value becomes the process's
    // exit code.
    std::function<int(VerbContext&)> run;
    // Replaces the stock database, so it works on one the start-up could
    // not open (damaged, not a database).
    bool replacesDatabase = false;
    // Where the start-up's upgrade of a stock database of another version
    // writes its copy. The upgrade is then the verb's work: one declined or
    // failed has been told.
    std::function<QString(const QCommandLineParser&)> upgradeCopy = {};
    // The work when the data folder may not be written (the stock file is
    // read-only, or another program holds the folder); without it the verb
    // is refused then.
    std::function<int(const AppPaths&)> readOnly = {};
    // The work on a server before any ledger is opened there (setting one
    // up); without it the verb works on the opened ledger.
    std::function<int(const AppPaths&, const QStringList& args, ConsoleDialogs&)> onServer = {};
};

std::function<QString(const QStringList&, const QCommandLineParser&)> argumentCount(int count)
{
    return [count](const QStringList& args, const QCommandLineParser&) {
        // For count 1, {"backup", "x.bak"} passes, while {"backup"} gets the message naming the
        // verb and 1.
        return args.size() == count + 1 ? QString()
                                        : QStringLiteral("Příkaz %1 má %2 argumentů.").arg(args.first()).arg(count);
    };
}

// The arguments of a document verb: save FILE, correct DOC or show DOC.
std::function<QString(const QStringList&, const QCommandLineParser&)> documentCheck(const char* verb)
{
    // The verb name is captured as a pointer, so it must outlive the check; the string literals
    // passed to it do.
    return [verb](const QStringList& args, const QCommandLineParser& parser) {
        const QString action = args.value(1);
        // The switches are tested before the shape of the call, so correct with --confirm is told
        // as a misuse of --confirm rather than as a wrong form.
        if (parser.isSet(QStringLiteral("confirm")) && action != QLatin1String("save"))
            return misuse("confirm");
        if (parser.isSet(QStringLiteral("empty")) && action != QLatin1String("save"))
            return misuse("empty");
        // Exactly three items, e.g. production show 1/2/3/7; the document's name is not parsed
        // here but passed on as text to the correct or show routine.
        if (args.size() == 3
            && (action == QLatin1String("save") || action == QLatin1String("correct") || action == QLatin1String("show")))
            return QString();
        return QStringLiteral("Příkaz %1 je save SOUBOR.json, correct Z/S/U/N nebo show Z/S/U/N.")
            .arg(QLatin1String(verb));
    };
}

// A save reads its file and options from the context.
using SaveVerb = int (*)(VerbContext&, QTextStream&);
using DocumentVerb = int (*)(TFGlobal&, const QString&, QTextStream&);

// Relies on the check having allowed only save, correct or show with three items; any action that
// is neither save nor correct falls through to show.
int runDocumentVerb(VerbContext& c, SaveVerb save, DocumentVerb correct, DocumentVerb show)
{
    QTextStream out(stdout);
    const QString action = c.args[1];
    if (action == QLatin1String("save"))
        return save(c, out);
    if (action == QLatin1String("correct"))
        return correct(c.global, c.args[2], out);
    return show(c.global, c.args[2], out);
}

// Returns 0 whatever printRows wrote; an Error thrown inside goes on to main's handler.
int printTable(Statement& st)
{
    QTextStream out(stdout);
    printRows(st, out);
    return 0;
}

const QList<Verb>& verbs()
{
    // Built once; the order of the entries is also the order of the usage text's lines.
    static const QList<Verb> table = {
        {"init", {{"init", "spuštění programu (vytvoří soubory a složky) a konec"}}, argumentCount(0),
         [](VerbContext&) { return 0; }},
        {"info", {{"info", "verze, cesty, verze databáze a počty řádků všech tabulek"}}, argumentCount(0),
         [](VerbContext& c) {
             QTextStream out(stdout);
             printInfo(c.global, out);
             return 0;
         },
         false, {},
         // It only reads: the stock file is read as it is.
         [](const AppPaths& paths) {
             // Run by run when the stock file exists but is not writable, or when another program
             // holds the data-folder lock; it opens both files itself.
             QTextStream out(stdout);
             printInfoReadOnly(paths, out);
             return 0;
         }},
        {"server",
         {{"server init", "založení evidence na prázdném serveru (s --server)"},
          {"server push SOUBOR", "nahrání databáze nebo zálohy do prázdné evidence na serveru (s --server)"}},
         [](const QStringList& args, const QCommandLineParser&) {
             // Both forms are checked here, so onServer may read args[1] and, for push, args[2]
             // without testing the size again.
             if ((args.value(1) == QLatin1String("init") && args.size() == 2)
                 || (args.value(1) == QLatin1String("push") && args.size() == 3))
                 return QString();
             return QStringLiteral("Příkaz server má tvar server init nebo server push SOUBOR.");
         },
         {}, false, {}, {},
         [](const AppPaths& paths, const QStringList& args, ConsoleDialogs& dialogs) {
             // With no server given the verb returns 2, the same code as a usage problem, before
             // anything is opened.
             if (paths.server.isEmpty()) {
                 dialogs.message(QStringLiteral("Příkaz server potřebuje server: --server \"host=… dbname=…\" "
                                                "nebo proměnnou prostředí KMENAK_SERVER."));
                 return 2;
             }
             // init sets up a ledger on the server; any other action here is push, the only other
             // form the check lets through.
             if (args[1] == QLatin1String("init")) {
                 initServerLedger(paths.server);
                 dialogs.status(QStringLiteral("Evidence dříví založena na serveru %1").arg(serverDescription(paths.server)));
                 return 0;
             }
             // The file is resolved against the current directory by hand, since onServer runs
             // without a VerbContext; the returned list holds one text line for each group of rows
             // the ledger did not take.
             const QStringList dropped = pushToServer(paths.server, QDir::current().absoluteFilePath(args[2]),
                                                      dialogs.progress(QStringLiteral("Nahrání na server"), true));
             // A push with skipped rows still ends with exit code 0, after the skipped rows are
             // listed in one message.
             if (!dropped.isEmpty())
                 dialogs.message(QStringLiteral("Tyto řádky souboru evidence nepřijala a byly vynechány (tabulka: "
                                                "počet řádků):\n")
                                 + dropped.join(QLatin1Char('\n')));
             dialogs.status(QStringLiteral("Soubor %1 nahrán na server %2").arg(args[2], serverDescription(paths.server)));
             return 0;
         }},
        {"backup", {{"backup SOUBOR [--force]", "záloha databáze do souboru (existující jen s --force)"}},
         argumentCount(1),
         [](VerbContext& c) {
             // The path and the --force answer are put into the dialogs before Zaloha runs, so the
             // questions it asks through them are answered from the command line.
             c.dialogs.setFileName(c.file(1));
             c.dialogs.setAnswerYes(c.option("force"));
             // A non-empty result means the backup was written; an empty one gives a message and
             // exit code 1.
             if (!c.global.services().maintenance.Zaloha().isEmpty())
                 return 0;
             c.dialogs.message(QStringLiteral("Záloha databáze nebyla uložena."));
             return 1;
         }},
        {"restore", {{"restore SOUBOR", "obnova databáze ze zálohy"}}, argumentCount(1),
         [](VerbContext& c) { return c.global.services().maintenance.Obnova(c.file(1)) ? 0 : 1; }, true},
        {"empty", {{"empty", "nahrazení databáze novou prázdnou databází"}}, argumentCount(0),
         [](VerbContext& c) {
             // This verb replaces the database, so it also runs after a failed start-up; CistaDB
             // makes the new file, and only OpenData's result decides the exit code.
             c.global.services().maintenance.CistaDB();
             return c.global.services().maintenance.OpenData() ? 0 : 1;
         },
         true},
        // The copy is written by the start-up's upgrade; with the database
        // open for work there is nothing left to do.
        {"upgrade", {{"upgrade --copy SOUBOR", "převod databáze jiné verze; kopie se nejprve uloží do souboru"}},
         [](const QStringList& args, const QCommandLineParser& parser) {
             // --copy is required because upgradeCopy reads its value, and run gives it to the
             // dialogs before the start-up's upgrade.
             if (!parser.isSet(QStringLiteral("copy")))
                 return QStringLiteral("Příkaz upgrade potřebuje volbu --copy SOUBOR.");
             return argumentCount(0)(args, parser);
         },
         [](VerbContext&) { return 0; }, false,
         [](const QCommandLineParser& parser) {
             // Made absolute against the current directory, as file arguments are elsewhere.
             return QDir::current().absoluteFilePath(parser.value(QStringLiteral("copy")));
         }},
        {"stock", {{"stock [--all]", "přepočet stavu (jen potvrzené doklady, s --all všechny) a konečný stav"}},
         argumentCount(0),
         [](VerbContext& c) {
             // --all switches the recalculation from confirmed documents only to every document;
             // the setting must come before forceObnovStav, which recalculates with it.
             c.global.services().stock.setConfirmedOnly(!c.option("all"));
             c.global.services().stock.forceObnovStav();
             // The final stock is read with FDQKonStav's query only after the recalculation, then
             // printed as a table.
             Statement st = c.global.FDConnectionKmenak.prepare(FDQKonStav());
             return printTable(st);
         }},
        {"les101", {{"les101 [--all] [--xls SOUBOR]",
                     "ukazatele výkazu Les 1-01 (jen potvrzené doklady, s --all všechny), s --xls i sešit"}},
         argumentCount(0),
         [](VerbContext& c) {
             // The second argument is the confirmed-only flag, the inverse of --all.
             const QList<Les101Row> rows = les101(c.global.FDConnectionKmenak, !c.option("all"));
             // The workbook, when asked for, is written before any text reaches stdout.
             if (c.option("xls"))
                 Les101Excel(rows, QDir::current().absoluteFilePath(c.parser.value(QStringLiteral("xls"))));
             QTextStream out(stdout);
             out << "Ukazatel\tMnožství\n";
             for (const Les101Row& r : rows)
                 out << r.ukazatel << '\t' << hundredthsText(r.mnozstvi, QLocale::c()) << '\n';
             return 0;
         }},
        {"close-year",
         {{"close-year --copy SOUBOR --year ROK [--all]",
           "roční uzávěrka: kopie databáze do souboru (existující jen s --yes), konečný stav (jen potvrzené "
           "doklady, s --all všechny) jako počáteční stav roku ROK, doklady odstraněny"}},
         [](const QStringList& args, const QCommandLineParser& parser) {
             if (!parser.isSet(QStringLiteral("copy")) || !parser.isSet(QStringLiteral("year")))
                 return QStringLiteral("Příkaz close-year potřebuje volby --copy SOUBOR a --year ROK.");
             bool numeric = false;
             // toInt's flag refuses text such as 2024a; the range check then refuses 0 and 10000
             // but lets 1 and 9999 through.
             const int year = parser.value(QStringLiteral("year")).toInt(&numeric);
             if (!numeric || year < 1 || year > 9999)
                 return QStringLiteral("Rok uzávěrky musí být celé číslo od 1 do 9999.");
             return argumentCount(0)(args, parser);
         },
         [](VerbContext& c) {
             TFGlobal& g = c.global;
             const QString copy = QDir::current().absoluteFilePath(c.parser.value(QStringLiteral("copy")));
             const int year = c.parser.value(QStringLiteral("year")).toInt();
             // Refused before anything runs: the closing would only ask.
             if (QFileInfo(copy).isFile() && !SafeFile::refuses(copy) && !c.option("yes")) {
                 c.dialogs.message(QStringLiteral("Roční uzávěrka neproběhla: soubor %1 už existuje a přepíše se "
                                                  "jen s volbou --yes.")
                                       .arg(QDir::toNativeSeparators(copy)));
                 return 1;
             }
             // closingYearRefusal checks the year against the database; a non-empty text is the
             // reason, told with the message prefix.
             if (const QString refusal = closingYearRefusal(g.FDConnectionKmenak, year); !refusal.isEmpty()) {
                 c.dialogs.message(QStringLiteral("Roční uzávěrka neproběhla: ") + refusal);
                 return 1;
             }
             // The stock as the screen's switch would leave it; the closing
             // rebuilds it first.
             g.services().stock.setConfirmedOnly(!c.option("all"));
             // The copy path goes through the dialogs to RocniUzaverka's save question; the year
             // callback below ignores what it is offered and always returns --year, so no year is
             // asked for.
             c.dialogs.setFileName(copy);
             // A refusal has been told.
             return g.services().stock.RocniUzaverka(false, [year](const QList<int>&, int) { return year; }) ? 0 : 1;
         }},
        {"invoice-xls", {{"invoice-xls ID SOUBOR", "sešit faktury ID se všemi řádky všech jejích dodacích listů"}},
         [](const QStringList& args, const QCommandLineParser& parser) {
             const QString count = argumentCount(2)(args, parser);
             bool numeric = false;
             // The comma operator runs toLongLong only for its flag and tests the flag, and only
             // when the count is right so args[1] exists; e.g. 12x is refused.
             if (count.isEmpty() && (args[1].toLongLong(&numeric), !numeric))
                 return QStringLiteral("Číslo faktury musí být celé číslo.");
             return count;
         },
         [](VerbContext& c) {
             Database& db = c.global.FDConnectionKmenak;
             // Parsed again without the flag, since the check has already proved it a whole
             // number.
             const qint64 id = c.args[1].toLongLong();
             const InvoiceHeader header = invoiceHeader(db, id);
             // The lines are fetched for the enterprise stored on the invoice's header, not for
             // the current one.
             FakturaExcel(db, header, invoiceLines(db, header.podnik, id), c.file(2));
             return 0;
         }},
        {"invoices", {{"invoices", "faktury podniku: číslo, odběratel, vystaveno, splatnost, Kč bez DPH, DPH, s DPH"}},
         argumentCount(0),
         [](VerbContext& c) {
             QTextStream out(stdout);
             out << "Cislo\tOdberatel\tVystaveno\tSplatnost\tBezDPH\tDPH\tCelkem\n";
             // Two decimals with a dot, e.g. 1234.5 becomes 1234.50.
             const auto money = [](double v) { return QString::number(v, 'f', 2); };
             const TableDataSet& podnik = c.global.FDTPodnik;
             // With no current enterprise row, the listing falls back to ID 1.
             const qint64 id = podnik.currentRow() >= 0 ? podnik.value(QStringLiteral("ID_podnik")).toLongLong() : 1;
             for (const InvoiceSummary& s : invoiceSummaries(c.global.FDConnectionKmenak, id))
                 out << s.cislo.toString() << '\t' << s.odberatel.toString() << '\t'
                     << s.vystaveno.toString(QStringLiteral("d.M.yyyy")) << '\t'
                     << s.splatnost.toString(QStringLiteral("d.M.yyyy")) << '\t' << money(s.totals.base) << '\t'
                     << money(s.totals.vat) << '\t' << money(s.totals.total) << '\n';
             return 0;
         }},
        {"plan-import", {{"plan-import SOUBOR", "načtení dat LHP/LHO (etáže porostů a jejich dřeviny) z XML souboru ISLH"}}, argumentCount(1),
         [](VerbContext& c) {
             // The import reports its progress through the dialogs; the counts it returns are all
             // this verb prints.
             const PlanImportCounts counts =
                 c.global.Lhp().XmlToDb(c.file(1), c.dialogs.progress(QStringLiteral("Import porostů"), true));
             QTextStream out(stdout);
             // Only the number of refused shapes goes on this line; their details follow, one line
             // each, from refusedShapeLines.
             out << "Etáže\t" << counts.storeys << "\nDřeviny\t" << counts.species << "\nTvary PSK\t"
                 << counts.shapes << "\nOdmítnuté tvary\t" << counts.refusedShapes.size() << '\n';
             for (const QString& line : refusedShapeLines(counts))
                 out << "Odmítnutý tvar\t" << line << '\n';
             // Kept because a locality, a record or the stock refers to them.
             for (const QString& line : counts.storeysOutOfPlan)
                 out << "Etáž mimo plán\t" << line << '\n';
             // Printed only when the import set a damaged map file aside; the path is shown with
             // native separators.
             if (!counts.damagedMapSetAside.isEmpty())
                 out << "Poškozená mapa odložena\t" << QDir::toNativeSeparators(counts.damagedMapSetAside) << '\n';
             return 0;
         }},
        {"price-list",
         {{"price-list export SOUBOR", "uložení ceníku sortimentů do textového souboru"},
          {"price-list import SOUBOR", "nahrazení ceníku souborem (neprázdný ceník jen s --yes)"},
          {"price-list start-set", "nahrazení ceníku startovací sadou (neprázdný ceník jen s --yes)"}},
         [](const QStringList& args, const QCommandLineParser&) {
             // Only export and import carry a file; start-set takes none.
             const QString action = args.value(1);
             const bool withFile = action == QLatin1String("export") || action == QLatin1String("import");
             if ((withFile && args.size() == 3) || (action == QLatin1String("start-set") && args.size() == 2))
                 return QString();
             return QStringLiteral("Příkaz price-list je export SOUBOR, import SOUBOR nebo start-set.");
         },
         [](VerbContext& c) {
             TFGlobal& g = c.global;
             const QString action = c.args[1];
             // Three items mean a file was given, so only export and import set the dialogs' file
             // name.
             if (c.args.size() == 3)
                 c.dialogs.setFileName(c.file(2));
             // Export reads the price list from the database; import and start-set work on the
             // FDTCenikSort table; each returns whether it finished.
             const bool done = action == QLatin1String("export")
                                   ? exportPriceList(g.FDConnectionKmenak, c.dialogs, g.paths().zalohy())
                               : action == QLatin1String("import")
                                   ? importPriceList(g.FDTCenikSort, c.dialogs, g.paths().zalohy())
                                   : replaceByStartSet(g.FDTCenikSort, c.dialogs);
             if (done)
                 return 0;
             // A failed import or start-set is explained only when no --yes was given and the
             // price list already has rows.
             if (action != QLatin1String("export") && !c.option("yes")
                 && g.FDConnectionKmenak.scalar(QStringLiteral("select count(*) from CenikSortimentu")).toInt() > 0)
                 c.dialogs.message(QStringLiteral("Ceník sortimentů není prázdný; nahradí se jen s volbou --yes."));
             return 1;
         }},
        {"production",
         {{"production save SOUBOR.json [--confirm] [--empty]",
           "zápis výrobního dokladu ze souboru JSON (s --confirm i potvrzení; bez záznamů jen s --empty)"},
          {"production correct Z/S/U/N", "oprava potvrzeného výrobního dokladu odpočtem"},
          {"production show Z/S/U/N", "textová kopie výrobního dokladu"}},
         documentCheck("production"),
         [](VerbContext& c) {
             // A lambda without captures converts to the SaveVerb pointer; it reads the file from
             // args[2] and the two switches itself, since correct and show need neither.
             const SaveVerb save = [](VerbContext& c, QTextStream& out) {
                 return productionSave(c.global, c.file(2), c.option("confirm"), c.option("empty"), out);
             };
             return runDocumentVerb(c, save, productionCorrect, productionShow);
         }},
        {"note",
         {{"note save SOUBOR.json [--confirm] [--empty]",
           "zápis dodacího listu ze souboru JSON (s --confirm i potvrzení; bez řádků jen s --empty)"},
          {"note correct Z/S/U/N", "oprava potvrzeného dodacího listu odpočtem"},
          {"note accept Z/S/U/N --id ID --accepted M1,M2,…",
           "elektronická přejímka potvrzeného dodacího listu: přijatá m3 každého řádku v pořadí řádků"},
          {"note show Z/S/U/N", "textová kopie dodacího listu"}},
         [](const QStringList& args, const QCommandLineParser& parser) {
             // accept is handled first: --empty with accept is a misuse, and accept needs both
             // --id and --accepted with exactly three items.
             const bool accept = args.value(1) == QLatin1String("accept");
             const bool acceptOptions = parser.isSet(QStringLiteral("id")) || parser.isSet(QStringLiteral("accepted"));
             if (accept && parser.isSet(QStringLiteral("empty")))
                 return misuse("empty");
             if (accept)
                 return args.size() == 3 && parser.isSet(QStringLiteral("id")) && parser.isSet(QStringLiteral("accepted"))
                            ? QString()
                            : QStringLiteral("Příkaz note accept je note accept Z/S/U/N --id ID --accepted M1,M2,….");
             // --id or --accepted with any other action gets the --id message, which names both
             // options.
             if (acceptOptions)
                 return misuse("id");
             // The remaining forms share the production checks, including --confirm and --empty
             // only with save.
             return documentCheck("note")(args, parser);
         },
         [](VerbContext& c) {
             if (c.args[1] == QLatin1String("accept")) {
                 QTextStream out(stdout);
                 // --accepted is split on commas, one value for each note line in line order, e.g.
                 // 1.2,0.8 gives two; the values go on as text, unparsed here.
                 return noteAccept(c.global, c.args[2], c.parser.value(QStringLiteral("id")),
                                   c.parser.value(QStringLiteral("accepted")).split(QLatin1Char(',')), out);
             }
             const SaveVerb save = [](VerbContext& c, QTextStream& out) {
                 return noteSave(c.global, c.file(2), c.option("confirm"), c.option("empty"), out);
             };
             return runDocumentVerb(c, save, noteCorrect, noteShow);
         }},
        {"eudr",
         {{"eudr --note Z/S/U/N SOUBOR", "GeoJSON porostních skupin, odkud pochází dříví dodacího listu (EUDR), a souhrn"},
          {"eudr --invoice ID SOUBOR", "totéž za všechny dodací listy faktury ID"}},
         [](const QStringList& args, const QCommandLineParser& parser) {
             const bool note = parser.isSet(QStringLiteral("note"));
             const bool invoice = parser.isSet(QStringLiteral("invoice"));
             // note == invoice holds both when both options are given and when neither is, so
             // either case is refused.
             if (note == invoice)
                 return QStringLiteral("Příkaz eudr chce právě jednu z voleb --note Z/S/U/N a --invoice ID.");
             NoteKey key;
             // The key is parsed here only to check it; the run passes the option's text on
             // unchanged.
             if (note && !parseNoteKey(parser.value(QStringLiteral("note")), key))
                 return QStringLiteral("Volba --note chce dodací list jako Z/S/U/N (čtyři celá čísla).");
             bool numeric = false;
             // As in invoice-xls, the comma operator tests only toLongLong's flag.
             if (invoice && (parser.value(QStringLiteral("invoice")).toLongLong(&numeric), !numeric))
                 return QStringLiteral("Číslo faktury musí být celé číslo.");
             return argumentCount(1)(args, parser);
         },
         [](VerbContext& c) {
             // Only one of the two options is set; the other goes as an empty string, or as 0,
             // which toLongLong returns for empty text.
             const QString summary =
                 c.global.services().dueDiligence.ExportEudr(c.parser.value(QStringLiteral("note")),
                                     c.parser.value(QStringLiteral("invoice")).toLongLong(), c.file(1));
             // The output file's path is printed first, then the summary.
             QTextStream(stdout) << c.file(1) << '\n' << summary << '\n';
             return 0;
         }},
        {"demo", {{"demo [--size small|year|large|xlarge]", "naplnění prázdné databáze ukázkovým podnikem"}},
         [](const QStringList& args, const QCommandLineParser& parser) {
             // An unknown name gives no size; with no --size the default small is used, so the
             // check passes.
             if (!demoSizeFromName(parser.value(QStringLiteral("size"))))
                 return misuse("size");
             return argumentCount(0)(args, parser);
         },
         [](VerbContext& c) {
             const auto size = demoSizeFromName(c.parser.value(QStringLiteral("size")));
             // The demo enterprise is generated for the current calendar year.
             generateDemo(c.global.FDConnectionKmenak, *size, QDate::currentDate().year(),
                          c.dialogs.progress(QStringLiteral("Demonstrační podnik"), true));
             return 0;
         }},
    };
    return table;
}

QString usageText()
{
    QString text = QStringLiteral("Použití: kmenak-cli [--data-dir SLOŽKA] [--work-dir SLOŽKA] [--server PŘIPOJENÍ] [--yes] "
                                  "[--progress] PŘÍKAZ\n"
                                  "  --server PŘIPOJENÍ    evidence na serveru PostgreSQL (řetězec nebo URI libpq; "
                                  "jinak KMENAK_SERVER)\n"
                                  "  --progress            průběh dlouhé práce (procenta) na standardní chybový výstup\n"
                                  "Příkazy:\n");
    // Synopses shorter than 24 characters are padded to that width; longer ones end the line, and
    // the description starts on the next line indented by 26 spaces, the two-space indent plus the
    // column. E.g. info gets 20 spaces of padding.
    constexpr int kColumn = 24;
    for (const Verb& v : verbs())
        for (const auto& [call, description] : v.usage) {
            const QString synopsis = QString::fromUtf8(call);
            text += QStringLiteral("  ") + synopsis;
            if (synopsis.size() < kColumn)
                text += QString(kColumn - synopsis.size(), QLatin1Char(' '));
            else
                text += QLatin1Char('\n') + QString(kColumn + 2, QLatin1Char(' '));
            text += QString::fromUtf8(description) + QLatin1Char('\n');
        }
    return text;
}

// The parser's complaint in Czech, with its own words after it.
QString optionProblem(const QCommandLineParser& parser)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return QStringLiteral("Neznámá volba: %1").arg(unknown.first().size() == 1 ? QStringLiteral("-") + unknown.first()
                                                                                  : QStringLiteral("--") + unknown.first());
    // Any other failure, such as a value option given without its value, is reported with the
    // parser's own text appended.
    return QStringLiteral("Volba je zadána chybně, nejspíš jí chybí hodnota (%1)").arg(parser.errorText());
}

int usage(const QString& problem)
{
    // The problem and then the full usage go to stderr; exit code 2 marks a usage error, while a
    // failed verb returns 1.
    std::fprintf(stderr, "%s\n%s", problem.toUtf8().constData(), usageText().toUtf8().constData());
    return 2;
}

const Verb* findVerb(const QString& name)
{
    // Returns a pointer into the static table, so it stays valid for the whole run; null for an
    // unknown name.
    for (const Verb& v : verbs())
        if (name == QLatin1String(v.name))
            return &v;
    return nullptr;
}

int run(const Verb& verb, const QStringList& args, const QCommandLineParser& parser, ConsoleDialogs& dialogs,
        const AppPaths& paths)
{
    // Server work returns before any lock, file preparation or start-up, so it never writes to the
    // local data folder.
    if (verb.onServer)
        return verb.onServer(paths, args, dialogs);
    // Set before the start-up, whose upgrade takes the copy's name from the dialogs.
    if (verb.upgradeCopy)
        dialogs.setFileName(verb.upgradeCopy(parser));

    // Before anything in the data folder is written. Only a verb that works
    // read-only may read what another program has open.
    DataFolderLock lock(paths);
    // When the stock file exists but cannot be written, a verb with read-only work goes straight
    // to it without trying the lock.
    const QFileInfo stock(paths.stockDatabase());
    if (verb.readOnly && stock.exists() && !stock.isWritable())
        return verb.readOnly(paths);
    // A lock held elsewhere also sends such a verb to its read-only work; any other verb is
    // refused with the lock's reason and exit code 1.
    if (!lock.acquire()) {
        if (verb.readOnly)
            return verb.readOnly(paths);
        dialogs.message(lock.refusal());
        return 1;
    }
    prepareDatabaseFiles(paths);
    TFGlobal global(paths, dialogs);
    // Working continues; Failed stops every verb except those that replace the database; Ended
    // always stops with 1.
    switch (startWork(global)) {
    case StartResult::Working:
        break;
    case StartResult::Failed:
        // The failure has been told; a verb that replaces the database
        // mends it, as the desktop program's buttons do.
        if (!verb.replacesDatabase)
            return 1;
        break;
    case StartResult::Ended:
        // Only verbs without an upgrade copy get the hint, since the upgrade verb's own outcome
        // has already been told.
        if (!verb.upgradeCopy)
            dialogs.message(QStringLiteral("Databázi je nutné převést na novou verzi: kmenak-cli upgrade --copy SOUBOR"));
        return 1;
    }
    VerbContext context{global, dialogs, args, parser};
    // CloseData is not reached when the verb throws; the Error goes on to main's handler.
    const int rc = verb.run(context);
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
    // Each option is registered from the table with no description, since usageText writes the
    // help; a null value name or default becomes an empty string.
    for (const Option& o : options())
        parser.addOption(QCommandLineOption(QString::fromLatin1(o.name), QString(), QString::fromLatin1(o.valueName),
                                            QString::fromLatin1(o.defaultValue)));
    // -h and --help are added apart from the table, so no verb is ever checked against them.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOption(help);
    // parse rather than process, so a bad command line comes back here for a Czech message and
    // usage text instead of being handled by Qt.
    if (!parser.parse(app.arguments()))
        return usage(optionProblem(parser));
    if (parser.isSet(help)) {
        std::fputs(usageText().toUtf8().constData(), stdout);
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    if (args.isEmpty())
        return usage(QStringLiteral("Chybí příkaz."));
    const Verb* verb = findVerb(args.first());
    if (!verb)
        return usage(QStringLiteral("Neznámý příkaz: %1").arg(args.first()));
    // A verb-bound option given to another verb is refused here, before the verb's own check; the
    // forms within a verb, such as save against correct, are left to that check.
    for (const Option& o : options())
        if (!o.verbs.isEmpty() && parser.isSet(QString::fromLatin1(o.name))
            && !o.verbs.contains(QLatin1String(verb->name)))
            return usage(QString::fromUtf8(o.misuse));
    if (const QString problem = verb->check(args, parser); !problem.isEmpty())
        return usage(problem);

    // --yes and --progress are set on the console dialogs once, before any verb runs.
    ConsoleDialogs dialogs(parser.isSet(QStringLiteral("yes")));
    dialogs.setShowProgress(parser.isSet(QStringLiteral("progress")));
    // Only Error is caught: its message is told through the dialogs and the exit code is 1.
    try {
        return run(*verb, args, parser, dialogs,
                   AppPaths::resolve(parser.value(QStringLiteral("data-dir")), parser.value(QStringLiteral("work-dir")),
                                     parser.value(QStringLiteral("server"))));
    } catch (const Error& e) {
        dialogs.message(e.message());
    }
    return 1;
}
