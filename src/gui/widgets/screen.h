#pragma once

#include "base/event.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace kmenak {

class DataSet;
class DBGrid;
class Dialogs;
class ScreenRegistry;
class TFGlobal;

// What every screen has besides its widget: the data module and the dialogs,
// one guard that turns every error of an action into its message, the
// posting of a pending edit, subscriptions to the shared tables' events
// that end with the screen, and what the application asks of it: its
// main-window button, the grids whose columns the layout file keeps, what
// it does when the data are replaced or its picture is taken, and the other
// screens it opens, found in the registry. A screen derives from its Qt
// widget class first and from this second.
class ScreenBase {
public:
    // The button that opens a screen from the main window.
    struct MainWindowButton {
        QString caption;
        QString hint;
    };
    // A grid whose columns are written to the layout file under section on
    // exit.
    struct SavedGrid {
        QString section;
        const DBGrid* grid;
    };

    // The screen's window gets the shared keys (widgets/keyboard.h).
    explicit ScreenBase(TFGlobal& global);
    ScreenBase(const ScreenBase&) = delete;
    ScreenBase& operator=(const ScreenBase&) = delete;
    virtual ~ScreenBase();

    // None for a screen that only other screens open.
    virtual std::optional<MainWindowButton> mainWindowButton() const { return std::nullopt; }
    virtual QList<SavedGrid> savedGrids() const { return {}; }
    // Once every screen exists: a screen that works on another screen's
    // data binds to them here.
    virtual void bindToScreens() {}
    // After a restore or an empty database has replaced the data.
    virtual void dataReplaced() {}
    // Before its picture is taken: filled as showing it would, never shown
    // (a modal window would wait for a click). Screens are prepared in the
    // registry's order.
    virtual void prepareForPicture() {}
    // After the pictures: drops what the preparation put into editing.
    virtual void endPicture() {}

protected:
    TFGlobal& global() const { return global_; }
    Dialogs& dialogs() const;

    // The screen of class T that this one opens or asks; none when this
    // screen stands alone, outside the application's registry.
    template <class T>
    T* findScreen() const;
    // The main window; none outside the application.
    QWidget* mainWindow() const;

    // Runs an action of the user; an error it throws is shown as its
    // message. False when it threw.
    bool guard(const std::function<void()>& action) const;
    // Whether the screen may be left: a text still typed in a grid cell or a
    // box is handed over first (a refused one stays, told), then leave
    // answers (asking about unsaved work itself); when it throws, the error
    // is shown and the screen stays.
    bool guardLeave(const QWidget& screen, const std::function<bool()>& leave) const;
    // Saves a row of ds still being edited; false (the user told) when it
    // cannot be saved.
    bool postPending(DataSet& ds) const;
    // Calls handler whenever event happens, as long as the screen lives.
    void listen(Event& event, std::function<void()> handler);

private:
    friend class ScreenRegistry;

    TFGlobal& global_;
    ScreenRegistry* registry_ = nullptr;
    std::vector<Subscription> subscriptions_;
};

// The screens that find each other by class, in the order they were added,
// and the main window they return to. A window that is no ScreenBase (a
// plain dialog) may be found too; it is asked nothing. The application holds
// one registry; a test that builds screens alone may hold its own.
class ScreenRegistry {
public:
    explicit ScreenRegistry(QWidget* mainWindow = nullptr) : mainWindow_(mainWindow) {}
    ScreenRegistry(const ScreenRegistry&) = delete;
    ScreenRegistry& operator=(const ScreenRegistry&) = delete;

    // A screen belongs to at most one registry and outlives it.
    void add(QWidget& window);
    // The windows in the order they were added, and those that are screens.
    const std::vector<QWidget*>& windows() const { return windows_; }
    const std::vector<ScreenBase*>& screens() const { return screens_; }
    QWidget* mainWindow() const { return mainWindow_; }

    // The window of class T; none when it was not added.
    template <class T>
    T* find() const
    {
        for (QWidget* window : windows_)
            if (auto* found = qobject_cast<T*>(window))
                return found;
        return nullptr;
    }

private:
    QWidget* mainWindow_;
    std::vector<QWidget*> windows_;
    std::vector<ScreenBase*> screens_;
};

template <class T>
T* ScreenBase::findScreen() const
{
    return registry_ ? registry_->find<T>() : nullptr;
}

} // namespace kmenak
