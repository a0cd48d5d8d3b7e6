#pragma once

#include "master/placechooser.h"

#include <optional>

namespace kmenak {

class TFEditOdberatel;
class TFGlobal;

// "Odběratelé": the chooser of a customer's warehouse beside the stock
// lying there.
class TFVyberOdberatel : public PlaceChooser {
    Q_OBJECT
public:
    explicit TFVyberOdberatel(TFGlobal& global, QWidget* parent = nullptr);

    // The warehouse positioned on when shown, and after OK the one chosen.
    qint64 idsklad = 0;
    // The note is a sale: no expedition warehouses are offered.
    bool bprodej = false;

    // Shows the chooser on the warehouse; the chosen one, nothing after "Zpět".
    std::optional<qint64> choose(qint64 current);

    // "Nový odběratel".
    void BPridatClick() override;

protected:
    void prepareList() override;
    void positionList() override;
    void bindStock() override;
    void takeResult() override;
};

} // namespace kmenak
