#pragma once

#include "master/roweditor.h"

#include <QList>

namespace kmenak {

class DBEdit;
class TFGlobal;
struct FieldSpec;

// "Podnik": the editor of the enterprise row.
class TFEditPodnik : public RowEditor {
    Q_OBJECT
public:
    explicit TFEditPodnik(TFGlobal& global, QWidget* parent = nullptr);

    static const QList<FieldSpec>& fields();

    DBEdit* DBENazev() const { return nazev_; }
    DBEdit* DBECislo() const { return cislo_; }
    DBEdit* DBEStat() const { return stat_; }
    DBEdit* DBEIDPodnik() const { return idPodnik_; }

protected:
    // A country left blank is the Czech Republic.
    bool save() override;

private:
    DBEdit* nazev_;
    DBEdit* cislo_;
    DBEdit* stat_;
    DBEdit* idPodnik_;
};

} // namespace kmenak
