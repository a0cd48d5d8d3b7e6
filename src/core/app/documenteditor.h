#pragma once

#include "base/event.h"
#include "data/dataset.h"
#include "documents/working.h"
#include "stock/negativestock.h"
#include "stock/stockupkeep.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kmenak {

class TFGlobal;

// What the production document and the delivery note share: the document
// edited is the current row of a header table of the data module, loaded
// anew on every move of its cursor; a save leaves the cursor on what it
// wrote; a correction writes its documents in one transaction. Once a save has committed
// it stands: what fails after it (showing the document, the stock rebuild)
// is told as a warning naming the document, never as a failed save, so
// nobody writes it twice. A committed save that counts in the stock (a
// confirmation, a correction, or any save when every document counts) and
// whose rebuilt stock is below zero at a place and assortment the document
// moves (before or after the save) says so as a warning.
class DocumentEditor {
public:
    DocumentEditor(const DocumentEditor&) = delete;
    DocumentEditor& operator=(const DocumentEditor&) = delete;

    // The key (ID_Podnik, ID_Zavod, ID_Stredisko, ID_Usek, ID_Doklad) of the
    // data module's current stored document; empty when none is stored.
    QVariantList currentKey() const;
    // "plant/centre/section/number" of a document's key.
    static QString keyText(const QVariantList& key);
    // Whether the current document is stored and stamped.
    bool stamped() const;

    // Whether the working tables hold work not saved: an edit still open
    // with values changed, or rows that differ from what was last loaded.
    bool unsaved();
    // Leaving the document's screen: with work not saved asks "Uložit
    // změny?"; "Ano" saves it open ("Zapsat bez potvrzení") and leaves only
    // when that succeeded, "Ne" drops it, "Storno" stays. A new document
    // never saved is dropped with its changes, and at once when nothing
    // was typed into it. Whether the screen may go.
    bool leave();
    // Drops the work not saved: the working tables' edits, a new document
    // being inserted (or an edit typed in the register's list); the
    // working tables are loaded again.
    void dropChanges();

    // The documents a correction by subtraction (or an acceptance) leaves,
    // by their keys.
    struct Correction {
        QVariantList superseded;  // Oprava -1, stamped again
        QVariantList correction;  // Oprava 1, stamped, the m3 negated
        QVariantList replacement; // Oprava 0, open
    };

protected:
    // A document apart from the working tables: the header by working
    // column name in capitals, the lines (records) by working column name,
    // in the order they are written.
    struct DocumentRows {
        QVariantMap header;
        QList<QVariantMap> lines;
    };

    // kind names the document in messages ("Výrobní doklad").
    DocumentEditor(TFGlobal& global, TableDataSet& documents, const QString& kind);
    virtual ~DocumentEditor() = default;

    // Loads the data module's current document into the working tables.
    virtual void reload() = 0;
    // What follows every save, whatever its result.
    virtual void finishSave() = 0;
    // Writes the working tables back (the save without what follows it).
    virtual SaveResult save(bool potvrdit) = 0;
    // The free document number of the current section.
    virtual qint64 freeNumber() = 0;
    // The working tables, header first.
    virtual QList<TableDataSet*> workingSets() = 0;
    // What the working tables hold, as rows.
    virtual DocumentRows workingRows() = 0;
    // The same, the lines in the order the SQL order clause gives.
    DocumentRows workingRowsOrdered(const QString& order);
    // The key of the document the rows make.
    virtual QVariantList rowsKey(const DocumentRows& rows) = 0;
    // Writes the rows into the stock database over the stored document
    // oldKey (as a new one when appendNew): the document write of a save.
    // The stock upkeep it began.
    virtual std::unique_ptr<StockUpkeep> writeRows(const DocumentRows& rows, const QVariantList& oldKey,
                                                   bool appendNew) = 0;
    // What keeps a document of a correction from being written over the
    // stored one storedKey; empty when it may be.
    virtual QString correctionProblem(const DocumentRows& rows, const QVariantList& storedKey) = 0;
    // The messages of a write the database refuses: the number the section
    // has already (%1 the number), anything else.
    virtual QString numberTakenMessage() const = 0;
    virtual QString notWrittenMessage() const = 0;
    // Drops the working tables and creates them empty.
    virtual void createWorkingTables() = 0;
    // The working tables created once, then opened.
    void ensureTables();
    // Whether the working header has a year and a month from 1 on.
    bool hasYearAndMonth(const WorkingColumn& year, const WorkingColumn& month);
    // Where the stored document with this key moves wood.
    virtual PlaceAssortments stockPlaces(const QVariantList& key) = 0;
    // What the working tables hold once loaded: the document as stored,
    // which unsaved() compares with.
    void rememberLoaded();

    // save, then finishSave whatever its result. A failure after save
    // committed is told as a warning and the committed result returned;
    // one before it is thrown on once finishSave has run.
    SaveResult saveAndFinish(bool potvrdit);
    // What every save begins with: the edits still typed in the working
    // tables and in the register's list posted. The working header's row
    // (column names in capitals) and whether the document is a new one
    // being inserted; none when there is nothing to save or an edit was
    // refused (its own check said why). AppError for a stamped document
    // outside a correction.
    struct SaveStart {
        QVariantMap header;
        bool inserting = false;
    };
    std::optional<SaveStart> beginSave();
    // What every save ends with: in one transaction of the stock database
    // the rows written over oldKey (see writeDocument); then the data
    // module's list on the key and the working tables loaded. A
    // confirmation refused for a missing year or month (confirmable false)
    // is told and the document saved open.
    SaveResult commitSave(const DocumentRows& rows, const QVariantList& oldKey, bool appendNew, bool inserting,
                          bool potvrdit, bool confirmable);
    // Inside a transaction of the stock database: the rows written over
    // oldKey, the key stamped as confirmed by this user and computer when
    // stamp, and the stock kept. A database that refuses the writes is an
    // AppError (numberTakenMessage, notWrittenMessage). The key written.
    QVariantList writeDocument(const DocumentRows& rows, const QVariantList& oldKey, bool appendNew, bool stamp);
    // The text copy written to the file name in the data folder when it is
    // not empty; FileError when it cannot be written. The text.
    QString writeTextFile(const QString& text, const QString& fileName);
    // After a save: the data module's list read again and on the key (a
    // new document that was being inserted dropped first), then loaded.
    void showSaved(bool inserting, const QVariantList& key);
    // Runs the writes of a correction in one transaction of the stock
    // database, committed when steps returns true; steps names the
    // document the cursor ends on. Otherwise the original document is
    // shown again. Then loaded and finishSave run; their failure after the
    // commit is a warning naming what (e.g. "Oprava odpočtem") was written.
    // Whether it was committed.
    bool runSequence(const QString& what, const std::function<bool(QVariantList& end)>& steps);
    // The working tables as rows for a correction: the edits still typed
    // posted; none when there is no header or an edit was refused, and
    // when the header has no year and month (told: a correction stamps).
    std::optional<DocumentRows> correctionStart(const WorkingColumn& year, const WorkingColumn& month);
    // One document of a correction written over the stored storedKey
    // (in place when superseding it), checked first; the key written.
    QVariantList writeCorrection(const DocumentRows& rows, const QVariantList& storedKey, bool stamp);
    // The correction by subtraction: asks (unless told not to), then the
    // three documents written as one sequence: the document superseded,
    // the m3 column of the lines negated under the next free number (the
    // header's numberColumn) and stamped, then back under another one,
    // open. alsoWrite runs inside the transaction once all three are
    // written. None when declined.
    std::optional<Correction> subtract(bool ask, const WorkingColumn& year, const WorkingColumn& month,
                                       const QString& numberColumn, const QString& m3Column,
                                       const std::function<void(const Correction&)>& alsoWrite = {});
    TFGlobal& global_;
    TableDataSet& documents_;
    bool tablesReady_ = false;

    // The data module's list read again and on the key; the working tables
    // stay as they are.
    void showKey(const QVariantList& key);

private:
    QList<QVariantList> workingContent();
    // After a committed save and its rebuild: the places left below zero.
    void tellNegativeStock(PlaceAssortments places, const QString& written);
    QString kind_;
    // Every document a save or a sequence has written since it began.
    QList<QVariantList> writtenKeys_;
    QList<QVariantList> loaded_;
    std::optional<std::pair<QVariantList, SaveResult>> committed_;
    bool loading_ = false;
    std::vector<Subscription> subscriptions_;
};

} // namespace kmenak
