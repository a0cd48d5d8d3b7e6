// kmenak: the desktop application.
#include "app/application.h"
#include "app/datafolderlock.h"
#include "base/error.h"
#include "app/tfglobal.h"
#include "app/serverledger.h"
#include "app/tform1.h"
#include "app/version.h"
#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QIcon>

#include <memory>

using namespace kmenak;

namespace {

// Renders every form to DIR/<class>.png.
bool screenshots(const Screens& screens, const QString& dir)
{
    // mkpath also creates missing parents and succeeds when the folder exists; its result is not
    // checked, so a failed folder shows up as failed saves.
    QDir().mkpath(dir);
    // Each form is readied before grabbing, and endPictures runs after all of them even when some
    // saves failed.
    screens.prepareForPictures();
    bool saved = true;
    for (QWidget* form : screens.forms()) {
        // The class name is cut after its last "::", so "kmenak::TFFaktury" becomes TFFaktury.png.
        const QString name = QString::fromLatin1(form->metaObject()->className()).section(QLatin1String("::"), -1);
        // The save comes before "&& saved", so every form is still saved after a failure, and
        // saved ends false when any one failed.
        saved = form->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))) && saved;
    }
    screens.endPictures();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kmenak"));
    QApplication::setApplicationDisplayName(QStringLiteral("BORVAN DŘÍVÍ"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kmenak.png")));
    loadQtTranslations(app);

    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Složka databází."),
                                     QStringLiteral("dir"));
    const QCommandLineOption workDir(QStringLiteral("work-dir"), QStringLiteral("Pracovní složka."),
                                     QStringLiteral("dir"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Evidence na serveru PostgreSQL (řetězec nebo URI libpq; jinak "
                                                   "proměnná KMENAK_SERVER)."),
                                    QStringLiteral("conninfo"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Uloží obrázky všech oken do složky a skončí."),
                                        QStringLiteral("dir"));
    parser.addOptions({dataDir, workDir, server, screenshot});
    parser.addHelpOption();
    // process() handles --help itself and ends the program on unknown options.
    parser.process(app);

    // Taking pictures must never wait for a click.
    const bool shooting = parser.isSet(screenshot);
    std::unique_ptr<Dialogs> dialogs;
    if (shooting)
        dialogs = std::make_unique<ConsoleDialogs>();
    else
        dialogs = std::make_unique<QtDialogs>();

    try {
        // Options that are not given come in as empty strings, and resolve decides the paths from
        // what is given.
        AppPaths paths = AppPaths::resolve(parser.value(dataDir), parser.value(workDir), parser.value(server));
        if (!paths.server.isEmpty()) {
            // A problem with the server lets the user fall back to the data folder; "no" ends with
            // 1, "yes" clears the server so everything after this works on local files.
            if (const QString problem = serverProblem(paths.server); !problem.isEmpty()) {
                if (!dialogs->question(problem + QStringLiteral("\n\nMá program místo toho pracovat s databází "
                                                                "v datové složce %1?")
                                                     .arg(QDir::toNativeSeparators(paths.dataDir))))
                    return 1;
                paths.server.clear();
            }
        }
        // Before anything in the data folder is written.
        DataFolderLock lock(paths);
        if (!lock.acquire()) {
            dialogs->error(lock.refusal());
            return 1;
        }
        Screens screens(paths, *dialogs);
        // Only the Qt dialogs get the main form as parent; console dialogs stay as they are.
        if (auto* qt = dynamic_cast<QtDialogs*>(dialogs.get()))
            qt->setParent(&screens.form1());

        // A failed start has been reported and the window stays up; a
        // database that could not be upgraded ends the program untouched.
        const StartResult started = screens.start();
        // Pictures are taken whatever start returned, the data is then closed, and the exit code
        // is 0 only when every picture was saved.
        if (shooting) {
            const bool saved = screenshots(screens, parser.value(screenshot));
            screens.global().CloseData();
            return saved ? 0 : 1;
        }
        if (started == StartResult::Ended)
            return 1;
        // Closing the main form ends the event loop and main returns its result.
        QObject::connect(&screens.form1(), &TForm1::closed, &app, &QApplication::quit);
        return app.exec();
    } catch (const Error& e) {
        dialogs->error(e.message());
        return 1;
    }
}
