/*
 * Keeps a status line's full text apart from what fits. say stores the text and makes it the
 * tooltip, and each resize elides it in the middle to the current width. Each line filters its own
 * window's activations, so the shared lastActive_ names the line whose window the user last
 * activated, or the last one shown while its window was active.
 */
#include "widgets/statusline.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFontMetrics>

#include <algorithm>

namespace kmenak {

QPointer<StatusLine> StatusLine::lastActive_;

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("statusLine"));
    // A long text must not widen its screen; it is shortened instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setMinimumWidth(120);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void StatusLine::say(const QString& text)
{
    said_ = text;
    setToolTip(text);
    elide();
}

StatusLine* StatusLine::of(const QWidget* window)
{
    return window ? window->window()->findChild<StatusLine*>() : nullptr;
}

StatusLine* StatusLine::lastActive()
{
    // A destroyed line, or one whose window is hidden, gives null rather than a stale target.
    return lastActive_ && lastActive_->window()->isVisible() ? lastActive_.data() : nullptr;
}

bool StatusLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watched_ && event->type() == QEvent::WindowActivate)
        lastActive_ = this;
    return QLabel::eventFilter(watched, event);
}

void StatusLine::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // The window is known only once the line sits in it.
    if (watched_ != window()) {
        // Moving to another window drops the filter on the old one, so only the current window's
        // activations count.
        if (watched_)
            watched_->removeEventFilter(this);
        watched_ = window();
        watched_->installEventFilter(this);
    }
    // Claims lastActive_ when shown, not only on a later activation.
    if (window()->isActiveWindow())
        lastActive_ = this;
}

void StatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void StatusLine::elide() { setText(fontMetrics().elidedText(said_, Qt::ElideMiddle, std::max(0, width()))); }

StatusLine* addStatusLine(QWidget* screen)
{
    auto* layout = qobject_cast<QBoxLayout*>(screen->layout());
    // qFatal aborts the program, so a screen without a box layout fails at once.
    if (!layout)
        qFatal("addStatusLine: %s has no box layout", screen->metaObject()->className());
    auto* line = new StatusLine(screen);
    layout->addWidget(line);
    return line;
}

} // namespace kmenak
