#pragma once

#include "base/dialogs.h"
#include "base/event.h"
#include "app/paths.h"
#include "data/dataset.h"
#include "data/sqlite.h"
#include "stock/stockupkeep.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace kmenak {

class ForestPlan;
struct Traced;

// The data module: the connections, the chain of shared tables and the
// operations several screens call. Screens and the command line use this
// one object.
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

    // Opens the stock database for work: checks its version (a database of
    // another version is upgraded through a backup and a restore), converts
    // old sub-performance codes, opens the chain, seeds the rows that must
    // exist and loads the stand list. False when the database is not open for
    // work because the user did not save the backup the upgrade needs, or the
    // upgrade failed (the user has been told; the file is as it was).
    // Database errors are thrown.
    bool OpenData();
    // Closes every table on the stock connection, then the connection.
    void CloseData();

    // -1 when the stock database has no DBVerze.
    int DatabaseVersion();

    // Old sub-performance codes (performance*1000 + sub*10 + kind) into the
    // current form (performance*10000 + sub*100 + kind).
    void ConvertOldSubPerformances();
    // DPH of every price-list row from the VAT rates.
    void SortimDph();
    // Fills the VAT rates from the code list when there are none.
    void SazbyDPHZCiselniku();
    // Whether the tree species of the code list is coniferous; false for a
    // code it does not hold.
    bool Jehlicnan(int kod);
    // Removes delivery-note links to invoices that do not exist.
    void DodListFNull();
    // Deletes the enterprise's invoices that no note refers to; each deletion
    // asks, and "Ne" ends the clean-up.
    void FaktDodListNull();
    // Deletes the current invoice after the question, its notes' links in
    // the same transaction. False when declined.
    bool deleteCurrentInvoice();
    // Empties the working tables of the document screens.
    void EmptyWorkingTables();

    // --- the enterprise hierarchy
    // Whether the current centre is an expedition warehouse (its ES above 0).
    bool StrediskoJeES() const;
    // The data module's tables that show the rows of master's current row.
    QList<DataSet*> DetailTables(const DataSet& master);
    // Whether nothing depends on the current row of ds: no row in any of its
    // detail tables (opened first when closed) and, for a unit, no row of
    // the opening state under it.
    bool PotvrdVymaz(DataSet& ds);
    // How the centre editor's OK ended.
    enum class CentreSave { Saved, Refused, Failed };
    // Saves the centre being edited in FDTStredisko. An expedition warehouse
    // (asExpeditionWarehouse) needs its ES above 0 ("Chybný kód Skladu.", the
    // changes cancelled: Refused); it gets its Sklady row "ES" when there is
    // none, and its section 0 (or first section) takes the centre's name and
    // description. Failed when the database refused the centre (the user
    // has been told; the row stays in editing).
    CentreSave UlozStredisko(bool asExpeditionWarehouse);

    // --- warehouses and localities
    // Whether a document, a delivery line or a centre refers to the
    // warehouse; the first reference found has then been told. Guards the
    // deletion and the renumbering of a warehouse. exceptCentre (ID_Podnik,
    // ID_Zavod, ID_Stredisko) is a centre whose own link to the warehouse
    // does not count: the expedition centre that is being deleted with it.
    bool IdSkladVazba(qint64 idSklad, const QVariantList& exceptCentre = {});
    // Whether a production record (as its place or as the target of
    // skidding) or a delivery note (as its supplier) of the current
    // locality's section refers to the locality number; told as above.
    bool IdLokalitaVazba(qint64 idLokalita);
    // Whether a delivery note buys at the external locality; told as above.
    bool IdLokalitaExtVazba(qint64 idLokalitaExt);

    // --- documents
    // The section (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek) of the
    // current row of FDTUsek; empty when there is none.
    QVariantList currentSection() const;
    // The free production-document and delivery-note numbers of the
    // current section: the smallest positive numbers not in use.
    qint64 VolnyVyrL();
    qint64 VolnyDokl();
    // A new production document appended to the current section, being
    // inserted: the free number as its number and batch, this year and
    // month. False when refused (no section; the user has been told). A
    // new document still being inserted stays the one new document.
    bool NovyVyrobniList();
    // A new delivery note likewise; its supplier is the centre's expedition
    // warehouse, or else the current locality; VAT is charged.
    bool NovyDodaciList();

    // --- stock
    // "Zahrnout jen potvrzené záznamy": only stamped documents count in
    // every stock view. On at start; it keeps its value for the whole run.
    bool confirmedOnly() const { return confirmedOnly_; }
    void setConfirmedOnly(bool on) { confirmedOnly_ = on; }
    // Rebuilds Stav with the switch, unless nothing the rebuild reads has
    // changed since the last one: no write of this program (counted by the
    // connection) or of another one (the database's data version), and the
    // same switch. The result would be the same row for row. True when it
    // rebuilt; then FDTStav and FDTStav0 have been re-read and stockRebuilt
    // told.
    bool ObnovStav();
    // Rebuilds whether or not anything changed.
    void forceObnovStav();
    // The stock's upkeep across the write of a document (its stored key,
    // empty for a new one, and its header as written), made inside the
    // write's transaction before it writes; none when Stav is not current,
    // and then the next ObnovStav rebuilds it.
    std::unique_ptr<StockUpkeep> stockUpkeep(StockUpkeep::Source source, const QVariantList& storedKey,
                                             const QVariantMap& written);
    // After the writes, before their commit: Stav brought up to date when the
    // upkeep is sure of the rebuild's result (the next ObnovStav, once
    // committed, then only tells it), otherwise left to that rebuild.
    void keepStock(const std::unique_ptr<StockUpkeep>& upkeep);
    // After every rebuild that ran.
    Event stockRebuilt;
    // Counts the rebuilds that ran; a view built at another number is out
    // of date.
    quint64 stockGeneration() const { return stockGeneration_; }

    // Where the user works, for the main window: the current enterprise's
    // name, the year of the ledger (the latest of its documents and opening
    // state) and the data folder.
    QString ledgerDescription();

    // The year-end closing "Roční uzávěrka" on the stock as the last rebuild
    // left it (rebuilt first when a document changed since): the first
    // question (unless askFirst is false), the copy of
    // the database to a file the user names (checked before anything else
    // is written), the closing state in CopyStav, the year (askYear gets
    // the years to offer and the proposed one and returns the one chosen),
    // then in one transaction the documents deleted, the opening state
    // replaced and the stock rebuilt. True when the year was closed; false
    // when declined or refused (the user has been told why; the database is
    // as it was). Database errors are thrown, with nothing deleted.
    bool RocniUzaverka(bool askFirst, const std::function<int(const QList<int>& years, int proposed)>& askYear);

    // --- maintenance of the stock database file
    // The save dialog for the database files.
    FileDialog databaseDialog(const QString& fileName = {}) const;
    // Copies the stock database to a file the user confirms; the file
    // written, or empty when none was (cancelled, declined or failed; a
    // failure has been reported).
    QString Zaloha();
    // Replaces the stock database file by the empty template; the caller
    // reopens it with OpenData. Throws AppError when it cannot be written.
    void CistaDB();
    // Replaces the stock database by the template filled from fName, then
    // OpenData. A source that cannot be used is refused with a message before
    // anything changes; the new database is built beside the old one and
    // moved into place only when complete. False when refused or failed.
    bool Obnova(const QString& fName);
    // Whether the alias is among the databases of the connection.
    bool AttachedDB(Database& connection, const QString& alias);
    // Attaches the file of connection to the code-list connection under
    // alias, unless attached already. Errors are ignored.
    void AttachDB(Database& connection, const QString& alias);
    void DetachDB(const QString& alias);

    // The main window's maintenance buttons, with their questions.
    bool ObnovaDatabaze();
    bool PrazdnaDatabaze();

    // --- due diligence (EUDR)
    // What the note "Z/S/U/N" (or, with empty note, the invoice) sold and the
    // stand groups it may have come from. Throws AppError.
    Traced EudrTrace(const QString& note, qint64 invoice);
    // Traces the note "Z/S/U/N" or the invoice and writes the GeoJSON of its
    // plots to file and the statement's summary beside it, from the shapes
    // in the map file (opened read-only). Throws AppError naming what is
    // missing; nothing is written then. Returns the summary's path.
    QString ExportEudr(const QString& note, qint64 invoice, const QString& file);
    // The screens' button: asks for the file (cancel: nothing happens, empty
    // text returned), exports and tells both files' names.
    QString EudrSave(const QString& note, qint64 invoice);

private:
    void connectStock();
    QList<DataSet*> stockDataSets();

    AppPaths paths_;
    Dialogs& dialogs_;
    std::unique_ptr<ForestPlan> lhp_;
    std::vector<Subscription> subscriptions_;
    bool confirmedOnly_ = true;
    // What the last rebuild read: the opening of the connection, its change
    // count and the database's data version after the rebuild, the switch.
    struct StockInputs {
        quint64 opening = 0;
        qint64 changes = -1;
        qint64 dataVersion = -1;
        bool confirmedOnly = true;
        bool operator==(const StockInputs&) const = default;
    };
    StockInputs currentStockInputs();
    // After a rebuild: the count, the shared stock tables re-read, the event.
    void announceStockRebuilt(bool openingChanged);
    void guardOpeningState();
    void guardHierarchy();
    // The two halves of PotvrdVymaz, told apart in the refusal: rows in a
    // detail table of ds, rows of the opening state under its unit.
    bool hasDetailRows(DataSet& ds);
    bool openingStateHolds(DataSet& ds);
    void guardPlaces();
    void guardDocuments();
    StockInputs lastStockInputs_;
    // Stav was kept current by a write, or the opening state seeded by one;
    // not told yet.
    bool stockKept_ = false;
    bool openingSeeded_ = false;
    // A document header about to be inserted into a current stock.
    bool stockStaysAfterPost_ = false;
    quint64 stockGeneration_ = 0;
};

} // namespace kmenak
