#pragma once

#include <QLabel>
#include <QPointer>

namespace kmenak {

// The line at the bottom of a screen that says what the last operation did
// and where it wrote. The whole text is its tooltip when the line is too
// short for it.
class StatusLine : public QLabel {
    Q_OBJECT
public:
    explicit StatusLine(QWidget* parent = nullptr);

    void say(const QString& text);
    QString said() const { return said_; }

    // The status line of window's window, or null.
    static StatusLine* of(const QWidget* window);
    // The status line of the window the user last worked in, while it is
    // shown: a modal dialog without one (an editor opened from a screen)
    // reports there.
    static StatusLine* lastActive();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString said_;
    QPointer<QWidget> watched_;
    static QPointer<StatusLine> lastActive_;
};

// Puts a status line below everything else of screen, whose layout is a
// box layout.
StatusLine* addStatusLine(QWidget* screen);

} // namespace kmenak
