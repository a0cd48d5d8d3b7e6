#include "widgets/keyboard.h"

#include "widgets/screen.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <vector>

namespace kmenak {

namespace {

std::vector<const ScreenBase*>& screens()
{
    static std::vector<const ScreenBase*> list;
    return list;
}

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus; }

// The line edit inside a spin box or combo box is part of that box.
QWidget* boxOf(QWidget* w)
{
    if (qobject_cast<QLineEdit*>(w) && w->parentWidget()
        && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

bool isEditBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
           || qobject_cast<const QComboBox*>(w);
}

bool isButton(const QWidget* w) { return qobject_cast<const QPushButton*>(w) || qobject_cast<const QToolButton*>(w); }

// The item view that w is a cell editor (or part) of.
QAbstractItemView* viewAround(QWidget* w)
{
    for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(p))
            return view;
    return nullptr;
}

// A view's own state is protected; a cell editor's parent is its viewport.
bool isCellEditor(QWidget* w)
{
    QAbstractItemView* view = viewAround(w);
    return view && w != view && view->viewport()->isAncestorOf(w);
}

bool plainEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
           && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// The widgets w stands for in the tab order.
QList<QWidget*> tabMembers(QWidget* w)
{
    if (takesTab(w))
        return {w};
    QList<QWidget*> members;
    for (QWidget* c = w->nextInFocusChain(); c != w; c = c->nextInFocusChain())
        if (w->isAncestorOf(c) && takesTab(c) && !members.contains(c))
            members.append(c);
    return members;
}

} // namespace

void KeyboardRules::install()
{
    static QPointer<KeyboardRules> rules;
    if (rules || !qApp)
        return;
    rules = new KeyboardRules(qApp);
    qApp->installEventFilter(rules);
}

void KeyboardRules::addScreen(const ScreenBase* screen) { screens().push_back(screen); }

void KeyboardRules::removeScreen(const ScreenBase* screen)
{
    auto& list = screens();
    list.erase(std::remove(list.begin(), list.end(), screen), list.end());
}

bool KeyboardRules::isScreen(const QWidget* window)
{
    if (!window)
        return false;
    // A screen derives from its widget class and from ScreenBase; both
    // lead to the same complete object.
    const void* object = dynamic_cast<const void*>(window);
    return std::any_of(screens().begin(), screens().end(),
                       [object](const ScreenBase* s) { return dynamic_cast<const void*>(s) == object; });
}

QWidget* KeyboardRules::nextBox(QWidget* widget)
{
    QWidget* box = boxOf(widget);
    QWidget* window = box->window();
    if (!isEditBox(box) || isCellEditor(box))
        return nullptr;
    // The chain runs through the window once; reaching it again means no
    // box follows.
    for (QWidget* w = box->nextInFocusChain(); w && w != box && w != window; w = w->nextInFocusChain()) {
        if (box->isAncestorOf(w) || boxOf(w) != w || w->window() != window)
            continue;
        if (!takesTab(w) || !w->isEnabled() || !w->isVisibleTo(window) || isButton(w))
            continue;
        if (w->focusProxy() && !w->isAncestorOf(w->focusProxy()))
            continue;
        return w;
    }
    return nullptr;
}

QWidget* KeyboardRules::zpetButton(QWidget* window)
{
    if (!window)
        return nullptr;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->window() != window || !b->isVisibleTo(window) || !b->isEnabled())
            continue;
        if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Zpět"))
            return b;
    }
    return nullptr;
}

bool KeyboardRules::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!isScreen(widget->window()))
        return false;

    if (plainEnter(key)) {
        // An open list takes Enter as its choice.
        if (auto* combo = qobject_cast<QComboBox*>(boxOf(widget)); combo && combo->view()->isVisible())
            return false;
        QWidget* next = nextBox(widget);
        if (!next)
            return false;
        next->setFocus(Qt::TabFocusReason);
        return true;
    }

    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
        // A cell being edited takes Esc back first.
        if (isCellEditor(widget))
            return false;
        auto* zpet = qobject_cast<QPushButton*>(zpetButton(widget->window()));
        if (!zpet)
            return false;
        zpet->click();
        return true;
    }
    return false;
}

QWidget* appendToTabChain(QWidget* previous, QWidget* widget)
{
    if (!widget)
        return previous;
    // Qt 6.4 moves nothing after the last widget of a window's chain; a
    // widget made for the while is last instead, and leaves the chain
    // when it goes.
    QWidget end(widget->window());
    end.setFocusPolicy(Qt::TabFocus);
    for (QWidget* member : tabMembers(widget)) {
        if (previous)
            QWidget::setTabOrder(previous, member);
        previous = member;
    }
    return previous;
}

void setTabChain(std::initializer_list<QWidget*> widgets)
{
    QWidget* previous = nullptr;
    for (QWidget* w : widgets)
        previous = appendToTabChain(previous, w);
}

} // namespace kmenak
