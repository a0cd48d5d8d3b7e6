// kmenak-cli: the application's core for scripts, batch work and checks.
// Every verb runs the start-up first, exactly as the desktop program does.
#include "info.h"

#include "app/apperror.h"
#include "app/dialogs.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "app/version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace kmenak;

namespace {

const char* const kUsage =
    "Použití: kmenak-cli [--data-dir SLOŽKA] [--work-dir SLOŽKA] [--yes] PŘÍKAZ\n"
    "Příkazy:\n"
    "  init   spuštění programu (vytvoří soubory a složky) a konec\n"
    "  info   verze, cesty, verze databáze a počty řádků všech tabulek\n";

int usage(const QString& problem)
{
    std::fprintf(stderr, "%s\n%s", problem.toUtf8().constData(), kUsage);
    return 2;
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
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({dataDir, workDir, yes, help});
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
    if (verb != QLatin1String("init") && verb != QLatin1String("info"))
        return usage(QStringLiteral("Neznámý příkaz: %1").arg(verb));
    if (args.size() != 1)
        return usage(QStringLiteral("Příkaz %1 nemá další argumenty.").arg(verb));

    ConsoleDialogs dialogs(parser.isSet(yes));
    try {
        const AppPaths paths = AppPaths::resolve(parser.value(dataDir), parser.value(workDir));
        prepareDatabaseFiles(paths);
        TFGlobal global(paths, dialogs);
        if (!startWork(global))
            return 1;

        QTextStream out(stdout);
        if (verb == QLatin1String("info"))
            printInfo(global, out);
        out.flush();
        global.CloseData();
    } catch (const AppError& e) {
        dialogs.message(e.message());
        return 1;
    } catch (const DbError& e) {
        dialogs.message(e.message());
        return 1;
    }
    return 0;
}
