#pragma once

#include "master/placechooser.h"

#include <optional>

namespace kmenak {

class TFEditExtLokalita;
class TFGlobal;

// "FVyberExtLokalita": the chooser of an external supplier's locality beside
// the stock lying there.
class TFVyberExtLokalita : public PlaceChooser {
    Q_OBJECT
public:
    explicit TFVyberExtLokalita(TFGlobal& global, QWidget* parent = nullptr);

    // The locality positioned on when shown, and after OK the one chosen.
    qint64 id_lokalita = 0;

    // Shows the chooser on the locality; the chosen one, nothing after "Zpět".
    std::optional<qint64> choose(qint64 current);

    // "Přidat lokalitu": a new external locality in its editor; after OK it
    // is listed and current.
    void BPridatClick() override;

protected:
    void positionList() override;
    void bindStock() override;
    void takeResult() override;
};

} // namespace kmenak
