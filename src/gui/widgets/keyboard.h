#pragma once

#include <QObject>

#include <initializer_list>

class QWidget;

namespace kmenak {

class ScreenBase;

// The keys every screen shares, watched once for the whole application:
// Enter in an edit box moves on to the next box as Tab does (the last box
// leaves Enter to the dialog's default button), and Esc clicks the screen's
// "Zpět" button, so that leaving runs the screen's own checks. A grid's
// Insert and Delete are the grid's (DBGrid). Windows that are no screen
// (Qt's own dialogs, message boxes, pop-ups) keep Qt's keys.
class KeyboardRules : public QObject {
    Q_OBJECT
public:
    // Installs the rules on the application once; ScreenBase calls it.
    static void install();
    static void addScreen(const ScreenBase* screen);
    static void removeScreen(const ScreenBase* screen);
    // True when the window is a screen's.
    static bool isScreen(const QWidget* window);

    // The box that Enter in widget moves to: the next box in the tab order,
    // skipping buttons; none when widget is no edit box or the last one.
    static QWidget* nextBox(QWidget* widget);
    // The window's visible and enabled "Zpět" button, if any.
    static QWidget* zpetButton(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

// Puts the widgets into the tab order one after another, in the order
// given; a widget that takes no focus itself stands for its focusable
// children (a navigator's buttons, a panel of radio buttons).
void setTabChain(std::initializer_list<QWidget*> widgets);
// Puts widget (or its focusable children) right after previous in the tab
// order; gives the last of them, previous when there is none.
QWidget* appendToTabChain(QWidget* previous, QWidget* widget);

} // namespace kmenak
