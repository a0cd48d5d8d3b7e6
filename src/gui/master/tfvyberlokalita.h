#pragma once

#include "master/placechooser.h"

#include <optional>

namespace kmenak {

class TFEditLokalita;
class TFGlobal;

// "Lokality": the chooser of a locality of the current section, optionally
// of one type only, beside the stock lying there.
class TFVyberlokalita : public PlaceChooser {
    Q_OBJECT
public:
    explicit TFVyberlokalita(TFGlobal& global, QWidget* parent = nullptr);

    // The locality positioned on when shown, and after OK the one chosen.
    qint64 idLokalita = 0;

    // Only localities of the type are listed; none lists all.
    void setTypeFilter(std::optional<int> type);
    // Shows the chooser on the locality; the chosen one, nothing after "Zpět".
    std::optional<qint64> choose(qint64 current);

    // "Přidat lokalitu".
    void BPridatClick() override;

protected:
    void prepareList() override;
    void positionList() override;
    void bindStock() override;
    void takeResult() override;
};

} // namespace kmenak
