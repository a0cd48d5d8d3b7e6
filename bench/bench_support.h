#pragma once

#include "base/dialogs.h"
#include "app/paths.h"
#include "app/startup.h"
#include "app/tfglobal.h"

#include <QTemporaryDir>

#include <memory>

namespace kmenak::bench {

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
        prepareDatabaseFiles(paths);
        global = std::make_unique<TFGlobal>(paths, dialogs);
        working = startWork(*global) == StartResult::Working;
    }
};

} // namespace kmenak::bench
