#pragma once

#include <QList>
#include <QVariantList>
#include <QString>
#include <QVariant>

namespace kmenak {

class DataSet;
struct WorkingColumn;
class ProductionDocument;
class TFGlobal;

// The record the editor "Výkony" has open: the current row of the
// production document's working records, in editing from begin() until
// write() or cancel(), and what the editor shows beside the row's own
// columns (the LHC, the skidding's target, a manipulation's issue and
// receipts). Nothing reaches the stock database before the document is
// saved.
class PerformanceRecord {
public:
    PerformanceRecord(TFGlobal& global, ProductionDocument& document);
    PerformanceRecord(const PerformanceRecord&) = delete;
    PerformanceRecord& operator=(const PerformanceRecord&) = delete;

    // A place as the editor shows it.
    struct Place {
        QVariant id;
        QVariant idEtaz;
        QString nazev;
        QVariant odd;
        QString dil, por, etaz;
    };
    // A manipulation's issue or one of its receipts.
    struct Part {
        QVariant kod;
        QString popis;
        QVariant m3;
        QVariant prm;
    };

    // Opens a new record (numbered on) or the current one. False when the
    // document has no header row or no current record to edit.
    bool begin(bool insert);
    bool inserting() const { return insert_; }
    // Whether OK may write: not on a stamped document; why not.
    bool mayWrite() const;
    QString mayWriteHint() const;

    // Shown beside the row.
    QVariant lhc;
    Place target;
    QVariant expeditionWarehouse; // the centre's ES, in an expedition-warehouse centre
    Part issue;
    QList<Part> receipts;

    // The descriptions of the row's movement kind, performance and
    // sub-performance.
    QString movementText() const;
    QString performanceText() const;
    QString subPerformanceText() const;

    // Which panels the row's movement kind shows; a manipulation's rows
    // are loaded (NactiManipulaci) whenever it turns into one.
    struct Panels {
        bool locality = true;
        bool target = false;
        bool quantity = true;
        bool manipulation = false;
    };
    Panels NastavPanely();
    // The panels as the last NastavPanely (run by begin) left them.
    Panels panels() const { return panels_; }
    void NactiManipulaci();

    // The code chooser's OK: each string that is a whole number of at least
    // 0 replaces its column (the sub-performance follows the full code).
    void setCodes(const QString& pohyb, const QString& vykon, const QString& podvykon);

    // The locality type the chooser offers for the place and for the
    // target; 0 for every type.
    int localityType() const;
    int targetType() const;
    // The chooser's current row taken as the place or the target.
    void takeLocality(const DataSet& chosen);
    void takeTarget(const DataSet& chosen);

    // The assortment and the quantities, prm following m3 through the RFP.
    void setSortiment(const QVariant& kod);
    void m3Changed();
    void setIssueSortiment(const QVariant& kod);
    void setIssueM3(const QVariant& m3);
    // A receipt's assortment (a new receipt when row is past the end) and
    // its m3; its prm follows.
    void setReceiptSortiment(int row, const QVariant& kod);
    void setReceiptM3(int row, const QVariant& m3);
    void addReceipt();
    // After "Vymazat záznam ?".
    bool removeReceipt(int row);
    // Why the record's prm is empty, when it is for want of an RFP.
    QString prmNote() const;
    // Why prm are not typed: they follow m3 by the assortment's RFP, or
    // the assortment has none. Of the record, and of a manipulation's issue.
    QString prmHint() const;
    QString issuePrmHint() const;

    // OK: checks the record (a message and false when it cannot be
    // written; the editor stays open), then writes it and, for a
    // manipulation, rewrites all its rows, in one transaction.
    bool write();
    // "Zpět": the row's changes dropped, a new row removed.
    void cancel();
    // Whether anything that may be written changed since begin(): the
    // row, the target or a manipulation's issue and receipts.
    bool changed() const;

private:
    QString problem() const;
    // What changed() compares.
    QVariantList content() const;
    QVariant rowValue(const WorkingColumn& column) const;
    void set(const WorkingColumn& column, const QVariant& value);
    QVariantList sectionKey() const;
    QString missingRfpNote(const QVariant& kod) const;
    QString prmHintOf(const QVariant& kod) const;

    TFGlobal& global_;
    ProductionDocument& document_;
    bool insert_ = false;
    Panels panels_;
    QVariantList opened_;
};

} // namespace kmenak
