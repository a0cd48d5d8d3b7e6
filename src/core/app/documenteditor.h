#pragma once

#include "base/event.h"
#include "data/dataset.h"
#include "documents/working.h"
#include "stock/negativestock.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace kmenak {

class TFGlobal;

// What the production document and the delivery note share: the document
// edited is the current row of a header table of the data module, loaded
// anew on every move of its cursor; a save leaves the cursor on what it
// wrote; a correction runs several saves as one. Once a save has committed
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
    // Whether a correction (or an acceptance) is running.
    bool correcting() const { return correcting_; }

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
    // Where the stored document with this key moves wood.
    virtual PlaceAssortments stockPlaces(const QVariantList& key) = 0;
    // What the working tables hold once loaded: the document as stored,
    // which unsaved() compares with.
    void rememberLoaded();

    // save, then finishSave whatever its result. A failure after save
    // committed is told as a warning and the committed result returned.
    SaveResult saveAndFinish(bool potvrdit);
    // What save calls right after its commit: the document written and how.
    void committed(const QVariantList& key, SaveResult result);
    // After a save: the data module's list read again and on the key (a
    // new document that was being inserted dropped first), then loaded.
    void showSaved(bool inserting, const QVariantList& key);
    // Runs the saves of a correction with the correction flag set, in one
    // transaction of the stock database, committed when steps returns true;
    // steps names the document the cursor ends on. Otherwise the original
    // document is shown again. Then loaded and finishSave run; their failure
    // after the commit is a warning naming what (e.g. "Oprava odpočtem")
    // was written. Whether it was committed.
    bool runSequence(const QString& what, const std::function<bool(QVariantList& end)>& steps);
    // The three saves of a correction by subtraction as one sequence: the
    // document superseded, the quantity column of the lines negated under
    // the next free number and stamped, then back under another one, open.
    // alsoWrite runs inside the transaction once all three are written.
    std::optional<Correction> subtract(const QString& headerTable, const QString& linesTable,
                                       const QString& m3Column,
                                       const std::function<void(const Correction&)>& alsoWrite = {});
    // The stamp of a confirmation as the documents store it.
    static QString stampNow();
    TFGlobal& global_;
    TableDataSet& documents_;
    bool tablesReady_ = false;
    bool correcting_ = false;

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
