/*
 * Builds the zoom bar's label, step buttons and slider, and relays slider changes as
 * positionChanged. ScreenZoom records the screen's font, size and minimum size once, along with a
 * reference control's height. On each later position change it recomputes all three from those
 * recorded design values, never from the current ones, so rounding does not build up over repeated
 * steps.
 */
#include "widgets/zoombar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include <cmath>

namespace kmenak {

ZoomBar::ZoomBar(QWidget* parent) : QWidget(parent)
{
    down_ = new QToolButton(this);
    down_->setText(QStringLiteral("−"));
    down_->setToolTip(QStringLiteral("Zmenšit"));
    up_ = new QToolButton(this);
    up_->setText(QStringLiteral("+"));
    up_->setToolTip(QStringLiteral("Zvětšit"));
    trackBar_ = new QSlider(Qt::Horizontal, this);
    trackBar_->setRange(3, 10);
    trackBar_->setPageStep(1);
    trackBar_->setTickPosition(QSlider::TicksBelow);
    trackBar_->setValue(5);
    trackBar_->setMinimumWidth(90);
    trackBar_->setToolTip(QStringLiteral("Velikost písma a okna"));
    label_ = new QLabel(QStringLiteral("Zvětšení:"), this);
    label_->setBuddy(trackBar_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(label_);
    layout->addSpacing(4);
    layout->addWidget(down_);
    layout->addWidget(trackBar_);
    layout->addWidget(up_);
    // Tab as laid out: the slider sits between the buttons.
    setTabOrder(down_, trackBar_);
    setTabOrder(trackBar_, up_);

    // The slider keeps the position within 3 to 10.
    connect(down_, &QToolButton::clicked, this, [this] { trackBar_->setValue(trackBar_->value() - 1); });
    connect(up_, &QToolButton::clicked, this, [this] { trackBar_->setValue(trackBar_->value() + 1); });
    connect(trackBar_, &QSlider::valueChanged, this, &ZoomBar::positionChanged);
}

int ZoomBar::position() const { return trackBar_->value(); }

void ZoomBar::setPosition(int position) { trackBar_->setValue(position); }

ScreenZoom::ScreenZoom(QWidget* screen, ZoomBar* bar, QWidget* reference, int initialPosition)
    : QObject(screen), screen_(screen)
{
    // Polishing first lets the style settle the font and size that are then kept as design values.
    screen_->ensurePolished();
    meritko100_ = reference->sizeHint().height();
    designFont_ = screen_->font().pointSizeF();
    designSize_ = screen_->size();
    designMinimum_ = screen_->minimumSize();
    {
        // With the slider's signals blocked, no listener of positionChanged hears the initial
        // position. The screen keeps its design size until the first change.
        const QSignalBlocker quiet(bar->TrackBar1());
        bar->setPosition(initialPosition);
    }
    connect(bar, &ZoomBar::positionChanged, this, &ScreenZoom::apply);
}

// With Meritko100 21 at position 7, 21·7/5 = 29.4 rounds to 29, so the scale is 29/21 ≈ 1.381. At
// position 3, 12.6 rounds to 13, giving 0.619, and position 5 gives 1.
void ScreenZoom::apply(int position)
{
    // The reference ends at round(Meritko100 * P / 5) pixels; the screen with it.
    scale_ = std::nearbyint(meritko100_ * position / 5.0) / meritko100_;
    QFont font = screen_->font();
    font.setPointSizeF(designFont_ * scale_);
    screen_->setFont(font);
    // The minimum is set before the resize, so a smaller target is not held back by the old,
    // larger minimum.
    screen_->setMinimumSize(designMinimum_ * scale_);
    screen_->resize(designSize_ * scale_);
}

} // namespace kmenak
