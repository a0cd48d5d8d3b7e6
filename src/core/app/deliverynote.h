#pragma once

#include "app/documenteditor.h"
#include "base/event.h"
#include "data/dataset.h"
#include "documents/delivery.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kmenak {

class TFGlobal;

// The delivery or purchase note "Dodací a výkupní lístek" being edited: the
// current row of the data module's DodaciList copied with its lines into
// the working tables of the code-list database, changed there by the
// screens and the command line, and written back in one transaction.
class DeliveryNote : public DocumentEditor {
public:
    explicit DeliveryNote(TFGlobal& global);

    // The working tables: one header row, the lines.
    TableDataSet header;
    TableDataSet lines;

    // Loads the data module's current note into the working tables;
    // unsaved changes there are dropped. Runs on every move of the note
    // cursor.
    void NaplnDodList();

    // Writes the working tables back (the header, every line anew) in one
    // transaction; stamps the note when potvrdit. Then the invoice links
    // are tidied and the stock rebuilt, whatever the result; a failure
    // there is a warning and the result stands. A save refused throws
    // AppError and writes nothing.
    SaveResult ZapisDodList(bool potvrdit);
    // Whether the working header has the year and month a confirmation
    // stamps; without them a confirming save writes the note open.
    bool confirmable();

    // The kind of the note in the working header.
    NoteKind kind() const;
    // The kind radios: the movement kind and the performance the kind
    // implies (a haulage keeps its own or contracted means); a change into
    // or out of a purchase drops the supplier, which meant another kind of
    // place, and an expedition centre supplies from its own warehouse again.
    // False when the note is stamped or has no header.
    bool setKind(NoteKind kind);

    // Which controls the note allows.
    struct Controls {
        bool save = true;          // "Zapsat bez potvrzení"
        bool confirm = true;       // "Zapsat a potvrdit"
        bool correct = true;       // "Oprava odpočtem"
        QString saveHint;          // why each of the three is off
        QString confirmHint;
        QString correctHint;
        QString lineEditorOkHint;  // why the line editor's OK is off
        bool lineNavigator = true;
        bool lineEditorOk = true;  // OK of the line editor
        bool choosersOk = true;    // OK of the supplier and customer choosers
        QString choosersOkHint;
        bool acceptance = true;    // "Elektronická přejímka"
        QString acceptanceHint;    // why it is off, or what it does
        bool acceptanceOk = true;  // OK of the acceptance dialog
        QString acceptanceOkHint;
        bool radios = true;
        QString radiosHint;
        bool invoiceVisible = false; // "Faktura"
        bool invoiceEnabled = true;
        QString invoiceHint;
        bool vatVisible = false;     // "Fakturovat s DPH"
        bool vatEnabled = true;
        QString vatHint;
        bool supplierVisible = false; // "Dodávající"
        bool customerVisible = true;  // "Přejímající"
    };
    Controls NastavOvladani() const;
    // After every load, save, choice and correction.
    Event controlsChanged;

    // The customer chooser's OK: the warehouse as customer, with the unit
    // of an own centre's expedition warehouse. False when it is the
    // supplier (the user has been told; nothing changed).
    bool chooseCustomer(qint64 idSklad);
    // The supplier choosers' OK. False when the header could not take it.
    bool chooseSupplier(qint64 id);
    // The locality type the chooser offers as the supplier: landings for a
    // haulage, every type (none) for a sale.
    std::optional<int> supplierType() const;
    // Whether the customer chooser offers a sale's customers only.
    bool sale() const { return kind() == NoteKind::Sale; }

    // "Oprava odpočtem" on the current stamped note with lines: asks (unless
    // told not to), then in one transaction supersedes it, adds the stamped
    // correction note with the m3 negated and the open replacement, and
    // removes the invoice link of the first two. None when it may not be
    // corrected or the question is declined; AppError when a save of the
    // three is refused (nothing changed).
    std::optional<Correction> OpravaOdpoctem(bool ask = true);

    // Electronic acceptance. The first identifier no issued or received
    // line of any note carries.
    qint64 NoveIdPrejimka();
    // The acceptance dialog's rows: every working line, received as issued.
    struct AcceptanceRow {
        QVariant idDodavka;
        QVariant kodSort;
        QString sortiment;
        QVariant vydejM3, vydejPrm;
        QVariant prijemM3, prijemPrm;
    };
    QList<AcceptanceRow> acceptanceRows();
    // prm of a received quantity, to two decimals; 0 without an RFP.
    QVariant receivedPrm(const QVariant& kodSort, const QVariant& m3);
    // The received m3 typed for line (counted from 1), with a decimal comma
    // or point; AppError when it is no number from 0 to the bound.
    static double receivedQuantity(int line, const QString& typed);
    // The acceptance of the current stamped note with the identifier and
    // the received m3 of every line in line order: asks (unless told not
    // to), then in one transaction supersedes the note, adds the stamped
    // note issuing its quantities to the acceptance and the open note
    // receiving the accepted ones. None when declined; AppError when
    // refused (nothing written).
    std::optional<Correction> ZapisElPrejimku(const QVariant& id, const QList<double>& received, bool ask = true);

    // A new line numbered one above the highest; false when the note may
    // not be changed.
    bool appendLine();
    // Removes the current line (no question: the note is saved later).
    bool deleteLine();

    // Replaces the header's values (named as the columns of DodaciList) and
    // every line (named as the columns of Dodavka); values are kept as
    // given for the save's checks. A customer brings its unit; a note
    // turned into a purchase, or out of one, keeps no supplier the file
    // does not name; a line keeps its acceptance marks. Throws AppError for
    // a column it does not know, a value not of its column's kind, an
    // external locality on a note that is no purchase or of another
    // supplier, and acceptance marks given otherwise.
    void fillWorking(const QVariantMap& headerValues, const QList<QVariantMap>& lineValues);

    // The text copy with the columns in the order given (the grids' columns
    // when empty); empty when the note has no header or no lines.
    QString text(const QStringList& headerOrder = {}, const QStringList& lineOrder = {});
    // The same, written to "DodaciList.txt" in the data folder when not
    // empty. Throws FileError when it cannot be written.
    QString exportText(const QStringList& headerOrder = {}, const QStringList& lineOrder = {});

    // Hints: the assortment and the movement kind.
    QString assortmentText(const QVariant& code) const;
    QString movementText(const QVariant& code) const;
    // The names of the working header's supplier (a locality of the
    // note's section, the centre's expedition warehouse or, for a purchase,
    // an external locality) and customer; empty while the number names none.
    QString supplierName() const;
    QString customerName() const;

    // The invoice ID was linked to the stored note: the data module's row is
    // read again and the working header takes the link, so that the next
    // save writes it again; a note that held no unsaved work before still
    // holds none. False when the header refused the value.
    bool invoiceLinked(const QVariant& id);

private:
    void reload() override { NaplnDodList(); }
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
    QVariant headerValue(const WorkingColumn& column) const;

    QHash<qint64, QString> sortiment_, pohyb_;
};

} // namespace kmenak
