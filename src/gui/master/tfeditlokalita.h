#pragma once

#include "data/dataset.h"
#include "master/roweditor.h"
#include "widgets/dbedit.h"

#include <QList>

class QLineEdit;

namespace kmenak {

class TFGlobal;
class TFPorostyXml;
struct FieldSpec;

// "Sklad - lokalita": the editor of a locality of the current section: its
// number ("Kód"), its type from the code list, its name (the type's short
// name once a type is chosen) and the forest-plan stand it lies in.
class TFEditLokalita : public RowEditor {
    Q_OBJECT
public:
    explicit TFEditLokalita(TFGlobal& global, QWidget* parent = nullptr);

    static const QList<FieldSpec>& fields();

    // Opens the list of types.
    void openTypes();
    void prepareForPicture() override { openTypes(); }

    // The controls' actions, as using them does.
    void typeChosen(int index);
    void EtazClick();
    void BOdebratClick();

    DBEdit* DBEIDLokalita() const { return idLokalita_; }
    DBLookupCombo* DBLCBLokalita() const { return typ_; }
    DBEdit* DBEIdEtaz() const { return idEtaz_; }
    QLineEdit* EEtaz() const { return etaz_; }
    QPushButton* BOdebrat() const { return odebrat_; }
    DBEdit* DBENazev() const { return nazev_; }
    DBEdit* DBEPopis() const { return popis_; }
    DataSet& types() { return types_; }

protected:
    void prepare(bool inserting) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void numberEdited();
    void showStand();

    QueryDataSet types_;
    FieldLink standLink_;
    DBEdit* idLokalita_;
    DBLookupCombo* typ_;
    DBEdit* idEtaz_;
    QLineEdit* etaz_;
    QPushButton* odebrat_;
    DBEdit* nazev_;
    DBEdit* popis_;
};

} // namespace kmenak
