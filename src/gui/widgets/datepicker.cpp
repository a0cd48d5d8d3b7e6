/*
 * Wraps QDateEdit with the d.M.yyyy format and a calendar popup and turns its events into three
 * signals. shown_ holds the date last shown, closed on or clicked at; the popup's hiding emits
 * closeUp, a left click on the edit emits clicked, and leaving the edit emits edited only when the
 * date differs from shown_.
 */
#include "widgets/datepicker.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QMouseEvent>

namespace kmenak {

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("d.M.yyyy"));
    setCalendarPopup(true);
    // The calendar lives in a popup window of its own; its hiding is the
    // close of the calendar.
    if (QCalendarWidget* calendar = calendarWidget())
        calendar->window()->installEventFilter(this);
    lineEdit()->installEventFilter(this);
    connect(this, &QAbstractSpinBox::editingFinished, this, &DatePicker::editingDone);
    showDate(QDate::currentDate());
}

void DatePicker::showDate(const QDate& date)
{
    shown_ = date;
    setDate(date);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* event)
{
    // Each signal first records the current date, so a date picked in the calendar is not reported
    // again by edited().
    if (event->type() == QEvent::Hide && calendarWidget() && watched == calendarWidget()->window()) {
        shown_ = date();
        emit closeUp();
    } else if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        shown_ = date();
        emit clicked();
    }
    return QDateEdit::eventFilter(watched, event);
}

void DatePicker::mouseReleaseEvent(QMouseEvent* event)
{
    QDateEdit::mouseReleaseEvent(event);
    // Skipped while the calendar is open, so the click that opens it is not a plain click.
    if (event->button() == Qt::LeftButton && !(calendarWidget() && calendarWidget()->window()->isVisible())) {
        shown_ = date();
        emit clicked();
    }
}

void DatePicker::editingDone()
{
    // Leaving the edit with the date last recorded reports nothing.
    if (date() == shown_)
        return;
    shown_ = date();
    emit edited();
}

} // namespace kmenak
