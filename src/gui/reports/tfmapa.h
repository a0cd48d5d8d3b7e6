#pragma once

#include "eudr/tracing.h"
#include "widgets/screen.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;

namespace kmenak {

class TFGlobal;

// "Mapa porostů": the forest plan's stand groups as their shapes, those a
// due-diligence statement traced the sold wood to filled, the others only
// outlined.
class TFMapa : public QDialog, public ScreenBase {
    Q_OBJECT
public:
    explicit TFMapa(TFGlobal& global, QWidget* parent = nullptr);

    // Reads every shape of the map file and marks the traced stand groups.
    void showTraced(const Traced& traced);
    // What the invoice of the most notes was traced to.
    void prepareForPicture() override;

    int shapeCount() const;
    int markedCount() const;
    QLabel* legend() const { return legend_; }
    QPushButton* BBZpet() const { return zpet_; }

private:
    class Canvas;
    Canvas* canvas_;
    QLabel* legend_;
    QPushButton* zpet_;
};

// After an export: the map of what was traced, when the screen has one.
void showEudrMap(TFMapa* mapa, const Traced& traced);

} // namespace kmenak
