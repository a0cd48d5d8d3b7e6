#pragma once

#include "data/dataset.h"
#include "master/roweditor.h"
#include "widgets/dbedit.h"

#include <QList>

class QPlainTextEdit;

namespace kmenak {

class TFGlobal;
struct FieldSpec;

// "Lokalita externího dodavatele": the editor of a place of an external
// supplier where purchased wood lies: its number ("Kód"), supplier, IČO,
// type, name and description.
class TFEditExtLokalita : public RowEditor {
    Q_OBJECT
public:
    explicit TFEditExtLokalita(TFGlobal& global, QWidget* parent = nullptr);

    static const QList<FieldSpec>& fields();

    // Opens the table when it is closed, and the list of types.
    void openTable();
    void prepareForPicture() override { openTable(); }

    // A type chosen in the list, as choosing it does.
    void typeChosen(int index);

    DBEdit* DBEIDLokalita() const { return idLokalita_; }
    DBEdit* DBEIDDodavatel() const { return idDodavatel_; }
    DBEdit* DBEICO() const { return ico_; }
    DBLookupCombo* DBLCBLokalita() const { return typ_; }
    DBEdit* DBENazev() const { return nazev_; }
    QPlainTextEdit* DBMPopis() const { return popis_; }
    DataSet& types() { return types_; }

protected:
    void prepare(bool inserting) override;

private:
    void showPopis();
    void popisTyped();

    QueryDataSet types_;
    FieldLink popisLink_;
    DBEdit* idLokalita_;
    DBEdit* idDodavatel_;
    DBEdit* ico_;
    DBLookupCombo* typ_;
    DBEdit* nazev_;
    QPlainTextEdit* popis_;
    bool showingPopis_ = false;
};

} // namespace kmenak
