#pragma once

#include "base/progress.h"
#include "eudr/plotmap.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>
#include <utility>

class QIODevice;

namespace kmenak {

class Database;

// The stand storeys and species of a forest-plan exchange file (root
// DATAISLH, levels LHC > ODD > DIL > POR > PSK > ETZ > DRV), as the import
// stores them.
//
// An attribute the file does not give is read as empty text, and empty text
// is stored as the empty value of its column: '' in a text column (so the
// stand text "12a12" loses only the missing part) and NULL in a number
// column, which has no empty text.
struct PlanStorey {
    std::optional<qint64> lhcKod;
    QString lhcNaz;
    std::optional<qint64> odd;
    QString dil;
    QString por;
    QString psk;
    QString etaz;
};

struct PlanSpecies {
    int storey = 0; // index into ForestPlanData::storeys
    QString drZkr;
    std::optional<double> drZasCel;
};

// A stand group's shape the import refused, and why (in Czech).
struct PlotRefusal {
    PlotKey key;
    QString reason;
    bool keyComplete = true; // false when LHC_KOD or ODD is missing: not kept in the map
};

struct ForestPlanData {
    QVector<PlanStorey> storeys;
    QVector<PlanSpecies> species;
    // The stand groups' shapes (PSK_OBRAZ), transformed to WGS 84, and those
    // refused; a stand group without PSK_OBRAZ has neither.
    QVector<Plot> plots;
    QVector<PlotRefusal> refusals;
};

// The designation of a stand group in messages: "LHC 411203, 12a1/12a1".
QString plotKeyText(const PlotKey& key);

// Reads the whole file and checks every value the import stores. Each LHC
// element starts the data afresh, so the result holds the last one's
// storeys. Throws AppError with a Czech message naming the element and its
// line when the file cannot be read or parsed, its root is not DATAISLH, it
// has no LHC, ODD or LHC_KOD is not a whole number or DR_ZAS_CEL is not a
// number written with a decimal point, or when PROJ is not available for a
// plan with shapes. A shape that cannot be used is not an error of the file:
// it goes to refusals with its reason. fileName only names the file in
// messages.
ForestPlanData readForestPlan(QIODevice& device, const QString& fileName, const Progress& progress = {});
ForestPlanData readForestPlanFile(const QString& fileName, const Progress& progress = {});

// Replaces LhpDrv and LhpEtaz by the plan in one transaction. A storey
// keeps its IdEtaz across imports, matched by LHC_KOD, ODD, DIL, POR, PSK
// and ETAZ, so that localities (Lokalita.IdEtaz), records (Vykon.ID_Etaz,
// ID_Etaz_Cil) and the stock (Stav0, Stav) still name the same stand; a new
// storey is numbered after the largest number in use or referred to. A
// storey the plan no longer has is deleted unless something refers to it:
// then it stays with its species and is returned (one Czech line each).
// With a map file, its tables PlochaPSK and OdmitnutaPSK are replaced in
// the same transaction (the file is attached to the stock connection for it
// and created when missing), the kept storeys are marked there
// (EtazMimoPlan) and their stand groups keep their earlier shape when the
// plan gives none (PlochaMimoPlan). A map file that is not a database or is
// damaged is renamed to "<map>.poskozena" and made anew. On a database
// error or a stop (Cancelled) nothing changes in either file, and a map
// file that was not there is not left behind. On a server ledger these
// tables are the ledger's own and the map file is not used.
struct StoredPlan {
    QStringList storeysOutOfPlan; // kept because something refers to them
    QString damagedMapSetAside;   // where a damaged map went, or empty
};
StoredPlan storeForestPlan(Database& stock, const ForestPlanData& plan, const Progress& progress = {},
                           const QString& mapFile = {});

// The designation of a stand storey in hints and lists: ODD, DIL, POR and
// ETAZ one after another (12, "a", "1", "2" give "12a12"); an empty part
// gives nothing.
QString standText(const QVariant& odd, const QVariant& dil, const QVariant& por, const QVariant& etaz);

struct PlanImportCounts {
    int storeys = 0;
    int species = 0;
    int shapes = 0; // stand groups whose shape was stored
    QVector<PlotRefusal> refusedShapes;
    QStringList storeysOutOfPlan; // kept because something refers to them
    QString damagedMapSetAside;
};

// The Czech lines naming each refused shape and its reason, for the screen
// and the command line.
QStringList refusedShapeLines(const PlanImportCounts& counts);
// What an import read, for the status line: the file as shown and the
// counts.
QString planImportSummary(const QString& shownFile, const PlanImportCounts& counts);

// Why no stand storey can be chosen from a plan of storeyCount storeys;
// empty when one can.
QString storeyChoiceProblem(qint64 storeyCount);

// The forest plan of the data module: the import into LhpEtaz and LhpDrv
// and the list of stand designations other screens take their hints from.
class ForestPlan {
public:
    // mapFile is the file of the stand groups' shapes (KmenakMapa.sl3);
    // without it the import stores no shapes.
    explicit ForestPlan(Database& stock, QString mapFile = {}) : stock_(stock), mapFile_(std::move(mapFile)) {}

    // Reads and checks the whole file, then replaces both tables and the
    // shapes in one transaction (as storeForestPlan) and reloads the stand
    // list. A file that is
    // refused (an AppError with the message) or a stop (Cancelled) leaves
    // the tables, the map file and the list as they were.
    PlanImportCounts XmlToDb(const QString& xmlFile, const Progress& progress = {});

    // Reloads the stand list from LhpEtaz.
    void NactiSeznJprl();
    // The stand text of the storey, or empty text when the list has none.
    QString fjprl(qint64 idEt) const;
    // "IdEtaz=stand text", one per row of LhpEtaz in its order.
    QStringList SeznJprl() const;
    int standCount() const { return int(stands_.size()); }

private:
    Database& stock_;
    QString mapFile_;
    QMap<qint64, QString> stands_; // IdEtaz is the rowid: the map keeps the table's order
};

} // namespace kmenak
