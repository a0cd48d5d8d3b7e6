#pragma once

#include "base/dialogs.h"
#include "app/paths.h"
#include "data/dataset.h"
#include "data/database.h"

#include <QObject>

#include <memory>

namespace kmenak {

class ForestPlan;
struct Services;

// The data module: the connections and the chain of shared tables that
// screens and the command line share. The operations on them are the
// services' (services()), one per subsystem.
class TFGlobal : public QObject {
    Q_OBJECT
public:
    // Creation: makes the working folders, connects both databases (the start
    // goes on after a failure; the stock file's is told by the start's own
    // opening, the code list's here) and reads the user and computer name.
    TFGlobal(const AppPaths& paths, Dialogs& dialogs, QObject* parent = nullptr);
    ~TFGlobal() override;

    const AppPaths& paths() const { return paths_; }
    Dialogs& dialogs() const { return dialogs_; }

    QString UserName;
    QString ComputerName;

    Database FDConnectionKmenak;   // the stock database
    Database FDConnectionCiselnik; // the code lists and the working tables
    Database FDConnectionObnova;   // the source side of a restore

    TableDataSet FDTPodnik;
    TableDataSet FDTZavod;
    TableDataSet FDTStredisko;
    TableDataSet FDTUsek;
    TableDataSet FDTLokalita;
    TableDataSet FDTVyrobniList;
    TableDataSet FDTVykon;
    TableDataSet FDTDodaciList;
    TableDataSet FDTDodavka;
    TableDataSet FDTFaktura;
    TableDataSet FDTSklady;
    TableDataSet FDTCenikSort;
    TableDataSet FDTDataSazbaDPH;
    TableDataSet FDTStav;
    TableDataSet FDTStav0;
    TableDataSet FDTLokalitaExt; // external suppliers' localities; opened by its screens

    QueryDataSet FDQCZpusobProvedeni;
    QueryDataSet FDQCVlhkost;

    // The forest-plan import and the stand designations (SeznJprl, fjprl)
    // that screens take their hints from; loaded whenever the data open.
    ForestPlan& Lhp() const { return *lhp_; }

    // Opens the stock connection with its foreign keys; a failure is
    // thrown naming the file.
    void connectStock();
    // Closes every table on the stock connection, then the connection.
    void CloseData();

    // The data module's tables that show the rows of master's current row.
    QList<DataSet*> DetailTables(const DataSet& master);

    // The operations, one service per subsystem.
    Services& services() const { return *services_; }

private:
    QList<DataSet*> stockDataSets();

    AppPaths paths_;
    Dialogs& dialogs_;
    std::unique_ptr<ForestPlan> lhp_;
    // Last: the services guard the tables above and go before them.
    std::unique_ptr<Services> services_;
};

} // namespace kmenak
