#pragma once

#include "app/documenteditor.h"
#include "base/event.h"
#include "data/dataset.h"
#include "documents/working.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

#include <vector>

namespace kmenak {

class TFGlobal;

// The production document "Výrobní doklad" being edited: the current row of
// the data module's VyrobniList copied with its records into the working
// tables of the code-list database, where the screens and the command line
// change it, and written back from there in one transaction.
class ProductionDocument : public DocumentEditor {
public:
    explicit ProductionDocument(TFGlobal& global);

    // The working tables: one header row, the records ordered by number.
    TableDataSet header;
    TableDataSet records;

    // Loads the data module's current document (or, with none, the header
    // of document 1 of the current section) into the working tables;
    // unsaved changes there are dropped. Runs on every move of the
    // document cursor.
    void NaplnDataSet();

    using SaveResult = kmenak::SaveResult;
    // Writes the working tables back (the header, every record anew) in one
    // transaction; stamps it when potvrdit. A save refused (a stamped
    // document, a record that cannot be written, a number used) throws
    // AppError and writes nothing; a confirmation refused for a missing
    // year or month is told and the document saved open. The stock is
    // rebuilt after it, whatever the result; a failure after the commit is
    // a warning and the result stands.
    SaveResult ZapisDoklad(bool potvrdit);
    // Whether the working header has the year and month a confirmation
    // stamps; without them a confirming save writes the document open.
    bool confirmable();

    // Which controls the current document allows; a button that cannot act
    // has the reason in its hint.
    struct Lock {
        bool save = true;       // "Zapsat bez potvrzení"
        bool confirm = true;    // "Zapsat a potvrdit"
        bool correct = false;   // "Oprava odpočtem"
        bool records = true;    // the record navigator
        bool editorOk = true;   // OK of the record editor
        QString saveHint;
        QString confirmHint;
        QString correctHint;
        QString editorOkHint;
    };
    Lock NastavZamceni() const;
    // After every load, save and correction.
    Event lockChanged;

    // "Oprava odpočtem" on the current stamped document: asks (unless told
    // not to), then in one transaction supersedes it, adds the stamped
    // correction document with the m3 negated and the open replacement; the
    // data module's cursor ends on the replacement. None when it may not
    // be corrected or the question is declined; AppError when a save of
    // the three is refused (nothing changed).
    std::optional<Correction> OpravaOdpoctem(bool ask = true);

    // Replaces the working header's year, month, batch and kind of
    // administration and every record by values named as the columns of
    // VyrobniList and Vykon (Podvykon the full sub-performance); a record's
    // stand (ID_Etaz) fills its compartment fields and the header's LHC,
    // the centre its expedition warehouse (IdSklad). Values are kept as
    // given for the save's checks. Throws AppError for a column it does not
    // know, a value not of its column's kind (a boolean or a text where a
    // number belongs) and a column the program fills given otherwise.
    void fillWorking(const QVariantMap& headerValues, const QList<QVariantMap>& recordValues);

    // A new record row numbered one above the highest; false when the
    // document's records may not be changed.
    bool appendRecord();
    // Deletes the current record after the question; a record of a
    // manipulation goes with every row of that manipulation.
    bool deleteRecord();

    // The text copy with the columns in the order given (the visible ones
    // in table order when empty); empty when the document has no header
    // or no records.
    QString text(const QStringList& headerOrder = {}, const QStringList& recordOrder = {});
    // The same text, written to "VyrobniList.txt" in the data folder when
    // it is not empty. Throws FileError when the file cannot be written.
    QString exportText(const QStringList& headerOrder = {}, const QStringList& recordOrder = {});

    // Descriptions for the hints: movement kind, performance, full
    // sub-performance identifier, assortment; empty for an unknown code.
    void NactiCiselniky();
    QString movementText(const QVariant& code) const;
    QString performanceText(const QVariant& code) const;
    QString subPerformanceText(const QVariant& code) const;
    QString assortmentText(const QVariant& code) const;
    // The names behind a record's numbers: the tree species, a locality of
    // the document's section, a warehouse; empty for an unknown number.
    QString speciesText(const QVariant& code) const;
    QString localityText(const QVariant& idLokalita) const;
    QString warehouseText(const QVariant& idSklad) const;

private:
    void reload() override { NaplnDataSet(); }
    void finishSave() override;
    SaveResult save(bool potvrdit) override;
    qint64 freeNumber() override;
    QList<TableDataSet*> workingSets() override;
    DocumentRows workingRows() override;
    QVariantList rowsKey(const DocumentRows& rows) override;
    std::unique_ptr<StockUpkeep> writeRows(const DocumentRows& rows, const QVariantList& oldKey, bool appendNew) override;
    QString correctionProblem(const DocumentRows& rows, const QVariantList& storedKey) override;
    QString numberTakenMessage() const override;
    QString notWrittenMessage() const override;
    void createWorkingTables() override;
    PlaceAssortments stockPlaces(const QVariantList& key) override;

    QHash<qint64, QString> pohyb_, vykon_, podvykon_, sortiment_, drevina_;
};

} // namespace kmenak
