#pragma once

#include <QDate>
#include <QDateEdit>

namespace kmenak {

// A date edit with a drop-down calendar that tells when the calendar closes
// and when it is clicked, so a screen decides itself when the date goes into
// a field (the picker is not bound to one).
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    // Shows a date as the screen's own value: typing a different one later
    // is reported by edited().
    void showDate(const QDate& date);

signals:
    // The calendar closed, whether a day was picked or not.
    void closeUp();
    // A plain click on the edit (not on its arrow).
    void clicked();
    // The user typed a date other than the one shown and left the edit.
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void editingDone();

    QDate shown_;
};

} // namespace kmenak
