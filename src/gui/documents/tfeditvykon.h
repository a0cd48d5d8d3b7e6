#pragma once

#include "widgets/fieldform.h"
#include "widgets/screen.h"

#include <QDialog>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class QEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;
class QWidget;

namespace kmenak {

class DBEdit;
struct WorkingColumn;
class DBLookupCombo;
class PerformanceRecord;
class ProductionDocument;
class TFGlobal;

// "Výkony": the modal editor of one record of the production document,
// the current row of its working records. The record's rules are
// PerformanceRecord's; this shows the row, the choosers it opens and the
// manipulation's issue and receipts.
//
// Use: setDocument() once (the application binds the production document
// screen's), then editRecord(true) for a new
// record or editRecord(false) for the current one.
class TFEditVykon : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFEditVykon(TFGlobal& global, QWidget* parent = nullptr);
    ~TFEditVykon() override;

    // The document whose records are edited; the boxes bind to its rows.
    void setDocument(ProductionDocument* document);
    // Bound to the production document screen's document.
    void bindToScreens() override;
    // On the document's first record, put into editing; dropped after.
    void prepareForPicture() override;
    void endPicture() override;

    // True for a new record; set by editRecord.
    bool VykonInsert = false;
    // Opens the record (a new one or the current one), shows the editor
    // modally and gives its result; anything but OK drops the changes.
    int editRecord(bool insert);
    // The first half of editRecord: opens the record and fills the editor
    // without showing it. False (the record dropped) when there is none to
    // open.
    bool openRecord(bool insert);
    // The open record, null before setDocument.
    PerformanceRecord* record() const { return record_.get(); }

    // The controls' actions, as using them does.
    void BBPvpClick();
    void BBEtazClick();
    void BBLokOMVMClick();
    void DrevinaClick();
    void SortimentClick();
    void VydejSortClick();
    // The receipt's assortment; a new receipt when the list is empty.
    void PrijemSortClick(int row);
    void BBManipInsertClick();
    void BBManipDeleteClick();
    void BBOKClick();

    DBEdit* DBE34Zaznam() const { return zaznam_; }
    DBEdit* DBE98PopisCinnost() const { return popis_; }
    DBEdit* DBE33Pohyb() const { return pohyb_; }
    QLineEdit* EPohybPopis() const { return pohybPopis_; }
    DBEdit* DBE51Vykon() const { return vykon_; }
    QLineEdit* EVykonPopis() const { return vykonPopis_; }
    DBEdit* DBE52Podvykon() const { return podvykon_; }
    QLineEdit* EPodvykonPopis() const { return podvykonPopis_; }
    QPushButton* BBPvp() const { return pvp_; }
    DBEdit* DBE53Prostredek() const { return prostredek_; }
    QLineEdit* ELhc() const { return lhc_; }
    DBEdit* DBE26Sklad() const { return sklad_; }
    QGroupBox* PanelLokalita() const { return panelLokalita_; }
    DBEdit* DBELokalita() const { return lokalita_; }
    DBEdit* DBEIdLokalita() const { return idLokalita_; }
    QPushButton* BBEtaz() const { return etaz_; }
    DBEdit* DBE40Odd() const { return odd_; }
    DBEdit* DBE41Dil() const { return dil_; }
    DBEdit* DBEPorost() const { return porost_; }
    DBEdit* DBE43Etaz() const { return etazKod_; }
    QGroupBox* PanelCil() const { return panelCil_; }
    QLineEdit* ELokalitaOMVM() const { return cilNazev_; }
    QLineEdit* EIdLokalitaOMVM() const { return cilId_; }
    QPushButton* BBLokOMVM() const { return cilButton_; }
    QLineEdit* EOddOMVM() const { return cilOdd_; }
    QLineEdit* EDilOMVM() const { return cilDil_; }
    QLineEdit* EPorOMVM() const { return cilPor_; }
    QLineEdit* EEtazOMVM() const { return cilEtaz_; }
    QGroupBox* PanelMnozstvi() const { return panelMnozstvi_; }
    DBEdit* DBEDrevina() const { return drevina_; }
    DBLookupCombo* DBLookupComboBox59() const { return zpusob_; }
    DBEdit* DBEZpProv() const { return zpusobKod_; }
    DBEdit* DBEMnozstvi() const { return mnozstvi_; }
    DBEdit* DBEPrm() const { return prm_; }
    QLabel* LPrmNote() const { return prmNote_; }
    DBEdit* DBEPlocha() const { return plocha_; }
    QLineEdit* ESortiment() const { return sortiment_; }
    DBEdit* DBESortiment() const { return sortimentKod_; }
    QGroupBox* PanelManipulace() const { return panelManipulace_; }
    DBEdit* DBEIdManip() const { return idManip_; }
    DBEdit* DBEDrevPrijManip() const { return drevinaManip_; }
    DBLookupCombo* DBLookupCBZpusProv() const { return zpusobManip_; }
    DBEdit* DBEIdZpProv() const { return zpusobKodManip_; }
    QLineEdit* EVydejSort() const { return vydejSort_; }
    QLineEdit* EVydejKodSort() const { return vydejKod_; }
    QLineEdit* EVydejm3() const { return vydejM3_; }
    QLineEdit* EVydejPrm() const { return vydejPrm_; }
    QTableWidget* DBGManip() const { return prijem_; }
    QPushButton* BBManipInsert() const { return prijemInsert_; }
    QPushButton* BBManipDelete() const { return prijemDelete_; }
    QPushButton* BBOK() const { return ok_; }
    QPushButton* BBZpet() const { return zpet_; }

    // Closing without OK asks about the record's changes: "Ano" writes
    // them as OK does, "Ne" drops them (a new row goes), "Storno" stays.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The editor's parts, each a form of the record's fields on its panel.
    EditorForm& addForm(QWidget* owner);
    // The way of working: a list and its code.
    DBLookupCombo* addZpusob(EditorForm& form, DBEdit** code);
    void buildRecord(QWidget* head);
    void buildPlace();
    void buildTarget();
    void buildQuantity();
    void buildManipulation();
    // OK's work without closing: whether the record was written.
    bool writeRecord();
    // What showing the editor does: the plain boxes from the record, the
    // descriptions and the panels.
    void FormShow();
    void PopisyKodu();
    // Shows the panels that fit the movement kind; reload also loads the
    // manipulation again, as a change of the kind does.
    void NastavPanely(bool reload);
    void showSortiment();
    void showTarget();
    void showIssue();
    void showReceipts();
    void showPrmNote();
    void m3Edited();
    void issueM3Edited();
    // Reports an issue m3 that is no number and shows the one kept; false
    // when there was one.
    bool settleIssueM3();
    void receiptChanged(QTableWidgetItem* item);
    // Runs the assortment chooser on a code for the species; the chosen
    // code, or nothing after "Zpět".
    std::optional<qint64> chooseSortiment(const QVariant& current, const QVariant& drevina);
    QVariant rowValue(const WorkingColumn& column) const;

    // The forms of the record's parts, bound to the document's records.
    std::vector<std::unique_ptr<EditorForm>> forms_;
    ProductionDocument* document_ = nullptr;
    std::unique_ptr<PerformanceRecord> record_;
    // The m3 the prm was last computed from, so that a keystroke that did
    // not change it does not recompute (and redraw the box being typed in).
    QVariant lastM3_;
    int fixedHeight_ = 0;
    bool showingReceipts_ = false;

    DBEdit* zaznam_;
    DBEdit* popis_;
    DBEdit* pohyb_;
    QLineEdit* pohybPopis_;
    DBEdit* vykon_;
    QLineEdit* vykonPopis_;
    DBEdit* podvykon_;
    QLineEdit* podvykonPopis_;
    QPushButton* pvp_;
    DBEdit* prostredek_;
    QLineEdit* lhc_;
    DBEdit* sklad_;
    QGroupBox* panelLokalita_;
    DBEdit* lokalita_;
    DBEdit* idLokalita_;
    QPushButton* etaz_;
    DBEdit* odd_;
    DBEdit* dil_;
    DBEdit* porost_;
    DBEdit* etazKod_;
    QGroupBox* panelCil_;
    QLineEdit* cilNazev_;
    QLineEdit* cilId_;
    QPushButton* cilButton_;
    QLineEdit* cilOdd_;
    QLineEdit* cilDil_;
    QLineEdit* cilPor_;
    QLineEdit* cilEtaz_;
    QGroupBox* panelMnozstvi_;
    DBEdit* drevina_;
    DBLookupCombo* zpusob_;
    DBEdit* zpusobKod_;
    DBEdit* mnozstvi_;
    DBEdit* prm_;
    QLabel* prmNote_;
    DBEdit* plocha_;
    QLineEdit* sortiment_;
    DBEdit* sortimentKod_;
    QGroupBox* panelManipulace_;
    DBEdit* idManip_;
    DBEdit* drevinaManip_;
    DBLookupCombo* zpusobManip_;
    DBEdit* zpusobKodManip_;
    QLineEdit* vydejSort_;
    QLineEdit* vydejKod_;
    QLineEdit* vydejM3_;
    QLineEdit* vydejPrm_;
    QTableWidget* prijem_;
    QPushButton* prijemInsert_;
    QPushButton* prijemDelete_;
    QPushButton* ok_;
    QPushButton* zpet_;
};

} // namespace kmenak
