#pragma once

#include "master/roweditor.h"

#include <QList>

class QRadioButton;

namespace kmenak {

class DBEdit;
class TFGlobal;
struct FieldSpec;

// "Středisko": the editor of a centre, a forest district ("Polesí") or an
// expedition warehouse ("Expediční sklad") that owns a warehouse and its
// section 0.
class TFEditStredisko : public RowEditor {
    Q_OBJECT
public:
    explicit TFEditStredisko(TFGlobal& global, QWidget* parent = nullptr);

    static const QList<FieldSpec>& fields();

    // Sets the kind from the current centre without a word: an expedition
    // warehouse when its ES names a warehouse that exists.
    void showCentreKind();
    void prepareForPicture() override { showCentreKind(); }

    // The kind chosen by the user.
    void RBPolesiClick();
    void RBExpedicniSkladClick();

    DBEdit* DBECislo() const { return cislo_; }
    DBEdit* DBEIDZavod() const { return idZavod_; }
    DBEdit* DBEIDPodnik() const { return idPodnik_; }
    DBEdit* DBEIDStredisko() const { return idStredisko_; }
    DBEdit* DBEES() const { return es_; }
    DBEdit* DBENazev() const { return nazev_; }
    DBEdit* DBEPopis() const { return popis_; }
    QRadioButton* RBPolesi() const { return polesi_; }
    QRadioButton* RBExpedicniSklad() const { return expedicniSklad_; }
    // Whether the expedition-warehouse number is shown as one still to be created.
    bool warehouseMissingShown() const;

protected:
    void prepare(bool inserting) override;
    // The kind decides what goes with the centre: its warehouse and section.
    bool save() override;

private:
    // Whether a warehouse with this number exists.
    bool warehouseExists(const QVariant& number) const;
    // Writes the expedition-warehouse number of the centre the editor shows.
    void proposeWarehouse();
    void showWarehouseMissing(bool missing);

    DBEdit* cislo_;
    DBEdit* idZavod_;
    DBEdit* idPodnik_;
    DBEdit* idStredisko_;
    DBEdit* es_;
    DBEdit* nazev_;
    DBEdit* popis_;
    QRadioButton* polesi_;
    QRadioButton* expedicniSklad_;
};

} // namespace kmenak
