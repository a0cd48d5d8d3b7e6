#pragma once

#include "master/roweditor.h"

#include <QList>

namespace kmenak {

class DBEdit;
class TFGlobal;
struct FieldSpec;

// "Závod": the editor of a plant; a new plant gets the next free number.
class TFEditZavod : public RowEditor {
    Q_OBJECT
public:
    explicit TFEditZavod(TFGlobal& global, QWidget* parent = nullptr);

    static const QList<FieldSpec>& fields();

    DBEdit* DBECislo() const { return cislo_; }
    DBEdit* DBEIDZavod() const { return idZavod_; }
    DBEdit* DBENazev() const { return nazev_; }
    DBEdit* DBEIDPodnik() const { return idPodnik_; }

protected:
    void prepare(bool inserting) override;

private:
    DBEdit* cislo_;
    DBEdit* idZavod_;
    DBEdit* nazev_;
    DBEdit* idPodnik_;
};

} // namespace kmenak
