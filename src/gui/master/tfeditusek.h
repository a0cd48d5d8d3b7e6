#pragma once

#include "master/roweditor.h"

#include <QList>

namespace kmenak {

class DBEdit;
class TFGlobal;
struct FieldSpec;

// "Úsek": the editor of a section; a new section gets the next free number
// in its centre.
class TFEditUsek : public RowEditor {
    Q_OBJECT
public:
    explicit TFEditUsek(TFGlobal& global, QWidget* parent = nullptr);

    static const QList<FieldSpec>& fields();

    DBEdit* DBECislo() const { return cislo_; }
    DBEdit* DBEIDUsek() const { return idUsek_; }
    DBEdit* DBENazev() const { return nazev_; }
    DBEdit* DBEPopis() const { return popis_; }

protected:
    void prepare(bool inserting) override;

private:
    DBEdit* cislo_;
    DBEdit* idUsek_;
    DBEdit* nazev_;
    DBEdit* popis_;
};

} // namespace kmenak
