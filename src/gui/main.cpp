// kmenak: the desktop application.
#include "app/apperror.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "app/tform1.h"
#include "app/version.h"
#include "widgets/qtdialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>

#include <cstdio>
#include <memory>

using namespace kmenak;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kmenak"));
    QApplication::setApplicationDisplayName(QStringLiteral("BORVAN DŘÍVÍ"));
    QApplication::setApplicationVersion(QString::fromLatin1(kVersion));

    QCommandLineParser parser;
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Složka databází."),
                                     QStringLiteral("dir"));
    const QCommandLineOption workDir(QStringLiteral("work-dir"), QStringLiteral("Pracovní složka."),
                                     QStringLiteral("dir"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Uloží obrázky všech oken do složky a skončí."),
                                        QStringLiteral("dir"));
    parser.addOptions({dataDir, workDir, screenshot});
    parser.addHelpOption();
    parser.process(app);

    // Taking pictures must never wait for a click.
    const bool shooting = parser.isSet(screenshot);
    std::unique_ptr<Dialogs> dialogs;
    if (shooting)
        dialogs = std::make_unique<ConsoleDialogs>();
    else
        dialogs = std::make_unique<QtDialogs>();

    try {
        const AppPaths paths = AppPaths::resolve(parser.value(dataDir), parser.value(workDir));
        TForm1 form1(paths);
        TFGlobal global(paths, *dialogs);
        if (auto* qt = dynamic_cast<QtDialogs*>(dialogs.get()))
            qt->setParent(&form1);

        form1.show();
        // A failed start has been reported and the window stays up; a
        // database that could not be upgraded ends the program untouched.
        if (startWork(global) == StartResult::Ended && !shooting)
            return 1;

        if (shooting) {
            const QDir dir(parser.value(screenshot));
            QDir().mkpath(dir.path());
            const bool saved = form1.grab().save(dir.filePath(QStringLiteral("TForm1.png")));
            global.CloseData();
            return saved ? 0 : 1;
        }
        const int rc = app.exec();
        global.CloseData();
        return rc;
    } catch (const AppError& e) {
        dialogs->message(e.message());
        return 1;
    }
}
