#pragma once

#include <QSize>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;

namespace kmenak {

// A track bar from 3 to 10 between a button that steps down and one that
// steps up, after the label "Zvětšení:". Position 5 is the design size of its screen.
class ZoomBar : public QWidget {
    Q_OBJECT
public:
    explicit ZoomBar(QWidget* parent = nullptr);

    int position() const;
    void setPosition(int position);
    QSlider* TrackBar1() const { return trackBar_; }
    QToolButton* SpeedButton1() const { return down_; } // one step smaller
    QToolButton* SpeedButton2() const { return up_; }   // one step larger
    QLabel* label() const { return label_; }

signals:
    void positionChanged(int position);

private:
    QLabel* label_;
    QSlider* trackBar_;
    QToolButton* down_;
    QToolButton* up_;
};

// Scales a screen with its zoom bar: at position P the screen is P/5 of its
// design size (fonts and window), 60 % at 3, 200 % at 10. A screen that
// starts at its design size with the bar at 3 (stock, statistics) takes the
// rule from the first change on.
class ScreenZoom : public QObject {
    Q_OBJECT
public:
    // reference: the control whose design height is the zoom reference.
    ScreenZoom(QWidget* screen, ZoomBar* bar, QWidget* reference, int initialPosition = 5);

    int Meritko100() const { return meritko100_; }
    double scale() const { return scale_; }

private:
    void apply(int position);

    QWidget* screen_;
    int meritko100_;
    double designFont_;
    QSize designSize_;
    QSize designMinimum_;
    double scale_ = 1.0;
};

} // namespace kmenak
