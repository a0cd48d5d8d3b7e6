#pragma once

#include "base/dialogs.h"
#include "app/paths.h"
#include "app/serverledger.h"
#include "app/startup.h"
#include "app/tfglobal.h"
#include "data/databasefiles.h"
#include "data/database.h"
#include "demo/demoenterprise.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace kmenak::bench {

// With KMENAK_BENCH_SERVER set (a libpq connection string of a maintenance
// database, e.g. "dbname=postgres" inside pg_virtualenv) the programs work
// on server ledgers instead of the files.
inline QString benchServer() { return qEnvironmentVariable("KMENAK_BENCH_SERVER"); }

// A new database of the bench server holding the ledger of a stock file
// (none: an empty ledger); its connection string.
inline QString serverLedgerOf(const QString& stockFile)
{
    static int made = 0;
    const QString name = QStringLiteral("kb_%1_%2").arg(QCoreApplication::applicationPid()).arg(++made);
    Database admin;
    admin.connect(benchServer(), ServerPart::Admin);
    admin.exec(QStringLiteral("create database ") + name);
    // Later keywords of a connection string win.
    const QString conninfo = benchServer() + QStringLiteral(" dbname=") + name;
    initServerLedger(conninfo);
    if (!stockFile.isEmpty())
        pushToServer(conninfo, stockFile);
    return conninfo;
}

// The application's start-up in a fresh temporary folder.
struct StartedApp {
    ConsoleDialogs dialogs;
    QTemporaryDir dir;
    AppPaths paths;
    std::unique_ptr<TFGlobal> global;
    bool working = false;

    StartedApp()
    {
        paths.dataDir = dir.path();
        paths.workDir = dir.path();
        if (!benchServer().isEmpty())
            paths.server = serverLedgerOf({});
        prepareDatabaseFiles(paths);
        global = std::make_unique<TFGlobal>(paths, dialogs);
        working = startWork(*global) == StartResult::Working;
    }
};

// A stock database file of the demo enterprise, generated once per size.
inline const QString& demoStockFile(DemoSize size)
{
    struct Made {
        QTemporaryDir dir;
        QString path;
    };
    static std::map<DemoSize, std::unique_ptr<Made>> made;
    auto& m = made[size];
    if (!m) {
        m = std::make_unique<Made>();
        m->path = QDir(m->dir.path()).filePath(QStringLiteral("Kmenak.sl3"));
        writeStockTemplate(m->path);
        Database db;
        db.open(m->path);
        generateDemo(db, size, 2024);
    }
    return m->path;
}

// The application started on a fresh copy of the demo database.
struct DemoApp {
    // Questions answered "Ano"; the closing copy goes to uzaverka.sl3.
    ConsoleDialogs dialogs{true};
    QTemporaryDir dir;
    AppPaths paths;
    std::unique_ptr<TFGlobal> global;

    explicit DemoApp(DemoSize size)
    {
        paths.dataDir = dir.path();
        paths.workDir = dir.path();
        if (benchServer().isEmpty())
            QFile::copy(demoStockFile(size), paths.stockDatabase());
        else
            paths.server = serverLedgerOf(demoStockFile(size));
        prepareDatabaseFiles(paths);
        global = std::make_unique<TFGlobal>(paths, dialogs);
        if (startWork(*global) != StartResult::Working)
            std::abort();
        dialogs.setFileName(QDir(dir.path()).filePath(QStringLiteral("uzaverka.sl3")));
    }
};

// The application started on the demo database of this size, once per size
// for the whole run, for the benchmarks that only read or rebuild.
inline DemoApp& sharedDemoApp(DemoSize size)
{
    static std::map<DemoSize, std::unique_ptr<DemoApp>> started;
    auto& app = started[size];
    if (!app)
        app = std::make_unique<DemoApp>(size);
    return *app;
}

} // namespace kmenak::bench
